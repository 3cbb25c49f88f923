// Small shared operations of the world units: the creators of the world managers built
// so far (each makes its singleton once), the group-mask helpers, the name test, the
// entry address of 16-byte tables. (The object manager: WorldObjMan.h.) (The hit-record
// manager's creator and the release of a shared hit record: DmgHitRecordMan.h.)
#pragma once

#include "Source/Field/DmgHitRecordMan.h"
#include "Source/Field/MapLayoutRecords.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldObjects.h"
#include "Source/Res/ZarnTextMap.h"
#include "Source/Field/WorldInfo.h"

namespace NS_ZARN {

// Each does nothing when its manager exists; false only when it had to be made and
// memory was short.
bool CreateWorldPointManImp(WorldInfo* world);
bool CreateWorldSfxManImp(WorldInfo* world);
bool CreateWorldSoundManImp(WorldInfo* world);
bool CreateWorldMapPointLightManImp(WorldInfo* world);
class WorldMapManImp;
// The new map-part manager, or null when it existed already (or memory was short).
WorldMapManImp* CreateWorldMapManImp(WorldInfo* world);
// Field tear-down: point lights, effects, sounds, map parts, then points last.
void DestroyWorldFeatureManagers();

// Group masks.
void GroupMaskOr(DrawGroupMask* out, const DrawGroupMask& a, const DrawGroupMask& b);
DrawGroupMask& GroupMaskOrAssign(DrawGroupMask& a, const DrawGroupMask& b);
// The draw-group mask a map part record, or a map hit part record, carries (both are
// records of the layout's PARTS list); the empty mask for no record.
DrawGroupMask* GroupMaskFromPart(DrawGroupMask* out, const MsbView& layout, tl_int32 partIndex);
DrawGroupMask* GroupMaskFromHitPart(DrawGroupMask* out, const MsbView& layout, tl_int32 partIndex);

// Whether the string-keyed table holds the name (narrow text in the program's code
// page, looked up in its wide form).
bool HasNamedEntry(const char* name, const ZarnTextMap& table);

// Entry i of a table of 16-byte entries that starts 32 bytes into its record.
inline void* GetEntry16(void* table, tl_int32 i) { return static_cast<tl_uint8*>(table) + 32 + 16 * i; }
inline const void* GetEntry16(const void* table, tl_int32 i) {
  return static_cast<const tl_uint8*>(table) + 32 + 16 * i;
}

}  // namespace NS_ZARN
