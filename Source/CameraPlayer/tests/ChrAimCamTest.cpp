// The aim camera: its turning speeds, zoom, placement, turning limits, smoothing and the
// fixed aim matrix; the ballista camera's zoom; the zoom buttons of a real pad.
#include "Platform/Input/DirectInput.h"
#include "Platform/Input/XInput.h"
#include "Platform/Window/Win32Window.h"
#include "Source/CameraPlayer/tests/ChrCamTestSupport.h"
#include "Source/Input/PadMan.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Talk/WorldTalkManImpl.h"

namespace chrcamtest {
namespace {

TEST_F(ChrCamTest, TheCameraSpeedOptionSetsTheTurningSpeedsAndTheOtherOptionsGoOn) {
  struct Case {
    tl_uint8 option;
    tl_float32 degreesPerSecond;
  };
  const Case cases[] = {{5, 40.0f}, {10, 100.0f}, {0, 20.0f}, {20, 100.0f}};
  for (const Case& c : cases) {
    ChrCam cam;
    FakeCamChr chr;
    links.hasOptions = true;
    links.options = {c.option, 0, 0};
    cam.UpdateCamera(kDt, &chr, nullptr, true);
    chr.aiming = true;
    cam.UpdateCamera(kDt, &chr, nullptr, true);  // the aim camera's update recomputes its speeds
    EXPECT_NEAR(cam.GetAimCam()->RotSpeed.X, c.degreesPerSecond * kDeg, 1e-5f) << int(c.option);
    EXPECT_NEAR(cam.GetAimCam()->RotSpeed.Y, c.degreesPerSecond * kDeg, 1e-5f) << int(c.option);
    EXPECT_FLOAT_EQ(cam.GetFollowCam()->OptionRotSpeedRate, c.option >= 10 ? 1.0f : c.option / 10.0f);
    EXPECT_FALSE(ChrExFollowCam::newCameraFlag);  // byte 17
    EXPECT_EQ(links.lockOnOption, 0);              // byte 16
  }
  // Byte 17 and byte 16 set.
  ChrCam cam;
  FakeCamChr chr;
  links.options = {5, 1, 1};
  cam.UpdateCamera(kDt, &chr, nullptr, true);
  EXPECT_TRUE(ChrExFollowCam::newCameraFlag);
  EXPECT_EQ(links.lockOnOption, 1);
  EXPECT_FLOAT_EQ(cam.GetFollowCam()->OptionRotSpeedRate, 0.5f);

  // Without an option block the rates keep their values.
  links.hasOptions = false;
  links.lockOnOption = -1;
  cam.GetFollowCam()->OptionRotSpeedRate = 0.9f;
  cam.GetAimCam()->OptionRotSpeedRate = 0.8f;
  ChrExFollowCam::newCameraFlag = false;
  cam.UpdateCamera(kDt, &chr, nullptr, true);
  EXPECT_FLOAT_EQ(cam.GetFollowCam()->OptionRotSpeedRate, 0.9f);
  EXPECT_FLOAT_EQ(cam.GetAimCam()->OptionRotSpeedRate, 0.8f);
  EXPECT_FALSE(ChrExFollowCam::newCameraFlag);
  EXPECT_EQ(links.lockOnOption, -1);
}

// The aim camera after its reset frame, looking along +Z from a character at the origin.
class AimTest : public ChrCamTest {
 protected:
  AimTest() {
    aim.HandedRotX = aim.HandedRotY = 0.0f;
    aim.UseHandedAngles = true;
    aim.ResetRequest = true;
    aim.UpdateAim(kDt, &chr);
  }
  ChrAimCam aim;
  FakeCamChr chr;
};

TEST_F(AimTest, TheResetPlacesTheCameraOverTheShoulderAndAimsFarAhead) {
  ExpectVec(aim.GetWorldMatrix().Row(3), 0.26f, 1.53f, -0.6f);
  ExpectVec(aim.TargetPos, 0.26f, 1.53f, 499.4f, 1e-3f);
  EXPECT_NEAR(aim.GetFov(), 25.0f * kDeg, 1e-6f);
  EXPECT_FALSE(aim.ResetRequest);
  EXPECT_FALSE(aim.UseHandedAngles);
  // The character aims at the target point, not along the camera's own angles.
  EXPECT_FLOAT_EQ(chr.angles.x, aim.GetTargetPitch());
  EXPECT_FLOAT_EQ(chr.angles.y, aim.GetTargetYaw());
  EXPECT_NEAR(chr.angles.y, std::atan2(-0.26f, -499.4f), 1e-5f);
  EXPECT_NEAR(aim.TmpCamAng.y, -3.1415927f, 1e-5f);  // yaw + pi wrapped

  // A reset without handed angles faces the character's way (facing -Z: yaw pi).
  aim.ResetRequest = true;
  aim.UpdateAim(kDt, &chr);
  EXPECT_NEAR(std::fabs(aim.RotY), 3.1415927f, 1e-5f);
  EXPECT_FLOAT_EQ(aim.RotX, 0.0f);
}

TEST_F(AimTest, ZoomWalksDownToItsFloorAndSlowsTheTurning) {
  links.zoom = -1;
  const tl_float32 expected[] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.3f, 0.3f};
  for (tl_float32 rate : expected) {
    aim.UpdateAim(kDt, &chr);
    EXPECT_NEAR(aim.ZoomRate, rate, 1e-5f);
  }
  EXPECT_NEAR(aim.GetFov(), 14.5f * kDeg, 1e-5f);
  // Turning at full stick is scaled by 14.5 / 25.
  const tl_float32 before = aim.RotY;
  chr.stick = {0.0f, 1.0f, 0.0f, 0.0f};
  aim.UpdateAim(kDt, &chr);
  EXPECT_NEAR(aim.RotY - before, aim.RotSpeed.Y * (14.5f / 25.0f) * kDt, 1e-5f);
  chr.stick = {};

  // State kind 168 lowers the floor to 0 (10 degrees).
  chr.effect168 = true;
  for (int i = 0; i < 5; ++i) aim.UpdateAim(kDt, &chr);
  EXPECT_FLOAT_EQ(aim.ZoomRate, 0.0f);
  EXPECT_NEAR(aim.GetFov(), 10.0f * kDeg, 1e-6f);

  // No input keeps the rate; zoom-out walks back up to 1.
  links.zoom = 0;
  aim.UpdateAim(kDt, &chr);
  EXPECT_FLOAT_EQ(aim.ZoomRate, 0.0f);
  links.zoom = 1;
  for (int i = 0; i < 12; ++i) aim.UpdateAim(kDt, &chr);
  EXPECT_FLOAT_EQ(aim.ZoomRate, 1.0f);

  // A reset in the same update as a zoom: this frame's field of view has the zoom, the
  // rate is 1 afterwards.
  links.zoom = -1;
  aim.ResetRequest = true;
  aim.UpdateAim(kDt, &chr);
  EXPECT_NEAR(aim.GetFov(), (10.0f + 15.0f * 0.9f) * kDeg, 1e-5f);
  EXPECT_FLOAT_EQ(aim.ZoomRate, 1.0f);
}

TEST_F(AimTest, PitchStopsAtItsLimitsAndYawWraps) {
  chr.stick = {1.0f, 0.0f, 0.0f, 0.0f};  // pitch down
  for (int i = 0; i < 100; ++i) aim.UpdateAim(kDt, &chr);
  EXPECT_NEAR(aim.RotX, 35.0f * kDeg, 1e-6f);
  EXPECT_GT(aim.GetWorldMatrix().Row(2).y, -0.58f);  // looking down, 35 degrees
  chr.stick = {-1.0f, 0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 200; ++i) aim.UpdateAim(kDt, &chr);
  EXPECT_NEAR(aim.RotX, -40.0f * kDeg, 1e-6f);
  // The camera input flag off: the stick is not read.
  aim.IsPadControl = false;
  chr.stick = {1.0f, 1.0f, 0.0f, 0.0f};
  aim.UpdateAim(kDt, &chr);
  EXPECT_NEAR(aim.RotX, -40.0f * kDeg, 1e-6f);
  aim.IsPadControl = true;
  // Yaw turns past pi and wraps.
  chr.stick = {0.0f, 1.0f, 0.0f, 0.0f};
  tl_float32 previous = aim.RotY;
  bool wrapped = false;
  for (int i = 0; i < 300; ++i) {
    aim.UpdateAim(kDt, &chr);
    EXPECT_LE(std::fabs(aim.RotY), 3.1415927f);
    if (aim.RotY < previous) wrapped = true;
    previous = aim.RotY;
  }
  EXPECT_TRUE(wrapped);
}

TEST_F(AimTest, SmoothingClosesEachAxisByItsRate) {
  struct Case {
    const char* name;
    Vec4 move;       // of the character
    int axis;        // the camera axis it lies on
    tl_float32 closed;
  };
  const Case cases[] = {{"sideways", {1, 0, 0, 0}, 0, 0.8f},
                        {"vertical", {0, 1, 0, 0}, 1, 0.8f},
                        {"ahead", {0, 0, 1, 0}, 2, 0.6f},
                        {"behind", {0, 0, -1, 0}, 2, 0.2f}};
  for (const Case& c : cases) {
    chr.position = {0.0f, 0.0f, 0.0f, 1.0f};
    aim.ResetRequest = true;
    aim.UseHandedAngles = true;
    aim.UpdateAim(kDt, &chr);
    const Vec4 before = aim.GetWorldMatrix().Row(3);
    chr.position = {c.move.x, c.move.y, c.move.z, 1.0f};
    aim.UpdateAim(kDt, &chr);
    const Vec4 after = aim.GetWorldMatrix().Row(3);
    const tl_float32 moved[3] = {after.x - before.x, after.y - before.y, after.z - before.z};
    const tl_float32 wanted[3] = {c.move.x, c.move.y, c.move.z};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(moved[i], wanted[i] * c.closed, 1e-5f) << c.name << " " << i;
  }
}

TEST(ChrAimCam, TheFixedAimMatrixSitsAtTheZoomedInOrigin) {
  Mtx44 m;
  ChrAimCam::MakeAimMatrix({0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, &m);
  ExpectVec(m.Row(3), -0.26f, 1.53f, 0.6f);
  EXPECT_NEAR(m.Row(3).w, 1.0f, 1e-6f);
  ExpectVec(m.Row(2), 0.0f, 0.0f, -1.0f);  // yaw + pi: looking along -Z
  // Pitch and a position move it along.
  ChrAimCam::MakeAimMatrix({0.3f, 1.0f, 0.0f, 0.0f}, {5.0f, 2.0f, -3.0f, 1.0f}, &m, 7.0f);
  Mtx44 rx, ry, r;
  Mtx44RotationX(&rx, 0.3f);
  Mtx44RotationY(&ry, 1.0f + 3.1415927f - 6.2831855f);
  Mtx44Multiply(&r, &rx, &ry);
  for (int i = 0; i < 3; ++i) ExpectVec(m.Row(i), r.Row(i).x, r.Row(i).y, r.Row(i).z);
  ExpectVec(m.Row(3), 5.0f + 0.26f * r.m[0][0] - 0.6f * r.m[2][0], 2.0f + 1.53f + 0.26f * r.m[0][1] - 0.6f * r.m[2][1],
            -3.0f + 0.26f * r.m[0][2] - 0.6f * r.m[2][2]);
}

TEST_F(ChrCamTest, TheBallistaZoomResetsFromTheNextUpdate) {
  NS_ZARN::BallistaAimCam b;
  links.zoom = -1;
  b.UpdateZoom();  // the reset is pending: this update zooms, the next starts from 1
  EXPECT_NEAR(b.ZoomRate, 1.0f, 1e-6f);
  EXPECT_NEAR(b.GetFov(), (10.0f + 15.0f * 0.9f) * kDeg, 1e-5f);
  for (int i = 0; i < 12; ++i) b.UpdateZoom();
  EXPECT_FLOAT_EQ(b.ZoomRate, 0.0f);  // down to 0, no floor
  NS_ZARN::ChrCamRendFields rend;
  b.WriteBloomParams(&rend);
  EXPECT_FLOAT_EQ(rend.ringBegin, 100.0f);
  EXPECT_FLOAT_EQ(rend.ringEnd, 500.0f);
  EXPECT_FLOAT_EQ(rend.ringStrength, 0.6f);
}

// ---- the zoom buttons of a real pad, through the game's links

LRESULT PlainProcedure(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

struct LayerReset {
  LayerReset() {
    WindowLocalReset();
    WindowLocalSetHeadless(true);
    DirectInputLocalReset();
    XInputLocalSetHeadless(true);
    XInputLocalClearPads();
  }
};

class TestWindow : public NS_ZARN::PadWindowLink {
 public:
  TestWindow() {
    WNDCLASSEXW c = {};
    c.cbSize = sizeof c;
    c.lpfnWndProc = PlainProcedure;
    c.lpszClassName = u"ChrAimCamPadTest";
    RegisterClassExW(&c);
    handle = CreateWindowExW(0, u"ChrAimCamPadTest", u"t", 0, 0, 0, 1280, 720, nullptr, nullptr, nullptr, nullptr);
    WindowLocalSetForeground(handle);
  }
  void* GetWindowHandle() const override { return handle; }
  void PollNotifications() override {}
  tl_int32 GetOverlayFlag() const override { return 0; }
  void SetInForeground(bool) override {}
  HWND handle = nullptr;
};

class PadZoomTest : public ::testing::Test, private LayerReset {
 protected:
  PadZoomTest() {
    const XINPUT_GAMEPAD idle = {};
    XInputLocalSetPad(0, &idle);
    NS_ZARN::PadMan::Create(&window_, nullptr);
    NS_ZARN::PadMan::GetInstance()->Update(2.0f);  // the pad connects
  }
  ~PadZoomTest() override {
    NS_ZARN::PadMan::Destroy();
    DirectInputLocalReset();
    WindowLocalReset();
  }
  void Hold(WORD buttons) {
    XINPUT_GAMEPAD pad = {};
    pad.wButtons = buttons;
    XInputLocalSetPad(0, &pad);
    NS_ZARN::PadMan::GetInstance()->Update(1.0f / 30);
  }
  TestWindow window_;
};

TEST_F(PadZoomTest, TheZoomButtonsGiveTheInputUnlessBothAMenuOrATalkIsUp) {
  NS_ZARN::ChrCamLinks& links = NS_ZARN::GetChrCamLinks();
  Hold(0);
  EXPECT_EQ(links.GetZoomInput(), 0);
  Hold(XINPUT_GAMEPAD_DPAD_UP);  // zoom in
  EXPECT_EQ(links.GetZoomInput(), -1);
  Hold(XINPUT_GAMEPAD_DPAD_DOWN);  // zoom out
  EXPECT_EQ(links.GetZoomInput(), 1);

  // Zoom-in held walks the aim camera down to its floor.
  Hold(XINPUT_GAMEPAD_DPAD_UP);
  ChrAimCam aim;
  FakeCamChr chr;
  aim.ResetRequest = false;
  for (int i = 0; i < 3; ++i) aim.UpdateAim(kDt, &chr);
  EXPECT_NEAR(aim.ZoomRate, 0.7f, 1e-5f);

  // A menu state up: no zoom.
  NS_ZARN::MenuMan::Create();
  NS_ZARN::MenuMan::GetInstance()->SetState(3, 1);
  EXPECT_EQ(links.GetZoomInput(), 0);
  NS_ZARN::MenuMan::GetInstance()->SetState(3, 0);
  EXPECT_EQ(links.GetZoomInput(), -1);
  NS_ZARN::DestroyMenuManagers();

  // An open talk: no zoom.
  NS_ZARN::WorldTalkManImpl::Create();
  NS_ZARN::WorldTalkManImpl::GetInstance()->SetTalking(true);
  EXPECT_EQ(links.GetZoomInput(), 0);
  NS_ZARN::WorldTalkManImpl::Destroy();
  EXPECT_EQ(links.GetZoomInput(), -1);
}

}  // namespace
}  // namespace chrcamtest
