// The item rules the inventory and the storage box share: which tab of the inventory
// view (eight tabs) or of the storage view (fourteen tabs) lists an item, whether an
// item may be stored in the box, an item's unit weight, the free weight rule of a
// withdrawal, the checked access to the box's entries and the order of mixed
// inventory and box rows.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class EquipInventoryData;
class RepositoryData;
struct RepositoryEntry;

namespace inventory {

// The tab of the inventory view that lists the item; -1 on none.
tl_int32 InventoryTabOfItem(tl_int32 category, tl_int32 itemId);
// The tab of the storage view that lists the item; -1 on none.
tl_int32 StorageTabOfItem(tl_int32 category, tl_int32 itemId);
// The row's storable bit (weapons bit 7 of byte 259, protectors bit 0 of byte 216,
// rings bit 0 of byte 60, goods bit 4 of byte 69); false without a row.
bool IsItemStorable(tl_int32 category, tl_int32 itemId);
// The bare hand and the naked protectors.
bool IsDefaultEquipItem(tl_int32 itemId, tl_int32 category);
// Goods, arrows and bolts hold a count in one entry.
bool IsStackable(tl_int32 category, tl_int32 itemId);
// 999 for arrows and bolts, the goods row's count (99 when not above 0), 1 otherwise.
tl_int32 MaxCount(tl_int32 category, tl_int32 itemId);
// The row's weight; 0 without a row, -1 for another category.
tl_float32 UnitWeight(tl_int32 category, tl_int32 itemId);
// Whether the item's own parameter row exists.
bool HasItemRow(tl_int32 category, tl_int32 itemId);
// The free weight a withdrawal may fill: below 0.00005 nothing, below 0.1 it counts as 0.1.
tl_float32 EffectiveFreeWeight(tl_float32 free);
// How many of `wanted` fit in the free weight at that unit weight (all of them for a unit
// weight not above 0; never below 0).
tl_int32 CountWithinWeight(tl_int32 wanted, tl_float32 freeWeight, tl_float32 unitWeight);

}  // namespace inventory

// The box entry of an index, null outside 0..2047 (or without a box).
RepositoryEntry* GetIndexedEntry32(tl_int32 index, RepositoryData* box);

// The order of list codes over the box and the inventory: 2i + 1 names inventory entry i,
// 2i box entry i; the key is the entry's display index (0 for an inventory entry that
// does not exist and for a box index outside 0..2047).
struct StorageSortContext {
  const tl_int32* codes = nullptr;
  const RepositoryData* box = nullptr;
  const EquipInventoryData* inventory = nullptr;
  tl_int32 KeyOf(tl_int32 code) const;
  // Whether the code at position a sorts before the one at position b.
  bool IsBefore(tl_int32 a, tl_int32 b) const;
};

}  // namespace NS_ZARN
