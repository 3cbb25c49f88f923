// The small vector helpers the basic actions share: a polynomial sine and cosine, a point
// transform, quaternions from an axis and an angle, the instance's forward axis.
#pragma once

#include "Math/MathTypes.h"

namespace QFX {

class FXInstance;

// Polynomials in x without range reduction (cosine to x^6, sine to x^7).
void QfxSinCosPoly(tl_float32* sine, tl_float32* cosine, tl_float32 x);
// (x, y, z, 1) times a 4x4 matrix, the translation added last; w of the result is 1.
Vec4* QfxTransformPoint3(Vec4* out, const Vec4& point, const Mtx44& m);
// The axis normalised over x, y, z first (a zero axis stays zero).
Quat* QfxQuaternionFromAxisAngle(Quat* out, const Vec4& axis, tl_float32 angle);
// (x sin, y sin, z sin, cos) of half the angle, wrapped into -pi to pi first.
Quat* QfxQuaternionFromUnitAxisAngle(Quat* out, const Vec4& axis, tl_float32 angle);
// (0, 0, 1, 0) turned by the instance's local rotation.
Vec4* QfxInstanceForwardAxis(const FXInstance* instance, Vec4* out);
Vec4 QfxZeroVectorByValue();
const Vec4& QfxZeroVectorRef();

}  // namespace QFX
