/*
 * Checks the conversions between lists of keyed values and the platform's session records, in both
 * directions. A search result unpacks into one list, ordered as five slot counts, then contexts,
 * then properties. Going the other way, a list is packed into a fixed array of contexts or
 * properties, and the return value says how many entries count. The last test covers copying a
 * host name into a fixed character buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ApplicationLibrary/Wickerline2/source/matching/SessionDataConversion.h"
#include "Platform/Live/XLive.h"

namespace wl_conversion_test {

using TLWL::WLValue;
using TLWL::WLVector;

TEST(SessionDataConversionTest, SearchResultGivesSlotsContextsAndProperties) {
  XUSER_CONTEXT contexts[2] = {{0x800A, 5}, {0x1234, 9}};
  XUSER_PROPERTY properties[4];
  std::memset(static_cast<void*>(properties), 0, sizeof properties);
  properties[0].dwPropertyId = 0x20008107;
  properties[0].value.type = XUSER_DATA_TYPE_INT64;
  properties[0].value.i64Data = 0x1122334455667788LL;
  properties[1].dwPropertyId = 0x30000001;
  properties[1].value.type = XUSER_DATA_TYPE_DOUBLE;
  properties[1].value.dblData = 2.5;
  properties[2].dwPropertyId = 0x60000001;  // at or above 0x50000000: skipped
  properties[2].value.type = XUSER_DATA_TYPE_INT32;
  WCHAR text[] = u"host";
  properties[3].dwPropertyId = 0x40008109;
  properties[3].value.type = XUSER_DATA_TYPE_UNICODE;
  // The size is in bytes and includes the terminator: five 16-bit units make 10.
  properties[3].value.string.cbData = sizeof text;
  properties[3].value.string.pwszData = text;

  XSESSION_SEARCHRESULT result;
  std::memset(&result, 0, sizeof result);
  result.dwOpenPublicSlots = 3;
  result.dwOpenPrivateSlots = 1;
  result.dwFilledPublicSlots = 2;
  result.dwFilledPrivateSlots = 1;
  result.cContexts = 2;
  result.pContexts = contexts;
  result.cProperties = 4;
  result.pProperties = properties;

  WLVector<WLValue> values;
  ASSERT_TRUE(TLWLD::SearchResultToValues(&result, sizeof result, values));
  // Five slot values, two contexts and three of the four properties make ten.
  ASSERT_EQ(values.size(), 10u);
  // The leading 7 is the sum of all four slot counts, 3 + 1 + 2 + 1.
  const tl_int32 slots[5] = {7, 2, 3, 2, 1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(values[i].GetKey(), static_cast<tl_int32>(0x80000001u + i));
    EXPECT_EQ(values[i].ToInt32(), slots[i]);
  }
  EXPECT_EQ(values[5].GetKey(), 0x800A);
  EXPECT_EQ(values[5].ToInt32(), 1);  // the game type of 5 becomes 1
  EXPECT_EQ(values[6].ToInt32(), 9);
  EXPECT_EQ(values[7].GetKey(), TLWLD::kValueHostUserId);
  EXPECT_EQ(values[7].ToInt64(), 0x1122334455667788LL);
  EXPECT_EQ(values[8].ToDouble(), 2.5);
  ASSERT_NE(values[9].GetText(), nullptr);
  EXPECT_EQ(*values[9].GetText(), TLString(u"host"));

  // A record of the wrong size is refused.
  EXPECT_FALSE(TLWLD::SearchResultToValues(&result, sizeof result - 1, values));
  // The list still held ten values from the first call, so a refusal must also clear the output.
  EXPECT_TRUE(values.empty());
}

TEST(SessionDataConversionTest, ContextsAlwaysStartWithGameTypeAndMode) {
  XUSER_CONTEXT contexts[4];
  WLVector<WLValue> values;
  EXPECT_EQ(TLWLD::ValuesToContexts(values, contexts, 4), 2u);
  EXPECT_EQ(contexts[0].dwContextId, 0x800Au);
  EXPECT_EQ(contexts[0].dwValue, 1u);
  EXPECT_EQ(contexts[1].dwContextId, 0x800Bu);
  EXPECT_EQ(contexts[1].dwValue, 0u);
  // The array was not initialised, so a zero here means the conversion cleared the entries past
  // the returned count.
  EXPECT_EQ(contexts[2].dwContextId, 0u);

  // This key replaces the default mode in entry 1 instead of being appended. The two fixed entries
  // plus 0x10 and 0x11 then fill the capacity of 4.
  values.emplace_back(0x800B, 3, 0);
  values.emplace_back(0x10, 4, 0);
  values.emplace_back(0x20000001, 5, 0);  // not a context key
  values.emplace_back(0x11, 6, 0);
  values.emplace_back(0x12, 7, 0);  // beyond the capacity
  EXPECT_EQ(TLWLD::ValuesToContexts(values, contexts, 4), 4u);
  EXPECT_EQ(contexts[1].dwValue, 3u);
  EXPECT_EQ(contexts[2].dwContextId, 0x10u);
  EXPECT_EQ(contexts[3].dwContextId, 0x11u);
}

TEST(SessionDataConversionTest, PropertiesSkipKeysWithoutTypeAndTexts) {
  WLVector<WLValue> values;
  // The top hex digit of the key picks the type: here 1 gives a 32-bit integer, 2 a 64-bit one and
  // 3 a double.
  values.emplace_back(0x00001234, 1, 0);
  values.emplace_back(0x40000001, TLString(u"text"));
  values.emplace_back(0x10000001, 8, 0);
  values.emplace_back(0x20000002, static_cast<tl_int64>(9), 0);
  values.emplace_back(0x30000003, 1.5);
  XUSER_PROPERTY properties[5];
  ASSERT_EQ(TLWLD::ValuesToProperties(values, properties, 5), 3u);
  EXPECT_EQ(properties[0].dwPropertyId, 0x10000001u);
  EXPECT_EQ(properties[0].value.type, XUSER_DATA_TYPE_INT32);
  EXPECT_EQ(properties[0].value.nData, 8);
  EXPECT_EQ(properties[1].value.type, XUSER_DATA_TYPE_INT64);
  EXPECT_EQ(properties[1].value.i64Data, 9);
  EXPECT_EQ(properties[2].value.dblData, 1.5);
  EXPECT_EQ(properties[3].dwPropertyId, 0u);
}

TEST(SessionDataConversionTest, HostNamesAreCutToSixteenCharacters) {
  char name[TLWLD::kUserSearchNameSize];
  TLWLD::CopyUserSearchName(TLString(u"abcdefghijklmnopqrst"), name);
  // The comparison spans the whole buffer, so a cut name fills all 16 bytes with no terminator.
  // Readers must bound it by the size.
  EXPECT_EQ(std::string(name, sizeof name), "abcdefghijklmnop");
  TLWLD::CopyUserSearchName(TLString(u"short"), name);
  // The buffer still holds the longer name, so a short one must bring its own terminator.
  EXPECT_STREQ(name, "short");
}

}  // namespace wl_conversion_test
