// The menu drawer's vertex builders: the eight corners of a frame and the texture
// coordinates of a sprite, in the menu-draw vertex (screen x, y in 1/8 pixel, u, v in
// 1/4096, signed 16 bits each, truncated toward zero).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

struct Mtx44;

namespace NS_ZARN {

// 12 bytes: x, y at the start, the colour (0xAARRGGBB) four bytes in, u, v eight bytes in.
struct MenuDrawVertex {
  tl_int16 x;
  tl_int16 y;
  tl_uint32 colour;
  tl_int16 u;
  tl_int16 v;
};
static_assert(sizeof(MenuDrawVertex) == 12, "a menu-draw vertex is 12 bytes");

// The outer corners (x0, y0), (x1, y0), (x1, y1), (x0, y1), then the inner corners moved
// in by the frame width; each through the matrix with z = 0, times 8.
void MenuDrawBuildFrameVertices(const tl_float32 (&rectangle)[4], tl_float32 width, const Mtx44& matrix,
                                MenuDrawVertex out[8]);
// The u, v of four vertices: 0 from (a0, a1), 1 from (a2, a3), 2 from (b0, b1), 3 from
// (b2, b3), each component times its scale (su, sv, su, sv) and 4096.
void MenuDrawBuildSpriteUVs(const tl_float32 (&a)[4], const tl_float32 (&b)[4], const tl_float32 (&scale)[4],
                            MenuDrawVertex out[4]);

}  // namespace NS_ZARN
