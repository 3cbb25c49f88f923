/*
 * Serves blocks from either end of a caller's memory range purely by relinking descriptors. Two
 * circular lists share terminator_ as their joint: the address ring holds every block, the free
 * ring only the free ones, both in ascending address order. Allocating takes a block out of the
 * free ring, cuts off what it does not need and pushes it on the front or back list; Release finds
 * it on that list, merges it with free neighbours and links it into the free ring again. A block's
 * length is never stored, so changing one descriptor's address also resizes the block below it.
 * Setup has to succeed before anything can be allocated, and Terminate forgets all blocks at once.
 */
#include "ClassLibrary/Core/Kernel/Heap/TLSegregatedBiHeap.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>

#include "ClassLibrary/Core/Kernel/Heap/TLHeapWords.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace {
const char kTLSegregatedBiHeapSource[] = "ClassLibrary/Core/Kernel/Source/TLSegregatedBiHeap";
}  // namespace

namespace TLKR {

using detail::IsPowerOfTwo;

namespace {

// Works only for a power of two, because the mask clears the low bits: 0x1009 with alignment 16
// becomes 0x1018 & ~0xF = 0x1010, while an aligned address stays as it is.
inline tl_uint8* AlignUp(tl_uint8* p, tl_size alignment) {
  std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
  return reinterpret_cast<tl_uint8*>((a + alignment - 1) & ~std::uintptr_t(alignment - 1));
}


// Two-speed walk: true when following step from start never comes back on itself
// before reaching end (or null).
template <class Step>
bool FreeOfCycles(const TLSegregatedBiHeap::Descriptor* start, const TLSegregatedBiHeap::Descriptor* end, Step step) {
  const TLSegregatedBiHeap::Descriptor* slow = start;
  const TLSegregatedBiHeap::Descriptor* fast = start;
  for (;;) {
    // The fast pointer takes two steps for one of the slow one, so inside a loop it must meet it.
    // With A linked to B and B back to A, both stand on A after the second round and the result is
    // false. The slow pointer needs no null test because it only visits nodes the fast one has
    // already passed.
    for (int i = 0; i < 2; ++i) {
      if (fast == nullptr || fast == end) return true;
      fast = step(fast);
    }
    slow = step(slow);
    if (fast == slow && fast != nullptr && fast != end) return false;
  }
}

}  // namespace

// Zeroed links mark a heap that is not set up; Terminate restores the same state.
TLSegregatedBiHeap::TLSegregatedBiHeap() { std::memset(&terminator_, 0, sizeof terminator_); }

TLSegregatedBiHeap::TLSegregatedBiHeap(TLAllocator* parent, void* start, tl_size size, tl_size alignment)
    : TLSegregatedBiHeap() {
  if (!Setup(parent, start, size, alignment)) {
    TLPanic(kTLSegregatedBiHeapSource, __LINE__, "TLSegregatedBiHeap initialization failed inside constructor.");
  }
}

TLSegregatedBiHeap::~TLSegregatedBiHeap() {
  if (poolLive_) Terminate();
}

TLSegregatedBiHeap::Descriptor* TLSegregatedBiHeap::NewDescriptor() {
  return static_cast<Descriptor*>(Pool()->Allocate());
}

// The wipe has to come before Free, since afterwards the storage belongs to the pool.
void TLSegregatedBiHeap::DeleteDescriptor(Descriptor* d) {
  std::memset(d, 0, sizeof *d);
  Pool()->Free(d);
}

// The pool was built by placement new in poolStorage_, so its destructor must be called by hand.
// Clearing poolLive_ keeps the destructor and a later Setup from tearing it down twice.
void TLSegregatedBiHeap::DestroyPool() {
  Pool()->Destroy();
  Pool()->~TLFixedAllocator();
  poolLive_ = false;
}

// May be called on a live heap: the old state is dropped first, along with any blocks still in
// use. Returns false, with the pool destroyed again, when not even the first descriptor can be
// had.
bool TLSegregatedBiHeap::Setup(TLAllocator* parent, void* start, tl_size size, tl_size alignment) {
  if (alignment == 0) alignment = 1;
  if (!IsPowerOfTwo(alignment)) TLPanic(kTLSegregatedBiHeapSource, __LINE__, "Align must be 2^n size");
  if (poolLive_) Terminate();
  tl_uint8* begin = static_cast<tl_uint8*>(start);
  rangeStart_ = AlignUp(begin, alignment);
  // The end is counted from the unaligned start, so alignment shrinks the range instead of pushing
  // it past the buffer. Start 0x1008, size 0x100 and alignment 16 give 0x1010 to 0x1108, which is
  // 0xF8 bytes.
  rangeEnd_ = begin + size;
  new (poolStorage_) TLFixedAllocator(parent, sizeof(Descriptor), kDescriptorsPerChunk * sizeof(Descriptor),
                                      alignof(Descriptor));
  poolLive_ = true;
  frontList_ = backList_ = nullptr;
  defaultAlignment_ = alignment;

  // The terminator sits at the range's end, so the topmost block gets its length from its next
  // descriptor like any other. Linking it to itself makes both rings empty but circular, which
  // spares the insert and unlink code all null cases.
  terminator_.address = rangeEnd_;
  terminator_.previous = terminator_.next = &terminator_;
  terminator_.freePrevious = terminator_.freeNext = &terminator_;

  Descriptor* first = NewDescriptor();
  if (first == nullptr) {
    DestroyPool();
    return false;
  }
  // One free block covers the whole range at first.
  first->address = rangeStart_;
  InsertAfter(first, &terminator_);
  InsertFreeAfter(first, &terminator_);
  return true;
}

bool TLSegregatedBiHeap::Terminate() {
  if (poolLive_) DestroyPool();
  std::memset(&terminator_, 0, sizeof terminator_);
  frontList_ = backList_ = nullptr;
  defaultAlignment_ = 0;
  rangeStart_ = rangeEnd_ = nullptr;
  return true;
}

// ---------------------------------------------------------------------------------
// Ring surgery

TLSegregatedBiHeap::Descriptor* TLSegregatedBiHeap::NextOf(const Descriptor* d) const {
  // Every length calculation goes through here; even the last block has a next one, the
  // terminator.
  if (d->next == nullptr)
    TLPanic(kTLSegregatedBiHeapSource, __LINE__, "Data structure broken. Geographically next blocks must exist.");
  return d->next;
}

void TLSegregatedBiHeap::InsertAfter(Descriptor* d, Descriptor* below) {
  // The new descriptor copies below->next before that link is overwritten; the other order would
  // lose the rest of the ring.
  d->previous = below;
  d->next = below->next;
  below->next->previous = d;
  below->next = d;
}

void TLSegregatedBiHeap::InsertBefore(Descriptor* d, Descriptor* above) { InsertAfter(d, above->previous); }

// Leaves the block's own links stale, so the caller must delete the descriptor or not follow them.
void TLSegregatedBiHeap::UnlinkAddress(Descriptor* d) {
  d->previous->next = d->next;
  d->next->previous = d->previous;
}

void TLSegregatedBiHeap::InsertFreeAfter(Descriptor* d, Descriptor* below) {
  d->freePrevious = below;
  d->freeNext = below->freeNext;
  below->freeNext->freePrevious = d;
  below->freeNext = d;
}

void TLSegregatedBiHeap::InsertFreeBefore(Descriptor* d, Descriptor* above) { InsertFreeAfter(d, above->freePrevious); }

void TLSegregatedBiHeap::UnlinkFree(Descriptor* d) {
  d->freePrevious->freeNext = d->freeNext;
  d->freeNext->freePrevious = d->freePrevious;
  // A null freePrevious is the mark of a block in use, which Release, WalkBlocks and CheckHeap all
  // test.
  d->freePrevious = d->freeNext = nullptr;
}

void TLSegregatedBiHeap::TakeFromFreeRing(Descriptor* d) {
  // A free block has both links set; one with only freePrevious is half linked and is reported
  // before UnlinkFree would follow the null link.
  if (d->freePrevious != nullptr && d->freeNext == nullptr) {
    TLPanic(kTLSegregatedBiHeapSource, __LINE__, "Logical Error. Invaid block is given.");
  }
  UnlinkFree(d);
}

// ---------------------------------------------------------------------------------
// Allocation

void* TLSegregatedBiHeap::AllocateAligned(tl_size size, tl_size alignment) {
  // The larger alignment wins, and only the winner is tested for being a power of two. With a
  // default of 16, a request for 3 is served at 16, while a request for 24 gets null.
  return FrontAllocate(size, alignment > defaultAlignment_ ? alignment : defaultAlignment_);
}

void* TLSegregatedBiHeap::BackAllocateAligned(tl_size size, tl_size alignment) {
  return BackAllocateImpl(size, alignment > defaultAlignment_ ? alignment : defaultAlignment_);
}

void* TLSegregatedBiHeap::FrontAllocate(tl_size size, tl_size alignment) {
  if (!poolLive_ || !IsPowerOfTwo(alignment)) return nullptr;
  for (Descriptor* d = terminator_.freeNext; d != &terminator_; d = d->freeNext) {
    tl_uint8* end = NextOf(d)->address;
    tl_uint8* aligned = AlignUp(d->address, alignment);
    // Rounding up can pass the block's end; taking 0 then keeps the subtraction from wrapping to a
    // huge unsigned size.
    tl_size available = aligned < end ? static_cast<tl_size>(end - aligned) : 0;
    if (available < size) continue;

    bool unaligned = aligned != d->address;
    // Example: a free block 0x1008 to 0x1100, asked for 0x20 bytes at alignment 16, becomes a free
    // lead 0x1008 to 0x1010, the block 0x1010 to 0x1030 and a free tail 0x1030 to 0x1100. The tail
    // may have length zero when only the start was unaligned.
    if (unaligned || available > size) {
      Descriptor* tail = NewDescriptor();
      if (tail == nullptr) {
        d->address = aligned;  // no split: the whole block goes
      } else {
        InsertAfter(tail, d);
        if (unaligned) {
          Descriptor* lead = NewDescriptor();
          if (lead != nullptr) {
            lead->address = d->address;
            InsertBefore(lead, d);
            InsertFreeBefore(lead, d);
          }
          d->address = aligned;
        }
        // Must follow the move of d->address, as the tail starts where the aligned block ends.
        tail->address = d->address + size;
        // Both pieces go in before d, lead first, so once d leaves the ring they stand in address
        // order.
        InsertFreeBefore(tail, d);
      }
    }
    TakeFromFreeRing(d);
    // Out of the free ring, freeNext is reused as the link of the allocated list, while
    // freePrevious stays null.
    d->freeNext = frontList_;
    frontList_ = d;
    return d->address;
  }
  return nullptr;
}

void* TLSegregatedBiHeap::BackAllocateImpl(tl_size size, tl_size alignment) {
  if (!poolLive_ || !IsPowerOfTwo(alignment)) return nullptr;
  // Walking freePrevious from the terminator visits the highest free block first.
  for (Descriptor* d = terminator_.freePrevious; d != &terminator_; d = d->freePrevious) {
    tl_uint8* end = NextOf(d)->address;
    tl_uint8* aligned = AlignUp(d->address, alignment);
    tl_size available = aligned < end ? static_cast<tl_size>(end - aligned) : 0;
    if (available < size) continue;

    Descriptor* block = d;
    if (aligned != d->address || available > size) {
      // Unless the fit is exact, the new descriptor takes the top and d stays in the free ring
      // untouched; it gets shorter merely because its next block now starts lower.
      block = NewDescriptor();
      if (block == nullptr) {
        d->address = aligned;  // no split: the whole block goes
        block = d;
      } else {
        InsertAfter(block, d);
        // The distance the block must slide down to be aligned. With end 0x1100, size 0x30 and
        // alignment 0x20, end - size is 0x10D0 and the gap 0x10, so the block covers 0x10C0 to
        // 0x10F0 and the gap block starts at 0x10F0. It cannot slide below aligned, because the
        // fit was measured from there.
        std::uintptr_t gap = (reinterpret_cast<std::uintptr_t>(end) - size) & (alignment - 1);
        if (gap != 0) {
          // The gap above the new block becomes a free block; without a descriptor
          // for it, it stays with the new block.
          Descriptor* top = NewDescriptor();
          if (top != nullptr) {
            top->address = end - gap;
            InsertAfter(top, block);
            InsertFreeAfter(top, d);
          }
        }
        block->address = end - gap - size;
        block->freePrevious = block->freeNext = nullptr;
      }
    }
    if (block == d) TakeFromFreeRing(d);
    block->freeNext = backList_;
    backList_ = block;
    return block->address;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------
// Release

TLSegregatedBiHeap::Descriptor* TLSegregatedBiHeap::FindAllocated(const void* address, bool back,
                                                                  Descriptor** before) const {
  // A linear search from the newest allocation on. Keeping the two ends on separate lists is what
  // makes Free on a back block, or BackFree on a front one, come up empty. The before pointer is
  // written only on a match, and is null when the match is the head.
  Descriptor* prior = nullptr;
  for (Descriptor* d = back ? backList_ : frontList_; d != nullptr; d = d->freeNext) {
    if (d->address == address) {
      if (before) *before = prior;
      return d;
    }
    prior = d;
  }
  return nullptr;
}

void TLSegregatedBiHeap::Release(void* address, bool back) {
  if (address == nullptr) return;
  tl_uint8* a = static_cast<tl_uint8*>(address);
  // A zero-byte request can be served at the very end of the range: that address
  // belongs to the heap too, or the block could never be given back.
  if (a < rangeStart_ || a > rangeEnd_) {
    TLPanic(kTLSegregatedBiHeapSource, __LINE__, "Tried to free block where not taken from this heap.");
  }
  Descriptor* prior = nullptr;
  Descriptor* d = FindAllocated(address, back, &prior);
  if (d == nullptr) {
    // The costly full check runs only after a failed lookup, to tell a damaged structure from a
    // caller's wrong or repeated release.
    if (!CheckHeap()) {
      TLPanic(kTLSegregatedBiHeapSource, __LINE__,
              "TLSegregatedBiHeap internal state contradiction. \n"
              "Make sure you are not breaking heap's management block, and please report this to support team.");
    }
    if (back) {
      TLPanic(kTLSegregatedBiHeapSource, __LINE__,
              "Requested block not marked as allocated. Check and see if you called BackFree() twice, or called "
              "against Alloc()ed block.");
    }
    TLPanic(kTLSegregatedBiHeapSource, __LINE__,
            "Requested block not marked as allocated. Check and see if you called Free() twice, or called against "
            "BackAlloc()ed block.");
  }
  Descriptor*& head = back ? backList_ : frontList_;
  if (prior == nullptr) {
    head = d->freeNext;
  } else {
    prior->freeNext = d->freeNext;
  }
  d->freeNext = nullptr;

  // Absorb the free blocks directly above, then merge into the free blocks below.
  while (d->next != &terminator_ && d->next->freePrevious != nullptr) {
    Descriptor* above = d->next;
    UnlinkFree(above);
    UnlinkAddress(above);
    DeleteDescriptor(above);
  }
  while (d->previous != &terminator_ && d->previous->freePrevious != nullptr) {
    // The lower descriptor survives because its address is the start of the merged block. With
    // free blocks at 0x1000 and 0x1080 around one at 0x1040, and the next in use at 0x10C0, one
    // free block from 0x1000 to 0x10C0 remains.
    Descriptor* below = d->previous;
    UnlinkAddress(d);
    DeleteDescriptor(d);
    UnlinkFree(below);
    d = below;
  }
  // Link it between the nearest free blocks below and above.
  Descriptor* lower = d->previous;
  while (lower != &terminator_ && lower->freePrevious == nullptr) lower = lower->previous;
  // The walk down past blocks in use keeps the free ring sorted by address, which first fit from
  // either end and CheckHeap rely on. With no free block below, it ends at the terminator and the
  // block becomes first.
  InsertFreeAfter(d, lower);
}

// ---------------------------------------------------------------------------------
// Queries

tl_uint32 TLSegregatedBiHeap::GetFreeBytes() const {
  if (!poolLive_) return 0;
  tl_size total = 0;
  for (const Descriptor* d = terminator_.freeNext; d != &terminator_; d = d->freeNext) {
    total += static_cast<tl_size>(NextOf(d)->address - d->address);
  }
  return static_cast<tl_uint32>(total);
}

tl_uint32 TLSegregatedBiHeap::GetLargestFreeBlock() const {
  if (!poolLive_) return 0;
  tl_size largest = 0;
  for (const Descriptor* d = terminator_.freeNext; d != &terminator_; d = d->freeNext) {
    tl_size size = static_cast<tl_size>(NextOf(d)->address - d->address);
    if (size > largest) largest = size;
  }
  return static_cast<tl_uint32>(largest);
}

tl_uint32 TLSegregatedBiHeap::CountBlocksInUse() const {
  // No poolLive_ test is needed, since both lists are null whenever the heap is not set up.
  tl_uint32 count = 0;
  for (const Descriptor* d = frontList_; d != nullptr; d = d->freeNext) ++count;
  for (const Descriptor* d = backList_; d != nullptr; d = d->freeNext) ++count;
  return count;
}

tl_uint32 TLSegregatedBiHeap::GetBlockSize(const void* address) const {
  const tl_uint8* a = static_cast<const tl_uint8*>(address);
  if (a < rangeStart_ || a > rangeEnd_) return 0;
  const Descriptor* d = FindAllocated(address, false, nullptr);
  if (d == nullptr) d = FindAllocated(address, true, nullptr);
  if (d == nullptr) return 0;
  // This is the span up to the next descriptor, which can exceed the size asked for when a block
  // was handed out unsplit. Zero means an unknown address or a zero-length block.
  return static_cast<tl_uint32>(NextOf(d)->address - d->address);
}

bool TLSegregatedBiHeap::IsValidBlock(const void* address) const {
  const tl_uint8* a = static_cast<const tl_uint8*>(address);
  if (a < rangeStart_ || a > rangeEnd_) return false;
  return FindAllocated(address, false, nullptr) != nullptr || FindAllocated(address, true, nullptr) != nullptr;
}

bool TLSegregatedBiHeap::WalkBlocks(TLHeapBlockInfo* info) const {
  if (info == nullptr || !poolLive_) return false;
  // A null cursor starts at the lowest block. The cursor is a raw pointer to the next descriptor,
  // so the heap must not change between calls: a release may delete that descriptor in a merge.
  const Descriptor* d = info->cursor == nullptr ? terminator_.next : static_cast<const Descriptor*>(info->cursor);
  if (d == &terminator_) return false;
  const Descriptor* next = NextOf(d);
  info->cursor = const_cast<Descriptor*>(next);
  info->blockAddress = d->address;
  info->dataAddress = d->address;
  info->size = static_cast<tl_uint32>(next->address - d->address);
  info->isFree = d->freePrevious != nullptr ? 1 : 0;
  return true;
}

void TLSegregatedBiHeap::FillBlock(void* address, const void* pattern, tl_uint32 patternSize) {
  if (pattern == nullptr || patternSize == 0) return;
  tl_uint32 size = GetBlockSize(address);
  tl_uint8* out = static_cast<tl_uint8*>(address);
  tl_uint32 done = 0;
  // An unknown address has size 0, so nothing is written. A 10-byte block with a 4-byte pattern
  // gets two full copies and then the pattern's first 2 bytes.
  for (; size - done >= patternSize; done += patternSize) std::memcpy(out + done, pattern, patternSize);
  if (size > done) std::memcpy(out + done, pattern, size - done);
}

bool TLSegregatedBiHeap::CheckHeap() const {
  // A heap that is not set up counts as sound.
  if (!poolLive_) return true;
  if (rangeStart_ == nullptr || rangeEnd_ == nullptr || !(rangeStart_ < rangeEnd_)) return false;
  if (!IsPowerOfTwo(defaultAlignment_)) return false;
  const Descriptor* t = &terminator_;
  if (!t->previous || !t->next || !t->freePrevious || !t->freeNext || t->address != rangeEnd_) return false;

  typedef const Descriptor* D;
  // Loops are ruled out first, in every list and both directions, so that the walks below are sure
  // to end.
  if (!FreeOfCycles(frontList_, nullptr, [](D d) { return d->freeNext; })) return false;
  if (!FreeOfCycles(backList_, nullptr, [](D d) { return d->freeNext; })) return false;
  if (!FreeOfCycles(t->next, t, [](D d) { return d->next; })) return false;
  if (!FreeOfCycles(t->previous, t, [](D d) { return d->previous; })) return false;
  if (!FreeOfCycles(t->freeNext, t, [](D d) { return d->freeNext; })) return false;
  if (!FreeOfCycles(t->freePrevious, t, [](D d) { return d->freePrevious; })) return false;

  for (D list : {frontList_, backList_}) {
    for (D d = list; d != nullptr; d = d->freeNext) {
      // A block on an allocated list must carry the in-use mark.
      if (d->freePrevious != nullptr) return false;
    }
  }
  const tl_uint8* last = nullptr;
  for (D d = t->next; d != t; d = d->next) {
    // The cycle test also accepts a chain that ends in null, so each node's links are tested
    // before they are followed.
    if (d->next == nullptr || d->previous == nullptr) return false;
    if (d->next->previous != d || d->previous->next != d) return false;
    // Equal addresses are allowed here because zero-length blocks share their neighbour's address;
    // the free ring below has to rise strictly.
    if (last != nullptr && d->address < last) return false;
    last = d->address;
  }
  last = nullptr;
  for (D d = t->freeNext; d != t; d = d->freeNext) {
    if (d->freeNext == nullptr || d->freePrevious == nullptr) return false;
    if (d->freeNext->freePrevious != d || d->freePrevious->freeNext != d) return false;
    if (last != nullptr && d->address <= last) return false;
    last = d->address;
  }
  return true;
}

}  // namespace TLKR
