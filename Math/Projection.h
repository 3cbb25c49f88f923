// Projection builders and the box a transform carries a box into.
//
// Projections are left-handed, row-vector (clip = v x P) with depth 0..1: a point on
// the near plane lands at z = 0, one on the far plane at z = w.
#pragma once

#include "Math/MathTypes.h"

struct Aabb;

// Perspective from the vertical field of view (radians), aspect = width / height and
// the near and far distances. With k = cot(fov / 2) from the engine's sine and cosine
// series: m00 = k / aspect, m11 = k, m22 = far / (far - near), m23 = 1,
// m32 = -near far / (far - near), every other element 0. Nothing is checked: a zero
// field of view or near = far gives infinities.
Mtx44* MakePerspectiveMatrix(Mtx44* out, tl_float32 fovY, tl_float32 aspect, tl_float32 zNear, tl_float32 zFar);

// Off-centre orthographic projection: m00 = 2 / (right - left), m11 = 2 / (top - bottom),
// m22 = 1 / (far - near), row 3 = (-(left + right) / (right - left),
// -(top + bottom) / (top - bottom), -near / (far - near), 1), every other element 0.
// top < bottom flips y; nothing is checked.
Mtx44* MakeOrthographicMatrix(Mtx44* out, tl_float32 left, tl_float32 right, tl_float32 bottom, tl_float32 top,
                              tl_float32 zNear, tl_float32 zFar);

// out = the axis-aligned box enclosing the eight corners of box, each taken with w = 1
// and transformed as a row vector by m (the corners' w after the transform is not
// used: m is meant to be affine). w = 1 in both corners of out. out may be box.
Aabb* AabbTransformed(Aabb* out, const Aabb* box, const Mtx44* m);
