// The AI manipulator: movement one frame late, the near-point cut, the code mapping of
// AI-driven players, and the think owner's equipment operations.
#include <gtest/gtest.h>

#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Game/Chr/ChrCtrl.h"
#include "Source/Game/Chr/ChrCtrlParts.h"
#include "Source/Game/Chr/ComManipulator.h"
#include "Source/Game/Chr/EnemyIns.h"

namespace chrtest {
namespace comtest {

using namespace NS_ZARN;

class Ctrl : public ChrCtrl {
 public:
  void UpdateMoveAndTurn(tl_float32, const Vec4&, const Vec4&, const Vec4&, const Vec4&, bool, bool, bool) override {}
  tl_float32 UpdateFoot(tl_float32, void*, const Vec4&) override { return 0.0f; }
};

class Physics : public ChrPhysicsChara {
 public:
  Vec4 GetPosition() const override { return Vec4{0.0f, 0.0f, 0.0f, 1.0f}; }
  Vec4 GetPreviousPosition() const override { return GetPosition(); }
  Vec4 GetAngles() const override { return Vec4{0.0f, 0.0f, 0.0f, 0.0f}; }
  tl_uint8 GetGroundContact() const override { return 1; }
  bool StandsOnGround() const override { return true; }
  bool IsFallDisplacementZero() const override { return true; }
  // The height of 2.0 matters to the near-point test: 0.01 x 2.0 = 0.02, so a point 0.015 away is
  // cut. The radius would give 0.004 and let it through.
  void GetCapsule(tl_float32* radius, tl_float32* height) const override { *radius = 0.4f, *height = 2.0f; }
  void AddDisplacement(const Vec4&) override {}
  void SetPosition(const Vec4&) override {}
  void ResetPlacement() override {}
  void PostStep() override {}
  void AddPhantoms() override {}
  void RemovePhantoms() override {}
  void RefreshGroundFlag() override {}
};

// By default it asks to move and run towards a point 5 ahead along -z, with both codes at -1;
// tests change the fields between updates.
class Think : public ComThink {
 public:
  tl_int32 GetMoveMode() const override { return mode; }
  tl_int32 GetMoveState() const override { return 1; }
  Vec4 GetTargetPoint() const override { return target; }
  bool WantsRun() const override { return true; }
  tl_int32 GetPrimaryCode() const override { return primary; }
  tl_int32 GetSecondaryCode() const override { return secondary; }
  tl_int32 mode = 1;
  Vec4 target = {0.0f, 0.0f, -5.0f, 1.0f};
  tl_int32 primary = -1, secondary = -1;
};

class Links : public ComManipulatorLinks {
 public:
  // True for every character, so that the plain enemy of the fixture goes through the code mapping
  // of AI-driven players.
  bool IsAiPlayer(const ChrIns&) override { return true; }
  tl_int32 GetWeaponIndex(const ChrIns&) override { return weapon; }
  // Counts the call but leaves the weapon index at 2, so a search for another index cannot succeed
  // and its number of tries can be read off.
  void AdvanceWeapon(ChrIns&) override { ++advances; }
  tl_int32 weapon = 2;
  int advances = 0;
};

class ComTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetComManipulatorLinks(&links);
    chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 7, nullptr, -1, -1);
    ctrl = new (16, TLGetDefaultHeap()) Ctrl();
    ctrl->havokChara = new (16, TLGetDefaultHeap()) Physics();
    ctrl->chrIns = chr;
    // From here the controller and its body hang on the character, which is why TearDown deletes
    // the character alone.
    chr->SetCtrl(ctrl);
    m.think = &think;
  }
  void TearDown() override {
    TLDelete(chr);
    SetComManipulatorLinks(nullptr);
  }
  // Length on the ground plane; y is left out.
  tl_float32 MoveLength() const { return std::sqrt(m.moveDir.x * m.moveDir.x + m.moveDir.z * m.moveDir.z); }
  Links links;
  Think think;
  ComManipulator m;
  EnemyIns* chr = nullptr;
  Ctrl* ctrl = nullptr;
};

TEST_F(ComTest, WalkingReachesTheRecordOneFrameLate) {
  m.Update(1.0f / 30.0f, ctrl);
  EXPECT_EQ(MoveLength(), 0.0f);
  m.Update(1.0f / 30.0f, ctrl);
  // The run wish shows in the dash request, not in the length, which is 0.5 here.
  EXPECT_FLOAT_EQ(MoveLength(), 0.5f);
  EXPECT_TRUE(m.dashRequest);
  // A point nearer than 0.01 x the capsule value: nothing, and no dash.
  think.target = Vec4{0.0f, 0.0f, -0.015f, 1.0f};
  // Two updates again: the first still delivers the movement worked out for the old, far point.
  m.Update(1.0f / 30.0f, ctrl);
  m.Update(1.0f / 30.0f, ctrl);
  EXPECT_EQ(MoveLength(), 0.0f);
  EXPECT_FALSE(m.dashRequest);
}

TEST_F(ComTest, CodesRaiseTheirKinds) {
  // Mode 0 takes movement out of the picture, so what is raised comes from the codes.
  think.mode = 0;
  struct Case {
    tl_int32 primary;
    std::vector<tl_int32> kinds;
    tl_float32 flickY;
  };
  // One manipulator runs through all the cases, so each also checks that the last one's requests
  // are gone: code 8 expects no kinds and a flick of 0 right after code 2 raised kind 0 and a
  // flick of 1.
  const Case cases[] = {{4, {1, 21}, 0.0f}, {2, {0}, 1.0f}, {8, {}, 0.0f}, {13, {}, 0.0f}, {16, {}, 0.0f},
                        {45, {}, 0.0f},     {22, {43}, 0.0f}, {30, {}, 0.0f}};
  for (const Case& k : cases) {
    think.primary = k.primary;
    m.Update(1.0f / 30.0f, ctrl);
    std::vector<tl_int32> raised;
    for (tl_int32 i = 0; i < kManipulatorRequestKinds; ++i)
      if (m.requests[i]) raised.push_back(i);
    EXPECT_EQ(raised, k.kinds) << "code " << k.primary;
    EXPECT_EQ(m.flickDir.y, k.flickY) << "code " << k.primary;
    // The code itself is passed on even when it raises no kind, as with 8 or 13.
    EXPECT_EQ(m.actionTypeRequest, k.primary);
  }
  // Checked apart from the table because this code shows up as a request in equipment slot entry
  // 1.
  think.primary = 14;
  m.Update(1.0f / 30.0f, ctrl);
  EXPECT_EQ(m.equipSlotRequests[1], 1);
}

TEST_F(ComTest, ThinkOwnerEquipmentOperations) {
  // Entry 5 is the last one accepted; 6 is refused.
  EXPECT_FALSE(m.SetEquipSlotRequest(6, 9));
  EXPECT_TRUE(m.SetEquipSlotRequest(5, 9));
  EXPECT_EQ(m.equipSlotRequests[5], 9);
  // Index 2 is already in hand, so it succeeds without advancing.
  EXPECT_TRUE(m.SelectWeapon(ctrl, 2));
  EXPECT_EQ(links.advances, 0);
  // The index stays at 2, so the search for 4 gives up after 7 advances.
  EXPECT_FALSE(m.SelectWeapon(ctrl, 4));
  EXPECT_EQ(links.advances, 7);
  EXPECT_FALSE(m.SelectWeapon(ctrl, -1));
  // Still 7: a negative index is refused before any advance.
  EXPECT_EQ(links.advances, 7);
  EXPECT_TRUE(m.IsActionNeutral(nullptr));
}

}  // namespace
}  // namespace chrtest
