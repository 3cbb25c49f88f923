// The controller in the game: the in-world step's hooks make, feed, update and apply it,
// the lock-on manager's notifications reach it, and the game's links hand the option
// byte to the lock-on manager; the lock-on switch reaches the manager.
#include "Source/Camera/CameraMan.h"
#include "Source/Camera/Player/tests/ChrCamTestSupport.h"
#include "Source/Game/Combat/LockTgtManImp.h"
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
  NS_ZARN::ChrCamOptions options;
  EXPECT_FALSE(game.GetOptions(&options));  // the game keeps no option block yet

  world.SetLockOnCamera(nullptr);
  EXPECT_EQ(lock->chrCam, nullptr);
  world.DestroyPlayerCamera(cam);
  EXPECT_EQ(&NS_ZARN::GetLockTgtCamLinks(), before);
  LockTgtManImp::Destroy();
  CameraMan::DestroySingleton();
}

}  // namespace
}  // namespace chrcamtest
