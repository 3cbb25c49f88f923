// Walks over the rows of the solo tables: neighbours in row-table order, rows by index,
// id listings and the reinforcement routes of weapons and protectors that the upgrade
// menus and the upgrade rules show. Every walk answers -1, null or 0 for an empty slot.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLVector.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

// The id of the row n places before / after the row of id in the slot's first table; a
// negative id gives the last / first row's id; -1 when the row is absent or the place
// leaves the table.
tl_int32 SoloParamIdBefore(tl_int32 slot, tl_int32 id, tl_int32 n);
tl_int32 SoloParamIdAfter(tl_int32 slot, tl_int32 id, tl_int32 n);
inline tl_int32 WeaponParamIdBefore(tl_int32 id, tl_int32 n) { return SoloParamIdBefore(kSoloEquipParamWeapon, id, n); }
inline tl_int32 WeaponParamIdAfter(tl_int32 id, tl_int32 n) { return SoloParamIdAfter(kSoloEquipParamWeapon, id, n); }
inline tl_int32 ProtectorParamIdBefore(tl_int32 id) { return SoloParamIdBefore(kSoloEquipParamProtector, id, 1); }
inline tl_int32 ProtectorParamIdAfter(tl_int32 id) { return SoloParamIdAfter(kSoloEquipParamProtector, id, 1); }
inline tl_int32 GoodsParamIdBefore(tl_int32 id) { return SoloParamIdBefore(kSoloEquipParamGoods, id, 1); }
inline tl_int32 GoodsParamIdAfter(tl_int32 id) { return SoloParamIdAfter(kSoloEquipParamGoods, id, 1); }
inline tl_int32 MagicParamIdBefore(tl_int32 id) { return SoloParamIdBefore(kSoloMagic, id, 1); }
inline tl_int32 MagicParamIdAfter(tl_int32 id) { return SoloParamIdAfter(kSoloMagic, id, 1); }

// The id of the nearest protector row before / after the row of id (from the end / the
// start for a negative id) whose byte 0xD2 equals key; -1 when none.
tl_int32 ProtectorIdBeforeWithKey(tl_int32 id, tl_int32 key);
tl_int32 ProtectorIdAfterWithKey(tl_int32 id, tl_int32 key);

// Rows by index for the goods, magic and character-creation slots (and any other).
struct SoloRowEntry {
  tl_int32 id;
  SoloRow row;
};
tl_int32 SoloGetRowCount(tl_int32 slot);
// {-1, none} for an index outside the rows.
SoloRowEntry SoloGetRowEntry(tl_int32 slot, tl_int32 index);

typedef TLUT::TLVector<tl_int32> SoloIdList;
// Each clears the list first and answers the count.
// Every row id of a slot (weapons, protectors, goods).
tl_int32 ListSoloParamIds(tl_int32 slot, SoloIdList& out);
// Weapon rows whose grouping key (s16 at 0xD8) is 0 or more.
tl_int32 ListGroupedWeaponIds(SoloIdList& out);
// For every weapon row whose byte 0xE2 equals key: its id and the next n ids, n being
// the row's route step count.
tl_int32 ListWeaponIdsOfKey(tl_int32 key, SoloIdList& out);
// For every protector row: its id and the next n ids likewise.
tl_int32 ListProtectorIdsWithLevels(SoloIdList& out);

// One step of a reinforcement route.
struct SoloRouteRecord {
  enum : tl_uint16 { kNextLevel = 1, kSameBand = 2, kSource = 4 };
  tl_int32 target;
  tl_uint16 display;   // 0xFFFF: none
  tl_uint16 kindWord;  // bits 0-2 the kind, bits 3-8 a text index (weapons)
  tl_uint16 GetKind() const { return kindWord & 7; }
  tl_uint16 GetTextIndex() const { return (kindWord >> 3) & 63; }
};
typedef TLUT::TLVector<SoloRouteRecord> SoloRouteList;
// The routes from equipment id a, ordered by the targets' sort keys (equal keys in row
// order); the list is cleared first. A negative id or an empty slot leaves it empty.
tl_int32 GetWeaponReinforceRoutes(tl_int32 id, SoloRouteList& out);
tl_int32 GetProtectorReinforceRoutes(tl_int32 id, SoloRouteList& out);

// The first protector row whose s16 at 0xE0 equals id / 100: its s32 at 0 times 100
// plus id mod 100; -1 when none.
tl_int32 GetProtectorAppearanceId(tl_int32 id);

}  // namespace NS_ZARN
