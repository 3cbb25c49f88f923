// The small operations the talk system uses when it evaluates talk-script conditions and
// carries out talk-script events: comparisons, the value operation that changes a
// game-data value, and the item-list lookup of the shop, storage and equipment views.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct ItemList;
struct ItemListEntry;

// Operator 0 =, 1 >, 2 <, 3 >=, 4 <=, 5 !=; any other is false.
bool CompareByOperator(tl_int32 left, tl_int32 op, tl_int32 right);
// True when the flag equals (value == 1).
bool CompareFlagWithOne(bool flag, tl_int32 value);
// The new value for the old one: operation 0 value + operand, 1 value - operand,
// 2 value * operand, 3 value / operand (toward zero), 4 value mod operand, 5 the
// operand; any other gives 0. All wrap at 32 bits; 3 and 4 with an operand of 0 give
// the value unchanged.
tl_int32 ApplyValueOperation(tl_int32 operand, tl_int32 operation, tl_int32 value);

struct InventoryEntryRef {
  ItemListEntry* entry;
  tl_int32 index;
};
// For 0 <= index < count: the first part's entry below its count, else the second part's
// entry at the same index; outside, or without the array, {null, -1}.
InventoryEntryRef GetInventoryEntryAt(tl_int32 index, const ItemList& list);

}  // namespace NS_ZARN
