// The placed features when memory is short: a table chunk that cannot be had leaves the
// block out and the table unchanged; an instance array that cannot be had leaves the
// block empty; a pair array that cannot be had leaves the instances unfindable by id.
#include <gtest/gtest.h>

#include "ClassLibrary/Core/tests/CountingHeap.h"
#include "Source/Field/WorldPointMan.h"
#include "Source/Field/WorldSfxMan.h"
#include "Source/Field/tests/FeatureTestSupport.h"

namespace featuretest {

namespace {

// Refuses allocation number `failAt` (counting from 1) only.
class ShortHeap : public CountingHeap {
 public:
  void* AllocateAligned(tl_size size, tl_size alignment) override {
    if (++calls == failAt) return nullptr;
    return CountingHeap::AllocateAligned(size, alignment);
  }
  int calls = 0;
  int failAt = 0;
};

class HeapScope {
 public:
  explicit HeapScope(TLKR::TLAllocator* heap) { SetWorldFeatureHeap(heap); }
  ~HeapScope() { SetWorldFeatureHeap(nullptr); }
};

}  // namespace

TEST(EntityIdTableMemory, AChunkThatCannotBeHadLeavesTheTableUnchanged) {
  ShortHeap heap;
  HeapScope scope(&heap);
  {
    EntityIdTable table;
    ASSERT_TRUE(table.AddBlock(0, EntityIdMultimap{{5, MakeFeatureHandle(0, 0)}, {9, MakeFeatureHandle(0, 1)}}));
    heap.failAt = heap.calls + 1;
    EXPECT_FALSE(table.AddBlock(1, EntityIdMultimap{{7, MakeFeatureHandle(1, 0)}}));
    EXPECT_EQ(table.GetChunkCount(), 1);
    EXPECT_EQ(table.GetChunk(0).blockSlot, 0);
    EXPECT_EQ(table.GetChunk(0).count, 2);
    EXPECT_EQ(table.GetChunk(1).blockSlot, -1);
    EXPECT_EQ(table.FindHandle(9), MakeFeatureHandle(0, 1));
    EXPECT_EQ(table.FindHandle(7), kNoFeatureHandle);
    table.RemoveBlock(1);  // never added: nothing
    EXPECT_EQ(table.GetChunkCount(), 1);
  }
  EXPECT_EQ(heap.allocations, heap.frees);
}

class FeatureMemoryTest : public FeatureFixture {};

TEST_F(FeatureMemoryTest, ShortMemoryLeavesBlocksEmptyOrTheirInstancesUnfindable) {
  WorldInfoOwner& w = Build({MapId(10, 0)});
  MsbDesc d;
  d.regions = {Point("p", 1)};
  d.events = {reswrite::MsbPlacedEvent("fx", kMapEventSfx, -1, 0, 43, reswrite::MsbSfxEventData(1))};
  Activate(0, Layout(d));
  ShortHeap heap;
  HeapScope scope(&heap);
  {
    WorldSfxManImp man(&w);
    heap.failAt = heap.calls + 1;  // the instance array
    man.LoadBlock(0);
    EXPECT_EQ(man.GetBlockPart(0)->GetInsCount(), 0);
    heap.failAt = heap.calls + 2;  // the pair array after the instances
    man.LoadBlock(0);
    EXPECT_EQ(man.GetBlockPart(0)->GetInsCount(), 1);
    EXPECT_EQ(man.GetBlockPart(0)->GetPairCount(), 0);
    EXPECT_EQ(man.FindHandleByEntityId(43), kNoFeatureHandle);
    EXPECT_NE(man.GetInsByHandle(MakeFeatureHandle(0, 0)), nullptr);

    // Points: the block's own pairs cannot be had but the table still takes them.
    WorldPointManImp points(&w);
    heap.failAt = heap.calls + 1;
    points.LoadBlock(0);
    EXPECT_EQ(points.GetBlockPart(0)->GetPairCount(), 0);
    EXPECT_TRUE(points.FindPointByEntityId(1));
  }
  EXPECT_EQ(heap.allocations, heap.frees);
}

}  // namespace featuretest
