// The action control with assembled two-map action scripts: machine creation and the
// pending states, the remote path, the network state word, the special-stay change,
// the combo buffer and latch, the play tables and the query environment.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ApplicationLibrary/VaRerez/VaRerezManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ActionCtrlLinks.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/VaRerezAction.h"
#include "Source/Res/Param/ParamRow.h"
#include "Source/Res/VaRerez/EsdResCap.h"
#include "tools/varerezasm/VaRerezAssembler.h"

namespace chrtest {
namespace actiontest {

using namespace NS_ZARN;
using VaRerez::VaRerezValue;

// Map 0: 220 passive states without transitions (p0 is neutral). Map 1: a0 goes to a1
// when the action type is 7 and a1 raises an event on entry.
std::string Script() {
  std::string text = "project \"ActionTest\"\nmap 0\n";
  for (int i = 0; i < 220; ++i) text += "state p" + std::to_string(i) + "\n";
  text += "map 1\nstate a0\ngo toA1\nstate a1\nentry External 108 : 5\nstate a2\n";
  text += "transition toA1 a1\nwhen 106 env0 7 ==\n";
  return text;
}

class Links : public ActionCtrlLinks {
 public:
  EsdResCap* GetActionScript(ChrIns&) override { return script; }
  void ReleaseActionScript(EsdResCap* s) override { released.push_back(s); }
  std::vector<EsdResCap*> released;
  bool IsPlayer(const ChrIns&) override { return player; }
  bool IsReady(const ChrIns&) override { return true; }
  tl_int32 AskChr(const ChrIns& chr, ActionChrFact fact, tl_int32 arg) override {
    lastArg = arg;
    const auto it = facts.find(static_cast<tl_int32>(fact));
    return it != facts.end() ? it->second : ActionCtrlLinks::AskChr(chr, fact, arg);
  }
  bool GetWallContact(const ChrCtrl&, tl_int32* attribute, Vec4* normal) override {
    *attribute = wallAttribute;
    *normal = wallNormal;
    return wallAttribute >= 0;
  }
  tl_int32 ResolveWeaponAnimId(const ChrIns&, tl_int32 hand, tl_int32 baseId) override {
    return baseId + 1000 * (hand + 1);
  }
  tl_int32 GetDamageLevel(const ChrIns&, tl_int32 attack, tl_int32 level, bool) override {
    return attack > 0 ? level : 0;
  }
  void OnControlBitChanged(ChrIns&, tl_int32 bit, bool on) override { bitNotices.push_back(on ? bit : -bit); }
  void PrintScriptLog(const tl_wchar* text, tl_uint32 length, tl_int32 value) override {
    logs.push_back(text ? std::u16string(text, length) : std::u16string(u"#") + static_cast<char16_t>(u'0' + value));
  }
  std::vector<std::u16string> logs;
  void SetFact(ActionChrFact fact, tl_int32 value) { facts[static_cast<tl_int32>(fact)] = value; }
  EsdResCap* script = nullptr;
  bool player = false;
  std::map<tl_int32, tl_int32> facts;
  tl_int32 lastArg = 0;
  tl_int32 wallAttribute = -1;
  Vec4 wallNormal = {0.0f, 0.0f, 0.0f, 0.0f};
  std::vector<tl_int32> bitNotices;
};

class NetManipulator : public ChrManipulator {
 public:
  tl_int32 GetKind() const override { return kind; }
  bool IsNetworkDriven() const override { return networkDriven; }
  bool IsSynced() const override { return synced; }
  bool TakeStateReceived() override {
    const bool r = received;
    received = false;
    return r;
  }
  tl_int32 kind = kKindPad;
  bool networkDriven = false;
  bool synced = false;
  bool received = false;
};

struct PlayCall {
  tl_int32 animId, slot;
  bool operator==(const PlayCall& o) const { return animId == o.animId && slot == o.slot; }
};

class Ctrl : public ChrCtrl {
 public:
  MediatorHandle PlayAnimNoBlend(tl_int32 animId, tl_int32 slot, tl_int8) override {
    plays.push_back({animId, slot});
    return MediatorHandle{animId, slot};
  }
  MediatorHandle PlayAnimHeld(tl_int32 animId, tl_int32 slot, tl_int32, tl_int8, tl_int32) override {
    plays.push_back({animId, slot});
    return MediatorHandle{animId, slot};
  }
  void UpdateMoveAndTurn(tl_float32, const Vec4&, const Vec4&, const Vec4&, const Vec4&, bool, bool, bool) override {}
  tl_float32 UpdateFoot(tl_float32, void*, const Vec4&) override { return 0.0f; }
  void SetMoveParamIndex(tl_int32 index, tl_float32) override { moveParamIndex = index; }
  MediatorHandle PlayAnim(tl_int32 animId, tl_int32 slot, tl_int8, tl_float32, tl_int32) override {
    plays.push_back({animId, slot});
    return MediatorHandle{animId, slot};
  }
  std::vector<PlayCall> plays;
};

struct Character {
  Character() {
    chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 7, nullptr, -1, -1);
    ctrl = new (16, TLGetDefaultHeap()) Ctrl();
    ctrl->chrIns = chr;
    chr->SetCtrl(ctrl);
    chr->hp = 100;
    ctrl->manipulator = &manipulator;
    ac = ctrl->actionCtrl;
  }
  ~Character() { TLDelete(chr); }
  void Step() { ac->Step(1.0f / 30.0f, &manipulator); }
  EnemyIns* chr;
  Ctrl* ctrl;
  ActionCtrl* ac;
  NetManipulator manipulator;
};

class ActionCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EsdMan::Create());
    const std::vector<std::uint8_t> image = gwtools::AssembleVaRerez(Script()).image;
    links.script = EsdMan::GetInstance()->LoadEsd(u"c0000", image.data(), static_cast<tl_uint32>(image.size()));
    ASSERT_TRUE(links.script && links.script->HasProject());
    SetActionCtrlLinks(&links);
  }
  void TearDown() override {
    SetActionCtrlLinks(nullptr);
    EsdMan::GetInstance()->ReleaseEsd(links.script);
    EsdMan::Destroy();
    VaRerez::detail::VaRerezManagerImpl::ResetForTesting();
  }
  Links links;
};

// ---- the query environment

class Query {
 public:
  explicit Query(ActionCtrl* ac) : env_(ac) {}
  VaRerezValue operator()(std::vector<VaRerezValue> values) {
    VaRerez::VaRerezEnvironmentQueryImpl call(static_cast<tl_int32>(values.size()));
    call.SetFunctionId(values[0]);
    for (size_t i = 1; i < values.size(); ++i) call.SetArgument(static_cast<tl_int32>(i), values[i]);
    return env_.Query(call, nullptr);
  }

 private:
  VaRerezActionEnv env_;
};

VaRerezValue I(tl_int32 v) { return VaRerezValue(v); }

TEST_F(ActionCtrlTest, SetupCreatesBothMachinesAndPendingStateZeroWaitsForSetup) {
  Character c;
  c.ac->Setup();
  ASSERT_NE(c.ac->machines[0].machine, nullptr);
  ASSERT_NE(c.ac->machines[1].machine, nullptr);
  EXPECT_EQ(c.ac->machines[0].neutralStateId, 0);
  EXPECT_TRUE(c.ac->IsIdle());
  EXPECT_TRUE(c.ac->flags.controlFlags & (1u << 20));

  // A pending state above 0 is applied by the step.
  c.ac->pendingStateIds[0] = 5;
  c.Step();
  EXPECT_EQ(c.ac->GetStateId(0), 5);
  EXPECT_EQ(c.ac->pendingStateIds[0], -1);
  // A pending 0 waits: the step needs an id above 0 in either machine.
  c.ac->pendingStateIds[0] = 0;
  c.Step();
  EXPECT_EQ(c.ac->GetStateId(0), 5);
  EXPECT_EQ(c.ac->pendingStateIds[0], 0);

  // Release keeps the states; a later set-up restores them, a pending 0 included.
  c.ac->Release();
  EXPECT_EQ(c.ac->machines[0].machine, nullptr);
  EXPECT_EQ(c.ac->pendingStateIds[0], 5);
  EXPECT_EQ(links.script->GetMachineCount(), 0);
  c.ac->pendingStateIds[0] = 0;
  c.ac->Setup();
  EXPECT_EQ(c.ac->GetStateId(0), 0);
  EXPECT_EQ(c.ac->pendingStateIds[0], -1);
}

// Every script the links hand over comes back once: at the release of the machines made
// from it, or at once when no machines are made (no project, or machines already there).
TEST_F(ActionCtrlTest, EveryScriptHandedOverIsGivenBack) {
  Character c;
  c.ac->Setup();
  EXPECT_TRUE(links.released.empty());
  c.ac->Setup();
  EXPECT_EQ(links.released, std::vector<EsdResCap*>{links.script});
  c.ac->Release();
  EXPECT_EQ(links.released, (std::vector<EsdResCap*>{links.script, links.script}));
  c.ac->Release();
  EXPECT_EQ(links.released.size(), 2u);

  EsdResCap* const scripted = links.script;
  links.script = EsdMan::GetInstance()->LoadEsd(u"c9999", nullptr, 0);
  ASSERT_TRUE(links.script && !links.script->HasProject());
  c.ac->Setup();
  EXPECT_EQ(c.ac->machines[0].machine, nullptr);
  EXPECT_EQ(links.released.size(), 3u);
  EXPECT_EQ(links.released.back(), links.script);
  EsdMan::GetInstance()->ReleaseEsd(links.script);
  links.script = scripted;
}

TEST_F(ActionCtrlTest, LocalStepRunsTheMachinesAndCountsEventSteps) {
  Character c;
  c.ac->Setup();
  c.manipulator.actionTypeRequest = 7;
  c.Step();
  EXPECT_EQ(c.ac->GetStateId(1), 1);
  EXPECT_EQ(c.ac->flags.messageId, 5);  // the entry event reached the listener
  EXPECT_EQ(c.ac->machines[1].stepCount, 1);
  EXPECT_EQ(c.ac->machines[0].stepCount, 0);
  EXPECT_EQ(c.ac->lastActionType, 7);
  EXPECT_EQ(c.ac->actionType, 7);
  // A disabled machine is not stepped; switching it on again resets it locally.
  c.ac->SetActiveEnabled(false);
  c.Step();
  c.ac->SetActiveEnabled(true);
  EXPECT_EQ(c.ac->GetStateId(1), 0);
  EXPECT_EQ(c.ac->machines[1].stepCount, 2);
}

TEST_F(ActionCtrlTest, UnsyncedNetworkCharacterOnlyTakesReceivedStates) {
  Character c;
  c.ac->Setup();
  c.manipulator.networkDriven = true;
  c.manipulator.actionTypeRequest = 7;
  c.Step();
  EXPECT_EQ(c.ac->GetStateId(1), 0);  // the transition would fire if the machine stepped
  EXPECT_EQ(c.ac->actionType, -1);
  c.manipulator.received = true;
  c.manipulator.netActiveStateId = 2;
  c.manipulator.netPassiveStateId = 3;
  c.Step();
  EXPECT_EQ(c.ac->GetStateId(1), 2);
  EXPECT_EQ(c.ac->GetStateId(0), 3);
}

TEST_F(ActionCtrlTest, EncodedStateReproducesOnAnotherCharacter) {
  Character a, b;
  a.ac->Setup();
  b.ac->Setup();
  a.manipulator.actionTypeRequest = 7;
  a.ac->machines[1].stepCount = 12;
  a.Step();  // one event step: 13, low bits 5
  ASSERT_EQ(a.ac->GetStateId(1), 1);
  ASSERT_EQ(a.ac->machines[1].stepCount, 13);
  a.ctrl->moveParamIndex = 9;
  const ActionStateWord word = a.ac->EncodeState(1);
  EXPECT_EQ(word & 0xFFFF, 1);
  EXPECT_EQ((word >> 28) & 7, a.ac->machines[1].stepCount & 7);
  EXPECT_EQ((word >> 19) & 0x3F, 9);
  EXPECT_EQ(word >> 31, 0);

  EXPECT_TRUE(b.ac->ApplyState(word, 1));
  EXPECT_EQ(b.ac->GetStateId(1), 1);
  EXPECT_EQ(b.ac->machines[1].stepCount & 7, a.ac->machines[1].stepCount & 7);
  EXPECT_EQ(b.ctrl->moveParamIndex, 9);
  EXPECT_FALSE(b.ac->ApplyState(word, 1));  // same state and count: no change
  EXPECT_FALSE(b.ac->ApplyState(-1, 1));
  b.ac->Release();
  EXPECT_EQ(b.ac->EncodeState(1), -1);
}

TEST_F(ActionCtrlTest, NetworkCharacterAskedBySpecialStayTakesThePassiveState) {
  for (bool player : {true, false}) {
    links.player = player;
    Character c;
    c.ac->Setup();
    c.ctrl->spStayCtrl.Set(7000, -1, -1, -1, -1);
    c.manipulator.networkDriven = true;
    c.Step();
    EXPECT_EQ(c.ac->GetStateId(0), player ? 216 : 114);
  }
  // A locally driven character is left alone.
  Character local;
  local.ac->Setup();
  local.ctrl->spStayCtrl.Set(7000, -1, -1, -1, -1);
  local.Step();
  EXPECT_EQ(local.ac->GetStateId(0), 0);
  // Once acknowledged, a network character is left alone too.
  Character acked;
  acked.ac->Setup();
  acked.manipulator.networkDriven = true;
  acked.ctrl->spStayCtrl.Set(7000, -1, -1, -1, -1);
  acked.ctrl->spStayCtrl.Acknowledge();
  acked.Step();
  EXPECT_EQ(acked.ac->GetStateId(0), 0);
}

TEST_F(ActionCtrlTest, SpecialStayRecordAndItsQueries) {
  Character c;
  SpStayCtrl& s = c.ctrl->spStayCtrl;
  Query q(c.ac);
  // Without a record: 0, 255, 255, 255, 0, and no change.
  const tl_int32 ids[] = {251, 252, 255, 286, 119};
  const tl_int32 none[] = {0, 255, 255, 255, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(q({I(ids[i])}).GetInt(), none[i]) << ids[i];
  EXPECT_EQ(q({I(250)}).GetInt(), 0);
  s.ClearStay();
  EXPECT_EQ(s.record, nullptr);
  EXPECT_TRUE(s.SetFromParam(0, 5));
  EXPECT_EQ(s.record, nullptr);
  EXPECT_EQ(s.GetDamageAnimId(), -1);
  s.Acknowledge();
  ASSERT_NE(s.record, nullptr);
  EXPECT_FALSE(s.record->changeRequested);
  EXPECT_EQ(s.record->stayAnimId, -1);

  EXPECT_TRUE(s.SetFromParam(7100, 7101));
  EXPECT_EQ(q({I(251)}).GetInt(), 7100);
  EXPECT_EQ(q({I(252)}).GetInt(), 7101);
  EXPECT_EQ(q({I(250)}).GetInt(), 1);
  s.Set(1, 2, 3, 4, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(q({I(ids[i])}).GetInt(), i + 1);
  s.Acknowledge();
  s.ClearStay();
  EXPECT_EQ(s.record->stayAnimId, -1);
  EXPECT_EQ(s.record->returnAnimId, -1);
  EXPECT_EQ(s.record->damageAnimId, 2);
  EXPECT_TRUE(s.IsChangeRequested());

  // From a parameter row: the stay id at 56 and the damage id at 60; no row and a stay
  // id of 0 apply nothing; a row too short for the ids reads them as absent.
  SpStayCtrl fromRow;
  tl_uint8 row[64] = {};
  EXPECT_TRUE(fromRow.SetFromParam(SoloRow()));
  EXPECT_TRUE(fromRow.SetFromParam(SoloRow(row, sizeof row)));
  EXPECT_EQ(fromRow.record, nullptr);
  const tl_int32 stay = 7200, damage = 7201;
  std::memcpy(row + 56, &stay, 4);
  std::memcpy(row + 60, &damage, 4);
  EXPECT_TRUE(fromRow.SetFromParam(SoloRow(row, 58)));
  EXPECT_EQ(fromRow.record, nullptr);
  EXPECT_TRUE(fromRow.SetFromParam(SoloRow(row, sizeof row)));
  ASSERT_NE(fromRow.record, nullptr);
  EXPECT_EQ(fromRow.record->stayAnimId, 7200);
  EXPECT_EQ(fromRow.record->damageAnimId, 7201);
  EXPECT_TRUE(fromRow.record->changeRequested);
}

TEST_F(ActionCtrlTest, VaRerezInputDropsPressesWhilePassiveMachineIsAway) {
  Character c;
  c.ac->Setup();
  c.ac->ApplyState(4, 0);
  c.ac->flags.controlFlags |= ActionFlags::kControlVaRerezInput;
  c.manipulator.requests[0] = true;
  c.Step();
  EXPECT_FALSE(c.ac->isPushCombo[0]);
  EXPECT_FALSE(c.ac->flags.IsVaRerezInput());
  // Back in neutral, a press inside a cancel window is buffered.
  c.ac->ApplyState(0, 0);
  c.ac->flags.isCancelAtk[0] = true;
  c.manipulator.LatchRequests();
  c.manipulator.requests[0] = false;
  c.manipulator.LatchRequests();
  c.manipulator.requests[0] = true;
  c.Step();
  EXPECT_TRUE(c.ac->isPushCombo[0]);
}

TEST_F(ActionCtrlTest, Kind21LatchesOnlyAfterAHoldLongerThanOneStep) {
  Character c;
  c.ac->Setup();
  c.ac->flags.isLACBegin[21] = true;
  c.ac->flags.isLACCancel[21] = true;
  c.manipulator.requests[21] = c.manipulator.prevRequests[21] = true;  // held, not pressed
  c.manipulator.holdTime[21] = 0.5f;
  c.Step();
  EXPECT_FALSE(c.ac->flags.isLatched[21]);
  c.Step();
  EXPECT_TRUE(c.ac->flags.isLatched[21]);
  // Letting go drops the latch.
  c.manipulator.holdTime[21] = 0.0f;
  c.Step();
  EXPECT_FALSE(c.ac->flags.isLatched[21]);
}

TEST_F(ActionCtrlTest, PlayIndicesChooseTheirMediatorSlots) {
  Character c;
  struct Case {
    tl_int32 index;
    std::vector<tl_int32> slots;
  };
  const Case cases[] = {{0, {0, 14}}, {9, {11, 25}}, {10, {10, 24}}, {11, {26}}, {12, {27}}, {13, {}}, {-1, {}}};
  for (const Case& k : cases) {
    c.ctrl->plays.clear();
    c.ac->actionTime = 3.0f;
    c.ac->PlayFull(k.index, 500, -1.0f, 0);
    std::vector<tl_int32> slots;
    for (const PlayCall& p : c.ctrl->plays) slots.push_back(p.slot);
    EXPECT_EQ(slots, k.slots) << "index " << k.index;
    EXPECT_EQ(c.ac->actionTime, 0.0f);  // the change is noted even when nothing plays
  }
}

TEST_F(ActionCtrlTest, QueriesAnswerByTheirTable) {
  Character c;
  Query q(c.ac);
  c.manipulator.requests[0] = true;
  c.manipulator.holdTime[3] = 0.2f;
  c.ac->flags.windowA[0] = true;
  c.ac->flags.eventBits = 0x8u;
  VaRerezValue text(VaRerezValue::VaRerezSharedString::Make(TLGetDefaultHeap(), u"x"));

  struct Case {
    std::vector<VaRerezValue> call;
    tl_int32 answer;
  };
  const Case cases[] = {
      {{I(100), I(0)}, 1},         // pressed and cancel-free
      {{I(100), I(53)}, 0},        // past the kinds
      {{I(100)}, 0},               // wrong argument count
      {{I(100), I(0), I(1)}, 0},   // wrong argument count
      {{I(210), text}, 1},         // a string reads as 0
      {{I(210), I(53)}, 0},
      {{I(301), I(3)}, 1},
      {{I(301), I(32)}, 0},
      {{I(301), I(-1)}, 0},
      {{I(1100)}, -1},
      {{I(4242)}, 0},              // unknown id
  };
  for (const Case& k : cases) {
    const VaRerezValue v = q(k.call);
    ASSERT_TRUE(v.IsInt());
    EXPECT_EQ(v.GetInt(), k.answer) << "query " << k.call[0].GetInt();
  }
  const VaRerezValue hold = q({I(103), I(3)});
  ASSERT_TRUE(hold.IsFloat());
  EXPECT_EQ(hold.GetFloat(), 1.0f);

  c.ac->flags.guardLevel = 1;
  c.ac->flags.damageLevel = 4;
  EXPECT_EQ(q({I(237)}).GetInt(), 4);
  c.ac->flags.guardLevel = 5;
  EXPECT_EQ(q({I(237)}).GetInt(), 0);
  c.ac->flags.guardLevel = 4;
  c.ac->flags.damageLevel = 12;
  EXPECT_EQ(q({I(237)}).GetInt(), 0);

  // A dead character is never cancel-free.
  c.chr->hp = 0;
  EXPECT_EQ(q({I(100), I(0)}).GetInt(), 0);
  // Without an action control every query answers 0.
  VaRerezActionEnv none(nullptr);
  VaRerez::VaRerezEnvironmentQueryImpl call(1);
  call.SetFunctionId(I(1100));
  EXPECT_EQ(none.Query(call, nullptr).GetInt(), 0);
}

// ---- events, damage and map actions

VaRerez::detail::VaRerezExternalEventTemp Event(tl_int32 id, std::vector<tl_int32> args) {
  VaRerez::detail::VaRerezExternalEventTemp e(id);
  for (size_t i = 0; i < args.size(); ++i) e.SetArgument(static_cast<tl_int32>(i + 1), I(args[i]));
  return e;
}

TEST_F(ActionCtrlTest, WeaponEventsPlayTheResolvedAnimationInTheirSlots) {
  Character c;
  VaRerezActionEvent listener(c.ac);
  // The fake resolves (hand, base) to base + 1000 x (hand + 1).
  struct Case {
    tl_int32 id;
    std::vector<tl_int32> args;
    std::vector<PlayCall> plays;
  };
  const Case cases[] = {
      {3, {1, 200, 5, 0, 1}, {{2200, 6}, {2200, 17}}},          // PlayFull
      {4, {0, 300, 4, 0, 1, 0}, {{1300, 5}, {1300, 16}}},       // PlayUpper
      {13, {0, 300, 4, 0, 1, 0}, {{1300, 5}, {1300, 16}}},      // PlayUpper, speed match
      {5, {1, 400, 9, 0}, {{2400, 11}, {2400, 25}}},            // PlayNoBlendLower
      {6, {1, 400, 11, 0, 0}, {{2400, 26}}},                    // PlayNoBlendUpper
      {7, {-1, 500, 7, 0, 2}, {{500, 8}, {500, 23}}},           // PlayHeldLower
      {8, {-1, 500, 12, 0, 0, 2}, {{500, 27}}},                 // PlayHeldUpper
      {3, {1, 200, 5, 0}, {}},                                  // one argument short
      {5, {1, 400, 9, 0, 0}, {}},                               // one too many
  };
  for (const Case& k : cases) {
    c.ctrl->plays.clear();
    listener.OnEvent(Event(k.id, k.args), nullptr);
    EXPECT_EQ(c.ctrl->plays, k.plays) << "event " << k.id << " with " << k.args.size();
  }
  EXPECT_EQ(c.ac->upperPlay, (MediatorHandle{500, 27}));  // index 12 keeps its lower handle
  EXPECT_EQ(c.ac->lowerPlay, (MediatorHandle{500, 23}));

  // Events 110-118 tell the character of a change only; 147 only for the local player.
  listener.OnEvent(Event(110, {1}), nullptr);
  listener.OnEvent(Event(110, {1}), nullptr);
  listener.OnEvent(Event(110, {0}), nullptr);
  EXPECT_EQ(links.bitNotices, (std::vector<tl_int32>{3, -3}));
  listener.OnEvent(Event(147, {}), nullptr);
  EXPECT_FALSE(c.ac->flags.controlFlags & (1u << 20));
  // Event 122 sets bit 11 for an AI-driven player's character id only: not on an enemy.
  listener.OnEvent(Event(122, {1}), nullptr);
  EXPECT_FALSE(c.ac->flags.controlFlags & (1u << 11));

  // The script's log prints only while the switch allows it.
  VaRerez::detail::VaRerezExternalEventTemp log(9000);
  log.SetArgument(1, VaRerezValue(VaRerezValue::VaRerezSharedString::Make(TLGetDefaultHeap(), u"hello")));
  listener.OnEvent(log, nullptr);
  EXPECT_TRUE(links.logs.empty());
  c.ac->vaRerezPrintLog = true;
  listener.OnEvent(log, nullptr);
  listener.OnEvent(Event(9000, {7}), nullptr);
  EXPECT_EQ(links.logs, (std::vector<std::u16string>{u"hello", u"#7"}));
}

TEST_F(ActionCtrlTest, DamageRequestRecordsTheHitAndTheHeavyHitsDirection) {
  Character c;
  ActionDamageHit hit;
  hit.attackValue = 10;
  hit.levelField = 4;
  hit.guardLevel = 2;
  hit.atkAttr = 3;
  hit.spAttr = 5;
  hit.flags = 4u;
  hit.damageCount = 2;
  hit.damage[2] = 12.0f;
  hit.direction = Vec4{1.0f, 0.0f, 0.0f, 0.0f};
  c.ac->flags.controlFlags |= 1u << 13;
  c.ac->RequestDamage(hit, 7, 3);
  const ActionFlags& f = c.ac->flags;
  EXPECT_EQ(f.damageKind, 7);
  EXPECT_EQ(f.damageDir, 3);
  EXPECT_EQ(f.damageLevel, 4);
  EXPECT_EQ(f.guardLevel, 2);
  EXPECT_EQ(f.atkAttr, 3);
  EXPECT_EQ(f.spAttr, 5);
  EXPECT_EQ(f.controlFlags & ((1u << 13) | (1u << 15) | (1u << 17) | (1u << 18)),
            (1u << 15) | (1u << 17) | (1u << 18));
  EXPECT_TRUE(f.actionBits & (1u << 2));
  EXPECT_EQ(c.ac->damageDirection.x, 1.0f);  // level 4 keeps the direction

  // An absorbed hit of kind 99999 has level 0: nothing but the hit bits is recorded.
  ActionDamageHit soft = hit;
  soft.absorbed = true;
  soft.damage[2] = 0.0f;
  soft.flags = 0;
  soft.direction = Vec4{0.0f, 0.0f, 1.0f, 0.0f};
  c.ac->RequestDamage(soft, ActionFlags::kDamageKindNone, 1);
  EXPECT_EQ(f.damageKind, 7);
  EXPECT_EQ(f.damageLevel, 4);
  EXPECT_EQ(f.controlFlags & ((1u << 15) | (1u << 17)), 0u);
  EXPECT_FALSE(f.actionBits & (1u << 2));
  EXPECT_EQ(c.ac->damageDirection.x, 1.0f);
  // A lighter level (2) updates the record but keeps the last heavy direction.
  ActionDamageHit light = hit;
  light.levelField = 2;
  light.direction = Vec4{0.0f, 0.0f, 1.0f, 0.0f};
  c.ac->RequestDamage(light, 8, 0);
  EXPECT_EQ(f.damageLevel, 2);
  EXPECT_EQ(c.ac->damageDirection.x, 1.0f);
}

TEST_F(ActionCtrlTest, MapActionNeedsAClimbableWallFacedAndAPushTowardIt) {
  Character c;
  // The controller faces -z (its model matrix is the identity); the contact normal of
  // the wall in front of it points along its facing.
  links.wallAttribute = 91;
  links.wallNormal = Vec4{0.0f, 0.0f, -1.0f, 0.0f};
  c.manipulator.moveDir = Vec4{0.0f, 0.0f, -1.0f, 0.0f};
  c.ac->CheckMapAction(&c.manipulator);
  EXPECT_EQ(c.ac->flags.mapActionState, 1);
  EXPECT_TRUE(c.ac->flags.actionFlags & 1u);

  struct Case {
    tl_int32 attribute;
    Vec4 normal, move;
    tl_int32 state;
  };
  const Case cases[] = {
      {89, {0, 0, -1, 0}, {0, 0, -1, 0}, -1},      // not a map-action wall
      {90, {1, 0, 0, 0}, {0, 0, -1, 0}, -1},       // the wall is beside, not in front
      {90, {0, 0, -1, 0}, {0, 0, -0.05f, 0}, -1},  // too small a push
      {90, {0, 0, -1, 0}, {1, 0, -0.5f, 0}, -1},   // pushed more than 45 degrees aside
      {90, {0, 0, 1, 0}, {0, 0, -1, 0}, -1},       // a wall behind
      {95, {0, 0, -1, 0}, {0, 0, -1, 0}, 5},       // index past 2 uses the first angle
      {-1, {0, 0, -1, 0}, {0, 0, -1, 0}, -1},      // no wall
  };
  for (const Case& k : cases) {
    links.wallAttribute = k.attribute;
    links.wallNormal = k.normal;
    c.manipulator.moveDir = k.move;
    c.ac->CheckMapAction(&c.manipulator);
    EXPECT_EQ(c.ac->flags.mapActionState, k.state) << k.attribute << " " << k.move.x;
  }
  // The debug test forces 0 while the aim toggle is pressed.
  c.ac->mapActionTest = true;
  c.manipulator.aimToggle = true;
  c.ac->CheckMapAction(&c.manipulator);
  EXPECT_EQ(c.ac->flags.mapActionState, 0);
}

class Body : public ChrPhysicsChara {
 public:
  Vec4 GetPosition() const override { return position; }
  Vec4 GetPreviousPosition() const override { return position; }
  Vec4 GetAngles() const override { return Vec4{0.0f, 0.0f, 0.0f, 0.0f}; }
  tl_uint8 GetGroundContact() const override { return 1; }
  bool StandsOnGround() const override { return true; }
  bool IsFallDisplacementZero() const override { return true; }
  void GetCapsule(tl_float32*, tl_float32*) const override {}
  void AddDisplacement(const Vec4& d) override { moved = d; }
  void SetPosition(const Vec4& p) override { placed = position = p; }
  void ResetPlacement() override {}
  void PostStep() override {}
  void AddPhantoms() override {}
  void RemovePhantoms() override {}
  void RefreshGroundFlag() override {}
  Vec4 position = {1.0f, 0.0f, 0.0f, 1.0f};
  Vec4 moved = {}, placed = {};
};

class Rotation : public ChrWorldLinks {
 public:
  void SetRotationAngles(ChrIns&, const tl_float32 a[4]) override { yaw = a[1], ++calls; }
  tl_float32 yaw = 0.0f;
  int calls = 0;
};

TEST_F(ActionCtrlTest, MotionTargetMovesAndTurnsOnceAndDamageDirectionIsFaced) {
  Character c;
  Body* body = new (16, TLGetDefaultHeap()) Body();
  c.ctrl->havokChara = body;
  Rotation rotation;
  SetChrWorldLinks(&rotation);
  c.ac->SetMotionTarget(Vec4{0.0f, 1.5f, 0.0f, 0.0f}, Vec4{4.0f, 0.0f, 2.0f, 1.0f});
  c.ac->ApplyMotionTarget(0.0f);  // a paused step leaves it waiting
  EXPECT_TRUE(c.ac->hasMotionTarget);
  c.ac->ApplyMotionTarget(1.0f / 30.0f);
  EXPECT_FALSE(c.ac->hasMotionTarget);
  EXPECT_EQ(body->moved.x, 3.0f);
  EXPECT_EQ(body->moved.z, 2.0f);
  EXPECT_EQ(rotation.yaw, 1.5f);
  EXPECT_EQ(c.ac->prevMotionTargetPos.x, 4.0f);
  EXPECT_EQ(c.ac->motionTargetPos.w, 1.0f);
  c.ac->ApplyMotionTarget(1.0f / 30.0f);  // applied once
  EXPECT_EQ(rotation.calls, 1);

  // The damage direction (+x) is faced: yaw atan2(1, 0).
  c.ac->damageDirection = Vec4{2.0f, 0.0f, 0.0f, 0.0f};
  c.ac->FaceDamageDirection();
  EXPECT_FLOAT_EQ(rotation.yaw, 3.14159265f / 2.0f);
  SetChrWorldLinks(nullptr);
}

TEST_F(ActionCtrlTest, CharacterAndThrowQueriesPassTheCharactersAnswersOn) {
  Character c;
  Query q(c.ac);
  c.chr->stamina = 37;
  c.chr->hp = 55;
  links.SetFact(ActionChrFact::ArmStyle, 3);
  links.SetFact(ActionChrFact::ArmStyleWeapon, 41);
  links.SetFact(ActionChrFact::DataType, 7);
  links.SetFact(ActionChrFact::HandValue, 9);
  links.SetFact(ActionChrFact::ThrowNodeState, 6);
  links.SetFact(ActionChrFact::Landed, 1);
  c.ac->flags.controlFlags = 1u << 10;
  c.ac->flags.actionFlags2 = (1u << 12) | (1u << 15);
  struct Case {
    std::vector<VaRerezValue> call;
    tl_int32 answer;
  };
  const Case cases[] = {
      {{I(1000)}, 37},
      {{I(1001)}, 55},
      {{I(1007)}, 0},               // a pad manipulator
      {{I(207)}, 3},
      {{I(225), I(2)}, 41},
      {{I(225), I(4)}, -1},         // past the slots
      {{I(225)}, 0},                // wrong argument count
      {{I(247)}, 1},                // data type 7: bit 10 of the control word
      {{I(264)}, 255},              // not type 8
      {{I(311), I(1)}, 0},          // not a player
      {{I(227)}, -1},               // no spell
      {{I(205)}, 1},
      {{I(206)}, 1},
      {{I(276)}, 1},
      {{I(281)}, 1},
      {{I(275)}, 0},
      {{I(273)}, -1},
      {{I(201)}, 0},                // landed, but no physics character
      {{I(200)}, 0},
      {{I(283)}, 0},                // ladder state -1
      {{I(306)}, 1},                // a fresh event command record: its count 0 is spent
      {{I(1101)}, 0},
      {{I(257)}, 0},
  };
  for (const Case& k : cases) {
    const VaRerezValue v = q(k.call);
    ASSERT_TRUE(v.IsInt());
    EXPECT_EQ(v.GetInt(), k.answer) << "query " << k.call[0].GetInt();
  }
  // Slot s reads entry s + 1; slot -1 the held style's entry (style 3: 2).
  q({I(225), I(2)});
  EXPECT_EQ(links.lastArg, 3);
  q({I(225), I(-1)});
  EXPECT_EQ(links.lastArg, 2);
  links.player = true;
  EXPECT_EQ(q({I(311), I(1)}).GetInt(), 9);
  EXPECT_EQ(q({I(311), I(2)}).GetInt(), 0);
  c.ac->flags.actionFlags3 = 1u << 2;
  EXPECT_EQ(q({I(1101)}).GetInt(), 1);
  c.ac->flags.ladderState = 4;
  EXPECT_EQ(q({I(283)}).GetInt(), 1);
  c.ac->flags.carryFlags = 2u;
  const VaRerezValue fall = q({I(224)});
  ASSERT_TRUE(fall.IsFloat());
  EXPECT_EQ(fall.GetFloat(), 10000.0f);
  // Without a throw node the throw queries give their neutral answers.
  links.SetFact(ActionChrFact::ThrowNodeState, -1);
  EXPECT_EQ(q({I(206)}).GetInt(), 0);
  EXPECT_EQ(q({I(281)}).GetInt(), 0);
}

TEST(ActionQueryRandom, RangeDrawKeepsToItsBounds) {
  for (tl_uint32 draw : {0u, 1u, 7u, 0xFFFFFFFFu}) {
    EXPECT_EQ(VaRerezActionEnv::RandomInRange(3, 3, draw, -1), 3);
    EXPECT_EQ(VaRerezActionEnv::RandomInRange(0, 5, draw, 10), 5);
    EXPECT_EQ(VaRerezActionEnv::RandomInRange(4, 3, draw, -1), 4);   // empty span: lo
    EXPECT_EQ(VaRerezActionEnv::RandomInRange(4, 0, draw, -1), 4);
    const tl_int32 v = VaRerezActionEnv::RandomInRange(-2, 6, draw, -1);
    EXPECT_GE(v, -2);
    EXPECT_LE(v, 6);
  }
  EXPECT_EQ(VaRerezActionEnv::RandomInRange(10, 19, 13, -1), 13);
  EXPECT_EQ(VaRerezActionEnv::RandomInRange(0x80000000, 0x7FFFFFFF, 5, -1), static_cast<tl_int32>(0x80000005));
}

}  // namespace
}  // namespace chrtest
