#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityPool.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/tests/CountingHeap.h"

namespace hg_entity_pool_test {

using namespace TLHG;

// A heap that gives nothing of a chunk's size (or larger) once told to.
class TightHeap : public CountingHeap {
 public:
  bool noChunks = false;
  void* AllocateAligned(tl_size size, tl_size alignment) override {
    if (noChunks && size >= 1024) return nullptr;
    return CountingHeap::AllocateAligned(size, alignment);
  }
};

TEST(HGEntityPool, BlocksOfAClassComeFromOneChunkAndAreReusedLastFreedFirst) {
  CountingHeap heap;
  {
    HGEntityPool pool(&heap);
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i) blocks.push_back(pool.Allocate(40, 16));  // class of 48 bytes
    // 85 blocks of 48 bytes fit a chunk: two chunks and the chunk list.
    EXPECT_EQ(2u, pool.CountChunks());
    EXPECT_EQ(3, heap.allocations);
    EXPECT_EQ(100u, pool.CountLiveBlocks());
    std::set<void*> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(blocks.size(), distinct.size());
    for (void* block : blocks) EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(block) % 16);
    // Within a chunk, blocks are handed out from its start, 48 bytes apart.
    EXPECT_EQ(static_cast<char*>(blocks[0]) + 48, blocks[1]);

    pool.Free(blocks[7]);
    pool.Free(blocks[3]);
    EXPECT_EQ(98u, pool.CountLiveBlocks());
    EXPECT_EQ(blocks[3], pool.Allocate(48, 16));
    EXPECT_EQ(blocks[7], pool.Allocate(33, 8));
    // Another class has blocks of its own.
    void* small = pool.Allocate(16, 16);
    EXPECT_EQ(3u, pool.CountChunks());
    EXPECT_EQ(4, heap.allocations);
    for (void* block : blocks) pool.Free(block);
    pool.Free(small);
    EXPECT_EQ(0u, pool.CountLiveBlocks());
    // Each block went back to its own class, though the chunk list moved in between.
    EXPECT_EQ(2u * 85u, pool.CountFreeBlocks(2));
    EXPECT_EQ(4096u / 16u, pool.CountFreeBlocks(0));
    EXPECT_EQ(0, heap.frees) << "the pool keeps its chunks until it is destroyed";
  }
  EXPECT_EQ(heap.allocations, heap.frees);
}

TEST(HGEntityPool, LargeOrStrictlyAlignedBlocksAndForeignBlocksUseTheHeap) {
  CountingHeap heap;
  HGEntityPool pool(&heap);
  void* large = pool.Allocate(HGEntityPool::kLargestPooled + 1, 16);
  void* aligned = pool.Allocate(32, 128);
  ASSERT_NE(nullptr, large);
  ASSERT_NE(nullptr, aligned);
  EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(aligned) % 128);
  EXPECT_EQ(2, heap.allocations);
  EXPECT_EQ(0u, pool.CountChunks());
  EXPECT_EQ(0u, pool.CountLiveBlocks());
  // A block the pool never handed out, beside one it did, goes to the heap.
  void* pooled = pool.Allocate(24, 16);
  void* foreign = heap.AllocateAligned(32, 16);
  pool.Free(foreign);
  EXPECT_EQ(foreign, heap.lastFreed);
  pool.Free(large);
  pool.Free(aligned);
  EXPECT_EQ(aligned, heap.lastFreed);
  EXPECT_EQ(3, heap.frees);
  pool.Free(pooled);
  EXPECT_EQ(3, heap.frees);
  pool.Free(nullptr);
  pool.Destroy();
  EXPECT_EQ(heap.allocations, heap.frees);
}

TEST(HGEntityPool, AHeapWithoutRoomForAChunkStillServesOneBlock) {
  TightHeap heap;
  HGEntityPool pool(&heap);
  heap.noChunks = true;
  void* block = pool.Allocate(64, 16);
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(0u, pool.CountChunks());
  pool.Free(block);
  EXPECT_EQ(block, heap.lastFreed);

  EXPECT_EQ(1, heap.frees);
  // Without a heap there is nothing to give.
  HGEntityPool nullPool(nullptr);
  EXPECT_EQ(nullptr, nullPool.Allocate(64, 16));
}

TEST(HGEntityPool, DestroyKeepsTheChunksWhileBlocksAreHandedOut) {
  CountingHeap heap;
  auto* pool = new HGEntityPool(&heap);
  void* a = pool->Allocate(64, 16);
  void* b = pool->Allocate(64, 16);
  pool->Free(a);
  pool->Destroy();
  EXPECT_EQ(0, heap.frees) << "b lives on in its chunk";
  EXPECT_EQ(1u, pool->CountChunks());
  pool->Free(b);
  pool->Destroy();
  EXPECT_EQ(heap.allocations, heap.frees);
  delete pool;
}

// Through the system: a frame's entities take their memory from the pool; after the
// first frame, creating and releasing as many again asks the heap for nothing, and the
// system gives every block back when it goes.
TEST(HGEntityPool, EntitiesOfTheSystemReuseTheirMemoryAcrossFrames) {
  CountingHeap heap;
  {
    HGSystem system;
    HGSystemConfig config;
    config.heap = &heap;
    config.entityCapacity = 64;
    config.commandBufferSize = 0x4000;
    ASSERT_TRUE(system.CreateCore(config));
    HGEntityManager* manager = system.GetEntityManager();
    HGEntitySeed seed;
    std::vector<HGEntity*> previous;
    int heapAfterFirst = 0;
    for (int frame = 0; frame < 3; ++frame) {
      std::vector<HGEntity*> entities;
      for (int i = 0; i < 50; ++i) {
        const tl_uint32 handle = manager->AllocHandle();
        HGEntity* entity = seed.CreateEntity(&system, handle);
        ASSERT_NE(nullptr, entity);
        manager->SetEntity(handle, entity);
        entities.push_back(entity);
      }
      EXPECT_EQ(50u, system.GetEntityPool()->CountLiveBlocks());
      if (frame == 0) {
        heapAfterFirst = heap.allocations;
      } else {
        EXPECT_EQ(heapAfterFirst, heap.allocations);
        // Released in creation order, so the last one freed is handed out first.
        EXPECT_EQ(previous.back(), entities.front());
      }
      previous = entities;
      for (HGEntity* entity : entities) entity->Release();
      EXPECT_EQ(0u, system.GetEntityPool()->CountLiveBlocks());
      EXPECT_EQ(0u, manager->GetHandedOutCount());
    }
    system.DestroyCore();
    EXPECT_EQ(nullptr, system.GetEntityPool());
  }
  EXPECT_EQ(heap.allocations, heap.frees);
}

}  // namespace hg_entity_pool_test
