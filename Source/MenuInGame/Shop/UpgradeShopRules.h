// The rules of the upgrade shop: the table of upgrade groups that become its tabs, which
// carried weapons and armour it lists with which of their upgrade options, the price in
// soul and the materials of an upgrade, and what an upgrade changes in the game data. The
// options come from the parameter layer's upgrade routes as (result id, option word):
// bits 0-15 the signed material-set id, bit 16 a level step, bit 17 a group step, bit 18
// a conversion, bits 19-24 the group code. Main thread only.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class PlayerGameData;

namespace upgradeshop {

// One row of the upgrade group table: the group the tab stands for (-1 none), the tab's
// icon, the menu state that permits the row (-2: never a customise tab) and the flags
// (bit 0 armour instead of weapons, bit 1 conversions instead of group steps).
struct GroupRow {
  tl_int32 code, iconId, permissionState, flags;
};
inline constexpr tl_int32 kGroupRows = 19;
inline constexpr tl_int32 kWeaponUpgradeRow = 17;
inline constexpr tl_int32 kArmourUpgradeRow = 18;
inline constexpr tl_int32 kNoConversionRow = 15;
inline constexpr tl_int32 kFirstPermissionState = 331;
inline constexpr tl_int32 kLastPermissionState = 349;
inline constexpr tl_int32 kWeaponSetState = 252;
// Null outside 0..18.
const GroupRow* GroupRowAt(tl_int32 row);
// The icon of a tab of that row: iconId while current, iconId + 100 otherwise; -1 for a
// row outside the table.
tl_int32 TabIconId(tl_int32 row, bool current);

// The tab list of a mode and item side (group-row numbers in row order); mode 2 takes
// every row whose permission state is -1 or is set.
void BuildUpgradeTabs(tl_int32 mode, tl_int32 itemSide, std::vector<tl_int32>& tabs);
// The group row of a tab; -1 for a tab outside the list or a row outside the table.
tl_int32 TabRow(const std::vector<tl_int32>& tabs, tl_int32 tab);
// The item category a tab lists (goods, which lists nothing, for a tab that names none).
tl_int32 GetTabCategory(tl_int32 mode, tl_int32 itemSide, const std::vector<tl_int32>& tabs, tl_int32 tab);

// ---- options
struct UpgradeOption {
  tl_int32 resultId = -1;
  tl_uint32 word = 0;
  tl_int32 MaterialSetId() const { return static_cast<tl_int16>(word & 0xFFFF); }
  bool IsLevelStep() const { return (word >> 16) & 1; }
  bool IsGroupStep() const { return (word >> 17) & 1; }
  bool IsConversion() const { return (word >> 18) & 1; }
  tl_int32 GroupCode() const { return static_cast<tl_int32>((word >> 19) & 63); }
};
// The options of a weapon or armour id in ascending order of the result's sort key;
// empty for a negative id or without the table.
void ListWeaponUpgradeOptions(std::vector<UpgradeOption>& out, tl_int32 weaponId);
void ListProtectorUpgradeOptions(std::vector<UpgradeOption>& out, tl_int32 protectorId);

// Armour always; a weapon with a row whose material set is not -1, or whose material
// set is -1 and link id 0 is -1 with a non-negative link id for the next level.
bool IsUpgradeCandidate(tl_int32 category, tl_int32 itemId);
// The options whose kind fits the mode (0 level steps, 1 conversions, 2 group steps and
// conversions); weapons in mode 2 only those of the tab's group row (-1: no tab filter).
bool CollectWeaponOptions(tl_int32 mode, tl_int32 tabRow, tl_int32 itemId, std::vector<UpgradeOption>& out);
bool CollectArmorOptions(tl_int32 mode, tl_int32 itemId, std::vector<UpgradeOption>& out);
// The first option the collection would keep (armour: mode 2 finds conversions only).
bool FindWeaponOption(tl_int32 mode, tl_int32 tabRow, tl_int32 itemId, UpgradeOption& out);
bool FindArmorOption(tl_int32 mode, tl_int32 itemId, UpgradeOption& out);

// ---- cost
// The price of the result of (category << 28 | result id): its weapon or protector row's
// price; 0 for other categories or without a row.
tl_int32 GetUpgradePrice(tl_int32 code);
// The same for an item category (its top four bits) and a result id.
tl_int32 UpgradePriceOf(tl_int32 category, tl_int32 resultId);
// The item a material id names: id / 1000000 is 0 goods, 1 weapon, 2 armour, 3 ring, the
// item id is id mod 1000000; false for a negative id or a category above 3.
bool DecodeMaterial(tl_int32 materialId, tl_int32& category, tl_int32& itemId);
// The count of a material the player owns: the inventory entry's quantity plus the item
// box's count.
tl_int32 OwnedMaterialCount(PlayerGameData* player, tl_int32 materialId);
// The first material of a set: its id, required count and whether the counts are hidden;
// false (id -1, count -1, not hidden) without a row.
bool FirstMaterial(tl_int32 materialSetId, tl_int32& materialId, tl_int32& count, bool& hidden);
// True for -1 and a missing row; otherwise whether every listed material is owned in
// its required count.
bool HasUpgradeMaterials(PlayerGameData* player, tl_int32 materialSetId);
// Soul at least the price, the materials owned, and on a tab of group row 15 a source
// weapon that may take that conversion; false for a negative category or source id.
bool CanAffordUpgrade(PlayerGameData* player, tl_int32 tabRow, tl_int32 category, tl_int32 resultId,
                      tl_int32 sourceId, tl_int32 materialSetId);
// Whether the source weapon refuses the conversions of group row 15 (byte 258 bit 2).
bool RefusesGroup15Conversion(tl_int32 weaponId);

// ---- carrying out
// Takes the listed materials of a set: from the inventory first, the rest from the item
// box, never more than is held.
void TakeMaterials(PlayerGameData* player, tl_int32 materialSetId);

}  // namespace upgradeshop
}  // namespace NS_ZARN
