// The manager's per-frame scheduling (levels from rank, view and distance) and the
// character pass (which steps run for which level, in which order).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManUpdate.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"
#include "Source/Chr/tests/ChrTestSupport.h"
#include "Source/Task/WorldChrFlowHooks.h"

namespace chrtest {

namespace {

std::vector<std::string> g_calls;

class SchedChr : public EnemyIns {
 public:
  SchedChr(WorldChrEntry* entry, tl_int32 handle, tl_int32 index)
      : EnemyIns(entry, nullptr, handle, u"c2300", 0, nullptr, -1, -1), index(index) {}
  void PreUpdate(tl_float32) override { Log("Pre"); }
  void Update(tl_float32 dt) override {
    Log("Update");
    lastDt = dt;
    frameDt = dt;
  }
  void PostUpdate(tl_float32) override { Log("Post"); }
  void UpdateLight(tl_float32, bool) override { Log("Light"); }
  void UpdateSkipped(tl_float32) override { Log("Skipped"); }
  void Log(const char* what) { g_calls.push_back(std::string(what) + std::to_string(index)); }
  tl_int32 index;
  tl_float32 lastDt = 0.0f;
};

// A player (kind 7: no manipulator) that logs its own update steps.
class StepPlayerChr : public PlayerIns {
 public:
  StepPlayerChr() : PlayerIns(nullptr, nullptr, -1, 0, 7, 0, nullptr, nullptr, nullptr, -1, -1) {}
  void Update(tl_float32 dt) override { g_calls.push_back("PlayerUpdate" + std::to_string(static_cast<int>(dt * 30.0f + 0.5f))); }
  void PostUpdate(tl_float32) override { g_calls.push_back("PlayerPost"); }
};

// Inside: the spheres whose centre x is at most `maxX`.
class XView : public ChrViewTest {
 public:
  explicit XView(tl_float32 maxX) : maxX(maxX) {}
  bool ContainsSphere(const tl_float32 c[4], tl_float32) const override { return c[0] <= maxX; }
  tl_float32 maxX;
};

class Running : public ChrScheduleLinks {
 public:
  tl_int32 GetRunningBlockIndex() override { return 0; }
};

class WorldChrManUpdate : public ChrWorldTest {
 protected:
  void SetUp() override {
    ChrWorldTest::SetUp();
    g_calls.clear();
    SetChrScheduleLinks(&running);
  }
  void TearDown() override {
    GetChrDebugSwitches() = ChrDebugSwitches();
    SetChrScheduleLinks(nullptr);
    ChrWorldTest::TearDown();
  }
  // n active characters in block 0, character i at x = i + 1.
  std::vector<SchedChr*> Fill(tl_int32 n) {
    WorldBlockChr& block = man->blocks[0];
    EXPECT_TRUE(block.chrs.Allocate(n));
    std::vector<SchedChr*> made;
    for (tl_int32 i = 0; i < n; ++i) {
      WorldChrEntry& e = block.chrs.entries[i];
      SchedChr* c = new (16, TLGetDefaultHeap()) SchedChr(&e, MakeChrHandle(0, i), i);
      e.state = WorldChrEntry::kStateActive;
      c->initialPosition[0] = static_cast<tl_float32>(i + 1);
      c->blockIndex = 0;
      made.push_back(c);
    }
    man->RegisterChrTable(0, &block.chrs);
    return made;
  }
  Running running;
};

TEST_F(WorldChrManUpdate, LevelsByRankAndView) {
  std::vector<SchedChr*> c = Fill(25);
  man->ScheduleUpdates(nullptr);
  for (tl_int32 i = 0; i < 25; ++i) EXPECT_EQ(c[i]->skipLevel, i < 10 ? 0 : (i < 20 ? 2 : 5)) << i;
  // The nearest 23 inside the view: rank 22 is inside and gets 2; 23 and 24 get 5.
  XView view(23.0f);
  man->ScheduleUpdates(&view);
  for (tl_int32 i = 0; i < 25; ++i) EXPECT_EQ(c[i]->skipLevel, i < 10 ? 0 : (i < 23 ? 2 : 5)) << i;
  EXPECT_TRUE(c[22]->stateFlags & 0x10);
  EXPECT_FALSE(c[23]->stateFlags & 0x10);
  // A lock keeps any level, even -1.
  c[3]->stateFlags |= 0x01;
  c[3]->skipLevel = -1;
  man->ScheduleUpdates(nullptr);
  EXPECT_EQ(c[3]->skipLevel, -1);
  // All Omission Mode: visible ones every 30th frame, the rest reduced.
  GetChrDebugSwitches().allOmissionMode = 1;
  man->blocks[0].viewGroupMask.words[0] = 1;
  c[5]->drawGroup = {{0, 0, 0, 0}};
  man->ScheduleUpdates(nullptr);
  EXPECT_EQ(c[4]->skipLevel, 30);
  EXPECT_EQ(c[5]->skipLevel, -1);
  EXPECT_EQ(c[3]->skipLevel, -1);
}

TEST_F(WorldChrManUpdate, UnseenLandedCharactersByDistance) {
  std::vector<SchedChr*> c = Fill(3);
  for (SchedChr* ch : c) {
    ch->drawGroup = {{0, 0, 0, 0}};
    ch->stateFlags |= 0x80;
  }
  c[0]->initialPosition[0] = 39.9f;
  c[1]->initialPosition[0] = 40.0f;
  c[2]->initialPosition[0] = 1.0f;
  c[2]->blockIndex = 7;
  man->ScheduleUpdates(nullptr);
  EXPECT_EQ(c[0]->skipLevel, 5);
  EXPECT_EQ(c[1]->skipLevel, 30);
  EXPECT_EQ(c[2]->skipLevel, -1);
  // A suspended character is left out.
  man->blocks[0].chrs.entries[0].state = WorldChrEntry::kStateNone;
  man->ScheduleUpdates(nullptr);
  EXPECT_EQ(c[0]->skipLevel, -1);
}

// Without installed links: the running block is the block of the world's current map,
// and a character's body size is its physics capsule.
TEST_F(WorldChrManUpdate, TheBaseFindsTheCurrentBlockAndTheBodies) {
  SetChrScheduleLinks(nullptr);
  ChrScheduleLinks& base = GetChrScheduleLinks();
  const struct {
    tl_uint32 mapId;
    tl_int32 block;
  } maps[] = {{0x0A000000u, 0}, {0x0A010000u, 1}, {0x0B000000u, 2}, {0x0C000000u, -1}, {0xFFFFFFFFu, -1}};
  for (const auto& m : maps) {
    world.SetCurrentMapId(m.mapId);
    EXPECT_EQ(base.GetRunningBlockIndex(), m.block) << std::hex << m.mapId;
  }
  // An unseen landed character near the player updates every fifth frame only while its
  // block is the current one.
  std::vector<SchedChr*> c = Fill(1);
  c[0]->drawGroup = {{0, 0, 0, 0}};
  c[0]->stateFlags |= 0x80;
  world.SetCurrentMapId(0x0A000000u);
  man->ScheduleUpdates(nullptr);
  EXPECT_EQ(c[0]->skipLevel, 5);
  world.SetCurrentMapId(0x0B000000u);
  man->ScheduleUpdates(nullptr);
  EXPECT_EQ(c[0]->skipLevel, -1);
  // The body: the capsule's height and radius; none without a controller.
  tl_float32 height = -1.0f, radius = -1.0f;
  EXPECT_FALSE(base.GetBodySize(*c[0], height, radius));
  PlainCtrl ctrl;
  ctrl.havokChara = new (16, TLGetDefaultHeap()) StandingBody();
  c[0]->SetCtrl(&ctrl);
  EXPECT_TRUE(base.GetBodySize(*c[0], height, radius));
  EXPECT_EQ(height, 1.75f);
  EXPECT_EQ(radius, 0.4f);
  c[0]->SetCtrl(nullptr);
}

TEST_F(WorldChrManUpdate, ThePassRunsEachLevelOnItsPhase) {
  std::vector<SchedChr*> c = Fill(8);
  for (SchedChr* ch : c) ch->skipLevel = -1;
  c[0]->skipLevel = 0;
  c[7]->skipLevel = 5;
  const tl_float32 dt = 0.033333335f;
  for (tl_int32 frame = 0; frame < 5; ++frame) {
    g_calls.clear();
    man->frameCount = frame;
    man->UpdateCharacters(dt);
    const bool runs = frame % 5 == 2;
    std::vector<std::string> want = {"Pre0", "Pre1", "Pre2", "Pre3", "Pre4", "Pre5", "Pre6", "Pre7", "Update0"};
    if (runs) want.push_back("Update7");
    want.push_back("Post0");
    if (runs) want.push_back("Post7");
    for (const char* s : {"Light1", "Light2", "Light3", "Light4", "Light5", "Light6"}) want.push_back(s);
    if (!runs) want.push_back("Skipped7");
    for (const char* s : {"Skipped1", "Skipped2", "Skipped3", "Skipped4", "Skipped5", "Skipped6"}) want.push_back(s);
    EXPECT_EQ(g_calls, want) << frame;
    if (runs) {
      EXPECT_EQ(c[7]->lastDt, 5.0f * dt);
    } else {
      EXPECT_EQ(c[7]->frameDt, -1.0f);
      EXPECT_TRUE(c[7]->stateFlags & 0x04);
    }
  }
}

// A character hidden at level 0 (a vagrant enemy waiting for its vagrant) takes the reduced
// step, not the full one: nothing moves it while it is hidden. Shown again, it runs in full.
TEST_F(WorldChrManUpdate, AHiddenCharacterTakesTheReducedStepOnly) {
  std::vector<SchedChr*> c = Fill(2);
  c[0]->skipLevel = 0;
  c[1]->skipLevel = 0;
  c[1]->SetVagrantHidden(true);
  man->UpdateCharacters(0.033333335f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Pre0", "Pre1", "Update0", "Post0", "Light1", "Skipped1"}));
  c[1]->SetVagrantHidden(false);
  g_calls.clear();
  man->UpdateCharacters(0.033333335f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Pre0", "Pre1", "Update0", "Update1", "Post0", "Post1"}));
}

}  // namespace
// The local player's own stages outside the character pass: its update and
// post-update, and nothing for the other characters; the game flow's hook runs the same.
TEST_F(WorldChrManUpdate, StepPlayerRunsTheLocalPlayersStagesOnly) {
  Fill(2);
  man->StepPlayer(1.0f / 30.0f);
  EXPECT_TRUE(g_calls.empty()) << "no local player";
  StepPlayerChr* player = new (16, TLGetDefaultHeap()) StepPlayerChr();
  man->localPlayer = player;
  man->StepPlayer(2.0f / 30.0f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"PlayerUpdate2", "PlayerPost"}));
  const WorldChrFlowHooks* hooks = GetWorldChrFlowHooks();
  ASSERT_NE(hooks, nullptr);
  g_calls.clear();
  hooks->stepPlayer(player, 1.0f / 30.0f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"PlayerUpdate1", "PlayerPost"}));
  man->localPlayer = nullptr;
  TLDelete(player);
}

}  // namespace chrtest
