// The AI manipulator: movement one frame late, the near-point cut, the code mapping of
// AI-driven players, and the think owner's equipment operations.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ComManipulator.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/NetManipulators.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace chrtest {
namespace comtest {

using namespace NS_ZARN;

// Runs the manipulator frame by frame against small doubles and checks the requests, angles and
// movement it leaves in its record. The fixture joins a real EnemyIns to a controller and a
// physics body that do nothing, points the manipulator straight at a scripted think, and installs
// scripted links through a global setter. A test changes the script, calls Update or PostUpdate,
// and reads the result from the manipulator or from the doubles' counters. ComBaseTest takes the
// links away again, so the same questions reach the character's own data. Since links and debug
// switches are global, each teardown has to put them back.
class Ctrl : public ChrCtrl {
 public:
  void UpdateMoveAndTurn(tl_float32, const Vec4&, const Vec4&, const Vec4&, const Vec4&, bool, bool, bool) override {}
  tl_float32 UpdateFoot(tl_float32, void*, const Vec4&) override { return 0.0f; }
};

// A body fixed at the origin with yaw 0 and ground contact. Since it does not move, every expected
// distance and angle follows from the think's points alone.
class Physics : public ChrPhysicsChara {
 public:
  Vec4 GetPosition() const override { return Vec4{0.0f, 0.0f, 0.0f, 1.0f}; }
  Vec4 GetPreviousPosition() const override { return GetPosition(); }
  Vec4 GetAngles() const override { return Vec4{0.0f, 0.0f, 0.0f, 0.0f}; }
  tl_uint8 GetGroundContact() const override { return 1; }
  bool StandsOnGround() const override { return true; }
  bool IsFallDisplacementZero() const override { return true; }
  // The two sizes differ so that a test can tell which one is used: 0.01 x 2.0 = 0.02 lies above
  // the walking test's near point at 0.015, while 0.01 x 0.4 = 0.004 lies below it.
  void GetCapsule(tl_float32* radius, tl_float32* height) const override { *radius = 0.4f, *height = 2.0f; }
  void AddDisplacement(const Vec4&) override {}
  void SetPosition(const Vec4&) override {}
  void ResetPlacement() override {}
  void PostStep() override {}
  void AddPhantoms() override {}
  void RemovePhantoms() override {}
  void RefreshGroundFlag() override {}
};

class Think : public ComThink {
 public:
  // Resets are counted apart from bindings, so a test can tell a plain binding from one that also
  // restarts the think.
  void BindOwner(ComThinkOwner* o, bool reset) override {
    owner = o;
    resets += reset ? 1 : 0;
  }
  ComThinkOwner* owner = nullptr;
  void Update(tl_float32) override { ++updates; }
  bool IsLookFlagSet() const override { return look; }
  bool IsBattleState() const override { return battle; }
  // The point is written even when the answer is false, so the return value alone says whether
  // there is a target.
  bool GetFirstTargetPosition(Vec4* out) const override {
    *out = firstTarget;
    return hasTarget;
  }
  // The answer is true only for a search range of exactly 4.0, which makes this double check the
  // range the manipulator passes. Another range reads as nobody near.
  bool FindNearestCharacter(tl_float32 within, Vec4* out) const override {
    *out = nearest;
    return within == 4.0f && hasNearest;
  }
  void SetLanded() override { ++landed; }
  void SetThinkEvent() override { ++events; }
  int updates = 0, resets = 0, landed = 0, events = 0;
  bool look = true, battle = false, hasTarget = true, hasNearest = false;
  Vec4 firstTarget = {1.0f, 0.0f, 0.0f, 1.0f};
  Vec4 nearest = {0.0f, 0.0f, -3.0f, 1.0f};
  tl_int32 GetMoveMode() const override { return mode; }
  tl_int32 GetMoveState() const override { return 1; }
  Vec4 GetTargetPoint() const override { return target; }
  bool WantsRun() const override { return true; }
  tl_int32 GetPrimaryCode() const override { return primary; }
  tl_int32 GetSecondaryCode() const override { return secondary; }
  // The walking test relies on this default of 1; the tests of codes and facing set it to 0.
  tl_int32 mode = 1;
  // Five units toward -z, far beyond the near-point cut.
  Vec4 target = {0.0f, 0.0f, -5.0f, 1.0f};
  tl_int32 primary = -1, secondary = -1;
};

// Scripted answers to the manipulator's questions. Questions not overridden here keep the base
// class's answers.
class Links : public ComManipulatorLinks {
 public:
  // True for any character, so the enemy of the fixture goes through the code mapping of AI-driven
  // players.
  bool IsAiPlayer(const ChrIns&) override { return true; }
  tl_int32 GetWeaponIndex(const ChrIns&) override { return weapon; }
  // Keeps the argument, so a test can see that Setup passed it on, and returns whatever the test
  // placed in made. The default null plays a character without AI.
  ComThink* CreateThink(ComManipulator&, ChrIns&, tl_int32 argument) override {
    created = argument;
    return made;
  }
  // Only remembers the pointer. The thinks belong to the tests, which keep them on the stack, so
  // nothing may be deleted here.
  void ReleaseThink(ComThink* t) override { released = t; }
  tl_int32 GetPlacementValue(const ChrIns&) override { return placement; }
  bool SuppressesPublication(const ChrIns&) override { return suppress; }
  ComThink* made = nullptr;
  ComThink* released = nullptr;
  tl_int32 created = -1;
  tl_int32 placement = 0;
  bool suppress = false;
  // Counts the step but leaves weapon at 2. A search for another weapon therefore never succeeds
  // and shows how many steps it takes before giving up.
  void AdvanceWeapon(ChrIns&) override { ++advances; }
  tl_int32 GetMagicIndex(const ChrIns&) override { return magic; }
  // Unlike the weapon, the magic position does move, through 0 to 9 and back to 0, so a search can
  // succeed.
  void AdvanceMagic(ChrIns&) override { magic = (magic + 1) % 10; }
  tl_int32 GetParamKindByte(const ChrIns&) override { return kindByte; }
  tl_int32 magic = 0;
  tl_int32 kindByte = 0;
  tl_int32 weapon = 2;
  int advances = 0;
};

class ComTest : public ::testing::Test {
 protected:
  // The think is assigned directly instead of through Setup, so CreateThink plays no part and the
  // think owner has no controller until a test gives it one.
  void SetUp() override {
    SetComManipulatorLinks(&links);
    chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 7, nullptr, -1, -1);
    ctrl = new (16, TLGetDefaultHeap()) Ctrl();
    ctrl->havokChara = new (16, TLGetDefaultHeap()) Physics();
    ctrl->chrIns = chr;
    chr->SetCtrl(ctrl);
    m.think = &think;
  }
  // The links are uninstalled last, after the character is gone, and before the fixture's own
  // links member is destroyed; otherwise the global setting would point at a dead object.
  void TearDown() override {
    TLDelete(chr);
    SetComManipulatorLinks(nullptr);
  }
  // Horizontal length only; y is left out.
  tl_float32 MoveLength() const { return std::sqrt(m.moveDir.x * m.moveDir.x + m.moveDir.z * m.moveDir.z); }
  Links links;
  Think think;
  // Declared after links and think, hence destroyed before them, while the objects it points to
  // still exist.
  ComManipulator m;
  EnemyIns* chr = nullptr;
  Ctrl* ctrl = nullptr;
};

TEST_F(ComTest, WalkingReachesTheRecordOneFrameLate) {
  // The first Update has no movement from an earlier frame to hand on, so the record is still
  // zero; the second one shows what the first decided.
  m.Update(1.0f / 30.0f, ctrl);
  EXPECT_EQ(MoveLength(), 0.0f);
  m.Update(1.0f / 30.0f, ctrl);
  // The think wants to run throughout, yet the length stays 0.5; the wish to run appears in
  // dashRequest beside it.
  EXPECT_FLOAT_EQ(MoveLength(), 0.5f);
  EXPECT_TRUE(m.dashRequest);
  // A point nearer than 0.01 x the capsule value: nothing, and no dash.
  think.target = Vec4{0.0f, 0.0f, -0.015f, 1.0f};
  // Two updates again: after the first, the record may still hold the movement toward the former
  // target.
  m.Update(1.0f / 30.0f, ctrl);
  m.Update(1.0f / 30.0f, ctrl);
  EXPECT_EQ(MoveLength(), 0.0f);
  EXPECT_FALSE(m.dashRequest);
}

// Each row is one frame on the same manipulator. Code 2 raises kind 0 and the next row, code 8,
// expects no kind at all, so the table also proves that requests do not carry over from frame to
// frame.
TEST_F(ComTest, CodesRaiseTheirKinds) {
  think.mode = 0;
  struct Case {
    tl_int32 primary;
    std::vector<tl_int32> kinds;
    tl_float32 flickY;
  };
  // Each row gives the code, the request kinds it raises and the flick's y. The rows with no kinds
  // still matter, because the code itself must reach actionTypeRequest.
  const Case cases[] = {{4, {1, 21}, 0.0f}, {2, {0}, 1.0f}, {8, {}, 0.0f}, {13, {}, 0.0f}, {16, {}, 0.0f},
                        {45, {}, 0.0f},     {22, {43}, 0.0f}, {30, {}, 0.0f}};
  for (const Case& k : cases) {
    think.primary = k.primary;
    m.Update(1.0f / 30.0f, ctrl);
    std::vector<tl_int32> raised;
    // Kinds are gathered in ascending order, so the lists in the table must be ascending too.
    for (tl_int32 i = 0; i < kManipulatorRequestKinds; ++i)
      if (m.requests[i]) raised.push_back(i);
    EXPECT_EQ(raised, k.kinds) << "code " << k.primary;
    EXPECT_EQ(m.flickDir.y, k.flickY) << "code " << k.primary;
    EXPECT_EQ(m.actionTypeRequest, k.primary);
  }
  // Code 14 shows in another place: it writes 1 into equipment slot request 1.
  think.primary = 14;
  m.Update(1.0f / 30.0f, ctrl);
  EXPECT_EQ(m.equipSlotRequests[1], 1);
}

TEST_F(ComTest, ThinkOwnerEquipmentOperations) {
  // Slots end at 5: 6 is refused and 5 is the last one taken.
  EXPECT_FALSE(m.SetEquipSlotRequest(6, 9));
  EXPECT_TRUE(m.SetEquipSlotRequest(5, 9));
  EXPECT_EQ(m.equipSlotRequests[5], 9);
  // The links already report weapon 2, so the selection succeeds without a single step.
  EXPECT_TRUE(m.SelectWeapon(ctrl, 2));
  EXPECT_EQ(links.advances, 0);
  // Weapon 4 never comes up because the double stays at 2, and the search ends after 7 steps.
  EXPECT_FALSE(m.SelectWeapon(ctrl, 4));
  EXPECT_EQ(links.advances, 7);
  // A negative weapon is refused before any step, so the count stays at 7.
  EXPECT_FALSE(m.SelectWeapon(ctrl, -1));
  EXPECT_EQ(links.advances, 7);
  EXPECT_TRUE(m.IsActionNeutral(nullptr));
}

TEST_F(ComTest, ThinkOwnerAnswersForItsCharacter) {
  ComThinkOwner& owner = m.thinkOwner;
  Vec4 p;
  // The owner must answer without a controller too, so these questions come before the assignment
  // below.
  owner.GetPosition(&p);  // no controller yet: the defaults
  EXPECT_EQ(p.w, 1.0f);
  EXPECT_EQ(owner.GetHandle(), -1);
  EXPECT_FALSE(owner.IsStable());
  EXPECT_EQ(owner.GetWeaponIndex(), -1);
  owner.ctrl = ctrl;
  EXPECT_EQ(owner.GetHandle(), 0x10000000);
  EXPECT_TRUE(owner.IsStable());  // the physics character stands
  // Ground contact alone is no longer enough here: with movement kind 7 and control bit 10 set,
  // the owner is not stable although the body still stands.
  links.kindByte = 7;
  ctrl->actionCtrl->flags.controlFlags |= 1u << 10;
  EXPECT_FALSE(owner.IsStable());
  // Reading a slot past the last one gives 0.
  EXPECT_EQ(owner.GetEquipSlotValue(6), 0);
  EXPECT_TRUE(owner.SetEquipSlotRequest(2, 1));
  EXPECT_EQ(m.equipSlotRequests[2], 1);
  // The magic selection advances until its position comes up, at most ten times.
  owner.SelectMagic(4);
  EXPECT_EQ(links.magic, 4);
  // Position 12 does not exist among 0 to 9. From 4, ten steps give (4 + 10) % 10 = 4, so the
  // failed search ends where it began.
  owner.SelectMagic(12);
  EXPECT_EQ(links.magic, 4);  // ten advances go round once
  owner.SelectMagic(-1);
  EXPECT_EQ(links.magic, 4);
  EXPECT_TRUE(owner.SelectWeapon(2));
}

// Records what the manipulator publishes. Positions keep the handles in order and last keeps the
// newest point; each row of states is handle, active, passive.
class Table : public NetManipulatorLinks {
 public:
  void PublishAiPosition(tl_int32 handle, const Vec4& p, const Vec4&) override {
    positions.push_back(handle);
    last = p;
  }
  void PublishAiStates(tl_int32 handle, tl_int32 active, tl_int32 passive) override {
    states.push_back({handle, active, passive});
  }
  std::vector<tl_int32> positions;
  std::vector<std::vector<tl_int32>> states;
  Vec4 last = {};
};

TEST_F(ComTest, TheThinkComesWithSetupAndGoesWithRelease) {
  ComManipulator fresh(10, 11, 3, 2, -1, 0x10000000);
  EXPECT_EQ(fresh.thinkParamIdB, 11);
  // links.made is still null, which is how the links say that there is no AI.
  fresh.Setup(chr, 5);  // no AI: no think, nothing else
  EXPECT_EQ(fresh.think, nullptr);
  Think t;
  links.made = &t;
  // Setup can be called again on the same manipulator, now with a think to be had.
  fresh.Setup(chr, 6);
  EXPECT_EQ(links.created, 6);
  ASSERT_EQ(fresh.think, &t);
  fresh.Init(Vec4{0.0f, 0.0f, 0.0f, 1.0f}, Vec4{}, ctrl);
  // The count is 1 after both Setup and Init, so only one of the two bindings asked for a reset.
  EXPECT_EQ(t.resets, 1);  // binding again at placement resets the think
  fresh.OnLanded();
  fresh.NotifyThinkEvent();
  EXPECT_EQ(t.landed, 1);
  EXPECT_EQ(t.events, 1);
  EXPECT_EQ(t.owner, &fresh.thinkOwner);
  EXPECT_EQ(fresh.thinkOwner.GetChrIns(), chr);
  // Release hands the think back through the links and clears the pointer. This has to happen
  // before the end of the test, since t is declared after fresh and is destroyed first.
  fresh.Release(0);
  EXPECT_EQ(links.released, &t);
  EXPECT_EQ(fresh.think, nullptr);
  fresh.OnLanded();  // without a think nothing is told
  EXPECT_EQ(t.landed, 1);
}

TEST_F(ComTest, FacingRunsEvenWhenTheCharacterCannotAct) {
  think.mode = 0;
  // The active machine is off and no cancel window is open: the think does not run and
  // nothing is requested, but the character still faces its target (+x from it: yaw
  // atan2(1, 0) + pi).
  ctrl->actionCtrl->machines[1].isEnabled = false;
  m.Update(1.0f / 30.0f, ctrl);
  EXPECT_EQ(think.updates, 0);
  // The yaw is pi / 2 + pi, about 4.71, and is not brought back into the range from -pi to pi.
  EXPECT_FLOAT_EQ(m.targetAngles.y, 3.14159265f / 2.0f + 3.14159265f);
  EXPECT_EQ(m.lookAngles.y, 0.0f);
  // Placed characters out of battle face the nearest character within 4, else keep
  // their own angles.
  ctrl->actionCtrl->machines[1].isEnabled = true;
  links.placement = 1;
  think.hasNearest = true;
  m.Update(1.0f / 30.0f, ctrl);
  EXPECT_EQ(think.updates, 1);
  // The sum is left at 2 pi instead of being reduced to 0. That keeps this case distinct from the
  // next one, where the character's own yaw is exactly 0.
  EXPECT_FLOAT_EQ(m.targetAngles.y, 2.0f * 3.14159265f);  // toward -z: atan2(0, -1) + pi
  think.hasNearest = false;
  m.Update(1.0f / 30.0f, ctrl);
  EXPECT_EQ(m.targetAngles.y, 0.0f);
  // Without the look flag the think's own wanted angles stay.
  think.look = false;
  m.Update(1.0f / 30.0f, ctrl);
  EXPECT_EQ(m.targetAngles.y, 0.0f);
}

TEST_F(ComTest, PostUpdatePublishesPositionAndStatesUnlessSuppressed) {
  Table table;
  SetNetManipulatorLinks(&table);
  // Differs from the character's own handle 0x10000000, so the published handle can only be the
  // one set here.
  m.SetOwnerHandle(0x10000005);
  m.PostUpdate(ctrl);
  EXPECT_EQ(table.positions, (std::vector<tl_int32>{0x10000005}));
  ASSERT_EQ(table.states.size(), 1u);
  EXPECT_EQ(table.states[0], (std::vector<tl_int32>{0x10000005, -1, -1}));  // no machines
  // last starts as all zeros, so a w of 1 shows that the body's position arrived.
  EXPECT_EQ(table.last.w, 1.0f);
  links.suppress = true;
  m.PostUpdate(ctrl);
  EXPECT_EQ(table.positions.size(), 1u);
  // The table is local to the test and must be uninstalled before it goes out of scope.
  SetNetManipulatorLinks(nullptr);
}


// Without installed links the manipulator's questions are answered by the character
// itself: its debug bits, its flying bit, its NPC row, its id, its assembly and the
// characters' debug switches.
class ComBaseTest : public ComTest {
 protected:
  // The base fixture installs its links first, so they have to be removed after it has run. Byte
  // 304 of the row is what the movement kind is read from; the 7 must come back in the tests.
  void SetUp() override {
    ComTest::SetUp();
    SetComManipulatorLinks(nullptr);
    npcRow[304] = 7;
  }
  // The debug switches are global. Resetting them here keeps a switch set by one test from
  // withholding attacks in the next.
  void TearDown() override {
    GetChrDebugSwitches() = ChrDebugSwitches();
    ComTest::TearDown();
  }
  tl_uint8 npcRow[400] = {};
};

TEST_F(ComBaseTest, TheCharacterAnswersEachQuestion) {
  ComManipulatorLinks& base = GetComManipulatorLinks();
  ASSERT_NE(&base, static_cast<ComManipulatorLinks*>(&links));
  // Plain function pointers take only lambdas without captures, which is why the row is passed as
  // an argument instead of being captured.
  struct Case {
    const char* what;
    void (*change)(EnemyIns&, const tl_uint8* row);
    tl_int32 (*ask)(ComManipulatorLinks&, const EnemyIns&);
    tl_int32 before, after;
  };
  // The rows share one character and run in order. The second expects 1 beforehand because the
  // first left its bit set, and it assigns 0x02 instead of adding it, so the no-attack bit
  // disappears. Moving or removing a row changes what its neighbours find.
  const Case cases[] = {
      {"no-attack bit", [](EnemyIns& c, const tl_uint8*) { c.debugFlags2 |= 0x01; },
       [](ComManipulatorLinks& l, const EnemyIns& c) -> tl_int32 { return l.NoAttack(c); }, 0, 1},
      {"no-move bit is not no-attack", [](EnemyIns& c, const tl_uint8*) { c.debugFlags2 = 0x02; },
       [](ComManipulatorLinks& l, const EnemyIns& c) -> tl_int32 { return l.NoAttack(c); }, 1, 0},
      {"flying bit", [](EnemyIns& c, const tl_uint8*) { c.stateFlags |= 0x20; },
       [](ComManipulatorLinks& l, const EnemyIns& c) -> tl_int32 { return l.IsStatusBit5Set(c); }, 0, 1},
      {"movement kind of the NPC row", [](EnemyIns& c, const tl_uint8* row) { c.npcParam.row = SoloRow(row, 400); },
       [](ComManipulatorLinks& l, const EnemyIns& c) { return l.GetParamKindByte(c); }, 0, 7},
      {"character id", [](EnemyIns& c, const tl_uint8*) { c.createValue = 251000; },
       [](ComManipulatorLinks& l, const EnemyIns& c) { return l.GetChrId(c); }, 7, 251000},
      {"All No Attack", [](EnemyIns&, const tl_uint8*) { GetChrDebugSwitches().allNoAttack = 1; },
       [](ComManipulatorLinks& l, const EnemyIns&) -> tl_int32 { return l.AllNoAttack(); }, 0, 1},
      {"All No Update Ai", [](EnemyIns&, const tl_uint8*) { GetChrDebugSwitches().allNoUpdateAi = 1; },
       [](ComManipulatorLinks& l, const EnemyIns&) -> tl_int32 { return l.AllNoUpdateAi(); }, 0, 1},
  };
  // Asks before and after the change, so an answer that is merely constant cannot pass.
  for (const Case& k : cases) {
    EXPECT_EQ(k.ask(base, *chr), k.before) << k.what;
    k.change(*chr, npcRow);
    EXPECT_EQ(k.ask(base, *chr), k.after) << k.what;
  }
  // An enemy is neither an AI-driven player nor the local player, and has no assembly.
  EXPECT_FALSE(base.IsAiPlayer(*chr));
  EXPECT_FALSE(base.IsLocalPlayer(*chr));
  EXPECT_EQ(base.GetArmStyle(*chr), 0);
  EXPECT_EQ(base.GetEquipSlotValue(*chr, 1), 0);
}

TEST_F(ComBaseTest, PlayersAnswerFromTheirNumberAndAssembly) {
  ComManipulatorLinks& base = GetComManipulatorLinks();
  PlayerIns* player = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
  ASSERT_NE(player->chrAsm, nullptr);
  // The AI-driven numbers are 10000000 to 10000039, both included; the rows test each bound and
  // its neighbour outside.
  const struct {
    tl_int32 playerNo;
    bool aiDriven;
  } numbers[] = {{9999999, false}, {10000000, true}, {10000039, true}, {10000040, false}};
  for (const auto& n : numbers) {
    player->playerNo = n.playerNo;
    EXPECT_EQ(base.IsAiPlayer(*player), n.aiDriven) << n.playerNo;
  }
  player->chrAsm->armStyle = ChrAsm::kRightBothHand;
  // Only these two selections are 1. The left one stays 0, so an answer taken from the wrong slot
  // is noticed.
  player->chrAsm->selections[ChrAsm::kRight] = 1;
  player->chrAsm->selections[ChrAsm::kLeftBolt] = 1;
  EXPECT_EQ(base.GetArmStyle(*player), ChrAsm::kRightBothHand);
  EXPECT_EQ(base.GetEquipSlotValue(*player, ChrAsm::kRight), 1);
  EXPECT_EQ(base.GetEquipSlotValue(*player, ChrAsm::kLeft), 0);
  EXPECT_EQ(base.GetEquipSlotValue(*player, ChrAsm::kLeftBolt), 1);
  // Slots on either side of the valid range answer 0 instead of reading past the selections.
  EXPECT_EQ(base.GetEquipSlotValue(*player, 6), 0);
  EXPECT_EQ(base.GetEquipSlotValue(*player, -1), 0);
  TLDelete(player);
}

TEST_F(ComBaseTest, TheManipulatorFollowsTheCharactersSwitches) {
  think.mode = 0;
  think.primary = 4;
  m.Update(1.0f / 30.0f, ctrl);
  EXPECT_EQ(m.actionTypeRequest, 4);
  EXPECT_EQ(think.updates, 1);
  // The character's no-attack bit, then the debug switch, withhold the attack.
  chr->debugFlags2 |= 0x01;
  m.Update(1.0f / 30.0f, ctrl);
  EXPECT_EQ(m.actionTypeRequest, -1);
  // The bit is cleared before the switch is set, so each is shown to withhold the attack by
  // itself.
  chr->debugFlags2 = 0;
  GetChrDebugSwitches().allNoAttack = 1;
  m.Update(1.0f / 30.0f, ctrl);
  EXPECT_EQ(m.actionTypeRequest, -1);
  // "All No Update Ai" keeps the think from running.
  GetChrDebugSwitches().allNoUpdateAi = 1;
  m.Update(1.0f / 30.0f, ctrl);
  // Three and not four: the two frames with a withheld attack still ran the think, and only the
  // last frame skipped it.
  EXPECT_EQ(think.updates, 3);
  // The think owner: a flying-kind row (7) is not stable while bit 10 is set.
  ComThinkOwner& owner = m.thinkOwner;
  owner.ctrl = ctrl;
  ctrl->actionCtrl->flags.controlFlags |= 1u << 10;
  // Bit 10 is set but the character has no NPC row yet, so its movement kind is 0 and the bit
  // alone does not make it unstable.
  EXPECT_TRUE(owner.IsStable());
  chr->npcParam.row = SoloRow(npcRow, 400);
  EXPECT_FALSE(owner.IsStable());
  EXPECT_FALSE(owner.IsStatusBitSet());
  chr->stateFlags |= 0x20;
  EXPECT_TRUE(owner.IsStatusBitSet());
  EXPECT_EQ(owner.GetChrId(), 7);
}

}  // namespace
}  // namespace chrtest
