/*
 * Checks that map ids and names convert both ways, and which maps take talk or Lua scripts from
 * the patch mount. The refusal cases share one pattern: a buffer or string is filled with a
 * marker, the call is made with kNoMapId, and the marker must survive. The tests share no state,
 * so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "Source/Map/MapName.h"

namespace map_name_test {

using namespace NS_ZARN;

// Copies by the stored size and not up to a terminator, so a wrong length in the string fails the
// comparison too.
std::u16string Text(const TLString& s) { return std::u16string(s.c_str(), s.size()); }

TEST(MapName, ParsesAndFormatsTheFourFields) {
  const tl_uint32 id = MapIdFromMapName(u"m10_01_00_00");
  EXPECT_EQ(id, 0x0A010000u);
  tl_wchar name[13];
  ASSERT_TRUE(MapNameFromMapId(id, name));
  EXPECT_EQ(std::u16string(name), u"m10_01_00_00");
  // Four different fields, so a swapped pair of shifts would show up.
  ASSERT_TRUE(MapNameFromMapId(0x05000102u, name));
  EXPECT_EQ(std::u16string(name), u"m05_00_01_02");
  name[0] = u'x';
  EXPECT_FALSE(MapNameFromMapId(kNoMapId, name));
  EXPECT_EQ(name[0], u'x');
  // No validation: a letter enters the same arithmetic, and the separators are not read.
  EXPECT_EQ(MapIdFromMapName(u"x12-0A-00-00"), 0x0C000000u + ((10u * 0 + (u'A' - u'0')) << 16));
}

TEST(MapName, StringFormsAndPlaceholders) {
  TLString s(u"keep");
  EXPECT_TRUE(AssignMapName(s, 0x0A010000u));
  EXPECT_EQ(Text(s), u"m10_01_00_00");
  s.assign(u"keep");
  EXPECT_FALSE(AssignMapName(s, kNoMapId));
  EXPECT_EQ(Text(s), u"keep");
  // Unlike AssignMapName, the formatting call overwrites the string for -1 as well.
  EXPECT_EQ(Text(FormatMapName(kNoMapId, s)), u"m??_??_??_??");

  EXPECT_EQ(Text(FormatAreaName(0x05000000u, s)), u"m05");
  EXPECT_EQ(Text(FormatAreaName(kNoMapId, s)), u"m??");
  s.assign(u"keep");
  EXPECT_FALSE(AssignAreaName(s, kNoMapId));
  EXPECT_EQ(Text(s), u"keep");
  tl_wchar area[4] = {u'x', 0, 0, 0};
  EXPECT_FALSE(AreaNameFromMapId(kNoMapId, area));
  EXPECT_EQ(area[0], u'x');
  // 0x12 is 18 in decimal; the lower three fields must not reach the name.
  ASSERT_TRUE(AreaNameFromMapId(0x12345678u, area));
  EXPECT_EQ(std::u16string(area), u"m18");
  // A field above 99 writes a first character beyond '9'.
  ASSERT_TRUE(AreaNameFromMapId(0xC8000000u, area));
  // 0xC8 is 200: the tens part is 20, and '0' + 20 is 'D'.
  EXPECT_EQ(std::u16string(area), u"mD0");
}

TEST(MapName, PatchedScriptMaps) {
  const struct {
    tl_uint32 id;
    bool talk, lua;
  } kCases[] = {
      {0x0A000000u, true, false},  {0x0A020000u, true, false},  {0x0A030000u, false, false},
      {0x0D010000u, true, false},  {0x0C000000u, true, false},  {0x0C010000u, true, true},
      {0x0C020000u, false, false}, {0x0F000000u, false, true},  {0x0F010000u, true, true},
      {0x0E000000u, true, false},  {0x0E010000u, false, false}, {0x10000000u, true, true},
      {0x11000000u, false, true},  {0x12000000u, true, true},   {0x12010000u, false, false},
      {0x0B000000u, false, false}, {kNoMapId, false, false},
  };
  // The rows cover all four talk and Lua combinations; the id is printed in hex to identify a
  // failing row.
  for (const auto& c : kCases) {
    EXPECT_EQ(UsesPatchedTalkScript(c.id), c.talk) << std::hex << c.id;
    EXPECT_EQ(UsesPatchedLuaScript(c.id), c.lua) << std::hex << c.id;
  }
}

}  // namespace map_name_test
