/*
 * Streams bytes to and from memory. The input side reads a caller's block in place, while the
 * output side writes through TLStreamBuffer, over either a caller's fixed block or one taken from
 * an allocator at the first write. In the buffer, read and write bound the bytes kept when the
 * block moves, and end marks how far a seek may go. Reserve finds room, calling Grow when the tail
 * is too short, and Write then copies and moves the positions. The asynchronous calls finish their
 * work at once and only remember the count for GetAsyncResult.
 */
#include "ClassLibrary/Core/IO/TLMemoryStream.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLIO {

namespace {

const char kStreamBufferSource[] = "ClassLibrary/Core/IO/Source/TLStreamBuffer";

tl_uint32 Min(tl_uint32 a, tl_uint32 b) { return a < b ? a : b; }
tl_uint32 Max(tl_uint32 a, tl_uint32 b) { return a > b ? a : b; }

// base + offset for a base of 0 or more, held at the largest value instead of wrapping.
tl_int64 SaturatingAdd(tl_int64 base, tl_int64 offset) {
  // Comparing with largest - base avoids the overflow that adding first could cause. A base of 10
  // with the largest offset gives the largest value.
  const tl_int64 largest = 0x7FFFFFFFFFFFFFFFLL;
  return offset > largest - base ? largest : base + offset;
}

}  // namespace

// ---- stream buffer ----

tl_uint8* TLStreamBuffer::Reserve(tl_uint32 n) {
  // Returns where n bytes may be put, without moving write, or null when they do not fit. With
  // capacity 16 and write 10, a request for 4 gets data + 10, while one for 8 goes to Grow first.
  if (data) {
    if (capacity - write < n) Grow(n);
  } else {
    if (!allocator) TLPanic(kStreamBufferSource, 47, "Logical error. Neigther buffer or allocator is set.");
    // The first block covers both the request and the set capacity: n 100 with capacity 64
    // allocates 100.
    tl_uint32 size = Max(n, capacity);
    if (size == 0) {
      // Nothing asked and no capacity set: an empty block that stays growable. Without
      // one the buffer simply stays unallocated until a request that needs bytes.
      data = static_cast<tl_uint8*>(allocator->Allocate(0));
      capacity = 0;
      return data;
    }
    void* block = allocator->Allocate(size);
    if (!block) {
      // When the heap is short, growth is turned off and smaller blocks are tried: first the
      // lesser of request and capacity, then the largest free block. The block may end up smaller
      // than n, and then the last line answers null.
      growable = false;
      size = Min(n, capacity);
      if (size) block = allocator->Allocate(size);
      if (!block) {
        size = allocator->GetLargestFreeBlock();
        if (size) block = allocator->Allocate(size);
      }
    }
    if (!block) TLPanic(kStreamBufferSource, 85, "Out of memory.");
    data = static_cast<tl_uint8*>(block);
    capacity = size;
  }
  return capacity - write >= n ? data + write : nullptr;
}

void TLStreamBuffer::Grow(tl_uint32 n) {
  // Bytes before read count as free, since moving the data drops them. With capacity 100, read 30
  // and write 90, free is 40: a request for 35 needs no new block, only the slide of 60 bytes to
  // the front.
  const tl_uint32 free = capacity - write + read;
  if (growable && free < n) {
    if (!allocator) TLPanic(kStreamBufferSource, 115, "Logical error. Allocator not set.");
    // Sums are 64-bit so that they cannot wrap; a size past 32 bits is handled as a failed
    // allocation. With capacity 64, no step, read 0, write 60 and n 100, doubling gives 128 but
    // 160 are needed, so 160 is taken.
    const tl_uint64 stepped = step ? static_cast<tl_uint64>(capacity) + step : static_cast<tl_uint64>(capacity) * 2;
    const tl_uint64 needed = static_cast<tl_uint64>(capacity) - free + n;
    const tl_uint64 size = stepped > needed ? stepped : needed;
    void* block = size <= 0xFFFFFFFFu ? allocator->Allocate(static_cast<tl_size>(size)) : nullptr;
    if (block) {
      // Bytes from write up to end are not copied: the n bytes the caller is about to put there
      // reach past the old capacity. Pointers from an earlier Reserve are invalid after this.
      std::memcpy(block, data + read, write - read);
      allocator->Free(data);
      data = static_cast<tl_uint8*>(block);
      capacity = static_cast<tl_uint32>(size);
      write -= read;
      end -= read;
      read = 0;
      return;
    }
    // One failed allocation stops further growth; the old block stays in use, and sliding may
    // still free some room.
    growable = false;
  }
  if (write != read) {
    // Source and target can overlap, which memcpy does not allow.
    std::memmove(data, data + read, write - read);
    write -= read;
    end -= read;
    read = 0;
  }
}

tl_uint32 TLStreamBuffer::Write(const void* source, tl_uint32 n) {
  tl_uint8* p = Reserve(n);
  if (!p) {
    // Measured after Grow, which may have moved write. A full-size request that fails becomes a
    // partial one: a fixed block of 16 with write at 10 takes 6 of 8 bytes and returns 6.
    const tl_uint32 available = capacity - write;
    p = Reserve(available);
    if (!p) return 0;
    n = available;
  }
  if (n) std::memcpy(p, source, n);
  write += Min(n, capacity - write);
  // Overwriting earlier bytes after a seek back leaves end where it was.
  end = Max(end, write);
  return n;
}

tl_uint32 TLStreamBuffer::Advance(tl_uint32 n) {
  // Copies nothing: it steps over bytes already in place, held to the capacity.
  const tl_uint32 count = Min(n, capacity - write);
  write += count;
  end = Max(end, write);
  return count;
}

bool TLStreamBuffer::Seek(tl_int64 offset, tl_int32 origin) {
  tl_int64 target;
  switch (origin) {
    // Targets from the start or the current position stop at read, so bytes before it are not
    // reopened.
    case 0: target = offset > read ? offset : read; break;
    case 1: {
      const tl_int64 t = SaturatingAdd(static_cast<tl_int64>(write), offset);
      target = t > read ? t : read;
      break;
    }
    case 2: {
      const tl_int64 t = SaturatingAdd(static_cast<tl_int64>(end), offset);
      target = t > 0 ? t : 0;
      break;
    }
    default: return false;
  }
  // Stopping at end prevents gaps and keeps the value within 32 bits. With write 20 and end 50,
  // moving on by 100 lands on 50.
  write = static_cast<tl_uint32>(target < end ? target : end);
  return true;
}

void TLStreamBuffer::Release() {
  // A block without an allocator belongs to the caller and is only forgotten.
  if (allocator && data) allocator->Free(data);
  allocator = nullptr;
  data = nullptr;
  capacity = read = write = end = step = 0;
}

// ---- memory input ----

TLMemoryInputStream::TLMemoryInputStream(const void* data, tl_uint32 size)
    : size_(size), data_(static_cast<const tl_uint8*>(data)), open_(true) {}

bool TLMemoryInputStream::Open(const void* data, tl_uint32 size) {
  if (open_) return false;
  data_ = static_cast<const tl_uint8*>(data);
  size_ = size;
  // Close leaves the old position behind, so it must be reset here.
  position_ = 0;
  open_ = true;
  return true;
}

tl_int32 TLMemoryInputStream::Read(void* buffer, tl_int32 count) {
  if (!open_) return -1;
  if (count == 0) return 0;
  const tl_int64 left = static_cast<tl_int64>(size_) - static_cast<tl_int64>(static_cast<tl_uint32>(position_));
  const tl_int64 n = count < left ? count : left;
  // The end of the data, like a negative count, gives -1, while a count of 0 has already returned
  // 0. With size 10 and position 7, a read of 8 returns 3 and the next returns -1.
  if (n <= 0) return -1;
  std::memcpy(buffer, data_ + position_, static_cast<tl_size>(n));
  position_ += n;
  return static_cast<tl_int32>(n);
}

bool TLMemoryInputStream::IsReadable() { return open_ && static_cast<tl_int64>(size_) - position_ > 0; }

tl_uint32 TLMemoryInputStream::GetRemaining() {
  return open_ ? size_ - static_cast<tl_uint32>(position_) : 0;
}

tl_int64 TLMemoryInputStream::Skip(tl_int64 count) {
  if (!open_) return 0;
  const tl_uint64 left = static_cast<tl_uint64>(static_cast<tl_int64>(size_) - position_);
  const tl_uint64 n = static_cast<tl_uint64>(count) < left ? static_cast<tl_uint64>(count) : left;
  position_ += static_cast<tl_int64>(n);
  return static_cast<tl_int64>(n);
}

void TLMemoryInputStream::Close() {
  // The caller's block is not freed; the flag alone stops further reads.
  open_ = false;
  lastAsyncCount_ = 0;
}

bool TLMemoryInputStream::ReadAsync(void* buffer, tl_int32 count) {
  const tl_int32 n = Read(buffer, count);
  lastAsyncCount_ = n < 0 ? 0 : n;
  // A short read answers false although its bytes were copied: with 10 left and 16 asked,
  // GetAsyncResult still reports 10.
  return lastAsyncCount_ == count;
}

bool TLMemoryInputStream::GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) {
  // False until a ReadAsync has moved bytes. Asking does not use up the result, so a repeated call
  // answers the same.
  if (lastAsyncCount_ <= 0) return false;
  if (outstanding) *outstanding = 0;
  if (transferred) *transferred = static_cast<tl_uint32>(lastAsyncCount_);
  return true;
}

bool TLMemoryInputStream::Seek(tl_int64 offset, tl_int32 origin) {
  const tl_int64 size = size_;
  auto clamp = [size](tl_int64 v) { return v < 0 ? 0 : (v > size ? size : v); };
  switch (origin) {
    case 0: position_ = clamp(offset); return true;
    case 1: position_ = clamp(SaturatingAdd(position_, offset)); return true;
    case 2: {
      // Offsets past the end count as 0, so the sum cannot overflow. For size 100, -30 gives 70,
      // 30 gives 100 and -200 gives 0.
      const tl_int64 v = size + (offset < 0 ? offset : 0);
      position_ = v < 0 ? 0 : v;
      return true;
    }
    default: return false;
  }
}

// A closed stream counts as ended.
bool TLMemoryInputStream::IsEof() { return !open_ || position_ >= static_cast<tl_int64>(size_); }

// ---- memory output ----

TLMemoryOutputStream::TLMemoryOutputStream(void* data, tl_uint32 size) {
  // No allocator is set, so the caller's block is not freed here. Setting end to size lets Seek
  // reach the whole block before anything is written.
  buffer_.data = static_cast<tl_uint8*>(data);
  buffer_.capacity = size;
  buffer_.end = size;
}

TLMemoryOutputStream::TLMemoryOutputStream(TLKR::TLAllocator* allocator, tl_uint32 capacity, bool growable,
                                           tl_uint32 step) {
  // The default heap is looked up once, at the first construction, and reused by later ones.
  static TLKR::TLAllocator* const defaultHeap = TLGetDefaultHeap();
  buffer_.allocator = allocator ? allocator : defaultHeap;
  buffer_.capacity = capacity;
  buffer_.growable = growable;
  buffer_.step = step;
}

TLMemoryOutputStream::~TLMemoryOutputStream() { buffer_.Release(); }

bool TLMemoryOutputStream::Open(void* data, tl_uint32 size) {
  if (IsOpen() || !data || size == 0) return false;
  buffer_.data = static_cast<tl_uint8*>(data);
  buffer_.capacity = size;
  buffer_.allocator = nullptr;
  buffer_.growable = false;
  return true;
}

bool TLMemoryOutputStream::Open(TLKR::TLAllocator* allocator, tl_uint32 capacity, bool growable, tl_uint32 step) {
  // Unlike the constructor, a null allocator is refused instead of replaced by the default heap.
  if (IsOpen() || !allocator || capacity == 0) return false;
  buffer_.allocator = allocator;
  buffer_.capacity = capacity;
  buffer_.growable = growable;
  buffer_.step = step;
  // Null data makes the first Write allocate the block.
  buffer_.data = nullptr;
  return true;
}

tl_int32 TLMemoryOutputStream::Write(const void* buffer, tl_int32 count) {
  // A negative count writes nothing and is no error.
  const tl_uint32 n = count > 0 ? static_cast<tl_uint32>(count) : 0;
  const tl_uint32 written = buffer_.Write(buffer, n);
  // A partial write reports kTLIODiskFull and still returns the bytes that fitted.
  status_ = written < n ? kTLIODiskFull : 0;
  return static_cast<tl_int32>(written);
}

void TLMemoryOutputStream::Close() {
  // Must run before the allocator and data are cleared; pointers into an allocated block end here.
  if (buffer_.allocator && buffer_.data) buffer_.allocator->Free(buffer_.data);
  buffer_.allocator = nullptr;
  buffer_.data = nullptr;
  buffer_.capacity = buffer_.read = buffer_.write = buffer_.end = buffer_.step = 0;
  lastAsyncCount_ = 0;
  status_ = 0;
}

bool TLMemoryOutputStream::WriteAsync(const void* buffer, tl_int32 count) {
  lastAsyncCount_ = Write(buffer, count);
  return lastAsyncCount_ == count;
}

bool TLMemoryOutputStream::GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) {
  // A count of 0 covers both no asynchronous write yet and one that stored nothing.
  if (lastAsyncCount_ == 0) return false;
  *outstanding = 0;
  if (transferred) *transferred = static_cast<tl_uint32>(lastAsyncCount_);
  return true;
}

}  // namespace TLIO
