// The draw environment: the game-side manager's slots and releases, the entity's
// commands, the level-of-detail choice and the draw thread's kit memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Math/Matrix.h"
#include "Platform/Physics/hkBase.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/tests/DrawTestSupport.h"

namespace draw_env_man_test {

using namespace NS_ZARN;
using drawtest::DrawFixture;
using drawtest::Packet;

// Stands in for the draw-parameter entity of slot 2: holds a level-of-detail table
// (or none).
class LodTableEntity : public TLHG::HGEntity, public DrawEnvLodTableSource {
 public:
  // The table pointer is only stored, never copied or freed, so the table must outlive the entity.
  // Null is allowed and stands for an entity that offers no table.
  LodTableEntity(TLHG::HGSystem* owner, tl_uint32 handle, const DrawEnvLodTable* table)
      : HGEntity(owner, handle), table_(table) {}
  const DrawEnvLodTable* GetLodTable() override { return table_; }

 private:
  const DrawEnvLodTable* table_;
};

// Carries the table pointer from the moment a test makes the seed until CreateEntity hands it to
// the new entity. It owns nothing either, so the tests keep their tables in locals that last for
// the whole test body.
class LodTableEntitySeed : public TLHG::HGEntitySeed {
 public:
  explicit LodTableEntitySeed(const DrawEnvLodTable* table) : table_(table) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override {
    return MakeEntity<LodTableEntity>(system, handle, table_);
  }

 private:
  const DrawEnvLodTable* table_;
};

// Commands written through W() change nothing until Replay() runs them, so each test replays
// before it reads an entity's fields.
class DrawEnvTest : public DrawFixture {
 protected:
  DrawEnvManEntity* MakeEnv() { return Get<DrawEnvManEntity>(Make<DrawEnvManEntitySeed>()); }
  // The camera is zeroed on each call, so a test states its whole level-of-detail input here: a
  // scale or bias from an earlier call does not carry over, and the view matrix is sent as zeros.
  void SetLodCamera(DrawEnvManEntity* env, tl_float32 scale, tl_int8 bias) {
    DrawEnvLodCamera camera;
    std::memset(&camera, 0, sizeof camera);
    camera.distanceScale = scale;
    camera.lodBias = bias;
    HGCommandWriter::DrawEnvSetLodCamera(W(), env->GetHandle(), camera);
    Replay();
  }
  // Puts a table source in slot 2, the slot SelectLodLevel takes its rows from. A null table still
  // fills the slot, which is a different case from leaving it empty.
  void PlugTable(DrawEnvManEntity* env, const DrawEnvLodTable* table) {
    // The slot takes no reference here: the fixture releases the entity last-made first.
    const tl_uint32 h = Make<LodTableEntitySeed>(table);
    HGCommandWriter::DrawEnvSetSlot(W(), env->GetHandle(), h, 2);
    Replay();
  }
};

// Slice 3 is the last shadow matrix, so checking it shows that the set-up reaches the end of the
// array. The starting distance scale is 0, which would turn any distance into 0; that is why the
// level-of-detail tests set a camera first.
TEST_F(DrawEnvTest, ANewEntityHoldsTheStartingValues) {
  DrawEnvManEntity* env = MakeEnv();
  ASSERT_NE(env, nullptr);
  for (TLHG::HGEntity* slot : env->slots) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(env->shadowSliceMatrices[3].m[2][2], 1.0f);
  EXPECT_EQ(env->shadowSliceMatrices[3].m[2][3], 0.0f);
  EXPECT_EQ(env->shadowParams[1].w, 1.0f);
  EXPECT_EQ(env->shadowParams[3].x, 1.0f);
  EXPECT_EQ(env->stageConstants[0], 1.0f);
  EXPECT_EQ(env->stageConstants[1], 2.0f);
  EXPECT_EQ(env->msaaOn, 1);
  EXPECT_EQ(env->lodCamera.viewMatrix[1][1], 1.0f);
  EXPECT_EQ(env->lodCamera.distanceScale, 0.0f);
}

// The input w of 9 must be dropped: the stored w is 0. The matrix is no ordinary translation,
// since its upper 3x3 part is all zero and only column 3 is filled. For row 1 the expected value
// is -(1 + 1) = -2, the negated y.
TEST_F(DrawEnvTest, WorldOffsetStoresTheNegatedPositionAndItsMatrixColumn) {
  DrawEnvManEntity* env = MakeEnv();
  HGCommandWriter::DrawEnvSetWorldOffset(W(), env->GetHandle(), Vec4{1.0f, 2.0f, 3.0f, 9.0f});
  Replay();
  EXPECT_EQ(env->worldOffset.x, -1.0f);
  EXPECT_EQ(env->worldOffset.y, -2.0f);
  EXPECT_EQ(env->worldOffset.z, -3.0f);
  EXPECT_EQ(env->worldOffset.w, 0.0f);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(env->worldOffsetMatrix.m[r][c], 0.0f);
    EXPECT_EQ(env->worldOffsetMatrix.m[r][3], -(r + 1.0f));
  }
}

// All the commands go into one replay, so a handler that upset the stream would show up in the
// values that follow it. Every texture gets its own handle number, so that two swapped fields
// cannot pass unnoticed.
TEST_F(DrawEnvTest, EachCommandWritesItsFieldsAndReadsExactlyItsPayload) {
  DrawEnvManEntity* env = MakeEnv();
  const tl_uint32 h = env->GetHandle();
  Mtx44 m;
  Mtx44Translation(&m, 4.0f, 5.0f, 6.0f);
  const Vec4 params[4] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}};
  HGCommandWriter::DrawEnvSetTime(W(), h, 2.5f);
  HGCommandWriter::DrawEnvSetShadowSliceMatrix(W(), h, 2, m);
  HGCommandWriter::DrawEnvSetShadowTexture(W(), h, 0x80000011u);
  HGCommandWriter::DrawEnvSetShadowParams(W(), h, params);
  HGCommandWriter::DrawEnvSetSceneCopyTexture(W(), h, 0x80000012u);
  HGCommandWriter::DrawEnvSetReflectionTexture(W(), h, 0x80000013u);
  HGCommandWriter::DrawEnvSetWaterHeightTexture(W(), h, 0x80000014u);
  HGCommandWriter::DrawEnvSetFadeParams(W(), h, Vec4{1, 2, 3, 360}, Vec4{512, 360, 1.0f / 512, 1.0f / 360});
  // The two flags differ on purpose: with equal values, a handler that swapped them would still
  // pass.
  HGCommandWriter::DrawEnvSetOffscreenEffects(W(), h, 1, 0);
  HGCommandWriter::DrawEnvSetHalfResolutionTexture(W(), h, 0x80000015u);
  // The field starts at 1, so only 0 can show that the command wrote it.
  HGCommandWriter::DrawEnvSetMsaa(W(), h, 0);
  // A slice outside 0..3 is ignored (its payload still read).
  HGCommandWriter::DrawEnvSetShadowSliceMatrix(W(), h, 7, m);
  // Repeats a command from the start of the batch. Reading 3.5 proves that the later value wins
  // and that the packet after the ignored slice is still read in step.
  HGCommandWriter::DrawEnvSetTime(W(), h, 3.5f);
  Replay();
  EXPECT_EQ(env->time, 3.5f);
  // The translation lies in row 3 of the matrix, so y = 5 is found at m[3][1]. Slice 0 must still
  // hold 0 there, which shows that only the named slice was written.
  EXPECT_EQ(env->shadowSliceMatrices[2].m[3][1], 5.0f);
  EXPECT_EQ(env->shadowSliceMatrices[0].m[3][1], 0.0f);
  EXPECT_EQ(env->shadowTexture, 0x80000011u);
  EXPECT_EQ(env->shadowParams[3].z, 4.0f);
  EXPECT_EQ(env->sceneCopyTexture, 0x80000012u);
  EXPECT_EQ(env->reflectionTexture, 0x80000013u);
  EXPECT_EQ(env->waterHeightTexture, 0x80000014u);
  EXPECT_EQ(env->fadeParams.w, 360.0f);
  EXPECT_EQ(env->sizeParams.x, 512.0f);
  EXPECT_EQ(env->offscreenEffectsOn, 1);
  EXPECT_EQ(env->bilateralOn, 0);
  EXPECT_EQ(env->halfResolutionTexture, 0x80000015u);
  EXPECT_EQ(env->msaaOn, 0);
}

TEST_F(DrawEnvTest, UnhandledKindsReadNothing) {
  DrawEnvManEntity* env = MakeEnv();
  for (tl_uint32 kind : {0x8008u, 0x8004u, 0x8015u}) {
    // The payload gives the handler four bytes it could wrongly read; with an empty packet, a
    // consumed size of 0 would prove nothing.
    const auto r = Dispatch(env, kind, [](TLHG::HGCommandWriter* w) { w->PutU32(3); });
    EXPECT_FALSE(r.handled) << kind;
    EXPECT_EQ(r.consumed, 0u) << kind;
  }
}

// Covers an index past the end and one below zero for setting, and one past the end for releasing.
// The count of 1 at the end is the reference from Make, so an ignored command must not touch the
// entity's count.
TEST_F(DrawEnvTest, SlotsOutsideTheTableAreIgnored) {
  DrawEnvManEntity* env = MakeEnv();
  const tl_uint32 held = Make<TLHG::HGEntitySeed>();
  HGCommandWriter::DrawEnvSetSlot(W(), env->GetHandle(), held, 6);
  HGCommandWriter::DrawEnvSetSlot(W(), env->GetHandle(), held, -1);
  HGCommandWriter::DrawEnvReleaseSlot(W(), env->GetHandle(), 9);
  Replay();
  for (TLHG::HGEntity* slot : env->slots) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(Get(held)->GetReferenceCount(), 1);
}

TEST_F(DrawEnvTest, SettingAndReleasingASlotInOneFrameKeepsTheCount) {
  DrawEnvManEntity* env = MakeEnv();
  const tl_uint32 held = Make<TLHG::HGEntitySeed>();
  // Setting a slot takes no reference, but releasing it drops one, so the caller adds the
  // reference first. The count goes from 1 to 2 here, stays at 2 when the slot is set and returns
  // to 1 on release. Without this line the release would use up the reference from Make.
  HGCommandWriter::AddRefEntity(W(), held);
  HGCommandWriter::DrawEnvSetSlot(W(), env->GetHandle(), held, 3);
  Replay();
  EXPECT_EQ(env->slots[3], Get(held));
  EXPECT_EQ(Get(held)->GetReferenceCount(), 2);
  HGCommandWriter::DrawEnvReleaseSlot(W(), env->GetHandle(), 3);
  Replay();
  EXPECT_EQ(env->slots[3], nullptr);
  EXPECT_EQ(Get(held)->GetReferenceCount(), 1);
}

// Slot 4 is filled before slot 2, yet the releases must come out as 2, then 4: the order is that
// of the slot index, not that of filling. The entity's own release comes last, because the slot
// packets are still addressed to it.
TEST_F(DrawEnvTest, TheManagerReleasesFilledSlotsInOrderThenItsEntity) {
  DrawEnvMan* man = DrawEnvMan::Create(&system_);
  ASSERT_NE(man, nullptr);
  EXPECT_EQ(DrawEnvMan::GetInstance(), man);
  const tl_uint32 env = man->GetEntityHandle();
  Replay();
  ASSERT_NE(Get<DrawEnvManEntity>(env), nullptr);
  const tl_uint32 a = Make<TLHG::HGEntitySeed>();
  const tl_uint32 b = Make<TLHG::HGEntitySeed>();
  HGCommandWriter::AddRefEntity(W(), b);
  man->SetSlot(4, b);
  HGCommandWriter::AddRefEntity(W(), a);
  man->SetSlot(2, a);
  EXPECT_EQ(man->GetSlot(2), a);
  // Runs everything written so far and leaves the writer empty, so the packets read back below are
  // only those recorded from here on.
  Replay();
  man->ReleaseSlot(5);  // empty: nothing recorded
  EXPECT_TRUE(Recorded().empty());

  // The instance pointer is cleared at once, but the releases are only recorded. The entity and
  // the references held by its slots last until the next Replay.
  DrawEnvMan::Delete();
  EXPECT_EQ(DrawEnvMan::GetInstance(), nullptr);
  const std::vector<Packet> packets = Recorded();
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_EQ(packets[0].code, kCmdDrawEnvReleaseSlot);
  // The first payload byte is enough to tell the slot number.
  EXPECT_EQ(packets[0].payload[0], 2);
  EXPECT_EQ(packets[1].code, kCmdDrawEnvReleaseSlot);
  EXPECT_EQ(packets[1].payload[0], 4);
  EXPECT_EQ(packets[2].code, TLHG::kHGCmdRelease);
  EXPECT_EQ(packets[2].target, env);
  Replay();
  EXPECT_EQ(Get(env), nullptr);
  // Each entity had two references, one from Make and one added for its slot; the slot release
  // leaves the first.
  EXPECT_EQ(Get(a)->GetReferenceCount(), 1);
  EXPECT_EQ(Get(b)->GetReferenceCount(), 1);
}

TEST_F(DrawEnvTest, ManagerValuesAndTime) {
  DrawEnvMan* man = DrawEnvMan::Create(&system_);
  Track(man->GetEntityHandle());
  Replay();
  // Before a layout is chosen there are no slices, yet a rectangle can still be asked for and
  // reads as zero.
  EXPECT_EQ(man->GetShadowSliceCount(), 0);
  EXPECT_EQ(man->GetShadowSliceRect(3)[0], 0.0f);
  man->SetShadowSliceLayout(4);
  EXPECT_EQ(man->GetShadowSliceCount(), 4);
  // The values fit four quarters stored as left, top, right, bottom: slice 1 starts halfway across
  // and ends halfway down, and slice 3 ends at the right edge.
  EXPECT_EQ(man->GetShadowSliceRect(1)[0], 0.5f);
  EXPECT_EQ(man->GetShadowSliceRect(1)[3], 0.5f);
  EXPECT_EQ(man->GetShadowSliceRect(3)[2], 1.0f);
  man->AddTime(0.25f);
  man->AddTime(0.5f);
  Mtx44 m;
  Mtx44SetIdentity(&m);
  man->SetShadowSliceMatrix(4, m);  // nothing for slices outside 0..3
  Replay();
  // The entity ends with the running sum, 0.25 + 0.5 = 0.75. These values are exact in binary, so
  // a plain equality check works.
  EXPECT_EQ(Get<DrawEnvManEntity>(man->GetEntityHandle())->time, 0.75f);
  EXPECT_FLOAT_EQ(DrawEnvMan::GetColorScale(), 1.3f);
  // Destroying it here records releases the fixture runs afterwards.
  DrawEnvMan::Delete();
  Replay();
}

TEST_F(DrawEnvTest, LevelOfDetailWithTheDefaultRow) {
  DrawEnvManEntity* env = MakeEnv();
  // A row holds two pairs of threshold and margin. Here level 1 begins at 50 + 1 = 51 when coming
  // from level 0.
  const tl_float32 rows[4] = {50, 1, 60, 2};
  const DrawEnvLodTable table = {1, 4, rows};
  PlugTable(env, &table);
  SetLodCamera(env, 1.0f, 0);
  struct Case {
    tl_int8 current;
    tl_float32 distance;
    tl_int8 level;
  };
  // The cases fit a built-in row of 5, 1, 20, 2. The boundary next to the current level is shifted
  // by its margin: up from 0 at 5 + 1 = 6, down from 1 below 5 - 1 = 4, up from 1 at 20 + 2 = 22,
  // down from 2 below 20 - 2 = 18. The farther boundary is used plain, so level 0 jumps to 2 at
  // 20.0 and level 2 drops to 0 at 4.9. The margins stop an object near a boundary from flickering
  // between levels.
  const Case cases[] = {{0, 5.9f, 0}, {0, 6.0f, 1},  {0, 20.0f, 2}, {1, 3.9f, 0},  {1, 4.0f, 1},
                        {1, 22.0f, 2}, {2, 18.0f, 2}, {2, 17.9f, 1}, {2, 4.9f, 0}};
  for (const Case& c : cases) {
    // Index -1 and index 1 (beyond the one row) both take the built-in row.
    EXPECT_EQ(env->SelectLodLevel(c.current, -1, c.distance), c.level) << int(c.current) << " " << c.distance;
    EXPECT_EQ(env->SelectLodLevel(c.current, 1, c.distance), c.level) << int(c.current) << " " << c.distance;
  }
  // The table's own row.
  EXPECT_EQ(env->SelectLodLevel(0, 0, 50.9f), 0);
  EXPECT_EQ(env->SelectLodLevel(0, 0, 51.0f), 1);
  // The distance scale applies first.
  SetLodCamera(env, 2.0f, 0);
  // 3.0 * 2 = 6.0, which just reaches the 5 + 1 boundary.
  EXPECT_EQ(env->SelectLodLevel(0, -1, 3.0f), 1);
  // Bias 1 from level 0: rel -1 takes the plain thresholds, the bias is added back.
  SetLodCamera(env, 1.0f, 1);
  EXPECT_EQ(env->SelectLodLevel(0, -1, 4.0f), 1);
  EXPECT_EQ(env->SelectLodLevel(0, -1, 6.0f), 2);
  // At distance 30 the relative level is 2; adding the bias of 1 gives 3, which is held at the top
  // level, 2.
  EXPECT_EQ(env->SelectLodLevel(0, -1, 30.0f), 2);
}

// With no thresholds the distance plays no part: 1000 leaves level 1 as it is. Only the limits
// apply, so 5 comes back as 2.
TEST_F(DrawEnvTest, LevelOfDetailWithoutATableKeepsTheRelativeLevel) {
  DrawEnvManEntity* env = MakeEnv();
  SetLodCamera(env, 1.0f, 0);
  EXPECT_EQ(env->SelectLodLevel(1, 0, 1000.0f), 1);
  EXPECT_EQ(env->SelectLodLevel(5, 0, 0.0f), 2);
  PlugTable(env, nullptr);  // a slot-2 entity that has no table
  EXPECT_EQ(env->SelectLodLevel(0, 0, 1000.0f), 0);
  SetLodCamera(env, 1.0f, -3);
  // The relative level is -3 - (-3) = 0, and adding the bias back gives -3, which is raised to 0.
  EXPECT_EQ(env->SelectLodLevel(-3, 0, 0.0f), 0);  // a negative result gives 0
}

// The first environment entity made while the physics kit runs gives the draw thread
// its kit memory under "HgDrawThread"; later ones do not.
class HkTestAllocator : public hkMemoryAllocator {
 public:
  // aligned_alloc expects a size that is a multiple of the alignment, so the size is rounded up to
  // 16: 20 becomes 35 & ~15 = 32.
  void* blockAlloc(int numBytes) override { return std::aligned_alloc(16, (numBytes + 15) & ~15); }
  void blockFree(void* p, int) override { std::free(p); }
};

// Registration is a state of the whole process, not of one entity, so the result depends on no
// environment entity having been made earlier while the kit was running.
TEST_F(DrawEnvTest, TheDrawThreadIsRegisteredWithTheKitOnce) {
  HkTestAllocator allocator;
  ASSERT_NE(hkMemoryInitUtil::initFreeList(&allocator, hkMemorySystem::FrameInfo(0)), nullptr);
  hkMemorySystem* memory = hkMemorySystem::getInstancePtr();
  // Only the difference is checked later, so thread registrations made while the kit starts up do
  // not matter.
  const int before = memory->getCounters().threadInits;
  // No other test runs the kit, so no environment entity has registered yet.
  ASSERT_FALSE(DrawEnvManEntity::IsDrawThreadRegistered());
  MakeEnv();
  MakeEnv();
  EXPECT_TRUE(DrawEnvManEntity::IsDrawThreadRegistered());
  EXPECT_EQ(memory->getCounters().threadInits, before + 1);
  EXPECT_STREQ(memory->getCounters().lastInitName, "HgDrawThread");
  EXPECT_EQ(memory->getCounters().lastInitFlags, 3);
  ASSERT_NE(hkMemoryRouter::getInstancePtr(), nullptr);
  EXPECT_STREQ(hkMemoryRouter::getInstancePtr()->getThreadName(), "HgDrawThread");
  // The thread gives up its kit memory before the kit itself is shut down. Both must happen while
  // the local allocator still exists, because the kit was started on it.
  hkBaseSystem::quitThread();
  hkMemoryInitUtil::quit();
}

}  // namespace draw_env_man_test
