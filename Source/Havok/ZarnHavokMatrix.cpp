/*
 * Copies engine matrices into kit transforms element by element. The 3x4 forms read a kit column
 * down the rows, the 4x4 form reads it along a row, so mixing up the two conventions would
 * transpose the rotation.
 */
#include "Source/Havok/ZarnHavokMatrix.h"

#include "Platform/Physics/hkBase.h"
#include "Platform/Physics/hkaAnimation.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

hkTransform Matrix34ToKitTransform(const Mtx34& matrix) {
  const tl_float32(&m)[3][4] = matrix.m;
  hkTransform out;
  for (int c = 0; c < 3; ++c) out.m_col[c].set(m[0][c], m[1][c], m[2][c], 0);
  out.m_translation.set(m[0][3], m[1][3], m[2][3], 1);
  return out;
}

void Mtx34ToHkTransform(const Mtx34* matrix, hkTransform* out) { *out = Matrix34ToKitTransform(*matrix); }

void Mtx44ToHkTransform(const Mtx44* matrix, hkTransform* out) {
  const tl_float32(&m)[4][4] = matrix->m;
  for (int c = 0; c < 3; ++c) out->m_col[c].set(m[c][0], m[c][1], m[c][2], 0);
  out->m_translation.set(m[3][0], m[3][1], m[3][2], 1);
}

void Mtx34ToHkQsTransform(const Mtx34* matrix, hkQsTransform* out) {
  const tl_float32(&m)[3][4] = matrix->m;
  hkReal columns[16];
  for (int c = 0; c < 4; ++c) {
    // Element (r, c) goes to c * 4 + r: the translation's y, m[1][3], lands in columns[13].
    for (int r = 0; r < 3; ++r) columns[c * 4 + r] = m[r][c];
    columns[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
  }
  out->set4x4ColumnMajor(columns);
}

}  // namespace NS_ZARN
