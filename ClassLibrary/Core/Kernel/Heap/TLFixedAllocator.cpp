/*
 * Serves equal blocks from chunks whose bookkeeping sits in a trailer behind the blocks. Allocate
 * draws on the shared chunk current_, AllocateOwned on a chunk reserved for one caller, and both
 * fall back to FirstUnowned and then NewChunk. Free looks for the chunk in lastFreed_ first and
 * then in the address tree. Chunks move between freeChunks_ and fullChunks_ as their last free
 * block goes or their first one returns, and Release takes one out of every structure before the
 * parent gets it back.
 */
#include "ClassLibrary/Core/Kernel/Heap/TLFixedAllocator.h"

#include <cstring>
#include <utility>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLIntrusiveRbTree.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace {
const char kTLFixedAllocatorSource[] = "ClassLibrary/Core/Kernel/Source/TLFixedAllocator";
}  // namespace

namespace TLKR {

namespace {

typedef TLIntrusiveRbTree<TLFixedAllocator::TreeTraits> ChunkTree;

// Copied bytewise because an alignment of 1 or 2 can leave a block's link word misaligned.
inline tl_uint32 LoadLink(const tl_uint8* block) {
  tl_uint32 v;
  std::memcpy(&v, block, 4);
  return v;
}
inline void StoreLink(tl_uint8* block, tl_uint32 v) { std::memcpy(block, &v, 4); }

}  // namespace

TLFixedAllocator::TLFixedAllocator(TLAllocator* parent, tl_uint32 blockSize, tl_uint32 chunkBytes, tl_uint32 alignment)
    : parent_(parent) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) {
    TLPanic(kTLFixedAllocatorSource, __LINE__, "align must be 2^n.(align = %d)", static_cast<int>(alignment));
  }
  if (blockSize < 4) blockSize = 4;
  blockSize = (blockSize + alignment - 1) & ~(alignment - 1);
  // At least two blocks per chunk: NewChunk gives block 0 away and still files the chunk under
  // freeChunks_, where each chunk must have a free block.
  if (chunkBytes < 2 * blockSize) {
    TLPanic(kTLFixedAllocatorSource, __LINE__, "chunk size is too small. ( chunk %d block %d)",
            static_cast<int>(chunkBytes), static_cast<int>(blockSize));
  }
  blockSize_ = blockSize;
  alignment_ = alignment;
  blocksPerChunk_ = chunkBytes / blockSize;
  // Example with blockSize 12 and chunkBytes 64: 5 blocks take 60 bytes and the trailer starts at
  // 64. The trailer comes on top, so the parent is asked for more than chunkBytes here.
  trailerOffset_ = (blocksPerChunk_ * blockSize + 7) & ~tl_uint32(7);
  chunkAllocationSize_ = trailerOffset_ + static_cast<tl_uint32>(sizeof(ChunkTrailer));
  freeChunks_.next = freeChunks_.prev = &freeChunks_;
  fullChunks_.next = fullChunks_.prev = &fullChunks_;
}

void TLFixedAllocator::Append(ListNode& head, ChunkTrailer* t) {
  t->link.next = &head;
  t->link.prev = head.prev;
  head.prev->next = &t->link;
  head.prev = &t->link;
}

void TLFixedAllocator::Unlink(ChunkTrailer* t) {
  t->link.prev->next = t->link.next;
  t->link.next->prev = t->link.prev;
}

// True for any address from the chunk's start up to its trailer, not just for block starts.
bool TLFixedAllocator::Holds(ChunkTrailer* t, const void* block) const {
  const tl_uint8* b = static_cast<const tl_uint8*>(block);
  return b >= ChunkStart(t) && b < reinterpret_cast<const tl_uint8*>(t);
}

// Block 0 counts as taken already, so the caller must return ChunkStart of the result and not call
// TakeBlock for that request.
TLFixedAllocator::ChunkTrailer* TLFixedAllocator::NewChunk() {
  if (parent_ == nullptr) return nullptr;
  // At least 8, because the trailer holds pointers and 64-bit fields.
  tl_uint8* chunk = static_cast<tl_uint8*>(parent_->AllocateAligned(chunkAllocationSize_, alignment_ < 8 ? 8 : alignment_));
  if (chunk == nullptr) return nullptr;
  ChunkTrailer* t = reinterpret_cast<ChunkTrailer*>(chunk + trailerOffset_);
  t->parentAndColour = 0;
  Append(freeChunks_, t);
  ++chunkCount_;
  freeBlocks_ += blocksPerChunk_ - 1;
  t->freeCount = blocksPerChunk_ - 1;
  // Blocks 1 to n - 1 are chained in address order; block 0 goes to the caller.
  t->firstFree = trailerOffset_ - blockSize_;
  // With 5 blocks of 12 and the trailer at 64, firstFree is 52 (block 1 at 12) and the links run
  // 40, 28, 16, 0.
  for (tl_uint32 i = 1; i < blocksPerChunk_; ++i) {
    tl_uint8* block = chunk + i * blockSize_;
    StoreLink(block, i + 1 < blocksPerChunk_ ? trailerOffset_ - (i + 1) * blockSize_ : 0);
  }
  TreeTraits traits;
  ChunkTree(traits, treeRoot_).Insert(t);
  return t;
}

TLFixedAllocator::ChunkTrailer* TLFixedAllocator::FirstUnowned() const {
  for (const ListNode* n = freeChunks_.next; n != &freeChunks_; n = n->next) {
    // The link is the trailer's first member, so a node's address is also its trailer's address.
    ChunkTrailer* t = reinterpret_cast<ChunkTrailer*>(const_cast<ListNode*>(n));
    if (!Owned(t) && t != current_) return t;
  }
  return nullptr;
}

// Needs a chunk with a free block. Dropping current_ when it fills up keeps the rule that a
// non-null current_ can serve a request.
tl_uint8* TLFixedAllocator::TakeBlock(ChunkTrailer* t) {
  tl_uint8* block = reinterpret_cast<tl_uint8*>(t) - t->firstFree;
  t->firstFree = LoadLink(block);
  --freeBlocks_;
  if (--t->freeCount == 0) {
    Unlink(t);
    Append(fullChunks_, t);
    if (current_ == t) current_ = nullptr;
  }
  return block;
}

void* TLFixedAllocator::Allocate() {
  if (current_ == nullptr) {
    current_ = FirstUnowned();
    if (current_ == nullptr) {
      ChunkTrailer* t = NewChunk();
      if (t == nullptr) return nullptr;
      current_ = t;
      return ChunkStart(t);
    }
  }
  return TakeBlock(current_);
}

// An owned chunk is never current_: FirstUnowned skips current_, and a new chunk is owned before
// anyone else sees it. If no chunk can be had, mine stays null.
void* TLFixedAllocator::AllocateOwned(ChunkTrailer*& mine) {
  if (mine == nullptr) {
    ChunkTrailer* t = FirstUnowned();
    if (t == nullptr) {
      t = NewChunk();
      if (t == nullptr) return nullptr;
      SetOwned(t, true);
      mine = t;
      return ChunkStart(t);
    }
    SetOwned(t, true);
    mine = t;
  }
  ChunkTrailer* t = mine;
  tl_uint8* block = TakeBlock(t);
  // TakeBlock has already moved the chunk to fullChunks_. Unowned again, it is open to everyone
  // once a block is freed into it.
  if (t->freeCount == 0) {
    SetOwned(t, false);
    mine = nullptr;
  }
  return block;
}

void TLFixedAllocator::Disown(ChunkTrailer* chunk) {
  if (chunk == nullptr) return;
  SetOwned(chunk, false);
  // Free does not release owned chunks, so one that emptied meanwhile is handled here. The total
  // includes this chunk's own blocks: with 5 per chunk, 10 free blocks mean 5 elsewhere.
  if (chunk->freeCount == blocksPerChunk_ && freeBlocks_ >= 2 * blocksPerChunk_) Release(chunk);
}

// Expects freeBlocks_ to count all of the chunk's blocks as free. Both cursors are cleared and the
// links removed first, since the trailer lies inside the memory being returned.
void TLFixedAllocator::Release(ChunkTrailer* t) {
  if (current_ == t) current_ = nullptr;
  if (lastFreed_ == t) lastFreed_ = nullptr;
  --chunkCount_;
  freeBlocks_ -= blocksPerChunk_;
  Unlink(t);
  TreeTraits traits;
  ChunkTree(traits, treeRoot_).Erase(t);
  parent_->Free(ChunkStart(t));
}

bool TLFixedAllocator::FindChunk(const void* block, const void** start, const void** end) const {
  ChunkTrailer* t = lastFreed_;
  if (t == nullptr || !Holds(t, block)) {
    TreeTraits traits;
    ChunkTrailer* root = treeRoot_;
    // The first trailer at or above the address is the only candidate; Holds then rejects
    // addresses in gaps between chunks.
    t = ChunkTree(traits, root).LowerBound(reinterpret_cast<tl_uint64>(block));
    if (t == nullptr || !Holds(t, block)) return false;
  }
  *start = ChunkStart(t);
  *end = t;
  return true;
}

void TLFixedAllocator::Free(void* block) {
  if (block == nullptr) return;
  ChunkTrailer* t = lastFreed_;
  if (t == nullptr || !Holds(t, block)) {
    TreeTraits traits;
    t = ChunkTree(traits, treeRoot_).LowerBound(reinterpret_cast<tl_uint64>(block));
    if (t == nullptr || !Holds(t, block))
      TLPanic(kTLFixedAllocatorSource, __LINE__, "failed to find chunk to deallocate.");
  }
  lastFreed_ = t;
  ++freeBlocks_;
  // The first block to return makes a full chunk available again.
  if (t->freeCount == 0) {
    Unlink(t);
    Append(freeChunks_, t);
  }
  // freeCount does not include this block yet, but freeBlocks_ does. The chunk leaves only if a
  // chunk's worth of free blocks remains, so alternating Allocate and Free at a boundary does not
  // go to the parent each time.
  if (t->freeCount + 1 == blocksPerChunk_ && freeBlocks_ >= 2 * blocksPerChunk_ && !Owned(t)) {
    Release(t);
    return;
  }
  ++t->freeCount;
  tl_uint8* b = static_cast<tl_uint8*>(block);
  StoreLink(b, t->firstFree);
  t->firstFree = static_cast<tl_uint32>(reinterpret_cast<tl_uint8*>(t) - b);
}

// Drops even the reserve that Free keeps, except for owned chunks.
void TLFixedAllocator::ReleaseFreeChunks() {
  ListNode* n = freeChunks_.next;
  while (n != &freeChunks_) {
    ChunkTrailer* t = reinterpret_cast<ChunkTrailer*>(n);
    // Advance first, because Release gives away the memory holding the node.
    n = n->next;
    if (t->freeCount == blocksPerChunk_ && !Owned(t)) Release(t);
  }
}

// Returns every chunk, whether or not blocks are in use or the chunk is owned, so outstanding
// blocks and owners' handles become invalid. The pool can then be used afresh.
void TLFixedAllocator::Destroy() {
  for (ListNode* head : {&freeChunks_, &fullChunks_}) {
    ListNode* n = head->next;
    while (n != head) {
      ListNode* next = n->next;
      parent_->Free(ChunkStart(reinterpret_cast<ChunkTrailer*>(n)));
      n = next;
    }
    head->next = head->prev = head;
  }
  current_ = lastFreed_ = nullptr;
  treeRoot_ = nullptr;
  freeBlocks_ = chunkCount_ = 0;
}

// After the members were exchanged, head holds the other object's links: point its
// neighbours back at it (or at itself when the list is empty).
void TLFixedAllocator::FixHead(ListNode& head, ListNode& otherHead) {
  // An empty head pointed at itself before the exchange, so it now holds the other head's address.
  if (head.next == &otherHead) {
    head.next = head.prev = &head;
  } else {
    head.next->prev = &head;
    head.prev->next = &head;
  }
}

// Chunks change pools with their blocks: blocks and owned handles must afterwards be passed to the
// other object.
void TLFixedAllocator::Swap(TLFixedAllocator& other) {
  if (&other == this) return;
  std::swap(current_, other.current_);
  std::swap(lastFreed_, other.lastFreed_);
  std::swap(blockSize_, other.blockSize_);
  std::swap(chunkAllocationSize_, other.chunkAllocationSize_);
  std::swap(alignment_, other.alignment_);
  std::swap(blocksPerChunk_, other.blocksPerChunk_);
  std::swap(freeBlocks_, other.freeBlocks_);
  std::swap(chunkCount_, other.chunkCount_);
  std::swap(parent_, other.parent_);
  std::swap(freeChunks_, other.freeChunks_);
  std::swap(fullChunks_, other.fullChunks_);
  std::swap(treeRoot_, other.treeRoot_);
  std::swap(trailerOffset_, other.trailerOffset_);
  // The list heads live inside the objects and the end chunks point at them, so all four need
  // repair; the tree has no such pointer.
  FixHead(freeChunks_, other.freeChunks_);
  FixHead(fullChunks_, other.fullChunks_);
  FixHead(other.freeChunks_, freeChunks_);
  FixHead(other.fullChunks_, fullChunks_);
}

}  // namespace TLKR
