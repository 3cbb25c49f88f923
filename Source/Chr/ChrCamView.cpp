/*
 * Holds one registered frustum source and uses it to fill a caller's view object, which then tests
 * spheres against the planes; until a source is registered, no view comes out.
 */
#include "Source/Chr/ChrCamView.h"

#include "Math/OverlapTest.h"

namespace NS_ZARN {

namespace {
ChrCamFrustumSource g_frustumSource = nullptr;
}  // namespace

bool ChrFrustumView::ContainsSphere(const tl_float32 centre[4], tl_float32 radius) const {
  Sphere s;
  s.x = centre[0];
  s.y = centre[1];
  s.z = centre[2];
  s.w = radius;
  return TestFrustumSphere(&frustum, &s) != kOverlapOutside;
}

void SetChrCamFrustumSource(ChrCamFrustumSource source) { g_frustumSource = source; }

const ChrViewTest* MakeChrCamView(const ChrCam* camera, ChrFrustumView* out) {
  if (!camera || !out || !g_frustumSource) return nullptr;
  // The planes are written in place, before success is known.
  return g_frustumSource(camera, out->frustum.planes) ? out : nullptr;
}

}  // namespace NS_ZARN
