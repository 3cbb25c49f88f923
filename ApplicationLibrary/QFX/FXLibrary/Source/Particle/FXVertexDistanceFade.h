// Fading built vertices by their distance from the camera: in over a near band, out over
// a far band. Only the alpha byte of each colour changes.
#pragma once

#include "Math/MathTypes.h"

namespace QFX {

// Fade distances: near start, near length, far start, far length (world units).
struct FXFadeDistances {
  tl_float32 nearStart;
  tl_float32 nearLength;
  tl_float32 farStart;
  tl_float32 farLength;
};

// colours and positions: the first vertex's colour word (0xAARRGGBB) and position (three
// floats), both advancing by the stride; the camera position is row 3 of its world matrix.
void QfxFadeVertexAlphaByDistance(tl_uint8* colours, const tl_uint8* positions, tl_int32 count, tl_uint32 stride,
                                  const FXFadeDistances& fade, const Mtx44& camera);

}  // namespace QFX
