// The controller in the game: the in-world step's hooks make, feed, update and apply it
// (with the renderer's ring and continuity fields), the lock-on manager's notifications
// reach it, and the game's links read the game data manager's option block and hand its
// lock-on byte to the lock-on manager; the lock-on switch reaches the manager.
#include "Source/Camera/CameraMan.h"
#include "Source/CameraPlayer/tests/ChrCamTestSupport.h"
#include "Source/DrawRender/GameRend.h"
#include "Source/Combat/LockTgtManImp.h"
#include "Source/GameData/OptionData.h"
#include "Source/Task/MoveMapLinks.h"
#include "Source/Task/PlayerCameraHooks.h"

namespace chrcamtest {
namespace {

using NS_ZARN::CameraMan;
using NS_ZARN::LockTgtManImp;

TEST_F(ChrCamTest, TheInWorldStepDrivesTheControllerThroughItsHooks) {
  ASSERT_NE(NS_ZARN::GetPlayerCameraHooks(), nullptr);
  NS_ZARN::MoveMapLinks& world = NS_ZARN::WorldLinks();  // the program's own
  ASSERT_NE(CameraMan::Create(), nullptr);
  LockTgtManImp* lock = LockTgtManImp::Create();
  ASSERT_NE(lock, nullptr);
  NS_ZARN::LockTgtCamLinks* before = &NS_ZARN::GetLockTgtCamLinks();

  ChrCam* cam = nullptr;
  ASSERT_TRUE(world.CreatePlayerCamera(&cam));
  ASSERT_NE(cam, nullptr);
  world.SetLockOnCamera(cam);
  EXPECT_EQ(lock->chrCam, cam);

  // The map's lock-camera id goes to the follow camera and the lock-on manager.
  world.SetLockOnFloorValue(cam, 42);
  EXPECT_EQ(cam->GetFollowCam()->MapLockCamParamId, 42);
  EXPECT_EQ(lock->MapLockCamParamId, 42);
  world.SetLockOnFloorValue(nullptr, 7);  // without a camera the lock-on manager still takes it
  EXPECT_EQ(lock->MapLockCamParamId, 7);
  EXPECT_EQ(cam->GetFollowCam()->MapLockCamParamId, 42);

  // The lock-on manager's notifications are taken by the next update.
  NS_ZARN::LockTgtCamLinks& lockLinks = NS_ZARN::GetLockTgtCamLinks();
  lockLinks.SetCamLockTarget(cam, {1.0f, 2.0f, 3.0f, 1.0f}, true);
  lockLinks.NotifyNoLockTarget(cam);
  world.UpdatePlayerCamera(cam, kDt, nullptr, true);
  EXPECT_TRUE(cam->GetFollowCam()->IsLockOn);
  EXPECT_TRUE(cam->GetFollowCam()->IsBossLock);
  EXPECT_TRUE(cam->GetFollowCam()->FrontTurnRequest);
  EXPECT_FALSE(cam->IsResetRequested());
  lockLinks.NotifyLockRefused(cam);
  EXPECT_TRUE(cam->IsResetRequested());
  Mtx44 view, projection;
  tl_float32 nearDistance = 0.0f;
  ASSERT_TRUE(lockLinks.GetCamMatrices(cam, &view, &projection, &nearDistance));
  EXPECT_FLOAT_EQ(nearDistance, cam->GetNear());
  // The other questions still reach the links that were there before.
  tl_float32 x = 5.0f, y = 5.0f;
  lockLinks.GetCameraStick(&x, &y);
  EXPECT_EQ(x, 0.0f);  // no pad

  // Applying copies the controller into the camera manager's view camera and takes the
  // look point.
  Mtx44 m;
  Mtx44RotationY(&m, 0.7f);
  m.Row(3) = {3.0f, 4.0f, 5.0f, 1.0f};
  cam->SetMatrix44(m);
  cam->SetFov(0.5f);
  world.ApplyPlayerCamera(cam, nullptr);
  const NS_ZARN::DbgCamera* viewCam = CameraMan::GetViewCamera();
  ASSERT_NE(viewCam, nullptr);
  for (int r = 0; r < 4; ++r) ExpectVec(viewCam->GetWorldMatrix().Row(r), m.Row(r).x, m.Row(r).y, m.Row(r).z, 0.0f);
  EXPECT_FLOAT_EQ(viewCam->GetFov(), 0.5f);
  EXPECT_TRUE(cam->IsLookPointValid());

  world.MarkCameraReset(cam);
  EXPECT_TRUE(cam->IsResetRequested());

  // The lock-on switch asks the manager's mode and writes its lock request.
  EXPECT_FALSE(world.IsLockOnActive());
  world.SetLockOnAlternate(!world.IsLockOnActive());
  EXPECT_EQ(lock->lockRequest, 1);
  lock->IsLockMode = true;
  EXPECT_TRUE(world.IsLockOnActive());
  world.SetLockOnAlternate(false);
  EXPECT_EQ(lock->lockRequest, 0);
  lock->IsLockMode = false;

  // The game's links hand option byte 16 to the lock-on manager.
  NS_ZARN::ChrCamLinks game;
  game.SetLockOnOption(0);
  EXPECT_FALSE(lock->AutoChangeEnabled);
  game.SetLockOnOption(1);
  EXPECT_TRUE(lock->AutoChangeEnabled);

  world.SetLockOnCamera(nullptr);
  EXPECT_EQ(lock->chrCam, nullptr);
  world.DestroyPlayerCamera(cam);
  EXPECT_EQ(&NS_ZARN::GetLockTgtCamLinks(), before);
  LockTgtManImp::Destroy();
  CameraMan::DestroySingleton();
}

// The game's links answer the option block the option screens edit: no block, no options
// (the rates stay); with one, its camera speed sets both cameras' rotation-speed rate, its
// wall avoidance the new-camera flag and its lock-on switch the lock-on manager's
// automatic change, every update.
TEST_F(ChrCamTest, TheGameLinksHandTheOptionBlockToTheController) {
  using NS_ZARN::OptionData;
  LockTgtManImp* lock = LockTgtManImp::Create();
  ASSERT_NE(lock, nullptr);
  NS_ZARN::SetChrCamLinks(nullptr);  // the game's own links
  NS_ZARN::ChrCamOptions options;
  EXPECT_FALSE(NS_ZARN::GetChrCamLinks().GetOptions(&options));
  ChrCam cam;
  FakeCamChr chr;
  cam.GetFollowCam()->OptionRotSpeedRate = 0.3f;
  cam.UpdateCamera(kDt, &chr, nullptr, true);
  EXPECT_FLOAT_EQ(cam.GetFollowCam()->OptionRotSpeedRate, 0.3f);  // no block: the rate stays

  OptionData block;
  block.SetDefaults(nullptr);
  NS_ZARN::RegisterOptionData(&block);
  struct Case {
    tl_uint8 speed, lockOnSwitch, wallAvoidance;
    tl_float32 rate;
  };
  const Case cases[] = {{5, 1, 1, 0.5f}, {0, 0, 0, 0.0f}, {10, 1, 0, 1.0f}, {2, 0, 1, 0.2f}, {200, 1, 1, 1.0f}};
  for (const Case& c : cases) {
    block.bytes[OptionData::kCameraSpeed] = c.speed;
    block.bytes[OptionData::kLockOnAutoSwitch] = c.lockOnSwitch;
    block.bytes[OptionData::kAutoWallAvoidance] = c.wallAvoidance;
    ASSERT_TRUE(NS_ZARN::GetChrCamLinks().GetOptions(&options));
    EXPECT_EQ(options.cameraSpeed, c.speed);
    cam.UpdateCamera(kDt, &chr, nullptr, true);
    EXPECT_FLOAT_EQ(cam.GetFollowCam()->OptionRotSpeedRate, c.rate) << int(c.speed);
    EXPECT_FLOAT_EQ(cam.GetAimCam()->OptionRotSpeedRate, c.rate) << int(c.speed);
    EXPECT_EQ(ChrExFollowCam::newCameraFlag, c.wallAvoidance != 0) << int(c.speed);
    EXPECT_EQ(lock->AutoChangeEnabled, c.lockOnSwitch != 0) << int(c.speed);
  }
  // The option speed changes how fast the same stick turns the camera.
  block.bytes[OptionData::kCameraSpeed] = 0;
  cam.UpdateCamera(kDt, &chr, nullptr, true);
  const tl_float32 slow = cam.GetFollowCam()->RotSpeed.Y;
  block.bytes[OptionData::kCameraSpeed] = 10;
  cam.UpdateCamera(kDt, &chr, nullptr, true);
  EXPECT_GT(cam.GetFollowCam()->RotSpeed.Y, slow * 1.5f);

  NS_ZARN::RegisterOptionData(nullptr);
  NS_ZARN::SetChrCamLinks(&links);
  LockTgtManImp::Destroy();
}

// Applying the controller with the game renderer writes the aim-view ring into the
// renderer's focus and, from the second apply on, the look point's continuity into its
// automatic MSAA switching: mode 2 while the old look point stays near the view axis, 0
// once the view swung away; nothing while the switching is off.
TEST_F(ChrCamTest, ApplyingTheControllerWritesTheRenderersRingAndContinuity) {
  NS_ZARN::MoveMapLinks& world = NS_ZARN::WorldLinks();
  ASSERT_NE(CameraMan::Create(), nullptr);
  ChrCam* cam = nullptr;
  ASSERT_TRUE(world.CreatePlayerCamera(&cam));
  NS_ZARN::GameRend* renderer = new NS_ZARN::GameRend();
  renderer->focusStart = 7.0f;
  renderer->focusEnd = 9.0f;
  renderer->focusStrength = 0.8f;
  renderer->msaaAuto = true;
  renderer->travelDistance = 2.0f;
  renderer->msaaMode = 1;
  renderer->cameraReported = 0;
  Mtx44 m;
  Mtx44SetIdentity(&m);
  m.Row(3) = {0.0f, 1.0f, 0.0f, 1.0f};
  cam->SetMatrix44(m);
  world.ApplyPlayerCamera(cam, renderer);
  // The follow mode's ring: begin 0, end 1, strength 0. No previous look point yet.
  EXPECT_FLOAT_EQ(renderer->focusStart, 0.0f);
  EXPECT_FLOAT_EQ(renderer->focusEnd, 1.0f);
  EXPECT_FLOAT_EQ(renderer->focusStrength, 0.0f);
  EXPECT_EQ(renderer->msaaMode, 1);
  EXPECT_EQ(renderer->cameraReported, 0);
  // Still looking the same way: the old look point lies on the view axis.
  world.ApplyPlayerCamera(cam, renderer);
  EXPECT_EQ(renderer->msaaMode, 2);
  EXPECT_EQ(renderer->cameraReported, 1);
  // Turned a quarter: the old look point lies 50 m off the axis.
  renderer->cameraReported = 0;
  Mtx44RotationY(&m, 1.5707964f);
  m.Row(3) = {0.0f, 1.0f, 0.0f, 1.0f};
  cam->SetMatrix44(m);
  world.ApplyPlayerCamera(cam, renderer);
  EXPECT_EQ(renderer->msaaMode, 0);
  EXPECT_EQ(renderer->cameraReported, 1);
  // With the switching off nothing of the continuity is written.
  renderer->msaaAuto = false;
  renderer->msaaMode = 1;
  renderer->cameraReported = 0;
  world.ApplyPlayerCamera(cam, renderer);
  EXPECT_EQ(renderer->msaaMode, 1);
  EXPECT_EQ(renderer->cameraReported, 0);
  // Without a renderer the apply still copies the view camera.
  world.ApplyPlayerCamera(cam, nullptr);
  EXPECT_TRUE(cam->IsLookPointValid());
  delete renderer;
  world.DestroyPlayerCamera(cam);
  CameraMan::DestroySingleton();
}

}  // namespace
}  // namespace chrcamtest
