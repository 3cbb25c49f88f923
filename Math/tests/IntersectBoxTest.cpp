// Segments and lines against boxes by slab clipping, and rays against boxes.

#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include <cmath>

#include "Math/Intersect.h"
#include "Math/Primitives.h"

namespace intersect_box_test {

constexpr float kUntouched = -777.0f;
constexpr tl_uint32 kCountUntouched = 99u;
constexpr float kFltMax = 3.4028235e+38f;

Aabb MakeAabb(Vec4 lo, Vec4 hi) { return Aabb{lo, hi}; }

// An oriented box with the given half extents, axes and centre.
Obb MakeObb(Vec4 half, Vec4 a0, Vec4 a1, Vec4 a2, Vec4 centre) {
  Obb b;
  b.halfExtents = half;
  b.frame.Row(0) = a0;
  b.frame.Row(1) = a1;
  b.frame.Row(2) = a2;
  b.frame.Row(3) = centre;
  return b;
}

const Aabb kBox02 = MakeAabb(P(0, 0, 0), P(2, 2, 2));
const Obb kObb02 = MakeObb(V(1, 1, 1, 1), V(1, 0, 0, 0), V(0, 1, 0, 0), V(0, 0, 1, 0), P(1, 1, 1));

struct BoxOut {
  bool hit;
  tl_uint32 count;
  float t[2];
};

enum BoxVariant { kSegmentAabb, kSegmentObb, kLineAabb, kLineObb, kRayAabb, kRayObb };

BoxOut Clip(BoxVariant variant, Vec4 origin, Vec4 direction, const Aabb& aabb = kBox02, const Obb& obb = kObb02) {
  BoxOut o{false, kCountUntouched, {kUntouched, kUntouched}};
  const Segment segment{origin, direction};
  const Line line{origin, direction};
  const Ray ray{origin, direction};
  switch (variant) {
    case kSegmentAabb:
      o.hit = IntersectSegmentAabb(&segment, &aabb, o.t, &o.count);
      break;
    case kSegmentObb:
      o.hit = IntersectSegmentObb(&segment, &obb, o.t, &o.count);
      break;
    case kLineAabb:
      o.hit = IntersectLineAabb(&line, &aabb, o.t, &o.count);
      break;
    case kLineObb:
      o.hit = IntersectLineObb(&line, &obb, o.t, &o.count);
      break;
    case kRayAabb:
      o.hit = IntersectRayAabb(&ray, &aabb, o.t, &o.count);
      break;
    case kRayObb:
      o.hit = IntersectRayObb(&ray, &obb, o.t, &o.count);
      break;
  }
  return o;
}

struct ClipCase {
  const char* name;
  bool line;
  Vec4 origin;
  Vec4 direction;
  bool hit;
  tl_uint32 count;
  float t0;
  float t1;
};

TEST(IntersectSlabClip, SegmentsAndLinesAgainstBothBoxKinds) {
  const float third = static_cast<float>(1.0 * static_cast<double>(static_cast<float>(1.0 / 3.0)));
  const ClipCase cases[] = {
      {"enters and leaves", false, P(-1, 1, 1), V(4, 0, 0, 0), true, 2, 0.25f, 0.75f},
      {"starts inside and leaves", false, P(1, 1, 1), V(4, 0, 0, 0), true, 1, 0.25f, 0.25f},
      {"lies inside", false, P(0.5f, 1, 1), V(1, 0, 0, 0), true, 0, 0.0f, 1.0f},
      {"exit at the far end is not counted", false, P(-1, 1, 1), V(3, 0, 0, 0), true, 1, third, 1.0f},
      {"ends inside", false, P(-1, 1, 1), V(2, 0, 0, 0), true, 1, 0.5f, 1.0f},
      {"runs along a face", false, P(-1, 2, 1), V(4, 0, 0, 0), true, 2, 0.25f, 0.75f},
      {"touches an edge only", false, P(-1, 1, 1), V(2, 2, 0, 0), true, 2, 0.5f, 0.5f},
      {"parallel outside", false, P(-1, 3, 1), V(4, 0, 0, 0), false, kCountUntouched, kUntouched, kUntouched},
      {"stops short", false, P(-3, 1, 1), V(1, 0, 0, 0), false, kCountUntouched, kUntouched, kUntouched},
      {"moves away", false, P(3, 1, 1), V(1, 0, 0, 0), false, kCountUntouched, kUntouched, kUntouched},
      {"line through", true, P(-1, 1, 1), V(4, 0, 0, 0), true, 2, 0.25f, 0.75f},
      {"line from inside, backwards", true, P(1, 1, 1), V(-4, 0, 0, 0), true, 2, -0.25f, 0.25f},
      {"line parallel outside", true, P(-1, 3, 1), V(4, 0, 0, 0), false, kCountUntouched, kUntouched, kUntouched},
      // Passes beside a corner: the interval comes out empty; the parameters
      // are written, the count is not.
      {"line misses past a corner", true, P(-1, 3, 1), V(1, 1, 0, 0), false, kCountUntouched, 1.0f, -1.0f},
  };
  for (const ClipCase& c : cases) {
    const BoxVariant variants[2] = {c.line ? kLineAabb : kSegmentAabb, c.line ? kLineObb : kSegmentObb};
    for (BoxVariant v : variants) {
      SCOPED_TRACE(testing::Message() << c.name << (v == kSegmentObb || v == kLineObb ? " (obb)" : " (aabb)"));
      const BoxOut o = Clip(v, c.origin, c.direction);
      EXPECT_EQ(c.hit, o.hit);
      EXPECT_EQ(c.count, o.count);
      EXPECT_EQ(c.t0, o.t[0]);
      EXPECT_EQ(c.t1, o.t[1]);
    }
  }
}

TEST(IntersectSlabClip, RotatedObbWorksInItsOwnFrame) {
  // Axis 0 along world y, axis 1 along world -x: the half extent 2 of axis 1
  // bounds the world x range.
  const Obb box = MakeObb(V(1, 2, 3, 1), V(0, 1, 0, 0), V(-1, 0, 0, 0), V(0, 0, 1, 0), P(0, 0, 0));
  const BoxOut o = Clip(kSegmentObb, P(-5, 0, 0), V(10, 0, 0, 0), kBox02, box);
  EXPECT_TRUE(o.hit);
  EXPECT_EQ(2u, o.count);
  EXPECT_FLOAT_EQ(0.3f, o.t[0]);
  EXPECT_FLOAT_EQ(0.7f, o.t[1]);
  // Along world z the half extent 3 counts.
  const BoxOut z = Clip(kLineObb, P(0.5f, 0.5f, 0), V(0, 0, 1, 0), kBox02, box);
  EXPECT_TRUE(z.hit);
  EXPECT_EQ(-3.0f, z.t[0]);
  EXPECT_EQ(3.0f, z.t[1]);
  // Beside it in y (half extent 1 of axis 0).
  EXPECT_FALSE(Clip(kLineObb, P(0, 1.5f, 0), V(1, 0, 0, 0), kBox02, box).hit);
}

TEST(IntersectSlabClip, LinesStartFromTheWholeFloatRange) {
  // The products of the slopes with +-3.4028235e+38 overflow to infinities
  // and still compare as they should.
  ASSERT_TRUE(std::isinf(static_cast<float>(4.0 * static_cast<double>(kFltMax))));
  const BoxOut steep = Clip(kLineAabb, P(-1, 1, 1), V(4, 0, 0, 0));
  EXPECT_TRUE(steep.hit);
  EXPECT_EQ(0.25f, steep.t[0]);
  EXPECT_EQ(0.75f, steep.t[1]);

  // A nearly parallel line: with slope 1e-38 the crossings lie near 1e38 and
  // 3e38, inside the float range.
  const BoxOut shallow = Clip(kLineAabb, P(-1, 1, 1), V(1e-38f, 0, 0, 0));
  EXPECT_TRUE(shallow.hit);
  EXPECT_EQ(2u, shallow.count);
  EXPECT_FLOAT_EQ(1e38f, shallow.t[0]);
  EXPECT_FLOAT_EQ(3e38f, shallow.t[1]);
  // With slope 1e-39 the entry would lie beyond the range: the slope times
  // the range's end stays below the face offset, so the line is rejected.
  const BoxOut beyond = Clip(kLineAabb, P(-1, 1, 1), V(1e-39f, 0, 0, 0));
  EXPECT_FALSE(beyond.hit);
  EXPECT_EQ(kUntouched, beyond.t[0]);
}

// ---- Rays -------------------------------------------------------------------

const Aabb kUnitBox = MakeAabb(P(-1, -1, -1), P(1, 1, 1));
const Obb kUnitObb = MakeObb(V(1, 1, 1, 1), V(1, 0, 0, 0), V(0, 1, 0, 0), V(0, 0, 1, 0), P(0, 0, 0));

bool Overlap(Vec4 origin, Vec4 direction, const Aabb& box = kUnitBox) {
  const Ray ray{origin, direction};
  return OverlapRayAabb(&ray, &box);
}

struct RayCase {
  const char* name;
  Vec4 origin;
  Vec4 direction;
  bool overlap;
  bool hit;
  tl_uint32 count;
  float t0;
  float t1;
};

TEST(IntersectRayBox, FilterOfTheLineAndTheYesOrNoTest) {
  const RayCase cases[] = {
      {"through", P(-5, 0, 0), V(1, 0, 0, 0), true, true, 2, 4.0f, 6.0f},
      // The line meets the box only behind the origin: true with count 0.
      {"box behind", P(-5, 0, 0), V(-1, 0, 0, 0), false, true, 0, kUntouched, kUntouched},
      {"from inside", P(0, 0, 0), V(1, 0, 0, 0), true, true, 1, 1.0f, kUntouched},
      {"beside", P(-5, 3, 0), V(1, 0, 0, 0), false, false, kCountUntouched, kUntouched, kUntouched},
      {"along a face", P(-5, 1, 0), V(1, 0, 0, 0), true, true, 2, 4.0f, 6.0f},
      {"on a face moving out", P(1, 0, 0), V(1, 0, 0, 0), true, true, 1, 0.0f, kUntouched},
      {"just outside moving out", P(1.0001f, 0, 0), V(1, 0, 0, 0), false, true, 0, kUntouched, kUntouched},
      {"past a corner", P(-2, 0, 0), V(1, 1, 0, 0), true, true, 2, 1.0f, 1.0f},
      {"diagonal miss", P(-2, 0, 0), V(1, 1.01f, 0, 0), false, false, kCountUntouched, kUntouched, kUntouched},
  };
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.overlap, Overlap(c.origin, c.direction));
    for (BoxVariant v : {kRayAabb, kRayObb}) {
      const BoxOut o = Clip(v, c.origin, c.direction, kUnitBox, kUnitObb);
      EXPECT_EQ(c.hit, o.hit);
      EXPECT_EQ(c.count, o.count);
      EXPECT_EQ(c.t0, o.t[0]);
      EXPECT_EQ(c.t1, o.t[1]);
    }
  }
}

TEST(IntersectRayBox, EarlyRejectionIsPerAxis) {
  // Outside in y, moving towards the box in y and away from its centre in x:
  // the ray enters near (5.5, -1, 0). A rejection on the full dot product
  // W . D > 0 would refuse it.
  const Aabb slab = MakeAabb(P(-10, -1, -1), P(10, 1, 1));
  EXPECT_TRUE(Overlap(P(5, -1.5f, 0), V(1, 1, 0, 0), slab));
  const BoxOut o = Clip(kRayAabb, P(5, -1.5f, 0), V(1, 1, 0, 0), slab);
  EXPECT_TRUE(o.hit);
  EXPECT_EQ(2u, o.count);
  EXPECT_FLOAT_EQ(0.5f, o.t[0]);
  EXPECT_FLOAT_EQ(2.5f, o.t[1]);
  // Moving away on the axis where the origin is outside is rejected.
  EXPECT_FALSE(Overlap(P(5, -1.5f, 0), V(1, -1, 0, 0), slab));
}

TEST(IntersectRayBox, ZeroDirectionAsksWhetherTheOriginIsInTheBox) {
  EXPECT_TRUE(Overlap(P(0.5f, -0.5f, 0), V(0, 0, 0, 0)));
  EXPECT_TRUE(Overlap(P(1, 1, -1), V(0, 0, 0, 0)));  // a corner
  EXPECT_FALSE(Overlap(P(0, 0, 1.5f), V(0, 0, 0, 0)));
  EXPECT_FALSE(Overlap(P(-5, 0, 0), V(0, 0, 0, 0)));
}

}  // namespace intersect_box_test
