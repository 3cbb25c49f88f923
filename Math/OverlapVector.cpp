// The vector operations of the overlap library: moving a six-plane set through
// a matrix, the lane-wise tolerance comparison and the division by
// reciprocals.

#include "Math/Matrix.h"
#include "Math/Overlap.h"
#include "Math/OverlapFloat.h"

using MathDetail::Bits;
using MathDetail::FromBits;

Plane* Frustum::TransformPlanes6(Plane* out, const Mtx44* m) const {
  // Row by row: each output row depends only on its own input row, so out
  // may be the receiver's planes.
  for (int k = 0; k < 6; ++k) {
    TransformVector4(&out[k], &planes[k], m);
  }
  return out;
}

Vec4* Vec3WithinTolerance(Vec4* mask, tl_uint32* flag, const Vec4* a, const Vec4* b, const Vec4* tolerance) {
  static constexpr int kLane[4] = {0, 1, 2, 0};
  tl_uint32 lanes[4];
  bool all = true;
  for (int i = 0; i < 4; ++i) {
    const int l = kLane[i];
    const tl_float32 diff = OverlapFloat::Abs(a->Lane(l) - b->Lane(l));
    const bool pass = !(tolerance->Lane(l) < diff);
    lanes[i] = pass ? 0xFFFFFFFFu : 0u;
    all = all && pass;
  }
  for (int i = 0; i < 4; ++i) {
    mask->Lane(i) = FromBits(lanes[i]);
  }
  *flag = all ? kVec3WithinToleranceAll : 0u;
  return mask;
}

Vec4* Vec4::Vec4DivideTo(Vec4* out, const Vec4* divisor) const {
  const Vec4 dividend = *this;
  for (int i = 0; i < 4; ++i) {
    const tl_float32 d = divisor->Lane(i);
    const tl_uint32 bits = Bits(d);
    tl_float32 r;
    if ((bits & 0x7FFFFFFFu) == 0x7F800000u) {
      r = FromBits(bits & 0x80000000u);  // +-infinity: +-0
    } else if ((bits & 0x7FFFFFFFu) == 0u) {
      r = FromBits((bits & 0x80000000u) | 0x7F800000u);  // +-0: +-infinity
    } else {
      r = 1.0f / d;
    }
    out->Lane(i) = dividend.Lane(i) * r;
  }
  return out;
}
