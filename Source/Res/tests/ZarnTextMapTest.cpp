/*
 * Checks that an exact key gives its text and a missing key gives a non-null empty text, in a map
 * whose keys are prefixes of one another.
 */
#include <gtest/gtest.h>

#include <string>

#include "Source/Res/ZarnTextMap.h"

namespace {

TEST(ZarnTextMap, LookupGivesTheTextOfAKeyAndEmptyOtherwise) {
  NS_ZARN::ZarnTextMap map;
  map.emplace(TLString(u"ListNo"), TLString(u"12"));
  map.emplace(TLString(u"List"), TLString(u"short"));
  map.emplace(TLString(u"ListNoX"), TLString(u"long"));
  const tl_wchar* out = nullptr;
  EXPECT_EQ(&out, &NS_ZARN::LookupTextByKey(u"ListNo", out, map));
  EXPECT_EQ(std::u16string(u"12"), out);
  EXPECT_EQ(std::u16string(u"short"), NS_ZARN::LookupTextByKey(u"List", out, map));
  // Absent keys, also neighbours in the order and the empty key: an empty text.
  for (const tl_wchar* key : {u"ListN", u"ListNoY", u"A", u"Z", u""}) {
    // Cleared each time, so an answer left from the previous key cannot satisfy the null check.
    out = nullptr;
    NS_ZARN::LookupTextByKey(key, out, map);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(std::u16string(), out);
  }
  NS_ZARN::ZarnTextMap empty;
  EXPECT_EQ(std::u16string(), NS_ZARN::LookupTextByKey(u"ListNo", out, empty));
}

}  // namespace
