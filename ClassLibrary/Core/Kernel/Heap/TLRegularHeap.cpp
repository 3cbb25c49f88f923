/*
 * Divides one caller-supplied buffer into blocks chained in address order up to a terminator, and
 * files the free ones in lists by size class. Allocating takes a block off its list, splits off
 * what is not needed and marks the rest in use; freeing joins a block with its free neighbours and
 * files the result, so no two free blocks lie side by side. The occupancy bits, the hint and the
 * cached largest block shorten searches and have to stay in step with the lists. Blocks and list
 * nodes are named by offsets, and a heap must be set up before it can serve anything.
 */
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"

#include "ClassLibrary/Core/System/TLPanic.h"

namespace {
const char kTLRegularHeapSource[] = "ClassLibrary/Core/Kernel/Source/TLRegularHeap";
}  // namespace

namespace TLKR {

using detail::BitLength;
using detail::IsPowerOfTwo;
using detail::kObjectSpan;

// An empty list is a head that points to itself, so the zero list needs this even before a buffer
// is given.
TLRegularHeap::TLRegularHeap() { w_.Field(kZeroListNext) = w_.Field(kZeroListPrev) = kZeroList; }

TLRegularHeap::TLRegularHeap(void* buffer, tl_uint32 size) : TLRegularHeap() {
  if (!Setup(buffer, size)) TLPanic(kTLRegularHeapSource, __LINE__, "Initialize() failed inside of constructor.");
}

TLRegularHeap::TLRegularHeap(void* buffer, tl_uint32 size, tl_uint32 alignment) : TLRegularHeap() {
  if (!SetupAligned(buffer, size, alignment))
    TLPanic(kTLRegularHeapSource, __LINE__, "Initialize() failed inside of constructor.");
}

bool TLRegularHeap::Setup(void* buffer, tl_uint32 size) {
  if (IsSetUp()) return false;
  return Initialize(buffer, size, 16);
}

bool TLRegularHeap::SetupAligned(void* buffer, tl_uint32 size, tl_uint32 alignment) {
  // A bad alignment is turned down here with false, so the panic for it inside Initialize() is not
  // reached this way.
  if (IsSetUp() || !IsPowerOfTwo(alignment)) return false;
  return Initialize(buffer, size, alignment);
}

bool TLRegularHeap::Initialize(void* buffer, tl_uint32 size, tl_uint32 alignment) {
  if (alignment < 16) alignment = 16;
  if (!IsPowerOfTwo(alignment)) TLPanic(kTLRegularHeapSource, __LINE__, "Align must be 2^n size");
  const std::uintptr_t raw = reinterpret_cast<std::uintptr_t>(buffer);
  const std::uintptr_t padded = detail::RoundUpAddress(raw, 4);
  const tl_uint32 gap = static_cast<tl_uint32>(padded - raw);
  if (size <= gap)
    TLPanic(kTLRegularHeapSource, __LINE__, "Heap size (%dbytes) is too small.", static_cast<tl_int32>(size));
  if (size > detail::kMaxHeapBuffer) size = detail::kMaxHeapBuffer;
  tl_uint32 n = size - gap;
  const tl_uint32 bits = BitLength(alignment);
  // One list for each power of two from the alignment up to the size. For n = 1024 and alignment
  // 16 the bounds run from 16 to 1024, which makes 7 lists and a table of 56 bytes taken from the
  // buffer.
  const tl_int32 lists = static_cast<tl_int32>(BitLength(n)) - static_cast<tl_int32>(bits) + 1;
  const tl_uint32 count = lists > 0 ? static_cast<tl_uint32>(lists) : 0;
  const tl_uint32 table = count * 8;
  if (n <= table)
    TLPanic(kTLRegularHeapSource, __LINE__, "Heap size (%dbytes) is too small.", static_cast<tl_int32>(n));
  n -= table;

  w_.SetBase(padded);
  const tl_uint32 tableStart = kObjectSpan;
  const tl_uint32 tableEnd = tableStart + table;
  // The first header is aligned by its real address. User memory starts one alignment unit after a
  // header, so it is aligned as well.
  const tl_uint32 gap2 =
      static_cast<tl_uint32>(detail::RoundUpAddress(w_.Real(tableEnd), alignment) - w_.Real(tableEnd));
  if (n <= gap2) TLPanic(kTLRegularHeapSource, __LINE__, "Heap size (%dbytes) is too small.", static_cast<tl_int32>(n));
  const tl_uint32 first = tableEnd + gap2;
  const tl_uint32 area = (n - gap2) & ~(alignment - 1);
  // Too little room for a first block and the 16-byte terminator is reported by false, unlike the
  // panics above, and before any block or list is written.
  if (area <= 31) return false;

  w_.Field(kAlignment) = alignment;
  w_.Field(kAlignmentBits) = bits;
  w_.Field(kListStart) = tableStart;
  w_.Field(kListEnd) = tableEnd;
  w_.Field(kHeapStart) = first;
  w_.Field(kHeapEnd) = first + (n - gap2);
  // The terminator is a bare 16-byte header that is never free, so joining blocks stops at it and
  // every real block has a successor.
  const tl_uint32 term = first + area - 16;
  w_.Field(kTerminator) = term;
  w_.Field(kSentinelPrev) = 0;
  w_.Field(kSentinelFree) = 0;
  w_.Field(kFirst) = first;
  Prev(first) = 0;
  Next(first) = term;
  Prev(term) = first;
  Next(term) = 0;
  Link(term) = 0;
  w_.At(term + 12) = 0;
  for (tl_uint32 i = 0; i < count; ++i) {
    const tl_uint32 head = ListHead(i);
    w_.At(head) = head;
    w_.At(head + 4) = head;
  }
  w_.Field(kZeroListNext) = w_.Field(kZeroListPrev) = kZeroList;
  occupied_ = 0;
  // Starts the hint past the last list, meaning nothing is filed, so that File() can lower it.
  w_.Field(kHint) = count;
  File(first);
  if (Usable(first) != 0) w_.Field(kHint) = ListIndex(Usable(first));
  w_.Field(kLargest) = first;
  // Free bytes count whole spans, headers included.
  w_.Field(kFreeBytes) = term - first;
  return true;
}

// Resets the bookkeeping only. It returns true even when blocks are still in use, and the buffer
// stays with the caller.
bool TLRegularHeap::Terminate() {
  w_.Field(kFirst) = 0;
  w_.Field(kTerminator) = 0;
  w_.Field(kHeapStart) = 0;
  w_.Field(kHeapEnd) = 0;
  w_.Field(kLargest) = 0;
  w_.Field(kFreeBytes) = 0;
  w_.Field(kListStart) = w_.Field(kListEnd) = 0;
  w_.Field(kHint) = 0;
  w_.Field(kZeroListNext) = w_.Field(kZeroListPrev) = kZeroList;
  occupied_ = 0;
  return true;
}

tl_uint32 TLRegularHeap::HeadOf(tl_uint32 b) const {
  const tl_uint32 u = Usable(b);
  return u == 0 ? kZeroList : ListHead(ListIndex(u));
}

// Appends a free block at the tail of its size-class list. The block's list node
// is its word 2 (next) and word 3 (previous), laid out like a list head.
void TLRegularHeap::File(tl_uint32 b) {
  // The class follows from the block's span, so its chain links must be final before it is filed.
  // A block that is only a header goes to the zero list, which allocation never searches; it
  // becomes useful again once a neighbour is freed and absorbs it.
  const tl_uint32 usable = Usable(b);
  tl_uint32 head = kZeroList;
  if (usable != 0) {
    const tl_uint32 index = ListIndex(usable);
    head = ListHead(index);
    occupied_ |= tl_uint64(1) << index;
    if (index < w_.Field(kHint)) w_.Field(kHint) = index;
  }
  const tl_uint32 node = b + 8;
  const tl_uint32 tail = w_.At(head + 4);
  // Head and node share one layout, so the same four writes work for an empty list. They also put
  // a nonzero offset in word 2, which marks the block as free.
  w_.At(node) = head;
  w_.At(node + 4) = tail;
  w_.At(tail) = node;
  w_.At(head + 4) = node;
}

void TLRegularHeap::Unlink(tl_uint32 b) {
  const tl_uint32 node = b + 8;
  const tl_uint32 next = w_.At(node);
  const tl_uint32 prev = w_.At(node + 4);
  w_.At(prev) = next;
  w_.At(next + 4) = prev;
  // The list is empty now exactly when the neighbours on both sides are one node:
  // its head. Only then can the hint move.
  if (next != prev || next == kZeroList) return;
  // The remaining node is a list head, and heads are 8 bytes apart, so its offset gives the class
  // without looking at the block's size.
  const tl_uint32 index = (next - w_.Field(kListStart)) / 8;
  occupied_ &= ~(tl_uint64(1) << index);
  if (index == w_.Field(kHint)) w_.Field(kHint) = NextOccupied(index);
}

tl_uint32 TLRegularHeap::NextOccupied(tl_uint32 index) const {
  const tl_uint32 count = ListCount();
  // Also keeps the shift below within the 64 bits of the mask.
  if (index >= count) return count;
  // Drops the classes below index. With bits 2 and 5 set and index 3, only bit 5 is left and 5 is
  // returned. A zero mask is handled apart because the bit count is undefined for it.
  const tl_uint64 above = occupied_ & (~tl_uint64(0) << index);
  return above == 0 ? count : static_cast<tl_uint32>(__builtin_ctzll(above));
}

// Puts a new header right after block b in the block chain.
void TLRegularHeap::LinkAfter(tl_uint32 b, tl_uint32 fresh) {
  const tl_uint32 next = Next(b);
  Prev(fresh) = b;
  Next(fresh) = next;
  Prev(next) = fresh;
  Next(b) = fresh;
}

// First entry, from the list's tail backwards, with at least need usable bytes.
tl_uint32 TLRegularHeap::FirstFit(tl_uint32 head, tl_uint64 need) const {
  for (tl_uint32 node = w_.At(head + 4); node != head; node = w_.At(node + 4)) {
    if (Usable(node - 8) >= need) return node - 8;
  }
  // Offset 0 can mean none, as the first block lies behind the list table.
  return 0;
}

void* TLRegularHeap::Finish(tl_uint32 b) {
  // Must come after all splitting, since the span subtracted is the final one. The cached largest
  // block is dropped because it may be the one just taken or cut.
  Link(b) = 0;
  w_.Field(kFreeBytes) -= Next(b) - b;
  w_.Field(kLargest) = 0;
  return w_.Pointer(b + w_.Field(kAlignment));
}

void* TLRegularHeap::Allocate(tl_uint32 size) { return AllocateWithAlignment(size, w_.Field(kAlignment)); }

void* TLRegularHeap::AllocateWithAlignment(tl_uint32 size, tl_uint32 alignment) {
  const tl_uint32 free = w_.Field(kFreeBytes);
  // The free count includes headers, so a count equal to the size can never be enough.
  if (free <= size || free <= alignment || !IsSetUp()) return nullptr;
  const tl_uint32 align = w_.Field(kAlignment);
  tl_uint64 search = size;
  // User addresses are already multiples of the heap's alignment, so the block start moves by at
  // most alignment - align. For size 100, alignment 64 and heap alignment 16 the search size is
  // 148.
  if (alignment > align) search = tl_uint64(size) + alignment - align;

  const tl_uint32 count = ListCount();
  // The first list, from the hint up, whose class bound (alignment << index) reaches
  // the search size; the advance stops where the bound would pass 32 bits.
  tl_uint32 index = w_.Field(kHint);
  if (index < 40 && search > (tl_uint64(align) << index)) {
    const tl_uint32 bits = w_.Field(kAlignmentBits);
    // For a search size of 100 and alignment 16 this gives 3, since 16 << 3 is 128 while 16 << 2
    // is only 64.
    const tl_uint32 fits = BitLength(search - 1) + 1 - bits;  // smallest i with align << i >= search
    const tl_uint32 limit = 33 - bits;                         // first i whose bound passes 32 bits
    const tl_uint32 target = fits < limit ? fits : limit;
    if (target > index) index = target;
  }

  tl_uint32 b = 0;
  for (tl_uint32 i = NextOccupied(index); i < count && b == 0; i = NextOccupied(i + 1)) {
    const tl_uint32 head = ListHead(i);
    const tl_uint32 tail = w_.At(head + 4) - 8;
    // With header alignments above 16 the lowest class can hold blocks smaller than
    // its bound (the blocks next to the terminator); never hand those out too small.
    b = Usable(tail) >= search ? tail : FirstFit(head, search);
  }
  if (b == 0) {
    if (index == 0 || index > count) return nullptr;
    // The class just below holds blocks on both sides of the search size, so it is scanned entry
    // by entry. With a search size of 100 the list bounded by 64 may still hold a block of 112.
    b = FirstFit(ListHead(index - 1), search);
    if (b == 0) return nullptr;
  }

  Unlink(b);
  const std::uintptr_t user = w_.Real(b + align);
  const tl_uint32 misalignment = static_cast<tl_uint32>(user & (alignment - 1));
  if (misalignment != 0) {
    // Moves the header up so that the user address lands on the boundary. At 0x1010 with alignment
    // 64 the misalignment is 16 and the header moves 48 bytes; the part left in front is a
    // multiple of the heap's alignment and so has room for its own header.
    const tl_uint32 moved = b + (alignment - misalignment);
    LinkAfter(b, moved);
    File(b);
    b = moved;
  }
  const tl_uint64 rounded = (tl_uint64(size) + align - 1) & ~tl_uint64(align - 1);
  const tl_uint32 usable = Usable(b);
  // A tail is split off only if it has more than a header's worth of space; otherwise the surplus
  // stays in the block. Size 100 rounds to 112, so a block with 240 usable bytes and alignment 16
  // gives a tail at b + 128 with 112 usable bytes.
  if (rounded < usable && usable - rounded > align) {
    const tl_uint32 tail = b + align + static_cast<tl_uint32>(rounded);
    if (tail >= w_.Field(kTerminator))
      TLPanic(kTLRegularHeapSource, __LINE__, "Logical error. Block exceeded terminator.");
    LinkAfter(b, tail);
    File(tail);
  }
  return Finish(b);
}

void* TLRegularHeap::AllocateAligned(tl_uint32 size, tl_uint32 alignment) {
  if (!IsPowerOfTwo(alignment) || !IsSetUp()) return nullptr;
  const tl_uint32 align = w_.Field(kAlignment);
  if (alignment < align) alignment = align;
  const tl_uint64 rounded = (tl_uint64(size) + align - 1) & ~tl_uint64(align - 1);
  if (w_.Field(kFreeBytes) <= rounded) return nullptr;
  // The cast loses nothing: the rounded size is below the 32-bit free count.
  size = static_cast<tl_uint32>(rounded);
  // Small alignments are met by enlarging the search size. For large ones that would demand far
  // more than is needed, so the loop below tests where the aligned address really falls in each
  // block.
  if (alignment < 1024) return AllocateWithAlignment(size, alignment);

  const tl_uint32 bits = w_.Field(kAlignmentBits);
  // Starts at the class of the larger of size and alignment; for alignment 4096, size 256 and heap
  // alignment 16 that is list 8, whose bound is 4096.
  tl_uint32 start = BitLength(size > alignment ? size : alignment);
  if (start < bits) start = bits;
  start -= bits;
  const tl_uint32 count = ListCount();
  tl_uint32 b = 0;
  std::uintptr_t aligned = 0;
  for (tl_uint32 i = start; i < count && b == 0; ++i) {
    const tl_uint32 head = ListHead(i);
    for (tl_uint32 node = w_.At(head + 4); node != head; node = w_.At(node + 4)) {
      const tl_uint32 c = node - 8;
      const std::uintptr_t a = detail::RoundUpAddress(w_.Real(c + align), alignment);
      // The aligned range has to end before the next header, as rounding up may have used part of
      // the block.
      if (Usable(c) >= size && a + size <= w_.Real(Next(c))) {
        b = c;
        aligned = a;
        break;
      }
    }
  }
  if (b == 0) return nullptr;

  Unlink(b);
  // Turns the aligned address back into an offset and steps back over the header slot.
  const tl_uint32 h = static_cast<tl_uint32>(aligned - w_.Real(0)) - align;
  if (h > b) {
    LinkAfter(b, h);
    File(b);
  }
  // As in AllocateWithAlignment(), a rest no larger than a header slot stays with the block.
  if (w_.Real(Next(h)) - (aligned + size) > align) {
    const tl_uint32 tail = h + align + size;
    LinkAfter(h, tail);
    File(tail);
  }
  return Finish(h);
}

bool TLRegularHeap::InBlockRange(const void* block) const {
  // The caller's pointer must lie in the heap range, and its header in front of the
  // terminator: a pointer at the very start or past the last block has no header.
  if (!IsSetUp() || !w_.Contains(block, w_.Field(kHeapStart), w_.Field(kHeapEnd))) return false;
  const tl_uint32 h = HeaderOf(block);
  return h >= w_.Field(kFirst) && h < w_.Field(kTerminator) && w_.Offset(block) >= w_.Field(kAlignment);
}

void TLRegularHeap::Free(void* block) {
  if (!block) return;
  if (!InBlockRange(block)) TLPanic(kTLRegularHeapSource, __LINE__, "given memory block does not seem to belong here.");
  const tl_uint32 b = HeaderOf(block);
  if (Link(b) != 0)
    TLPanic(kTLRegularHeapSource, __LINE__, "given memory block seems to be improper or freed already.");
  // Counts the span before any joining changes Next(b); the neighbours' spans are already in the
  // total.
  w_.Field(kFreeBytes) += Next(b) - b;
  w_.Field(kLargest) = 0;
  // If b is absorbed by the block before it, File() does not write to b, and this value stays in
  // the old header. A second free of the same pointer then runs into the panic above, as long as
  // the memory has not been handed out again.
  Link(b) = 1;
  const tl_uint32 prev = Prev(b);
  const tl_uint32 next = Next(b);
  if (IsFree(prev)) {
    // Neighbours leave their lists before their spans change, as they may belong to another class
    // afterwards. One step each way is enough because free blocks are never adjacent.
    Unlink(prev);
    tl_uint32 end = next;
    if (IsFree(next)) {
      Unlink(next);
      end = Next(next);
    }
    Next(prev) = end;
    Prev(end) = prev;
    File(prev);
    return;
  }
  if (IsFree(next)) {
    Unlink(next);
    const tl_uint32 after = Next(next);
    Next(b) = after;
    Prev(after) = b;
  }
  File(b);
}

tl_uint32 TLRegularHeap::GetLargestFreeBlock() {
  const tl_uint32 cached = w_.Field(kLargest);
  // A cached offset of 0 means unknown; allocating and freeing both reset it.
  if (cached != 0) return Usable(cached);
  // Classes rise with size, so the highest list in use holds the largest block and only that list
  // is scanned. If nothing but header-only blocks are free, the result is 0.
  for (tl_uint32 i = ListCount(); i-- > 0;) {
    const tl_uint32 head = ListHead(i);
    if (ListEmpty(head)) continue;
    tl_uint32 best = 0;
    for (tl_uint32 node = w_.At(head); node != head; node = w_.At(node)) {
      if (best == 0 || Usable(node - 8) > Usable(best)) best = node - 8;
    }
    w_.Field(kLargest) = best;
    return Usable(best);
  }
  return 0;
}

tl_uint32 TLRegularHeap::CountBlocksInUse() const {
  tl_uint32 n = 0;
  if (!IsSetUp()) return 0;
  // Visits the whole chain, so the cost grows with the number of blocks, free ones included.
  for (tl_uint32 b = w_.Field(kFirst); b != w_.Field(kTerminator); b = Next(b)) {
    if (!IsFree(b)) ++n;
  }
  return n;
}

tl_uint32 TLRegularHeap::GetBlockSize(void* block) const {
  if (!InBlockRange(block)) return 0;
  // Gives the usable size, which can exceed the request through rounding or an unsplit rest. The
  // pointer must be one the heap handed out, as the check covers only the range.
  return Usable(HeaderOf(block));
}

TLRegularHeap::HeldRange TLRegularHeap::GetHeldRange() const {
  if (!IsSetUp()) return HeldRange{};
  return HeldRange{w_.Real(0),           w_.Field(kHeapStart), w_.Field(kHeapEnd), w_.Field(kFirst),
                   w_.Field(kTerminator), w_.Field(kAlignment)};
}

bool TLRegularHeap::IsValidBlock(void* block) const { return IsSetUp() && Chain().IsValidBlock(block); }

bool TLRegularHeap::WalkBlocks(TLHeapBlockInfo* info) const { return info && IsSetUp() && Chain().Walk(info); }

void* TLRegularHeap::VerifyBlock(void* block) {
  // A pointer that is no block of this heap has no words to check: it is itself
  // the first inconsistent word.
  if (!InBlockRange(block)) return block;
  const tl_uint32 b = HeaderOf(block);
  // A free block is reported at its word 2, which is 0 while a block is in use.
  if (IsFree(b)) return w_.WordAddress(b + 8);
  const tl_uint32 lo = w_.Field(kHeapStart);
  const tl_uint32 hi = w_.Field(kHeapEnd);
  // Offsets are range-checked before they are followed, so a damaged link is reported and not read
  // through. 0 is allowed because the first block has no predecessor.
  auto ok = [&](tl_uint32 off) { return off == 0 || (off >= lo && off <= hi); };
  if (!ok(Prev(b))) return w_.WordAddress(b);
  if (!ok(Next(b))) return w_.WordAddress(b + 4);
  const tl_uint32 n = Next(b);
  if (!ok(Prev(n))) return w_.WordAddress(n);
  if (!ok(Next(n))) return w_.WordAddress(n + 4);
  if (Next(Prev(b)) != b) return w_.Pointer(b);
  if (Prev(n) != b) return w_.WordAddress(b + 4);
  return nullptr;
}

void TLRegularHeap::FillBlock(void* block, const void* pattern, tl_uint32 patternSize) {
  if (!block || !pattern || patternSize == 0 || !InBlockRange(block)) return;
  const tl_uint32 usable = Usable(HeaderOf(block));
  unsigned char* out = static_cast<unsigned char*>(block);
  const unsigned char* in = static_cast<const unsigned char*>(pattern);
  // Fills the full usable size, not just the requested bytes, restarting the pattern every
  // patternSize bytes.
  for (tl_uint32 i = 0; i < usable; ++i) out[i] = in[i % patternSize];
}

bool TLRegularHeap::CheckStructure() const {
  // A heap that is not set up has nothing to contradict and passes.
  if (!IsSetUp()) return true;
  const tl_uint32 first = w_.Field(kFirst);
  const tl_uint32 term = w_.Field(kTerminator);
  const tl_uint32 align = w_.Field(kAlignment);
  if (Prev(first) != 0 || Prev(term) == 0 || Link(term) != 0) return false;
  tl_uint64 freeSpans = 0;
  tl_uint32 freeBlocks = 0;
  for (tl_uint32 b = first; b != term; b = Next(b)) {
    const tl_uint32 n = Next(b);
    // Requiring each link to move forward without passing the terminator also makes the walk end
    // on a damaged chain.
    if (n <= b || n > term || n - b < align || Prev(n) != b) return false;
    if (((w_.Real(b)) & (align - 1)) != 0) return false;
    if (IsFree(b)) {
      freeSpans += n - b;
      ++freeBlocks;
    }
  }
  if (freeSpans != w_.Field(kFreeBytes)) return false;
  // Every listed block is free, in the list of its class, and each free block is listed once.
  tl_uint32 listed = 0;
  const tl_uint32 count = ListCount();
  // The extra round at i == count checks the zero list, which has neither an occupancy bit nor a
  // part in the hint.
  for (tl_uint32 i = 0; i <= count; ++i) {
    const tl_uint32 head = i == count ? kZeroList : ListHead(i);
    if (i < w_.Field(kHint) && i < count && !ListEmpty(head)) return false;
    if (i < count && ((occupied_ >> i) & 1) != (ListEmpty(head) ? 0u : 1u)) return false;
    tl_uint32 back = head;
    for (tl_uint32 node = w_.At(head); node != head; node = w_.At(node)) {
      if (w_.At(node + 4) != back || HeadOf(node - 8) != head || !IsFree(node - 8)) return false;
      // More entries than free blocks means a duplicate or a loop, so this also bounds the walk.
      if (++listed > freeBlocks) return false;
      back = node;
    }
    if (w_.At(head + 4) != back) return false;
  }
  return listed == freeBlocks;
}

}  // namespace TLKR
