#include "ClassLibrary/Core/Resource/VirtualMemoryInputStream.h"

#include <cstring>

#include "ClassLibrary/Core/System/TLTrace.h"

namespace TLRSD {

tl_int32 VirtualMemoryInputStream::Read(void* buffer, tl_int32 count) {
  if (!base_) return -1;
  if (count == 0) return 0;
  if (count < 0) return 0;
  const tl_uint32 left = size_ - position_;
  const tl_uint32 n = static_cast<tl_uint32>(count) < left ? static_cast<tl_uint32>(count) : left;
  if (n == 0) return 0;
  // The window may be the very bytes being written (decryption in place).
  std::memmove(buffer, base_ + position_, n);
  position_ += n;
  total_ += n;
  return static_cast<tl_int32>(n);
}

tl_int64 VirtualMemoryInputStream::Skip(tl_int64) {
  // Refused. A container header from outside asks for a skip when it declares a gap or
  // padding; that must fail its own transfer, not stop the program.
  TLTrace("VirtualMemoryInputStream::Skip() is not implemented.\n");
  status_ = TLIO::kTLIONotSupported;
  return 0;
}

bool VirtualMemoryInputStream::Open(const void* base, tl_uint32 size) {
  if (base_) return false;
  status_ = 0;
  base_ = static_cast<const tl_uint8*>(base);
  size_ = size;
  position_ = 0;
  total_ = 0;
  return base_ != nullptr;
}

bool VirtualMemoryInputStream::UpdateBuffer(const void* base, tl_uint32 size) {
  if (!base_) return false;
  base_ = static_cast<const tl_uint8*>(base);
  size_ = size;
  position_ = 0;
  return base_ != nullptr;
}

}  // namespace TLRSD
