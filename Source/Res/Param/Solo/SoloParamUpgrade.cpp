/*
 * Answers upgrade questions about weapons, keeps the weapon collection set and reads single values
 * from rows for menus and game rules. The upgrade rules share one view of a weapon row: a run of
 * sixteen level entries, of which the first is the weapon itself and the rest its route, ended by
 * a negative entry. The collection set joins a place list gathered once in SoloParamMan with bits
 * owned by the caller. The row accessors check their selector before turning it into an offset,
 * and one adjustment factor is shared state that a setter can change at run time.
 */
#include "Source/Res/Param/Solo/SoloParamUpgrade.h"

#include "Source/Res/Param/GameBankMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamRules.h"

namespace NS_ZARN {

namespace {

// Offsets are in decimal. Entry 1 of the route lies at 96 and entry 15 at 152.
enum : tl_uint32 {
  kWeaponNumberAt = 4,
  kWeaponFlagsAt = 24,
  kLevelEntriesAt = 92,  // entry 0; entries 1..15 are the reinforcement route
  kUnlockedValueAt = 172,
  kGroupingKeyAt = 216,
  kTextIndexAt = 259,
  kGroupNumberAt = 262,
};

tl_int32 LevelEntry(const SoloRow& row, tl_int32 level) {
  return row.S32(kLevelEntriesAt + 4 * static_cast<tl_uint32>(level), -1);
}

// Whether level entry level + 1 exists.
bool HasNextLevel(const WeaponParamRef& ref) {
  // Looks only at the entry right after the current level. The range test keeps the read inside
  // the route: from level 15 the next would be 16, at offset 156, which is no longer a level
  // entry.
  const tl_int32 next = ref.GetLevel() + 1;
  return ref.row && next >= 1 && next <= 15 && LevelEntry(ref.row, next) >= 0;
}

// The upper two bits of the byte are not part of the index: 173 gives 45.
tl_int32 TextIndexOf(const SoloRow& row) { return row.U8(kTextIndexAt, 0) & 63; }

// Four bytes per appearance kind and index; row 0 is the default.
const tl_uint8 kAppearance[][2][4] = {
    {{30, 21, 21, 0}, {30, 20, 24, 0}},  // default
    {{31, 21, 24, 0}, {30, 20, 24, 0}},  // 20-24, 27-31, 33, 34
    {{36, 21, 24, 2}, {35, 20, 24, 2}},  // 25, 26, 32
    {{36, 21, 24, 2}, {37, 20, 24, 2}},  // 35
    {{38, 21, 24, 2}, {37, 20, 24, 2}},  // 36-40
    {{50, 21, 24, 0}, {49, 20, 24, 0}},  // 41
    {{28, 27, 27, 0}, {29, 20, 20, 0}},  // 42
    {{52, 21, 24, 0}, {51, 20, 24, 0}},  // 43
    {{40, 19, 21, 1}, {40, 18, 21, 1}},  // 44
    {{40, 21, 21, 1}, {40, 20, 21, 1}},  // 45
    {{39, 21, 24, 1}, {41, 20, 24, 1}},  // 46
    {{34, 23, 25, 1}, {33, 22, 25, 1}},  // 47
    {{48, 23, 25, 1}, {47, 22, 25, 1}},  // 48
};

int AppearanceRowOf(tl_int32 kind) {
  if (kind < 20 || kind > 48) return 0;
  // These three must be tested before the kind <= 34 line, which would otherwise claim them. From
  // 41 on each kind has its own row: 43 gives row 7 and 48 gives row 12, the last.
  if (kind == 25 || kind == 26 || kind == 32) return 2;
  if (kind <= 34) return 1;
  if (kind == 35) return 3;
  if (kind <= 40) return 4;
  return kind - 41 + 5;
}

tl_int32 StatOf(const tl_uint8* stats, tl_uint32 size, tl_uint32 at) {
  // Wraps the plain stat block in a SoloRow to use its sized reads, so a field that cannot be read
  // counts as 0.
  return SoloRow(stats, size).S32(at, 0);
}

// Shared by all callers: a change through SetRowAdjustFactor affects every later
// GetRowAdjustedValue.
float gAdjustFactor = 1.5f;

}  // namespace

// ---- weapon upgrade rules -------------------------------------------------------------------

tl_int32 GetWeaponUpgradeCount(const WeaponParamRef& ref) {
  // Starts one entry after entry 0, so the weapon itself is not counted as an upgrade.
  return ref.row ? GetEquipRouteStepCount(ref.row, kLevelEntriesAt + 4) : 0;
}

bool CanUpgradeWeapon(const WeaponParamRef& ref) { return HasNextLevel(ref); }

// Also true without a row, so a true answer does not prove that the weapon exists.
bool IsWeaponMaxUpgrade(const WeaponParamRef& ref) { return !HasNextLevel(ref); }

tl_int32 GetWeaponUnlockedValue(const WeaponParamRef& ref) {
  if (!ref.row) return -1;
  const tl_int32 n = GetWeaponUpgradeCount(ref);
  const tl_int32 level = ref.GetLevel();
  // The longer the route, the later the value appears: level 11 for 15 steps, level 6 for 10 to
  // 14, level 3 for 5 to 9 but only with text index 45. Other weapons show it from the start, and
  // the stored value may itself be -1.
  if (n == 15 && level <= 10) return -1;
  if (n >= 10 && n <= 14 && level < 6) return -1;
  if (n >= 5 && n <= 9 && TextIndexOf(ref.row) == 45 && level < 3) return -1;
  return ref.row.S32(kUnlockedValueAt, -1);
}

tl_int32 GetWeaponMenuTextId(const WeaponParamRef& ref) {
  if (!ref.row) return -1;
  tl_int32 k = TextIndexOf(ref.row);
  switch (k) {
    case 0: case 1: case 2: case 5: case 10: case 15: case 21: case 22: case 26: case 30: case 36: case 40:
    case 45:
      break;
    case 20:
    case 25:
    case 35:
      // For these three indexes the last two digits of the id matter: 0 to 5 keep the index, 6 and
      // above take the next one. With index 20, an id ending in 03 gives 800120 and one ending in
      // 07 gives 800121.
      if ((ref.id % 100) / 6 != 0) ++k;
      break;
    default:
      return -1;
  }
  return 800100 + k;
}

MsgText EquipCategoryText(const WeaponParamRef& ref) { return SoloKindText(kMsgMenuCommon, GetWeaponMenuTextId(ref)); }

tl_int32 GetWeaponFlags(tl_int32 id) {
  WeaponParamRef ref;
  ref.Set(id);
  return ref.row.S32(kWeaponFlagsAt, 0);
}

tl_int32 RebuildWeaponId(tl_int32 id) {
  const tl_int32 rows = SoloGetRowCount(kSoloEquipParamWeapon);
  for (tl_int32 i = 0; i < rows; ++i) {
    const SoloRow row = SoloGetRowEntry(kSoloEquipParamWeapon, i).row;
    // The first matching row wins. Holds is needed because the default -1 would match an id such
    // as -150, whose quotient is -1. With group number 123 and weapon number 4567, id 12305
    // becomes 456705.
    if (row.S16(kGroupNumberAt, -1) == id / 100 && row.Holds(kGroupNumberAt, 2)) {
      return id % 100 + row.S32(kWeaponNumberAt, 0) * 100;
    }
  }
  return -1;
}

SoloRow GetWeaponRowById(tl_int32 id) { return SoloFindRow(kSoloEquipParamWeapon, id); }

// The manager keeps the places; this reaches them.
struct SoloWeaponSetAccess {
  static tl_int32 Update(const WeaponParamRef& ref, WeaponCollectionBits& set) {
    SoloParamMan* man = SoloParamMan::GetInstance();
    if (!man) return -1;
    if (!man->weaponPlacesReady_) {
      man->weaponPlacesReady_ = true;
      tl_int32 count = 0;
      // Unused places stay at -1, which lets the check below run over all 50 without a stored
      // count.
      for (tl_int32& place : man->weaponPlaces_) place = -1;
      const tl_int32 rows = SoloGetRowCount(kSoloEquipParamWeapon);
      for (tl_int32 i = 0; i < rows && count < 50; ++i) {
        const tl_int16 key = SoloGetRowEntry(kSoloEquipParamWeapon, i).row.S16(kGroupingKeyAt, -1);
        if (key < 0) continue;
        bool known = false;
        // Rows with the same key share one place, numbered by first appearance: keys 5, 5, 2, 9
        // give places 5, 2, 9.
        for (tl_int32 p = 0; p < count && !known; ++p) known = man->weaponPlaces_[p] == key;
        if (!known) man->weaponPlaces_[count++] = key;
      }
    }
    if (!ref.row || ref.id < 0) return -1;
    const tl_int16 key = ref.row.S16(kGroupingKeyAt, -1);
    if (key < 0) return -1;
    // Unlike the goods set, completion asks for every used place and not just those of one key,
    // and the answer is a fixed 3. With places 5, 2, 9 a weapon of key 2 sets bit 1 and completes
    // the set only if bits 0 and 2 were set before.
    bool complete = true;
    for (tl_int32 p = 0; p < 50; ++p) {
      if (man->weaponPlaces_[p] < 0) continue;
      tl_uint8& byte = set.bits[p / 8];
      const tl_uint8 bit = static_cast<tl_uint8>(1u << (p % 8));
      if (man->weaponPlaces_[p] == key) {
        byte |= bit;
      } else if (!(byte & bit)) {
        complete = false;
      }
    }
    return complete ? 3 : -1;
  }
};

tl_int32 SetWeaponCollected(const WeaponParamRef& ref, WeaponCollectionBits& set) {
  return SoloWeaponSetAccess::Update(ref, set);
}

// ---- row accessors --------------------------------------------------------------------------

bool GetRowFlagBit(const SoloRow& row, tl_int32 kind) {
  // Kinds 0 to 3 are bits 3 to 6 of the byte; the range test comes first because a negative kind
  // would wrap in the cast.
  return kind >= 0 && kind <= 3 && row.Bit(257, static_cast<tl_uint32>(3 + kind), false);
}

tl_int32 GetRowWord8(const SoloRow& row) { return row.S32(8, -1); }

float GetRowByteAsFloat(const SoloRow& row, tl_int32 kind) {
  if (kind < 1 || kind > 3) return 0.0f;
  return static_cast<float>(row.U8(248 + static_cast<tl_uint32>(kind - 1), 0));
}

float GetRowFloat(const SoloRow& row, tl_int32 kind) {
  // Outside its range this answers 1.0, where GetRowByteAsFloat answers 0.0.
  if (kind < 1 || kind > 4) return 1.0f;
  return row.F32(28 + 4 * static_cast<tl_uint32>(kind - 1), 1.0f);
}

tl_uint8 GetRowByte328(const SoloRow& row, tl_int32 position) {
  return position >= 0 && position <= 11 ? row.U8(328 + static_cast<tl_uint32>(position), 0) : 0;
}

bool GetRowFlag16(const SoloRow& row, tl_int32 kind) {
  if (kind < 0 || kind > 15) return false;
  // Joins two bytes with the lower offset as the low half, so kind 9 is bit 1 of byte 356.
  const tl_uint32 bits = row.U8(355, 0) | (static_cast<tl_uint32>(row.U8(356, 0)) << 8);
  return ((bits >> kind) & 1) != 0;
}

tl_uint8 GetArmourAppearance(const SoloRow& row, tl_int32 index, tl_int32 component) {
  if (index < 0 || index > 1 || component < 0 || component > 3) return 0;
  // Kind 44 with index 0 and component 1 goes through row 8 and gives 19.
  return kAppearance[AppearanceRowOf(row.U8(227, 0))][index][component];
}

bool GetRowRequirementMet(const SoloRow& row, const tl_uint8* stats, tl_uint32 statsSize) {
  // All three stats must reach their bytes. A requirement of 0 is met even by a stat that reads as
  // 0.
  return StatOf(stats, statsSize, 88) >= row.U8(238, 0) && StatOf(stats, statsSize, 96) >= row.U8(239, 0) &&
         StatOf(stats, statsSize, 104) >= row.U8(240, 0);
}

tl_int32 GetRowAdjustedValue(const SoloRow& row, tl_int32 mode, const tl_uint8* stats, tl_uint32 statsSize) {
  // The factor applies before the subtraction and the fraction is dropped: a stat of 25 with
  // factor 1.5 gives 37, and a byte 237 of 10 leaves 27. The result can be negative.
  tl_int32 value = StatOf(stats, statsSize, 80);
  if (mode == 2 || mode == 3 || row.U8(226, 0) == 10) {
    // A product outside the 32-bit range (or not a number) gives the processor's
    // 0x80000000, never an undefined conversion.
    value = TLTruncateToInt32(static_cast<tl_float64>(static_cast<float>(value) * gAdjustFactor));
  }
  // The difference wraps as the 32-bit original's did.
  return static_cast<tl_int32>(static_cast<tl_uint32>(value) - row.U8(237, 0));
}

float GetRowAdjustFactor() { return gAdjustFactor; }
void SetRowAdjustFactor(float factor) { gAdjustFactor = factor; }

float GetRowAngle(const SoloRow& row) { return row.U8(58, 0) == 1 ? 180.0f : 0.0f; }

// Only a stored 255 answers false; a missing row counts as set.
bool IsRowByte58Set(const SoloRow& row) { return !row || row.U8(58, 0) != 255; }

tl_int32 GetRowSideKind(const SoloRow& row) {
  // Byte 54 takes precedence when both bytes are set; GetRowSideFlag follows the same order.
  if (row.U8(54, 0) != 0) return 1;
  if (row.U8(55, 0) != 0) return 2;
  return 0;
}

tl_int32 GetRowSideFlag(const SoloRow& row, tl_int32 which) {
  // Answers the raw byte, not just 0 or 1. With both bytes set, which = 0 gives 0, so a row never
  // reports both sides.
  if (which != 0) return row.U8(54, 0);
  return row.U8(54, 0) != 0 ? 0 : row.U8(55, 0);
}

// Kinds 3 and 6 pass whatever the flag is; other kinds pass only with a flag of 0.
bool IsKindAlwaysAllowed(tl_int32 kind, tl_int32 flag) { return kind == 3 || kind == 6 || flag == 0; }

// ---- further references ---------------------------------------------------------------------

tl_int32 GetMoveValue(const MoveParamRef& ref, tl_int32 kind) {
  // The offsets are not evenly spaced, hence a table: kind 3 reads at 52, kind 4 at 72 and kind 5
  // at 120.
  static const tl_uint16 kAt[9] = {40, 44, 48, 52, 72, 120, 124, 128, 132};
  if (kind < 0 || kind > 8) return -1;
  return ref.row.S32(kAt[kind], -1);
}

SoloRowEntry GetMenuColorRowByIndex(tl_int32 index) { return SoloGetRowEntry(kSoloMenuColorTableParam, index); }

ThrowRowEntry GetThrowRowByIndex(tl_int32 index) {
  const ThrowBankMan* bank = ThrowBankMan::GetInstance();
  // The row comes first in this entry and the id second, the reverse of SoloRowEntry.
  if (!bank || index < 0 || index >= bank->GetRowCount()) return {SoloRow(), -1};
  return {bank->GetRowAt(index), bank->GetRowIdAt(index)};
}

const tl_uint8* ThrowParamRef::Set(tl_int32 newId) {
  // The id is stored before the lookup and kept even if no row is found, so test the row to learn
  // whether the reference is valid.
  id = newId;
  row = ThrowBankMan::FindThrowParamSafe(newId);
  return row.Get();
}

MsgText MsgBankLookup(tl_int32 bank, tl_int32 id) {
  const MsgMan* man = MsgMan::GetInstance();
  const MsgBank* b = man ? man->GetBank(bank) : nullptr;
  // Reads just the one bank asked for. Without a manager or bank it gives a default MsgText, not
  // the fallback text that SoloKindText supplies.
  return b ? b->FindText(static_cast<tl_uint32>(id)) : MsgText();
}

}  // namespace NS_ZARN
