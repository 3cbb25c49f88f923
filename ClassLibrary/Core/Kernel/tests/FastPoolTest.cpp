/*
 * Checks two pool allocators that carve fixed-size blocks out of chunks taken from a parent heap.
 * Each test builds its parent first and the pool on top, so the pool is destroyed while the parent
 * still lives. Blocks are requested, their addresses or origin compared with the configured
 * layout, and after the frees the chunk counts must be back at zero. Bad configurations are
 * expected to panic in the constructor.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "ClassLibrary/Core/Kernel/Heap/TLFastFixedAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLFastSmallObjectAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/tests/HeapFixtures.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

using TLKR::TLFastFixedAllocator;
using gwtest::PanicText;

namespace {
typedef testheap::Holder<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>> Parent;
std::uintptr_t PoolAddr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
}  // namespace

TEST(FastFixedAllocator, ChunkLayoutAndMaskedRelease) {
  Parent parent(1 << 20, 4800);
  ASSERT_TRUE(parent.ok);
  TLFastFixedAllocator pool(&parent.allocator, 336, 4096, 8, 4096);
  EXPECT_EQ(12u, pool.GetBlocksPerChunk());
  // Twelve strides of 336 make 4032 bytes, and the 32 bytes ahead of the first block bring that to
  // 4064. A thirteenth block would need 4400, more than the 4096-byte chunk.
  EXPECT_EQ(4064u, pool.GetChunkAllocationSize());
  EXPECT_EQ(4096u, pool.GetSubChunkSize());
  std::vector<void*> blocks;
  for (int i = 0; i < 12; ++i) blocks.push_back(pool.Allocate());
  EXPECT_EQ(1u, pool.GetChunkCount());
  // Clearing the low 12 bits finds the chunk start only because chunks are aligned to 4096 and no
  // block begins past the next boundary.
  const std::uintptr_t chunk = PoolAddr(blocks[0]) & ~std::uintptr_t(4095);
  EXPECT_EQ(chunk + 32, PoolAddr(blocks[0]));
  for (void* b : blocks) {
    EXPECT_EQ(chunk, PoolAddr(b) & ~std::uintptr_t(4095)) << "every block of the chunk masks to it";
    EXPECT_EQ(0u, PoolAddr(b) % 8);
  }
  const tl_uint32 chunkBytes = parent.allocator.GetBlockSize(reinterpret_cast<void*>(chunk));
  EXPECT_GE(chunkBytes, 4064u) << "one aligned request of the allocation size";
  EXPECT_LT(chunkBytes, 4096u);
  void* thirteenth = pool.Allocate();
  EXPECT_EQ(2u, pool.GetChunkCount());
  pool.Free(thirteenth);
  EXPECT_EQ(1u, pool.GetChunkCount()) << "an entirely free chunk goes back at once";
  // Taken while one chunk is still out, so after the twelve frees the parent must count exactly
  // one block less.
  const tl_uint32 parentUsed = parent.allocator.CountBlocksInUse();
  for (void* b : blocks) pool.Free(b);
  EXPECT_EQ(0u, pool.GetChunkCount());
  EXPECT_EQ(parentUsed - 1, parent.allocator.CountBlocksInUse());
  pool.Free(nullptr);
}

TEST(FastFixedAllocator, BlocksNeverCrossSubChunks) {
  Parent parent(1 << 20, 4801);
  TLFastFixedAllocator pool(&parent.allocator, 100, 4096, 4, 1024);
  std::set<void*> seen;
  const tl_uint32 n = pool.GetBlocksPerChunk();
  for (tl_uint32 i = 0; i < n; ++i) {
    void* b = pool.Allocate();
    ASSERT_TRUE(seen.insert(b).second);
    // First and last byte must share a 1024-byte window: a 100-byte block at offset 1000 would end
    // at 1099 and give 0 and 1.
    EXPECT_EQ(PoolAddr(b) / 1024, (PoolAddr(b) + pool.GetStride() - 1) / 1024);
  }
  EXPECT_EQ(1u, pool.GetChunkCount());
  for (void* b : seen) pool.Free(b);
  EXPECT_EQ(0u, pool.GetChunkCount());
}

TEST(FastFixedAllocator, ConfigurationErrors) {
  Parent parent(4096, 4802);
  EXPECT_EQ("チャンクサイズ(64)がアライメント調整用のサイズを下回っています。チャンクサイズはブロックが数十、数百の単位で入るサイズにしてください。",
            PanicText([&] { TLFastFixedAllocator p(&parent.allocator, 16, 64, 8, 4096); }));
  EXPECT_EQ("ブロックのアライメント(12)が２の累乗ではありません",
            PanicText([&] { TLFastFixedAllocator p(&parent.allocator, 16, 4096, 12, 4096); }));
  EXPECT_EQ("チャンクのアライメント(100)が２の累乗ではありません",
            PanicText([&] { TLFastFixedAllocator p(&parent.allocator, 16, 4096, 8, 100); }));
  EXPECT_EQ("チャンクのアライメント(64)が小さすぎてブロック(48)が入りません.",
            PanicText([&] { TLFastFixedAllocator p(&parent.allocator, 48, 4096, 8, 64); }));
}

TEST(FastSmallObjectAllocator, SoundLayerConfiguration) {
  Parent parent(1 << 20, 4803);
  TLKR::TLFastSmallObjectAllocator<TLKR::TLSingleThreadingPolicy> objects(&parent.allocator, 4096, 176, 8, 16, 16,
                                                                          4096);
  ASSERT_EQ(11u, objects.GetPoolCount());
  // Pools run from largest to smallest: pool 0 has stride 176, pool 9 has 32 and pool 10 has 16.
  for (tl_uint32 i = 0; i < 11; ++i) EXPECT_EQ(176u - 16 * i, objects.GetPool(i).GetStride());
  void* small = objects.Allocate(20, 4);
  void* large = objects.Allocate(177, 4);
  ASSERT_TRUE(small && large);
  EXPECT_EQ(1u, objects.GetPool(9).GetChunkCount()) << "20 bytes come from the 32-byte pool";
  EXPECT_GE(parent.allocator.GetBlockSize(large), 177u) << "177 bytes go to the parent";
  // The size is passed again because it decides where the block goes back: 20 to pool 9, 177 to
  // the parent.
  objects.Free(small, 20, 4);
  objects.Free(large, 177, 4);
  EXPECT_EQ(0u, objects.GetPool(9).GetChunkCount());
  EXPECT_EQ("align size is invalid.", PanicText([&] { objects.Free(small, 20, 3); }));
  EXPECT_EQ("min obj size(9) > max obj size(8)", PanicText([&] {
              TLKR::TLFastSmallObjectAllocator<TLKR::TLSingleThreadingPolicy> bad(&parent.allocator, 4096, 8, 9, 16,
                                                                                  16, 4096);
            }));
}
