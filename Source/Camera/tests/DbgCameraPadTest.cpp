// The free debug camera flown by a real pad: the debug camera profile's analogues and the
// fourth state word's buttons reach the update.
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Input/DirectInput.h"
#include "Platform/Input/XInput.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Camera/CameraMan.h"
#include "Source/Camera/tests/CameraTestSupport.h"
#include "Source/Input/DbgPads.h"
#include "Source/Input/PadMan.h"

namespace dbg_camera_pad_test {

using namespace NS_ZARN;
using cameratest::ExpectRowNear;

LRESULT PlainProcedure(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// Resets the layers before the window is made.
struct LayerReset {
  LayerReset() {
    WindowLocalReset();
    WindowLocalSetHeadless(true);
    DirectInputLocalReset();
    XInputLocalSetHeadless(true);
    XInputLocalClearPads();
  }
};

class TestWindow : public PadWindowLink {
 public:
  TestWindow() {
    WNDCLASSEXW c = {};
    c.cbSize = sizeof c;
    c.lpfnWndProc = PlainProcedure;
    c.lpszClassName = u"DbgCameraPadTest";
    RegisterClassExW(&c);
    handle = CreateWindowExW(0, u"DbgCameraPadTest", u"t", 0, 0, 0, 1280, 720, nullptr, nullptr, nullptr, nullptr);
    WindowLocalSetForeground(handle);
  }
  void* GetWindowHandle() const override { return handle; }
  void PollNotifications() override {}
  tl_int32 GetOverlayFlag() const override { return 0; }
  void SetInForeground(bool) override {}

  HWND handle = nullptr;
};

class DbgCameraPadTest : public ::testing::Test, private LayerReset {
 protected:
  ~DbgCameraPadTest() override {
    PadMan::Destroy();
    DirectInputLocalReset();
    WindowLocalReset();
  }
  void Press(XINPUT_GAMEPAD pad) {
    XInputLocalSetPad(0, &pad);
    PadMan::GetInstance()->Update(1.0f / 30);
  }

  TestWindow window_;
};

TEST_F(DbgCameraPadTest, ThePadsCameraInputsFlyTheCamera) {
  const XINPUT_GAMEPAD idle = {};
  XInputLocalSetPad(0, &idle);  // a pad is plugged in
  PadMan::Create(&window_, nullptr);
  ASSERT_NE(PadMan::GetInstance(), nullptr);
  PadMan::GetInstance()->Update(2.0f);  // the pad connects
  const DbgCamPad pad(PadMan::GetDevice(0));

  // Right shoulder (fast) with the right trigger (up) held fully.
  Press({XINPUT_GAMEPAD_RIGHT_SHOULDER, 0, 255, 0, 0, 0, 0});
  const DbgCameraPadState state = DbgCamera::ReadPad(&pad);
  EXPECT_EQ(state.buttons, DbgCameraPadState::kFast);
  EXPECT_FLOAT_EQ(state.Analog(24), 1.0f);
  EXPECT_EQ(state.Analog(22), 0.0f);
  DbgCamera cam;
  const Mtx44 before = cam.GetWorldMatrix();
  cam.UpdateFree(&pad);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(cam.GetWorldMatrix().m[3][i], before.m[3][i] + 5.0f * before.m[1][i], 1e-5) << i;
  }

  // The right thumb button (look at the origin) while the left stick pushes right.
  Press({XINPUT_GAMEPAD_RIGHT_THUMB, 0, 0, 32767, 0, 0, 0});
  const DbgCameraPadState looking = DbgCamera::ReadPad(&pad);
  EXPECT_EQ(looking.buttons, DbgCameraPadState::kLookAtOrigin);
  EXPECT_NEAR(looking.Analog(23), 1.0f, 1e-4);
  const Vec4 right = cam.GetWorldMatrix().Row(0);
  const Vec4 start = cam.GetWorldMatrix().Row(3);
  cam.UpdateFree(&pad);
  const Vec4 p = cam.GetWorldMatrix().Row(3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(p.Lane(i), start.Lane(i) + looking.Analog(23) * 0.5f * right.Lane(i), 1e-5) << i;
  const Vec4 f = cam.GetWorldMatrix().Row(2);
  const double length = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(f.Lane(i), -p.Lane(i) / length, 1e-6) << i;
}

}  // namespace dbg_camera_pad_test
