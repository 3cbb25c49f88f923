// Pools of one block size in aligned chunks taken from a parent allocator. A chunk
// is divided into sub-chunks of the chunk alignment; the first word of every
// sub-chunk points at the chunk, so a block's chunk is found by masking its address.
// Free blocks are chained through their first word as 32-bit offsets from the chunk.
// A chunk goes back to the parent as soon as all its blocks are free. Not thread-safe.
#pragma once

#include <cstdint>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"

namespace TLKR {

class TLFastFixedAllocator {
 public:
  TLFastFixedAllocator(TLAllocator* parent, tl_uint32 blockSize, tl_uint32 chunkSize, tl_uint32 blockAlignment,
                       tl_uint32 chunkAlignment);
  ~TLFastFixedAllocator() { ReleaseAll(); }
  TLFastFixedAllocator(const TLFastFixedAllocator&) = delete;
  TLFastFixedAllocator& operator=(const TLFastFixedAllocator&) = delete;

  void* Allocate();
  void Free(void* block);
  void ReleaseAll();

  tl_uint32 GetBlocksPerChunk() const { return blocksPerChunk_; }
  tl_uint32 GetChunkAllocationSize() const { return chunkAllocationSize_; }
  tl_uint32 GetSubChunkSize() const { return subChunkSize_; }
  tl_uint32 GetStride() const { return stride_; }
  tl_uint32 GetBlockAlignment() const { return blockAlignment_; }
  tl_uint32 GetChunkCount() const { return chunkCount_; }
  tl_uint32 GetFreeBlocks() const { return freeBlocks_; }

 private:
  // Chunk header: the chunk's address at 0, the next chunk of its list at 8, the
  // first free block (offset) at 16, the free count at 20, the previous chunk at 24.
  struct ChunkHeader {
    unsigned char* self;
    ChunkHeader* next;
    tl_uint32 firstFree;
    tl_uint32 freeCount;
    ChunkHeader* prev;
  };
  static_assert(sizeof(ChunkHeader) == 32, "a 32-byte chunk header");

  ChunkHeader* NewChunk();
  void* Pop(ChunkHeader* chunk);
  static void Unlink(ChunkHeader* chunk);
  static void InsertAfter(ChunkHeader* position, ChunkHeader* chunk);
  static bool Empty(const ChunkHeader& head) { return head.next == &head; }

  ChunkHeader* current_ = nullptr;
  tl_uint32 freeBlocks_ = 0;
  tl_uint32 chunkHeaderSize_;
  tl_uint32 subChunkHeaderSize_;
  tl_uint32 stride_;
  tl_uint32 blockAlignment_;
  tl_uint32 chunkAllocationSize_;
  tl_uint32 chunkCount_ = 0;
  std::uintptr_t subChunkMask_;
  tl_uint32 subChunkSize_;
  tl_uint32 blocksPerChunk_;
  TLAllocator* parent_;
  // Circular lists of chunks, each with a head shaped like a chunk header.
  ChunkHeader withFree_;
  ChunkHeader full_;
};

}  // namespace TLKR
