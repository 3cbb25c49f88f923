// The player camera's frustum handed to the characters' schedule: the world-space planes
// of the camera's perspective. Registered at start-up when this family is linked.
#include "Source/CameraPlayer/ChrCam.h"
#include "Source/Chr/ChrCamView.h"

namespace NS_ZARN {

namespace {

bool ChrCamWorldFrustum(const ChrCam* camera, Plane out[6]) {
  ZarnPersCam::GetWorldFrustumPlanes(out, camera);
  return true;
}

struct ChrCamViewRegistration {
  ChrCamViewRegistration() { SetChrCamFrustumSource(&ChrCamWorldFrustum); }
} g_chrCamViewRegistration;

}  // namespace

}  // namespace NS_ZARN
