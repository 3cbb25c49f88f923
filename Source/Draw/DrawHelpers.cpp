/*
 * Gives the draw layer small, mostly stateless conversions and record helpers. The vector and
 * matrix routines write to a caller's buffer and return a pointer to the result, so calls can be
 * chained; those that read a vector or matrix while writing another copy their input first. The
 * only changeable state is a pair of gamma ramps, filled during static initialisation and handed
 * out by pointer.
 */
#include "Source/Draw/DrawHelpers.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Math/Matrix.h"
#include "Platform/Physics/hkBase.h"

namespace NS_ZARN {

const DrawGroupMask DrawGroupMask::kDefault = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
const DrawGroupMask DrawGroupMask::kZero = {{0, 0, 0, 0}};

// Leaves the first two words alone. The clamp also keeps the shift defined, as 1u may not be
// shifted by 32 or more: index 40 is stored as 31 with bit 0x80000000.
void SetBitIndex(BitIndexRecord* record, tl_int32 index) {
  if (index < 0) index = 0;
  if (index > 31) index = 31;
  record->index = index;
  record->bit = 1u << index;
}

tl_int32 MakeAreaParamId(tl_int32 a, tl_int32 b) {
  if (a < 0 || b < 0) return -1;
  // a = 3 and b = 5 give 0x0305. Only the low seven bits of a survive the mask, so an id never
  // exceeds 0x7FFF and fits the 16-bit overload without turning negative.
  return ((a << 8) & 0x7FFF) | (b & 0xFF);
}
void MakeAreaParamId(tl_int32* out, tl_int32 a, tl_int32 b) { *out = MakeAreaParamId(a, b); }
void MakeAreaParamId(tl_int16* out, tl_int32 a, tl_int32 b) { *out = static_cast<tl_int16>(MakeAreaParamId(a, b)); }

namespace {
tl_float32 Reciprocal(tl_float32 x) {
  if (std::isinf(x)) return std::signbit(x) ? -0.0f : 0.0f;
  // Both zeros compare equal to 0.0f, so the sign bit decides which infinity comes back.
  if (x == 0.0f) return std::signbit(x) ? -std::numeric_limits<tl_float32>::infinity()
                                        : std::numeric_limits<tl_float32>::infinity();
  return static_cast<tl_float32>(1.0 / static_cast<double>(x));
}
}  // namespace

Vec4* ReciprocalVector4To(Vec4* out, const Vec4* v) {
  // Copied first because ReciprocalVector4 passes the same vector as input and output.
  const Vec4 in = *v;
  out->x = Reciprocal(in.x);
  out->y = Reciprocal(in.y);
  out->z = Reciprocal(in.z);
  out->w = Reciprocal(in.w);
  return out;
}
Vec4* ReciprocalVector4(Vec4* v) { return ReciprocalVector4To(v, v); }

Mtx34* Matrix34FromMatrix44(Mtx34* out, const Mtx44* in) {
  const Mtx44 m = *in;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) out->m[r][c] = m.m[c][r];
  }
  return out;
}

Mtx44* Matrix44FromMatrix34(Mtx44* out, const Mtx34* in) {
  const Mtx34 m = *in;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) out->m[r][c] = m.m[c][r];
    // Rebuilds the column that the 3x4 form drops: 0, 0, 0, then 1 in the translation row.
    out->m[r][3] = r == 3 ? 1.0f : 0.0f;
  }
  return out;
}

Mtx44* Mtx44FromRows(Mtx44* out, const Vec4* r0, const Vec4* r1, const Vec4* r2, const Vec4* r3) {
  const Vec4 rows[4] = {*r0, *r1, *r2, *r3};
  for (int r = 0; r < 4; ++r) out->Row(r) = rows[r];
  return out;
}

Vec4* Vector4SetPointW1(Vec4* out, tl_float32 x, tl_float32 y, tl_float32 z) {
  out->x = x;
  out->y = y;
  out->z = z;
  out->w = 1.0f;
  return out;
}

Vec4* Vector4SetDirectionAt16(Vec4* record, tl_float32 x, tl_float32 y, tl_float32 z) {
  record[1] = {x, y, z, 0.0f};
  return &record[1];
}

Vec4* Vector4SetDirectionAt32(Vec4* record, tl_float32 x, tl_float32 y, tl_float32 z) {
  record[2] = {x, y, z, 0.0f};
  return &record[2];
}

Vec4* Vec4TransformByMatrix44(Vec4* v, const Mtx44* m) { return TransformVector4(v, v, m); }

Vec4* Vec4Cross(Vec4* out, const Vec4* a, const Vec4* b) {
  // Copies let out be a or b; otherwise writing x would spoil the later components.
  const Vec4 p = *a, q = *b;
  out->x = p.y * q.z - p.z * q.y;
  out->y = p.z * q.x - p.x * q.z;
  out->z = p.x * q.y - p.y * q.x;
  out->w = 0.0f;
  return out;
}
Vec4* Vec4CrossTo(const Vec4* a, Vec4* out, const Vec4* b) { return Vec4Cross(out, a, b); }

Mtx34* HkTransformToMatrix34(Mtx34* out, const hkTransform& transform) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out->m[r][c] = transform.m_col[c](r);
    out->m[r][3] = transform.m_translation(r);
  }
  return out;
}

void BuildIdentityGammaRamp(GammaRamp* ramp) {
  for (int i = 0; i < 256; ++i) {
    // The last entry is 0xFF00, not 0xFFFF.
    const tl_uint16 v = static_cast<tl_uint16>(i << 8);
    ramp->red[i] = v;
    ramp->green[i] = v;
    ramp->blue[i] = v;
  }
}

namespace {
GammaRamp g_gammaRamps[2];
// Its constructor fills both ramps during static initialisation, before main starts.
struct GammaRampInit {
  GammaRampInit() {
    BuildIdentityGammaRamp(&g_gammaRamps[0]);
    BuildIdentityGammaRamp(&g_gammaRamps[1]);
  }
} g_gammaRampInit;
}  // namespace

// The mask keeps any index inside the pair: 2 gives ramp 0 again.
GammaRamp* GetProcessGammaRamp(tl_int32 index) { return &g_gammaRamps[index & 1]; }

// Compares addresses, not contents. The list must end in null for a search without a match to
// stop; an empty list or a null node gives false.
bool ListContainsNode(const ListNode* list, const ListNode* node) {
  for (const ListNode* n = list; n; n = n->next) {
    if (n == node) return true;
  }
  return false;
}

void ClearSecondWord(ListNode* object) { object->next = nullptr; }

}  // namespace NS_ZARN
