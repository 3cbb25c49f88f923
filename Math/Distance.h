// Distance queries between geometric primitives (records in Primitives.h).
//
// SqrDist... return squared distances, Dist... plain distances. Every output
// pointer may be null and is then skipped. Parameters are those of the
// records: t along a segment, ray or line direction; s along edge0 and t along
// edge1 of a rectangle or triangle. Dot products use x, y and z only.
//
// Where a query takes the best of several candidates, a later candidate wins
// only when it is strictly smaller, so the documented order decides ties.
// Parallel or degenerate configurations are detected by an absolute
// determinant below 2^-23.
//
// Degenerate records (a zero-length direction or edge, a triangle without
// area, a segment lying in a plane) give the distance to what the record
// still describes (a point, a segment), never a NaN.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

struct Vec4;
struct Segment;
struct Ray;
struct Line;
struct Plane;
struct Triangle;
struct Rectangle;

// Point and plane queries.
// |plane value| of the nearest point of the segment (0 when it crosses).
tl_float32 DistSegmentPlane(const Segment* segment, const Plane* plane, tl_float32* t, Vec4* closest);
tl_float32 SqrDistPointSegment(const Vec4* point, const Segment* segment, tl_float32* t);
tl_float32 SqrDistPointRay(const Vec4* point, const Ray* ray, tl_float32* t);
tl_float32 SqrDistPointLine(const Vec4* point, const Line* line, tl_float32* t);
tl_float32 SqrDistPointRectangle(const Vec4* point, const Rectangle* rectangle, tl_float32* s, tl_float32* t);
tl_float32 SqrDistPointTriangle(const Vec4* point, const Triangle* triangle, tl_float32* s, tl_float32* t);

// Linear components: s on the first argument, t on the second.
tl_float32 SqrDistSegmentSegment(const Segment* a, const Segment* b, tl_float32* s, tl_float32* t);
tl_float32 SqrDistSegmentRay(const Segment* segment, const Ray* ray, tl_float32* s, tl_float32* t);
tl_float32 SqrDistSegmentLine(const Segment* segment, const Line* line, tl_float32* s, tl_float32* t);
tl_float32 SqrDistRayRay(const Ray* a, const Ray* b, tl_float32* s, tl_float32* t);
tl_float32 SqrDistRayLine(const Ray* ray, const Line* line, tl_float32* rayT, tl_float32* lineT);
tl_float32 SqrDistLineLine(const Line* a, const Line* b, tl_float32* s, tl_float32* t);

// Linear components against polygons: r on the linear component, s and t on
// the polygon.
tl_float32 SqrDistSegmentRectangle(const Segment* segment, const Rectangle* rectangle, tl_float32* r, tl_float32* s,
                                   tl_float32* t);
tl_float32 SqrDistSegmentTriangle(const Segment* segment, const Triangle* triangle, tl_float32* r, tl_float32* s,
                                  tl_float32* t);
tl_float32 SqrDistLineTriangle(const Line* line, const Triangle* triangle, tl_float32* r, tl_float32* s, tl_float32* t);
tl_float32 SqrDistRayTriangle(const Ray* ray, const Triangle* triangle, tl_float32* r, tl_float32* s, tl_float32* t);
// Returns the squared distance as computed (no absolute value).
tl_float32 SqrDistLineRectangle(const Line* line, const Rectangle* rectangle, tl_float32* r, tl_float32* s,
                                tl_float32* t);
tl_float32 SqrDistRayRectangle(const Ray* ray, const Rectangle* rectangle, tl_float32* r, tl_float32* s, tl_float32* t);

// Primitives against a plane: |plane value| of the nearest point.
tl_float32 DistRayPlane(const Ray* ray, const Plane* plane, tl_float32* t, Vec4* closest);
tl_float32 DistRectanglePlane(const Rectangle* rectangle, const Plane* plane, tl_float32* s, tl_float32* t,
                              Vec4* closest);
// Note the order: plane first, point output before the parameters.
tl_float32 DistPlaneTriangle(const Plane* plane, const Triangle* triangle, Vec4* closest, tl_float32* s, tl_float32* t);

// Polygon pairs: (s0, s1) on the first polygon, (t0, t1) on the second.
tl_float32 SqrDistRectangleRectangle(const Rectangle* a, const Rectangle* b, tl_float32* s0, tl_float32* s1,
                                     tl_float32* t0, tl_float32* t1);
tl_float32 SqrDistRectangleTriangle(const Rectangle* rectangle, const Triangle* triangle, tl_float32* s0,
                                    tl_float32* s1, tl_float32* t0, tl_float32* t1);
tl_float32 SqrDistTriangleTriangle(const Triangle* a, const Triangle* b, tl_float32* s0, tl_float32* s1, tl_float32* t0,
                                   tl_float32* t1);
