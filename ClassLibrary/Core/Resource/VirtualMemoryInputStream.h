// An input stream over a window of memory that can be moved to the next piece of data
// while the stream stays open: a reader on the far side (a decompression or decryption
// stream) reads across the pieces as if from one stream. A used-up window reads 0 bytes
// until it is moved.
#pragma once

#include "ClassLibrary/Core/Stream/TLStream.h"

namespace TLRSD {

class VirtualMemoryInputStream : public TLIO::TLPseudoAsyncInputStream {
 public:
  VirtualMemoryInputStream() {}
  VirtualMemoryInputStream(const void* base, tl_uint32 size) { Open(base, size); }

  void SetLastError(tl_int32 status) override { status_ = status; }
  tl_int32 GetLastError() override { return status_; }
  tl_int32 Read(void* buffer, tl_int32 count) override;
  bool IsReadable() override { return base_ != nullptr && position_ != size_; }
  tl_uint32 GetRemaining() override { return base_ ? size_ - position_ : 0; }
  // Not supported: status -2 (kTLIONotSupported) and 0.
  tl_int64 Skip(tl_int64 count) override;
  void Close() override { base_ = nullptr; }
  bool IsOpen() override { return base_ != nullptr; }

  // False when already open; otherwise the window, position 0, total 0.
  bool Open(const void* base, tl_uint32 size);
  // False when closed; otherwise the new window from position 0, the total kept.
  bool UpdateBuffer(const void* base, tl_uint32 size);
  tl_uint32 GetTotal() const { return total_; }

 private:
  tl_uint32 size_ = 0;
  const tl_uint8* base_ = nullptr;
  tl_uint32 total_ = 0;
  tl_uint32 position_ = 0;
  tl_int32 status_ = 0;
};

}  // namespace TLRSD
