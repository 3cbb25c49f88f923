/*
 * Checks the region functions on hand-built map points: which points count as inside, what the
 * position and rotation getters return, and whether drawing produces commands. MakeRegion fills a
 * record and P a point, and the tests pass both straight to the functions, with no fixture or
 * loaded map. The world's debug drawer is the state shared between tests, so the test that sets it
 * must put it back to null.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Source/Ai/AiRegionShape.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Field/MapLayoutRecords.h"
#include "Source/Field/WorldFeature.h"

namespace {

using namespace NS_ZARN;

// The sizes mean different things by kind: radius for circle and sphere, radius and height for the
// cylinder, width and depth for the rectangle, width, depth and height for the box.
MapPointParam MakeRegion(tl_int32 type, Vec4 at, tl_float32 s0 = 0.0f, tl_float32 s1 = 0.0f, tl_float32 s2 = 0.0f,
                         tl_float32 yaw = 0.0f) {
  MapPointParam r;
  r.shapeKind = type;
  r.position[0] = at.x, r.position[1] = at.y, r.position[2] = at.z;
  r.rotation[1] = yaw;
  r.hasShape = true;
  r.shape[0] = s0, r.shape[1] = s1, r.shape[2] = s2;
  return r;
}

// w has to be 1, since a point region also rejects a position that matches in x, y and z but has w
// 0.
Vec4 P(tl_float32 x, tl_float32 y, tl_float32 z) { return Vec4{x, y, z, 1.0f}; }

// Round shapes leave their radius out, so distance 2 from a radius of 2 is outside, while flat
// faces and ends belong to the shape.
TEST(AiRegionShapeTest, EveryShapesInsideTest) {
  const MapPointParam point = MakeRegion(kAiRegionPoint, P(1, 2, 3));
  const MapPointParam circle = MakeRegion(kAiRegionCircle, P(0, 0, 0), 2.0f);
  const MapPointParam sphere = MakeRegion(kAiRegionSphere, P(0, 0, 0), 2.0f);
  // The position is the centre of the base, not of the body: this one spans y 5 to 8. The box
  // below likewise spans 10 to 12.
  const MapPointParam cylinder = MakeRegion(kAiRegionCylinder, P(0, 5, 0), 2.0f, 3.0f);
  const MapPointParam rect = MakeRegion(kAiRegionRect, P(0, 0, 0), 4.0f, 2.0f);
  const MapPointParam box = MakeRegion(kAiRegionBox, P(0, 10, 0), 4.0f, 4.0f, 2.0f);
  // Turned a quarter about the vertical axis, the 4 x 2 rectangle runs 2 along x.
  const MapPointParam turned = MakeRegion(kAiRegionRect, P(0, 0, 0), 4.0f, 2.0f, 0.0f, 1.5707964f);
  // The large sizes make sure that a false answer at the centre comes from the kind and not from
  // the extent.
  const MapPointParam six = MakeRegion(6, P(0, 0, 0), 100.0f, 100.0f, 100.0f);
  const struct {
    const char* what;
    const MapPointParam* region;
    Vec4 point;
    bool inside;
  } kCases[] = {
      {"point exactly", &point, P(1, 2, 3), true},
      {"point off in z", &point, P(1, 2, 3.0001f), false},
      {"point with w 0", &point, Vec4{1, 2, 3, 0}, false},
      {"circle high above", &circle, P(1, 500, 1), true},
      {"circle far below", &circle, P(-1, -500, 0), true},
      {"circle boundary", &circle, P(2, 0, 0), false},
      {"sphere inside", &sphere, P(1, 1, 1), true},
      {"sphere boundary", &sphere, P(0, 2, 0), false},
      {"cylinder base", &cylinder, P(0, 5, 0), true},
      {"cylinder top", &cylinder, P(1, 8, 0), true},
      {"cylinder below", &cylinder, P(0, 4.999f, 0), false},
      {"cylinder above", &cylinder, P(0, 8.001f, 0), false},
      {"cylinder boundary", &cylinder, P(0, 6, 2), false},
      {"rect corner on its plane", &rect, P(2, 0, 1), true},
      {"rect just above", &rect, P(1, 0.001f, 0), false},
      {"rect just below", &rect, P(1, -0.001f, 0), false},
      {"rect past its width", &rect, P(2.01f, 0, 0), false},
      {"turned rect along x", &turned, P(0.9f, 0, 1.9f), true},
      {"turned rect past its depth", &turned, P(1.5f, 0, 0), false},
      {"box middle", &box, P(0, 11, 0), true},
      {"box bottom face", &box, P(2, 10, -2), true},
      {"box top face", &box, P(0, 12, 0), true},
      {"box below", &box, P(0, 9.5f, 0), false},
      {"type 6", &six, P(0, 0, 0), false},
      {"NaN in a sphere", &sphere, P(NAN, 0, 0), false},
      {"NaN in a box", &box, P(0, NAN, 0), false},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.inside, IsPointInRegion(c.region, c.point)) << c.what;
  EXPECT_FALSE(IsPointInRegion(nullptr, P(0, 0, 0)));
  // Shapes of NaN size and without shape data hold nothing.
  MapPointParam nanSphere = MakeRegion(kAiRegionSphere, P(0, 0, 0), NAN);
  // The centre is at distance 0, inside any positive radius, so only the NaN size can make this
  // false.
  EXPECT_FALSE(IsPointInRegion(&nanSphere, P(0, 0, 0)));
  MapPointParam nanBox = MakeRegion(kAiRegionBox, P(0, 0, 0), NAN, NAN, NAN);
  EXPECT_FALSE(IsPointInRegion(&nanBox, P(0, 0, 0)));
  MapPointParam bare = MakeRegion(kAiRegionSphere, P(0, 0, 0), 5.0f);
  bare.hasShape = false;
  EXPECT_FALSE(IsPointInRegion(&bare, P(0, 0, 0)));
}

TEST(AiRegionShapeTest, PositionAndRotationCarryAOne) {
  const MapPointParam r = MakeRegion(kAiRegionBox, P(1, 2, 3), 1.0f, 1.0f, 1.0f, 0.5f);
  const Vec4 p = GetRegionPosition(r), a = GetRegionRotation(r);
  EXPECT_EQ(3.0f, p.z);
  EXPECT_EQ(1.0f, p.w);
  EXPECT_EQ(0.5f, a.y);
  EXPECT_EQ(1.0f, a.w);
  DrawRegion(&r);  // without the world's debug drawer nothing is drawn
  DrawRegion(nullptr);
}

class RegionDrawCount : public EzDrawReplaySink {
 public:
  void Line(const Vec4&, const Vec4&, const EzDrawState&) override { ++lines; }
  void Shape(EzDrawShapeKind, const Mtx34&, const EzDrawState&) override { ++shapes; }
  int lines = 0, shapes = 0;
};

TEST(AiRegionShapeTest, DrawRegionUsesTheWorldsDebugDrawer) {
  EzDraw ez(nullptr, 0, 1 << 16);
  SetWorldDebugEzDraw(&ez);
  const MapPointParam box = MakeRegion(kAiRegionBox, P(0, 10, 0), 4.0f, 4.0f, 2.0f);
  DrawRegion(&box);
  // The drawer is a local, so the global pointer must be cleared before it goes out of scope.
  SetWorldDebugEzDraw(nullptr);
  RegionDrawCount c;
  ez.GetCommandBuffer()->Replay(&c);
  // The sum leaves open whether a box is drawn as lines or as a shape.
  EXPECT_LT(0, c.lines + c.shapes);
}

}  // namespace
