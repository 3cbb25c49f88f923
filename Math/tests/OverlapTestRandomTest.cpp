// Every yes-or-no overlap test against an independent reference on random
// inputs from fixed seeds.
//
// The references: CGAL's exact intersection predicates for linear components
// and triangles against triangles and axis-aligned boxes (a rectangle is two
// triangles; an oriented box is handled by taking the other figure into the
// box's frame in double precision), double-precision clamping for spheres and
// plane values for planes, and corner containment with edge crossings for box
// pairs. A sample is kept only when the answer stands a margin away from every
// boundary: the reference gives the same answer for the figures shrunk and for
// them grown by the margin, so the boundary rules and single-precision
// rounding cannot decide it.
//
// The conservative tests (the frustum classifications and the capsule's
// projections) are checked for soundness only, on sampled points: what they
// call outside or inside must be so.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Math/OverlapTest.h"
#include "Math/Primitives.h"
#include "Math/tests/MathTestSupport.h"
#include "Math/tests/OverlapOracle.h"

namespace overlap_test_random {

using O = OracleVec4;

// Used in three ways: as a relative scale for flat figures (1 - 0.001 and 1 + 0.001), as a
// fraction of d for a component's ends, and as an absolute distance for boxes, spheres and planes.
constexpr double kMargin = 1e-3;
// Candidates drawn per comparison, not samples compared: those near a boundary are dropped, and
// Tally::Finish demands that more than a quarter remain.
constexpr int kSamples = 4000;

// The fourth lane is 1 for directions too. Dot, Len and CrossO read three lanes, so it never
// enters their results.
O Od(double x, double y, double z) { return O{{x, y, z, 1.0}}; }
// Widens to double without rounding and drops w. Given a Plane it therefore yields the normal, and
// given a Sphere the centre.
O Of(const Vec4& v) { return Od(v.x, v.y, v.z); }
O Add(const O& a, const O& b) { return Od(a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2]); }
O Sub(const O& a, const O& b) { return Od(a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2]); }
O Mul(const O& a, double k) { return Od(a.v[0] * k, a.v[1] * k, a.v[2] * k); }
// Leaves out the fourth lane, so a plane value needs plane.w added separately.
double Dot(const O& a, const O& b) { return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2]; }
O CrossO(const O& a, const O& b) {
  return Od(a.v[1] * b.v[2] - a.v[2] * b.v[1], a.v[2] * b.v[0] - a.v[0] * b.v[2], a.v[0] * b.v[1] - a.v[1] * b.v[0]);
}
double Len(const O& a) { return std::sqrt(Dot(a, a)); }
// |cos| of the angle between two directions.
double AbsCos(const O& a, const O& b) { return std::fabs(Dot(a, b)) / (Len(a) * Len(b)); }

// Source of all random figures. One engine feeds every draw, so adding, removing or reordering a
// draw changes the samples that follow it in the same test.
struct Rng {
  std::mt19937 engine;
  explicit Rng(unsigned seed) : engine(seed) {}
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); }
  Vec4 Point(float lo, float hi) { return P(Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi)); }
  // Components are uniform in a cube, so the result is not a unit vector and can be very short.
  // Code that divides by its length, or by that of a plane built from it, has to filter such
  // cases.
  Vec4 Direction(float size) { return V(Uniform(-size, size), Uniform(-size, size), Uniform(-size, size), 0); }
  // A unit frame from a random quaternion, rows rounded to floats.
  void Frame(Mtx44& frame) {
    // Writes rows 0 to 2 only. Row 3, the translation, is left to the caller: OrientedBox fills
    // it, and RandomFrustum keeps its translation apart.
    Vec4 rows[3];
    RandomRotationRows(engine, rows);
    for (int i = 0; i < 3; ++i) frame.Row(i) = rows[i];
  }
  // The extent range is for half extents: 0.05 to 0.8 gives boxes 0.1 to 1.6 wide.
  Obb OrientedBox(float extentLo, float extentHi, float centreLo, float centreHi) {
    Obb b;
    b.halfExtents = V(Uniform(extentLo, extentHi), Uniform(extentLo, extentHi), Uniform(extentLo, extentHi), 1);
    Frame(b.frame);
    b.frame.Row(3) = Point(centreLo, centreHi);
    return b;
  }
  // lo and hi bound the minimum corner only. The maximum is that corner plus a size, so sizes must
  // be positive to keep the corners in order.
  Aabb Box(float lo, float hi, float sizeLo, float sizeHi) {
    const Vec4 a = Point(lo, hi);
    return {a, P(a.x + Uniform(sizeLo, sizeHi), a.y + Uniform(sizeLo, sizeHi), a.z + Uniform(sizeLo, sizeHi))};
  }
  // A rectangle with perpendicular edges (up to rounding).
  Rectangle Rect(float originLo, float originHi) {
    // The second random direction only picks the plane. With e0 = (1, 0, 0) and (0, 1, 0) drawn, n
    // is (0, 0, 1) and n x e0 is (0, 1, 0), perpendicular to e0. Dividing by the length of that
    // product lets the uniform draw set the edge length, 0.2 to 1.5.
    const Vec4 e0 = Direction(1.5f);
    const O n = CrossO(Of(e0), Of(Direction(1.0f)));
    const O e1 = Mul(CrossO(n, Of(e0)), Uniform(0.2f, 1.5f) / Len(CrossO(n, Of(e0))));
    return {e0, V(float(e1.v[0]), float(e1.v[1]), float(e1.v[2]), 0), Point(originLo, originHi)};
  }
};

// Counts agreements and reports the first few disagreements.
struct Tally {
  // Must stay the first member, because the tests build a Tally from the name alone by aggregate
  // initialisation. The pointer is not copied into a string, so the text must outlive the Tally.
  const char* name;
  // Samples compared, those whose expected answer was true, and disagreements.
  int kept = 0;
  int met = 0;
  int wrong = 0;

  // describe is a callable rather than a string, so the text is built only for a disagreement that
  // gets printed.
  template <typename Describe>
  void Check(bool expected, bool actual, Describe describe) {
    ++kept;
    met += expected ? 1 : 0;
    if (expected != actual) {
      ++wrong;
      // Five messages per tally keep a broken test's log readable; wrong goes on counting and
      // Finish reports the total.
      if (wrong <= 5) ADD_FAILURE() << name << ": expected " << expected << " for " << describe();
    }
  }

  // Enough kept samples of both answers for the comparison to mean
  // something.
  void Finish(int samples) const {
    // For 4000 samples kept must exceed 1000. If 2400 are kept, more than 200 and fewer than 2200
    // of them must be expected hits, so a test that always gives one answer cannot pass.
    EXPECT_EQ(0, wrong) << name;
    EXPECT_GT(kept, samples / 4) << name;
    EXPECT_GT(met, kept / 12) << name;
    EXPECT_LT(met, kept - kept / 12) << name;
  }
};

std::string Show(const Vec4& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// ---------------------------------------------------------------------------
// Linear components against rectangles and triangles.

enum class Reach {
  // The order matters: the figure test casts 0, 1 and 2 to this type and uses the same numbers as
  // column indices into its name table.
  Segment,
  Ray,
  Line,
};

// A flat figure's oracle triangles, scaled about its centre by k.
int FigureTriangles(const Vec4& c, const Vec4& e0, const Vec4& e1, bool rectangle, double k, O out[2][3]) {
  // v0 to v3 run round the parallelogram. A triangle uses v0, v1 and v3; v2, opposite v0, serves
  // rectangles only.
  const O v0 = Of(c);
  const O v1 = Add(v0, Of(e0));
  const O v3 = Add(v0, Of(e1));
  const O v2 = Add(v1, Of(e1));
  // Midpoint of a diagonal for a rectangle, centroid for a triangle. Both lie inside the figure,
  // so k < 1 gives a copy inside it and k > 1 one that contains it. A unit square at the origin
  // with k = 0.999 has its first corner moved to 0.0005 on both axes.
  const O centre = rectangle ? Mul(Add(v0, v2), 0.5) : Mul(Add(Add(v0, v1), v3), 1.0 / 3);
  auto scale = [&](const O& v) { return Add(centre, Mul(Sub(v, centre), k)); };
  out[0][0] = scale(v0);
  out[0][1] = scale(v1);
  // A triangle fills out[0] only and leaves out[1] untouched, so callers have to pass the returned
  // count on to ComponentMeets.
  if (!rectangle) {
    out[0][2] = scale(v3);
    return 1;
  }
  // The two triangles share the diagonal v0-v2. The oracle's triangles are closed, so a hit on the
  // diagonal is not lost.
  out[0][2] = scale(v2);
  out[1][0] = scale(v0);
  out[1][1] = scale(v2);
  out[1][2] = scale(v3);
  return 2;
}

// The component from o along d, its ends moved by `grow` times d (outward
// for a positive value), against the figure's triangles.
bool ComponentMeets(Reach reach, const Vec4& o, const Vec4& d, double grow, const O tris[2][3], int count) {
  // With grow = -0.001 the ends are o + 0.001 d and o + 0.999 d. A ray gets only its start moved,
  // since q merely gives the direction, and a line does not change at all: its margin comes from
  // the scaled figure alone.
  const O p = Sub(Of(o), Mul(Of(d), grow));
  const O q = Add(Of(o), Mul(Of(d), 1 + grow));
  for (int i = 0; i < count; ++i) {
    const O* t = tris[i];
    const bool meets = reach == Reach::Segment ? OracleSegmentMeetsTriangle(p, q, t[0], t[1], t[2])
                       : reach == Reach::Ray   ? OracleRayMeetsTriangle(p, q, t[0], t[1], t[2])
                                               : OracleLineMeetsTriangle(p, q, t[0], t[1], t[2]);
    if (meets) return true;
  }
  return false;
}

// A non-null r selects the rectangle and t is ignored; otherwise t must be valid. The three
// component types are built from the same o and d, so their parameters agree.
bool OursAgainstFigure(Reach reach, const Vec4& o, const Vec4& d, const Rectangle* r, const Triangle* t) {
  if (r) {
    const Segment s = {o, d};
    const Ray ray = {o, d};
    const Line l = {o, d};
    return reach == Reach::Segment ? TestSegmentRectangle(&s, r)
           : reach == Reach::Ray   ? TestRayRectangle(&ray, r)
                                   : TestLineRectangle(&l, r);
  }
  const Segment s = {o, d};
  const Ray ray = {o, d};
  const Line l = {o, d};
  return reach == Reach::Segment ? TestSegmentTriangle(&s, t)
         : reach == Reach::Ray   ? TestRayTriangle(&ray, t)
                                 : TestLineTriangle(&l, t);
}

// Runs two figures against three component types, each pair with its own tally and seed. The
// oracle's sets are closed while the tested functions are half-open, so a sample counts only if
// the shrunk and the grown setup agree.
TEST(OverlapRandom, LinearComponentsAgainstRectanglesAndTriangles) {
  // Rows follow figure (0 is the rectangle), columns follow Reach.
  const char* names[2][3] = {{"TestSegmentRectangle", "TestRayRectangle", "TestLineRectangle"},
                             {"TestSegmentTriangle", "TestRayTriangle", "TestLineTriangle"}};
  for (int figure = 0; figure < 2; ++figure) {
    for (int kind = 0; kind < 3; ++kind) {
      const Reach reach = static_cast<Reach>(kind);
      const bool rectangle = figure == 0;
      Tally tally{names[figure][kind]};
      // Distinct for each pair, for example 1011 for a ray against a triangle.
      Rng rng(1000 + figure * 10 + kind);
      for (int i = 0; i < kSamples; ++i) {
        // Both figures are drawn although one is used.
        const Rectangle r = rng.Rect(-1, 1);
        const Triangle t = {rng.Point(-1, 1), rng.Direction(1.5f), rng.Direction(1.5f)};
        const Vec4& c = rectangle ? r.origin : t.origin;
        const Vec4& e0 = rectangle ? r.edge0 : t.edge0;
        const Vec4& e1 = rectangle ? r.edge1 : t.edge1;
        // Aim near the figure, from a random place along the component.
        float s = rng.Uniform(-0.2f, 1.2f);
        float u = rng.Uniform(-0.2f, 1.2f);
        // Reflects a point beyond the long edge back through the middle of the parallelogram: s =
        // 0.9, u = 0.8 becomes 0.1, 0.2. The limit is 1.2 rather than 1, so some near misses past
        // that edge survive.
        if (!rectangle && s + u > 1.2f) {
          s = 1 - s;  // fold toward the triangle
          u = 1 - u;
        }
        const O target = Add(Add(Of(c), Mul(Of(e0), s)), Mul(Of(e1), u));
        const Vec4 d = rng.Direction(2.0f);
        // The target lies at o + along * d. Between 0 and 1 the segment reaches it, above 1 only
        // the ray and the line do, and below 0 only the line, so each kind gets both answers.
        const float along = rng.Uniform(-0.6f, 1.6f);
        const O o = Sub(target, Mul(Of(d), along));
        // Rounded to float before the oracle is asked, so both sides judge the same origin and the
        // rounding cannot cause a disagreement.
        const Vec4 origin = P(float(o.v[0]), float(o.v[1]), float(o.v[2]));
        // This is the cosine to the normal, so components within about 3 degrees of the plane are
        // dropped. There a small rounding error shifts the crossing point a long way, more than
        // the margin allows for.
        if (AbsCos(Of(d), CrossO(Of(e0), Of(e1))) < 0.05) continue;  // nearly parallel to the figure
        O inner[2][3];
        O outer[2][3];
        const int n = FigureTriangles(c, e0, e1, rectangle, 1 - kMargin, inner);
        FigureTriangles(c, e0, e1, rectangle, 1 + kMargin, outer);
        // The shrunk figure meets a shortened component, the grown one a lengthened component, so
        // the real setup lies between the two.
        const bool in = ComponentMeets(reach, origin, d, -kMargin, inner, n);
        const bool out = ComponentMeets(reach, origin, d, kMargin, outer, n);
        // Example: a crossing at 0.9999 along a unit edge lies outside the shrunk edge, which ends
        // at 0.9995, and inside the grown one, which ends at 1.0005. The answers differ and the
        // sample is dropped.
        if (in != out) continue;
        tally.Check(in, OursAgainstFigure(reach, origin, d, rectangle ? &r : nullptr, &t),
                    [&] { return Show(origin) + " along " + Show(d) + " sample " + std::to_string(i); });
      }
      tally.Finish(kSamples);
    }
  }
}

// ---------------------------------------------------------------------------
// Linear components against boxes.

// The box frame's coordinates of a point, in double.
O Local(const O& p, const Obb& b) {
  // Dot products with the rows undo the rotation because the rows are perpendicular unit vectors.
  // With centre (1, 0, 0) and row 0 = (0, 1, 0), the point (1, 2, 0) gets first coordinate 2.
  const O rel = Sub(p, Of(b.frame.Row(3)));
  return Od(Dot(rel, Of(b.frame.Row(0))), Dot(rel, Of(b.frame.Row(1))), Dot(rel, Of(b.frame.Row(2))));
}

OracleBox Grown(const OracleBox& b, double by) {
  return {Od(b.lo.v[0] - by, b.lo.v[1] - by, b.lo.v[2] - by), Od(b.hi.v[0] + by, b.hi.v[1] + by, b.hi.v[2] + by)};
}

OracleBox OfAabb(const Aabb& b) { return {Of(b.minimum), Of(b.maximum)}; }

// Centred on the origin of the box's own frame, so it may be compared only with points passed
// through Local for the same box.
OracleBox LocalBox(const Obb& b) {
  const Vec4& h = b.halfExtents;
  return {Od(-h.x, -h.y, -h.z), Od(h.x, h.y, h.z)};
}

bool ComponentMeetsBox(Reach reach, const O& p, const O& q, const OracleBox& box) {
  return reach == Reach::Segment ? OracleSegmentMeetsBox(p, q, box)
         : reach == Reach::Ray   ? OracleRayMeetsBox(p, q, box)
                                 : OracleLineMeetsBox(p, q, box);
}

// An oriented box is tested by carrying both ends of the component into its frame, where it is
// axis-aligned and the same oracle applies. Rotation and translation keep distances, so the margin
// means the same there.
TEST(OverlapRandom, LinearComponentsAgainstBoxes) {
  struct Member {
    const char* name;
    Reach reach;
    bool oriented;
  };
  const Member members[] = {
      {"TestSegmentAabb", Reach::Segment, false}, {"TestSegmentObb", Reach::Segment, true},
      {"TestLineAabb", Reach::Line, false},       {"TestLineObb", Reach::Line, true},
      {"TestRayObb", Reach::Ray, true},
  };
  // Incremented per member, so a new entry placed before others in the table changes their seeds
  // and samples.
  unsigned seed = 2000;
  for (const Member& m : members) {
    Tally tally{m.name};
    Rng rng(++seed);
    for (int i = 0; i < kSamples; ++i) {
      // Both box kinds are drawn for every member, whichever is used.
      const Aabb aabb = rng.Box(-1, 1, 0.1f, 1.5f);
      const Obb obb = rng.OrientedBox(0.05f, 0.8f, -1, 1);
      // Targets reach past the box on purpose: up to 1 per axis from an oriented box's centre, or
      // 0.3 beyond an axis-aligned box's faces. Otherwise nearly all lines would hit.
      const O target = m.oriented ? Add(Of(obb.frame.Row(3)), Of(rng.Direction(1.0f)))
                                  : Od(rng.Uniform(aabb.minimum.x - 0.3f, aabb.maximum.x + 0.3f),
                                       rng.Uniform(aabb.minimum.y - 0.3f, aabb.maximum.y + 0.3f),
                                       rng.Uniform(aabb.minimum.z - 0.3f, aabb.maximum.z + 0.3f));
      const Vec4 d = rng.Direction(2.0f);
      const O o = Sub(target, Mul(Of(d), rng.Uniform(-0.6f, 1.6f)));
      const Vec4 origin = P(float(o.v[0]), float(o.v[1]), float(o.v[2]));
      // Ends in the box frame, moved outward (or inward) along d.
      auto ends = [&](double grow, O& p, O& q) {
        // The shift is made in world space and the ends are converted afterwards; d itself must
        // not go through Local, which would subtract the box centre from it.
        p = Sub(Of(origin), Mul(Of(d), grow));
        q = Add(Of(origin), Mul(Of(d), 1 + grow));
        if (m.oriented) {
          p = Local(p, obb);
          q = Local(q, obb);
        }
      };
      const OracleBox box = m.oriented ? LocalBox(obb) : OfAabb(aabb);
      O p, q;
      // ends overwrites p and q, so each oracle call has to follow its own ends call with the same
      // sign of margin.
      ends(-kMargin, p, q);
      const bool in = ComponentMeetsBox(m.reach, p, q, Grown(box, -kMargin));
      ends(kMargin, p, q);
      const bool out = ComponentMeetsBox(m.reach, p, q, Grown(box, kMargin));
      if (in != out) continue;
      const Segment s = {origin, d};
      const Line l = {origin, d};
      const Ray r = {origin, d};
      // The last branch calls TestRayObb without looking at m.oriented, so a ray entry in the
      // table must be an oriented one.
      bool ours = false;
      if (m.reach == Reach::Segment)
        ours = m.oriented ? TestSegmentObb(&s, &obb) : TestSegmentAabb(&s, &aabb);
      else if (m.reach == Reach::Line)
        ours = m.oriented ? TestLineObb(&l, &obb) : TestLineAabb(&l, &aabb);
      else
        ours = TestRayObb(&r, &obb);
      tally.Check(in, ours, [&] { return Show(origin) + " along " + Show(d) + " sample " + std::to_string(i); });
    }
    tally.Finish(kSamples);
  }
}

// ---------------------------------------------------------------------------
// Rectangles against rectangles, planes, boxes and triangles.

O RectCorner(const Rectangle& r, int k) {
  // k from 0 to 3 walks round the outline: origin, plus edge0, plus both edges, plus edge1.
  // Corners 0 and 2 are therefore opposite, which RectTriangles uses to find the centre.
  O c = Of(r.origin);
  if (k == 1 || k == 2) c = Add(c, Of(r.edge0));
  if (k == 2 || k == 3) c = Add(c, Of(r.edge1));
  return c;
}

// The rectangle's two triangles scaled about its centre by k, each vertex
// passed through `place` (the identity, or into a box frame).
template <typename Place>
void RectTriangles(const Rectangle& r, double k, Place place, O out[2][3]) {
  const O centre = Mul(Add(RectCorner(r, 0), RectCorner(r, 2)), 0.5);
  O v[4];
  // Scaling happens in world space and place runs last, so the output is in whatever frame place
  // maps to.
  for (int i = 0; i < 4; ++i) v[i] = place(Add(centre, Mul(Sub(RectCorner(r, i), centre), k)));
  const int tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (int t = 0; t < 2; ++t)
    for (int j = 0; j < 3; ++j) out[t][j] = v[tri[t][j]];
}

void TriangleScaled(const Triangle& t, double k, O out[3]) {
  // Edges are offsets from the origin, so they are turned into vertices first. With k = 1 this
  // serves as a plain conversion for the sphere test.
  O v[3] = {Of(t.origin), Add(Of(t.origin), Of(t.edge0)), Add(Of(t.origin), Of(t.edge1))};
  const O centre = Mul(Add(Add(v[0], v[1]), v[2]), 1.0 / 3);
  for (int i = 0; i < 3; ++i) out[i] = Add(centre, Mul(Sub(v[i], centre), k));
}

// Passed as place when the triangles are to stay in world space.
O Same(const O& v) { return v; }

// Not normalised; AbsCos divides by the lengths.
O RectNormal(const Rectangle& r) { return CrossO(Of(r.edge0), Of(r.edge1)); }

TEST(OverlapRandom, RectanglesAgainstRectanglesAndTriangles) {
  Tally rects{"TestRectangleRectangle"};
  Tally tris{"TestRectangleTriangle"};
  Rng rng(3001);
  for (int i = 0; i < kSamples; ++i) {
    const Rectangle a = rng.Rect(-0.5f, 0.5f);
    const Rectangle b = rng.Rect(-1, 1);
    const Triangle t = {rng.Point(-1, 1), rng.Direction(2.0f), rng.Direction(2.0f)};
    // The second letter tells the copies apart: i for the shrunk figure, o for the grown one.
    O ai[2][3], ao[2][3], bi[2][3], bo[2][3], ti[3], to[3];
    RectTriangles(a, 1 - kMargin, Same, ai);
    RectTriangles(a, 1 + kMargin, Same, ao);
    RectTriangles(b, 1 - kMargin, Same, bi);
    RectTriangles(b, 1 + kMargin, Same, bo);
    TriangleScaled(t, 1 - kMargin, ti);
    TriangleScaled(t, 1 + kMargin, to);
    // Pairs within about 18 degrees of parallel are skipped. Scaling moves a figure within its own
    // plane and never off it, so for nearly parallel planes the margin would not cover rounding in
    // the distance between them.
    if (AbsCos(RectNormal(a), RectNormal(b)) < 0.95) {
      // Two triangles per rectangle make four pairs, and the rectangles meet when at least one
      // pair does.
      bool in = false, out = false;
      for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) {
          in = in || OracleTrianglesMeet(ai[x], bi[y]);
          out = out || OracleTrianglesMeet(ao[x], bo[y]);
        }
      if (in == out) rects.Check(in, TestRectangleRectangle(&a, &b), [&] { return "sample " + std::to_string(i); });
    }
    // The triangle has its own angle filter, so a sample can count for one tally and not for the
    // other.
    const O tn = CrossO(Of(t.edge0), Of(t.edge1));
    if (AbsCos(RectNormal(a), tn) < 0.95) {
      const bool in = OracleTrianglesMeet(ai[0], ti) || OracleTrianglesMeet(ai[1], ti);
      const bool out = OracleTrianglesMeet(ao[0], to) || OracleTrianglesMeet(ao[1], to);
      if (in == out) tris.Check(in, TestRectangleTriangle(&a, &t), [&] { return "sample " + std::to_string(i); });
    }
  }
  rects.Finish(kSamples);
  tris.Finish(kSamples);
}

TEST(OverlapRandom, RectanglesAgainstPlanesAndBoxes) {
  Tally planes{"TestRectanglePlane"};
  Tally aabbs{"TestRectangleAabb"};
  Tally obbs{"TestRectangleObb"};
  Rng rng(3002);
  for (int i = 0; i < kSamples; ++i) {
    const Rectangle r = rng.Rect(-1, 1);
    // A plane through a point near the rectangle, scaled by either sign.
    {
      // k scales all four lanes, which leaves the plane in place but changes the normal's length
      // and, when negative, its side. With n = (0, 0, 1), a point at z = 0.5 and k = -2 the plane
      // is (0, 0, -2, 1), still zero at z = 0.5.
      const Vec4 n = rng.Direction(1.0f);
      const Vec4 through = rng.Point(-1.5f, 1.5f);
      const float k = rng.Uniform(-3, 3);
      Plane plane;
      plane.x = n.x * k;
      plane.y = n.y * k;
      plane.z = n.z * k;
      plane.w = -float(Dot(Of(n), Of(through))) * k;
      // Built by hand because Of would put 1 in the fourth lane and lose the offset. It takes the
      // rounded floats, so the oracle sees the plane under test.
      const O pv = O{{plane.x, plane.y, plane.z, plane.w}};
      bool clear = true;
      // A plane value divided by the normal's length is a distance; multiplying the margin by that
      // length instead avoids the division. All four corners must be clear of the plane.
      for (int c = 0; c < 4; ++c) clear = clear && std::fabs(Dot(pv, RectCorner(r, c)) + plane.w) > kMargin * Len(pv);
      // A very short normal, as when k is near 0, leaves too little precision for a fair
      // comparison.
      if (clear && Len(pv) > 0.05) {
        O tri[2][3];
        // No scaling is needed here, as the corner distances have already removed the borderline
        // samples.
        RectTriangles(r, 1.0, Same, tri);
        const bool expected = OraclePlaneMeetsTriangle(pv, tri[0]) || OraclePlaneMeetsTriangle(pv, tri[1]);
        planes.Check(expected, TestRectanglePlane(&r, &plane), [&] { return "sample " + std::to_string(i); });
      }
    }
    {
      const Aabb box = rng.Box(-1, 0.5f, 0.1f, 1.5f);
      O in[2][3], out[2][3];
      RectTriangles(r, 1 - kMargin, Same, in);
      RectTriangles(r, 1 + kMargin, Same, out);
      // The box shrinks with the shrunk rectangle and grows with the grown one, so both margins
      // push the answer the same way.
      const OracleBox inner = Grown(OfAabb(box), -kMargin);
      const OracleBox outer = Grown(OfAabb(box), kMargin);
      const bool a = OracleTriangleMeetsBox(in[0], inner) || OracleTriangleMeetsBox(in[1], inner);
      const bool b = OracleTriangleMeetsBox(out[0], outer) || OracleTriangleMeetsBox(out[1], outer);
      if (a == b) aabbs.Check(a, TestRectangleAabb(&r, &box), [&] { return "sample " + std::to_string(i); });
    }
    {
      const Obb box = rng.OrientedBox(0.1f, 0.8f, -1, 1);
      // Handed to RectTriangles as place, so the scaled corners land in the frame in which
      // LocalBox describes this box.
      auto local = [&](const O& v) { return Local(v, box); };
      O in[2][3], out[2][3];
      RectTriangles(r, 1 - kMargin, local, in);
      RectTriangles(r, 1 + kMargin, local, out);
      const OracleBox inner = Grown(LocalBox(box), -kMargin);
      const OracleBox outer = Grown(LocalBox(box), kMargin);
      const bool a = OracleTriangleMeetsBox(in[0], inner) || OracleTriangleMeetsBox(in[1], inner);
      const bool b = OracleTriangleMeetsBox(out[0], outer) || OracleTriangleMeetsBox(out[1], outer);
      if (a == b) obbs.Check(a, TestRectangleObb(&r, &box), [&] { return "sample " + std::to_string(i); });
    }
  }
  planes.Finish(kSamples);
  aabbs.Finish(kSamples);
  obbs.Finish(kSamples);
}

// ---------------------------------------------------------------------------
// Spheres and planes against boxes and triangles.

// Squared distance from a point to the closed box [lo, hi], by clamping.
double SqDistClamped(const O& p, const OracleBox& b) {
  // Clamping each coordinate gives the nearest point of the box; a coordinate within its range
  // adds nothing. From (2, 3, 0.5) to the unit box the sum is 1 + 4 + 0 = 5, and a point inside
  // gives 0.
  double sum = 0;
  for (int i = 0; i < 3; ++i) {
    const double c = std::fmin(std::fmax(p.v[i], b.lo.v[i]), b.hi.v[i]);
    sum += (p.v[i] - c) * (p.v[i] - c);
  }
  return sum;
}

// One random sphere is tried against three figures and one random plane against both boxes, each
// with its own tally and boundary filter.
TEST(OverlapRandom, SpheresAndPlanesAgainstBoxesAndTriangles) {
  Tally aabbs{"TestSphereAabb"};
  Tally obbs{"TestSphereObb"};
  Tally tris{"TestSphereTriangle"};
  Tally planes{"TestPlaneObb"};
  Tally planeBoxes{"TestPlaneAabb"};
  Rng rng(4001);
  for (int i = 0; i < kSamples; ++i) {
    const Vec4 centre = rng.Point(-2, 2);
    const float radius = rng.Uniform(0.0f, 1.5f);
    const Sphere s = MakeSphere(centre.x, centre.y, centre.z, radius);
    // The filter works on the distance, not its square, so the margin has the same width for all
    // radii. It also removes tangent cases, so the strict comparison does not depend on how
    // contact is treated.
    auto check = [&](Tally& tally, double sq, bool ours) {
      if (std::fabs(std::sqrt(sq) - radius) > kMargin)
        tally.Check(std::sqrt(sq) < radius, ours, [&] { return Show(centre) + " r " + std::to_string(radius); });
    };
    const Aabb aabb = rng.Box(-1, 0.5f, 0.1f, 1.5f);
    check(aabbs, SqDistClamped(Of(centre), OfAabb(aabb)), TestSphereAabb(&s, &aabb));
    const Obb obb = rng.OrientedBox(0.1f, 1.0f, -1, 1);
    // The centre is moved into the box's frame so that the same clamping applies.
    check(obbs, SqDistClamped(Local(Of(centre), obb), LocalBox(obb)), TestSphereObb(&s, &obb));
    const Triangle t = {rng.Point(-1, 1), rng.Direction(1.5f), rng.Direction(1.5f)};
    O tv[3];
    TriangleScaled(t, 1.0, tv);
    check(tris, OracleSqDistPointTriangle(Of(centre), tv), TestSphereTriangle(&s, &t));

    // A plane through a point near the box, by the corners' plane values.
    const Vec4 n = rng.Direction(1.0f);
    const float k = rng.Uniform(-3, 3);
    Plane plane;
    plane.x = n.x * k;
    plane.y = n.y * k;
    plane.z = n.z * k;
    // The plane passes through a point up to 1.5 per axis from the oriented box's centre, which
    // yields both hits and misses.
    plane.w = -float(Dot(Of(n), Add(Of(obb.frame.Row(3)), Of(rng.Direction(1.5f))))) * k;
    const O pv = O{{plane.x, plane.y, plane.z, plane.w}};
    // Range of the signed distances of the corners. A box is convex, so the plane cuts it exactly
    // when this range has 0 inside.
    double lo = INFINITY, hi = -INFINITY;
    for (int c = 0; c < 8; ++c) {
      const Vec4& h = obb.halfExtents;
      O corner = Of(obb.frame.Row(3));
      // The bits of c choose the signs along the axes: c = 5 is +x, -y, +z.
      corner = Add(corner, Mul(Of(obb.frame.Row(0)), (c & 1) ? h.x : -h.x));
      corner = Add(corner, Mul(Of(obb.frame.Row(1)), (c & 2) ? h.y : -h.y));
      corner = Add(corner, Mul(Of(obb.frame.Row(2)), (c & 4) ? h.z : -h.z));
      const double v = (Dot(pv, corner) + plane.w) / Len(pv);
      lo = std::fmin(lo, v);
      hi = std::fmax(hi, v);
    }
    // Only the two extremes need to clear the plane. A corner between them may lie close to it
    // without changing the answer.
    if (Len(pv) > 0.05 && std::fabs(lo) > kMargin && std::fabs(hi) > kMargin)
      planes.Check(lo < 0 && hi > 0, TestPlaneObb(&plane, &obb), [&] { return "sample " + std::to_string(i); });

    // The same plane against the axis-aligned box.
    lo = INFINITY;
    // Both limits must restart, or the oriented box's range would leak into this one.
    hi = -INFINITY;
    for (int c = 0; c < 8; ++c) {
      const O corner = Od((c & 1) ? aabb.maximum.x : aabb.minimum.x, (c & 2) ? aabb.maximum.y : aabb.minimum.y,
                          (c & 4) ? aabb.maximum.z : aabb.minimum.z);
      const double v = (Dot(pv, corner) + plane.w) / Len(pv);
      lo = std::fmin(lo, v);
      hi = std::fmax(hi, v);
    }
    if (Len(pv) > 0.05 && std::fabs(lo) > kMargin && std::fabs(hi) > kMargin)
      planeBoxes.Check(lo < 0 && hi > 0, TestPlaneAabb(&plane, &aabb), [&] { return "sample " + std::to_string(i); });
  }
  planeBoxes.Finish(kSamples);
  aabbs.Finish(kSamples);
  obbs.Finish(kSamples);
  tris.Finish(kSamples);
  planes.Finish(kSamples);
}

// ---------------------------------------------------------------------------
// Boxes against boxes: the boxes meet when an edge of one meets the other
// (which covers a corner of one inside the other and an edge crossing a
// face), or one holds a corner of the other.

O ObbCornerO(const Obb& b, int c, double grow) {
  // Corners whose numbers differ in one bit share an edge, which OracleBoxesMeet relies on. grow
  // is added to the half extents, so it matches Grown(LocalBox(b), grow).
  const Vec4& h = b.halfExtents;
  O corner = Of(b.frame.Row(3));
  corner = Add(corner, Mul(Of(b.frame.Row(0)), (c & 1) ? h.x + grow : -(h.x + grow)));
  corner = Add(corner, Mul(Of(b.frame.Row(1)), (c & 2) ? h.y + grow : -(h.y + grow)));
  corner = Add(corner, Mul(Of(b.frame.Row(2)), (c & 4) ? h.z + grow : -(h.z + grow)));
  return corner;
}

// Bounds are included, and p must already be in the box's frame.
bool Inside(const O& p, const OracleBox& b) {
  for (int i = 0; i < 3; ++i)
    if (p.v[i] < b.lo.v[i] || p.v[i] > b.hi.v[i]) return false;
  return true;
}

// Does box `a` (grown by `grow` on every side) meet box `b` (likewise)?
bool OracleBoxesMeet(const Obb& a, const Obb& b, double grow) {
  // Each grown box is expressed in its own frame, and the other box's corners are brought into it
  // by Local.
  const OracleBox la = Grown(LocalBox(a), grow);
  const OracleBox lb = Grown(LocalBox(b), grow);
  for (int c = 0; c < 8; ++c) {
    // A contained corner settles the answer before the costlier edge tests run.
    if (Inside(Local(ObbCornerO(b, c, grow), a), la) || Inside(Local(ObbCornerO(a, c, grow), b), lb)) return true;
  }
  for (int c = 0; c < 8; ++c) {
    for (int bit = 1; bit < 8; bit <<= 1) {
      // Skipping set bits visits each of the 12 edges once, from its lower corner: c = 0 gives
      // edges to 1, 2 and 4, and c = 7 gives none.
      if (c & bit) continue;
      // Edges have to be tried both ways, since an edge of one box can pass through a face of the
      // other while no edge of the other meets the first.
      if (OracleSegmentMeetsBox(Local(ObbCornerO(b, c, grow), a), Local(ObbCornerO(b, c | bit, grow), a), la) ||
          OracleSegmentMeetsBox(Local(ObbCornerO(a, c, grow), b), Local(ObbCornerO(a, c | bit, grow), b), lb))
        return true;
    }
  }
  return false;
}

// Halves and centre are rounded to float, so the result can differ slightly from the original box.
// Only the oracle uses it; TestAabbObb gets the original.
Obb AsObb(const Aabb& box) {
  Obb b;
  b.halfExtents = V((box.maximum.x - box.minimum.x) / 2, (box.maximum.y - box.minimum.y) / 2,
                    (box.maximum.z - box.minimum.z) / 2, 1);
  b.frame.Row(0) = V(1, 0, 0, 0);
  b.frame.Row(1) = V(0, 1, 0, 0);
  b.frame.Row(2) = V(0, 0, 1, 0);
  b.frame.Row(3) =
      P((box.minimum.x + box.maximum.x) / 2, (box.minimum.y + box.maximum.y) / 2, (box.minimum.z + box.maximum.z) / 2);
  return b;
}

// The box b takes part in both comparisons of a sample.
TEST(OverlapRandom, BoxesAgainstBoxes) {
  Tally aabbs{"TestAabbObb"};
  Tally obbs{"TestObbObb"};
  Rng rng(5001);
  for (int i = 0; i < kSamples; ++i) {
    const Aabb a = rng.Box(-1, 0.5f, 0.1f, 1.5f);
    const Obb b = rng.OrientedBox(0.05f, 1.0f, -1.2f, 1.7f);
    const Obb asObb = AsObb(a);
    const bool in = OracleBoxesMeet(asObb, b, -kMargin);
    // Shrunk and grown boxes must agree; otherwise the pair is too close to touching and is left
    // out.
    if (in == OracleBoxesMeet(asObb, b, kMargin))
      aabbs.Check(in, TestAabbObb(&a, &b), [&] { return "sample " + std::to_string(i); });
    const Obb c = rng.OrientedBox(0.05f, 1.0f, -1.2f, 1.7f);
    const bool in2 = OracleBoxesMeet(c, b, -kMargin);
    if (in2 == OracleBoxesMeet(c, b, kMargin))
      obbs.Check(in2, TestObbObb(&c, &b), [&] { return "sample " + std::to_string(i); });
  }
  aabbs.Finish(kSamples);
  obbs.Finish(kSamples);
}

// ---------------------------------------------------------------------------
// Conservative tests: soundness on sampled points.

// A view frustum in general position: apex, field of view, near and far
// planes, turned and moved, each plane scaled by its own positive factor.
Frustum RandomFrustum(Rng& rng) {
  // tx and ty are the side slopes, n and f the near and far depths. f exceeds n by at least 0.5,
  // so the volume is never empty.
  const double tx = rng.Uniform(0.3f, 1.5f);
  const double ty = rng.Uniform(0.3f, 1.5f);
  const double n = rng.Uniform(0.1f, 1.0f);
  const double f = n + rng.Uniform(0.5f, 4.0f);
  // Normals point outward, so a value below 0 is inside: |x| < tx z, |y| < ty z and n < z < f.
  // With tx = 1, n = 1 and f = 3, the point (0, 0, 2) gives -2 for the first plane and -1 for both
  // near and far.
  const double local[6][4] = {{-1, 0, -tx, 0}, {1, 0, -tx, 0}, {0, -1, -ty, 0},
                              {0, 1, -ty, 0},  {0, 0, -1, n},  {0, 0, 1, -f}};
  Mtx44 frame;
  rng.Frame(frame);
  const Vec4 t = rng.Point(-1, 1);
  Frustum out;
  for (int k = 0; k < 6; ++k) {
    // world normal = local normal through the frame's rows; d moves with t.
    O nw = Od(0, 0, 0);
    for (int i = 0; i < 3; ++i) nw = Add(nw, Mul(Of(frame.Row(i)), local[k][i]));
    // Keeps the plane value unchanged for a point moved along with the frustum: the normal's
    // product with t is taken off the offset.
    const double d = local[k][3] - Dot(nw, Of(t));
    // Must be positive, as a negative factor would swap inside and outside. Varying it shows
    // whether a test wrongly relies on unit normals.
    const double scale = rng.Uniform(0.2f, 5.0f);
    out.planes[k].x = float(nw.v[0] * scale);
    out.planes[k].y = float(nw.v[1] * scale);
    out.planes[k].z = float(nw.v[2] * scale);
    out.planes[k].w = float(d * scale);
  }
  return out;
}

// The largest normalised plane value at p: > 0 outside, < 0 inside.
double Outside(const Frustum& f, const O& p) {
  // A point is inside only if all six values are negative, so the largest one decides. Each is
  // divided by its normal's length because the planes are scaled differently.
  double worst = -INFINITY;
  for (const Plane& pl : f.planes) {
    const O n = Of(pl);
    worst = std::fmax(worst, (Dot(n, p) + pl.w) / Len(n));
  }
  return worst;
}

// Checks a classification against points of the volume: outside (0) means
// every point lies outside, inside (2) that every point lies inside.
template <typename Points>
void CheckSound(const Frustum& f, TestResult result, Points points, const char* name, int sample) {
  // Tolerance for float rounding in the planes and in the classification.
  constexpr double kSlack = 1e-4;
  // An intersecting answer promises nothing about single points, and a conservative test may give
  // it for a volume that is in fact outside.
  if (result == kOverlapIntersecting) return;
  // points is a generator: it receives this visitor and calls it for each sample point, so each
  // kind of volume supplies its own sampling.
  points([&](const O& p) {
    const double v = Outside(f, p);
    if (result == kOverlapOutside)
      EXPECT_GT(v, -kSlack) << name << " called outside, sample " << sample;
    else
      EXPECT_LT(v, kSlack) << name << " called inside, sample " << sample;
  });
}

TEST(OverlapRandom, FrustumClassificationsAreSound) {
  Rng rng(6001);
  // Indexed by test and then directly by the TestResult value, which has to stay within 0 to 2.
  int counts[3][3] = {};
  for (int i = 0; i < 1500; ++i) {
    const Frustum f = RandomFrustum(rng);
    const Aabb box = rng.Box(-3, 3, 0.05f, 2.0f);
    const TestResult a = TestFrustumAabb(&f, &box);
    ++counts[0][a];
    CheckSound(
        f, a,
        [&](auto visit) {
          // A 4 x 4 x 4 grid that includes the corners: x = 1 lies a third of the way along.
          // Dividing by 3.0 keeps the steps fractional.
          for (int x = 0; x <= 3; ++x)
            for (int y = 0; y <= 3; ++y)
              for (int z = 0; z <= 3; ++z)
                visit(Od(box.minimum.x + (box.maximum.x - box.minimum.x) * x / 3.0,
                         box.minimum.y + (box.maximum.y - box.minimum.y) * y / 3.0,
                         box.minimum.z + (box.maximum.z - box.minimum.z) * z / 3.0));
        },
        "TestFrustumAabb", i);

    const Obb obb = rng.OrientedBox(0.05f, 1.0f, -3, 3);
    const TestResult b = TestFrustumObb(&f, &obb);
    ++counts[1][b];
    CheckSound(
        f, b,
        [&](auto visit) {
          // A frustum is convex, so if all eight corners are inside, the whole box is.
          for (int c = 0; c < 8; ++c) visit(ObbCornerO(obb, c, 0));
          visit(Of(obb.frame.Row(3)));
        },
        "TestFrustumObb", i);

    const Vec4 centre = rng.Point(-3, 3);
    const Sphere s = MakeSphere(centre.x, centre.y, centre.z, rng.Uniform(0.05f, 1.5f));
    const TestResult c = TestFrustumSphere(&f, &s);
    ++counts[2][c];
    CheckSound(
        f, c,
        [&](auto visit) {
          // These directions are drawn only when CheckSound does not return early, so the samples
          // after this one depend on what TestFrustumSphere answered.
          for (int k = 0; k < 40; ++k) {
            O dir = Of(rng.Direction(1.0f));
            // A near-zero direction cannot be scaled reliably to the radius.
            if (Len(dir) < 1e-3) continue;
            visit(Add(Of(s), Mul(dir, s.w / Len(dir))));  // on the surface
          }
          // The points of the sphere farthest along each plane's normal.
          for (const Plane& pl : f.planes) {
            const O n = Of(pl);
            // The point along the normal is the first to break a wrong inside answer; the opposite
            // one, deepest on the plane's inner side, is the likeliest to expose a wrong outside
            // answer.
            visit(Add(Of(s), Mul(n, s.w / Len(n))));
            visit(Sub(Of(s), Mul(n, s.w / Len(n))));
          }
        },
        "TestFrustumSphere", i);
  }
  // Every answer occurs.
  for (int t = 0; t < 3; ++t)
    for (int r = 0; r < 3; ++r) EXPECT_GT(counts[t][r], 10) << "test " << t << " result " << r;
}

// Checked one way: a rejection must be right, while an acceptance is merely counted, since the
// test may accept a capsule that misses the box.
TEST(OverlapRandom, CapsuleProjectionsAreSound) {
  Rng rng(6002);
  int rejected = 0;
  int accepted = 0;
  for (int i = 0; i < kSamples; ++i) {
    const Aabb box = rng.Box(-1, 0.5f, 0.1f, 1.5f);
    Capsule capsule;
    capsule.origin = rng.Point(-2, 2);
    capsule.direction = rng.Direction(2.0f);
    capsule.radius = rng.Uniform(0.0f, 0.8f);
    const bool ours = TestAabbCapsule(&box, &capsule);
    // The nearest sampled point of the segment to the box.
    double nearest = INFINITY;
    // 257 points, both ends included. Sampling can only overestimate the true distance, so it may
    // miss a contact but never invents one.
    for (int k = 0; k <= 256; ++k) {
      const O p = Add(Of(capsule.origin), Mul(Of(capsule.direction), k / 256.0));
      nearest = std::fmin(nearest, std::sqrt(SqDistClamped(p, OfAabb(box))));
    }
    if (ours)
      ++accepted;
    else {
      ++rejected;
      // The relative slack absorbs rounding: for a radius of 0.5 the nearest sample must be
      // farther than 0.49995.
      EXPECT_GT(nearest, capsule.radius * (1 - 1e-4)) << "a capsule meeting the box was rejected, sample " << i;
    }
  }
  // More than 400 of each answer are required, so a function that accepts everything fails here
  // although it would pass the check above.
  EXPECT_GT(rejected, kSamples / 10);
  EXPECT_GT(accepted, kSamples / 10);
}

}  // namespace overlap_test_random
