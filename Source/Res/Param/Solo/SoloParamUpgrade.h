// Equipment upgrade rules and the further accessors of the solo tables: the weapon
// upgrade rules that follow from the weapon id scheme (level = id - base id), the weapon
// menu text, the weapon collection set, the armour appearance table, stat tests, the
// movement, menu-colour and throw references and a plain message-bank lookup. All read
// the tables in place and answer a neutral value for an empty slot, a missing table or
// row and a negative id.
//
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Param/Solo/SoloParamRoutes.h"

namespace NS_ZARN {

// ---- weapon upgrade rules ------------------------------------------------------------------

// Leading non-negative entries of the route (15 from byte 96), 0 without a row.
tl_int32 GetWeaponUpgradeCount(const WeaponParamRef& ref);
// Whether level entry level + 1 exists (level + 1 at most 15).
bool CanUpgradeWeapon(const WeaponParamRef& ref);
// True without a row, above level 14 or when level entry level + 1 is negative.
bool IsWeaponMaxUpgrade(const WeaponParamRef& ref);
// The s32 at byte 172 once the level reaches the threshold of the upgrade count, else -1.
tl_int32 GetWeaponUnlockedValue(const WeaponParamRef& ref);
// 800100 + the text index (byte 259, low six bits) for the indexes that have a menu
// text; 20, 25 and 35 become 21, 26 and 36 from upgrade level 6 on. -1 for any other
// index and without a row.
tl_int32 GetWeaponMenuTextId(const WeaponParamRef& ref);
// The menu text of that id ("?MenuCommon?" when neither bank has it).
MsgText EquipCategoryText(const WeaponParamRef& ref);
// The s32 at byte 24 of the base row of the weapon id (0 without a row).
tl_int32 GetWeaponFlags(tl_int32 id);
// id mod 100 + 100 * the weapon number (byte 4) of the first weapon row whose group
// number (s16 at byte 262) is id / 100; -1 when none.
tl_int32 RebuildWeaponId(tl_int32 id);
// The weapon row of the id; empty for a negative or absent id.
SoloRow GetWeaponRowById(tl_int32 id);

// The caller's 50 bits, one per weapon collection place.
struct WeaponCollectionBits {
  tl_uint8 bits[7] = {};
};
// The places (distinct grouping keys, s16 at byte 216, 0 or more, up to 50, in row
// order) are gathered once per manager. The weapon's key sets its place's bit; the
// answer is 3 when every place's bit is set, else -1 (also without a row, for a negative
// id or a negative key).
tl_int32 SetWeaponCollected(const WeaponParamRef& ref, WeaponCollectionBits& set);

// ---- row accessors (the neutral value without a row in brackets) -----------------------------

// Bit 3 + kind of byte 257, kind 0..3 (false).
bool GetRowFlagBit(const SoloRow& row, tl_int32 kind);
// The s32 at byte 8 (-1).
tl_int32 GetRowWord8(const SoloRow& row);
// Byte 248, 249 or 250 for kind 1..3, as a float (0.0, also for other kinds).
float GetRowByteAsFloat(const SoloRow& row, tl_int32 kind);
// The f32 at byte 28, 32, 36 or 40 for kind 1..4 (1.0, also for other kinds).
float GetRowFloat(const SoloRow& row, tl_int32 kind);
// Byte 328 + position, position 0..11 (0, also outside).
tl_uint8 GetRowByte328(const SoloRow& row, tl_int32 position);
// Bit kind of byte 355 (bits 0-7) and byte 356 (bits 8-15) (false, also above 15).
bool GetRowFlag16(const SoloRow& row, tl_int32 kind);
// A byte of the armour appearance table: the row of appearance kind byte 227 (20..48,
// else the default row), index 0 or 1, component 0..3. 0 for an index or component
// outside.
tl_uint8 GetArmourAppearance(const SoloRow& row, tl_int32 index, tl_int32 component);
// True when the stats record's s32 at bytes 88, 96 and 104 reach bytes 238, 239 and 240
// of the row (0 without a row). Fields past the record's size count as 0.
bool GetRowRequirementMet(const SoloRow& row, const tl_uint8* stats, tl_uint32 statsSize);
// The stats record's s32 at byte 80, times the adjust factor and truncated toward zero
// when mode is 2 or 3 or byte 226 is 10, minus byte 237 (minus 0 without a row).
tl_int32 GetRowAdjustedValue(const SoloRow& row, tl_int32 mode, const tl_uint8* stats, tl_uint32 statsSize);
// The process-wide adjust factor (1.5 at start).
float GetRowAdjustFactor();
void SetRowAdjustFactor(float factor);
// 180.0 when byte 58 is 1, else 0.0.
float GetRowAngle(const SoloRow& row);
// True without a row or when byte 58 is not 255.
bool IsRowByte58Set(const SoloRow& row);
// 1 when byte 54 is not 0, else 2 when byte 55 is not 0, else 0.
tl_int32 GetRowSideKind(const SoloRow& row);
// Byte 54 when which is not 0; otherwise 0 when byte 54 is not 0, else byte 55 (0).
tl_int32 GetRowSideFlag(const SoloRow& row, tl_int32 which);
// True for kinds 3 and 6; for other kinds when the flag is 0.
bool IsKindAlwaysAllowed(tl_int32 kind, tl_int32 flag);

// ---- further references ------------------------------------------------------------------

struct MoveParamRef : ParamRowRef {
  void Set(tl_int32 newId) { SoloSetRowRef(*this, kSoloMoveParam, newId); }
};
// The s32 at byte 40, 44, 48, 52, 72, 120, 124, 128 or 132 for kind 0..8; -1 for other
// kinds or without a row.
tl_int32 GetMoveValue(const MoveParamRef& ref, tl_int32 kind);

struct MenuColorTableParamRef : ParamRowRef {
  const tl_uint8* Set(tl_int32 newId) { return SoloSetRowRef(*this, kSoloMenuColorTableParam, newId); }
};
// The menu-colour row at a position: {-1, none} when the index is not among the rows.
SoloRowEntry GetMenuColorRowByIndex(tl_int32 index);

// A throw-table row and its id.
struct ThrowRowEntry {
  SoloRow row;
  tl_int32 id;
};
// The throw bank's row at a position: {no row, -1} without a table or outside the rows.
ThrowRowEntry GetThrowRowByIndex(tl_int32 index);
// The throw bank's row of an id: the all-zero default row while no table is loaded or
// no throw bank exists, null when the table lacks the id.
struct ThrowParamRef {
  tl_int32 id = -1;
  SoloRow row;
  // The row's bytes (null for no row); read them through row.
  const tl_uint8* Set(tl_int32 newId);
};

// The text of an id in one message bank (no patch bank asked); no text for a bank
// outside 0..511, an empty slot or an absent id.
MsgText MsgBankLookup(tl_int32 bank, tl_int32 id);

}  // namespace NS_ZARN
