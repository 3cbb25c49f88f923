#include <gtest/gtest.h>

#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/WLTypes.h"
#include "ApplicationLibrary/Wickerline2/tests/WLTestFakes.h"

namespace wl_types_test {

using TLWL::WLRefHandle;
using TLWL::WLValue;
using wltest::FakePlayerData;

TEST(WLRefHandleTest, CopiesOfAnEmptyHandleTakeNoReferenceAndAreNeverEqual) {
  WLRefHandle empty;
  WLRefHandle copy(empty);
  EXPECT_FALSE(copy.IsValid());
  EXPECT_FALSE(empty.Equals(copy));
  EXPECT_TRUE(empty.NotEquals(copy));
  EXPECT_EQ(0u, copy.GetAddress());
  EXPECT_FALSE(copy.GetPlayerDataFlag());
  EXPECT_TRUE(copy.GetDisplayName().empty());
  EXPECT_EQ(1, copy.GetDisplayName().GetEncoding());
  EXPECT_TRUE(copy.GetOnlineIdData().IsNull());
  EXPECT_FALSE(copy.WriteTo(nullptr, 0));
}

TEST(WLRefHandleTest, ReferencesFollowTheHandlesAndTheLastOneDestroysThePlayerData) {
  FakePlayerData* data = wltest::NewFakePlayerData(7);
  const int live = FakePlayerData::live.load();
  {
    WLRefHandle handle = WLRefHandle::ConstructFromObject(data);
    EXPECT_EQ(1, data->GetCount());
    WLRefHandle copy(handle);
    EXPECT_EQ(2, data->GetCount());
    EXPECT_TRUE(copy.Equals(handle));
    EXPECT_EQ(0x0A000007u, copy.GetAddress());
    copy = copy;  // self-assignment keeps the referent
    EXPECT_EQ(2, data->GetCount());
    EXPECT_EQ(7, static_cast<FakePlayerData*>(copy.GetReferent())->id);
    copy.Reset();
    EXPECT_EQ(1, data->GetCount());
    // A different object with the same id is equal by the player data's own test.
    WLRefHandle other = WLRefHandle::ConstructFromObject(wltest::NewFakePlayerData(7));
    EXPECT_TRUE(handle.Equals(other));
  }
  EXPECT_EQ(live - 1, FakePlayerData::live.load());
}

TEST(WLRefHandleTest, SelfAssignmentOfTheOnlyHandleKeepsTheObject) {
  const int live = FakePlayerData::live.load();
  WLRefHandle handle = WLRefHandle::ConstructFromObject(wltest::NewFakePlayerData(3));
  handle = handle;
  ASSERT_TRUE(handle.IsValid());
  EXPECT_EQ(3, static_cast<FakePlayerData*>(handle.GetReferent())->id);
  EXPECT_EQ(live + 1, FakePlayerData::live.load());
}

TLString Text(const char16_t* text) { return TLString(text); }

TEST(WLValueTest, Conversions) {
  const struct {
    WLValue value;
    tl_int32 int32;
    tl_int64 int64;
  } kCases[] = {
      {WLValue(0, -2.5), -3, -3},
      {WLValue(0, 2.9), 2, 2},
      {WLValue(0, -0.5), -1, -1},
      {WLValue(0, Text(u"123abc")), 123, 123},
      {WLValue(0, Text(u"  -42")), -42, -42},
      {WLValue(0, Text(u"12345678901234567890")), 2147483647, 1234567890123456},
      {WLValue(0, static_cast<tl_int64>(0x100000005ll), 0), 5, 0x100000005ll},
      {WLValue(0, static_cast<tl_int32>(-7), 0), -7, -7},
      {WLValue(), 0, 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.int32, c.value.ToInt32()) << c.value.GetKind();
    EXPECT_EQ(c.int64, c.value.ToInt64()) << c.value.GetKind();
  }
  EXPECT_DOUBLE_EQ(1.25, WLValue(0, Text(u"1.25xyz")).ToDouble());
  // Out-of-range doubles give the processor's integer-indefinite value.
  EXPECT_EQ(INT32_MIN, WLValue(0, 1e300).ToInt32());
}

TEST(WLValueTest, TextForms) {
  EXPECT_EQ(Text(u"1"), WLValue(0, static_cast<tl_int64>(1), 0).ToText());
  EXPECT_EQ(Text(u"1.500000"), WLValue(0, 1.5).ToText());
  EXPECT_EQ(Text(u"-12"), WLValue(0, static_cast<tl_int32>(-12), 0).ToText());
  EXPECT_EQ(Text(u"abc"), WLValue(0, Text(u"abc")).ToText());
  EXPECT_TRUE(WLValue().ToText().empty());
  EXPECT_EQ(1, WLValue().ToText().GetEncoding());
}

TEST(WLValueTest, Comparisons) {
  const WLValue text10(0, Text(u"10"));
  const WLValue int5(0, static_cast<tl_int32>(5), 0);
  EXPECT_TRUE(text10.Equals(static_cast<tl_int32>(10)));
  EXPECT_TRUE(text10.Less(static_cast<tl_int32>(9)));  // text order puts "10" before "9"
  EXPECT_TRUE(int5.LessOrEqual(static_cast<tl_int32>(5)));
  EXPECT_FALSE(int5.Less(static_cast<tl_int32>(5)));
  EXPECT_TRUE(int5.Less(static_cast<tl_int64>(6)));
  EXPECT_TRUE(int5.Less(5.5));
  EXPECT_TRUE(WLValue(0, static_cast<tl_int64>(-1), 0).Less(static_cast<tl_int32>(0)));
  EXPECT_TRUE(int5.Equals(Text(u"5")));
  EXPECT_TRUE(int5.Equals(WLValue(1, 5.0)));
  EXPECT_TRUE(WLValue(0, 2.0).Equals(Text(u"2.000000")));
  // A value of kind 0 is false on either side of every comparison.
  const WLValue empty;
  for (const WLValue* value : {&empty, &int5, &text10}) {
    EXPECT_FALSE(value->Equals(empty));
    EXPECT_FALSE(value->Less(empty));
    EXPECT_FALSE(value->LessOrEqual(empty));
  }
  EXPECT_FALSE(empty.Equals(static_cast<tl_int32>(0)));
  EXPECT_FALSE(empty.Less(1.0));
  EXPECT_FALSE(empty.LessOrEqual(Text(u"")));
}

TEST(WLValueTest, CopiesOwnTheirText) {
  WLValue original(4, Text(u"name"));
  WLValue copy(original);
  original = WLValue(1, static_cast<tl_int32>(3), 9);
  ASSERT_NE(nullptr, copy.GetText());
  EXPECT_EQ(Text(u"name"), *copy.GetText());
  EXPECT_EQ(9, original.GetExtra());
  copy = copy;
  EXPECT_EQ(Text(u"name"), copy.ToText());
}

TEST(WLChannelConfigTest, Validity) {
  EXPECT_FALSE(TLWL::WLChannelConfig().IsValid());
  EXPECT_FALSE(TLWL::WLChannelConfig(0, 0, 6001, 0).IsValid());
  EXPECT_FALSE(TLWL::WLChannelConfig(TLWL::WLChannelConfig::kNoChannel, 0x1001, 6001, 0).IsValid());
  EXPECT_TRUE(TLWL::WLChannelConfig(100, 0x3000, 6004, 0x40000004, 0x10000, 0x10000, 0x40000).IsValid());
}

}  // namespace wl_types_test

namespace wl_types_test {

class CountedId : public TLWLD::OnlineIDData {
 public:
  static inline int live = 0;
  CountedId() { ++live; }
  ~CountedId() override { --live; }
  TLString GetText() override { return TLString(u"id"); }
  bool WriteRaw(void* buffer, tl_uint32 length) override {
    std::memset(buffer, 0xAB, length < 8 ? length : 8);
    return length >= 8;
  }
};

TEST(WLOnlineIdDataRefTest, CountsFollowTheReferencesAndTheLastReleaseDestroys) {
  const int live = CountedId::live;
  CountedId* id = new (alignof(CountedId), TLWLD::GetMiddlewareHeap()) CountedId();
  {
    TLWL::WLOnlineIdDataRef ref(id);
    EXPECT_EQ(1, id->GetCount());
    TLWL::WLOnlineIdDataRef copy(ref);
    TLWL::WLOnlineIdDataRef assigned;
    assigned = copy;
    assigned = assigned;
    EXPECT_EQ(3, id->GetCount());
    copy.Reset();
    EXPECT_EQ(2, id->GetCount());
    tl_uint8 raw[8] = {};
    EXPECT_FALSE(copy.WriteRaw(raw, 8));
    EXPECT_FALSE(ref.WriteRaw(nullptr, 8));
    EXPECT_FALSE(ref.WriteRaw(raw, 0));
    EXPECT_TRUE(ref.WriteRaw(raw, 8));
    EXPECT_EQ(0xAB, raw[7]);
    EXPECT_EQ(8u, TLWL::WLOnlineIdDataRef::GetIdSize());
    EXPECT_EQ(TLString(u""), copy.GetText());
  }
  EXPECT_EQ(live, CountedId::live);
}

}  // namespace wl_types_test
