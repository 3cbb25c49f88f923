/*
 * Turns menu rectangles and texel coordinates into 16-bit fixed-point vertex fields, with
 * positions and u, v filled by separate functions that leave the other fields alone.
 */
#include "Source/Draw/MenuDrawVertices.h"

#include "Math/MathTypes.h"

namespace NS_ZARN {

namespace {

// Truncated toward zero and kept to 16 bits (values beyond 32 bits saturate first).
tl_int16 To16(tl_float32 value) {
  // Converting NaN or an out-of-range float to an integer is undefined, hence this test and the
  // limits; 2147483520 is the largest float below 2^31. Beyond 16 bits the value wraps: 40000
  // becomes -25536.
  if (!(value == value)) return 0;
  const tl_float32 limited = value < -2147483648.0f ? -2147483648.0f : value > 2147483520.0f ? 2147483520.0f : value;
  return static_cast<tl_int16>(static_cast<tl_uint16>(static_cast<tl_uint32>(static_cast<tl_int32>(limited))));
}

}  // namespace

void MenuDrawBuildFrameVertices(const tl_float32 (&r)[4], tl_float32 w, const Mtx44& m, MenuDrawVertex out[8]) {
  const tl_float32 points[8][2] = {{r[0], r[1]},         {r[2], r[1]},         {r[2], r[3]},         {r[0], r[3]},
                                   {r[0] + w, r[1] + w}, {r[2] - w, r[1] + w}, {r[2] - w, r[3] - w}, {r[0] + w, r[3] - w}};
  for (int i = 0; i < 8; ++i) {
    const tl_float32 x = points[i][0], y = points[i][1];
    // Row-vector convention, with the translation in row 3. Under an identity matrix x = 100.3
    // gives 802.4, stored as 802.
    out[i].x = To16((m.m[0][0] * x + m.m[1][0] * y + m.m[3][0]) * 8.0f);
    out[i].y = To16((m.m[0][1] * x + m.m[1][1] * y + m.m[3][1]) * 8.0f);
  }
}

void MenuDrawBuildSpriteUVs(const tl_float32 (&a)[4], const tl_float32 (&b)[4], const tl_float32 (&s)[4],
                            MenuDrawVertex out[4]) {
  const tl_float32* pairs[4] = {&a[0], &a[2], &b[0], &b[2]};
  for (int i = 0; i < 4; ++i) {
    const tl_float32 su = s[(i % 2) * 2], sv = s[(i % 2) * 2 + 1];
    out[i].u = To16(pairs[i][0] * su * 4096.0f);
    out[i].v = To16(pairs[i][1] * sv * 4096.0f);
  }
}

}  // namespace NS_ZARN
