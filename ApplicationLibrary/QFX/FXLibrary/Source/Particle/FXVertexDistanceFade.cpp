/*
 * Scales the alpha of each vertex in an interleaved buffer by a factor taken from its distance to
 * the camera. The far band is tested first, and the near band only counts for vertices not beyond
 * the far start. Colours are changed in place, so a second pass over the same vertices would fade
 * them again.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXVertexDistanceFade.h"

#include <cmath>
#include <cstring>

namespace QFX {

void QfxFadeVertexAlphaByDistance(tl_uint8* colours, const tl_uint8* positions, tl_int32 count, tl_uint32 stride,
                                  const FXFadeDistances& fade, const Mtx44& camera) {
  if (!colours || !positions || count <= 0) return;
  const tl_float32 cx = camera.m[3][0], cy = camera.m[3][1], cz = camera.m[3][2];
  const tl_float32 s0 = fade.nearStart, l0 = fade.nearLength, s1 = fade.farStart, l1 = fade.farLength;
  // A zero length makes the reciprocal infinite, but the branches below never multiply by it then.
  const tl_float32 invNear = static_cast<tl_float32>(1.0 / static_cast<tl_float64>(l0));
  const tl_float32 invFar = static_cast<tl_float32>(1.0 / static_cast<tl_float64>(l1));
  auto f = [](tl_float64 x) { return static_cast<tl_float32>(x); };
  for (tl_int32 i = 0; i < count; ++i, colours += stride, positions += stride) {
    tl_float32 p[3];
    // The copy through memcpy lets the byte pointers have any alignment.
    std::memcpy(p, positions, sizeof(p));
    const tl_float32 dx = f(static_cast<tl_float64>(p[0]) - cx), dy = f(static_cast<tl_float64>(p[1]) - cy),
                     dz = f(static_cast<tl_float64>(p[2]) - cz);
    const tl_float32 squares = f(static_cast<tl_float64>(f(static_cast<tl_float64>(f(static_cast<tl_float64>(dx) * dx)) +
                                                           f(static_cast<tl_float64>(dy) * dy))) +
                                 f(static_cast<tl_float64>(dz) * dz));
    const tl_float32 d = f(std::sqrt(static_cast<tl_float64>(squares)));
    tl_float32 factor = 1.0f;
    if (d > s1) {
      // With far start 10 and length 4, distance 13 gives 1 - 3 x 0.25 = 0.25, and beyond 14 the
      // factor is 0.
      factor = d > f(static_cast<tl_float64>(s1) + l1) ? 0.0f
                                                       : f(1.0 - static_cast<tl_float64>(f(static_cast<tl_float64>(d) - s1)) * invFar);
    } else if (s0 > 0.0f || l0 > 0.0f) {
      if (s0 > d) {
        factor = 0.0f;
      } else if (l0 > 0.0f && f(static_cast<tl_float64>(s0) + l0) > d) {
        // With near start 2 and length 4, distance 3 gives 0.25, so alpha 200 becomes 50.
        factor = f(static_cast<tl_float64>(f(static_cast<tl_float64>(d) - s0)) * invNear);
      }
    }
    tl_uint32 colour;
    std::memcpy(&colour, colours, 4);
    const tl_float64 scaled = static_cast<tl_float64>(colour >> 24) * factor;
    const tl_int64 a = scaled >= 255.0 ? 255 : scaled > 0.0 ? static_cast<tl_int64>(scaled) : 0;  // NaN gives 0
    colour = (colour & 0x00FFFFFFu) | static_cast<tl_uint32>(a) << 24;
    std::memcpy(colours, &colour, 4);
  }
}

}  // namespace QFX
