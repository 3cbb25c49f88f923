// Points, segments, rectangles, capsules, swept rectangles and triangles
// against a frustum (six outward planes): 0 outside, 1 intersecting, 2 inside.
// Inside means every plane value strictly below 0.

#include "Math/Distance.h"
#include "Math/Intersect.h"
#include "Math/Overlap.h"
#include "Math/OverlapFloat.h"
#include "Math/OverlapTest.h"
#include "Math/OverlapTestDetail.h"

using OverlapFloat::Add4;
using OverlapFloat::PlaneValue;
using OverlapFloat::WithinRadius;

namespace {

// The four planes beside each plane's pair.
const int kSidePlanes[6][4] = {
    {2, 3, 4, 5}, {2, 3, 4, 5}, {0, 1, 4, 5}, {0, 1, 4, 5}, {0, 1, 2, 3}, {0, 1, 2, 3},
};

// A face triangle strictly within the radius of the shape, by the squared
// distance that sqrDistance gives for each face.
template <typename SqrDistance>
bool FaceWithinRadius(const Frustum& frustum, tl_float32 radius, SqrDistance sqrDistance) {
  Triangle faces[12];
  frustum.FrustumFaceTriangles(faces);
  for (const Triangle& face : faces) {
    if (WithinRadius(sqrDistance(face), radius)) return true;
  }
  return false;
}

// True when every point is strictly inside, tested in order up to the first
// that is not.
bool AllInside(const Frustum& frustum, const Vec4* points, int count) {
  for (int i = 0; i < count; ++i) {
    if (OverlapFrustumPoint(&frustum, &points[i]) != kOverlapContained) return false;
  }
  return true;
}

}  // namespace

OverlapResult OverlapFrustumPoint(const Frustum* frustum, const Vec4* point) {
  static const int kOrder[6] = {0, 1, 3, 2, 5, 4};
  for (const int i : kOrder) {
    if (PlaneValue(frustum->planes[i], *point) >= 0.0f) return kOverlapOutside;
  }
  return kOverlapContained;
}

OverlapResult OverlapFrustumSegment(const Frustum* frustum, const Segment* segment) {
  const Vec4 end = Add4(segment->origin, segment->direction);
  const bool originInside = OverlapFrustumPoint(frustum, &segment->origin) == kOverlapContained;
  const bool endInside = OverlapFrustumPoint(frustum, &end) == kOverlapContained;
  if (originInside && endInside) return kOverlapContained;
  if (originInside || endInside) return kOverlapIntersecting;
  static const int kOrder[6] = {0, 1, 3, 2, 4, 5};
  for (const int i : kOrder) {
    tl_float32 t;
    Vec4 crossing;
    if (!IntersectSegmentPlane(segment, &frustum->planes[i], &t, &crossing)) continue;
    bool onFace = true;
    for (const int side : kSidePlanes[i]) {
      // Below 0 or NaN: a value on a side plane does not count.
      if (PlaneValue(frustum->planes[side], crossing) >= 0.0f) onFace = false;
    }
    if (onFace) return kOverlapIntersecting;
  }
  return kOverlapOutside;
}

OverlapResult OverlapFrustumRectangle(const Frustum* frustum, const Rectangle* rectangle) {
  const Vec4& o = rectangle->origin;
  const Vec4 far0 = Add4(o, rectangle->edge0);
  const Vec4 corners[4] = {o, far0, Add4(o, rectangle->edge1), Add4(far0, rectangle->edge1)};
  if (AllInside(*frustum, corners, 4)) return kOverlapContained;

  Segment edges[4];
  OverlapTestDetail::RectangleEdges(*rectangle, edges);
  for (const Segment& edge : edges) {
    if (OverlapFrustumSegment(frustum, &edge) != kOverlapOutside) return kOverlapIntersecting;
  }

  // A rectangle cutting the frustum with no corner or edge inside: some
  // frustum edge passes through it. Zeroed, so that a frustum whose planes
  // do not meet in a corner still gives a defined answer.
  const tl_int32(*table)[2] = Frustum::FrustumEdgeTable();
  Vec4 frustumCorners[8] = {};
  frustum->FrustumCorners(frustumCorners);
  for (int i = 0; i < 12; ++i) {
    const Vec4& from = frustumCorners[table[i][0]];
    const Segment edge = {OverlapFloat::AsPoint(from),
                          OverlapFloat::DirectionBetween(frustumCorners[table[i][1]], from)};
    if (OverlapSegmentRectangle(&edge, rectangle)) return kOverlapIntersecting;
  }
  return kOverlapOutside;
}

// The core's own answer is passed on whole, its 1 included. With a radius above 0 that
// 1 never gets here (a core crossing a face is 0 from that face, within the radius), so it
// only shows for a radius of 0 (or one whose square rounds to 0): a capsule that is a bare
// segment, or a swept rectangle that is a bare rectangle, running through a face. Such a
// shape has points strictly inside the frustum, so it is intersecting; answering 0 would
// call it outside and a culling caller would drop what it should draw. Hence 1, not the 0
// that keeping only the core's 2 would give.
OverlapResult OverlapFrustumCapsule(const Frustum* frustum, const Capsule* capsule) {
  if (FaceWithinRadius(*frustum, capsule->radius, [capsule](const Triangle& face) {
        return SqrDistSegmentTriangle(capsule, &face, nullptr, nullptr, nullptr);
      }))
    return kOverlapIntersecting;
  return OverlapFrustumSegment(frustum, capsule);
}

OverlapResult OverlapFrustumSweptRectangle(const Frustum* frustum, const SweptRectangle* swept) {
  if (FaceWithinRadius(*frustum, swept->radius, [swept](const Triangle& face) {
        return SqrDistRectangleTriangle(swept, &face, nullptr, nullptr, nullptr, nullptr);
      }))
    return kOverlapIntersecting;
  return OverlapFrustumRectangle(frustum, swept);
}

OverlapResult OverlapFrustumTriangle(const Frustum* frustum, const Triangle* triangle) {
  const Vec4 vertices[3] = {triangle->origin, Add4(triangle->origin, triangle->edge0),
                            Add4(triangle->origin, triangle->edge1)};
  if (AllInside(*frustum, vertices, 3)) return kOverlapContained;
  Triangle faces[12];
  frustum->FrustumFaceTriangles(faces);
  for (const Triangle& face : faces) {
    if (OverlapTriangleTriangle(&face, triangle)) return kOverlapIntersecting;
  }
  return kOverlapOutside;
}
