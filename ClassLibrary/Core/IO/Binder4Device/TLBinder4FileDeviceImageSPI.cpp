#include "ClassLibrary/Core/IO/Binder4Device/TLBinder4FileDeviceImageSPI.h"

#include "ClassLibrary/Core/IO/Binder/TLBinder4Archive.h"
#include "ClassLibrary/Core/IO/Binder/TLBinderIO.h"
#include "ClassLibrary/Core/IO/Binder3Device/TLBinder3FileDeviceImageSPI.h"
#include "ClassLibrary/Core/IO/Binder4Device/TLBinder4FileDevice.h"
#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"

namespace TLIO {

namespace {

TLFileDeviceImageSPI* MakeBinder4ImageSPI() {
  return new (alignof(TLBinder4FileDeviceImageSPI), TLGetSystemHeap()) TLBinder4FileDeviceImageSPI();
}

// After the BND3 provider, whichever static initialiser runs first.
const bool g_binder4ImageSPIInstalled =
    TLInstallBinder3FileDeviceImageSPI() && TLInstallFileDeviceImageSPIFactory(&MakeBinder4ImageSPI);

}  // namespace

TLBinder4FileDeviceImageSPI::TLBinder4FileDeviceImageSPI() : path_(TLMakeWString(TLGetSystemHeap())) {
  (void)g_binder4ImageSPIInstalled;
}

TLBinder4FileDeviceImageSPI::~TLBinder4FileDeviceImageSPI() {}

bool TLBinder4FileDeviceImageSPI::IsImage() { return ProbeImage(path_.c_str(), heap_); }

bool TLBinder4FileDeviceImageSPI::ProbeImage(const tl_wchar* path, TLKR::TLAllocator*) {
  if (!path || !*path) return false;
  TLFileHandle file(path, TLGetDefaultHeap(), 0, false);
  TLFileInputStream in(&file, false);
  if (!in.IsOpen()) return false;
  TLKR::TLAllocator* temporary = TLGetTemporaryHeap();
  tl_uint8* head = static_cast<tl_uint8*>(TLAllocate(TLBinder4Entry::kHeaderSize, 8, temporary));
  if (!head) return false;
  const tl_uint32 got = TLReadFully(in, head, TLBinder4Entry::kHeaderSize);
  in.Close();
  // The checks the archive's attach makes of the head alone: the records beyond the 64
  // bytes are checked when the device loads the whole header block.
  const bool image = got == TLBinder4Entry::kHeaderSize &&
                     TLBinder4Archive::CheckHead(head, got, false) == TLBinder4Archive::kOk;
  TLDeallocateToHeap(head, temporary);
  return image;
}

TLFileDevice* TLBinder4FileDeviceImageSPI::CreateDevice(const TLWString& imagePath,
                                                        const TLBinderMountOptions* options) {
  TLKR::TLAllocator* heap = options && options->heap ? options->heap : TLGetDefaultHeap();
  if (!ProbeImage(imagePath.c_str(), heap)) return nullptr;
  void* block = TLAllocate(sizeof(TLBinder4FileDevice), 8, heap);
  if (!block) return nullptr;
  return new (block) TLBinder4FileDevice(imagePath.c_str(), options);
}

}  // namespace TLIO
