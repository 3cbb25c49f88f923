/*
 * Carves memory from a parent allocator into equal blocks and tracks the chunks in two circular
 * lists, withFree_ and full_. The constructor fixes all sizes, NewChunk lays a chunk out by them,
 * and Allocate pops blocks from current_. A drained current_ stays in withFree_ until a later
 * Allocate moves it to full_. Free reaches the chunk through the masked block address, puts the
 * block at the front of its chain and hands a chunk that became entirely free back to the parent.
 */
#include "ClassLibrary/Core/Kernel/Heap/TLFastFixedAllocator.h"

#include <initializer_list>

#include "ClassLibrary/Core/Kernel/Heap/TLHeapWords.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace {
const char kTLFastFixedAllocatorSource[] = "ClassLibrary/Core/Kernel/Source/TLFastFixedAllocator";
}  // namespace

namespace TLKR {

namespace {
// Needs a power-of-two alignment: 33 rounded to 16 gives (33 + 15) & ~15 = 48.
tl_uint32 RoundUp(tl_uint32 v, tl_uint32 alignment) { return (v + alignment - 1) & ~(alignment - 1); }
tl_uint32& Word(unsigned char* chunk, tl_uint32 offset) { return *reinterpret_cast<tl_uint32*>(chunk + offset); }
}  // namespace

TLFastFixedAllocator::TLFastFixedAllocator(TLAllocator* parent, tl_uint32 blockSize, tl_uint32 chunkSize,
                                           tl_uint32 blockAlignment, tl_uint32 chunkAlignment)
    : parent_(parent) {
  // An empty list is a head linked to itself, which is what Empty tests and what lets Unlink and
  // InsertAfter work without null checks.
  withFree_ = ChunkHeader{nullptr, &withFree_, 0, 0, &withFree_};
  full_ = ChunkHeader{nullptr, &full_, 0, 0, &full_};
  // Tested before the subtraction below, which would wrap for a chunkSize under 32.
  if (chunkSize <= 64)
    TLPanic(kTLFastFixedAllocatorSource, __LINE__,
            "チャンクサイズ(%d)がアライメント調整用のサイズを下回っています。チャンクサイズはブロックが数十、数百の単位で入るサイズにしてください。",
            static_cast<tl_int32>(chunkSize));
  const tl_uint32 usable = chunkSize - 32;
  if (!detail::IsPowerOfTwo(blockAlignment))
    TLPanic(kTLFastFixedAllocatorSource, __LINE__, "ブロックのアライメント(%d)が２の累乗ではありません",
            static_cast<tl_int32>(blockAlignment));
  // A free block holds a 32-bit link in its first word, so blocks are at least 4 bytes long and
  // 4-aligned.
  if (blockAlignment < 4) blockAlignment = 4;
  if (!detail::IsPowerOfTwo(chunkAlignment))
    TLPanic(kTLFastFixedAllocatorSource, __LINE__, "チャンクのアライメント(%d)が２の累乗ではありません",
            static_cast<tl_int32>(chunkAlignment));
  blockAlignment_ = blockAlignment;
  chunkHeaderSize_ = RoundUp(32, blockAlignment);
  subChunkHeaderSize_ = RoundUp(16, blockAlignment);
  stride_ = RoundUp(blockSize ? blockSize : 1, blockAlignment);
  // Both alignments are powers of two here, so the result is the larger one and still a power of
  // two, as the mask requires.
  subChunkSize_ = RoundUp(chunkAlignment, blockAlignment);
  subChunkMask_ = ~static_cast<std::uintptr_t>(subChunkSize_ - 1);
  if (subChunkSize_ <= chunkHeaderSize_ + stride_)
    TLPanic(kTLFastFixedAllocatorSource, __LINE__, "チャンクのアライメント(%d)が小さすぎてブロック(%d)が入りません.",
            static_cast<tl_int32>(subChunkSize_), static_cast<tl_int32>(stride_));
  if (usable <= chunkHeaderSize_ + stride_)
    TLPanic(kTLFastFixedAllocatorSource, __LINE__, "チャンクのサイズ(%d)が小さすぎてブロック(%d)が入りません.",
            static_cast<tl_int32>(usable), static_cast<tl_int32>(stride_));

  // Example with chunkSize 2592, sub-chunks of 1024, stride 40 and headers of 32 and 16: usable is
  // 2560, the first sub-chunk holds 992 / 40 = 24 blocks, one whole sub-chunk adds 1008 / 40 = 25,
  // and the tail of 512 adds 496 / 40 = 12, so 61 blocks in 2560 bytes. A tail too short for a
  // header and one block is not requested from the parent.
  const tl_uint32 first = usable < subChunkSize_ ? usable : subChunkSize_;
  tl_uint32 blocks = (first - chunkHeaderSize_) / stride_;
  const tl_uint32 beyond = (usable > subChunkSize_ ? usable : subChunkSize_) - subChunkSize_;
  const tl_uint32 whole = beyond / subChunkSize_;
  blocks += whole * ((subChunkSize_ - subChunkHeaderSize_) / stride_);
  tl_uint32 covered = first + whole * subChunkSize_;
  const tl_uint32 tail = beyond - whole * subChunkSize_;
  if (tail >= stride_ + subChunkHeaderSize_) {
    blocks += (tail - subChunkHeaderSize_) / stride_;
    covered += tail;
  }
  blocksPerChunk_ = blocks;
  chunkAllocationSize_ = covered;
}

void TLFastFixedAllocator::Unlink(ChunkHeader* chunk) {
  chunk->prev->next = chunk->next;
  chunk->next->prev = chunk->prev;
}

void TLFastFixedAllocator::InsertAfter(ChunkHeader* position, ChunkHeader* chunk) {
  chunk->prev = position;
  chunk->next = position->next;
  position->next->prev = chunk;
  position->next = chunk;
}

// The new chunk is in no list and not yet counted; Allocate does both. Null when the parent gives
// no memory.
TLFastFixedAllocator::ChunkHeader* TLFastFixedAllocator::NewChunk() {
  // Aligning the chunk to the sub-chunk size is what makes masking a block's address land on a
  // sub-chunk start.
  unsigned char* base = static_cast<unsigned char*>(parent_->AllocateAligned(chunkAllocationSize_, subChunkSize_));
  if (!base) return nullptr;
  ChunkHeader* chunk = reinterpret_cast<ChunkHeader*>(base);
  chunk->self = base;
  // Chain the blocks; none crosses a sub-chunk boundary, and each later sub-chunk
  // starts with the chunk's address.
  tl_uint32 count = 0;
  tl_uint32 position = chunkHeaderSize_;
  tl_uint32 previous = 0;
  while (true) {
    if ((position & (subChunkSize_ - 1)) + stride_ > subChunkSize_) {
      const tl_uint32 next = (position & ~(subChunkSize_ - 1)) + subChunkSize_;
      // The test avoids writing a header word past the allocation when the chunk ends at this
      // boundary.
      if (next + subChunkHeaderSize_ <= chunkAllocationSize_) *reinterpret_cast<unsigned char**>(base + next) = base;
      position = next + subChunkHeaderSize_;
    }
    if (position + stride_ > chunkAllocationSize_) break;
    if (previous) Word(base, previous) = position;
    else chunk->firstFree = position;
    previous = position;
    ++count;
    position += stride_;
  }
  // Offset 0 is the chunk header, so 0 can end the chain.
  if (previous) Word(base, previous) = 0;
  // The constructor's arithmetic and this walk must agree, because Free recognises an entirely
  // free chunk by comparing with blocksPerChunk_.
  if (count != blocksPerChunk_)
    TLPanic(kTLFastFixedAllocatorSource, __LINE__,
            "falid num of block in chunk. ( %d != %d ). block size %d block align %d chunk size %d chunk align %d",
            static_cast<tl_int32>(count), static_cast<tl_int32>(blocksPerChunk_), static_cast<tl_int32>(stride_),
            static_cast<tl_int32>(blockAlignment_), static_cast<tl_int32>(chunkAllocationSize_),
            static_cast<tl_int32>(subChunkSize_));
  chunk->freeCount = blocksPerChunk_;
  return chunk;
}

// The chunk must have a free block; Allocate ensures it.
void* TLFastFixedAllocator::Pop(ChunkHeader* chunk) {
  const tl_uint32 offset = chunk->firstFree;
  unsigned char* block = chunk->self + offset;
  chunk->firstFree = Word(chunk->self, offset);
  --chunk->freeCount;
  --freeBlocks_;
  return block;
}

void* TLFastFixedAllocator::Allocate() {
  if (current_ && current_->firstFree) return Pop(current_);
  if (current_) {
    Unlink(current_);
    InsertAfter(full_.prev, current_);
    current_ = nullptr;
  }
  if (!Empty(withFree_)) {
    // Taken from the tail, while Free puts refilled chunks at the front, so a chunk that just left
    // full_ is reused last and has time to empty.
    current_ = withFree_.prev;
  } else {
    ChunkHeader* chunk = NewChunk();
    if (!chunk) return nullptr;
    freeBlocks_ += blocksPerChunk_;
    ++chunkCount_;
    InsertAfter(withFree_.prev, chunk);
    current_ = chunk;
  }
  return Pop(current_);
}

// The block must come from this pool, since its address alone decides which chunk header is used.
void TLFastFixedAllocator::Free(void* block) {
  if (!block) return;
  const std::uintptr_t masked = reinterpret_cast<std::uintptr_t>(block) & subChunkMask_;
  ChunkHeader* chunk = reinterpret_cast<ChunkHeader*>(*reinterpret_cast<unsigned char**>(masked));
  ++freeBlocks_;
  const tl_uint32 offset = static_cast<tl_uint32>(static_cast<unsigned char*>(block) - chunk->self);
  Word(chunk->self, offset) = chunk->firstFree;
  chunk->firstFree = offset;
  // The chunk had no free block. It is in full_, or still in withFree_ if it is a drained
  // current_; unlinking works the same for both.
  if (chunk->freeCount++ == 0) {
    Unlink(chunk);
    InsertAfter(&withFree_, chunk);
  }
  if (chunk->freeCount == blocksPerChunk_) {
    // Cleared before the memory goes back, or the next Allocate would read a released header.
    if (current_ == chunk) current_ = nullptr;
    Unlink(chunk);
    parent_->Free(chunk->self);
    --chunkCount_;
    freeBlocks_ -= blocksPerChunk_;
  }
}

// Blocks still in use become invalid with their chunks. The heads end up empty, so the pool can
// allocate again.
void TLFastFixedAllocator::ReleaseAll() {
  for (ChunkHeader* head : {&withFree_, &full_}) {
    while (!Empty(*head)) {
      ChunkHeader* chunk = head->next;
      Unlink(chunk);
      parent_->Free(chunk->self);
    }
  }
  current_ = nullptr;
  chunkCount_ = 0;
  freeBlocks_ = 0;
}

}  // namespace TLKR
