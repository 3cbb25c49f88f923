// The effect draw routines' temporary vertex and index memory, the user-pointer draw that
// frees it again, and the shared draw tables the adapter holds (quad, strip and fan index
// groups, shared handles and texture slots).
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}
namespace TLHG {
class HGCommandWriter;
class HGDrawContext;
}  // namespace TLHG

namespace ZE4VA {

// The largest temporary block a routine asks for (the heaps serve 32-bit sizes).
constexpr tl_size kFXHGMaxDrawBlock = 0xFFFFFFFFu;

// Vertex block of count x stride bytes and, for a non-zero index count, an index block of
// count x 2 bytes, both 16-byte aligned, from the heap. The sizes are computed in size_t
// and a block above kFXHGMaxDrawBlock is refused. When the index block fails the vertex
// block is freed again. True when everything asked for was had.
bool FXHGAllocateDrawBuffers(tl_uint32 vertexCount, tl_uint32 stride, TLKR::TLAllocator* heap, void** vertices,
                             tl_uint32 indexCount, tl_uint16** indices);
// With indices an indexed user-pointer draw over vertexCount vertices, else a plain one;
// then both blocks go back to the heap. Primitive kinds: 0 points, 1 lines, 2 line strip,
// 3 triangles, 4 triangle strip, 5 triangle fan.
void FXHGDrawAndFreeBuffers(tl_uint32 vertexCount, tl_uint32 stride, void* vertices, TLHG::HGDrawContext* context,
                            tl_uint32 primitive, tl_uint32 indexCount, tl_uint16* indices, TLKR::TLAllocator* heap);

struct FXHGSharedDrawTables {
  static constexpr tl_uint32 kQuadGroups = 10000;
  static constexpr tl_uint32 kStripGroups = 5000;
  static constexpr tl_uint32 kFanGroups = 5000;
  static constexpr tl_uint32 kTextureSlots = 32;

  // The index groups filled, the words, handles and slots zero, the container empty on
  // the heap.
  explicit FXHGSharedDrawTables(TLKR::TLAllocator* heap);
  FXHGSharedDrawTables(const FXHGSharedDrawTables&) = delete;
  FXHGSharedDrawTables& operator=(const FXHGSharedDrawTables&) = delete;

  // Releases what the record held, stores the six handles and the texture in all 32 slots
  // with a reference recorded for handles 1, 2, 5 and 6, for 3 and 4 when non-zero and
  // for the texture once per slot when non-zero; then the two words.
  void Set(TLHG::HGCommandWriter* writer, const tl_uint32 handles[6], tl_uint32 texture, tl_uint32 word1,
           tl_uint32 word2);
  // A release for every non-zero handle and slot; the container emptied; all cleared.
  void Release(TLHG::HGCommandWriter* writer);

  tl_uint32 words[2] = {};
  // Group i with a = 4i: a, a+1, a+2, a+3, a+2, a+1.
  tl_uint16 quads[kQuadGroups][6];
  // Group i with a = 8i: a, a, a+1, ..., a+7, a+7.
  tl_uint16 strips[kStripGroups][10];
  // Group i with a = 5i: a, a+1, a+2, a, a+2, a+3, a, a+3, a+4, a, a+4, a+1.
  tl_uint16 fans[kFanGroups][12];
  std::vector<tl_uint8, TLKR::TLStdAllocator<tl_uint8>> container;
  tl_uint32 handles[6] = {};
  tl_uint32 textures[kTextureSlots] = {};
};

}  // namespace ZE4VA
