// The load-list and pair-list writer: code page 932 bytes, the two line ends, and the
// lines and names it refuses.
#include <gtest/gtest.h>

#include "tools/sampledata/LoadListWriter.h"

using namespace gwtools;

TEST(LoadListWriter, WritesEveryLineInCodePage932WithItsLineEnd) {
  const std::vector<std::u16string> lines = {u"# resident", u"", u"map:/MapStudio/m10_00_00_00.msb",
                                             u"chr:/\u30ad.chrbnd"};
  std::string out, error;
  ASSERT_TRUE(WriteLoadList(lines, out, LineEnd::CrLf, &error)) << error;
  // U+30AD becomes the two bytes 83 4C, and 4C is ASCII "L", hence \x83L; the empty second line
  // still gets its own line end.
  EXPECT_EQ("# resident\r\n\r\nmap:/MapStudio/m10_00_00_00.msb\r\nchr:/\x83L.chrbnd\r\n", out);
  ASSERT_TRUE(WriteLoadList(lines, out, LineEnd::Lf, &error)) << error;
  EXPECT_EQ("# resident\n\nmap:/MapStudio/m10_00_00_00.msb\nchr:/\x83L.chrbnd\n", out);
  // `out` still holds the previous text here, so an empty list must replace it with nothing rather
  // than append.
  ASSERT_TRUE(WriteLoadList({}, out));
  EXPECT_EQ("", out);
}

TEST(LoadListWriter, RefusesLinesItCannotWrite) {
  // A line break inside a line would split it in two on reading; U+1F600 and U+00E9 have no code
  // page 932 form. The first case fails only on its second line, so a good line before it must not
  // survive in `out`.
  const std::vector<std::vector<std::u16string>> bad = {
      {u"ok", u"a\nb"}, {u"a\rb"}, {u"map:/\U0001F600.msb"}, {u"\u00e9"}};
  for (const auto& lines : bad) {
    std::string out = "stale", error;
    EXPECT_FALSE(WriteLoadList(lines, out, LineEnd::CrLf, &error));
    EXPECT_EQ("", out);
    EXPECT_FALSE(error.empty());
  }
}

TEST(PairListWriter, WritesOneOrTwoNamesALineWithTheChosenSeparator) {
  const std::vector<std::pair<std::u16string, std::u16string>> pairs = {
      {u"m10_00_00_00", u"m10_00_00_00.msb"}, {u"single", u""}, {u"", u""}};
  std::string out, error;
  ASSERT_TRUE(WritePairList(pairs, out, LineEnd::CrLf, u' ', &error)) << error;
  // An empty second name drops the separator too, and an empty pair leaves a bare line end.
  EXPECT_EQ("m10_00_00_00 m10_00_00_00.msb\r\nsingle\r\n\r\n", out);
  ASSERT_TRUE(WritePairList(pairs, out, LineEnd::Lf, u'\u3000', &error)) << error;
  // The ideographic space U+3000 is written as its two bytes 81 40.
  EXPECT_EQ("m10_00_00_00\x81\x40m10_00_00_00.msb\nsingle\n\n", out);
  ASSERT_TRUE(WritePairList({{u"a", u"b"}}, out, LineEnd::Lf, u'#', &error)) << error;
  EXPECT_EQ("a#b\n", out);
}

TEST(PairListWriter, RefusesNamesTheReaderWouldSplitAndOtherSeparators) {
  struct Case {
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    char16_t separator;
  };
  // A name may hold none of the three separators, whichever one is chosen: "b#c" is refused even
  // with a space between names. A second name without a first is refused as well.
  const Case bad[] = {
      {{{u"a b", u"c"}}, u' '},        {{{u"a", u"b#c"}}, u' '}, {{{u"a", u"b\u3000"}}, u' '},
      {{{u"", u"b"}}, u' '},           {{{u"a", u"b"}}, u','},   {{{u"a", u"b"}}, u'\n'},
      {{{u"a", u"\u00e9"}}, u' '},
  };
  for (const Case& c : bad) {
    std::string out = "stale", error;
    EXPECT_FALSE(WritePairList(c.pairs, out, LineEnd::CrLf, c.separator, &error));
    EXPECT_EQ("", out);
    EXPECT_FALSE(error.empty());
  }
}
