// The naming side of a cut's parts: every root bone of a cut skeleton stands for one
// placed thing, named after it ("c1234_0000" a character, "m2000b1_0000" a map piece;
// "A10_02_" in front names the thing's area and block). Events find their part by a
// target name built from a target record.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// A root bone name split into the part name proper and, with the area prefix, the
// area and block numbers. The prefix counts only for a name of 8 or more characters
// beginning with "a" or "A" whose characters 2-3 and 5-6 are decimal digits; any other
// name is plain (area and block -1).
struct RemoPartName {
  const char* proper = nullptr;  // points into the bone name
  tl_int32 areaNo = -1;
  tl_int32 blockNo = -1;
};
RemoPartName RemoSplitPartName(const char* boneName);

// The target record of a part event: kind (0 character, 1 object, 2 map piece, 3 hit,
// 4 dummy), model number, instance number (negative: none), block number (negative:
// the cut's), area number (0 or negative: the cut's).
struct RemoTarget {
  tl_int16 kind = 0;
  tl_int16 model = 0;
  tl_int16 instance = -1;
  tl_int8 block = -1;
  tl_int8 area = 0;
};
static constexpr tl_uint32 kRemoTargetSize = 8;
// Reads a target record; false when fewer than 8 bytes are given.
bool RemoReadTarget(const tl_uint8* bytes, tl_uint32 size, RemoTarget* out);
// The target's name ("m1234b1_0005"); false for an unknown kind or a small buffer.
bool RemoTargetName(const RemoTarget& target, char* out, tl_uint32 capacity);
// The target's area and block numbers with the cut's own filled in.
void RemoTargetPlace(const RemoTarget& target, tl_int32 cutAreaNo, tl_int32 cutBlockNo, tl_int32* areaNo,
                     tl_int32* blockNo);

}  // namespace NS_ZARN
