// The follow camera's update order, its angles (stick, release, turn to front) and its
// tracking (carry, height adjustment, degenerate views, the NaN guard).
#include <cmath>
#include <cstring>

#include "Source/Camera/Follow/tests/FollowCamTestSupport.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace followcamtest {
namespace {

constexpr tl_float32 kPi = 3.14159265f;

// Brings a difference of angles into -pi to pi, so yaws on either side of the seam compare as
// close: 3.1 minus -3.1 is 6.2 and becomes about -0.083.
tl_float32 Wrap(tl_float32 a) { return std::remainder(a, 2.0f * kPi); }

// The null world means that no cast can shorten the distance, so the numbers are those of the
// plain placement.
TEST_F(FollowCamTest, TheFirstUpdatePutsTheCameraLevelBehindTheCharacterAtFullDistance) {
  ChrExFollowCam cam;
  FakeChr chr;
  cam.Update(kDt, &chr, nullptr);
  const Mtx44& m = cam.GetWorldMatrix();
  // The camera looks along -z, so right, the cross product of up and forward, is -x. Row 3 is the
  // pivot height of 1.42 and the 4 m distance on the +z side.
  const tl_float32 expected[4][3] = {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1.42f, 4.0f}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[r][c], expected[r][c], 1e-5f) << r << "," << c;
  EXPECT_EQ(cam.CamRotX, 0.0f);
  // The yaw sits on the seam, where +pi and -pi are the same direction, so only its size is
  // compared.
  EXPECT_NEAR(std::fabs(cam.CamRotY), kPi, 1e-6f);
  // A reset lands on the target without a chase, and the one-update inputs are spent.
  EXPECT_EQ(cam.CamPos.x, cam.CamPosTarget.x);
  EXPECT_EQ(cam.CamPos.z, cam.CamPosTarget.z);
  EXPECT_FALSE(cam.ResetRequest);
  EXPECT_NEAR(Wrap(cam.GetCamRotY() - cam.CamRotY), 0.0f, 1e-6f);
}

// Without a character, the request flags must survive for the first update that has one, while the
// parameter targets in GameMan are still consumed.
TEST_F(FollowCamTest, WithoutACharacterOnlyTheParameterBlendAndTheSpeedsRun) {
  NS_ZARN::GameMan::Create();
  NS_ZARN::GameMan* game = NS_ZARN::GameMan::GetInstance();
  ASSERT_NE(game, nullptr);
  ChrExFollowCam cam;
  const Mtx44 before = cam.GetWorldMatrix();  // the plain camera's default placement
  EXPECT_EQ(before.m[3][1], 4.0f);
  EXPECT_EQ(before.m[3][2], -8.0f);
  game->camModeParamTargetId = 7;
  game->camModeParamTargetIdForBossLock = 8;
  cam.IsLockOn = true;
  cam.FrontTurnRequest = true;
  struct Speeds {
    tl_float32 option, speed, hiSpeed;
  };
  // The middle option is not the mean of the ends: 0.5 gives 120, while halfway between 80 and 240
  // would be 160. All three rows are needed to pin the curve.
  const Speeds table[] = {{1.0f, 240.0f, 500.0f}, {0.0f, 80.0f, 180.0f}, {0.5f, 120.0f, 260.0f}};
  for (const Speeds& s : table) {
    cam.OptionRotSpeedRate = s.option;
    cam.Update(kDt, nullptr, nullptr);
    EXPECT_NEAR(cam.RotSpeed.X / kDeg, s.speed, 1e-3f);
    EXPECT_NEAR(cam.RotSpeed.Y / kDeg, s.speed, 1e-3f);
    EXPECT_NEAR(cam.RotHiSpeed.Y / kDeg, s.hiSpeed, 1e-3f);
  }
  // Both ids are back at -1 after the updates, so a request for a parameter set has to be made
  // again to stay in force.
  EXPECT_EQ(game->camModeParamTargetId, -1);
  EXPECT_EQ(game->camModeParamTargetIdForBossLock, -1);
  EXPECT_TRUE(cam.ResetRequest);
  EXPECT_TRUE(cam.IsLockOn);
  EXPECT_TRUE(cam.FrontTurnRequest);
  EXPECT_EQ(0, std::memcmp(&before, &cam.GetWorldMatrix(), sizeof before));
  // CamPos is still at its initial value although the matrix stands at z = -8, which shows that no
  // chase has run.
  EXPECT_EQ(cam.CamPos.z, 0.0f);
  // The instance is shared by the process, so it is removed before another test can meet it.
  NS_ZARN::GameMan::Destroy();
}

TEST_F(FollowCamTest, TheClassIsFoundByNameAsAPerspectiveCamera) {
  TLRF::TLRuntimeClass* record = TLRF::TLRuntimeClass::FindByName("ChrExFollowCam");
  // A fatal check, because the next lines dereference the record.
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->GetBaseClass(), nullptr);
  EXPECT_STREQ(record->GetBaseClass()->GetName(), "ZarnPersCam");
  ChrExFollowCam cam;
  EXPECT_EQ(cam.GetRuntimeClass(), record);
  EXPECT_EQ(ChrExFollowCam::GetRuntimeClassStatic(), record);
  EXPECT_TRUE(cam.EnableChrFollowCam);  // no property set: the default
}

TEST_F(FollowCamTest, WhileLockedOnTheStickNudgesOnlyWhenTheAdjustmentIsOn) {
  ChrExFollowCam cam;
  FakeChr chr;
  cam.Update(kDt, &chr, nullptr);
  chr.stick = {1.0f, 1.0f, 0.0f, 0.0f};
  cam.IsLockOn = true;
  // The target is level with the pivot and straight ahead of the camera.
  cam.LockOnTargetPos = {0.0f, 1.42f, -10.0f, 1.0f};
  cam.Update(kDt, &chr, nullptr);
  EXPECT_FALSE(cam.IsHandControl);  // the stick does not count while locked on
  EXPECT_EQ(cam.TransChaseByControlEndRate, 1.0f);
  EXPECT_EQ(cam.LockCamAdjustRotX, 0.0f);
  EXPECT_FALSE(cam.IsLockOn);  // one update only

  cam.EnableLockCamAdjust = true;
  // The angles start from zero so that the expected values below are the nudge alone.
  cam.CamRotX = cam.CamRotY = 0.0f;
  cam.NudgeLockOn(chr.stick);
  // One call covers 0.3 of the way to the limit: 6 degrees gives 1.8 for the pitch and 8 gives 2.4
  // for the yaw. The stick's x drives the pitch and its y the yaw.
  EXPECT_NEAR(cam.LockCamAdjustRotX, 6.0f * kDeg * 0.3f, 1e-6f);
  EXPECT_NEAR(cam.LockCamAdjustRotY, 8.0f * kDeg * 0.3f, 1e-6f);
  EXPECT_NEAR(cam.CamRotX, 1.8f * kDeg, 1e-6f);
  EXPECT_NEAR(cam.CamRotY, 2.4f * kDeg, 1e-6f);
}

// Calls SelectAngles directly after one normal update, so the lock is seen as it starts, with its
// full time still remaining.
TEST_F(FollowCamTest, ATurnToFrontKeepsThePlayersPitchUnlessAskedToLevel) {
  for (bool level : {false, true}) {
    ChrExFollowCam cam;
    FakeChr chr;
    cam.Update(kDt, &chr, nullptr);
    cam.TargetRotX = 20.0f * kDeg;
    cam.CamRotX = 20.0f * kDeg;
    cam.UpdateTargetRotXByFrontLock = level;
    cam.FrontTurnRequest = true;
    cam.SelectAngles();
    EXPECT_TRUE(cam.IsForceFrontLock);
    EXPECT_NEAR(cam.ForceFrontLockRotX, level ? 0.0f : 20.0f * kDeg, 1e-6f);
    EXPECT_EQ(cam.ForceFrontLockRemainTime, cam.ForceFrontLockTime);
  }
}

TEST_F(FollowCamTest, WalkingSidewaysShortensTheLeverAndSwingsTheYaw) {
  ChrExFollowCam cam;
  FakeChr chr;
  cam.Update(kDt, &chr, nullptr);
  // The first update is a reset; the second makes the saved state that of a settled camera.
  cam.Update(kDt, &chr, nullptr);
  // Taken before the move, because the lever is computed from the saved matrix and not from the
  // one the update builds.
  const Vec4 shownBefore = cam.GetWorldMatrix().Row(3);
  const tl_float32 yawBefore = cam.CamRotY;
  chr.position.x = 1.0f;  // the smoothed position moves 0.1 m across the view
  cam.Update(kDt, &chr, nullptr);
  EXPECT_NEAR(cam.ChrMtx.m[3][0], 0.1f, 1e-6f);
  // The sideways move is 0.1 of the 0.3 maximum, so a third is taken off: a distance of about 4 m
  // leaves a lever of about 2.67 m.
  EXPECT_NEAR(cam.FulcrumDist, Dist(shownBefore, cam.LookAtPos) * (1.0f - 0.1f / 0.3f), 1e-4f);
  // The yaw starts at the seam, looking along -z. Lowering it from pi makes its sine positive,
  // which turns the view towards +x.
  EXPECT_LT(Wrap(cam.CamRotY - yawBefore), 0.0f);  // toward +x, the walking direction
  // The fulcrum and target took only 30 % of the move.
  const tl_float32 behindX = cam.FulcrumPos.x - cam.LookAtPos.x;
  // The fulcrum lags on the -x side of the look-at point, and this lag is what swings the yaw.
  EXPECT_LT(behindX, 0.0f);
}

TEST_F(FollowCamTest, AVerticalForwardRowGivesTheStoredAngles) {
  ChrExFollowCam cam;
  Mtx44 m;
  Mtx44SetIdentity(&m);
  // Looking straight down leaves no horizontal part to take a yaw from, so the stored one must
  // come back unchanged, while the pitch still comes from the row.
  m.m[2][0] = 0.0f, m.m[2][1] = -1.0f, m.m[2][2] = 0.0f;
  cam.SetWorldMatrix(m);
  cam.CamRotY = 1.25f;
  EXPECT_EQ(cam.GetCamRotY(), 1.25f);
  EXPECT_NEAR(cam.GetCamRotX(), 90.0f * kDeg, 1e-6f);
}

// Follows the yaw speed from the first update of the ramp through full speed to the release.
TEST_F(FollowCamTest, AFullSidewaysStickRampsToTheHighSpeed) {
  ChrExFollowCam cam;
  FakeChr chr;
  cam.Update(kDt, &chr, nullptr);
  chr.stick = {0.0f, 1.0f, 0.0f, 0.0f};
  // The yaw is taken again from the line between the camera and the rotation centre before the
  // stick turns it, so the step is measured from there and not from the old CamRotY.
  const Vec4 back = {cam.RotCenterPos.x - cam.CamPos.x, 0.0f, cam.RotCenterPos.z - cam.CamPos.z, 0.0f};
  const tl_float32 resynced = ChrExFollowCam::DirToYawOr(back, 0.0f);
  cam.Update(kDt, &chr, nullptr);
  EXPECT_NEAR(cam.RotHiSpeedRate, 1.0f / 18.0f, 1e-6f);
  // At 1/18 of the ramp the speed is 120 + 140 / 18, about 127.78 degrees per second; over 1/30 s
  // that is 4.259 degrees, or 0.0743381 radians.
  EXPECT_NEAR(Wrap(cam.CamRotY - resynced), 0.0743381f, 1e-5f);
  EXPECT_EQ(cam.RotCtrlRate, 1.0f);
  EXPECT_TRUE(cam.IsHandControl);
  // With the update above this makes 18 steps of 1/18, which completes the ramp.
  for (int i = 0; i < 17; ++i) cam.Update(kDt, &chr, nullptr);
  EXPECT_NEAR(cam.RotHiSpeedRate, 1.0f, 1e-5f);
  const tl_float32 before = cam.CamRotY;
  // One further update at full ramp gives a clean step of 260 / 30, about 8.67 degrees.
  cam.Update(kDt, &chr, nullptr);
  EXPECT_NEAR(Wrap(cam.CamRotY - before), 260.0f * kDeg / 30.0f, 1e-4f);

  // Released: the target points follow fully, then less by 1/30 per update.
  chr.stick = {0.0f, 0.0f, 0.0f, 0.0f};
  cam.Update(kDt, &chr, nullptr);
  EXPECT_FALSE(cam.IsHandControl);
  EXPECT_EQ(cam.TransChaseByControlEndRate, 1.0f);
  cam.Update(kDt, &chr, nullptr);
  EXPECT_NEAR(cam.TransChaseByControlEndRate, 1.0f - 1.0f / 30.0f, 1e-6f);
}

TEST_F(FollowCamTest, OnlyAStickPointingMostlySidewaysRamps) {
  struct Case {
    Vec4 stick;
    bool ramps;
  };
  // Both direction and deflection count: 45 degrees at full length ramps, while 20 degrees off the
  // pitch axis does not, nor does a purely sideways stick at 0.9.
  const Case cases[] = {{{0.0f, -1.0f, 0, 0}, true},
                        {{0.7071f, 0.7071f, 0, 0}, true},
                        {{0.9397f, 0.342f, 0, 0}, false},
                        {{0.0f, 0.9f, 0, 0}, false}};
  for (const Case& c : cases) {
    ChrExFollowCam cam;
    FakeChr chr;
    cam.Update(kDt, &chr, nullptr);
    chr.stick = c.stick;
    for (int i = 0; i < 4; ++i) {
      cam.Update(kDt, &chr, nullptr);
      EXPECT_EQ(cam.RotHiSpeedRate != 0.0f, c.ramps) << c.stick.x << "," << c.stick.y;
    }
    // The cases with a pitch part hold it for four updates, and the pitch must stay within its
    // range.
    EXPECT_LE(cam.CamRotX, cam.RotRange.MaxX);
    EXPECT_GE(cam.CamRotX, cam.RotRange.MinX);
  }
}

TEST_F(FollowCamTest, ATurnToFrontCoversThirtyPercentPerUpdateAndEndsWithinADegree) {
  ChrExFollowCam cam;
  FakeChr chr;
  cam.Update(kDt, &chr, nullptr);
  chr.yaw = 90.0f * kDeg;  // the character turns; its facing yaw becomes -90 degrees
  const tl_float32 goal = -90.0f * kDeg;
  cam.FrontTurnRequest = true;
  tl_float32 error = Wrap(goal - cam.CamRotY);
  int updates = 0;
  do {
    cam.Update(kDt, &chr, nullptr);
    const tl_float32 next = Wrap(goal - cam.CamRotY);
    // The ratio is checked only while the lock is still on, since the update that ends it need not
    // follow the same rule.
    if (cam.IsForceFrontLock) {
      EXPECT_NEAR(next / error, 0.7f, 2e-3f) << updates;
    }
    error = next;
  } while (cam.IsForceFrontLock && ++updates < 40);
  EXPECT_FALSE(cam.IsForceFrontLock);
  EXPECT_LT(std::fabs(error), kDeg);
  EXPECT_GT(updates, 5);
}

// Carry is called on its own, so no chase or placement mixes with the turn. 90 degrees per second
// over 1/30 s is 3 degrees.
TEST_F(FollowCamTest, APlatformTurnCarriesTheMatrixAndEveryPointAboutTheCharacter) {
  ChrExFollowCam cam;
  FakeChr chr;
  // A character away from the world origin shows the difference between turning about it and
  // turning about the origin.
  chr.position = {1.0f, 0.0f, 2.0f, 1.0f};
  cam.Update(kDt, &chr, nullptr);
  cam.Update(kDt, &chr, nullptr);
  cam.CarryAngularVelocity = {0.0f, 90.0f * kDeg, 0.0f, 0.0f};
  const Vec4 points[7] = {cam.ChrOrgPos, cam.PivotPos, cam.LookAtPos, cam.RotCenterPos,
                          cam.FulcrumPos, cam.CamPosTarget, cam.CamPos};
  const Mtx44 world = cam.GetWorldMatrix(), chrMtx = cam.ChrMtx;
  cam.Carry(kDt, chr);
  const Vec4 after[7] = {cam.ChrOrgPos, cam.PivotPos, cam.LookAtPos, cam.RotCenterPos,
                         cam.FulcrumPos, cam.CamPosTarget, cam.CamPos};
  const auto yawAbout = [&chr](const Vec4& p) { return std::atan2(p.x - chr.position.x, p.z - chr.position.z); };
  const auto turned = [&](const Vec4& was, const Vec4& now, const char* what) {
    EXPECT_NEAR(now.y, was.y, 1e-5f) << what;
    // Points above the character lie on the axis. Their yaw would be the angle of a near-zero
    // vector, so they are checked for standing still instead.
    if (std::hypot(was.x - chr.position.x, was.z - chr.position.z) < 1e-3f) {
      EXPECT_NEAR(Dist(now, was), 0.0f, 1e-5f) << what;  // on the axis: it stays
      return;
    }
    EXPECT_NEAR(Wrap(yawAbout(now) - yawAbout(was)), 3.0f * kDeg, 1e-5f) << what;
    EXPECT_NEAR(now.y, was.y, 1e-5f) << what;
    EXPECT_NEAR(Dist(now, chr.position), Dist(was, chr.position), 1e-5f) << what;
  };
  for (int i = 0; i < 7; ++i) turned(points[i], after[i], "point");
  // Makes sure that at least the camera position went through the off-axis checks above.
  EXPECT_GT(Dist(points[6], chr.position), 3.0f);  // the camera is off the axis
  turned(world.Row(3), cam.GetWorldMatrix().Row(3), "camera");
  const auto rowYaw = [](const Vec4& r) { return std::atan2(r.x, r.z); };
  // The directions must turn with the positions, or the camera would move around the character
  // without facing it.
  EXPECT_NEAR(Wrap(rowYaw(cam.GetWorldMatrix().Row(2)) - rowYaw(world.Row(2))), 3.0f * kDeg, 1e-5f);
  EXPECT_NEAR(Wrap(rowYaw(cam.ChrMtx.Row(2)) - rowYaw(chrMtx.Row(2))), 3.0f * kDeg, 1e-5f);
}

TEST_F(FollowCamTest, HeightAdjustmentRaisesThePivotForADistantCamera) {
  ChrExFollowCam cam;
  FakeChr chr;
  cam.EnableCamHeightAutoAdjust = true;
  cam.Update(kDt, &chr, nullptr);  // the camera's earlier place was the default, far away
  cam.Update(kDt, &chr, nullptr);  // now 4 m away
  EXPECT_NEAR(cam.PivotPos.y, 1.498f, 1e-3f);
  // The character's origin keeps the plain offset; only the pivot, and with it the look-at point,
  // is raised.
  EXPECT_NEAR(cam.ChrOrgPos.y, 1.42f, 1e-6f);
  EXPECT_EQ(cam.LookAtPos.y, cam.PivotPos.y);
}

TEST_F(FollowCamTest, ATargetStraightAboveKeepsThePreviousForwardRow) {
  ChrExFollowCam cam;
  FakeChr chr;
  cam.Update(kDt, &chr, nullptr);
  const Vec4 forward = cam.GetWorldMatrix().Row(2);
  // A reset makes the chase step take CamPosTarget as it stands, so the camera lands exactly above
  // the look-at point.
  cam.ResetRequest = true;
  cam.CamPosTarget = {cam.LookAtPos.x, cam.LookAtPos.y + 3.0f, cam.LookAtPos.z, 1.0f};
  cam.ChaseAndBuildMatrix(nullptr);
  const Mtx44& m = cam.GetWorldMatrix();
  // Exact equality holds because the old row is reused without being normalized again.
  EXPECT_EQ(m.Row(2).z, forward.z);
  EXPECT_EQ(m.Row(2).x, forward.x);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(m.m[r][c])) << r << c;
  EXPECT_EQ(m.Row(3).y, cam.LookAtPos.y + 3.0f);
}

TEST_F(FollowCamTest, ANonNumberRestoresTheStateSavedAtTheStartOfTheUpdate) {
  ChrExFollowCam cam;
  FakeChr chr;
  cam.Update(kDt, &chr, nullptr);
  cam.Update(kDt, &chr, nullptr);
  const Mtx44 world = cam.GetWorldMatrix();
  const Vec4 camPos = cam.CamPos, target = cam.CamPosTarget;
  // The NaN passes from the offset through the pivot and look-at point into the camera position,
  // and so reaches row 3, where the check at the end of the update finds it.
  cam.ChrOrgOffset.y = std::nanf("");
  cam.Update(kDt, &chr, nullptr);
  // No carry is set, so the state saved at the start of that update is the one copied above, bit
  // for bit.
  EXPECT_EQ(0, std::memcmp(&world, &cam.GetWorldMatrix(), sizeof world));
  EXPECT_EQ(cam.CamPos.z, camPos.z);
  EXPECT_EQ(cam.CamPosTarget.z, target.z);
  EXPECT_FALSE(std::isnan(cam.LookAtPos.y));
}

}  // namespace
}  // namespace followcamtest
