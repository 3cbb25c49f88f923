// The follow camera in the test room: which materials stop a camera cast, the classic
// camera's pull-in, the new camera's wall escape and final pull-in, and the territory
// spheres.
#include <cmath>

#include "Source/Camera/Follow/tests/FollowCamTestSupport.h"

namespace followcamtest {
namespace {

// A wall 1.5 m behind the pivot (the camera's side), the others far off; the pillar
// stands in front of the character.
class RoomTest : public FollowCamTest {
 protected:
  RoomTest() : room_(1.5f, -10.0f, 10.0f, -10.0f, -5.0f) {}
  RoomScope room_;
};

TEST_F(RoomTest, SeeThroughMaterialsNeverStopACast) {
  ChrExFollowCam cam;
  const Vec4 origin = {0.0f, 1.42f, 0.0f, 1.0f};
  struct Case {
    const char* what;
    Vec4 to;
    bool hit;
    tl_float32 reach;  // distance of the pulled-in point from the origin
  };
  const Case cases[] = {
      {"material 100 behind", {0.0f, 1.42f, 4.0f, 1.0f}, true, 1.45f},
      {"material 300 to the right", {15.0f, 1.42f, 0.0f, 1.0f}, true, 9.95f},
      {"material 512 to the left", {-15.0f, 1.42f, 0.0f, 1.0f}, false, 15.0f},
      {"pillar 250 passed, then 100", {0.0f, 1.42f, -15.0f, 1.0f}, true, 9.95f},
  };
  for (const Case& c : cases) {
    Vec4 p = c.to;
    EXPECT_EQ(cam.PullIn(room_.World(), origin, &p), c.hit) << c.what;
    EXPECT_NEAR(Dist(p, origin), c.reach, 0.01f) << c.what;
  }
  // Without a world nothing is cast.
  Vec4 p = cases[0].to;
  EXPECT_FALSE(cam.PullIn(nullptr, origin, &p));
  EXPECT_EQ(p.z, 4.0f);
}

TEST_F(RoomTest, TheClassicCameraPullsItsTargetInFrontOfTheWallAndSettlesThere) {
  ChrExFollowCam::newCameraFlag = false;
  ChrExFollowCam cam;
  FakeChr chr;
  cam.Update(kDt, &chr, room_.World());
  const tl_float32 fraction = (cam.CamPosTarget.z - cam.LookAtPos.z) / 4.0f;
  EXPECT_NEAR(fraction, 0.3625f, 0.01f);
  EXPECT_NEAR(cam.CamPosTarget.y, cam.LookAtPos.y, 1e-4f);
  EXPECT_FALSE(cam.IsEscapeWallMode);
  for (int i = 0; i < 90; ++i) cam.Update(kDt, &chr, room_.World());
  EXPECT_NEAR(cam.CamPosTarget.z, 1.45f, 0.04f);
  EXPECT_NEAR(Dist(cam.CamPos, cam.CamPosTarget), 0.0f, 0.01f);
  EXPECT_NEAR(Dist(cam.GetWorldMatrix().Row(3), cam.CamPosTarget), 0.0f, 0.01f);
  EXPECT_LT(cam.GetWorldMatrix().Row(3).z, 1.5f);
}

TEST_F(RoomTest, TheNewCameraMovesOnlyTheMatrixInFrontOfAWallStraightBehind) {
  ChrExFollowCam cam;
  FakeChr chr;
  for (int i = 0; i < 3; ++i) {
    cam.Update(kDt, &chr, room_.World());
    EXPECT_EQ(cam.EscapeWallRotY, 0.0f);
    EXPECT_NEAR(cam.CamPos.z, 4.0f, 1e-3f);  // the chase goes on from the free position
    EXPECT_NEAR(cam.GetWorldMatrix().Row(3).z, 1.45f, 0.01f);
    EXPECT_NEAR(cam.GetWorldMatrix().Row(2).z, -1.0f, 1e-5f);  // still looking at the pivot
  }
  // Both wings meet the wall alike: nothing turns, and the mode stays off from the reset.
  EXPECT_NEAR(cam.EscapeWallWingHitFractionPlus, 0.745f, 0.01f);
  EXPECT_NEAR(cam.EscapeWallWingHitFractionMinus, cam.EscapeWallWingHitFractionPlus, 1e-4f);
  EXPECT_FALSE(cam.IsEscapeWallMode);
}

// A wall 0.4 m to the right of the pivot origin, so that the right wing meets it before
// its middle.
class WingTest : public FollowCamTest {
 protected:
  WingTest() : room_(20.0f, -20.0f, 0.4f, -20.0f, -15.0f) {
    cam.IsEscapeWallMode = true;
    cam.ResetRequest = false;
    cam.FulcrumDist = 2.0f;
  }
  void Place(tl_float32 x) {
    cam.ChrOrgPos = cam.LookAtPos = {x, 1.42f, 0.0f, 1.0f};
    cam.CamPosTarget = {x, 1.42f, 4.0f, 1.0f};
  }
  RoomScope room_;
  ChrExFollowCam cam;
};

TEST_F(WingTest, OneWingTurnsTheTargetAwayTwoDegreesMorePerUpdateUpToEight) {
  const tl_float32 grows[] = {2, 4, 6, 8, 8, 8};
  for (tl_float32 step : grows) {
    Place(0.0f);
    cam.EscapeWall(kDt, room_.World());
    EXPECT_NEAR(std::fabs(cam.EscapeWallRotY) / kDeg, step, 1e-3f);
    EXPECT_EQ(cam.ChrTransChaseRate, 0.15f);
    EXPECT_EQ(cam.TargetChaseRateXZ, 0.15f);
    EXPECT_TRUE((cam.EscapeWallWingHitFractionPlus == 0.0f) != (cam.EscapeWallWingHitFractionMinus == 0.0f));
    // The target turned about the pivot origin, away from the wall, and the fulcrum lies
    // on its line.
    EXPECT_LT(cam.CamPosTarget.x, 0.0f);
    EXPECT_NEAR(Dist(cam.CamPosTarget, cam.ChrOrgPos), 4.0f, 1e-4f);
    EXPECT_NEAR(std::atan2(-cam.CamPosTarget.x, cam.CamPosTarget.z), step * kDeg, 1e-4f);
    EXPECT_NEAR(Dist(cam.FulcrumPos, cam.LookAtPos), 2.0f, 1e-4f);
  }
  // Clear of the wall: the step decays by 0.55 and stops below one degree; the chase
  // rates return by 1/30 of their distance per update.
  const tl_float32 decays[] = {4.4f, 2.42f, 1.331f, 0.0f};
  tl_float32 rate = 0.15f;
  for (tl_float32 step : decays) {
    Place(-5.0f);
    cam.EscapeWall(kDt, room_.World());
    EXPECT_NEAR(std::fabs(cam.EscapeWallRotY) / kDeg, step, 1e-3f);
    rate += (0.1f - rate) * 0.033333335f;
    EXPECT_NEAR(cam.ChrTransChaseRate, rate, 1e-6f);
    EXPECT_NEAR(cam.TargetChaseRateXZ, rate, 1e-6f);
    EXPECT_TRUE(cam.IsEscapeWallMode);
  }
}

TEST_F(WingTest, TheStickOrALockStopsTheEscapeAndTheClassicCameraCastsNoWings) {
  cam.EscapeWallRotY = 4.0f * kDeg;
  cam.IsHandControl = true;
  Place(0.0f);
  cam.EscapeWall(kDt, room_.World());
  EXPECT_FALSE(cam.IsEscapeWallMode);
  EXPECT_EQ(cam.EscapeWallRotY, 0.0f);
  EXPECT_EQ(cam.CamPosTarget.x, 0.0f);

  ChrExFollowCam::newCameraFlag = false;
  cam.IsHandControl = false;
  cam.IsEscapeWallMode = true;
  cam.ChrTransChaseRate = 0.15f;
  cam.EscapeWall(kDt, room_.World());
  EXPECT_FALSE(cam.IsEscapeWallMode);
  EXPECT_EQ(cam.EscapeWallWingHitFractionPlus + cam.EscapeWallWingHitFractionMinus, 0.0f);
  EXPECT_EQ(cam.ChrTransChaseRate, 0.15f);  // untouched while the flag is off
}

TEST_F(FollowCamTest, EveryWingAngleGivesFiniteWings) {
  ChrExFollowCam cam;
  cam.ChrOrgPos = {0.0f, 1.42f, 0.0f, 1.0f};
  cam.CamPosTarget = {0.0f, 1.42f, 4.0f, 1.0f};
  for (tl_float32 deg : {0.0f, 5.0f, 45.0f, 90.0f}) {
    cam.EscapeWallWingAngY = deg * kDeg;
    Vec4 o[2], v[2];
    cam.GetWings(&o[0], &v[0], &o[1], &v[1]);
    for (int w = 0; w < 2; ++w) {
      EXPECT_TRUE(std::isfinite(o[w].x) && std::isfinite(o[w].z) && std::isfinite(v[w].x)) << deg;
      EXPECT_NEAR(std::fabs(o[w].x), 0.34f, 1e-4f) << deg;  // beside the pivot origin
      EXPECT_NEAR(o[w].z, 0.0f, 1e-4f) << deg;
    }
  }
}

TEST_F(FollowCamTest, TerritorySpheresPushTheCameraBackAlongItsViewLine) {
  RecordingLinks links;
  links.points.push_back({{0.0f, 0.0f, 2.0f, 1.0f}, 6, NS_ZARN::FollowCamActionPoint::kTerritory});
  links.points.push_back({{0.0f, 0.0f, 1.0f, 1.0f}, 20, 0});  // not a territory
  ChrExFollowCam cam;
  Mtx44 m;
  Mtx44SetIdentity(&m);  // at the origin looking along +z, 2 m from the centre
  cam.SetWorldMatrix(m);
  cam.AvoidTerritory(nullptr);
  EXPECT_NEAR(cam.GetWorldMatrix().Row(3).z, -4.0f, 1e-5f);
  EXPECT_NEAR(Dist(cam.GetWorldMatrix().Row(3), links.points[0].position), 6.0f, 1e-5f);
  EXPECT_EQ(cam.TerritoryAvoidMtx.m[3][2], cam.GetWorldMatrix().m[3][2]);
  EXPECT_TRUE(links.calls.empty());

  // Shown on request, inside or not.
  cam.DispTerritoryAvoid = true;
  cam.AvoidTerritory(nullptr);
  ASSERT_EQ(links.calls.size(), 3u);
  EXPECT_EQ(links.calls[0], "primary 0.25,0,0.25,0.4");
  EXPECT_EQ(links.calls[2], "sphere r6");

  // Off: the working matrix stays as it was.
  cam.UseTerritoryAvoid = false;
  cam.TerritoryAvoidMtx.m[3][0] = 123.0f;
  cam.SetWorldMatrix(m);
  cam.AvoidTerritory(nullptr);
  EXPECT_EQ(cam.TerritoryAvoidMtx.m[3][0], 123.0f);
  EXPECT_EQ(cam.GetWorldMatrix().m[3][2], 0.0f);
}

}  // namespace
}  // namespace followcamtest
