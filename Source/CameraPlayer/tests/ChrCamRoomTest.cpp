// Ten seconds of play in the follow camera's test room: the character walks by script,
// the camera stick turns, the character aims, zooms and lets go, and walks on along the
// walls. Every frame the controller's matrix is finite, the aim-camera matrix is valid
// only in aim frames, and in follow frames the camera keeps at least its cast radius
// from every wall that stops a camera cast.
#include <cmath>

#include "Source/Camera/Follow/tests/FollowCamTestSupport.h"
#include "Source/CameraPlayer/tests/ChrCamTestSupport.h"

namespace chrcamtest {
namespace {

// Walls that stop casts: behind (+z, z = 3), right (+x, x = 4) and front (-z, z = -6);
// the left wall and the pillar are see-through.
constexpr tl_float32 kBehind = 3.0f, kLeft = -10.0f, kRight = 4.0f, kFront = -6.0f;

struct Script {
  Vec4 move;      // per frame
  Vec4 stick;
  bool aiming;
  tl_int32 zoom;
};

Script At(int frame) {
  Script s{{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, false, 0};
  if (frame < 60) {
    s.move = {0.0f, 0.0f, 0.04f, 0.0f};  // toward the wall behind
    if (frame >= 20 && frame < 50) s.stick = {0.0f, 1.0f, 0.0f, 0.0f};
  } else if (frame < 150) {
    s.aiming = true;
    if (frame >= 90 && frame < 110) s.zoom = -1;
    if (frame >= 120 && frame < 140) s.stick = {-0.5f, -1.0f, 0.0f, 0.0f};
    s.move = {0.02f, 0.0f, 0.0f, 0.0f};
  } else if (frame < 180) {
    s.zoom = frame < 160 ? 1 : 0;  // release; zoom back out
  } else {
    s.move = {0.015f, 0.0f, -0.03f, 0.0f};  // toward the right wall (x 3.6 at the end), away from the back
    if (frame >= 220 && frame < 280) s.stick = {0.3f, 1.0f, 0.0f, 0.0f};
  }
  return s;
}

class RoomRunTest : public ChrCamTest {
 protected:
  RoomRunTest() : room_(kBehind, kLeft, kRight, kFront, -20.0f) {}
  followcamtest::RoomScope room_;
};

TEST_F(RoomRunTest, ThreeHundredFramesOfScriptedPlay) {
  ChrCam cam;
  FakeCamChr chr;
  chr.position = {0.0f, 0.0f, 0.0f, 1.0f};
  int aimFrames = 0, followFrames = 0, zoomedFrames = 0;
  tl_float32 nearest = 1e9f;  // the follow camera's closest approach to a solid wall
  for (int frame = 0; frame < 300; ++frame) {
    const Script s = At(frame);
    chr.position.x += s.move.x;
    chr.position.z += s.move.z;
    chr.yaw = std::atan2(-s.move.x, -s.move.z);
    if (s.move.x == 0.0f && s.move.z == 0.0f) chr.yaw = 0.0f;
    chr.stick = s.stick;
    chr.aiming = s.aiming;
    links.zoom = s.zoom;
    cam.UpdateCamera(kDt, &chr, room_.World(), true);
    NS_ZARN::ChrCamRendFields rend;
    cam.WriteAimBlurParams(&rend);
    cam.UpdateLookPoint(&rend);
    cam.PostUpdateFollowCam();

    const Mtx44& m = cam.GetWorldMatrix();
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) ASSERT_TRUE(std::isfinite(m.m[r][c])) << "frame " << frame;
    ASSERT_TRUE(std::isfinite(cam.GetFov())) << "frame " << frame;
    const bool aim = cam.GetMode() == ChrCam::kAim;
    if (chr.aimValid) {
      EXPECT_TRUE(aim) << "frame " << frame;
    }
    aimFrames += aim;
    zoomedFrames += aim && cam.GetAimCam()->ZoomRate < 1.0f;
    if (cam.GetMode() == ChrCam::kFollow && frame > 0) {
      ++followFrames;
      const tl_float32 r = cam.GetFollowCam()->CamCastSphereRadius - 1e-3f;
      const Vec4& p = m.Row(3);
      EXPECT_GE(kBehind - p.z, r) << "frame " << frame;
      EXPECT_GE(kRight - p.x, r) << "frame " << frame;
      EXPECT_GE(p.z - kFront, r) << "frame " << frame;
      nearest = std::fmin(nearest, std::fmin(kBehind - p.z, std::fmin(kRight - p.x, p.z - kFront)));
    }
  }
  // Every part of the script ran.
  EXPECT_GT(aimFrames, 60);
  EXPECT_GT(zoomedFrames, 20);
  EXPECT_GT(followFrames, 150);
  EXPECT_EQ(cam.GetMode(), ChrCam::kFollow);
  EXPECT_LT(nearest, 0.5f);  // the walls were in the way
}

}  // namespace
}  // namespace chrcamtest
