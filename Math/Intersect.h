// Crossing tests: where a segment, ray or line meets a plane, sphere, box,
// rectangle, triangle or capsule, reported as parameters along the component
// (in units of its direction vector: 0 at the origin, 1 at a segment's far
// end) and, where stated, as points.
//
// Two arithmetic rules live here, each stated at its routines:
// - "double": every formula is evaluated in double precision and rounded to a
//   float wherever a result or a named intermediate is stored (the rule of the
//   rest of the math library);
// - "float": every product, sum and quotient is rounded to a float as it is
//   formed (the rule of the overlap tests, OverlapFloat.h).
//
// Outputs are written only on the paths each comment names; a test that
// returns false leaves its outputs as they were unless it says otherwise.
// Counts are unsigned 32-bit words. Dot products use x, y and z only; a point's
// w is taken as 1 when a plane is evaluated.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

struct Vec4;
struct Segment;
struct Ray;
struct Line;
struct Plane;
struct Sphere;
struct Capsule;
struct Triangle;
struct Rectangle;
struct Aabb;
struct Obb;

// ---- Planes and the circle entry parameter (double rule) -------------------

// The ray meets the plane when its origin is on or above the plane and it
// moves down, or below and moves up; no tolerance (a direction parallel to the
// plane misses, a nearly parallel one gives a huge t). An origin on the plane
// hits at t = +0 only when moving to the negative side. t = -h * (1 / m) with
// the reciprocal rounded first; point = origin + max(t, +0) * direction on all
// four lanes. Writes t and point only on a hit.
bool IntersectRayPlane(const Ray* ray, const Plane* plane, tl_float32* t, Vec4* point);

// False when |normal . direction| < 2^-23 (or NaN). Otherwise t = (-d - n . o)
// / (n . direction) by one division (negative and -0 kept) and point =
// origin + t * direction on all four lanes; true.
bool IntersectLinePlane(const Line* line, const Plane* plane, tl_float32* t, Vec4* point);

// The parameter at which the point (px, py) + t (dx, dy) enters the circle of
// squared radius rr around the origin: the smaller root of
// dd t^2 + 2 L t + H = 0 (L = p . d, H = |p|^2 - rr, dd = |d|^2 as the caller
// passes it), formed as H / (S - L) with S = sqrt(|L^2 - H dd|). Unguarded: a
// line that misses the circle still gets the value of the discriminant's
// magnitude, S = 0 or S = L the formula's infinities or NaN.
tl_float32 RayCircleEntryParam2D(tl_float32 px, tl_float32 py, tl_float32 dx, tl_float32 dy, tl_float32 dd,
                                 tl_float32 rr);
// The same routine under the name the sphere sweeps use.
tl_float32 SphereEdgeContactTime(tl_float32 dx, tl_float32 dz, tl_float32 vx, tl_float32 vz, tl_float32 vsq,
                                 tl_float32 rsq);

// ---- Spheres and the segment-plane crossing (double rule) ------------------

// True when the segment's ends lie strictly on opposite sides of the plane (an
// end on the plane gives false and writes nothing). Writes t (not clamped) and
// the point origin + clamp(t, 0, 1) * direction with w = 1.
bool IntersectSegmentPlane(const Segment* segment, const Plane* plane, tl_float32* t, Vec4* point);

// The crossings of the sphere's surface within the component's range, in
// increasing order: t[0 .. *count - 1]. With the roots t0 <= t1 of
// |origin + t direction - centre| = radius:
// - no real root: count 0, false, t untouched;
// - a double root (or a NaN discriminant): t[0] = the root, count 1 when it
//   lies in the range, else 0;
// - two roots: t[0] = t0 and t[1] = t1 are written first; then entry and exit
//   (count 2), entry only, exit only (t[0] overwritten with t1) or none.
// The segment's range [0, 1] is closed (a far end on the sphere counts); a
// segment wholly inside the sphere crosses nothing and gives false.
bool IntersectSegmentSphere(const Segment* segment, const Sphere* sphere, tl_float32 t[2], tl_uint32* count);
bool IntersectRaySphere(const Ray* ray, const Sphere* sphere, tl_float32 t[2], tl_uint32* count);
// A line with a zero direction has no crossing: count 0, false (t[0] = NaN).
bool IntersectLineSphere(const Line* line, const Sphere* sphere, tl_float32 t[2], tl_uint32* count);

// ---- Boxes by slab clipping (double rule) -----------------------------------

// t[0] = entry and t[1] = exit parameter of the clipped interval (written
// whenever no face rejects the component, even when the interval is empty).
// False when the component misses the box (count not written). Touching
// counts. Segments: the count of crossings strictly before the far end, listed
// in increasing order in t[0 ..]: 2 (enters and leaves), 1 (enters and ends
// inside, or starts inside and leaves: t[0] = exit), 0 (lies inside; true).
// Lines: count 2. A line starts from the float range +-3.4028235e+38, so a
// crossing beyond it is not found.
bool IntersectSegmentAabb(const Segment* segment, const Aabb* box, tl_float32 t[2], tl_uint32* count);
bool IntersectSegmentObb(const Segment* segment, const Obb* box, tl_float32 t[2], tl_uint32* count);
bool IntersectLineAabb(const Line* line, const Aabb* box, tl_float32 t[2], tl_uint32* count);
bool IntersectLineObb(const Line* line, const Obb* box, tl_float32 t[2], tl_uint32* count);

// ---- Rays against boxes (float rule) ----------------------------------------

// The line test's parameters that lie on the ray (>= 0), in order, and their
// number. False, t untouched, when the line misses; a line meeting the box only
// behind the origin gives true with count 0.
bool IntersectRayAabb(const Ray* ray, const Aabb* box, tl_float32 t[2], tl_uint32* count);
bool IntersectRayObb(const Ray* ray, const Obb* box, tl_float32 t[2], tl_uint32* count);
// Whether the ray meets the box; touching counts. A zero direction answers
// whether the origin lies in the box.
bool OverlapRayAabb(const Ray* ray, const Aabb* box);

// ---- Rectangles and triangles (double rule) ---------------------------------

// Where the component pierces the figure: origin + t direction =
// figure origin + u edge0 + v edge1. Bounds are closed. A component parallel to
// the figure's plane misses (even lying in it): the determinant of the normal
// equations must exceed a tolerance relative to the figure's and direction's
// squared lengths (about 0.03 degrees). The rectangle's edges are taken as
// perpendicular. Writes t, u and v only on a hit.
bool IntersectSegmentRectangle(const Segment* segment, const Rectangle* rectangle, tl_float32* t, tl_float32* u,
                               tl_float32* v);
bool IntersectRayRectangle(const Ray* ray, const Rectangle* rectangle, tl_float32* t, tl_float32* u, tl_float32* v);
bool IntersectLineRectangle(const Line* line, const Rectangle* rectangle, tl_float32* t, tl_float32* u, tl_float32* v);
bool IntersectSegmentTriangle(const Segment* segment, const Triangle* triangle, tl_float32* t, tl_float32* u,
                              tl_float32* v);
bool IntersectRayTriangle(const Ray* ray, const Triangle* triangle, tl_float32* t, tl_float32* u, tl_float32* v);
bool IntersectLineTriangle(const Line* line, const Triangle* triangle, tl_float32* t, tl_float32* u, tl_float32* v);

// The two points where the figures cut each other: the rectangle's four edges
// against the triangle, then the triangle's three edges against the rectangle,
// each hit written (origin + t direction, all four lanes) to the next point
// until two are found (true). Fewer than two: false, a single hit still written
// to first. Two hits at one place count as two.
bool IntersectRectangleTriangle(const Rectangle* rectangle, const Triangle* triangle, Vec4* first, Vec4* second);

// ---- Capsules (float rule) --------------------------------------------------

// Crossings of the capsule's surface, reported in the order found, not sorted:
// a path parallel to the axis (|cos| >= 1 - 2^-23) meets the two caps; else
// the side crossings (by increasing parameter), then the cap at the axis
// origin, then the cap at its end, stopping at two. Rim bounds are inclusive on
// both sides, so a crossing on a rim circle may be reported twice. *count (0,
// 1 or 2) is always written; t slots beyond it are untouched. The capsule's
// axis and the path's direction must be non-zero.
bool IntersectLineCapsule(const Line* line, const Capsule* capsule, tl_float32 t[2], tl_uint32* count);
// The line's parameters >= 0 (-0 kept, NaN dropped), in their order.
bool IntersectRayCapsule(const Ray* ray, const Capsule* capsule, tl_float32 t[2], tl_uint32* count);
// As the line, each report also within 0 <= t <= 1.
bool IntersectSegmentCapsule(const Segment* segment, const Capsule* capsule, tl_float32 t[2], tl_uint32* count);

// ---- Triangles (float rule) -------------------------------------------------

// Decides as OverlapTriangleTriangle (Overlap.h). Triangles meeting in general
// position: first and second receive the two ends of the stretch of the
// planes' common line inside both (all four lanes; their order comes from
// comparing the crossing points along one coordinate axis chosen from the
// line's direction, not from its sign; a single touching point is given as
// both ends) and *coplanar 0. Overlapping triangles in one plane: *coplanar = 1, the
// points untouched. False: nothing written. Every input is read before the
// outputs are written, first, then second, then the flag.
bool IntersectTriangleTriangle(const Triangle* a, const Triangle* b, Vec4* first, Vec4* second, tl_uint8* coplanar);

// ---- Planes against triangles (float rule) ----------------------------------

// Where the plane cuts the triangle: the crossings of its edges (origin to
// vertex 1, origin to vertex 2, vertex 1 to vertex 2, each crossing strictly,
// by IntersectSegmentPlane) written to first, then second. Two crossings: true.
// One crossing: the plane passes through the vertex opposite that edge, which
// becomes the second point (w = 1); true. A triangle parallel to the plane
// (|cos| within 2^-23 of 1), in it or not, gives false with nothing written; so
// does a plane that crosses no edge.
bool IntersectPlaneTriangle(const Plane* plane, const Triangle* triangle, Vec4* first, Vec4* second);

// ---- Push-out contacts (float rule) -----------------------------------------

// A body (sphere or capsule) against a flat primitive or a box: whether they
// overlap and, when they do, the push-out vector that moves the body out
// (direction from the flat primitive's nearest point to the body's, length
// the depth: radius minus distance; w = 0; the zero vector when that
// direction is zero). A miss leaves the push-out untouched.

// Strict: the squared distance from the centre to the rectangle below r^2.
// s and t (the nearest rectangle point's parameters) are written in any case.
bool IntersectRectangleSphere(const Rectangle* rectangle, const Sphere* sphere, tl_float32* s, tl_float32* t,
                              Vec4* push);
// Strict, by SqrDistSegmentRectangle; u (on the capsule's axis), s and t are
// written in any case. An axis touching or crossing the rectangle gives the
// zero push-out.
bool IntersectRectangleCapsule(const Rectangle* rectangle, const Capsule* capsule, tl_float32* s, tl_float32* t,
                               tl_float32* u, Vec4* push);
// Strict: |plane value of the centre| < r. The centre's projection on the
// plane (w = 1) goes to closest, when given, hit or not.
bool IntersectPlaneSphere(const Plane* plane, const Sphere* sphere, Vec4* closest, Vec4* push);
// Strict, by DistSegmentPlane; the plane point and u are written in any case.
// An axis reaching the plane gives the zero push-out.
bool IntersectPlaneCapsule(const Plane* plane, const Capsule* capsule, Vec4* planePoint, tl_float32* u, Vec4* push);
// Strict: sqrt of the squared distance to the triangle below r. s and t are
// written only on a hit, after the push-out.
bool IntersectSphereTriangle(const Sphere* sphere, const Triangle* triangle, Vec4* push, tl_float32* s, tl_float32* t);

// A sphere against a box: a distance of exactly r is touching (true, zero
// push-out). A centre outside: the push-out along the distance vector and the
// box point nearest the centre as contact. A centre inside (bounds included):
// the push-out carries the centre through the nearest face (several on a tie)
// and one radius beyond, the contact is the centre moved onto that face. Both
// outputs are written only on a hit; the push-out's w is 0.
bool IntersectAabbSphere(const Sphere* sphere, const Aabb* box, Vec4* push, Vec4* contact);
// The same in the box's frame (unit orthogonal axes). A negative half extent
// w contains nothing: a centre within the three extents then gives a zero
// push-out and the centre as contact.
bool IntersectObbSphere(const Sphere* sphere, const Obb* box, Vec4* push, Vec4* contact);
