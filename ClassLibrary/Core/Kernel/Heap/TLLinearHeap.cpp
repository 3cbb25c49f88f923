/*
 * Serves memory from both ends of one caller-supplied buffer. The free space is the gap between
 * top_ and bottom_: front allocations raise top_ and are undone in bulk by moving it back down,
 * while back allocations lower bottom_ and leave a header there. The links of those headers form a
 * chain from bottom_ up to end_, which freeing, sizing, walking and verifying all read. The code
 * relies on top_ <= bottom_ <= end_ throughout.
 */
#include "ClassLibrary/Core/Kernel/Heap/TLLinearHeap.h"

#include "ClassLibrary/Core/Kernel/Heap/TLHeapWords.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace {
const char kTLLinearHeapSource[] = "ClassLibrary/Core/Kernel/Source/TLLinearHeap";
}  // namespace

namespace TLKR {

void TLLinearHeap::Attach(void* buffer, tl_uint32 size) {
  if (size == 0 || !buffer) return;
  start_ = static_cast<unsigned char*>(buffer);
  end_ = size;
  top_ = 0;
  bottom_ = size;
}

void TLLinearHeap::Clear() {
  start_ = nullptr;
  end_ = top_ = bottom_ = 0;
}

void* TLLinearHeap::Allocate(tl_uint32 size) {
  // Comparing with the gap instead of adding to top_ keeps a huge size from wrapping. A size of 0
  // returns the current top without moving it.
  if (!IsAttached() || size > bottom_ - top_) return nullptr;
  void* p = start_ + top_;
  top_ += size;
  return p;
}

void* TLLinearHeap::AllocateAligned(tl_uint32 size, tl_uint32 alignment) {
  if (!detail::IsPowerOfTwo(alignment) || !IsAttached()) return nullptr;
  const std::uintptr_t top = reinterpret_cast<std::uintptr_t>(start_ + top_);
  // Padding is worked out on the real address, as the buffer may start anywhere, and in 64 bits so
  // that pad + size cannot wrap. With the top at address 0x1004, alignment 16 and size 20, pad is
  // 12 and top_ advances by 32.
  const tl_uint64 pad = detail::RoundUpAddress(top, alignment) - top;
  if (pad + size > bottom_ - top_) return nullptr;
  void* p = start_ + top_ + pad;
  top_ += static_cast<tl_uint32>(pad + size);
  return p;
}

void* TLLinearHeap::BackAllocateAligned(tl_uint32 size, tl_uint32 alignment) {
  if (!detail::IsPowerOfTwo(alignment) || !IsAttached()) return nullptr;
  // The header's two 32-bit words sit right before the block, so the block needs at least their
  // alignment.
  if (alignment < 4) alignment = 4;
  const std::uintptr_t bottom = reinterpret_cast<std::uintptr_t>(start_ + bottom_);
  const std::uintptr_t low = reinterpret_cast<std::uintptr_t>(start_ + top_);
  // Keeps bottom - size from dropping below low + 8; rounding down can still do so, hence the
  // second test.
  if (bottom - low < tl_uint64(size) + 8) return nullptr;
  // With the buffer at 0x1000, bottom_ 256, size 20 and alignment 16, 0x10EC rounds down to
  // 0x10E0, and the header goes to offset 216 with link 256.
  const std::uintptr_t user = (bottom - size) & ~static_cast<std::uintptr_t>(alignment - 1);
  if (user < low + 8) return nullptr;  // the header would not lie above the top
  const tl_uint32 header = static_cast<tl_uint32>(user - 8 - reinterpret_cast<std::uintptr_t>(start_));
  Link(header) = bottom_;
  Flag(header) = 1;
  bottom_ = header;
  return start_ + header + 8;
}

void TLLinearHeap::BackFree(void* block) {
  if (!block) return;
  CheckOwnership(block);
  // Only the back region holds headers: a front pointer has none to clear.
  if (OffsetOf(block) < bottom_ + 8)
    TLPanic(kTLLinearHeapSource, __LINE__, "given memory block does not seem to belong here.");
  const tl_uint32 header = OffsetOf(block) - 8;
  // Other blocks lie below this one, so bottom_ cannot move yet; the cleared flag lets a later
  // free of the lowest block skip it.
  if (header != bottom_) {
    Flag(header) = 0;
    return;
  }
  // Climbs over blocks freed earlier. With headers at 160 and 200 and end_ 256, freeing the upper
  // block first only clears its flag; freeing the lower one then moves bottom_ from 160 to 256.
  tl_uint32 b = Link(header);
  while (b != end_ && Flag(b) == 0) b = Link(b);
  bottom_ = b;
}

tl_uint32 TLLinearHeap::GetBackBlockSize(void* block) const {
  if (!Contains(block) || OffsetOf(block) < bottom_ + 8) return 0;
  const tl_uint32 header = OffsetOf(block) - 8;
  // Includes the slack left by alignment, so the result can exceed the requested size.
  return Link(header) - header - 8;
}

void TLLinearHeap::FreeUntil(void* mark) {
  const unsigned char* m = static_cast<const unsigned char*>(mark);
  if (!IsAttached() && !m) return;  // a heap without capacity: its only mark is null
  if (!IsAttached() || m < start_ || m > start_ + end_)
    TLPanic(kTLLinearHeapSource, __LINE__, "TLLinearHeap::FreeUntil() got mark that doesn't belong to its heap.");
  // The top only ever moves down here; a mark above it changes nothing.
  if (OffsetOf(m) < top_) top_ = OffsetOf(m);
}

bool TLLinearHeap::Contains(const void* block) const {
  const unsigned char* p = static_cast<const unsigned char*>(block);
  return IsAttached() && p >= start_ && p < start_ + end_;
}

void TLLinearHeap::CheckOwnership(const void* block) const {
  if (!Contains(block)) TLPanic(kTLLinearHeapSource, __LINE__, "given memory block does not seem to belong here.");
}

bool TLLinearHeap::WalkBlocks(TLHeapBlockInfo* info) const {
  if (!info || !IsAttached()) return false;
  // The cursor carries the walk's state: null yields the front region as one block, start_ yields
  // the gap, and later values are the header to report next.
  unsigned char* cursor = static_cast<unsigned char*>(info->cursor);
  if (!cursor) {
    *info = TLHeapBlockInfo{start_, start_, start_, top_, 0};
    return true;
  }
  if (cursor == start_) {
    *info = TLHeapBlockInfo{start_ + bottom_, start_ + top_, start_ + top_, bottom_ - top_, 1};
    return true;
  }
  const tl_uint32 header = OffsetOf(cursor);
  if (header >= end_) return false;
  const tl_uint32 link = Link(header);
  *info = TLHeapBlockInfo{start_ + link, start_ + header, start_ + header + 8, link - header, Flag(header) == 0 ? 1u : 0u};
  return true;
}

void* TLLinearHeap::VerifyBlock(void* block) {
  if (!Contains(block) || OffsetOf(block) <= top_) return nullptr;
  if (OffsetOf(block) < bottom_ + 8) return block;  // no back block there
  const tl_uint32 header = OffsetOf(block) - 8;
  // A freed block that is still in the chain is reported here too, at its flag word.
  if (Flag(header) != 1) return &Flag(header);
  const tl_uint32 link = Link(header);
  if (link < bottom_ || link > end_) return start_ + header;
  if (link != end_) {
    // The neighbour's header must fit in the buffer before its words are read.
    if (link + 8 > end_) return start_ + header;
    if (Flag(link) > 1) return &Flag(link);
    if (Link(link) < bottom_ || Link(link) > end_) return start_ + link;
  }
  return nullptr;
}

void TLLinearHeap::FillBlock(void* block, const void* pattern, tl_uint32 patternSize) {
  if (!pattern || patternSize == 0 || !Contains(block) || OffsetOf(block) <= top_) return;
  if (OffsetOf(block) < bottom_ + 8) return;
  const tl_uint32 header = OffsetOf(block) - 8;
  const tl_uint32 bytes = Link(header) - OffsetOf(block);
  unsigned char* out = static_cast<unsigned char*>(block);
  const unsigned char* in = static_cast<const unsigned char*>(pattern);
  for (tl_uint32 i = 0; i < bytes; ++i) out[i] = in[i % patternSize];
}

}  // namespace TLKR
