/*
 * Drives the particle and cluster draw entities with command packets and checks what reaches the
 * draw group behind them. The fixture installs a maker that supplies NotingGroup, whose calls are
 * appended to one shared log, so a test can compare the order of events as a list of strings.
 * Send() runs a single packet directly on an entity and returns whether its code was handled.
 * Tests that write through W() need Replay() before they look at the entities. Two switches make
 * group creation or object replacement fail, and SetUp() turns both back on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntities.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntityCollector.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"
#include "Math/Primitives.h"
#include "ApplicationLibrary/ViviDizorera/tests/HGDrawTestSupport.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace ze4va_draw_entities_test {

using namespace TLHG;
using namespace ZE4VA;

// Points at the running fixture's log_ and is null outside a test, so a group must not be called
// after TearDown() has finished.
std::vector<std::string>* g_log = nullptr;
bool g_makeGroups = true;
// When false the replacement is still logged but reported as failed, which lets a test tell a
// refused command from one that arrived and failed.
bool g_replaceSucceeds = true;

// A draw group that notes what it is told; its box follows the transform record's first
// eight floats.
class NotingGroup : public FXHGDrawGroup {
 public:
  explicit NotingGroup(const FXHGDrawGroupRequest& r) : request(r) {}
  void Destroy() override {
    g_log->push_back("destroy");
    this->~NotingGroup();
    TLDeallocateToHeap(this, request.heap);
  }
  // The text tells a given record from a null one: 24 bytes log "replace 24 bytes", while null
  // with size 0 logs "replace 0".
  bool ReplaceDrawObject(const void*, const void* record, tl_uint32 size) override {
    g_log->push_back("replace " + std::to_string(size) + (record ? " bytes" : ""));
    return g_replaceSucceeds;
  }
  // Reads 32 bytes: floats 0 to 3 become the minimum and 4 to 7 the maximum that GetBounds()
  // returns.
  void ApplyTransform(const tl_uint8* record) override {
    std::memcpy(box, record, sizeof box);
    g_log->push_back("transform");
  }
  void GetBounds(Vec4* minimum, Vec4* maximum) const override {
    *minimum = {box[0], box[1], box[2], box[3]};
    *maximum = {box[4], box[5], box[6], box[7]};
  }
  void GetTranslation(tl_float32 out[3]) const override {
    out[0] = 1;
    out[1] = 2;
    out[2] = 3;
  }
  tl_float32 GetSortBias() const override { return 0.5f; }
  void Draw(const FXHGDrawArguments& args) override { g_log->push_back("draw " + std::to_string(args.drawKind)); }
  void SetTime(tl_float32 t) override { g_log->push_back("time " + std::to_string(static_cast<int>(t))); }
  void PassParameterBlock(const void*, const void*, tl_uint32 size) override {
    g_log->push_back("block " + std::to_string(size));
  }
  void ReplaceEmitter(const void*) override { g_log->push_back("emitter"); }
  void ReplaceMovement(const void*) override { g_log->push_back("movement"); }

  FXHGDrawGroupRequest request;
  tl_float32 box[8] = {};
};

// Returns null without logging when groups are switched off. The memory comes from the request's
// heap because Destroy() gives it back to that same heap.
FXHGDrawGroup* MakeGroup(const FXHGDrawGroupRequest& request) {
  if (!g_makeGroups) return nullptr;
  g_log->push_back(request.cluster ? "make cluster" : "make particle");
  void* memory = TLAllocate(sizeof(NotingGroup), 16, request.heap);
  return memory ? ::new (memory) NotingGroup(request) : nullptr;
}

class DrawEntitiesTest : public hgdrawtest::HGDrawFixture {
 protected:
  void SetUp() override {
    hgdrawtest::HGDrawFixture::SetUp();
    g_log = &log_;
    g_makeGroups = true;
    g_replaceSucceeds = true;
    FXHGSetDrawGroupMaker(&MakeGroup);
  }
  void TearDown() override {
    // The base teardown runs first, while g_log is still set, since a group destroyed during it
    // writes to the log.
    hgdrawtest::HGDrawFixture::TearDown();
    FXHGSetDrawGroupMaker(nullptr);
    g_log = nullptr;
  }
  // Runs one packet of that code, written by the lambda, on the entity; whether handled.
  bool Send(HGEntity* entity, tl_uint32 code, const std::function<void(HGCommandWriter*)>& payload) {
    // Shared by all calls and rewritten from the start each time, so one packet with its payload
    // must fit in 1024 bytes. The 16-byte alignment suits payloads that reserve at 16.
    alignas(16) static tl_uint8 buffer[1024];
    HGCommandWriter w;
    w.Reset(buffer, sizeof buffer);
    // The target handle does not pick the receiver here, because DispatchCommand() is called on
    // the given entity itself.
    w.BeginPacket(code, 0x80000001u);
    if (payload) payload(&w);
    w.EndPacket();
    w.WriteEndPacket();
    HGCommandReader r;
    r.Reset(buffer, sizeof buffer);
    // Steps onto the packet; only then does the reader hold the code that is dispatched below.
    r.NextPacket();
    return entity->DispatchCommand(r.code, &r);
  }
  static void Word(HGCommandWriter* w, tl_uint32 v) { std::memcpy(w->Reserve(4, 4), &v, 4); }
  static void Address(HGCommandWriter* w, const void* p) { std::memcpy(w->Reserve(8, 8), &p, 8); }
  tl_uint32 Particle() { return Make<FXHGParticleDrawEntitySeed>(nullptr, nullptr, nullptr, 0.0f); }
  tl_uint32 Cluster() { return Make<FXHGClusterDrawEntitySeed>(nullptr, nullptr, nullptr, nullptr, 0.0f); }

  std::vector<std::string> log_;
};

TEST_F(DrawEntitiesTest, KindsSeedsVisibilityAndSortCentres) {
  auto* p = Get<FXHGParticleDrawEntity>(Particle());
  auto* c = Get<FXHGClusterDrawEntity>(Cluster());
  ASSERT_NE(nullptr, p);
  ASSERT_NE(nullptr, c);
  EXPECT_EQ((std::vector<std::string>{"make particle", "make cluster"}), log_);
  EXPECT_EQ(3u, p->GetDrawKind());
  EXPECT_EQ(5u, c->GetDrawKind());
  // A new entity is visible but has no stage bit, and its group mask has every bit set. The
  // appearance command replaces both masks.
  EXPECT_EQ(0u, p->GetStageMask());
  EXPECT_EQ(0xFFFFFFFFu, p->GetGroupMask());
  EXPECT_TRUE(p->IsVisible());
  // The whole word decides.
  for (auto [word, visible] : {std::pair{0u, false}, {256u, true}, {0u, false}, {1u, true}}) {
    // 256 has a zero low byte, so reading only that byte would wrongly hide the entity. Each
    // nonzero word follows a zero one, so that showing it is a real change.
    EXPECT_TRUE(Send(p, 0x8001, [&](HGCommandWriter* w) { Word(w, word); }));
    EXPECT_EQ(visible, p->IsVisible()) << word;
  }
  tl_float32 position[4], bias = 0;
  p->GetSortCenter(position, &bias);
  EXPECT_EQ((std::vector<float>{1, 2, 3, 0}), std::vector<float>(position, position + 4));
  EXPECT_EQ(0.5f, bias);
  EXPECT_STREQ("FXHGParticleDrawEntity", p->GetRuntimeClass()->GetName());
}

TEST_F(DrawEntitiesTest, WithoutADrawGroupNothingChangesAndNothingDraws) {
  // Has to be set before the entities are made, because the group is requested during their
  // creation.
  g_makeGroups = false;
  auto* p = Get<FXHGParticleDrawEntity>(Particle());
  auto* c = Get<FXHGClusterDrawEntity>(Cluster());
  ASSERT_EQ(nullptr, p->GetDrawGroup());
  const tl_uint8 record[128] = {1, 2, 3};
  for (FXHGGroupDrawEntity* e : {static_cast<FXHGGroupDrawEntity*>(p), static_cast<FXHGGroupDrawEntity*>(c)}) {
    for (tl_uint32 code : {0x802Cu, 0x802Du, 0x802Eu, 0x802Fu, 0x8030u, 0x8031u}) {
      // The result is not checked, since each kind refuses some of these codes: particles don't
      // handle 0x802C and clusters don't handle 0x8030. One payload shape serves all of them.
      Send(e, code, [&](HGCommandWriter* w) {
        Address(w, record);
        Word(w, 4);
        std::memcpy(w->Reserve(128, 16), record, 128);
      });
    }
    EXPECT_EQ(0u, e->GetStageMask());
    const Aabb& box = static_cast<const HGAabb*>(e->GetBounds())->GetBox();
    EXPECT_EQ(0.0f, box.minimum.x);
    // The bias starts at 7 so that the zero below proves it was written. Without a group the
    // centre is the origin with a fourth component of 1, whereas with a group that component is 0.
    tl_float32 position[4], bias = 7;
    e->GetSortCenter(position, &bias);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 1}), std::vector<float>(position, position + 4));
    EXPECT_EQ(0.0f, bias);
    e->Draw(nullptr, 3);
  }
  EXPECT_TRUE(log_.empty());
}

TEST_F(DrawEntitiesTest, CommandsReachTheDrawGroup) {
  auto* p = Get<FXHGParticleDrawEntity>(Particle());
  auto* c = Get<FXHGClusterDrawEntity>(Cluster());
  // Drops the two "make" lines, so the final list holds only what the commands and draws caused.
  log_.clear();
  // The appearance: the record's bytes, then the masks.
  const tl_uint8 record[20] = {9};
  // The payload order is the definition's address, the record size, the record bytes, the stage
  // mask and the group mask. The masks lie behind a record of variable length, so a reader has to
  // skip exactly the stated size to find them.
  auto appearance = [&](HGCommandWriter* w) {
    Address(w, record);
    Word(w, 20);
    std::memcpy(w->Reserve(20, 4), record, 20);
    Word(w, 1u << 24);
    Word(w, 8);
  };
  EXPECT_TRUE(Send(p, 0x802E, appearance));
  EXPECT_EQ(1u << 24, p->GetStageMask());
  EXPECT_EQ(8u, p->GetGroupMask());
  // A failed creation keeps the masks.
  g_replaceSucceeds = false;
  EXPECT_TRUE(Send(c, 0x802E, appearance));
  // The group was asked, as the second "replace 20 bytes" in the log shows, but its failure left
  // the stage mask at the initial 0.
  EXPECT_EQ(0u, c->GetStageMask());
  // The transform: the group's box becomes the region.
  EXPECT_TRUE(Send(p, 0x802F, [](HGCommandWriter* w) {
    // The command carries 32 floats, 128 bytes. The group takes its box from the first eight,
    // which gives a minimum y of -2 and a maximum z of 6.
    const tl_float32 t[32] = {-1, -2, -3, 0, 4, 5, 6, 0};
    std::memcpy(w->Reserve(128, 16), t, 128);
  }));
  const Aabb& box = static_cast<const HGAabb*>(p->GetBounds())->GetBox();
  EXPECT_EQ(-2.0f, box.minimum.y);
  EXPECT_EQ(6.0f, box.maximum.z);
  EXPECT_TRUE(Send(p, 0x8030, [](HGCommandWriter* w) {
    const tl_float32 t = 12.0f;
    std::memcpy(w->Reserve(4, 4), &t, 4);
  }));
  EXPECT_FALSE(Send(c, 0x8030, [](HGCommandWriter* w) { Word(w, 0); }));  // clusters have no time command
  EXPECT_TRUE(Send(c, 0x8031, [](HGCommandWriter* w) {
    Address(w, nullptr);
    Word(w, 16);
    std::memset(w->Reserve(16, 16), 0, 16);
  }));
  EXPECT_TRUE(Send(c, 0x802C, [](HGCommandWriter* w) { Address(w, nullptr); }));
  EXPECT_TRUE(Send(c, 0x802D, [](HGCommandWriter* w) { Address(w, nullptr); }));
  // Only clusters take the emitter command; a particle entity reports the code as not handled.
  EXPECT_FALSE(Send(p, 0x802C, [](HGCommandWriter* w) { Address(w, nullptr); }));
  // Short payloads change nothing.
  EXPECT_TRUE(Send(p, 0x802E, [](HGCommandWriter* w) { Word(w, 1); }));
  // A payload that is too short still counts as handled, but it must not reach the group. Here 4
  // bytes stand in place of 128.
  EXPECT_TRUE(Send(p, 0x802F, [](HGCommandWriter* w) { Word(w, 1); }));
  // The size word promises 4096 bytes and none follow, so the stated size has to be checked
  // against what is left in the packet before the block is passed on.
  EXPECT_TRUE(Send(p, 0x8031, [](HGCommandWriter* w) {
    Address(w, nullptr);
    Word(w, 4096);
  }));
  p->Draw(nullptr, 3);
  c->Draw(nullptr, 5);
  // The short packets leave no entry between "movement" and "draw 3".
  EXPECT_EQ((std::vector<std::string>{"replace 20 bytes", "replace 20 bytes", "transform", "time 12", "block 16",
                                      "emitter", "movement", "draw 3", "draw 5"}),
            log_);
}

TEST_F(DrawEntitiesTest, TheGameThreadWritersMatchTheEntitiesReaders) {
  const tl_uint32 ph = Particle(), ch = Cluster();
  log_.clear();
  const tl_uint8 record[24] = {1, 2, 3};
  const int definition = 0;
  FXHGWriteAppearance(W(), ph, &definition, record, 24, 1u << 25, 8);
  // A null record with size 0 is allowed: the replacement still happens and the masks that follow
  // are still read correctly.
  FXHGWriteAppearance(W(), ch, &definition, nullptr, 0, 0x101, 8);
  alignas(16) tl_float32 transform[32] = {-1, -2, -3, 1, 4, 5, 6, 1};
  FXHGWriteTransform(W(), ph, transform);
  FXHGWriteClusterEmitter(W(), ch, &definition);
  FXHGWriteClusterMovement(W(), ch, &definition);
  // Nothing has reached the entities until now. The log then follows the order of writing, across
  // both entities.
  Replay();
  auto* p = Get<FXHGParticleDrawEntity>(ph);
  auto* c = Get<FXHGClusterDrawEntity>(ch);
  EXPECT_EQ(1u << 25, p->GetStageMask());
  EXPECT_EQ(0x101u, c->GetStageMask());
  EXPECT_EQ(8u, c->GetGroupMask());
  const Aabb& box = static_cast<const HGAabb*>(p->GetBounds())->GetBox();
  EXPECT_EQ(-3.0f, box.minimum.z);
  EXPECT_EQ(4.0f, box.maximum.x);
  EXPECT_EQ((std::vector<std::string>{"replace 24 bytes", "replace 0", "transform", "emitter", "movement"}), log_);
}

// A collector that notes what it is offered.
class NotingCollector : public HGDrawEntityCollector {
 public:
  bool Collect(HGDrawEntity* entity, tl_uint32 value) override {
    taken.push_back({entity, value});
    return true;
  }
  std::vector<std::pair<HGDrawEntity*, tl_uint32>> taken;
};
class NotingFactory : public HGDrawEntityCollectorFactoryEntity {
 public:
  using HGDrawEntityCollectorFactoryEntity::HGDrawEntityCollectorFactoryEntity;
  // Allocates from the heap of the factory's owner with 128-byte alignment, and keeps the pointer
  // in last so the test can find the collector that the selector asked for.
  HGDrawEntityCollector* CreateCollector(HGDrawEntityItemBuffer*) override {
    void* memory = TLAllocate(sizeof(NotingCollector), 128, HGGetEntityHeap(GetOwner()));
    last = memory ? ::new (memory) NotingCollector() : nullptr;
    return last;
  }
  NotingCollector* last = nullptr;
};
class NotingFactorySeed : public HGEntitySeed {
 public:
  HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override { return MakeEntity<NotingFactory>(s, h); }
};

TEST_F(DrawEntitiesTest, OnlyShownEntitiesWithAGroupAreOfferedWithTheirKind) {
  auto* p = Get<FXHGParticleDrawEntity>(Particle());
  auto* c = Get<FXHGClusterDrawEntity>(Cluster());
  // Switched off only after p and c have their groups, so that just the next entity lacks one.
  g_makeGroups = false;
  auto* none = Get<FXHGParticleDrawEntity>(Particle());
  auto* factory = Get<NotingFactory>(Make<NotingFactorySeed>());
  // A null record of size 0 is enough here; the command is sent for its two masks, both 1, in line
  // with the values given to AddCollector() below.
  Send(p, 0x802E, [](HGCommandWriter* w) {
    Address(w, nullptr);
    Word(w, 0);
    Word(w, 1);
    Word(w, 1);
  });
  Send(c, 0x802E, [](HGCommandWriter* w) {
    Address(w, nullptr);
    Word(w, 0);
    Word(w, 1);
    Word(w, 1);
  });
  HGDrawEntitySelector selector(&system_);
  ASSERT_NE(nullptr, selector.AddCollector(nullptr, factory->GetHandle(), 0, 1, 1));
  NotingCollector* collector = factory->last;
  selector.Reset();
  p->OfferTo(&selector);
  selector.Reset();
  c->OfferTo(&selector);
  selector.Reset();
  none->OfferTo(&selector);
  Send(p, 0x8001, [](HGCommandWriter* w) { Word(w, 0); });
  selector.Reset();
  p->OfferTo(&selector);
  // Four offers were made and two taken. The entity without a group and the hidden particle were
  // both left out, the latter although it had been accepted while visible.
  ASSERT_EQ(2u, collector->taken.size());
  EXPECT_EQ(p, collector->taken[0].first);
  EXPECT_EQ(3u, collector->taken[0].second);
  EXPECT_EQ(c, collector->taken[1].first);
  EXPECT_EQ(5u, collector->taken[1].second);
}

TEST_F(DrawEntitiesTest, DestroyingTheEntityDestroysItsGroup) {
  const tl_uint32 h = Particle();
  log_.clear();
  // Gives up the one reference from creation, so the entity is destroyed on replay and has to
  // destroy its group with it.
  HGCommandWriter::ReleaseEntity(W(), h);
  Replay();
  EXPECT_EQ((std::vector<std::string>{"destroy"}), log_);
}

}  // namespace ze4va_draw_entities_test
