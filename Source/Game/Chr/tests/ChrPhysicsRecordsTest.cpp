// The records of a character's physics character: filled from the body each time they are
// handed out, the character code's own bytes kept, freed with the body; and the floor
// update reading them (the floor material's last two digits, the floor alpha, the first
// landing fixing the home placement).
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Game/Chr/ChrCtrl.h"
#include "Source/Game/Chr/ChrCtrlParts.h"
#include "Source/Game/Chr/ChrPhysicsRecords.h"
#include "Source/Game/Chr/EnemyIns.h"
#include "Source/Game/Chr/tests/ChrCtrlTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;

namespace {

class Body : public ChrPhysicsChara {
 public:
  Vec4 GetPosition() const override { return position; }
  Vec4 GetPreviousPosition() const override { return Vec4{position.x - 0.5f, position.y, position.z, 1.0f}; }
  Vec4 GetAngles() const override { return Vec4{0.0f, 1.25f, 0.0f, 0.0f}; }
  tl_uint8 GetGroundContact() const override { return ground ? 1 : 0; }
  bool StandsOnGround() const override { return ground; }
  bool IsFallDisplacementZero() const override { return ground; }
  void GetCapsule(tl_float32* r, tl_float32* h) const override { *r = 0.4f, *h = 1.75f; }
  void AddDisplacement(const Vec4&) override {}
  void SetPosition(const Vec4&) override {}
  void ResetPlacement() override {}
  void PostStep() override {}
  void AddPhantoms() override {}
  void RemovePhantoms() override {}
  void RefreshGroundFlag() override {}
  Vec4 GetVelocity() const override { return Vec4{0.0f, -2.0f, 0.0f, 0.0f}; }
  tl_float32 GetLastGroundHeight() const override { return groundHeight; }
  void* FindFloorHitPart() const override { return floorPart; }
  tl_uint32 GetFloorMaterial() const override { return material; }
  tl_float32 GetFloorAlpha() const override { return alpha; }

  Vec4 position{3.0f, 2.0f, -4.0f, 1.0f};
  bool ground = true;
  tl_float32 groundHeight = 1.5f;
  void* floorPart = nullptr;
  tl_uint32 material = 1305;
  tl_float32 alpha = 0.25f;
};

// The program's links: both records from the body.
class RecordWorldLinks : public ChrWorldLinks {
 public:
  ChrPhysicsState* GetPhysics(const ChrIns& chr) override { return TakeChrPhysicsState(chr); }
};
class RecordUpdateLinks : public ChrUpdateLinks {
 public:
  ChrPhysicsFrame* GetPhysicsFrame(ChrIns& chr) override { return TakeChrPhysicsFrame(chr); }
  void GetFloorEffects(tl_int32, tl_int32 out[2]) override { out[0] = out[1] = -1; }
};

class ChrPhysicsRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { ctrl.havokChara = body = new (16, TLGetDefaultHeap()) Body(); }
  void TearDown() override {
    SetChrWorldLinks(nullptr);
    SetChrUpdateLinks(nullptr);
    chr->ctrl = nullptr;
    TLDelete(chr);
  }
  PlainCtrl ctrl;  // deletes the body (and its records) with it
  Body* body = nullptr;
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000005, u"c2300", 7, nullptr, -1, -1);
};

}  // namespace

TEST_F(ChrPhysicsRecordsTest, WithoutAPhysicsCharacterThereAreNoRecords) {
  EXPECT_EQ(TakeChrPhysicsState(*chr), nullptr);
  EXPECT_EQ(TakeChrPhysicsFrame(*chr), nullptr);
  chr->ctrl = &ctrl;
  ctrl.havokChara = nullptr;
  EXPECT_EQ(TakeChrPhysicsState(*chr), nullptr);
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
  EXPECT_EQ(s->groundPart, &part);
  ChrPhysicsFrame* f = TakeChrPhysicsFrame(*chr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->grounded, 1);
  EXPECT_EQ(f->floorMaterial, 1305u);
  EXPECT_EQ(f->floorAlpha, 0.25f);
  EXPECT_EQ(f->height, 2.0f);
  EXPECT_EQ(f->pointHeight, 1.5f);
  // Written by the character code, kept; the body's values taken again.
  f->noGravity[0] = 1;
  f->pushBack = 1;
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
  EXPECT_EQ(s->groundPart, nullptr);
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

}  // namespace chrtest
