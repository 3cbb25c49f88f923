// Matrix builders, products and transposes for Mtx44 (row vectors,
// translation in row 3) and Mtx34 (column vectors, translation in column 3).
// A Mtx44 builder and its Mtx34 counterpart describe the same transform: the
// 3x3 blocks are transposes of each other. Every builder writes all elements
// of its output and returns it.
#pragma once

#include "Math/MathTypes.h"

struct Plane;

Mtx44* Mtx44SetIdentity(Mtx44* out);
Mtx34* Mtx34SetIdentity(Mtx34* out);
Mtx44* Mtx44Translation(Mtx44* out, tl_float32 x, tl_float32 y, tl_float32 z);
Mtx44* Mtx44TranslationFromVec(Mtx44* out, const Vec4* t);
Mtx34* Mtx34Translation(Mtx34* out, tl_float32 x, tl_float32 y, tl_float32 z);
Mtx34* Mtx34TranslationFromVec(Mtx34* out, const Vec4* t);
Mtx44* Mtx44Scale(Mtx44* out, tl_float32 x, tl_float32 y, tl_float32 z);
Mtx44* Mtx44ScaleFromPoint(Mtx44* out, const Point3* s);
Mtx34* Mtx34Scale(Mtx34* out, tl_float32 x, tl_float32 y, tl_float32 z);
Mtx34* Mtx34ScaleFromVec(Mtx34* out, const Vec4* s);

// Rotations about the coordinate axes (radians), from the fast sine and
// cosine; every element is s, -s, c, 0 or 1.
Mtx44* Mtx44RotationX(Mtx44* out, tl_float32 angle);
Mtx44* Mtx44RotationY(Mtx44* out, tl_float32 angle);
Mtx44* Mtx44RotationZ(Mtx44* out, tl_float32 angle);
Mtx34* Mtx34RotationX(Mtx34* out, tl_float32 angle);
Mtx34* Mtx34RotationY(Mtx34* out, tl_float32 angle);
Mtx34* Mtx34RotationZ(Mtx34* out, tl_float32 angle);

// Composites. Each factor is built into a temporary and the factors are
// chained with the products, in the order named (the first acts first).
// About X by e.x, then Z by e.z, then Y by e.y.
Mtx44* Mtx44FromEulerXZY(Mtx44* out, const Point3* e);
Mtx44* Mtx44FromTranslationEuler(Mtx44* out, const Point3* t, const Point3* e);
// Scale, then rotation, then translation (t's w is not used).
Mtx44* Mtx44Compose(Mtx44* out, const Vec4* t, const Point3* e, const Point3* s);
// From a placement record: position at byte 16, rotation angles x, y, z at
// bytes 28, 32, 36 (floats). About Z, then X, then Y, then translated.
Mtx44* Mtx44FromTransformZXY(Mtx44* out, const void* placement);
// About X by e.x, then Z by e.z, then Y by e.y (lanes x, y, z of e).
Mtx34* Mtx34FromEuler(Mtx34* out, const Vec4* e);
Mtx34* Mtx34FromEulerPoint3(Mtx34* out, const Point3* e);
Mtx34* Mtx34FromTranslationEuler(Mtx34* out, const Vec4* t, const Vec4* e);
Mtx34* Mtx34Compose(Mtx34* out, const Point3* t, const Point3* e, tl_float32 sx, tl_float32 sy, tl_float32 sz);
Mtx34* Mtx34ComposeVec(Mtx34* out, const Vec4* t, const Vec4* e, const Vec4* s);
Mtx34* Mtx34FromTransformZXY(Mtx34* out, const void* placement);

// out = a x b (a acts first). out may be a, never b.
Mtx44* Mtx44Multiply(Mtx44* out, const Mtx44* a, const Mtx44* b);
// out = b x a with both read with the bottom row (0, 0, 0, 1) (a acts
// first). out may be b, never a.
Mtx34* Mtx34Multiply(Mtx34* out, const Mtx34* a, const Mtx34* b);

// 3x3 products and transposes on three Vec4 rows.
// out row r = a[r][0] b0 + a[r][1] b1 + a[r][2] b2 over all four lanes of
// the b rows. out must not overlap a or b.
Vec4* Mtx33Multiply(Vec4* out, const Vec4* a, const Vec4* b);
// out row i = (m[0][i], m[1][i], m[2][i], 0) from the first three rows of m.
Vec4* Mtx33Transpose(Vec4* out, const Vec4* m);
// out[r][c] = in[c][r], bits unchanged. out must not be in.
Mtx44* TransposeMatrix44(Mtx44* out, const Mtx44* in);
// out = v times m as a row vector: out[c] = m[0][c] v.x + (m[1][c] v.y +
// (m[2][c] v.z + m[3][c] v.w)), every product and sum rounded to a float.
// out may be v.
Vec4* TransformVector4(Vec4* out, const Vec4* v, const Mtx44* m);
// The same product under the names the effects code uses.
inline Vec4* Vec4MulMatrix44(Vec4* out, const Vec4* v, const Mtx44* m) { return TransformVector4(out, v, m); }
// Writes x, y, z; the fourth lane is left as it is.
inline Vec4* Vec4SetXYZ(Vec4* out, tl_float32 x, tl_float32 y, tl_float32 z) {
  out->x = x;
  out->y = y;
  out->z = z;
  return out;
}

// Reflection through a plane (a, b, c, d), normalised first with PlaneNormalize
// (n = (a, b, c)): rows (1-2a^2, -2ab, -2ac, 0), (-2ab, 1-2b^2, -2bc, 0),
// (-2ac, -2bc, 1-2c^2, 0), (-2ad, -2bd, -2cd, 1). A zero or infinitely long
// normal gives the normalisation's special values, not an error.
Mtx44* Mtx44Reflect(Mtx44* out, const Plane* plane);

// Constant matrices, ready before any code runs.
// Mtx34Scale(1, 1, 1) followed by Mtx34RotationY(pi).
extern const Mtx34 Mtx34HalfTurnY;
extern const Mtx44 Mtx44QuarterTurnZNeg;  // Mtx44RotationZ(-pi/2)
extern const Mtx44 Mtx44QuarterTurnXNeg;  // Mtx44RotationX(-pi/2)
extern const Mtx44 Mtx44QuarterTurnXPos;  // Mtx44RotationX(pi/2)
