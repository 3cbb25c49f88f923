#include "ClassLibrary/Extended/Network/Source/Common/Udp/UDPRingBuffer.h"

#include <cstring>
#include <vector>

#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLNWD {

bool UDPRingBuffer::Allocate(TLKR::TLAllocator* heap, tl_uint32 size) {
  if (buffer_ || !heap || size == 0xFFFFFFFFu) return false;
  void* block = heap->Allocate(size + 1);
  if (!block) return false;
  heap_ = heap;
  buffer_ = static_cast<tl_uint8*>(block);
  capacity_ = size + 1;
  read_ = write_ = 0;
  return true;
}

void UDPRingBuffer::Free() {
  if (buffer_ && heap_) heap_->Free(buffer_);
  buffer_ = nullptr;
  heap_ = nullptr;
  capacity_ = read_ = write_ = 0;
}

void UDPRingBuffer::CopyIn(tl_uint32 position, const void* source, tl_uint32 length) {
  if (!length) return;
  position %= capacity_;
  tl_uint32 first = capacity_ - position < length ? capacity_ - position : length;
  std::memcpy(buffer_ + position, source, first);
  if (first < length) std::memcpy(buffer_, static_cast<const tl_uint8*>(source) + first, length - first);
}

void UDPRingBuffer::CopyOut(tl_uint32 position, void* destination, tl_uint32 length) const {
  if (!length) return;
  position %= capacity_;
  tl_uint32 first = capacity_ - position < length ? capacity_ - position : length;
  std::memcpy(destination, buffer_ + position, first);
  if (first < length) std::memcpy(static_cast<tl_uint8*>(destination) + first, buffer_, length - first);
}

void UDPRingBuffer::WriteAt(const void* source, tl_uint32 length, tl_uint32 offsetFromWrite) {
  CopyIn(write_ + offsetFromWrite, source, length);
}

void UDPRingBuffer::WriteAtRead(const void* source, tl_uint32 length, tl_uint32 offsetFromRead) {
  CopyIn(read_ + offsetFromRead, source, length);
}

void UDPRingBuffer::ReadAt(void* destination, tl_uint32 length, tl_uint32 offsetFromRead) const {
  CopyOut(read_ + offsetFromRead, destination, length);
}

tl_uint8* UDPRingBuffer::Contiguous(tl_uint32 length, tl_uint32 offsetFromRead) const {
  if (!buffer_) return nullptr;
  tl_uint32 position = (read_ + offsetFromRead) % capacity_;
  return position + length <= capacity_ ? buffer_ + position : nullptr;
}

void UDPRingBuffer::MoveWithin(tl_uint32 toOffset, tl_uint32 fromOffset, tl_uint32 length) {
  if (!length || toOffset == fromOffset) return;
  std::vector<tl_uint8> bytes(length);
  ReadAt(bytes.data(), length, fromOffset);
  WriteAtRead(bytes.data(), length, toOffset);
}

tl_uint8* UDPRingBuffer::Reserve(tl_uint32 length) {
  if (!buffer_ || static_cast<tl_uint64>(capacity_) < 2ull * length) return nullptr;
  tl_uint32 start = write_ + length <= capacity_ ? write_ : 0;
  tl_uint32 end = start + length;
  bool ok;
  if (write_ < read_) {
    ok = start == write_ && end < read_;
  } else {
    // A block ending at the very end while the read index is 0 would bring the write
    // index back onto it, and a full ring would look empty.
    ok = (start == write_ && !(end == capacity_ && read_ == 0)) || end < read_;
  }
  if (!ok) return nullptr;
  write_ = end % capacity_;
  return buffer_ + start;
}

void UDPRingBuffer::Release(const void* block, tl_uint32 length) {
  if (!block) return;
  read_ = read_ + length > capacity_ ? length : (read_ + length) % capacity_;
}

void UDPHeader::Write(void* destination) {
  tl_uint8* p = static_cast<tl_uint8*>(destination);
  p[0] = kFirst;
  p[1] = kSecond;
}

bool UDPHeader::IsValid(const void* data, tl_uint32 length) {
  const tl_uint8* p = static_cast<const tl_uint8*>(data);
  return p && length > kSize && p[0] == kFirst && p[1] == kSecond;
}

void UDPHeader::Skip(const tl_uint8** data, tl_uint32* length) {
  if (!data || !*data || !length) TL_PANIC("illegal parameters.");
  *data += kSize;
  *length -= kSize;
}

void UDPHeader::CopyOut(const void* data, tl_uint8 out[2]) { std::memcpy(out, data, kSize); }

}  // namespace TLNWD
