// The sense test's line of sight through the physics world: a map collision of a floor
// and one wall, written by the project's collision writer, blocks the eyes of the owner
// toward an enemy behind it and not toward one beside it.
#include <gtest/gtest.h>

#include <string>

#include "Source/AiTarget/TargetingSystem.h"
#include "Source/AiTarget/tests/TargetingTestSupport.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysSysIns.h"
#include "tools/hkxwrite/HkxWriter.h"

namespace tgttest {

namespace {

class TargetingRayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTargetingRayCast(nullptr);  // the physics world's ray cast
    physics_ = ZarnHavokManImp::Create(nullptr);
    ASSERT_NE(nullptr, physics_);
    physics_->Init();
    ASSERT_TRUE(HkxMan::Create());
    // A floor of 20 m across with its top at 0 and a wall 3 m high across z = 5, from
    // x = -2 to x = 2, 0.2 m thick.
    const gwtools::HkxBoxDesc wall = {0.0f, 1.5f, 5.0f, 2.0f, 1.5f, 0.1f};
    const std::string bytes = gwtools::WriteHkx(gwtools::BoxFloorFile(10.0f, 0.0f, 100, {wall}));
    res_ = HkxMan::GetInstance()->LoadHkx(u"wall", bytes.data(), static_cast<tl_uint32>(bytes.size()));
    ASSERT_NE(nullptr, res_);
    map_ = ZarnPhysSysIns::CreateFromHkx(res_, &owner_, ZarnPhysIns::kOwnerMapObject, TLGetDefaultHeap());
    ASSERT_NE(nullptr, map_);
    map_->SetWorld(physics_->GetWorld());
    map_->AddToWorld();
    physics_->Step(1.0f / 30.0f);
    physics_->PostStep();
  }
  void TearDown() override {
    if (map_) map_->Release();
    if (res_) HkxMan::GetInstance()->ReleaseHkx(res_);
    HkxMan::Destroy();
    ZarnHavokManImp::Destroy();
  }

  ZarnHavokManImp* physics_ = nullptr;
  HkxResCap* res_ = nullptr;
  ZarnPhysSysIns* map_ = nullptr;
  int owner_ = 0;
};

TEST_F(TargetingRayTest, TheWallOfTheMapCollisionHidesAnEnemyButNotAFriend) {
  FakeOwner owner;  // at the origin facing +z: eye distance 10, near 2, H 60, V 30
  owner.SampleSight();
  owner.eye = 1.6f;
  struct Case {
    const char* what;
    Vec4 at;
    bool lineOfSight, sensed;
  } cases[] = {
      {"8 m ahead behind the wall", {0.0f, 0.0f, 8.0f, 1.0f}, true, false},
      {"8 m ahead behind the wall, as a friend", {0.0f, 0.0f, 8.0f, 1.0f}, false, true},
      {"4 m ahead before the wall", {0.0f, 0.0f, 4.0f, 1.0f}, true, true},
      {"past the wall's end", {3.5f, 0.0f, 8.0f, 1.0f}, true, true},
      {"1.5 m behind the owner (near)", {0.0f, 0.0f, -1.5f, 1.0f}, true, true},
  };
  for (const Case& c : cases) {
    SenseCandidate cand;
    cand.position = c.at;
    cand.eyeHeight = 1.6f;
    EXPECT_EQ(c.sensed, SenseTest(owner, cand, c.lineOfSight)) << c.what;
  }
  // The eyes above the wall's top see over it.
  owner.eye = 3.5f;
  SenseCandidate high;
  high.position = Vec4{0.0f, 0.0f, 8.0f, 1.0f};
  high.eyeHeight = 3.5f;
  EXPECT_TRUE(SenseTest(owner, high, true));
}

}  // namespace

}  // namespace tgttest
