// Value types of the engine's float math library: vectors, points, matrices,
// quaternions, lane masks, comparison summaries and permute controls, plus the
// shared read-only constant vectors.
//
// Conventions every math routine follows:
// - Free functions take the output record first, then the operands by address
//   (read-only), scalars by value, and return the output's address so that
//   calls nest. Method forms are members called on the first operand.
// - Arithmetic: operands are widened to double, each formula is evaluated there
//   and rounded to single precision wherever a result or a named intermediate
//   is stored. Float-to-integer conversions truncate toward zero.
// - Mtx44 uses row vectors (p' = p x M, translation in row 3); Mtx34 uses
//   column vectors with an implicit bottom row (0, 0, 0, 1), translation in
//   column 3. Products take (out, first, second) and give the transform that
//   applies first, then second.
// - Lane masks are Vec4 lanes holding 0xFFFFFFFF (true) or 0 (false).
//
// This header is included everywhere: keep it free of standard headers beyond
// the engine's basic types.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

struct Mtx44;
struct Mtx34;

// Three floats, 12 bytes, 4-byte aligned: positions, Euler angles and scales
// held inside other records.
struct Point3 {
  tl_float32 x;
  tl_float32 y;
  tl_float32 z;
};

// Four floats (lanes 0..3 = x, y, z, w), 16 bytes. Carries points and
// directions, colours (r, g, b, a), quaternions, lane masks and four 32-bit
// integers where a routine says so. Routines access operands lane by lane, so
// operands need only 4-byte alignment.
struct alignas(16) Vec4 {
  tl_float32 x;
  tl_float32 y;
  tl_float32 z;
  tl_float32 w;

  // Lane i (0..3) by index.
  tl_float32& Lane(int i) { return reinterpret_cast<tl_float32*>(this)[i]; }
  const tl_float32& Lane(int i) const { return reinterpret_cast<const tl_float32*>(this)[i]; }

  // Method forms (receiver = first operand; the receiver is not written
  // unless the operation is in place).
  void Vec4SetXYZW(tl_float32 nx, tl_float32 ny, tl_float32 nz, tl_float32 nw);
  void Vec4CopyFrom(const Vec4* v);
  // Address of element i of the array of Vec4 that starts at the receiver.
  Vec4* Vec4GetAt(int i);
  const Vec4* Vec4GetAt(int i) const;
  tl_float32* GetSecondFieldAddress();
  // The 32-bit pattern of lane y.
  tl_uint32 GetSecondField() const;
  tl_float32* GetFourthFieldAddress();
  Vec4* Vec4AddTo(Vec4* out, const Vec4* rhs) const;
  Vec4* Vec4SubtractTo(Vec4* out, const Vec4* rhs) const;
  Vec4* Vec4MultiplyTo(Vec4* out, const Vec4* rhs) const;
  // out = receiver times the reciprocal of each divisor lane (+-infinity
  // gives +-0, +-0 gives +-infinity), reciprocal and product each rounded
  // to a float.
  Vec4* Vec4DivideTo(Vec4* out, const Vec4* divisor) const;
  // All four lanes compare equal (NaN never equal, +0 equals -0).
  bool Vec4Equal(const Vec4* v) const;
  // out = receiver times m as a row vector (TransformVector4); returns out.
  Vec4* Vec4MulMatrix44To(Vec4* out, const Mtx44* m) const;
};

// Quaternion: lanes x, y, z are the vector part, w the scalar part.
typedef Vec4 Quat;

// Summary of a four-lane comparison.
typedef tl_uint32 Vec4CompareRecord;
constexpr Vec4CompareRecord kVec4CompareAllTrue = 0x80;
constexpr Vec4CompareRecord kVec4CompareAllFalse = 0x20;

// Two-operand permute control: byte k names the byte (0..31) of the
// concatenation first-operand-then-second-operand that lands in byte k.
struct alignas(16) PermuteControl {
  tl_uint8 b[16];
};

// Row-major 4x4 matrix, m[r][c] is float number 4r + c; row vectors.
struct alignas(16) Mtx44 {
  tl_float32 m[4][4];

  Vec4& Row(int r) { return *reinterpret_cast<Vec4*>(m[r]); }
  const Vec4& Row(int r) const { return *reinterpret_cast<const Vec4*>(m[r]); }

  // Receiver = source; returns the receiver.
  Mtx44* Mtx44Copy(const Mtx44* source);
  // out = receiver x b (the receiver acts first); out may be the receiver
  // but not b.
  Mtx44* Mtx44MultiplyTo(Mtx44* out, const Mtx44* b) const;
  // Receiver = receiver x b, through a temporary; returns the receiver.
  Mtx44* Mtx44MultiplyInPlace(const Mtx44* b);
  // Receiver = the row-vector form of a 3x4 matrix: its 3x3 block transposed, its
  // translation column as row 3 and (0, 0, 0, 1) as the last column; returns the receiver.
  Mtx44* AssignFromMatrix34(const Mtx34* source);
};

// Three rows of four floats; column vectors with an implicit bottom row
// (0, 0, 0, 1), translation in column 3.
struct alignas(16) Mtx34 {
  tl_float32 m[3][4];

  Vec4& Row(int r) { return *reinterpret_cast<Vec4*>(m[r]); }
  const Vec4& Row(int r) const { return *reinterpret_cast<const Vec4*>(m[r]); }

  // out = b x receiver (the receiver acts first); out may be b but not the
  // receiver.
  Mtx34* Mtx34MultiplyTo(Mtx34* out, const Mtx34* b) const;
  // out = inverse of the affine transform; det = determinant of the 3x3
  // block in all four lanes. out may be the receiver.
  Mtx34* Mtx34Inverse(Mtx34* out, Vec4* det) const;
};

// Shared constants (one read-only table, 16-byte aligned).
extern const Vec4 Vec4Zero;
extern const Vec4 Vec4SignMask;  // four lanes 0x80000000
extern const Vec4 Vec4One;
extern const Vec4 Vec4NegOne;
extern const Vec4 Vec4UnitX;
extern const Vec4 Vec4UnitY;
extern const Vec4 Vec4UnitZ;
extern const Vec4 Vec4UnitW;
extern const Vec4 Vec4Epsilon;  // four lanes 2^-23
extern const Vec4 Vec4MaskAll;  // four lanes 0xFFFFFFFF
extern const Vec4 Vec4Infinity;
extern const Vec4 Vec4Pi;
extern const Vec4 Vec4TwoPi;
extern const Vec4 Vec4HalfPi;
extern const Vec4 Vec4ReciprocalTwoPi;
extern const Vec4 Vec4Half;
extern const Vec4 Vec4FltMax;
extern const Vec4 Vec4NegFltMax;
// Entry k selects lane x when bit 3 of k is set, y for bit 2, z for bit 1,
// w for bit 0.
extern const Vec4 Vec4SelectMasks[16];
extern const Vec4 SinCoefficients[3];  // (-1)^k / (2k+1)!, k = 0..11
extern const Vec4 CosCoefficients[3];  // (-1)^k / (2k)!, k = 0..11
// Arc sine quadratics g0..g3: leading, middle and constant coefficients.
extern const Vec4 AsinCoefficients[3];
extern const Mtx34 Mtx34Identity;
extern const Mtx44 Mtx44Identity;
// Whole-lane permute controls.
extern const PermuteControl PermuteYZXW;
extern const PermuteControl PermuteZXYW;
extern const PermuteControl PermuteXYZX;
