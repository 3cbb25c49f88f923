// The object manager's debug pages ("WORLD OBJ MAN": load counters, the resource labels,
// a page per block with the placement export for the map editor and one page per object)
// and the report tags that name the map and the role responsible for it in the
// map-collision hit reports. Pages exist only under a debug-menu root.
#pragma once

#include <string>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class ObjRes;

// The resource label: "%sA%02dB%d:%s x%03d" (state mark, area and block of the owning
// block's map id, model name, reference count); "%s%s x%03d" without an owning block
// (map id -1). Marks: "○" state 0, "●" 6, "◎" 1-5 and 7, "×" otherwise.
std::u16string FormatObjResLabel(const ObjRes& res, tl_int32 mapId);

// A resource's label under the object manager's "Active OBJ RES" node (null without the
// page), and the removal of a resource label (nothing for null).
void* AddObjResActiveLabel(ObjRes& res);
void RemoveObjResLabel(void* label);

// The key names of the report tags, indices 0-16 ("user" .. "unknown"); "unknown" beyond.
const char16_t* ReportTagKeyName(tl_int32 index);
// The 38 report recipients: role names ("pg", "gd", "plan", "sound"), the rest
// "unknown"; "unknown" beyond.
const char16_t* ReportUserName(tl_int32 index);
// The role responsible for a map's area and block; "unknown" for maps outside the table.
const char16_t* ReportUserForMap(tl_int32 mapId);
// "[%s=%s]" with the key name and the value.
std::u16string FormatReportTag(tl_int32 key, const std::u16string& value);
std::u16string ReportMapTag(tl_int32 mapId);
std::u16string ReportUserTag(tl_int32 mapId);
// The user tag followed by the map tag.
std::u16string ReportTagsForMap(tl_int32 mapId);

// Euler angles (about X, then Z, then Y) of a 3x4 transform's rotation, in radians.
void ObjEulerFromTransform(const Mtx34& m, tl_float32* x, tl_float32* y, tl_float32* z);

}  // namespace NS_ZARN
