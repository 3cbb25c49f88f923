// Building a camera's world matrix from a viewing direction, an up direction and a
// position.
#pragma once

#include "Math/MathTypes.h"

namespace NS_ZARN {

// Rows of m: 2 = normalize(forward), 0 = normalize(up x row 2), 1 = row 2 x row 0
// (normalised too when normalizeUp), 3 = position with w = 1. Each value is formed in
// double and rounded to a float. False, and m unchanged, when forward is zero or
// parallel to up (or either is not finite): the rows would not be finite.
bool BuildCameraRows(Mtx44* m, const Vec4& forward, const Vec4& up, const Vec4& position, bool normalizeUp);

}  // namespace NS_ZARN
