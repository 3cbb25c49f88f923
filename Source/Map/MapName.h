// Map ids and map names. A map id packs four numbers AA << 24 | BB << 16 | CC << 8 | DD
// (AA the area); its name is "m" and the four numbers as two decimal digits each,
// joined by "_" ("m10_01_00_00"). The id -1 names no map. An area's name is "m" and AA
// as two digits ("m10").
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace NS_ZARN {

constexpr tl_uint32 kNoMapId = 0xFFFFFFFFu;
constexpr tl_int32 kMapNameLength = 12;
constexpr tl_int32 kAreaNameLength = 3;

// Reads the digit pairs at characters 1-2, 4-5, 7-8 and 10-11 without validating them
// (each pair is 10 * (first - '0') + (second - '0'), a pair above 255 spilling into
// the field above). The text must hold at least kMapNameLength characters.
tl_uint32 MapIdFromMapName(const tl_wchar* name);
// Writes the name and its terminator into 13 characters; false (nothing written) for -1.
bool MapNameFromMapId(tl_uint32 id, tl_wchar* name);
// The name, or "m??_??_??_??" for -1; answers the string.
TLString& FormatMapName(tl_uint32 id, TLString& out);
// The name into the string; false and the string unchanged for -1.
bool AssignMapName(TLString& out, tl_uint32 id);

// Writes "m" and AA and its terminator into 4 characters; false (nothing written) for -1.
bool AreaNameFromMapId(tl_uint32 id, tl_wchar* name);
bool AssignAreaName(TLString& out, tl_uint32 id);
// The area name, or "m??" for -1.
TLString& FormatAreaName(tl_uint32 id, TLString& out);

// The maps whose talk scripts, and those whose Lua scripts, come from the patch mount.
bool UsesPatchedTalkScript(tl_uint32 id);
bool UsesPatchedLuaScript(tl_uint32 id);

}  // namespace NS_ZARN
