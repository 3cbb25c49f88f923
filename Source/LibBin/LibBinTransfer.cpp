/*
 * Moves runs of fixed-width numbers between memory and a stream. Reads, writes and skips share two
 * steps: RunBytes turns count and width into a byte total that fits 32 bits, then AlignStream pads
 * the position. ReadCount builds on ReadU32 and RemainingBytes to refuse a count the stream cannot
 * back.
 */
#include "Source/LibBin/LibBinTransfer.h"

#include <algorithm>
#include <cstring>

#include "Source/LibBin/LibBinAllocator.h"
#include "Source/LibBin/LibBinStream.h"

namespace QVLibBin {
namespace {

// With width 2, the bytes 01 02 03 04 become 02 01 04 03.
void ReverseEach(unsigned char* bytes, tl_int32 count, tl_int32 width) {
  for (tl_int32 i = 0; i < count; ++i) std::reverse(bytes + static_cast<tl_size>(i) * width, bytes + static_cast<tl_size>(i + 1) * width);
}

// The product is formed in 64 bits: 0x10000000 elements of 8 bytes give 0x80000000, which is
// refused instead of wrapping.
bool RunBytes(tl_int32 count, tl_int32 width, tl_int32* bytes) {
  const tl_int64 n = static_cast<tl_int64>(count) * width;
  if (count < 0 || n > 0x7FFFFFFF) return false;
  *bytes = static_cast<tl_int32>(n);
  return true;
}

}  // namespace

bool AlignStream(CStream* stream, tl_int32 width) {
  if (width <= 1) return true;
  // At position 6 with width 4 the remainder is 2, so the stream moves 2 bytes on to 8.
  const tl_int32 misalignment = stream->Tell() % width;
  if (misalignment == 0) return true;
  return stream->Seek(width - misalignment, 1);
}

bool ReadElements(CStream* stream, void* data, tl_int32 count, tl_int32 width, bool swap) {
  tl_int32 bytes = 0;
  if (!RunBytes(count, width, &bytes) || !AlignStream(stream, width)) return false;
  // A short read fails before the swap, so the buffer must not be used after false.
  if (stream->Read(data, bytes) != bytes) return false;
  if (swap && width > 1) ReverseEach(static_cast<unsigned char*>(data), count, width);
  return true;
}

bool WriteElements(CStream* stream, const void* data, tl_int32 count, tl_int32 width, bool swap) {
  tl_int32 bytes = 0;
  if (!RunBytes(count, width, &bytes) || !AlignStream(stream, width)) return false;
  if (!swap || width <= 1) return stream->Write(data, bytes) == bytes;
  // The caller's data is const, so the bytes are reversed in a copy, which is freed whether or not
  // the write succeeds.
  unsigned char* reversed = AllocateArray<unsigned char>(bytes);
  if (reversed == nullptr) return false;
  if (bytes > 0) std::memcpy(reversed, data, static_cast<tl_size>(bytes));
  ReverseEach(reversed, count, width);
  const bool ok = stream->Write(reversed, bytes) == bytes;
  FreeBlock(reversed);
  return ok;
}

bool SkipElements(CStream* stream, tl_int32 count, tl_int32 width) {
  tl_int32 bytes = 0;
  if (!RunBytes(count, width, &bytes) || !AlignStream(stream, width)) return false;
  return stream->Seek(bytes, 1);
}

bool ReadU32(CStream* stream, tl_uint32* value, bool swap) { return ReadElements(stream, value, 1, 4, swap); }
bool WriteU32(CStream* stream, tl_uint32 value, bool swap) { return WriteElements(stream, &value, 1, 4, swap); }

tl_int64 RemainingBytes(CStream* stream) {
  const tl_int64 left = static_cast<tl_int64>(stream->GetSize()) - stream->Tell();
  return left > 0 ? left : 0;
}

bool ReadCount(CStream* stream, bool swap, tl_int32 minimumBytes, tl_int32* count) {
  tl_uint32 value = 0;
  if (!ReadU32(stream, &value, swap)) return false;
  if (value >= 0x7FFFFFFFu) return false;
  // The count itself is already consumed here. A count of 3 with a minimum of 4 needs 12 more
  // bytes and fails when 11 are left; *count is then untouched.
  if (static_cast<tl_int64>(value) * minimumBytes > RemainingBytes(stream)) return false;
  *count = static_cast<tl_int32>(value);
  return true;
}

}  // namespace QVLibBin
