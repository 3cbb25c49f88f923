/*
 * Recognises binder files by their head and makes devices for them. The factory reaches the
 * file-device manager through a static initialiser here, or sooner through a provider that calls
 * the install function itself. CreateDevice probes the file before it allocates, then leaves the
 * reading of the header to the device's constructor.
 */
#include "ClassLibrary/Core/IO/Binder3Device/TLBinder3FileDeviceImageSPI.h"

#include <cstring>

#include "ClassLibrary/Core/IO/Binder/TLBinder3Archive.h"
#include "ClassLibrary/Core/IO/Binder/TLBinderIO.h"
#include "ClassLibrary/Core/IO/Binder3Device/TLBinder3FileDevice.h"
#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"

namespace TLIO {

namespace {

TLFileDeviceImageSPI* MakeBinder3ImageSPI() {
  return new (alignof(TLBinder3FileDeviceImageSPI), TLGetSystemHeap()) TLBinder3FileDeviceImageSPI();
}

// The manager makes the provider when it is made itself.
const bool g_binder3ImageSPIInstalled = TLInstallBinder3FileDeviceImageSPI();

}  // namespace

bool TLInstallBinder3FileDeviceImageSPI() {
  // The static is initialised once, so the factory is registered a single time whoever calls
  // first, and later calls return the first result.
  static const bool installed = TLInstallFileDeviceImageSPIFactory(&MakeBinder3ImageSPI);
  return installed;
}

TLBinder3FileDeviceImageSPI::TLBinder3FileDeviceImageSPI() : path_(TLMakeWString(TLGetSystemHeap())) {
  (void)g_binder3ImageSPIInstalled;
}

TLBinder3FileDeviceImageSPI::~TLBinder3FileDeviceImageSPI() {}

bool TLBinder3FileDeviceImageSPI::IsImage() { return ProbeImage(path_.c_str(), heap_); }

bool TLBinder3FileDeviceImageSPI::ProbeImage(const tl_wchar* path, TLKR::TLAllocator* heap) {
  if (!path || !*path) return false;
  if (!heap) heap = TLGetDefaultHeap();
  TLFileHandle file(path, TLGetDefaultHeap(), 0, false);
  TLFileInputStream in(&file, false);
  if (!in.IsOpen()) return false;
  tl_uint8* head = static_cast<tl_uint8*>(TLAllocate(TLBinder3Archive::kHeaderSize, 16, heap));
  if (!head) return false;
  // A file shorter than the head gives a smaller count. That is tested before the bytes are
  // compared, so the unfilled part of the buffer is not looked at.
  const tl_uint32 got = TLReadFully(in, head, TLBinder3Archive::kHeaderSize);
  in.Close();
  // The checks the archive's attach makes of the head: the magic and the byte order.
  // (Attaching the 32 bytes alone would refuse every archive with entries, whose
  // records lie beyond them.)
  const bool image = got == TLBinder3Archive::kHeaderSize &&
                     (std::memcmp(head, "BND3", 4) == 0 || std::memcmp(head, "BHF3", 4) == 0) && head[13] == 0 &&
                     head[14] == 0;
  TLDeallocateToHeap(head, heap);
  return image;
}

TLFileDevice* TLBinder3FileDeviceImageSPI::CreateDevice(const TLWString& imagePath,
                                                        const TLBinderMountOptions* options) {
  TLKR::TLAllocator* heap = options && options->heap ? options->heap : TLGetDefaultHeap();
  // Probing first means that another kind of file costs no device block.
  if (!ProbeImage(imagePath.c_str(), heap)) return nullptr;
  void* block = TLAllocate(sizeof(TLBinder3FileDevice), alignof(TLBinder3FileDevice), heap);
  if (!block) return nullptr;
  // The device's own heap also serves as its cache heap, which turns the existence cache on.
  return new (block) TLBinder3FileDevice(imagePath.c_str(), options, nullptr, 0, heap);
}

}  // namespace TLIO
