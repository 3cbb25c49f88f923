// Rectangles against rectangles, planes, boxes and triangles, by running the
// edges of each figure through the segment tests.

#include "Math/Overlap.h"
#include "Math/OverlapTest.h"
#include "Math/OverlapTestDetail.h"

using namespace OverlapTestDetail;

namespace {

// Phase 1 of every flat-figure test: a rectangle edge meets the other figure.
template <typename Meets>
bool AnyRectangleEdge(const Rectangle& r, Meets meets) {
  Segment edges[4];
  RectangleEdges(r, edges);
  for (const Segment& edge : edges) {
    if (meets(edge)) return true;
  }
  return false;
}

// Phase 2 against a box: a box edge, in edge-table order, meets the
// rectangle.
template <typename Meets>
bool AnyBoxEdge(const Vec4 corners[8], Meets meets) {
  for (int i = 0; i < 12; ++i) {
    if (meets(BoxEdge(corners, i))) return true;
  }
  return false;
}

}  // namespace

bool TestRectangleRectangle(const Rectangle* a, const Rectangle* b) {
  // Parallel figures need no early-out: every edge of one is then parallel
  // to the other, and the segment test rejects it.
  if (AnyRectangleEdge(*a, [b](const Segment& e) { return TestSegmentRectangle(&e, b); })) return true;
  return AnyRectangleEdge(*b, [a](const Segment& e) { return TestSegmentRectangle(&e, a); });
}

bool TestRectanglePlane(const Rectangle* rectangle, const Plane* plane) {
  // The corners in edge order: origin, its far end along edge0, the far
  // corner, the far end along edge1. Corners strictly on both sides mean the
  // plane cuts the rectangle, even where it passes through two opposite
  // corners and no single edge has ends of opposite signs.
  using OverlapFloat::PointPlus;
  const Vec4 end1 = PointPlus(rectangle->origin, rectangle->edge1);
  const Vec4 corners[4] = {
      OverlapFloat::AsPoint(rectangle->origin),
      PointPlus(rectangle->origin, rectangle->edge0),
      PointPlus(end1, rectangle->edge0),
      end1,
  };
  bool below = false;
  bool above = false;
  for (const Vec4& c : corners) {
    const tl_float32 v = PlaneValue(*plane, c);
    below = below || v < 0.0f;
    above = above || v > 0.0f;
  }
  return below && above;
}

bool TestRectangleAabb(const Rectangle* rectangle, const Aabb* box) {
  if (AnyRectangleEdge(*rectangle, [box](const Segment& e) { return TestSegmentAabb(&e, box); })) return true;
  Vec4 corners[8];
  box->AabbGetCorners(corners);
  return AnyBoxEdge(corners, [rectangle](const Segment& e) { return TestSegmentRectangle(&e, rectangle); });
}

bool TestRectangleObb(const Rectangle* rectangle, const Obb* box) {
  if (AnyRectangleEdge(*rectangle, [box](const Segment& e) { return TestSegmentObb(&e, box); })) return true;
  Vec4 corners[8];
  box->ObbGetCorners(corners);
  return AnyBoxEdge(corners, [rectangle](const Segment& e) { return TestSegmentRectangle(&e, rectangle); });
}

bool TestRectangleTriangle(const Rectangle* rectangle, const Triangle* triangle) {
  if (AnyRectangleEdge(*rectangle, [triangle](const Segment& e) { return TestSegmentTriangle(&e, triangle); }))
    return true;
  using OverlapFloat::AsDirection;
  using OverlapFloat::AsPoint;
  const Segment edges[3] = {
      {AsPoint(triangle->origin), AsDirection(triangle->edge0)},
      {AsPoint(triangle->origin), AsDirection(triangle->edge1)},
      {OverlapFloat::PointPlus(triangle->origin, triangle->edge0),
       OverlapFloat::DirectionBetween(triangle->edge1, triangle->edge0)},
  };
  for (const Segment& edge : edges) {
    if (TestSegmentRectangle(&edge, rectangle)) return true;
  }
  return false;
}

bool TestAabbSweptRectangle(const Aabb* box, const SweptRectangle* swept) {
  if (AnyRectangleEdge(*swept, [box](const Segment& e) { return TestSegmentAabb(&e, box); })) return true;
  Vec4 corners[8];
  box->AabbGetCorners(corners);
  return AnyBoxEdge(corners, [swept](const Segment& e) {
    Capsule capsule;
    capsule.origin = e.origin;
    capsule.direction = e.direction;
    capsule.radius = swept->radius;
    return TestRectangleCapsule(swept, &capsule);
  });
}
