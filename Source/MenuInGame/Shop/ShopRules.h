// The item and lineup rules the shops share: sell values and the sellable flags of the
// item rows, the lineup rows of a range with their prices, stock and purchase counts,
// the tab an item is sold under, and the repair cost of worn equipment. Prices and pays
// are counted in 64 bits and the soul held stays in 0..999999999.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class PlayerGameData;

namespace shop {

inline constexpr tl_int64 kMaxSoul = 999999999;

// ---- item rows
// The row's sellable flag (weapons bit 7 of byte 259, protectors bit 0 of byte 216, rings
// bit 0 of byte 60, goods bit 4 of byte 69); false without a row or for other categories.
bool IsItemSellable(tl_int32 itemId, tl_int32 category);
// The row's sell value (weapons and protectors byte 28, rings byte 20, goods byte 16); -1
// without a row or for other categories.
tl_int32 GetItemSellValue(tl_int32 itemId, tl_int32 category);
// The price of goods 1021 by the player's level: 1000 up to level 10, then 3000, 5000,
// 10000, 15000, 20000, 30000 up to 70 and 50000 above (level 0 without player data).
tl_int32 GetLevelBracketPrice(const PlayerGameData* player);
// Weapon kinds 13 and 14 (arrows, bolts); false for other categories or without a row.
bool IsArrowOrBoltWeapon(tl_int32 itemId, tl_int32 category);
// Goods, arrows and bolts hold a count in one entry.
bool Stacks(tl_int32 category, tl_int32 itemId);
// The category of a lineup row's item type (0 weapon, 1 protector, 2 ring, 3 goods); -1.
tl_int32 CategoryOfItemType(tl_int32 itemType);
// The world-tendency change the item's row names (protector byte 156, ring byte 28, goods
// byte 32); -1 none, also for weapons.
tl_int32 GetTendencyChangeId(tl_int32 itemId, tl_int32 category);

// ---- lineup rows
struct LineupRow {
  tl_int32 id = -1;
  tl_int32 itemId = -1;
  tl_int32 price = 0;
  tl_int32 materialSetId = -1;
  tl_int32 flagId = -1;
  tl_int32 stock = 0;
  tl_int32 shopType = 0;
  tl_int32 itemType = 0;
};
// False without the row.
bool ReadLineupRow(tl_int32 id, LineupRow& row);
// The ids of the lineup rows whose ids lie in first..last (inclusive), ascending; none
// when first > last. The table's rows are walked, never every id of the range.
std::vector<tl_int32> LineupRowsInRange(tl_int32 first, tl_int32 last);
// The row's price (0 without a row); goods 1021 costs by the player's level.
tl_int32 GetRowPrice(tl_int32 rowId, const PlayerGameData* player);
// The purchases counted in the eight flags from the row's flag id (flag id + i is bit i);
// -1 while the flags are not ready.
tl_int32 GetPurchaseCount(tl_int32 flagId);
// Stores the low eight bits of the count; nothing while the flags are not ready.
void SetPurchaseCount(tl_int32 flagId, tl_int32 count);
// The default for a missing row or a row whose flag id is -1; else stock - purchases.
tl_int32 GetRemainingStock(tl_int32 rowId, tl_int32 fallback);

// ---- the sell tabs
// Weapons 5 (arrows, bolts) or 4; protectors 6; rings 7; goods by goods type (0, 3, 4 ->
// 0; 2 -> 1; 1 -> 2; 5 -> 3; other types and no row -1); other categories -1.
tl_int32 GetSellTab(tl_int32 category, tl_int32 itemId);

// ---- repair
// The repair base price (byte 20 of the weapon or protector row; -1 without a row, 0 for
// other categories).
tl_int32 GetRepairBasePrice(tl_int32 itemId, tl_int32 category);
// The durability maximum (weapon byte 190, protector byte 172); -1 without a row or for
// other categories.
tl_int32 GetMaxDurability(tl_int32 category, tl_int32 itemId);
// Weapons unless bit 3 of byte 258 is set (a weapon without a row counts as repairable),
// every protector, nothing else.
bool IsRepairable(tl_int32 itemId, tl_int32 category);
// base x (1 - durability / maximum), the factor kept in 0..1, rounded up; 0 when the base
// or the maximum is not above 0.
tl_int32 GetRepairCost(tl_int32 itemId, tl_int32 category, tl_int32 durability);

// ---- soul
// The soul held after paying `unit` x `count` (64-bit product), kept in 0..999999999.
tl_int32 SoulAfter(tl_int64 soul, tl_int64 unit, tl_int64 count, bool pay);

}  // namespace shop
}  // namespace NS_ZARN
