// Triangles against triangles (the yes-or-no test and the crossing segment,
// one decision routine for both) and triangles against boxes.

#include "Math/Intersect.h"
#include "Math/MatrixInverse.h"
#include "Math/Overlap.h"
#include "Math/OverlapFloat.h"
#include "Math/OverlapTest.h"

using namespace OverlapFloat;

namespace {

// ---- Triangle pairs -----------------------------------------------------------

struct TriangleVertices {
  Vec4 v[3];
};

TriangleVertices VerticesOf(const Triangle& t) {
  return {{t.origin, Add4(t.origin, t.edge0), Add4(t.origin, t.edge1)}};
}

// Which side of a plane each of three vertices lies on, after the zero band.
struct Sides {
  bool less[3];
  bool greater[3];
  bool zero[3];

  bool AllLess() const { return less[0] && less[1] && less[2]; }
  bool AllGreater() const { return greater[0] && greater[1] && greater[2]; }
  bool AllZero() const { return zero[0] && zero[1] && zero[2]; }
  bool Le(int i) const { return less[i] || zero[i]; }
  bool Ge(int i) const { return greater[i] || zero[i]; }
};

// Signed distances of the vertices q from the plane through p0 with unit
// normal n; a distance in the zero band (or a NaN) counts as 0.
Sides SidesOf(const Vec4& n, const Vec4& p0, const TriangleVertices& q) {
  Sides s;
  for (int i = 0; i < 3; ++i) {
    tl_float32 d = Dot3(n, Sub4(q.v[i], p0));
    s.zero[i] = IsZero(d);
    if (s.zero[i]) d = 0.0f;
    s.less[i] = d < 0.0f;
    s.greater[i] = d > 0.0f;
  }
  return s;
}

// The triangle's vertices reordered so that the first is the one alone on its
// side of the other plane, and that side (+1 or -1); 0 when no vertex is.
struct Singular {
  int order[3];
  int sign;
};

Singular SingularVertex(const Sides& s) {
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const int k = (i + 2) % 3;
    if ((s.Ge(i) && s.less[j] && s.less[k]) || (s.greater[i] && s.Le(j) && s.Le(k))) return {{i, j, k}, 1};
    if ((s.Le(i) && s.greater[j] && s.greater[k]) || (s.less[i] && s.Ge(j) && s.Ge(k))) return {{i, k, j}, -1};
  }
  return {{0, 1, 2}, 0};
}

// Coplanar triangles: false when the other triangle's vertices lie wholly on
// or beyond one of this triangle's edge lines (touching separates).
bool EdgeLinesSeparate(const Triangle& t, const TriangleVertices& p, const Vec4& n, const TriangleVertices& other) {
  const Vec4 edges[3] = {t.edge0, Sub4(p.v[2], p.v[1]), Sub4(p.v[0], p.v[2])};
  for (int e = 0; e < 3; ++e) {
    const Vec4 out = Cross3(edges[e], n);
    const tl_float32 offset = Dot3(out, p.v[e]);
    tl_float32 m = Dot3(other.v[0], out);
    for (int i = 1; i < 3; ++i) {
      const tl_float32 q = Dot3(other.v[i], out);
      if (q < m) m = q;
    }
    if (m >= offset) return true;
  }
  return false;
}

enum class PairOutcome {
  Apart,
  Crossing,  // meet in general position
  Coplanar,  // overlap in one plane
};

// What the crossing segment needs of the decision.
struct PairDecision {
  TriangleVertices a;
  TriangleVertices b;
  Vec4 na;
  Vec4 nb;
  Singular sa;
  Singular sb;
};

PairOutcome DecidePair(const Triangle& ta, const Triangle& tb, PairDecision& d) {
  d.a = VerticesOf(ta);
  d.b = VerticesOf(tb);
  d.na = Normalize(Cross3(ta.edge0, ta.edge1));
  const Sides sideB = SidesOf(d.na, d.a.v[0], d.b);
  if (sideB.AllLess() || sideB.AllGreater()) return PairOutcome::Apart;
  d.nb = Normalize(Cross3(tb.edge0, tb.edge1));
  const Sides sideA = SidesOf(d.nb, d.b.v[0], d.a);
  if (sideA.AllLess() || sideA.AllGreater()) return PairOutcome::Apart;

  if (sideB.AllZero() || sideA.AllZero()) {
    if (EdgeLinesSeparate(ta, d.a, d.na, d.b) || EdgeLinesSeparate(tb, d.b, d.nb, d.a)) return PairOutcome::Apart;
    return PairOutcome::Coplanar;
  }

  d.sa = SingularVertex(sideA);
  if (d.sa.sign == 0) return PairOutcome::Apart;
  d.sb = SingularVertex(sideB);
  if (d.sb.sign == 0) return PairOutcome::Apart;

  const Vec4& a0 = d.a.v[d.sa.order[0]];
  const Vec4& a1 = d.a.v[d.sa.order[1]];
  const Vec4& a2 = d.a.v[d.sa.order[2]];
  const Vec4& b0 = d.b.v[d.sb.order[0]];
  const Vec4& b1 = d.b.v[d.sb.order[1]];
  const Vec4& b2 = d.b.v[d.sb.order[2]];
  const Vec4 fromA = Sub4(a0, b0);
  const Vec4 fromB = Sub4(b0, a0);
  const bool differ = d.sa.sign != d.sb.sign;
  const Vec4& d0 = differ ? fromB : fromA;
  const Vec4& d1 = differ ? fromA : fromB;
  if (Dot3(d0, Cross3(Sub4(b2, b0), Sub4(a2, a0))) > 0.0f) return PairOutcome::Apart;
  if (Dot3(d1, Cross3(Sub4(b1, b0), Sub4(a1, a0))) > 0.0f) return PairOutcome::Apart;
  return PairOutcome::Crossing;
}

// Where the edge from the singular vertex s to v crosses the other plane, from
// their raw distances; all four lanes.
Vec4 CrossingPoint(const Vec4& s, tl_float32 rs, const Vec4& v, tl_float32 rv) {
  const tl_float32 t = rv * (1.0f / (rv - rs));
  return Sub4(v, Scale4(Sub4(v, s), t));
}

// The two ends of the shared stretch of the planes' common line.
void CrossingSegment(const PairDecision& d, Vec4& first, Vec4& second) {
  const Vec4 dir = Cross3(d.na, d.nb);
  int k = 0;
  if (Abs(dir.y) > Abs(dir.x)) k = 1;
  if (Abs(dir.z) > Abs(dir.y)) k = 2;

  const Vec4& aa0 = d.a.v[d.sa.order[0]];
  const Vec4& aa1 = d.a.v[d.sa.order[1]];
  const Vec4& aa2 = d.a.v[d.sa.order[2]];
  const Vec4& bb0 = d.b.v[d.sb.order[0]];
  const Vec4& bb1 = d.b.v[d.sb.order[1]];
  const Vec4& bb2 = d.b.v[d.sb.order[2]];
  const tl_float32 nbb0 = Dot3(d.nb, d.b.v[0]);
  const tl_float32 naa0 = Dot3(d.na, d.a.v[0]);
  const tl_float32 ra0 = Dot3(d.nb, aa0) - nbb0;
  const tl_float32 ra1 = Dot3(d.nb, aa1) - nbb0;
  const tl_float32 ra2 = Dot3(d.nb, aa2) - nbb0;
  const tl_float32 rb0 = Dot3(d.na, bb0) - naa0;
  const tl_float32 rb1 = Dot3(d.na, bb1) - naa0;
  const tl_float32 rb2 = Dot3(d.na, bb2) - naa0;
  const Vec4 pa1 = CrossingPoint(aa0, ra0, aa1, ra1);
  const Vec4 pa2 = CrossingPoint(aa0, ra0, aa2, ra2);
  const Vec4 pb1 = CrossingPoint(bb0, rb0, bb1, rb1);
  const Vec4 pb2 = CrossingPoint(bb0, rb0, bb2, rb2);
  const tl_float32 a1 = pa1.Lane(k);
  const tl_float32 a2 = pa2.Lane(k);
  const tl_float32 b1 = pb1.Lane(k);
  const tl_float32 b2 = pb2.Lane(k);

  const Vec4* p = nullptr;
  const Vec4* q = nullptr;
  if (b1 > a1) {
    if (b2 > a1) {
      if (a2 < b1)
        p = &pb2, q = &pa2;
      else if (!(a2 < b2))
        p = &pb1, q = &pb2;
      else
        p = &pb1, q = &pa2;
    } else if (a2 < a1) {
      if (b2 > a2)
        p = &pb2, q = &pa1;
      else
        p = &pa2, q = &pa1;
    } else if (b1 > a2)
      p = &pa1, q = &pa2;
    else
      p = &pa1, q = &pb1;
  } else if (b2 > a1) {
    if (a2 > a1) {
      if (b2 < a2)
        p = &pa1, q = &pb2;
      else
        p = &pa1, q = &pa2;
    } else if (b1 > a2)
      p = &pb1, q = &pa1;
    else
      p = &pa2, q = &pa1;
  } else if (b1 < b2) {
    if (a2 > b1 && !(a2 > a1))
      p = &pa2, q = &pb2;
    else if (!(a2 > b1))
      p = &pb1, q = &pb2;
  } else if (a2 > b2 && !(a2 > a1))
    p = &pa2, q = &pb1;
  else if (!(a2 > b2))
    p = &pb2, q = &pb1;
  if (!p) {
    // Both of B's values at or below a1 while a2 lies above it: the
    // intervals share only a1, where the triangles touch.
    p = q = &pa1;
  }
  first = *p;
  second = *q;
}

// ---- Boxes --------------------------------------------------------------------

// Per-lane bounds of three points on x, y and z, w = 1.
Aabb BoundsOf(const Vec4& p0, const Vec4& p1, const Vec4& p2) {
  Aabb b;
  for (int i = 0; i < 3; ++i) {
    tl_float32 lo = p0.Lane(i);
    tl_float32 hi = lo;
    const Vec4* rest[2] = {&p1, &p2};
    for (const Vec4* p : rest) {
      const tl_float32 v = p->Lane(i);
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    b.minimum.Lane(i) = lo;
    b.maximum.Lane(i) = hi;
  }
  b.minimum.w = 1.0f;
  b.maximum.w = 1.0f;
  return b;
}

// An edge axis separates when both projections lie strictly beyond the radius
// on one side; unordered values (a NaN) separate.
bool AxisSeparates(tl_float32 pa, tl_float32 pb, tl_float32 rad) {
  if (!(pa <= pb) && !(pa > pb)) return true;
  const tl_float32 lo = pa < pb ? pa : pb;
  const tl_float32 hi = pa < pb ? pb : pa;
  return !(lo <= rad) || !(hi >= -rad);
}

// The nine axes X, Y, Z crossed with the edges of the triangle q0 q1 q2 given
// relative to the centre of a box with half extents h.
bool EdgeAxesSeparate(const Vec4& q0, const Vec4& q1, const Vec4& q2, const Vec4& h) {
  const Vec4 f[3] = {Sub4(q1, q0), Sub4(q2, q1), Sub4(q0, q2)};
  // The vertex that differs from q0 along each edge's axes.
  const Vec4* other[3] = {&q2, &q1, &q1};
  for (int e = 0; e < 3; ++e)  // X x f
  {
    const Vec4& v = *other[e];
    const tl_float32 pa = -f[e].z * q0.y + f[e].y * q0.z;
    const tl_float32 pb = -f[e].z * v.y + f[e].y * v.z;
    if (AxisSeparates(pa, pb, h.y * Abs(f[e].z) + h.z * Abs(f[e].y))) return true;
  }
  for (int e = 0; e < 3; ++e)  // Y x f
  {
    const Vec4& v = *other[e];
    const tl_float32 pa = f[e].z * q0.x - f[e].x * q0.z;
    const tl_float32 pb = f[e].z * v.x - f[e].x * v.z;
    if (AxisSeparates(pa, pb, h.x * Abs(f[e].z) + h.z * Abs(f[e].x))) return true;
  }
  for (int e = 0; e < 3; ++e)  // Z x f
  {
    const Vec4& v = *other[e];
    const tl_float32 pa = -f[e].y * q0.x + f[e].x * q0.y;
    const tl_float32 pb = -f[e].y * v.x + f[e].x * v.y;
    if (AxisSeparates(pa, pb, h.x * Abs(f[e].y) + h.y * Abs(f[e].x))) return true;
  }
  return false;
}

// The bounds and plane stages shared by both box tests.
bool BoundsAndPlaneMeet(const Aabb& box, const Vec4& p0, const Vec4& p1, const Vec4& p2) {
  const Aabb bounds = BoundsOf(p0, p1, p2);
  if (!AabbOverlaps(&box, &bounds)) return false;
  Plane plane;
  PlaneFromPoints(&plane, &p0, &p1, &p2);
  return OverlapPlaneAabb(&plane, &box);
}

// (x, y, z, 1) times g, divided by w' unless w' is 0.
Vec4 IntoFrame(const Vec4& p, const Mtx44& g) {
  Vec4 r;
  for (int c = 0; c < 4; ++c) r.Lane(c) = ((p.x * g.m[0][c] + p.y * g.m[1][c]) + p.z * g.m[2][c]) + g.m[3][c];
  if (r.w != 0.0f) r = Scale4(r, 1.0f / r.w);
  return r;
}

}  // namespace

bool OverlapTriangleTriangle(const Triangle* a, const Triangle* b) {
  PairDecision d;
  return DecidePair(*a, *b, d) != PairOutcome::Apart;
}

bool IntersectTriangleTriangle(const Triangle* a, const Triangle* b, Vec4* first, Vec4* second, tl_uint8* coplanar) {
  PairDecision d;
  switch (DecidePair(*a, *b, d)) {
    case PairOutcome::Apart:
      return false;
    case PairOutcome::Coplanar:
      *coplanar = 1;
      return true;
    case PairOutcome::Crossing:
      break;
  }
  Vec4 p;
  Vec4 q;
  CrossingSegment(d, p, q);
  *first = p;
  *second = q;
  *coplanar = 0;
  return true;
}

bool AabbOverlaps(const Aabb* a, const Aabb* b) {
  for (int i = 0; i < 3; ++i) {
    if (!(a->maximum.Lane(i) >= b->minimum.Lane(i)) || !(b->maximum.Lane(i) >= a->minimum.Lane(i))) return false;
  }
  return true;
}

bool OverlapAabbTriangle(const Aabb* box, const Triangle* triangle) {
  const TriangleVertices p = VerticesOf(*triangle);
  if (!BoundsAndPlaneMeet(*box, p.v[0], p.v[1], p.v[2])) return false;
  Vec4 centre;
  Vec4 half;
  for (int i = 0; i < 3; ++i) {
    centre.Lane(i) = (box->minimum.Lane(i) + box->maximum.Lane(i)) * 0.5f;
    half.Lane(i) = (box->maximum.Lane(i) - box->minimum.Lane(i)) * 0.5f;
  }
  centre.w = 0.0f;
  half.w = 0.0f;
  return !EdgeAxesSeparate(Sub4(p.v[0], centre), Sub4(p.v[1], centre), Sub4(p.v[2], centre), half);
}

bool OverlapObbTriangle(const Obb* box, const Triangle* triangle) {
  Mtx44 g;
  Vec4 det;
  Mtx44Inverse(&g, &det, &box->frame);
  const Vec4 p0 = IntoFrame(triangle->origin, g);
  const Vec4 p1 = IntoFrame(Add4(triangle->origin, triangle->edge0), g);
  const Vec4 p2 = IntoFrame(Add4(triangle->origin, triangle->edge1), g);
  const Vec4& e = box->halfExtents;
  Aabb local;
  local.minimum = {-e.x, -e.y, -e.z, 1.0f};
  local.maximum = {e.x, e.y, e.z, 1.0f};
  if (!BoundsAndPlaneMeet(local, p0, p1, p2)) return false;
  return !EdgeAxesSeparate(p0, p1, p2, e);
}
