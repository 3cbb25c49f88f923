// Yes-or-no overlap tests and the three-way classifications against planes
// and frusta (records in Primitives.h).
//
// Arithmetic: the math library's rule. Each formula (a dot or cross product,
// a plane value, a sum of products) is evaluated in double precision from the
// single-precision operands and rounded to a float where it is stored. Dot
// and cross products use x, y and z only; a point's w is taken as 1 when a
// plane is evaluated. A determinant or denominator is usable when its
// magnitude is at least 2^-23 (a NaN is not).
//
// Boundaries are part of each test's contract and differ by family:
// - Classifications (TestResult) against frusta and planes work plane by
//   plane on unnormalised planes and are conservative near edges and corners
//   (they may report 1 for a volume just outside).
// - Linear components against rectangles and triangles are half-open: the
//   figure's parameters in [0, 1) (a triangle's s, r >= 0 with s + r < 1), a
//   segment's parameter in [0, 1), a ray's t >= 0. Components parallel to the
//   figure (coplanar included) do not meet it.
// - Separating-axis tests (boxes, segments, lines, rays) count touching as
//   meeting.
// - The flat-figure tests run edges through the segment tests, so coplanar
//   figures do not meet.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/Overlap.h"

struct Vec4;
struct Segment;
struct Ray;
struct Line;
struct Plane;
struct Sphere;
struct Capsule;
struct Triangle;
struct Rectangle;
struct SweptRectangle;
struct Aabb;
struct Obb;
struct Frustum;

// 0 outside, 1 intersecting (the second operand crosses the first's
// boundary), 2 contained.
typedef OverlapResult TestResult;

// Planes and frusta against boxes.
// True when the plane meets the box, touching included (a NaN gives true).
bool TestPlaneAabb(const Plane* plane, const Aabb* box);
// 1 when the frustum's corners lie on both sides of the plane (a corner on the
// plane counts as below it), else 0.
tl_int32 TestFrustumPlane(const Frustum* frustum, const Plane* plane);
// Through each plane's nearest and farthest box corners: 0 when a nearest
// value is > 0 (or NaN), else 1 when a farthest value is > 0, else 2.
TestResult TestFrustumAabb(const Frustum* frustum, const Aabb* box);
// By the signed distances to the normalised planes: 0 when a distance is
// >= the radius (touching from outside is outside), 1 when one lies in
// [-radius, radius], else 2.
TestResult TestFrustumSphere(const Frustum* frustum, const Sphere* sphere);
// TestFrustumAabb in the box's own frame.
TestResult TestFrustumObb(const Frustum* frustum, const Obb* box);

// Linear components against rectangles and triangles (half-open, above).
bool TestSegmentRectangle(const Segment* segment, const Rectangle* rectangle);
bool TestRayRectangle(const Ray* ray, const Rectangle* rectangle);
bool TestLineRectangle(const Line* line, const Rectangle* rectangle);
bool TestSegmentTriangle(const Segment* segment, const Triangle* triangle);
bool TestRayTriangle(const Ray* ray, const Triangle* triangle);
bool TestLineTriangle(const Line* line, const Triangle* triangle);

// Linear components against closed boxes by separating axes. A segment with
// a zero direction is its origin point, and so is a line or a ray with a
// zero direction.
bool TestSegmentAabb(const Segment* segment, const Aabb* box);
bool TestSegmentObb(const Segment* segment, const Obb* box);
bool TestLineAabb(const Line* line, const Aabb* box);
bool TestLineObb(const Line* line, const Obb* box);
bool TestRayObb(const Ray* ray, const Obb* box);

// Flat figures. Edges are run through the segment tests: an edge of one
// rectangle through the other, a box edge through the rectangle.
bool TestRectangleRectangle(const Rectangle* a, const Rectangle* b);
// True when the rectangle's corners lie strictly on both sides of the plane.
bool TestRectanglePlane(const Rectangle* rectangle, const Plane* plane);
bool TestRectangleAabb(const Rectangle* rectangle, const Aabb* box);
bool TestRectangleObb(const Rectangle* rectangle, const Obb* box);
bool TestRectangleTriangle(const Rectangle* rectangle, const Triangle* triangle);
// A rectangle edge meeting the box, or a box edge strictly within the sweep
// radius of the rectangle.
bool TestAabbSweptRectangle(const Aabb* box, const SweptRectangle* swept);

// Spheres and planes against boxes and triangles.
// Squared distance from the centre to the box <= radius squared (a NaN gives
// true).
bool TestSphereAabb(const Sphere* sphere, const Aabb* box);
bool TestSphereObb(const Sphere* sphere, const Obb* box);
// A vertex within the radius (<=), or the triangle strictly within it: a
// sphere touching a vertex meets the triangle, one touching an edge or the
// face does not.
bool TestSphereTriangle(const Sphere* sphere, const Triangle* triangle);
// The box's smallest plane value <= 0 and its largest >= 0 (a NaN gives
// true).
bool TestPlaneObb(const Plane* plane, const Obb* box);

// Boxes against boxes by the fifteen separating axes; touching meets.
bool TestAabbObb(const Aabb* a, const Obb* b);
bool TestObbObb(const Obb* a, const Obb* b);

// The capsule and the box overlap in each of the three coordinate-plane
// projections. Conservative: a capsule passing obliquely near a box edge or
// corner can be reported as meeting it.
bool TestAabbCapsule(const Aabb* box, const Capsule* capsule);

// The names the culling and region code use for the same tests.
inline TestResult OverlapFrustumAabb(const Frustum* frustum, const Aabb* box) { return TestFrustumAabb(frustum, box); }
inline TestResult OverlapFrustumObb(const Frustum* frustum, const Obb* box) { return TestFrustumObb(frustum, box); }
inline TestResult OverlapFrustumSphere(const Frustum* frustum, const Sphere* sphere) {
  return TestFrustumSphere(frustum, sphere);
}
inline bool OverlapPlaneAabb(const Plane* plane, const Aabb* box) { return TestPlaneAabb(plane, box); }
inline bool OverlapSegmentRectangle(const Segment* segment, const Rectangle* rectangle) {
  return TestSegmentRectangle(segment, rectangle);
}
