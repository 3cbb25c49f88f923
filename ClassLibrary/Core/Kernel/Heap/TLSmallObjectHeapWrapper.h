// A robust heap with size-class pages for small objects. Requests of up to
// MaxObjectSize bytes are carved from pages of PageSize bytes that the wrapper takes
// from the robust heap itself (from its back end when BackPages is 1, from its front
// when 0); larger requests go to the robust heap. A bitmap with one bit per page of the
// buffer tells Free whether a pointer lies in a small-object page.
//
// A page is one robust-heap block whose user pointer is aligned to the page size. Its
// last 24 bytes hold a 20-byte trailer {first free block, blocks in use, size class,
// next page, previous page}, all 32-bit offsets from the robust heap's base (or
// numbers), so a page holds (PageSize - 24) / block size blocks on every machine.
// Free blocks are chained through their first word, by the same offsets.
//
// Like the heap it wraps, the wrapper is a plain record without a lock.
#pragma once

#include <cstdint>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRobustHeap.h"

namespace TLKR {

template <class Heap, int BackPages, tl_uint32 PageSize, tl_uint32 MaxObjectSize, tl_uint32 Step>
class TLSmallObjectHeapWrapper {
 public:
  enum : tl_uint32 {
    kClassCount = MaxObjectSize / Step,
    kTrailerOffset = PageSize - 24,
  };

  struct SizeClass {
    tl_uint32 freeFirst, freeLast;  // pages with free blocks (page offsets, 0 = none)
    tl_uint32 fullFirst, fullLast;  // full pages
    tl_uint32 blockSize;
    tl_uint32 blocksPerPage;
  };

  TLSmallObjectHeapWrapper() { ResetClasses(); }
  TLSmallObjectHeapWrapper(const TLSmallObjectHeapWrapper&) = delete;
  TLSmallObjectHeapWrapper& operator=(const TLSmallObjectHeapWrapper&) = delete;

  bool Initialize(void* buffer, tl_size size) {
    if (buffer == nullptr || size > 0xFFFFFFFFu) return false;
    std::uintptr_t start = reinterpret_cast<std::uintptr_t>(buffer);
    pageBase_ = start & ~std::uintptr_t(PageSize - 1);
    ResetClasses();
    std::uintptr_t bitmap = (start + 7) & ~std::uintptr_t(7);
    bitmapWords_ = static_cast<tl_uint32>((((start % PageSize) + size) / PageSize + 63) / 64);
    tl_size bitmapBytes = tl_size(bitmapWords_) * 8;
    if (bitmap + bitmapBytes > start + size) return false;
    bitmap_ = reinterpret_cast<tl_uint64*>(bitmap);
    std::memset(bitmap_, 0, bitmapBytes);
    std::uintptr_t heapStart = bitmap + bitmapBytes;
    return heap_.Initialize(reinterpret_cast<void*>(heapStart), start + size - heapStart);
  }

  bool Terminate() {
    ResetClasses();
    return heap_.Terminate();
  }

  void* Allocate(tl_size size) {
    if (size > MaxObjectSize) return heap_.Allocate(size);
    return SmallAllocate(size, 0);
  }

  void* AllocateAligned(tl_size size, tl_size alignment) {
    if (size > MaxObjectSize) return heap_.AllocateAligned(size, alignment);
    tl_size rounded = RoundedSize(size);
    if ((rounded & (~rounded + 1)) < alignment) return heap_.AllocateAligned(size, alignment);
    return SmallAllocate(size, alignment);
  }

  // The back end never uses pages.
  void* BackAllocate(tl_size size) { return heap_.BackAllocate(size); }
  void* BackAllocateAligned(tl_size size, tl_size alignment) { return heap_.BackAllocateAligned(size, alignment); }

  void Free(void* pointer) {
    if (pointer == nullptr) return;
    if (!IsSmallBlock(pointer)) {
      heap_.Free(pointer);
      return;
    }
    tl_uint8* page = PageOf(pointer);
    tl_uint32* tr = Trailer(page);
    bool wasFull = tr[0] == 0;
    SetLink(static_cast<tl_uint8*>(pointer), tr[0]);
    tr[0] = Off(pointer);
    --tr[1];
    SizeClass& c = classes_[tr[2]];
    if (tr[1] == 0) {
      Unlink(c, page, wasFull);
      SetBit(page, false);
      heap_.Free(page);
    } else if (wasFull) {
      Unlink(c, page, true);
      Append(c, page, false);
    }
  }

  tl_uint32 GetBlockSize(const void* pointer) const {
    if (IsSmallBlock(pointer)) return classes_[Trailer(PageOf(pointer))[2]].blockSize;
    return heap_.GetBlockSize(pointer);
  }

  bool IsInitialized() const { return heap_.IsInitialized(); }
  tl_uint32 GetCapacity() const { return heap_.GetCapacity(); }
  tl_uint32 CountBlocksInUse() const { return heap_.CountBlocksInUse(); }

  tl_uint32 GetLargestFreeBlock() const {
    tl_uint32 largest = heap_.GetLargestFreeBlock();
    if (largest < MaxObjectSize) {
      for (tl_uint32 i = kClassCount; i-- > 0;) {
        if (classes_[i].freeFirst != 0) {
          if (classes_[i].blockSize > largest) largest = classes_[i].blockSize;
          break;
        }
      }
    }
    return largest;
  }

  tl_uint32 GetFreeBytes() const {
    tl_uint32 total = heap_.GetFreeBytes();
    for (tl_uint32 i = 0; i < kClassCount; ++i) {
      const SizeClass& c = classes_[i];
      tl_uint32 pages = 0, inUse = 0;
      for (tl_uint32 list = 0; list < 2; ++list) {
        for (tl_uint32 p = list ? c.fullFirst : c.freeFirst; p != 0; p = Trailer(At(p))[3]) {
          ++pages;
          inUse += Trailer(At(p))[1];
        }
      }
      total += (pages * c.blocksPerPage - inUse) * c.blockSize;
    }
    return total;
  }

  bool CheckHeap() const { return heap_.CheckHeap(); }

  bool IsValidBlock(const void* pointer) const {
    return heap_.IsValidBlock(IsSmallBlock(pointer) ? PageOf(pointer) : pointer);
  }

  void* VerifyBlock(const void* pointer) const {
    return heap_.VerifyBlock(IsSmallBlock(pointer) ? PageOf(pointer) : pointer);
  }

  void FillBlock(void* pointer, const void* pattern, tl_uint32 patternSize) {
    if (pointer == nullptr || pattern == nullptr || patternSize == 0) return;
    tl_uint32 size = GetBlockSize(pointer);
    tl_uint8* out = static_cast<tl_uint8*>(pointer);
    tl_uint32 done = 0;
    for (; size - done >= patternSize; done += patternSize) std::memcpy(out + done, pattern, patternSize);
    std::memcpy(out + done, pattern, size - done);
  }

  // Walks the robust heap's blocks; a page is reported block by block. A cursor inside
  // a page is a 16-aligned block address, a robust-heap cursor is a header (8 mod 16).
  bool WalkBlocks(TLHeapBlockInfo* info) const {
    if (info == nullptr) return false;
    const tl_uint8* small = nullptr;
    if (info->cursor != nullptr && (reinterpret_cast<std::uintptr_t>(info->cursor) & 15) == 0) {
      small = static_cast<const tl_uint8*>(info->cursor);
    } else {
      TLHeapBlockInfo step = *info;
      if (!heap_.WalkBlocks(&step)) return false;
      const tl_uint8* data = static_cast<const tl_uint8*>(step.dataAddress);
      if (step.isFree || !IsPage(data)) {
        *info = step;
        return true;
      }
      small = data;
    }
    const tl_uint8* page = PageOf(small);
    const tl_uint32* tr = Trailer(page);
    const SizeClass& c = classes_[tr[2]];
    bool isFree = false;
    for (tl_uint32 f = tr[0]; f != 0; f = Link(At(f))) {
      if (At(f) == small) {
        isFree = true;
        break;
      }
    }
    info->blockAddress = const_cast<tl_uint8*>(small);
    info->dataAddress = const_cast<tl_uint8*>(small);
    info->size = c.blockSize;
    info->isFree = isFree ? 1 : 0;
    const tl_uint8* next = small + c.blockSize;
    if (next + c.blockSize > page + kTrailerOffset) {
      next = page + heap_.GetBlockSize(page) - 4;  // the next robust-heap header
    }
    info->cursor = const_cast<tl_uint8*>(next);
    return true;
  }

  Heap& GetHeap() { return heap_; }
  const Heap& GetHeap() const { return heap_; }
  const SizeClass& GetClass(tl_uint32 index) const { return classes_[index]; }
  // True while the page at this address serves small objects.
  bool IsPage(const void* address) const {
    return (reinterpret_cast<std::uintptr_t>(address) & (PageSize - 1)) == 0 && IsSmallBlock(address);
  }

 private:
  static tl_size RoundedSize(tl_size size) { return size == 0 ? Step : (size + Step - 1) & ~tl_size(Step - 1); }

  void ResetClasses() {
    for (tl_uint32 i = 0; i < kClassCount; ++i) {
      classes_[i] = SizeClass{0, 0, 0, 0, (i + 1) * Step, kTrailerOffset / ((i + 1) * Step)};
    }
  }

  tl_uint8* At(tl_uint32 off) const { return heap_.Base() + off; }
  tl_uint32 Off(const void* p) const { return static_cast<tl_uint32>(static_cast<const tl_uint8*>(p) - heap_.Base()); }
  static tl_uint32* Trailer(const void* page) {
    return reinterpret_cast<tl_uint32*>(const_cast<tl_uint8*>(static_cast<const tl_uint8*>(page)) + kTrailerOffset);
  }
  static tl_uint8* PageOf(const void* p) {
    return reinterpret_cast<tl_uint8*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(PageSize - 1));
  }
  static tl_uint32 Link(const tl_uint8* block) { return *reinterpret_cast<const tl_uint32*>(block); }
  static void SetLink(tl_uint8* block, tl_uint32 next) { *reinterpret_cast<tl_uint32*>(block) = next; }

  bool IsSmallBlock(const void* p) const {
    std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
    if (bitmap_ == nullptr || a < pageBase_) return false;
    std::uintptr_t page = (a - pageBase_) / PageSize;
    if (page >= std::uintptr_t(bitmapWords_) * 64) return false;
    return (bitmap_[page / 64] >> (page % 64)) & 1;
  }

  void SetBit(const void* pageAddress, bool on) {
    std::uintptr_t page = (reinterpret_cast<std::uintptr_t>(pageAddress) - pageBase_) / PageSize;
    tl_uint64 bit = tl_uint64(1) << (page % 64);
    if (on) {
      bitmap_[page / 64] |= bit;
    } else {
      bitmap_[page / 64] &= ~bit;
    }
  }

  void Append(SizeClass& c, tl_uint8* page, bool full) {
    tl_uint32& first = full ? c.fullFirst : c.freeFirst;
    tl_uint32& last = full ? c.fullLast : c.freeLast;
    tl_uint32* tr = Trailer(page);
    tr[3] = 0;
    tr[4] = last;
    if (last != 0) {
      Trailer(At(last))[3] = Off(page);
    } else {
      first = Off(page);
    }
    last = Off(page);
  }

  void Unlink(SizeClass& c, tl_uint8* page, bool full) {
    tl_uint32& first = full ? c.fullFirst : c.freeFirst;
    tl_uint32& last = full ? c.fullLast : c.freeLast;
    tl_uint32* tr = Trailer(page);
    if (tr[4] != 0) {
      Trailer(At(tr[4]))[3] = tr[3];
    } else {
      first = tr[3];
    }
    if (tr[3] != 0) {
      Trailer(At(tr[3]))[4] = tr[4];
    } else {
      last = tr[4];
    }
  }

  void* SmallAllocate(tl_size size, tl_size alignment) {
    tl_uint32 index = static_cast<tl_uint32>((size == 0 ? 0 : size - 1) / Step);
    SizeClass& c = classes_[index];
    tl_uint8* page;
    if (c.freeFirst == 0) {
      page = static_cast<tl_uint8*>(BackPages ? heap_.BackAllocateAligned(PageSize - 4, PageSize)
                                              : heap_.AllocateAligned(PageSize - 4, PageSize));
      if (page == nullptr) return alignment ? heap_.AllocateAligned(size, alignment) : heap_.Allocate(size);
      for (tl_uint32 i = 0; i < c.blocksPerPage; ++i) {
        tl_uint8* block = page + i * c.blockSize;
        SetLink(block, i + 1 < c.blocksPerPage ? Off(block + c.blockSize) : 0);
      }
      tl_uint32* tr = Trailer(page);
      tr[0] = Off(page);
      tr[1] = 0;
      tr[2] = index;
      Append(c, page, false);
      SetBit(page, true);
    } else {
      page = At(c.freeLast);
    }
    tl_uint32* tr = Trailer(page);
    tl_uint8* block = At(tr[0]);
    tr[0] = Link(block);
    ++tr[1];
    if (tr[0] == 0) {
      Unlink(c, page, false);
      Append(c, page, true);
    }
    return block;
  }

  Heap heap_;
  tl_uint64* bitmap_ = nullptr;
  tl_uint32 bitmapWords_ = 0;
  std::uintptr_t pageBase_ = 0;
  SizeClass classes_[kClassCount];
};

}  // namespace TLKR
