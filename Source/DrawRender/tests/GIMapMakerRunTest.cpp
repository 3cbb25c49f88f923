// The environment-map maker's game-thread side over a fake area: what an area load files
// and makes, what Reset gives back and releases, and the capture run's walk through the
// points (seek, wait for the world, capture, end).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Draw/EzDraw.h"
#include "Source/DrawRender/GIMapMaker.h"
#include "Source/DrawRender/GIMapMakerEntity.h"
#include "Source/DrawRender/ZarnRenderTexture.h"
#include "Source/Draw/tests/DrawTestSupport.h"

namespace gimap_run_test {

using namespace NS_ZARN;

// Steps the maker through area loads, capture runs, point drawing and its debug item, with every
// question to the game answered by a fake area. The fake returns what its public fields say and
// logs the calls made to it, so a test flips a field, calls Update and reads the log. Update
// returns true when a capture is due. In a run it first seeks a point, then counts down and waits
// for the world; SendConvolveCommands afterwards moves on to the next point.
class FakeArea : public GIMapMakerArea {
 public:
  tl_uint32 GetFirstBlockMapId() override { return firstMapId; }
  const AreaRecord* FindAreaRecord(tl_int32 areaNo) override {
    asked.push_back(areaNo);
    // Points into the fake itself, so the record stays valid as long as the area does.
    return hasRecord ? &record : nullptr;
  }
  const std::vector<Group>& GetCaptureGroups() override { return groups; }
  tl_uint32 FindTextureHandle(const std::u16string& name) override {
    for (const auto& t : textures)
      if (t.first == name) return t.second;
    // Zero stands for a name that is not loaded.
    return 0;
  }
  void RestoreTextureHandle(const std::u16string& name, tl_uint32 handle) override {
    restored.emplace_back(name, handle);
  }
  bool HasCharacterManager() override { return characters; }
  bool HasPlayer() override { return player; }
  void WarpPlayer(const tl_float32 (&p)[4]) override {
    warps.push_back({p[0], p[1], p[2], p[3]});
    // Stays set until the maker clears it, which lets a test see the wait after a warp.
    justWarped = true;
  }
  bool IsPlayerJustWarped() override { return justWarped; }
  void ClearPlayerJustWarped() override { justWarped = false; }
  bool IsPlayerReady() override { return playerReady; }
  bool IsPlayerBlockReady() override { return blockReady; }
  // Logs each call, so a one-element list proves the flag was set exactly once.
  void SetPlayerStateFlag1(bool on) override { flag1.push_back(on); }
  bool IsWorldHitReady() override { return hitReady; }
  void LoadAround(const tl_float32 (&)[4], tl_uint32 mapId) override { loads.push_back(mapId); }

  // The top byte, 0x0A, is the area number the maker asks for.
  tl_uint32 firstMapId = 0x0A000000;
  bool hasRecord = true;
  AreaRecord record;
  std::vector<Group> groups;
  std::vector<std::pair<std::u16string, tl_uint32>> textures;
  std::vector<std::pair<std::u16string, tl_uint32>> restored;
  std::vector<tl_int32> asked;
  // Everything is ready by default; a test switches off the one condition it wants to hold the
  // run.
  bool characters = true, player = true, justWarped = false, playerReady = true, blockReady = true, hitReady = true;
  std::vector<std::vector<tl_float32>> warps;
  std::vector<tl_uint32> loads;
  std::vector<bool> flag1;
};

// The x position is 1 + the entity id, so a warp or box tells which point it came from: entity 42
// stands at 43.
GIMapMakerArea::Point P(const char16_t* name, tl_int32 row, tl_int32 entity, bool position = true,
                        bool tableRef = true) {
  GIMapMakerArea::Point p;
  p.name = name;
  p.hasTableRef = tableRef;
  p.row = row;
  p.hasPosition = position;
  p.position[0] = 1.0f + entity;
  p.position[1] = 2.0f;
  p.position[2] = 3.0f;
  p.entityId = entity;
  return p;
}

class GIMapRunTest : public drawtest::DrawFixture {
 protected:
  // Prepares the area only. Each test decides whether the maker gets a system and when the area
  // starts.
  void SetUp() override {
    DrawFixture::SetUp();
    area_.record.name[0] = u'A';
    area_.record.name[1] = u'B';
    area_.record.name[2] = u'C';
    area_.record.tableType = 4;
    // A point picks one of these rows. The first column names an EnvDif map, the other four EnvSpc
    // maps.
    area_.record.rows = {{7, 8, 9, 10, 11}, {-2, 1, 2, 3, 4}};
    // A run counts the points across the groups: first is 0, far is 1 and unplaced is 2.
    area_.groups = {{0x0A010000, {P(u"first", 1, 42), P(u"far", 0, 12345)}},
                    {0x0A050000, {P(u"unplaced", 0, 5, false)}}};
  }
  void TearDown() override {
    // The maker is a member and outlives this call, so it must let go of the system before the
    // base fixture takes it down.
    maker_.SetSystem(nullptr);
    DrawFixture::TearDown();
  }
  // Declared before the maker, which keeps a pointer to it, and therefore destroyed after it.
  FakeArea area_;
  GIMapMakerImp maker_;
};

TEST_F(GIMapRunTest, AnAreaLoadFilesItsMapsAndMakesTheEntitiesThatResetReleases) {
  area_.textures = {{u"EnvDif_ABC_007", 501}, {u"EnvSpc_ABC_009", 502}, {u"EnvSpc_ABC_002", 503}};
  maker_.SetSystem(&system_);
  maker_.StartForArea(&area_);
  EXPECT_EQ((std::vector<tl_int32>{0x0A}), area_.asked);
  EXPECT_EQ(u"ABC", std::u16string(maker_.areaName));
  EXPECT_EQ(u"なし", maker_.pointName);
  // EnvSpc keys have 0x10000000 added, so 9 from row 0 files as 0x10000009 and cannot clash with
  // an EnvDif map of the same number.
  const std::vector<std::pair<tl_int32, tl_uint32>> filed = {{7, 501}, {0x10000009, 502}, {0x10000002, 503}};
  EXPECT_EQ(filed, maker_.giMapList);
  EXPECT_EQ(503u, maker_.FindGIMapByKey(0x10000002));

  ASSERT_NE(0u, maker_.makerEntity);
  ASSERT_NE(0u, maker_.captureCube);
  // The handles are valid numbers before this, but the entities behind them appear only now.
  Replay();
  auto* entity = Get<GIMapMakerEntity>(maker_.makerEntity);
  ASSERT_NE(nullptr, entity);
  EXPECT_EQ(u"ABC", entity->GetAreaName());
  auto* cube = Get<TLHG::HGTextureEntity>(maker_.captureCube);
  ASSERT_NE(nullptr, cube);
  ASSERT_NE(nullptr, cube->GetTexture());
  EXPECT_EQ(TLGR::kTLKindTextureCube, cube->GetTexture()->GetKind());
  EXPECT_EQ(32u, cube->GetTexture()->GetWidth());
  EXPECT_EQ(47u, cube->GetTexture()->GetFormat());
  for (tl_uint32 face : maker_.captureFaces) {
    auto* surface = Get<TLHG::HGSurfaceEntity>(face);
    ASSERT_NE(nullptr, surface);
    ASSERT_NE(nullptr, surface->GetSurface());
    EXPECT_EQ(32u, surface->GetSurface()->GetWidth());
  }
  // A slot's cube is made on first use.
  const tl_uint32 slot = maker_.GetSlotCube(3);
  EXPECT_EQ(slot, maker_.GetSlotCube(3));
  // Slots run from 0 to 4; an index past them gives no cube.
  EXPECT_EQ(0u, maker_.GetSlotCube(5));
  Replay();
  ASSERT_NE(nullptr, Get<TLHG::HGTextureEntity>(slot));

  // Copied first, because Reset zeroes the maker's own handles.
  std::vector<tl_uint32> handles = {maker_.makerEntity, maker_.captureCube, slot};
  handles.insert(handles.end(), maker_.captureFaces, maker_.captureFaces + 6);
  // Moved off its idle value, so that the -1 after Reset means something.
  maker_.captureIndex = 2;
  maker_.Reset();
  Replay();
  for (tl_uint32 h : handles) EXPECT_EQ(nullptr, M()->FindLiveEntity(h)) << h;
  EXPECT_EQ(0u, maker_.makerEntity);
  EXPECT_EQ(0u, maker_.captureCube);
  EXPECT_EQ(0u, maker_.slots[3].cube);
  EXPECT_EQ(-1, maker_.captureIndex);
  EXPECT_EQ(nullptr, maker_.area);
  EXPECT_TRUE(maker_.giMapList.empty());
  // Every filed texture goes back under the full name it was found by.
  const std::vector<std::pair<std::u16string, tl_uint32>> back = {
      {u"EnvDif_ABC_007", 501}, {u"EnvSpc_ABC_009", 502}, {u"EnvSpc_ABC_002", 503}};
  EXPECT_EQ(back, area_.restored);
}

TEST_F(GIMapRunTest, AnAreaWithoutInformationFilesNothingAndMakesNothing) {
  area_.hasRecord = false;
  maker_.SetSystem(&system_);
  maker_.StartForArea(&area_);
  // The area is kept even though it has no record; only the name, maps and entities are left out.
  EXPECT_EQ(&area_, maker_.area);
  EXPECT_EQ(u"", std::u16string(maker_.areaName));
  EXPECT_TRUE(maker_.giMapList.empty());
  EXPECT_EQ(0u, maker_.makerEntity);
  EXPECT_EQ(0u, maker_.captureCube);
}

TEST_F(GIMapRunTest, ACaptureRunSeeksWaitsCapturesAndEndsAtAPointWithoutPosition) {
  // No system is set: seeking and waiting need no entities.
  maker_.StartForArea(&area_);
  EXPECT_FALSE(maker_.Update());  // idle: the single-capture request
  maker_.captureRequest = true;
  EXPECT_TRUE(maker_.Update());
  maker_.captureRequest = false;

  maker_.captureIndex = 0;
  // Beyond the three points, so the run ends at the missing position and not at its last index.
  maker_.lastCaptureIndex = 9;
  // The value the end of the run must hand back to the player.
  maker_.playerFlagSave = true;
  // The seek: one call warps, loads, names the point, fills the slots and starts the wait.
  EXPECT_FALSE(maker_.Update());
  ASSERT_EQ(1u, area_.warps.size());
  EXPECT_EQ((std::vector<tl_float32>{43.0f, 2.0f, 3.0f, 1.0f}), area_.warps[0]);
  EXPECT_EQ((std::vector<tl_uint32>{0x0A010000}), area_.loads);
  EXPECT_EQ(u"first", maker_.pointName);
  // Block byte 1 of 0x0A010000 and entity 42: 1 x 10000 + 42.
  EXPECT_EQ(10042, maker_.captureId);
  EXPECT_EQ(5, maker_.waitFrames);
  // The -2 of the first column is kept as it is, while 1 to 4 get the EnvSpc bit.
  const tl_int32 keys[5] = {-2, 0x10000001, 0x10000002, 0x10000003, 0x10000004};  // row 1, sign-extended
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(keys[i], maker_.slots[i].key) << i;
    EXPECT_EQ(maker_.slotExponent[i], maker_.slots[i].exponent) << i;
  }
  tl_float32 at[4] = {};
  ASSERT_TRUE(maker_.GetCapturePosition(at));
  EXPECT_EQ(43.0f, at[0]);
  EXPECT_EQ(1.0f, at[3]);

  // Counts from 5 down to 1 and stays there; the last step is taken only when the world is ready.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(maker_.Update());
  EXPECT_EQ(1, maker_.waitFrames);
  area_.hitReady = false;
  // Missing collision holds the run without using up the last frame.
  EXPECT_FALSE(maker_.Update());
  area_.hitReady = true;
  // Clearing the flag costs one whole Update, even with all else ready.
  EXPECT_FALSE(maker_.Update());  // the warp flag goes first
  EXPECT_FALSE(area_.justWarped);
  area_.blockReady = false;
  EXPECT_FALSE(maker_.Update());
  area_.blockReady = true;
  // Nothing is left to wait for: the count reaches 0 and the capture is due.
  EXPECT_TRUE(maker_.Update());
  EXPECT_EQ(0, maker_.waitFrames);

  // The filter commands move the run on: the second point's entity id is out of range.
  alignas(16) static tl_uint8 buffer[4096];
  TLHG::HGCommandWriter writer;
  writer.Reset(buffer, sizeof buffer);
  maker_.SendConvolveCommands(&writer);
  EXPECT_EQ(1, maker_.captureIndex);
  EXPECT_FALSE(maker_.Update());
  // Entity 12345 does not fit the four digits of an id, so the fallback number is used.
  EXPECT_EQ(999999, maker_.captureId);
  // This point uses row 0, whose first key is 7.
  EXPECT_EQ(7, maker_.slots[0].key);

  // The third point has no position: the run ends there.
  maker_.waitFrames = 0;
  maker_.captureIndex = 2;
  EXPECT_FALSE(maker_.GetCapturePosition(at));
  EXPECT_FALSE(maker_.Update());
  EXPECT_EQ(-1, maker_.captureIndex);
  // The saved player flag is given back once, at the end of the run.
  EXPECT_EQ((std::vector<bool>{true}), area_.flag1);
  EXPECT_EQ(u"なし", maker_.pointName);
}

TEST_F(GIMapRunTest, VisitOnlyMovesOnAndTheRunEndsAfterItsLastIndex) {
  maker_.StartForArea(&area_);
  maker_.visitOnly = true;
  maker_.captureIndex = 0;
  maker_.lastCaptureIndex = 0;
  EXPECT_FALSE(maker_.Update());
  // Shortens the wait to its last step; with the warp flag cleared too, the next Update arrives at
  // the point.
  maker_.waitFrames = 1;
  area_.justWarped = false;
  // Reaching the point asks for no capture, and Update itself advances the index instead of the
  // filter commands.
  EXPECT_FALSE(maker_.Update());
  EXPECT_EQ(1, maker_.captureIndex);
  EXPECT_EQ(-1, maker_.captureId);
  EXPECT_FALSE(maker_.Update());  // past the last index
  EXPECT_EQ(-1, maker_.captureIndex);
  // The saved flag was never set in this test, so false comes back.
  EXPECT_EQ((std::vector<bool>{false}), area_.flag1);

  // Without the character manager nothing moves.
  maker_.captureIndex = 0;
  area_.characters = false;
  EXPECT_FALSE(maker_.Update());
  EXPECT_EQ(0, maker_.captureIndex);
  // Still the single warp of the first seek.
  EXPECT_EQ(1u, area_.warps.size());
}

// Collects what a command buffer replays. Lines are ignored, and the text style is checked on each
// text as it arrives.
class Shapes : public EzDrawReplaySink {
 public:
  struct Drawn {
    EzDrawShapeKind kind;
    Mtx34 world;
    tl_float32 colour[4];
    tl_uint32 frameSetting;
  };
  void Line(const Vec4&, const Vec4&, const EzDrawState&) override {}
  void Shape(EzDrawShapeKind kind, const Mtx34& world, const EzDrawState& s) override {
    Drawn d{kind, world, {}, s.frameSetting};
    // Copied into the record, so it does not depend on the state passed to the call.
    std::memcpy(d.colour, s.primaryColor, sizeof d.colour);
    drawn.push_back(d);
  }
  void Text(const Vec4& at, const tl_float32 (&)[2], const tl_wchar* text, const EzDrawState& s) override {
    texts.push_back(reinterpret_cast<const char16_t*>(text));
    textAt.push_back(at.x);
    EXPECT_EQ(24.0f, s.textSize);
    EXPECT_EQ(2u, s.textMode);
  }
  std::vector<Drawn> drawn;
  std::vector<std::u16string> texts;
  std::vector<float> textAt;
};

TEST_F(GIMapRunTest, CapturePointsWithAPositionAreDrawnAsBoxesAndAxes) {
  maker_.StartForArea(&area_);
  EzDraw ez(nullptr, 0, 4096);
  maker_.DrawCapturePoints(&ez);
  Shapes none;
  ez.GetCommandBuffer()->Replay(&none);
  // The first call recorded nothing, so the same buffer can serve the second.
  EXPECT_TRUE(none.drawn.empty());  // only when asked for

  maker_.showCapturePoints = true;
  maker_.DrawCapturePoints(&ez);
  Shapes shapes;
  ez.GetCommandBuffer()->Replay(&shapes);
  // Two placed points, each with a box followed by its axes.
  ASSERT_EQ(4u, shapes.drawn.size());  // the unplaced point draws nothing
  const tl_float32 xs[2] = {43.0f, 12346.0f};
  for (int i = 0; i < 2; ++i) {
    const auto& box = shapes.drawn[2 * i];
    const auto& axes = shapes.drawn[2 * i + 1];
    EXPECT_EQ(kEzDrawBox, box.kind);
    EXPECT_FLOAT_EQ(0.3f, box.world.m[0][0]);
    // Here the translation is in column 3 and the scale on the diagonal.
    EXPECT_FLOAT_EQ(xs[i], box.world.m[0][3]);
    EXPECT_FLOAT_EQ(3.0f, box.world.m[2][3]);
    EXPECT_EQ(1.0f, box.colour[0]);
    EXPECT_EQ(1.0f, box.colour[1]);
    EXPECT_EQ(0.0f, box.colour[2]);
    EXPECT_EQ(1u, box.frameSetting);
    EXPECT_EQ(kEzDrawAxes, axes.kind);
    EXPECT_FLOAT_EQ(0.05f, axes.world.m[1][1]);
    EXPECT_FLOAT_EQ(xs[i], axes.world.m[0][3]);
    EXPECT_EQ(0.0f, axes.colour[1]);
    EXPECT_EQ(0u, axes.frameSetting);
  }
  // Each placed point's name, the block byte of its group and its entity id.
  EXPECT_EQ((std::vector<std::u16string>{u"●first - Blk_No[1] EntityID[42]", u"●far - Blk_No[1] EntityID[12345]"}),
            shapes.texts);
  EXPECT_EQ((std::vector<float>{43.0f, 12346.0f}), shapes.textAt);
}

// With a debug root the maker hangs its item under it while an area is set; its entries
// edit the run's fields; Reset takes it away again.
TEST_F(GIMapRunTest, TheDebugItemLivesFromTheAreaToTheReset) {
  maker_.StartForArea(&area_);
  EXPECT_EQ(nullptr, maker_.dbgItem);  // no root
  DbgMenuStaticLabelNode root(u"root");
  // The root is shared by all makers, so it must be taken back before this local node goes.
  GIMapMakerImp::SetDebugRoot(&root);
  maker_.StartForArea(&area_);
  ASSERT_NE(nullptr, maker_.dbgItem);
  EXPECT_EQ(&root, maker_.dbgItem->GetParent());
  ASSERT_EQ(8u, maker_.dbgItem->GetChildCount());
  // The first entry moves the capture index.
  maker_.dbgItem->GetChild(0)->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  // One step up from the idle -1.
  EXPECT_EQ(0, maker_.captureIndex);
  maker_.StartForArea(&area_);  // Reset, then a new item: still one under the root
  EXPECT_EQ(1u, root.GetChildCount());
  // Takes the item away while the root still exists.
  maker_.Reset();
  EXPECT_EQ(nullptr, maker_.dbgItem);
  EXPECT_EQ(0u, root.GetChildCount());
  GIMapMakerImp::SetDebugRoot(nullptr);
}

}  // namespace gimap_run_test
