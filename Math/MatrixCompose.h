// Mtx34Compose in two steps, to the same bits, for callers that form many transforms of
// few distinct rotations and scales: the scale then the rotation (the part a translation
// does not change), then that matrix translated by t (out may be rs).
#pragma once

#include "Math/MathTypes.h"

Mtx34* Mtx34ScaledRotation(Mtx34* out, const Point3* e, tl_float32 sx, tl_float32 sy, tl_float32 sz);
Mtx34* Mtx34TranslateScaledRotation(Mtx34* out, const Point3* t, const Mtx34* rs);
