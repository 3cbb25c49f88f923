/*
 * Manages one buffer as a chain of blocks joined by 32-bit offsets, with the free blocks also
 * linked in a ring sorted by address. Front allocation scans the ring from the low end and back
 * allocation from the high end; both split what they find and end in the same helper, while
 * freeing merges with free neighbours at once. The heap object itself, at offset 0, precedes the
 * first block and a header-only terminator closes the chain, so neither end needs special
 * handling. A nonzero FreePrev word marks a block as free. Set-up must succeed before allocations
 * can.
 */
#include "ClassLibrary/Core/Kernel/Heap/TLBiHeap.h"

#include "ClassLibrary/Core/System/TLPanic.h"

namespace {
const char kTLBiHeapSource[] = "ClassLibrary/Core/Kernel/Source/TLBiHeap";
}  // namespace

namespace TLKR {

using detail::IsPowerOfTwo;
using detail::kObjectSpan;

TLBiHeap::TLBiHeap() { ResetList(); }

// The result of Initialize is not passed on, so a caller learns from IsSetUp whether the buffer
// was large enough.
TLBiHeap::TLBiHeap(void* buffer, tl_uint32 size, tl_uint32 alignment) : TLBiHeap() {
  if (!IsPowerOfTwo(alignment)) TLPanic(kTLBiHeapSource, __LINE__, "Alignment size must be 2^n");
  // A header is four 32-bit words, and user data starts one alignment unit after the header does,
  // so a smaller unit would let the two overlap.
  if (alignment < 16) alignment = 16;
  w_.Field(kAlignment) = alignment;
  Initialize(buffer, size, alignment);
}

void TLBiHeap::ResetList() {
  w_.Field(kHeadPrev) = kHead;
  w_.Field(kHeadNext) = kHead;
}

// The alignment must already be at least 16 here; the constructor and SetupAligned raise it first.
// A false return comes before any field is written, so the heap keeps its former state.
bool TLBiHeap::Initialize(void* buffer, tl_uint32 size, tl_uint32 alignment) {
  if (!IsPowerOfTwo(alignment)) TLPanic(kTLBiHeapSource, __LINE__, "Align size must be 2^n");
  if (size > detail::kMaxHeapBuffer) size = detail::kMaxHeapBuffer;
  const std::uintptr_t raw = reinterpret_cast<std::uintptr_t>(buffer);
  const std::uintptr_t firstAddress = detail::RoundUpAddress(raw, alignment);
  const tl_uint64 lead = firstAddress - raw;
  if (lead >= size) return false;
  const tl_uint32 remaining = static_cast<tl_uint32>(size - lead);
  tl_uint32 span = remaining & ~(alignment - 1);
  // The terminator header needs 16 bytes behind the span. An aligned buffer of 1024 bytes at
  // alignment 16 would be filled completely, so the span drops to 1008; 1000 bytes at alignment 64
  // give 960 and leave 40, which is enough.
  if (remaining - span < 16) span = span >= alignment ? span - alignment : 0;
  if (span == 0) return false;

  w_.SetBase(raw);
  const tl_uint32 first = w_.Offset(reinterpret_cast<void*>(firstAddress));
  const tl_uint32 term = first + span;
  w_.Field(kAlignment) = alignment;
  // These two words double as Prev and FreePrev of offset 0. Zero makes the heap object look like
  // a used block, so Free does not merge the first block into it.
  w_.Field(kSentinelPrev) = 0;
  w_.Field(kSentinelFree) = 0;
  w_.Field(kFirst) = first;
  w_.Field(kTerminator) = term;
  Prev(first) = 0;
  Next(first) = term;
  FreePrev(first) = kHead;
  FreeNext(first) = kHead;
  Prev(term) = first;
  Next(term) = 0;
  // Zero marks the terminator as used, which keeps a merge from swallowing it.
  FreePrev(term) = 0;
  FreeNext(term) = 0;
  w_.Field(kHeadPrev) = first;
  w_.Field(kHeadNext) = first;
  w_.Field(kLargest) = first;
  // Free bytes count whole spans, headers included: a span of 1008 at alignment 16 reports 1008
  // free, yet serves at most 992.
  w_.Field(kFreeBytes) = span;
  w_.Field(kBufferStart) = kObjectSpan;
  w_.Field(kBufferEnd) = kObjectSpan + size;
  return true;
}

bool TLBiHeap::Setup(void* buffer, tl_uint32 size) {
  if (IsSetUp()) TLPanic(kTLBiHeapSource, __LINE__, "Heap already initialized");
  return Initialize(buffer, size, 16);
}

bool TLBiHeap::SetupAligned(void* buffer, tl_uint32 size, tl_uint32 alignment) {
  if (IsSetUp()) TLPanic(kTLBiHeapSource, __LINE__, "Heap already initialized");
  if (!IsPowerOfTwo(alignment)) TLPanic(kTLBiHeapSource, __LINE__, "Alignment size must be 2^n");
  if (alignment < 16) alignment = 16;
  return Initialize(buffer, size, alignment);
}

bool TLBiHeap::Terminate() {
  // Clearing this word is what turns IsSetUp false and lets Setup run again. The buffer is neither
  // touched nor released.
  w_.Field(kFirst) = 0;
  w_.Field(kTerminator) = 0;
  w_.Field(kBufferStart) = 0;
  w_.Field(kBufferEnd) = 0;
  w_.Field(kLargest) = 0;
  w_.Field(kFreeBytes) = 0;
  ResetList();
  return true;
}

// Joins fresh to the block chain only. Its free words still hold old buffer contents until
// InsertFreeAfter or Finish sets them.
void TLBiHeap::LinkAfter(tl_uint32 b, tl_uint32 fresh) {
  const tl_uint32 next = Next(b);
  Prev(fresh) = b;
  Next(fresh) = next;
  Prev(next) = fresh;
  Next(b) = fresh;
}

// Inserts free block b after pos (the head or a free block) in the address-ordered list.
void TLBiHeap::InsertFreeAfter(tl_uint32 pos, tl_uint32 b) {
  const tl_uint32 after = FreeNext(pos);
  FreePrev(b) = pos;
  FreeNext(b) = after;
  FreePrev(after) = b;
  FreeNext(pos) = b;
}

void TLBiHeap::UnlinkFree(tl_uint32 b) {
  const tl_uint32 prev = FreePrev(b);
  const tl_uint32 next = FreeNext(b);
  FreeNext(prev) = next;
  FreePrev(next) = prev;
}

// The block's Next must be final by now, because the span taken off the free count is measured
// from it. The cached largest block is dropped since it may be the one just cut.
void* TLBiHeap::Finish(tl_uint32 b) {
  FreePrev(b) = 0;
  w_.Field(kFreeBytes) -= Next(b) - b;
  w_.Field(kLargest) = 0;
  return w_.Pointer(b + w_.Field(kAlignment));
}

void* TLBiHeap::AllocateAligned(tl_uint32 size, tl_uint32 alignment) {
  if (!IsPowerOfTwo(alignment) || !IsSetUp()) return nullptr;
  const tl_uint32 align = w_.Field(kAlignment);
  if (alignment < align) alignment = align;
  // 64-bit arithmetic keeps a size near the 32-bit limit from wrapping to a small one. At
  // alignment 16, 100 bytes become 112.
  const tl_uint64 r = (tl_uint64(size) + align - 1) & ~tl_uint64(align - 1);
  for (tl_uint32 b = FreeNext(kHead); b != kHead; b = FreeNext(b)) {
    const tl_uint32 u = Usable(b);
    const std::uintptr_t user = w_.Real(b + align);
    const tl_uint64 lead = detail::RoundUpAddress(user, alignment) - user;
    if (u < r || lead + r > u) continue;
    tl_uint32 block = b;
    tl_uint32 listPos;  // the free-list entry after which a tail goes
    if (lead == 0) {
      listPos = FreePrev(b);
      UnlinkFree(b);
    } else {
      // The skipped part stays free under the old header. With a unit of 16, a header at 0x1000
      // and a requested alignment of 64, user data moves from 0x1010 to 0x1040, so lead is 48 and
      // the new header sits at 0x1030.
      block = b + static_cast<tl_uint32>(lead);
      LinkAfter(b, block);
      listPos = b;
    }
    // Both sides are multiples of the heap alignment, so any surplus has room for a header, though
    // the tail may have no usable bytes.
    if (r < Usable(block)) {
      const tl_uint32 tail = block + align + static_cast<tl_uint32>(r);
      LinkAfter(block, tail);
      InsertFreeAfter(listPos, tail);
    }
    return Finish(block);
  }
  return nullptr;
}

void* TLBiHeap::BackAllocateAligned(tl_uint32 size, tl_uint32 alignment) {
  if (!IsPowerOfTwo(alignment) || !IsSetUp()) return nullptr;
  const tl_uint32 align = w_.Field(kAlignment);
  if (alignment < align) alignment = align;
  const tl_uint64 r = (tl_uint64(size) + align - 1) & ~tl_uint64(align - 1);
  for (tl_uint32 b = FreePrev(kHead); b != kHead; b = FreePrev(b)) {
    const tl_uint32 u = Usable(b);
    if (u < r) continue;
    // The gap is what remains above the data once its start is rounded down. With the block ending
    // at 0x2000, r 112 and alignment 256, 0x1F90 rounds down to 0x1F00 and the gap is 144.
    const tl_uint64 gap = (w_.Real(Next(b)) - r) & (alignment - 1);
    if (gap + r > u) continue;
    const tl_uint32 below = static_cast<tl_uint32>(u - gap - r);
    tl_uint32 block = b;
    tl_uint32 listPos;
    if (below == 0) {
      listPos = FreePrev(b);
      UnlinkFree(b);
    } else {
      block = b + below;
      LinkAfter(b, block);
      listPos = b;
    }
    // A gap of exactly one alignment unit would hold a header and no data, so the allocated block
    // keeps it as extra usable space.
    if (gap > align) {
      const tl_uint32 tail = block + align + static_cast<tl_uint32>(r);
      LinkAfter(block, tail);
      InsertFreeAfter(listPos, tail);
    }
    return Finish(block);
  }
  return nullptr;
}

bool TLBiHeap::InBuffer(const void* block) const {
  return IsSetUp() && w_.Contains(block, w_.Field(kBufferStart), w_.Field(kBufferEnd));
}

// A block link is the heap object (0) or an offset inside the buffer.
bool TLBiHeap::IsLinkValue(tl_uint32 off) const {
  return off == 0 || (off >= w_.Field(kBufferStart) && off + 16 <= w_.Field(kBufferEnd));
}

void TLBiHeap::Free(void* block) {
  if (!block) return;
  if (!InBuffer(block)) TLPanic(kTLBiHeapSource, __LINE__, "given memory block does not seem to belong here.");
  // The header must itself lie in the buffer before its links are read.
  if (w_.Offset(block) < w_.Field(kBufferStart) + w_.Field(kAlignment))
    TLPanic(kTLBiHeapSource, __LINE__, "Invalid memory block specified");
  const tl_uint32 b = HeaderOf(block);
  const tl_uint32 prev = Prev(b);
  const tl_uint32 next = Next(b);
  // For the first block prev is 0, and Next(0) reads the kFirst word, so the same test covers it.
  // The range test comes first because it guards that read.
  if (!IsLinkValue(prev) || Next(prev) != b) TLPanic(kTLBiHeapSource, __LINE__, "Invalid memory block specified");
  if (next == 0 || !IsLinkValue(next) || Prev(next) != b)
    TLPanic(kTLBiHeapSource, __LINE__, "Invalid memory block specified");
  if (IsFree(b)) TLPanic(kTLBiHeapSource, __LINE__, "Given Memory block is incorrect or freeed already.");
  w_.Field(kFreeBytes) += next - b;
  w_.Field(kLargest) = 0;

  // The lower neighbour grows in place and keeps its position in the ring, so only a free upper
  // neighbour has to be unlinked.
  if (IsFree(prev)) {
    tl_uint32 end = next;
    if (IsFree(next)) {
      UnlinkFree(next);
      end = Next(next);
    }
    Next(prev) = end;
    Prev(end) = prev;
    FreePrev(b) = 0;
    return;
  }
  // No free block lies between b and next, so b can take over next's two ring links without
  // disturbing the address order.
  if (IsFree(next)) {
    const tl_uint32 lower = FreePrev(next);
    const tl_uint32 higher = FreeNext(next);
    FreePrev(b) = lower;
    FreeNext(b) = higher;
    FreeNext(lower) = b;
    FreePrev(higher) = b;
    const tl_uint32 after = Next(next);
    Next(b) = after;
    Prev(after) = b;
    return;
  }
  const tl_uint32 term = w_.Field(kTerminator);
  tl_uint32 pos = FreePrev(kHead);  // append after the last free block when none follows
  // The first free block above b gives the insertion point just before it. This walk makes such a
  // free linear in the number of used blocks that follow.
  for (tl_uint32 c = next; c != term; c = Next(c)) {
    if (IsFree(c)) {
      pos = FreePrev(c);
      break;
    }
  }
  InsertFreeAfter(pos, b);
}

tl_uint32 TLBiHeap::GetLargestFreeBlock() {
  const tl_uint32 cached = w_.Field(kLargest);
  // The cache holds a block offset, with 0 meaning unknown; Finish and Free reset it.
  if (cached != 0) return Usable(cached);
  tl_uint32 best = 0;
  for (tl_uint32 b = FreeNext(kHead); b != kHead; b = FreeNext(b)) {
    if (best == 0 || Usable(b) > Usable(best)) best = b;
  }
  w_.Field(kLargest) = best;
  return best ? Usable(best) : 0;
}

tl_uint32 TLBiHeap::CountBlocksInUse() const {
  if (!IsSetUp()) return 0;
  tl_uint32 n = 0;
  for (tl_uint32 b = w_.Field(kFirst); b != w_.Field(kTerminator); b = Next(b)) {
    if (!IsFree(b)) ++n;
  }
  return n;
}

tl_uint32 TLBiHeap::GetBlockSize(void* block) const {
  // An address outside the blocks yields 0 instead of a panic, and FillBlock relies on that to
  // write nothing.
  if (!InBuffer(block) || w_.Offset(block) < w_.Field(kFirst) + w_.Field(kAlignment)) return 0;
  const tl_uint32 b = HeaderOf(block);
  if (b >= w_.Field(kTerminator)) return 0;
  return Usable(b);
}

bool TLBiHeap::IsValidBlock(void* block) const { return IsSetUp() && Chain().IsValidBlock(block); }

bool TLBiHeap::WalkBlocks(TLHeapBlockInfo* info) const { return info && IsSetUp() && Chain().Walk(info); }

// Returns null when the block's links agree with its neighbours, otherwise the address of the word
// or header where the first mismatch shows. Addresses outside the blocks are returned unchanged,
// and a free block is reported through its FreePrev word.
void* TLBiHeap::VerifyBlock(void* block) {
  if (!InBuffer(block) || w_.Offset(block) < w_.Field(kFirst) + w_.Field(kAlignment)) return block;
  const tl_uint32 b = HeaderOf(block);
  if (b >= w_.Field(kTerminator)) return block;
  if (IsFree(b)) return w_.WordAddress(b + 8);
  const tl_uint32 lo = w_.Field(kBufferStart);
  const tl_uint32 hi = w_.Field(kBufferEnd);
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

void TLBiHeap::FillBlock(void* block, const void* pattern, tl_uint32 patternSize) {
  if (!pattern || patternSize == 0) return;
  const tl_uint32 usable = GetBlockSize(block);
  unsigned char* out = static_cast<unsigned char*>(block);
  const unsigned char* in = static_cast<const unsigned char*>(pattern);
  // Fills the usable size, not the requested one, so the rounding bytes are overwritten too.
  for (tl_uint32 i = 0; i < usable; ++i) out[i] = in[i % patternSize];
}

bool TLBiHeap::CheckStructure() const {
  if (!IsSetUp()) return FreeNext(kHead) == kHead && FreePrev(kHead) == kHead;
  const tl_uint32 first = w_.Field(kFirst);
  const tl_uint32 term = w_.Field(kTerminator);
  const tl_uint32 align = w_.Field(kAlignment);
  if (Prev(first) != 0 || IsFree(term)) return false;
  tl_uint64 freeSpans = 0;
  tl_uint32 expected = FreeNext(kHead);  // free blocks must appear in list order
  for (tl_uint32 b = first; b != term; b = Next(b)) {
    const tl_uint32 n = Next(b);
    // Requiring each link to move upward and stay within the terminator guarantees that the walk
    // ends even on a damaged chain.
    if (n <= b || n > term || n - b < align || Prev(n) != b) return false;
    if ((w_.Real(b) & (align - 1)) != 0) return false;
    if (IsFree(b)) {
      if (b != expected) return false;
      if (FreeNext(b) != kHead && FreePrev(FreeNext(b)) != b) return false;
      expected = FreeNext(b);
      freeSpans += n - b;
    }
  }
  // Reaching the head again proves the ring holds no entry beyond those met in the chain.
  return expected == kHead && freeSpans == w_.Field(kFreeBytes) &&
         (FreeNext(kHead) == kHead) == (FreePrev(kHead) == kHead);
}

}  // namespace TLKR
