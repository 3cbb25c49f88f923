/*
 * Gives effect draws short-lived vertex and index blocks and fills shared index tables. A routine
 * calls FXHGAllocateDrawBuffers, writes its data, then passes the blocks to
 * FXHGDrawAndFreeBuffers, which takes them over; both calls need the same heap.
 * FXHGSharedDrawTables also holds entity references, and its Release gives back what Set recorded.
 */
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawBuffers.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace ZE4VA {

bool FXHGAllocateDrawBuffers(tl_uint32 vertexCount, tl_uint32 stride, TLKR::TLAllocator* heap, void** vertices,
                             tl_uint32 indexCount, tl_uint16** indices) {
  *vertices = nullptr;
  if (indices) *indices = nullptr;
  // Both factors are 32-bit: the product cannot overflow a 64-bit size.
  const tl_size vertexBytes = static_cast<tl_size>(vertexCount) * stride;
  const tl_size indexBytes = static_cast<tl_size>(indexCount) * sizeof(tl_uint16);
  // Tested before allocating, so a refusal leaves nothing to free and both outputs null.
  if (vertexBytes > kFXHGMaxDrawBlock || indexBytes > kFXHGMaxDrawBlock) return false;
  *vertices = TLAllocate(vertexBytes, 16, heap);
  if (!*vertices) return false;
  if (indexCount == 0) return true;
  // A non-zero index count without a place for the pointer counts as a failed index block.
  void* block = indices ? TLAllocate(indexBytes, 16, heap) : nullptr;
  if (!block) {
    TLDeallocateToHeap(*vertices, heap);
    *vertices = nullptr;
    return false;
  }
  *indices = static_cast<tl_uint16*>(block);
  return true;
}

void FXHGDrawAndFreeBuffers(tl_uint32 vertexCount, tl_uint32 stride, void* vertices, TLHG::HGDrawContext* context,
                            tl_uint32 primitive, tl_uint32 indexCount, tl_uint16* indices, TLKR::TLAllocator* heap) {
  if (indexCount != 0 && indices) {
    // The last vertex index is passed, not the count; with no vertices, 0 - 1 would wrap to
    // 0xFFFFFFFF.
    if (vertexCount != 0) context->DrawIndexedPrimitiveUP(primitive, vertexCount - 1, indexCount, indices, vertices, stride);
    TLDeallocateToHeap(indices, heap);
  } else if (vertexCount != 0) {
    context->DrawPrimitiveUP(primitive, vertexCount, vertices, stride);
  }
  if (vertices) TLDeallocateToHeap(vertices, heap);
}

FXHGSharedDrawTables::FXHGSharedDrawTables(TLKR::TLAllocator* heap)
    : container(TLKR::TLStdAllocator<tl_uint8>(heap)) {
  // Two triangles per quad: group 1 is 4, 5, 6, 7, 6, 5. The last group's highest index, 4 * 9999
  // + 3 = 39999, still fits 16 bits.
  for (tl_uint32 i = 0; i < kQuadGroups; ++i) {
    const tl_uint16 a = static_cast<tl_uint16>(4 * i);
    const tl_uint16 g[6] = {a, tl_uint16(a + 1), tl_uint16(a + 2), tl_uint16(a + 3), tl_uint16(a + 2), tl_uint16(a + 1)};
    for (int k = 0; k < 6; ++k) quads[i][k] = g[k];
  }
  for (tl_uint32 i = 0; i < kStripGroups; ++i) {
    const tl_uint16 a = static_cast<tl_uint16>(8 * i);
    // The doubled ends join groups drawn as one strip: 7, 7, 8, 8 yields only triangles without
    // area between groups 0 and 1.
    strips[i][0] = a;
    for (int k = 0; k < 8; ++k) strips[i][1 + k] = static_cast<tl_uint16>(a + k);
    strips[i][9] = static_cast<tl_uint16>(a + 7);
  }
  for (tl_uint32 i = 0; i < kFanGroups; ++i) {
    const tl_uint16 a = static_cast<tl_uint16>(5 * i);
    // Vertex 0 is the centre and 1 to 4 the rim; the last triangle, 0, 4, 1, closes the ring.
    static const tl_uint16 kFan[12] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
    for (int k = 0; k < 12; ++k) fans[i][k] = static_cast<tl_uint16>(a + kFan[k]);
  }
}

void FXHGSharedDrawTables::Set(TLHG::HGCommandWriter* writer, const tl_uint32 h[6], tl_uint32 texture,
                               tl_uint32 word1, tl_uint32 word2) {
  // Zeroes handles, so h must not point at this record's own array.
  Release(writer);
  for (int i = 0; i < 6; ++i) handles[i] = h[i];
  for (tl_uint32& slot : textures) slot = texture;
  for (int i : {0, 1, 4, 5}) TLHG::HGCommandWriter::AddRefEntity(writer, handles[i]);
  for (int i : {2, 3}) {
    if (handles[i] != 0) TLHG::HGCommandWriter::AddRefEntity(writer, handles[i]);
  }
  if (texture != 0) {
    // Release drops one reference per filled slot, so 32 slots need 32.
    for (tl_uint32 i = 0; i < kTextureSlots; ++i) TLHG::HGCommandWriter::AddRefEntity(writer, texture);
  }
  words[0] = word1;
  words[1] = word2;
}

void FXHGSharedDrawTables::Release(TLHG::HGCommandWriter* writer) {
  for (tl_uint32& handle : handles) {
    if (handle != 0) TLHG::HGCommandWriter::ReleaseEntity(writer, handle);
    handle = 0;
  }
  for (tl_uint32& slot : textures) {
    if (slot != 0) TLHG::HGCommandWriter::ReleaseEntity(writer, slot);
    slot = 0;
  }
  container.clear();
  container.shrink_to_fit();
}

}  // namespace ZE4VA
