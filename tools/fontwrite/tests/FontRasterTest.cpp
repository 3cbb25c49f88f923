#include "tools/fontwrite/FontRaster.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ClassLibrary/Core/Graphics/Font/TLFontData.h"
#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"
#include "ClassLibrary/Core/Graphics/Font/TLGlyphVector.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace {

using GWTools::RasterFont;
using GWTools::RasterFontOptions;

std::set<tl_uint32> Codes(const char* utf8) {
  std::set<tl_uint32> codes;
  GWTools::CollectTextCodes(utf8, &codes);
  return codes;
}

RasterFontOptions Latin(tl_int16 height, bool ccm2 = false) {
  RasterFontOptions o;
  o.typefaces = {GW_LATIN_TYPEFACE, GW_JAPANESE_TYPEFACE};
  o.height = height;
  o.side = 256;
  o.ccm2 = ccm2;
  return o;
}

// The texel rectangle of a code's glyph (left, top, right, bottom) and its page.
struct Cell {
  tl_int32 x0, y0, x1, y1, page;
  tl_int32 bearing, width, advance;
};

Cell CellOf(const RasterFont& f, tl_uint32 code) {
  if (f.ccm2) {
    for (const GWTools::Ccm2Glyph& g : f.ccm2Font.glyphs) {
      if (g.code == code) return {g.rect[0], g.rect[1], g.rect[2], g.rect[3], g.page, g.bearing, g.width, g.advance};
    }
  } else {
    for (const GWTools::CcmRange& r : f.ccm.ranges) {
      if (static_cast<tl_int32>(code) < r.first || static_cast<tl_int32>(code) > r.last) continue;
      const GWTools::CcmGlyph& g = f.ccm.glyphs[static_cast<size_t>(r.glyph + static_cast<tl_int32>(code) - r.first)];
      const float s = static_cast<float>(f.side);
      return {static_cast<tl_int32>(std::lround(g.u0 * s)), static_cast<tl_int32>(std::lround(g.v0 * s)),
              static_cast<tl_int32>(std::lround(g.u1 * s)), static_cast<tl_int32>(std::lround(g.v1 * s)),
              g.page, g.bearing, g.width, g.advance};
    }
  }
  ADD_FAILURE() << "no glyph for " << code;
  return {};
}

// Coverage summed over rows [r0, r1) of the cell.
tl_uint32 Ink(const RasterFont& f, const Cell& c, tl_int32 r0, tl_int32 r1) {
  tl_uint32 sum = 0;
  for (tl_int32 y = c.y0 + r0; y < c.y0 + r1; ++y) {
    for (tl_int32 x = c.x0; x < c.x1; ++x) sum += f.pages[static_cast<size_t>(c.page)][static_cast<size_t>(y) * f.side + x] >> 24;
  }
  return sum;
}

TEST(FontRaster, GlyphsSitOnOneBaselineInsideTheirCells) {
  RasterFont f;
  std::string error;
  ASSERT_TRUE(GWTools::RasterizeFont(Latin(24), Codes("Ag gÅjy .W_|()日"), &f, &error)) << error;
  EXPECT_TRUE(f.cut.empty()) << f.cut.size() << " glyphs cut";
  ASSERT_GT(f.baseline, 0);
  ASSERT_LT(f.baseline, 24);
  const Cell a = CellOf(f, 'A'), g = CellOf(f, 'g'), ring = CellOf(f, u'Å'), dot = CellOf(f, '.');
  // Each glyph cell is the font's height; 'A' has ink above the baseline only.
  EXPECT_EQ(a.y1 - a.y0, 24);
  EXPECT_GT(Ink(f, a, 0, f.baseline), 0u);
  EXPECT_EQ(Ink(f, a, f.baseline + 1, 24), 0u);
  // The descender of 'g' is drawn below the baseline, the ring of 'Å' above the cap
  // height: neither is cut by the cell.
  EXPECT_GT(Ink(f, g, f.baseline + 2, 24), 0u);
  EXPECT_GT(Ink(f, ring, 0, 3), 0u);
  // A full stop is narrow and has its ink at the baseline.
  EXPECT_LT(dot.width, a.width);
  EXPECT_GT(Ink(f, dot, f.baseline - 3, f.baseline + 1), 0u);
  EXPECT_EQ(Ink(f, dot, 0, f.baseline - 5), 0u);
  // The space draws nothing and still moves the pen.
  const Cell space = CellOf(f, ' ');
  EXPECT_EQ(space.width, 0);
  EXPECT_GT(space.bearing + space.advance, 0);
  // 'W' is wider than the space and its pen step at least its ink; its cell holds clear
  // columns on both sides of the ink (the quad drawn smaller than the font still reaches
  // the pixels its edges shade), its bearing moved left by as many.
  const Cell w = CellOf(f, 'W');
  const tl_int32 pad = GWTools::kRasterInkPad;
  EXPECT_GE(w.bearing + w.advance, w.width - 2 * pad - 1);
  EXPECT_EQ(Ink(f, Cell{w.x0, w.y0, w.x0 + pad, w.y1, w.page, 0, 0, 0}, 0, 24), 0u);
  EXPECT_EQ(Ink(f, Cell{w.x1 - pad, w.y0, w.x1, w.y1, w.page, 0, 0, 0}, 0, 24), 0u);
  EXPECT_GT(Ink(f, Cell{w.x0 + pad, w.y0, w.x0 + pad + 1, w.y1, w.page, 0, 0, 0}, 0, 24), 0u);
  EXPECT_GT(Ink(f, Cell{w.x1 - pad - 1, w.y0, w.x1 - pad, w.y1, w.page, 0, 0, 0}, 0, 24), 0u);
  EXPECT_GT(w.bearing + w.advance, space.bearing + space.advance);
}

TEST(FontRaster, CellsDoNotOverlapAndStayInTheirPages) {
  // Enough glyphs for several small pages.
  std::set<tl_uint32> codes;
  for (tl_uint32 c = 0x20; c < 0x7F; ++c) codes.insert(c);
  for (tl_uint32 c = 0x3041; c < 0x3097; ++c) codes.insert(c);
  RasterFontOptions o = Latin(24);
  o.side = 128;
  RasterFont f;
  std::string error;
  ASSERT_TRUE(GWTools::RasterizeFont(o, codes, &f, &error)) << error;
  ASSERT_GT(f.pages.size(), 1u);
  EXPECT_EQ(f.ccm.pages, f.pages.size());
  std::vector<Cell> cells;
  for (tl_uint32 c : codes) cells.push_back(CellOf(f, c));
  for (size_t i = 0; i < cells.size(); ++i) {
    const Cell& a = cells[i];
    EXPECT_GE(a.x0, GWTools::kRasterCellGap);
    EXPECT_GE(a.y0, GWTools::kRasterCellGap);
    EXPECT_LE(a.x1, 128 - GWTools::kRasterCellGap);
    EXPECT_LE(a.y1, 128 - GWTools::kRasterCellGap);
    EXPECT_LT(a.page, static_cast<tl_int32>(f.pages.size()));
    for (size_t j = i + 1; j < cells.size(); ++j) {
      const Cell& b = cells[j];
      // Apart by the gap that keeps the pages' smaller mip levels from mixing neighbours.
      const tl_int32 gap = GWTools::kRasterCellGap;
      const bool apart = a.page != b.page || a.x1 + gap <= b.x0 || b.x1 + gap <= a.x0 || a.y1 + gap <= b.y0 ||
                         b.y1 + gap <= a.y0;
      EXPECT_TRUE(apart) << "cells " << i << " and " << j << " lie closer than the gap";
    }
  }
  // The font's reader takes the file.
  const std::vector<tl_uint8> bytes = GWTools::RasterFontBytes(f);
  EXPECT_EQ(TLGR::TLFontDataCCM::Check(bytes.data(), static_cast<tl_uint32>(bytes.size())), nullptr);
}

TEST(FontRaster, JapaneseComesFromTheNextTypefaceThatHasIt) {
  RasterFont f;
  std::string error;
  ASSERT_TRUE(GWTools::RasterizeFont(Latin(24), Codes("i日本語"), &f, &error)) << error;
  const Cell kanji = CellOf(f, u'日'), i = CellOf(f, 'i');
  EXPECT_GT(kanji.width, 2 * i.width);
  EXPECT_GT(Ink(f, kanji, 0, 24), 0u);
}

TEST(FontRaster, ACharacterNoTypefaceHasFailsNamingItsCode) {
  RasterFont f;
  std::string error;
  // A sample text with a private-use character none of the typefaces draws.
  const std::set<tl_uint32> codes = Codes("Well met, traveller \xF4\x8F\xBF\xBD!");
  ASSERT_TRUE(codes.count(0x10FFFD));
  EXPECT_FALSE(GWTools::RasterizeFont(Latin(24), codes, &f, &error));
  EXPECT_NE(error.find("U+10FFFD"), std::string::npos) << error;
  EXPECT_FALSE(GWTools::RasterizeFont(Latin(24, true), Codes("a\xEE\x80\x80"), &f, &error));
  EXPECT_NE(error.find("U+E000"), std::string::npos) << error;
}

TEST(FontRaster, Ccm2CarriesTheTypefacesKerningPairs) {
  RasterFont f;
  std::string error;
  ASSERT_TRUE(GWTools::RasterizeFont(Latin(24, true), Codes("AVTo. "), &f, &error)) << error;
  EXPECT_GT(f.kerningPairs, 0u);
  const GWTools::Ccm2Glyph* a = nullptr;
  for (const GWTools::Ccm2Glyph& g : f.ccm2Font.glyphs) {
    if (g.code == 'A') a = &g;
  }
  ASSERT_NE(a, nullptr);
  tl_int32 av = 0;
  for (const GWTools::CcmKerning& k : a->kerning) {
    if (k.next == 'V') av = k.adjustment;
  }
  EXPECT_LT(av, 0) << "the pair A V draws closer";
  // The reader takes the file, finds the pair and keeps the glyphs' rectangles in the page.
  const std::vector<tl_uint8> bytes = GWTools::RasterFontBytes(f);
  ASSERT_EQ(TLGR::TLFontDataCCM2::Check(bytes.data(), static_cast<tl_uint32>(bytes.size())), nullptr);
  TLGR::TLFontDataCCM2 font(bytes.data(), static_cast<tl_uint32>(bytes.size()), TLGetDefaultHeap(), true);
  TLGR::TLGlyphInfo alone, after;
  ASSERT_TRUE(font.GetGlyph('V', 0, &alone));
  ASSERT_TRUE(font.GetGlyph('V', 'A', &after));
  EXPECT_EQ(after.bearing, alone.bearing + av);
  tl_int16 rect[4];
  font.GetTexelRect(after.glyph, rect);
  EXPECT_GE(rect[0], 0);
  EXPECT_LE(rect[2], 256);
  EXPECT_EQ(rect[3] - rect[1], 24);
}

TEST(FontRaster, TheDebugFontFitsItsTypefaceInItsHeight) {
  std::string error;
  const tl_int32 size = GWTools::FitPixelSize(GW_JAPANESE_TYPEFACE, 14, &error);
  ASSERT_GT(size, 0) << error;
  EXPECT_LE(size, 14);
  RasterFontOptions o;
  o.typefaces = {GW_JAPANESE_TYPEFACE};
  o.height = 14;
  o.side = 128;
  RasterFont f;
  ASSERT_TRUE(GWTools::RasterizeFont(o, Codes("連続キャプチャ【】gjpqyÅÉ_|(デバッグ用)"), &f, &error)) << error;
  // The face's own extents give the size; glyphs reaching beyond them make it smaller.
  EXPECT_LE(f.pixelSize, size);
  EXPECT_GE(f.pixelSize, size - 2);
  // No glyph of the set is cut by its cell.
  EXPECT_TRUE(f.cut.empty()) << f.cut.size() << " glyphs cut, the first U+" << std::hex << (f.cut.empty() ? 0 : f.cut[0]);
  const Cell g = CellOf(f, 'g'), kanji = CellOf(f, u'連');
  EXPECT_GT(Ink(f, g, f.baseline + 1, 14), 0u);
  EXPECT_GT(Ink(f, kanji, 0, 14), 0u);
  EXPECT_EQ(GWTools::FitPixelSize("/nonexistent/face.ttf", 14, &error), 0);
}

TEST(FontRaster, LiteralsOfSourcesGiveTheirCharacters) {
  struct Case {
    const char* source;
    const char* expected;  // the characters collected beyond none
  };
  const Case cases[] = {
      {"// 注釈\nint a = 1;", ""},
      {"/* 注釈 */ f(u\"連続\");", "連続"},
      {"f(\"A\\n\\\"\");", "A\""},
      {"g(u'\\u3042');", "あ"},
      {"int n = 1'000; h(\"x\");", "x"},
      {"auto s = R\"(生 \" )\";", "生 \""},
      {"auto s = u8R\"x(語)x\"; auto t = 'q';", "語q"},
      {"s = \"unclosed\nnext 字", "unclosed"},
  };
  for (const Case& c : cases) {
    std::set<tl_uint32> got;
    GWTools::CollectLiteralCodes(c.source, &got);
    EXPECT_EQ(got, Codes(c.expected)) << c.source;
  }
  // Malformed UTF-8 adds nothing of itself.
  std::set<tl_uint32> bad;
  GWTools::CollectTextCodes("a\xC3", &bad);
  GWTools::CollectTextCodes("\xE6\x97", &bad);
  GWTools::CollectTextCodes("\xC0\xAF", &bad);
  EXPECT_EQ(bad, Codes("a"));
}

}  // namespace

namespace {

// The glyph records of a plain layout of the text in a font of the bytes, at the font's
// own size (one font unit a pixel).
std::vector<TLGR::TLGlyphRecord> Layout(const std::vector<tl_uint8>& bytes, const std::u16string& text) {
  TLGR::TLFontDataFactory factory(TLGetDefaultHeap());
  TLGR::TLFontData* font = factory.CreateFont(bytes.data(), static_cast<tl_uint32>(bytes.size()), false);
  std::vector<TLGR::TLGlyphRecord> out;
  if (!font) return out;
  {
    TLGR::TLFontSystem system(TLGetDefaultHeap());
    system.RegisterFont(0, font);
    TLGR::TLTextDrawContext& c = system.GetContext();
    c.fontId = 0;
    c.size = static_cast<tl_float32>(font->GetHeight());
    c.lineHeight = c.size;
    TLGR::TLGlyphVector* v = system.GetProcessor().TLTextProcessor::MakeGlyphVector(text.c_str());
    if (v) {
      for (tl_size i = 0; i < v->Size(); ++i) out.push_back((*v)[i]);
      v->ReleaseReference();
    }
    system.UnregisterFont(0);
  }
  font->ReleaseReference();
  return out;
}

TEST(FontRaster, TextLaidOutInBothKindsStepsByTheTypefacesAdvancesAndKernsOnce) {
  std::string error;
  RasterFont ccm, ccm2;
  const std::set<tl_uint32> codes = Codes("bell tolls AVA To.");
  ASSERT_TRUE(GWTools::RasterizeFont(Latin(24), codes, &ccm, &error)) << error;
  ASSERT_TRUE(GWTools::RasterizeFont(Latin(24, true), codes, &ccm2, &error)) << error;
  // Without kerning pairs between them both kinds place every letter alike, each at the
  // pen plus its bearing, the pen stepping by the typeface's advance.
  const std::u16string plain = u"bell tolls";
  const std::vector<TLGR::TLGlyphRecord> a = Layout(GWTools::RasterFontBytes(ccm), plain);
  const std::vector<TLGR::TLGlyphRecord> b = Layout(GWTools::RasterFontBytes(ccm2), plain);
  ASSERT_EQ(a.size(), plain.size());
  ASSERT_EQ(b.size(), plain.size());
  float pen = a[0].x[0] - CellOf(ccm, 'b').bearing;
  for (size_t i = 0; i < plain.size(); ++i) {
    const Cell cell = CellOf(ccm, plain[i]);
    EXPECT_FLOAT_EQ(a[i].x[0], pen + cell.bearing) << "letter " << i;
    EXPECT_FLOAT_EQ(b[i].x[0], a[i].x[0]) << "letter " << i;
    pen += cell.bearing + cell.advance;
  }
  // The pair A V draws V closer by the pair's adjustment; the A after V keeps that
  // shift and no more.
  tl_int32 av = 0, va = 0;
  for (const GWTools::Ccm2Glyph& g : ccm2.ccm2Font.glyphs) {
    for (const GWTools::CcmKerning& k : g.kerning) {
      if (g.code == 'A' && k.next == 'V') av = k.adjustment;
      if (g.code == 'V' && k.next == 'A') va = k.adjustment;
    }
  }
  ASSERT_LT(av, 0);
  const std::vector<TLGR::TLGlyphRecord> k0 = Layout(GWTools::RasterFontBytes(ccm), u"AVA");
  const std::vector<TLGR::TLGlyphRecord> k1 = Layout(GWTools::RasterFontBytes(ccm2), u"AVA");
  ASSERT_EQ(k0.size(), 3u);
  ASSERT_EQ(k1.size(), 3u);
  EXPECT_FLOAT_EQ(k1[0].x[0], k0[0].x[0]);
  EXPECT_FLOAT_EQ(k1[1].x[0], k0[1].x[0] + av);
  EXPECT_FLOAT_EQ(k1[2].x[0], k0[2].x[0] + av + va);
}

}  // namespace
