// Emitters: where point, sphere and box emitters place a sound for a listener, and their
// bounds.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodEmitter.h"

namespace {

using namespace TLVC;

// The actual point comes as a pointer because Position() returns one. Each coordinate gets its own
// check with the case's text, so a failure names both the case and the axis.
void ExpectAt(const Point3& expected, const Point3* actual, const char* what) {
  EXPECT_NEAR(expected.x, actual->x, 1e-5f) << what;
  EXPECT_NEAR(expected.y, actual->y, 1e-5f) << what;
  EXPECT_NEAR(expected.z, actual->z, 1e-5f) << what;
}

// Builds a box whose axes are the world's: rows 0 to 2 of the frame are the identity and row 3
// holds the centre.
Obb UnitBoxAt(const Point3& c, tl_float32 hx, tl_float32 hy, tl_float32 hz) {
  Obb box = {};
  box.halfExtents.x = hx;
  box.halfExtents.y = hy;
  box.halfExtents.z = hz;
  // This fourth component is not inert: it adds 1 under the root of the bounding sphere's radius
  // checked below.
  box.halfExtents.w = 1.0f;
  for (int i = 0; i < 3; ++i) box.frame.m[i][i] = 1.0f;
  box.frame.m[3][0] = c.x;
  box.frame.m[3][1] = c.y;
  box.frame.m[3][2] = c.z;
  box.frame.m[3][3] = 1.0f;
  return box;
}

TEST(EmitterTest, SphereSoundsAtTheNearestSurfacePointOrAtAListenerInside) {
  // With centre (1,0,0) and radius 2, a listener at x = 6 is 5 from the centre, so the distance is
  // 5 - 2 = 3 and the sound sits at x = 3.
  VCFmodSphereEmitter sphere(Point3{1, 0, 0}, 2.0f);
  struct Case {
    const char* what;
    Point3 listener;
    Point3 position;
    float distance;
  } cases[] = {
      {"outside", {6, 0, 0}, {3, 0, 0}, 3.0f},
      {"on the surface (not inside)", {3, 0, 0}, {3, 0, 0}, 0.0f},
      {"inside", {1.5f, 0.5f, 0}, {1.5f, 0.5f, 0}, 0.0f},
      {"outside on another axis", {1, -5, 0}, {1, -2, 0}, 3.0f},
  };
  for (const Case& c : cases) {
    // Distance() comes first because it also stores the place that Position() then returns.
    EXPECT_NEAR(c.distance, sphere.Distance(c.listener), 1e-5f) << c.what;
    ExpectAt(c.position, sphere.Position(), c.what);
  }
  sphere.UpdateForListener(0.0f, Point3{1, 0, 10});
  ExpectAt(Point3{1, 0, 2}, sphere.Position(), "update for a listener");
}

TEST(EmitterTest, RadiusZeroSoundsAtTheListenerAndHasNoBounds) {
  VCFmodSphereEmitter sphere(Point3{4, 4, 4}, 0.0f);
  EXPECT_EQ(0.0f, sphere.Distance(Point3{9, 9, 9}));
  ExpectAt(Point3{9, 9, 9}, sphere.Position(), "radius 0");
  VCBox box;
  sphere.GetBoundingBox(&box, 5.0f);
  // A radius of 0 gives an inverted box, min above max, which leaves any box it is merged into
  // unchanged.
  EXPECT_EQ(FLT_MAX, box.min.x);
  EXPECT_EQ(-FLT_MAX, box.max.z);
  EXPECT_EQ(1.0f, box.max.w);
  VCBoundingSphere bounds;
  sphere.GetBoundingSphere(&bounds, 5.0f);
  EXPECT_EQ(0.0f, bounds.radius);
  sphere.SetRadius(1.0f);
  sphere.GetBoundingBox(&box, 0.5f);
  // The margin widens the box on both sides: 4 - 1 - 0.5 = 2.5 and 4 + 1 + 0.5 = 5.5.
  EXPECT_EQ(2.5f, box.min.x);
  EXPECT_EQ(5.5f, box.max.y);
}

TEST(EmitterTest, BoxSoundsWhereTheLineToItsCentreEntersIt) {
  VCFmodOBBEmitter box(UnitBoxAt(Point3{0, 0, 0}, 1, 2, 3));
  EXPECT_NEAR(4.0f, box.Distance(Point3{5, 0, 0}), 1e-5f);
  ExpectAt(Point3{1, 0, 0}, box.Position(), "outside along x");
  EXPECT_EQ(0.0f, box.Distance(Point3{0.5f, -1.5f, 2.5f}));
  ExpectAt(Point3{0.5f, -1.5f, 2.5f}, box.Position(), "inside");
  VCBoundingSphere bounds;
  box.GetBoundingSphere(&bounds, 1.0f);
  // The radius is the length of the half extents including w, sqrt(15), plus the margin of 1,
  // about 4.873.
  EXPECT_NEAR(std::sqrt(1.0f + 4.0f + 9.0f + 1.0f) + 1.0f, bounds.radius, 1e-5f);
}

TEST(EmitterTest, SetPositionMovesOnlyPointEmittersAndMoveShiftsEveryKind) {
  VCFmodPointEmitter point;
  VCFmodSphereEmitter sphere(Point3{0, 0, 0}, 1.0f);
  VCFmodOBBEmitter box(UnitBoxAt(Point3{0, 0, 0}, 1, 1, 1));
  point.SetPosition(Point3{1, 2, 3});
  ExpectAt(Point3{1, 2, 3}, point.Position(), "point");
  // These two calls place both sounds at (1,0,0), so the checks after SetPosition have a known
  // place to compare with.
  sphere.Distance(Point3{5, 0, 0});
  box.Distance(Point3{5, 0, 0});
  sphere.SetPosition(Point3{9, 9, 9});
  box.SetPosition(Point3{9, 9, 9});
  ExpectAt(Point3{1, 0, 0}, sphere.Position(), "sphere ignores SetPosition");
  ExpectAt(Point3{1, 0, 0}, box.Position(), "box ignores SetPosition");
  const Point3 shift{10, 0, 0};
  point.Move(shift);
  sphere.Move(shift);
  box.Move(shift);
  ExpectAt(Point3{11, 2, 3}, point.Position(), "point moved");
  // The centre is now at x = 10, so a listener at 15 is 5 away from it and 4 from the surface.
  EXPECT_NEAR(4.0f, sphere.Distance(Point3{15, 0, 0}), 1e-5f);
  EXPECT_NEAR(4.0f, box.Distance(Point3{15, 0, 0}), 1e-5f);
  EXPECT_EQ(1, point.GetType());
  EXPECT_EQ(4, sphere.GetType());
  EXPECT_EQ(3, box.GetType());
}

}  // namespace
