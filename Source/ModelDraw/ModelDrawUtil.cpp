/*
 * Builds a scale-and-move matrix for a debug box, and runs a caller's fill function between the
 * lock and unlock of a vertex buffer; the two functions share no state.
 */
#include "Source/ModelDraw/ModelDrawUtil.h"

#include "Platform/D3D9/D3D9.h"
#include "Source/Draw/EzDraw.h"

namespace NS_ZARN {

void DebugDrawAabb(const Vec4& boxMin, const Vec4& boxMax, EzDraw* ezDraw) {
  if (!ezDraw) return;
  const tl_float32 size[3] = {boxMax.x - boxMin.x, boxMax.y - boxMin.y, boxMax.z - boxMin.z};
  const tl_float32 centre[3] = {(boxMin.x + boxMax.x) * 0.5f, (boxMin.y + boxMax.y) * 0.5f,
                                (boxMin.z + boxMax.z) * 0.5f};
  Mtx34 world = {};
  // Min (0, 2, 4) and max (2, 6, 10) give a diagonal of 2, 4, 6 and a last column of 1, 4, 7.
  for (int r = 0; r < 3; ++r) {
    world.m[r][r] = size[r];
    world.m[r][3] = centre[r];
  }
  ezDraw->DrawBox(world);
}

bool FillVertexBuffer(IDirect3DVertexBuffer9* buffer, const VertexBufferFiller& filler) {
  if (!buffer || !filler.fill) return false;
  void* locked = nullptr;
  if (buffer->Lock(0, 0, &locked, 0) != S_OK || !locked) return false;
  filler.fill(locked, filler.first, filler.second);
  buffer->Unlock();
  return true;
}

}  // namespace NS_ZARN
