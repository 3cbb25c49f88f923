// The player camera's view volume as the characters' schedule sees it.
#include <gtest/gtest.h>

#include "Math/Matrix.h"
#include "Source/CameraPlayer/ChrCam.h"
#include "Source/Chr/ChrCamView.h"

namespace NS_ZARN {
namespace {

// The camera at (0, 0, 20) facing along its world matrix's third row (+Z unturned):
// spheres by place and radius, inside (or reaching in) or not.
TEST(ChrCamViewTest, TheCamerasFrustumHoldsWhatItSees) {
  ChrCam camera;
  Mtx44 world;
  Mtx44RotationY(&world, 0.0f);
  world.Row(3) = Vec4{0.0f, 0.0f, 20.0f, 1.0f};
  camera.SetWorldMatrix(world);
  ChrFrustumView view;
  const ChrViewTest* test = MakeChrCamView(&camera, &view);
  ASSERT_EQ(&view, test);
  const struct {
    tl_float32 x, y, z, radius;
    bool inside;
  } kCases[] = {
      {0.0f, 0.0f, 30.0f, 0.5f, true},     // ahead
      {0.0f, 1.0f, 520.0f, 1.0f, true},    // far ahead, short of the far plane
      {0.0f, 0.0f, 10.0f, 0.5f, false},    // behind
      {100.0f, 0.0f, 30.0f, 0.5f, false},  // beside, far outside the 43-degree view
      {100.0f, 0.0f, 30.0f, 98.0f, true},  // the same, large enough to reach in
      {0.0f, 0.0f, 3200.0f, 1.0f, false},  // beyond the far plane
  };
  for (const auto& c : kCases) {
    const tl_float32 centre[4] = {c.x, c.y, c.z, 1.0f};
    EXPECT_EQ(c.inside, test->ContainsSphere(centre, c.radius)) << c.x << " " << c.z << " r " << c.radius;
  }
  // Turned half round, what was behind is ahead.
  Mtx44RotationY(&world, 3.14159265f);
  world.Row(3) = Vec4{0.0f, 0.0f, 20.0f, 1.0f};
  camera.SetWorldMatrix(world);
  test = MakeChrCamView(&camera, &view);
  const tl_float32 behind[4] = {0.0f, 0.0f, 10.0f, 1.0f}, ahead[4] = {0.0f, 0.0f, 30.0f, 1.0f};
  EXPECT_TRUE(test->ContainsSphere(behind, 0.5f));
  EXPECT_FALSE(test->ContainsSphere(ahead, 0.5f));
  // Without a camera there is no view volume.
  EXPECT_EQ(nullptr, MakeChrCamView(nullptr, &view));
}

}  // namespace
}  // namespace NS_ZARN
