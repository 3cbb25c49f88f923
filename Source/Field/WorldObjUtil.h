// Small utilities beside the object classes: Euler angles of a rotation, the XOR of two
// group masks, and the step rule of the debug pages' 16-bit value tweakers.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/Field/WorldFeatureSeams.h"

namespace NS_ZARN {

// (x, y, z, 0) of a 3 x 3 rotation m (rows): y = -atan2(m02, m00); the matrix turned back
// about Y gives z; turned back about Z it gives x.
Vec4 EulerFromMatrix(const tl_float32 (&m)[3][3]);

DrawGroupMask GroupMaskXor(const DrawGroupMask& a, const DrawGroupMask& b);

// A placement as a position and a rotation quaternion.
struct PosRot {
  Vec4 position = {0.0f, 0.0f, 0.0f, 1.0f};
  Quat rotation = {0.0f, 0.0f, 0.0f, 1.0f};
};
// The position from the matrix's translation row (its w too), the rotation from its
// 3 x 3 part; the record is built in a local and copied to `out`, which is answered.
PosRot* PosRotFromMatrix(PosRot* out, const Mtx44& m);
PosRot* PosRotCopy(PosRot* out, const PosRot& in);

// Small vector operations of the world and combat code.
// out = v * s over x, y and z (w of out untouched).
Vec4* Vec3ScaleBy(Vec4* out, const Vec4& v, tl_float32 s);
// out = a - b over all four lanes.
Vec4* Vec4Difference(Vec4* out, const Vec4& a, const Vec4& b);
// out = v * s over all four lanes.
Vec4* Vec4ScaleBy(Vec4* out, const Vec4& v, tl_float32 s);
// Every row (x, y, z, w) of m becomes (x + w a, y + w b, z + w c, w): the matrix
// followed by a translation by (a, b, c).
Mtx44* Mtx44TranslateBy(Mtx44* m, tl_float32 a, tl_float32 b, tl_float32 c);

// Input flags of a value tweaker's press event.
enum : tl_uint32 {
  kTweakIncrease = 0x4,
  kTweakDecrease = 0x8,
  kTweakWrapUp = 0x40,
  kTweakWrapDown = 0x80,
  kTweakTimes10 = 0x200,
  kTweakTimes100 = 0x400,
  kTweakMultiplier = 0x800,
};

// The value after one press: nothing unless exactly one of increase and decrease is
// set; the step times 100 and/or 10 with the multiplier; past the maximum (or past 16
// bits) the value becomes the minimum when wrapping up is allowed (flag and the
// tweaker's own switch) and it was at the maximum, else the maximum; a decrease mirrors
// this.
tl_int16 StepValue16(tl_int16 value, tl_int16 minimum, tl_int16 maximum, tl_int16 step, tl_uint32 flags, bool wrap);

// Plays sound `number` of category `type` (the index of its letter in "acfopsmvxbgy")
// at the emitter position; the handles go to `out` and are answered (invalid while no
// sound library is set).
WorldSoundHandle PlaySoundById(tl_int32 type, tl_int32 number, const Vec4& emitter, WorldSoundHandle* out);

}  // namespace NS_ZARN
