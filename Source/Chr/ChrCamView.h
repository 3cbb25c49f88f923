// The camera's view volume as the character schedule asks it (ChrViewTest): the six
// world-space planes of the player camera's frustum. The camera family hands the planes
// through a source it registers; without a source or a camera there is no view volume,
// and no character counts as inside it.
#pragma once

#include "Math/Primitives.h"
#include "Source/Chr/WorldChrManUpdate.h"

namespace NS_ZARN {

class ChrCam;

class ChrFrustumView : public ChrViewTest {
 public:
  // Intersecting or contained: a sphere touching a plane from outside is outside.
  bool ContainsSphere(const tl_float32 centre[4], tl_float32 radius) const override;
  Frustum frustum = {};
};

// Fills the planes (left, right, bottom, top, near, far; outward, inside <= 0) of the
// camera in world space; false when it has none.
typedef bool (*ChrCamFrustumSource)(const ChrCam* camera, Plane out[6]);
void SetChrCamFrustumSource(ChrCamFrustumSource source);  // null removes it

// The view of the camera into `out`; the view to hand to the schedule, or null.
const ChrViewTest* MakeChrCamView(const ChrCam* camera, ChrFrustumView* out);

}  // namespace NS_ZARN
