/*
 * Checks the glyph records that the tagged and the plain text processor produce: their order,
 * codes, colours, fonts and corner positions. Each test sets fields of the draw context, runs
 * strings through Lay or MeasureText, and compares the result with pixel values worked out from
 * 12-pixel glyphs and a line height of 30. The fixture is built anew for each test, so context
 * changes last only until the end of the test that makes them.
 */
#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Core/Graphics/Font/tests/FontTestSupport.h"

namespace textprocessor_test {

using namespace TLGR;
using namespace fonttest;

// Fonts of 24 units with 12-unit glyphs at size 24, so a glyph is 12 x 24 pixels.
class TextProcessor : public ::testing::Test {
 protected:
  void SetUp() override {
    // A character beyond 16 bits is keyed by its surrogate pair, the high half 0xD840 in the upper
    // 16 bits and the low half 0xDC0B in the lower.
    const tl_int32 pair = static_cast<tl_int32>(0xD840DC0Bu);
    MakeFont(font_, GridCcm({{0x20, 0x7E, 0}, {pair, pair, 0}}));
    system_.RegisterFont(0, font_.font);
    system_.RegisterFont(1, font_.font);
    system_.RegisterFont(static_cast<tl_int32>(0xFF000001u), font_.font);
    TLTextDrawContext& c = system_.GetContext();
    c.size = 24.0f;
    c.lineHeight = 30.0f;
  }
  TLTextDrawContext& C() { return system_.GetContext(); }
  // The records of a tagged (or plain) layout.
  std::vector<TLGlyphRecord> Lay(const std::u16string& text, bool tagged = true) {
    // The qualified call below bypasses the override and runs the base class version, which leaves
    // tags alone.
    TLGlyphVector* v = tagged ? system_.GetProcessor().MakeGlyphVector(text.c_str())
                              : system_.GetProcessor().TLTextProcessor::MakeGlyphVector(text.c_str());
    std::vector<TLGlyphRecord> out;
    if (!v) return out;
    for (tl_size i = 0; i < v->Size(); ++i) out.push_back((*v)[i]);
    // The records are copied out before this reference to the vector is given up.
    v->ReleaseReference();
    return out;
  }
  // Keeps the low 16 bits of each code, so a surrogate pair shows up as its low half.
  static std::u16string Codes(const std::vector<TLGlyphRecord>& records) {
    std::u16string s;
    for (const TLGlyphRecord& r : records) s += static_cast<char16_t>(r.code);
    return s;
  }

  // Declared before system_ and therefore destroyed after it, so the registered font outlives the
  // system.
  FontHolder font_;
  TLFontSystem system_{TLGetRuntimeHeap()};
};

TEST_F(TextProcessor, TagsChangeColourFontAndCharacters) {
  // Colours and fonts need one entry per glyph left after the tags are taken out. Short numbers
  // get FF as the top byte, so FF0000 becomes 0xFFFF0000 and #f[1] selects 0xFF000001, while eight
  // digits are taken as they stand.
  struct Case {
    std::u16string text;
    std::u16string codes;
    std::vector<tl_uint32> colours;
    std::vector<tl_int32> fonts;
  } cases[] = {
      {u"a#c[FF0000]bc#cd", u"abcd", {0xFFFFFFFFu, 0xFFFF0000u, 0xFFFF0000u, 0xFFFFFFFFu}, {0, 0, 0, 0}},
      {u"#c[80FF0000]x#cy", u"xy", {0x80FF0000u, 0xFFFFFFFFu}, {0, 0}},
      {u"#a[40]x#ay", u"xy", {0x40FFFFFFu, 0xFFFFFFFFu}, {0, 0}},
      {u"a##b", u"a#b", {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, {0, 0, 0}},
      {u"#f[1]x#fy", u"xy", {0xFFFFFFFFu, 0xFFFFFFFFu}, {static_cast<tl_int32>(0xFF000001u), 0}},
      {u"#f[00000001]x#fy", u"xy", {0xFFFFFFFFu, 0xFFFFFFFFu}, {1, 0}},
      {u"x#m[00000041]", u"xA", {0xFFFFFFFFu, 0xFFFFFFFFu}, {0, 0}},
      {u"#q", u"#", {0xFFFFFFFFu}, {0}},
  };
  for (const Case& c : cases) {
    const std::vector<TLGlyphRecord> r = Lay(c.text);
    EXPECT_EQ(Codes(r), c.codes);
    // Stops the test on a length mismatch, since the loop below indexes colours and fonts by
    // record.
    ASSERT_EQ(r.size(), c.colours.size());
    for (size_t i = 0; i < r.size(); ++i) {
      EXPECT_EQ(r[i].colour, c.colours[i]) << i;
      EXPECT_EQ(r[i].fontId, c.fonts[i]) << i;
    }
  }
  // The plain processor draws the tags as text.
  EXPECT_EQ(Codes(Lay(u"#c[FF0000]x#c", false)), u"#c[FF0000]x#c");
}

TEST_F(TextProcessor, TagModesShowOrDropTags) {
  // Tag modes are two-bit fields. This puts 2 into the colour tag's field at bits 6 and 7, giving
  // 0x1595, and the tag is drawn as text.
  C().tagModes = (0x1555u & ~(3u << 6)) | (2u << 6);
  EXPECT_EQ(Codes(Lay(u"#c[FF0000]x#c")), u"#c[FF0000]x#c");
  // Field value 0 gives 0x1515: the tag characters go, but the bracketed argument stays as text.
  C().tagModes = 0x1555u & ~(3u << 6);
  EXPECT_EQ(Codes(Lay(u"#c[FF0000]x#c")), u"[FF0000]x");
}

TEST_F(TextProcessor, UnclosedTagsLeaveNothingForTheNextText) {
  // Three rounds, so that entries left behind would pile up; each stack must return to its single
  // base entry.
  for (int i = 0; i < 3; ++i) Lay(u"#c[FF0000]#f[1]#ix");
  EXPECT_EQ(system_.GetProcessor().GetColourStackSize(), 1u);
  EXPECT_EQ(system_.GetProcessor().GetFontStackSize(), 1u);
  const std::vector<TLGlyphRecord> r = Lay(u"#c[00FF00]y#cz");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].colour, 0xFF00FF00u);
  EXPECT_EQ(r[1].colour, 0xFFFFFFFFu);
  EXPECT_EQ(r[0].x[0], r[0].x[2]);  // upright: no italic left over
}

TEST_F(TextProcessor, WordWrapKeepsExactFitsAndMovesSurrogatePairsWhole) {
  C().flags = 0x08;
  // Room for exactly four glyphs: the fourth spans 36 to 48 and stays, the fifth opens the next
  // line.
  C().boxRight = 48.0f;
  std::vector<TLGlyphRecord> r = Lay(u"abcde");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[3].y[0], r[0].y[0]);
  EXPECT_EQ(r[3].x[0], 36.0f);
  EXPECT_EQ(r[4].x[0], 0.0f);
  EXPECT_EQ(r[4].y[0], r[0].y[0] + 30.0f);
  // Three glyphs end at 36 and the pair would reach 48, past 40, so it moves down as one record.
  C().boxRight = 40.0f;
  r = Lay(u"abc\xD840\xDC0B");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[3].code, 0xD840DC0Bu);
  EXPECT_EQ(r[3].x[0], 0.0f);
  EXPECT_EQ(r[3].y[0], r[0].y[0] + 30.0f);
}

TEST_F(TextProcessor, LinesAndTheFirstBaseline) {
  const std::vector<TLGlyphRecord> r = Lay(u"a\nb");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].y[0], 0.0f);   // baseline at box top + 24, glyph 24 high
  EXPECT_EQ(r[1].y[0], 30.0f);  // one line advance lower
  EXPECT_EQ(r[1].x[0], 0.0f);
  TLGlyphRect rect = {};
  const tl_wchar* empty = u"";
  system_.GetProcessor().MeasureText(&rect, &empty, false);
  EXPECT_EQ(rect.right - rect.left, 0.0f);
  EXPECT_EQ(rect.bottom - rect.top, 24.0f);
  const tl_wchar* two = u"ab\ncd\n";
  system_.GetProcessor().MeasureText(&rect, &two, false);
  EXPECT_EQ(rect.right - rect.left, 24.0f);
  EXPECT_EQ(rect.bottom - rect.top, 84.0f);  // two line advances and the font height
}

TEST_F(TextProcessor, AlignmentNoneContinuesAtTheStoredPen) {
  // With 3 on both axes the text starts at the pen, whose y is the baseline, and leaves the pen at
  // 100 + 2 x 12 = 124 for the next call.
  C().horizontalAlign = 3;
  C().verticalAlign = 3;
  C().penX = 100.0f;
  C().penY = 50.0f;
  std::vector<TLGlyphRecord> r = Lay(u"ab");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].x[0], 100.0f);
  EXPECT_EQ(r[0].y[2], 50.0f);
  EXPECT_EQ(C().penX, 124.0f);
  r = Lay(u"c");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].x[0], 124.0f);
}

TEST_F(TextProcessor, CentredAndRightAlignedLines) {
  // The line is 24 wide: centred it starts at (100 - 24) / 2 = 38, right-aligned at 100 - 24 = 76.
  C().boxRight = 100.0f;
  C().horizontalAlign = 1;
  EXPECT_EQ(Lay(u"ab")[0].x[0], 38.0f);
  C().horizontalAlign = 2;
  EXPECT_EQ(Lay(u"ab")[0].x[0], 76.0f);
}

TEST_F(TextProcessor, ShadowCopiesComeFirstInBlack) {
  // Shadows come before the text so that the text is drawn over them. They keep its alpha, 0x80
  // here.
  C().flags = 0x04;
  C().colour = 0x80FFFFFFu;
  const std::vector<TLGlyphRecord> r = Lay(u"ab");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].colour, 0x80000000u);
  EXPECT_EQ(r[1].colour, 0x80000000u);
  EXPECT_EQ(r[2].colour, 0x80FFFFFFu);
  EXPECT_EQ(r[0].x[0], r[2].x[0] + 1.0f);
  EXPECT_EQ(r[0].y[0], r[2].y[0] + 1.0f);
}

TEST_F(TextProcessor, BoldAddsASecondCopyAndItalicShearsTheTop) {
  // Bold repeats the glyph one pixel to the right. Italic moves the top corner x[0] by 4.8 pixels
  // against the bottom corner x[2].
  const std::vector<TLGlyphRecord> r = Lay(u"#b#ia#i#b");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].x[2], r[0].x[2] + 1.0f);
  EXPECT_FLOAT_EQ(r[0].x[0] - r[0].x[2], 0.2f * 24.0f);
}

TEST_F(TextProcessor, RubyCentresTheAnnotationOverTheWiderText) {
  C().rubyHorizontalAlign = 1;
  C().rubySize = 12.0f;
  C().tagModes = (0x1555u & ~(3u << 4)) | (1u << 4);
  const std::vector<TLGlyphRecord> r = Lay(u"#r[ab]wxyz#rq");
  ASSERT_EQ(Codes(r), u"abwxyzq");
  // The annotation is 12 wide at size 12 (two 6-pixel glyphs), the base 48: centred.
  EXPECT_EQ(r[0].x[0], 18.0f);
  EXPECT_EQ(r[0].x[1] - r[0].x[0], 6.0f);
  EXPECT_EQ(r[2].x[0], 0.0f);
  EXPECT_LT(r[0].y[2], r[2].y[2]);
  EXPECT_EQ(r[6].x[0], 48.0f);  // the pen ends after the base text
}

TEST_F(TextProcessor, MissingCharactersUseTheFallbacks) {
  // With no fallback set up, a character that the font lacks yields no record.
  EXPECT_EQ(Lay(u"a\x3042").size(), 1u);
  system_.InstallUnknownLetterFont(nullptr);
  std::vector<TLGlyphRecord> r = Lay(u"a\x3042");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].fontId, -1);
  EXPECT_EQ(r[1].x[1] - r[1].x[0], 24.0f);  // a square of the text size
  system_.UseReplacementCharacter(0x3F);
  EXPECT_EQ(system_.FindFont(-1), nullptr);
  r = Lay(u"a\x3042");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].code, 0x3Fu);
  EXPECT_EQ(r[1].fontId, 0);
}

}  // namespace textprocessor_test
