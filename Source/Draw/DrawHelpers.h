// Small routines the draw layer shares: draw-group masks, draw-parameter ids, the bit
// index record, matrix and vector conversions, the identity gamma ramp and two list
// helpers. The device-side helpers (primitive counts, sampler indices, texture binding)
// live with the draw device and the HG draw context; the matrix builders with the math
// library.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

struct hkTransform;

namespace NS_ZARN {

// 128 bits of draw groups as four 32-bit words (two 64-bit halves). All ones is the
// default mask: an entity in every group.
struct DrawGroupMask {
  tl_uint32 words[4];

  // True unless every word equals the zero mask's.
  static bool IsNonZero(const DrawGroupMask& mask) {
    return (mask.words[0] | mask.words[1] | mask.words[2] | mask.words[3]) != 0;
  }
  // out = a AND b, word by word (done as two 64-bit ANDs); out may be a or b.
  static void And(DrawGroupMask* out, const DrawGroupMask& a, const DrawGroupMask& b) {
    tl_uint64 ah[2], bh[2];
    __builtin_memcpy(ah, a.words, 16);
    __builtin_memcpy(bh, b.words, 16);
    ah[0] &= bh[0];
    ah[1] &= bh[1];
    __builtin_memcpy(out->words, ah, 16);
  }
  // The system's default mask (every bit set) and the zero mask.
  static const DrawGroupMask kDefault;
  static const DrawGroupMask kZero;
};

// A record whose third and fourth words take a bit index and its bit.
struct BitIndexRecord {
  tl_uint32 first;
  tl_uint32 second;
  tl_int32 index;
  tl_uint32 bit;
};
// Clamps the index to 0..31 and stores it and 1 << index.
void SetBitIndex(BitIndexRecord* record, tl_int32 index);

// A draw-parameter id: (a << 8) & 0x7FFF combined with b & 0xFF; -1 when a or b is
// negative.
tl_int32 MakeAreaParamId(tl_int32 a, tl_int32 b);
void MakeAreaParamId(tl_int32* out, tl_int32 a, tl_int32 b);
void MakeAreaParamId(tl_int16* out, tl_int32 a, tl_int32 b);
// The same id under the name the placed effects use.
inline tl_int32 MakeDrawParamId(tl_int32 a, tl_int32 b) { return MakeAreaParamId(a, b); }

// Component-wise reciprocal: +-inf gives +-0, +0 gives +inf, -0 gives -inf, any other
// x gives 1/x computed in double precision.
Vec4* ReciprocalVector4(Vec4* v);
Vec4* ReciprocalVector4To(Vec4* out, const Vec4* v);

// 3x4 <-> 4x4: the 3x4 form is the transposed 4x4 without its last row (0, 0, 0, 1).
Mtx34* Matrix34FromMatrix44(Mtx34* out, const Mtx44* in);
Mtx44* Matrix44FromMatrix34(Mtx44* out, const Mtx34* in);
// A 4x4 matrix from four row vectors.
Mtx44* Mtx44FromRows(Mtx44* out, const Vec4* r0, const Vec4* r1, const Vec4* r2, const Vec4* r3);
// (x, y, z, 1) and (x, y, z, 0).
Vec4* Vector4SetPointW1(Vec4* out, tl_float32 x, tl_float32 y, tl_float32 z);
// (x, y, z, 0) into the second or the third vector of a record.
Vec4* Vector4SetDirectionAt16(Vec4* record, tl_float32 x, tl_float32 y, tl_float32 z);
Vec4* Vector4SetDirectionAt32(Vec4* record, tl_float32 x, tl_float32 y, tl_float32 z);
// v = v x M (component j = sum over i of v_i M[i][j]).
Vec4* Vec4TransformByMatrix44(Vec4* v, const Mtx44* m);
// Cross product of the xyz parts, w = 0: a.yzx * b.zxy - a.zxy * b.yzx.
Vec4* Vec4Cross(Vec4* out, const Vec4* a, const Vec4* b);
Vec4* Vec4CrossTo(const Vec4* a, Vec4* out, const Vec4* b);

// A physics body's rigid transform as a 3x4 matrix: rotation columns to rows, the
// translation in the last column.
Mtx34* HkTransformToMatrix34(Mtx34* out, const hkTransform& transform);

// The Direct3D 9 gamma-ramp layout: red, green and blue channels of 256 entries.
struct GammaRamp {
  tl_uint16 red[256];
  tl_uint16 green[256];
  tl_uint16 blue[256];
};
// Entry i of every channel = i << 8.
void BuildIdentityGammaRamp(GammaRamp* ramp);
// The two process-wide ramps, identity from program start.
GammaRamp* GetProcessGammaRamp(tl_int32 index);

// A singly linked node: its next pointer is the node's second word.
struct ListNode {
  void* first;
  ListNode* next;
};
bool ListContainsNode(const ListNode* list, const ListNode* node);
// Stores null in the object's second word.
void ClearSecondWord(ListNode* object);

}  // namespace NS_ZARN
