// The player camera controller: its modes and blends, the fall mode, the write-backs to
// the character, menu and renderer, the requests it forwards, its debug node and its
// lifetime.
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/MatrixInverse.h"
#include "Source/Camera/Follow/FollowCamMath.h"
#include "Source/CameraPlayer/ChrInsCamChr.h"
#include "Source/CameraPlayer/tests/ChrCamTestSupport.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Camera/tests/CameraTestSupport.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"

namespace chrcamtest {
namespace {

using NS_ZARN::ChrCamRendFields;

// The blend weight after one update from w with the step and blend time given, as the
// controller computes it.
tl_float32 NextWeight(tl_float32 w, tl_float32 blendTime) {
  w -= kDt / blendTime;
  return w < 0.0f ? 0.0f : w;
}

TEST_F(ChrCamTest, ModeTransitions) {
  struct Case {
    const char* name;
    tl_int32 mode;
    tl_float32 weight;
    bool aiming;
    bool fall;
    tl_int32 mode2;        // after the update
    tl_float32 weight2;    // before the update's own decrease
  };
  const Case cases[] = {
      {"follow to aim", 0, 0.0f, true, false, 1, 1.0f},
      {"follow stays", 0, 0.0f, false, false, 0, 0.0f},
      {"aim released mid-blend", 1, 0.4f, false, false, 3, 0.6f},
      {"aim released", 2, 0.0f, false, false, 3, 1.0f},
      {"aim again mid-blend", 3, 0.3f, true, false, 1, 0.7f},
      {"fall from follow", 0, 0.0f, false, true, 4, 0.0f},
      {"fall from blend to aim", 1, 0.5f, true, true, 4, 0.5f},
      {"fall from aim", 2, 0.0f, true, true, 4, 0.0f},
      {"fall from blend to follow", 3, 0.5f, false, true, 4, 0.5f},
      {"fall stays", 4, 0.0f, true, true, 4, 0.0f},
      {"fall left aiming", 4, 0.0f, true, false, 2, 0.0f},
      {"fall left", 4, 0.0f, false, false, 0, 0.0f},
      {"unknown mode", 9, 0.0f, false, false, 0, 0.0f},
  };
  for (const Case& c : cases) {
    ChrCam cam;
    FakeCamChr chr;
    cam.UpdateCamera(kDt, &chr, nullptr, true);  // a first frame in follow
    cam.SetMode(c.mode);
    cam.SetBlendWeight(c.weight);
    cam.SetBlendTime(10.0f);  // slow, so that no blend ends in this update
    chr.aiming = c.aiming;
    links.fall = c.fall;
    cam.UpdateCamera(kDt, &chr, nullptr, true);
    EXPECT_EQ(cam.GetMode(), c.mode2) << c.name;
    EXPECT_FLOAT_EQ(cam.GetBlendWeight(), NextWeight(c.weight2, 10.0f)) << c.name;
  }
}

TEST_F(ChrCamTest, BlendsRunOverTheBlendTime) {
  // The debug minimum completes a blend in the update that starts it.
  {
    ChrCam cam;
    FakeCamChr chr;
    cam.SetBlendTime(0.01f);
    cam.UpdateCamera(kDt, &chr, nullptr, true);
    chr.aiming = true;
    cam.UpdateCamera(kDt, &chr, nullptr, true);
    EXPECT_EQ(cam.GetMode(), ChrCam::kAim);
    EXPECT_FLOAT_EQ(cam.GetBlendWeight(), 0.0f);
  }
  // 0.2 s: w falls by dt / 0.2 per update; the aim begins in the update where it is 0.
  ChrCam cam;
  FakeCamChr chr;
  cam.UpdateCamera(kDt, &chr, nullptr, true);
  const Mtx44 followView = cam.GetWorldMatrix();
  chr.aiming = true;
  tl_float32 w = 1.0f;
  int updates = 0;
  do {
    w = NextWeight(w, 0.2f);
    cam.UpdateCamera(kDt, &chr, nullptr, true);
    ++updates;
    EXPECT_FLOAT_EQ(cam.GetBlendWeight(), w);
    EXPECT_EQ(cam.GetMode(), w > 0.0f ? ChrCam::kBlendToAim : ChrCam::kAim) << updates;
    if (updates == 1) {
      // Most of the picture is still the follow camera's: between the two cameras.
      const Vec4& p = cam.GetWorldMatrix().Row(3);
      const Vec4& a = cam.GetAimCam()->GetWorldMatrix().Row(3);
      const Vec4& f = followView.Row(3);
      EXPECT_NEAR(p.x, a.x + (f.x - a.x) * w, 0.3f);
    }
  } while (w > 0.0f && updates < 20);
  EXPECT_EQ(updates, 6);
  // The picture is the aim camera's.
  for (int r = 0; r < 4; ++r) ExpectVec(cam.GetWorldMatrix().Row(r), cam.GetAimCam()->GetWorldMatrix().Row(r).x,
                                        cam.GetAimCam()->GetWorldMatrix().Row(r).y,
                                        cam.GetAimCam()->GetWorldMatrix().Row(r).z);
  EXPECT_FLOAT_EQ(cam.GetFov(), cam.GetAimCam()->GetFov());
  // Starting to aim handed the follow camera's angles to the aim camera.
  EXPECT_FALSE(cam.GetAimCam()->UseHandedAngles);  // taken by its reset
}

TEST_F(ChrCamTest, TheFallModeKeepsTheHeightAndClosesATenthOfTheGap) {
  ChrCam cam;
  FakeCamChr chr;
  chr.position = {0.0f, 0.0f, 0.0f, 1.0f};
  cam.UpdateCamera(kDt, &chr, nullptr, true);
  links.fall = true;
  chr.position = {0.0f, -5.0f, 10.0f, 1.0f};
  const Vec4 start = cam.GetWorldMatrix().Row(3);
  Vec4 previous = start;
  for (int i = 0; i < 5; ++i) {
    cam.UpdateCamera(kDt, &chr, nullptr, true);
    EXPECT_EQ(cam.GetMode(), ChrCam::kFall);
    const Vec4& p = cam.GetWorldMatrix().Row(3);
    EXPECT_FLOAT_EQ(p.y, start.y);
    EXPECT_NEAR(p.x - previous.x, (chr.position.x - previous.x) * 0.1f, 1e-5f);
    EXPECT_NEAR(p.z - previous.z, (chr.position.z - previous.z) * 0.1f, 1e-5f);
    // Looking at the character, an orthonormal frame.
    const Vec4& f = cam.GetWorldMatrix().Row(2);
    const Vec4 d = NS_ZARN::followcam::Normalized(NS_ZARN::followcam::Sub(chr.position, p));
    ExpectVec(f, d.x, d.y, d.z);
    EXPECT_NEAR(NS_ZARN::followcam::Length(cam.GetWorldMatrix().Row(0)), 1.0f, 1e-5f);
    previous = p;
  }
  // The character at the camera: the orientation stays.
  const Mtx44 before = cam.GetWorldMatrix();
  chr.position = before.Row(3);
  cam.UpdateCamera(kDt, &chr, nullptr, true);
  for (int r = 0; r < 3; ++r) ExpectVec(cam.GetWorldMatrix().Row(r), before.Row(r).x, before.Row(r).y, before.Row(r).z, 0.0f);
  // Leaving the fall while aiming goes straight to the aim.
  links.fall = false;
  chr.aiming = true;
  cam.UpdateCamera(kDt, &chr, nullptr, true);
  EXPECT_EQ(cam.GetMode(), ChrCam::kAim);
  EXPECT_FLOAT_EQ(cam.GetBlendWeight(), 0.0f);
}

TEST_F(ChrCamTest, TheControllerAnglesAreThoseOfTheView) {
  ChrCam cam;
  FakeCamChr chr;
  struct Case {
    Vec4 forward;
    tl_float32 pitch, yaw;
  };
  const Case cases[] = {{{0, 0, -1, 0}, 0.0f, 0.0f},
                        {{-1, 0, 0, 0}, 0.0f, 1.5707964f},
                        {{0, 0, 1, 0}, 0.0f, 3.1415927f},
                        {{0, -0.70710677f, -0.70710677f, 0}, 0.78539819f, 0.0f}};
  for (const Case& c : cases) {
    Mtx44 m;
    Mtx44SetIdentity(&m);
    m.Row(2) = c.forward;
    cam.SetMatrix44(m);
    cam.WriteControllerAngles(&chr);
    EXPECT_NEAR(chr.angles.x, c.pitch, 1e-6f);
    EXPECT_NEAR(std::fabs(chr.angles.y), c.yaw, 1e-6f);
    EXPECT_FLOAT_EQ(chr.angles.z, 0.0f);
  }
  cam.WriteControllerAngles(nullptr);  // nothing without a character
}

TEST_F(ChrCamTest, TheAimMatrixRingValuesAndMenuFlagsBelongToTheAimMode) {
  ChrCam cam;
  FakeCamChr chr;
  links.hasMenu = true;
  chr.effect15 = true;
  ChrCamRendFields rend;
  struct Frame {
    bool aiming;
    tl_int32 mode;
  };
  // Follow, blend to aim, aim (after six updates), blend back, follow.
  cam.UpdateCamera(kDt, &chr, nullptr, true);
  cam.WriteAimBlurParams(&rend);
  EXPECT_FLOAT_EQ(rend.ringBegin, 0.0f);
  EXPECT_FLOAT_EQ(rend.ringEnd, 1.0f);
  EXPECT_FLOAT_EQ(rend.ringStrength, 0.0f);
  EXPECT_FALSE(chr.aimValid);
  EXPECT_FALSE(links.menu.aimViewShown);
  chr.aiming = true;
  int aimFrames = 0;
  for (int i = 0; i < 12; ++i) {
    cam.UpdateCamera(kDt, &chr, nullptr, true);
    const bool aim = cam.GetMode() == ChrCam::kAim;
    EXPECT_EQ(links.menu.aimViewShown, aim) << i;
    EXPECT_EQ(links.menu.aimViewActive, aim) << i;
    if (chr.aimValid) {
      EXPECT_TRUE(aim) << i;
      ++aimFrames;
      for (int r = 0; r < 4; ++r)
        ExpectVec(chr.aimMatrix.Row(r), cam.GetWorldMatrix().Row(r).x, cam.GetWorldMatrix().Row(r).y,
                  cam.GetWorldMatrix().Row(r).z, 0.0f);
    }
  }
  EXPECT_EQ(aimFrames, 6);  // the frame that ends the blend copies the aim camera only
  EXPECT_TRUE(links.menu.effectShown);
  cam.WriteAimBlurParams(&rend);
  EXPECT_FLOAT_EQ(rend.ringBegin, 200.0f);
  EXPECT_FLOAT_EQ(rend.ringEnd, 600.0f);
  EXPECT_FLOAT_EQ(rend.ringStrength, 0.5f);
  cam.GetAimCam()->ZoomRate = 0.5f;
  cam.WriteAimBlurParams(&rend);
  EXPECT_FLOAT_EQ(rend.ringBegin, 150.0f);  // not weighted by the blend
  // Suppressed: the shown flag is cleared, the active flag still follows.
  links.menu.suppress = true;
  cam.UpdateCamera(kDt, &chr, nullptr, true);
  EXPECT_FALSE(links.menu.aimViewShown);
  EXPECT_TRUE(links.menu.aimViewActive);
  // The fall mode writes the follow values.
  links.fall = true;
  cam.UpdateCamera(kDt, &chr, nullptr, true);
  cam.WriteAimBlurParams(&rend);
  EXPECT_FLOAT_EQ(rend.ringBegin, 0.0f);
  EXPECT_FLOAT_EQ(rend.ringEnd, 1.0f);
  EXPECT_FALSE(chr.aimValid);
  EXPECT_FALSE(links.menu.aimViewActive);
}

TEST_F(ChrCamTest, TheLookPointAndItsContinuity) {
  ChrCam cam;
  ChrCamRendFields rend;
  rend.continuityRadius = 2.0f;
  Mtx44 m;
  Mtx44SetIdentity(&m);
  m.Row(3) = {100.0f, 3.0f, -20.0f, 1.0f};  // away from the origin, looking along +Z
  cam.SetMatrix44(m);
  // The first check has no previous point; nothing is written.
  cam.UpdateLookPoint(&rend);
  Vec4 look;
  cam.GetLookPoint(&look);
  ExpectVec(look, 100.0f, 3.0f, 30.0f);
  EXPECT_EQ(rend.continuityWritten, 0);
  // Check off: nothing written.
  cam.UpdateLookPoint(&rend);
  EXPECT_EQ(rend.continuityWritten, 0);
  rend.continuityCheck = true;
  struct Case {
    Vec4 position;
    tl_uint8 result;
  };
  // The previous look point against the moved camera's view axis.
  const Case cases[] = {{{100.0f, 3.0f, -20.0f, 1.0f}, 2},
                        {{101.5f, 3.0f, -20.0f, 1.0f}, 2},
                        {{101.5f, 4.5f, -20.0f, 1.0f}, 0},
                        {{97.0f, 3.0f, -25.0f, 1.0f}, 0}};
  for (const Case& c : cases) {
    cam.SetMatrix44(m);
    cam.UpdateLookPoint(&rend);  // the previous point straight ahead of m
    Mtx44 moved = m;
    moved.Row(3) = c.position;
    cam.SetMatrix44(moved);
    rend.continuityWritten = 0;
    cam.UpdateLookPoint(&rend);
    EXPECT_EQ(rend.continuityResult, c.result) << c.position.x << "," << c.position.y;
    EXPECT_EQ(rend.continuityWritten, 1);
  }
  cam.UpdateLookPoint(nullptr);  // no renderer: the point is still taken
  EXPECT_TRUE(cam.IsLookPointValid());
}

TEST_F(ChrCamTest, RequestsReachTheSubCamerasOnce) {
  ChrCam cam;
  FakeCamChr chr;
  EXPECT_TRUE(cam.IsResetRequested());
  cam.UpdateCamera(kDt, &chr, nullptr, true);
  EXPECT_FALSE(cam.IsResetRequested());
  EXPECT_TRUE(cam.GetAimCam()->ResetRequest);
  EXPECT_TRUE(cam.GetBallistaCam()->ResetRequest);
  cam.GetAimCam()->ResetRequest = false;
  cam.GetBallistaCam()->ResetRequest = false;
  cam.UpdateCamera(kDt, &chr, nullptr, true);
  EXPECT_FALSE(cam.GetAimCam()->ResetRequest);
  EXPECT_FALSE(cam.GetBallistaCam()->ResetRequest);
  EXPECT_FALSE(cam.GetFollowCam()->ResetRequest);  // taken by its own update

  // The lock-on target for one update.
  cam.SetLockOnTarget({1.0f, 2.0f, 3.0f, 1.0f}, true);
  cam.RequestFrontTurn();
  cam.GetFollowCam()->IsBossLock = false;
  cam.UpdateCamera(kDt, static_cast<NS_ZARN::ChrCamChr*>(nullptr), nullptr, true);  // no character: the requests still go on
  EXPECT_TRUE(cam.GetFollowCam()->IsLockOn);
  EXPECT_TRUE(cam.GetFollowCam()->IsBossLock);
  EXPECT_TRUE(cam.GetFollowCam()->FrontTurnRequest);
  ExpectVec(cam.GetFollowCam()->LockOnTargetPos, 1.0f, 2.0f, 3.0f);
  cam.GetFollowCam()->IsLockOn = cam.GetFollowCam()->IsBossLock = cam.GetFollowCam()->FrontTurnRequest = false;
  cam.UpdateCamera(kDt, static_cast<NS_ZARN::ChrCamChr*>(nullptr), nullptr, true);
  EXPECT_FALSE(cam.GetFollowCam()->IsLockOn);
  EXPECT_FALSE(cam.GetFollowCam()->FrontTurnRequest);

  // The carry vectors and the camera-input flag.
  links.carryLinear = {1.0f, 0.0f, 0.0f, 0.0f};
  links.carryAngular = {0.0f, 0.5f, 0.0f, 0.0f};
  cam.UpdateCamera(kDt, &chr, nullptr, false);
  EXPECT_FALSE(cam.GetFollowCam()->IsPadControl);
  EXPECT_FALSE(cam.GetAimCam()->IsPadControl);
  cam.SetFollowLockParamId(1234);
  EXPECT_EQ(cam.GetFollowCam()->MapLockCamParamId, 1234);
}

TEST_F(ChrCamTest, TheBallistaViewWhileItsRequestIsSet) {
  ChrCam cam;
  FakeCamChr chr;
  links.hasMenu = true;
  cam.UpdateCamera(kDt, &chr, nullptr, true);
  cam.GetBallistaCam()->ResetRequest = false;
  Mtx44SetIdentity(&ChrCam::ballistaBaseMatrix);
  ChrCam::ballistaBaseMatrix.Row(3) = {4.0f, 5.0f, 6.0f, 1.0f};
  links.zoom = -1;
  ChrCam::ballistaRequest = true;
  cam.UpdateCamera(kDt, &chr, nullptr, true);
  EXPECT_FALSE(ChrCam::ballistaRequest);  // cleared at the end of every update
  EXPECT_TRUE(cam.IsBallistaActive());
  ExpectVec(cam.GetWorldMatrix().Row(3), 4.0f, 5.0f, 6.0f);
  EXPECT_FLOAT_EQ(cam.GetBallistaCam()->ZoomRate, 1.0f);  // the first frame's reset
  EXPECT_TRUE(links.menu.aimViewShown);
  ChrCamRendFields rend;
  ChrCam::ballistaRequest = true;
  cam.UpdateCamera(kDt, &chr, nullptr, true);
  EXPECT_NEAR(cam.GetBallistaCam()->ZoomRate, 0.9f, 1e-6f);
  cam.WriteAimBlurParams(&rend);
  EXPECT_NEAR(rend.ringBegin, 190.0f, 1e-3f);
  cam.UpdateCamera(kDt, &chr, nullptr, true);  // no request: back to the modes
  EXPECT_FALSE(cam.IsBallistaActive());
  EXPECT_FALSE(links.menu.aimViewShown);
}

// ---- debug menu and lifetime

std::u16string Line(NS_ZARN::DbgMenuItemNode* node, tl_size index) {
  NS_ZARN::DbgMenuItem* item = node->GetChild(index);
  return item ? dbgmenutest::DrawnLine(*item) : u"(none)";
}

TEST_F(ChrCamTest, TheDebugNodeHoldsTheSubCameraMenusAndTheControllerEntries) {
  NS_ZARN::DbgMenuStaticLabelNode* root = NS_ZARN::NewDbgMenuStaticLabelNode(u"root");
  ASSERT_NE(root, nullptr);
  {
    ChrCam cam;
    cam.SetupDbgMenu(nullptr);
    EXPECT_EQ(cam.GetDebugNode(), nullptr);
    cam.SetupDbgMenu(root);
    cam.SetupDbgMenu(root);  // built once
    ASSERT_EQ(root->GetChildCount(), 1u);
    auto* node = static_cast<NS_ZARN::DbgMenuItemNode*>(cam.GetDebugNode());
    ASSERT_EQ(root->GetChild(0), node);
    EXPECT_EQ(dbgmenutest::Title(*node), u"ChrCam");
    ASSERT_EQ(node->GetChildCount(), 7u);
    const char16_t* titles[] = {u"ChrFollowCam", u"ChrAimCam", u"BallistaAimCam"};
    for (tl_size i = 0; i < 3; ++i)
      EXPECT_EQ(dbgmenutest::Title(*static_cast<NS_ZARN::DbgMenuItemNode*>(node->GetChild(i))), titles[i]);
    EXPECT_EQ(Line(node, 3), u"---");
    EXPECT_EQ(Line(node, 4), u"【0.200】<LerpTime");
    EXPECT_EQ(Line(node, 5), u"---");
    EXPECT_NE(Line(node, 6).find(u"<Enable New Camera"), std::u16string::npos);
    // The aim camera's node: its entries in order, live.
    auto* aim = static_cast<NS_ZARN::DbgMenuItemNode*>(node->GetChild(1));
    EXPECT_EQ(Line(aim, 0), u"NearPlane【0.240】");
    EXPECT_EQ(Line(aim, 1), u"FovY【25.000】");
    EXPECT_EQ(Line(aim, 8), u"ZoomInOrg.x【0.260】");
    EXPECT_EQ(Line(aim, 42), u"《0.500》<OptionRotSpeedRate");
    EXPECT_EQ(aim->GetChildCount(), 63u);
    auto* ballista = static_cast<NS_ZARN::DbgMenuItemNode*>(node->GetChild(2));
    EXPECT_EQ(ballista->GetChildCount(), 12u);
    // The blend time tweak edits the controller.
    node->GetChild(4)->Update(dbgmenutest::Input(NS_ZARN::DbgMenuInput::kIncrease), 0);
    EXPECT_NEAR(cam.GetBlendTime(), 0.21f, 1e-5f);
  }
  // The controller took its node, and the sub-cameras theirs, with it.
  EXPECT_EQ(root->GetChildCount(), 0u);
  delete root;

  // A refusing parent leaves no node.
  dbgmenutest::RefusingNode refusing;
  ChrCam cam;
  cam.SetupDbgMenu(&refusing);
  EXPECT_EQ(cam.GetDebugNode(), nullptr);
}

class ChrCamEntityTest : public cameratest::CameraFixture {};

TEST_F(ChrCamEntityTest, DestroyingTheControllerReleasesItsHandle) {
  ChrCam* cam = new (16, TLGetDefaultHeap()) ChrCam();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->GetEntityHandle(), 0u);  // the controller is never given one by the game
  cam->RecreateCameraEntity();
  const tl_uint32 handle = cam->GetEntityHandle();
  ASSERT_NE(handle, 0u);
  Replay();
  Track(handle);
  TLDelete(cam);  // the sub-cameras go with it (the sanitizers report a leak otherwise)
  const std::vector<cameratest::RawPacket> packets = Raw();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].Code(), TLHG::kHGCmdRelease);
  EXPECT_EQ(packets[0].target, handle);
}

}  // namespace
}  // namespace chrcamtest

namespace chrcamtest {
namespace {

TEST_F(ChrCamTest, ACharacterInstanceTakesTheAimMatrixAndTheCamera) {
  NS_ZARN::WorldChrEntry entry;
  NS_ZARN::EnemyIns chr(&entry, nullptr, 0x10000000, u"c2300", 0, nullptr, -1, -1);
  EXPECT_FALSE(chr.IsAiming());
  chr.stateFlags2 = static_cast<tl_uint8>(chr.stateFlags2 | 0x10);
  EXPECT_TRUE(chr.IsAiming());

  // The camera's rows become the character's columns.
  NS_ZARN::ChrInsCamChr view(&chr);
  Mtx44 m;
  Mtx44RotationY(&m, 0.5f);
  m.Row(3) = {1.0f, 2.0f, 3.0f, 1.0f};
  view.SetAimCameraMatrix(m);
  EXPECT_TRUE(chr.stateFlags2 & 0x20);
  for (int axis = 0; axis < 4; ++axis)
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(chr.aimTransform[i * 4 + axis], m.m[axis][i]);
  Mtx44 back;
  NS_ZARN::ChrInsCamChr::RowsFromColumns(chr.aimTransform, &back);
  for (int r = 0; r < 4; ++r) ExpectVec(back.Row(r), m.Row(r).x, m.Row(r).y, m.Row(r).z, 0.0f);

  // An update through the instance clears the valid bit outside the aim mode.
  ChrCam cam;
  chr.stateFlags2 = static_cast<tl_uint8>(chr.stateFlags2 & ~0x10);
  cam.UpdateCamera(kDt, &chr, nullptr, true);
  EXPECT_FALSE(chr.stateFlags2 & 0x20);
  EXPECT_EQ(cam.GetMode(), ChrCam::kFollow);
  cam.UpdateCamera(kDt, static_cast<NS_ZARN::ChrIns*>(nullptr), nullptr, true);
}

}  // namespace
}  // namespace chrcamtest
