/*
 * Exercises a collector that stores effect entities with a depth key and later draws them in key
 * order. Collect asks the entity for its sort centre and bias, turns them into a key with the view
 * matrix and appends an entry to the content. The entries leave either through Draw, in one go, or
 * through BeginMergedDrain followed by DrainTo calls with successive thresholds. The pass's stage
 * mask decides the direction of both. Test entities append their id to a shared log, so the draw
 * order can be compared as a list of numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/tests/HGDrawTestSupport.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Sfx/ZarnFXHGDrawEntityCollector.h"
#include "Source/DrawRender/ZarnOTCollector.h"
#include "Source/Draw/ZarnDrawEntity.h"
#include "Source/Sfx/ZarnFxEntityFactory.h"

namespace zarn_fx_collector_test {

using namespace TLHG;
using namespace NS_ZARN;

// An effect draw entity at a position with a bias; its draws go to a shared log.
class PlacedEntity : public ZE4VA::FXHGDrawEntity {
 public:
  // The group defaults to 1; the ordering-table test passes 8 so that the nested collector takes
  // the entity.
  PlacedEntity(HGSystem* s, tl_int32 id, tl_float32 z, tl_float32 bias, std::vector<tl_int32>* log,
               tl_uint32 group = 1)
      : FXHGDrawEntity(s, 0, 1, group), id_(id), z_(z), bias_(bias), log_(log) {}
  tl_uint32 GetDrawKind() const override { return ZE4VA::kFXHGDrawKindParticle; }
  void GetSortCenter(tl_float32 p[4], tl_float32* bias) override {
    // With an identity view matrix the fixed x and y drop out of the key, which leaves z plus
    // bias.
    p[0] = 1.0f;
    p[1] = 2.0f;
    p[2] = z_;
    p[3] = 0.0f;
    *bias = bias_;
  }
  void Draw(HGDrawContext*, tl_uint32 kind) override {
    log_->push_back(id_);
    kinds.push_back(kind);
  }
  std::vector<tl_uint32> kinds;

 private:
  tl_int32 id_;
  tl_float32 z_, bias_;
  std::vector<tl_int32>* log_;
};

class CollectorTest : public hgdrawtest::HGDrawFixture {
 protected:
  void SetUp() override {
    hgdrawtest::HGDrawFixture::SetUp();
    factory_ = Get<ZarnFXHGDrawEntityCollectorFactoryEntity>(
        Make<ZarnFXHGDrawEntityCollectorFactoryEntitySeed>(kZarnFxCollectorMask));
    ASSERT_NE(nullptr, factory_);
    dc_ = std::make_unique<hgdrawtest::ScopedDrawContext>(device_, &system_);
  }
  // Collectors are destroyed first, while the entities they were given and the factory that made
  // them still exist. The draw context follows, before the base fixture is torn down.
  void TearDown() override {
    for (ZarnFXHGDrawEntityCollector* c : collectors_) Destroy(c);
    entities_.clear();
    dc_.reset();
    hgdrawtest::HGDrawFixture::TearDown();
  }
  ZarnFXHGDrawEntityCollector* NewCollector() {
    auto* c = dynamic_cast<ZarnFXHGDrawEntityCollector*>(factory_->CreateCollector(nullptr));
    // The ASSERT macros return without a value and so cannot be used in a function that returns a
    // pointer; hence EXPECT.
    EXPECT_NE(nullptr, c);
    collectors_.push_back(c);
    return c;
  }
  // Destruction and release are separate steps because the memory goes back to the runtime heap,
  // not to plain delete.
  static void Destroy(ZarnFXHGDrawEntityCollector* c) {
    c->~ZarnFXHGDrawEntityCollector();
    TLDeallocateToHeap(c, TLGetRuntimeHeap());
  }
  PlacedEntity* Entity(tl_int32 id, tl_float32 z, tl_float32 bias = 0.0f) {
    // The vector holds owning pointers, so an entity keeps its address when the vector grows and
    // pointers handed out earlier stay valid.
    entities_.push_back(std::make_unique<PlacedEntity>(&system_, id, z, bias, &log_));
    return entities_.back().get();
  }
  // The mask set here picks the drawing direction: the tests expect far to near with bit 24, 25 or
  // 26, and near to far with 0 or 0x101. One draw context is shared, so a later call changes the
  // mask for earlier holders too.
  HGDrawContext* Pass(tl_uint32 flags) {
    (*dc_)->stageMask = flags;
    return dc_->get();
  }

  ZarnFXHGDrawEntityCollectorFactoryEntity* factory_ = nullptr;
  std::unique_ptr<hgdrawtest::ScopedDrawContext> dc_;
  std::vector<ZarnFXHGDrawEntityCollector*> collectors_;
  std::vector<std::unique_ptr<PlacedEntity>> entities_;
  std::vector<tl_int32> log_;
};

TEST_F(CollectorTest, KeysAreViewDepthPlusBias) {
  tl_float32 m[16] = {};
  // Column 2 carries (m02, m12, m22, m32) = (2, 3, 4, 5).
  m[2] = 2.0f;
  m[6] = 3.0f;
  m[10] = 4.0f;
  m[14] = 5.0f;
  const tl_float32 p[4] = {1.0f, 2.0f, 10.0f, 0.0f};
  // The sum is 40 + 5 + 6 + 2 + 0.5 = 53.5. The translation term 5 counts in full although p[3] is
  // 0, so the fourth component does not scale it. These values are exact in floating point, which
  // permits EXPECT_EQ.
  EXPECT_EQ(((4.0f * 10.0f + 5.0f) + 3.0f * 2.0f) + 2.0f * 1.0f + 0.5f, ZarnFXHGDrawEntityCollector::DepthKey(m, p, 0.5f));

  // The camera's view matrix becomes the collector's (identity: key = z + bias).
  ZarnFXHGDrawEntityCollector* c = NewCollector();
  PlacedEntity* e = Entity(1, 7.0f, 0.25f);
  ASSERT_TRUE(c->Collect(e, ZE4VA::kFXHGDrawKindParticle));
  EXPECT_EQ(7.25f, (*c->content)[0].key);
  EXPECT_EQ(3u, (*c->content)[0].drawKind);

  HGCameraEntity camera(&system_, 0);
  Mtx44 world = {};
  for (int i = 0; i < 4; ++i) world.m[i][i] = 1.0f;
  world.m[3][2] = 3.0f;  // camera at z = 3 looking down +z
  camera.SetWorldMatrix(world);
  // The camera must be set before Collect for its matrix to enter the key. If the view matrix is
  // the inverse of this world matrix, its m[3][2] is -3 and the second key becomes -3 + 7 + 0.25 =
  // 4.25.
  c->SetCameraEntity(&camera);
  EXPECT_EQ(3.0f, c->GetCameraPosition()[2]);
  ASSERT_TRUE(c->Collect(e, ZE4VA::kFXHGDrawKindParticle));
  EXPECT_EQ(camera.GetViewMatrix().m[3][2] + 7.0f + 0.25f, (*c->content)[1].key);
}

TEST_F(CollectorTest, EffectPassesDrawFarToNearOthersNearToFar) {
  ZarnFXHGDrawEntityCollector* c = NewCollector();
  for (auto [id, z] : {std::pair{1, 5.0f}, {2, 1.0f}, {3, 9.0f}, {4, 3.0f}}) ASSERT_TRUE(c->Collect(Entity(id, z), 3));
  // NaN compares false with every number, so it has no place in a sorted order. Collect still
  // accepts the entity, and the others must come out in the right order around it.
  ASSERT_TRUE(c->Collect(Entity(5, std::numeric_limits<float>::quiet_NaN()), 3));
  struct Case {
    tl_uint32 flags;
    std::vector<tl_int32> order;
  };
  // The depths are 9, 5, 3 and 1 for ids 3, 1, 4 and 2, which is the far-to-near list; the other
  // two masks give its reverse.
  for (const Case& k : {Case{1u << 24, {3, 1, 4, 2}}, Case{1u << 26, {3, 1, 4, 2}}, Case{0x101, {2, 4, 1, 3}},
                        Case{0, {2, 4, 1, 3}}}) {
    log_.clear();
    // Drawing leaves the content in place, so one collector can be drawn four times in different
    // directions.
    c->Draw(Pass(k.flags));
    EXPECT_EQ(k.order, log_) << std::hex << k.flags;  // the NaN key is never drawn
  }
  // An empty collector draws nothing and drains at once.
  ZarnFXHGDrawEntityCollector* empty = NewCollector();
  log_.clear();
  empty->Draw(Pass(1u << 24));
  EXPECT_EQ(0u, empty->BeginMergedDrain());
  EXPECT_TRUE(empty->DrainTo(Pass(1u << 24), 0.0f));
  EXPECT_TRUE(log_.empty());
}

TEST_F(CollectorTest, ContentGrowsByDoubling) {
  ZarnFXHGDrawEntityCollector* c = NewCollector();
  EXPECT_EQ(50u, c->content->capacity());
  PlacedEntity* e = Entity(1, 0.0f);
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(c->Collect(e, 3));
  EXPECT_EQ(50u, c->content->capacity());
  // This is the 51st entry, one more than the initial capacity holds.
  ASSERT_TRUE(c->Collect(e, 3));
  EXPECT_EQ(100u, c->content->capacity());
  // Fills entries 52 to 100, so the Collect after the loop is the 101st and forces the next
  // doubling.
  for (int i = 51; i < 100; ++i) ASSERT_TRUE(c->Collect(e, 3));
  ASSERT_TRUE(c->Collect(e, 3));
  EXPECT_EQ(200u, c->content->capacity());
}

TEST_F(CollectorTest, MergedDrainInterleavesAndStopsAtTheThreshold) {
  const tl_float32 inf = std::numeric_limits<float>::infinity();
  const tl_float32 nan = std::numeric_limits<float>::quiet_NaN();
  // Ascending (pass without the effect bits).
  {
    ZarnFXHGDrawEntityCollector* c = NewCollector();
    for (auto [id, z] : {std::pair{1, 2.0f}, {2, nan}, {3, 5.0f}, {4, inf}, {5, 8.0f}}) c->Collect(Entity(id, z), 3);
    // The count covers all stored entries, including the NaN and infinite keys that are not drawn
    // below. This call starts the drain, and the DrainTo calls after it continue from where the
    // previous one stopped.
    EXPECT_EQ(5u, c->BeginMergedDrain());
    log_.clear();
    // Key 2 lies before the threshold 4 and is drawn; key 5 stops the drain. The result is false
    // while an entry is still waiting.
    EXPECT_FALSE(c->DrainTo(Pass(0), 4.0f));
    EXPECT_EQ((std::vector<tl_int32>{1}), log_);
    EXPECT_FALSE(c->DrainTo(Pass(0), 6.0f));
    EXPECT_EQ((std::vector<tl_int32>{1, 3}), log_);
    // The threshold is the largest finite float. Key 8 passes, but infinity lies beyond it, so the
    // drain still reports false.
    EXPECT_FALSE(c->DrainTo(Pass(0), 3.4028235e38f));
    EXPECT_EQ((std::vector<tl_int32>{1, 3, 5}), log_);  // +infinity stays undrawn
  }
  // Descending (an effect pass): NaN skipped without stopping, -infinity stays.
  {
    ZarnFXHGDrawEntityCollector* c = NewCollector();
    for (auto [id, z] : {std::pair{1, 2.0f}, {2, nan}, {3, 5.0f}, {4, -inf}, {5, 8.0f}}) c->Collect(Entity(id, z), 3);
    c->BeginMergedDrain();
    log_.clear();
    // In a descending pass the comparison turns round: keys 8 and 5 lie above 4 and are drawn, and
    // key 2 waits for a lower threshold.
    EXPECT_FALSE(c->DrainTo(Pass(1u << 25), 4.0f));
    EXPECT_EQ((std::vector<tl_int32>{5, 3}), log_);
    EXPECT_FALSE(c->DrainTo(Pass(1u << 25), -3.4028235e38f));
    EXPECT_EQ((std::vector<tl_int32>{5, 3, 1}), log_);
  }
  // All finite: the final threshold drains everything.
  {
    ZarnFXHGDrawEntityCollector* c = NewCollector();
    for (auto [id, z] : {std::pair{1, 2.0f}, {2, nan}, {3, -5.0f}}) c->Collect(Entity(id, z), 3);
    c->BeginMergedDrain();
    log_.clear();
    // A NaN entry does not count as waiting: the drain reports true although id 2 was never drawn.
    EXPECT_TRUE(c->DrainTo(Pass(0), 3.4028235e38f));
    EXPECT_EQ((std::vector<tl_int32>{3, 1}), log_);
  }
}

TEST_F(CollectorTest, FactoryHandsOutGameCollectorsAndAcceptsTheParameterCommand) {
  EXPECT_EQ(kZarnFxCollectorMask, factory_->GetCollectorMask());
  // Both counters are static and carry over from collectors made earlier in the process, so the
  // test compares differences, not absolute values.
  const tl_uint32 madeBefore = ZarnFXHGDrawEntityCollectorFactoryEntity::GetMadeCount();
  const tl_uint32 collectedBefore = ZarnFXHGDrawEntityCollector::GetCollectedCount();
  ZarnFXHGDrawEntityCollector* a = NewCollector();
  ZarnFXHGDrawEntityCollector* b = NewCollector();
  // The program-wide counts: two collectors handed out, one entity collected (a refused
  // entity is not counted).
  EXPECT_EQ(madeBefore + 2, ZarnFXHGDrawEntityCollectorFactoryEntity::GetMadeCount());
  ASSERT_TRUE(a->Collect(Entity(1, 2.0f, 0.0f), ZE4VA::kFXHGDrawKindParticle));
  EXPECT_FALSE(a->Collect(nullptr, ZE4VA::kFXHGDrawKindParticle));
  EXPECT_EQ(collectedBefore + 1, ZarnFXHGDrawEntityCollector::GetCollectedCount());
  EXPECT_EQ(kZarnFxCollectorMask, a->collectorMask);
  // Every collector needs its own content, or entries of one would show up in the other.
  EXPECT_NE(a->content, b->content);
  EXPECT_EQ(2u, factory_->GetContentCount());
  EXPECT_TRUE(factory_->ExecuteGameCommand(0x804A, nullptr));
  EXPECT_EQ(2u, factory_->GetContentCount());
  EXPECT_TRUE(factory_->ExecuteGameCommand(0x8029, nullptr));  // trim keeps what the frame used
  EXPECT_EQ(2u, factory_->GetContentCount());
  // An unknown command is answered with false, so the caller can tell that the factory did not
  // handle it.
  EXPECT_FALSE(factory_->ExecuteGameCommand(0x8030, nullptr));
  // This command drops the contents while both collectors still exist; afterwards the test does
  // nothing with them but destroy them in TearDown.
  EXPECT_TRUE(factory_->ExecuteGameCommand(0x8028, nullptr));
  EXPECT_EQ(0u, factory_->GetContentCount());
}

// A translucent model at a depth.
class Model : public NS_ZARN::ZarnDrawEntity {
 public:
  Model(HGSystem* s, tl_int32 id, tl_float32 depth, std::vector<tl_int32>* log)
      : ZarnDrawEntity(s, 0, NS_ZARN::ZarnOTCollector::kTranslucentStage, 1, 0, NS_ZARN::ZarnDrawFlags{}), id_(id),
        depth_(depth), log_(log) {}
  // Both depth queries ignore the matrix and return the fixed depth, so the model's place in the
  // order does not depend on a camera.
  tl_float32 GetCenterDepth(const Mtx44&) override { return depth_; }
  tl_float32 GetSortDepth(const Mtx44&) override { return depth_; }
  void Draw(HGDrawContext*, tl_uint32) override { log_->push_back(id_); }

 private:
  tl_int32 id_;
  tl_float32 depth_;
  std::vector<tl_int32>* log_;
};

// Nested in the ordering table, the effect collector takes the entities of group 8 and
// its entries are drained between the table's by depth (far to near in the translucent
// stage), the rest at the end.
TEST_F(CollectorTest, TheOrderingTableInterleavesTheEffectsByDepth) {
  // Passing the effect factory's handle as the last argument is what gives the table its nested
  // collector.
  const tl_uint32 ot = NS_ZARN::CreateOTCollectorFactory(&system_, 16u, -12.0f, 100.0f, 0x3000000u, 0, 0, 0,
                                                         factory_->GetHandle());
  handles_.push_back(ot);
  Replay();
  // Static storage outlives the collector that works on this buffer and keeps 8 KB off the stack.
  alignas(16) static tl_uint8 items[8192];
  HGDrawEntityItemBuffer buffer(items, sizeof items);
  HGDrawEntityCollector* collector = Get<NS_ZARN::ZarnOTCollectorFactoryEntity>(ot)->CreateCollector(&buffer);
  ASSERT_NE(nullptr, collector);
  auto* table = static_cast<NS_ZARN::ZarnOTCollector*>(collector);
  ASSERT_NE(nullptr, dynamic_cast<ZarnFXHGDrawEntityCollector*>(table->GetNested()));
  Model far(&system_, 10, 10.0f, &log_), near(&system_, 4, 4.0f, &log_);
  // Ids equal depths here and for the two models, so the log reads as a list of depths. Effect 12
  // comes before model 10, effect 6 falls between models 10 and 4, and effect 2 has no model after
  // it and is drained at the end.
  for (auto [id, z] : {std::pair{12, 12.0f}, {6, 6.0f}, {2, 2.0f}}) {
    entities_.push_back(std::make_unique<PlacedEntity>(&system_, id, z, 0.0f, &log_, 8));
    ASSERT_TRUE(table->AddEntity(entities_.back().get(), 3));
  }
  ASSERT_TRUE(table->AddEntity(&far, 0));
  ASSERT_TRUE(table->AddEntity(&near, 0));
  log_.clear();
  table->DrawStage(Pass(NS_ZARN::ZarnOTCollector::kTranslucentStage));
  EXPECT_EQ((std::vector<tl_int32>{12, 10, 6, 4, 2}), log_);
  // This collector was not made through NewCollector, so TearDown does not know it. It is deleted
  // here, while the two models and the effect entities are still alive.
  TLDelete(collector);
}

}  // namespace zarn_fx_collector_test
