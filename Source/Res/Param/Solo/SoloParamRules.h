// What game code asks of the referenced rows beyond single fields: the message texts of
// equipment and items, equipment model names, protector and weapon rules, the goods
// collection set, character-creation rows, the area counters kept in event flags and
// the fixed lookup tables.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

// ---- texts (the patch bank first, then the base bank, then the fallback) ---------------

MsgText GetWeaponNameText(const WeaponParamRef& ref);           // full id
MsgText GetWeaponCaptionText(const WeaponParamRef& ref);        // base id
MsgText GetWeaponInfoText(const WeaponParamRef& ref);           // base id
MsgText GetProtectorNameText(const ProtectorParamRef& ref);     // full id
MsgText GetProtectorCaptionText(const ProtectorParamRef& ref);  // base id
MsgText GetProtectorInfoText(const ProtectorParamRef& ref);     // base id
// The text of a kind (MsgKind) and id, the fallback also when no message manager exists.
MsgText SoloKindText(tl_int32 kind, tl_int32 id);

// ---- model names ----------------------------------------------------------------------

// Clear the text (capacity units with its terminator) and write the model name of the
// row: the prefix of the category byte ("AS_" "AM_" "BD_" "FC_" "HR_" "HD_" "LG_" "WP_"),
// the sex marker, the model number as four digits and the suffix. The protector's
// answer is whether a sex marker was written; the weapon's whether the row exists. A
// missing row writes nothing and answers false.
bool BuildProtectorModelName(tl_wchar* text, tl_size capacity, const SoloRow& row, bool male, bool suffixL,
                             bool suffixM);
bool BuildWeaponModelName(tl_wchar* text, tl_size capacity, const SoloRow& row, bool male, bool suffixL);

// ---- protectors and weapons -------------------------------------------------------------

// Body-part kind 0..3 to protector 900000 + 1000 * kind (kind 0 for any other).
tl_int32 GetBareBodyProtectorId(tl_int32 kind);
// True exactly for 900000, 901000, 902000 and 903000.
bool IsBareBodyProtector(const ProtectorParamRef& ref);
// The model name of a bare body part, from the protector of its id.
bool BuildBareBodyModelName(tl_wchar* text, tl_size capacity, tl_int32 kind, bool male, bool suffixL, bool suffixM);
// Equipment slot 12 + byte 0xD2 (0..3); -1 without a row or for another byte.
tl_int32 GetProtectorEquipSlot(const ProtectorParamRef& ref);
// The same mapping for a kind given directly: 0..3 to 12..15, -1 otherwise.
tl_int32 GetEquipSlotOfProtectorKind(tl_int32 kind);
// Whether the protector may be worn: sex code 1 only by males, 2 only by females.
bool IsProtectorWearableBySex(const ProtectorParamRef& ref, bool male);
// The s32 at 0x08 once the protector's level is high enough for its route length; -1
// before and without a row.
tl_int32 GetProtectorLevelValue(const ProtectorParamRef& ref);
// The s32 at 0x18 of the protector row of an id; 0 without a row.
tl_int32 GetProtectorFlagWord(tl_int32 id);
// Byte 0xE2 mapped 1 -> 7, 2 -> 9, 3 -> 4, else 5; 5 without a row.
tl_int32 GetWeaponCategoryCode(const WeaponParamRef& ref);
// Bit 2 of byte 0x102; false without a row.
bool GetWeaponFlag(const WeaponParamRef& ref);
// How many leading entries of an equipment row's reinforcement route (15 entries from
// routeAt) are 0 or more.
tl_int32 GetEquipRouteStepCount(const SoloRow& row, tl_uint32 routeAt);

// ---- effects ---------------------------------------------------------------------------

// True for the state kinds (byte 0x156) 38, 39, 176 and 177.
bool IsSpEffectStateKind(const SpEffectParamRef& ref);

// ---- goods collection set ----------------------------------------------------------------

// The caller's 70 bits, one per collection place.
struct GoodsCollectionBits {
  tl_uint8 bits[9] = {};
};
// The places (goods rows whose s16 at 0x32 is 0 or more, up to 70, in row order) are
// gathered once per manager. For the reference's key k, every place of key k whose goods
// is the reference's gets its bit; the answer is k, or -1 when a place of that key is
// still clear (or the reference has no row, a negative id or a negative key).
tl_int32 UpdateGoodsCollection(const GoodsParamRef& ref, GoodsCollectionBits& set);

// ---- character creation --------------------------------------------------------------

// Row ids: index + 2000, + 2100, + 2300 (+ 2310 when the flag is false), + 2400 (only
// for an index below 100, else -1) and + 3000.
tl_int32 GetCharaInitBaseId(tl_int32 index);
tl_int32 GetCharaInitSecondId(tl_int32 index);
tl_int32 GetCharaInitThirdId(tl_int32 index, bool flag);
tl_int32 GetCharaInitClassId(tl_int32 index);
tl_int32 GetCharaInitLastId(tl_int32 index);
// 1 plus the consecutive rows from 2400 on (up to 2499) whose s32 at 0x40 is positive,
// or whose s32 at 0x7C is positive while byte 0xCC is not 0.
tl_int32 GetInitialClassCount();
// The narrow name of the row of an id, or null.
const char* GetCharaInitRowName(tl_int32 id);

// What a new player's data takes from a character-creation row.
class NewPlayerData {
 public:
  virtual ~NewPlayerData() {}
  // The s32 at 0xC0, the ten bytes from 0xC2 and the low four bits of byte 0xE5.
  virtual void ApplyCharaInit(tl_int32 value, const tl_uint8 (&bytes)[10], tl_uint8 lowBits) = 0;
};
// Copies the row's values into the player's data; false (nothing copied) without a row.
bool ApplyCharaInitToNewPlayer(const CharaInitParamRef& ref, NewPlayerData& player);

// ---- area counters ------------------------------------------------------------------------

// The event flags the area counters live in.
class SoloEventFlags {
 public:
  virtual ~SoloEventFlags() {}
  // The value of width bits from flag id on, most significant first.
  virtual tl_uint32 GetEventFlagBits(tl_int32 flag, tl_int32 width) = 0;
  virtual void SetEventFlagBits(tl_int32 flag, tl_int32 width, tl_uint32 value) = 0;
  // Whether the manager records changes, and the storage slot of a flag (or null).
  virtual bool IsTrackingChanges() = 0;
  virtual void* GetFlagSlot(tl_int32 flag) = 0;
  // A block of flags changed: (flag id mod 1000, count, slot).
  virtual void ReportChangedBlock(tl_int32 flagInBlock, tl_int32 count, void* slot) = 0;
};

// The count (16 bits at F) and level (4 bits at F + 16) of the GameAreaParam row's
// flags, F being its s32 at 0x08; 0 without a row.
tl_int32 GetAreaCount(const ParamRowRef& area, SoloEventFlags& flags);
tl_int32 GetAreaLevel(const ParamRowRef& area, SoloEventFlags& flags);
// Adds to the count, which stops at 65000.
void AddAreaCount(const ParamRowRef& area, SoloEventFlags& flags, tl_int32 n);
// Raises the level, which stops at 10, and reports the flag block when tracked.
void RaiseAreaLevel(const ParamRowRef& area, SoloEventFlags& flags);
// True when the level is below 10, its threshold (u16 at 0x0C + 2 * level) is not
// 0xFFFF and the count has reached it.
bool IsAreaLevelReached(const ParamRowRef& area, SoloEventFlags& flags);
// The GameAreaParam row id of a character id, or -1.
tl_int32 GetAreaRowIdOfChr(tl_int32 chrId);

// 1..12 to 0, 8, 1, 2, 3, 7, 4, 6, 9, 5, 10, 11; -1 outside.
tl_int32 GetFixedIndex(tl_int32 n);

}  // namespace NS_ZARN
