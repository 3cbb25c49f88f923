/*
 * Keeps a byte-for-byte copy of a loaded image and answers bounds-checked questions about its
 * header. LoadImage makes the copy and traces offsets that lead outside it. GetBlockOffset applies
 * the version and range tests again at each call, so no resolved pointer is stored that a reload
 * could leave stale.
 */
#include "Source/Res/Model/MspResCap.h"

#include <cstring>

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(MspResCap, "MspResCap");
TL_RUNTIME_BASE_CLASS(MspResCap, ResCap);

namespace {

// The sum is widened to 64 bits so that a position near 0xFFFFFFFF cannot wrap past the test. Out
// of range reads as 0, which means version 0 or no offset.
tl_uint32 Word(const tl_uint8* image, tl_uint32 size, tl_uint32 at) {
  if (!image || static_cast<tl_uint64>(at) + 4 > size) return 0;
  tl_uint32 v;
  std::memcpy(&v, image + at, 4);
  return v;
}

}  // namespace

MspResCap::~MspResCap() {
  if (image_) TLDeallocate(image_);
}

bool MspResCap::IsOffsetDefined(tl_uint32 version, tl_int32 slot) {
  // The lowest version that defines each slot (bytes 8, 16, ..., 88).
  static const tl_uint32 kSince[kOffsetSlots] = {0, 0, 2, 3, 4, 5, 5, 7, 8, 8, 9};
  // The slot tests come first because they guard the table index. Version 6 passes slot 6 (since
  // 5) and fails slot 7 (since 7).
  return slot >= 0 && slot < kOffsetSlots && version >= kSince[slot];
}

tl_uint32 MspResCap::GetVersion() const { return Word(image_, size_, 4); }

void MspResCap::LoadImage(const void* bytes, tl_uint32 size) {
  if (!bytes || !size) return;
  if (image_) TLDeallocate(image_);
  // Cleared before the allocation, so a failure leaves null and 0 together.
  size_ = 0;
  image_ = static_cast<tl_uint8*>(TLAllocate(size, 16, TLGetDefaultHeap()));
  if (!image_) {
    TLTrace("MspResCap: %ls: no memory for a copy of %u bytes", GetName(), size);
    return;
  }
  std::memcpy(image_, bytes, size);
  size_ = size;
  const tl_uint32 version = GetVersion();
  for (tl_int32 slot = 0; slot < kOffsetSlots; ++slot) {
    if (!IsOffsetDefined(version, slot)) continue;
    const tl_uint32 at = 8 + 8 * static_cast<tl_uint32>(slot);
    if (static_cast<tl_uint64>(at) + 4 > size_) {
      TLTrace("MspResCap: %ls: the header ends before its offset at byte %u", GetName(), at);
      // Later slots lie further on, so they would be outside too.
      break;
    }
    const tl_uint32 offset = Word(image_, size_, at);
    if (offset && offset >= size_)
      TLTrace("MspResCap: %ls: the offset at byte %u leaves the file and reads as none", GetName(), at);
  }
}

tl_uint32 MspResCap::GetBlockOffset(tl_int32 slot) const {
  if (!IsOffsetDefined(GetVersion(), slot)) return 0;
  const tl_uint32 offset = Word(image_, size_, 8 + 8 * static_cast<tl_uint32>(slot));
  return offset < size_ ? offset : 0;
}

const tl_uint8* MspResCap::GetBlock(tl_int32 slot) const {
  const tl_uint32 offset = GetBlockOffset(slot);
  return offset ? image_ + offset : nullptr;
}

MspResCap* MspMan::LoadMsp(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](MspResCap* c) { c->LoadImage(bytes, size); });
}

}  // namespace NS_ZARN
