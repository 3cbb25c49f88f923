// The shared menu text helpers: the key-guide and line-help tags from their banks, with
// fallbacks, expansion and the cut at 255 characters; colour-tagged texts with outside
// text kept literal; the option value step.
#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"

namespace NS_ZARN {
namespace {

// Slot 398 holds the key guide and 399 the line help.
std::u16string Tag(tl_int32 slot) {
  const MsgText t = MsgTagManImp::GetInstance()->GetTagText(slot);
  std::u16string s;
  for (tl_size i = 0, n = t.Length(); i < n; ++i) s += t.At(i);
  return s;
}

class MenuTextHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MsgMan::Create());
    ASSERT_TRUE(MsgTagManImp::Create());
  }
  void TearDown() override {
    MsgTagManImp::Destroy();
    MsgMan::Shutdown();
  }
  // Packs the entries into bank bytes in memory, so the tests need no message file. A failed
  // ASSERT here only leaves this helper; the calling test runs on.
  static void Bank(tl_int32 number, const std::vector<paramgen::MsgEntry>& entries) {
    paramgen::MsgBankFile f;
    f.entries = entries;
    const paramgen::Bytes b = paramgen::WriteMsgBank(f);
    ASSERT_TRUE(MsgMan::GetInstance()->SetBank(number, b.data(), static_cast<tl_uint32>(b.size()), u"test"));
  }
};

TEST_F(MenuTextHelpersTest, TheKeyGuideTagsComeFromTheirBanksExpandedAndCut) {
  // The key-guide and line-help base banks (79 and 80).
  std::string longHelp(300, 'h');
  // A surrogate pair across the cut (units 254 and 255), brought in by a tag.
  std::string pairAtCut = std::string(254, 'p') + "<?keyGuide?>";
  Bank(79, {{41000, true, "Select <?lineHelp?>"}, {41001, true, "guide"}});
  Bank(80, {{41000, true, "help"}, {41001, true, longHelp}, {41002, true, pairAtCut}});
  // One id picks a text from both banks. The guide is written before the line help; in the other
  // order slot 398 would read "Select help".
  SetKeyGuideMsgTags(41000);
  EXPECT_EQ(Tag(398), u"Select ");  // the line-help tag was still empty while expanding
  EXPECT_EQ(Tag(399), u"help");
  SetKeyGuideMsgTags(41001);
  EXPECT_EQ(Tag(398), u"guide");
  EXPECT_EQ(Tag(399), std::u16string(255, u'h'));
  // The emoji takes two units, so text 41002 expands to 254 letters with the pair at units 254 and
  // 255. A plain cut after 255 units would keep half of the pair; the expected result drops both
  // halves.
  MsgTagManImp::GetInstance()->SetTagText(398, u"\U0001F600tail");
  SetKeyGuideMsgTag399(41002);
  EXPECT_EQ(Tag(399), std::u16string(254, u'p'));
  EXPECT_EQ(Tag(398), u"\U0001F600tail");
  SetKeyGuideMsgTags(7);
  EXPECT_EQ(Tag(398), u"?KeyGuide?");
  EXPECT_EQ(Tag(399), u"?LineHelp?");
  // The two ids are independent here, and -1 asks for an empty text, not for the fallback that an
  // unknown id such as 7 gives.
  SetKeyGuideAndLineHelpTags(41001, -1);
  EXPECT_EQ(Tag(398), u"guide");
  EXPECT_EQ(Tag(399), u"");
  SetKeyGuideMsgTags(-1);
  EXPECT_EQ(Tag(398), u"");
  EXPECT_EQ(Tag(399), u"");
  SetKeyGuideAndLineHelpTags(41001, 41000);
  ClearKeyGuideTag();
  EXPECT_EQ(Tag(398), u"");
  EXPECT_EQ(Tag(399), u"help");
}

TEST(MenuColourText, WrapsTheTextInItsRowColourAndKeepsOutsideTextLiteral) {
  ASSERT_TRUE(CreateParamManagers());
  {
    paramgen::ParamTable table;
    table.typeName = "MENU_PARAM_COLOR_TABLE_ST";
    // The row bytes 255, 128, 0, 255 come out in the tag below as ffff8000, with the last byte
    // moved to the front.
    table.rows.push_back({65, "better", paramgen::RowBuilder().U8(255).U8(128).U8(0).U8(255).Size(8).Get()});
    const paramgen::Bytes bytes = paramgen::WriteParamTable(table);
    ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(u"MenuColorTableParam", bytes.data(),
                                                           static_cast<tl_uint32>(bytes.size())));
    TLString out;
    ASSERT_TRUE(FormatColourTaggedText(65, u"abc", out));
    EXPECT_EQ(std::u16string(out.c_str()), u"#c[ffff8000]abc#c");
    out = u"kept";
    EXPECT_FALSE(FormatColourTaggedText(66, u"abc", out));
    EXPECT_EQ(std::u16string(out.c_str()), u"kept");
    // The id -1 needs no row: the call succeeds and puts no tag around the text.
    EXPECT_TRUE(FormatColourTaggedText(-1, u"plain", out));
    EXPECT_EQ(std::u16string(out.c_str()), u"plain");
    // A player name that carries a colour tag and a message-tag mark stays text.
    ASSERT_TRUE(FormatColourTaggedText(65, u"#c[ff0000ff]x<?playerName?>", out));
    // A doubled # keeps the name's own #c from starting a colour, and a carriage return between <
    // and ? breaks the tag mark.
    EXPECT_EQ(std::u16string(out.c_str()), u"#c[ffff8000]##c[ff0000ff]x<\r?playerName?>#c");
  }
  ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
  // Each entry is unlinked before it is deleted, so the table keeps no pointer to freed memory.
  // The walk has to tolerate losing its current entry.
  t.ForEach([&t](ResCap* c) {
    t.Remove(c);
    TLDelete(c);
  });
  DestroyParamManagers();
}

TEST_F(MenuTextHelpersTest, ALiteralTextExpandsNoTag) {
  // Slot 398 is what keyGuide expands to, so a mark left intact would give "aSECRETb".
  MsgTagManImp::GetInstance()->SetTagText(398, u"SECRET");
  TLString literal;
  AppendLiteralMenuText(literal, u"a<?keyGuide?>b");
  TLString expanded;
  EXPECT_EQ(std::u16string(MsgTagManImp::GetInstance()->ExpandTags(literal.c_str(), expanded)), u"a<\r?keyGuide?>b");
}

TEST(StepValue, StepsDownOrUpAndWrapsOrStopsAtTheEnds) {
  struct Case {
    tl_int32 maximum, direction, step, minimum, value;
    tl_int32 wrapped, stopped;
  };
  // Directions 0 and 3 step down, 1 and 2 step up, and 5 leaves the value alone. Passing an end
  // carries no remainder over: 1 - 3 is -2, which gives 10 when wrapping and 0 when stopping. With
  // the step 0x7FFFFFFF, both 10 + step and -2 - step fall outside 32 bits, yet the ends must
  // still be found.
  const Case cases[] = {{10, 1, 1, 0, 10, 0, 10}, {10, 3, 3, 0, 1, 10, 0},  {10, 2, 2, 0, 4, 6, 6},
                        {10, 0, 2, 0, 4, 2, 2},   {10, 5, 1, 0, 4, 4, 4},   {10, 1, 0x7FFFFFFF, 0, 10, 0, 10},
                        {5, 0, 0x7FFFFFFF, -3, -2, 5, -3}};
  for (const Case& c : cases) {
    EXPECT_EQ(StepValue(c.maximum, c.direction, c.step, c.minimum, c.value, true), c.wrapped) << c.direction;
    EXPECT_EQ(StepValue(c.maximum, c.direction, c.step, c.minimum, c.value, false), c.stopped) << c.direction;
  }
}

}  // namespace
}  // namespace NS_ZARN
