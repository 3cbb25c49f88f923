// The think of a character: the services that events and talk use (they write the think
// and the character's AI settings record), the settings a new think starts from, the
// notifications characters post to the thinks of the world AI manager's blocks, and the
// character frame's gates to the think.
#include <vector>

#include "Source/Ai/AiNotification.h"
#include "Source/Ai/AiThinkTargeting.h"
#include "Source/AiChr/ChrAiNotification.h"
#include "Source/AiChr/ChrAiTargeting.h"
#include "Source/AiChr/ChrAiThink.h"
#include "Source/Ai/tests/AiTestSupport.h"
#include "Source/AiTarget/TargetBankManImpl.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Chr/ActionFlags.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrDamageRules.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrFrameLinks.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/ObjActCandidateList.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldRes.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Sys/DelayDeleteManImp.h"
#include "tools/paramgen/AiParamRows.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"
#include "tools/reswrite/ResWriter.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"

namespace aitest {

namespace {

const char* kScripts = R"(
function def(name, result)
  _G[name .. '_Activate'] = function(ai, goal) end
  _G[name .. '_Update'] = function(ai, goal, step) return result end
  _G[name .. '_Terminate'] = function(ai, goal) end
  _G[name .. '_Interupt'] = function(ai, goal) return 0 end
end
REGISTER_GOAL(0, 'Top') def('Top', 0)
REGISTER_GOAL(3001, 'Run') def('Run', 0)
function Plan(ai) ai:AddTopGoal(3001, -1) end
function Intr(ai, goal) end
REGISTER_LOGIC_FUNC(1, 'Plan', 'Intr')
)";

// A character driven by a controller whose manipulator is the AI manipulator.
class AiChr : public EnemyIns {
 public:
  explicit AiChr(tl_int32 handle) : EnemyIns(nullptr, nullptr, handle, u"c2230", 0, nullptr, -1, -1) {
    ctrl_.chrIns = this;
    ctrl_.manipulator = &manipulator;
    SetCtrl(&ctrl_);
    manipulator.thinkOwner.ctrl = &ctrl_;
  }
  ~AiChr() override { SetCtrl(nullptr); }
  ChrManipulator* GetAiManipulator() const override { return const_cast<ComManipulator*>(&manipulator); }
  // Another manipulator drives it (the network's, say): the record is not written.
  void DriveByOther(bool other) { ctrl_.manipulator = other ? &other_ : &manipulator; }

  ComManipulator manipulator;

 private:
  chrtest::PlainCtrl ctrl_;
  ChrManipulator other_;
};

// The characters by handle, as the world character manager would find them.
class FindingLinks : public ChrActionLinks {
 public:
  ChrIns* FindChrByHandle(tl_int32 handle) override {
    for (ChrIns* c : chrs) {
      if (c->GetHandle() == handle) return c;
    }
    return nullptr;
  }
  std::vector<ChrIns*> chrs;
};

// Team 1 is hostile to team 2 (and only that).
AiHostilityTable g_table = {};

class ChrThinkTest : public AiFixture {
 protected:
  void SetUp() override {
    AiFixture::SetUp();
    ASSERT_TRUE(Run(-1, kScripts));
    InstallChrAiThinks();
    g_table[1][2] = 1;
    SetAiHostilityTable(&g_table);
    SetChrActionLinks(&links);
    links.chrs = {&own, &enemy, &friendly};
    own.teamType = 2;
    enemy.teamType = 1;
    friendly.teamType = 2;
    think = static_cast<ChrAiThink*>(man->CreateAiThink(kBlockA, &own.manipulator, false));
    ASSERT_NE(nullptr, think);
    think->SetupWithLogic(1);
    own.manipulator.think = think;
    think->BindOwner(&own.manipulator.thinkOwner, false);
  }
  void TearDown() override {
    own.manipulator.think = nullptr;
    if (think) man->DestroyAiThink(think);
    SetChrActionLinks(nullptr);
    SetAiHostilityTable(nullptr);
    SetAiNoticePoster(nullptr);
    SetChrAiThinkHooks(nullptr);
    AiFixture::TearDown();
  }
  // The think of `own` gone, as before the manipulator made it.
  void DropThink() {
    own.manipulator.think = nullptr;
    man->DestroyAiThink(think);
    think = nullptr;
  }
  // One update; the interrupt words it saw.
  tl_uint64 Interrupts() {
    think->Update(1.0f / 30.0f);
    const auto& d = think->GetDebugRecord();
    return static_cast<tl_uint64>(d.lastInterrupt[1]) << 32 | d.lastInterrupt[0];
  }

  FindingLinks links;
  AiChr own{0x10000001};
  AiChr enemy{0x10000002};
  AiChr friendly{0x10000003};
  ChrAiThink* think = nullptr;
};

TEST_F(ChrThinkTest, AFinishedObjectActionReachesTheThinkOfItsCharacter) {
  think->objActReserve.finished = 0;
  EXPECT_TRUE(NoteObjActFinished(&own));
  EXPECT_EQ(1, think->objActReserve.finished);
  EXPECT_FALSE(NoteObjActFinished(&enemy));  // no think of its own
  EXPECT_FALSE(NoteObjActFinished(nullptr));
}

TEST_F(ChrThinkTest, EventServicesWriteTheThinkAndTheSettingsRecord) {
  ASSERT_EQ(think, GetAiThinkOfChrIns(&own));
  // The event requests: an index above 3 writes nothing anywhere.
  EXPECT_FALSE(AiThink::EvSendEventRequest(&own, 4, 5.0f));
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(-1.0f, think->eventRequest[i]);
    EXPECT_FLOAT_EQ(-1.0f, own.aiSettings.eventRequest[i]);
  }
  EXPECT_TRUE(AiThink::EvSendEventRequest(&own, 1, 2.0f));
  EXPECT_FLOAT_EQ(2.0f, think->eventRequest[1]);
  EXPECT_FLOAT_EQ(2.0f, own.aiSettings.eventRequest[1]);
  // The think's value wins over the record's.
  own.aiSettings.eventRequest[1] = 7.0f;
  EXPECT_FLOAT_EQ(2.0f, AiThink::EvGetEventRequest(&own, 1));
  EXPECT_FLOAT_EQ(-1.0f, AiThink::EvGetEventRequest(&own, 4));
  // ChangeThink with an id no row has: false, the think unchanged, the id recorded.
  const tl_int32 rowBefore = think->npcThinkParam.id;
  EXPECT_FALSE(AiThink::EvChangeThink(&own, 777777));
  EXPECT_EQ(777777, own.aiSettings.thinkParamId);
  EXPECT_EQ(rowBefore, think->npcThinkParam.id);
  EXPECT_NE(nullptr, think->GetLogic());
  // ForceChangeTarget without a character asks for a fresh search.
  AiThinkTargeting* t = think->GetTargeting();
  ASSERT_NE(nullptr, t);
  EXPECT_TRUE(AiThink::EvForceChangeTarget(&own, nullptr));
  EXPECT_TRUE(t->removeAllRequest);
  EXPECT_EQ(1, own.aiSettings.removeAllRequest);
  EXPECT_TRUE(AiThink::EvForceChangeTarget(&own, &enemy));
  EXPECT_EQ(enemy.GetHandle(), own.aiSettings.forcedBattleTargetHandle);
  EXPECT_TRUE(AiThink::EvChangeTarget(&own, nullptr));
  EXPECT_EQ(-1, own.aiSettings.battleTargetHandle);
  EXPECT_TRUE(AiThink::EvSetEventTarget(&own, &enemy));
  EXPECT_EQ(enemy.GetHandle(), own.aiSettings.eventTargetHandle);
  EXPECT_FALSE(AiThink::EvSetEventTarget(&own, nullptr));
  // Reset, interrupt mode and the event move target.
  think->SetReplanRequest(false);
  EXPECT_TRUE(AiThink::EvResetThink(&own));
  EXPECT_TRUE(think->replanRequest);
  EXPECT_EQ(1, own.aiSettings.replanPending);
  EXPECT_TRUE(AiThink::EvDisableInterupt(&own, true));
  EXPECT_TRUE(think->eventControl);
  EXPECT_EQ(1, own.aiSettings.eventControl);
  const tl_float32 at[4] = {1.0f, 2.0f, 3.0f, 1.0f}, dir[3] = {0.0f, 0.0f, 1.0f};
  EXPECT_TRUE(AiThink::EvSetEventMoveTarget(&own, at, dir, 0.5f));
  EXPECT_FLOAT_EQ(3.0f, think->eventMoveTargetPos.z);
  EXPECT_FLOAT_EQ(0.5f, own.aiSettings.eventMoveTargetRadius);
  // The targeting system without targets: nothing on top.
  EXPECT_TRUE(AiThink::EvClearTarget(&own));
  EXPECT_EQ(-1, AiThink::EvGetTargetChrID(&own));
  EXPECT_FALSE(AiThink::HasTopTarget(&own));
  EXPECT_FALSE(think->IsBattleState());
}

TEST_F(ChrThinkTest, AnEventGoalIsMarkedOnTheThinkAndTheCharacter) {
  think->Update(1.0f / 30.0f);
  EXPECT_FALSE(AiThink::EvIsProcessEventGoal(&own));
  const tl_float32 params[10] = {-1.0f};
  EXPECT_TRUE(AiThink::EvAddEventGoal(&own, 3001, params));
  EXPECT_TRUE(AiThink::EvIsProcessEventGoal(&own));
  EXPECT_EQ(1, own.aiSettings.eventGoal);
  EXPECT_EQ(0, own.aiSettings.eventGoalCounter);
  // The next plan ends it: the character's flag clears and its counter goes -2.
  think->Replan();
  EXPECT_FALSE(AiThink::EvIsProcessEventGoal(&own));
  EXPECT_EQ(0, own.aiSettings.eventGoal);
  EXPECT_EQ(-2, own.aiSettings.eventGoalCounter);
  // A negative id only clears the plan.
  EXPECT_FALSE(AiThink::EvAddEventGoal(&own, -1, params));
  EXPECT_EQ(nullptr, think->GetTopGoal()->FrontSubGoal());
}

// The talk's turn command: its goals replaced (nine parameters, the rest of a goal's
// parameters 0), busy while a sub-goal runs; -1 only clears the goals.
TEST_F(ChrThinkTest, TheTalksGoalsReplaceTheThinksGoalList) {
  think->Update(1.0f / 30.0f);
  const tl_float32 nine[9] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f};
  ASSERT_TRUE(AiThink::ReplaceGoals(&own, 3001, 2.5f, nine));
  const GoalNode* front = think->GetTopGoal()->FrontSubGoal();
  ASSERT_NE(nullptr, front);
  EXPECT_EQ(3001, front->GetGoalId());
  EXPECT_EQ(1, think->GetTopGoal()->GetSubGoalCount());
  EXPECT_FLOAT_EQ(1.0f, front->GetParam(0));
  EXPECT_FLOAT_EQ(9.0f, front->GetParam(8));
  EXPECT_FLOAT_EQ(0.0f, front->GetParam(9));
  EXPECT_TRUE(AiThink::IsGoalBusy(think));
  const tl_float32 zeros[9] = {};
  EXPECT_TRUE(AiThink::ReplaceGoals(&own, -1, 2001.0f, zeros));
  EXPECT_EQ(nullptr, think->GetTopGoal()->FrontSubGoal());
  EXPECT_FALSE(AiThink::IsGoalBusy(think));
  EXPECT_FALSE(AiThink::ReplaceGoals(nullptr, 3001, 1.0f, nine));
  EXPECT_FALSE(AiThink::IsGoalBusy(nullptr));
}

TEST_F(ChrThinkTest, ANullCharacterOrOneWithoutThinkAnswersNeutrallyAndWritesNothing) {
  const tl_float32 at[4] = {1.0f, 2.0f, 3.0f, 1.0f}, dir[3] = {0.0f, 0.0f, 1.0f}, params[10] = {};
  EXPECT_EQ(nullptr, GetAiThinkOfChrIns(nullptr));
  EXPECT_FALSE(AiThink::EvResetThink(nullptr));
  EXPECT_FLOAT_EQ(-1.0f, AiThink::EvGetEventRequest(nullptr, 0));
  EXPECT_FALSE(AiThink::EvSendEventRequest(nullptr, 0, 1.0f));
  EXPECT_FALSE(AiThink::EvDisableInterupt(nullptr, true));
  EXPECT_FALSE(AiThink::EvSetEventMoveTarget(nullptr, at, dir, 1.0f));
  EXPECT_FALSE(AiThink::EvClearTarget(nullptr));
  EXPECT_FALSE(AiThink::EvSetEventTarget(nullptr, &enemy));
  EXPECT_FALSE(AiThink::EvChangeTarget(nullptr, &enemy));
  EXPECT_FALSE(AiThink::EvForceChangeTarget(nullptr, &enemy));
  EXPECT_FALSE(AiThink::EvChangeThink(nullptr, 1));
  EXPECT_FALSE(AiThink::EvAddEventGoal(nullptr, 3001, params));
  EXPECT_FALSE(AiThink::EvIsProcessEventGoal(nullptr));
  EXPECT_EQ(-1, AiThink::EvGetTargetChrID(nullptr));
  EXPECT_FALSE(AiThink::HasTopTarget(nullptr));
  EXPECT_FALSE(think->eventControl);
  EXPECT_FLOAT_EQ(-1.0f, think->eventRequest[0]);

  // Without a think, while the AI manipulator drives it, only the record is written; a
  // character another manipulator drives keeps its record.
  DropThink();
  own.aiSettings = ChrAiSettings();
  EXPECT_FALSE(AiThink::EvSendEventRequest(&own, 2, 4.0f));
  EXPECT_FLOAT_EQ(4.0f, own.aiSettings.eventRequest[2]);
  EXPECT_FLOAT_EQ(4.0f, AiThink::EvGetEventRequest(&own, 2));
  EXPECT_TRUE(AiThink::EvSetEventMoveTarget(&own, at, dir, 2.0f));
  EXPECT_FALSE(AiThink::EvClearTarget(&own));
  EXPECT_EQ(1, own.aiSettings.removeAllRequest);
  EXPECT_TRUE(AiThink::EvChangeTarget(&own, &enemy));
  EXPECT_EQ(enemy.GetHandle(), own.aiSettings.battleTargetHandle);
  own.DriveByOther(true);
  const ChrAiSettings before = own.aiSettings;
  EXPECT_FALSE(AiThink::EvSendEventRequest(&own, 3, 9.0f));
  EXPECT_FALSE(AiThink::EvResetThink(&own));
  EXPECT_FALSE(AiThink::EvChangeTarget(&own, &friendly));
  EXPECT_FLOAT_EQ(-1.0f, AiThink::EvGetEventRequest(&own, 3));
  EXPECT_EQ(before.battleTargetHandle, own.aiSettings.battleTargetHandle);
  EXPECT_EQ(0, own.aiSettings.replanPending);
  own.DriveByOther(false);
}

TEST_F(ChrThinkTest, ANewThinkStartsFromTheCharactersSettingsRecord) {
  ChrAiSettings s;
  s.eventRequest[0] = 3.0f;
  s.removeAllRequest = 1;
  s.eventMoveTargetPos[0] = 4.0f;
  s.replanPending = 1;
  think->SetReplanRequest(false);
  think->ApplyAiSettings(s);
  EXPECT_FLOAT_EQ(3.0f, think->eventRequest[0]);
  EXPECT_TRUE(think->GetTargeting()->removeAllRequest);
  EXPECT_FLOAT_EQ(4.0f, think->eventMoveTargetPos.x);
  EXPECT_TRUE(think->replanRequest);
}

TEST_F(ChrThinkTest, NotificationsReachOnlyThinksOfCharactersTheNotifierIsHostileTo) {
  // A type-3 notice with both flags sets byte 5: interrupt 34 in the next pass, then gone.
  EXPECT_TRUE(NotifyAi3(true, true, &enemy));
  EXPECT_TRUE(think->GetTargeting()->GetNotificationByte(5));
  EXPECT_EQ(1ull << 34, Interrupts() & (1ull << 34));
  EXPECT_FALSE(think->GetTargeting()->GetNotificationByte(5));
  EXPECT_EQ(0ull, Interrupts() & (1ull << 34));
  struct {
    bool first, second;
    tl_int32 byte, bit;
  } flags[] = {{false, true, 3, 9}, {false, false, 4, 20}, {true, false, 5, 34}};
  for (const auto& f : flags) {
    EXPECT_TRUE(NotifyAi3(f.first, f.second, &enemy));
    EXPECT_TRUE(think->GetTargeting()->GetNotificationByte(f.byte)) << f.byte;
    EXPECT_NE(0ull, Interrupts() & (1ull << f.bit)) << f.bit;
  }
  struct {
    tl_int32 type;
    tl_uint8 extra;
    tl_int32 bit;  // -1: no interrupt (the reactions need targets)
  } types[] = {{1, 0, 6}, {2, 0, 7}, {2, 5, 8}, {4, 0, 10}, {5, 0, 11}, {6, 0, 12}, {0, 0, -1}, {7, 0, -1}};
  for (const auto& c : types) {
    const AiNotification n = AiNotification::Make(c.type, enemy.GetHandle(), c.extra);
    EXPECT_TRUE(PostAiNotification(&n)) << c.type;
    const tl_uint64 seen = Interrupts();
    const tl_uint64 expected = c.bit >= 0 ? 1ull << c.bit : 0ull;
    EXPECT_EQ(expected, seen) << c.type;
  }
  // Nobody reacts to its own notices, to a friend's, to an unknown handle or to type 8;
  // nothing is raised.
  const AiNotification unknown = AiNotification::Make(1, 0x10000099);
  const AiNotification eight = AiNotification::Make(8, enemy.GetHandle());
  EXPECT_FALSE(NotifyAi1(&own));
  EXPECT_FALSE(NotifyAi4(&friendly));
  EXPECT_FALSE(NotifyAi3(true, true, &friendly));
  EXPECT_FALSE(PostAiNotification(&unknown));
  EXPECT_FALSE(PostAiNotification(&eight));
  EXPECT_FALSE(PostAiNotification(nullptr));
  EXPECT_FALSE(NotifyAi7(nullptr));
  EXPECT_EQ(0ull, Interrupts());
  EXPECT_FALSE(DispatchNotification(*think, nullptr));
  // The characters' own notices go the same way: the shot notice is type 4.
  EXPECT_TRUE(enemy.PostAiNotice1());
  EXPECT_FALSE(friendly.PostAiNotice1());
  GetChrActionLinks().NotifyShot(enemy.GetHandle());
  EXPECT_NE(0ull, Interrupts() & (1ull << 10 | 1ull << 6));
  // Without a hostility table no team is hostile.
  SetAiHostilityTable(nullptr);
  EXPECT_FALSE(NotifyAi1(&enemy));
  // The targeting's table, as the program installs it: team 1 is hostile to team 3, not 2.
  InstallChrAiLinks();
  EXPECT_FALSE(NotifyAi1(&enemy));
  own.teamType = 3;
  EXPECT_TRUE(NotifyAi1(&enemy));
}

// A targeting system with the enemy on top, as the targeting module would give.
class EnemyOnTop : public AiThinkTargeting {
 public:
  using AiThinkTargeting::AiThinkTargeting;
  bool HasTopTarget() const override { return true; }
  tl_int32 GetTopTargetHandle() const override { return 0x10000002; }
  tl_int32 GetTopTargetEventEntityId() const override { return 1000200; }
  void GetTopTargetPosition(tl_float32 out[4]) const override {
    const tl_float32 at[4] = {3.0f, 0.0f, -2.0f, 1.0f};
    for (int i = 0; i < 4; ++i) out[i] = at[i];
  }
};
AiThinkTargeting* MakeEnemyOnTop(AiThink& think) { return new EnemyOnTop(&think); }

TEST_F(ChrThinkTest, TheManipulatorReadsTheTopTargetOfTheThinksTargeting) {
  ManipulatorTarget record;
  think->GetTarget(&record);
  EXPECT_TRUE(record.empty);
  EXPECT_EQ(-1, record.handle);
  EXPECT_FLOAT_EQ(1.0f, record.position.w);
  Vec4 first{};
  EXPECT_FALSE(think->GetFirstTargetPosition(&first));
  // A think made while a targeting maker is installed gets that system.
  SetAiThinkTargetingMaker(&MakeEnemyOnTop);
  auto* other = static_cast<ChrAiThink*>(man->CreateAiThink(kBlockA, &friendly.manipulator, false));
  SetAiThinkTargetingMaker(nullptr);
  ASSERT_NE(nullptr, other);
  friendly.manipulator.think = other;
  other->GetTarget(&record);
  EXPECT_FALSE(record.empty);
  EXPECT_EQ(enemy.GetHandle(), record.handle);
  EXPECT_EQ(&enemy, record.chr);
  EXPECT_FLOAT_EQ(3.0f, record.position.x);
  EXPECT_TRUE(other->GetFirstTargetPosition(&first));
  EXPECT_FLOAT_EQ(-2.0f, first.z);
  EXPECT_EQ(1000200, AiThink::EvGetTargetChrID(&friendly));
  EXPECT_TRUE(AiThink::HasTopTarget(&friendly));
  tl_float32 at[4];
  AiThink::GetTopTargetPosition(&friendly, at);
  EXPECT_FLOAT_EQ(3.0f, at[0]);
  friendly.manipulator.think = nullptr;
  man->DestroyAiThink(other);
}

TEST_F(ChrThinkTest, AThinkDeletedWithItsBlockAiLeavesNoPointerInItsManipulator) {
  ASSERT_EQ(think, own.manipulator.think);
  // The world AI manager goes first (its blocks delete their thinks); the character stays.
  WorldAiManImpl::Destroy();
  think = nullptr;
  EXPECT_EQ(nullptr, own.manipulator.think);
  EXPECT_EQ(nullptr, GetAiThinkOfChrIns(&own));
  EXPECT_FALSE(AiThink::EvResetThink(&own));
  ASSERT_NE(nullptr, WorldAiManImpl::Create(&world, &source));
  man = WorldAiManImpl::GetInstance();
}

TEST_F(ChrThinkTest, TheManipulatorReadsTheGuardAsItsSecondaryCodeAndTheDashAsItsRunWish) {
  ComThink* view = think;
  EXPECT_EQ(-1, view->GetSecondaryCode());
  EXPECT_FALSE(view->WantsRun());
  AiScript& script = think->GetScript();
  script.StartGuard(41);
  script.StartDash();
  script.MoveTo(-1, 0, 1.0f, true, 0.0f);  // a walk: the run wish is the dash alone
  EXPECT_EQ(41, view->GetSecondaryCode());
  EXPECT_TRUE(view->WantsRun());
  EXPECT_EQ(1, view->GetMoveMode());
  script.EndGuard();
  script.EndDash();
  script.MoveTo(-1, 0, 1.0f, false, 0.0f);
  EXPECT_EQ(-1, view->GetSecondaryCode());
  EXPECT_FALSE(view->WantsRun());
  EXPECT_EQ(2, view->GetMoveMode());
  // The character's side through the manipulator's think owner: no loadout row, no
  // action controller, no throw.
  EXPECT_EQ(-1, script.GetEquipMagicIndex());
  EXPECT_FALSE(script.IsThrowing());
  EXPECT_FALSE(script.IsApparentDeath());
  EXPECT_EQ(0, script.GetAnimIdOffset());
}

TEST_F(ChrThinkTest, TheCharacterFrameReachesItsThinkThroughTheManipulator) {
  EXPECT_TRUE(own.SetAiThinkMode(3));
  EXPECT_EQ(3, think->movePointType);
  EXPECT_TRUE(own.SetAiThinkMode(9));  // not stored above 5
  EXPECT_EQ(3, think->movePointType);
  EXPECT_FALSE(think->replanOnGoal2200);
  own.RaiseAiThinkFlag();
  EXPECT_TRUE(think->replanOnGoal2200);
  DropThink();
  EXPECT_FALSE(own.SetAiThinkMode(2));
}


TEST_F(ChrThinkTest, TargetKindsPointKindsAndDirections) {
  TargetingSystem* system = GetTargetingSystemOf(think);
  ASSERT_NE(nullptr, system);
  // A soul-coin sound is everyone's current target: kinds 0 and 5 give the same accessor,
  // as do 10 and 19.
  SoundTarget sound;
  sound.SetPosition(Vec4{4.0f, 0.0f, 2.0f, 1.0f});
  ASSERT_TRUE(system->GetList().AddSound(kTargetSoulCoin, sound, 5.0f));
  ASSERT_NE(nullptr, think->GetTargetByKind(0));
  EXPECT_EQ(think->GetTargetByKind(0), think->GetTargetByKind(5));
  EXPECT_EQ(think->GetTargetByKind(10), think->GetTargetByKind(19));
  EXPECT_EQ(nullptr, think->GetTargetByKind(-2));
  EXPECT_EQ(nullptr, think->GetTargetByKind(23));
  // Kind -1, direction type 0, distance 3: the own position (no radius, no direction).
  own.initialPosition[0] = 4.0f;
  own.initialPosition[2] = 4.0f;
  AiVec4 at;
  ASSERT_TRUE(think->GetTargetPosition(-1, 0, 3.0f, &at));
  EXPECT_FLOAT_EQ(4.0f, at.x);
  EXPECT_FLOAT_EQ(4.0f, at.z);
  // Direction type 2 (behind) of the sound, distance 1: radius 0.5 + 1 behind its front
  // (+z for a position target), and the absolute value of a negative sum.
  ASSERT_TRUE(think->GetTargetPosition(0, 2, 1.0f, &at));
  EXPECT_FLOAT_EQ(4.0f, at.x);
  EXPECT_FLOAT_EQ(0.5f, at.z);
  ASSERT_TRUE(think->GetTargetPosition(0, 2, -3.0f, &at));
  EXPECT_FLOAT_EQ(-0.5f, at.z);
  // ToR of a target straight ahead along -z points to +x.
  ASSERT_TRUE(think->GetTargetPosition(0, 8, 0.0f, &at));
  EXPECT_FLOAT_EQ(4.5f, at.x);
  EXPECT_FLOAT_EQ(2.0f, at.z);
  // Kind 119 without a near-corpse entry: the origin, found; 113 and above 120: none.
  ASSERT_TRUE(think->GetTargetPosition(119, 0, 0.0f, &at));
  EXPECT_TRUE(at.x == 0.0f && at.y == 0.0f && at.z == 0.0f && at.w == 0.0f);
  EXPECT_FALSE(think->GetTargetPosition(113, 0, 0.0f, &at));
  EXPECT_FALSE(think->GetTargetPosition(121, 0, 0.0f, &at));
  EXPECT_TRUE(think->IsTargetKindVisible(21));
  EXPECT_FALSE(think->IsTargetKindVisible(0));  // a sound is never seen
  // A think without the targeting system answers no accessor for kinds 0 to 22 but 21.
  SetAiThinkTargetingMaker(nullptr);
  auto* plain = static_cast<ChrAiThink*>(man->CreateAiThink(kBlockA, &friendly.manipulator, false));
  InstallChrAiThinks();
  ASSERT_NE(nullptr, plain);
  EXPECT_EQ(nullptr, GetTargetingSystemOf(plain));
  for (tl_int32 kind = 0; kind <= 22; ++kind) {
    EXPECT_EQ(kind == 21, plain->GetTargetByKind(kind) != nullptr) << kind;
  }
  man->DestroyAiThink(plain);
}

TEST_F(ChrThinkTest, TheCharacterOfATargetKindBecomesTheLastTarget) {
  TargetingSystem* system = GetTargetingSystemOf(think);
  ASSERT_NE(nullptr, system);
  // No accessor (none, an empty enemy side), or an accessor naming no character.
  for (tl_int32 kind : {-2, 0, 10, 21, 113}) EXPECT_FALSE(think->SetLastTarget(kind)) << kind;
  EXPECT_FALSE(system->GetList().HasKind(kTargetLastTarget));
  ASSERT_TRUE(think->SetLastTarget(-1));
  const TargetEntry* e = system->GetList().FirstEntry(kTargetLastTarget);
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(TargetInfo::kKindCharacter, e->info.kind);
  EXPECT_EQ(own.GetHandle(), e->info.chara.GetStoredHandle());
  EXPECT_FLOAT_EQ(20.0f, e->info.life);
  // Kept once: a second call refreshes the one entry.
  ASSERT_TRUE(think->SetLastTarget(-1));
  tl_int32 count = 0;
  for (const TargetEntry* i = system->GetList().GetHead(); i; i = i->next) count += i->Kind() == kTargetLastTarget;
  EXPECT_EQ(1, count);
}

TEST_F(ChrThinkTest, ADestroyedCharacterLeavesTheTargetBankAtOnce) {
  InstallChrAiLinks();
  TargetBankManImpl* bank = TargetBankManImpl::GetInstance();
  ASSERT_NE(nullptr, bank);
  auto* passing = new AiChr(0x10000009);
  bank->ReplaceCharacters({&own, passing, &enemy});
  delete passing;  // its teardown, between two rebuilds of the bank
  EXPECT_EQ((std::vector<ChrIns*>{&own, &enemy}), bank->GetCharacters());
  ReleaseChrAiLinks();
  EXPECT_EQ(nullptr, TargetBankManImpl::GetInstance());
}

TEST_F(ChrThinkTest, AHitReachesTheThinkWithItsRecord) {
  // The damage reception hands the hit to the character's manipulator, which gives the
  // think the record (no world character manager here: the attacker does not resolve).
  ChrHitRecord hit;
  hit.hpDamage = 12;
  hit.attackerHandle = enemy.GetHandle();
  ChrRuleDamageLinks rules;
  rules.HandHitToManipulator(own, hit);
  EXPECT_FLOAT_EQ(12.0f, think->damageThisFrame);
  EXPECT_EQ(0u, think->interrupt[0] | think->interrupt[1]);
  // A hostile attacker (team 6 against team 2) not yet listed: bits 3 and 5 with the
  // record's flag byte set, 3 and 2 without; the attacker is listed with the hit's timer
  // until the next ageing finds that its handle names no character of the world.
  enemy.teamType = 6;
  TargetingSystem* system = GetTargetingSystemOf(think);
  ASSERT_NE(nullptr, system);
  struct Case {
    tl_uint8 flag;
    tl_uint64 bits;
  } cases[] = {{1, 1u << 3 | 1u << 5}, {0, 1u << 3 | 1u << 2}};
  for (const Case& c : cases) {
    hit.flagByte = c.flag;
    think->OnDamage(&enemy, &hit);
    const TargetEntry* e = system->GetList().FirstEntry(kTargetEnemy);
    ASSERT_NE(nullptr, e);
    EXPECT_FLOAT_EQ(10.0f, e->info.hitTimer);
    EXPECT_EQ(c.bits, Interrupts() & 0x3Fu) << int(c.flag);
    EXPECT_EQ(nullptr, system->GetList().FirstEntry(kTargetEnemy));
  }
  // A friend's hit only counts its damage.
  think->OnDamage(&friendly, &hit);
  EXPECT_EQ(0u, Interrupts() & 0x3Fu);
}


TEST_F(ChrThinkTest, TheThinksDebugPageGoesUnderTheCharactersNode) {
  // Built after the think: the manipulator hands the character's node on.
  DbgMenuStaticLabelNode chrNode{u"c2230_0000"};
  own.manipulator.BuildDebugMenu(&chrNode);
  ASSERT_NE(nullptr, think->GetDebugMenuNode());
  EXPECT_EQ(&chrNode, think->GetDebugMenuNode()->GetParent());
  EXPECT_EQ(1u, chrNode.GetChildCount());
  // Built before the think: the think takes it when the manipulator makes it.
  DropThink();
  EXPECT_EQ(0u, chrNode.GetChildCount());
  class Making : public ComManipulatorLinks {
   public:
    ComThink* CreateThink(ComManipulator& m, ChrIns& chr, tl_int32) override {
      auto* made = static_cast<ChrAiThink*>(WorldAiManImpl::GetInstance()->CreateAiThink(kBlockA, &m, false));
      (void)chr;
      return made;
    }
    void ReleaseThink(ComThink* t) override { WorldAiManImpl::GetInstance()->DestroyAiThink(dynamic_cast<ChrAiThink*>(t)); }
  } making;
  SetComManipulatorLinks(&making);
  DbgMenuStaticLabelNode other{u"c2230_0001"};
  own.debugMenuNodes[0] = &other;
  own.manipulator.Setup(&own, 0);
  auto* made = dynamic_cast<ChrAiThink*>(own.manipulator.think);
  ASSERT_NE(nullptr, made);
  ASSERT_NE(nullptr, made->GetDebugMenuNode());
  EXPECT_EQ(&other, made->GetDebugMenuNode()->GetParent());
  own.manipulator.Release(0);
  EXPECT_EQ(0u, other.GetChildCount());
  SetComManipulatorLinks(nullptr);
  own.debugMenuNodes[0] = nullptr;
}


TEST_F(ChrThinkTest, MoveToRecordsAMoveTowardsWhatThePositionQueryFinds) {
  TargetingSystem* system = GetTargetingSystemOf(think);
  ASSERT_NE(nullptr, system);
  SetObject("ai", &think->GetScript());
  own.initialPosition[0] = 4.0f;
  own.initialPosition[2] = 4.0f;
  // Without a position (no target, TARGET_NONE) "MoveTo" answers true and changes nothing.
  ASSERT_TRUE(Run(-1, "a = tostring(ai:MoveTo(0, 0, 5.0, true, 0)) b = tostring(ai:MoveTo(-2, 0, 5.0, true, 0))"));
  EXPECT_EQ("true", Global("a"));
  EXPECT_EQ("true", Global("b"));
  EXPECT_EQ(0, think->moveMode);
  EXPECT_EQ(-2, think->moveTargetKind);
  // Towards a sound at (4, 0, 2), straight ahead along -z: behind it (direction type 2)
  // at the range, walking; with a fifth argument at that distance, the range kept.
  SoundTarget sound;
  sound.SetPosition(Vec4{4.0f, 0.0f, 2.0f, 1.0f});
  ASSERT_TRUE(system->GetList().AddSound(kTargetSoulCoin, sound, 5.0f));
  ASSERT_TRUE(Run(-1, "ai:MoveTo(0, 2, 5.0, true, 0)"));
  EXPECT_EQ(1, think->moveMode);
  EXPECT_FLOAT_EQ(2.0f - 5.5f, think->moveTargetPos.z);
  EXPECT_FLOAT_EQ(5.0f, think->moveTargetDistance);
  ASSERT_TRUE(Run(-1, "ai:MoveTo(0, 2, 5.0, false, 2.0) ai:TurnTo(0) ai:SetMovePointType(6) ai:SetMovePointType(3)"
                      " s = tostring(ai:IsBattleState()) .. tostring(ai:IsFindState())"));
  EXPECT_EQ(2, think->moveMode);
  EXPECT_FLOAT_EQ(2.0f - 2.5f, think->moveTargetPos.z);
  EXPECT_FLOAT_EQ(2.0f, think->moveTargetDistance);
  EXPECT_FLOAT_EQ(5.0f, think->moveTargetRange);
  EXPECT_EQ(0, think->turnTargetKind);
  EXPECT_EQ(3, think->movePointType);
  // The think's targeting has not updated since the sound came: its state is still NONE.
  EXPECT_EQ("falsefalse", Global("s"));
  think->Update(1.0f / 30.0f);
  ASSERT_TRUE(Run(-1, "s = tostring(ai:IsBattleState())"));
  EXPECT_EQ("true", Global("s"));
}

TEST_F(ChrThinkTest, TheScriptsMeasureWithTheThinksQueriesAndItsObserversRaiseInterrupt16) {
  TargetingSystem* system = GetTargetingSystemOf(think);
  ASSERT_NE(nullptr, system);
  SetObject("ai", &think->GetScript());
  // A sound (radius 0.5) 5 m from the character (at the origin: no physics character
  // here) at equal height is the current target: "GetDist" measures to its surface,
  // "GetDistXZ" to its centre.
  SoundTarget sound;
  sound.SetPosition(Vec4{0.0f, 0.0f, 5.0f, 1.0f});
  ASSERT_TRUE(system->GetList().AddSound(kTargetSoulCoin, sound, 5.0f));
  ASSERT_TRUE(Run(-1, "d = tostring(ai:GetDist(0)) x = tostring(ai:GetDistXZ(0)) f = tostring(ai:GetNumFriend(10))"));
  EXPECT_EQ("4.5", Global("d"));
  EXPECT_EQ("5", Global("x"));
  EXPECT_EQ("0", Global("f"));  // no world character manager
  // An area observer from the event move target (2 m behind the sound, facing +z) holds
  // while the sound is in front within 3 m: interrupt 16 in every update until deleted.
  think->eventMoveTargetPos = AiVec4{0.0f, 0.0f, 3.0f, 1.0f};
  ASSERT_TRUE(Run(-1, "ai:AddObserveArea(1, 102, 0, 1, 90, 3) ai:AddObserveArea(300, 102, 0, 2, 90, 3)"
                      " a = tostring(ai:IsInsideObserve(1)) b = tostring(ai:IsInsideObserve(44))"
                      " c = tostring(ai:IsInsideTargetEx(102, 0, 1, 90, 1.9))"));
  EXPECT_EQ("true", Global("a"));
  EXPECT_EQ("false", Global("b"));
  EXPECT_EQ("false", Global("c"));
  EXPECT_EQ(2, think->GetObservers().GetCount());
  EXPECT_NE(0u, Interrupts() & (1u << 16));
  ASSERT_TRUE(Run(-1, "ai:DeleteObserve(1)"));
  EXPECT_EQ(0u, Interrupts() & (1u << 16));
  // Facing the home angles (kind 111): the character's yaw against its initial one.
  own.initialAngles[1] = 1.0f;
  ASSERT_TRUE(Run(-1, "n = tostring(ai:IsLookToTarget(111, 10)) w = tostring(ai:IsLookToTarget(111, 60))"));
  EXPECT_EQ("false", Global("n"));
  EXPECT_EQ("true", Global("w"));
}

TEST_F(ChrThinkTest, TheTargetingPageUnderTheThinksPage) {
  DbgMenuStaticLabelNode chrNode{u"c2230_0000"};
  own.manipulator.BuildDebugMenu(&chrNode);
  think->BuildDebugMenu();
  DbgMenuItemNode* node = think->GetDebugMenuNode();
  ASSERT_NE(nullptr, node);
  auto* page = dynamic_cast<DbgMenuItemNode*>(node->GetChild(node->GetChildCount() - 1));
  ASSERT_NE(nullptr, page);
  TargetingSystem* system = GetTargetingSystemOf(think);
  ASSERT_NE(nullptr, system);
  EXPECT_EQ(system->GetDebugMenuNode(), page);
  EXPECT_EQ(u"Targeting", dbgmenutest::Title(*page));
  // Six drawing bits, two requests, the list's page, the ladder label, the parry switch,
  // distance and angle.
  ASSERT_EQ(13u, page->GetChildCount());
  const std::u16string labels[] = {u"Draw Top Enemy Target : ", u"Draw Searching Area : ", u"Draw Last Sight Pos : ",
                                   u"Draw Last Target : ", u"Draw Low HP Friend Target : ", u"Draw Near Corpse Pos : "};
  const tl_uint16 before = system->debugFlags;
  for (tl_uint32 bit = 0; bit < 6; ++bit) {
    DbgMenuItem* item = page->GetChild(bit);
    const std::u16string off = dbgmenutest::DrawnLine(*item);
    EXPECT_EQ(0u, off.rfind(labels[bit], 0)) << bit;
    item->Update(dbgmenutest::Input(DbgMenuInput::kDecide), 0);
    EXPECT_EQ(before ^ (1u << bit), system->debugFlags) << bit;
    EXPECT_NE(off, dbgmenutest::DrawnLine(*item)) << bit;
    item->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
    EXPECT_EQ(before, system->debugFlags) << bit;
  }
  auto* list = dynamic_cast<DbgMenuItemNode*>(page->GetChild(8));
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(u"TargetSearchSys", dbgmenutest::Title(*list));
  ASSERT_EQ(4u, list->GetChildCount());
  EXPECT_EQ(u"Force Remove All Target[push enter]", dbgmenutest::DrawnLine(*list->GetChild(2)));
  // The command empties the list.
  ASSERT_TRUE(system->GetList().AddLastTarget(&own));
  list->GetChild(2)->Update(dbgmenutest::Input(DbgMenuInput::kDecide), 0);
  EXPECT_EQ(nullptr, system->GetList().GetHead());
  EXPECT_EQ(u"はしご中か:0", dbgmenutest::DrawnLine(*page->GetChild(9)));
  EXPECT_EQ(u"パリィタイミング有効距離 3.5", dbgmenutest::DrawnLine(*page->GetChild(11)));
  EXPECT_EQ(u"パリィタイミング有効角度 45.0", dbgmenutest::DrawnLine(*page->GetChild(12)));
  think->ReleaseDebugMenu();
}

TEST_F(ChrThinkTest, TheAreaObserverPageAndItsTestObserver) {
  DbgMenuStaticLabelNode chrNode{u"c2230_0000"};
  own.manipulator.BuildDebugMenu(&chrNode);
  ASSERT_NE(nullptr, think->GetDebugMenuNode());
  think->BuildDebugMenu();
  DbgMenuItemNode* node = think->GetDebugMenuNode();
  // The observer page, then the targeting system's page.
  DbgMenuItem* last = node->GetChild(node->GetChildCount() - 2);
  ASSERT_NE(nullptr, last);
  auto* page = dynamic_cast<DbgMenuItemNode*>(last);
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(u"Area Observer", dbgmenutest::Title(*page));
  EXPECT_EQ(17u, page->GetChildCount());
  // Switched on, every update sets the test observer (id 99) from the settings.
  think->Update(1.0f / 30.0f);
  EXPECT_EQ(0, think->GetObservers().GetCount());
  AiObserveTestSettings& test = think->GetObserveTest();
  test.enabled = true;
  test.type = 2;
  test.sphereTargetKind = 102;
  test.sphereRadius = 5.0f;
  think->Update(1.0f / 30.0f);
  ASSERT_EQ(1, think->GetObservers().GetCount());
  EXPECT_EQ(AiObserveTestSettings::kTestId, think->GetObservers().GetAt(0)->GetId());
  EXPECT_EQ(AiAreaObserveBase::kChrDmySphere, think->GetObservers().GetAt(0)->GetType());
  EXPECT_TRUE(think->IsInsideObserve(99));  // the event move target at the dummy point
  think->ReleaseDebugMenu();  // before the character's node goes
}

}  // namespace

}  // namespace aitest

namespace aitest {
namespace {

TEST_F(ChrThinkTest, LaddersAndObjectActionsWithoutTheWorldsObjectsAnswerFalseAndForgetTheLadder) {
  think->ladderObjHandle = 0x300001;
  think->objActReserve.id[0][0] = 0;
  own.initialPosition[1] = 2.0f;
  EXPECT_FALSE(think->GetScript().SetPosAngBy1stNearObjDmyId(191));
  EXPECT_EQ(-1, think->ladderObjHandle);
  EXPECT_FLOAT_EQ(2.0f, own.initialPosition[1]);
  EXPECT_EQ(0, think->GetLadderDirMove());
  EXPECT_FALSE(think->ReserveObjAct(0));
  EXPECT_FALSE(think->KickObjAct(0));
  // The adapter places a character it has (warped and turned) and nothing without one.
  ComThinkOwnerAdapter adapter;
  EXPECT_FALSE(adapter.PlaceByScript(AiVec4{3.0f, 1.0f, -2.0f, 1.0f}, 0.5f));
  adapter.owner = &own.manipulator.thinkOwner;
  EXPECT_TRUE(adapter.PlaceByScript(AiVec4{3.0f, 1.0f, -2.0f, 1.0f}, 0.5f));
  EXPECT_FALSE(adapter.HasObject(0x300001));
  AiVec4 point;
  tl_float32 yaw = 0.0f;
  EXPECT_FALSE(adapter.GetObjectActionPoint(0x300001, 191, &point, &yaw));
}

// The ladder state of a character (its action controller's ladder-state byte) is its
// pending action request: the think's owner, the targeting's on-ladder test, the ladder
// state and the action request of a target kind all read it.
TEST_F(ChrThinkTest, TheLadderStateOfACharacterIsItsPendingActionRequest) {
  ActionFlags* flags = own.GetCtrl() ? own.GetCtrl()->GetActionFlags() : nullptr;
  ActionFlags* enemyFlags = enemy.GetCtrl() ? enemy.GetCtrl()->GetActionFlags() : nullptr;
  ASSERT_NE(nullptr, flags);
  ASSERT_NE(nullptr, enemyFlags);
  const AiThinkOwner* owner = think->GetThinkOwner();
  const TargetingSystem* targeting = GetTargetingSystemOf(think);
  ASSERT_NE(nullptr, owner);
  ASSERT_NE(nullptr, targeting);
  struct Case {
    tl_int8 state;
    bool pending;
  } const cases[] = {{-1, false}, {0, true}, {6, true}, {8, true}};
  for (const Case& c : cases) {
    flags->ladderState = c.state;
    EXPECT_EQ(c.pending, own.HasPendingActionRequest()) << int(c.state);
    EXPECT_EQ(c.pending, owner->HasPendingActionRequest()) << int(c.state);
    EXPECT_EQ(c.pending, owner->HasActionRequest()) << int(c.state);
    EXPECT_EQ(c.pending, targeting->GetOwner()->IsOnLadder()) << int(c.state);
    EXPECT_EQ(c.state, think->GetLadderActState(-1)) << int(c.state);
    EXPECT_EQ(c.state, think->GetTargetActionRequest(-1)) << int(c.state);
    EXPECT_EQ(c.pending, think->GetScript().IsLadderAct(-1)) << int(c.state);
  }
  flags->ladderState = -1;
  // A target kind without an accessor, or whose character is unknown: -1.
  EXPECT_EQ(-1, think->GetLadderActState(0));
  EXPECT_EQ(-1, think->GetTargetActionRequest(-2));

  // Without an owner character the adapter answers that nothing is pending.
  ComThinkOwnerAdapter adapter;
  EXPECT_FALSE(adapter.HasPendingActionRequest());
  EXPECT_FALSE(adapter.HasActionRequest());
  EXPECT_EQ(0u, adapter.GetNodeFlags());
  EXPECT_FALSE(adapter.HasChangedNode());
  EXPECT_EQ(-1, adapter.FindNearestLadderObject());
  EXPECT_FALSE(adapter.IsActingChrNear(AiVec4{0.0f, 0.0f, 0.0f, 1.0f}, 100.0f));
  adapter.AllowTriggerNearObjAct(0);  // no character, no manager: nothing to ask
  // The own character is off the navigation mesh: no node flags, no node change.
  EXPECT_EQ(0u, owner->GetNodeFlags());
  EXPECT_FALSE(owner->HasChangedNode());
}

// Characters on a ladder near an end point: the world character manager's characters
// whose pending action request holds, strictly within the distance (3-D).
TEST_F(ChrThinkTest, ACharacterOnALadderNearTheEndIsSeenAsActing) {
  DelayDeleteManImp* deferred = DelayDeleteManImp::Create();
  WorldInfoOwner world;
  const tl_uint32 ids[] = {kBlockA, kBlockB};
  ASSERT_TRUE(world.BuildFromMapIdSet(ids, 2));
  auto* chrs = new WorldChrManImp(&world);
  ASSERT_TRUE(chrs->blocks[0].chrs.Allocate(2));
  chrs->blocks[0].chrs.entries[0].chr = &enemy;
  chrs->blocks[0].chrs.entries[1].chr = &friendly;
  enemy.initialPosition[0] = 2.0f;  // 2 m from the point along x
  friendly.initialPosition[2] = 5.0f;
  ActionFlags* enemyFlags = enemy.GetCtrl()->GetActionFlags();
  ActionFlags* friendFlags = friendly.GetCtrl()->GetActionFlags();
  ComThinkOwnerAdapter adapter;
  const AiVec4 point{0.0f, 0.0f, 0.0f, 1.0f};
  struct Case {
    tl_int8 enemyState, friendState;
    tl_float32 distance;
    bool near;
  } const cases[] = {
      {-1, -1, 10.0f, false}, {3, -1, 2.5f, true}, {3, -1, 2.0f, false},  // strictly within
      {-1, 3, 4.9f, false},   {-1, 3, 5.1f, true},
  };
  for (const Case& c : cases) {
    enemyFlags->ladderState = c.enemyState;
    friendFlags->ladderState = c.friendState;
    EXPECT_EQ(c.near, adapter.IsActingChrNear(point, c.distance)) << c.distance;
  }
  enemyFlags->ladderState = friendFlags->ladderState = -1;
  chrs->blocks[0].chrs.entries[0].chr = nullptr;
  chrs->blocks[0].chrs.entries[1].chr = nullptr;
  delete chrs;
  DelayDeleteManImp::DestroyForTesting();
  (void)deferred;
}

// The navigation and reservation point kinds answer only with what they stand on: the
// current triangle (the origin off the mesh), the top enemy's part and the character's
// route for 108 to 110 and 115, the reserved object action for 116, 117 and 120.
TEST_F(ChrThinkTest, NavigationAndReservationPointKindsNeedTheirSources) {
  Vec4 at{9.0f, 9.0f, 9.0f, 9.0f}, angles{}, none{9.0f, 9.0f, 9.0f, 9.0f};
  tl_float32 radius = 1.0f;
  ASSERT_TRUE(think->GetPointByKind(104, &at, &angles, &radius));
  EXPECT_EQ(0.0f, at.x);
  EXPECT_EQ(0.0f, at.z);
  EXPECT_EQ(1.0f, at.w);
  EXPECT_EQ(0.0f, radius);
  struct Case {
    tl_int32 kind;
    const char* without;
  } const cases[] = {{105, "a top enemy"},           {106, "a top enemy"},          {108, "a top enemy"},
                     {109, "a top enemy"},           {110, "a top enemy"},          {113, "any source"},
                     {115, "a top enemy and route"}, {116, "an object action"},     {117, "an object action"},
                     {120, "an object action"},      {121, "any source"}};
  think->objActReserve.id[0][0] = 2;  // a reservation, but no object-action manager
  for (const Case& c : cases) {
    at = none;
    EXPECT_FALSE(think->GetPointByKind(c.kind, &at, &angles, &radius)) << c.kind << " without " << c.without;
    EXPECT_EQ(9.0f, at.x) << c.kind;
    AiVec4 out;
    EXPECT_FALSE(think->GetTargetPosition(c.kind, 0, 0.0f, &out)) << c.kind;
  }
}

TEST_F(ChrThinkTest, TheObjectActionCandidatesAreTheBlockAisRequestedActions) {
  InstallChrAiLinks();
  ObjActCandidateLinks& links = GetObjActCandidateLinks();
  EXPECT_EQ(2, links.GetAreaCount());
  ASSERT_TRUE(man->RequestBlockLoad(1, nullptr));
  ASSERT_NE(nullptr, man->GetObjActCtrl(1));
  tl_int32 count = -1;
  links.GetAreaObjActList(1, &count);
  EXPECT_EQ(0, count);  // no object-action manager: nothing requested
  count = -1;
  EXPECT_EQ(nullptr, links.GetAreaObjActList(5, &count));
  EXPECT_EQ(0, count);
  tl_int32 owner = 0;
  tl_float32 at[4] = {};
  EXPECT_FALSE(links.GetObjAct(1, 0, &owner, at));
  ReleaseChrAiLinks();
  EXPECT_EQ(0, GetObjActCandidateLinks().GetAreaCount());
}

// Two requested actions of block A: record 7 at 5 m (reserved by someone else), record 3
// at 2 m (free); block B has none.
class TwoActions : public ObjActCandidateLinks {
 public:
  tl_int32 GetAreaCount() override { return 2; }
  const tl_int32* GetAreaObjActList(tl_int32 area, tl_int32* count) override {
    *count = area == 0 ? 2 : 0;
    return area == 0 ? list : nullptr;
  }
  bool GetObjAct(tl_int32 area, tl_int32 i, tl_int32* owner, tl_float32 at[4]) override {
    if (area != 0 || i < 0 || i > 1) return false;
    *owner = i == 0 ? otherOwner : -1;
    at[0] = i == 0 ? 5.0f : 2.0f, at[1] = at[2] = 0.0f, at[3] = 1.0f;
    return true;
  }
  tl_int32 list[2] = {7, 3};
  tl_int32 otherOwner = -1;
};

TEST_F(ChrThinkTest, TheReservationSlotsHoldTheOfferedActionsNearestFirstEveryUpdate) {
  TwoActions actions;
  SetObjActCandidateLinks(&actions);
  think->Update(1.0f / 30.0f);
  EXPECT_EQ(3, think->objActReserve.id[0][0]);
  EXPECT_EQ(7, think->objActReserve.id[1][0]);
  EXPECT_EQ(-1, think->objActReserve.id[2][0]);
  EXPECT_TRUE(think->GetScript().IsExistReqObjAct());
  // The farther one is reserved by another character: only the free one is offered, in
  // its own place of the list.
  actions.otherOwner = 0x10000009;
  ChrAiThink* fresh = static_cast<ChrAiThink*>(man->CreateAiThink(kBlockA, &friendly.manipulator, false));
  ASSERT_NE(nullptr, fresh);
  fresh->BindOwner(&friendly.manipulator.thinkOwner, false);
  fresh->Update(1.0f / 30.0f);
  EXPECT_EQ(-1, fresh->objActReserve.id[0][0]);
  EXPECT_EQ(3, fresh->objActReserve.id[1][0]);
  man->DestroyAiThink(fresh);
  // Nothing offered any more: the slots empty and the request byte clears.
  actions.list[0] = actions.list[1] = -1;
  think->Update(1.0f / 30.0f);
  EXPECT_EQ(-1, think->objActReserve.id[0][0]);
  EXPECT_FALSE(think->GetScript().IsExistReqObjAct());
  SetObjActCandidateLinks(nullptr);
}

// The test area's loose-script ids from its layout: each enemy part's think row (its own
// id, else its NpcParam row's when it names none and its flag word is below 1), that
// row's logic and battle ids when not negative.
TEST(LooseScriptIds, TheEnemiesOfALayoutGiveTheirThinkRowsLogicAndBattleIds) {
  ASSERT_TRUE(CreateParamManagers());
  ASSERT_TRUE(MsbMan::Create());
  using paramgen::RuleRow;
  const paramgen::RuleParamType& thinkType = paramgen::NpcThinkParamType();
  const paramgen::RuleParamType& npcType = paramgen::NpcParamType();
  const paramgen::Bytes thinks = paramgen::WriteParamTable(paramgen::RuleParamTable(
      thinkType, {{100, RuleRow(thinkType).Set("logicId", 5).Set("battleGoalId", 6)},
                  {200, RuleRow(thinkType).Set("logicId", -1).Set("battleGoalId", 7)}}));
  const paramgen::Bytes npcs =
      paramgen::WriteParamTable(paramgen::RuleParamTable(npcType, {{300, RuleRow(npcType).Set("thinkId", 100)}}));
  ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(u"NpcThinkParam", thinks.data(),
                                                        static_cast<tl_uint32>(thinks.size())));
  ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(u"NpcParam", npcs.data(), static_cast<tl_uint32>(npcs.size())));
  reswrite::MsbDesc d;
  d.models = {reswrite::MsbModel("c2230", 2)};
  struct Part {
    std::int32_t think, npc, flags;
  } const parts[] = {
      {200, -1, -1},  // its own row: no logic id, battle 7
      {0, 300, -1},   // none of its own: the NpcParam row's think row 100 (5 and 6)
      {0, 300, 5},    // none of its own but a flag word: row 0, which does not exist
      {999, -1, -1},  // a row that does not exist
  };
  const float at[3] = {0.0f, 0.0f, 0.0f};
  for (size_t i = 0; i < std::size(parts); ++i) {
    reswrite::MsbCharacterData data;
    data.thinkId = parts[i].think;
    data.npcParamId = parts[i].npc;
    data.charaInitId = parts[i].flags;
    d.parts.push_back(reswrite::MsbCharacterPart("c2230_000" + std::to_string(i), 2, 0, -1, at, at, data));
  }
  const std::string bytes = reswrite::WriteMsb(d);
  MsbResCap* layout = MsbMan::GetInstance()->LoadMsb(u"m99_00_00_00", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ASSERT_NE(nullptr, layout);
  std::vector<tl_int32> logic, battle;
  CollectLooseScriptIds(*layout, &logic, &battle);
  EXPECT_EQ(std::vector<tl_int32>{5}, logic);
  EXPECT_EQ((std::vector<tl_int32>{7, 6}), battle);
  MsbMan::GetInstance()->ReleaseMsb(layout);
  MsbMan::Destroy();
  ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
  t.ForEach([&t](ResCap* c) {
    t.Remove(c);
    TLDelete(c);
  });
  DestroyParamManagers();
}

}  // namespace
}  // namespace aitest
