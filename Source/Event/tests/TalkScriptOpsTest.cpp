// The talk scripts' operations: comparisons, value operations, the soul count store and
// the item-list lookup.
#include <gtest/gtest.h>

#include <climits>

#include "Source/Event/TalkScriptOps.h"
#include "Source/GameData/PlayerGameData.h"

namespace talkopstest {

using namespace NS_ZARN;

TEST(TalkScriptOps, CompareByOperator) {
  struct Case {
    tl_int32 left, op, right;
    bool expected;
  };
  // Rows with equal operands separate strict from inclusive operators: 3 against 3 holds for 0, 3
  // and 4 and fails for 1, 2 and 5. Codes outside 0 to 5 compare as false even on equal operands.
  for (const Case& c : {Case{3, 4, 3, true}, Case{3, 1, 3, false}, Case{3, 0, 3, true}, Case{4, 1, 3, true},
                        Case{2, 2, 3, true}, Case{3, 2, 3, false}, Case{3, 3, 3, true}, Case{2, 3, 3, false},
                        Case{4, 4, 3, false}, Case{3, 5, 3, false}, Case{-3, 5, 3, true}, Case{3, 6, 3, false},
                        Case{3, -1, 3, false}}) {
    EXPECT_EQ(CompareByOperator(c.left, c.op, c.right), c.expected) << c.left << " " << c.op << " " << c.right;
  }
  // The number counts as on only when it is exactly 1, so 2 does not match a set flag, while 0 and
  // -1 both match a clear one.
  EXPECT_TRUE(CompareFlagWithOne(true, 1));
  EXPECT_FALSE(CompareFlagWithOne(true, 2));
  EXPECT_TRUE(CompareFlagWithOne(false, 0));
  EXPECT_TRUE(CompareFlagWithOne(false, -1));
  EXPECT_FALSE(CompareFlagWithOne(false, 1));
}

TEST(TalkScriptOps, ApplyValueOperation) {
  struct Case {
    tl_int32 operand, operation, value, expected;
  };
  // The value is the left side: operation 1 gives 2 - 5 = -3 and operation 3 gives 7 / 2 = 3.
  // Division truncates toward zero, so -7 gives -3, and its remainder by 3 is -1. Operation 5
  // returns the operand itself; codes outside 0 to 5 return 0. INT_MIN with operand -1 has its own
  // rows because C++ leaves that division undefined.
  for (const Case& c : {Case{5, 0, 2, 7}, Case{5, 1, 2, -3}, Case{5, 2, 2, 10}, Case{2, 3, 7, 3}, Case{2, 3, -7, -3},
                        Case{3, 4, 7, 1}, Case{3, 4, -7, -1}, Case{9, 5, 2, 9}, Case{5, 6, 2, 0}, Case{5, -1, 2, 0},
                        // operand 0 divides nothing
                        Case{0, 3, 42, 42}, Case{0, 4, 42, 42},
                        // 32-bit wrap-around
                        Case{1, 0, INT_MAX, INT_MIN}, Case{1, 1, INT_MIN, INT_MAX}, Case{2, 2, 0x40000000, INT_MIN},
                        Case{-1, 3, INT_MIN, INT_MIN}, Case{-1, 4, INT_MIN, 0}}) {
    EXPECT_EQ(ApplyValueOperation(c.operand, c.operation, c.value), c.expected)
        << c.operand << " " << c.operation << " " << c.value;
  }
}

TEST(TalkScriptOps, SetSoulClamps) {
  PlayerGameData data;
  struct Case {
    tl_int32 value;
    tl_int64 stored;
  };
  for (const Case& c : {Case{1000000000, 999999999}, Case{-5, 0}, Case{999999999, 999999999}, Case{0, 0},
                        Case{12345, 12345}, Case{INT_MAX, 999999999}, Case{INT_MIN, 0}}) {
    // The same object takes each row in turn, so the stored value must replace the last one, not
    // add to it.
    data.SetSoul(c.value);
    EXPECT_EQ(data.GetSoul(), c.stored) << c.value;
  }
}

TEST(TalkScriptOps, InventoryEntryByAbsoluteIndex) {
  ItemListEntry first[4] = {};
  ItemListEntry second[4] = {};
  ItemList list;
  list.count = 4;
  list.firstPartCount = 2;
  list.firstPart = first;
  list.secondPart = second;
  struct Case {
    tl_int32 index;
    ItemListEntry* entry;
  };
  // The second part is addressed by the same absolute index, not one restarted at firstPartCount:
  // index 2 gives second[2], not second[0].
  for (const Case& c : {Case{0, &first[0]}, Case{1, &first[1]}, Case{2, &second[2]}, Case{3, &second[3]},
                        Case{4, nullptr}, Case{-1, nullptr}}) {
    const InventoryEntryRef ref = GetInventoryEntryAt(c.index, list);
    EXPECT_EQ(ref.entry, c.entry) << c.index;
    EXPECT_EQ(ref.index, c.entry ? c.index : -1) << c.index;
  }
  // Index 2 is still below count here, but the part that would hold it is null, so the lookup
  // finds nothing.
  list.secondPart = nullptr;
  EXPECT_EQ(GetInventoryEntryAt(2, list).entry, nullptr);
  EXPECT_EQ(GetInventoryEntryAt(2, list).index, -1);
}

}  // namespace talkopstest
