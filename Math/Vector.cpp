/*
 * Implements the Vec4 and Plane operations in portable scalar code. Operands go through D, the
 * whole lane expression is evaluated, and Single is applied at the end, so a multiply-add rounds
 * once instead of twice. Free functions write their result through the first pointer in most cases
 * and return it, which lets calls be nested. No state is kept between calls.
 */
#include "Math/Vector.h"

#include "Math/MathInternal.h"
#include "Math/Primitives.h"

#include <cmath>
#include <cstring>

using MathDetail::Bits;
using MathDetail::D;
using MathDetail::FromBits;
using MathDetail::Single;

namespace {

// Turns lane helpers and D/Single arithmetic into four-lane vector operations, working one lane at
// a time. Comparisons produce lanes of all ones or all zeros, which Vec4And and Vec4Select then
// combine as bits rather than as numbers. Clamping feeds saturation and through it colour packing,
// while one squared-length helper and one zero-or-infinity test serve length and both
// normalisations. A change to a helper's edge cases therefore reaches several public routines.
tl_float32 LaneOf(tl_uint32 bits) { return FromBits(bits); }

// All ones is a NaN pattern when read as a float, so a mask lane must be tested through its bits,
// not with ==.
tl_float32 Mask(bool set) { return FromBits(set ? 0xFFFFFFFFu : 0u); }

// Passing through an integer drops the sign of zero: -0.25 comes back as +0.
tl_float32 TruncateLane(tl_float32 v) { return static_cast<tl_float32>(MathDetail::TruncateToInt32(D(v))); }

tl_float32 RoundLane(tl_float32 v) {
  // Adding a half with v's own sign before truncating sends 2.5 to 3 and -2.5 to -3.
  const tl_float32 t = Single(D(v) + D(MathDetail::WithSignOf(0.5f, v)));
  return TruncateLane(t);
}

tl_float32 ClampLane(tl_float32 v, tl_float32 lo, tl_float32 hi) {
  // A NaN v fails both tests and comes through unchanged. If lo exceeds hi, the result is hi.
  const tl_float32 m = (lo > v) ? lo : v;
  return (m > hi) ? hi : m;
}

tl_float32 ReciprocalSqrtLane(tl_float32 v) {
  if (v == 0.0f) {
    return LaneOf(0x7F800000u);
  }
  // Negative infinity is caught here too, so the infinity test below only ever matches the
  // positive one. A NaN passes all three tests and stays NaN through the square root.
  if (v < 0.0f) {
    return LaneOf(0x7FFFFFFFu);
  }
  if ((Bits(v) & 0x7FFFFFFFu) == 0x7F800000u) {
    return 0.0f;
  }
  const tl_float32 s = Single(std::sqrt(D(v)));
  return Single(1.0 / D(s));
}

// Sum of the squares of x, y and z (w taken as 0), rounded once.
tl_float32 LengthSq3(const Vec4* v) { return Single(D(v->x) * D(v->x) + D(v->y) * D(v->y) + D(v->z) * D(v->z)); }

// These are the two squared lengths for which l * (1 / sqrt(l)) would be 0 times infinity, a NaN.
// Finite input can reach them as well: a component of 1e20 squares to 1e40, beyond single range,
// and one of 1e-30 squares to a value that rounds to 0.
bool IsZeroOrPositiveInfinity(tl_float32 l) { return l == 0.0f || Bits(l) == 0x7F800000u; }

}  // namespace

// Method forms.

void Vec4::Vec4SetXYZW(tl_float32 nx, tl_float32 ny, tl_float32 nz, tl_float32 nw) {
  x = nx;
  y = ny;
  z = nz;
  w = nw;
}

// memmove keeps the copy valid when source and destination overlap.
void Vec4::Vec4CopyFrom(const Vec4* v) { std::memmove(this, v, sizeof(Vec4)); }

// Steps over whole vectors, not lanes: the object must be part of an array, and i must stay inside
// it.
Vec4* Vec4::Vec4GetAt(int i) { return this + i; }

const Vec4* Vec4::Vec4GetAt(int i) const { return this + i; }

tl_float32* Vec4::GetSecondFieldAddress() { return &y; }

// Returns the bit pattern, not a converted number: y = 1.0f gives 0x3F800000.
tl_uint32 Vec4::GetSecondField() const { return Bits(y); }

tl_float32* Vec4::GetFourthFieldAddress() { return &w; }

Vec4* Vec4::Vec4AddTo(Vec4* out, const Vec4* rhs) const { return Vec4Add(out, this, rhs); }

Vec4* Vec4::Vec4SubtractTo(Vec4* out, const Vec4* rhs) const { return Vec4Subtract(out, this, rhs); }

Vec4* Vec4::Vec4MultiplyTo(Vec4* out, const Vec4* rhs) const { return Vec4Multiply(out, this, rhs); }

// Float comparison, not a bitwise one: +0 equals -0, and a vector holding a NaN is unequal even to
// itself.
bool Vec4::Vec4Equal(const Vec4* v) const { return x == v->x && y == v->y && z == v->z && w == v->w; }

// Construction.

Vec4* Vec4Set(Vec4* out, tl_float32 x, tl_float32 y, tl_float32 z, tl_float32 w) {
  out->x = x;
  out->y = y;
  out->z = z;
  out->w = w;
  return out;
}

Vec4* Vec4Splat(Vec4* out, tl_float32 s) { return Vec4Set(out, s, s, s, s); }

Vec4* Vec4SetOne(Vec4* out) {
  *out = Vec4One;
  return out;
}

// The lane is passed by value, so out may be v itself.
Vec4* Vec4SplatX(Vec4* out, const Vec4* v) { return Vec4Splat(out, v->x); }

Vec4* Vec4SplatY(Vec4* out, const Vec4* v) { return Vec4Splat(out, v->y); }

Vec4* Vec4SplatZ(Vec4* out, const Vec4* v) { return Vec4Splat(out, v->z); }

Vec4* Vec4SplatW(Vec4* out, const Vec4* v) { return Vec4Splat(out, v->w); }

Vec4* Vec4FromPoint3(const Point3* p, Vec4* out) { return Vec4Set(out, p->x, p->y, p->z, 0.0f); }

// Per-lane arithmetic.

Vec4* Vec4Add(Vec4* out, const Vec4* a, const Vec4* b) {
  for (int i = 0; i < 4; ++i) {
    // Both operands are read before lane i is written, which is what lets out be a or b.
    out->Lane(i) = Single(D(a->Lane(i)) + D(b->Lane(i)));
  }
  return out;
}

Vec4* Vec4Subtract(Vec4* out, const Vec4* a, const Vec4* b) {
  for (int i = 0; i < 4; ++i) {
    out->Lane(i) = Single(D(a->Lane(i)) - D(b->Lane(i)));
  }
  return out;
}

Vec4* Vec4Multiply(Vec4* out, const Vec4* a, const Vec4* b) {
  for (int i = 0; i < 4; ++i) {
    out->Lane(i) = Single(D(a->Lane(i)) * D(b->Lane(i)));
  }
  return out;
}

Vec4* Vec4MultiplyAdd(Vec4* out, const Vec4* a, const Vec4* b, const Vec4* c) {
  for (int i = 0; i < 4; ++i) {
    out->Lane(i) = Single(D(a->Lane(i)) * D(b->Lane(i)) + D(c->Lane(i)));
  }
  return out;
}

Vec4* Vec4NegMulAdd(Vec4* out, const Vec4* a, const Vec4* b, const Vec4* c) {
  for (int i = 0; i < 4; ++i) {
    out->Lane(i) = Single(D(c->Lane(i)) - D(a->Lane(i)) * D(b->Lane(i)));
  }
  return out;
}

Vec4* Vec4Max(Vec4* out, const Vec4* a, const Vec4* b) {
  for (int i = 0; i < 4; ++i) {
    const tl_float32 av = a->Lane(i);
    const tl_float32 bv = b->Lane(i);
    // Operand order matters: with a NaN on either side the test fails and b is taken.
    out->Lane(i) = (av > bv) ? av : bv;
  }
  return out;
}

Vec4* Vec4Min(Vec4* out, const Vec4* a, const Vec4* b) {
  for (int i = 0; i < 4; ++i) {
    const tl_float32 av = a->Lane(i);
    const tl_float32 bv = b->Lane(i);
    out->Lane(i) = (bv > av) ? av : bv;
  }
  return out;
}

Vec4* Vec4Clamp(Vec4* out, const Vec4* v, const Vec4* lo, const Vec4* hi) {
  for (int i = 0; i < 4; ++i) {
    out->Lane(i) = ClampLane(v->Lane(i), lo->Lane(i), hi->Lane(i));
  }
  return out;
}

Vec4* Vec4Saturate(Vec4* out, const Vec4* v) { return Vec4Clamp(out, v, &Vec4Zero, &Vec4One); }

Vec4* Vec4Truncate(Vec4* out, const Vec4* v) {
  for (int i = 0; i < 4; ++i) {
    out->Lane(i) = TruncateLane(v->Lane(i));
  }
  return out;
}

Vec4* Vec4Round(Vec4* out, const Vec4* v) {
  for (int i = 0; i < 4; ++i) {
    out->Lane(i) = RoundLane(v->Lane(i));
  }
  return out;
}

// Comparisons and masks.

Vec4* Vec4CmpLe(Vec4* out, const Vec4* a, const Vec4* b) {
  for (int i = 0; i < 4; ++i) {
    // Written as a negated greater-than because a <= b would give zeros for NaN lanes.
    out->Lane(i) = Mask(!(a->Lane(i) > b->Lane(i)));
  }
  return out;
}

Vec4* Vec4IsNaN(Vec4* out, const Vec4* v) {
  for (int i = 0; i < 4; ++i) {
    out->Lane(i) = Mask(MathDetail::IsNaN(v->Lane(i)));
  }
  return out;
}

Vec4* Vec4And(Vec4* out, const Vec4* a, const Vec4* b) {
  for (int i = 0; i < 4; ++i) {
    out->Lane(i) = LaneOf(Bits(a->Lane(i)) & Bits(b->Lane(i)));
  }
  return out;
}

Vec4* Vec4Select(Vec4* out, const Vec4* a, const Vec4* b, const Vec4* mask) {
  for (int i = 0; i < 4; ++i) {
    const tl_uint32 m = Bits(mask->Lane(i));
    // Works bit by bit, so a partly set mask mixes the bits of both lanes.
    out->Lane(i) = LaneOf((Bits(a->Lane(i)) & ~m) | (Bits(b->Lane(i)) & m));
  }
  return out;
}

bool Vec4NotEqual(const Vec4* a, const Vec4* b) { return !a->Vec4Equal(b); }

// Every bit of the constant has to be set in r; a partial match is false.
bool CompareRecordAllFalse(Vec4CompareRecord r) { return (r & kVec4CompareAllFalse) == kVec4CompareAllFalse; }

bool PointInSphere(const Vec4* sphere, const Vec4* p) {
  const tl_float64 dx = D(p->x) - D(sphere->x);
  const tl_float64 dy = D(p->y) - D(sphere->y);
  const tl_float64 dz = D(p->z) - D(sphere->z);
  const tl_float32 d2 = Single(dx * dx + dy * dy + dz * dz);
  const tl_float32 r2 = Single(D(sphere->w) * D(sphere->w));
  // Comparing squares avoids a root. A point on the surface is outside: radius 5 and offset (3, 4,
  // 0) compare 25 > 25. A NaN also gives false.
  return r2 > d2;
}

// Dot products, length and normalisation.

Vec4* Vec4Dot4(Vec4* out, const Vec4* a, const Vec4* b) {
  const tl_float32 d = Single(D(a->x) * D(b->x) + D(a->y) * D(b->y) + D(a->z) * D(b->z) + D(a->w) * D(b->w));
  return Vec4Splat(out, d);
}

Vec4* Vec4LengthSq4(Vec4* out, const Vec4* v) { return Vec4Dot4(out, v, v); }

Vec4* Vec4ReciprocalSqrt(Vec4* out, const Vec4* v) {
  for (int i = 0; i < 4; ++i) {
    out->Lane(i) = ReciprocalSqrtLane(v->Lane(i));
  }
  return out;
}

Vec4* Vec3Length(Vec4* out, const Vec4* v) {
  const tl_float32 l = LengthSq3(v);
  const tl_float32 r = ReciprocalSqrtLane(l);
  // For (3, 4, 0), l is 25, r is about 0.2 and the length is 5.
  return Vec4Splat(out, IsZeroOrPositiveInfinity(l) ? l : Single(D(l) * D(r)));
}

Vec4* Vec3Normalize(Vec4* out, const Vec4* v) {
  const tl_float32 l = LengthSq3(v);
  if (IsZeroOrPositiveInfinity(l)) {
    return Vec4Splat(out, l);
  }
  const tl_float32 r = ReciprocalSqrtLane(l);
  // The copy forces w to 0 and keeps the input intact when out is v.
  const Vec4 q = {v->x, v->y, v->z, 0.0f};
  for (int i = 0; i < 4; ++i) {
    out->Lane(i) = Single(D(q.Lane(i)) * D(r));
  }
  return out;
}

Plane* PlaneNormalize(Plane* out, const Plane* p) {
  const Vec4 in = *p;
  const tl_float32 l = LengthSq3(&in);
  if (IsZeroOrPositiveInfinity(l)) {
    Vec4Splat(out, l);
    return out;
  }
  const tl_float32 length = Single(std::sqrt(D(l)));
  const tl_float32 k = Single(1.0 / D(length));
  // The fourth lane is scaled with the normal, so the plane itself stays the same: (0, 0, 2, 4)
  // becomes (0, 0, 1, 2).
  for (int i = 0; i < 4; ++i) {
    out->Lane(i) = Single(D(in.Lane(i)) * D(k));
  }
  return out;
}

// Permute and colour packing.

Vec4* Vec4Permute(Vec4* out, const Vec4* a, const Vec4* b, const PermuteControl* c) {
  unsigned char source[32];
  std::memcpy(source, a, 16);
  std::memcpy(source + 16, b, 16);
  unsigned char result[16];
  for (int k = 0; k < 16; ++k) {
    // Indices 0..15 pick bytes of a and 16..31 bytes of b; higher bits are ignored, so 37 picks
    // byte 5 of a. Gathering into result first lets out be either operand.
    result[k] = source[c->b[k] & 31];
  }
  std::memcpy(out, result, 16);
  return out;
}

tl_uint32* Vec4ToColor(tl_uint32* out, const Vec4* v) {
  Vec4 s;
  Vec4Saturate(&s, v);
  tl_uint8 lane[4];
  for (int i = 0; i < 4; ++i) {
    // Saturation has already limited ordinary values to 0..1, so the byte cannot wrap: 0.5 scales
    // to 127.5 and rounds to 128.
    const tl_float32 scaled = Single(D(s.Lane(i)) * 255.0);
    const tl_float32 rounded = Single(D(scaled) + D(MathDetail::WithSignOf(0.5f, scaled)));
    const tl_int32 first = MathDetail::TruncateToInt32(D(rounded));
    const tl_int32 second = MathDetail::TruncateToInt32(D(static_cast<tl_float32>(first)));
    lane[i] = static_cast<tl_uint8>(second & 0xFF);
  }
  // Storing single bytes fixes the memory order on any platform. (1, 0.5, 0, 1) is stored as 0,
  // 128, 255, 255, which a little-endian machine reads as 0xFFFF8000.
  unsigned char* bytes = reinterpret_cast<unsigned char*>(out);
  bytes[0] = lane[2];
  bytes[1] = lane[1];
  bytes[2] = lane[0];
  bytes[3] = lane[3];
  return out;
}

tl_uint32* Vec4ToColorByValue(tl_uint32* out, Vec4 v) { return Vec4ToColor(out, &v); }
