// Read-only tables describing the twelve edges of a box, for the box overlap tests.
// Corner k of a box is centre +/- each half-extent along its axis, with signs
// (first, second, third axis): 0 ---, 1 +--, 2 ++-, 3 -+-, 4 --+, 5 +-+, 6 +++, 7 -++.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {

// One edge: the segment from corner `first` to corner `second`.
struct TLBoxEdge {
  tl_int32 first;
  tl_int32 second;
};

// One edge direction in the box's own axes: the unit vector halfway between the
// outward normals of the two faces meeting at the edge; w is always 1.
struct TLBoxEdgeDirection {
  float x;
  float y;
  float z;
  float w;
};

constexpr tl_int32 kBoxEdgeCount = 12;

// The box edge table (12 rows).
const TLBoxEdge* GetStaticRecordA();
// The box edge direction table (12 rows, matching GetStaticRecordA row by row).
const TLBoxEdgeDirection* GetStaticRecordB();

}  // namespace TLKR
