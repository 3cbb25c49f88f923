/*
 * Builds small CCM and CCM2 fonts in memory, writes them to bytes, loads them and checks what the
 * font objects answer. A test changes a field of the font description before writing, or a byte
 * afterwards, so the loader meets one chosen condition at a time. Most loads go through MakeFont,
 * whose holder must keep the bytes while the font lives, since the font adopts them. A file the
 * loader rejects still gives a font object, one that finds no glyph and has no pages. The tests on
 * page textures run on the device fixture and count references to show who holds a texture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ClassLibrary/Core/Graphics/Font/tests/FontTestSupport.h"

namespace fontdata_test {

using namespace TLGR;
using namespace fonttest;
using GWTools::CcmRange;

// The class is constructed directly, so the checks seen here are its own and not the factory's
// choice of a kind. Versions 0x10000 and 0x10001 load; the neighbours on both sides, 0x0FFFF and
// 0x10002, do not, and neither does a good version with a 1 at byte 0x1D. A font without data
// reports height 0 and no pages.
TEST(FontData, CcmHeaderChecksDecideWhetherTheFontHasData) {
  struct Case {
    tl_uint32 version;
    tl_uint8 byte1D;
    bool data;
  } cases[] = {{0x10000, 0, true}, {0x10001, 0, true}, {0x10002, 0, false}, {0x0FFFF, 0, false}, {0x10000, 1, false}};
  for (const Case& c : cases) {
    GWTools::CcmFont f = GWTools::MakeGridCcm({{0x41, 0x42, 0}}, 24, 12, 256);
    f.version = c.version;
    f.byte1D = c.byte1D;
    const Bytes bytes = GWTools::WriteCcm(f);
    TLFontDataCCM font(bytes.data(), static_cast<tl_uint32>(bytes.size()), TLGetRuntimeHeap(), true);
    TLGlyphInfo info;
    EXPECT_EQ(font.GetGlyph(0x41, 0, &info), c.data) << std::hex << c.version;
    EXPECT_EQ(font.GetHeight(), c.data ? 24 : 0);
    EXPECT_EQ(font.GetPageCount(), c.data ? 1 : 0);
  }
}

// Code 0x41 lies in two ranges, and the advance of 7 shows that the earlier range wins over the
// later one with 9. Codes 0x41, 0x1041 and 0x2041 share their low 12 bits; the last is in no range
// and must not be found, so a lookup has to compare the whole code and not just the bucket.
TEST(FontData, CcmLookupPrefersTheFirstRangeAndFindsCodesOfOneBucket) {
  GWTools::CcmFont f = GWTools::MakeGridCcm({{0x41, 0x41, 0}, {0x41, 0x41, 0}, {0x1041, 0x1041, 0}}, 24, 12, 256);
  f.glyphs[0].advance = 7;
  f.glyphs[1].advance = 9;
  f.glyphs[2].advance = 11;
  FontHolder h;
  MakeFont(h, GWTools::WriteCcm(f));
  TLGlyphInfo info;
  ASSERT_TRUE(h.font->GetGlyph(0x41, 0, &info));
  EXPECT_EQ(info.advance, 7);
  EXPECT_EQ(info.height, 24);
  EXPECT_EQ(info.ascent, 24);
  ASSERT_TRUE(h.font->GetGlyph(0x1041, 0, &info));
  EXPECT_EQ(info.advance, 11);
  EXPECT_FALSE(h.font->GetGlyph(0x2041, 0, &info));
  EXPECT_EQ(h.font->GetRuntimeClass(), TLFontDataCCM::GetRuntimeClassStatic());
}

TEST(FontData, DamagedCcmAndCcm2FilesLoadWithoutData) {
  // Each call starts from a fresh valid font and applies one change, so a rejection can be put
  // down to that change alone.
  auto ccm = [](auto change) {
    GWTools::CcmFont f = GWTools::MakeGridCcm({{0x41, 0x44, 0}}, 24, 12, 256);
    change(f);
    return GWTools::WriteCcm(f);
  };
  // The first glyph gets a kerning pair so that the file has kerning data, whose offset is damaged
  // further down.
  auto ccm2 = [](auto change) {
    GWTools::Ccm2Font f = GWTools::MakeGridCcm2({0x41, 0x42}, 24, 12, 256);
    f.glyphs[0].kerning = {{0x42, -2}};
    change(f);
    return GWTools::WriteCcm2(f);
  };
  // The changes break one rule each. For example, codes 0x41 to 0x44 have four glyphs, so a range
  // ending at 0x50 asks for 16 and runs past them.
  std::vector<std::pair<const char*, Bytes>> cases = {
      {"range past the glyphs", ccm([](GWTools::CcmFont& f) { f.ranges[0].last = 0x50; })},
      {"range ends before it starts", ccm([](GWTools::CcmFont& f) { f.ranges[0].last = 0x40; })},
      {"page outside the pages", ccm([](GWTools::CcmFont& f) { f.glyphs[2].page = 1; })},
      {"negative glyph index", ccm([](GWTools::CcmFont& f) { f.ranges[0].glyph = -1; })},
      {"more codes than the links reach", ccm([](GWTools::CcmFont& f) {
         // Codes 0 to 65535 make 65536, and the glyph list grows to match. Without that the file
         // would already fail as a range past the glyphs, and the limit on the number of codes
         // would go untested.
         f.ranges = {{0, 65535, 0}};
         f.glyphs.resize(65536);
       })},
      {"zero height", ccm([](GWTools::CcmFont& f) { f.height = 0; })},
      {"codes out of order", ccm2([](GWTools::Ccm2Font& f) { std::swap(f.glyphs[0].code, f.glyphs[1].code); })},
      {"CCM2 page outside the pages", ccm2([](GWTools::Ccm2Font& f) { f.glyphs[1].page = 1; })},
      {"CCM2 byte 0x1D", ccm2([](GWTools::Ccm2Font& f) { f.byte1D = 1; })},
      {"CCM2 zero height", ccm2([](GWTools::Ccm2Font& f) { f.height = 0; })},
      {"coordinates past the page", ccm([](GWTools::CcmFont& f) { f.glyphs[1].u1 = 1.5f; })},
      {"coordinates before the page", ccm([](GWTools::CcmFont& f) { f.glyphs[3].v0 = -0.25f; })},
      {"coordinates inverted", ccm([](GWTools::CcmFont& f) { std::swap(f.glyphs[0].u0, f.glyphs[0].u1); })},
      {"coordinates not a number", ccm([](GWTools::CcmFont& f) { f.glyphs[2].v1 = std::nanf(""); })},
      {"CCM2 rectangle before the page", ccm2([](GWTools::Ccm2Font& f) { f.glyphs[1].rect[0] = -4; })},
      {"CCM2 rectangle inverted", ccm2([](GWTools::Ccm2Font& f) { std::swap(f.glyphs[0].rect[1], f.glyphs[0].rect[3]); })},
  };
  // Offsets that point past the file.
  Bytes kerning = ccm2([](GWTools::Ccm2Font&) {});
  // The low byte of the offset changes, which is enough to put the pairs beyond the end of so
  // small a file.
  kerning[0x20 + 20] = 0xF0;  // the first glyph's kerning offset
  cases.push_back({"kerning pairs outside", kerning});
  Bytes rect = ccm2([](GWTools::Ccm2Font&) {});
  // This is the top byte of a little-endian word, so the offset becomes at least 0x7F000000.
  rect[0x20 + 4 + 3] = 0x7F;  // the first glyph's rectangle offset
  cases.push_back({"rectangle outside", rect});
  Bytes table = ccm([](GWTools::CcmFont&) {});
  // Setting the third byte makes the offset at least 0x10000, far beyond a file of four glyphs.
  table[0x14 + 2] = 1;  // the range table offset
  cases.push_back({"range table outside", table});
  Bytes truncated = ccm([](GWTools::CcmFont&) {});
  // One byte less is enough: the header still states the full size, which no longer matches the
  // size handed to the loader.
  truncated.resize(truncated.size() - 1);
  cases.push_back({"shorter than stated", truncated});
  // The factory must still return an object for a damaged file, as the calls below go through
  // h.font without a null check.
  for (const auto& c : cases) {
    FontHolder h;
    MakeFont(h, c.second);
    TLGlyphInfo info;
    EXPECT_FALSE(h.font->GetGlyph(0x41, 0, &info)) << c.first;
    EXPECT_EQ(h.font->GetPageCount(), 0) << c.first;
  }
  // The undamaged file of the same shape keeps its data.
  FontHolder good;
  // This load is the control: it shows that the CCM2 cases above fail through their changes and
  // not through the base font they share.
  MakeFont(good, ccm2([](GWTools::Ccm2Font&) {}));
  TLGlyphInfo info;
  EXPECT_TRUE(good.font->GetGlyph(0x41, 0, &info));
}

// The pairs belong to the previous glyph, here 0x41, and are given out of code order with 0x56
// twice. The first match counts: with -2 the bearing goes from 1 to -1 and the advance from 12 to
// 10, while the later -9 is ignored. A previous code of 0 leaves both fields as stored.
TEST(FontData, Ccm2KerningAdjustsBearingAndAdvanceOfTheFollowingGlyph) {
  GWTools::Ccm2Font f = GWTools::MakeGridCcm2({0x41, 0x56, 0x57}, 24, 12, 256);
  f.glyphs[0].kerning = {{0x57, 5}, {0x56, -2}, {0x56, -9}};
  f.glyphs[1].bearing = 1;
  FontHolder h;
  MakeFont(h, GWTools::WriteCcm2(f));
  TLGlyphInfo info;
  ASSERT_TRUE(h.font->GetGlyph(0x56, 0, &info));
  EXPECT_EQ(info.bearing, 1);
  EXPECT_EQ(info.advance, 12);
  ASSERT_TRUE(h.font->GetGlyph(0x56, 0x41, &info));
  EXPECT_EQ(info.bearing, -1);
  EXPECT_EQ(info.advance, 10);
  ASSERT_TRUE(h.font->GetGlyph(0x56, 0x57, &info));  // a previous code without pairs
  EXPECT_EQ(info.advance, 12);
  EXPECT_FALSE(h.font->GetGlyph(0x58, 0x41, &info));
  auto* ccm2 = dynamic_cast<TLFontDataCCM2*>(h.font);
  ASSERT_NE(ccm2, nullptr);
  tl_int16 rect[4];
  ASSERT_TRUE(h.font->GetGlyph(0x57, 0, &info));
  // Code 0x57 is the third glyph of a grid with cells 12 wide, so its rectangle runs from 2 * 12 =
  // 24 to 36 across and ends at 24 down.
  ccm2->GetTexelRect(info.glyph, rect);
  EXPECT_EQ(rect[0], 24);
  EXPECT_EQ(rect[2], 36);
  EXPECT_EQ(rect[3], 24);
}

// A pair's adjustment is a 32-bit word of the file: sums beyond the 16-bit bearing and
// advance stay at the fields' ends instead of wrapping round (or overflowing, as adding
// the largest adjustment to a bearing of 1 once did).
TEST(FontData, Ccm2KerningBeyondTheSixteenBitFieldsStaysAtTheirEnds) {
  GWTools::Ccm2Font f = GWTools::MakeGridCcm2({0x41, 0x42, 0x43, 0x56}, 24, 12, 256);
  f.glyphs[0].kerning = {{0x56, 0x7FFFFFFF}};
  f.glyphs[1].kerning = {{0x56, static_cast<tl_int32>(0x80000000u)}};
  f.glyphs[2].kerning = {{0x56, 32760}};
  f.glyphs[3].bearing = 1;
  FontHolder h;
  MakeFont(h, GWTools::WriteCcm2(f));
  // Each field is limited by itself. With 32760 the bearing 1 + 32760 = 32761 still fits, while
  // the advance 12 + 32760 = 32772 stops at 32767. The reported kerning is limited in the same
  // way.
  const struct {
    tl_uint32 previous;
    tl_int16 bearing, advance, kerning;
  } cases[] = {{0x41, 32767, 32767, 32767}, {0x42, -32768, -32768, -32768}, {0x43, 32761, 32767, 32760}};
  for (const auto& c : cases) {
    TLGlyphInfo info;
    ASSERT_TRUE(h.font->GetGlyph(0x56, c.previous, &info)) << c.previous;
    EXPECT_EQ(info.bearing, c.bearing) << c.previous;
    EXPECT_EQ(info.advance, c.advance) << c.previous;
    EXPECT_EQ(info.kerning, c.kerning) << c.previous;
  }
}

// The same CCM2 contents are written under each version, so the class of the result can depend on
// nothing but the version word. The test asks for the class alone, not whether the contents load
// under it.
TEST(FontData, FactoryChoosesTheKindByVersion) {
  GWTools::Ccm2Font f = GWTools::MakeGridCcm2({0x41}, 24, 12, 256);
  struct Case {
    tl_uint32 version;
    TLRF::TLRuntimeClass* kind;
  } cases[] = {{0x20000, TLFontDataCCM2::GetRuntimeClassStatic()},
               {0x20001, TLRasterFontData::GetRuntimeClassStatic()},
               {0x10001, TLFontDataCCM::GetRuntimeClassStatic()}};
  for (const Case& c : cases) {
    f.version = c.version;
    FontHolder h;
    MakeFont(h, GWTools::WriteCcm2(f));
    EXPECT_EQ(h.font->GetRuntimeClass(), c.kind) << std::hex << c.version;
  }
  FontHolder unknown;
  // The four bytes read as version 5, which matches no font kind. The factory then falls back to
  // the unknown-letter font, which answers for a code such as 0x1234 with width and advance 1 and
  // a null glyph, so callers must cope with a found glyph that has no record.
  MakeFont(unknown, Bytes{0x05, 0x00, 0x00, 0x00});
  EXPECT_NE(dynamic_cast<TLUnknownLetterFontData*>(unknown.font), nullptr);
  TLGlyphInfo info;
  ASSERT_TRUE(unknown.font->GetGlyph(0x1234, 0, &info));
  EXPECT_EQ(info.width, 1);
  EXPECT_EQ(info.advance, 1);
  EXPECT_EQ(info.glyph, nullptr);
}

// A stored kind of 3 comes back as -1 and is not passed through to the caller.
TEST(FontData, Ccm2KindOutsideTheKnownValuesIsReported) {
  GWTools::Ccm2Font f = GWTools::MakeGridCcm2({0x41}, 24, 12, 256);
  f.kind = 3;
  FontHolder h;
  MakeFont(h, GWTools::WriteCcm2(f));
  EXPECT_EQ(h.font->GetKind(), -1);
}

// Adds nothing to the device fixture but a test name. Textures from Page() belong to the fixture,
// so a test gives back just the references it gains itself.
class FontPages : public DeviceFixture {};

// Setting ignores the index, so index 5 replaces the texture set at index 0 and the first one
// drops back to a single reference. Getting does check the index: 1 fails. The height is 1 while
// no texture is set and then follows the texture's 16.
TEST_F(FontPages, UnknownLetterFontHasOnePageThatAnyIndexSets) {
  TLFontDataFactory factory(TLGetRuntimeHeap());
  TLFontData* font = factory.CreateUnknownLetterFont();
  TLTexture2D* first = Page();
  TLTexture2D* second = Page();
  TLTexture2D* out = nullptr;
  EXPECT_FALSE(font->GetPageTexture(0, &out));
  EXPECT_EQ(font->GetHeight(), 1);
  EXPECT_TRUE(font->SetPageTexture(0, first));
  EXPECT_TRUE(font->SetPageTexture(5, second));
  EXPECT_FALSE(font->GetPageTexture(1, &out));
  ASSERT_TRUE(font->GetPageTexture(0, &out));
  EXPECT_EQ(out, second);
  EXPECT_EQ(font->GetHeight(), 16);
  EXPECT_EQ(first->GetReferenceCount(), 1);
  EXPECT_EQ(second->GetReferenceCount(), 3);  // the test, the font, the slot
  // GetPageTexture adds a reference for its caller, the third one counted above, and it has to be
  // given back here.
  out->ReleaseReference();
  font->ReleaseReference();
  EXPECT_EQ(second->GetReferenceCount(), 1);
}

// With two pages the valid indexes are 0 and 1. The refused calls with 2 and -1 must take no
// reference, which is why the count stays at 2: one for the fixture and one for the font.
TEST_F(FontPages, PageTexturesAreHeldByReferenceWithinThePageRange) {
  FontHolder h;
  GWTools::CcmFont f = GWTools::MakeGridCcm({{0x41, 0x41, 0}}, 24, 12, 256);
  f.pages = 2;
  MakeFont(h, GWTools::WriteCcm(f));
  TLTexture2D* page = Page();
  EXPECT_TRUE(h.font->SetPageTexture(1, page));
  EXPECT_FALSE(h.font->SetPageTexture(2, page));
  EXPECT_FALSE(h.font->SetPageTexture(-1, page));
  EXPECT_EQ(page->GetReferenceCount(), 2);
  h.font->ReleaseReference();
  // Cleared so that the holder's destructor does not release the font a second time.
  h.font = nullptr;
  EXPECT_EQ(page->GetReferenceCount(), 1);
}

}  // namespace fontdata_test

namespace fontdata_test {

TEST_F(FontPages, ACcm2PageSmallerThanItsGlyphsRectanglesIsRefused) {
  // Page 0 holds a glyph reaching texel 12, page 1 one reaching texel 20; the pages are
  // 16 x 16.
  GWTools::Ccm2Font f = GWTools::MakeGridCcm2({0x41, 0x42}, 12, 12, 256);
  f.pages = 2;
  f.glyphs[1].page = 1;
  f.glyphs[1].rect[0] = 8;
  f.glyphs[1].rect[2] = 20;
  FontHolder h;
  MakeFont(h, GWTools::WriteCcm2(f));
  TLTexture2D* page = Page();
  EXPECT_TRUE(h.font->SetPageTexture(0, page));
  EXPECT_FALSE(h.font->SetPageTexture(1, page));
  TLTexture2D* out = nullptr;
  // An empty slot within the page range still counts as success and yields a null texture, so
  // callers must test the pointer too. The unknown-letter font differs: it returns false while it
  // has no texture.
  ASSERT_TRUE(h.font->GetPageTexture(1, &out));
  EXPECT_EQ(out, nullptr) << "the refused page is left empty";
  ASSERT_TRUE(h.font->GetPageTexture(0, &out));
  EXPECT_EQ(out, page);
  out->ReleaseReference();
  // Null is accepted for the page that refused a texture, as the size check applies to a real
  // texture and not to emptying the slot.
  EXPECT_TRUE(h.font->SetPageTexture(1, nullptr));
}

}  // namespace fontdata_test
