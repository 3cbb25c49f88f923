/*
 * Refills the size-class free lists and takes them down, behind the inline paths that serve a
 * request from a filled list. An empty list gets a heap chunk cut into equal blocks, and frees
 * search the address-sorted chunk table to tell pooled blocks from heap blocks. live_ counts
 * pooled blocks alone and decides whether Destroy may return the chunks.
 */
#include "ApplicationLibrary/ViviDizorera/HGEntityPool.h"

#include <cstdint>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace TLHG {

namespace {
// Pointers into separate allocations have no guaranteed order in C++, so they are compared as
// integers.
std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
}  // namespace

void* HGEntityPool::AllocateSlow(tl_size size, tl_size alignment) {
  if (alignment < kClassStep) alignment = kClassStep;
  if (size > kLargestPooled || alignment > kClassStep) return TLAllocate(size, alignment, heap_);
  // A 40-byte request gives (40 - 1) / 16 = 2, the class of 48-byte blocks; size 0 shares class 0.
  const tl_uint32 sizeClass = size == 0 ? 0 : static_cast<tl_uint32>((size - 1) / kClassStep);
  // A heap too full for a chunk may still hold the one block.
  if (!free_[sizeClass] && !AddChunk(sizeClass)) return TLAllocate(size, alignment, heap_);
  FreeBlock* block = free_[sizeClass];
  free_[sizeClass] = block->next;
  ++live_;
  return block;
}

void HGEntityPool::FreeToHeap(void* block) {
  if (block) TLDeallocateToHeap(block, heap_);
}

const HGEntityPool::Chunk* HGEntityPool::FindChunk(const void* block) const {
  // The last chunk that starts at or below the block.
  tl_uint32 low = 0, high = chunkCount_;
  // Ends with low as the number of chunks starting at or below the block, so only entry low - 1
  // can hold it.
  while (low < high) {
    const tl_uint32 middle = (low + high) / 2;
    if (Address(chunks_[middle].start) <= Address(block)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == 0) return nullptr;
  const Chunk* chunk = &chunks_[low - 1];
  return Address(block) < Address(chunk->end) ? chunk : nullptr;
}

tl_uint32 HGEntityPool::CountFreeBlocks(tl_uint32 sizeClass) const {
  if (sizeClass >= kClassCount) return 0;
  tl_uint32 count = 0;
  for (const FreeBlock* block = free_[sizeClass]; block; block = block->next) ++count;
  return count;
}

bool HGEntityPool::AddChunk(tl_uint32 sizeClass) {
  if (!heap_) return false;
  if (chunkCount_ == chunkCapacity_) {
    const tl_uint32 capacity = chunkCapacity_ ? chunkCapacity_ * 2 : 8;
    Chunk* grown = static_cast<Chunk*>(TLAllocate(sizeof(Chunk) * capacity, alignof(Chunk), heap_));
    if (!grown) return false;
    if (chunkCount_) std::memcpy(grown, chunks_, sizeof(Chunk) * chunkCount_);
    TLDeallocateToHeap(chunks_, heap_);
    chunks_ = grown;
    // The old table is gone and a pointer into it would dangle; kNoChunk makes the next Free
    // search again.
    lastFreed_ = &kNoChunk;
    chunkCapacity_ = capacity;
  }
  const tl_uint32 blockSize = (sizeClass + 1) * kClassStep;
  // Class 2 has 48-byte blocks: 4096 / 48 = 85 of them, so its chunk takes 4080 bytes.
  const tl_uint32 blocks = kChunkBytes / blockSize;
  tl_uint8* start = static_cast<tl_uint8*>(TLAllocate(static_cast<tl_size>(blocks) * blockSize, kClassStep, heap_));
  if (!start) return false;
  tl_uint32 at = chunkCount_;
  while (at > 0 && Address(chunks_[at - 1].start) > Address(start)) --at;
  std::memmove(&chunks_[at + 1], &chunks_[at], sizeof(Chunk) * (chunkCount_ - at));
  lastFreed_ = &kNoChunk;  // the entries moved
  chunks_[at] = Chunk{start, start + static_cast<tl_size>(blocks) * blockSize, sizeClass};
  ++chunkCount_;
  // Threaded from the top down, so that the chunk is handed out from its start.
  for (tl_uint32 i = blocks; i > 0; --i) {
    FreeBlock* block = reinterpret_cast<FreeBlock*>(start + static_cast<tl_size>(i - 1) * blockSize);
    block->next = free_[sizeClass];
    free_[sizeClass] = block;
  }
  return true;
}

void HGEntityPool::Destroy() {
  // Blocks still in use lie inside the chunks. After a full release the fields are reset, so a
  // second call finds nothing to free.
  if (live_ != 0) return;
  for (tl_uint32 i = 0; i < chunkCount_; ++i) TLDeallocateToHeap(chunks_[i].start, heap_);
  if (chunks_) TLDeallocateToHeap(chunks_, heap_);
  chunks_ = nullptr;
  lastFreed_ = &kNoChunk;
  chunkCount_ = 0;
  chunkCapacity_ = 0;
  for (tl_uint32 i = 0; i < kClassCount; ++i) {
    free_[i] = nullptr;
  }
}

}  // namespace TLHG
