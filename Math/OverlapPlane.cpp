// Plane crossings of segments and triangles, and the plane through three
// points.

#include "Math/Intersect.h"
#include "Math/Overlap.h"
#include "Math/OverlapFloat.h"

using namespace OverlapFloat;

bool OverlapSegmentPlane(const Segment* segment, const Plane* plane) {
  const Vec4 end = PointPlus(segment->origin, segment->direction);
  const tl_float32 s0 = PlaneValue(*plane, segment->origin);
  const tl_float32 s1 = PlaneValue(*plane, end);
  // An end on the plane gives a zero product, a NaN an unordered one.
  return s1 * s0 < 0.0f;
}

bool TestSegmentPlane(const Segment* segment, const Plane* plane) { return OverlapSegmentPlane(segment, plane); }

bool OverlapPlaneTriangle(const Plane* plane, const Triangle* triangle) {
  const Vec4 normal = Normalize(Cross3(triangle->edge0, triangle->edge1));
  // Parallel (in the plane or beside it). A zero-area triangle has the zero
  // normal and goes on to its edges.
  if (Abs(Abs(Dot3(normal, *plane)) - 1.0f) <= kZeroBand) {
    return false;
  }
  const Segment edges[3] = {
      {triangle->origin, triangle->edge0},
      {triangle->origin, AsDirection(triangle->edge1)},
      {PointPlus(triangle->origin, triangle->edge0), DirectionBetween(triangle->edge1, triangle->edge0)},
  };
  for (const Segment& edge : edges) {
    if (OverlapSegmentPlane(&edge, plane)) {
      return true;
    }
  }
  return false;
}

Plane* PlaneFromPoints(Plane* out, const Vec4* p0, const Vec4* p1, const Vec4* p2) {
  const Vec4 e0 = DirectionBetween(*p1, *p0);
  const Vec4 e1 = DirectionBetween(*p2, *p0);
  const Vec4 n = Normalize(Cross3(e0, e1));
  // 0 - dot, so that a zero dot product gives d = +0.
  const tl_float32 d = 0.0f - Dot3(n, *p0);
  out->x = n.x;
  out->y = n.y;
  out->z = n.z;
  out->w = d;
  return out;
}

bool IntersectPlaneTriangle(const Plane* plane, const Triangle* triangle, Vec4* first, Vec4* second) {
  const Vec4 normal = Normalize(Cross3(triangle->edge0, triangle->edge1));
  if (Abs(Abs(Dot3(normal, *plane)) - 1.0f) <= kZeroBand) {
    return false;
  }
  const Vec4& o = triangle->origin;
  const Vec4 v1 = PointPlus(o, triangle->edge0);
  const Vec4 v2 = PointPlus(o, triangle->edge1);
  const Segment edges[3] = {
      {o, triangle->edge0},
      {o, AsDirection(triangle->edge1)},
      {v1, DirectionBetween(triangle->edge1, triangle->edge0)},
  };
  // The vertex opposite each edge.
  const Vec4 opposite[3] = {v2, v1, AsPoint(o)};
  Vec4* const out[2] = {first, second};
  int count = 0;
  int crossed = 0;
  for (int i = 0; i < 3 && count < 2; ++i) {
    tl_float32 u = 0.0f;
    if (IntersectSegmentPlane(&edges[i], plane, &u, out[count])) {
      crossed = i;
      ++count;
    }
  }
  if (count == 1) {
    // The other two edges meet at a vertex on the plane.
    *second = opposite[crossed];
    return true;
  }
  return count == 2;
}
