// The byte ring of the datagram streams: a FIFO over one heap block whose capacity is
// the size asked + 1 (one byte always stays free, so full and empty differ). It serves
// as a byte FIFO with wrap-around copies (offsets from the read or the write index; the
// caller advances the indices) and as a FIFO allocator of contiguous blocks, released
// in the order they were reserved.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"

namespace TLNWD {

class UDPRingBuffer {
 public:
  UDPRingBuffer() {}
  ~UDPRingBuffer() { Free(); }
  UDPRingBuffer(const UDPRingBuffer&) = delete;
  UDPRingBuffer& operator=(const UDPRingBuffer&) = delete;

  // False when a buffer is already held or the heap refuses.
  bool Allocate(TLKR::TLAllocator* heap, tl_uint32 size);
  void Free();
  bool IsAllocated() const { return buffer_ != nullptr; }

  tl_uint32 Capacity() const { return capacity_; }
  tl_uint32 Used() const { return capacity_ ? (write_ + capacity_ - read_) % capacity_ : 0; }
  tl_uint32 FreeBytes() const { return capacity_ ? capacity_ - 1 - Used() : 0; }
  tl_uint32 ReadIndex() const { return read_; }
  tl_uint32 WriteIndex() const { return write_; }
  void AdvanceRead(tl_uint32 n) { read_ = capacity_ ? (read_ + n) % capacity_ : 0; }
  void AdvanceWrite(tl_uint32 n) { write_ = capacity_ ? (write_ + n) % capacity_ : 0; }
  void Reset() { read_ = write_ = 0; }

  void WriteAt(const void* source, tl_uint32 length, tl_uint32 offsetFromWrite);
  void WriteAtRead(const void* source, tl_uint32 length, tl_uint32 offsetFromRead);
  void ReadAt(void* destination, tl_uint32 length, tl_uint32 offsetFromRead) const;
  // A pointer to the length bytes at the offset when they do not wrap, else null.
  tl_uint8* Contiguous(tl_uint32 length, tl_uint32 offsetFromRead) const;
  // Moves bytes within the ring (offsets from the read index, wrap-aware, overlap-safe).
  void MoveWithin(tl_uint32 toOffset, tl_uint32 fromOffset, tl_uint32 length);

  // Block allocator: a contiguous block, or null.
  tl_uint8* Reserve(tl_uint32 length);
  void Release(const void* block, tl_uint32 length);

 private:
  void CopyIn(tl_uint32 position, const void* source, tl_uint32 length);
  void CopyOut(tl_uint32 position, void* destination, tl_uint32 length) const;

  TLKR::TLAllocator* heap_ = nullptr;
  tl_uint8* buffer_ = nullptr;
  tl_uint32 capacity_ = 0;
  tl_uint32 read_ = 0;
  tl_uint32 write_ = 0;
};

// The 2-byte mark that starts every datagram of a stream whose header flag is on.
struct UDPHeader {
  static constexpr tl_uint8 kFirst = 0xF5;
  static constexpr tl_uint8 kSecond = 0x02;
  static constexpr tl_uint32 kSize = 2;

  static void Write(void* destination);
  // Longer than 2 bytes and starting with the mark.
  static bool IsValid(const void* data, tl_uint32 length);
  // Moves past the mark; null arguments are a programming error.
  static void Skip(const tl_uint8** data, tl_uint32* length);
  static void CopyOut(const void* data, tl_uint8 out[2]);
};

}  // namespace TLNWD
