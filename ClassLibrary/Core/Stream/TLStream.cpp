/*
 * Gives synchronous streams the asynchronous interface by doing the whole transfer inside
 * ReadAsync or WriteAsync and keeping its count for GetAsyncResult, which therefore reports 0
 * bytes outstanding. A query does not clear the count, so it describes the latest transfer.
 * WritePadding is built on the stream's own Tell and Write.
 */
#include "ClassLibrary/Core/Stream/TLStream.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"

namespace TLIO {

bool TLPseudoAsyncInputStream::ReadAsync(void* buffer, tl_int32 count) {
  const tl_int32 n = Read(buffer, count);
  // A failed read (-1) is kept as 0, so GetAsyncResult then has nothing to report.
  lastAsyncCount_ = n < 0 ? 0 : n;
  return lastAsyncCount_ == count;
}

bool TLPseudoAsyncInputStream::GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) {
  if (lastAsyncCount_ <= 0) return false;
  if (outstanding) *outstanding = 0;
  if (transferred) *transferred = static_cast<tl_uint32>(lastAsyncCount_);
  return true;
}

bool TLPseudoAsyncOutputStream::WriteAsync(const void* buffer, tl_int32 count) {
  lastAsyncCount_ = Write(buffer, count);
  return lastAsyncCount_ == count;
}

bool TLPseudoAsyncOutputStream::GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) {
  // The outstanding pointer is required here, while transferred may be null.
  if (!outstanding || lastAsyncCount_ == 0) return false;
  *outstanding = 0;
  if (transferred) *transferred = static_cast<tl_uint32>(lastAsyncCount_);
  return true;
}

tl_uint32 TLSeekableOutputStream::WritePadding(tl_uint32 alignment, tl_uint8 fill) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) return 0;
  const tl_uint32 position = static_cast<tl_uint32>(Tell());
  // With alignment 16, position 20 gives 16 - 4 = 12. Position 32 gives 16 - 0 = 16, which the
  // final mask turns into 0, so an aligned stream gets no padding.
  const tl_uint32 padding = (alignment - (position & (alignment - 1))) & ~alignment;
  if (padding == 0) return 0;
  // The fill comes from a small local buffer, or for long paddings from 4096 bytes
  // of the thread's temporary heap when it has them; written as often as needed.
  TLKR::TLTemporaryHeap scope;
  tl_uint8 local[128];
  tl_uint8* buffer = local;
  tl_uint32 size = sizeof local;
  if (padding > 1024) {
    if (void* block = TLKR::TLTemporaryHeap::Allocate(4096)) {
      buffer = static_cast<tl_uint8*>(block);
      size = 4096;
    }
  }
  std::memset(buffer, fill, padding < size ? padding : size);
  tl_uint32 left = padding;
  while (left > 0) {
    const tl_int32 written = Write(buffer, static_cast<tl_int32>(left < size ? left : size));
    // Capped at left, because the unsigned count would otherwise wrap round and keep the loop
    // running.
    if (written > 0) left -= static_cast<tl_uint32>(written) < left ? static_cast<tl_uint32>(written) : left;
    // A write that moves nothing would never finish the padding.
    if (GetLastError() != 0 || written <= 0) break;
  }
  return padding - left;
}

}  // namespace TLIO
