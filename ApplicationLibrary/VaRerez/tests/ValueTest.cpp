/*
 * Checks how script values convert and share their strings, and how the containers built on them
 * (events, register sets, messages and environment queries) treat types, counts and indexes.
 * Strings are made on a CountingHeap through one helper, so its allocation and free counters show
 * when text is shared and when it is released. Container tests write values by index, read them
 * back, and probe just past the count and below 0. Tests that compare the heap's counters at the
 * end first close an inner scope, because the values must be destroyed before the totals can
 * match.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ApplicationLibrary/VaRerez/VaRerezInterfaces.h"
#include "ApplicationLibrary/VaRerez/VaRerezManager.h"
#include "ClassLibrary/Core/tests/CountingHeap.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

using namespace VaRerez;

namespace value_test {

VaRerezValue Text(TLKR::TLAllocator* heap, const tl_wchar* text) { return VaRerezMakeStringValue(heap, text); }

}  // namespace value_test

TEST(VaRerezValue, TruthFollowsTheIntegerReading) {
  CountingHeap heap;
  // NaN and 3e9 have no int32 reading, so the table expects 0x80000000 for both; that is nonzero,
  // hence true. The other floats truncate toward zero: 0.5 and -0.5 give 0 and are false, while
  // -2.9 gives -2 and is true. A string reads as 0 even when its text is digits.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    VaRerezValue value;
    tl_int32 asInt;
    bool truth;
  } cases[] = {
      {VaRerezValue(), 0, false},
      {VaRerezValue(0.5f), 0, false},
      {VaRerezValue(-0.5f), 0, false},
      {VaRerezValue(-1.0f), -1, true},
      {VaRerezValue(2.9f), 2, true},
      {VaRerezValue(-2.9f), -2, true},
      {VaRerezValue(nan), static_cast<tl_int32>(0x80000000u), true},
      {VaRerezValue(3e9f), static_cast<tl_int32>(0x80000000u), true},
      {VaRerezValue(7), 7, true},
      {value_test::Text(&heap, u"123"), 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.asInt, c.value.AsInt());
    EXPECT_EQ(c.truth, c.value.IsTrue());
  }
  // A default value is the integer 0, not a separate empty type.
  EXPECT_TRUE(VaRerezValue().IsInt());
}

// A double becomes an Int only if it is whole and fits in 32 bits. The range is not symmetric:
// -2147483648 still fits, while 2147483648 is one past the maximum and stays a float, as do NaN
// and infinity.
TEST(VaRerezValue, NumbersNarrowToIntegersWhenExact) {
  EXPECT_EQ(VaRerezValue::Int, VaRerezValue::FromNumber(3.0).GetType());
  EXPECT_EQ(3, VaRerezValue::FromNumber(3.0).GetInt());
  EXPECT_EQ(-2147483647 - 1, VaRerezValue::FromNumber(-2147483648.0).GetInt());
  EXPECT_TRUE(VaRerezValue::FromNumber(2147483648.0).IsFloat());
  EXPECT_TRUE(VaRerezValue::FromNumber(0.5).IsFloat());
  EXPECT_TRUE(VaRerezValue::FromNumber(std::numeric_limits<double>::quiet_NaN()).IsFloat());
  EXPECT_TRUE(VaRerezValue::FromNumber(std::numeric_limits<double>::infinity()).IsFloat());
}

TEST(VaRerezValue, AStringDiesAtItsLastRelease) {
  CountingHeap heap;
  {
    VaRerezValue first = value_test::Text(&heap, u"shared");
    ASSERT_TRUE(first.IsString());
    EXPECT_EQ(1, heap.allocations);
    EXPECT_EQ(1, first.GetString()->GetReferenceCount());
    {
      VaRerezValue second(first);
      VaRerezValue third;
      third = first;
      // Starts as an integer, so the next assignment must change the type as well as take a
      // reference. The holders are then first, second, third and fourth, which makes 4.
      VaRerezValue fourth(7);
      fourth = third;
      EXPECT_EQ(4, first.GetString()->GetReferenceCount());
      // Assigning the same string again, or a value to itself, keeps the count.
      fourth = first;
      fourth = *&fourth;
      EXPECT_EQ(4, first.GetString()->GetReferenceCount());
    }
    // Three of the four holders have ended here; the count falls from 4 to 1 and the text must
    // still be allocated.
    EXPECT_EQ(0, heap.frees);
    EXPECT_EQ(1, first.GetString()->GetReferenceCount());
  }
  EXPECT_EQ(1, heap.frees);
}

TEST(VaRerezValue, AStringHoldsACopyOfItsText) {
  CountingHeap heap;
  tl_wchar text[] = u"abc";
  const VaRerezValue v = value_test::Text(&heap, text);
  // Changing the source array afterwards must not show in the value. Index 3 lies past the length
  // of 3 and holds the terminating zero.
  text[0] = u'z';
  EXPECT_EQ(3u, v.GetString()->GetLength());
  EXPECT_EQ(u'a', v.GetString()->GetText()[0]);
  EXPECT_EQ(0, v.GetString()->GetText()[3]);
}

TEST(VaRerezExternalEvent, ArgumentsGrowWithZeros) {
  CountingHeap heap;
  detail::VaRerezExternalEventTemp event(40);
  EXPECT_EQ(1, event.GetArgumentCount());
  // Argument 0 is the event id, and it is stored as an integer: 3.7 becomes 3. The other arguments
  // keep their type, as 2.5 at index 5 shows.
  event.SetArgument(0, VaRerezValue(3.7f));
  EXPECT_EQ(3, event.GetEventId());
  EXPECT_EQ(3, event.GetArgument(0).GetInt());
  event.SetArgument(1, VaRerezValue(10));
  event.SetArgument(2, value_test::Text(&heap, u"x"));
  // The count is 3 before this call. Writing index 5 fills 3 and 4 with the integer 0 and raises
  // the count to 6.
  event.SetArgument(5, VaRerezValue(2.5f));
  EXPECT_EQ(6, event.GetArgumentCount());
  EXPECT_EQ(10, event.GetArgument(1).GetInt());
  EXPECT_TRUE(event.GetArgument(2).IsString());
  EXPECT_TRUE(event.GetArgument(3).IsInt());
  EXPECT_EQ(0, event.GetArgument(4).GetInt());
  EXPECT_EQ(2.5f, event.GetArgument(5).GetFloat());
  // Past the count, and below 0: the integer 0.
  for (tl_int32 i : {6, 30, 1000, -1}) {
    EXPECT_TRUE(event.GetArgument(i).IsInt());
    EXPECT_EQ(0, event.GetArgument(i).GetInt());
  }
}

TEST(VaRerezExternalEvent, ThirtyValuesAndNoMore) {
  detail::VaRerezExternalEventTemp event(1);
  // Index 30 is the last one: the id plus thirty values makes a count of 31. Index 31 panics, and
  // the count must be unchanged afterwards.
  event.SetArgument(30, VaRerezValue(30));
  EXPECT_EQ(31, event.GetArgumentCount());
  EXPECT_EQ("out of memory.", gwtest::PanicText([&] { event.SetArgument(31, VaRerezValue(31)); }));
  EXPECT_EQ(31, event.GetArgumentCount());
}

TEST(VaRerezRegisterSet, HoldsEightValuesOfAnyType) {
  CountingHeap heap;
  {
    detail::VaRerezRegisterSet set(&heap, 8);
    ASSERT_EQ(8, set.GetCount());
    for (tl_int32 i = 0; i < 8; ++i) EXPECT_EQ(0, set.Get(i).GetInt());
    set.Set(3, value_test::Text(&heap, u"r"));
    EXPECT_TRUE(set.Get(3).IsString());
    // The temporary passed to Set is gone by now, so register 3 holds the only reference and
    // overwriting it must free exactly one block.
    const int before = heap.frees;
    set.Set(3, VaRerezValue(5));
    EXPECT_EQ(before + 1, heap.frees);  // the string's last reference went with it
    set.Set(1, VaRerezValue(1.5f));
    EXPECT_EQ(1.5f, set.Get(1).GetFloat());
    // Outside 0-7: nothing is written, the integer 0 is read.
    set.Set(8, VaRerezValue(9));
    set.Set(-1, VaRerezValue(9));
    EXPECT_EQ(0, set.Get(8).GetInt());
    EXPECT_EQ(0, set.Get(-1).GetInt());
  }
  EXPECT_EQ(heap.allocations, heap.frees);
}

TEST(VaRerezRegisterSet, RefusesAHeapWithoutContainers) {
  // Only the reported capabilities differ from a CountingHeap; the register set must refuse the
  // heap on that report, while it is being constructed.
  struct NoContainers : CountingHeap {
    TLKR::TLAllocatorCapabilities GetCapabilities(tl_uint32) override { return 0x53; }
  } heap;
  EXPECT_EQ("Tried to create container with incompatible heap.",
            gwtest::PanicText([&] { detail::VaRerezRegisterSet set(&heap, 8); }));
}

TEST(VaRerezMessage, HoldsItsIdAndFiveZeros) {
  const VaRerezMessage message(12);
  EXPECT_EQ(12, message.GetValue(0).GetInt());
  for (tl_int32 i = 1; i < 6; ++i) {
    EXPECT_TRUE(message.GetValue(i).IsInt());
    EXPECT_EQ(0, message.GetValue(i).GetInt());
  }
  // The queue lives in its own scope, so its storage has been returned before the counters are
  // compared.
  CountingHeap heap;
  { const VaRerezMessageQueue queue(3, &heap); EXPECT_EQ(3, queue.GetCount()); }
  EXPECT_EQ(heap.allocations, heap.frees);
}

TEST(VaRerezEnvironmentQuery, HoldsTheIdAndSevenArguments) {
  VaRerezEnvironmentQueryImpl call(8);
  call.SetFunctionId(VaRerezValue(3.7f));
  // Index 0 is the function id, so the count of 8 leaves indexes 1 to 7 for arguments; the last
  // one holds 7 * 10 = 70. Reads at 8 and -1 give 0.
  for (tl_int32 i = 1; i < 8; ++i) call.SetArgument(i, VaRerezValue(i * 10));
  EXPECT_EQ(3, call.GetFunctionId());
  EXPECT_EQ(8, call.GetArgumentCount());
  EXPECT_EQ(70, call.GetArgument(7).GetInt());
  EXPECT_EQ(0, call.GetArgument(8).GetInt());
  EXPECT_EQ(0, call.GetArgument(-1).GetInt());
  VaRerezEnvironmentQueryImpl two(2);
  two.SetArgument(1, VaRerezValue(5));
  two.SetArgument(2, VaRerezValue(6));  // past the count: not stored
  EXPECT_EQ(0, two.GetArgument(2).GetInt());
}
