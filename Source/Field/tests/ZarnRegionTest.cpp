// Map regions: the inside tests of the five shapes (one table), the reaction test, the
// debug step's yaw tweaker and the creation by shape kind.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Field/ZarnRegion.h"

namespace regiontest {

using namespace NS_ZARN;

// The position is away from the origin, so a test that forgot to subtract it would fail. What s0
// to s2 mean depends on the kind: radius and height for a cylinder, x size, z size and height for
// a box. The yaw is in radians.
MapPointParam Record(tl_int32 kind, float s0, float s1 = 0, float s2 = 0, float yaw = 0) {
  MapPointParam r;
  r.shapeKind = kind;
  r.hasShape = true;
  r.shape[0] = s0;
  r.shape[1] = s1;
  r.shape[2] = s2;
  r.rotation[1] = yaw;
  r.position[0] = 10;
  r.position[1] = 5;
  r.position[2] = -3;
  return r;
}

struct InsideCase {
  const char* what;
  tl_int32 kind;
  float s[3];
  float yaw;
  float d[3];  // offset from the position
  bool inside;
};

// Places one point per case relative to the record's position and asks the region about it. The
// faces differ by shape: a cylinder includes its base and top, while a box excludes its floor, top
// and sides, and a radius itself counts as outside.
TEST(ZarnRegion, InsideTestsOfEveryShape) {
  const float kHalfPi = 1.5707964f;
  // Sizes are full widths, so a rect of 4 by 2 reaches 2 along x and 1 along z. After a quarter
  // turn these swap: offset (1.9, 0.9) falls out and (0.9, 1.9) falls in. The sphere's inner case
  // has a squared distance of 1.44 + 1.44 + 0.81 = 3.69, under 4.
  const InsideCase cases[] = {
      {"sphere centre", kShapeSphere, {2, 0, 0}, 0, {0, 0, 0}, true},
      {"sphere at the radius", kShapeSphere, {2, 0, 0}, 0, {0, 2, 0}, false},
      {"sphere just inside", kShapeSphere, {2, 0, 0}, 0, {1.2f, 1.2f, 0.9f}, true},
      {"cylinder base", kShapeCylinder, {1, 3, 0}, 0, {0.5f, 0, 0}, true},
      {"cylinder top", kShapeCylinder, {1, 3, 0}, 0, {0.5f, 3, 0}, true},
      {"cylinder below the base", kShapeCylinder, {1, 3, 0}, 0, {0.5f, -0.0001f, 0}, false},
      {"cylinder far above", kShapeCylinder, {1, 3, 0}, 0, {0, 1000, 0}, false},
      {"cylinder at the radius", kShapeCylinder, {1, 3, 0}, 0, {1, 1, 0}, false},
      {"circle far above", kShapeCircle, {1, 0, 0}, 0, {0, 1000, 0}, true},
      {"circle far below", kShapeCircle, {1, 0, 0}, 0, {0.5f, -1000, 0.5f}, true},
      {"circle at the radius", kShapeCircle, {1, 0, 0}, 0, {0, 0, 1}, false},
      {"rect yaw 0", kShapeRect, {4, 2, 0}, 0, {1.9f, 0, 0.9f}, true},
      {"rect far above", kShapeRect, {4, 2, 0}, 0, {1.9f, 1000, 0.9f}, true},
      {"rect on the x face", kShapeRect, {4, 2, 0}, 0, {2, 0, 0}, false},
      {"rect on the z face", kShapeRect, {4, 2, 0}, 0, {0, 0, -1}, false},
      {"rect turned: the same offset", kShapeRect, {4, 2, 0}, kHalfPi, {1.9f, 0, 0.9f}, false},
      {"rect turned: the swapped offset", kShapeRect, {4, 2, 0}, kHalfPi, {0.9f, 0, 1.9f}, true},
      {"box inside", kShapeBox, {4, 2, 3}, 0, {1.9f, 2.9f, 0.9f}, true},
      {"box on its floor", kShapeBox, {4, 2, 3}, 0, {0, 0, 0}, false},
      {"box on its top", kShapeBox, {4, 2, 3}, 0, {0, 3, 0}, false},
      {"box on the x face", kShapeBox, {4, 2, 3}, 0, {2, 1, 0}, false},
      {"box on the z face", kShapeBox, {4, 2, 3}, 0, {0, 1, 1}, false},
      {"box far above", kShapeBox, {4, 2, 3}, 0, {0, 1000, 0}, false},
      {"box turned", kShapeBox, {4, 2, 3}, kHalfPi, {0.9f, 1, 1.9f}, true},
  };
  for (const InsideCase& c : cases) {
    MapPointParam r = Record(c.kind, c.s[0], c.s[1], c.s[2], c.yaw);
    ZarnRegion* region = CreateZarnRegion(c.kind);
    ASSERT_NE(region, nullptr) << c.what;
    ASSERT_TRUE(region->Init(&r, 3)) << c.what;
    // The offsets that lie on a face are whole numbers, so these sums are exact and rounding
    // cannot decide the case. The 0.0001 below the cylinder's base also survives, as floats near 5
    // are about 0.0000005 apart.
    const Vec4 p = {r.position[0] + c.d[0], r.position[1] + c.d[1], r.position[2] + c.d[2], 1};
    EXPECT_EQ(region->IsInside(p), c.inside) << c.what;
    DestroyZarnRegion(region);
  }
}

// The region keeps a pointer to the record, not a copy of the position, so the record must outlive
// it. Moving the record by 10 puts the unchanged point far outside the radius of 1.
TEST(ZarnRegion, ItReadsThePositionFromTheRecordAtEachTest) {
  MapPointParam r = Record(kShapeSphere, 1);
  ZarnRegionSphere s;
  ASSERT_TRUE(s.Init(&r, 0));
  const Vec4 p = {10, 5, -3, 1};
  EXPECT_TRUE(s.IsInside(p));
  r.position[0] = 20;  // the debug page moves the record
  EXPECT_FALSE(s.IsInside(p));
}

// A false answer does not leave the region blank: the point index, the record pointer and the
// default facing along +z are set before the shape data is looked at.
TEST(ZarnRegion, InitWithoutARecordOrShapeDataAnswersFalseWithTheBaseSet) {
  ZarnRegionBox box;
  EXPECT_FALSE(box.Init(nullptr, 4));
  EXPECT_EQ(box.GetPointIndex(), 4);
  EXPECT_EQ(box.GetFacing().z, 1.0f);
  MapPointParam r = Record(kShapeSphere, 1);
  r.hasShape = false;
  ZarnRegionSphere s;
  EXPECT_FALSE(s.Init(&r, 0));
  EXPECT_EQ(s.GetParam(), &r);
}

// Two conditions must hold together: the point lies within the angle to either side of the
// region's facing, and the given facing looks back against it.
TEST(ZarnRegion, ReactionAngleNeedsThePointWithinTheAngleAndTheFacingBack) {
  MapPointParam r = Record(kShapeSphere, 5);  // facing +z at yaw 0
  ZarnRegionSphere s;
  ASSERT_TRUE(s.Init(&r, 0));
  EXPECT_EQ(s.GetReactionAngle(), 0.0f);  // 0: the event side never asks
  s.SetReactionAngle(45);
  const Vec4 lookBack = {0, 0, -1, 0};
  const Vec4 lookAway = {0, 0, 1, 0};
  const Vec4 ahead = {10, 5, -1, 1};          // straight along the facing
  // The offset from the position is (0.9, 1) in x and z, and the arc tangent of 0.9 is just under
  // 45 degrees; the next point has 1.1 and is just over.
  const Vec4 within = {10.9f, 5, -2, 1};      // about 42 degrees off
  const Vec4 outside = {11.1f, 5, -2, 1};     // about 48 degrees off
  const Vec4 behind = {10, 5, -5, 1};
  EXPECT_TRUE(ZarnRegion::IsWithinReactionAngle(ahead, s, lookBack));
  EXPECT_TRUE(ZarnRegion::IsWithinReactionAngle(within, s, lookBack));
  EXPECT_FALSE(ZarnRegion::IsWithinReactionAngle(outside, s, lookBack));
  EXPECT_FALSE(ZarnRegion::IsWithinReactionAngle(behind, s, lookBack));
  // This point is 0 degrees off the facing, so the direction of the look alone makes it fail.
  EXPECT_FALSE(ZarnRegion::IsWithinReactionAngle(ahead, s, lookAway));
}

TEST(ZarnRegion, TheYawIsWrittenBackOnlyWhenTheTweakerChangedIt) {
  MapPointParam r = Record(kShapeRect, 4, 2, 0, 0.5f);
  ZarnRegionRect rect;
  ASSERT_TRUE(rect.Init(&r, 0));
  // 0.5 radians is 28.65 degrees, and the tweaker holds whole degrees with the rest cut off.
  // Writing 28 back unasked would turn the record to about 0.489.
  EXPECT_EQ(rect.GetYawDegrees(), 28);
  rect.DrawDebug(false, false);  // not shown: nothing happens
  EXPECT_EQ(rect.GetDrawCount(), 0);
  rect.DrawDebug(false, true);
  EXPECT_EQ(rect.GetDrawCount(), 1);
  EXPECT_EQ(r.rotation[1], 0.5f);  // not cut to whole degrees
  EXPECT_EQ(rect.GetLastDrawColour()[0], 0.75f);
  rect.SetYawDegrees(90);
  // The first argument selects the highlight colour, the second draws a region that is not
  // switched to show. The draw is also what carries the tweaker's 90 degrees into the record and
  // rebuilds the facing, here sin 90 = 1 along x.
  rect.DrawDebug(true, true);
  EXPECT_FLOAT_EQ(r.rotation[1], 90 * 0.01745329f);
  EXPECT_NEAR(rect.GetFacing().x, 1.0f, 1e-5f);
  EXPECT_EQ(rect.GetYawDegrees(), 90);
  EXPECT_EQ(rect.GetLastDrawColour()[0], 0.205f);
}

TEST(ZarnRegion, ARotationThatIsNotAFiniteAngleInRangeLeavesTheDefaultFacing) {
  // Rotations come from the point section of a layout file: a value that is not finite,
  // or whose yaw in degrees lies outside the integer range, is refused before any
  // conversion; the region keeps facing +z with yaw 0.
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Finite values can fail too: -4e7 radians is about -2.29e9 degrees, below the lowest 32-bit
  // integer. A bad roll refuses the whole rotation, so the good yaw of 0.5 beside it gives 0 and
  // not 28.
  const struct {
    const char* what;
    float y, z;
  } cases[] = {
      {"NaN yaw", nan, 0},          {"infinite yaw", inf, 0},      {"minus infinite yaw", -inf, 0},
      {"yaw past the int range", 1e30f, 0}, {"yaw below the int range", -4e7f, 0}, {"NaN roll", 0.5f, nan},
      {"infinite roll", 0.5f, inf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MapPointParam r = Record(kShapeRect, 4, 2, 0, c.y);
    r.rotation[2] = c.z;
    ZarnRegionRect rect;
    // A refused rotation is not a failed Init; the shape data is still good, so the region is
    // usable with its default facing.
    ASSERT_TRUE(rect.Init(&r, 0));
    EXPECT_EQ(rect.GetYawDegrees(), 0);
    EXPECT_EQ(rect.GetFacing().x, 0.0f);
    EXPECT_EQ(rect.GetFacing().y, 0.0f);
    EXPECT_EQ(rect.GetFacing().z, 1.0f);
    // The debug draw rebuilds the facing from the record the same way.
    rect.DrawDebug(false, true);
    EXPECT_EQ(rect.GetYawDegrees(), 0);
    EXPECT_EQ(rect.GetFacing().z, 1.0f);
  }
  // A large but representable yaw still turns the region.
  MapPointParam big = Record(kShapeRect, 4, 2, 0, 1000.0f);
  ZarnRegionRect turned;
  ASSERT_TRUE(turned.Init(&big, 0));
  // 1000 radians is 57295.78 degrees. The yaw is not wrapped into one turn, only cut to whole
  // degrees.
  EXPECT_EQ(turned.GetYawDegrees(), 57295);
}

// Unlike the position, the box's size is copied at Init, and a change in the record reaches the
// inside test through the next debug draw. The point is 3.5 above the floor: outside a height of
// 3, inside a height of 4.
TEST(ZarnRegion, TheBoxTakesItsSizeFromTheRecordWhenDrawn) {
  MapPointParam r = Record(kShapeBox, 4, 2, 3);
  ZarnRegionBox box;
  ASSERT_TRUE(box.Init(&r, 0));
  const Vec4 p = {10, 5 + 3.5f, -3, 1};
  EXPECT_FALSE(box.IsInside(p));
  r.shape[2] = 4;  // the "Height" tweaker
  // Needed because the draw below does not force itself, and a region that is not shown would
  // return before taking the new size.
  box.SetShow(true);
  box.DrawDebug(false, false);
  EXPECT_TRUE(box.IsInside(p));
}

namespace {

// Stores replayed lines and shapes in drawing order, so tests can address them by index. Of the
// colour it keeps the first component, which is enough to tell the colours used here apart.
class Collect : public EzDrawReplaySink {
 public:
  void Line(const Vec4& a, const Vec4& b, const EzDrawState& s) override {
    lines.push_back({a, b});
    lineColours.push_back(s.primaryColor[0]);
  }
  void Shape(EzDrawShapeKind kind, const Mtx34& world, const EzDrawState& s) override {
    shapes.push_back({kind, world, s.primaryColor[0]});
  }
  struct ShapeDrawn {
    EzDrawShapeKind kind;
    Mtx34 world;
    float red;
  };
  std::vector<std::pair<Vec4, Vec4>> lines;
  std::vector<float> lineColours;
  std::vector<ShapeDrawn> shapes;
};

// Makes its own drawer the world's debug drawer for as long as it lives. Declare it before
// anything is drawn, since it is the drawer that DrawDebug looks up.
class DebugDrawer {
 public:
  DebugDrawer() : ez(nullptr, 0, 1 << 16) { SetWorldDebugEzDraw(&ez); }
  // The global is reset in the destructor's body, which runs before the member ez is destroyed, so
  // it does not point at a dead drawer.
  ~DebugDrawer() { SetWorldDebugEzDraw(nullptr); }
  Collect Replay() {
    Collect c;
    ez.GetCommandBuffer()->Replay(&c);
    return c;
  }
  EzDraw ez;
};

}  // namespace

TEST(ZarnRegion, ASphereDrawsItselfItsLineItsArrowAndItsReactionFan) {
  DebugDrawer d;
  MapPointParam r = Record(kShapeSphere, 2);
  ZarnRegionSphere sphere;
  ASSERT_TRUE(sphere.Init(&r, 0));
  sphere.SetReactionAngle(45);
  sphere.DrawDebug(false, true);
  const Collect c = d.Replay();
  ASSERT_EQ(c.shapes.size(), 1u);
  EXPECT_EQ(c.shapes[0].kind, kEzDrawSphere);
  // The radius is the scale on the matrix diagonal, and the last column holds the position.
  EXPECT_EQ(c.shapes[0].world.m[0][0], 2.0f);
  EXPECT_EQ(c.shapes[0].world.m[0][3], 10.0f);
  EXPECT_EQ(c.shapes[0].red, 0.75f);
  // The vertical line, the arrow (shaft and four barbs), the fan: 0..30 and 30..45 on
  // both sides (an arc and a spoke each) and the line along the facing.
  ASSERT_EQ(c.lines.size(), 1u + 5u + 8u + 1u);
  for (float red : c.lineColours) EXPECT_EQ(red, 0.205f);
  EXPECT_EQ(c.lines[0].second.y, 7.0f);  // up by the radius
  EXPECT_FLOAT_EQ(c.lines[1].second.z, -3.0f + 2.0f);  // the arrow along +z for the radius
  // The fan's outermost arc ends at 45 degrees at 0.9 of the radius.
  const Vec4 end = c.lines[1 + 5 + 4].second;
  EXPECT_NEAR(std::hypot(end.x - 10.0f, end.z + 3.0f), 1.8f, 1e-4f);
  // The absolute value lets the arc be on either side of the facing. The expected offset is 1.8 *
  // sin 45, about 1.27.
  EXPECT_NEAR(std::fabs(end.x - 10.0f), 1.8f * std::sin(0.7853982f), 1e-4f);
}

// The angle must be above 0 and at most 180. The upper end is allowed: 180 / 30 = 6 steps, with an
// arc and a spoke on both sides, plus the facing line, make 25 lines.
TEST(ZarnRegion, FanAnglesOutsideTheRangeDrawNothing) {
  DebugDrawer d;
  const Vec4 dir = {0, 0, 1, 0}, origin = {0, 0, 0, 0};
  for (float angle : {0.0f, -10.0f, 181.0f}) ZarnRegion::DrawReactionFan(dir, origin, 1, angle, 0.9f, 30, &d.ez);
  EXPECT_TRUE(d.Replay().lines.empty());
  ZarnRegion::DrawReactionFan(dir, origin, 1, 180, 0.9f, 30, &d.ez);
  EXPECT_EQ(d.Replay().lines.size(), 6u * 2u * 2u + 1u);
}

// Flat shapes are drawn as a cylinder or box with a height scale of 0. A box is drawn about its
// middle, so its frame rises by half the height, 7 / 2 = 3.5, while the cylinder's frame stays at
// the position. Kind 0 falls back to small axes.
TEST(ZarnRegion, RegionShapesByKind) {
  DebugDrawer d;
  struct Case {
    tl_int32 kind;
    EzDrawShapeKind drawn;
    float yScale;  // the frame's y axis length
    float rise;    // the frame's origin above the position
  } cases[] = {
      {kShapeCircle, kEzDrawCylinder, 0, 0}, {kShapeSphere, kEzDrawSphere, 2, 0}, {kShapeCylinder, kEzDrawCylinder, 6, 0},
      {kShapeRect, kEzDrawBox, 0, 0},        {kShapeBox, kEzDrawBox, 7, 3.5f},    {0, kEzDrawAxes, 0.5f, 0},
  };
  for (const Case& k : cases) {
    MapPointParam r = Record(k.kind, 2, 6, 7);
    EzDrawRegionShape(&r, &d.ez);
  }
  // A null record draws nothing, which is why the count below stays at the six cases.
  EzDrawRegionShape(nullptr, &d.ez);
  const Collect c = d.Replay();
  ASSERT_EQ(c.shapes.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(c.shapes[i].kind, cases[i].drawn) << i;
    EXPECT_NEAR(c.shapes[i].world.m[1][1], cases[i].yScale, 1e-5f) << i;
    EXPECT_NEAR(c.shapes[i].world.m[1][3], 5.0f + cases[i].rise, 1e-5f) << i;
  }
}

TEST(ZarnRegion, ThePageShowsIndexNameAndShapeAndGoesWithTheRegion) {
  DbgMenuStaticLabelNode holder(u"regions");
  // The parent is shared by all regions and must be set before Init, which is where a page is
  // made. It is cleared at the end because holder is local to this test.
  ZarnRegion::SetDebugParent(&holder);
  MapPointParam r = Record(kShapeCylinder, 1, 2);
  r.name = "gate";
  r.hasEntity = true;
  r.entityId = 1234;
  MapPointParam plain = Record(kShapeCylinder, 1, 2);  // no entity id: no page
  {
    // The inner scope ends the regions while holder is still alive, so the count after it shows
    // that the destructor took the page away.
    ZarnRegionCylinder named, unnamed;
    ASSERT_TRUE(named.Init(&r, 7));
    ASSERT_TRUE(unnamed.Init(&plain, 8));
    ASSERT_EQ(holder.GetChildCount(), 1u);
    DbgMenuItemNode* page = named.GetDebugNode();
    ASSERT_NE(page, nullptr);
    DbgMenuString title;
    static_cast<DbgMenuNode*>(page)->GetText(title);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(title.c_str())), u"0007>gate:Cylinder");
    // the coordinate line, Ang, ReactionAng, Range, Height, X, Y, Z, IsDisp
    EXPECT_EQ(page->GetChildCount(), 9u);
    EXPECT_FALSE(named.IsHighlighted());
    DbgMenuInput focus;
    focus.flags = 0x10;
    // Focus on the page is enough to highlight the region. The event conditions' draw hook treats
    // a highlighted region like a shown one.
    static_cast<DbgMenuNode*>(page)->Hook0(0, &focus);
    EXPECT_TRUE(named.IsHighlighted());
  }
  EXPECT_EQ(holder.GetChildCount(), 0u);
  ZarnRegion::SetDebugParent(nullptr);
}

// A point has no inside to test, so it gets null just as kinds outside the range do, and callers
// must check the result. The factory returns the base type, hence the dynamic_cast to see which
// shape was made.
TEST(ZarnRegion, CreationByShapeKind) {
  EXPECT_EQ(CreateZarnRegion(kShapePoint), nullptr);
  EXPECT_EQ(CreateZarnRegion(6), nullptr);
  EXPECT_EQ(CreateZarnRegion(-1), nullptr);
  ZarnRegion* c = CreateZarnRegion(kShapeCircle);
  EXPECT_NE(dynamic_cast<ZarnRegionCircle*>(c), nullptr);
  DestroyZarnRegion(c);
}

}  // namespace regiontest
