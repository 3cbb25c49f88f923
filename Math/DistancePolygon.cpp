// Distances from segments, rays and lines to rectangles and triangles, from
// polygons to planes, and between pairs of polygons.

#include "Math/Distance.h"

#include "Math/DistanceDetail.h"
#include "Math/Primitives.h"

using namespace DistanceDetail;

namespace {

// The position of a solved parameter relative to its range 0 to 1, with both ends counted as
// inside.
enum class Side { Below, Inside, Above };

// < 0, 0 to 1 inclusive, > 1. A NaN counts as inside.
Side Classify(tl_float32 v) {
  if (v < 0.0f) return Side::Below;
  if (v > 1.0f) return Side::Above;
  return Side::Inside;
}

// Rectangle edges: t = 0 (origin, edge0), s = 0 (origin, edge1),
// s = 1 (origin + edge0, edge1), t = 1 (origin + edge1, edge0).
enum RectangleEdge { EdgeT0, EdgeS0, EdgeS1, EdgeT1 };

// Each edge's direction is chosen so that its own parameter runs the same way as s or t.
// RectangleEdgeParams relies on this and must change together with it.
Segment RectangleEdgeSegment(const Rectangle& rect, RectangleEdge edge) {
  switch (edge) {
    case EdgeT0:
      return EdgeSegment(rect.origin, rect.edge0);
    case EdgeS0:
      return EdgeSegment(rect.origin, rect.edge1);
    case EdgeS1:
      return EdgeSegment(Add(rect.origin, rect.edge0), rect.edge1);
    case EdgeT1:
    default:
      return EdgeSegment(Add(rect.origin, rect.edge1), rect.edge0);
  }
}

// Rectangle parameters of the point at u along an edge.
void RectangleEdgeParams(RectangleEdge edge, tl_float32 u, tl_float32* s, tl_float32* t) {
  // One rectangle parameter is fixed by the edge and the other is u itself. At u = 0.25 on EdgeS1
  // the result is s = 1, t = 0.25.
  switch (edge) {
    case EdgeT0:
      *s = u;
      *t = 0.0f;
      break;
    case EdgeS0:
      *s = 0.0f;
      *t = u;
      break;
    case EdgeS1:
      *s = 1.0f;
      *t = u;
      break;
    case EdgeT1:
      *s = u;
      *t = 1.0f;
      break;
  }
}

// Triangle edges: (origin, edge0), (origin, edge1), (origin + edge0, edge1 - edge0).
enum TriangleEdge { Edge1, Edge2, Edge3 };

// The third edge runs from the end of edge0 to the end of edge1, which is why TriangleEdgeParams
// lowers s as u grows.
Segment TriangleEdgeSegment(const Triangle& tri, TriangleEdge edge) {
  switch (edge) {
    case Edge1:
      return EdgeSegment(tri.origin, tri.edge0);
    case Edge2:
      return EdgeSegment(tri.origin, tri.edge1);
    case Edge3:
    default:
      return EdgeSegment(Add(tri.origin, tri.edge0), Sub(tri.edge1, tri.edge0));
  }
}

// u runs from 0 to 1 along the edge. On Edge3, u = 0 is the corner s = 1, t = 0 and u = 1 is the
// corner s = 0, t = 1.
void TriangleEdgeParams(TriangleEdge edge, tl_float32 u, tl_float32* s, tl_float32* t) {
  switch (edge) {
    case Edge1:
      *s = u;
      *t = 0.0f;
      break;
    case Edge2:
      *s = 0.0f;
      *t = u;
      break;
    case Edge3:
      *s = Single(1.0 - D(u));
      *t = u;
      break;
  }
}

// Candidates of the segment queries against a polygon: its edges, then the
// segment's start and end points.
enum Candidate { CandEdgeA, CandEdgeB, CandEdgeC, CandEdgeD, CandStart, CandEnd };

void PutRst(tl_float32* r, tl_float32* s, tl_float32* t, const Best& best) {
  Put(r, best.r);
  Put(s, best.s);
  Put(t, best.t);
}

// The polygon-specific pieces of the segment-to-polygon candidate search.
tl_float32 SqrDistPointPolygon(const Vec4* p, const Rectangle* rect, tl_float32* s, tl_float32* t) {
  // Overloads for both polygon types let the templates below pick the right query from the type of
  // their polygon argument.
  return SqrDistPointRectangle(p, rect, s, t);
}

tl_float32 SqrDistPointPolygon(const Vec4* p, const Triangle* tri, tl_float32* s, tl_float32* t) {
  return SqrDistPointTriangle(p, tri, s, t);
}

Segment PolygonEdgeSegment(const Rectangle& rect, int edge) {
  // The cast relies on equal enumerator values: CandEdgeA to CandEdgeD are 0 to 3, like EdgeT0,
  // EdgeS0, EdgeS1 and EdgeT1. Reordering either enum would measure the wrong edges.
  return RectangleEdgeSegment(rect, static_cast<RectangleEdge>(edge));
}

Segment PolygonEdgeSegment(const Triangle& tri, int edge) {
  // CandEdgeA to CandEdgeC match Edge1 to Edge3 by value. A triangle has no fourth edge, so
  // CandEdgeD must not be listed for one.
  return TriangleEdgeSegment(tri, static_cast<TriangleEdge>(edge));
}

void PolygonEdgeParams(const Rectangle&, int edge, tl_float32 u, tl_float32* s, tl_float32* t) {
  RectangleEdgeParams(static_cast<RectangleEdge>(edge), u, s, t);
}

void PolygonEdgeParams(const Triangle&, int edge, tl_float32 u, tl_float32* s, tl_float32* t) {
  TriangleEdgeParams(static_cast<TriangleEdge>(edge), u, s, t);
}

// Measures the listed candidates in order (a later one wins only when strictly
// nearer) and reports the best; d is the segment's direction.
template <typename Polygon>
tl_float32 BestSegmentPolygonCandidate(const Segment* segment, const Vec4& d, const Polygon* polygon,
                                       const Candidate* list, int count, tl_float32* r, tl_float32* s, tl_float32* t) {
  // Callers must list at least one candidate, since an empty list would report distance 0 with all
  // parameters 0.
  Best best;
  for (int i = 0; i < count; ++i) {
    tl_float32 dist;
    tl_float32 cr = 0.0f;
    tl_float32 cs = 0.0f;
    tl_float32 ct = 0.0f;
    if (list[i] == CandStart || list[i] == CandEnd) {
      const bool start = list[i] == CandStart;
      // The point at the segment's end is formed only when that candidate is listed. Its parameter
      // on the segment is then known to be 0 or 1, and the point query supplies s and t.
      const Vec4 point = start ? segment->origin : Add(segment->origin, d);
      dist = SqrDistPointPolygon(&point, polygon, &cs, &ct);
      cr = start ? 0.0f : 1.0f;
    } else {
      const Segment edgeSegment = PolygonEdgeSegment(*polygon, list[i]);
      tl_float32 u = 0.0f;
      // The query segment is passed first, so cr is the position on it and u the position on the
      // polygon edge, which is then turned into s and t.
      dist = SqrDistSegmentSegment(segment, &edgeSegment, &cr, &u);
      PolygonEdgeParams(*polygon, list[i], u, &cs, &ct);
    }
    best.Offer(dist, cr, cs, ct);
  }
  PutRst(r, s, t, best);
  return Abs(best.dist);
}

}  // namespace

tl_float32 SqrDistSegmentRectangle(const Segment* segment, const Rectangle* rectangle, tl_float32* r, tl_float32* s,
                                   tl_float32* t) {
  const Vec4& d = segment->direction;
  const Vec4& e0 = rectangle->edge0;
  const Vec4& e1 = rectangle->edge1;
  // The function minimised is |diff + s e0 + t e1 - r d|^2. Setting its three slopes to zero gives
  // a symmetric 3 by 3 system with the right side (b0, -b1, -b2).
  const Vec4 diff = Sub(rectangle->origin, segment->origin);
  const tl_float32 a00 = Dot(d, d);
  const tl_float32 a01 = -Dot(d, e0);
  const tl_float32 a02 = -Dot(d, e1);
  const tl_float32 a11 = Dot(e0, e0);
  const tl_float32 a22 = Dot(e1, e1);
  const tl_float32 b0 = Dot(diff, d);
  const tl_float32 b1 = Dot(diff, e0);
  const tl_float32 b2 = Dot(diff, e1);
  // The c values are cofactors of that system. They lack the e0 * e1 terms of the triangle version
  // because a rectangle's edges are perpendicular.
  const tl_float32 c00 = Single(D(a11) * a22);
  const tl_float32 c01 = Single(-D(a01) * a22);
  const tl_float32 c02 = Single(-D(a02) * a11);
  // This is the squared volume spanned by d, e0 and e1. It vanishes when the segment is parallel
  // to the rectangle's plane or when one of the three has no length.
  const tl_float32 det = Single(D(a00) * c00 + D(a01) * c01 + D(a02) * c02);

  // Candidates in the order they are tried (CandEdgeA..D stand for the
  // edges t = 0, s = 0, s = 1, t = 1).
  Candidate list[6];
  int count = 0;
  if (Abs(det) < kParallelEpsilon) {
    // No single crossing point can be solved for, so every edge and both segment ends are
    // measured.
    const Candidate all[6] = {CandEdgeA, CandEdgeB, CandEdgeC, CandEdgeD, CandStart, CandEnd};
    for (Candidate c : all) list[count++] = c;
  } else {
    // The right side is scaled by 1 / det once, so the sums below give the true parameters where
    // the segment's line meets the rectangle's plane.
    const tl_float32 k = Single(1.0 / D(det));
    const tl_float32 h0 = Single(D(b0) * k);
    const tl_float32 h1 = Single(-D(b1) * k);
    const tl_float32 h2 = Single(-D(b2) * k);
    const tl_float32 c11 = Single(D(a00) * a22 - D(a02) * a02);
    const tl_float32 c12 = Single(D(a01) * a02);
    const tl_float32 c22 = Single(D(a00) * a11 - D(a01) * a01);
    const tl_float32 pr = Single(D(c00) * h0 + D(c01) * h1 + D(c02) * h2);
    const tl_float32 ps = Single(D(c01) * h0 + D(c11) * h1 + D(c12) * h2);
    const tl_float32 pt = Single(D(c02) * h0 + D(c12) * h1 + D(c22) * h2);
    const Side cr = Classify(pr);
    const Side cs = Classify(ps);
    const Side ct = Classify(pt);
    // The crossing lies within the segment and the rectangle, so they intersect and no candidate
    // needs measuring.
    if (cr == Side::Inside && cs == Side::Inside && ct == Side::Inside) {
      Put(r, pr);
      Put(s, ps);
      Put(t, pt);
      return 0.0f;
    }
    // The quadratic is convex, so the constrained minimum lies on a limit that the free minimum
    // breaks. Only the edges and ends on those sides are listed. For s = 0.5 and t = -2 that is
    // the edge t = 0.
    if (cs == Side::Inside) {
      if (ct == Side::Below)
        list[count++] = CandEdgeA;
      else if (ct == Side::Above)
        list[count++] = CandEdgeD;
    } else if (ct == Side::Inside) {
      list[count++] = cs == Side::Below ? CandEdgeB : CandEdgeC;
    } else if (cs == Side::Below) {
      if (ct == Side::Below) {
        // Outside a corner two limits are broken, and either edge may hold the nearest point, so
        // both are measured.
        list[count++] = CandEdgeA;
        list[count++] = CandEdgeB;
      } else {
        list[count++] = CandEdgeB;
        list[count++] = CandEdgeD;
      }
    } else if (ct == Side::Below) {
      list[count++] = CandEdgeA;
      list[count++] = CandEdgeC;
    } else if (cr == Side::Above) {
      // Both edges at the corner s = 1, t = 1 are measured in either branch. The order matters
      // only for an exact tie, where the first candidate is kept.
      list[count++] = CandEdgeC;
      list[count++] = CandEdgeD;
    } else {
      list[count++] = CandEdgeD;
      list[count++] = CandEdgeC;
    }
    // If the line meets the plane outside the segment, the end on that side is measured against
    // the whole rectangle. When s and t are both inside, this is the only candidate.
    if (cr == Side::Below)
      list[count++] = CandStart;
    else if (cr == Side::Above)
      list[count++] = CandEnd;
  }

  return BestSegmentPolygonCandidate(segment, d, rectangle, list, count, r, s, t);
}

tl_float32 SqrDistSegmentTriangle(const Segment* segment, const Triangle* triangle, tl_float32* r, tl_float32* s,
                                  tl_float32* t) {
  const Vec4& d = segment->direction;
  const Vec4& e0 = triangle->edge0;
  const Vec4& e1 = triangle->edge1;
  const Vec4 diff = Sub(triangle->origin, segment->origin);
  const tl_float32 a00 = Dot(d, d);
  const tl_float32 a01 = -Dot(d, e0);
  const tl_float32 a02 = -Dot(d, e1);
  const tl_float32 a11 = Dot(e0, e0);
  const tl_float32 a12 = Dot(e0, e1);
  const tl_float32 a22 = Dot(e1, e1);
  const tl_float32 b0 = Dot(diff, d);
  const tl_float32 b1 = Dot(diff, e0);
  const tl_float32 b2 = Dot(diff, e1);
  // Triangle edges need not be perpendicular, so these cofactors of the symmetric system keep the
  // terms with a12.
  const tl_float32 c00 = Single(D(a11) * a22 - D(a12) * a12);
  const tl_float32 c01 = Single(D(a02) * a12 - D(a01) * a22);
  const tl_float32 c02 = Single(D(a01) * a12 - D(a02) * a11);
  const tl_float32 det = Single(D(a00) * c00 + D(a01) * c01 + D(a02) * c02);

  // CandEdgeA..C stand for the edges t = 0, s = 0 and the far edge.
  Candidate list[5];
  int count = 0;
  if (Abs(det) < kParallelEpsilon) {
    // With a segment parallel to the plane or a triangle without area, the nearest pair is found
    // by measuring all three edges and both ends.
    const Candidate all[5] = {CandEdgeA, CandEdgeB, CandEdgeC, CandStart, CandEnd};
    for (Candidate c : all) list[count++] = c;
  } else {
    const tl_float32 k = Single(1.0 / D(det));
    const tl_float32 h0 = Single(D(b0) * k);
    const tl_float32 h1 = Single(-D(b1) * k);
    const tl_float32 h2 = Single(-D(b2) * k);
    const tl_float32 c11 = Single(D(a00) * a22 - D(a02) * a02);
    const tl_float32 c12 = Single(D(a02) * a01 - D(a00) * a12);
    const tl_float32 c22 = Single(D(a00) * a11 - D(a01) * a01);
    const tl_float32 pr = Single(D(c00) * h0 + D(c01) * h1 + D(c02) * h2);
    const tl_float32 ps = Single(D(c01) * h0 + D(c11) * h1 + D(c12) * h2);
    const tl_float32 pt = Single(D(c02) * h0 + D(c12) * h1 + D(c22) * h2);
    const Side cr = Classify(pr);
    // s + t <= 1 is the side of the third edge on which the triangle lies. A point such as s =
    // 0.7, t = 0.6 has both parameters in range but is still outside.
    const bool nearSide = Single(D(ps) + pt) <= 1.0f;
    if (nearSide) {
      if (ps >= 0.0f) {
        if (pt >= 0.0f) {
          // If only r is out of range, no edge is listed here and the end chosen after the region
          // tests is the sole candidate.
          if (cr == Side::Inside) {
            Put(r, pr);
            Put(s, ps);
            Put(t, pt);
            return 0.0f;
          }
        } else {
          list[count++] = CandEdgeA;
        }
      } else if (pt >= 0.0f) {
        list[count++] = CandEdgeB;
      } else {
        // Both s and t are negative, so the nearest point may lie on either edge that meets at the
        // origin.
        list[count++] = CandEdgeA;
        list[count++] = CandEdgeB;
      }
    } else if (ps >= 0.0f) {
      // Past the third edge, a negative t adds the edge t = 0. The third edge is listed in every
      // case on this side.
      if (pt < 0.0f) list[count++] = CandEdgeA;
      list[count++] = CandEdgeC;
    } else {
      list[count++] = CandEdgeB;
      list[count++] = CandEdgeC;
    }
    // The crossing is before the start or after the end of the segment, so that end joins the
    // edges already listed.
    if (cr == Side::Below)
      list[count++] = CandStart;
    else if (cr == Side::Above)
      list[count++] = CandEnd;
  }

  return BestSegmentPolygonCandidate(segment, d, triangle, list, count, r, s, t);
}

namespace {

// One edge of a polygon measured against a line or a ray (the edge is the
// segment of the query). along is the line or ray parameter.
tl_float32 MeasureEdge(const Segment& edge, const Vec4& origin, const Vec4& direction, bool isRay, tl_float32* u,
                       tl_float32* along) {
  // The edge is the segment in both queries, so u is the position on the polygon edge and along
  // the position on the line or ray.
  if (isRay) {
    const Ray ray = {origin, direction};
    return SqrDistSegmentRay(&edge, &ray, u, along);
  }
  const Line line = {origin, direction};
  return SqrDistSegmentLine(&edge, &line, u, along);
}

// Line or ray against a triangle. A ray also tries its origin when the plane
// is met behind it, and in the parallel case.
// The best of the listed polygon edges and, when asked, the line's origin against
// the whole polygon (a later candidate wins only when strictly nearer).
template <typename Polygon, typename Edge>
tl_float32 BestLinearPolygonCandidate(const Vec4& o, const Vec4& d, const Polygon* polygon, bool isRay,
                                      const Edge* edges, int count, bool withOrigin, tl_float32* r, tl_float32* s,
                                      tl_float32* t) {
  Best best;
  for (int i = 0; i < count; ++i) {
    // The enumerator converts to int here, which selects the overload for the polygon's own type.
    const Segment edge = PolygonEdgeSegment(*polygon, edges[i]);
    tl_float32 u = 0.0f;
    tl_float32 along = 0.0f;
    const tl_float32 dist = MeasureEdge(edge, o, d, isRay, &u, &along);
    tl_float32 es = 0.0f;
    tl_float32 et = 0.0f;
    PolygonEdgeParams(*polygon, edges[i], u, &es, &et);
    best.Offer(dist, along, es, et);
  }
  if (withOrigin) {
    tl_float32 es = 0.0f;
    tl_float32 et = 0.0f;
    // The origin is a point of the ray at parameter 0, so its r is fixed and only s and t come
    // from the query.
    const tl_float32 dist = SqrDistPointPolygon(&o, polygon, &es, &et);
    best.Offer(dist, 0.0f, es, et);
  }
  PutRst(r, s, t, best);
  return best.dist;
}

tl_float32 SqrDistLinearTriangle(const Vec4& o, const Vec4& d, const Triangle* triangle, bool isRay, tl_float32* r,
                                 tl_float32* s, tl_float32* t) {
  const Vec4& f0 = triangle->edge0;
  const Vec4& f1 = triangle->edge1;
  const Vec4 diff = Sub(triangle->origin, o);
  const tl_float32 a00 = Dot(d, d);
  const tl_float32 a01 = -Dot(d, f0);
  const tl_float32 a02 = -Dot(d, f1);
  const tl_float32 a11 = Dot(f0, f0);
  const tl_float32 a12 = Dot(f0, f1);
  const tl_float32 a22 = Dot(f1, f1);
  // This has the opposite sign to b0 in the segment query. It is negated again when q0 is formed,
  // so both queries solve the same system.
  const tl_float32 b0 = -Dot(diff, d);
  const tl_float32 b1 = Dot(diff, f0);
  const tl_float32 b2 = Dot(diff, f1);
  const tl_float32 cof00 = Single(D(a11) * a22 - D(a12) * a12);
  const tl_float32 cof01 = Single(D(a02) * a12 - D(a01) * a22);
  const tl_float32 cof02 = Single(D(a01) * a12 - D(a02) * a11);
  const tl_float32 det = Single(D(a00) * cof00 + D(a01) * cof01 + D(a02) * cof02);

  TriangleEdge edges[3];
  int count = 0;
  // Only a ray has an end that can be nearest. For a line this stays false, and its origin has no
  // special role.
  bool withOrigin = isRay;
  // A NaN determinant is handled like the parallel case, so the edges are measured and no
  // parameters are solved from it.
  if (Abs(det) < kParallelEpsilon || IsNaN(det)) {
    edges[count++] = Edge1;
    edges[count++] = Edge2;
    edges[count++] = Edge3;
  } else {
    const tl_float32 k = Single(1.0 / D(det));
    const tl_float32 q0 = Single(-D(b0) * k);
    const tl_float32 q1 = Single(-D(b1) * k);
    const tl_float32 q2 = Single(-D(b2) * k);
    const tl_float32 cof11 = Single(D(a00) * a22 - D(a02) * a02);
    const tl_float32 cof12 = Single(D(a02) * a01 - D(a00) * a12);
    const tl_float32 cof22 = Single(D(a00) * a11 - D(a01) * a01);
    const tl_float32 pr = Single(D(cof00) * q0 + D(cof01) * q1 + D(cof02) * q2);
    const tl_float32 ps = Single(D(cof01) * q0 + D(cof11) * q1 + D(cof12) * q2);
    const tl_float32 pt = Single(D(cof02) * q0 + D(cof12) * q1 + D(cof22) * q2);
    // Once a crossing is solved, the ray's origin matters only if the crossing lies behind it. A
    // line accepts a negative parameter as it is.
    withOrigin = isRay && pr < 0.0f;
    if (Single(D(ps) + pt) <= 1.0f) {
      if (ps >= 0.0f && pt >= 0.0f) {
        if (withOrigin) {
          // The plane is met behind the ray: its origin is nearest.
          const tl_float32 dist = SqrDistPointTriangle(&o, triangle, s, t);
          Put(r, 0.0f);
          return dist;
        }
        // The crossing is inside the triangle and allowed for the line or ray, so its parameters
        // are final and the distance is 0.
        Put(r, pr);
        Put(s, ps);
        Put(t, pt);
        return 0.0f;
      }
      // One or both of these edges are listed. The case where neither parameter is negative has
      // already returned.
      if (pt < 0.0f) edges[count++] = Edge1;
      if (ps < 0.0f) edges[count++] = Edge2;
    } else {
      if (ps >= 0.0f) {
        if (pt < 0.0f) edges[count++] = Edge1;
      } else {
        edges[count++] = Edge2;
      }
      // With s + t above 1 the third edge is broken, so it is measured together with the edge of
      // the negative parameter, if there is one.
      edges[count++] = Edge3;
    }
  }

  // A ray whose crossing lies behind it has its origin compared with the listed edges, because
  // either may be nearest.
  return Abs(BestLinearPolygonCandidate(o, d, triangle, isRay, edges, count, withOrigin, r, s, t));
}

// Line or ray against a rectangle, as the triangle version over nine regions.
tl_float32 SqrDistLinearRectangle(const Vec4& o, const Vec4& d, const Rectangle* rectangle, bool isRay, tl_float32* r,
                                  tl_float32* s, tl_float32* t) {
  const Vec4& e0 = rectangle->edge0;
  const Vec4& e1 = rectangle->edge1;
  const Vec4 diff = Sub(rectangle->origin, o);
  const tl_float32 a00 = Dot(d, d);
  const tl_float32 a01 = -Dot(d, e0);
  const tl_float32 a02 = -Dot(d, e1);
  const tl_float32 a11 = Dot(e0, e0);
  const tl_float32 a22 = Dot(e1, e1);
  const tl_float32 b0 = -Dot(diff, d);
  const tl_float32 b1 = Dot(diff, e0);
  const tl_float32 b2 = Dot(diff, e1);
  // The terms with e0 * e1 are left out because a rectangle's edges are perpendicular. Otherwise
  // this is the system used for the triangle.
  const tl_float32 cof00 = Single(D(a11) * a22);
  const tl_float32 cof01 = Single(-D(a01) * a22);
  const tl_float32 cof02 = Single(-D(a02) * a11);
  const tl_float32 det = Single(D(a00) * cof00 + D(a01) * cof01 + D(a02) * cof02);

  // Edges 1..4: t = 0, s = 0, t = 1, s = 1.
  RectangleEdge edges[4];
  int count = 0;
  bool withOrigin = isRay;
  if (Abs(det) < kParallelEpsilon || IsNaN(det)) {
    // In the parallel case all four edges are measured, and for a ray its origin as well, since it
    // may lie above the interior and be nearer than any edge.
    edges[count++] = EdgeT0;
    edges[count++] = EdgeS0;
    edges[count++] = EdgeT1;
    edges[count++] = EdgeS1;
  } else {
    const tl_float32 k = Single(1.0 / D(det));
    const tl_float32 q0 = Single(-D(b0) * k);
    const tl_float32 q1 = Single(-D(b1) * k);
    const tl_float32 q2 = Single(-D(b2) * k);
    const tl_float32 cof11 = Single(D(a00) * a22 - D(a02) * a02);
    const tl_float32 cof12 = Single(D(a02) * a01);
    const tl_float32 cof22 = Single(D(a00) * a11 - D(a01) * a01);
    const tl_float32 pr = Single(D(cof00) * q0 + D(cof01) * q1 + D(cof02) * q2);
    const tl_float32 ps = Single(D(cof01) * q0 + D(cof11) * q1 + D(cof12) * q2);
    const tl_float32 pt = Single(D(cof02) * q0 + D(cof12) * q1 + D(cof22) * q2);
    withOrigin = isRay && pr < 0.0f;
    // A NaN t counts as above.
    const Side ct = pt < 0.0f ? Side::Below : (pt <= 1.0f ? Side::Inside : Side::Above);
    // Both tests leave a NaN outside, so it leads to measured edges and not to a reported crossing
    // at distance 0.
    const Side cs = ps < 0.0f ? Side::Below : (ps <= 1.0f ? Side::Inside : Side::Above);
    if (cs == Side::Inside && ct == Side::Inside) {
      if (withOrigin) {
        // The plane is met behind the ray, inside the rectangle, so the origin is nearest and no
        // edge needs measuring.
        const tl_float32 dist = SqrDistPointRectangle(&o, rectangle, s, t);
        Put(r, 0.0f);
        return dist;
      }
      Put(r, pr);
      Put(s, ps);
      Put(t, pt);
      return 0.0f;
    }
    if (cs == Side::Below && ct == Side::Below) {
      // Behind the ray the two edges are tried the other way round.
      edges[count++] = withOrigin ? EdgeS0 : EdgeT0;
      edges[count++] = withOrigin ? EdgeT0 : EdgeS0;
    } else {
      // At least one of these four tests holds, and at most two, since neither parameter can be
      // both below and above its range. For s = 2 and t = 0.5 only EdgeS1 is listed.
      if (ct == Side::Below) edges[count++] = EdgeT0;
      if (cs == Side::Below) edges[count++] = EdgeS0;
      if (ct == Side::Above) edges[count++] = EdgeT1;
      if (cs == Side::Above) edges[count++] = EdgeS1;
    }
  }

  return BestLinearPolygonCandidate(o, d, rectangle, isRay, edges, count, withOrigin, r, s, t);
}

}  // namespace

tl_float32 SqrDistLineTriangle(const Line* line, const Triangle* triangle, tl_float32* r, tl_float32* s,
                               tl_float32* t) {
  // The flag false marks a line, so r may take any sign in the result.
  return SqrDistLinearTriangle(line->origin, line->direction, triangle, false, r, s, t);
}

tl_float32 SqrDistRayTriangle(const Ray* ray, const Triangle* triangle, tl_float32* r, tl_float32* s, tl_float32* t) {
  // The flag true marks a ray, which keeps r at 0 or above and brings its origin in as a
  // candidate.
  return SqrDistLinearTriangle(ray->origin, ray->direction, triangle, true, r, s, t);
}

tl_float32 SqrDistLineRectangle(const Line* line, const Rectangle* rectangle, tl_float32* r, tl_float32* s,
                                tl_float32* t) {
  return SqrDistLinearRectangle(line->origin, line->direction, rectangle, false, r, s, t);
}

tl_float32 SqrDistRayRectangle(const Ray* ray, const Rectangle* rectangle, tl_float32* r, tl_float32* s,
                               tl_float32* t) {
  return Abs(SqrDistLinearRectangle(ray->origin, ray->direction, rectangle, true, r, s, t));
}

tl_float32 DistRayPlane(const Ray* ray, const Plane* plane, tl_float32* t, Vec4* closest) {
  const Vec4& o = ray->origin;
  const Vec4& dir = ray->direction;
  const Vec4 normal = {plane->x, plane->y, plane->z, 0.0f};
  const tl_float32 q = Dot(normal, dir);
  // The signed height of the origin above the plane. It is a true distance only for a unit normal,
  // because nothing here divides by its length.
  const tl_float32 h = Single(D(Dot(normal, o)) + plane->w);
  tl_float32 param = 0.0f;
  tl_float32 result;
  Vec4 point;
  const bool parallel = Abs(q) < kParallelEpsilon || IsNaN(q);
  // Opposite signs of height and slope mean that the ray heads for the plane. With h = 3 and q =
  // -2 it arrives at t = 1.5.
  if (!parallel && ((h < 0.0f && q >= 0.0f) || (h >= 0.0f && q < 0.0f))) {
    // The ray reaches the plane.
    param = Single(-D(h) / q);
    point = AddScaled(o, param > 0.0f ? param : 0.0f, dir);
    result = 0.0f;
  } else {
    // The ray is parallel or moves away, so its origin is nearest. The reported point is the
    // origin's projection onto the plane, with the parameter left at 0.
    point = SubScaled(o, h, normal);
    result = Abs(h);
  }
  Put(t, param);
  if (closest) *closest = point;
  return result;
}

tl_float32 DistRectanglePlane(const Rectangle* rectangle, const Plane* plane, tl_float32* s, tl_float32* t,
                              Vec4* closest) {
  // Height above a plane is linear over the rectangle, so its smallest size occurs on an edge, and
  // a plane that cuts the rectangle also crosses an edge. The interior needs no test.
  const RectangleEdge order[4] = {EdgeT0, EdgeS0, EdgeT1, EdgeS1};
  Best best;
  Vec4 point = {};
  for (RectangleEdge e : order) {
    const Segment edge = RectangleEdgeSegment(*rectangle, e);
    tl_float32 u = 0.0f;
    Vec4 p;
    const tl_float32 dist = DistSegmentPlane(&edge, plane, &u, &p);
    // This repeats the test inside Offer so that point changes together with the kept parameters.
    // If the two tests differed, the point and the parameters could come from different edges.
    if (!best.set || dist < best.dist) {
      tl_float32 es = 0.0f;
      tl_float32 et = 0.0f;
      RectangleEdgeParams(e, u, &es, &et);
      best.Offer(dist, 0.0f, es, et);
      point = p;
    }
  }
  Put(s, best.s);
  Put(t, best.t);
  if (closest) *closest = point;
  return best.dist;
}

tl_float32 DistPlaneTriangle(const Plane* plane, const Triangle* triangle, Vec4* closest, tl_float32* s,
                             tl_float32* t) {
  // As for the rectangle, three edges are enough. If several are at the same distance, the first
  // in this order supplies the point and parameters.
  const TriangleEdge order[3] = {Edge1, Edge2, Edge3};
  Best best;
  Vec4 point = {};
  for (TriangleEdge e : order) {
    const Segment edge = TriangleEdgeSegment(*triangle, e);
    tl_float32 u = 0.0f;
    Vec4 p;
    const tl_float32 dist = DistSegmentPlane(&edge, plane, &u, &p);
    // Must agree with the test in Offer, so that the saved point belongs to the kept edge.
    if (!best.set || dist < best.dist) {
      tl_float32 es = 0.0f;
      tl_float32 et = 0.0f;
      TriangleEdgeParams(e, u, &es, &et);
      best.Offer(dist, 0.0f, es, et);
      point = p;
    }
  }
  if (closest) *closest = point;
  Put(s, best.s);
  Put(t, best.t);
  return best.dist;
}

namespace {

// The best of the edge candidates of a polygon pair, with all four parameters.
struct PairBest {
  tl_float32 dist = 0.0f;
  // The order is s0, s1 on the first polygon, then t0, t1 on the second. Offer and Write both
  // depend on it.
  tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  bool set = false;

  void Offer(tl_float32 d, tl_float32 s0, tl_float32 s1, tl_float32 t0, tl_float32 t1) {
    // The first candidate is taken whatever its value, and later ones must be strictly nearer, so
    // ties keep the earlier edge.
    if (!set || d < dist) {
      dist = d;
      p[0] = s0;
      p[1] = s1;
      p[2] = t0;
      p[3] = t1;
      set = true;
    }
  }

  // Returns the distance so that callers can store the parameters and pass on the result in one
  // expression. Null outputs are skipped.
  tl_float32 Write(tl_float32* s0, tl_float32* s1, tl_float32* t0, tl_float32* t1) const {
    Put(s0, p[0]);
    Put(s1, p[1]);
    Put(t0, p[2]);
    Put(t1, p[3]);
    return dist;
  }
};

// Edges of a polygon in measuring order, with the polygon parameters at u.
struct PolygonEdges {
  // A triangle fills only the first three entries, so loops must stop at count.
  Segment segment[4];
  int count;
  bool rectangle;

  explicit PolygonEdges(const Rectangle& rect) : count(4), rectangle(true) {
    // This order must match the array in Params, which turns an index back into its edge. It
    // differs from the enum order, where EdgeS1 comes before EdgeT1.
    segment[0] = RectangleEdgeSegment(rect, EdgeT0);
    segment[1] = RectangleEdgeSegment(rect, EdgeS0);
    segment[2] = RectangleEdgeSegment(rect, EdgeT1);
    segment[3] = RectangleEdgeSegment(rect, EdgeS1);
  }

  explicit PolygonEdges(const Triangle& tri) : count(3), rectangle(false) {
    // Triangle edges are stored in enum order, so Params can cast the index directly.
    segment[0] = TriangleEdgeSegment(tri, Edge1);
    segment[1] = TriangleEdgeSegment(tri, Edge2);
    segment[2] = TriangleEdgeSegment(tri, Edge3);
  }

  void Params(int i, tl_float32 u, tl_float32* p0, tl_float32* p1) const {
    if (rectangle) {
      // Index 2 stands for EdgeT1 here. At u = 0.25 it therefore gives the parameters s = 0.25, t
      // = 1.
      const RectangleEdge order[4] = {EdgeT0, EdgeS0, EdgeT1, EdgeS1};
      RectangleEdgeParams(order[i], u, p0, p1);
    } else {
      TriangleEdgeParams(static_cast<TriangleEdge>(i), u, p0, p1);
    }
  }
};

tl_float32 SqrDistEdgeTo(const Segment& edge, const Rectangle& rect, tl_float32* u, tl_float32* p0, tl_float32* p1) {
  // u is the position on the edge, while p0 and p1 are the parameters on the polygon measured
  // against. The overload is chosen by that polygon's type.
  return SqrDistSegmentRectangle(&edge, &rect, u, p0, p1);
}

tl_float32 SqrDistEdgeTo(const Segment& edge, const Triangle& tri, tl_float32* u, tl_float32* p0, tl_float32* p1) {
  return SqrDistSegmentTriangle(&edge, &tri, u, p0, p1);
}

// Every edge of A against B, then every edge of B against A.
template <typename PolyA, typename PolyB>
PairBest SqrDistPolygonPair(const PolyA& a, const PolyB& b) {
  // Both passes are needed. The nearest pair may join an edge of one polygon to the interior of
  // the other, and when the two cross, it may be only B's edges that pierce A.
  PairBest best;
  const PolygonEdges edgesA(a);
  for (int i = 0; i < edgesA.count; ++i) {
    tl_float32 u = 0.0f;
    tl_float32 t0 = 0.0f;
    tl_float32 t1 = 0.0f;
    // The query gives B's parameters directly, while A's are rebuilt from the position u on its
    // edge.
    const tl_float32 dist = SqrDistEdgeTo(edgesA.segment[i], b, &u, &t0, &t1);
    tl_float32 s0 = 0.0f;
    tl_float32 s1 = 0.0f;
    edgesA.Params(i, u, &s0, &s1);
    best.Offer(dist, s0, s1, t0, t1);
  }
  const PolygonEdges edgesB(b);
  for (int i = 0; i < edgesB.count; ++i) {
    tl_float32 u = 0.0f;
    tl_float32 s0 = 0.0f;
    tl_float32 s1 = 0.0f;
    // The roles are swapped, so the query now gives A's parameters and u is turned into B's. Offer
    // still gets A's pair first.
    const tl_float32 dist = SqrDistEdgeTo(edgesB.segment[i], a, &u, &s0, &s1);
    tl_float32 t0 = 0.0f;
    tl_float32 t1 = 0.0f;
    edgesB.Params(i, u, &t0, &t1);
    best.Offer(dist, s0, s1, t0, t1);
  }
  return best;
}

}  // namespace

tl_float32 SqrDistRectangleRectangle(const Rectangle* a, const Rectangle* b, tl_float32* s0, tl_float32* s1,
                                     tl_float32* t0, tl_float32* t1) {
  // Write stores all four parameters before the sign of the distance is cleared.
  return Abs(SqrDistPolygonPair(*a, *b).Write(s0, s1, t0, t1));
}

tl_float32 SqrDistRectangleTriangle(const Rectangle* rectangle, const Triangle* triangle, tl_float32* s0,
                                    tl_float32* s1, tl_float32* t0, tl_float32* t1) {
  // The rectangle is the first polygon, so s0 and s1 belong to it, and its four edges are tried
  // before the triangle's three.
  return SqrDistPolygonPair(*rectangle, *triangle).Write(s0, s1, t0, t1);
}

tl_float32 SqrDistTriangleTriangle(const Triangle* a, const Triangle* b, tl_float32* s0, tl_float32* s1, tl_float32* t0,
                                   tl_float32* t1) {
  // Six edge queries are made, three for each triangle. On a tie the edges of a are preferred.
  return SqrDistPolygonPair(*a, *b).Write(s0, s1, t0, t1);
}
