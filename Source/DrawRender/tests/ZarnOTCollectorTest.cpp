// The ordering-table collector: buckets, the two lists' orders, what goes where, the
// reflection filter and the interleaving of effects in the translucent stage.
#include <gtest/gtest.h>

#include <vector>

#include <cmath>
#include <limits>

#include "Source/DrawRender/ZarnOTCollector.h"
#include "Source/DrawRender/tests/RenderTestSupport.h"

namespace ot_collector_test {

using namespace rendertest;

// Builds small scenes for a ZarnOTCollector and checks the order in which they draw. The fixture
// makes a factory, takes a collector from it over a fixed item buffer and adds entities whose
// draws append their names to a shared log. Depth picks the bucket, the stage bits pick list A,
// list B or both, and effects go to a nested collector. Entities are added first, then one stage
// at a time is drawn and the log compared.
constexpr tl_uint32 kTrans = 0x1000000u;
constexpr tl_uint32 kStage8 = 0x100u;

TEST(ZarnOTCollectorBuckets, KeysClampAndRoundIntoTheirBucket) {
  // A key maps by its share of the depth range: over -12..500 with 256 buckets, key 0 lies 12/512
  // of the way in and gets bucket 6, and 244 lies halfway and gets 128. Keys outside the range
  // clamp to 0 or 255. An empty range (7..7) and a NaN key both give bucket 0.
  struct Case {
    float key, nearDepth, farDepth;
    tl_uint32 count, bucket;
  } cases[] = {
      {-20, -12, 500, 256, 0},    {0, -12, 500, 256, 6},   {244, -12, 500, 256, 128}, {600, -12, 500, 256, 255},
      {3.4028235e38f, -12, 500, 256, 255}, {5, 7, 7, 256, 0}, {100, 0, 10, 1, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0, 10, 8, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.bucket, ZarnOTCollector::BucketOf(c.key, c.nearDepth, c.farDepth, c.count))
        << c.key << " in " << c.count << " over " << c.nearDepth << ".." << c.farDepth;
  }
}

class CollectorTest : public RenderFixture {
 protected:
  // A collector of the factory's values over a fresh item buffer.
  ZarnOTCollector* Collector(tl_uint32 count, float nearDepth, float farDepth, tl_uint32 backToFront,
                             tl_uint8 reflection = 0, tl_uint32 nested = 0) {
    const tl_uint32 f = Make<ZarnOTCollectorFactoryEntitySeed>(count, nearDepth, farDepth, backToFront, tl_uint8{0},
                                                               tl_uint8{0}, reflection, nested);
    factory_ = Get<ZarnOTCollectorFactoryEntity>(f);
    collector_ = static_cast<ZarnOTCollector*>(factory_->CreateCollector(&items_));
    return collector_;
  }
  void TearDown() override {
    // The fixture owns the collector and deletes it before the base TearDown runs. The check
    // covers tests that made none or already deleted theirs.
    if (collector_) TLDelete(static_cast<HGDrawEntityCollector*>(collector_));
    collector_ = nullptr;
    RenderFixture::TearDown();
  }
  HGDrawEntity* Entity(tl_uint32 stage, float depth, const char* name, tl_uint32 group = 1, tl_uint8 flags = 0) {
    return Get<HGDrawEntity>(Make<DepthEntitySeed>(stage, group, flags, depth, name, &log_));
  }
  void DrawStage(tl_uint32 bit) {
    hgdrawtest::ScopedDrawContext dc(device_, &system_);
    // The mask alone tells the collector which stage to draw. What was added stays listed, so a
    // later call can draw another stage.
    dc->stageMask = bit;
    collector_->DrawStage(dc.get());
  }

  alignas(16) tl_uint8 memory_[16384] = {};
  HGDrawEntityItemBuffer items_{memory_, sizeof memory_};
  ZarnOTCollectorFactoryEntity* factory_ = nullptr;
  ZarnOTCollector* collector_ = nullptr;
  Log log_;
};

// The factory's seed operation keeps the eight values in their order (the nested factory
// found by its handle); without a system nothing is recorded.
TEST_F(CollectorTest, TheFactoryOperationKeepsItsEightValuesInOrder) {
  const tl_uint32 nested = CreateOTCollectorFactory(&system_, 4u, -1.0f, 1.0f, 0u, 0, 0, 0, 0u);
  const tl_uint32 f = CreateOTCollectorFactory(&system_, 256u, -12.0f, 500.0f, 0x3000000u, 1, 2, 3, nested);
  Replay();
  Track(nested);
  Track(f);
  const auto* e = Get<ZarnOTCollectorFactoryEntity>(f);
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(256u, e->bucketCount);
  EXPECT_EQ(-12.0f, e->nearDepth);
  EXPECT_EQ(500.0f, e->farDepth);
  EXPECT_EQ(0x3000000u, e->backToFrontMask);
  EXPECT_EQ((std::vector<int>{1, 2, 3}), (std::vector<int>{e->stageStateMode, e->depthBiasMode, e->reflectionMode}));
  EXPECT_EQ(Get(nested), e->nested);
  EXPECT_EQ(0u, CreateOTCollectorFactory(nullptr, 1u, 0.0f, 1.0f, 0u, 0, 0, 0, 0u));
}

TEST_F(CollectorTest, EffectsGoToTheNestedCollectorAndOthersToTheirList) {
  const tl_uint32 fx = Make<RecordingFxFactorySeed>(kTrans, &log_);
  ZarnOTCollector* c = Collector(4, 0, 100, 0, 0, fx);
  ASSERT_NE(nullptr, c);
  ASSERT_NE(nullptr, c->GetNested());
  // Depth 10 of 0..100 would fall into bucket 0, so that is the bucket of list B checked for being
  // empty.
  EXPECT_TRUE(c->AddEntity(Entity(kTrans, 10, "fx", 0x88), 0));
  EXPECT_EQ(nullptr, c->GetBucketB(0));  // not in the collector's own lists
  // A non-game entity lands in the last bucket of list A (and of B for stage 24).
  HGDrawEntity* plain = Get<HGDrawEntity>(Make<PlainEntitySeed>(kStage8 | kTrans, &log_));
  EXPECT_TRUE(c->AddEntity(plain, 0));
  ASSERT_NE(nullptr, c->GetBucketA(3));
  EXPECT_EQ(plain, c->GetBucketA(3)->entity);
  EXPECT_EQ(plain, c->GetBucketB(3)->entity);
}

TEST_F(CollectorTest, AnEffectWithoutAnEffectsCollectorIsRefused) {
  ZarnOTCollector* c = Collector(4, 0, 100, 0);
  // The nested handle was 0, so there is nowhere to put an effect: AddEntity answers false and
  // does not fall back to list B.
  EXPECT_FALSE(c->AddEntity(Entity(kTrans, 10, "fx", 0x08), 0));
  EXPECT_EQ(nullptr, c->GetBucketB(0));
}

TEST_F(CollectorTest, ReflectionFilterByModeSwitchAndFlags) {
  // In mode 1 an entity needs 0x40, or 0x80 with the switch on, or it is dropped. In mode 0 an
  // entity with 0x80 stays out and an unflagged one is drawn.
  struct Case {
    tl_uint8 mode;
    bool on;
    tl_uint8 flags;
    bool drawn;
  } cases[] = {{1, true, 0x00, false}, {1, true, 0x40, true}, {1, true, 0x80, true},
               {1, false, 0x80, false}, {1, false, 0x40, true}, {0, true, 0x80, false}, {0, true, 0x00, true}};
  for (const Case& k : cases) {
    ZarnOTCollector::SetReflectionObjectsOn(k.on);
    ZarnOTCollector* c = Collector(1, 0, 10, 0, k.mode);
    // A filtered entity still returns true, unlike a refused effect, so only the bucket tells
    // whether it was listed.
    EXPECT_TRUE(c->AddEntity(Entity(kStage8, 1, "e", 1, k.flags), 0));
    EXPECT_EQ(k.drawn, c->GetBucketA(0) != nullptr)
        << "mode " << int(k.mode) << " switch " << k.on << " flags " << int(k.flags);
    // Collector() overwrites collector_ on each pass, so the old one is deleted here and the
    // pointer cleared to keep TearDown from deleting it again.
    TLDelete(static_cast<HGDrawEntityCollector*>(c));
    collector_ = nullptr;
  }
  ZarnOTCollector::SetReflectionObjectsOn(true);
}

TEST_F(CollectorTest, ListADrawsTheLastAddedFirstAndListBKeepsEqualKeysInOrder) {
  ZarnOTCollector* c = Collector(4, 0, 100, 0);
  for (const char* n : {"a1", "a2", "a3"}) c->AddEntity(Entity(kStage8, 10, n), 0);
  c->AddEntity(Entity(kTrans, 10, "b1"), 0);
  c->AddEntity(Entity(kTrans, 10, "b2"), 0);
  // Depths 10 and 12 share the first of four buckets, so this order comes from sorting inside the
  // bucket: 12 goes ahead of 10, and b1 stays ahead of b2 because their keys are equal.
  c->AddEntity(Entity(kTrans, 12, "b-far"), 0);  // the same bucket, farther
  DrawStage(kStage8);
  EXPECT_EQ((Log{"a3", "a2", "a1"}), log_);
  log_.clear();
  DrawStage(kTrans);  // group 1 keys translucent entities by their sort depth
  EXPECT_EQ((Log{"b-far", "b1", "b2"}), log_);
}

TEST_F(CollectorTest, BackToFrontStagesWalkTheBucketsFromTheLast) {
  // Only stage 8 is in the back-to-front mask. Depths 5 and 75 land in the first and last of 8
  // buckets, so stage 8 starts at bucket 7 and draws far first, while stage 0x10 starts at bucket
  // 0.
  ZarnOTCollector* c = Collector(8, 0, 80, kStage8);
  c->AddEntity(Entity(kStage8 | 0x10, 5, "near"), 0);
  c->AddEntity(Entity(kStage8 | 0x10, 75, "far"), 0);
  DrawStage(kStage8);
  DrawStage(0x10);
  EXPECT_EQ((Log{"far", "near", "near", "far"}), log_);
}

TEST_F(CollectorTest, TheThirtyThirdNodeStartsANewBlock) {
  ZarnOTCollector* c = Collector(4, 0, 100, 0);
  HGDrawEntity* e = Entity(kStage8, 1, "e");
  for (int i = 0; i < 32; ++i) c->AddEntity(e, static_cast<tl_uint32>(i));
  const ZarnOTCollector::Node* first = c->GetCurrentBlock();
  EXPECT_EQ(32u, c->GetNodesUsed());
  c->AddEntity(e, 32);
  EXPECT_EQ(1u, c->GetNodesUsed());
  EXPECT_NE(first, c->GetCurrentBlock());
  // List A puts the newest node at the head, so the head carries the parameter of the last add.
  EXPECT_EQ(32u, c->GetBucketA(0)->parameter);
}

TEST_F(CollectorTest, AFullItemBufferRefusesTheNodeAndKeepsWhatItHas) {
  // Room for exactly two lists of 4 bucket heads and one block of 32 nodes, so the 33rd add finds
  // no space for a second block. The 32 nodes already linked must still draw.
  alignas(16) tl_uint8 small[2 * sizeof(void*) * 4 + 32 * sizeof(ZarnOTCollector::Node)];
  HGDrawEntityItemBuffer items(small, sizeof small);
  const tl_uint32 f = Make<ZarnOTCollectorFactoryEntitySeed>(4u, 0.0f, 100.0f, 0u, tl_uint8{0}, tl_uint8{0},
                                                             tl_uint8{0}, 0u);
  collector_ = static_cast<ZarnOTCollector*>(Get<ZarnOTCollectorFactoryEntity>(f)->CreateCollector(&items));
  HGDrawEntity* e = Entity(kStage8, 1, "e");
  for (int i = 0; i < 33; ++i) collector_->AddEntity(e, 0);
  DrawStage(kStage8);
  EXPECT_EQ(32u, log_.size());
}

TEST_F(CollectorTest, TheTranslucentStageInterleavesEffectsByDepth) {
  const tl_uint32 fx = Make<RecordingFxFactorySeed>(kTrans, &log_);
  ZarnOTCollector* c = Collector(16, 0, 160, kTrans, 0, fx);
  // Group 0x01 keys translucent models by their sort depth.
  c->AddEntity(Entity(kTrans, 10, "near model"), 0);
  c->AddEntity(Entity(kTrans, 100, "far model"), 0);
  c->AddEntity(Entity(kTrans, 50, "effect", 0x08), 0);
  // By depth the order is 100, 50, 10, so the effect falls between the models although another
  // collector holds it. That collector sorts before the first model is drawn.
  DrawStage(kTrans);
  EXPECT_EQ((Log{"fx sort", "far model", "effect", "near model"}), log_);
}

TEST_F(CollectorTest, StagesEighteenAndTwentyFiveHandTheRestToTheEffects) {
  const tl_uint32 fx = Make<RecordingFxFactorySeed>(0, &log_);
  ZarnOTCollector* c = Collector(4, 0, 100, 0, 0, fx);
  c->AddEntity(Entity(1u << 25, 90, "model"), 0);
  c->AddEntity(Entity(1u << 25, 10, "effect", 0x88), 0);
  // No interleaving here: the effect at depth 10 is drawn after the model at 90, though the stage
  // is not in the back-to-front mask.
  DrawStage(1u << 25);
  EXPECT_EQ((Log{"fx sort", "model", "effect"}), log_);
}

// Reflection mode: y = height becomes device clip plane 0 (no camera: clip space is
// world space) with the clip-plane switch on for the stage, and off again after it.
TEST_F(CollectorTest, TheReflectionPlaneIsDeviceClipPlaneZeroWhileTheStageDraws) {
  const tl_uint32 f = Make<ZarnOTCollectorFactoryEntitySeed>(4u, 0.0f, 100.0f, 0u, tl_uint8{0}, tl_uint8{0}, tl_uint8{1},
                                                             0u);
  factory_ = Get<ZarnOTCollectorFactoryEntity>(f);
  factory_->clipHeight = 2.5f;
  collector_ = static_cast<ZarnOTCollector*>(factory_->CreateCollector(&items_));
  collector_->AddEntity(Entity(kStage8, 10, "model", 1, 0x40), 0);
  ClearCalls();
  DrawStage(kStage8);
  EXPECT_EQ((Log{"model"}), log_);
  // The plane (0, 1, 0, -2.5) keeps points where y - 2.5 is not negative: y = 3 gives 0.5 and
  // stays, y = 2 gives -0.5 and is cut.
  EXPECT_EQ(CallsStarting("SetClipPlane"), std::vector<std::string>{"SetClipPlane(0,0,1,0,-2.5)"});
  float plane[4] = {};
  ASSERT_EQ(S_OK, D3D()->GetClipPlane(0, plane));
  EXPECT_EQ(plane[3], -2.5f);
  DWORD enabled = 1;
  D3D()->GetRenderState(D3DRS_CLIPPLANEENABLE, &enabled);
  EXPECT_EQ(enabled, 0u);
  // 152 is D3DRS_CLIPPLANEENABLE, a bit mask of planes, so 1 turns on plane 0 alone.
  EXPECT_EQ(CallsStarting("SetRenderState(152,"), (std::vector<std::string>{"SetRenderState(152,1)", "SetRenderState(152,0)"}));
}

}  // namespace ot_collector_test
