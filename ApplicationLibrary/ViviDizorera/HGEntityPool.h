// The memory of a system's entities. Entities are made and destroyed by the thousand a
// frame on the graphics thread alone, so their memory comes from size classes of 16 to
// 256 bytes (in steps of 16, alignment 16) kept in chunks of about 4 KiB taken from the
// system's heap; a dying entity's block goes back to its class, not to the heap, and the
// next entity of that class takes it without the heap's lock. Larger entities, stricter
// alignments and blocks the pool did not hand out go to and come from the heap itself.
// When the heap has no room for a new chunk, a single block is asked of it instead.
//
// The pool keeps its chunks (the most the entities ever held at once) until it is
// destroyed; the heap then gets every chunk back, unless blocks are still handed out, in
// which case the chunks stay with the entities that live on (as their memory would
// without the pool). Like the entities, the pool has no lock: one thread at a time.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace TLHG {

class HGEntityPool {
 public:
  static constexpr tl_uint32 kClassStep = 16;
  static constexpr tl_uint32 kClassCount = 16;
  static constexpr tl_uint32 kLargestPooled = kClassStep * kClassCount;
  static constexpr tl_uint32 kChunkBytes = 4096;

  explicit HGEntityPool(TLKR::TLAllocator* heap) : heap_(heap) {}
  ~HGEntityPool() { Destroy(); }
  HGEntityPool(const HGEntityPool&) = delete;
  HGEntityPool& operator=(const HGEntityPool&) = delete;

  // A block of size bytes at the alignment; null when the heap gives no memory.
  void* Allocate(tl_size size, tl_size alignment) {
    if (size - 1 < kLargestPooled && alignment <= kClassStep) {
      const tl_uint32 sizeClass = static_cast<tl_uint32>((size - 1) / kClassStep);
      if (FreeBlock* block = free_[sizeClass]) {
        free_[sizeClass] = block->next;
        ++live_;
        return block;
      }
    }
    return AllocateSlow(size, alignment);
  }
  // A block from Allocate (to its class) or from the heap (to the heap); null does nothing.
  void Free(void* block) {
    // Blocks die near the block that died before them: the chunk of the last free is
    // looked at first.
    const Chunk* chunk = lastFreed_;
    if (!chunk->Holds(block)) {
      chunk = FindChunk(block);
      if (!chunk) {
        FreeToHeap(block);
        return;
      }
      lastFreed_ = chunk;
    }
    // (The class is read once: the store into the block could, as far as the compiler
    // knows, change the chunk record.)
    const tl_uint32 sizeClass = chunk->sizeClass;
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->next = free_[sizeClass];
    free_[sizeClass] = freed;
    --live_;
  }
  // Gives the chunks back to the heap when no block is handed out (see above).
  void Destroy();

  TLKR::TLAllocator* GetHeap() const { return heap_; }
  // Pooled blocks handed out and not freed.
  tl_uint32 CountLiveBlocks() const { return live_; }
  tl_uint32 CountChunks() const { return chunkCount_; }
  // Free blocks waiting in a class (0 to kClassCount - 1); walks the class's list.
  tl_uint32 CountFreeBlocks(tl_uint32 sizeClass) const;

 private:
  struct Chunk {
    tl_uint8* start;
    tl_uint8* end;
    tl_uint32 sizeClass;
    bool Holds(const void* block) const {
      const tl_size at = reinterpret_cast<tl_size>(block) - reinterpret_cast<tl_size>(start);
      return at < static_cast<tl_size>(end - start);
    }
  };
  struct FreeBlock {
    FreeBlock* next;
  };

  void* AllocateSlow(tl_size size, tl_size alignment);
  void FreeToHeap(void* block);
  bool AddChunk(tl_uint32 sizeClass);
  // The chunk that holds the block, or null.
  const Chunk* FindChunk(const void* block) const;

  TLKR::TLAllocator* heap_;
  FreeBlock* free_[kClassCount] = {};
  // Sorted by start; each chunk serves one class.
  Chunk* chunks_ = nullptr;
  tl_uint32 chunkCount_ = 0;
  tl_uint32 chunkCapacity_ = 0;
  tl_uint32 live_ = 0;
  // A chunk that holds no block: the last freed chunk before there is one.
  static constexpr Chunk kNoChunk{nullptr, nullptr, 0};
  // The chunk the last pooled free went to (an entry of chunks_), or kNoChunk.
  const Chunk* lastFreed_ = &kNoChunk;
};

}  // namespace TLHG
