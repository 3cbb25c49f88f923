// The kernel's accessors of the two read-only tables that describe the twelve edges of a
// box, for the box overlap tests. The tables themselves are the math library's (one copy
// in the program): the box routines reach them as Aabb::AabbEdgeTable and
// Aabb::AabbEdgeDirections.
//
// Corner k of a box is centre +/- each half-extent along its axis, with signs
// (first, second, third axis): 0 ---, 1 +--, 2 ++-, 3 -+-, 4 --+, 5 +-+, 6 +++, 7 -++.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace TLKR {

constexpr tl_int32 kBoxEdgeCount = 12;

// The box edge table: twelve rows (first corner, second corner).
const tl_int32 (*GetStaticRecordA())[2];
// The box edge direction table: twelve rows matching GetStaticRecordA row by row, each
// the unit vector halfway between the outward normals of the two faces meeting at the
// edge, in the box's own axes; w is always 1.
const Vec4* GetStaticRecordB();

}  // namespace TLKR
