// Principal axes of point sets: mean, population covariance and its eigen
// decomposition. Axes come out in ascending order of variance (axis 0 has the
// smallest spread). The members differ in how points are stored and selected.
// A selection byte of exactly 1 uses the point; any other value leaves it out.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

struct Vec4;

// Points as float triples (12-byte stride). count >= 1.
void PointSetPrincipalAxes3(const float* points, tl_uint32 count, float* mean, float* axes, float* variances);
// The mean output is accumulated onto: pass it holding zeros. Needs a selected point.
void PointSetPrincipalAxes3Selected(const float* points, const tl_uint8* selected, tl_uint32 count, float* mean,
                                    float* axes, float* variances);
// Points as 32-byte records (x, y, z first). Mean written as (x, y, z, x); axis k in
// floats 8k..8k+2 of the axes output, floats 8k+3..8k+7 untouched.
void PointSetPrincipalAxesStride32(const float* points, tl_uint32 count, float* mean, float* axes, float* variances);
void PointSetPrincipalAxesStride32Selected(const float* points, const tl_uint8* selected, tl_uint32 count, float* mean,
                                           float* axes, float* variances);
// Points as Vec4: the mean averages all four lanes; axes are three rows with w = 0;
// variances are (v0, v1, v2, 1).
void PointSetPrincipalAxesVec4(const Vec4* points, tl_uint32 count, Vec4* mean, Vec4* axes, Vec4* variances);
void PointSetPrincipalAxesVec4Selected(const Vec4* points, const tl_uint8* selected, tl_uint32 count, Vec4* mean,
                                       Vec4* axes, Vec4* variances);
// Points as float pairs. Axes: axis 0 then axis 1, two floats each.
void PointSetPrincipalAxes2(const float* points, tl_uint32 count, float* mean, float* axes, float* variances);
// Writes nothing when no point is selected.
void PointSetPrincipalAxes2Selected(const float* points, const tl_uint8* selected, tl_uint32 count, float* mean,
                                    float* axes, float* variances);
