// The player and enemy controllers over a real skeleton: move parameters, the automatic
// turn, the foot solvers and their correction, the enemies' animator kinds and leg
// chains; and the small inline members of the control classes.
#include <gtest/gtest.h>

#include "Source/Chr/ThrowNode.h"

#include <cmath>
#include <string>

#include "Source/Anim/AnimCtrl.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrlInline.h"
#include "Source/Chr/ChrMotion.h"
#include "Source/Chr/ComManipulator.h"
#include "Source/Chr/EnemyCtrl.h"
#include "Source/Chr/EnemyTurnAnim.h"
#include "Source/Chr/PlayerCtrl.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/TurnAnim.h"
#include "Source/Chr/WalkAnim.h"
#include "Source/Chr/tests/ChrAnimTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;

namespace {

constexpr tl_float32 kFormsDt = 1.0f / 30.0f;

class LocalPlayer : public PlayerIns {
 public:
  LocalPlayer() : PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1) {}
  bool IsLocalPlayer() const override { return local; }
  bool local = true;
};

class ChrCtrlFormsTest : public ChrAnimTest {
 protected:
  void SetUp() override {
    ChrAnimTest::SetUp();
    Animations({{100, 1.0f}, {110, 1.0f}, {200, 1.0f}, {210, 1.0f}});
  }
};

paramgen::RowBuilder NpcRow(int walkType, int moveId, std::uint8_t flags = 0) {
  paramgen::RowBuilder r;
  r.Size(332);
  r.At(12).F32(90.0f);
  r.At(124).S32(0);
  r.At(128).S32(moveId);
  r.At(132).S32(-1);
  r.At(136).S32(-1);
  r.At(192).S32(0);
  r.At(304).U8(static_cast<std::uint8_t>(walkType));
  r.At(328).U8(flags);
  return r;
}

paramgen::RowBuilder SkeletonRow(std::int16_t footEndX) {
  paramgen::RowBuilder r;
  r.Size(48);
  r.At(22).S16(footEndX);
  r.At(41).U8(1);
  return r;
}

}  // namespace

TEST_F(ChrCtrlFormsTest, PlayerMoveParamsReachTheAnimators) {
  LoadTable(u"MoveParam", {{10, MoveRow(100, {200, 201, 202, 203}, {-1, -1, -1, -1}, -1, {610, 611, 612, 613})},
                           {16, MoveRow(110, {210, 211, 212, 213}, {-1, -1, -1, -1}, -1, {-1, -1, -1, -1}, 10)}});
  LocalPlayer* player = new (16, TLGetDefaultHeap()) LocalPlayer();
  PlayerCtrl* ctrl = PlayerCtrl::Create(player, nullptr, 7);
  EXPECT_EQ(ctrl->setupValue, 7);
  EXPECT_EQ(ctrl->animSlotCount, 16);
  EXPECT_EQ(ctrl->animPackageCount, 4);
  Attach(*ctrl, player);
  WalkAnim_Twist* walk = ctrl->GetWalk();
  ASSERT_NE(walk, nullptr);
  ASSERT_NE(ctrl->bodyTurnAnim, nullptr);

  ctrl->SetMoveParamIndex(3, 0.0f);
  EXPECT_EQ(ctrl->GetMoveParamId(), 10);
  EXPECT_EQ(walk->directionTable[0][0], 200);
  EXPECT_EQ(walk->directionTable[0][1], 200);  // no dash: the walk
  EXPECT_EQ(walk->partnerTable[0][0], -1);     // no linked row
  EXPECT_EQ(ctrl->bodyTurnAnim->turnIds[1], 611);
  EXPECT_EQ(ctrl->aimTurnAnim->turnBackId, 620);

  ctrl->SetMoveParamIndex(20, 0.5f);
  EXPECT_EQ(ctrl->GetMoveParamId(), 16);
  EXPECT_EQ(walk->directionTable[0][0], 210);
  EXPECT_EQ(walk->partnerTable[0][0], 200);  // the linked row 10
  EXPECT_EQ(ctrl->bodyTurnAnim->turnIds[1], -1);
  EXPECT_FLOAT_EQ(walk->GetBlendRate(), 0.5f);

  // The right solver exists without "RCalfTwist", with twist index -1.
  ASSERT_EQ(motionLinks_.solvers.size(), 2u);
  const ChrFootIk::Setup& right = motionLinks_.solvers[0]->setup;
  EXPECT_EQ(right.hipBone, ctrl->FindSkeletonBone("R_Thigh"));
  EXPECT_GE(right.hipBone, 0);
  EXPECT_EQ(right.twistBone, -1);
  EXPECT_EQ(right.raycastFilter, 43u);

  TLDelete(ctrl);
  TLDelete(player);
}

TEST_F(ChrCtrlFormsTest, PlayerAutomaticTurnAndFootCorrection) {
  LocalPlayer* player = new (16, TLGetDefaultHeap()) LocalPlayer();
  PlayerCtrl* ctrl = PlayerCtrl::Create(player, nullptr, 0);
  // pi / 2 over 0.5 s: pi / 30 a frame for 15 frames.
  ctrl->autoTurnRate = 3.14159265f / 2.0f / 0.5f;
  ctrl->autoTurnTime = 0.5f;
  tl_float32 total = 0.0f;
  for (int i = 0; i < 15; ++i) {
    const tl_float32 a = ctrl->GetAutoTurn(kFormsDt, true).y;
    EXPECT_NEAR(a, 3.14159265f / 30.0f, 1e-6f) << i;
    total += a;
  }
  // What the time's rounding leaves turns no further frame.
  total += ctrl->GetAutoTurn(kFormsDt, true).y;
  EXPECT_NEAR(total, 3.14159265f / 2.0f, 1e-5f);
  EXPECT_FLOAT_EQ(ctrl->GetAutoTurn(kFormsDt, true).y, 0.0f);
  ctrl->autoTurnTime = 0.5f;
  EXPECT_FLOAT_EQ(ctrl->GetAutoTurn(kFormsDt, false).y, 0.0f);
  ctrl->autoTurnCancel = true;
  EXPECT_FLOAT_EQ(ctrl->GetAutoTurn(kFormsDt, true).y, 0.0f);
  EXPECT_FLOAT_EQ(ctrl->autoTurnTime, 0.0f);

  // No foot hits ground: the correction decays by the damping.
  ctrl->footCorrection = 0.4f;
  EXPECT_NEAR(ctrl->UpdateFoot(kFormsDt, nullptr, Vec4{}), 0.24f, 1e-6f);
  EXPECT_NEAR(ctrl->UpdateFoot(kFormsDt, nullptr, Vec4{}), 0.144f, 1e-6f);
  // A remote player runs no foot placement.
  player->local = false;
  EXPECT_FLOAT_EQ(ctrl->UpdateFoot(kFormsDt, nullptr, Vec4{}), 0.0f);
  EXPECT_FLOAT_EQ(ctrl->footCorrection, 0.0f);

  // The blend sync of the drawing step.
  ctrl->footIkBlendType = 2;
  ctrl->DrawDebug();
  EXPECT_EQ(ctrl->offsetBlendType, 2);
  TLDelete(ctrl);
  TLDelete(player);
}

TEST_F(ChrCtrlFormsTest, EnemyAnimatorsByWalkType) {
  LoadTable(u"NpcParam", {{1, NpcRow(12, 10)}, {2, NpcRow(9, 10)}, {3, NpcRow(4, 10, 0x4)}, {4, NpcRow(8, 10)}});
  struct Case {
    int npc;
    bool twist, enemy, bird, dragon, boss;
  } cases[] = {{1, true, false, false, false, false},
               {2, false, true, false, false, true},
               {3, false, false, true, false, false},
               {4, false, false, false, true, false}};
  for (const Case& c : cases) {
    EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", c.npc, nullptr, -1, -1);
    EXPECT_EQ(EnemyCtrl::Create(chr, 5, u"c2300", nullptr), nullptr);  // only map kinds 2 and 7
    EnemyCtrl* ctrl = EnemyCtrl::Create(chr, 2, u"c2300", nullptr);
    ASSERT_NE(ctrl, nullptr);
    Attach(*ctrl, chr);
    EXPECT_EQ(dynamic_cast<WalkAnim_Twist*>(ctrl->walkAnim) != nullptr, c.twist) << c.npc;
    EXPECT_EQ(dynamic_cast<WalkAnim_Dragon*>(ctrl->walkAnim) != nullptr, c.dragon) << c.npc;
    EXPECT_EQ(dynamic_cast<WalkAnim_Bird*>(ctrl->walkAnim) != nullptr, c.bird || c.dragon) << c.npc;
    EXPECT_EQ(dynamic_cast<WalkAnim_Enemy*>(ctrl->walkAnim) != nullptr, c.enemy) << c.npc;
    ASSERT_NE(ctrl->turnAnim, nullptr);
    EXPECT_EQ(ctrl->turnAnim->IsBoss(), c.boss);
    EXPECT_FLOAT_EQ(ctrl->GetNetTurnFactor(), c.boss ? 30.0f : 10.0f);
    EXPECT_EQ(ctrl->moveParamIds[0], 10);
    if (c.npc == 3) {  // kind 4 turns while moving; flag bit 2 is stop-and-go for both
      EXPECT_TRUE(ctrl->turnAnim->turnWhileMoving);
      EXPECT_FLOAT_EQ(ctrl->turnAnim->stopAngle, 35.0f);
      EXPECT_EQ(ctrl->turnAnim->stopAndGo, 1);
    }
    ctrl->SetMoveParamIndex(25, 0.0f);
    EXPECT_EQ(ctrl->moveParamIndex, 0);
    TLDelete(ctrl);
    TLDelete(chr);
  }
}

TEST_F(ChrCtrlFormsTest, EnemyLegChainsAndFootCorrection) {
  LoadTable(u"NpcParam", {{1, NpcRow(12, 10)}});
  LoadTable(u"SkeletonParam", {{60, SkeletonRow(100)}, {70, SkeletonRow(150)}, {71, SkeletonRow(0)},
                               {72, SkeletonRow(0)}, {73, SkeletonRow(0)}});
  motionLinks_.ragdollBones = {{50, 1}, {50, 0}, {50, 5}, {50, -1},  // slots outside 1..4
                               {60, 1}, {60, 3},                     // no bone 2: not a chain
                               {70, 1}, {70, 2}, {70, 3},            // bones 6, 7, 8
                               {71, 1}, {71, 2}, {71, 3}, {72, 1}, {72, 2}, {72, 3}, {73, 1}, {73, 2}, {73, 3}};
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 1, nullptr, -1, -1);
  EnemyCtrl* ctrl = EnemyCtrl::Create(chr, 7, u"c2300", nullptr);
  Attach(*ctrl, chr);
  ASSERT_EQ(ctrl->legCount, 4);
  ASSERT_EQ(motionLinks_.solvers.size(), 4u);
  const ChrFootIk::Setup& first = motionLinks_.solvers[0]->setup;
  EXPECT_EQ(first.hipBone, 6);
  EXPECT_EQ(first.kneeBone, 7);
  EXPECT_EQ(first.ankleBone, 8);
  EXPECT_EQ(first.footEndBone, 8);
  EXPECT_EQ(first.twistBone, -1);
  EXPECT_FLOAT_EQ(first.footEndOffset[0], 1.5f);
  EXPECT_TRUE(first.flagA);
  EXPECT_FALSE(first.flagB);

  // Only the second foot hits, 0.1 below: the correction moves by -0.02 a frame.
  void* pose = ctrl->animCtrl->GetPose();
  motionLinks_.solvers[1]->hit = true;
  motionLinks_.solvers[1]->error_ = -0.1f;
  EXPECT_NEAR(ctrl->UpdateFoot(kFormsDt, pose, Vec4{}), -0.02f, 1e-6f);
  EXPECT_NEAR(ctrl->UpdateFoot(kFormsDt, pose, Vec4{}), -0.04f, 1e-6f);
  // With no hit it decays to 60 percent.
  motionLinks_.solvers[1]->hit = false;
  EXPECT_NEAR(ctrl->UpdateFoot(kFormsDt, pose, Vec4{}), -0.024f, 1e-6f);
  // Clamped to 0.5.
  ctrl->footCorrection = 0.0f;
  motionLinks_.solvers[2]->hit = true;
  motionLinks_.solvers[2]->error_ = 3.5f;  // 0.7
  EXPECT_FLOAT_EQ(ctrl->UpdateFoot(kFormsDt, pose, Vec4{}), 0.5f);
  TLDelete(ctrl);
  TLDelete(chr);
}

// The ragdoll step (after the action step) runs the foot step first: the walk's pose step
// hands the walk its root twist, which the walk rotation then applies to the animation's
// displacement, and the foot correction joins the data record's offset as the model's
// height offset, with or without a ragdoll.
TEST_F(ChrCtrlFormsTest, RagdollStepRunsTheFootStepIntoTheHeightOffsetAndTheWalkTwist) {
  LoadTable(u"NpcParam", {{1, NpcRow(1, 10)}});  // the humanoid walk, no lower-body turning
  LoadTable(u"SkeletonParam", {{70, SkeletonRow(0)}});
  motionLinks_.ragdollBones = {{70, 1}, {70, 2}, {70, 3}};
  motionLinks_.modelOffset = 0.25f;
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 1, nullptr, -1, -1);
  EnemyCtrl* ctrl = EnemyCtrl::Create(chr, 2, u"c2300", nullptr);
  Attach(*ctrl, chr);
  ASSERT_EQ(ctrl->legCount, 1);
  ASSERT_EQ(ctrl->ragdoll, nullptr);
  ASSERT_NE(ctrl->animCtrl->GetPose(), nullptr);
  WalkAnim_Twist* walk = dynamic_cast<WalkAnim_Twist*>(ctrl->walkAnim);
  ASSERT_NE(walk, nullptr);
  ASSERT_FALSE(walk->turnLowerBody);
  // The walk twists a quarter turn toward its movement; the forward step is not turned
  // until the pose step has run.
  walk->SetTwistAngle(3.14159265f / 2.0f);
  Vec4 step{0.0f, 0.0f, -1.0f, 0.0f};
  ctrl->ApplyWalkRotation(&step);
  EXPECT_NEAR(step.x, 0.0f, 1e-6f);
  EXPECT_NEAR(step.z, -1.0f, 1e-6f);
  // The one foot hits 0.1 below.
  motionLinks_.solvers[0]->hit = true;
  motionLinks_.solvers[0]->error_ = -0.1f;
  ctrl->UpdateRagdoll(kFormsDt);
  EXPECT_NEAR(ctrl->footCorrection, -0.02f, 1e-6f);
  EXPECT_NEAR(ctrl->modelYOffset, 0.25f - 0.02f, 1e-6f);
  step = Vec4{0.0f, 0.0f, -1.0f, 0.0f};
  ctrl->ApplyWalkRotation(&step);
  EXPECT_NEAR(step.x, -1.0f, 1e-5f);
  EXPECT_NEAR(step.z, 0.0f, 1e-5f);
  // The next frame's correction builds on the last; the offset is set again, not summed.
  ctrl->UpdateRagdoll(kFormsDt);
  EXPECT_NEAR(ctrl->modelYOffset, 0.25f - 0.04f, 1e-6f);
  TLDelete(ctrl);
  TLDelete(chr);
}

// The damage test issues its requests through the controller's action control.
TEST_F(ChrCtrlFormsTest, DamageTestIssuesThroughTheActionControl) {
  LoadTable(u"NpcParam", {{1, NpcRow(12, 10)}});
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 1, nullptr, -1, -1);
  EnemyCtrl* ctrl = EnemyCtrl::Create(chr, 7, u"c2300", nullptr);
  Attach(*ctrl, chr);
  ASSERT_NE(ctrl->actionCtrl, nullptr);
  ctrl->damageTest.phase = 0, ctrl->damageTest.timer = 0.0f;
  ChrMotionSteps steps;
  for (int i = 0; i < 5; ++i) steps.StepDamageTest(*ctrl, 0.5f);  // the fifth: direction 1
  const ActionFlags& f = ctrl->actionCtrl->flags;
  EXPECT_EQ(f.damageKind, 0);
  EXPECT_EQ(f.damageDir, 1);
  EXPECT_EQ(f.guardLevel, 0);
  EXPECT_EQ(std::u16string(ctrl->damageTest.line), std::u16string(u"[1] 通常 通常 ダメージレベル 1, ガードレベル 0, 側面(1)"));
  TLDelete(ctrl);
  TLDelete(chr);
}

// A throw node asks its owner's animation table through the action control: the ids
// the character's animations hold, none other, nothing without a controller.
TEST_F(ChrCtrlFormsTest, AThrowNodeAsksTheOwnersAnimationTable) {
  LoadTable(u"NpcParam", {{1, NpcRow(12, 10)}});
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 1, nullptr, -1, -1);
  EnemyCtrl* ctrl = EnemyCtrl::Create(chr, 7, u"c2300", nullptr);
  Attach(*ctrl, chr);
  ThrowNodeLinks links;
  ChrCtrl* own = chr->ctrl;
  chr->ctrl = nullptr;
  EXPECT_FALSE(links.HasAnim(*chr, 100));
  chr->ctrl = ctrl;
  const struct Case {
    tl_int32 id;
    bool held;
  } cases[] = {{100, true}, {110, true}, {210, true}, {101, false}, {-1, false}};
  for (const Case& c : cases) EXPECT_EQ(links.HasAnim(*chr, c.id), c.held) << c.id;
  chr->ctrl = own;
  TLDelete(ctrl);
  TLDelete(chr);
}

TEST_F(ChrCtrlFormsTest, PlayerTurnBackWhileRunning) {
  LocalPlayer* player = new (16, TLGetDefaultHeap()) LocalPlayer();
  PlayerCtrl* ctrl = PlayerCtrl::Create(player, nullptr, 0);
  Attach(*ctrl, player);
  RecordingBody* body = static_cast<RecordingBody*>(ctrl->havokChara);
  WalkAnim_Twist* walk = ctrl->GetWalk();
  ASSERT_NE(walk, nullptr);
  const tl_float32 deg = 0.017453292f;
  const Vec4 move{0.0f, 0.0f, -0.5f, 0.0f};
  body->angles = Vec4{0.0f, 10.0f * deg, 0.0f, 0.0f};
  ctrl->UpdateMoveAndTurn(kFormsDt, move, Vec4{}, Vec4{}, Vec4{}, true, true, false);
  EXPECT_FLOAT_EQ(ctrl->bodyTurnAnim->rotationVelocity, 180.0f);  // walking
  EXPECT_NEAR(body->angles.y, 10.0f * deg, 1e-6f);
  ActionFlags& f = ctrl->actionCtrl->flags;
  EXPECT_EQ(f.controlFlags & 0x3u, 0u);
  // Running long enough, a swing of 120 degrees snaps back to the previous facing.
  walk->dashTime = 0.35f;
  const Vec4 swing{0.0f, 120.0f * deg, 0.0f, 0.0f};
  ctrl->UpdateMoveAndTurn(kFormsDt, move, swing, swing, Vec4{}, true, true, false);
  EXPECT_EQ(f.controlFlags & 0x3u, 0x2u);
  EXPECT_NEAR(body->angles.y, 10.0f * deg, 1e-6f);
  TLDelete(ctrl);
  TLDelete(player);
}

TEST_F(ChrCtrlFormsTest, EnemyTurnsAtItsRowSpeed) {
  LoadTable(u"NpcParam", {{1, NpcRow(12, 10)}});
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 1, nullptr, -1, -1);
  EnemyCtrl* ctrl = EnemyCtrl::Create(chr, 2, u"c2300", nullptr);
  Attach(*ctrl, chr);
  RecordingBody* body = static_cast<RecordingBody*>(ctrl->havokChara);
  const tl_float32 deg = 0.017453292f;
  const Vec4 look{0.0f, 4.0f * deg, 0.0f, 0.0f};
  ctrl->UpdateMoveAndTurn(kFormsDt, Vec4{}, look, look, Vec4{}, true, true, false);
  EXPECT_NEAR(body->angles.y, 3.0f * deg, 1e-6f);  // 90 degrees a second
  ctrl->actionCtrl->flags.turnSpeed = 30.0f;       // the action flags' speed wins
  ctrl->UpdateMoveAndTurn(kFormsDt, Vec4{}, look, look, Vec4{}, true, true, false);
  EXPECT_NEAR(body->angles.y, 4.0f * deg, 1e-6f);
  // Not allowed to turn: the angles stay.
  ctrl->UpdateMoveAndTurn(kFormsDt, Vec4{}, look, look, Vec4{}, true, false, false);
  EXPECT_NEAR(body->angles.y, 4.0f * deg, 1e-6f);
  TLDelete(ctrl);
  TLDelete(chr);
}

TEST(ChrCtrlInline, GestureTableAndRowCopies) {
  GestureRef ref;
  for (tl_int32 g : {16, -1}) {
    GestureRef::Set(ref, g);
    EXPECT_EQ(ref.number, g);
    EXPECT_EQ(ref.entry, nullptr);
  }
  GestureRef::Set(ref, 0);
  ASSERT_NE(ref.entry, nullptr);
  EXPECT_EQ(ref.entry->firstId, -1);
  EXPECT_EQ(ref.entry->secondId, -1);
  EXPECT_EQ(ref.entry->padAction, -1);
  GestureRef::Set(ref, 1);
  EXPECT_EQ(ref.entry->firstId, 7001);
  EXPECT_EQ(ref.entry->secondId, 127001);
  EXPECT_EQ(ref.entry->padAction, 23);
  for (const GestureEntry& e : kGestureTable)
    if (e.firstId >= 0) {
      EXPECT_EQ(e.secondId, e.firstId + 120000);
    }

  // The record copies: the stick into both movement requests; C and D the turn request
  // and the angles it turns from.
  ChrManipulator record;
  const Vec4 v{0.5f, 0.0f, -0.25f, 0.0f};
  PadInput::SetStickVector(v, record);
  ComManipulator::SetVectorC(Vec4{1.0f, 2.0f, 3.0f, 0.0f}, record);
  ComManipulator::SetVectorD(Vec4{4.0f, 5.0f, 6.0f, 0.0f}, record);
  EXPECT_EQ(record.moveDir.x, 0.5f);
  EXPECT_EQ(record.worldMoveDir.z, -0.25f);
  EXPECT_EQ(record.lookAngles.y, 2.0f);
  EXPECT_EQ(record.targetAngles.z, 6.0f);
  EXPECT_EQ(record.cameraInput.x, 0.0f);

  // References without a row.
  FootIkParamRef foot;
  TurnParamRef turn;
  tl_int32 four[4] = {1, 2, 3, 4}, five[5] = {1, 2, 3, 4, 5}, seven[7] = {1, 2, 3, 4, 5, 6, 7};
  FootIkParamRef::CopyGroupC(foot, four);
  TurnParamRef::CopyGroupB(turn, five);
  for (tl_int32 v : four) EXPECT_EQ(v, -1);
  for (tl_int32 v : five) EXPECT_EQ(v, -1);
  ThinkParamRef think;
  ThinkParamRef::CopySevenWords(think, seven);
  EXPECT_EQ(seven[0], 1);
  EXPECT_EQ(seven[6], 7);
}

// Every walk animator kind starts with its two slot elements at (-1, 30).
TEST(WalkAnimSlots, EveryKindStartsWithBothSlotsEmpty) {
  WalkAnim_Twist twist(false);
  WalkAnim_Twist lowerTwist(true);
  WalkAnim_Enemy enemy;
  WalkAnim_Bird bird;
  WalkAnim_Dragon dragon;
  for (const WalkAnim* walk : {static_cast<const WalkAnim*>(&twist), static_cast<const WalkAnim*>(&lowerTwist),
                               static_cast<const WalkAnim*>(&enemy), static_cast<const WalkAnim*>(&bird),
                               static_cast<const WalkAnim*>(&dragon)}) {
    for (const WalkAnimSlot& slot : walk->slots) {
      EXPECT_EQ(-1, slot.index);
      EXPECT_EQ(30, slot.value);
    }
  }
}

}  // namespace chrtest
