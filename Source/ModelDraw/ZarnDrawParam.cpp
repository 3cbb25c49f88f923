/*
 * Projects a box's centre to view depth and pads it by the half-diagonal for the sort keys, and
 * walks the split depths in order to place a depth range in one shadow slice. Both functions are
 * pure and share no state.
 */
#include "Source/ModelDraw/ZarnDrawParam.h"

#include <cmath>

namespace NS_ZARN {

namespace {
constexpr tl_float32 kFarAway = 3.4028235e38f;
}

ModelDepthKeys ComputeModelDepthKeys(const Vec4& lo, const Vec4& hi, const Mtx44& view) {
  if (hi.x < lo.x || hi.y < lo.y || hi.z < lo.z) return {kFarAway, kFarAway, kFarAway, kFarAway};
  const tl_float32 k[4] = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f, (lo.w + hi.w) * 0.5f};
  const tl_float32 h[4] = {(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f, (hi.w - lo.w) * 0.5f};
  const tl_float32 squared = h[0] * h[0] + h[1] * h[1] + h[2] * h[2] + h[3] * h[3];
  const tl_float32 r = squared > 0.0f ? std::sqrt(squared) : 0.0f;
  const tl_float32 z = k[0] * view.m[0][2] + k[1] * view.m[1][2] + k[2] * view.m[2][2] + k[3] * view.m[3][2];
  return {z + r, z - r, z, z + r};
}

tl_int32 SelectShadowCascade(tl_float32 zmin, tl_float32 zmax, const Vec4& splits, tl_int32 sliceCount) {
  if (sliceCount == 1) return 0;
  const tl_float32 d[4] = {splits.x, splits.y, splits.z, splits.w};
  for (tl_int32 i = 0; i < 4; ++i) {
    if (zmin >= d[i]) {
      // With splits 0, 10, 30, 80 the range 12 to 25 passes slice 0, as 10 is not above 25, and
      // returns 1; 5 to 15 gives -1. The last slice has no upper limit.
      if (i == 3 || d[i + 1] > zmax) return i;
      continue;
    }
    return i == 0 && d[1] > zmax ? 0 : -1;
  }
  return -1;
}

}  // namespace NS_ZARN
