// Overlap tests between geometric primitives (records in Primitives.h) and the
// small vector operations that live with them. The box operations are methods
// of Obb and Frustum (Primitives.h).
//
// Conventions every test follows unless its comment says otherwise:
// - Single precision: every product, sum and quotient is rounded to a float
//   as it is formed. Dot and cross products use x, y and z only; w lanes never
//   change a decision.
// - Contact against a radius is strict: squared distance < radius * radius; a
//   distance equal to the radius, or a NaN, is no contact.
// - Separating-axis and plane-side rejections are strict, so touching shapes
//   are not separated.
// - Inside a six-plane set means every plane value strictly below 0.
// - Zero band: a plane distance or determinant counts as zero unless its
//   magnitude is strictly greater than 2^-23; a NaN counts as zero.
// - Normalising a zero vector gives the zero vector, an infinitely long one
//   four +infinities; degenerate primitives fall through the arithmetic.
// - An operation that fills a caller's array returns false and writes nothing
//   for a null array. Vector operations return their output.
// - No test keeps state, allocates, locks or reports an error.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

struct Vec4;
struct Segment;
struct Capsule;
struct Plane;
struct Triangle;
struct Rectangle;
struct SweptRectangle;
struct Aabb;
struct Obb;
struct Frustum;

// Three-way answer of the tests against a six-plane set.
typedef tl_int32 OverlapResult;
constexpr OverlapResult kOverlapOutside = 0;
constexpr OverlapResult kOverlapIntersecting = 1;
constexpr OverlapResult kOverlapContained = 2;

// True when the segment's two ends lie strictly on opposite sides of the
// plane: an end on the plane, or a NaN, gives false.
bool OverlapSegmentPlane(const Segment* segment, const Plane* plane);
bool TestSegmentPlane(const Segment* segment, const Plane* plane);

// True when an edge of the triangle crosses the plane strictly; a triangle
// parallel to the plane (|cos| within 2^-23 of 1) gives false, a zero-area one
// is decided by its edges.
bool OverlapPlaneTriangle(const Plane* plane, const Triangle* triangle);

// The plane through p0, p1, p2: unit normal of (p1 - p0) x (p2 - p0), d so that
// p0 lies on it. Coincident or collinear points give (0, 0, 0, +0). Writes all
// four lanes; w lanes of the points are not read. Returns out.
Plane* PlaneFromPoints(Plane* out, const Vec4* p0, const Vec4* p1, const Vec4* p2);

// True when the capsule's segment comes strictly within its radius of the
// rectangle.
bool OverlapRectangleCapsule(const Rectangle* rectangle, const Capsule* capsule);
bool TestRectangleCapsule(const Rectangle* rectangle, const Capsule* capsule);

// Contact between a capsule and the box's surface: a capsule wholly inside the
// box without reaching within its radius of a face gives false.
bool OverlapObbCapsule(const Obb* box, const Capsule* capsule);
// Contact between a swept rectangle's surface and the box's surface.
bool OverlapObbSweptRectangle(const Obb* box, const SweptRectangle* swept);

// Compares a and b in the lanes (x, y, z, x) against the tolerance: a lane is
// all ones unless tolerance < |a - b| (NaN lanes pass), else 0. *flag becomes
// 0x20 when all four lanes pass, else 0. w lanes are not read. Returns mask.
constexpr tl_uint32 kVec3WithinToleranceAll = 0x20;
Vec4* Vec3WithinTolerance(Vec4* mask, tl_uint32* flag, const Vec4* a, const Vec4* b, const Vec4* tolerance);

// ---- Boxes and triangles ----------------------------------------------------

// True when a.maximum >= b.minimum and b.maximum >= a.minimum on x, y and z:
// touching boxes overlap, a NaN does not. w lanes are not compared.
bool AabbOverlaps(const Aabb* a, const Aabb* b);

// Separating axes of a triangle against a box, cheapest first: the two
// bounding boxes, the triangle's plane, the nine box axes crossed with the
// triangle's edges. Touching counts as overlapping; a NaN coordinate gives
// false; w lanes change nothing. A triangle without area is decided as the
// point or segment its vertices span.
bool OverlapAabbTriangle(const Aabb* box, const Triangle* triangle);
// The same in the box's own frame: the vertices go through the general
// inverse of the frame (divided by w' when w' is not zero), so scaled,
// sheared and projective frames are handled. The half extents' w is not read.
bool OverlapObbTriangle(const Obb* box, const Triangle* triangle);

// ---- Triangles against triangles --------------------------------------------

// True when the triangles touch or intersect. Each triangle's vertices are
// first tested against the other's plane (zero band 2^-23); triangles in one
// plane are separated by their six edge lines, where touching separates:
// coplanar triangles sharing only an edge or a vertex do not overlap. A
// triangle without area overlaps nothing.
bool OverlapTriangleTriangle(const Triangle* a, const Triangle* b);

// ---- Shapes against a frustum (six outward planes) --------------------------

// 2 when the point is strictly inside every plane (planes in the order 0, 1,
// 3, 2, 5, 4; a point on a plane is outside, a NaN value does not reject),
// else 0.
OverlapResult OverlapFrustumPoint(const Frustum* frustum, const Vec4* point);
// 2 when both ends are inside, 1 when one is, or when the segment crosses a
// plane strictly inside its four side planes (a crossing on a side plane does
// not count), else 0.
OverlapResult OverlapFrustumSegment(const Frustum* frustum, const Segment* segment);
// 2 when the four corners are inside; 1 when an edge reaches the inside or a
// frustum edge crosses the rectangle (half-open in the rectangle's
// parameters); else 0.
OverlapResult OverlapFrustumRectangle(const Frustum* frustum, const Rectangle* rectangle);
// 1 when a face triangle lies strictly within the radius of the axis, else the
// axis against the frustum, its 1 included: a radius-0 capsule crossing a face is
// intersecting (1), never outside.
OverlapResult OverlapFrustumCapsule(const Frustum* frustum, const Capsule* capsule);
// 1 when a face triangle lies strictly within the radius of the rectangle,
// else the rectangle against the frustum, its 1 included (a radius-0 swept
// rectangle crossing a face is intersecting).
OverlapResult OverlapFrustumSweptRectangle(const Frustum* frustum, const SweptRectangle* swept);
// 2 when the three vertices are inside; 1 when the triangle overlaps a face
// triangle (OverlapTriangleTriangle), else 0.
OverlapResult OverlapFrustumTriangle(const Frustum* frustum, const Triangle* triangle);
