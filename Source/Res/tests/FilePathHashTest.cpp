#include <gtest/gtest.h>

#include "Source/Res/ZarnFilePath.h"

namespace file_path_hash_test {

TEST(HashTextNoCase31, FoldsCaseAndWrapsAtThirtyTwoBits) {
  EXPECT_EQ(NS_ZARN::HashTextNoCase31(nullptr), 0u);
  EXPECT_EQ(NS_ZARN::HashTextNoCase31(u""), 0u);
  EXPECT_EQ(NS_ZARN::HashTextNoCase31(u"a"), NS_ZARN::HashTextNoCase31(u"A"));
  EXPECT_EQ(NS_ZARN::HashTextNoCase31(u"A"), 65u);
  EXPECT_EQ(NS_ZARN::HashTextNoCase31(u"ab"), 65u * 31u + 66u);
  EXPECT_EQ(NS_ZARN::HashTextNoCase31(u"Player One"), NS_ZARN::HashTextNoCase31(u"PLAYER ONE"));
  // A long name wraps in 32 bits before the reduction.
  tl_uint32 h = 0;
  for (const char16_t* p = u"ASHENSOULS_GWFL_PLAYER"; *p; ++p) h = h * 31u + *p;
  EXPECT_EQ(NS_ZARN::HashTextNoCase31(u"ashensouls_gwfl_player"), h % 4294967295u);
}

}  // namespace file_path_hash_test
