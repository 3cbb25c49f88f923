// The provider that mounts a BND4 binder file named by a path: it looks at the first 64
// bytes of the file and, for a BND4 or BHF4 head with no status byte set, makes a BND4
// device from the file. The file-device manager keeps it after the BND3 provider.
#pragma once

#include "ClassLibrary/Core/IO/TLFileDevice.h"

namespace TLIO {

class TLBinder4FileDeviceImageSPI : public TLFileDeviceImageSPI {
 public:
  TLBinder4FileDeviceImageSPI();
  ~TLBinder4FileDeviceImageSPI() override;
  bool IsImage() override;
  // A new device on the options' heap (the default heap without one), or null when the
  // file is not a BND4 image or the heap is exhausted.
  TLFileDevice* CreateDevice(const TLWString& imagePath, const TLBinderMountOptions* options) override;
  // The file begins with a BND4 or BHF4 head whose status bytes are 0.
  static bool ProbeImage(const tl_wchar* path, TLKR::TLAllocator* heap);

 private:
  TLWString path_;
  TLKR::TLAllocator* heap_ = nullptr;
};

}  // namespace TLIO
