// Orientation builders: axis-angle rotations, view matrices, the Mtx34 of a
// quaternion, the shortest-arc rotation between two directions, and the small
// per-lane comparisons and setters that sit beside them.
#pragma once

#include "Math/MathTypes.h"

struct Obb;

// Rotation by angle about the axis, normalised first (w ignored); row 3 = (0, 0, 0, 1).
Mtx44* Mtx44RotationAxis(Mtx44* out, const Vec4* axis, tl_float32 angle);
// The same with the axis taken as unit length (not normalised).
Mtx44* Mtx44RotationNormal(Mtx44* out, const Vec4* axis, tl_float32 angle);

// out = half extents followed by the frame, copied unchanged.
Obb* ObbSet(Obb* out, const Vec4* halfExtents, const Mtx44* frame);
// True when the point, projected on the box's axes about its centre, lies within
// plus and minus the half extents (bounds inclusive). Any NaN among the compared
// values, or a negative w half extent, gives false.
bool PointInObb(const Vec4* point, const Obb* box);

// Left-handed view matrix: dir becomes +z, up (made perpendicular) +y.
Mtx44* Mtx44LookTo(Mtx44* out, const Vec4* eye, const Vec4* dir, const Vec4* up);
Mtx44* Mtx44LookAt(Mtx44* out, const Vec4* eye, const Vec4* target, const Vec4* up);
// Rotation matrix of q (not normalised), zero translation.
Mtx34* Mtx34FromQuat(Mtx34* out, const Quat* q);
// out = in with (x, y, z) added to the translation column (every element goes
// through the addition).
Mtx34* Mtx34Translate(Mtx34* out, const Mtx34* in, tl_float32 x, tl_float32 y, tl_float32 z);
// Shortest-arc rotation taking the direction of `from` (the receiver) to that of `to`.
Quat* QuatRotationBetween(const Vec4* from, Quat* out, const Vec4* to);

// Lane masks: set where not (b >= a), resp. not (a >= b); NaN lanes are set in both.
Vec4* Vec4CmpGt(Vec4* out, const Vec4* a, const Vec4* b);
Vec4* Vec4CmpLt(Vec4* out, const Vec4* a, const Vec4* b);
// In every lane not (v >= receiver), resp. not (receiver >= v).
bool Vec4AllGreater(const Vec4* receiver, const Vec4* v);
bool Vec4AllLess(const Vec4* receiver, const Vec4* v);
Quat* QuatSetIdentity(Quat* out);
Vec4* Vec4SplatEpsilon(Vec4* out);
