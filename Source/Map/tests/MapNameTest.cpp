#include <gtest/gtest.h>

#include <string>

#include "Source/Map/MapName.h"

namespace map_name_test {

TEST(MapName, ParsesAndFormatsTheFourFields) {
  const tl_uint32 id = NS_ZARN::MapIdFromMapName(u"m10_01_00_00");
  EXPECT_EQ(id, 0x0A010000u);
  tl_wchar name[13];
  ASSERT_TRUE(NS_ZARN::MapNameFromMapId(id, name));
  EXPECT_EQ(std::u16string(name), u"m10_01_00_00");
  ASSERT_TRUE(NS_ZARN::MapNameFromMapId(0x05000102u, name));
  EXPECT_EQ(std::u16string(name), u"m05_00_01_02");
  name[0] = u'x';
  EXPECT_FALSE(NS_ZARN::MapNameFromMapId(NS_ZARN::kNoMapId, name));
  EXPECT_EQ(name[0], u'x');
  // No validation: a letter enters the same arithmetic, and the separators are not read.
  EXPECT_EQ(NS_ZARN::MapIdFromMapName(u"x12-0A-00-00"), 0x0C000000u + ((10u * 0 + (u'A' - u'0')) << 16));
}

}  // namespace map_name_test
