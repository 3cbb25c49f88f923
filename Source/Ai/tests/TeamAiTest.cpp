// The team AI: roles by influence and by count, the role timer, the target tally, the
// support request, and the blackboard's lives, merging, counts and rescue interrupt, on
// thinks whose characters and targets are fakes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Source/Ai/AiScript.h"
#include "Source/Ai/AiThink.h"
#include "Source/Ai/AiThinkTargeting.h"
#include "Source/Ai/GoalNode.h"
#include "Source/Ai/TeamAi.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace teamaitest {

using namespace NS_ZARN;

class TeamFakeOwner : public AiThinkOwner {
 public:
  bool HasCharacter() const override { return true; }
  AiVec4 GetPosition() const override { return pos; }
  tl_int32 GetHandle() const override { return handle; }
  tl_float32 GetHp() const override { return hp; }
  AiVec4 pos{0.0f, 0.0f, 0.0f, 1.0f};
  tl_int32 handle = -1;
  tl_float32 hp = 100.0f;
};

// Targeting without any sensing: `target` decides whether there is a top target (-1 means none),
// and the two entry calls store their arguments so that a test can check what the scripts passed
// on.
class TeamFakeTargeting : public AiThinkTargeting {
 public:
  explicit TeamFakeTargeting(AiThink* think) : AiThinkTargeting(think) {}
  bool HasTopTarget() const override { return target != -1; }
  tl_int32 GetTopTargetHandle() const override { return target; }
  // The target stands at the origin whatever its handle, so a member's x coordinate is also its
  // distance from the target.
  void GetTopTargetPosition(tl_float32 out[4]) const override {
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
  }
  bool MarkHelpCaller(tl_int32 callerHandle, const tl_float32 position[4], const tl_float32 angles[4]) override {
    (void)angles;
    markedCaller = callerHandle;
    markedX = position[0];
    return true;
  }
  bool AddBattleTargetByHandle(tl_int32 handle) override {
    battleTargets.push_back(handle);
    return true;
  }
  tl_int32 target = -1;
  std::vector<tl_int32> battleTargets;
  tl_int32 markedCaller = -1;
  tl_float32 markedX = 0.0f;
};

AiThinkTargeting* MakeTeamFakeTargeting(AiThink& think) { return new TeamFakeTargeting(&think); }

// A member: its character `distance` metres from the target at the origin.
struct TeamMember {
  // The maker is a global hook, so it is set just for the construction of this think and cleared
  // right after; a think built later elsewhere does not get the fake. The cast to
  // TeamFakeTargeting further down relies on the hook having been set here.
  TeamMember(tl_int32 handle, tl_float32 distance, tl_int32 target, tl_uint8 influence) : row(0x100, 0) {
    SetAiThinkTargetingMaker(&MakeTeamFakeTargeting);
    think = std::make_unique<AiThink>(nullptr, 0);
    SetAiThinkTargetingMaker(nullptr);
    owner.handle = handle;
    owner.pos = AiVec4{distance, 0.0f, 0.0f, 1.0f};
    think->AttachOwner(&owner);
    static_cast<TeamFakeTargeting*>(think->GetTargeting())->target = target;
    row[0x50] = influence;
    think->npcThinkParam.row = SoloRow(row.data(), static_cast<tl_uint32>(row.size()));
  }
  // Slot 0 of the order holds the role: 0 attacks, 1 surrounds, 2 watches and -1 is no role. Slot
  // 1 holds the support flag.
  tl_float32 Role() const { return think->teamOrder[0]; }
  // The think reads this buffer in place, so later writes to `row` take effect at once, but the
  // vector must not be resized. Row and owner are declared before the think so that they are
  // destroyed after it.
  std::vector<tl_uint8> row;
  TeamFakeOwner owner;
  std::unique_ptr<AiThink> think;
};

// The team is declared before the members, so the thinks are destroyed first and their `team`
// pointers stay valid for as long as they live.
class TeamAiTest : public ::testing::Test {
 protected:
  // Each member lives behind its own unique_ptr, so the returned reference, and the owner pointer
  // held by the think, stay valid when the vector grows with the next Add.
  TeamMember& Add(tl_int32 handle, tl_float32 distance, tl_int32 target, tl_uint8 influence = 0) {
    members.push_back(std::make_unique<TeamMember>(handle, distance, target, influence));
    EXPECT_TRUE(team.AddMember(members.back()->think.get()));
    return *members.back();
  }
  // The method switch is static and outlives the fixture. Without this reset, the count test would
  // change the roles in tests that run after it.
  void TearDown() override { TeamAi::s_influenceMethod = true; }
  TeamAi team{nullptr};
  std::vector<std::unique_ptr<TeamMember>> members;
};

// Influence is summed from the nearest member outward and compared with the attack total of 100,
// then with attack plus surround, 200. The dead and the idle member stand nearest on purpose: if
// either used up its 40, `middle` would reach 120 and lose its attack role.
TEST_F(TeamAiTest, RolesGoByAttackInfluenceNearestFirstAndNoneWithoutHpOrTarget) {
  TeamMember& far = Add(1, 3.0f, 50, 40);
  TeamMember& near = Add(2, 1.0f, 50, 40);
  TeamMember& middle = Add(3, 2.0f, 50, 40);
  TeamMember& dead = Add(4, 0.5f, 50, 40);
  TeamMember& idle = Add(5, 0.5f, -1, 40);
  dead.owner.hp = 0.0f;
  team.AssignRoles();
  EXPECT_EQ(0.0f, near.Role());    // 40
  EXPECT_EQ(0.0f, middle.Role());  // 80
  EXPECT_EQ(1.0f, far.Role());     // 120 <= 200
  EXPECT_EQ(-1.0f, dead.Role());
  EXPECT_EQ(-1.0f, idle.Role());
  // Past both totals: watch.
  team.totalSurroundInfluence = 19;  // 120 > 119
  team.AssignRoles();
  EXPECT_EQ(2.0f, far.Role());
}

TEST_F(TeamAiTest, TheTotalsAddTheInfluenceOfTheAttackersTheSurroundersAndEveryMember) {
  // The farther member is added first, to show that distance decides and not list order. Taken in
  // list order, this one would fit the attack total with exactly 100 and the next would surround
  // at 190, which would swap the two sums checked below.
  Add(1, 1.0f, 50, 100);  // 190 <= 200: surround
  Add(2, 0.5f, 50, 90);   // nearest, 90 <= 100: attack
  Add(3, 2.0f, 50, 150);  // 340 > 200: watch
  TeamMember& idle = Add(4, 0.5f, -1, 7);  // no target: none
  team.AssignRoles();
  ASSERT_EQ(-1.0f, idle.Role());
  const TeamAi::InfluenceTotals totals = team.GetInfluenceTotals();
  EXPECT_EQ(90, totals.attack);
  EXPECT_EQ(100, totals.surround);
  // The total is 347: it includes the watcher and the member without a target, which appear in
  // neither of the other two sums.
  EXPECT_EQ(90 + 100 + 150 + 7, totals.total);
}

TEST_F(TeamAiTest, TheCountMethodGivesFourAttackersFiveSurroundersAndEqualDistancesKeepListOrder) {
  TeamAi::s_influenceMethod = false;
  // The influence is left at 0, so the influence method would make all eleven attackers. With
  // equal distances the sort must be stable, or the expected roles by index would not hold: 0 to 3
  // attack, 4 to 8 surround, and 9 and 10 are left to watch.
  for (tl_int32 i = 0; i < 11; ++i) Add(i, 2.0f, 77);
  team.AssignRoles();
  const tl_float32 expected[11] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2};
  for (tl_int32 i = 0; i < 11; ++i) EXPECT_EQ(expected[i], members[i]->Role()) << i;
}

TEST_F(TeamAiTest, ANewTeamAssignsOnItsFirstUpdateThenOncePerSecondAndTalliesTargetsInOrder) {
  Add(1, 1.0f, 60);
  Add(2, 1.0f, 61);
  Add(3, 1.0f, 60);
  Add(4, 1.0f, 60);
  TeamMember& dead = Add(5, 1.0f, 61);
  dead.owner.hp = 0.0f;
  // The first update assigns without waiting for a full second. The tally lists targets in the
  // order in which members first name them, 60 before 61, and leaves out the dead member, so 61
  // counts 1 and not 2.
  team.Update(0.1f);
  EXPECT_EQ(1, team.GetAssignments());
  ASSERT_EQ(2u, team.GetTargetCounts().size());
  EXPECT_EQ(60, team.GetTargetCounts()[0].handle);
  EXPECT_EQ(3, team.GetTargetCounts()[0].count);
  EXPECT_EQ(61, team.GetTargetCounts()[1].handle);
  EXPECT_EQ(1, team.GetTargetCounts()[1].count);
  EXPECT_EQ(0, team.GetTargetMemberCount(-1));
  EXPECT_EQ(0, team.GetTargetMemberCount(62));
  // These nine updates bring the time since the first assignment to 0.9 s, still short of the
  // period. Two more follow rather than one, because ten additions of 0.1f need not reach exactly
  // 1.0; at 1.1 s the second assignment has happened and a third is not yet due.
  for (int i = 0; i < 9; ++i) team.Update(0.1f);
  EXPECT_EQ(1, team.GetAssignments());
  team.Update(0.1f);
  team.Update(0.1f);
  EXPECT_EQ(2, team.GetAssignments());
}

TEST_F(TeamAiTest, MembershipAndTheSupportRequestRaiseInterrupt19OnEveryMemberUntilTheRecordExpires) {
  TeamMember& caller = Add(1, 0.0f, -1);
  TeamMember& close = Add(2, 3.0f, -1);
  TeamMember& away = Add(3, 30.0f, -1);
  EXPECT_FALSE(team.AddMember(nullptr));
  EXPECT_EQ(&team, caller.think->team);
  team.SetSupportFlags(caller.think.get(), 5.0f);
  // Just the mate 3 m away gets the support flag; the one at 30 m and the caller itself keep -1.
  // The interrupt below is checked on the distant member because it goes to the team regardless of
  // that flag.
  EXPECT_EQ(1.0f, close.think->teamOrder[1]);
  EXPECT_EQ(-1.0f, away.think->teamOrder[1]);
  EXPECT_EQ(-1.0f, caller.think->teamOrder[1]);
  EXPECT_EQ(0, team.GetBlackboard()->CountRecords(0.0f, TeamRecord::kRescue, -1, -1));
  for (int frame = 0; frame < 200; ++frame) {
    // The team updates before the think in each frame, and the interrupt is expected from frame 0
    // on. Mask 0x80000 is bit 19 of the first word.
    team.Update(1.0f / 30.0f);
    away.think->Update(1.0f / 30.0f);
    const bool raised = (away.think->GetDebugRecord().lastInterrupt[0] & 0x80000u) != 0;
    // 5 s of 1/30 s ticks: 150 frames (give or take the rounding of the sum).
    if (frame < 148) {
      // Frames 148 to 151 are left unchecked, since the summed 1/30 s steps may end the 5 s a
      // little early or late.
      EXPECT_TRUE(raised) << frame;
    }
    if (frame > 151) {
      EXPECT_FALSE(raised) << frame;
    }
  }
  EXPECT_TRUE(team.RemoveMember(close.think.get()));
  EXPECT_FALSE(team.RemoveMember(close.think.get()));
  EXPECT_EQ(nullptr, close.think->team);
}

// The arguments of AddRecord are kind, life, value, subject and writer; those of CountRecords are
// distance limit, kind, reference character and subject, where a limit of 0 means no limit and
// subject -1 matches any subject.
TEST(TeamBlackboard, LivesMergingRemovalAndCounts) {
  Blackbord board(nullptr);
  ASSERT_TRUE(board.AddRecord(3, -1.0f, 1.0f, 20, 10));
  ASSERT_TRUE(board.AddRecord(3, 0.0f, 2.0f, 20, 11));
  ASSERT_TRUE(board.AddRecord(3, 4.0f, 7.0f, 20, 10));  // same writer, kind, subject
  ASSERT_EQ(2u, board.GetRecords().size());
  // The third add merged into the first record: it replaced the value with 7, but its life of 4
  // did not shorten the 60 s that the record has. The second add has another writer and so stays
  // separate.
  EXPECT_EQ(7.0f, board.GetRecords()[0].value);
  EXPECT_EQ(60.0f, board.GetRecords()[0].life);
  EXPECT_EQ(2, board.CountRecords(0.0f, 3, 10, -1));
  board.TickRecords(0.0f);  // the life-0 record goes without ageing
  EXPECT_EQ(1, board.CountRecords(0.0f, 3, 10, -1));
  EXPECT_EQ(1, board.CountRecords(0.0f, 3, 10, 20));
  EXPECT_EQ(0, board.CountRecords(0.0f, 3, 10, 21));
  // 59.9 s leave about 0.1 s of the 60, so the record is still counted; the next 0.2 s use it up.
  board.TickRecords(59.9f);
  EXPECT_EQ(1, board.CountRecords(0.0f, 3, 10, -1));
  board.TickRecords(0.2f);
  EXPECT_EQ(0, board.CountRecords(0.0f, 3, 10, -1));

  board.AddRecord(TeamRecord::kRescue, 5.0f, 0.0f, 10, 10);
  board.AddRecord(TeamRecord::kHelpCall, 5.0f, 12.0f, 10, 10);
  board.AddRecord(0, -1.0f, 0.0f, 30, 10);
  board.AddRecord(1, -1.0f, 0.0f, 30, 10);
  board.TickRecords(0.1f);
  EXPECT_EQ(1, board.GetRescueCount());
  // Rescue records have their own count: GetRescueCount answers 1 while the general count for the
  // same kind answers 0.
  EXPECT_EQ(0, board.CountRecords(0.0f, TeamRecord::kRescue, 10, -1));
  EXPECT_TRUE(board.HasRecordOfKind(TeamRecord::kHelpCall));
  std::vector<TeamRecord> calls;
  board.CollectRecordsOfKind5(&calls);
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(12.0f, calls[0].value);
  // Disabling hides records from the count without dropping them, as the successful removal after
  // it is enabled again shows.
  board.disabled = true;
  EXPECT_EQ(0, board.CountRecords(0.0f, 0, 10, -1));
  board.disabled = false;
  // The writer comes first here and the kind second, with -1 for every kind. The result tells
  // whether anything was removed, so repeating the same call answers false.
  EXPECT_TRUE(board.RemoveRecords(10, 0));
  EXPECT_FALSE(board.RemoveRecords(10, 0));
  EXPECT_TRUE(board.RemoveRecords(10, -1));
  EXPECT_TRUE(board.GetRecords().empty());
  // Both words start non-zero so that the check proves GetInterruptBits overwrites them instead of
  // adding to what is there.
  tl_uint32 bits[2] = {1, 1};
  board.TickRecords(0.0f);
  board.GetInterruptBits(bits);
  EXPECT_EQ(0u, bits[0]);
  EXPECT_EQ(0u, bits[1]);
}

// Distance-limited counts resolve writer and reference through the character links.
class TeamLinksFake : public TeamCharacterLinks {
 public:
  // Handles 0, 1 and 2 stand at 0, 5 and 10 m on the x axis with a radius of 0.5 m. Other handles
  // fail and leave the outputs untouched.
  bool Locate(tl_int32 handle, AiVec4* position, tl_float32* radius) const override {
    if (handle < 0 || handle > 2) return false;
    *position = AiVec4{static_cast<tl_float32>(handle) * 5.0f, 0.0f, 0.0f, 1.0f};
    *radius = 0.5f;
    return true;
  }
};

TEST(TeamBlackboard, DistanceLimitedCountsUseSurfaceDistanceAndSkipUnresolvedWriters) {
  TeamLinksFake links;
  SetTeamCharacterLinks(&links);
  Blackbord board(nullptr);
  board.AddRecord(0, -1.0f, 0.0f, -1, 0);  // at 0 m
  board.AddRecord(0, -1.0f, 0.0f, -1, 1);  // at 5 m
  board.AddRecord(0, -1.0f, 0.0f, -1, 9);  // unresolved
  // Without a limit no position is needed, so the record of the unresolved writer 9 counts too;
  // with a limit it drops out.
  EXPECT_EQ(3, board.CountRecords(0.0f, 0, 0, -1));
  EXPECT_EQ(1, board.CountRecords(4.0f, 0, 0, -1));  // 5 - 1 = 4, not less than 4
  EXPECT_EQ(2, board.CountRecords(4.1f, 0, 0, -1));
  EXPECT_EQ(0, board.CountRecords(4.1f, 0, 7, -1));  // reference unresolved
  board.AddRecord(TeamRecord::kRescue, 5.0f, 0.0f, 2, 0);
  board.AddRecord(TeamRecord::kRescue, 5.0f, 0.0f, 1, 0);
  board.AddRecord(TeamRecord::kRescue, 5.0f, 0.0f, 9, 0);
  // From x = 9, subject 2 at 10 m is 1 m away and subject 1 is 4 m away; from x = -3 the distances
  // are 13 m and 8 m. Subject 9 has no position and is passed over.
  EXPECT_EQ(2, board.FindNearestRescueSubject(AiVec4{9.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(1, board.FindNearestRescueSubject(AiVec4{-3.0f, 0.0f, 0.0f, 1.0f}));
  // The links object is a local behind a global pointer, so it must be unset before the test
  // returns. The rescue records are still on the board, but without links no subject can be
  // located and the answer is -1.
  SetTeamCharacterLinks(nullptr);
  EXPECT_EQ(-1, board.FindNearestRescueSubject(AiVec4{}));
}

TEST_F(TeamAiTest, TheFriendAttackedEntryNearestTheCharacterBecomesABattleTarget) {
  TeamLinksFake links;
  SetTeamCharacterLinks(&links);
  TeamMember& m = Add(0, 6.0f, -1);  // at 6 m: handle 1 (5 m) is nearer than 2 (10 m)
  auto* targeting = static_cast<TeamFakeTargeting*>(m.think->GetTargeting());
  m.think->GetScript().AddFriendAttackedTarget();  // no record: nothing
  EXPECT_TRUE(targeting->battleTargets.empty());
  // The farther subject is posted first, so picking the first record would give 2 instead of the
  // expected 1.
  team.GetBlackboard()->AddRecord(TeamRecord::kRescue, 3.0f, 0.0f, 2, 0);
  team.GetBlackboard()->AddRecord(TeamRecord::kRescue, 3.0f, 0.0f, 1, 0);
  team.GetBlackboard()->AddRecord(TeamRecord::kAttackOrder, 3.0f, 0.0f, 0, 0);
  m.think->GetScript().AddFriendAttackedTarget();
  EXPECT_EQ(std::vector<tl_int32>{1}, targeting->battleTargets);
  // Without a team nothing is entered.
  team.RemoveMember(m.think.get());
  m.think->GetScript().AddFriendAttackedTarget();
  EXPECT_EQ(1u, targeting->battleTargets.size());
  SetTeamCharacterLinks(nullptr);
}

// Help rows: reply group 0x4A, call group 0x4C, busy distance 0x55, help distance 0x56.
void TeamHelpRow(TeamMember& m, tl_int16 replyGroup, tl_int16 callGroup, tl_uint8 busy, tl_uint8 distance) {
  // The group is a 16-bit value stored low byte first: 7 becomes the bytes 7 and 0.
  m.row[0x4A] = static_cast<tl_uint8>(replyGroup);
  m.row[0x4B] = static_cast<tl_uint8>(replyGroup >> 8);
  m.row[0x4C] = static_cast<tl_uint8>(callGroup);
  m.row[0x4D] = static_cast<tl_uint8>(callGroup >> 8);
  m.row[0x55] = busy;
  m.row[0x56] = distance;
}

TEST_F(TeamAiTest, HelpCallsGoToMatesOfTheReplyGroupWithinTheHelpDistanceAndNotWhileBusy) {
  // The caller is 10 m from its target, outside its busy distance of 3, so it may call. The mate
  // is 4 m from the caller, within the help distance of 6.
  TeamMember& caller = Add(1, 10.0f, 50);
  TeamMember& mate = Add(2, 14.0f, -1);
  TeamMember& farMate = Add(3, 40.0f, -1);
  TeamHelpRow(caller, 0, 7, 3, 6);
  TeamHelpRow(mate, 7, 0, 3, 6);
  TeamHelpRow(farMate, 7, 0, 3, 6);
  AiScript& call = caller.think->GetScript();
  AiScript& answer = mate.think->GetScript();
  EXPECT_TRUE(call.TeamHelp_IsValidCall());
  EXPECT_FALSE(answer.TeamHelp_IsValidReply());  // nobody called yet
  call.TeamHelp_Call();
  EXPECT_TRUE(caller.think->isAlreadyCallHelp);
  EXPECT_FALSE(call.TeamHelp_IsValidCall());  // called already
  EXPECT_TRUE(answer.TeamHelp_IsValidReply());
  EXPECT_FALSE(farMate.think->GetScript().TeamHelp_IsValidReply());  // 30 m away
  answer.TeamHelp_Reply();
  EXPECT_TRUE(mate.think->isAlreadyReply);
  const auto* marked = static_cast<TeamFakeTargeting*>(mate.think->GetTargeting());
  EXPECT_EQ(1, marked->markedCaller);
  EXPECT_EQ(10.0f, marked->markedX);
  EXPECT_FALSE(answer.TeamHelp_IsValidReply());  // answered already

  // A reservation of anybody stops new calls; a call group of 0 never calls.
  caller.think->isAlreadyCallHelp = false;
  farMate.think->GetScript().TeamHelp_ReserveCall();
  EXPECT_FALSE(call.TeamHelp_IsValidCall());
  // Handle 3 is `farMate`, so this removes its reservation and leaves the records of the other
  // writers alone.
  team.GetBlackboard()->RemoveRecords(3, -1);
  EXPECT_TRUE(call.TeamHelp_IsValidCall());
  TeamHelpRow(caller, 0, 0, 3, 6);
  EXPECT_FALSE(call.TeamHelp_IsValidCall());
  // With its target within the busy distance it neither calls nor answers.
  TeamHelpRow(caller, 7, 7, 12, 6);
  mate.think->isAlreadyReply = false;
  TeamHelpRow(mate, 7, 7, 3, 6);
  // The mate's call gives the caller something to answer. The caller is 10 m from its target and
  // now has a busy distance of 12; setting just that back to 3 makes the reply valid, so being
  // busy was what held it back.
  mate.think->GetScript().TeamHelp_Call();
  EXPECT_FALSE(call.TeamHelp_IsValidCall());
  EXPECT_FALSE(call.TeamHelp_IsValidReply());
  TeamHelpRow(caller, 7, 7, 3, 6);
  EXPECT_TRUE(call.TeamHelp_IsValidReply());
}

TEST_F(TeamAiTest, ScriptRecordsNeedATeamAndGoalScopedOnesLeaveWithTheirWriter) {
  TeamMember& a = Add(1, 1.0f, -1);
  AiScript& s = a.think->GetScript();
  s.AddTeamRecord(3, -2, 4.0f);
  s.AddTeamRecord(3, 0, 4.0f);  // kind 0 has no target here: nothing added
  EXPECT_EQ(1, s.GetTeamRecordCount(3, -2, 0.0f));
  // Removal goes by kind and needs no target. After leaving the team, the same script calls post
  // nothing and count 0.
  s.DeleteTeamReacor(3);
  EXPECT_EQ(0, s.GetTeamRecordCount(3, -2, 0.0f));
  EXPECT_TRUE(team.RemoveMember(a.think.get()));
  s.AddTeamRecord(3, -2, 4.0f);
  EXPECT_EQ(0, s.GetTeamRecordCount(3, -2, 0.0f));
  EXPECT_TRUE(team.GetBlackboard()->GetRecords().empty());
}

TEST_F(TeamAiTest, GoalScopedRecordsKeepFourKindsPostEveryOneAndLeaveWithTheGoal) {
  TeamMember& a = Add(7, 1.0f, -1);
  // This node is created straight from the think's pool and hangs under no parent, so the test
  // hands it back itself at the end.
  GoalNode* goal = GoalNode::Create(a.think.get(), 3000);
  ASSERT_NE(nullptr, goal);
  // Five kinds: each posted about no target; only the first four are scoped to the goal.
  for (tl_int32 kind = 1; kind <= 5; ++kind) goal->GetLua().AddGoalScopedTeamRecord(kind, -2, 1.0f);
  EXPECT_EQ((std::vector<tl_int32>{1, 2, 3, 4}), std::vector<tl_int32>(goal->teamRecords, goal->teamRecords + 4));
  EXPECT_EQ(5u, team.GetBlackboard()->GetRecords().size());
  // The goal's end takes its four kinds back; the fifth record stays.
  goal->ReleaseTeamRecords();
  ASSERT_EQ(1u, team.GetBlackboard()->GetRecords().size());
  EXPECT_EQ(5, team.GetBlackboard()->GetRecords()[0].kind);
  // Without a team nothing is posted, but the kind still takes its slot.
  EXPECT_TRUE(team.RemoveMember(a.think.get()));
  goal->GetLua().AddGoalScopedTeamRecord(3, -2, 1.0f);
  // The release emptied the slots, so kind 3 lands in slot 0 again, while the board still holds
  // just the record of kind 5.
  EXPECT_EQ(3, goal->teamRecords[0]);
  EXPECT_EQ(1u, team.GetBlackboard()->GetRecords().size());
  goal->ReturnToPool();
}

}  // namespace teamaitest
