/*
 * Drives a camera entity through recorded command packets and checks the matrices and frustums
 * that come out. Each packet is addressed to handle_, so NewCamera has to run first, and a packet
 * shows no effect until Replay has executed it. Results that should be copied or built by the same
 * function are compared exactly; those that went through an inversion or a rotation get a small
 * tolerance.
 */
#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"

#include <bit>

#include "ApplicationLibrary/ViviDizorera/tests/HGCullingTestSupport.h"
#include "Math/MatrixInverse.h"
#include "Math/Projection.h"

namespace hg_camera_test {

using namespace hg_culling;

// Spelled as bits so that the expected projections start from exactly this float; they are
// compared without tolerance.
const float kQuarterTurnRadians = std::bit_cast<float>(0x3FC90FDBu);

// Exact, though 0 and -0 count as equal; a NaN on either side fails.
void ExpectMatrixEq(const Mtx44& want, const Mtx44& got, const char* what) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(want.m[r][c], got.m[r][c]) << what << " [" << r << "][" << c << "]";
  }
}

void ExpectRowNear(const Vec4& want, const Vec4& got, const char* what) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(want.Lane(i), got.Lane(i), 1e-5f) << what << " lane " << i;
}

// Where the box lo..hi lies relative to the frustum.
tl_int32 Where(const HGFrustum& frustum, Vec4 lo, Vec4 hi) {
  // The tests rely on two answers: 2 for a box wholly inside, 0 for one outside.
  const HGAabb box(lo, hi);
  return frustum.Test(&box);
}

class HGCameraEntityTest : public CullingFixture {
 protected:
  HGCameraEntity* NewCamera() {
    handle_ = Create<HGCameraEntitySeed>();
    // The creation is only recorded so far; the lookup below needs it executed.
    Replay();
    return Live<HGCameraEntity>(handle_);
  }
  void Perspective(float fov, float aspect, float zNear, float zFar) {
    W()->BeginPacket(58, handle_);
    W()->PutF32(fov);
    W()->PutF32(aspect);
    W()->PutF32(zNear);
    W()->PutF32(zFar);
    W()->EndPacket();
  }
  // Both matrix packets share this layout: code 61 sets the world matrix, 62 the view.
  void Matrix(tl_uint32 code, const Mtx44& m) {
    W()->BeginPacket(code, handle_);
    PutMatrix(m);
    W()->EndPacket();
  }
  void CubeFace(tl_uint32 face, float zNear, float zFar) {
    W()->BeginPacket(63, handle_);
    W()->PutU32(face);
    W()->PutF32(zNear);
    W()->PutF32(zFar);
    W()->EndPacket();
  }
  void Position(const Vec4& p) {
    W()->BeginPacket(64, handle_);
    PutVector(p);
    W()->EndPacket();
  }

  tl_uint32 handle_ = 0;
};

// A quarter turn about y (x -> -z, z -> x) placed at (3, 4, 5).
Mtx44 TurnedWorld() {
  // Vectors are rows here, so row 0 is the image of x, (0, 0, -1), and row 2 the image of z, (1,
  // 0, 0).
  Mtx44 m = Mtx44Identity;
  m.m[0][0] = 0;
  m.m[0][2] = -1;
  m.m[2][0] = 1;
  m.m[2][2] = 0;
  m.Row(3) = Point(3, 4, 5);
  return m;
}

TEST_F(HGCameraEntityTest, ANewCameraLooksAlongZWithTheWideProjection) {
  HGCameraEntity* camera = NewCamera();
  ASSERT_NE(nullptr, camera);
  ExpectMatrixEq(Mtx44Identity, camera->GetWorldMatrix(), "world");
  ExpectMatrixEq(Mtx44Identity, camera->GetViewMatrix(), "view");
  Mtx44 expected;
  MakePerspectiveMatrix(&expected, kQuarterTurnRadians, std::bit_cast<float>(0x3FE38E39u), 0.1f, 1000.0f);
  ExpectMatrixEq(expected, camera->GetProjectionMatrix(), "projection");
  // The scale in x is 1 / tan(fov / 2) / aspect: tan 45 degrees is 1 and the aspect is 16/9, which
  // leaves 9/16.
  EXPECT_NEAR(camera->GetProjectionMatrix().m[0][0], 9.0f / 16.0f, 1e-6f);
  // The world frustum is the view frustum: a box ahead is inside, one behind outside.
  EXPECT_EQ(2, Where(camera->GetWorldFrustum(), Point(-1, -1, 10), Point(1, 1, 12)));
  EXPECT_EQ(0, Where(camera->GetWorldFrustum(), Point(-1, -1, -12), Point(1, 1, -10)));
  Command(handle_, 16);
  Replay();
}

TEST_F(HGCameraEntityTest, PositionKeepsTheRotationOfTheWorldMatrix) {
  HGCameraEntity* camera = NewCamera();
  const Mtx44 world = TurnedWorld();
  Matrix(61, world);
  Replay();
  ExpectMatrixEq(world, camera->GetWorldMatrix(), "world after 61");
  Mtx44 product;
  // The view must be the inverse of the world, so their product is the identity within rounding.
  world.Mtx44MultiplyTo(&product, &camera->GetViewMatrix());
  for (int r = 0; r < 4; ++r) ExpectRowNear(Mtx44Identity.Row(r), product.Row(r), "world x view");

  const Vec4 moved = Point(-7, 2, 11);
  Position(moved);
  Replay();
  const Mtx44& w = camera->GetWorldMatrix();
  for (int r = 0; r < 3; ++r) EXPECT_TRUE(w.Row(r).Vec4Equal(&world.Row(r))) << "world row " << r;
  EXPECT_TRUE(w.Row(3).Vec4Equal(&moved));
  // The view keeps its rotation; its translation is minus the rotated position.
  Mtx44 view61;
  Vec4 det;
  // Inverts the world from before the move. Only its rotation rows still apply afterwards, hence
  // the loop over three rows.
  Mtx44Inverse(&view61, &det, &world);
  for (int r = 0; r < 3; ++r) ExpectRowNear(view61.Row(r), camera->GetViewMatrix().Row(r), "view rotation");
  // The inverse rotation takes (-7, 2, 11) to (-11, 2, -7); negated, that is (11, -2, 7).
  ExpectRowNear(Vec4{11, -2, 7, 1}, camera->GetViewMatrix().Row(3), "view translation");
  Vec4 origin;
  TransformVector4(&origin, &moved, &camera->GetViewMatrix());
  ExpectRowNear(Vec4{0, 0, 0, 1}, origin, "the position seen from the camera");
}

TEST_F(HGCameraEntityTest, CubeFaceTwoLooksUpWithTheSquareQuarterTurnProjection) {
  HGCameraEntity* camera = NewCamera();
  Position(Point(1, 2, 3));
  CubeFace(2, 0.5f, 50.0f);
  Replay();
  const Mtx44& w = camera->GetWorldMatrix();
  // The three axes form one consistent frame: up (0, 0, -1) cross direction (0, 1, 0) gives right
  // (1, 0, 0).
  ExpectRowNear(Vec4{0, 1, 0, 0}, w.Row(2), "looks along +y");
  ExpectRowNear(Vec4{0, 0, -1, 0}, w.Row(1), "up");
  ExpectRowNear(Vec4{1, 0, 0, 0}, w.Row(0), "right");
  ExpectRowNear(Point(1, 2, 3), w.Row(3), "position kept");
  Mtx44 expected;
  MakePerspectiveMatrix(&expected, kQuarterTurnRadians, 1.0f, 0.5f, 50.0f);
  ExpectMatrixEq(expected, camera->GetProjectionMatrix(), "square projection");
  // With aspect 1 the x scale is not divided down, so both scales are the same float.
  EXPECT_EQ(camera->GetProjectionMatrix().m[0][0], camera->GetProjectionMatrix().m[1][1]);
  // Above the camera is inside, below outside.
  const HGAabb above(Point(0.5f, 10, 2.5f), Point(1.5f, 11, 3.5f));
  // The camera stands at y = 2: the first box is 8 to 9 units ahead, within 0.5 to 50, while this
  // one is 12 to 13 units behind.
  const HGAabb below(Point(0.5f, -11, 2.5f), Point(1.5f, -10, 3.5f));
  EXPECT_EQ(2, camera->GetWorldFrustum().Test(&above));
  EXPECT_EQ(0, camera->GetWorldFrustum().Test(&below));
}

TEST_F(HGCameraEntityTest, ACubeFaceOutsideTheTableChangesNothing) {
  HGCameraEntity* camera = NewCamera();
  Matrix(61, TurnedWorld());
  Replay();
  // Copies, since a reference to the camera's own matrix would be compared with itself after the
  // replay.
  const Mtx44 world = camera->GetWorldMatrix();
  const Mtx44 view = camera->GetViewMatrix();
  const Mtx44 projection = camera->GetProjectionMatrix();
  // 6 is the first index past the six faces; 0xFFFFFFFF would pass an upper bound check made on a
  // signed value.
  for (tl_uint32 face : {6u, 0xFFFFFFFFu}) {
    CubeFace(face, 1.0f, 2.0f);
    Replay();
    ExpectMatrixEq(world, camera->GetWorldMatrix(), "world");
    ExpectMatrixEq(view, camera->GetViewMatrix(), "view");
    ExpectMatrixEq(projection, camera->GetProjectionMatrix(), "projection");
  }
}

TEST_F(HGCameraEntityTest, ProjectionAndViewCommands) {
  HGCameraEntity* camera = NewCamera();
  Perspective(1.0f, 2.0f, 1.0f, 10.0f);
  Replay();
  Mtx44 expected;
  MakePerspectiveMatrix(&expected, 1.0f, 2.0f, 1.0f, 10.0f);
  ExpectMatrixEq(expected, camera->GetProjectionMatrix(), "58");

  // 59: top, bottom, left, right, near, far; top below bottom flips y.
  W()->BeginPacket(59, handle_);
  // Top is -1 and bottom 1, so the y scale 2 / (top - bottom) comes out as -1.
  for (float f : {-1.0f, 1.0f, -2.0f, 2.0f, 0.0f, 100.0f}) W()->PutF32(f);
  W()->EndPacket();
  Replay();
  MakeOrthographicMatrix(&expected, -2, 2, 1, -1, 0, 100);
  ExpectMatrixEq(expected, camera->GetProjectionMatrix(), "59");
  EXPECT_LT(camera->GetProjectionMatrix().m[1][1], 0.0f);
  EXPECT_EQ(2, Where(camera->GetViewFrustum(), Point(-1, -0.5f, 1), Point(1, 0.5f, 99)));

  // 60: from (0, 0, 100) towards the origin; the world frustum follows.
  W()->BeginPacket(60, handle_);
  // Eye, target and up direction, in that order.
  PutVector(Point(0, 0, 100));
  PutVector(Point(0, 0, 0));
  PutVector(Vec4{0, 1, 0, 0});
  W()->EndPacket();
  Replay();
  ExpectRowNear(Vec4{0, 0, -1, 0}, camera->GetWorldMatrix().Row(2), "60 direction");
  ExpectRowNear(Point(0, 0, 100), camera->GetWorldMatrix().Row(3), "60 position");
  // Still uses the 0 to 100 depth range set by 59: seen from z = 100, this box lies 50 to 90 units
  // ahead, and the next one is behind the eye.
  EXPECT_EQ(2, Where(camera->GetWorldFrustum(), Point(-1, -0.5f, 10), Point(1, 0.5f, 50)));
  EXPECT_EQ(0, Where(camera->GetWorldFrustum(), Point(-1, -0.5f, 101), Point(1, 0.5f, 150)));

  // 62: the view; the world is its inverse.
  Mtx44 view = Mtx44Identity;
  view.Row(3) = Point(0, 0, -5);
  Matrix(62, view);
  Replay();
  ExpectMatrixEq(view, camera->GetViewMatrix(), "62 view");
  ExpectRowNear(Point(0, 0, 5), camera->GetWorldMatrix().Row(3), "62 world");

  // Other codes reach the base set: 15 adds a reference.
  Command(handle_, 15);
  Replay();
  // One reference from the creation and one from the command.
  EXPECT_EQ(2, camera->GetReferenceCount());
}

}  // namespace hg_camera_test
