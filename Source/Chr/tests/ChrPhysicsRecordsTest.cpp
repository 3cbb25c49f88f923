// The records of a character's physics character: filled from the body each time they are
// handed out, the character code's own bytes kept, freed with the body; and the floor
// update reading them (the floor material's last two digits, the floor alpha, the first
// landing fixing the home placement).
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrPhysicsRecords.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;

namespace {

// The body of the records' tests: off the origin, turned, falling, over a floor of its
// own material and alpha.
class ChrPhysicsRecordsTest : public ChrOnBodyTest {
 protected:
  void SetUp() override {
    ChrOnBodyTest::SetUp();
    body->position = Vec4{3.0f, 2.0f, -4.0f, 1.0f};
    body->angles = Vec4{0.0f, 1.25f, 0.0f, 0.0f};
    body->velocity = Vec4{0.0f, -2.0f, 0.0f, 0.0f};
    body->groundHeight = 1.5f;
    body->material = 1305;
    body->alpha = 0.25f;
  }
};

// The program's links: both records from the body.
class RecordWorldLinks : public ChrWorldLinks {
 public:
  ChrPhysicsState* GetPhysics(const ChrIns& chr) override { return TakeChrPhysicsState(chr); }
  void WarpPhysics(ChrIns& chr, const tl_float32 position[4]) override { WarpChrPhysics(chr, position); }
  void AddPhysicsVelocity(ChrIns& chr, const tl_float32 v[4]) override { AddChrPhysicsVelocity(chr, v); }
};
class RecordUpdateLinks : public ChrUpdateLinks {
 public:
  ChrPhysicsFrame* GetPhysicsFrame(ChrIns& chr) override { return TakeChrPhysicsFrame(chr); }
  void GetFloorEffects(tl_int32, tl_int32 out[2]) override { out[0] = out[1] = -1; }
};

}  // namespace

TEST_F(ChrPhysicsRecordsTest, WithoutAPhysicsCharacterThereAreNoRecords) {
  EXPECT_EQ(TakeChrPhysicsState(*chr), nullptr);
  EXPECT_EQ(TakeChrPhysicsFrame(*chr), nullptr);
  chr->ctrl = &ctrl;
  ctrl.havokChara = nullptr;
  EXPECT_EQ(TakeChrPhysicsState(*chr), nullptr);
  EXPECT_EQ(TakeChrGroundPart(*chr), nullptr);
  ctrl.havokChara = body;
}

TEST_F(ChrPhysicsRecordsTest, TheRecordsFollowTheBodyAndKeepTheCharactersOwnBytes) {
  chr->ctrl = &ctrl;
  int part = 0;
  body->floorPart = &part;
  ChrPhysicsState* s = TakeChrPhysicsState(*chr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->position[0], 3.0f);
  EXPECT_EQ(s->position[1], 2.0f);
  EXPECT_EQ(s->position[3], 1.0f);
  EXPECT_EQ(s->prevPosition[0], 2.5f);
  EXPECT_EQ(s->angles[1], 1.25f);
  EXPECT_EQ(s->velocity[1], -2.0f);
  EXPECT_EQ(s->floorContact, 1);
  // The part under the feet is asked apart (a cast of its own), never in the record.
  EXPECT_EQ(s->groundPart, nullptr);
  EXPECT_EQ(TakeChrGroundPart(*chr), &part);
  ChrPhysicsFrame* f = TakeChrPhysicsFrame(*chr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->grounded, 1);
  EXPECT_EQ(f->floorMaterial, 1305u);
  EXPECT_EQ(f->floorAlpha, 0.25f);
  EXPECT_EQ(f->height, 2.0f);
  EXPECT_EQ(f->pointHeight, 1.5f);
  // The gravity values are the body's: read from it, and handed to it by a Put.
  body->noGravity[1] = 1;
  body->gravityFactor = 0.75f;
  body->appearanceYOnly = true;
  body->creationFlags = 0x2C;
  f = TakeChrPhysicsFrame(*chr);
  EXPECT_EQ(f->noGravity[0], 0);
  EXPECT_EQ(f->noGravity[1], 1);
  EXPECT_EQ(f->gravityFactor, 0.75f);
  EXPECT_EQ(f->appearanceYOnly, 1);
  EXPECT_EQ(f->stateBits, 0x2C);
  f->noGravity[0] = 1;
  f->gravityFactor = 0.5f;
  f->appearanceYOnly = 0;
  PutChrPhysicsFrame(*chr);
  EXPECT_EQ(body->noGravity[0], 1);
  EXPECT_EQ(body->noGravity[1], 1);
  EXPECT_EQ(body->gravityFactor, 0.5f);
  EXPECT_FALSE(body->appearanceYOnly);
  // Written by the character code: its own bytes kept, the gravity values as the body now
  // holds them, the body's other values taken again.
  f->pushBack = 1;
  f->noGravity[0] = 0;  // not put: the body's byte comes back
  body->ground = false;
  body->position = Vec4{0.0f, -20.0f, 0.0f, 1.0f};
  body->floorPart = nullptr;
  EXPECT_EQ(TakeChrPhysicsFrame(*chr), f);
  EXPECT_EQ(f->noGravity[0], 1);
  EXPECT_EQ(f->pushBack, 1);
  EXPECT_EQ(f->grounded, 0);
  EXPECT_EQ(f->height, -20.0f);
  EXPECT_EQ(TakeChrPhysicsState(*chr), s);
  EXPECT_EQ(s->floorContact, 0);
  EXPECT_EQ(s->position[1], -20.0f);
  EXPECT_EQ(TakeChrGroundPart(*chr), nullptr);
}

TEST_F(ChrPhysicsRecordsTest, TheFloorUpdateTakesMaterialAlphaAndTheFirstLandingFromTheBody) {
  RecordWorldLinks world;
  RecordUpdateLinks update;
  SetChrWorldLinks(&world);
  SetChrUpdateLinks(&update);
  chr->ctrl = &ctrl;
  // In the air: no material, and no landing yet.
  body->ground = false;
  chr->UpdateFloor();
  EXPECT_EQ(chr->floorMaterial, 0);
  EXPECT_EQ(chr->homePosition[0], 0.0f);
  // Down: the material's last two digits, the alpha, and home where it landed.
  body->ground = true;
  chr->UpdateFloor();
  EXPECT_EQ(chr->floorMaterial, 5);
  EXPECT_EQ(chr->floorAlpha, 0.25f);
  EXPECT_EQ(chr->homePosition[0], 3.0f);
  EXPECT_EQ(chr->homePosition[1], 2.0f);
  EXPECT_EQ(chr->homePosition[2], -4.0f);
  // Later landings leave home where the first one put it.
  body->position = Vec4{9.0f, 2.0f, 9.0f, 1.0f};
  body->ground = false;
  chr->UpdateFloor();
  body->ground = true;
  chr->UpdateFloor();
  EXPECT_EQ(chr->homePosition[0], 3.0f);
}

TEST_F(ChrPhysicsRecordsTest, AWarpMovesTheBodyItself) {
  RecordWorldLinks world;
  SetChrWorldLinks(&world);
  const tl_float32 at[4] = {-6.0f, 1.0f, 8.5f, 1.0f};
  // Without a physics character nothing moves (and nothing breaks).
  EXPECT_FALSE(WarpChrPhysics(*chr, at));
  chr->WarpToPosition(at);
  chr->ctrl = &ctrl;
  chr->WarpToPosition(at);
  EXPECT_EQ(body->warps, 1);
  EXPECT_EQ(body->position.x, -6.0f);
  EXPECT_EQ(body->position.z, 8.5f);
  // What the record says next is the body's new place, not a copy written beside it.
  const ChrPhysicsState* s = world.GetPhysics(*chr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->position[0], -6.0f);
  EXPECT_EQ(s->position[2], 8.5f);
}

// A character of block 1 that comes onto a floor of block 2 is sent home: the body goes
// there, half a metre up while it stands on nothing.
class BlockFloorLinks : public RecordWorldLinks {
 public:
  bool ReadFloorPart(const void* part, ChrFloorPart& out) override {
    if (part != &other) return false;
    out = ChrFloorPart();
    out.blockIndex = 2;
    return true;
  }
  int other = 0;
};

TEST_F(ChrPhysicsRecordsTest, AStrayToAnotherBlocksFloorWarpsTheBodyHome) {
  BlockFloorLinks world;
  SetChrWorldLinks(&world);
  chr->ctrl = &ctrl;
  chr->blockIndex = 1;
  chr->homePosition[0] = 3.0f, chr->homePosition[1] = 2.0f, chr->homePosition[2] = -4.0f;
  body->position = Vec4{12.0f, 0.0f, 1.0f, 1.0f};
  body->ground = false;
  chr->SetAttachedObject(&world.other);
  ASSERT_EQ(body->warps, 1);
  EXPECT_EQ(body->position.x, 3.0f);
  EXPECT_EQ(body->position.y, 2.5f);
  EXPECT_EQ(body->position.z, -4.0f);
}

TEST_F(ChrPhysicsRecordsTest, TheEventCommandsMotionReachesTheBody) {
  RecordWorldLinks world;
  SetChrWorldLinks(&world);
  chr->ctrl = &ctrl;
  ASSERT_NE(chr->eventCommand, nullptr);
  ChrEventCommand& cmd = *chr->eventCommand;
  // A move to (5, 2, -4) from (3, 2, -4): with 0.5 s of 2 left, 75 percent of the gap in
  // a frame of 0.5 s, as a velocity of 3 m/s along x.
  cmd.mode = 2;
  cmd.totalTime = 2.0f;
  cmd.remainingTime = 0.5f;
  cmd.targetPosition[0] = 5.0f, cmd.targetPosition[1] = 2.0f, cmd.targetPosition[2] = -4.0f;
  chr->UpdateEventCommandMotion(0.5f);
  EXPECT_FLOAT_EQ(body->added.x, 3.0f);
  EXPECT_FLOAT_EQ(body->added.y, 0.0f);
  // The timed motion's velocity is added as it stands.
  cmd.motionActive = 1;
  cmd.motionDuration = 1.0f;
  cmd.motionVelocity[2] = -1.5f;
  chr->UpdateEventCommandMotion(0.1f);
  EXPECT_FLOAT_EQ(body->added.z, -1.5f);
}

}  // namespace chrtest

