/*
 * Evaluates talk-script comparisons, applies one arithmetic step to a value and finds an entry in
 * a two-part item list. The functions keep no state and do not call one another. An unknown
 * comparison code gives false.
 */
#include "Source/Event/TalkScriptOps.h"

#include "Source/GameData/PlayerGameData.h"

namespace NS_ZARN {

bool CompareByOperator(tl_int32 left, tl_int32 op, tl_int32 right) {
  switch (op) {
    case 0:
      return left == right;
    case 1:
      return left > right;
    case 2:
      return left < right;
    case 3:
      return left >= right;
    case 4:
      return left <= right;
    case 5:
      return left != right;
    default:
      return false;
  }
}

bool CompareFlagWithOne(bool flag, tl_int32 value) { return flag == (value == 1); }

// The operand comes first and the old value last, which matters for operations 1, 3 and 4:
// ApplyValueOperation(3, 1, 10) gives 7.
tl_int32 ApplyValueOperation(tl_int32 operand, tl_int32 operation, tl_int32 value) {
  // Unsigned arithmetic keeps overflow defined: 2147483647 plus 1 wraps to -2147483648.
  const tl_uint32 a = static_cast<tl_uint32>(value);
  const tl_uint32 b = static_cast<tl_uint32>(operand);
  switch (operation) {
    case 0:
      return static_cast<tl_int32>(a + b);
    case 1:
      return static_cast<tl_int32>(a - b);
    case 2:
      return static_cast<tl_int32>(a * b);
    case 3:
      if (operand == 0) return value;
      // The one quotient that does not fit wraps back to the smallest value.
      if (operand == -1) return static_cast<tl_int32>(0u - a);
      return value / operand;
    case 4:
      if (operand == 0) return value;
      // Answered without dividing, because the smallest value % -1 overflows in signed arithmetic.
      if (operand == -1) return 0;
      return value % operand;
    case 5:
      return operand;
    default:
      return 0;
  }
}

InventoryEntryRef GetInventoryEntryAt(tl_int32 index, const ItemList& list) {
  if (index < 0 || index >= list.count) return {nullptr, -1};
  ItemListEntry* array = index < list.firstPartCount ? list.firstPart : list.secondPart;
  if (!array) return {nullptr, -1};
  return {array + index, index};
}

}  // namespace NS_ZARN
