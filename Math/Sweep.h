// Moving spheres: when a sphere moving with constant velocity first touches
// (or comes closest to) a moving line, sphere, box, segment or plane, and
// where. A body's position at time t is its position at time 0 plus t times
// its velocity; time is in whatever unit the velocities use. Velocities are
// read on x, y and z (their w lanes enter only the w of a reported point
// where a comment says so).
//
// Two arithmetic rules, stated at each group (see Intersect.h): "double"
// (each formula evaluated in double and rounded where it is stored) and
// "float" (every product, sum and quotient rounded to a float as it is
// formed).
//
// Outputs: the time and the point are written on every path that returns true
// and on no path that returns false, unless a comment says otherwise. All
// output pointers are required.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

struct Vec4;
struct Segment;
struct Line;
struct Plane;
struct Sphere;
struct Aabb;
struct Obb;

// ---- Spheres against lines and spheres (double rule) ------------------------

// Whether the sphere's centre comes within its radius of the moving line
// (strictly within counts, exactly at the radius too) at the moment of
// closest approach, taken no earlier than 0. The time written is that moment
// (not the first touch); the point is the line's point nearest the centre
// then, w = 1. Motion along the line (or none) is judged at time 0, where the
// point is origin + s direction on all four lanes.
bool IntersectMovingSphereLine(const Line* line, const Sphere* sphere, const Vec4* lineVelocity,
                               const Vec4* sphereVelocity, Vec4* point, tl_float32* time);
// The same with the moment of closest approach clamped to the limit.
bool IntersectMovingSphereLineWithin(const Line* line, const Sphere* sphere, const Vec4* lineVelocity,
                                     const Vec4* sphereVelocity, tl_float32 limit, Vec4* point, tl_float32* time);

// Whether the spheres touch at some time >= 0: the first contact time (0 when
// they touch or overlap at the start) and the contact point, which divides
// the centres at that time in the ratio of the radii (w = 1 plus the
// velocities' w terms); spheres touching or overlapping at the start give the
// midpoint of the centres, w = 1.
bool IntersectMovingSphereSphere(const Sphere* sphere0, const Sphere* sphere1, const Vec4* velocity0,
                                 const Vec4* velocity1, Vec4* point, tl_float32* time);
// The same, true exactly when that first contact lies in [0, limit].
bool IntersectMovingSphereSphereWithin(const Sphere* sphere0, const Sphere* sphere1, const Vec4* velocity0,
                                       const Vec4* velocity1, tl_float32 limit, Vec4* point, tl_float32* time);

// ---- Spheres against boxes (float rule) -------------------------------------

// When the moving sphere first touches the moving box: true with the first
// contact time and the contact point, placed against the box at its starting
// position (the box's own motion up to the contact time is not added). A
// centre inside the box gives time 0 and the centre (w = 1) at once; a sphere
// already touching the box gives time 0 and the box point nearest the centre.
// The contact point is the touched box point, except at a corner reached from
// beyond all three faces, where it is the sphere's centre at the contact
// time. False when the sphere misses or moves away.
bool SweepAabbSphere(const Sphere* sphere, const Aabb* box, const Vec4* sphereVelocity, const Vec4* boxVelocity,
                     Vec4* point, tl_float32* time);
bool SweepObbSphere(const Sphere* sphere, const Obb* box, const Vec4* sphereVelocity, const Vec4* boxVelocity,
                    Vec4* point, tl_float32* time);
// The same, false (with the time still written, the point not) when the
// contact comes after largestTime.
bool SweepAabbSphereLimited(const Sphere* sphere, const Aabb* box, const Vec4* sphereVelocity, const Vec4* boxVelocity,
                            tl_float32 largestTime, Vec4* point, tl_float32* time);
bool SweepObbSphereLimited(const Sphere* sphere, const Obb* box, const Vec4* sphereVelocity, const Vec4* boxVelocity,
                           tl_float32 largestTime, Vec4* point, tl_float32* time);

// ---- Spheres against segments and planes (float rule) -----------------------

// When, within one unit of time, the moving sphere first touches the moving
// segment (its direction does not change). A sphere touching or overlapping
// the segment at the start gives time 0 and the point where the segment
// enters the sphere (the segment point nearest the centre when the segment
// lies wholly inside). Otherwise the first contact of the centre's relative
// path with the capsule of the segment and the radius: the time, and the
// point of the moved segment nearest the moved centre. Contacts after time 1
// are not found. The velocities must differ unless there is contact at the
// start.
bool SweepSegmentSphere(const Segment* segment, const Sphere* sphere, const Vec4* segmentVelocity,
                        const Vec4* sphereVelocity, Vec4* point, tl_float32* time);
// The same, false (nothing written) for a contact after largestTime; the
// contact at the start is not limited.
bool SweepSegmentSphereLimited(const Segment* segment, const Sphere* sphere, const Vec4* segmentVelocity,
                               const Vec4* sphereVelocity, tl_float32 largestTime, Vec4* point, tl_float32* time);

// When the moving sphere first touches the moving plane (unit normal). A
// sphere within its radius of the plane (bounds included) gives time 0 and the
// centre's projection on the plane (w = 1). Otherwise, when it approaches the
// plane, the time and the point of the moved sphere that meets the plane
// (w = 1 plus the time times the sphere velocity's w); false when it does not.
bool SweepPlaneSphere(const Plane* plane, const Sphere* sphere, const Vec4* planeVelocity, const Vec4* sphereVelocity,
                      Vec4* point, tl_float32* time);
// The same, false (nothing written) for a contact after largestTime; contact
// at the start is not limited.
bool SweepPlaneSphereLimited(const Plane* plane, const Sphere* sphere, const Vec4* planeVelocity,
                             const Vec4* sphereVelocity, tl_float32 largestTime, Vec4* point, tl_float32* time);
