/*
 * Checks which entities a scene lists, in what order it offers them, and how many references it
 * holds on them. Scenes and entities are made by commands and changed by add, remove and release
 * commands, which count once they are replayed. Drawing goes through a selector with one
 * collector, and a shared log records offers and draws in sequence. Further tests cover seeds
 * passing on their masks and classes, and a heap that cannot hold the scene's container.
 */
#include <gtest/gtest.h>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntityCollector.h"
#include "ApplicationLibrary/ViviDizorera/tests/HGCullingTestSupport.h"
#include "ClassLibrary/Core/tests/CountingHeap.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace hg_scene_test {

using namespace hg_culling;

class HGSceneEntityTest : public CullingFixture {
 protected:
  // Replays at once so that a live pointer can be returned. The handle stays in scene_, because
  // later commands address the scene by handle.
  HGAddOrderSceneEntity* NewScene() {
    scene_ = Create<HGAddOrderSceneEntitySeed>(1u, 1u);
    Replay();
    return Live<HGAddOrderSceneEntity>(scene_);
  }
  tl_uint32 NewEntity(const char* name, tl_uint32 stage = 0xFFFFFFFFu) {
    return CreateDrawn(name, stage, 0xFFFFFFFFu, Point(0, 0, 0), Point(1, 1, 1));
  }
  // Offers the scene to a selector with one default collector that takes everything and
  // draws it; returns the log.
  EventLog OfferAndDraw(HGAddOrderSceneEntity* scene) {
    // The collector keeps its items in this local storage, so offering and drawing must both
    // finish before the function returns.
    alignas(16) tl_uint8 storage[2048];
    HGDrawEntityItemBuffer buffer(storage, sizeof storage);
    HGDrawEntitySelector selector(&system_);
    HGDrawEntityCollector* collector = selector.AddCollector(&buffer, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
    // Drops what earlier steps logged, so the result holds just this offer and draw.
    log_.clear();
    scene->OfferTo(&selector);
    collector->Draw(nullptr);
    return log_;
  }

  tl_uint32 scene_ = 0;
};

TEST_F(HGSceneEntityTest, EntitiesAreOfferedInTheOrderOfTheirAddCommands) {
  const tl_uint32 a = NewEntity("a");
  const tl_uint32 b = NewEntity("b");
  const tl_uint32 c = NewEntity("c");
  HGAddOrderSceneEntity* scene = NewScene();
  ASSERT_NE(nullptr, scene);
  // Added as c, a, b although created as a, b, c, so the expected log cannot come from creation
  // order.
  CommandU32(scene_, kHGCmdSceneAdd, c);
  CommandU32(scene_, kHGCmdSceneAdd, a);
  CommandU32(scene_, kHGCmdSceneAdd, b);
  Command(scene_, 55);  // leaves the list as it is
  Replay();
  EXPECT_EQ(3u, scene->GetEntityCount());
  const EventLog expected = {"offer c", "offer a", "offer b", "draw c 0", "draw a 0", "draw b 0"};
  EXPECT_EQ(expected, OfferAndDraw(scene));
  // One reference from creation and one from the scene's entry; the selector and the collector
  // have left none behind.
  EXPECT_EQ(2, Live<HGDrawEntity>(a)->GetReferenceCount());
}

TEST_F(HGSceneEntityTest, AnEntityListedTwiceGetsOneReferenceBackPerEntry) {
  const tl_uint32 a = NewEntity("a");
  const tl_uint32 b = NewEntity("b");
  HGAddOrderSceneEntity* scene = NewScene();
  CommandU32(scene_, kHGCmdSceneAdd, a);
  CommandU32(scene_, kHGCmdSceneAdd, b);
  CommandU32(scene_, kHGCmdSceneAdd, a);
  Replay();
  HGDrawEntity* entityA = Live<HGDrawEntity>(a);
  // Creation plus one reference for each of the two entries.
  EXPECT_EQ(3, entityA->GetReferenceCount());
  EXPECT_EQ((EventLog{"offer a", "offer b", "offer a", "draw a 0", "draw b 0", "draw a 0"}), OfferAndDraw(scene));

  // A single remove takes out both entries of a and gives back both references, 3 down to 1,
  // leaving b alone in the list.
  CommandU32(scene_, kHGCmdSceneRemove, a);
  Replay();
  EXPECT_EQ(1u, scene->GetEntityCount());
  EXPECT_EQ(Live<HGDrawEntity>(b), scene->GetEntityAt(0));
  EXPECT_EQ(1, entityA->GetReferenceCount());
  // Removing an entity that is not listed gives nothing back.
  CommandU32(scene_, kHGCmdSceneRemove, a);
  Replay();
  EXPECT_EQ(1, entityA->GetReferenceCount());

  // The scene's last reference goes with its entry: the entity dies.
  Command(b, kHGCmdRelease);
  Replay();
  ASSERT_NE(nullptr, Live<HGDrawEntity>(b));
  CommandU32(scene_, kHGCmdSceneRemove, b);
  Replay();
  EXPECT_EQ(nullptr, Live<HGDrawEntity>(b));
  EXPECT_EQ(0u, scene->GetEntityCount());
  Command(a, kHGCmdRelease);
  Replay();
}

TEST_F(HGSceneEntityTest, DestroyingTheSceneReleasesEveryEntry) {
  const tl_uint32 a = NewEntity("a");
  const tl_uint32 camera = Create<HGCameraEntitySeed>();
  HGAddOrderSceneEntity* scene = NewScene();
  CommandU32(scene_, kHGCmdSceneAdd, a);
  CommandU32(scene_, kHGCmdSceneAdd, a);
  CommandU32(scene_, kHGCmdSceneAdd, camera);     // no draw entity: not added
  CommandU32(scene_, kHGCmdSceneAdd, 0x80FFFFFFu);  // no entity at all
  Replay();
  EXPECT_EQ(2u, scene->GetEntityCount());
  // Still the creation reference alone: a handle the scene turns down must not gain one.
  EXPECT_EQ(1, Live<HGEntity>(camera)->GetReferenceCount());
  // Creation plus two entries. Releasing the scene returns two, which leaves the 1 checked at the
  // end.
  EXPECT_EQ(3, Live<HGEntity>(a)->GetReferenceCount());
  Command(scene_, kHGCmdRelease);
  Replay();
  EXPECT_EQ(nullptr, Live<HGEntity>(scene_));
  EXPECT_EQ(1, Live<HGEntity>(a)->GetReferenceCount());
}

TEST_F(HGSceneEntityTest, AnEntityWithStageMaskZeroIsNeverOffered) {
  const tl_uint32 hidden = NewEntity("hidden", 0);
  const tl_uint32 shown = NewEntity("shown", 0x100);
  HGAddOrderSceneEntity* scene = NewScene();
  CommandU32(scene_, kHGCmdSceneAdd, hidden);
  CommandU32(scene_, kHGCmdSceneAdd, shown);
  Replay();
  // The scene does call the hidden entity's offer. It is the matching that fails, since a zero
  // mask shares no bit with the collector's full mask, and so no draw follows.
  EXPECT_EQ((EventLog{"offer hidden", "offer shown", "draw shown 0"}), OfferAndDraw(scene));
  EXPECT_EQ(0u, Live<LoggingDrawEntity>(hidden)->lastMatch);
  EXPECT_EQ(1u, Live<LoggingDrawEntity>(shown)->lastMatch);
}

TEST_F(HGSceneEntityTest, SeedsCopyTheirMasksAndClasses) {
  // Four different mask values, so a swapped or mixed-up pair would be noticed.
  const tl_uint32 plain = Create<HGDrawEntitySeed>(0x12u, 0x34u);
  const tl_uint32 region = Create<HGRegionEntitySeed>(0x56u, 0x78u);
  const tl_uint32 factory = Create<HGFactoryEntitySeed>();
  const tl_uint32 contexts = Create<HGDrawContextFactoryEntitySeed>();
  Replay();
  HGDrawEntity* p = Live<HGDrawEntity>(plain);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(0x12u, p->GetStageMask());
  EXPECT_EQ(0x34u, p->GetGroupMask());
  // An entity without bounds of its own points at the shared default region.
  EXPECT_EQ(HGGetDefaultRegion(), p->GetBounds());
  EXPECT_EQ(HGRegionEntity::GetRuntimeClassStatic(), Live<HGEntity>(region)->GetRuntimeClass());
  EXPECT_EQ(0x78u, Live<HGDrawEntity>(region)->GetGroupMask());
  EXPECT_EQ(HGFactoryEntity::GetRuntimeClassStatic(), Live<HGEntity>(factory)->GetRuntimeClass());
  // Asks for derivation instead of equality, because the context factory's entity may have a class
  // of its own below the factory's.
  EXPECT_TRUE(Live<HGEntity>(contexts)->GetRuntimeClass()->IsDerivedFrom(HGFactoryEntity::GetRuntimeClassStatic()));
}

class ContainerlessHeap : public CountingHeap {
 public:
  // Reports capabilities that the container code refuses, while allocations still work as in the
  // base heap.
  TLKR::TLAllocatorCapabilities GetCapabilities(tl_uint32) override { return 0x53; }
};

TEST(HGSceneEntityHeap, AHeapWithoutContainersStopsTheScene) {
  ContainerlessHeap heap;
  HGSystem system;
  ASSERT_TRUE(CreateCoreOn(&system, &heap));
  HGAddOrderSceneEntitySeed seed(1, 1);
  // The seed is called directly, without a command, so that the panic's text can be caught around
  // this one call.
  EXPECT_EQ("Tried to create container with incompatible heap.",
            gwtest::PanicText([&] { seed.CreateEntity(&system, 0x80000000u); }));
  // The entity's memory went back to the system's entity pool, and with it to the heap.
  EXPECT_EQ(0u, system.GetEntityPool()->CountLiveBlocks());
  // The core itself lives on this heap, so the two totals can match only after it is destroyed.
  system.DestroyCore();
  EXPECT_EQ(heap.allocations, heap.frees);
}

}  // namespace hg_scene_test
