// The AiScript members for targets, the targeting system, the team, observers and
// events, called through Lua on a think with targets, with none, and without a think.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "Source/Ai/AiEventLinks.h"
#include "Source/Ai/tests/AiTestSupport.h"
#include "Source/AiTarget/tests/FakeTargetAccessor.h"
#include "Source/Navi/MeshPositionTracker.h"
#include "Source/Navi/NaviMeshParts.h"
#include "tools/navwrite/NavWriter.h"

namespace aitest {

namespace {

using aifake::FakeTarget;

class TargetsOwner : public AiThinkOwner {
 public:
  bool HasCharacter() const override { return true; }
  AiVec4 GetPosition() const override { return AiVec4{0.0f, 0.0f, 0.0f, 1.0f}; }
  AiVec4 GetAngles() const override { return AiVec4{0.0f, yaw, 0.0f, 0.0f}; }
  tl_uint32 GetCancelFlags() const override { return cancel; }
  tl_float32 yaw = 3.14159265f;  // facing +z
  tl_uint32 cancel = 0;
};

// A think whose targets are fakes by kind. Its position query answers a target's own
// position, and for direction type 6 the point of its surface that faces the character
// (moved by its radius toward the character, as the character's think does); the
// observer and area calls are recorded.
class TargetsThink : public AiThink {
 public:
  TargetsThink() : AiThink(nullptr, 0) {}
  const ITargetCharaAccessor* GetTargetByKind(tl_int32 kind) const override {
    auto it = targets.find(kind);
    return it == targets.end() ? nullptr : &it->second;
  }
  bool GetTargetPosition(tl_int32 kind, tl_int32 type, tl_float32 distance, AiVec4* out) const override {
    const ITargetCharaAccessor* a = GetTargetByKind(kind);
    if (!a) return false;
    Vec4 p{0.0f, 0.0f, 0.0f, 1.0f};
    a->GetPosition(&p);
    if (type == 6) {
      tl_float32 dx = -p.x, dz = -p.z;
      const tl_float32 l = std::sqrt(dx * dx + dz * dz);
      if (l > 0.0f) dx /= l, dz /= l;
      p.x += dx * (a->GetRadius() + distance);
      p.z += dz * (a->GetRadius() + distance);
    }
    *out = AiVec4{p.x, p.y, p.z, 1.0f};
    return true;
  }
  void AddObserveArea(tl_int32 id, tl_int32 b, tl_int32 t, tl_int32 d, tl_float32 a, tl_float32 r) override {
    observed.push_back({id, b, t, d, a, r});
  }
  bool IsInsideObserve(tl_int32 id) const override { return id == 5; }
  bool IsInsideTargetArea(const ITargetCharaAccessor* o, const ITargetCharaAccessor* b, tl_int32 dir, tl_float32 angle,
                          tl_float32 distance) const override {
    areaCalls.push_back({o, b, dir, angle, distance});
    return o && b;
  }
  tl_int32 GetLocalPlayerChrType() const override { return localChrType; }
  bool IsOwnNpcPlayer() const override { return true; }

  struct Observe {
    tl_int32 id, base, target, dir;
    tl_float32 angle, dist;
  };
  struct AreaCall {
    const ITargetCharaAccessor* observed;
    const ITargetCharaAccessor* base;
    tl_int32 dir;
    tl_float32 angle, distance;
  };
  std::map<tl_int32, FakeTarget> targets;
  std::vector<Observe> observed;
  mutable std::vector<AreaCall> areaCalls;
  tl_int32 localChrType = 0;
};

// The event side: flags in a map, one region id that holds every point with x below 1,
// the Lua calls recorded.
class RecordingEventLinks : public AiEventLinks {
 public:
  void SetEventFlag(tl_uint32 id, bool on) override { flags[id] = on; }
  bool GetEventFlag(tl_uint32 id) override { return flags.count(id) && flags[id]; }
  bool IsPointInEventRegion(tl_int32 id, const Vec4& p) override { return id == 1000 && p.x < 1.0f; }
  void EventLuaCall(tl_int32 kind, tl_int32 a, tl_int32 b, tl_int32 c) override { calls.push_back({kind, a, b, c}); }
  std::map<tl_uint32, bool> flags;
  std::vector<std::vector<tl_int32>> calls;
};

class AiScriptTargetsTest : public AiFixture {
 protected:
  void SetUp() override {
    AiFixture::SetUp();
    think.SetupWithLogic(-1);
    think.AttachOwner(&owner);
    SetObject("ai", &think.GetScript());
    SetObject("none", &nobody);
  }
  void TearDown() override {
    SetAiEventLinks(nullptr);
    AiFixture::TearDown();
  }
  void PlaceTargets() {
    FakeTarget self(0.0f, 0.0f, 0.0f, 0.3f);
    self.mapId = 0x0A010000;
    think.targets[-1] = self;
    FakeTarget enemy(5.0f, 0.0f, 0.0f, 0.5f);
    enemy.hp = 120, enemy.mp = 30, enemy.sp = 90, enemy.hpRate = 0.75f, enemy.magic = 4000, enemy.team = 6;
    enemy.guard = true, enemy.bothHands = true, enemy.paralysis = true;
    enemy.effectAttribute = 132, enemy.effectId = 5100, enemy.sleepEffectId = 5200;
    enemy.weaponRight = 3, enemy.weaponLeft = 9;
    think.targets[0] = enemy;
    think.targets[10] = FakeTarget(3.0f, 0.0f, 0.0f, 0.4f);  // 3.0 from the next one
    think.targets[20] = FakeTarget(0.0f, 0.0f, 0.0f, 0.6f);
    think.targets[21] = FakeTarget(0.0f, 2.0f, 9.0f, 0.5f);  // higher than the character
    think.targets[22] = FakeTarget(0.0f, 1.0f, 2.0f);         // ahead, 26.6 degrees up
  }
  std::string Eval(const std::string& expression) {
    if (!Run(-1, "v = tostring(" + expression + ")")) return "(failed)";
    return Global("v");
  }

  TargetsOwner owner;
  TargetsThink think;
  AiScript nobody;  // a script object without a think
};

TEST_F(AiScriptTargetsTest, EveryMemberAnswersWithAndWithoutTargetsAndWithoutAThink) {
  std::vector<tl_uint8> row(0x100, 0);
  row[0x58] = 25;
  row[0x59] = 40;
  think.npcThinkParam.row = SoloRow(row.data(), static_cast<tl_uint32>(row.size()));
  think.eventRequest[0] = 10.7f, think.eventRequest[1] = 20.0f, think.eventRequest[2] = 15.0f;
  think.eventRequest[3] = NAN;
  think.teamOrder[0] = 2.0f, think.teamOrder[1] = 3.0f;
  RecordingEventLinks links;
  SetAiEventLinks(&links);
  struct Case {
    const char* call;       // on the object
    const char* targets;    // a think with its targets
    const char* noTargets;  // a think without any
    const char* noThink;
  } cases[] = {
      {"GetDist(0)", "4.5", "-1", "-1"},
      {"GetDist_Point(0)", "4.5", "-1", "-1"},
      {"GetDistXZ(0)", "5", "-1", "-1"},
      {"GetDistY(21)", "2", "-1", "-1"},
      {"GetDistYSigned(21)", "2", "-1", "-1"},
      {"GetDistAtoB(10, 20)", "2", "-1", "-1"},
      {"GetDistAtoB(10, 5)", "-1", "-1", "-1"},
      {"GetMyBlockID()", "1", "-1", "-1"},
      {"IsSearchTarget(0)", "true", "false", "false"},
      {"IsSearchTarget(3000)", "false", "false", "false"},
      {"IsVisibleTarget(21)", "true", "true", "false"},
      {"IsVisibleTarget(102)", "true", "true", "false"},
      {"IsVisibleTarget(3)", "false", "false", "false"},
      {"IsVisibleCurrTarget()", "false", "false", "false"},
      {"IsLookToTarget(-1, 10)", "true", "true", "false"},
      {"IsLookToTarget(-2, 0)", "true", "true", "false"},
      {"IsLookToTarget(22, 10)", "true", "false", "false"},
      {"IsLookToTarget(0, 10)", "false", "false", "false"},
      {"IsLookToTarget(0, 180)", "true", "false", "false"},
      {"IsLookToTarget()", "true", "true", "false"},  // the turn kind: none
      {"IsInsideTarget(22, 1, 90, 60)", "true", "false", "false"},
      {"IsInsideTarget(22, 1, 90, 50)", "false", "false", "false"},
      {"IsInsideTarget(22, 2, 359, 180)", "false", "false", "false"},
      {"IsInsideTarget(0, 1, 90)", "true", "false", "false"},
      {"IsInsideTargetEx(-1, 0, 1, 90, 3)", "true", "false", "false"},
      {"IsInsideTargetRegion(20, 1000)", "true", "false", "false"},
      {"IsInsideTargetRegion(0, 1000)", "false", "false", "false"},
      {"IsInsideTargetRegion(20, 1001)", "false", "false", "false"},
      {"IsInsideMsbRegion(20, 0, 0, 1000)", "true", "false", "false"},
      {"GetTeamType(0)", "6", "0", "0"},
      {"IsTargetGuard(0)", "true", "false", "false"},
      {"IsBothHandMode(0)", "true", "false", "false"},
      {"HasParalysis(0)", "true", "false", "false"},
      {"HasSpecialEffectAttribute(0, 132)", "true", "false", "false"},
      {"HasSpecialEffectId(0, 5100)", "true", "false", "false"},
      {"IsSleepSpecialEffectId(0, 5200)", "true", "false", "false"},
      {"GetHp(0)", "120", "0", "0"},
      {"GetMp(0)", "30", "0", "0"},
      {"GetSp(0)", "90", "0", "0"},
      {"GetHpRate(0)", "0.75", "0", "0"},
      {"GetCurrEquipMagicID(0)", "4000", "-1", "-1"},
      {"GetWepCateRight(0)", "3", "0", "0"},
      {"GetWepCateLeft(0)", "9", "0", "0"},
      {"GetTurnAroundOptimizedDirection(0, 1)", "4", "0", "0"},
      {"GetTurnAroundOptimizedDirection(5, 1)", "0", "0", "0"},
      {"GetNumFriend(0)", "0", "0", "0"},
      {"IsLocalPlayer()", "false", "false", "false"},
      {"IsNpcPlayer()", "true", "true", "false"},
      {"IsChangeState()", "false", "false", "false"},
      {"IsInsideBattleArea()", "false", "false", "false"},
      {"IsApparentAnyFriend()", "false", "false", "false"},
      {"ChkNearCorpsePos(10)", "false", "false", "false"},
      {"ChkNearLowHpFriend(0.5, 10)", "false", "false", "false"},
      {"GetPartsDmg(0)", "1", "1", "0"},
      {"GetPartsDmg(1)", "20", "20", "0"},
      {"GetPartsDmg(2)", "0", "0", "0"},
      {"GetPartsDmg(3)", "0", "0", "0"},
      {"GetPartsDmg(4)", "0", "0", "0"},
      {"GetEventRequest()", "10.699999809265", "10.699999809265", "0"},
      {"GetEventRequest(1)", "20", "20", "0"},
      {"GetEventRequest(-1)", "0", "0", "0"},
      {"GetTeamOrder(0)", "2", "2", "-1"},
      {"GetTeamOrder(2)", "-1", "-1", "-1"},
      {"GetTeamOrder(-1)", "-1", "-1", "-1"},
      {"TeamHelp_GetMinWaitTime()", "2.5", "2.5", "0"},
      {"TeamHelp_GetMaxWaitTime()", "4", "4", "0"},
      {"TeamHelp_IsValidCall()", "false", "false", "false"},
      {"GetTeamRecordCount(1, 0, 10)", "0", "0", "0"},
      {"GetPlatoonState()", "-1", "-1", "-1"},
      {"IsValidPlatoon()", "false", "false", "false"},
      {"IsInsideObserve(5)", "true", "true", "false"},
      {"IsInsideObserve(6)", "false", "false", "false"},
      {"IsInterupt(63)", "false", "false", "false"},
      {"KickLuaCall(1, 2, 3)", "true", "true", "true"},
      {"IsEventFlag(1120)", "false", "false", "false"},
  };
  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 0) PlaceTargets();
    if (pass == 1) think.targets.clear();
    for (const Case& c : cases) {
      const char* expected = pass == 0 ? c.targets : pass == 1 ? c.noTargets : c.noThink;
      EXPECT_EQ(expected, Eval(std::string(pass == 2 ? "none:" : "ai:") + c.call)) << c.call << " pass " << pass;
    }
  }
  // The three-argument sector test takes the character as the base with unlimited reach;
  // the two-target one its two targets and the reach given.
  PlaceTargets();
  think.areaCalls.clear();
  Eval("ai:IsInsideTarget(0, 4, 45)");
  Eval("ai:IsInsideTargetEx(10, 0, 2, 30, 6)");
  ASSERT_EQ(2u, think.areaCalls.size());
  EXPECT_EQ(&think.targets[0], think.areaCalls[0].observed);
  EXPECT_EQ(&think.targets[-1], think.areaCalls[0].base);
  EXPECT_EQ(FLT_MAX, think.areaCalls[0].distance);
  EXPECT_EQ(45.0f, think.areaCalls[0].angle);
  EXPECT_EQ(&think.targets[10], think.areaCalls[1].base);
  EXPECT_EQ(6.0f, think.areaCalls[1].distance);
  think.npcThinkParam.row = SoloRow();
}

TEST_F(AiScriptTargetsTest, TheLocalPlayerOfCharacterTypeTwoIsAlwaysNear) {
  PlaceTargets();
  EXPECT_EQ("8.73", Eval("ai:GetDist(21)").substr(0, 4));  // to (0, 2, 8.5)
  think.localChrType = 2;
  EXPECT_EQ("0.40000000596046", Eval("ai:GetDist(21)"));
  EXPECT_EQ("0.40000000596046", Eval("ai:GetDist(21)"));
  think.targets.clear();
  EXPECT_EQ("0.40000000596046", Eval("ai:GetDist(21)"));
}

TEST_F(AiScriptTargetsTest, TeamValuesInterruptsObserversAndEventsReachTheirOwners) {
  // Team: the support value clears to -1; the help flags set and clear.
  ASSERT_TRUE(Run(-1, "ai:ClearTeam_Support() ai:TeamHelp_Call() ai:TeamHelp_Reply()"));
  EXPECT_EQ(-1.0f, think.teamOrder[1]);
  EXPECT_EQ("-1", Eval("ai:GetTeamOrder(1)"));
  EXPECT_TRUE(think.isAlreadyCallHelp);
  EXPECT_TRUE(think.isAlreadyReply);
  ASSERT_TRUE(Run(-1, "ai:TeamHelp_ValidateCall() ai:TeamHelp_ValidateReply() ai:ReqTeam_Support(5)"
                      " ai:AddTeamRecord(4, 0, 1) ai:DeleteTeamReacor(4) ai:ReqPlatoonState(2)"));
  EXPECT_FALSE(think.isAlreadyCallHelp);
  EXPECT_FALSE(think.isAlreadyReply);
  // Interrupts: 64 is ignored by the setter and fails the reader's call.
  ASSERT_TRUE(Run(-1, "ai:SetUserInterupt(64)"));
  EXPECT_EQ(0u, think.userInterrupt[0] | think.userInterrupt[1]);
  EXPECT_EQ("interrupt bit outside 0..63", Failure("ai:IsInterupt(64)"));
  EXPECT_NE("(ran)", Failure("ai:IsInterupt(-1)"));
  think.RaiseInterrupt(40);
  EXPECT_EQ("true", Eval("ai:IsInterupt(40)"));
  // Observers go to the think's set with their arguments in order.
  ASSERT_TRUE(Run(-1, "ai:AddObserveArea(5, -1, 0, 1, 90, 3) none:AddObserveArea(6, -1, 0, 1, 90, 3)"));
  ASSERT_EQ(1u, think.observed.size());
  EXPECT_EQ(5, think.observed[0].id);
  EXPECT_EQ(-1, think.observed[0].base);
  EXPECT_EQ(90.0f, think.observed[0].angle);
  EXPECT_EQ(3.0f, think.observed[0].dist);
  // Events: without an event manager nothing runs and no flag is kept, yet the call
  // answers true; with one, kind 54 carries the three values and the flags are kept.
  EXPECT_EQ("true", Eval("ai:KickLuaCall(7, 8, 9)"));
  ASSERT_TRUE(Run(-1, "ai:SetEventFlag(1120, true)"));
  EXPECT_EQ("false", Eval("ai:IsEventFlag(1120)"));
  RecordingEventLinks links;
  SetAiEventLinks(&links);
  EXPECT_EQ("true", Eval("ai:KickLuaCall(7, 8, 9)"));
  ASSERT_EQ(1u, links.calls.size());
  EXPECT_EQ((std::vector<tl_int32>{54, 7, 8, 9}), links.calls[0]);
  ASSERT_TRUE(Run(-1, "ai:SetEventFlag(1120, true) ai:SetEventFlag(1121, false)"));
  EXPECT_EQ("true", Eval("ai:IsEventFlag(1120)"));
  EXPECT_EQ("false", Eval("ai:IsEventFlag(1121)"));
  EXPECT_EQ("true", Eval("none:IsEventFlag(1120)"));  // the flags are the event side's
}

TEST_F(AiScriptTargetsTest, TheCancelWindowsHoldOnlyWhileTheRequestedActionRuns) {
  owner.cancel = 0x13;  // combo, step and attack cancel
  const char* kCalls[] = {"IsEnableComboAttack()", "IsEnableCancelStep()", "IsEnableCancelAttack()"};
  for (const char* call : kCalls) EXPECT_EQ("false", Eval(std::string("ai:") + call)) << call;
  think.alreadyRequestAction = true;
  for (const char* call : kCalls) EXPECT_EQ("false", Eval(std::string("ai:") + call)) << call;
  think.actionStarted = true;
  for (const char* call : kCalls) EXPECT_EQ("true", Eval(std::string("ai:") + call)) << call;
  owner.cancel = 0x02;
  EXPECT_EQ("false", Eval("ai:IsEnableComboAttack()"));
  EXPECT_EQ("true", Eval("ai:IsEnableCancelStep()"));
  EXPECT_EQ("false", Eval("ai:IsEnableCancelAttack()"));
  EXPECT_EQ("false", Eval("none:IsEnableCancelStep()"));
}

TEST_F(AiScriptTargetsTest, TheMeshPartOfATargetKindAndTheFlagsOfItsNode) {
  // A written mesh of two cells (four triangles); triangle 1 carries the ride-edge flag.
  gwtools::NavMeshDesc d = gwtools::GridNavMesh(2, 1, 1.0f, 0.0f, 0.0f, 0.0f);
  ASSERT_GE(d.triangles.size(), 2u);
  d.triangles[1].flags = 0x800000u;
  const std::string s = gwtools::WriteNvm(d);
  std::vector<tl_uint8> bytes(s.begin(), s.end());
  NaviMeshParts part;
  ASSERT_TRUE(part.Setup(nullptr, bytes.data(), static_cast<tl_uint32>(bytes.size()), u"mesh"));
  FakeTarget enemy(1.0f, 0.0f, 0.0f);
  enemy.meshPart = &part;
  think.targets[0] = enemy;
  think.targets[-1] = FakeTarget();  // no mesh part
  EXPECT_EQ(&part, think.GetTargetMeshPart(0));
  EXPECT_EQ(nullptr, think.GetTargetMeshPart(-1));
  EXPECT_EQ(nullptr, think.GetTargetMeshPart(10));  // no accessor
  const struct {
    tl_int32 node;
    tl_uint32 mask;
    bool has;
  } kCases[] = {{1, 0x800000u, true},  {1, 0x1800000u, true}, {1, 0x1000000u, false}, {0, 0x800000u, false},
                {-1, 0xFFFFFFFFu, false}, {static_cast<tl_int32>(d.triangles.size()), 0xFFFFFFFFu, false}};
  for (const auto& c : kCases) {
    think.targets[0].meshNode = c.node;
    EXPECT_EQ(c.has, think.TargetNodeHasFlag(0, c.mask)) << c.node << " " << c.mask;
  }
  think.targets[-1].meshNode = 1;
  EXPECT_FALSE(think.TargetNodeHasFlag(-1, 0xFFFFFFFFu));
  EXPECT_FALSE(think.TargetNodeHasFlag(10, 0xFFFFFFFFu));
  // The triangle under the target's position: no hole flag on this mesh; on one whose
  // triangles all carry it, the hole flag holds (the script member too); no part, no flag.
  EXPECT_FALSE(think.IsHoleFlag(0, 0x80000000u, 0, 0.0f));
  EXPECT_EQ("false", Eval("ai:IsHoleFlag(0, 0, 0)"));
  for (auto& t : d.triangles) t.flags |= 0x80000000u;
  const std::string holes = gwtools::WriteNvm(d);
  std::vector<tl_uint8> holeBytes(holes.begin(), holes.end());
  NaviMeshParts holePart;
  ASSERT_TRUE(holePart.Setup(nullptr, holeBytes.data(), static_cast<tl_uint32>(holeBytes.size()), u"holes"));
  think.targets[0].meshPart = &holePart;
  EXPECT_TRUE(think.IsHoleFlag(0, 0x80000000u, 0, 0.0f));
  EXPECT_EQ("true", Eval("ai:IsHoleFlag(0, 0, 0)"));
  EXPECT_EQ("false", Eval("ai:IsHoleFlag(-1, 0, 0)"));
  EXPECT_EQ("false", Eval("ai:IsHoleFlag(10, 0, 0)"));
  EXPECT_EQ("false", Eval("none:IsHoleFlag(0, 0, 0)"));
  // The part finder reaches parts through the navigation world's gates and part
  // connections: without a world nothing is found, not even over the hint part the
  // character stands on; nor far off it or without a position.
  ASSERT_NE(nullptr, think.GetMeshTracker());
  think.GetMeshTracker()->part = &part;
  EXPECT_EQ("false", Eval("ai:IsOnNearMeshByPos(0, 0, 0)"));
  think.targets[0].position = Vec4{40.0f, 0.0f, 40.0f, 1.0f};
  EXPECT_EQ("false", Eval("ai:IsOnNearMeshByPos(0, 0, 0)"));
  EXPECT_EQ("false", Eval("ai:IsOnNearMeshByPos(10, 0, 0)"));
  EXPECT_EQ("false", Eval("none:IsOnNearMeshByPos(0, 0, 0)"));
  think.GetMeshTracker()->part = nullptr;
  // The targeting without targets remembers no last target.
  EXPECT_FALSE(think.SetLastTarget(0));
}

}  // namespace

}  // namespace aitest
