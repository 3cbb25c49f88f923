/*
 * Turns a direction, an up vector and a position into the rows of a world matrix, working in
 * double and rounding to float at each stage. Normalize doubles as the validity test: when it
 * fails, BuildCameraRows gives up.
 */
#include "Source/Camera/CameraRows.h"

#include <cmath>

namespace NS_ZARN {

namespace {

struct D3 {
  tl_float64 x, y, z;
};

D3 Cross(const D3& a, const D3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The unit vector of v rounded to floats; false for a zero or non-finite length.
bool Normalize(const D3& v, D3* out) {
  const tl_float64 length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // The negated comparison also refuses a NaN length.
  if (!(length > 0.0) || !std::isfinite(length)) return false;
  out->x = static_cast<tl_float32>(v.x / length);
  out->y = static_cast<tl_float32>(v.y / length);
  out->z = static_cast<tl_float32>(v.z / length);
  return true;
}

D3 Rounded(const D3& v) {
  return {static_cast<tl_float32>(v.x), static_cast<tl_float32>(v.y), static_cast<tl_float32>(v.z)};
}

void SetRow(Mtx44* m, int r, const D3& v, tl_float32 w) {
  m->m[r][0] = static_cast<tl_float32>(v.x);
  m->m[r][1] = static_cast<tl_float32>(v.y);
  m->m[r][2] = static_cast<tl_float32>(v.z);
  m->m[r][3] = w;
}

}  // namespace

bool BuildCameraRows(Mtx44* m, const Vec4& forward, const Vec4& up, const Vec4& position, bool normalizeUp) {
  D3 row2, row0, row1;
  if (!Normalize({forward.x, forward.y, forward.z}, &row2)) return false;
  // Forward (0, -4, 8) with up (0, 1, 0) gives row 2 = (0, -0.447, 0.894), row 0 = (1, 0, 0) and
  // row 1 = (0, 0.894, 0.447).
  if (!Normalize(Cross({up.x, up.y, up.z}, row2), &row0)) return false;
  row1 = Rounded(Cross(row2, row0));
  if (normalizeUp && !Normalize(row1, &row1)) return false;
  // Nothing is written to m before this point, so a refused build leaves it untouched.
  SetRow(m, 0, row0, 0.0f);
  SetRow(m, 1, row1, 0.0f);
  SetRow(m, 2, row2, 0.0f);
  m->m[3][0] = position.x;
  m->m[3][1] = position.y;
  m->m[3][2] = position.z;
  m->m[3][3] = 1.0f;
  return true;
}

}  // namespace NS_ZARN
