// The camera classes: what applying records, the defaults as the entity receives them,
// the stereo pair, the shared matrix operations and the entities' own commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Math/Matrix.h"
#include "Math/Primitives.h"
#include "Math/Projection.h"
#include "Math/Scalar.h"
#include "Source/Camera/ZarnCameraEntity.h"
#include "Source/Camera/ZarnHgCam.h"
#include "Source/Camera/tests/CameraTestSupport.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Draw/ZarnCommandWriter.h"

namespace zarn_hg_cam_test {

using namespace NS_ZARN;
using cameratest::CameraFixture;
using cameratest::ExpectRowNear;
using cameratest::RawPacket;

// Tests the cameras at two stages: the packets they record, and the state of the entities once
// those packets have been replayed. Raw and Codes read the command stream without running it,
// Replay runs and empties it, and Discard empties it unrun, so a test clears older packets before
// it counts new ones. Attach does this for a camera's main entity; eye entities are made and
// replayed by hand. Cameras local to a test are destroyed before the fixture's TearDown takes the
// HG system away, so their releases are still recorded there.
class ZarnHgCamTest : public CameraFixture {
 protected:
  // A packet to some other entity, so that the next one names its target.
  void OtherPacket() { HGCommandWriter::SetCameraLinkedEntity(W(), 0x80000077u, 0); }
  ZarnCameraEntity* Entity(tl_uint32 handle) { return Get<ZarnCameraEntity>(handle); }
};

// A stereo camera whose first eye can be dropped.
class OneEyedStereoCam : public ZarnStereoPersCam {
 public:
  // The handle is cleared as the release is recorded, so the next apply finds 0 and skips this eye
  // while the second stays.
  void DropFirstEye() { ReleaseHandle(&firstEye_); }
};

TEST_F(ZarnHgCamTest, ApplyRecordsProjectionThenMatrixThenLinkedHandle) {
  ZarnPersCam pers;
  Attach(&pers);
  const tl_uint32 h = pers.GetEntityHandle();
  ASSERT_NE(h, 0u);
  pers.SetLinkedEntityHandle(0x80000005u);
  OtherPacket();
  pers.ApplyToEntity();
  std::vector<RawPacket> packets = Raw();
  ASSERT_EQ(packets.size(), 4u);
  // The low 16 bits are the code (0x3A = 58), bit 16 is the same-target flag, and the bits from 17
  // up count payload words: 0x00080000 >> 17 = 4, for field of view, aspect, near and far.
  EXPECT_EQ(packets[1].header, 0x0008003Au);
  EXPECT_TRUE(packets[1].targetWritten);
  EXPECT_EQ(packets[1].target, h);
  EXPECT_EQ(packets[1].Float(0), ZarnPersCam::kDefaultFov);
  EXPECT_EQ(packets[1].Float(3), 3000.0f);
  EXPECT_EQ(packets[2].Code(), 61u);
  EXPECT_FALSE(packets[2].targetWritten);
  EXPECT_EQ(packets[3].header, 0x00038027u);
  EXPECT_FALSE(packets[3].targetWritten);
  EXPECT_EQ(packets[3].Word(0), 0x80000005u);
  Discard();

  ZarnOrthoCam ortho;
  Attach(&ortho);
  ortho.ApplyToEntity();
  EXPECT_EQ(Codes(), (std::vector<tl_uint32>{59, 61, 0x8027}));
  Discard();

  // No entity: nothing at all.
  ZarnPersCam bare;
  ZarnOrthoCam bareOrtho;
  ZarnStereoPersCam bareStereo;
  bare.ApplyToEntity();
  bareOrtho.Update(1.0f / 30);
  bareStereo.ApplyToEntity();
  EXPECT_TRUE(Raw().empty());
}

TEST_F(ZarnHgCamTest, AStereoCameraSkipsExactlyTheMissingEye) {
  OneEyedStereoCam stereo;
  Attach(&stereo);
  stereo.RecreateEyeEntities();
  Replay();
  const tl_uint32 first = stereo.GetEyeHandle(0), second = stereo.GetEyeHandle(1);
  Track(first);
  Track(second);
  stereo.ApplyToEntity();
  // An eye gets its linked handle before the matrix, the main entity after it; the lists pin both
  // orders.
  const std::vector<tl_uint32> eye = {58, 0x8028, 0x8027, 61};
  std::vector<tl_uint32> all = eye;
  all.insert(all.end(), eye.begin(), eye.end());
  all.insert(all.end(), {58, 61, 0x8027});
  EXPECT_EQ(Codes(), all);
  EXPECT_EQ(Raw()[0].target, first);
  EXPECT_EQ(Raw()[4].target, second);
  EXPECT_EQ(Raw()[8].target, stereo.GetEntityHandle());
  Discard();

  stereo.DropFirstEye();
  Discard();  // the release
  stereo.ApplyToEntity();
  std::vector<tl_uint32> rest = eye;
  rest.insert(rest.end(), {58, 61, 0x8027});
  EXPECT_EQ(Codes(), rest);
  EXPECT_EQ(Raw()[0].target, second);
}

TEST_F(ZarnHgCamTest, ANewCameraStandsBehindAndAboveTheOrigin) {
  ZarnCam cam;
  const Mtx44& m = cam.GetWorldMatrix();
  ExpectRowNear({1, 0, 0, 0}, m, 0, 1e-7f, "right");
  // World up made perpendicular to forward, which is (0, -4, 8) / sqrt(80) = (0, -0.4472, 0.8944);
  // hence the tilt toward +z.
  ExpectRowNear({0, 0.8944272f, 0.4472136f, 0}, m, 1, 1e-6f, "up");
  ExpectRowNear({0, -0.4472136f, 0.8944272f, 0}, m, 2, 1e-6f, "forward");
  ExpectRowNear({0, 4, -8, 1}, m, 3, 0, "position");
}

TEST_F(ZarnHgCamTest, TheEntityReceivesTheDefaultProjections) {
  ZarnPersCam pers;
  Attach(&pers);
  pers.ApplyToEntity();
  Replay();
  const Mtx44& p = Entity(pers.GetEntityHandle())->GetProjectionMatrix();
  const float q = p.m[2][2];
  // Half of 43 degrees is 21.5, and 1 / tan(21.5) = 2.53865; divided by the 16 / 9 aspect that
  // gives 1.42799 for x. q is far / (far - near) = 3000 / 2999.95.
  EXPECT_NEAR(p.m[1][1], 2.53865f, 1e-4);
  EXPECT_NEAR(p.m[0][0], 1.42799f, 1e-4);
  EXPECT_NEAR(q, 1.0000167f, 1e-4);
  EXPECT_EQ(p.m[2][3], 1.0f);
  // With row vectors, clip z is q (z - near) and clip w is z, so depth runs from 0 at near to 1 at
  // far.
  EXPECT_NEAR(p.m[3][2], -q * ZarnPersCam::kDefaultNear, 1e-7);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      const bool used = (r == c && r < 3) || (r == 2 && c == 3) || (r == 3 && c == 2);
      if (!used) {
        EXPECT_EQ(p.m[r][c], 0.0f) << r << c;
      }
    }
  }
  // The entity has the camera's placement too.
  EXPECT_EQ(0, std::memcmp(&Entity(pers.GetEntityHandle())->GetWorldMatrix(), &pers.GetWorldMatrix(), 64));

  // The half angle is wrapped: a whole turn more gives the same projection.
  const float twoPi = 6.2831855f;
  Mtx44 half, wrapped;
  pers.SetFov(0.5f);
  ZarnCam::GetProjectionMatrix(&pers, &half);
  // Half of this angle is pi + 0.25. The tangent repeats every pi, so the projection matches that
  // of 0.5 up to float rounding, which the relative tolerance allows for.
  pers.SetFov(twoPi + 0.5f);
  ZarnCam::GetProjectionMatrix(&pers, &wrapped);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(half.m[r][c], wrapped.m[r][c], 1e-5f * std::fabs(half.m[r][c]) + 1e-7f);

  // The virtual screen: y grows downward.
  ZarnOrthoCam ortho;
  Attach(&ortho);
  ortho.ApplyToEntity();
  Replay();
  const Mtx44& o = Entity(ortho.GetEntityHandle())->GetProjectionMatrix();
  struct Case {
    Vec4 screen;
    float x, y;
  } const cases[] = {{{0, 0, 0, 1}, -1, 1}, {{1280, 720, 0, 1}, 1, -1}, {{640, 360, 0, 1}, 0, 0}};
  for (const Case& c : cases) {
    Vec4 clip;
    TransformVector4(&clip, &c.screen, &o);
    EXPECT_NEAR(clip.x, c.x, 1e-6) << c.screen.x;
    EXPECT_NEAR(clip.y, c.y, 1e-6) << c.screen.y;
  }
}

TEST_F(ZarnHgCamTest, StereoEyesCarryClampedParametersAndShiftTheirProjection) {
  // Each row gives the values set, then those expected in the packet: the separation scale is held
  // to 0..1, the eye separation to 0.055..0.078, and the convergence is raised to at least 0.001,
  // while 2.5 passes unchanged.
  struct Case {
    float separation, eye, convergence;
    float sentSeparation, sentEye, sentConvergence;
  } const cases[] = {
      {1.5f, 0.065f, 1.0f, 1.0f, 0.065f, 1.0f},     {-0.5f, 0.065f, 1.0f, 0.0f, 0.065f, 1.0f},
      {0.7f, 0.02f, 1.0f, 0.7f, 0.055f, 1.0f},      {0.7f, 0.2f, 1.0f, 0.7f, 0.078f, 1.0f},
      {0.7f, 0.065f, 0.0f, 0.7f, 0.065f, 0.001f},   {0.7f, 0.065f, 2.5f, 0.7f, 0.065f, 2.5f},
  };
  for (const Case& c : cases) {
    ZarnStereoPersCam stereo;
    stereo.RecreateEyeEntities();
    stereo.SetStereo(c.separation, c.eye, c.convergence, 0.1f);
    // Drops the two creates, along with the releases recorded when a previous case's camera went
    // out of scope. The main entity was never made, so the apply leaves 2 x 4 packets.
    Discard();
    stereo.ApplyToEntity();
    const std::vector<RawPacket> packets = Raw();
    ASSERT_EQ(packets.size(), 8u);
    for (int eye = 0; eye < 2; ++eye) {
      const RawPacket& shift = packets[4 * eye + 1];
      ASSERT_EQ(shift.Code(), 0x8028u);
      EXPECT_EQ(shift.header >> 17, 6u);
      // Only the sign tells the eyes apart: the first gets the negated scale. For the case clamped
      // to 0 that is -0.0, which compares equal to 0.
      EXPECT_EQ(shift.Float(0), eye == 0 ? -c.sentSeparation : c.sentSeparation) << c.separation;
      EXPECT_EQ(shift.Float(1), c.sentEye) << c.eye;
      EXPECT_EQ(shift.Float(2), c.sentConvergence) << c.convergence;
      EXPECT_EQ(shift.Float(3), stereo.GetFov());
      EXPECT_EQ(shift.Float(4), stereo.GetAspect());
      EXPECT_EQ(shift.Float(5), 0.1f);
    }
    Discard();
  }

  // Replayed: the eye's projection is T(k, 0, 0) P T(b, 0, 0).
  ZarnStereoPersCam stereo;
  stereo.RecreateEyeEntities();
  Replay();
  Track(stereo.GetEyeHandle(0));
  Track(stereo.GetEyeHandle(1));
  stereo.ApplyToEntity();
  Replay();
  Mtx44 p;
  MakePerspectiveMatrix(&p, stereo.GetFov(), stereo.GetAspect(), stereo.GetNear(), stereo.GetFar());
  for (int eye = 0; eye < 2; ++eye) {
    const ZarnCameraEntity* entity = Entity(stereo.GetEyeHandle(eye));
    ASSERT_NE(entity, nullptr);
    const Mtx44& shifted = entity->GetProjectionMatrix();
    // b is the signed scale times eye separation over convergence: -0.7 * 0.065 / 1 = -0.0455 for
    // the first eye. Applied after P, where clip w is view z, it ends up in m[2][0].
    const double b = (eye == 0 ? -0.7 : 0.7) * 0.065 / 1.0;
    // Uses the tangent of the whole field of view, not of its half: for the first eye 0.0455 *
    // 0.9325 * 1.7778 * 0.1 = 0.00754. Applied before P, it is scaled by m[0][0] and ends up in
    // m[3][0].
    const double k = -b * std::tan(static_cast<double>(stereo.GetFov())) * stereo.GetAspect() * 0.1;
    EXPECT_NEAR(shifted.m[2][0], b, 1e-6) << eye;
    EXPECT_NEAR(shifted.m[3][0], k * p.m[0][0], 1e-6) << eye;
    EXPECT_NEAR(shifted.m[0][0], p.m[0][0], 1e-6);
    EXPECT_NEAR(shifted.m[1][1], p.m[1][1], 1e-6);
    EXPECT_NEAR(shifted.m[3][2], p.m[3][2], 1e-7);
    EXPECT_EQ(entity->GetLinkedEntityHandle(), 0u);
    EXPECT_EQ(0, std::memcmp(&entity->GetWorldMatrix(), &stereo.GetWorldMatrix(), 64));
  }
}

// A quarter turn about y placed at (1, 2, 3) with w = 3.
Mtx44 Turned() {
  Mtx44 m;
  Mtx44RotationY(&m, 1.5707964f);
  m.Row(3) = Vec4{1, 2, 3, 3};
  return m;
}

TEST_F(ZarnHgCamTest, BlendingGoesFromTheSecondCameraToTheFirst) {
  ZarnCam a, b, out;
  a.SetWorldMatrix(Turned());
  // The blend starts at the third argument and ends at the first; the two end points pin this
  // direction, since the halfway position is the same with a and b swapped.
  BlendCameraMatrices(&a, &out, &b, 1.0f);
  for (int r = 0; r < 4; ++r) ExpectRowNear(a.GetWorldMatrix().Row(r), out.GetWorldMatrix(), r, 1e-6f, "t = 1");
  BlendCameraMatrices(&a, &out, &b, 0.0f);
  for (int r = 0; r < 4; ++r) ExpectRowNear(b.GetWorldMatrix().Row(r), out.GetWorldMatrix(), r, 1e-6f, "t = 0");
  BlendCameraMatrices(&a, &out, &b, 0.5f);
  // (0, 4, -8, 1) plus half of the difference (1, -2, 11, 2).
  ExpectRowNear({0.5f, 3.0f, -2.5f, 2.0f}, out.GetWorldMatrix(), 3, 1e-6f, "halfway");
  // Halfway the rotation is a proper rotation between the two.
  const Mtx44& m = out.GetWorldMatrix();
  // Averaging the matrices would fail here: the right rows of a and b are perpendicular, so their
  // mean has length 0.707, while a slerped rotation keeps unit rows.
  for (int r = 0; r < 3; ++r) {
    const float length = std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
    EXPECT_NEAR(length, 1.0f, 1e-5) << r;
  }
}

TEST_F(ZarnHgCamTest, TheMirrorCameraLooksUpFromBelowThePlane) {
  ZarnPersCam source;
  source.SetPerspective(0.9f, 1.5f, 0.2f, 500.0f);
  ReflectCamera mirror;
  Attach(&mirror);
  Discard();
  mirror.SetFromMirror(0.0f, &source);
  const Mtx44& m = mirror.GetWorldMatrix();
  ExpectRowNear({1, 0, 0, 0}, m, 0, 1e-6f, "right");
  // Mirroring the source's up gives (0, -0.8944, 0.4472); negated, it points up again, and the
  // rows keep the handedness of an unmirrored camera.
  ExpectRowNear({0, 0.8944272f, -0.4472136f, 0}, m, 1, 1e-6f, "up");
  ExpectRowNear({0, 0.4472136f, 0.8944272f, 0}, m, 2, 1e-6f, "forward");
  ExpectRowNear({0, -4, -8, 1}, m, 3, 1e-5f, "position");
  EXPECT_EQ(mirror.GetFov(), 0.9f);
  EXPECT_EQ(mirror.GetAspect(), 1.5f);
  EXPECT_EQ(mirror.GetNear(), 0.2f);
  EXPECT_EQ(mirror.GetFar(), 500.0f);
  // It applied itself.
  EXPECT_EQ(Codes(), (std::vector<tl_uint32>{58, 61, 0x8027}));
  Discard();
  // Another height moves the image by twice the difference.
  mirror.SetFromMirror(1.0f, &source);
  // A mirrored y is 2 * height - y: 2 * 1 - 4 = -2, against -4 at height 0.
  ExpectRowNear({0, -2, -8, 1}, mirror.GetWorldMatrix(), 3, 1e-5f, "position at height 1");
}

TEST_F(ZarnHgCamTest, FrustumPlanesHoldWhatTheCameraSees) {
  ZarnPersCam cam;
  Plane view[6], world[6];
  ZarnPersCam::GetViewFrustumPlanes(view, &cam);
  ZarnPersCam::GetWorldFrustumPlanes(world, &cam);
  auto inside = [](const Plane* planes, const Vec4& p) {
    for (int i = 0; i < 6; ++i) {
      // The planes are not normalised, so only the sign of d means anything; a point on a plane, d
      // = 0, counts as inside.
      const double d = double(planes[i].x) * p.x + double(planes[i].y) * p.y + double(planes[i].z) * p.z + planes[i].w;
      if (d > 0) return false;
    }
    return true;
  };
  EXPECT_TRUE(inside(view, {0, 0, 10, 1}));
  EXPECT_FALSE(inside(view, {0, 0, -1, 1}));    // behind
  EXPECT_FALSE(inside(view, {0, 0, 0.01f, 1}));  // before the near plane
  EXPECT_FALSE(inside(view, {0, 0, 4000, 1}));  // beyond the far plane
  EXPECT_FALSE(inside(view, {100, 0, 10, 1}));  // right
  EXPECT_FALSE(inside(view, {0, -100, 10, 1}));  // below
  // In the world the camera sits at (0, 4, -8) looking at the origin.
  EXPECT_TRUE(inside(world, {0, 0, 0, 1}));
  EXPECT_FALSE(inside(world, {0, 4, -20, 1}));
  // Seen from the camera this is (0, 36, 8), a depth of -36 * 0.4472 + 8 * 0.8944 = -8.9, so it
  // lies behind the camera as well as above it.
  EXPECT_FALSE(inside(world, {0, 40, 0, 1}));
}

TEST_F(ZarnHgCamTest, CameraEntitiesTakeTheirOwnGameCommands) {
  ZarnPersCam pers;
  Attach(&pers);
  ZarnCameraEntity* entity = Entity(pers.GetEntityHandle());
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(dynamic_cast<ZarnShadowMapCameraEntity*>(entity), nullptr);
  Mtx44 shadow = Turned();
  auto putShadow = [&shadow](TLHG::HGCommandWriter* w) { HGCommandWriter::WriteMatrix44(w, shadow); };
  // Commands 0x8029 and 0x802A are not handled by an ordinary camera entity; the shadow-map entity
  // below takes 0x8029 by way of the stream.
  EXPECT_FALSE(Dispatch(entity, 0x8029, putShadow).handled);
  EXPECT_FALSE(Dispatch(entity, 0x802A, nullptr).handled);
  const auto linked = Dispatch(entity, 0x8027, [](TLHG::HGCommandWriter* w) { w->PutU32(0x80000042u); });
  EXPECT_TRUE(linked.handled);
  EXPECT_EQ(linked.consumed, 4u);
  EXPECT_EQ(entity->GetLinkedEntityHandle(), 0x80000042u);

  ZarnShadowCam shadowCam;
  Attach(&shadowCam);
  ZarnShadowMapCameraEntity* shadowEntity = Get<ZarnShadowMapCameraEntity>(shadowCam.GetEntityHandle());
  ASSERT_NE(shadowEntity, nullptr);
  Mtx44 stored;
  shadowEntity->GetShadowMatrix(&stored);
  ExpectRowNear({1, 0, 0, 0}, stored, 0, 0, "identity at creation");
  ExpectRowNear({0, 0, 0, 1}, stored, 3, 0, "identity at creation");
  shadowCam.SetShadowMatrix(shadow);
  EXPECT_EQ(Raw().back().Code(), 0x8029u);
  Replay();
  shadowEntity->GetShadowMatrix(&stored);
  EXPECT_EQ(0, std::memcmp(&stored, &shadow, 64));
  // The shadow-map entity still answers the common commands.
  EXPECT_TRUE(Dispatch(shadowEntity, 0x8027, [](TLHG::HGCommandWriter* w) { w->PutU32(7); }).handled);
  EXPECT_EQ(shadowEntity->GetLinkedEntityHandle(), 7u);
}

TEST_F(ZarnHgCamTest, RecreatingReleasesTheOldEntityFirst) {
  ZarnPersCam cam;
  Attach(&cam);
  const tl_uint32 old = cam.GetEntityHandle();
  // The new handle is known at once, while the entity itself exists only after the replay below.
  const tl_uint32 fresh = cam.RecreateCameraEntity();
  EXPECT_EQ(fresh, cam.GetEntityHandle());
  EXPECT_NE(fresh, old);
  const std::vector<RawPacket> packets = Raw();
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].Code(), TLHG::kHGCmdRelease);
  EXPECT_EQ(packets[0].target, old);
  EXPECT_EQ(packets[1].Code(), TLHG::kHGCmdCreate);
  EXPECT_EQ(packets[1].target, fresh);
  Replay();
  Track(fresh);
  EXPECT_EQ(Get(old), nullptr);
  EXPECT_NE(Entity(fresh), nullptr);
  // Commands recorded after the create in the same stream reach the new entity.
  ZarnPersCam other;
  other.RecreateCameraEntity();
  other.SetLinkedEntityHandle(9);
  other.ApplyToEntity();
  Replay();
  Track(other.GetEntityHandle());
  EXPECT_EQ(Entity(other.GetEntityHandle())->GetLinkedEntityHandle(), 9u);
}

TEST_F(ZarnHgCamTest, DestroyingACameraReleasesEveryHandleItHolds) {
  tl_uint32 handles[3];
  {
    // Owned by the inner block, so its destructor runs at the closing brace and the releases are
    // the only packets left to read.
    auto stereo = std::make_unique<ZarnStereoPersCam>();
    stereo->RecreateCameraEntity();
    stereo->RecreateEyeEntities();
    Replay();
    handles[0] = stereo->GetEntityHandle();
    handles[1] = stereo->GetEyeHandle(0);
    handles[2] = stereo->GetEyeHandle(1);
    for (tl_uint32 h : handles) Track(h);
  }
  std::vector<tl_uint32> released;
  for (const RawPacket& p : Raw()) {
    EXPECT_EQ(p.Code(), TLHG::kHGCmdRelease);
    released.push_back(p.target);
  }
  // Both lists are sorted because the order of the releases is not checked; a missing, extra or
  // doubled release still makes them differ.
  std::sort(released.begin(), released.end());
  std::vector<tl_uint32> want(handles, handles + 3);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(released, want);
  Replay();
  for (tl_uint32 h : handles) EXPECT_EQ(Get(h), nullptr);
  // Without an entity nothing is recorded.
  { ZarnShadowCam plain; }
  EXPECT_TRUE(Raw().empty());
}

// A follow camera that was given a debug node.
class NodedFollowCam : public ChrFollowCam {
 public:
  explicit NodedFollowCam(DbgMenuItem* node) { debugNode_ = node; }
};

TEST_F(ZarnHgCamTest, ADebugNodeCameraDetachesItsNode) {
  DbgMenuStaticLabelNode parent(u"parent");
  DbgMenuStaticLabelNode child(u"child");
  ASSERT_TRUE(parent.AddChild(&child, false));
  {
    // The camera must die before the nodes do: its destructor goes through the child to the
    // parent. It only detaches the child, which stays the test's own stack object.
    NodedFollowCam cam(&child);
    EXPECT_EQ(cam.GetDebugNode(), &child);
  }
  EXPECT_EQ(parent.GetChildCount(), 0u);
  EXPECT_EQ(child.GetParent(), nullptr);
}

TEST(CameraClasses, EveryCameraClassIsRegisteredWithItsBase) {
  // The base is the registered one, not always the C++ one: ChrFollowCam, ChrOverCam and BehindCam
  // derive from DebugNodeCam, which declares no runtime class, so their records point to
  // ZarnPersCam.
  struct Link {
    const char* name;
    const char* base;
  } const links[] = {
      {"ZarnCam", "ZarnHgCam"},          {"ZarnPersCam", "ZarnCam"},          {"ZarnOrthoCam", "ZarnCam"},
      {"ZarnShadowCam", "ZarnOrthoCam"}, {"ZarnStereoPersCam", "ZarnPersCam"}, {"ReflectCamera", "ZarnPersCam"},
      {"FirstCam", "ZarnPersCam"},       {"DepthCamera", "ZarnPersCam"},      {"ChrFollowCam", "ZarnPersCam"},
      {"ChrOverCam", "ZarnPersCam"},     {"BehindCam", "ZarnPersCam"},        {"DbgCamera", "ZarnPersCam"},
      {"ZarnCameraEntity", "HGCameraEntity"},
      {"ZarnShadowMapCameraEntity", "ZarnCameraEntity"},
      {"ZarnCameraEntitySeed", "HGCameraEntitySeed"},
      {"ZarnShadowMapCameraEntitySeed", "ZarnCameraEntitySeed"},
  };
  for (const Link& link : links) {
    TLRF::TLRuntimeClass* record = TLRF::TLRuntimeClass::FindByName(link.name);
    ASSERT_NE(record, nullptr) << link.name;
    ASSERT_NE(record->GetBaseClass(), nullptr) << link.name;
    EXPECT_STREQ(record->GetBaseClass()->GetName(), link.base) << link.name;
  }
  ZarnShadowCam shadow;
  EXPECT_STREQ(shadow.GetRuntimeClass()->GetName(), "ZarnShadowCam");
  EXPECT_EQ(TLRF::TLRuntimeClass::FindByName("ZarnHgCam")->GetBaseClass(), nullptr);
}

}  // namespace zarn_hg_cam_test
