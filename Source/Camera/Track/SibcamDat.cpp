/*
 * Copies a camera track file and finds the camera in it by following the offsets stored in the
 * bytes. ReadS32 and GetNode check each offset against the size of the copy, and SibcamDat::Load
 * relies on them to search once and remember where the camera lies. The frame getters then read
 * from that place.
 */
#include "Source/Camera/Track/SibcamDat.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace NS_ZARN {

Ap2AnimDat::~Ap2AnimDat() { Free(); }

void Ap2AnimDat::Free() {
  if (image_) TLDeallocate(image_);
  image_ = nullptr;
  size_ = 0;
}

// The old copy is released first, so bytes must not point into it.
bool Ap2AnimDat::Load(const void* bytes, tl_uint32 size) {
  Free();
  if (!bytes || !size) return false;
  image_ = static_cast<tl_uint8*>(TLAllocate(size, 16, TLGetDefaultHeap()));
  if (!image_) return false;
  std::memcpy(image_, bytes, size);
  size_ = size;
  return true;
}

tl_int32 Ap2AnimDat::ReadS32(tl_uint32 offset) const {
  // Added in 64 bits: in 32 bits an offset of 0xFFFFFFFE plus 4 would wrap to 2 and pass.
  if (!image_ || static_cast<tl_uint64>(offset) + 4 > size_) return 0;
  tl_int32 v;
  std::memcpy(&v, image_ + offset, 4);
  return v;
}

tl_int32 Ap2AnimDat::GetNodeCount() const {
  // No more nodes than the node table holds inside the copy.
  const tl_int32 n = ReadS32(0);
  const tl_uint32 table = static_cast<tl_uint32>(ReadS32(4));
  if (n <= 0 || !table || table >= size_) return 0;
  // Whole slots only: a table at 90 in a 100-byte copy has 2.
  const tl_uint32 slots = (size_ - table) / 4;
  return static_cast<tl_uint32>(n) < slots ? n : static_cast<tl_int32>(slots);
}

tl_uint32 Ap2AnimDat::GetNode(tl_int32 index) const {
  if (index < 0 || index >= GetNodeCount()) return 0;
  const tl_uint32 table = static_cast<tl_uint32>(ReadS32(4));
  if (!table) return 0;
  const tl_uint64 slot = static_cast<tl_uint64>(table) + 4ull * static_cast<tl_uint64>(index);
  if (slot + 4 > size_) return 0;
  const tl_uint32 node = static_cast<tl_uint32>(ReadS32(static_cast<tl_uint32>(slot)));
  if (!node || static_cast<tl_uint64>(node) + SibcamDat::kNodeSize > size_) return 0;
  return node;
}

bool SibcamDat::Load(const void* bytes, tl_uint32 size) {
  // Cleared before loading, so a failed load keeps no offsets into the old copy.
  cameraNode_ = cameraElement_ = 0;
  if (!Ap2AnimDat::Load(bytes, size)) return false;
  for (tl_int32 n = 0; n < GetNodeCount() && !cameraNode_; ++n) {
    const tl_uint32 node = GetNode(n);
    if (!node) continue;
    const tl_uint32 elements = static_cast<tl_uint32>(ReadS32(node + 12));
    const tl_int32 count = ReadS32(node + 16);
    if (!elements || count <= 0) continue;
    for (tl_int32 e = 0; e < count; ++e) {
      const tl_uint64 at = static_cast<tl_uint64>(elements) + static_cast<tl_uint64>(e) * kElementSize;
      // Later elements lie further out still, so an oversized count ends here.
      if (at + kElementSize > GetSize()) break;
      if (ReadS32(static_cast<tl_uint32>(at) + 4) == kCameraKind) {
        cameraNode_ = node;
        cameraElement_ = static_cast<tl_uint32>(at);
        break;
      }
    }
  }
  // True even without a camera; GetCameraNode() is 0 then.
  return true;
}

tl_int32 SibcamDat::GetFirstFrame() const { return cameraNode_ ? ReadS32(cameraNode_ + 4) : 0; }
tl_int32 SibcamDat::GetLastFrame() const { return cameraNode_ ? ReadS32(cameraNode_ + 8) : 0; }

}  // namespace NS_ZARN
