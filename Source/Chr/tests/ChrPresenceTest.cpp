// A character's presence in the world (the state machine, entering and leaving, the
// update priority), its placement and scripted motion, and what it takes from its floor
// and shows through its model.
#include <gtest/gtest.h>

#include <cmath>

#include "Source/Chr/ChrRes.h"
#include "Source/Chr/tests/BlockChrTestSupport.h"
#include "Source/Chr/tests/ChrActionTestSupport.h"

namespace chrtest {

// Builds enemies on block 0's entry table, with the sync id left at -1 unless a test needs one.
// The pointers in made_ are only noted here; the fixture has no deletion of its own.
class ChrPresenceTest : public BlockChrTest {
 protected:
  TestEnemy* Make(tl_int32 index = 0, tl_int32 syncId = -1) {
    // The table is allocated once, by the first call, with four entries. Later calls share it, so
    // index must stay within 0 to 3, and two characters in one test need different indexes.
    if (!man->blocks[0].chrs.entries) {
      EXPECT_TRUE(man->blocks[0].chrs.Allocate(4));
    }
    made_.push_back(new (16, TLGetDefaultHeap())
                        TestEnemy(&man->blocks[0].chrs.entries[index], MakeChrHandle(0, index), nullptr, -1, syncId));
    return made_.back();
  }
  std::vector<TestEnemy*> made_;
};

// ---- presence

TEST_F(ChrPresenceTest, ATargetOtherThanActiveNeverLeavesNone) {
  TestEnemy* chr = Make();
  chr->ready = true;
  WorldChrEntry& e = *chr->entry;
  // Each target gets three updates, so a change that came one update late would show too. The
  // entry must stay at none and the resource record must not be asked for.
  const tl_int32 targets[] = {0, 1, 3};
  for (tl_int32 t : targets) {
    e.target = t;
    for (int i = 0; i < 3; ++i) chr->UpdateWorldPresence(1.0f / 30);
    EXPECT_EQ(e.state, WorldChrEntry::kStateNone) << t;
    EXPECT_FALSE(chr->res->wanted);
  }
  e.target = 2;
  // The machine moves one state per update: this one goes from none to activate and asks for the
  // resources, and the next reaches active because ready was set at the start.
  chr->UpdateWorldPresence(1.0f / 30);
  EXPECT_EQ(e.state, WorldChrEntry::kStateActivate);
  EXPECT_TRUE(chr->res->wanted);
  chr->UpdateWorldPresence(1.0f / 30);
  EXPECT_EQ(e.state, WorldChrEntry::kStateActive);
  EXPECT_EQ(chr->stateFlags5 & 0x02, 0x02);
}

TEST_F(ChrPresenceTest, DataThatNeverLoadsKeepsTheCharacterOut) {
  // A real resource record: no enemy-data manager answers, so its data never arrives.
  if (!man->blocks[0].chrs.entries) {
    ASSERT_TRUE(man->blocks[0].chrs.Allocate(4));
  }
  // A plain EnemyIns is built here instead of calling Make, because the ready switch of TestEnemy
  // would answer for the missing data. It takes entry 3 of the table.
  EnemyIns* chr = new (16, TLGetDefaultHeap())
      EnemyIns(&man->blocks[0].chrs.entries[3], nullptr, MakeChrHandle(0, 3), u"c2300", -1, nullptr, -1, -1);
  chr->entry->target = 2;
  // Thirty updates make one second of game time, and the character is still waiting in activate at
  // the end of it.
  for (int i = 0; i < 30; ++i) chr->UpdateWorldPresence(1.0f / 30);
  EXPECT_EQ(chr->entry->state, WorldChrEntry::kStateActivate);
  EXPECT_EQ(chr->res->GetState(), ChrRes::kLoading);
  EXPECT_EQ(chr->stateFlags5 & 0x02, 0x02);  // the constructor's value; EnterWorld never ran
  // EnterWorld is what sets the listener, as LeavingTwiceIsHarmless shows, so null here proves
  // that it never ran.
  EXPECT_EQ(chr->proxyListener, nullptr);
}

TEST_F(ChrPresenceTest, ASynchronisedCharacterStaysActiveAndOthersLeave) {
  TestEnemy* synced = Make(0, 9);
  TestEnemy* plain = Make(1, 10);
  // Only id 9 is listed as synchronised. Both characters are active with target 0, so the id alone
  // decides who stays.
  links.netSync = {9};
  for (TestEnemy* chr : {synced, plain}) {
    chr->entry->state = WorldChrEntry::kStateActive;
    chr->entry->target = 0;
  }
  synced->UpdateWorldPresence(0.0f);
  // Leaving also takes one update per state, active to deactivate to none, and the zero time step
  // shows that it does not wait for time to pass.
  plain->UpdateWorldPresence(0.0f);
  EXPECT_EQ(synced->entry->state, WorldChrEntry::kStateActive);
  EXPECT_EQ(plain->entry->state, WorldChrEntry::kStateDeactivate);
  plain->UpdateWorldPresence(0.0f);
  EXPECT_EQ(plain->entry->state, WorldChrEntry::kStateNone);
  // The hold-out bits make even a synchronised one leave.
  synced->debugFlags3 |= 0x10;
  // The target is still 0 from the loop above and the id is still listed, so the debug bit alone
  // turns the result from active to deactivate.
  synced->UpdateWorldPresence(0.0f);
  EXPECT_EQ(synced->entry->state, WorldChrEntry::kStateDeactivate);
}

TEST_F(ChrPresenceTest, AFloorThatIsNotReadyHoldsActivate) {
  TestEnemy* chr = Make();
  chr->ready = true;
  int hit = 0;
  ChrFloorPart part;
  part.state = 5;
  // The map holds its own copy of the part, which is why the state is later raised to 6 through
  // the map and not through the local variable.
  links.floorParts[&hit] = part;
  chr->floorHit = &hit;
  chr->entry->target = 2;
  // The first update reaches activate and the other three must stay there: the character is ready,
  // but its floor is in state 5. State 6 lets the next update through.
  for (int i = 0; i < 4; ++i) chr->UpdateWorldPresence(1.0f / 30);
  EXPECT_EQ(chr->entry->state, WorldChrEntry::kStateActivate);
  links.floorParts[&hit].state = 6;
  chr->UpdateWorldPresence(1.0f / 30);
  EXPECT_EQ(chr->entry->state, WorldChrEntry::kStateActive);
}

TEST_F(ChrPresenceTest, LeavingTwiceIsHarmless) {
  TestEnemy* chr = Make();
  chr->EnterWorld();
  ASSERT_NE(chr->proxyListener, nullptr);
  // Handle 44 must turn up exactly once in releasedAttacks, so the first leave has to clear the
  // slot or the second would release it again.
  chr->attackSlots[2].handle = 44;
  chr->AppendTouchedHit(&links);
  chr->AppendTouchedHit(&links);
  // The block passes to the character: the test never frees it, and LeaveWorld must null the
  // pointer so that a second call finds nothing to give back.
  chr->pendingThrowHit = TLAllocate(32, 4, TLGetDefaultHeap());
  chr->LeaveWorld();
  chr->LeaveWorld();
  EXPECT_EQ(chr->proxyListener, nullptr);
  EXPECT_EQ(chr->pendingThrowHit, nullptr);
  EXPECT_EQ(chr->touchedHitsHead, nullptr);
  EXPECT_EQ(chr->touchedHitsTail, nullptr);
  EXPECT_EQ(links.releasedAttacks, (std::vector<tl_int32>{44}));
}

// Entering the world plays the recorded event animation again, looped as recorded, on
// both of its slots.
TEST_F(ChrPresenceTest, EnteringReplaysTheRecordedEventAnimation) {
  FakeActionLinks act;
  SetChrActionLinks(&act);
  TestEnemy* chr = Make();
  // The first entry has no recorded animation and plays nothing, so the two plays counted later
  // come from the values written into the backup by hand.
  chr->EnterWorld();
  EXPECT_TRUE(act.played.empty());
  chr->LeaveWorld();
  ASSERT_NE(chr->backup, nullptr);
  chr->backup->eventAnimId = 7000;
  chr->backup->eventAnimLoop = 1;
  chr->EnterWorld();
  ASSERT_EQ(act.played.size(), 2u);
  for (const auto& p : act.played) {
    EXPECT_EQ(p.id, 7000);
    EXPECT_EQ(p.loop, 1);
  }
  EXPECT_EQ(act.played[0].slot, 24);
  EXPECT_EQ(act.played[1].slot, 10);
  // The character leaves while act is still installed, and the link is cleared before act, a
  // local, goes out of scope.
  chr->LeaveWorld();
  SetChrActionLinks(nullptr);
}

TEST_F(ChrPresenceTest, UpdatePriorityByLevelDistanceAndBonus) {
  TestEnemy* chr = Make();
  chr->entry->state = WorldChrEntry::kStateActive;
  struct Case {
    tl_float32 x;
    tl_int32 bonus;
    tl_int32 chrType;
    tl_int32 priority;
  };
  // With type 5, distance 0 gives 1791, which is 1536 plus 255. The 255 has faded to nothing at 64
  // and does not go below that at 200. Type 4 has a base of 256, so 256 plus 255 gives 511. The
  // bonus is added and the sum clamped: 1791 - 5000 gives 0, and 1791 + 40000 gives 0x7fff.
  const Case cases[] = {{0, 0, 5, 1791},  {64, 0, 5, 1536},        {200, 0, 5, 1536}, {0, 0, 4, 511},
                        {0, -5000, 5, 0}, {0, 40000, 5, 0x7fff}};
  for (const Case& c : cases) {
    links.physics[chr].position[0] = c.x;
    chr->updateAuthorityBonus = c.bonus;
    chr->chrType = c.chrType;
    EXPECT_EQ(chr->ComputeUpdatePriority(), c.priority) << c.x << " " << c.bonus;
  }
  // The bonus of 40000 from the last row is still set, so skip level -2 must override even a
  // priority that would sit at the upper clamp.
  chr->skipLevel = -2;
  EXPECT_EQ(chr->ComputeUpdatePriority(), 0);
}

// ---- placement and motion

TEST_F(ChrPresenceTest, AWarpLeavesNothingToInterpolate) {
  TestEnemy* chr = Make();
  // Starting away from the target makes a stale previous position visible: had the warp moved only
  // the current one, prevPosition would not equal p.
  links.physics[chr].position[0] = 5.0f;
  const tl_float32 p[4] = {1, 2, 3, 1};
  chr->WarpToPosition(p);
  const ChrPhysicsState& s = links.physics[chr];
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.position[i], p[i]);
    EXPECT_EQ(s.prevPosition[i], p[i]);
  }
  EXPECT_EQ(s.warpFlags[0] + s.warpFlags[1] + s.warpFlags[2], 3);
}

TEST_F(ChrPresenceTest, TheFrontOfAnUnrotatedCharacterIsNegativeZ) {
  TestEnemy* chr = Make();
  tl_float32 f[4];
  chr->GetFrontDirection(f);
  EXPECT_EQ(f[2], -1.0f);
  EXPECT_EQ(f[3], 0.0f);
  // An equality check cannot tell -0 from +0, so signbit is used to pin down the sign of the x and
  // y components.
  EXPECT_TRUE(std::signbit(f[0]));
  EXPECT_TRUE(std::signbit(f[1]));
}

TEST_F(ChrPresenceTest, AMoveToAPointCoversItsShareOfTheGap) {
  TestEnemy* chr = Make();
  ChrEventCommand& cmd = *chr->eventCommand;
  struct Case {
    tl_float32 remaining;
    tl_float32 dt;
    tl_float32 covered;  // of the gap of 10, through the velocity over dt
  };
  // The share covered is one minus remaining over total. With 2 of 2 seconds left it is 0; with
  // 0.5 left it is 0.75, so 7.5 of the gap of 10, or a velocity of 225 over a thirtieth of a
  // second. The zero time step must not divide by dt.
  const Case cases[] = {{2.0f, 1.0f / 30, 0.0f}, {0.5f, 1.0f / 30, 7.5f}, {0.5f, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    // A fresh state for each row keeps the velocity and angles of the row before out of the
    // result.
    links.physics[chr] = ChrPhysicsState();
    links.physics[chr].angles[2] = 0.5f;
    cmd.mode = 2;
    cmd.totalTime = 2.0f;
    cmd.remainingTime = c.remaining;
    cmd.targetPosition[0] = 10.0f;
    chr->UpdateEventCommandMotion(c.dt);
    const ChrPhysicsState& s = links.physics[chr];
    EXPECT_NEAR(s.velocity[0] * c.dt, c.covered, 1e-4f) << c.remaining << " " << c.dt;
    EXPECT_TRUE(std::isfinite(s.velocity[0]));
    EXPECT_EQ(s.angles[2], 0.0f);  // a move-to-point step zeroes the last two angles
    EXPECT_FLOAT_EQ(cmd.remainingTime, c.remaining - c.dt);
  }
}

TEST_F(ChrPresenceTest, TimedMotionWithNoDurationStillMovesOneFrame) {
  TestEnemy* chr = Make();
  ChrEventCommand& cmd = *chr->eventCommand;
  cmd.motionActive = 1;
  cmd.motionVelocity[2] = 3.0f;
  cmd.motionAngular[1] = 1.5f;
  // The linear velocity arrives unscaled as 3, while the angular one is applied over the step: 1.5
  // times 0.5 turns the angle by 0.75. The same update then ends the motion.
  chr->UpdateEventCommandMotion(0.5f);
  EXPECT_EQ(cmd.motionActive, 0);
  EXPECT_FLOAT_EQ(links.physics[chr].velocity[2], 3.0f);
  EXPECT_FLOAT_EQ(links.physics[chr].angles[1], 0.75f);
}

// ---- floor and look

TEST_F(ChrPresenceTest, ArmourCodesByTypeAttributeAndState134) {
  TestEnemy* chr = Make();
  chr->charaInitId = 3;
  // The attribute is stored under the charaInitId set above and stays the same for all rows, so
  // they differ only in type and state.
  links.attributes[{0, 3}] = 2;
  struct Case {
    tl_int32 chrType;
    bool state134;
    tl_uint16 se, sfx;
  };
  // Only type 3 without the state keeps the codes passed in. These are 7 and 9, two different
  // values, so that swapped fields would show; the other rows put one code in both.
  const Case cases[] = {{1, false, 80, 80}, {5, false, 83, 83}, {3, true, 51, 51}, {3, false, 7, 9}, {2, false, 81, 81}};
  for (const Case& c : cases) {
    chr->chrType = c.chrType;
    chr->stateFlags4 = c.state134 ? 0x20 : 0;
    chr->SetArmorMaterials(7, 9);
    EXPECT_EQ(chr->armorSe, c.se) << c.chrType;
    EXPECT_EQ(chr->armorSfx, c.sfx) << c.chrType;
  }
}

TEST_F(ChrPresenceTest, AFloorOfAnotherBlockSendsANonPlayerHome) {
  TestEnemy* chr = Make();
  chr->blockIndex = 0;
  const tl_float32 home[4] = {1, 2, 3, 1};
  const tl_float32 none[4] = {0, 0, 0, 0};
  chr->SetInitialPlacement(home, none);
  int own = 0, other = 0;
  ChrFloorPart ownPart, otherPart;
  ownPart.blockIndex = 0;
  ownPart.drawGroup.words[0] = 0x11;
  otherPart.blockIndex = 1;
  otherPart.drawGroup.words[0] = 0x22;
  links.floorParts[&own] = ownPart;
  links.floorParts[&other] = otherPart;
  chr->floorHitLast = &own;

  for (bool grounded : {false, true}) {
    links.grounded = grounded;
    links.physics[chr].position[1] = 50.0f;
    // The pass before left the own floor bound. Clearing it makes the check on floorHit prove that
    // this pass bound it again.
    chr->floorHit = nullptr;
    chr->SetAttachedObject(&other);
    // Home is at height 2. A character standing on something lands exactly there, one in the air
    // half a metre higher at 2.5, and the starting height of 50 makes a missing warp obvious.
    EXPECT_FLOAT_EQ(links.physics[chr].position[1], grounded ? 2.0f : 2.5f);
    EXPECT_EQ(chr->floorHit, &own);  // bound to the last valid floor instead
    EXPECT_EQ(chr->drawGroup.words[0], 0x11u);
    EXPECT_EQ(chr->primaryId, 1);  // the part's block, taken after the warp back
  }
  // The same part again changes nothing.
  chr->drawGroup.words[0] = 0;
  // The draw group was zeroed by hand and stays zero, so attaching the part that is already bound
  // copies nothing from it again.
  chr->SetAttachedObject(&own);
  EXPECT_EQ(chr->drawGroup.words[0], 0u);
}

TEST_F(ChrPresenceTest, TheFloorsValuesReachTheModel) {
  TestEnemy* chr = Make();
  links.models[chr] = ChrModelState();
  int hit = 0;
  ChrFloorPart part;
  part.drawValue = 3;
  part.lightId = 12;
  part.fogId = -1;
  part.scatId = 4;
  part.drawParamId = 250;
  part.playRegionId = 77;
  part.soundSpace = 2;
  part.surfaceHeight = 1.5f;
  links.floorParts[&hit] = part;
  // The return value is the low byte of the part's address, so the expected value has to be worked
  // out from &hit at run time.
  EXPECT_EQ(chr->SetAttachedObject(&hit), static_cast<tl_uint8>(reinterpret_cast<std::uintptr_t>(&hit)));
  const ChrModelState& m = links.models[chr];
  // The draw value sits above the low three bits of the byte, which this check leaves out.
  EXPECT_EQ(m.flagByte >> 3, 3);
  EXPECT_EQ(m.drawParamId, 250);
  EXPECT_TRUE(m.dirty & ChrModelState::kDirtyDrawParam);
  EXPECT_EQ(chr->playRegionId, 77);
  EXPECT_EQ(chr->soundSpace, 2);
  EXPECT_FLOAT_EQ(chr->floorSurfaceHeight, 1.5f);
  tl_int32 light = 0, fog = 0, scat = 0;
  chr->GetLightParamId(light);
  chr->GetFogParamId(fog);
  chr->GetScatParamId(scat);
  // The draw value goes above the low eight bits and the floor's id into them: 3 and 12 give 780,
  // and 3 and 4 give 772 for the scattering.
  EXPECT_EQ(light, 3 << 8 | 12);
  EXPECT_EQ(fog, -1);  // a negative id keeps the model's own: none here
  EXPECT_EQ(scat, 3 << 8 | 4);
  // A disabled part binds nothing.
  int off = 0;
  // The same values are stored again under a new address with only enabled changed, so that field
  // alone keeps the first floor bound.
  part.enabled = 0;
  links.floorParts[&off] = part;
  chr->SetAttachedObject(&off);
  EXPECT_EQ(chr->floorHit, &hit);
}

TEST_F(ChrPresenceTest, AFadeOutReachesZeroThenHides) {
  TestEnemy* chr = Make();
  links.models[chr] = ChrModelState();
  chr->StartFadeOut(true, 1.0f, 2.0f);
  // Two seconds at thirty updates each make sixty steps. After 59 the alpha is about 0.017 and the
  // hide bit must still be clear. Two more updates follow, so rounding in the sum cannot leave a
  // remainder.
  for (int i = 0; i < 59; ++i) chr->UpdateModelVisual(1.0f / 30);
  EXPECT_GT(chr->alpha, 0.0f);
  EXPECT_EQ(chr->stateFlags & 0x40, 0);
  chr->UpdateModelVisual(1.0f / 30);
  chr->UpdateModelVisual(1.0f / 30);
  EXPECT_EQ(chr->alpha, 0.0f);
  EXPECT_EQ(chr->fadeRate, 0.0f);
  EXPECT_EQ(chr->stateFlags & 0x40, 0x40);
  EXPECT_EQ(links.models[chr].alpha, 0.0f);
  EXPECT_TRUE(links.models[chr].dirty & ChrModelState::kDirtyAlpha);

  // No time at all, even from 0 or to 1: done in the next update, never a NaN.
  chr->stateFlags = 0;
  // The flags were cleared just before, so the hide bit checked below has to come from this fade
  // and not from the earlier one.
  chr->StartFadeOut(true, 0.0f, 0.0f);
  chr->UpdateModelVisual(1.0f / 30);
  EXPECT_EQ(chr->alpha, 0.0f);
  EXPECT_EQ(chr->stateFlags & 0x40, 0x40);
  chr->StartFadeIn(1.0f, 0.0f);
  chr->UpdateModelVisual(1.0f / 30);
  EXPECT_EQ(chr->alpha, 1.0f);
  EXPECT_EQ(chr->fadeRate, 0.0f);
}

TEST_F(ChrPresenceTest, FloorAlphaMovesAtMostATenthPerUpdate) {
  TestEnemy* chr = Make();
  links.models[chr] = ChrModelState();
  chr->floorAlpha = 0.0f;
  // The model's value starts at 1 and follows the target of 0 in steps of 0.1, however far away
  // the target is.
  const tl_float32 expected[] = {0.9f, 0.8f, 0.7f};
  for (tl_float32 e : expected) {
    chr->UpdateModelVisual(1.0f / 30);
    EXPECT_NEAR(links.models[chr].floorAlpha, e, 1e-6f);
  }
  // A negative floor alpha is not a target to sink to: the value turns round and climbs from 0.7
  // to 0.8.
  chr->floorAlpha = -1.0f;  // back towards 1
  chr->UpdateModelVisual(1.0f / 30);
  EXPECT_NEAR(links.models[chr].floorAlpha, 0.8f, 1e-6f);
}

}  // namespace chrtest
