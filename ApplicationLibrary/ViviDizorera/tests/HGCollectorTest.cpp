/*
 * Checks which collectors a selector hands a draw entity to, and in what order the different
 * collectors draw what they took. Entities are written to the command stream as seeds and come
 * alive in Replay, so a test replays before it looks one up. Frustums are added before the
 * collectors that use them, because a collector is registered with the bits AddFrustum returned.
 * Collected items sit in buffers the test owns, and results are read from the log the entities
 * write while drawing. The final test leaves the fixture and builds its own system on a heap that
 * can run dry.
 */
#include <gtest/gtest.h>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntityCollector.h"
#include "ApplicationLibrary/ViviDizorera/tests/HGCullingTestSupport.h"
#include "ClassLibrary/Core/tests/CountingHeap.h"

namespace hg_collector_test {

using namespace hg_culling;

// Selectors and collectors are locals of the test bodies, so they are gone before the fixture's
// TearDown releases the entities and destroys the core.
class HGCollectorTest : public CullingFixture {
 protected:
  HGCollectorTest() : buffer_(storage_, sizeof storage_) {}

  // A camera at the origin looking along +z (the default), or from (0, 0, 100) along -z.
  tl_uint32 NewCamera(bool fromFar) {
    const tl_uint32 handle = Create<HGCameraEntitySeed>();
    if (fromFar) {
      // The packet carries three 16-byte vectors in a fixed order: the eye, the point looked at
      // and the up direction, whose w is 0. Like the seed, it has no effect until Replay.
      W()->BeginPacket(60, handle);
      PutVector(Point(0, 0, 100));
      PutVector(Point(0, 0, 0));
      PutVector(Vec4{0, 1, 0, 0});
      W()->EndPacket();
    }
    return handle;
  }
  // Gives null before Replay has created the entity, or when the handle belongs to another type.
  // Callers dereference the result unchecked.
  LoggingDrawEntity* Entity(tl_uint32 handle) { return Live<LoggingDrawEntity>(handle); }
  // The selector's pass over the entities, as a scene makes it.
  void Offer(HGDrawEntitySelector* selector, std::initializer_list<tl_uint32> entities) {
    for (tl_uint32 h : entities) {
      // Frustum results belong to one entity. Without the reset, the masks left by the previous
      // box would take part in deciding this one. Registered frustums and collectors survive it.
      selector->Reset();
      Entity(h)->OfferTo(selector);
    }
  }
  EventLog Drawn(HGDrawEntityCollector* collector) {
    // Drops the "offer" lines and earlier draws, so the returned copy holds just what this
    // collector draws. The logging entities ignore the context, which is why null will do.
    log_.clear();
    collector->Draw(nullptr);
    return log_;
  }

  // Shared by the collectors of one test that are given buffer_, so their chunks add up against
  // these 4096 bytes.
  alignas(16) tl_uint8 storage_[4096];
  HGDrawEntityItemBuffer buffer_;
};

TEST_F(HGCollectorTest, FrustumMaskZeroTakesEveryEntityWhoseMasksMatch) {
  const tl_uint32 camera = NewCamera(false);
  // An entity needs a common bit with the collector in both masks. Against 0x2 and 0x4, this one
  // has 0x3 & 0x2 = 2 and 0x4 & 0x4 = 4. otherStage fails the first test (0x1 & 0x2 = 0) and
  // otherGroup the second (0x8 & 0x4 = 0).
  const tl_uint32 both = CreateDrawn("both", 0x3, 0x4, Point(0, 0, 5), Point(1, 1, 6));
  const tl_uint32 behind = CreateDrawn("behind", 0x2, 0x5, Point(0, 0, -6), Point(1, 1, -5));
  const tl_uint32 otherStage = CreateDrawn("otherStage", 0x1, 0x4, Point(0, 0, 5), Point(1, 1, 6));
  const tl_uint32 otherGroup = CreateDrawn("otherGroup", 0x2, 0x8, Point(0, 0, 5), Point(1, 1, 6));
  Replay();
  HGDrawEntitySelector selector(&system_);
  const tl_uint32 bit = selector.AddFrustum(camera);
  HGDrawEntityCollector* all = selector.AddCollector(&buffer_, 0, 0, 0x2, 0x4);
  HGDrawEntityCollector* culled = selector.AddCollector(&buffer_, 0, bit, 0x2, 0x4);
  log_.clear();
  Offer(&selector, {both, behind, otherStage, otherGroup});
  EXPECT_EQ((EventLog{"draw both 0", "draw behind 0"}), Drawn(all));
  EXPECT_EQ((EventLog{"draw both 0"}), Drawn(culled));
  // Bit 0 stands for the first collector added and bit 1 for the second, so 3 means both took the
  // entity. The box at z -6..-5 lies behind the camera and keeps just bit 0, from the collector
  // without frustums.
  EXPECT_EQ(3u, Entity(both)->lastMatch);
  EXPECT_EQ(1u, Entity(behind)->lastMatch);
  EXPECT_EQ(0u, Entity(otherGroup)->lastMatch);
}

TEST_F(HGCollectorTest, OutsideOneFrustumOfACollectorIsNotOfferedToIt) {
  const tl_uint32 near = NewCamera(false);
  const tl_uint32 far = NewCamera(true);
  // Both cameras see z 1..90; only the near one sees z 95..99 in front of it... and the
  // far one sees nothing behind its position.
  const tl_uint32 seenByBoth = CreateDrawn("both", 1, 1, Point(-1, -1, 40), Point(1, 1, 41));
  // z 150 is in front of the near camera but behind the far one, which stands at z 100 and looks
  // back towards the origin. The next box, z 95..105, cuts through the far camera's position.
  const tl_uint32 beyondFar = CreateDrawn("beyond", 1, 1, Point(-1, -1, 150), Point(1, 1, 151));
  const tl_uint32 straddling = CreateDrawn("straddling", 1, 1, Point(-1, -1, 95), Point(1, 1, 105));
  Replay();
  HGDrawEntitySelector selector(&system_);
  const tl_uint32 a = selector.AddFrustum(near);
  const tl_uint32 b = selector.AddFrustum(far);
  HGDrawEntityCollector* onlyNear = selector.AddCollector(&buffer_, 0, a, 1, 1);
  HGDrawEntityCollector* both = selector.AddCollector(&buffer_, 0, a | b, 1, 1);
  Offer(&selector, {seenByBoth, beyondFar, straddling});
  EXPECT_EQ((EventLog{"draw both 0", "draw beyond 0", "draw straddling 0"}), Drawn(onlyNear));
  // One frustum that has the box outside is enough to refuse an entity, while a partly covered box
  // still passes. So "beyond" is missing here and "straddling" is not.
  EXPECT_EQ((EventLog{"draw both 0", "draw straddling 0"}), Drawn(both));

  // Per entity the masks say which frustum decided what.
  selector.Reset();
  selector.TestBounds(Entity(beyondFar)->GetBounds(), &Mtx44Identity);
  EXPECT_EQ(a, selector.GetInsideMask());
  // A frustum bit in neither mask means the box is outside that frustum; the open mask holds those
  // the box is only partly in.
  EXPECT_EQ(0u, selector.GetOpenMask());
  selector.Reset();
  selector.TestBounds(Entity(straddling)->GetBounds(), &Mtx44Identity);
  EXPECT_EQ(a, selector.GetInsideMask());
  EXPECT_EQ(b, selector.GetOpenMask());
  // The bounds moved by a matrix: the far entity brought near lies in both.
  Mtx44 back = Mtx44Identity;
  // Row 3 is the translation, so z 150..151 becomes 50..51, which lies between the two cameras.
  back.Row(3) = Point(0, 0, -100);
  selector.Reset();
  selector.TestBounds(Entity(beyondFar)->GetBounds(), &back);
  EXPECT_EQ(a | b, selector.GetInsideMask());
}

TEST_F(HGCollectorTest, OneCullingCameraSharesItsSlot) {
  const tl_uint32 first = NewCamera(false);
  tl_uint32 cameras[32];
  for (tl_uint32& c : cameras) c = NewCamera(false);
  // A live entity of another type: its handle resolves, so AddFrustum has to check the type as
  // well to answer 0.
  const tl_uint32 notACamera = CreateDrawn("x", 1, 1, Point(0, 0, 0), Point(1, 1, 1));
  Replay();
  HGDrawEntitySelector selector(&system_);
  EXPECT_EQ(0u, selector.AddFrustum(notACamera));
  EXPECT_EQ(0u, selector.AddFrustum(0));
  const tl_uint32 bit = selector.AddFrustum(first);
  EXPECT_EQ(1u, bit);
  EXPECT_EQ(bit, selector.AddFrustum(first));
  // The first camera holds bit 0, so these 31 take bits 1 to 31. The last shift is 1u << 31; one
  // step more would shift by the full width of the type, which is undefined.
  for (tl_uint32 i = 0; i < 31; ++i) EXPECT_EQ(1u << (i + 1), selector.AddFrustum(cameras[i]));
  EXPECT_EQ(0xFFFFFFFFu, selector.GetFrustumMask());
  EXPECT_EQ(0u, selector.AddFrustum(cameras[31]));  // a 33rd camera
  // With the slots full, a camera already registered still gets its bit, so the search for an
  // existing slot must come before the check for room.
  EXPECT_EQ(bit, selector.AddFrustum(first));
}

TEST_F(HGCollectorTest, AddOrderDrawsInCollectOrderAcrossChunks) {
  const tl_uint32 e = CreateDrawn("e", 1, 1, Point(0, 0, 0), Point(1, 1, 1));
  Replay();
  HGDrawEntityAddOrderCollector collector(&buffer_);
  EventLog expected;
  // The values fall from 20 to 1, so sorting by value would not pass for collection order. Twenty
  // items need more than one chunk of eight.
  for (tl_uint32 v = 20; v > 0; --v) {
    ASSERT_TRUE(collector.Collect(Entity(e), v));
    expected.push_back("draw e " + std::to_string(v));
  }
  EXPECT_EQ(expected, Drawn(&collector));
  // The base collector takes nothing, so a derived class that does not override Collect refuses
  // items.
  EXPECT_FALSE(HGDrawEntityCollector().Collect(Entity(e), 1));
}

TEST_F(HGCollectorTest, OrderingTableDrawsNearestBucketFirstAndEachBucketNewestFirst) {
  // Four buckets over depths 2 to 10. Depth is clamped to that range, then (depth - near) / count
  // + 0.5 is cut to an integer: 6 gives 4 / 4 + 0.5 = 1.5, bucket 1, and 10 gives 2.5, bucket 2.
  // Bucket 3 therefore stays empty.
  const tl_uint32 factory = Create<HGDrawEntityOrderingTableCollectorFactoryEntitySeed>(4u, 2.0f, 10.0f);
  const tl_uint32 camera = NewCamera(false);
  // Depth is the box centre's z under the camera's view matrix.
  const tl_uint32 tooNear = CreateDrawn("tooNear", 1, 1, Point(0, 0, -3), Point(0, 0, -1));  // 2 -> bucket 0
  const tl_uint32 mid = CreateDrawn("mid", 1, 1, Point(0, 0, 5), Point(0, 0, 7));            // 6 -> bucket 1
  const tl_uint32 mid2 = CreateDrawn("mid2", 1, 1, Point(0, 0, 6), Point(0, 0, 6));          // 6 -> bucket 1
  const tl_uint32 tooFar = CreateDrawn("tooFar", 1, 1, Point(0, 0, 90), Point(0, 0, 110));   // 10 -> bucket 2
  Replay();
  HGDrawEntitySelector selector(&system_);
  HGDrawEntityCollector* collector = selector.AddCollector(&buffer_, factory, 0, 1, 1);
  ASSERT_EQ(HGDrawEntityOrderingTableCollector::GetRuntimeClassStatic(), collector->GetRuntimeClass());
  auto* table = static_cast<HGDrawEntityOrderingTableCollector*>(collector);
  ASSERT_EQ(4u, table->GetBucketCount());
  for (tl_uint32 i = 0; i < 4; ++i) EXPECT_EQ(nullptr, table->GetBucket(i));
  // Has to precede the offers, since an item's bucket is chosen from the camera's matrix when it
  // is collected, not when it is drawn.
  collector->SetCameraEntity(Live<HGCameraEntity>(camera));
  // The farthest goes first to show that offer order does not matter between buckets. Within
  // bucket 1 it does: mid2 is offered after mid and drawn before it.
  Offer(&selector, {tooFar, mid, tooNear, mid2});
  EXPECT_EQ((EventLog{"draw tooNear 0", "draw mid2 0", "draw mid 0", "draw tooFar 0"}), Drawn(collector));
  EXPECT_EQ(nullptr, table->GetBucket(3));
}

TEST_F(HGCollectorTest, OrderingTableIndexPastTheLastBucketIsClamped) {
  // (far - near) / count + 0.5 reaches 25.5 here: the last bucket takes it.
  const tl_uint32 factory = Create<HGDrawEntityOrderingTableCollectorFactoryEntitySeed>(4u, 0.0f, 100.0f);
  const tl_uint32 far = CreateDrawn("far", 1, 1, Point(0, 0, 99), Point(0, 0, 101));
  // Depth 1 gives 1 / 4 + 0.5 = 0.75, bucket 0. No camera is set, so z itself is the depth.
  const tl_uint32 close = CreateDrawn("close", 1, 1, Point(0, 0, 1), Point(0, 0, 1));
  const tl_uint32 empty = Create<HGDrawEntityOrderingTableCollectorFactoryEntitySeed>(0u, 0.0f, 1.0f);
  Replay();
  HGDrawEntitySelector selector(&system_);
  auto* table =
      static_cast<HGDrawEntityOrderingTableCollector*>(selector.AddCollector(&buffer_, factory, 0, 1, 1));
  Offer(&selector, {far, close});
  ASSERT_NE(nullptr, table->GetBucket(3));
  EXPECT_EQ(Entity(far), table->GetBucket(3)->entity);
  EXPECT_EQ(Entity(close), table->GetBucket(0)->entity);
  // Without a camera the matrix stays the identity.
  table->SetCameraEntity(nullptr);
  EXPECT_EQ(1.0f, table->GetMatrix().m[2][2]);
  // A table of no buckets takes nothing.
  HGDrawEntityCollector* none = selector.AddCollector(&buffer_, empty, 0, 1, 1);
  // With a count of 0 there is no last bucket to clamp to, so Collect has to refuse before it
  // picks an index.
  EXPECT_FALSE(none->Collect(Entity(far), 0));
}

TEST_F(HGCollectorTest, RegionTreeDrawsEachRegionBeforeItsChildrenAndSiblingsInOrder) {
  const tl_uint32 e = CreateDrawn("e", 1, 1, Point(0, 0, 0), Point(1, 1, 1));
  Replay();
  LoggingDrawEntity* entity = Entity(e);
  CountingHeap heap;
  const HGAabb region(Point(0, 0, 0), Point(1, 1, 1));
  {
    // The inner scope ends the tree's life before the frees are counted; the heap is declared
    // outside because the tree gives its region copies back on destruction.
    HGDrawEntityRegionTreeCollector tree(&buffer_, &heap);
    tree.Collect(entity, 1);  // root
    void* r1 = tree.BeginRegion(const_cast<HGAabb*>(&region));
    ASSERT_NE(nullptr, r1);
    // The tree keeps its own copy of the region, taken from the heap. Two regions with a value
    // make two allocations; the null one makes none.
    EXPECT_NE(static_cast<const void*>(&region), r1);
    EXPECT_EQ(HGAabb::GetRuntimeClassStatic(), static_cast<HGRegion*>(r1)->GetRuntimeClass());
    tree.Collect(entity, 2);
    tree.BeginRegion(const_cast<HGAabb*>(&region));
    tree.Collect(entity, 3);
    tree.EndRegion();
    tree.Collect(entity, 4);  // back in the first region
    tree.EndRegion();
    tree.BeginRegion(nullptr);  // a region without a value
    tree.Collect(entity, 5);
    tree.EndRegion();
    tree.EndRegion();  // at the root: stays there
    tree.Collect(entity, 6);
    // A region's own items come newest first, then its children in the order they were begun. The
    // root gives 6, 1; the first region 4, 2; its child 3; the sibling 5.
    EXPECT_EQ((EventLog{"draw e 6", "draw e 1", "draw e 4", "draw e 2", "draw e 3", "draw e 5"}), Drawn(&tree));
    EXPECT_EQ(2, heap.allocations);
  }
  EXPECT_EQ(2, heap.frees);
}

TEST_F(HGCollectorTest, AFullItemBufferRefusesItemsAndNodesAndTheRestStillDraws) {
  const tl_uint32 e = CreateDrawn("e", 1, 1, Point(0, 0, 0), Point(1, 1, 1));
  Replay();
  LoggingDrawEntity* entity = Entity(e);
  // Room for one chunk of eight items and nothing more.
  alignas(16) tl_uint8 room[sizeof(HGDrawItem) * 8 + 8];
  HGDrawEntityItemBuffer small(room, sizeof room);
  HGDrawEntityAddOrderCollector collector(&small);
  for (tl_uint32 v = 0; v < 8; ++v) EXPECT_TRUE(collector.Collect(entity, v));
  // The ninth item needs a second chunk, which does not fit. The refusal leaves the eight already
  // collected drawable.
  EXPECT_FALSE(collector.Collect(entity, 8));
  EXPECT_EQ(8u, Drawn(&collector).size());

  // A tree whose node chunk does not fit: regions are refused but stay balanced.
  HGDrawEntityItemBuffer tiny(room, sizeof room);
  CountingHeap heap;
  HGDrawEntityRegionTreeCollector tree(&tiny, &heap);
  const HGAabb region(Point(0, 0, 0), Point(1, 1, 1));
  tree.Collect(entity, 1);
  // The root's items have used up the room, so no node can be made and the region is not copied
  // either. Value 2, collected inside the refused regions, joins the root's list, hence 3, 2, 1
  // below.
  EXPECT_EQ(nullptr, tree.BeginRegion(const_cast<HGAabb*>(&region)));
  EXPECT_EQ(nullptr, tree.BeginRegion(const_cast<HGAabb*>(&region)));
  tree.Collect(entity, 2);
  tree.EndRegion();
  tree.EndRegion();
  tree.Collect(entity, 3);
  EXPECT_EQ((EventLog{"draw e 3", "draw e 2", "draw e 1"}), Drawn(&tree));
  EXPECT_EQ(0, heap.allocations);

  // The buffer never hands out memory beyond its end, whatever the alignment.
  HGDrawEntityItemBuffer odd(room + 1, 15);
  // The buffer spans room + 1 up to room + 16. The first carve is aligned up to room + 4. The
  // 16-byte request would start at the very end and fails without moving the position, so the next
  // one still gets room + 8 and fills the buffer.
  EXPECT_EQ(room + 4, odd.Carve(4, 4));
  EXPECT_EQ(nullptr, odd.Carve(16, 16));
  EXPECT_EQ(room + 8, odd.Carve(8, 8));
  EXPECT_EQ(nullptr, odd.Carve(1, 4));
}

TEST_F(HGCollectorTest, FactoriesAndTheDefaultCollector) {
  const tl_uint32 addOrder = Create<HGDrawEntityAddOrderCollectorFactoryEntitySeed>();
  const tl_uint32 tree = Create<HGDrawEntityRegionTreeCollectorFactoryEntitySeed>();
  const tl_uint32 notAFactory = Create<HGFactoryEntitySeed>();
  const tl_uint32 e = CreateDrawn("e", 1, 1, Point(0, 0, 0), Point(1, 1, 1));
  Replay();
  HGDrawEntitySelector selector(&system_);
  struct Case {
    tl_uint32 factory;
    TLRF::TLRuntimeClass* made;
  };
  const Case cases[] = {
      {addOrder, HGDrawEntityAddOrderCollector::GetRuntimeClassStatic()},
      {tree, HGDrawEntityRegionTreeCollector::GetRuntimeClassStatic()},
      {notAFactory, HGDrawEntityAddOrderCollector::GetRuntimeClassStatic()},
      {0, HGDrawEntityAddOrderCollector::GetRuntimeClassStatic()},
  };
  for (const Case& c : cases) {
    HGDrawEntityCollector* collector = selector.AddCollector(&buffer_, c.factory, 0, 1, 1);
    ASSERT_NE(nullptr, collector);
    // An unknown handle and an entity that is no collector factory both fall back to the add-order
    // collector instead of failing.
    EXPECT_EQ(c.made, collector->GetRuntimeClass()) << std::hex << c.factory;
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(collector) % 128);
  }
  // Entry i of the first block answers bit i.
  selector.Reset();
  EXPECT_EQ(0xFu, selector.MatchCollectors(Entity(e), 0));
}

TEST_F(HGCollectorTest, EntriesBeyondThirtyTwoGoToAFurtherBlock) {
  const tl_uint32 e = CreateDrawn("e", 1, 1, Point(0, 0, 0), Point(1, 1, 1));
  Replay();
  // Every default collector carves its first chunk at once: room for all 34 of them.
  alignas(16) static tl_uint8 large[34 * 8 * sizeof(HGDrawItem) + 64];
  HGDrawEntityItemBuffer buffer(large, sizeof large);
  HGDrawEntitySelector selector(&system_);
  HGDrawEntityCollector* collectors[34];
  for (tl_uint32 i = 0; i < 34; ++i) {
    // The last collector asks for stage 2 while the entity has stage 1, so it must stay empty.
    collectors[i] = selector.AddCollector(&buffer, 0, 0, i == 33 ? 2u : 1u, 1);
    ASSERT_NE(nullptr, collectors[i]);
  }
  selector.Reset();
  // Entries 0..31 of the first block and entry 0 of the second; the last does not match.
  EXPECT_EQ(0xFFFFFFFFu, selector.MatchCollectors(Entity(e), 7));
  // The returned mask has 32 bits and covers the first block, so entry 32 can be checked only
  // through what it draws.
  EXPECT_EQ((EventLog{"draw e 7"}), Drawn(collectors[32]));
  EXPECT_TRUE(Drawn(collectors[33]).empty());
}

// A collector that logs the regions it is given.
class RegionLog : public HGDrawEntityCollector {
 public:
  explicit RegionLog(EventLog* log) : log_(log) {}
  // Both collectors of the region test write to one log, so it tells how many were reached, not
  // which.
  void* BeginRegion(HGRegion*) override {
    log_->push_back("begin");
    return nullptr;
  }
  void EndRegion() override { log_->push_back("end"); }

 private:
  EventLog* log_;
};

class RegionLogFactory : public HGDrawEntityCollectorFactoryEntity {
 public:
  RegionLogFactory(HGSystem* system, tl_uint32 handle, EventLog* log)
      : HGDrawEntityCollectorFactoryEntity(system, handle), log_(log) {}
  HGDrawEntityCollector* CreateCollector(HGDrawEntityItemBuffer*) override {
    // Taken from the entity heap of the factory's system at 128-byte alignment, the alignment the
    // factory test expects of collectors. The item buffer goes unused because this collector
    // stores no items.
    void* block = TLAllocate(sizeof(RegionLog), 128, HGGetEntityHeap(GetOwner()));
    return ::new (block) RegionLog(log_);
  }

 private:
  EventLog* log_;
};

// Carries nothing but the log pointer through the command stream; the log must still exist when
// Replay creates the factory.
class RegionLogFactorySeed : public HGEntitySeed {
 public:
  explicit RegionLogFactorySeed(EventLog* log) : log_(log) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override {
    return MakeEntity<RegionLogFactory>(system, handle, log_);
  }

 private:
  EventLog* log_;
};

TEST_F(HGCollectorTest, RegionsReachOnlyTheCollectorsWhoseFrustumsAcceptThem) {
  const tl_uint32 camera = NewCamera(false);
  const tl_uint32 factory = Create<RegionLogFactorySeed>(&log_);
  Replay();
  HGDrawEntitySelector selector(&system_);
  const tl_uint32 bit = selector.AddFrustum(camera);
  selector.AddCollector(&buffer_, factory, bit, 1, 1);
  selector.AddCollector(&buffer_, factory, 0, 1, 1);
  log_.clear();
  const HGAabb behind(Point(0, 0, -5), Point(1, 1, -4));
  selector.Reset();
  selector.TestFrustums(&behind);
  // Which collectors are reached follows from the masks TestFrustums left, not from the region
  // passed, so null is enough. The box at z -5..-4 is behind the camera, and the collector bound
  // to it gets neither the begin nor the end.
  selector.BeginRegion(nullptr);
  selector.EndRegion();
  EXPECT_EQ((EventLog{"begin", "end"}), log_);
  log_.clear();
  selector.Reset();
  // After a reset with no test made, no frustum counts as having refused, so both collectors get
  // the region.
  selector.BeginRegion(nullptr);
  EXPECT_EQ((EventLog{"begin", "begin"}), log_);
}

}  // namespace hg_collector_test

namespace hg_collector_test {

// A heap that can be told to give nothing, or nothing after n more allocations.
class RationedHeap : public CountingHeap {
 public:
  int left = -1;  // -1: no limit
  void* AllocateAligned(tl_size size, tl_size alignment) override {
    if (left == 0) return nullptr;
    // A limit of 1 lets one request through and then stays at 0. The -1 is never counted down, and
    // refused requests do not reach the base class's counters.
    if (left > 0) --left;
    return CountingHeap::AllocateAligned(size, alignment);
  }
};

TEST(HGCollectorHeap, AnExhaustedHeapGivesNoEntityCollectorOrBlockAndLosesNothing) {
  RationedHeap heap;
  HGSystem system;
  ASSERT_TRUE(CreateCoreOn(&system, &heap));
  alignas(16) tl_uint8 storage[1024];
  HGDrawEntityItemBuffer buffer(storage, sizeof storage);

  HGDrawEntityOrderingTableCollectorFactoryEntitySeed tableSeed(16, 0, 1);
  HGEntity* table = tableSeed.CreateEntity(&system, 0x80000001u);
  ASSERT_NE(nullptr, table);
  auto* factory = static_cast<HGDrawEntityCollectorFactoryEntity*>(table);
  // Blocks in use before the failing calls. With one allocation allowed, the first block is
  // granted and the second refused, so the balance returns to this value only if the granted block
  // is freed again.
  const int live = heap.allocations - heap.frees;
  // The collector fits, its bucket array does not, and the other way round.
  for (int allowed : {0, 1}) {
    heap.left = allowed;
    EXPECT_EQ(nullptr, factory->CreateCollector(&buffer)) << allowed;
    EXPECT_EQ(live, heap.allocations - heap.frees) << allowed;
  }

  heap.left = 0;
  HGCameraEntitySeed cameraSeed;
  HGAddOrderSceneEntitySeed sceneSeed(1, 1);
  HGDrawEntityAddOrderCollectorFactoryEntitySeed addOrderSeed;
  EXPECT_EQ(nullptr, cameraSeed.CreateEntity(&system, 0x80000002u));
  EXPECT_EQ(nullptr, sceneSeed.CreateEntity(&system, 0x80000002u));
  EXPECT_EQ(nullptr, addOrderSeed.CreateEntity(&system, 0x80000002u));

  // No default collector either: AddCollector answers null and stores nothing.
  HGDrawEntitySelector selector(&system);
  EXPECT_EQ(nullptr, selector.AddCollector(&buffer, 0, 0, 1, 1));
  heap.left = -1;
  // The same call on the same selector now succeeds, so the failed attempt did not spoil it.
  HGDrawEntityCollector* collector = selector.AddCollector(&buffer, 0, 0, 1, 1);
  ASSERT_NE(nullptr, collector);
  EXPECT_EQ(HGDrawEntityAddOrderCollector::GetRuntimeClassStatic(), collector->GetRuntimeClass());

  // The entity never had a handle: it is destroyed and its memory given back by hand.
  void* block = dynamic_cast<void*>(table);
  // Comes after the cast above, which needs the living object to find the start of its block; the
  // destructor itself does not free the memory.
  table->~HGEntity();
  HGFreeEntityMemory(&system, block);
  // Last, because giving the entity's memory back goes through the system.
  system.DestroyCore();
}

}  // namespace hg_collector_test
