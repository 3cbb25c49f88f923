/*
 * Carves blocks from one buffer and joins them again on release. An allocation first reserves its
 * span in the counters, then takes a free block from a bin or the tree, splits it and files what
 * is left; a failed search undoes the reservation. A release unfiles free neighbours, merges them
 * and files the result, so two free blocks never stay adjacent. Span decides where a block is
 * filed, so it must leave its bin or the tree before its next link changes and be filed again only
 * after. Offset 0 is the first bin head, which lets 0 stand for no block.
 */
#include "ClassLibrary/Core/Kernel/Heap/TLRobustHeap.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Heap/TLHeapWords.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLIntrusiveRbTree.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace {
const char kTLRobustHeapSource[] = "ClassLibrary/Core/Kernel/Source/TLRobustHeap";
}  // namespace

namespace TLKR {

using detail::IsPowerOfTwo;

namespace {

typedef TLIntrusiveRbTree<TLRobustHeap::TreeTraits> Tree;

inline std::uintptr_t Addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

}  // namespace

// Relaxed order is enough: while a block is held only its previous-in-use bit can change, and the
// lock-free reader ignores that bit.
void TLRobustHeap::SetWord1(Off h, tl_uint32 value) const {
  std::atomic_ref<tl_uint32>(W(h)[1]).store(value, std::memory_order_relaxed);
}


// ---------------------------------------------------------------------------------
// Set-up

bool TLRobustHeap::Initialize(void* buffer, tl_size size) {
  if (buffer == nullptr || size <= kMaxSmallSize || size > 0xFFFFFFFFu) return false;
  std::uintptr_t start = Addr(buffer);
  std::uintptr_t end = start + size;
  // The table goes on a 128-byte boundary. A 1000-byte buffer at address 1000 gives table 1024 and
  // end 2000, so the terminator lies at offset 2000 - 8 - 1024 = 968 and the capacity is 968 - 264
  // = 704.
  std::uintptr_t table = ((start + 15) & ~std::uintptr_t(15));
  table = (table + 127) & ~std::uintptr_t(127);
  if (!(table + 334 < end)) return false;

  base_ = reinterpret_cast<tl_uint8*>(table);
  for (tl_uint32 bin = 0; bin < kBinCount; ++bin) {
    // A head linked to itself in both words is an empty circular list, which is what BinEmpty
    // tests.
    W(BinHead(bin))[0] = BinHead(bin);
    W(BinHead(bin))[1] = BinHead(bin);
  }
  // The bin heads fill offsets 0 to 255. A header at 264 is 8 past a multiple of 16, so its user
  // pointer, 272, is a multiple of 16; spans in whole 16s keep this true for later blocks.
  firstBlock_ = 264;
  terminator_ = static_cast<Off>(((end & ~std::uintptr_t(15)) - 8) - table);
  treeRoot_ = 0;

  W(firstBlock_)[0] = 0;
  // No block lies below the first one; the previous-in-use bit keeps Free from following its back
  // link.
  SetWord1(firstBlock_, terminator_ | kPrevInUse);
  W(terminator_)[0] = firstBlock_;
  // The terminator counts as in use so that Free never merges past the end. Its previous-in-use
  // bit stays clear because the block below it starts out free.
  SetWord1(terminator_, kInUse);

  capacity_ = terminator_ - firstBlock_;
  freeBytes_ = capacity_;
  blocksInUse_ = 0;
  File(firstBlock_);
  return true;
}

bool TLRobustHeap::Reinitialize(void* buffer, tl_size size) {
  // Initialize returns early on a bad buffer without touching the fields, so clearing them first
  // leaves a failed call with no heap instead of the old one.
  capacity_ = freeBytes_ = blocksInUse_ = 0;
  base_ = nullptr;
  treeRoot_ = firstBlock_ = terminator_ = 0;
  return Initialize(buffer, size);
}

bool TLRobustHeap::Terminate() {
  treeRoot_ = 0;
  // Zeroed heads no longer look empty, except the first. The zero capacity set next makes Reserve
  // and GetLargestFreeBlock return before they read a bin.
  if (base_ != nullptr) std::memset(base_, 0, kBinCount * 8);
  capacity_ = freeBytes_ = blocksInUse_ = 0;
  return true;
}

// ---------------------------------------------------------------------------------
// Free-block filing

void TLRobustHeap::ListAppend(tl_uint32 bin, Off h) {
  // The head has the same two words as a list node, next then previous, so an empty list needs no
  // special case. Appending at the tail, where SmallAllocate takes from, reuses the latest filed
  // block first.
  Off head = BinHead(bin);
  Off n = h + kHeaderSize;
  Off tail = W(head)[1];
  W(n)[0] = head;
  W(n)[1] = tail;
  W(tail)[0] = n;
  W(head)[1] = n;
}

void TLRobustHeap::ListUnlink(Off h) {
  Off n = h + kHeaderSize;
  Off next = W(n)[0];
  Off prev = W(n)[1];
  W(prev)[0] = next;
  W(next)[1] = prev;
}

void TLRobustHeap::TreeInsert(Off h) {
  TreeTraits t{base_};
  Off n = h + kHeaderSize;
  // The key, the usable size, must be in place before the insertion compares it.
  W(n)[3] = SpanOf(h) - 4;
  Tree(t, treeRoot_).Insert(n);
}

void TLRobustHeap::TreeErase(Off h) {
  TreeTraits t{base_};
  Tree(t, treeRoot_).Erase(h + kHeaderSize);
}

// Moves the tree node of oldHeader to a block at newHeader that has no header yet
// (the two may overlap when the old block is split right after this).
void TLRobustHeap::TreeReplace(Off oldHeader, Off newHeader, tl_uint32 newSpan) {
  // Must run before the split. With a span of 16 the new header lands at h + 16, on the parent and
  // key words of the old node at h + 8. The tree is not reordered, so the caller must know that
  // the smaller key still fits the same position.
  TreeTraits t{base_};
  Off n = newHeader + kHeaderSize;
  W(n)[3] = newSpan - 4;
  Tree(t, treeRoot_).Replace(oldHeader + kHeaderSize, n);
}

void TLRobustHeap::File(Off h) {
  tl_uint32 span = SpanOf(h);
  if (span <= kMaxBinSpan) {
    ListAppend(BinOfSpan(span), h);
  } else {
    TreeInsert(h);
  }
}

void TLRobustHeap::Unfile(Off h) {
  if (SpanOf(h) <= kMaxBinSpan) {
    ListUnlink(h);
  } else {
    TreeErase(h);
  }
}

tl_uint32 TLRobustHeap::CountBinEntries(tl_uint32 bin) const {
  tl_uint32 count = 0;
  for (Off n = W(BinHead(bin))[0]; n != BinHead(bin); n = W(n)[0]) ++count;
  return count;
}

// ---------------------------------------------------------------------------------
// Block surgery. h is a free block already taken out of its bin or the tree.

void TLRobustHeap::MarkWhole(Off h) {
  SetWord1(h, W(h)[1] | kInUse);
  SetWord1(NextOf(h), W(NextOf(h))[1] | kPrevInUse);
}

// The low span bytes of h become an in-use block; the rest becomes a free block that
// the caller files. Returns the new free block's header.
TLRobustHeap::Off TLRobustHeap::MakeFreeBlock(Off h, Off next) {
  // The block below must be in use. The previous-in-use bit of next is not touched: it is already
  // clear, since the space below next was free before the split.
  SetWord1(h, next | kPrevInUse);
  W(next)[0] = h;
  return h;
}

void TLRobustHeap::SplitLow(Off h, tl_uint32 span) {
  Off next = NextOf(h);
  Off rest = h + span;
  SetWord1(h, rest | kInUse | (W(h)[1] & kPrevInUse));
  W(rest)[0] = h;
  MakeFreeBlock(rest, next);
}

// ---------------------------------------------------------------------------------
// Allocation

bool TLRobustHeap::Reserve(tl_size size, tl_uint32& span) {
  if (base_ == nullptr || capacity_ == 0 || size > freeBytes_) return false;
  // The 4 extra bytes are the header's 8 less the next header's back link, which is only read
  // while this block is free and so may hold user data. Size 12 gives span 16, 13 gives 32, 508
  // gives 512, and 0 still gives 16.
  tl_size s = (size + 4 + 15) & ~tl_size(15);
  if (s < 16) s = 16;
  span = static_cast<tl_uint32>(s);
  ++blocksInUse_;
  // A size just within the free bytes can round up to a larger span and wrap this counter. No free
  // block is that large, so the search fails and Unreserve wraps it back.
  freeBytes_ -= span;
  return true;
}

void TLRobustHeap::Unreserve(tl_uint32 span) {
  --blocksInUse_;
  freeBytes_ += span;
}

TLRobustHeap::Off TLRobustHeap::SmallAllocate(tl_uint32 span) {
  tl_uint32 bin = BinOfSpan(span);
  if (!BinEmpty(bin)) {
    Off h = W(BinHead(bin))[1] - kHeaderSize;
    ListUnlink(h);
    MarkWhole(h);
    return h;
  }
  // Bins ascend by 16 bytes, so the first non-empty one holds the smallest block that fits, and a
  // remainder of at least 16 bytes is left to file.
  for (tl_uint32 b = bin + 1; b < kBinCount; ++b) {
    if (BinEmpty(b)) continue;
    Off h = W(BinHead(b))[1] - kHeaderSize;
    ListUnlink(h);
    SplitLow(h, span);
    File(h + span);
    return h;
  }
  if (treeRoot_ == 0) return 0;
  TreeTraits t{base_};
  Off h = Tree(t, treeRoot_).Minimum() - kHeaderSize;
  tl_uint32 have = SpanOf(h);
  if (have == span) {
    TreeErase(h);
    MarkWhole(h);
  } else if (have - span <= kMaxBinSpan) {
    // A remainder of up to 512 bytes belongs in a bin, so the node has to leave the tree: 528 -
    // 512 leaves 16, which goes to bin 0.
    TreeErase(h);
    SplitLow(h, span);
    File(h + span);
  } else {
    // The block was the tree's minimum, so it remains the minimum after shrinking and its node can
    // simply move.
    TreeReplace(h, h + span, have - span);
    SplitLow(h, span);
  }
  return h;
}

TLRobustHeap::Off TLRobustHeap::LargeAllocate(tl_uint32 span) {
  TreeTraits t{base_};
  tl_uint32 usable = span - 4;
  Off candidate = 0;
  bool wentRight = false;
  for (Off n = treeRoot_; n != 0;) {
    tl_uint32 key = t.KeyOf(n);
    if (key == usable) {
      Off h = n - kHeaderSize;
      TreeErase(h);
      MarkWhole(h);
      return h;
    }
    if (key > usable) {
      // Remembers the smallest key above the request so far; the left subtree may hold a closer
      // one.
      candidate = n;
      n = t.Left(n);
    } else {
      wentRight = true;
      n = t.Right(n);
    }
  }
  if (candidate == 0) return 0;
  Off h = candidate - kHeaderSize;
  tl_uint32 rest = SpanOf(h) - span;
  // If the search never went right, the candidate is the leftmost node and may shrink in place.
  // Otherwise a smaller key exists that the remainder might fall below, so it is erased and filed
  // afresh.
  if (!wentRight && rest > kMaxBinSpan) {
    TreeReplace(h, h + span, rest);
    SplitLow(h, span);
  } else {
    TreeErase(h);
    SplitLow(h, span);
    File(h + span);
  }
  return h;
}

void* TLRobustHeap::Allocate(tl_size size) {
  tl_uint32 span;
  if (!Reserve(size, span)) return nullptr;
  Off h = size <= kMaxSmallSize ? SmallAllocate(span) : LargeAllocate(span);
  if (h == 0) {
    Unreserve(span);
    return nullptr;
  }
  return UserOf(h);
}

// Tries to place an aligned block of span bytes in the free block h (still filed).
// Returns the new block's header, or 0 when it does not fit.
TLRobustHeap::Off TLRobustHeap::TakeAligned(Off h, tl_uint32 span, tl_uint32 alignment, bool exactOnly) {
  Off next = NextOf(h);
  tl_uint32 have = next - h;
  std::uintptr_t user = Addr(UserOf(h));
  if ((user & (alignment - 1)) == 0) {
    if (have < span) return 0;
    Unfile(h);
    if (have == span) {
      MarkWhole(h);
    } else {
      SplitLow(h, span);
      File(h + span);
    }
    return h;
  }
  // In the request's own bin every block has exactly the wanted span, which leaves no room to move
  // up to an aligned address.
  if (exactOnly) return 0;
  // The user address is a multiple of 16 that misses the alignment, so the result is at least 16
  // bytes higher and the lead can stand as a free block. For alignment 64, 272 + 64 + 15 = 351
  // rounds down to 320.
  std::uintptr_t a = (user + alignment + 15) & ~std::uintptr_t(alignment - 1);
  std::uintptr_t limit = Addr(base_) + next;
  if (a - kHeaderSize + span > limit) return 0;
  Off block = static_cast<Off>(a - kHeaderSize - Addr(base_));
  Off end = block + span;
  Unfile(h);
  // The leading part stays free.
  SetWord1(h, block | (W(h)[1] & kPrevInUse));
  W(block)[0] = h;
  if (end == next) {
    SetWord1(block, next | kInUse);
    SetWord1(next, W(next)[1] | kPrevInUse);
    File(h);
  } else {
    SetWord1(block, end | kInUse);
    W(end)[0] = block;
    MakeFreeBlock(end, next);
    File(h);
    File(end);
  }
  return block;
}

TLRobustHeap::Off TLRobustHeap::AlignedAllocate(tl_uint32 span, tl_uint32 alignment) {
  TreeTraits t{base_};
  Tree tree(t, treeRoot_);
  Off n;
  if (span <= kMaxBinSpan) {
    tl_uint32 bin = BinOfSpan(span);
    for (tl_uint32 b = bin; b < kBinCount; ++b) {
      Off head = BinHead(b);
      for (n = W(head)[1]; n != head; n = W(n)[1]) {
        // TakeAligned changes the lists only when it succeeds, and the loop then returns at once,
        // so n is never followed after its block was unlinked.
        Off got = TakeAligned(n - kHeaderSize, span, alignment, b == bin);
        if (got != 0) return got;
      }
    }
    n = tree.Minimum();
  } else {
    n = tree.LowerBound(span - 4);
  }
  for (; n != 0; n = tree.Next(n)) {
    Off got = TakeAligned(n - kHeaderSize, span, alignment, false);
    if (got != 0) return got;
  }
  return 0;
}

void* TLRobustHeap::AllocateAligned(tl_size size, tl_size alignment) {
  if (!IsPowerOfTwo(alignment) || alignment > 0x80000000u) return nullptr;
  // Every user pointer is already a multiple of 16.
  if (alignment <= 16) return Allocate(size);
  tl_uint32 span;
  if (!Reserve(size, span)) return nullptr;
  Off h = AlignedAllocate(span, static_cast<tl_uint32>(alignment));
  if (h == 0) {
    Unreserve(span);
    return nullptr;
  }
  return UserOf(h);
}

// The new block takes the top span bytes of the free block h.
TLRobustHeap::Off TLRobustHeap::BackCarve(Off h, tl_uint32 span) {
  Unfile(h);
  Off next = NextOf(h);
  // A free block from 264 to 360 asked for span 32 yields a block at 328 and stays free from 264
  // to 328.
  Off block = next - span;
  SetWord1(next, W(next)[1] | kPrevInUse);
  if (block == h) {
    SetWord1(h, W(h)[1] | kInUse);
    return h;
  }
  SetWord1(h, block | (W(h)[1] & kPrevInUse));
  File(h);
  W(block)[0] = h;
  SetWord1(block, next | kInUse);
  return block;
}

void* TLRobustHeap::BackAllocate(tl_size size) {
  tl_uint32 span;
  if (!Reserve(size, span)) return nullptr;
  TreeTraits t{base_};
  Tree tree(t, treeRoot_);
  Off best = 0;
  Off n;
  if (size <= kMaxSmallSize) {
    for (tl_uint32 b = BinOfSpan(span); b < kBinCount; ++b) {
      Off head = BinHead(b);
      for (n = W(head)[0]; n != head; n = W(n)[0]) {
        // Free blocks do not overlap, so the highest header also means the highest end.
        if (n - kHeaderSize > best) best = n - kHeaderSize;
      }
    }
    n = tree.Minimum();
  } else {
    n = tree.LowerBound(span - 4);
  }
  for (; n != 0; n = tree.Next(n)) {
    if (n - kHeaderSize > best) best = n - kHeaderSize;
  }
  if (best == 0) {
    Unreserve(span);
    return nullptr;
  }
  return UserOf(BackCarve(best, span));
}

TLRobustHeap::Off TLRobustHeap::BackCarveAligned(Off h, tl_uint32 span, Off userTop) {
  Off next = NextOf(h);
  Off block = userTop - kHeaderSize;
  Off end = block + span;
  Unfile(h);
  if (block == h) {
    if (end == next) {
      MarkWhole(h);
    } else {
      SplitLow(h, span);
      File(end);
    }
    return h;
  }
  SetWord1(h, block | (W(h)[1] & kPrevInUse));
  W(block)[0] = h;
  File(h);
  if (end == next) {
    SetWord1(block, next | kInUse);
    SetWord1(next, W(next)[1] | kPrevInUse);
  } else {
    SetWord1(block, end | kInUse);
    W(end)[0] = block;
    MakeFreeBlock(end, next);
    File(end);
  }
  return block;
}

void* TLRobustHeap::BackAllocateAligned(tl_size size, tl_size alignment) {
  if (!IsPowerOfTwo(alignment) || alignment > 0x80000000u) return nullptr;
  if (alignment <= 16) return BackAllocate(size);
  tl_uint32 span;
  if (!Reserve(size, span)) return nullptr;
  TreeTraits t{base_};
  Tree tree(t, treeRoot_);
  const std::uintptr_t base = Addr(base_);
  const std::uintptr_t mask = ~std::uintptr_t(alignment - 1);
  Off best = 0;
  Off bestTop = 0;
  auto consider = [&](Off h) {
    if (h <= best) return;
    std::uintptr_t next = base + NextOf(h);
    if (next - (base + h) < span) return;
    // The highest aligned user address that leaves room for the span. With alignment 64, span 48
    // and a block from 264 to 440, 440 - 48 + 8 = 400 rounds down to 384: the block runs from 376
    // to 424, with free parts on both sides.
    std::uintptr_t top = (next - span + kHeaderSize) & mask;
    if (base + h + kHeaderSize > top) return;
    best = h;
    bestTop = static_cast<Off>(top - base);
  };
  Off n;
  if (size <= kMaxSmallSize) {
    for (tl_uint32 b = BinOfSpan(span); b < kBinCount; ++b) {
      Off head = BinHead(b);
      for (n = W(head)[0]; n != head; n = W(n)[0]) consider(n - kHeaderSize);
    }
    n = tree.Minimum();
  } else {
    n = tree.LowerBound(span - 4);
  }
  for (; n != 0; n = tree.Next(n)) consider(n - kHeaderSize);
  if (best == 0) {
    Unreserve(span);
    return nullptr;
  }
  return UserOf(BackCarveAligned(best, span, bestTop));
}

// ---------------------------------------------------------------------------------
// Release

void TLRobustHeap::Free(void* pointer) {
  if (pointer == nullptr) return;
  const tl_uint8* p = static_cast<const tl_uint8*>(pointer);
  if (base_ == nullptr || p < base_ + firstBlock_ || p > base_ + terminator_) {
    TLPanic(kTLRobustHeapSource, __LINE__, "ヒープの範囲外のポインタ(0x%08llX)がFreeに渡されました",
            static_cast<unsigned long long>(Addr(pointer)));
  }
  Off h = HeaderOf(pointer);
  // The alignment test comes first, so a header word is read only at an address where a header
  // could lie.
  if ((Addr(pointer) & 15) != 0 || !InUse(h)) {
    TLPanic(kTLRobustHeapSource, __LINE__,
            "使用中ではないブロックがFreeに渡されました。２重解放の可能性があります。(%08llX)",
            static_cast<unsigned long long>(Addr(pointer)));
  }
  --blocksInUse_;
  freeBytes_ += SpanOf(h);

  Off start = h;
  if (!PrevInUse(h)) {
    start = PrevOf(h);
    // Unfile finds the bin or tree from the span, so both neighbours are taken out before any link
    // is rewritten. Free blocks at 264 and 312 around a released one at 296 become one block from
    // 264 to 360, span 96, in bin 5.
    Unfile(start);
  }
  Off next = NextOf(h);
  Off end = next;
  if (!InUse(next)) {
    Unfile(next);
    end = NextOf(next);
  } else {
    SetWord1(next, W(next)[1] & ~tl_uint32(kPrevInUse));
  }
  // A block absorbed into the one below keeps its stale header inside the merged
  // block; clearing its in-use bit makes a second release of it a clean panic.
  SetWord1(h, W(h)[1] & ~tl_uint32(kInUse));
  SetWord1(start, end | kPrevInUse);
  W(end)[0] = start;
  File(start);
}

// ---------------------------------------------------------------------------------
// Queries and checks

tl_uint32 TLRobustHeap::GetBlockSize(const void* pointer) const {
  Off h = HeaderOf(pointer);
  return NextOf(h) - (h + kHeaderSize) + 4;
}

tl_uint32 TLRobustHeap::GetLargestFreeBlock() const {
  if (base_ == nullptr || capacity_ == 0) return 0;
  // Any tree key exceeds any binned size, and a bin holds a single size, so one entry answers for
  // it.
  if (treeRoot_ != 0) {
    TreeTraits t{base_};
    Off root = treeRoot_;
    return t.KeyOf(Tree(t, root).Maximum());
  }
  for (tl_uint32 b = kBinCount; b-- > 0;) {
    if (!BinEmpty(b)) return SpanOf(W(BinHead(b))[1] - kHeaderSize) - 4;
  }
  return 0;
}

bool TLRobustHeap::IsValidBlock(const void* pointer) const {
  if (base_ == nullptr) return false;
  const tl_uint8* p = static_cast<const tl_uint8*>(pointer);
  if ((Addr(p) & 15) != 0) return false;
  const tl_uint8* first = base_ + firstBlock_;
  const tl_uint8* term = base_ + terminator_;
  if (p < first + kHeaderSize || p > term) return false;
  // The in-use bit is not tested, so a free block passes as well.
  Off next = NextOf(HeaderOf(p));
  return next >= firstBlock_ && next <= terminator_;
}

void* TLRobustHeap::VerifyBlock(const void* pointer) const {
  // Returns null when the links agree, otherwise the address of the word or header that does not.
  // The next link is range-checked before it is followed.
  Off h = HeaderOf(pointer);
  tl_uint32 word = W(h)[1];
  Off next = word & ~tl_uint32(kFlagMask);
  if (next <= h || next > terminator_ || (word & kInUse) == 0) return &W(h)[1];
  if (!PrevInUse(next)) return base_ + next;
  if (!PrevInUse(h)) {
    Off prev = PrevOf(h);
    if (prev < firstBlock_ || prev >= h || NextOf(prev) != h) return base_ + h;
  }
  return nullptr;
}

bool TLRobustHeap::CheckHeap() const {
  if (freeBytes_ > capacity_) return false;
  if (base_ == nullptr) return true;
  Off h = firstBlock_;
  for (;;) {
    if (((Addr(base_) + h) & 15) != 8 || h < firstBlock_ || h > terminator_) return false;
    if (!PrevInUse(h)) {
      Off prev = PrevOf(h);
      if (prev < firstBlock_ || prev >= h || NextOf(prev) != h) return false;
    }
    if (h == terminator_) return true;
    Off next = NextOf(h);
    // Links must strictly rise, so the walk ends even over damaged headers.
    if (next <= h) return false;
    h = next;
  }
}

bool TLRobustHeap::WalkBlocks(TLHeapBlockInfo* info) const {
  if (info == nullptr || base_ == nullptr) return false;
  // The cursor is the next header's address. A release between calls can merge that block into the
  // one below and leave the cursor inside a block.
  Off h = info->cursor == nullptr ? firstBlock_
                                  : static_cast<Off>(static_cast<tl_uint8*>(info->cursor) - base_);
  if (h == terminator_) return false;
  Off next = NextOf(h);
  info->blockAddress = base_ + h;
  info->dataAddress = base_ + h + kHeaderSize;
  info->size = next - h;
  info->isFree = InUse(h) ? 0 : 1;
  info->cursor = base_ + next;
  return true;
}

void TLRobustHeap::FillBlock(void* pointer, const void* pattern, tl_uint32 patternSize) {
  if (pointer == nullptr || pattern == nullptr || patternSize == 0) return;
  tl_uint32 size = GetBlockSize(pointer);
  tl_uint8* out = static_cast<tl_uint8*>(pointer);
  tl_uint32 done = 0;
  while (size - done >= patternSize) {
    std::memcpy(out + done, pattern, patternSize);
    done += patternSize;
  }
  // Copies the part of the pattern that still fits: 28 usable bytes and an 8-byte pattern give
  // three copies and 4 bytes.
  std::memcpy(out + done, pattern, size - done);
}

}  // namespace TLKR
