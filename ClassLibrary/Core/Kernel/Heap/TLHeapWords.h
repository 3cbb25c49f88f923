// Addressing inside the kernel's buffer heaps. Every link a heap keeps (block
// headers, free lists, its own fields) is a 32-bit offset, so headers keep the
// sizes of the original layout on a 64-bit machine. Offsets below kObjectSpan name
// the words of the heap object itself (its fake in-use header and list head);
// larger offsets count from a base placed kObjectSpan bytes below the buffer.
#pragma once

#include <cstdint>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
namespace detail {

constexpr tl_uint32 kObjectSpan = 64;
// Largest buffer a heap manages; the rest of a larger buffer is left alone.
constexpr tl_uint32 kMaxHeapBuffer = 0xFFFFFFFFu - 2 * kObjectSpan - 4096;

inline bool IsPowerOfTwo(tl_uint64 v) { return v != 0 && (v & (v - 1)) == 0; }

inline tl_uint32 BitLength(tl_uint64 v) { return v == 0 ? 0 : 64 - static_cast<tl_uint32>(__builtin_clzll(v)); }

inline std::uintptr_t RoundUpAddress(std::uintptr_t a, tl_uint64 alignment) {
  return (a + (alignment - 1)) & ~static_cast<std::uintptr_t>(alignment - 1);
}

class HeapWords {
 public:
  HeapWords() {
    for (tl_uint32& w : words_) w = 0;
  }
  HeapWords(const HeapWords&) = delete;
  HeapWords& operator=(const HeapWords&) = delete;

  // The word at byte offset off (a multiple of 4).
  tl_uint32& At(tl_uint32 off) {
    if (off < kObjectSpan) return words_[off / 4];
    return *reinterpret_cast<tl_uint32*>(base_ + off);
  }
  tl_uint32 At(tl_uint32 off) const { return const_cast<HeapWords*>(this)->At(off); }
  tl_uint32& Field(tl_uint32 index) { return words_[index]; }
  tl_uint32 Field(tl_uint32 index) const { return words_[index]; }

  void SetBase(std::uintptr_t bufferStart) { base_ = bufferStart - kObjectSpan; }
  std::uintptr_t Real(tl_uint32 off) const { return base_ + off; }
  void* Pointer(tl_uint32 off) const { return reinterpret_cast<void*>(base_ + off); }
  void* WordAddress(tl_uint32 off) { return &At(off); }
  // Offset of a real address; the caller has checked that it lies in the buffer.
  tl_uint32 Offset(const void* p) const {
    return static_cast<tl_uint32>(reinterpret_cast<std::uintptr_t>(p) - base_);
  }
  // Whether p lies in [Real(lo), Real(hi)).
  bool Contains(const void* p, tl_uint32 lo, tl_uint32 hi) const {
    std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
    return a >= base_ + lo && a < base_ + hi;
  }

 private:
  tl_uint32 words_[kObjectSpan / 4];
  std::uintptr_t base_ = 0;
};

// Queries over a chain of block headers laid out as the regular heap and the
// bi-heap lay them out: the next header's offset at +4, a non-zero free-list link
// at +8 marking a free block, the user data `alignment` bytes after the header.
struct BlockChain {
  const HeapWords& w;
  tl_uint32 first;
  tl_uint32 terminator;
  tl_uint32 alignment;

  tl_uint32 Next(tl_uint32 b) const { return w.At(b + 4); }
  bool IsFree(tl_uint32 b) const { return w.At(b + 8) != 0; }

  // True when block is the user pointer of a block in use.
  bool IsValidBlock(const void* block) const {
    const std::uintptr_t p = reinterpret_cast<std::uintptr_t>(block);
    if ((p & (alignment - 1)) != 0) return false;
    if (p <= w.Real(first) || p >= w.Real(terminator)) return false;
    const tl_uint32 h = w.Offset(block) - alignment;
    for (tl_uint32 b = first; b != terminator; b = Next(b)) {
      if (b == h) return !IsFree(b);
    }
    return false;
  }

  // One step of a block walk; false after the last block.
  bool Walk(TLHeapBlockInfo* info) const {
    const tl_uint32 b = info->cursor ? w.Offset(info->cursor) : first;
    if (b == terminator) return false;
    info->blockAddress = w.Pointer(b);
    info->dataAddress = w.Pointer(b + alignment);
    info->size = Next(b) - b;
    info->isFree = IsFree(b) ? 1 : 0;
    info->cursor = w.Pointer(Next(b));
    return true;
  }
};

}  // namespace detail
}  // namespace TLKR
