/*
 * Gives file capsules their default heap and handle release, and lets SoloFileCap keep the loaded
 * bytes after the pipeline's handle is released.
 */
#include "Source/Res/File/FileCap.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(FileCap, "FileCap");
TL_RUNTIME_BASE_CLASS(FileCap, ResCap);
TL_IMPLEMENT_RUNTIME_CLASS(SoloFileCap, "SoloFileCap");
TL_RUNTIME_BASE_CLASS(SoloFileCap, FileCap);

FileCap::~FileCap() { handle_.Release(); }

TLKR::TLAllocator* FileCap::GetRequestHeap() { return ResGetHeap(); }

SoloFileCap::~SoloFileCap() { TLDeallocate(copy_); }

void SoloFileCap::OnLoaded() {
  const void* bytes = LockLoadedData();
  const tl_uint32 size = GetLoadedSize();
  copySize_ = size;
  // An existing copy is kept; if the allocation fails, copySize_ still holds the loaded size.
  if (size != 0 && bytes && !copy_) {
    copy_ = TLAllocate(size, 16, ResGetHeap());
    if (copy_) std::memcpy(copy_, bytes, size);
  }
  GetHandle().Unlock();
}

}  // namespace NS_ZARN
