// The pass routines' arithmetic, for the routines and their tests: the texture size
// vector, the sample kernels and the light-shaft factors. Sizes of 0 count as 1.
#pragma once

#include "Math/MathTypes.h"

namespace NS_ZARN {

// (w, h, 1 / w, 1 / h).
Vec4 ImageProcessSizeVector(tl_uint32 width, tl_uint32 height);
// Kind 19: nine offsets ((i - 1) / w, (j - 1) / h), i outer.
void ImageProcessLumInitialOffsets(tl_uint32 width, tl_uint32 height, Vec4 out[16]);
// Kinds 17, 18 and 35: sixteen offsets ((j - 1.5) / w, (i - 1.5) / h), i (rows) outer.
void ImageProcessDownScale4x4Offsets(tl_uint32 width, tl_uint32 height, Vec4 out[16]);
// Kind 23: four offsets ((j - 0.5) / w, (i - 0.5) / h).
void ImageProcessDownScale2x2Offsets(tl_uint32 width, tl_uint32 height, Vec4 out[16]);
// Kind 24: the 13 taps with |i| + |j| <= 2, normalised weights; the raw sum (when asked).
void ImageProcessGaussBlur5x5(tl_uint32 width, tl_uint32 height, Vec4 offsets[16], Vec4 weights[16],
                              tl_float32* rawSum = nullptr);
// Kinds 25 (vertical) and 26 (horizontal): 15 streak taps, sigma 3, scale 2.
void ImageProcessBloomStreak(bool vertical, tl_uint32 width, tl_uint32 height, Vec4 offsets[16], Vec4 weights[16]);
// Kinds 28 (k 0) and 29 (k 1): c70 from the light-shaft parameters.
Vec4 ImageProcessLightShaftFactors(tl_uint32 kind, const Vec4& lightShaft);

}  // namespace NS_ZARN
