// Object actions: the block's records built from its layout, the trigger test, doors and
// their group links, the timers and the kick, the prompt of the focus character, the
// placement of the acting character, and the session packets between two peers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "Math/Scalar.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Field/ObjActState.h"
#include "Source/Field/tests/ObjActTestSupport.h"

namespace objacttest {
namespace {

constexpr tl_float32 kDt = 1.0f / 30.0f;
constexpr tl_float32 kPi = 3.14159265f;

// ---- block load ---------------------------------------------------------------------------

TEST_F(ObjActFixture, BlockLoadMakesTheRecordsOfEveryEntry) {
  LoadRows({{100, ActRow()}, {1234, ActRow()}, {10000, ActRow()}});
  links_.flags[61010610] = true;
  MsbDesc d = ActLayout({reswrite::MsbObjectModel(1), reswrite::MsbObjectModel(1234), reswrite::MsbModel("c1234", 2)},
                        {{0}, {1}, {2}},
                        {{0, 100, 1, 61010610, 7000},   // door: records 0-3
                         {1, -1, 0, -1, 7001},          // parameter id from "o1234": record 4
                         {0, 100, 3, -1, 7002},         // two records without state: 5, 6
                         {2, -1, 0, -1, 7003},          // a character model: 10000, record 7
                         {3, 100, 0, -1, 7004},         // part 3 is no object part: record 8
                         {99, 100, 2, -1, 7005}});      // no part 99: record 9
  d.parts.push_back(featuretest::GroupPart("wall", 1));
  // One record failed; the block loads all the same.
  EXPECT_FALSE(MakeWorld(Layout(d)));
  WorldBlockObjAct* block = acts_->GetBlockPart(0);
  ASSERT_TRUE(block->IsLoaded());
  ASSERT_EQ(block->GetRecordCount(), 10);
  const tl_int32 door = objs_->GetObjIns(0, 0)->GetHandle();
  for (tl_int32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Rec(i)->relIdx, i);
    EXPECT_EQ(Rec(i)->MyListIdx, i);
    EXPECT_EQ(Rec(i)->WldIdx, 0);
    EXPECT_EQ(Rec(i)->ObjHandle, door);
    EXPECT_EQ(Rec(i)->groupHead, Rec(0));
    ASSERT_NE(Rec(i)->state, nullptr);
    EXPECT_EQ(Rec(i)->state->GetKind(), 1);
    EXPECT_EQ(Rec(i)->state->GetEventFlagId(), 61010610);
    EXPECT_EQ(Rec(i)->KickEventID, 7000);
  }
  // The copied flag; the door is open (flag on): the closing actions are offered.
  EXPECT_TRUE(links_.flags[11010610]);
  EXPECT_EQ(States(0, 4), (std::vector<tl_int32>{kObjActEnd, kObjActEnd, kObjActOb, kObjActOb}));
  EXPECT_EQ(Rec(4)->relIdx, 0);
  EXPECT_EQ(Rec(4)->MyListIdx, 4);
  EXPECT_EQ(Rec(4)->PrmId, 1234);
  EXPECT_TRUE(Rec(4)->row);
  EXPECT_EQ(Rec(5)->state, nullptr);
  EXPECT_EQ(Rec(6)->state, nullptr);
  EXPECT_EQ(Rec(6)->relIdx, 1);
  EXPECT_EQ(Rec(6)->groupHead, Rec(5));
  EXPECT_EQ(Rec(7)->PrmId, 10000);
  for (tl_int32 i : {8, 9}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Rec(i)->ObjHandle, -1);
    EXPECT_EQ(Rec(i)->MyListIdx, -1);
    EXPECT_EQ(Rec(i)->state, nullptr);
    EXPECT_EQ(Rec(i)->KickEventID, 7004 + (i - 8));
    EXPECT_EQ(Rec(i)->eraseLimit, 5.0f);
  }
  // Unload frees everything; out-of-range access answers null or false.
  EXPECT_EQ(acts_->GetObjActInfo(0, 10), nullptr);
  EXPECT_EQ(acts_->GetObjActInfo(27, 0), nullptr);
  EXPECT_FALSE(acts_->RequestObjAct(0, -1));
  EXPECT_TRUE(acts_->UnloadBlock(0));
  EXPECT_FALSE(block->IsLoaded());
  EXPECT_EQ(block->GetRecordCount(), 0);
  EXPECT_FALSE(acts_->UnloadBlock(2));
}

TEST_F(ObjActFixture, ABlockWithoutEntriesLoadsEmptyAndNeverPrompts) {
  EXPECT_TRUE(MakeWorld(Layout(ActLayout({reswrite::MsbObjectModel(1)}, {{0}}, {}))));
  EXPECT_TRUE(acts_->GetBlockPart(0)->IsLoaded());
  EXPECT_EQ(acts_->GetBlockPart(0)->GetRecordCount(), 0);
  Player();
  Frames(3);
  EXPECT_EQ(acts_->GetBlockPart(0)->hasCandidates, 0);
  EXPECT_EQ(acts_->GetBlockPart(0)->promptTextId, -1);
}

// ---- trigger test -------------------------------------------------------------------------

class TriggerTest : public ObjActFixture {
 protected:
  // Record 0 with facing tolerance 0, record 1 with 180 (both: radius 150, position 180,
  // direction polygon 10 one metre along +z).
  void SetUp() override {
    ObjActFixture::SetUp();
    LoadRows({{1, ActRow().Set("radius", 150).Set("dmyPolyId", 10).Set("positionDeg", 180)},
              {2, ActRow().Set("radius", 150).Set("dmyPolyId", 10).Set("facingDeg", 180).Set("positionDeg", 180)}});
    objLinks_.SetPoly(10, {0, 0, 1, 1});
    ASSERT_TRUE(MakeWorld(Layout(ActLayout({reswrite::MsbObjectModel(1)}, {{0}}, {{0, 1}, {0, 2}}))));
    Player();
  }
  void Turn(tl_float32 yaw) {
    const tl_float32 c = std::cos(yaw), s = std::sin(yaw);
    links_.frames[&player_] = Mtx34{{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
  }
};

TEST_F(TriggerTest, RadiusIsRowTwelveTimesTwoCentimetresAndItsEdgeIsOut) {
  struct Case {
    tl_float32 z;
    bool in;
  } cases[] = {{2.99f, true}, {3.0f, false}, {3.5f, false}, {0.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    links_.positions[&player_] = {0, 0, c.z, 1};
    EXPECT_EQ(Rec(0)->TestTrigger(&player_), c.in);
    EXPECT_EQ((Rec(0)->debugFlags & ObjActInfo::kInRange) != 0, c.in);
  }
  // The display point: the action point plus the direction times the radius.
  EXPECT_FLOAT_EQ(Rec(0)->displayPoint.z, 3.0f);
  EXPECT_FALSE(Rec(0)->TestTrigger(nullptr));
}

// (The engine's polynomial cosine of 180 degrees stays a little above -1: a character
// turned exactly away is still out.)
TEST_F(TriggerTest, FacingToleranceZeroWantsExactAlignmentAndHalfTurnTakesAny) {
  struct Case {
    tl_float32 yaw;
    bool zero, half;
  } cases[] = {{0.0f, true, true}, {0.05f, false, true}, {kPi / 2, false, true}, {3.1f, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    Turn(c.yaw);
    EXPECT_EQ(Rec(0)->TestTrigger(&player_), c.zero);
    EXPECT_EQ(Rec(1)->TestTrigger(&player_), c.half);
  }
}

// ---- doors ---------------------------------------------------------------------------------

class DoorTest : public ObjActFixture {
 protected:
  void SetUp() override {
    ObjActFixture::SetUp();
    LoadRows({{100, ActRow()
                        .Set("actionButtonParamId", 4000)
                        .Set("radius", 150)
                        .Set("playerAnimId", 7000)
                        .Set("otherAnimId", 8000)
                        .Set("objAnimId", 10)}});
    const Vec4 turned[3] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}};
    objLinks_.SetPoly(120, {1, 0, 2, 1}, turned);
    objLinks_.SetPoly(131, {3, 0, -2, 1}, turned);
    links_.navNodes = {41, 42};
    ASSERT_TRUE(MakeWorld(Layout(ActLayout({reswrite::MsbObjectModel(1)}, {{0}}, {{0, 100, 1, 12345, 900}}))));
    Player();
  }
};

TEST_F(DoorTest, SidesChooseAnimationStandPolygonAndPrompt) {
  // relIdx 1 opens: animation + 2, standing on 120; the object plays the opening animation.
  ASSERT_TRUE(acts_->ExecuteByIndexAs(0, 1, &player_));
  EXPECT_EQ(links_.eventAnims.back(), 7002);
  ASSERT_EQ(links_.places.size(), 1u);
  EXPECT_FLOAT_EQ(links_.places[0].position.x, 1.0f);
  EXPECT_FLOAT_EQ(links_.places[0].position.z, 2.0f);
  EXPECT_FLOAT_EQ(links_.places[0].angles.y, std::atan2(1.0f, 0.0f));
  EXPECT_EQ(objLinks_.played.back(), 10);
  EXPECT_EQ(States(0, 4), (std::vector<tl_int32>{kObjActEnd, kObjActRun, kObjActEnd, kObjActEnd}));
  EXPECT_TRUE(links_.flags[12345]);
  // relIdx 2 closes: + 1 on 131 and the next prompt text.
  EXPECT_EQ(Rec(2)->state->GetPromptMessageId(), 4001);
  EXPECT_EQ(Rec(0)->state->GetPromptMessageId(), 4000);
  EXPECT_EQ(Rec(2)->state->GetStandDmyPolyId(), 131);
  objLinks_.StopAll();
  Frames(1);
  ASSERT_TRUE(acts_->ExecuteByIndexAs(0, 2, &player_));
  EXPECT_EQ(links_.eventAnims.back(), 7001);
  EXPECT_FLOAT_EQ(links_.places.back().position.x, 3.0f);
  EXPECT_EQ(objLinks_.played.back(), 11);
  EXPECT_FALSE(links_.flags[12345]);
  // Another character than a player takes the other animation.
  FakeChr enemy(0x10000002);
  links_.chrs.push_back(&enemy);
  objLinks_.StopAll();
  Frames(1);
  ASSERT_TRUE(acts_->ExecuteByIndexAs(0, 0, &enemy));
  EXPECT_EQ(links_.eventAnims.back(), 8000);
}

TEST_F(DoorTest, AnOpenedDoorOffersOnlyItsClosingActionsOnceTheAnimationEnded) {
  EXPECT_EQ(States(0, 4), (std::vector<tl_int32>{kObjActOb, kObjActOb, kObjActEnd, kObjActEnd}));
  Frames(1);
  // Closed: the navigation node carries the door flag (each record of the door says so).
  EXPECT_EQ(links_.navCalls, (std::vector<std::pair<tl_int32, tl_int32>>(4, {41, 0x40000})));
  EXPECT_EQ(Rec(0)->navNodeCount, 2);
  ASSERT_TRUE(acts_->ExecuteByIndexAs(0, 0, &player_));
  Frames(5);
  EXPECT_EQ(States(0, 4), (std::vector<tl_int32>{kObjActRun, kObjActEnd, kObjActEnd, kObjActEnd}));
  objLinks_.StopAll();
  Frames(1);
  EXPECT_EQ(States(0, 4), (std::vector<tl_int32>{kObjActEnd, kObjActEnd, kObjActOb, kObjActOb}));
  EXPECT_EQ(links_.navCalls.back(), (std::pair<tl_int32, tl_int32>{41, -0x40000}));
  EXPECT_EQ(links_.kicks, (std::vector<tl_int32>{900}));
}

TEST_F(DoorTest, WithoutAFlagStoreDoorsStayClosedAndTogglesAreSkipped) {
  links_.store = false;
  ASSERT_TRUE(acts_->ExecuteByIndexAs(0, 0, &player_));
  objLinks_.StopAll();
  Frames(1);
  EXPECT_EQ(States(0, 4), (std::vector<tl_int32>{kObjActOb, kObjActOb, kObjActEnd, kObjActEnd}));
  EXPECT_TRUE(links_.flags.empty());
  EXPECT_EQ(Rec(0)->state->GetEventFlagValue(), 0);
}

// ---- timers, kicks and stops -----------------------------------------------------------------

class TimerTest : public ObjActFixture {
 protected:
  void SetUp() override {
    ObjActFixture::SetUp();
    LoadRows({{1, ActRow().Set("objAnimId", 3)}, {2, ActRow().Set("objAnimId", 4).Set("kickTiming", 1)}});
    ASSERT_TRUE(MakeWorld(Layout(ActLayout({reswrite::MsbObjectModel(1)}, {{0}, {0}},
                                           {{0, 1, 0, -1, 801}, {1, 2, 0, -1, 802}}))));
    Player();
  }
};

TEST_F(TimerTest, AnUntakenRequestWatchesAgainAfterFiveSeconds) {
  ASSERT_TRUE(acts_->RequestObjAct(0, 0));
  Frames(1);
  EXPECT_EQ(Rec(0)->TriggerState, kObjActReq);
  Frames(146);  // 4.9 s in Req
  EXPECT_EQ(Rec(0)->TriggerState, kObjActReq);
  Frames(6);
  EXPECT_EQ(Rec(0)->TriggerState, kObjActOb);
  // A request of a record in End is refused.
  Rec(0)->Stop();
  acts_->RequestObjAct(0, 0);
  Frames(1);
  EXPECT_EQ(Rec(0)->TriggerState, kObjActEnd);
  EXPECT_EQ(Rec(0)->requestPending, 0);
}

TEST_F(TimerTest, AnUnrenewedReservationIsDroppedAfterOneSecond) {
  EXPECT_FALSE(acts_->ReserveObjAct(0, 0, 77));  // only from Req or Chr
  acts_->RequestObjAct(0, 0);
  Frames(1);
  ASSERT_TRUE(acts_->ReserveObjAct(0, 0, 77));
  EXPECT_EQ(Rec(0)->TriggerState, kObjActChr);
  EXPECT_EQ(Rec(0)->reservingChr, 77);
  Frames(27);
  EXPECT_EQ(Rec(0)->TriggerState, kObjActChr);
  ASSERT_TRUE(acts_->ReserveObjAct(0, 0, 77));  // renewed
  Frames(27);
  EXPECT_EQ(Rec(0)->TriggerState, kObjActChr);
  Frames(5);
  EXPECT_EQ(Rec(0)->TriggerState, kObjActOb);
  EXPECT_EQ(Rec(0)->reservingChr, -1);
}

TEST_F(TimerTest, KickTimingOneKicksAtTheStartOnlyAndZeroAtTheEndOnly) {
  ASSERT_TRUE(acts_->ExecuteByIndexAs(0, 1, &player_));
  EXPECT_EQ(links_.kicks, (std::vector<tl_int32>{802}));
  ASSERT_TRUE(acts_->ExecuteByIndexAs(0, 0, &player_));
  EXPECT_EQ(links_.kicks, (std::vector<tl_int32>{802}));
  Rec(0)->reservingChr = 55;
  objLinks_.StopAll();
  Frames(1);
  EXPECT_EQ(links_.kicks, (std::vector<tl_int32>{802, 801}));
  EXPECT_EQ(States(0, 2), (std::vector<tl_int32>{kObjActEnd, kObjActEnd}));
  EXPECT_EQ(links_.finished, (std::vector<tl_int32>{55}));
  // Switched on again by an event.
  EXPECT_TRUE(acts_->ResetFinishedObjAct(0, 0));
  EXPECT_EQ(Rec(0)->TriggerState, kObjActOb);
}

TEST_F(TimerTest, AReplayNeverChangesARecordStoppedByAnEvent) {
  ObjActSelector sel;
  sel.objHandle = Rec(0)->ObjHandle;
  ASSERT_TRUE(acts_->StopObjActByEvent(0, sel));
  EXPECT_EQ(Rec(0)->TriggerState, kObjActEnd);
  EXPECT_EQ(Rec(0)->stoppedByEvent, 1);
  ASSERT_TRUE(acts_->ReplayObjAct(0, 0));
  EXPECT_EQ(Rec(0)->TriggerState, kObjActEnd);
  EXPECT_EQ(Rec(0)->runningObjAnim, -1);
  // The object still jumps to the animation's end.
  EXPECT_EQ(objLinks_.played.back(), 3);
  EXPECT_FLOAT_EQ(AnimOf(objs_->GetObjIns(0, 0))->time, 2.0f - 1.0f / 60.0f);
  EXPECT_TRUE(links_.kicks.empty());
}

TEST_F(TimerTest, AnObjectThatDoesNotResolveStaysInRun) {
  Rec(0)->ObjHandle = -1;
  ASSERT_TRUE(acts_->ExecuteByIndexAs(0, 0, &player_));
  Frames(3);
  EXPECT_EQ(Rec(0)->TriggerState, kObjActRun);
}

// ---- the prompt ------------------------------------------------------------------------------

class PromptTest : public ObjActFixture {
 protected:
  void SetUp() override {
    ObjActFixture::SetUp();
    LoadRows({{1, ActRow().Set("actionButtonParamId", 111).Set("radius", 200).Set("positionDeg", 180).Set("facingDeg", 180)
                      .Set("objAnimId", 5).Set("failTextId", 333)},
              {2, ActRow().Set("actionButtonParamId", 222).Set("radius", 200).Set("positionDeg", 180).Set("facingDeg", 180)
                      .Set("cond1Type", 1).Set("cond1Id", 60).Set("failTextId", 444)}});
    ASSERT_TRUE(MakeWorld(Layout(ActLayout({reswrite::MsbObjectModel(1)}, {{0}, {0}},
                                           {{0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {0, 1, 0}}))));
    Player(0, {0, 0, 1, 1});
  }
  WorldBlockObjAct* Block() { return acts_->GetBlockPart(0); }
};

TEST_F(PromptTest, OnlyTheLowerOfTwoActionsInRangeIsOfferedAndExecuted) {
  Frames(1);
  EXPECT_EQ(Block()->hasCandidates, 1);
  EXPECT_EQ(Block()->promptTextId, 111);
  EXPECT_TRUE(links_.offered.empty());  // offered from the next frame on
  links_.confirm = true;
  Frames(1);
  EXPECT_EQ(links_.offered, (std::vector<tl_int32>{111}));
  EXPECT_EQ(States(0, 4), (std::vector<tl_int32>{kObjActRun, kObjActOb, kObjActOb, kObjActOb}));
}

TEST_F(PromptTest, AnOpenMenuWithdrawsThePromptAndIgnoresTheButton) {
  Frames(1);
  links_.confirm = true;
  links_.menus = 0x100;
  Frames(1);
  EXPECT_EQ(Block()->hasCandidates, 0);
  EXPECT_EQ(Block()->promptTextId, -1);
  EXPECT_EQ(States(0, 4), (std::vector<tl_int32>{kObjActOb, kObjActOb, kObjActOb, kObjActOb}));
  EXPECT_TRUE(links_.offered.empty());
  // Under the menu states 0x08, 0x40 and 0x80 the button is still asked, but no action is
  // in range while any menu is open.
  links_.menus = 0;
  Frames(1);
  links_.menus = 0x08;
  Frames(1);
  EXPECT_EQ(links_.offered, (std::vector<tl_int32>{111}));
  EXPECT_EQ(Rec(0)->TriggerState, kObjActOb);
  EXPECT_EQ(Block()->hasCandidates, 0);
}

TEST_F(PromptTest, APlayerInAnotherBlockSeesNoPrompt) {
  links_.blockOf[&player_] = 1;
  links_.confirm = true;
  Frames(2);
  EXPECT_EQ(Block()->hasCandidates, 0);
  EXPECT_EQ(Block()->promptTextId, -1);
  EXPECT_TRUE(links_.offered.empty());
  // Its records keep their timers too.
  acts_->RequestObjAct(0, 0);
  Frames(200);
  EXPECT_EQ(Rec(0)->requestPending, 1);
}

TEST_F(PromptTest, FailedSpecialConditionsAskForDialogSevenWithTheFailureText) {
  Rec(0)->Stop();
  Rec(1)->Stop();
  Frames(1);
  EXPECT_EQ(Block()->promptTextId, 222);
  links_.confirm = true;
  Frames(1);
  EXPECT_EQ(links_.dialogs, (std::vector<tl_int32>{444}));
  EXPECT_EQ(Rec(2)->TriggerState, kObjActOb);
  // Held goods pass condition 1 for the local player only.
  links_.goods.insert(60);
  EXPECT_TRUE(Rec(2)->TestSpecialConditions(&player_));
  FakeChr other(0x10000005);
  EXPECT_FALSE(Rec(2)->TestSpecialConditions(&other));
  Frames(1);
  EXPECT_EQ(Rec(2)->TriggerState, kObjActRun);
}

TEST_F(PromptTest, ConditionKindsAndThePassFlag) {
  ObjActInfo& r = *Rec(2);
  struct Case {
    tl_int32 type1, type2;
    bool goods, effectRow, effect, pass;
    bool expected;
  } cases[] = {
      {0, 0, false, false, false, false, true},  // no condition
      {1, 0, false, false, false, false, false},
      {1, 2, false, true, true, false, true},    // condition 2 decides
      {1, 2, false, false, true, false, false},  // no special-effect row
      {2, 0, false, true, true, false, true},
      {1, 0, false, false, false, true, true},   // the pass flag
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type1 * 10 + c.type2);
    std::uint8_t bytes[32] = {};
    bytes[8] = 0x10, bytes[9] = 0x27;  // pass flag 10000
    bytes[25] = static_cast<std::uint8_t>(c.type1);
    bytes[26] = static_cast<std::uint8_t>(c.type2);
    bytes[18] = 60, bytes[20] = 70;
    r.row = SoloRow(bytes, sizeof bytes);
    links_.goods.clear(), links_.effectRows.clear(), links_.effects.clear();
    if (c.goods) links_.goods.insert(60);
    if (c.effectRow) links_.effectRows = {60, 70};
    if (c.effect) links_.effects = {60, 70};
    links_.flags[10000] = c.pass;
    EXPECT_EQ(r.TestSpecialConditions(&player_), c.expected);
  }
  EXPECT_FALSE(r.TestSpecialConditions(nullptr));
}

TEST_F(PromptTest, AnObjectAlreadyPlayingTheAnimationRefusesTheExecution) {
  ASSERT_TRUE(acts_->ExecuteByIndexAs(0, 0, &player_));
  EXPECT_EQ(Rec(0)->TriggerState, kObjActRun);
  // Record 3 names the same object and animation: refused, answered true, state kept;
  // the character still plays its animation.
  const size_t anims = links_.eventAnims.size();
  EXPECT_TRUE(acts_->ExecuteByIndexAs(0, 3, &player_));
  EXPECT_EQ(Rec(3)->TriggerState, kObjActOb);
  EXPECT_EQ(Rec(3)->Kick, 1);
  EXPECT_EQ(links_.eventAnims.size(), anims + 1);
  EXPECT_FALSE(acts_->ExecuteByIndexAs(0, 9, &player_));
}

// ---- placement ---------------------------------------------------------------------------------

TEST_F(ObjActFixture, PlacementTurnsInPlaceOrMovesOntoThePolygon) {
  LoadRows({{1, ActRow().Set("placement", 1).Set("dmyPolyId", 50)}, {2, ActRow().Set("dmyPolyId", 51)}});
  objLinks_.SetPoly(50, {1, 1, 0, 1});
  objLinks_.SetPoly(51, {4, 0, 4, 1});
  ASSERT_TRUE(MakeWorld(Layout(ActLayout({reswrite::MsbObjectModel(1)}, {{0}, {0}}, {{0, 1}, {1, 2}}))));
  Player(0, {0, 0, 0, 1});
  ASSERT_TRUE(acts_->ExecuteByIndexAs(0, 0, &player_));
  ASSERT_EQ(links_.places.size(), 1u);
  EXPECT_NEAR(links_.places[0].angles.x, -kPi / 4, 1e-6);
  EXPECT_NEAR(links_.places[0].angles.y, -kPi / 2, 1e-6);
  EXPECT_EQ(links_.places[0].angles.z, 0.0f);
  EXPECT_EQ(links_.places[0].position.x, 0.0f);
  // Mode 0 on identity rows: the character stays where it is; its animation plays.
  ASSERT_TRUE(acts_->ExecuteByIndexAs(0, 1, &player_));
  EXPECT_EQ(links_.places.size(), 1u);
  EXPECT_EQ(links_.eventAnims.size(), 2u);
}

// ---- selectors, the AI list, navigation ---------------------------------------------------------

TEST_F(ObjActFixture, SelectorsNearestAndTheRequestList) {
  LoadRows({{100, ActRow()}, {1, ActRow()}});
  links_.navNodes = {9};
  ASSERT_TRUE(MakeWorld(Layout(ActLayout({reswrite::MsbObjectModel(1)}, {{0}, {0, {10, 0, 0}}},
                                         {{0, 100, 1}, {1, 1, 0}}))));
  ObjActSelector sel;
  sel.objHandle = Rec(0)->ObjHandle;
  sel.prmId = 100;
  sel.relIdx = 2;
  ASSERT_TRUE(acts_->FindBySelector(0, sel));
  EXPECT_EQ(sel.found, Rec(2));
  ObjActInfo* all[8];
  ObjActSelector every;
  every.objHandle = Rec(0)->ObjHandle;
  every.collectAll = true;
  every.list = all;
  every.listCapacity = 8;
  ASSERT_TRUE(acts_->FindBySelector(0, every));
  EXPECT_EQ(every.listCount, 4);
  EXPECT_EQ(every.found, Rec(3));
  ObjActSelector none;
  none.objHandle = 12345;
  EXPECT_FALSE(acts_->FindBySelector(0, none));
  EXPECT_FALSE(acts_->StopObjAct(0, none));
  // The selector forms of the operations: record 4 (parameter 1 on the second object).
  ObjActSelector lever;
  lever.objHandle = Rec(4)->ObjHandle;
  lever.prmId = 1;
  EXPECT_FALSE(acts_->ReserveObjAct(0, lever, 9));  // Ob: not reservable
  ASSERT_TRUE(acts_->StopObjAct(0, lever));
  EXPECT_EQ(Rec(4)->TriggerState, kObjActEnd);
  ASSERT_TRUE(acts_->ResetFinishedObjAct(0, 4));
  Player();
  ASSERT_TRUE(acts_->ExecuteAs(0, lever, &player_));
  EXPECT_EQ(Rec(4)->TriggerState, kObjActRun);
  EXPECT_FALSE(acts_->StopObjAct(0, lever));  // not while running
  objLinks_.StopAll();
  Frames(1);
  // Nearest in Ob within 3 m: the door's opening record 0 (lower index on a tie).
  EXPECT_EQ(acts_->FindNearest(0, {0, 0, 1, 1}), Rec(0));
  EXPECT_EQ(acts_->FindNearest(0, {5, 0, 0, 1}), nullptr);
  Rec(0)->Stop();
  EXPECT_EQ(acts_->FindNearest(0, {0, 0, 1, 1}), Rec(1));
  EXPECT_EQ(acts_->FindByNavNode(0, 9), Rec(0));
  EXPECT_EQ(acts_->FindByNavNode(0, 9, 3), Rec(3));
  EXPECT_EQ(acts_->FindByNavNode(0, 8), nullptr);
  // The AI's list: the records in Req or Chr.
  WorldObjActManImpl::Create(world_.get());
  WorldObjActManImpl* man = WorldObjActManImpl::GetInstance();
  man->LoadBlock(0);
  man->RequestObjAct(0, 4);
  man->RequestObjAct(0, 1);
  man->Update(kDt);
  ObjActCtrl ctrl;
  ctrl.Update(kDt, 0);
  EXPECT_EQ(ctrl.GetBlockSlot(), 0);
  ASSERT_EQ(ctrl.GetRequestCount(), 2);
  EXPECT_EQ(ctrl.GetRequest(0), 1);
  EXPECT_EQ(ctrl.GetRequest(1), 4);
  // Its page: the request list, and the reservation test for the world's first character.
  DbgMenuStaticLabelNode root(u"BlockAi");
  ctrl.BuildDebugPage(&root);
  ASSERT_NE(ctrl.GetDebugNode(), nullptr);
  EXPECT_EQ(ctrl.GetDebugNode()->GetChildCount(), 4u);
  DbgMenuString text;
  DbgMenuCbRecord ask;
  ask.kind = 2;
  ask.text = &text;
  ObjActCtrl::DebugLine(&ctrl, ask, ObjActCtrl::kDbgList);
  EXPECT_EQ(std::u16string(text.c_str()).substr(0, 25), u"Request List\n [Idx:1]Kick");
  Player();
  DbgMenuInput decide;
  decide.flags = DbgMenuInput::kDecide;
  DbgMenuCbRecord press;
  press.input = &decide;
  ObjActCtrl::DebugLine(&ctrl, press, ObjActCtrl::kDbgReserve);
  EXPECT_EQ(man->GetObjActInfo(0, 1)->TriggerState, kObjActChr);
  EXPECT_EQ(man->GetObjActInfo(0, 1)->reservingChr, player_.GetHandle());
  ctrl.Update(kDt, 30);
  ObjActCtrl::DebugLine(&ctrl, ask, ObjActCtrl::kDbgList);
  EXPECT_EQ(std::u16string(text.c_str()), u"No Request");
  ctrl.RemoveDebugPage();
  EXPECT_EQ(root.GetChildCount(), 0u);
  EXPECT_EQ(ctrl.GetRequestCount(), 0);
  WorldObjActManImpl::Destroy();
  EXPECT_EQ(WorldObjActManImpl::GetInstance(), nullptr);
}

// ---- debug pages -------------------------------------------------------------------------------

TEST_F(ObjActFixture, DebugPagesDriveTheBlockAndTheSyncTest) {
  LoadRows({{100, ActRow().Set("objAnimId", 10)}, {200, ActRow().Set("objAnimId", 30)}});
  ASSERT_TRUE(MakeWorld(Layout(ActLayout({reswrite::MsbObjectModel(1)}, {{0}}, {{0, 100, 1, 321}}))));
  DbgMenuStaticLabelNode root(u"root");
  acts_->BuildDebugPage(&root);
  ASSERT_NE(acts_->GetDebugNode(), nullptr);
  EXPECT_EQ(acts_->GetDebugNode()->GetChildCount(), 10u);
  ASSERT_TRUE(acts_->LoadBlock(0));
  WorldBlockObjAct* block = acts_->GetBlockPart(0);
  ASSERT_NE(block->debugNode, nullptr);
  // The block page hangs under its area's page, made for it.
  ASSERT_EQ(acts_->GetDebugNode()->GetChildCount(), 11u);
  DbgMenuItemNode* area = acts_->GetAreaPart(0)->debugNode;
  ASSERT_EQ(acts_->GetDebugNode()->GetChild(10), area);
  ASSERT_EQ(area->GetChildCount(), 1u);
  EXPECT_EQ(area->GetChild(0), block->debugNode);
  DbgMenuString text;
  area->GetText(text);
  EXPECT_EQ(std::u16string(text.c_str()), u"WorldAreaObjAct AreaNo:10");
  DbgMenuCbRecord ask;
  ask.kind = 2;
  ask.text = &text;
  WorldObjActManImpl::DebugBlockLine(block, ask, WorldObjActManImpl::kDbgPrompt);
  EXPECT_EQ(std::u16string(text.c_str()), u"Menu Msg ID:-1");
  block->debugNode->GetText(text);
  EXPECT_EQ(std::u16string(text.c_str()), u"WorldBlockObjAct[m10_00]");
  DbgMenuInput decide;
  decide.flags = DbgMenuInput::kDecide;
  DbgMenuCbRecord press;
  press.input = &decide;
  // Every record to Ob.
  WorldObjActManImpl::DebugBlockLine(block, press, WorldObjActManImpl::kDbgObserveAll);
  EXPECT_EQ(States(0, 4), (std::vector<tl_int32>(4, kObjActOb)));
  // The sync test: one execution of record 2 with flag value 1 in the focus block.
  Player();
  acts_->testRecord = 2;
  acts_->testFlag = 1;
  WorldObjActManImpl::DebugLine(acts_.get(), press, WorldObjActManImpl::kDbgTestNetSync);
  EXPECT_EQ(acts_->testNetSync, 1);
  Frames(1);
  EXPECT_EQ(acts_->testNetSync, 0);
  EXPECT_EQ(Rec(2)->TriggerState, kObjActRun);
  EXPECT_TRUE(links_.flags[321]);
  EXPECT_EQ(objLinks_.played.back(), 11);
  // A record's item: selected, the record draws; confirmed, the focus character moves onto
  // the stand point, and not when the stand point is the zero vector.
  const tl_int32 stand = Rec(1)->state->GetStandDmyPolyId();
  DbgMenuInput none;
  DbgMenuCbRecord select;
  select.input = &none;
  WorldObjActManImpl::DebugRecordLine(Rec(1), select, WorldObjActManImpl::kDbgRecTitle);
  EXPECT_EQ(Rec(1)->debugFlags & ObjActInfo::kDrawOn, ObjActInfo::kDrawOn);
  EXPECT_EQ(links_.warps, 0);
  objLinks_.SetPoly(stand, {0, 0, 0, 1});
  WorldObjActManImpl::DebugRecordLine(Rec(1), press, WorldObjActManImpl::kDbgRecTitle);
  EXPECT_EQ(links_.warps, 0);
  objLinks_.SetPoly(stand, {5, 1, 6, 1});
  WorldObjActManImpl::DebugRecordLine(Rec(1), press, WorldObjActManImpl::kDbgRecTitle);
  ASSERT_EQ(links_.warps, 1);
  EXPECT_EQ(links_.positions[&player_].x, 5.0f);
  EXPECT_EQ(links_.positions[&player_].z, 6.0f);
  Frames(1);
  EXPECT_EQ(Rec(1)->debugFlags & ObjActInfo::kDrawOn, 0);
  // The network test fields: shown and edited.
  DbgMenuInput up;
  up.flags = DbgMenuInput::kIncrease;
  DbgMenuCbRecord step;
  step.input = &up;
  WorldObjActManImpl::DebugBlockLine(block, step, WorldObjActManImpl::kDbgNetReceived);
  WorldObjActManImpl::DebugBlockLine(block, ask, WorldObjActManImpl::kDbgNetReceived);
  EXPECT_EQ(std::u16string(text.c_str()), u"Receive Trigger State : 1");
  WorldObjActManImpl::DebugBlockLine(block, press, WorldObjActManImpl::kDbgNetOperate);
  WorldObjActManImpl::DebugBlockLine(block, ask, WorldObjActManImpl::kDbgNetOperate);
  EXPECT_EQ(std::u16string(text.c_str()), u"オペレートテストする|Test Net Operate : ON");
  // The timer list's text.
  acts_->SetTimer(0, 0, 1);
  WorldObjActManImpl::DebugLine(acts_.get(), ask, WorldObjActManImpl::kDbgTimers);
  EXPECT_EQ(std::u16string(text.c_str()), u"タイマー一覧|Timer list\nWldID:0 MyListIdx:0 HostState:1 KickRemainTime:10.0");
  // A door record's page: its lines up to the recorded value; the event flag line shows the
  // value a toggle writes and toggles on decide; a parameter change reaches the whole door.
  // The block page: four drawing switches, thirteen lines, one page per record; a record
  // page starts with its own four drawing switches.
  ASSERT_EQ(block->debugNode->GetChildCount(), 4u + 13u + 4u);
  EXPECT_EQ(static_cast<DbgMenuItemNode*>(block->debugNode->GetChild(17))->GetChildCount(), 4u + 10u);
  WorldObjActManImpl::DebugBlockLine(block, ask, WorldObjActManImpl::kDbgDrawAll + 2);
  EXPECT_EQ(std::u16string(text.c_str()), u"ObjAct情報 全描画|All Draw Obj Info : OFF");
  WorldObjActManImpl::DebugBlockLine(block, press, WorldObjActManImpl::kDbgDrawAll + 2);
  EXPECT_EQ(block->debugDrawAll, ObjActInfo::kDrawInfo);
  WorldObjActManImpl::DebugRecordLine(Rec(1), press, WorldObjActManImpl::kDbgRecDraw + 3);
  EXPECT_EQ(Rec(1)->debugFlags & ObjActInfo::kDrawActionPoint, ObjActInfo::kDrawActionPoint);
  WorldObjActManImpl::DebugRecordLine(Rec(1), ask, WorldObjActManImpl::kDbgRecDraw + 3);
  EXPECT_EQ(std::u16string(text.c_str()), u"アクションポイントの描画:ON");
  WorldObjActManImpl::DebugRecordLine(Rec(0), ask, WorldObjActManImpl::kDbgRecFlag);
  EXPECT_EQ(std::u16string(text.c_str()), u"EventFlg:321=>0");
  WorldObjActManImpl::DebugRecordLine(Rec(0), press, WorldObjActManImpl::kDbgRecFlag);
  EXPECT_FALSE(links_.flags[321]);
  WorldObjActManImpl::debugParamId = 555;  // no such row: nothing changes
  WorldObjActManImpl::DebugRecordLine(Rec(0), press, WorldObjActManImpl::kDbgRecChangeParam);
  EXPECT_EQ(Rec(3)->PrmId, 100);
  WorldObjActManImpl::debugParamId = 200;
  WorldObjActManImpl::DebugRecordLine(Rec(0), press, WorldObjActManImpl::kDbgRecChangeParam);
  EXPECT_EQ(Rec(0)->PrmId, 200);
  EXPECT_EQ(Rec(3)->PrmId, 200);
  EXPECT_EQ(Rec(3)->RowU8(ObjActInfo::kRowObjAnim), 30);
  WorldObjActManImpl::DebugRecordLine(Rec(1), press, WorldObjActManImpl::kDbgRecReq);
  EXPECT_EQ(Rec(1)->requestPending, 1);
  WorldObjActManImpl::DebugRecordLine(Rec(1), press, WorldObjActManImpl::kDbgRecRun);
  EXPECT_EQ(Rec(1)->TriggerState, kObjActRun);
  EXPECT_TRUE(acts_->UnloadBlock(0));
  EXPECT_EQ(block->debugNode, nullptr);
  EXPECT_EQ(acts_->GetAreaPart(0)->debugNode, nullptr);
  EXPECT_EQ(acts_->GetDebugNode()->GetChildCount(), 10u);
  acts_->RemoveDebugPage();
  EXPECT_EQ(root.GetChildCount(), 0u);
}

// The records' debug drawing, replayed from the world's debug drawer: lines from the focus
// character in the trigger state's colour (the block's switch), the long text at the
// object and the action point (a record's own switches), a line to the reserving
// character; nothing without a drawer.
class DebugDrawSink : public EzDrawReplaySink {
 public:
  void Line(const Vec4& a, const Vec4&, const EzDrawState& s) override {
    (void)a;
    lines.push_back({s.primaryColor[0], s.primaryColor[1], s.primaryColor[2]});
  }
  void Shape(EzDrawShapeKind kind, const Mtx34&, const EzDrawState&) override { shapes.push_back(kind); }
  void Text(const Vec4& p, const tl_float32 (&)[2], const tl_wchar* t, const EzDrawState& s) override {
    texts.push_back(t);
    modes.push_back(s.textMode);
    (void)p;
  }
  std::vector<std::vector<tl_float32>> lines;
  std::vector<EzDrawShapeKind> shapes;
  std::vector<std::u16string> texts;
  std::vector<tl_uint32> modes;
};

TEST_F(TimerTest, DebugDrawingFollowsTheBlockAndRecordSwitches) {
  WorldBlockObjAct* block = acts_->GetBlockPart(0);
  ASSERT_NE(block, nullptr);
  block->debugDrawAll = ObjActInfo::kDrawLineToObj;
  Frames(1);  // no drawer: nothing, no failure
  EzDraw ez(nullptr, 0, 16384);
  SetWorldDebugEzDraw(&ez);
  acts_->RequestObjAct(0, 0);
  Frames(1);
  ASSERT_TRUE(acts_->ReserveObjAct(0, 0, player_.GetHandle()));
  Rec(0)->debugFlags = ObjActInfo::kDrawInfo | ObjActInfo::kDrawActionPoint | ObjActInfo::kDrawLineToChr;
  ez.FlipBuffers();
  Frames(1);
  SetWorldDebugEzDraw(nullptr);
  DebugDrawSink sink;
  ez.GetCommandBuffer()->Replay(&sink);
  // Record 0 reserved (orange, from the player), its line to the reserving character
  // (magenta), then record 1 watching (green).
  ASSERT_EQ(sink.lines.size(), 3u);
  EXPECT_EQ(sink.lines[0], (std::vector<tl_float32>{1.0f, 0.5f, 0.0f}));
  EXPECT_EQ(sink.lines[1], (std::vector<tl_float32>{1.0f, 0.0f, 1.0f}));
  EXPECT_EQ(sink.lines[2], (std::vector<tl_float32>{0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(sink.shapes, (std::vector<EzDrawShapeKind>{kEzDrawSphere}));
  ASSERT_EQ(sink.texts.size(), 1u);
  EXPECT_EQ(sink.texts[0].substr(0, 30), u" [Idx:0]KickID[801]\nEraseTime[");
  EXPECT_EQ(sink.modes[0], 2u);  // at a world position
}

// With the manager's page up, the sync test's character is marked by a sphere above it;
// without a test index, nothing.
TEST_F(TimerTest, TheSyncTestCharacterIsMarked) {
  DbgMenuStaticLabelNode root(u"root");
  acts_->BuildDebugPage(&root);
  EzDraw ez(nullptr, 0, 16384);
  SetWorldDebugEzDraw(&ez);
  for (tl_int32 index : {-1, 0}) {
    acts_->testChr = index;
    ez.FlipBuffers();
    Frames(1);
    DebugDrawSink sink;
    ez.GetCommandBuffer()->Replay(&sink);
    EXPECT_EQ(sink.shapes.size(), index < 0 ? 0u : 1u) << index;
  }
  SetWorldDebugEzDraw(nullptr);
  acts_->RemoveDebugPage();
}

// ---- session -----------------------------------------------------------------------------------

// Two worlds over one layout (a door, then a one-shot action), a host and a client.
class SessionTest : public ObjActFixture {
 protected:
  struct Peer {
    std::unique_ptr<WorldInfoOwner> world;
    std::unique_ptr<WorldObjManImp> objs;
    std::unique_ptr<WorldObjActManImpl> acts;
    ActLinks links;
  };
  void SetUp() override {
    ObjActFixture::SetUp();
    LoadRows({{100, ActRow().Set("objAnimId", 10)}, {1, ActRow().Set("objAnimId", 20)}});
    layout_ = Layout(ActLayout({reswrite::MsbObjectModel(1)}, {{0}, {0}}, {{0, 100, 1, 555}, {1, 1, 0}}));
    for (int p = 0; p < 2; ++p) {
      Peer& peer = peers_[p];
      peer.links.net = &net_;
      peer.links.self = p;
      peer.links.sessionState = p == 0 ? ActLinks::kSessionHost : ActLinks::kSessionClient;
      peer.links.netIds[&player_] = 0x0801;
      peer.links.chrs.push_back(&player_);
      peer.world = std::make_unique<WorldInfoOwner>();
      const tl_uint32 ids[] = {MapId(10, 0), MapId(10, 1)};
      ASSERT_TRUE(peer.world->BuildFromMapIdSet(ids, 2));
      peer.world->GetBlockInfo(0)->SetActiveFiles(layout_, nullptr, nullptr, nullptr, nullptr);
      peer.world->GetBlockInfo(0)->SetLocked(true);
      peer.objs = std::make_unique<WorldObjManImp>(peer.world.get());
      Use(p);
      peer.objs->CreateBlockObjects(0, nullptr);
      peer.objs->GetBlock(0)->BackReadMask() = {{1, 0, 0, 0}};
      for (int i = 0; i < 8; ++i) {
        peer.objs->ApplyDrawGroups();
        peer.objs->Update(kDt, false);
      }
      peer.acts = std::make_unique<WorldObjActManImpl>(peer.world.get());
      ASSERT_TRUE(peer.acts->LoadBlock(0));
    }
  }
  void TearDown() override {
    for (int p = 0; p < 2; ++p) {
      Use(p);
      peers_[p].acts.reset();
      peers_[p].objs.reset();
      peers_[p].world.reset();
    }
    ObjActFixture::TearDown();
  }
  void Use(int p) {
    WorldObjManImp::SetInstance(peers_[p].objs.get());
    SetObjActLinks(&peers_[p].links);
  }
  // Frames of both peers (no focus character: only the network step runs).
  void Both(tl_int32 n) {
    for (tl_int32 i = 0; i < n; ++i) {
      for (int p = 0; p < 2; ++p) {
        Use(p);
        peers_[p].acts->Update(kDt);
      }
    }
  }
  ObjActInfo* At(int p, tl_int32 i) { return peers_[p].acts->GetObjActInfo(0, i); }
  std::vector<tl_int32> Kinds(int from) {
    std::vector<tl_int32> k;
    for (const auto& s : net_.sent) {
      if (s.from == from) k.push_back(s.kind);
    }
    return k;
  }

  LoopbackNet net_;
  Peer peers_[2];
  const MsbView* layout_ = nullptr;
};

TEST_F(SessionTest, PacketsAreLittleEndianFieldByField) {
  Use(0);
  ASSERT_TRUE(peers_[0].acts->ExecuteByIndexAs(0, 4, &player_));
  // The host sends its host state and the execution.
  ASSERT_EQ(net_.sent.size(), 2u);
  EXPECT_EQ(net_.sent[0].kind, 45);
  EXPECT_EQ(net_.sent[0].bytes, (std::vector<tl_uint8>{0, 0, 4, 0}));
  EXPECT_EQ(net_.sent[1].kind, 43);
  EXPECT_EQ(net_.sent[1].bytes, (std::vector<tl_uint8>{0x01, 0x08, 0, 0, 0, 0, 4, 0}));
  ObjActSelector sel;
  sel.objHandle = At(0, 4)->ObjHandle;
  sel.prmId = 1;
  At(0, 4)->TriggerState = kObjActOb;
  ASSERT_TRUE(peers_[0].acts->StopObjActByEvent(0, sel));
  EXPECT_EQ(net_.sent.back().kind, 44);
  EXPECT_EQ(net_.sent.back().bytes, (std::vector<tl_uint8>{0, 0, 4, 0, 4, 0}));
  // Seeds of the receivers' harness, when asked for: the packets as the senders wrote them.
  if (const char* dir = std::getenv("GW_OBJACT_SEED_DIR")) {
    for (size_t i = 0; i < net_.sent.size(); ++i) {
      std::ofstream out(std::string(dir) + "/seed-" + std::to_string(net_.sent[i].kind), std::ios::binary);
      const std::vector<tl_uint8>& b = net_.sent[i].bytes;
      out.put(static_cast<char>(net_.sent[i].kind == 45 ? 2 : 1));  // the role: client for 45
      out.put(static_cast<char>(net_.sent[i].kind - 43));
      out.put(static_cast<char>(b.size()));
      out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
  }
}

TEST_F(SessionTest, AReceivedExecutionRunsOnTheOtherPeerWithoutSendingOrKicking) {
  Use(1);
  ASSERT_TRUE(peers_[1].acts->ExecuteByIndexAs(0, 0, &player_));
  EXPECT_TRUE(peers_[1].links.flags[555]);
  EXPECT_EQ(Kinds(1), (std::vector<tl_int32>{43}));
  Both(1);
  EXPECT_EQ(At(0, 0)->TriggerState, kObjActRun);
  EXPECT_EQ(At(0, 0)->Kick, 0);
  EXPECT_EQ(At(0, 0)->SendNet, 0);
  EXPECT_EQ(At(0, 0)->Change, 1);
  EXPECT_TRUE(peers_[0].links.flags[555]);
  // The host answered with its host state only (no execution of its own).
  EXPECT_EQ(Kinds(0), (std::vector<tl_int32>{45}));
  EXPECT_TRUE(peers_[0].links.kicks.empty());
}

TEST_F(SessionTest, AClientTakesTheHostsDoorValueTenSecondsAfterTheLastReport) {
  // The host opened the door; the client missed the execution but got the host state.
  Use(0);
  ASSERT_TRUE(peers_[0].acts->ExecuteByIndexAs(0, 1, &player_));
  net_.queues[{1, 43}].clear();
  Both(1);
  // The report names the door's group head: one timer for its four records.
  ASSERT_NE(peers_[1].acts->GetTimers(), nullptr);
  EXPECT_EQ(peers_[1].acts->GetTimers()->record, 0);
  EXPECT_EQ(peers_[1].acts->GetTimers()->next, nullptr);
  Use(0);
  peers_[0].acts->SendHostPacket(0, 1, 3);
  Both(1);
  EXPECT_EQ(peers_[1].acts->GetTimers()->next, nullptr);
  EXPECT_EQ(peers_[0].acts->GetTimers(), nullptr);  // hosts keep no timers
  Both(297);  // 9.9 s after the last report
  EXPECT_FALSE(peers_[1].links.flags[555]);
  Both(4);
  EXPECT_TRUE(peers_[1].links.flags[555]);
  EXPECT_EQ(peers_[1].acts->GetTimers(), nullptr);
  // The door jumped into its opened pose: the opening animation at its end.
  EXPECT_EQ(At(1, 0)->TriggerState, kObjActRun);
  const FakeAnim* door = AnimOf(peers_[1].objs->GetObjIns(0, 0));
  EXPECT_FLOAT_EQ(door->time, 2.0f - 1.0f / 60.0f);
  EXPECT_EQ(door->id, 10);
}

TEST_F(SessionTest, WithAnIntervalPacketsAreTakenEveryIntervalAllAtOnce) {
  peers_[1].acts->syncInterval = 2.0f;
  Use(0);
  for (int i = 0; i < 3; ++i) peers_[0].acts->SendStatePacket(0, 4, kObjActEnd);
  Both(1);
  EXPECT_EQ(net_.Waiting(1, 44), 0);
  EXPECT_EQ(At(1, 4)->TriggerState, kObjActEnd);
  Use(0);
  peers_[0].acts->SendStatePacket(0, 4, kObjActOb);
  peers_[0].acts->SendStatePacket(0, 5, kObjActOb);
  Both(58);
  EXPECT_EQ(net_.Waiting(1, 44), 2);
  EXPECT_EQ(At(1, 4)->TriggerState, kObjActEnd);
  Both(3);
  EXPECT_EQ(net_.Waiting(1, 44), 0);
  EXPECT_EQ(At(1, 4)->TriggerState, kObjActOb);
}

TEST_F(SessionTest, BadPacketsChangeNothing) {
  const std::vector<std::pair<tl_int32, std::vector<tl_uint8>>> bad = {
      {44, {0, 0, 4, 0, 3, 0}},                // state 3 (Run)
      {44, {0, 0, 4, 0, 4}},                   // short
      {44, {1, 0, 4, 0, 4, 0}},                // block 1 is not loaded
      {44, {40, 0, 4, 0, 4, 0}},               // no block 40
      {44, {0, 0, 5, 0, 4, 0}},                // no record 5
      {44, {0, 0, 0xFF, 0xFF, 4, 0}},          // record -1
      {43, {1, 8, 0, 0, 0, 1, 4, 0, 0}},       // long
      {43, {1, 8, 0, 0, 0, 1, 9, 0}},          // no record 9
      {45, {0, 1, 0, 0}},                      // host state from a client
  };
  for (const auto& [kind, bytes] : bad) net_.queues[{0, kind}].push_back(bytes);
  Use(0);
  Both(1);
  for (tl_int32 i = 0; i < 5; ++i) EXPECT_EQ(At(0, i)->TriggerState, i < 2 || i == 4 ? kObjActOb : kObjActEnd) << i;
  EXPECT_TRUE(peers_[0].links.flags.empty());
  EXPECT_EQ(peers_[0].acts->GetTimers(), nullptr);
  EXPECT_TRUE(objLinks_.played.empty());
  // Direct forms: null and empty input.
  peers_[0].acts->HandleExecPacket(nullptr, 8);
  peers_[0].acts->HandleStatePacket(nullptr, 6);
  peers_[0].acts->HandleHostPacket(nullptr, 4);
}

}  // namespace
}  // namespace objacttest
