/*
 * Stateless helpers for rotations, placements and vectors, plus a clamped step rule for 16-bit
 * values and a call that plays a sound by number. The vector and placement helpers write through
 * an out pointer, which must not be null, and return it so calls can nest. Matrices act on row
 * vectors, with the translation in row 3.
 */
#include "Source/Field/WorldObjUtil.h"

#include <cmath>

#include "ApplicationLibrary/Vellacord_fmod/VCSoundId.h"
#include "Math/Quaternion.h"

namespace NS_ZARN {

namespace {

typedef tl_float32 M3[3][3];

// out must not be a or b: its cells are written while both are still being read.
void Mul(const M3& a, const M3& b, M3& out) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    }
  }
}

}  // namespace

Vec4 EulerFromMatrix(const tl_float32 (&m)[3][3]) {
  const tl_float32 a = std::atan2(m[0][2], m[0][0]);
  const tl_float32 y = -a;
  const M3 rotY = {{std::cos(a), 0.0f, -std::sin(a)}, {0.0f, 1.0f, 0.0f}, {std::sin(a), 0.0f, std::cos(a)}};
  M3 m1;
  // This turn makes m1[0][2] zero and m1[0][0] the length of (m00, m02), never negative, so z
  // stays within -90 to 90 degrees. With m00 = 0 and m02 = 1, a is 90 degrees and y is -90.
  Mul(m, rotY, m1);
  const tl_float32 z = std::atan2(m1[0][1], m1[0][0]);
  const M3 rotZ = {{std::cos(-z), std::sin(-z), 0.0f}, {-std::sin(-z), std::cos(-z), 0.0f}, {0.0f, 0.0f, 1.0f}};
  M3 m2;
  Mul(m1, rotZ, m2);
  const tl_float32 x = std::atan2(m2[1][2], m2[1][1]);
  return Vec4{x, y, z, 0.0f};
}

DrawGroupMask GroupMaskXor(const DrawGroupMask& a, const DrawGroupMask& b) {
  DrawGroupMask out;
  for (int w = 0; w < 4; ++w) out.words[w] = a.words[w] ^ b.words[w];
  return out;
}

PosRot* PosRotFromMatrix(PosRot* out, const Mtx44& m) {
  PosRot local;
  local.position = m.Row(3);
  QuatFromMtx44(&local.rotation, &m);
  return PosRotCopy(out, local);
}

PosRot* PosRotCopy(PosRot* out, const PosRot& in) {
  out->position = in.position;
  out->rotation = in.rotation;
  return out;
}

Vec4* Vec3ScaleBy(Vec4* out, const Vec4& v, tl_float32 s) {
  out->x = v.x * s;
  out->y = v.y * s;
  out->z = v.z * s;
  return out;
}

// The temporary is complete before the assignment, so out may be a or b.
Vec4* Vec4Difference(Vec4* out, const Vec4& a, const Vec4& b) {
  *out = Vec4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
  return out;
}

Vec4* Vec4ScaleBy(Vec4* out, const Vec4& v, tl_float32 s) {
  *out = Vec4{v.x * s, v.y * s, v.z * s, v.w * s};
  return out;
}

Mtx44* Mtx44TranslateBy(Mtx44* m, tl_float32 a, tl_float32 b, tl_float32 c) {
  for (auto& row : m->m) {
    const tl_float32 w = row[3];
    row[0] += w * a;
    row[1] += w * b;
    row[2] += w * c;
  }
  return m;
}

tl_int16 StepValue16(tl_int16 value, tl_int16 minimum, tl_int16 maximum, tl_int16 step, tl_uint32 flags, bool wrap) {
  const bool up = (flags & kTweakIncrease) != 0;
  const bool down = (flags & kTweakDecrease) != 0;
  if (up == down) return value;
  // Held in 32 bits so a sum beyond the 16-bit range is caught below; both factors together give
  // 1000.
  tl_int32 s = step;
  if (flags & kTweakMultiplier) {
    if (flags & kTweakTimes100) s *= 100;
    if (flags & kTweakTimes10) s *= 10;
  }
  if (up) {
    const tl_int32 next = value + s;
    // Wrapping takes a further press: with maximum 100 and step 10, 95 stops at 100, and only a
    // press at 100 can go to minimum.
    if (next > maximum || next > 32767 || next < -32768) {
      return (wrap && (flags & kTweakWrapUp) && value == maximum) ? minimum : maximum;
    }
    return static_cast<tl_int16>(next);
  }
  const tl_int32 next = value - s;
  if (next < minimum || next > 32767 || next < -32768) {
    return (wrap && (flags & kTweakWrapDown) && value == minimum) ? maximum : minimum;
  }
  return static_cast<tl_int16>(next);
}

WorldSoundHandle PlaySoundById(tl_int32 type, tl_int32 number, const Vec4& emitter, WorldSoundHandle* out) {
  WorldSoundHandle sound;
  if (WorldSoundBackend* s = GetWorldSoundBackend()) {
    const TLVC::VCSoundID name = TLVC::FormatSoundIdName(number, static_cast<tl_uint32>(type));
    sound = s->PlaySoundIdWithEmitter(name.GetName(), emitter);
  }
  if (out) *out = sound;
  return sound;
}

}  // namespace NS_ZARN
