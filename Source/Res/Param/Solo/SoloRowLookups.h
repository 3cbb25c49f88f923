// Row lookups by id that game code makes on the solo tables: a reference record for the
// skeleton, fight-style judge and change, object and correction-graph rows, the shop
// lineup's value, whether an attack has its attack row, and the accessory list walked in
// the rows' file order. Each reads the first table of its slot; nothing fails loudly (a
// missing table, file or row gives an empty row, -1, 0 or false).
//
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Res/Param/Solo/SoloParamRoutes.h"

namespace NS_ZARN {

// The reference of an id: the id, and its row when the id is 0 or more and the slot's
// first table holds it.
ParamRowRef GetSkeletonParamRow(tl_int32 id);
ParamRowRef GetQwcJudgeRow(tl_int32 id);
ParamRowRef GetQwcChangeRow(tl_int32 id);
ParamRowRef GetObjectParamRow(tl_int32 id);
ParamRowRef GetCalcCorrectGraphRow(tl_int32 id);
// The signed 32-bit value at byte 4 of the ShopLineupParam row; 0 without a row.
tl_int32 GetShopLineupValue(tl_int32 id);

// The attack an attack record names: its id, unless the record is skipped.
struct AttackIdRecord {
  tl_int32 attackId = -1;
  bool skip = false;
};
// The record's attack (-1 without a record or while it is skipped) has a row in
// AtkParam_Pc (player) or AtkParam_Npc.
bool HasAtkParamRow(const AttackIdRecord* record, bool player);

// The accessories in the order of the rows in the file: the id before / after the row
// of id (a negative id: the last / the first row's id); -1 for the first / last row, an
// id that no row has, or an empty table.
tl_int32 GetPrevAccessoryId(tl_int32 id);
tl_int32 GetNextAccessoryId(tl_int32 id);
// The accessory's row bytes; null for a negative id or an id that no row has.
const tl_uint8* GetEquipParamAccessoryRowPtr(tl_int32 id);
// Clear the list and append every accessory id in row order / only the rows whose
// signed 16-bit value at byte 38 is 0 or more (the accessories the menus list); the
// count appended.
tl_int32 CollectAccessoryIds(SoloIdList& out);
tl_int32 CollectListedAccessoryIds(SoloIdList& out);

}  // namespace NS_ZARN
