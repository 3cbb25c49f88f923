// The camera manager and the free-flying debug camera.
#include <gtest/gtest.h>

#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Camera/CameraMan.h"
#include "Source/Camera/tests/CameraTestSupport.h"

namespace camera_man_test {

using namespace NS_ZARN;
using cameratest::ExpectRowNear;

// Tests who owns and destroys the manager's cameras, and how the debug camera flies. The manager
// is one process-wide object behind static calls, so its tests use a fixture that destroys it
// after each one. The flight tests need no manager: they build cameras on the stack, pass made-up
// pad states to UpdateFree, and compare the world matrix rows with values worked out from the
// default placement. A camera subclass counts its destructions here, which shows what the manager
// destroys.
int g_destroyed = 0;

class CountingCamera : public DbgCamera {
 public:
  ~CountingCamera() override { ++g_destroyed; }
};

class CameraManTest : public ::testing::Test {
 protected:
  // Runs even when a failed ASSERT leaves a test early, so no manager is left for the next test,
  // whose first check may be that there is none.
  void TearDown() override { CameraMan::DestroySingleton(); }
};

TEST_F(CameraManTest, CreateMakesOneViewCameraWithThePerspectiveDefaults) {
  EXPECT_EQ(CameraMan::GetViewCamera(), nullptr);
  CameraMan* manager = CameraMan::Create();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(CameraMan::GetInstance(), manager);
  EXPECT_EQ(CameraMan::Create(), manager);  // once only
  DbgCamera* view = CameraMan::GetViewCamera();
  ASSERT_NE(view, nullptr);
  EXPECT_STREQ(view->GetRuntimeClass()->GetName(), "DbgCamera");
  EXPECT_EQ(view->GetFov(), 0.75049156f);
  EXPECT_EQ(view->GetAspect(), 16.0f / 9.0f);
  EXPECT_EQ(view->GetNear(), 0.050067067f);
  EXPECT_EQ(view->GetFar(), 3000.0f);
  EXPECT_EQ(view->GetEntityHandle(), 0u);
  ExpectRowNear({0, 4, -8, 1}, view->GetWorldMatrix(), 3, 0, "placement");
  EXPECT_EQ(manager->GetSpareCamera(), nullptr);
  CameraMan::DestroySingleton();
  EXPECT_EQ(CameraMan::GetInstance(), nullptr);
  EXPECT_EQ(CameraMan::GetViewCamera(), nullptr);
  CameraMan::DestroySingleton();  // nothing left: nothing happens
}

TEST_F(CameraManTest, DestroyingTheManagerDestroysOnlyTheCameraItHolds) {
  CameraMan* manager = CameraMan::Create();
  ASSERT_NE(manager, nullptr);
  DbgCamera* original = CameraMan::GetViewCamera();
  // The manager destroys this camera later, so it has to live on the heap; its base class is
  // aligned to 16, so the alignment is passed to new as well.
  CountingCamera* counting = new (alignof(CountingCamera), TLGetDefaultHeap()) CountingCamera();
  ASSERT_NE(counting, nullptr);
  // Replacing the view camera destroys nothing.
  CameraMan::SetViewCamera(manager, counting);
  EXPECT_EQ(CameraMan::GetViewCamera(), counting);
  // The manager no longer holds the first camera, so the test deletes it, through the pointer
  // taken before the replacement.
  TLDelete(original);
  g_destroyed = 0;
  CameraMan::DestroySingleton();
  EXPECT_EQ(g_destroyed, 1);
}

// Full deflection of one analogue input (22..27), with the given buttons.
DbgCameraPadState Pad(tl_int32 analog, tl_float32 value, tl_uint32 buttons = 0) {
  DbgCameraPadState pad;
  // Codes map to slots from 22 on, so 23 sets slot 1; a lower code, such as 0, sets none and
  // leaves a state with buttons only.
  if (analog >= 22) pad.analog[analog - 22] = value;
  pad.buttons = buttons;
  return pad;
}

Vec4 Sub(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }

TEST(DbgCamera, FreeFlightMovesAlongItsOwnAxesAtTheChosenSpeed) {
  const tl_uint32 fast = DbgCameraPadState::kFast, slow = DbgCameraPadState::kSlow;
  // A full deflection moves the camera 0.5 per update; fast makes that ten times as much, slow a
  // tenth, and both together cancel out. Input 25 moves down the up row, hence its negative
  // distance.
  struct Case {
    tl_int32 analog;
    tl_float32 value;
    tl_uint32 buttons;
    int axis;  // row the camera moves along
    float distance;
  } const cases[] = {
      {22, 1, 0, 2, 0.5f},          {22, 1, fast, 2, 5.0f},   {22, 1, slow, 2, 0.05f},
      {22, 1, fast | slow, 2, 0.5f}, {22, -1, 0, 2, -0.5f},   {23, 1, 0, 0, 0.5f},
      {24, 1, 0, 1, 0.5f},          {25, 1, fast, 1, -5.0f},
  };
  for (const Case& c : cases) {
    DbgCamera cam;
    const Mtx44 before = cam.GetWorldMatrix();
    cam.UpdateFree(Pad(c.analog, c.value, c.buttons));
    const Vec4 moved = Sub(cam.GetWorldMatrix().Row(3), before.Row(3));
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(moved.Lane(i), before.m[c.axis][i] * c.distance, 1e-5) << c.analog << " buttons " << c.buttons;
    }
    // Moving does not turn the camera.
    for (int r = 0; r < 3; ++r) ExpectRowNear(before.Row(r), cam.GetWorldMatrix(), r, 1e-6f, "axes");
  }
}

TEST(DbgCamera, SticksTurnTheCameraByOneAndAHalfDegrees) {
  const double step = 1.5 * 3.14159265358979 / 180.0;
  const double down = std::atan2(4.0, 8.0);  // the default camera looks down this much
  // Pitch: about the right axis, a positive input looks up.
  DbgCamera cam;
  cam.UpdateFree(Pad(27, 1));
  const Mtx44& m = cam.GetWorldMatrix();
  ExpectRowNear({0, static_cast<float>(-std::sin(down - step)), static_cast<float>(std::cos(down - step)), 0}, m, 2,
                1e-5f, "pitched forward");
  ExpectRowNear({1, 0, 0, 0}, m, 0, 1e-6f, "right");
  ExpectRowNear({0, 4, -8, 1}, m, 3, 1e-6f, "position");
  // Yaw: about world y, a positive input turns toward +x.
  DbgCamera yawed;
  yawed.UpdateFree(Pad(26, 1));
  const Vec4 f = yawed.GetWorldMatrix().Row(2);
  EXPECT_NEAR(std::atan2(f.x, f.z), step, 1e-5);
  // Forward keeps its y only because the axis is world y. About the camera's own tilted up row, y
  // would shrink by the cosine of 1.5 degrees, a change of about 0.00015, and fail.
  EXPECT_NEAR(f.y, -std::sin(down), 1e-5);
  ExpectRowNear({0, 4, -8, 1}, yawed.GetWorldMatrix(), 3, 1e-6f, "position");
}

TEST(DbgCamera, TheButtonsFaceTheOriginOrReset) {
  // Look at the origin while moving sideways.
  DbgCamera cam;
  // The move comes first and the facing follows from the new position: from (0.5, 4, -8), at
  // length 8.958, forward is (-0.056, -0.447, 0.893).
  cam.UpdateFree(Pad(23, 1, DbgCameraPadState::kLookAtOrigin));
  const Vec4 p = cam.GetWorldMatrix().Row(3);
  EXPECT_NEAR(p.x, 0.5f, 1e-6);
  const Vec4 f = cam.GetWorldMatrix().Row(2);
  const double length = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(f.Lane(i), -p.Lane(i) / length, 1e-6) << i;

  // Reset: the placement of a new camera, wherever it was.
  for (int i = 0; i < 5; ++i) cam.UpdateFree(Pad(26, 1));
  // Reset wins over the forward input held in the same update: the position below must match
  // exactly, with no 0.5 step added.
  cam.UpdateFree(Pad(22, 1, DbgCameraPadState::kReset));
  const DbgCamera fresh;
  ExpectRowNear({0, 4, -8, 1}, cam.GetWorldMatrix(), 3, 0, "reset position");
  const double n = std::sqrt(80.0);
  ExpectRowNear({0, float(-4 / n), float(8 / n), 0}, cam.GetWorldMatrix(), 2, 1e-6f, "reset forward");
  for (int r = 0; r < 3; ++r) ExpectRowNear(fresh.GetWorldMatrix().Row(r), cam.GetWorldMatrix(), r, 1e-6f, "rows");
}

TEST(DbgCamera, ADegenerateDirectionKeepsTheOrientation) {
  // At the origin, facing the origin: no direction at all.
  DbgCamera cam;
  Mtx44 m = cam.GetWorldMatrix();
  // The direction to the origin now has length zero, and normalising it would divide by zero and
  // fill the rows with NaN.
  m.Row(3) = Vec4{0, 0, 0, 1};
  cam.SetWorldMatrix(m);
  cam.UpdateFree(Pad(0, 0, DbgCameraPadState::kLookAtOrigin));
  for (int r = 0; r < 4; ++r) {
    ExpectRowNear(m.Row(r), cam.GetWorldMatrix(), r, 1e-6f, "kept");
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(cam.GetWorldMatrix().m[r][i]));
  }
  // Straight above the origin looking down: forward parallel to the up row.
  Mtx44 above;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) above.m[r][c] = 0;
  above.m[0][0] = 1;
  above.m[1][1] = 1;  // up +y
  above.m[2][2] = 1;
  above.m[3][1] = 5;
  above.m[3][3] = 1;
  cam.SetWorldMatrix(above);
  // The step up is taken first, to y = 5.5; then the direction (0, -1, 0) is parallel to the up
  // row, their cross product is zero, and no right axis can be built from it.
  cam.UpdateFree(Pad(24, 1, DbgCameraPadState::kLookAtOrigin));
  ExpectRowNear({0, 5.5f, 0, 1}, cam.GetWorldMatrix(), 3, 1e-6f, "still moves");
  for (int r = 0; r < 3; ++r) ExpectRowNear(above.Row(r), cam.GetWorldMatrix(), r, 1e-6f, "kept");
}

TEST(DbgCamera, ANullPadChangesNothing) {
  DbgCamera cam;
  const Mtx44 before = cam.GetWorldMatrix();
  cam.UpdateFree(static_cast<const BasePad*>(nullptr));
  for (int r = 0; r < 4; ++r) ExpectRowNear(before.Row(r), cam.GetWorldMatrix(), r, 0, "unchanged");
}

}  // namespace camera_man_test
