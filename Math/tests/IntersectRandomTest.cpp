// The crossing tests against independent references on fixed-seed random
// inputs kept clear of their boundaries: CGAL for boxes, rectangles and
// triangles, roots found by bisection in double precision for spheres and
// capsules.

#include <gtest/gtest.h>

#include "Math/tests/IntersectOracle.h"
#include "Math/tests/MathTestSupport.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Math/Intersect.h"
#include "Math/Primitives.h"

namespace intersect_random_test {

// Conversion from float to double is exact, so the reference arithmetic starts from the very
// inputs the routines under test receive and adds almost no rounding of its own.
struct D3 {
  double x, y, z;
};

// Drops w, so points and directions convert alike.
D3 Of(const Vec4& v) { return {v.x, v.y, v.z}; }
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator*(double k, D3 a) { return {k * a.x, k * a.y, k * a.z}; }
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 Cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Norm(D3 a) { return std::sqrt(Dot(a, a)); }

class Random {
 public:
  explicit Random(unsigned seed) : engine_(seed) {}
  // Every draw advances the one engine, so adding or removing a draw changes all later inputs of
  // that test. The standard fixes the engine's sequence for a seed but not the distribution's
  // mapping, so inputs can differ between standard libraries.
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine_); }
  Vec4 Point(float range) { return P(Uniform(-range, range), Uniform(-range, range), Uniform(-range, range)); }
  Vec4 Direction(float range) { return V(Uniform(-range, range), Uniform(-range, range), Uniform(-range, range), 0); }

 private:
  std::mt19937 engine_;
};

OracleLinear ToOracle(OracleLinear::Kind kind, const Vec4& origin, const Vec4& direction) {
  return OracleLinear{kind, {origin.x, origin.y, origin.z}, {direction.x, direction.y, direction.z}};
}

// |a - b| within a tolerance relative to the magnitudes.
bool Near(double a, double b, double tolerance) {
  // The 1.0 keeps an absolute floor near zero. With tolerance 2e-4, two values near 0 may differ
  // by 2e-4, and two near 100 by about 2e-4 * 201 = 0.04.
  return std::fabs(a - b) <= tolerance * (1.0 + std::fabs(a) + std::fabs(b));
}

// The margin is absolute, unlike the tolerance of Near, because the marks are fixed boundaries
// such as 0 and 1.
bool NearAny(double v, std::initializer_list<double> marks, double margin) {
  for (double m : marks) {
    if (std::fabs(v - m) < margin) return true;
  }
  return false;
}

// ---- Boxes ------------------------------------------------------------------

// The line's interval in the box [lo, hi] in double; false when the direction
// runs too close to a face for a clear answer.
bool SlabInterval(D3 o, D3 d, D3 lo, D3 hi, double* enter, double* exit) {
  const double oa[3] = {o.x, o.y, o.z}, da[3] = {d.x, d.y, d.z};
  const double la[3] = {lo.x, lo.y, lo.z}, ha[3] = {hi.x, hi.y, hi.z};
  *enter = -1e300;
  *exit = 1e300;
  for (int i = 0; i < 3; ++i) {
    // Besides rejecting unclear cases, this keeps the divisions below finite and the parameters
    // moderate.
    if (std::fabs(da[i]) < 0.05) return false;
    // Parameters at which the line meets the two planes of this axis. A negative direction swaps
    // them, hence the min and max: with lo 1, hi 3, origin 5 and direction -2, a is 2 and b is 1,
    // so the slab spans 1..2.
    const double a = (la[i] - oa[i]) / da[i], b = (ha[i] - oa[i]) / da[i];
    *enter = std::max(*enter, std::min(a, b));
    *exit = std::min(*exit, std::max(a, b));
  }
  // True says that the direction was clear, not that the line hits. A miss shows as *enter greater
  // than *exit.
  return true;
}

// The part of the segment inside the box, from the segment test's outputs.
void SegmentPart(tl_uint32 count, const float t[2], double* a, double* b) {
  // Meant for a segment already reported as a hit. Two crossings bound the part directly. With
  // one, the count cannot tell entering from leaving, so t[1] decides: below 1 the part runs from
  // the start to t[1], otherwise from t[0] to the end. No crossing means that both ends are
  // inside, so the part is the whole 0..1.
  if (count == 2) {
    *a = t[0];
    *b = t[1];
  } else if (count == 1 && t[1] < 1.0f) {
    *a = 0;  // starts inside; t[0] holds the exit
    *b = t[1];
  } else if (count == 1) {
    *a = t[0];
    *b = 1;
  } else {
    *a = 0;
    *b = 1;
  }
}

// One component against one box, in the box's frame (lo, hi; local origin
// and direction in double) for the oracle, through the given routines for
// the code under test.
struct BoxTrial {
  // These four must share one frame. A rotation and a shift leave a line's parameter unchanged, so
  // parameters found here compare directly with those the routines find in world space.
  D3 lo, hi, localOrigin, localDirection;
  // Plain function pointers suffice because the tests pass lambdas without captures. Each lambda
  // casts the untyped box back to its own type, so the pointers and the box must be set as a
  // matching group.
  bool (*segment)(const Segment*, const void*, tl_float32*, tl_uint32*);
  bool (*line)(const Line*, const void*, tl_float32*, tl_uint32*);
  bool (*ray)(const Ray*, const void*, tl_float32*, tl_uint32*);
  // Not owned; the box must outlive the trial.
  const void* box;
};

// Checks the three components; returns false when the case was skipped.
bool CheckBoxTrial(const BoxTrial& b, const Vec4& origin, const Vec4& direction, bool aabb) {
  double enter, exit;
  if (!SlabInterval(b.localOrigin, b.localDirection, b.lo, b.hi, &enter, &exit)) return false;
  const double margin = 1e-3;
  // Leaves out lines that graze an edge, whether they just hit or just miss, which is why the
  // difference is taken without its sign. It also leaves out components whose start or end lies
  // almost on a face: enter = 0.9995 would make the segment's answer hang on rounding.
  if (std::fabs(exit - enter) < margin * (1 + std::fabs(enter)) || NearAny(enter, {0, 1}, margin) ||
      NearAny(exit, {0, 1}, margin))
    return false;
  const double lo[3] = {b.lo.x, b.lo.y, b.lo.z}, hi[3] = {b.hi.x, b.hi.y, b.hi.z};
  auto local = [&](OracleLinear::Kind kind) {
    return OracleLinear{kind,
                        {b.localOrigin.x, b.localOrigin.y, b.localOrigin.z},
                        {b.localDirection.x, b.localDirection.y, b.localDirection.z}};
  };
  const double tol = 2e-4;

  // Segment.
  {
    const Segment s{origin, direction};
    float t[2] = {0, 0};
    // No real count is 99, so a count left unwritten cannot pass for one of the two-crossing or
    // one-crossing results.
    tl_uint32 count = 99;
    const bool got = b.segment(&s, b.box, t, &count);
    double first, second;
    const bool want = OracleLinearBox(local(OracleLinear::kSegment), lo, hi, &first, &second);
    EXPECT_EQ(want, got) << "segment";
    // The oracle's interval is uninitialised until a call fills it, so it is compared after both
    // sides agree on a hit.
    if (want && got) {
      double a, c;
      SegmentPart(count, t, &a, &c);
      EXPECT_TRUE(Near(first, a, tol) && Near(second, c, tol))
          << "segment part " << a << ".." << c << " want " << first << ".." << second;
    }
  }
  // Line.
  {
    const Line l{origin, direction};
    float t[2] = {0, 0};
    tl_uint32 count = 99;
    const bool got = b.line(&l, b.box, t, &count);
    double first, second;
    const bool want = OracleLinearBox(local(OracleLinear::kLine), lo, hi, &first, &second);
    EXPECT_EQ(want, got) << "line";
    if (want && got) {
      // A line has no ends, so a hit that is not a graze must cross the surface twice.
      EXPECT_EQ(2u, count);
      EXPECT_TRUE(Near(first, t[0], tol) && Near(second, t[1], tol))
          << "line " << t[0] << ".." << t[1] << " want " << first << ".." << second;
    }
  }
  // Ray: the filter of the line, and the yes-or-no test.
  {
    const Ray r{origin, direction};
    float t[2] = {0, 0};
    tl_uint32 count = 99;
    const bool got = b.ray(&r, b.box, t, &count);
    double first, second;
    const bool want = OracleLinearBox(local(OracleLinear::kRay), lo, hi, &first, &second);
    // The return value alone does not decide a ray hit. A true result with a count of zero is
    // taken as a miss, which must match the oracle's answer for the half-line.
    EXPECT_EQ(want, got && count > 0) << "ray";
    // The cast below is valid for an Aabb alone, so the oriented trials must pass false.
    if (aabb) {
      EXPECT_EQ(want, OverlapRayAabb(&r, static_cast<const Aabb*>(b.box))) << "overlap ray";
    }
    if (want && got && count == 2) {
      EXPECT_TRUE(Near(first, t[0], tol) && Near(second, t[1], tol)) << "ray through";
    }
    // With one crossing the ray starts inside. The oracle's part then begins at the origin, so its
    // far end is the value that t[0] must match.
    if (want && got && count == 1) {
      EXPECT_TRUE(Near(second, t[0], tol)) << "ray from inside";
    }
  }
  // True means that the case was compared, not that it passed; mismatches are reported through the
  // EXPECT macros.
  return true;
}

TEST(IntersectRandom, BoxesAgainstCgal) {
  Random rng(20240617);
  int checked = 0;
  for (int i = 0; i < 3000; ++i) {
    const Vec4 lo = rng.Point(4);
    // Each side is at least 0.5 long, so no box is flat and lo stays below hi on every axis.
    const Vec4 hi = P(lo.x + rng.Uniform(0.5f, 4), lo.y + rng.Uniform(0.5f, 4), lo.z + rng.Uniform(0.5f, 4));
    const Aabb box{lo, hi};
    const Vec4 origin = rng.Point(8);
    const Vec4 direction = rng.Direction(6);
    const BoxTrial trial{
        Of(lo),
        Of(hi),
        Of(origin),
        Of(direction),
        [](const Segment* s, const void* b, tl_float32* t, tl_uint32* c) {
          return IntersectSegmentAabb(s, static_cast<const Aabb*>(b), t, c);
        },
        [](const Line* l, const void* b, tl_float32* t, tl_uint32* c) {
          return IntersectLineAabb(l, static_cast<const Aabb*>(b), t, c);
        },
        [](const Ray* r, const void* b, tl_float32* t, tl_uint32* c) {
          return IntersectRayAabb(r, static_cast<const Aabb*>(b), t, c);
        },
        &box,
    };
    SCOPED_TRACE(i);
    // The bool adds 0 or 1, so this counts the cases that were not skipped.
    checked += CheckBoxTrial(trial, origin, direction, true);
  }
  // Guards the test itself: if the filters came to reject half of the 3000 cases or more, the
  // comparisons could pass while testing little.
  EXPECT_GT(checked, 1500);
}

// A rotation from a random unit quaternion, rows rounded to floats.
void RandomAxes(Random& rng, Vec4 axes[3]) {
  double q[4];
  double n = 0;
  // Draws again when the quaternion is very short, since dividing by a length near zero would
  // magnify rounding or fail outright.
  do {
    for (double& c : q) c = rng.Uniform(-1, 1);
    n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  } while (n < 0.1);
  const double x = q[0] / n, y = q[1] / n, z = q[2] / n, w = q[3] / n;
  // Row r is the image of coordinate axis r. For x = y = 0 and z = w = sqrt(1/2), a quarter turn
  // about z, the rows are (0, 1, 0), (-1, 0, 0) and (0, 0, 1).
  const double m[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
                          {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
                          {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)}};
  for (int r = 0; r < 3; ++r)
    axes[r] = V(static_cast<float>(m[r][0]), static_cast<float>(m[r][1]), static_cast<float>(m[r][2]), 0);
}

TEST(IntersectRandom, OrientedBoxesAgainstCgalInTheBoxFrame) {
  Random rng(777);
  int checked = 0;
  for (int i = 0; i < 3000; ++i) {
    Vec4 axes[3];
    RandomAxes(rng, axes);
    Obb box;
    box.halfExtents = V(rng.Uniform(0.3f, 2), rng.Uniform(0.3f, 2), rng.Uniform(0.3f, 2), 1);
    // Rows 0 to 2 of the frame hold the unit axes and row 3 the centre, which is the layout the
    // local coordinates below rely on.
    for (int r = 0; r < 3; ++r) box.frame.Row(r) = axes[r];
    box.frame.Row(3) = rng.Point(3);
    const Vec4 origin = rng.Point(8);
    const Vec4 direction = rng.Direction(6);
    const D3 rel = Of(origin) - Of(box.frame.Row(3));
    // Dot products with the axes give box coordinates because the axes are orthonormal up to float
    // rounding. The direction is projected without subtracting the centre, since a shift does not
    // affect it.
    const D3 localOrigin{Dot(rel, Of(axes[0])), Dot(rel, Of(axes[1])), Dot(rel, Of(axes[2]))};
    const D3 localDirection{Dot(Of(direction), Of(axes[0])), Dot(Of(direction), Of(axes[1])),
                            Dot(Of(direction), Of(axes[2]))};
    const D3 h = Of(box.halfExtents);
    const BoxTrial trial{
        -1.0 * h,
        h,
        localOrigin,
        localDirection,
        [](const Segment* s, const void* b, tl_float32* t, tl_uint32* c) {
          return IntersectSegmentObb(s, static_cast<const Obb*>(b), t, c);
        },
        [](const Line* l, const void* b, tl_float32* t, tl_uint32* c) {
          return IntersectLineObb(l, static_cast<const Obb*>(b), t, c);
        },
        [](const Ray* r, const void* b, tl_float32* t, tl_uint32* c) {
          return IntersectRayObb(r, static_cast<const Obb*>(b), t, c);
        },
        &box,
    };
    SCOPED_TRACE(i);
    checked += CheckBoxTrial(trial, origin, direction, false);
  }
  EXPECT_GT(checked, 1500);
}

// ---- Rectangles and triangles -----------------------------------------------

// The crossing of the component's line with the plane of (q, e0, e1) in
// double: parameter t and figure coordinates u, v. False when the component
// runs within about 6 degrees of the plane.
bool PlaneCrossing(D3 p, D3 d, D3 q, D3 e0, D3 e1, double* t, double* u, double* v) {
  // The length of n is the area of the parallelogram on e0 and e1, so the edges must not be
  // parallel.
  const D3 n = Cross(e0, e1);
  const double denom = Dot(d, n);
  // |denom| / (|d| |n|) is the sine of the angle between the component and the plane; 0.1
  // corresponds to about 5.7 degrees. The outputs stay unwritten on this path.
  if (std::fabs(denom) < 0.1 * Norm(d) * Norm(n)) return false;
  *t = Dot(q - p, n) / denom;
  const D3 x = p + *t * d - q;
  // x = u e0 + v e1: solve the 2x2 normal equations.
  const double a = Dot(e0, e0), b = Dot(e0, e1), c = Dot(e1, e1);
  // Dotting x = u e0 + v e1 with each edge gives r0 = a u + b v and r1 = b u + c v, which also
  // holds for edges that are not perpendicular.
  const double r0 = Dot(x, e0), r1 = Dot(x, e1);
  // Equals the squared length of n. For e0 = (2, 0, 0), e1 = (1, 1, 0) and x = (2, 0.5, 0): a = 4,
  // b = 2, c = 2, r0 = 4, r1 = 2.5 and det = 4, giving u = 3/4 and v = 2/4.
  const double det = a * c - b * b;
  *u = (c * r0 - b * r1) / det;
  *v = (a * r1 - b * r0) / det;
  return true;
}

void ToArray(D3 p, double out[3]) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

// The oracle's answer for the rectangle, as two triangles.
bool OracleRectangle(const OracleLinear& c, D3 q, D3 e0, D3 e1, bool* isPoint, double* param) {
  double a[3], b[3], cc[3], dd[3];
  ToArray(q, a);
  ToArray(q + e0, b);
  ToArray(q + e0 + e1, cc);
  ToArray(q + e1, dd);
  // The halves share the diagonal from q to q + e0 + e1. The second is asked only when the first
  // misses, so a crossing on the diagonal counts once and the outputs belong to the half that was
  // hit.
  return OracleLinearTriangle(c, a, b, cc, isPoint, param) || OracleLinearTriangle(c, a, cc, dd, isPoint, param);
}

TEST(IntersectRandom, RectanglesAndTrianglesAgainstCgal) {
  Random rng(4242);
  int checked = 0, hits = 0;
  const double margin = 1e-3, tol = 2e-4;
  for (int i = 0; i < 4000; ++i) {
    SCOPED_TRACE(i);
    const Vec4 origin = rng.Point(5);
    const Vec4 direction = rng.Direction(6);
    const Vec4 q = rng.Point(3);
    const Vec4 e0 = rng.Direction(3);
    // Odd cases are rectangles and even ones triangles, so each figure gets half of the 4000.
    const bool rectangle = (i & 1) != 0;
    Vec4 e1 = rng.Direction(3);
    if (rectangle) {
      // Perpendicular to e0, of a random length.
      const D3 side = Cross(Of(e0), Of(e1));
      // The cross product is perpendicular to e0 but of arbitrary length, so it is scaled to one
      // drawn from 0.5 to 3.
      const D3 perp = (rng.Uniform(0.5f, 3) / Norm(side)) * side;
      e1 = V(static_cast<float>(perp.x), static_cast<float>(perp.y), static_cast<float>(perp.z), 0);
    }
    double t, u, v;
    // Order matters: the short edges are rejected first, and t, u and v hold values only once
    // PlaneCrossing has returned true.
    if (Norm(Of(e0)) < 0.3 || Norm(Of(e1)) < 0.3 ||
        !PlaneCrossing(Of(origin), Of(direction), Of(q), Of(e0), Of(e1), &t, &u, &v))
      continue;
    // A rectangle is bounded by u and v at 0 and 1, a triangle by u = 0, v = 0 and u + v = 1. A
    // triangle crossing at u = 0.6, v = 0.3995 is skipped because the sum is within 1e-3 of the
    // slanted edge.
    const bool nearEdge = rectangle ? NearAny(u, {0, 1}, margin) || NearAny(v, {0, 1}, margin)
                                    : NearAny(u, {0}, margin) || NearAny(v, {0}, margin) || NearAny(u + v, {1}, margin);
    if (nearEdge || NearAny(t, {0, 1}, margin)) continue;
    ++checked;
    // One input serves all three kinds, which differ in the range of t they accept: t = 1.5 can
    // hit for the ray and the line but not the segment, and t = -0.5 for the line alone.
    for (OracleLinear::Kind kind : {OracleLinear::kSegment, OracleLinear::kRay, OracleLinear::kLine}) {
      SCOPED_TRACE(kind);
      const OracleLinear c = ToOracle(kind, origin, direction);
      bool isPoint = false;
      double param = 0;
      bool want;
      float gt = 0, gu = 0, gv = 0;
      bool got;
      const Segment s{origin, direction};
      const Ray r{origin, direction};
      const Line l{origin, direction};
      if (rectangle) {
        // The initialiser lists the edges before the corner, whereas Triangle below takes its
        // corner first. All three have the same type, so a swap would compile unnoticed.
        const Rectangle rect{e0, e1, q};
        want = OracleRectangle(c, Of(q), Of(e0), Of(e1), &isPoint, &param);
        got = kind == OracleLinear::kSegment ? IntersectSegmentRectangle(&s, &rect, &gt, &gu, &gv)
              : kind == OracleLinear::kRay   ? IntersectRayRectangle(&r, &rect, &gt, &gu, &gv)
                                             : IntersectLineRectangle(&l, &rect, &gt, &gu, &gv);
      } else {
        const Triangle tri{q, e0, e1};
        double v0[3], v1[3], v2[3];
        ToArray(Of(q), v0);
        // The figure stores a corner and two edges, while the oracle wants three corners.
        ToArray(Of(q) + Of(e0), v1);
        ToArray(Of(q) + Of(e1), v2);
        want = OracleLinearTriangle(c, v0, v1, v2, &isPoint, &param);
        got = kind == OracleLinear::kSegment ? IntersectSegmentTriangle(&s, &tri, &gt, &gu, &gv)
              : kind == OracleLinear::kRay   ? IntersectRayTriangle(&r, &tri, &gt, &gu, &gv)
                                             : IntersectLineTriangle(&l, &tri, &gt, &gu, &gv);
      }
      EXPECT_EQ(want, got) << (rectangle ? "rectangle" : "triangle");
      if (want && got) {
        ++hits;
        // The parameter is meaningful for a point crossing, so the test stops here if the oracle
        // found anything else.
        ASSERT_TRUE(isPoint);
        EXPECT_TRUE(Near(param, gt, tol)) << gt << " want " << param;
        // The oracle returns no figure coordinates, so u and v are checked against PlaneCrossing.
        EXPECT_TRUE(Near(u, gu, tol) && Near(v, gv, tol)) << gu << ", " << gv << " want " << u << ", " << v;
      }
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_GT(hits, 100);
}

TEST(IntersectRandom, RectangleTriangleCutAgainstCgal) {
  Random rng(99);
  int checked = 0, cuts = 0;
  const double margin = 1e-3, tol = 2e-4;
  for (int i = 0; i < 3000; ++i) {
    SCOPED_TRACE(i);
    const Vec4 q = rng.Point(1);
    const Vec4 e0 = rng.Direction(3);
    const D3 side = Cross(Of(e0), Of(rng.Direction(3)));
    const D3 perp = (rng.Uniform(0.5f, 3) / Norm(side)) * side;
    const Vec4 e1 = V(static_cast<float>(perp.x), static_cast<float>(perp.y), static_cast<float>(perp.z), 0);
    const Rectangle rect{e0, e1, q};
    const Triangle tri{rng.Point(2), rng.Direction(4), rng.Direction(4)};
    // The last condition also rejects slivers, whose edges are long enough but nearly parallel; it
    // compares twice the triangle's area.
    if (Norm(Of(e0)) < 0.3 || Norm(Of(tri.edge0)) < 0.3 || Norm(Of(tri.edge1)) < 0.3 ||
        Norm(Cross(Of(tri.edge0), Of(tri.edge1))) < 0.3)
      continue;

    // Every edge against the other figure, in double, kept clear of the
    // figures' boundaries and of parallel edges.
    const D3 ro = Of(q), r0 = Of(e0), r1 = Of(e1);
    const D3 to = Of(tri.origin), t0 = Of(tri.edge0), t1 = Of(tri.edge1);
    struct Edge {
      D3 p, d;
      bool againstTriangle;
    };
    // Four rectangle edges are tested against the triangle, then three triangle edges against the
    // rectangle. Each edge runs over t from 0 to 1 from its start p, so the triangle's third side
    // starts at to + t0 with direction t1 - t0.
    const Edge edges[7] = {{ro, r0, true},  {ro, r1, true},  {ro + r1, r0, true},      {ro + r0, r1, true},
                           {to, t0, false}, {to, t1, false}, {to + t0, t1 - t0, false}};
    bool clear = true;
    int expected = 0;
    for (const Edge& e : edges) {
      double t, u, v;
      const bool crosses = e.againstTriangle ? PlaneCrossing(e.p, e.d, to, t0, t1, &t, &u, &v)
                                             : PlaneCrossing(e.p, e.d, ro, r0, r1, &t, &u, &v);
      // One unclear edge discards the whole case, because the count of crossings would then be
      // unreliable.
      if (!crosses) {
        clear = false;
        break;
      }
      const bool near =
          NearAny(t, {0, 1}, margin) ||
          (e.againstTriangle ? NearAny(u, {0}, margin) || NearAny(v, {0}, margin) || NearAny(u + v, {1}, margin)
                             : NearAny(u, {0, 1}, margin) || NearAny(v, {0, 1}, margin));
      if (near) {
        clear = false;
        break;
      }
      const bool inside = e.againstTriangle ? u > 0 && v > 0 && u + v < 1 : u > 0 && u < 1 && v > 0 && v < 1;
      // Two flat convex figures in different planes that cut each other, away from shared
      // boundaries, have exactly two edge crossings: the ends of the cut. Otherwise the count is
      // zero.
      expected += (t > 0 && t < 1 && inside) ? 1 : 0;
    }
    if (!clear) continue;
    ++checked;

    Vec4 first = V(0, 0, 0, 0), second = V(0, 0, 0, 0);
    const bool got = IntersectRectangleTriangle(&rect, &tri, &first, &second);

    // The oracle: the triangle against the rectangle's two halves; the cut
    // runs between the two farthest points found.
    double ta[3][3], h0[3][3], h1[3][3];
    ToArray(to, ta[0]);
    ToArray(to + t0, ta[1]);
    ToArray(to + t1, ta[2]);
    ToArray(ro, h0[0]);
    ToArray(ro + r0, h0[1]);
    ToArray(ro + r0 + r1, h0[2]);
    ToArray(ro, h1[0]);
    ToArray(ro + r0 + r1, h1[1]);
    ToArray(ro + r1, h1[2]);
    std::vector<D3> points;
    double a[3], b[3];
    // The cut may pass over the diagonal and come back as two pieces, one from each half, so the
    // points of both are gathered.
    if (OracleTriangleTriangle(ta, h0, a, b)) {
      points.push_back({a[0], a[1], a[2]});
      points.push_back({b[0], b[1], b[2]});
    }
    if (OracleTriangleTriangle(ta, h1, a, b)) {
      points.push_back({a[0], a[1], a[2]});
      points.push_back({b[0], b[1], b[2]});
    }
    // Two independent references must agree with the routine: the count of edge crossings here,
    // and the oracle's points on the next line.
    EXPECT_EQ(expected == 2, got);
    EXPECT_EQ(!points.empty(), got);
    if (!got || points.empty()) continue;
    ++cuts;
    // The farthest pair recovers the full cut. Pieces 0..1 and 1..3 along one line give the points
    // 0, 1, 1, 3, and the pair 0 and 3 wins.
    D3 best0 = points[0], best1 = points[0];
    for (const D3& p : points)
      for (const D3& r : points)
        if (Norm(p - r) > Norm(best0 - best1)) {
          best0 = p;
          best1 = r;
        }
    const D3 g0 = Of(first), g1 = Of(second);
    // The order of the two ends is not part of what is checked, so both pairings are measured and
    // the better one counts.
    const double direct = std::max(Norm(g0 - best0), Norm(g1 - best1));
    const double swapped = std::max(Norm(g0 - best1), Norm(g1 - best0));
    EXPECT_LT(std::min(direct, swapped), tol * 10);
    EXPECT_EQ(1.0f, first.w);
    EXPECT_EQ(1.0f, second.w);
  }
  EXPECT_GT(checked, 500);
  EXPECT_GT(cuts, 50);
}

// ---- Spheres and capsules ---------------------------------------------------

// The roots of a convex function of t on [lo, hi]: its minimum by golden
// section, then bisection on either side. The minimum value goes to *fmin.
template <typename F>
std::vector<double> ConvexRoots(F f, double lo, double hi, double* fmin) {
  const double g = (std::sqrt(5.0) - 1) / 2;
  double a = lo, b = hi;
  // Each step keeps about 0.618 of the interval, so 300 steps shrink it to the limit of double
  // precision long before the loop ends.
  for (int k = 0; k < 300; ++k) {
    const double c = b - g * (b - a), d = a + g * (b - a);
    // For a convex function the smaller of two inner values shows which outer piece cannot hold
    // the minimum, so that piece is dropped.
    if (f(c) < f(d))
      b = d;
    else
      a = c;
  }
  const double m = (a + b) / 2;
  *fmin = f(m);
  std::vector<double> roots;
  // A minimum at or above zero yields no roots, so an exact tangent counts as a miss;
  // CheckCrossings skips such cases.
  if (*fmin >= 0) return roots;
  // Keeps f negative at inside and not negative at outside. The two may lie in either order, so
  // the same code finds the root on both sides of the minimum.
  auto bisect = [&](double inside, double outside) {
    for (int k = 0; k < 200; ++k) {
      const double mid = (inside + outside) / 2;
      (f(mid) < 0 ? inside : outside) = mid;
    }
    return (inside + outside) / 2;
  };
  // The lower root is pushed first, which leaves the result ascending. An end of the range where f
  // is not positive contributes no root.
  if (f(lo) > 0) roots.push_back(bisect(m, lo));
  if (f(hi) > 0) roots.push_back(bisect(m, hi));
  return roots;
}

enum PathKind { kSegmentPath, kRayPath, kLinePath };

// The roots that lie on the component, with the range used to find them.
std::vector<double> RootsOn(PathKind kind, const std::vector<double>& roots) {
  std::vector<double> out;
  for (double r : roots) {
    // Roots 0.4 and 1.7 leave 0.4 for the segment and both for the ray; roots -0.5 and 0.4 leave
    // 0.4 for both, and the line keeps everything.
    if (kind == kLinePath || (r >= 0 && (kind == kRayPath || r <= 1))) out.push_back(r);
  }
  return out;
}

// The function must be convex in t, as the distance from a moving point on a line to a convex set
// is. It returns nothing because ASSERT macros need a void function.
template <typename F, typename Run, typename Exclude>
void CheckCrossings(const char* what, F distanceMinusRadius, Run run, int* checked, int* crossings, Exclude excluded) {
  double fmin;
  // The range must reach outside the figure at both ends. The largest sphere and capsule offsets
  // stay below 25 and directions are at least 0.5 long, so crossings lie within about 50 of zero.
  const std::vector<double> roots = ConvexRoots(distanceMinusRadius, -200, 200, &fmin);
  // Clear of tangents and of the components' ends.
  if (std::fabs(fmin) < 1e-2) return;
  for (double r : roots) {
    if (NearAny(r, {0, 1}, 1e-3) || excluded(r)) return;
  }
  ++*checked;
  for (PathKind kind : {kSegmentPath, kRayPath, kLinePath}) {
    SCOPED_TRACE(testing::Message() << what << " path " << kind);
    const std::vector<double> want = RootsOn(kind, roots);
    float t[2] = {-777.0f, -777.0f};
    tl_uint32 count = 99;
    const bool got = run(kind, t, &count);
    EXPECT_EQ(!want.empty(), got);
    // Must stop here on a mismatch: the vector below copies count values from an array of two, so
    // a wrong count such as 99 would read past its end.
    ASSERT_EQ(want.size(), count);
    std::vector<double> have(t, t + count);
    // The routines' output order is not checked; sorting lines the values up with the ascending
    // roots.
    std::sort(have.begin(), have.end());
    for (size_t k = 0; k < want.size(); ++k)
      EXPECT_TRUE(Near(want[k], have[k], 2e-4)) << have[k] << " want " << want[k];
    *crossings += static_cast<int>(count);
  }
}

TEST(IntersectRandom, SpheresAgainstBisection) {
  Random rng(31337);
  int checked = 0, crossings = 0;
  for (int i = 0; i < 3000; ++i) {
    SCOPED_TRACE(i);
    Sphere sphere;
    const Vec4 centre = rng.Point(3);
    // The sphere keeps its centre in x, y, z and its radius in w.
    sphere.x = centre.x;
    sphere.y = centre.y;
    sphere.z = centre.z;
    sphere.w = rng.Uniform(0.5f, 3);
    const Vec4 origin = rng.Point(6);
    const Vec4 direction = rng.Direction(5);
    // Very short directions would stretch the crossing parameters beyond the range searched for
    // roots.
    if (Norm(Of(direction)) < 0.5) continue;
    auto f = [&](double t) { return Norm(Of(origin) + t * Of(direction) - Of(centre)) - sphere.w; };
    auto run = [&](PathKind kind, float* t, tl_uint32* count) {
      const Segment s{origin, direction};
      const Ray r{origin, direction};
      const Line l{origin, direction};
      return kind == kSegmentPath ? IntersectSegmentSphere(&s, &sphere, t, count)
             : kind == kRayPath   ? IntersectRaySphere(&r, &sphere, t, count)
                                  : IntersectLineSphere(&l, &sphere, t, count);
    };
    // A sphere has no seams, so no further roots are excluded.
    CheckCrossings("sphere", f, run, &checked, &crossings, [](double) { return false; });
  }
  EXPECT_GT(checked, 2000);
  EXPECT_GT(crossings, 600);
}

TEST(IntersectRandom, CapsulesAgainstBisection) {
  Random rng(8086);
  int checked = 0, crossings = 0;
  for (int i = 0; i < 3000; ++i) {
    SCOPED_TRACE(i);
    Capsule capsule;
    capsule.origin = rng.Point(3);
    capsule.direction = rng.Direction(4);
    capsule.radius = rng.Uniform(0.3f, 2);
    const Vec4 origin = rng.Point(6);
    const Vec4 direction = rng.Direction(5);
    const D3 a = Of(capsule.origin), axis = Of(capsule.direction);
    const double length = Norm(axis);
    if (Norm(Of(direction)) < 0.5 || length < 1) continue;
    auto closestOnAxis = [&](D3 x) {
      // Clamping s to 0..1 turns the distance to the axis line into the distance to the axis
      // segment, which gives the round caps. For a = 0, axis = (2, 0, 0) and x = (5, 1, 0), s is
      // 10/4 = 2.5, clamped to 1, so the closest point is (2, 0, 0).
      const double s = std::clamp(Dot(x - a, axis) / Dot(axis, axis), 0.0, 1.0);
      return a + s * axis;
    };
    auto at = [&](double t) { return Of(origin) + t * Of(direction); };
    auto f = [&](double t) { return Norm(at(t) - closestOnAxis(at(t))) - capsule.radius; };
    // Clear of the rim circles, where the side and a cap both report.
    auto nearRim = [&](double t) {
      // Divided by the length once, this is a distance along the axis, not a fraction, so the rims
      // lie at 0 and length and the margin is in world units.
      const double axial = Dot(at(t) - a, axis) / length;
      return NearAny(axial, {0, length}, 1e-2);
    };
    auto run = [&](PathKind kind, float* t, tl_uint32* count) {
      const Segment s{origin, direction};
      const Ray r{origin, direction};
      const Line l{origin, direction};
      return kind == kSegmentPath ? IntersectSegmentCapsule(&s, &capsule, t, count)
             : kind == kRayPath   ? IntersectRayCapsule(&r, &capsule, t, count)
                                  : IntersectLineCapsule(&l, &capsule, t, count);
    };
    CheckCrossings("capsule", f, run, &checked, &crossings, nearRim);
  }
  EXPECT_GT(checked, 2000);
  EXPECT_GT(crossings, 600);
}

}  // namespace intersect_random_test
