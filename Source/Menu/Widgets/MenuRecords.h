// Record routines the menus share: the reset of the player parameter record the menus
// preview, the maximum durability of an equipment item, and the value of a shop's entry.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct PlayerParamRecord;

// The record as a fresh character has it: player number -1, hit points 0 of 100 (base
// 100), every statistic, counter and rank 0, the name empty (its first character 0, the
// others as they were), gender 1, the four resistances -1; the pad bytes keep their
// contents.
void ResetPlayerParamBlock(PlayerParamRecord& record);

// Equipment categories of an item value's top bits.
inline constexpr tl_int32 kEquipCategoryWeapon = 0;
inline constexpr tl_int32 kEquipCategoryProtector = 0x10000000;

// The maximum durability of a weapon (its EquipParamWeapon row) or a protector (its
// EquipParamProtector row); 0 without the row, -1 for any other category.
tl_int32 EquipMaxDurabilityOf(tl_int32 category, tl_int32 id);

// A shop's entry at a list row: the lineup id at the row's position in the shop's sort
// order, and the first 32-bit field of that id's ShopLineupParam row. -1 when the row,
// the position or the parameter row is missing.
tl_int32 ShopEntryValue(const tl_int32* lineupIds, tl_int32 lineupCount, const tl_int32* sortOrder,
                        tl_int32 sortCount, tl_int32 row);

}  // namespace NS_ZARN
