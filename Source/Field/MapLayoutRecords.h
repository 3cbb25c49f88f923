// The records of a block's map layout that the placed-feature managers read: points
// (regions), the common data of events, and the draw groups and entity bytes of parts.
// Everything is read through the layout's view; nothing outside the copy is touched and
// a field that is not there reads as none.
//
// Points: shape kind at 0x0C, position 0x10, rotation 0x1C (radians once loaded), the
// shape data's floats at the offset in 0x2C, the entity block (entity id first) at the
// offset in 0x30. Events: the id block at 0x10 holds the part index, the point index and
// the entity id; the kind's data at 0x14. Parts: the draw groups are the four words at
// 0x38; the entity block at 0x58 holds the light, fog and scattering ids as signed
// bytes 4, 5 and 6.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/Res/Map/MsbResCap.h"

namespace NS_ZARN {

enum MapShapeKind : tl_int32 {
  kShapePoint = 0,
  kShapeCircle = 1,
  kShapeSphere = 2,
  kShapeCylinder = 3,
  kShapeRect = 4,
  kShapeBox = 5,
};

// The event kinds the placed-feature managers take.
enum MapEventKind : tl_int32 {
  kMapEventLight = 0,
  kMapEventSound = 1,
  kMapEventSfx = 2,
  kMapEventTreasure = 4,
};

// A point record of a loaded layout: the layout and the entry (none when either is
// missing).
struct MapPointRef {
  const MsbView* layout = nullptr;
  MsbEntry entry;
  explicit operator bool() const { return layout && entry; }
};

// A point record as a region reads it: a plain copy that its owner may edit (the debug
// page moves and turns it).
struct MapPointParam {
  const char* name = "";
  tl_int32 shapeKind = 0;
  tl_float32 position[3] = {0, 0, 0};
  tl_float32 rotation[3] = {0, 0, 0};
  bool hasShape = false;
  tl_float32 shape[3] = {0, 0, 0};
  bool hasEntity = false;
  tl_int32 entityId = -1;
  // Where the copy came from (the layout and its POINT entry): the region's debug page
  // finds the block that lists it.
  MapPointRef source;
};

struct MapEventCommon {
  tl_int32 partIndex = -1;
  tl_int32 pointIndex = -1;
  tl_int32 entityId = -1;
};

// Points by their place in the POINT list (none outside it), and the list's record count.
inline tl_int32 GetMapPointCount(const MsbView* layout) { return layout ? layout->GetEntryCount(kMsbRegions) : 0; }
MapPointRef GetMapPoint(const MsbView* layout, tl_int32 index);
// The entity id of a point, -1 when it has no entity block.
tl_int32 GetMapPointEntityId(const MapPointRef& point);
// Fills `out`; false for a missing point.
bool ReadMapPoint(const MapPointRef& point, MapPointParam* out);

// The common data of an event (all -1 without an id block).
MapEventCommon ReadMapEventCommon(const MsbView& layout, MsbEntry event);
// The first s32 of the event's kind data, and the second (0 when missing).
tl_int32 ReadMapEventValue(const MsbView& layout, MsbEntry event, tl_int32 word);

// Part records by their place in the PARTS list (none outside it).
MsbEntry GetMapPart(const MsbView& layout, tl_int32 partIndex);
// The part's draw groups; false (and `out` untouched) for no part.
bool ReadMapPartDrawGroups(const MsbView& layout, tl_int32 partIndex, DrawGroupMask* out);
// Entity byte 4 (light), 5 (fog) or 6 (scattering) of the part, as signed; -1 when the
// part or its entity block is missing.
tl_int32 ReadMapPartEntityByte(const MsbView& layout, tl_int32 partIndex, tl_int32 byte);

// Start points: the parts of the player-start type (4). The first whose entity id is `id`
// (-1: one without an id); none when there is no such part.
constexpr tl_int32 kMapStartPartType = 4;
MsbEntry FindMapStartPart(const MsbView& layout, tl_int32 id);
// A part's position (x, y, z at 0x14, w 1) and rotation (0x20, w 0); either may be null.
void ReadMapPartPlacement(const MsbView& layout, MsbEntry part, Vec4* position, Vec4* rotation);

}  // namespace NS_ZARN
