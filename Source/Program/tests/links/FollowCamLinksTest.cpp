// The follow camera over the program's action points: the points the characters publish
// reach the camera in the manager's order, and a camera inside a territory point backs out
// of it along its view line while a point without the camera bit leaves it where it is.
#include <gtest/gtest.h>

#include <cmath>

#include "Math/Matrix.h"
#include "Source/Camera/Follow/ChrExFollowCam.h"
#include "Source/Chr/ActPnt.h"
#include "Source/Combat/ActPntManImp.h"
#include "Source/Program/ProgramLinks.h"

namespace NS_ZARN {
namespace {

using namespace programlinks;

class FollowCamLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(ActPntManImp::Create(), nullptr);
    InstallFollowCamLinks();
    ASSERT_TRUE(FollowCamLinksInstalled());
  }
  void TearDown() override {
    SetFollowCamLinks(nullptr);
    ActPntManImp::Destroy();
  }
  // A point of the character `owner` at `at`, with its radius and flags.
  static ActPnt* Add(tl_int32 owner, const Vec4& at, tl_uint8 radius, tl_uint8 flags) {
    ActPnt* p = ActPntManImp::GetInstance()->AddPoint(owner);
    if (p) p->position = at, p->lockRadius = radius, p->flags = flags;
    return p;
  }
};

TEST_F(FollowCamLinksTest, ThePointsReachTheCameraInTheManagersOrder) {
  FollowCamLinks& links = GetFollowCamLinks();
  EXPECT_EQ(links.GetActionPointCount(), 0);
  const struct {
    Vec4 at;
    tl_uint8 radius, flags;
  } points[] = {{{1.0f, 2.0f, 3.0f, 1.0f}, 0, ActPnt::kLockable},
                {{0.0f, 0.0f, 2.0f, 1.0f}, 6, ActPnt::kCamera},
                {{-4.0f, 0.5f, 9.0f, 1.0f}, 2, ActPnt::kLockable | ActPnt::kFading}};
  for (const auto& p : points) ASSERT_NE(Add(0x10000001, p.at, p.radius, p.flags), nullptr);
  ASSERT_EQ(links.GetActionPointCount(), 3);
  for (tl_int32 i = 0; i < 3; ++i) {
    FollowCamActionPoint got{};
    ASSERT_TRUE(links.GetActionPoint(i, &got)) << i;
    EXPECT_EQ(got.position.x, points[i].at.x) << i;
    EXPECT_EQ(got.position.z, points[i].at.z) << i;
    EXPECT_EQ(got.radius, points[i].radius) << i;
    EXPECT_EQ(got.flags, points[i].flags) << i;
  }
  FollowCamActionPoint none{};
  EXPECT_FALSE(links.GetActionPoint(3, &none));
  EXPECT_FALSE(links.GetActionPoint(-1, &none));
}

TEST_F(FollowCamLinksTest, ACameraInsideATerritoryBacksOutOfIt) {
  // At the origin looking along +z, 2 m from the point's centre.
  Mtx44 m;
  Mtx44SetIdentity(&m);
  const struct {
    tl_uint8 flags;
    tl_float32 z;
  } cases[] = {{ActPnt::kLockable, 0.0f}, {ActPnt::kCamera, -4.0f}};
  for (const auto& c : cases) {
    ActPnt* point = Add(0x10000001, Vec4{0.0f, 0.0f, 2.0f, 1.0f}, 6, c.flags);
    ASSERT_NE(point, nullptr);
    ChrExFollowCam cam;
    cam.SetWorldMatrix(m);
    cam.AvoidTerritory(nullptr);
    EXPECT_NEAR(cam.GetWorldMatrix().Row(3).z, c.z, 1e-5f) << int(c.flags);
    point->flags = 0;
  }
}

}  // namespace
}  // namespace NS_ZARN
