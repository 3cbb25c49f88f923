// Lines, rays and segments against capsules.

#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include <cmath>

#include "Math/Intersect.h"
#include "Math/Primitives.h"

namespace intersect_capsule_test {

constexpr float kUntouched = -777.0f;

Capsule MakeCapsule(Vec4 origin, Vec4 axis, float radius) {
  Capsule c;
  c.origin = origin;
  c.direction = axis;
  c.radius = radius;
  return c;
}

// A = (0, 0, 0), V = (0, 0, 10), r = 1.
const Capsule kPill = MakeCapsule(P(0, 0, 0), V(0, 0, 10, 0), 1);

enum PathKind { kLinePath, kRayPath, kSegmentPath };

const char* const kPathNames[] = {"line", "ray", "segment"};

struct CapsuleOut {
  bool hit;
  tl_uint32 count;
  float t[2];
};

CapsuleOut Cross(PathKind kind, Vec4 origin, Vec4 direction, const Capsule& capsule = kPill) {
  CapsuleOut o{false, 99u, {kUntouched, kUntouched}};
  switch (kind) {
    case kLinePath: {
      const Line l{origin, direction};
      o.hit = IntersectLineCapsule(&l, &capsule, o.t, &o.count);
      break;
    }
    case kRayPath: {
      const Ray r{origin, direction};
      o.hit = IntersectRayCapsule(&r, &capsule, o.t, &o.count);
      break;
    }
    case kSegmentPath: {
      const Segment s{origin, direction};
      o.hit = IntersectSegmentCapsule(&s, &capsule, o.t, &o.count);
      break;
    }
  }
  return o;
}

struct CapsuleCase {
  const char* name;
  PathKind kind;
  Vec4 origin;
  Vec4 direction;
  tl_uint32 count;  // the result is count != 0
  float t0;         // kUntouched where not reported
  float t1;
};

TEST(IntersectCapsule, TableOfLinesRaysAndSegments) {
  const CapsuleCase cases[] = {
      {"across the side", kLinePath, P(-5, 0, 5), V(1, 0, 0, 0), 2, 4.0f, 6.0f},
      {"across, longer direction", kLinePath, P(-5, 0, 5), V(10, 0, 0, 0), 2, 0.4f, 0.6f},
      {"segment across", kSegmentPath, P(-5, 0, 5), V(10, 0, 0, 0), 2, 0.4f, 0.6f},
      {"segment short of it", kSegmentPath, P(-5, 0, 5), V(1, 0, 0, 0), 0, kUntouched, kUntouched},
      {"ray across", kRayPath, P(-5, 0, 5), V(1, 0, 0, 0), 2, 4.0f, 6.0f},
      {"ray away", kRayPath, P(-5, 0, 5), V(-1, 0, 0, 0), 0, kUntouched, kUntouched},
      {"line from inside", kLinePath, P(0, 0, 5), V(10, 0, 0, 0), 2, -0.1f, 0.1f},
      {"segment from inside", kSegmentPath, P(0, 0, 5), V(10, 0, 0, 0), 1, 0.1f, kUntouched},
      {"ray from inside", kRayPath, P(0, 0, 5), V(10, 0, 0, 0), 1, 0.1f, kUntouched},
      // Parallel paths meet the two caps.
      {"parallel line on the axis", kLinePath, P(0, 0, -5), V(0, 0, 10, 0), 2, 0.4f, 1.6f},
      {"parallel segment on the axis", kSegmentPath, P(0, 0, -5), V(0, 0, 10, 0), 1, 0.4f, kUntouched},
      {"parallel line off the axis", kLinePath, P(0, 0.6f, -5), V(0, 0, 10, 0), 2, 0.42f, 1.58f},
      {"parallel line against the axis", kLinePath, P(0, 0, -5), V(0, 0, -10, 0), 2, -0.4f, -1.6f},
      {"parallel segment against the axis", kSegmentPath, P(0, 0, -5), V(0, 0, -10, 0), 0, kUntouched, kUntouched},
      {"parallel ray against the axis", kRayPath, P(0, 0, -5), V(0, 0, -10, 0), 0, kUntouched, kUntouched},
      {"parallel line outside the radius", kLinePath, P(0, 1.5f, -5), V(0, 0, 10, 0), 0, kUntouched, kUntouched},
      // Unsorted: the side exit is found before the entry through the cap.
      {"through a cap and the side", kLinePath, P(-3, 0, -3), V(1, 0, 1, 0), 2, 4.0f, 2.2928934f},
      // Tangents to the side: at axial 5, and on the rim circle at axial 0.
      {"tangent at axial 5", kLinePath, P(-1, -0.5f, 5), V(0, 1, 0, 0), 1, 0.5f, kUntouched},
      {"tangent at axial 5, longer", kLinePath, P(-1, -0.5f, 5), V(0, 10, 0, 0), 1, 0.05f, kUntouched},
      {"tangent on the rim", kLinePath, P(-1, -5, 0), V(0, 1, 0, 0), 1, 5.0f, kUntouched},
      {"segment tangent on the rim, beyond its end", kSegmentPath, P(-1, -5, 0), V(0, 1, 0, 0), 0, kUntouched,
       kUntouched},
      {"segment tangent on the rim", kSegmentPath, P(-1, -5, 0), V(0, 10, 0, 0), 1, 0.5f, kUntouched},
      // A crossing on the rim circle is reported by the side and again by
      // the cap.
      {"segment across the rim", kSegmentPath, P(-5, 0, 0), V(4.5f, 0, 0, 0), 2, 4.0f / 4.5f, 4.0f / 4.5f},
      // The far cap: entry through the side, exit through the cap at B.
      {"through the far cap", kLinePath, P(-3, 0, 7), V(1, 0, 1, 0), 2, 2.0f, 3.7071068f},
  };
  for (const CapsuleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " (" << kPathNames[c.kind] << ")");
    const CapsuleOut o = Cross(c.kind, c.origin, c.direction);
    EXPECT_EQ(c.count != 0, o.hit);
    EXPECT_EQ(c.count, o.count);
    for (int i = 0; i < 2; ++i) {
      const float want = i == 0 ? c.t0 : c.t1;
      if (c.count > static_cast<tl_uint32>(i)) {
        EXPECT_NEAR(want, o.t[i], 2e-6f) << i;
      } else {
        EXPECT_EQ(kUntouched, o.t[i]) << i;
      }
    }
  }
}

TEST(IntersectCapsule, RayKeepsNonNegativeParameters) {
  // A parallel path starting at the tip of the cap at A: the line's first
  // parameter is -0, which the ray keeps as it is.
  const CapsuleOut tip = Cross(kRayPath, P(0, 0, -1), V(0, 0, 1, 0));
  EXPECT_TRUE(tip.hit);
  EXPECT_EQ(2u, tip.count);
  EXPECT_EQ(Bits(-0.0f), Bits(tip.t[0]));
  EXPECT_EQ(12.0f, tip.t[1]);

  // A zero direction from the tip: the line reports one crossing at NaN
  // (0 times the infinite reciprocal length); the ray drops it.
  const CapsuleOut lineNaN = Cross(kLinePath, P(0, 0, -1), V(0, 0, 0, 0));
  EXPECT_TRUE(lineNaN.hit);
  EXPECT_EQ(1u, lineNaN.count);
  EXPECT_TRUE(std::isnan(lineNaN.t[0]));
  const CapsuleOut rayNaN = Cross(kRayPath, P(0, 0, -1), V(0, 0, 0, 0));
  EXPECT_FALSE(rayNaN.hit);
  EXPECT_EQ(0u, rayNaN.count);
  EXPECT_EQ(kUntouched, rayNaN.t[0]);
}

TEST(IntersectCapsule, TiltedCapsuleAndRecordLanes) {
  // The capsule from (1, 2, 3) along (4, 4, 2) (length 6) with radius 0.5,
  // crossed at its middle (3, 4, 4) by a line perpendicular to the axis; the
  // records' w lanes take no part.
  Capsule tilted = MakeCapsule(P(1, 2, 3, 9), V(4, 4, 2, 7), 0.5f);
  const Vec4 across = V(1, -1, 0, 5);  // perpendicular to the axis, length sqrt(2)
  const CapsuleOut o = Cross(kLinePath, P(3 - 2, 4 + 2, 4, -3), across, tilted);
  EXPECT_TRUE(o.hit);
  ASSERT_EQ(2u, o.count);
  const float half = 0.5f / std::sqrt(2.0f);
  EXPECT_NEAR(2 - half, o.t[0], 1e-5f);
  EXPECT_NEAR(2 + half, o.t[1], 1e-5f);
}

}  // namespace intersect_capsule_test
