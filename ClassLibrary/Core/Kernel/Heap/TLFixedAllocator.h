// A pool of blocks of one size, served from chunks that it requests from a parent
// allocator. A chunk is released to the parent when it becomes entirely free while
// at least one more chunk's worth of free blocks remains elsewhere.
//
// A chunk holds blocks-per-chunk blocks from its start, then a trailer that links it
// into one of two lists (chunks with free blocks, full chunks) and into a red-black
// tree of chunks ordered by trailer address, used to find the chunk of a freed block.
// Chunks come from any parent and may lie anywhere in memory, so the trailer links
// are pointers. A free block's first word is a 32-bit link within its chunk (the
// distance from the trailer down to the next free block, 0 at the end), so blocks of
// 4 bytes work on every machine and the number of blocks per chunk is exact.
//
// A caller may keep a chunk of its own (AllocateOwned): its blocks go to that caller
// alone until it is full, no other request (owned or not) takes blocks from it, and it
// stays with the pool while it is owned, so the owner's handle never dangles. Blocks
// freed into an owned chunk by anyone return to it. Bit 1 of the trailer's parent word
// marks an owned chunk.
//
// Not thread-safe.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {

class TLAllocator;

class TLFixedAllocator {
 public:
  struct ListNode {
    ListNode* next;
    ListNode* prev;
  };
  // Sits right after a chunk's last block (rounded up to 8).
  struct ChunkTrailer {
    ListNode link;
    ChunkTrailer* left;
    ChunkTrailer* right;
    tl_uint64 parentAndColour;  // bit 0: black; bit 1: owned
    tl_uint32 firstFree;        // trailer minus the first free block; 0: none
    tl_uint32 freeCount;
  };

  TLFixedAllocator(TLAllocator* parent, tl_uint32 blockSize, tl_uint32 chunkBytes, tl_uint32 alignment);
  ~TLFixedAllocator() = default;  // chunks go back only through Destroy
  TLFixedAllocator(const TLFixedAllocator&) = delete;
  TLFixedAllocator& operator=(const TLFixedAllocator&) = delete;

  void* Allocate();
  // A block from the caller's own chunk `mine`; when that is null, the pool makes an
  // unowned chunk with free blocks (or a new one) the caller's first. When the chunk is
  // full it stops being the caller's (`mine` becomes null). Null when no chunk can be had.
  void* AllocateOwned(ChunkTrailer*& mine);
  // Ends the caller's ownership of a chunk; an entirely free one then goes back to the
  // parent by the usual rule.
  void Disown(ChunkTrailer* chunk);
  void Free(void* block);
  void ReleaseFreeChunks();
  void Destroy();
  void Swap(TLFixedAllocator& other);

  tl_uint32 GetBlockSize() const { return blockSize_; }
  tl_uint32 GetAlignment() const { return alignment_; }
  tl_uint32 GetBlocksPerChunk() const { return blocksPerChunk_; }
  tl_uint32 GetChunkAllocationSize() const { return chunkAllocationSize_; }
  tl_uint32 CountFreeBlocks() const { return freeBlocks_; }
  tl_uint32 CountChunks() const { return chunkCount_; }
  TLAllocator* GetParent() const { return parent_; }
  // The chunk that holds block, as the byte range of its blocks; false when none does.
  bool FindChunk(const void* block, const void** start, const void** end) const;

  // The chunk tree, for checks.
  struct TreeTraits {
    typedef ChunkTrailer* Node;
    Node Null() const { return nullptr; }
    Node Left(Node n) const { return n->left; }
    Node Right(Node n) const { return n->right; }
    Node Parent(Node n) const { return reinterpret_cast<Node>(n->parentAndColour & ~tl_uint64(3)); }
    bool IsBlack(Node n) const { return (n->parentAndColour & 1) != 0; }
    tl_uint64 KeyOf(Node n) const { return reinterpret_cast<tl_uint64>(n); }
    void SetLeft(Node n, Node v) const { n->left = v; }
    void SetRight(Node n, Node v) const { n->right = v; }
    void SetParent(Node n, Node v) const { n->parentAndColour = reinterpret_cast<tl_uint64>(v) | (n->parentAndColour & 3); }
    void SetBlack(Node n, bool black) const { n->parentAndColour = (n->parentAndColour & ~tl_uint64(1)) | (black ? 1 : 0); }
  };
  ChunkTrailer* TreeRoot() const { return treeRoot_; }

 private:
  tl_uint8* ChunkStart(ChunkTrailer* t) const { return reinterpret_cast<tl_uint8*>(t) - trailerOffset_; }
  bool Holds(ChunkTrailer* t, const void* block) const;
  ChunkTrailer* NewChunk();
  static bool Owned(const ChunkTrailer* t) { return (t->parentAndColour & 2) != 0; }
  static void SetOwned(ChunkTrailer* t, bool owned) {
    t->parentAndColour = (t->parentAndColour & ~tl_uint64(2)) | (owned ? 2 : 0);
  }
  // The first chunk with free blocks that nobody owns and that is not the shared
  // cursor; null when there is none.
  ChunkTrailer* FirstUnowned() const;
  // Takes the first free block of t, moving t to the full list when it was the last.
  tl_uint8* TakeBlock(ChunkTrailer* t);
  void Release(ChunkTrailer* t);
  static void Append(ListNode& head, ChunkTrailer* t);
  static void Unlink(ChunkTrailer* t);
  static bool Empty(const ListNode& head) { return head.next == &head; }
  static void FixHead(ListNode& head, ListNode& otherHead);

  ChunkTrailer* current_ = nullptr;
  ChunkTrailer* lastFreed_ = nullptr;
  tl_uint32 blockSize_;
  tl_uint32 chunkAllocationSize_;
  tl_uint32 alignment_;
  tl_uint32 blocksPerChunk_;
  tl_uint32 freeBlocks_ = 0;
  tl_uint32 chunkCount_ = 0;
  TLAllocator* parent_;
  ListNode freeChunks_;
  ListNode fullChunks_;
  ChunkTrailer* treeRoot_ = nullptr;
  tl_uint32 trailerOffset_;  // blocks per chunk times block size, rounded up to 8
};

}  // namespace TLKR
