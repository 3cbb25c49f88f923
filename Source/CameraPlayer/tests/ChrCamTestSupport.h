// For the player camera's tests: a character the test places and turns, with a scripted
// camera stick, aim posture and effect states, that records what the camera writes back;
// links with an option block, carry vectors, a fall flag, a menu record and a zoom input
// the test sets.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "Math/Matrix.h"
#include "Source/Camera/Follow/ChrExFollowCam.h"
#include "Source/CameraPlayer/ChrAimCam.h"
#include "Source/CameraPlayer/ChrCam.h"
#include "Source/CameraPlayer/ChrCamLinks.h"

namespace chrcamtest {

using NS_ZARN::ChrAimCam;
using NS_ZARN::ChrCam;
using NS_ZARN::ChrExFollowCam;

constexpr tl_float32 kDt = 0.033333335f;
constexpr tl_float32 kDeg = 0.017453292f;

// At `position`, turned by `yaw` about +Y (its z row negated is the facing).
class FakeCamChr : public NS_ZARN::ChrCamChr {
 public:
  Vec4 GetProxyPosition() const override { return position; }
  void GetProxyMatrix(Mtx44* out) const override { GetOrientation(out); }
  Vec4 GetCameraInput() const override { return stick; }
  void GetOrientation(Mtx44* out) const override {
    Mtx44RotationY(out, yaw);
    out->Row(3) = position;
  }
  bool IsAiming() const override { return aiming; }
  bool HasEffectState(tl_int32 kind) const override { return (kind == 15 && effect15) || (kind == 168 && effect168); }
  void SetAimCameraMatrix(const Mtx44& m) override {
    aimMatrix = m;
    aimValid = true;
  }
  void ClearAimCameraMatrixValid() override { aimValid = false; }
  void SetCameraAngles(const Vec4& a) override { angles = a; }

  Vec4 position = {0.0f, 0.0f, 0.0f, 1.0f};
  tl_float32 yaw = 0.0f;
  Vec4 stick = {0.0f, 0.0f, 0.0f, 0.0f};
  bool aiming = false;
  bool effect15 = false;
  bool effect168 = false;
  Mtx44 aimMatrix = {};
  bool aimValid = false;
  Vec4 angles = {0.0f, 0.0f, 0.0f, 0.0f};
};

class FakeLinks : public NS_ZARN::ChrCamLinks {
 public:
  FakeLinks() { NS_ZARN::SetChrCamLinks(this); }
  ~FakeLinks() override { NS_ZARN::SetChrCamLinks(nullptr); }

  bool GetOptions(NS_ZARN::ChrCamOptions* out) override {
    if (!hasOptions) return false;
    *out = options;
    return true;
  }
  void SetLockOnOption(tl_uint8 value) override { lockOnOption = value; }
  void TakeCameraCarry(Vec4* linear, Vec4* angular) override {
    *linear = carryLinear;
    *angular = carryAngular;
    carryLinear = carryAngular = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  }
  bool GetFallFlag() override { return fall; }
  NS_ZARN::ChrCamMenuAimFlags* GetMenuAimFlags() override { return hasMenu ? &menu : nullptr; }
  tl_int32 GetZoomInput() override { return zoom; }

  bool hasOptions = false;
  NS_ZARN::ChrCamOptions options;
  tl_int32 lockOnOption = -1;
  Vec4 carryLinear = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 carryAngular = {0.0f, 0.0f, 0.0f, 0.0f};
  bool fall = false;
  bool hasMenu = false;
  NS_ZARN::ChrCamMenuAimFlags menu;
  tl_int32 zoom = 0;
};

// Each test starts from the program's start state of the program-wide values.
class ChrCamTest : public ::testing::Test {
 protected:
  ChrCamTest() { Reset(); }
  ~ChrCamTest() override { Reset(); }
  static void Reset() {
    ChrExFollowCam::newCameraFlag = true;
    ChrCam::ballistaRequest = false;
  }
  FakeLinks links;
};

inline void ExpectVec(const Vec4& v, tl_float32 x, tl_float32 y, tl_float32 z, tl_float32 tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

}  // namespace chrcamtest
