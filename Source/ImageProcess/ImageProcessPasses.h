// The pass routines' arithmetic, for the routines and their tests: the texture size
// vector, the sample kernels and the light-shaft factors. Sizes of 0 count as 1.
#pragma once

#include "Math/MathTypes.h"

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

// The off-screen effects' layer as the effects plan clears it: no colour, the scene's
// transmittance 1 in alpha.
constexpr tl_uint32 kImageProcessEmptyLayer = 0xFF000000u;
// Kind 34: whether the effects layer (a texture entity) still holds nothing but that clear
// (as its device knows it; a device that keeps its draws in memory only does not say so).
// Its composite would leave every pixel of the scene as it was, and draws nothing.
bool ImageProcessLayerHoldsNothing(TLHG::HGSystem* system, tl_uint32 texture);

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
// Kinds 7 to 10: the five weights of the separable Gaussian of sigma (taps at 0, 1.5, 3.5,
// 5.5 and 7.5 texels, each falling to 0.1 at sigma; normalised over both sides) as the x
// of out[0..4], then three zero vectors. A sigma that is not above 0 keeps the centre
// tap alone (weight 1).
void ImageProcessDofGaussWeights(tl_float32 sigma, Vec4 out[8]);
// Kind 33: the eight sample weights of the camera blur from the blur vector's y (c38, c39):
// 2/9, 7/36, 1/6, 5/36, 1/9, 1/12, 1/18, 1/36 times s, the first made 1 minus the others
// when s is below 1.
void ImageProcessCameraBlurWeights(tl_float32 s, Vec4 out[2]);
// Kind 33: texture coordinates of this frame to those of the last, through the inverse
// of the current view-projection and the previous one (row vectors).
void ImageProcessCameraBlurReprojection(const Mtx44& current, const Mtx44& previous, Mtx44* out);

}  // namespace NS_ZARN
