// Map ids and map names. A map id packs four numbers AA << 24 | BB << 16 | CC << 8 | DD
// (AA the area); its name is "m" and the four numbers as two decimal digits each,
// joined by "_" ("m10_01_00_00"). The id -1 names no map.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

constexpr tl_uint32 kNoMapId = 0xFFFFFFFFu;
constexpr tl_int32 kMapNameLength = 12;

// Reads the digit pairs at characters 1-2, 4-5, 7-8 and 10-11 without validating them
// (each pair is 10 * (first - '0') + (second - '0'), a pair above 255 spilling into
// the field above). The text must hold at least kMapNameLength characters.
tl_uint32 MapIdFromMapName(const tl_wchar* name);
// Writes the name and its terminator into 13 characters; false (nothing written) for -1.
bool MapNameFromMapId(tl_uint32 id, tl_wchar* name);

}  // namespace NS_ZARN
