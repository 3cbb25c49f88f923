// The provider that mounts a BND3 binder file named by a path: it looks at the first 32
// bytes of the file and, for a BND3 or BHF3 head in this machine's byte order, makes a
// BND3 device from the file. The file-device manager makes one and keeps it first in
// its list of image providers.
#pragma once

#include "ClassLibrary/Core/IO/TLFileDevice.h"

namespace TLIO {

// Installs the provider's factory in the file-device manager once; providers that must
// come after it in the manager's list call this first.
bool TLInstallBinder3FileDeviceImageSPI();

class TLBinder3FileDeviceImageSPI : public TLFileDeviceImageSPI {
 public:
  TLBinder3FileDeviceImageSPI();
  ~TLBinder3FileDeviceImageSPI() override;
  bool IsImage() override;
  // A new device on the options' heap (the default heap without one), or null when the
  // file is not a BND3 image or the heap is exhausted.
  TLFileDevice* CreateDevice(const TLWString& imagePath, const TLBinderMountOptions* options) override;
  // The file begins with a BND3 or BHF3 head in this machine's byte order.
  static bool ProbeImage(const tl_wchar* path, TLKR::TLAllocator* heap);

 private:
  TLWString path_;
  TLKR::TLAllocator* heap_ = nullptr;
};

}  // namespace TLIO
