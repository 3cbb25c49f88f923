// The lock-camera rows (their sources, the blend, missing and damaged tables) and the
// lock-on framing (dead zone, chase, pitch limits by height).
#include <cmath>

#include "Source/Camera/Follow/tests/FollowCamTestSupport.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace followcamtest {
namespace {

// Rows made here differ only in distance, so the distance a camera reaches tells which row it
// took.
paramgen::LockCamRow Dist(float d) {
  paramgen::LockCamRow r;
  r.camDist = d;
  return r;
}

// One update moves a value 5 percent of the way to the row's. The distance starts at 4 and the row
// asks for 8, so it becomes 4 + 4 * 0.05 = 4.2; the shift ratio goes from 0.6 toward 1 and gives
// 0.62.
TEST_F(FollowCamTest, ARowIsBlendedTowardFivePercentPerUpdate) {
  ParamScope params;
  paramgen::LockCamRow row;
  row.camDist = 8.0f;
  row.fovY = 30.0f;  // acts as 38
  row.rotMinX = -20.0f;
  row.lockShiftRatio = 1.0f;
  row.chrOrgOffsetY = 2.42f;
  ASSERT_TRUE(params.Load({{0, row}}));
  ChrExFollowCam cam;
  const tl_float32 fov = cam.GetFov();
  cam.Update(kDt, nullptr, nullptr);
  EXPECT_NEAR(cam.CamDistTarget, 4.2f, 1e-5f);
  // From 43 degrees toward 38 gives 42.75; the row's raw 30 would have given 42.35.
  EXPECT_NEAR(cam.GetFov(), fov + (38.0f * kDeg - fov) * 0.05f, 1e-6f);
  EXPECT_NEAR(cam.RotRange.MinX, -40.0f * kDeg + 20.0f * kDeg * 0.05f, 1e-6f);
  EXPECT_NEAR(cam.LockRotXShiftRatio, 0.62f, 1e-6f);
  EXPECT_NEAR(cam.ChrOrgOffset.y, 1.47f, 1e-5f);
  EXPECT_EQ(cam.ChrOrgOffset.x, 0.0f);
  EXPECT_EQ(cam.RotRange.MaxX, 1.2217305f);
}

TEST_F(FollowCamTest, TheRowSourcesTakeTheirTurns) {
  ParamScope params;
  ASSERT_TRUE(params.Load({{0, Dist(4)}, {3, Dist(24)}, {5, Dist(10)}, {6, Dist(14)}, {7, Dist(20)}, {9, Dist(8)}}));
  NS_ZARN::GameMan::Create();
  NS_ZARN::GameMan* game = NS_ZARN::GameMan::GetInstance();
  struct Case {
    const char* what;
    tl_int32 map, event, boss, debug, eventRequest, bossRequest;
    bool bossLock;
    float dist;
  };
  const Case cases[] = {
      {"no source: row 0", -1, -1, -1, -1, -1, -1, false, 4},
      {"map", 9, -1, -1, -1, -1, -1, false, 8},
      {"event request over map", 9, -1, -1, -1, 3, -1, false, 24},
      {"event id over its request", 9, 6, -1, -1, 3, -1, false, 14},
      {"boss row only while boss-locked", 9, -1, 7, -1, -1, -1, false, 8},
      {"boss row", 9, -1, 7, -1, -1, -1, true, 20},
      {"boss request", 9, -1, -1, -1, -1, 3, true, 24},
      {"boss lock without a boss source keeps the map row", 9, -1, -1, -1, -1, -1, true, 8},
      {"debug id over a boss lock", 9, 6, 7, 5, 3, 3, true, 10},
      {"missing row: row 0", 11, -1, -1, -1, -1, -1, false, 4},
  };
  for (const Case& c : cases) {
    ChrExFollowCam cam;
    cam.MapLockCamParamId = c.map;
    cam.EventLockCamParamId = c.event;
    cam.BossLockCamParamId = c.boss;
    cam.LockCamParamId = c.debug;
    cam.IsBossLock = c.bossLock;
    // GameMan is shared by the cases, so both requests are written each time, -1 included, and
    // none carries over.
    game->camModeParamTargetId = c.eventRequest;
    game->camModeParamTargetIdForBossLock = c.bossRequest;
    // The usual start value of 4 is also row 0's distance. Starting from 0 makes the row 0 cases
    // prove that a row was applied, and a rate of 1 covers the whole way in one update.
    cam.CamDistTarget = 0.0f;
    cam.LockCamParamLerpRate = 1.0f;
    cam.Update(kDt, nullptr, nullptr);
    EXPECT_NEAR(cam.CamDistTarget, c.dist, 1e-5f) << c.what;
  }
  // A script request lasts one update.
  ChrExFollowCam cam;
  cam.MapLockCamParamId = 9;
  cam.LockCamParamLerpRate = 1.0f;
  game->camModeParamTargetId = 3;
  cam.Update(kDt, nullptr, nullptr);
  EXPECT_NEAR(cam.CamDistTarget, 24.0f, 1e-5f);
  cam.Update(kDt, nullptr, nullptr);
  EXPECT_NEAR(cam.CamDistTarget, 8.0f, 1e-5f);
  NS_ZARN::GameMan::Destroy();
}

// A row with distance 8 taken at the usual rate would show as 4.2 after one update, so an exact 4
// proves that no row was applied.
TEST_F(FollowCamTest, WithoutRowZeroOrATableTheValuesStay) {
  {
    ChrExFollowCam cam;
    cam.Update(kDt, nullptr, nullptr);  // no parameter manager
    EXPECT_EQ(cam.CamDistTarget, 4.0f);
  }
  ParamScope params;
  {
    ChrExFollowCam cam;
    cam.Update(kDt, nullptr, nullptr);  // no table
    EXPECT_EQ(cam.CamDistTarget, 4.0f);
  }
  // A damaged table is refused by the reader and so changes nothing either.
  paramgen::Bytes bytes = paramgen::WriteParamTable(paramgen::LockCamParamTable({{0, Dist(8)}}));
  paramgen::Bytes cut(bytes.begin(), bytes.begin() + 0x38);
  params.LoadBytes(cut);
  EXPECT_EQ(NS_ZARN::SoloParamMan::GetInstance()->GetSlotTable(ChrExFollowCam::kLockCamParamSlot), nullptr);
  {
    ChrExFollowCam cam;
    cam.Update(kDt, nullptr, nullptr);
    EXPECT_EQ(cam.CamDistTarget, 4.0f);
    EXPECT_EQ(cam.GetFov(), NS_ZARN::ZarnPersCam::kDefaultFov);
  }
  // Neither the wanted row 9 nor the fallback row 0 is in this table, and row 2 is not taken in
  // their place.
  ASSERT_TRUE(params.Load({{2, Dist(8)}}));
  ChrExFollowCam cam;
  cam.MapLockCamParamId = 9;
  cam.Update(kDt, nullptr, nullptr);
  EXPECT_EQ(cam.CamDistTarget, 4.0f);
}

// The framing with the shift turned off (the goal is the target's own direction) and
// the view line along +z at pivot height.
class LockFrame : public FollowCamTest {
 protected:
  LockFrame() {
    cam.RotCenterPos = {0.0f, 1.42f, 0.0f, 1.0f};
    cam.FulcrumPos = {0.0f, 1.42f, -2.0f, 1.0f};
    cam.LockRotXShiftRatio = 0.0f;
  }
  // Puts the target dz away horizontally, yawDeg round from +z and dy above the pivot. Both angles
  // start at 0, so what they hold after the call is the single step itself.
  void Aim(tl_float32 yawDeg, tl_float32 dy, tl_float32 dz) {
    cam.LockOnTargetPos = {dz * std::sin(yawDeg * kDeg), 1.42f + dy, dz * std::cos(yawDeg * kDeg), 1.0f};
    cam.CamRotX = cam.CamRotY = 0.0f;
    cam.FrameLockOn();
  }
  ChrExFollowCam cam;
};

TEST_F(LockFrame, ADeadZoneHoldsTheViewAndLargerErrorsLoseThirtyPercent) {
  struct Case {
    tl_float32 errorDeg, expectedDeg;
  };
  // Within 3 degrees: still; a full step under 3 degrees chases only the excess over 3;
  // 10 degrees and more: 30 % of the error.
  const Case cases[] = {{2.0f, 0.0f}, {-2.9f, 0.0f}, {6.0f, 0.9f}, {10.0f, 3.0f}, {20.0f, 6.0f}, {-40.0f, -12.0f}};
  // For 6 degrees a 30 percent step would be 1.8, under 3, so 0.3 * (6 - 3) = 0.9 is taken. For 10
  // degrees it is 3 and is taken whole.
  for (const Case& c : cases) {
    Aim(c.errorDeg, 0.0f, 5.0f);
    EXPECT_NEAR(cam.CamRotY / kDeg, c.expectedDeg, 1e-3f) << c.errorDeg;
    EXPECT_NEAR(cam.CamRotX, 0.0f, 1e-6f);
    EXPECT_FALSE(cam.IsForceFrontLock);
  }
}

TEST_F(LockFrame, PitchLimitsWidenWithTheTargetsHeightDifference) {
  cam.LockRotChaseRate = 1.0f;  // the goal in one step
  struct Case {
    tl_float32 begin, end, dy, horizontal, pitchDeg;
  };
  // Seen from the pivot every target is steeper than 70 degrees (0.4 over 0.1 is 76, 3 over 0.5 is
  // 80.5), so the pitch reached is the limit itself. Positive pitch looks down, toward a target
  // below.
  const Case cases[] = {
      {0.5f, 2.0f, -0.4f, 0.1f, 40.0f},   // level: -40..40
      {0.5f, 2.0f, 0.4f, 0.1f, -40.0f},
      {0.5f, 2.0f, -3.0f, 0.5f, 70.0f},   // 2 m or more: -40..70
      {0.5f, 2.0f, 3.0f, 0.5f, -40.0f},
      {1.0f, 1.0f, -1.0f, 0.1f, 40.0f},   // Begin = End: at that height still the lock limits
      {1.0f, 1.0f, -1.5f, 0.1f, 70.0f},   // above it the normal ones
  };
  for (const Case& c : cases) {
    cam.RotRangeLerpHeight = {c.begin, c.end};
    Aim(0.0f, c.dy, c.horizontal);
    EXPECT_NEAR(cam.CamRotX / kDeg, c.pitchDeg, 1e-3f) << c.dy << " " << c.begin;
  }
}

TEST_F(LockFrame, TheShiftPutsTheTargetAboveTheViewAxis) {
  cam.LockRotXShiftRatio = 0.6f;
  cam.LockRotChaseRate = 1.0f;
  cam.UpdateTargetRotXByLock = true;
  Aim(0.0f, 0.0f, 10.0f);
  // The angle wanted at the eye between the view axis and the target: 0.6 of half the view angle,
  // 12.9 degrees for 43.
  const tl_float32 s = 0.6f * cam.GetFov() * 0.5f;
  // Sine rule in the triangle of eye, pivot and target, with the eye 2 behind the pivot and the
  // target 10 ahead: e is the angle at the target, about 2.6 degrees. The axis tips down by s + e,
  // about 15.5.
  const tl_float32 e = std::asin(std::sin(s) * 2.0f / 10.0f);
  EXPECT_NEAR(cam.CamRotX, s + e, 1e-5f);
  EXPECT_EQ(cam.TargetRotX, cam.CamRotX);
  EXPECT_EQ(cam.ForceFrontLockRotX, cam.CamRotX);
}

}  // namespace
}  // namespace followcamtest
