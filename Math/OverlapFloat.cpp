#include "Math/OverlapFloat.h"

#include <cmath>

namespace OverlapFloat {

Vec4 Normalize(const Vec4& v) {
  const tl_float32 l = LengthSq3(v);
  // 0 and +infinity pass through: the zero vector, resp. four +infinities.
  if (l == 0.0f || MathDetail::Bits(l) == 0x7F800000u) {
    return {l, l, l, l};
  }
  const tl_float32 r = 1.0f / std::sqrt(l);
  return Scale4(v, r);
}

}  // namespace OverlapFloat
