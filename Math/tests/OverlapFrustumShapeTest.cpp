// Points, segments, capsules, rectangles, swept rectangles and triangles
// against a frustum: the fixed tables on the frustum of the box 0..10, a
// frustum whose planes do not meet, and soundness by sampling on a view
// frustum.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Math/Overlap.h"
#include "Math/Primitives.h"
#include "Math/tests/MathTestSupport.h"

namespace overlap_frustum_shape_test {

const Frustum kBox = CubeFrustum(0, 10);

Segment Seg(Vec4 p, Vec4 d) { return Segment{p, d}; }

Capsule Caps(Vec4 p, Vec4 d, float r) {
  Capsule c;
  c.origin = p;
  c.direction = d;
  c.radius = r;
  return c;
}

Rectangle Rect(Vec4 e0, Vec4 e1, Vec4 o) { return Rectangle{e0, e1, o}; }

SweptRectangle Swept(Rectangle r, float radius) {
  SweptRectangle s;
  s.edge0 = r.edge0;
  s.edge1 = r.edge1;
  s.origin = r.origin;
  s.radius = radius;
  return s;
}

TEST(OverlapFrustumPoint, InsideOnlyWhenEveryPlaneIsStrictlyNegative) {
  struct Case {
    Vec4 point;
    OverlapResult expected;
  };
  const Case cases[] = {
      {P(5, 5, 5), 2},
      {P(0, 5, 5), 0},
      {P(11, 5, 5), 0},
      {P(5, 10, 5), 0},
      {P(5, 5, -1), 0},
      {P(9.999f, 0.001f, 5), 2},
      // The point's w plays no part.
      {P(5, 5, 5, 0), 2},
      {P(5, 5, 5, kNaN), 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OverlapFrustumPoint(&kBox, &c.point), c.expected) << c.point.x << " " << c.point.y << " " << c.point.z;
  }
  // A NaN plane value does not reject.
  const Vec4 nan = P(kNaN, 5, 5);
  Frustum f = kBox;
  f.planes[0] = MakePlane(0, 0, 0, kNaN);
  const Vec4 centre = P(5, 5, 5);
  EXPECT_EQ(OverlapFrustumPoint(&f, &centre), 2);
  EXPECT_EQ(OverlapFrustumPoint(&kBox, &nan), 2);
}

TEST(OverlapFrustumSegment, Table) {
  struct Case {
    Segment segment;
    OverlapResult expected;
  };
  const Case cases[] = {
      {Seg(P(2, 2, 2), V(1, 1, 1, 0)), 2},     {Seg(P(5, 5, 5), V(10, 0, 0, 0)), 1},
      {Seg(P(15, 5, 5), V(-10, 0, 0, 0)), 1},  // only the far end inside
      {Seg(P(-5, 5, 5), V(20, 0, 0, 0)), 1},   {Seg(P(-5, -5, 5), V(20, 0, 0, 0)), 0},
      {Seg(P(-5, 5, 5), V(5, 0, 0, 0)), 0},     // ends on plane 0
      {Seg(P(-5, 0, 5), V(20, 0, 0, 0)), 0},    // crosses on the side plane y = 0
      {Seg(P(5, -5, 5), V(0, 20, 0, 0)), 1},    // through planes 2 and 3
      {Seg(P(5, 5, 15), V(0, 0, -20, 0)), 1},   // through planes 5 and 4
      {Seg(P(5, 10, 15), V(0, 0, -20, 0)), 0},  // in the face plane y = 10
      {Seg(P(20, 20, 20), V(1, 1, 1, 0)), 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(OverlapFrustumSegment(&kBox, &cases[i].segment), cases[i].expected) << "case " << i;
  }
}

TEST(OverlapFrustumCapsule, Table) {
  struct Case {
    Capsule capsule;
    OverlapResult expected;
  };
  const Case cases[] = {
      {Caps(P(2, 2, 2), V(1, 0, 0, 0), 1), 2},
      {Caps(P(2, 2, 2), V(1, 0, 0, 0), 3), 1},
      {Caps(P(12, 5, 5), V(1, 0, 0, 0), 1), 0},
      {Caps(P(12, 5, 5), V(1, 0, 0, 0), 2), 0},  // r * r equals the squared distance: no contact
      {Caps(P(12, 5, 5), V(1, 0, 0, 0), 2.0001f), 1},
      {Caps(P(-5, 5, 5), V(20, 0, 0, 0), 0.5f), 1},
      // Radius 0: no face is strictly within it, so the axis decides. An axis wholly
      // inside is 2 and one wholly outside 0, as ever. An axis that runs through a face
      // has points inside the box: it is intersecting (1). Keeping only the axis's 2
      // would answer 0 here, calling a segment through the box outside, so that a
      // culling caller would drop it: the axis's 1 is passed on instead. A radius whose
      // square rounds to 0 in single precision behaves the same.
      {Caps(P(-5, 5, 5), V(20, 0, 0, 0), 0), 1},  // through two faces
      {Caps(P(5, 5, 5), V(10, 0, 0, 0), 0), 1},   // from the middle out through x = 10
      {Caps(P(5, 5, 5), V(10, 0, 0, 0), 1e-30f), 1},
      {Caps(P(2, 2, 2), V(1, 0, 0, 0), 0), 2},
      {Caps(P(-5, -5, 5), V(20, 0, 0, 0), 0), 0},
      {Caps(P(12, 5, 5), V(1, 0, 0, 0), 0), 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(OverlapFrustumCapsule(&kBox, &cases[i].capsule), cases[i].expected) << "case " << i;
  }
}

TEST(OverlapFrustumRectangle, TableAndSweptRectangles) {
  const Rectangle small = Rect(V(1, 0, 0, 0), V(0, 1, 0, 0), P(2, 2, 2));
  const Rectangle large = Rect(V(20, 0, 0, 0), V(0, 20, 0, 0), P(-5, -5, 5));
  const Rectangle far = Rect(V(1, 0, 0, 0), V(0, 1, 0, 0), P(20, 20, 20));
  struct Case {
    Rectangle rectangle;
    OverlapResult expected;
  };
  const Case cases[] = {
      {small, 2},
      {large, 1},  // no corner or edge inside: the frustum's z edges pass through it
      {Rect(V(10, 0, 0, 0), V(0, 1, 0, 0), P(5, 2, 2)), 1},         // two corners inside
      {Rect(V(1, 0, 0, 0), V(0, 1, 0, 0), P(-0.5f, -0.5f, 5)), 1},  // one corner inside
      {far, 0},
      // A frustum edge through the rectangle's origin corner counts; through its
      // far corner it does not (half-open parameters).
      {Rect(V(-10, 0, 0, 0), V(0, -10, 0, 0), P(0, 0, 5)), 1},
      {Rect(V(10, 0, 0, 0), V(0, 10, 0, 0), P(-10, -10, 5)), 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(OverlapFrustumRectangle(&kBox, &cases[i].rectangle), cases[i].expected) << "case " << i;
  }

  struct SweptCase {
    SweptRectangle swept;
    OverlapResult expected;
  };
  const SweptCase swept[] = {
      {Swept(large, 0.1f), 1},
      {Swept(far, 1), 0},
      {Swept(small, 1), 2},
      {Swept(small, 2.5f), 1},  // 2 from the faces x = 0, y = 0, z = 0
      // 2 from the face x = 10: a squared distance equal to r * r is no contact.
      {Swept(Rect(V(1, 0, 0, 0), V(0, 1, 0, 0), P(12, 5, 5)), 2), 0},
      {Swept(Rect(V(1, 0, 0, 0), V(0, 1, 0, 0), P(12, 5, 5)), 2.0001f), 1},
      // Radius 0: the rectangle decides, its 1 passed on for the reason the capsule
      // table gives (a rectangle through the box is intersecting, not outside).
      {Swept(large, 0), 1},  // cuts the box with no corner or edge inside
      {Swept(Rect(V(10, 0, 0, 0), V(0, 1, 0, 0), P(5, 2, 2)), 0), 1},  // two corners inside
      {Swept(small, 0), 2},
      {Swept(far, 0), 0},
  };
  for (size_t i = 0; i < std::size(swept); ++i) {
    EXPECT_EQ(OverlapFrustumSweptRectangle(&kBox, &swept[i].swept), swept[i].expected) << "case " << i;
  }
}

TEST(OverlapFrustumTriangle, Table) {
  struct Case {
    Triangle triangle;
    OverlapResult expected;
  };
  const Case cases[] = {
      {TriangleThrough(P(2, 2, 2), P(3, 2, 2), P(2, 3, 2)), 2},
      {TriangleThrough(P(2, 2, 2), P(12, 2, 2), P(2, 3, 2)), 1},
      {TriangleThrough(P(-5, 5, 5), P(15, 5, 5), P(5, 15, 5)), 1},
      {TriangleThrough(P(20, 20, 20), P(21, 20, 20), P(20, 21, 20)), 0},
      {TriangleThrough(P(0, 2, 2), P(3, 2, 2), P(2, 3, 2)), 1},     // a vertex on x = 0: not contained
      {TriangleThrough(P(2, 2, 10), P(3, 2, 10), P(2, 3, 10)), 1},  // in the face plane z = 10
      {TriangleThrough(P(2, 2, 2), P(2, 3, 2), P(3, 2, 2)), 2},     // the other winding
      {TriangleThrough(P(-5, 5, 5), P(5, 15, 5), P(15, 5, 5)), 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(OverlapFrustumTriangle(&kBox, &cases[i].triangle), cases[i].expected) << "case " << i;
  }
}

// A frustum whose planes never meet in a corner (all six parallel to x):
// the corners count as the origin, so every face triangle is the point at
// the origin, and the answers are defined by the containment tests alone.
TEST(OverlapFrustumShapes, PlanesWithoutCornersGiveDefinedResults) {
  Frustum slab;
  for (int i = 0; i < 6; ++i) slab.planes[i] = (i % 2 == 0) ? MakePlane(-1, 0, 0, 0) : MakePlane(1, 0, 0, -10);
  const Triangle inside = TriangleThrough(P(2, 2, 2), P(3, 5, 2), P(2, 3, 7));
  const Triangle across = TriangleThrough(P(2, 2, 2), P(13, 5, 2), P(2, 3, 7));
  EXPECT_EQ(OverlapFrustumTriangle(&slab, &inside), 2);
  EXPECT_EQ(OverlapFrustumTriangle(&slab, &across), 0);
  const Capsule capsule = Caps(P(5, 1, 1), V(10, 0, 0, 0), 0.5f);
  EXPECT_EQ(OverlapFrustumCapsule(&slab, &capsule), 1);  // the axis crosses x = 10
  const Capsule touchingOrigin = Caps(P(-1, 0, 0), V(2, 0, 0, 0), 0.5f);
  EXPECT_EQ(OverlapFrustumCapsule(&slab, &touchingOrigin), 1);  // within 0.5 of the collapsed faces
  const SweptRectangle swept = Swept(Rect(V(1, 0, 0, 0), V(0, 1, 0, 0), P(20, 20, 20)), 1);
  EXPECT_EQ(OverlapFrustumSweptRectangle(&slab, &swept), 0);
}

// ---- Soundness by sampling ----------------------------------------------------

// A view frustum looking along +z, 90 degrees wide, near 0.5, far 30; the
// planes normalised so that plane values are distances.
Frustum ViewFrustum() {
  const float k = 0.70710677f;
  Frustum f;
  f.planes[0] = MakePlane(-k, 0, -k, 0);
  f.planes[1] = MakePlane(k, 0, -k, 0);
  f.planes[2] = MakePlane(0, -k, -k, 0);
  f.planes[3] = MakePlane(0, k, -k, 0);
  f.planes[4] = MakePlane(0, 0, -1, 0.5f);
  f.planes[5] = MakePlane(0, 0, 1, -30);
  return f;
}

// The largest plane value of a point (in double precision).
double Outside(const Frustum& f, double x, double y, double z) {
  double worst = -1e30;
  for (const Plane& p : f.planes)
    worst = std::max(worst, double(p.x) * x + double(p.y) * y + double(p.z) * z + double(p.w));
  return worst;
}

struct Sampled {
  double lowest = 1e30;    // the most inside sample
  double highest = -1e30;  // the most outside sample
  void Add(double v) {
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
};

// Samples clearly inside (below -margin) forbid 0; samples clearly outside
// (above margin) forbid 2.
void ExpectSound(OverlapResult result, const Sampled& s, int counts[3], const char* what, int i) {
  constexpr double kMargin = 1e-3;
  ASSERT_TRUE(result >= 0 && result <= 2) << what << " " << i;
  ++counts[result];
  if (s.lowest < -kMargin) {
    EXPECT_NE(result, 0) << what << " " << i << ": a sample lies " << -s.lowest << " inside";
  }
  if (s.highest > kMargin) {
    EXPECT_NE(result, 2) << what << " " << i << ": a sample lies " << s.highest << " outside";
  }
}

TEST(OverlapFrustumShapes, SoundOnSampledPoints) {
  const Frustum f = ViewFrustum();
  std::mt19937 rng(3401);
  std::uniform_real_distribution<float> pos(-25, 25);
  std::uniform_real_distribution<float> depth(-5, 40);
  std::uniform_real_distribution<float> edge(-12, 12);
  std::uniform_real_distribution<float> radius(0, 3);
  std::uniform_real_distribution<double> unit(0, 1);
  std::normal_distribution<double> normal(0, 1);
  int segments[3] = {}, capsules[3] = {}, rectangles[3] = {}, swepts[3] = {}, triangles[3] = {};
  int bareCapsules[3] = {}, bareSwepts[3] = {};
  constexpr int kSamples = 200;
  for (int i = 0; i < 600; ++i) {
    const Vec4 o = P(pos(rng), pos(rng), depth(rng));
    const Vec4 a = V(edge(rng), edge(rng), edge(rng), 0);
    Vec4 b = V(edge(rng), edge(rng), edge(rng), 0);
    const float r = radius(rng);
    // A random direction of length 1 scaled by the radius (inside the sweep).
    auto ball = [&](double rr, double out[3]) {
      double len = 0;
      for (int k = 0; k < 3; ++k) {
        out[k] = normal(rng);
        len += out[k] * out[k];
      }
      len = std::sqrt(len);
      for (int k = 0; k < 3; ++k) out[k] *= rr / len;
    };

    const Segment segment = Seg(o, a);
    Sampled s;
    for (int k = 0; k <= kSamples; ++k) {
      const double u = double(k) / kSamples;
      s.Add(Outside(f, o.x + u * a.x, o.y + u * a.y, o.z + u * a.z));
    }
    ExpectSound(OverlapFrustumSegment(&f, &segment), s, segments, "segment", i);

    const Capsule capsule = Caps(o, a, r);
    Sampled sc = s;
    for (int k = 0; k < kSamples; ++k) {
      const double u = unit(rng);
      double off[3];
      ball(r * 0.999, off);
      sc.Add(Outside(f, o.x + u * a.x + off[0], o.y + u * a.y + off[1], o.z + u * a.z + off[2]));
    }
    ExpectSound(OverlapFrustumCapsule(&f, &capsule), sc, capsules, "capsule", i);
    // A radius-0 capsule is its axis: the same samples judge it.
    const Capsule bare = Caps(o, a, 0);
    ExpectSound(OverlapFrustumCapsule(&f, &bare), s, bareCapsules, "radius-0 capsule", i);

    // Rectangles need perpendicular edges: b without its part along a.
    const double ab = (double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z) /
                      (double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
    b = V(float(b.x - ab * a.x), float(b.y - ab * a.y), float(b.z - ab * a.z), 0);
    const Rectangle rect = Rect(a, b, o);
    Sampled sr;
    for (int k = 0; k < kSamples; ++k) {
      const double u = unit(rng), v = unit(rng);
      sr.Add(Outside(f, o.x + u * a.x + v * b.x, o.y + u * a.y + v * b.y, o.z + u * a.z + v * b.z));
    }
    for (int k = 0; k < 4; ++k) {
      const double u = k & 1, v = k >> 1;
      sr.Add(Outside(f, o.x + u * a.x + v * b.x, o.y + u * a.y + v * b.y, o.z + u * a.z + v * b.z));
    }
    ExpectSound(OverlapFrustumRectangle(&f, &rect), sr, rectangles, "rectangle", i);

    const SweptRectangle swept = Swept(rect, r);
    Sampled ss = sr;
    for (int k = 0; k < kSamples; ++k) {
      const double u = unit(rng), v = unit(rng);
      double off[3];
      ball(r * 0.999, off);
      ss.Add(Outside(f, o.x + u * a.x + v * b.x + off[0], o.y + u * a.y + v * b.y + off[1],
                     o.z + u * a.z + v * b.z + off[2]));
    }
    ExpectSound(OverlapFrustumSweptRectangle(&f, &swept), ss, swepts, "swept rectangle", i);
    const SweptRectangle bareSwept = Swept(rect, 0);
    ExpectSound(OverlapFrustumSweptRectangle(&f, &bareSwept), sr, bareSwepts, "radius-0 swept rectangle", i);

    const Triangle tri = Triangle{o, a, b};
    Sampled st;
    for (int k = 0; k < kSamples; ++k) {
      double u = unit(rng), v = unit(rng);
      if (u + v > 1) u = 1 - u, v = 1 - v;
      st.Add(Outside(f, o.x + u * a.x + v * b.x, o.y + u * a.y + v * b.y, o.z + u * a.z + v * b.z));
    }
    for (int k = 0; k < 3; ++k) {
      const double u = k == 1, v = k == 2;
      st.Add(Outside(f, o.x + u * a.x + v * b.x, o.y + u * a.y + v * b.y, o.z + u * a.z + v * b.z));
    }
    ExpectSound(OverlapFrustumTriangle(&f, &tri), st, triangles, "triangle", i);
  }
  // Every answer occurs for every shape, so the checks above bite.
  for (const int* counts : {segments, capsules, rectangles, swepts, triangles, bareCapsules, bareSwepts}) {
    for (int k = 0; k < 3; ++k) EXPECT_GT(counts[k], 10) << "answer " << k;
  }
}

}  // namespace overlap_frustum_shape_test
