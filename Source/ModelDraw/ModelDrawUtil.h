// Small drawing helpers of the model unit: the debug outline of a two-vector box and the
// filling of a whole vertex buffer through a callback.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

class IDirect3DVertexBuffer9;

namespace NS_ZARN {

class EzDraw;

// One EzDraw box over the box from `boxMin` to `boxMax`: the unit box scaled by the size
// (max - min, per axis) and then moved to the centre ((min + max) / 2). Nothing without a
// drawer.
void DebugDrawAabb(const Vec4& boxMin, const Vec4& boxMax, EzDraw* ezDraw);

// What fills a locked vertex buffer: the callback gets the locked bytes and the two
// arguments.
struct VertexBufferFiller {
  void (*fill)(void* locked, void* first, void* second) = nullptr;
  void* first = nullptr;
  void* second = nullptr;
};

// Locks the whole buffer (no lock flags), hands it to the filler and unlocks it. False,
// with the filler not called, when there is no buffer or filler or the lock fails.
bool FillVertexBuffer(IDirect3DVertexBuffer9* buffer, const VertexBufferFiller& filler);

}  // namespace NS_ZARN
