// Bitmap fonts drawn from outline typefaces (FreeType). A font is a cell of the stated
// height per glyph: every glyph image sits on one baseline in a cell as tall as the font,
// with the typeface's own advance and left bearing; the cells are packed in rows on
// square pages of 8-bit coverage (white, the coverage in the alpha channel).
//
// The glyph set is collected from the texts the font must draw: sample message texts
// (UTF-8) and the string literals of program sources. Writing fails, naming the
// character's code, when none of the typefaces given has a glyph for it.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "tools/fontwrite/FontWriter.h"

namespace GWTools {

// The texels clear between the cells of a page: the pages carry mip levels (text drawn
// smaller than its font samples them), and at the levels a quarter of the size a cell
// still takes nothing of its neighbours.
constexpr tl_int32 kRasterCellGap = 4;
// The clear columns on each side of a glyph's ink inside its cell: the quad drawn over the
// cell then reaches the screen pixels beside the ink's edges, which text drawn smaller
// than its font shades in part (a quad no wider than the ink shades only the pixels whose
// centres it covers, and a thin stem comes and goes).
constexpr tl_int32 kRasterInkPad = 2;

struct RasterFontOptions {
  // Typeface files in order: a code is drawn from the first one that has a glyph for it.
  std::vector<std::string> typefaces;
  tl_int16 height = 24;   // cell height in font units (texels)
  tl_uint32 side = 512;   // page side in texels
  bool ccm2 = false;      // write a CCM2 font (texel rectangles, kerning) instead of a CCM
  // CCM2: the first typeface's kerning pairs among the glyph set's codes below this one.
  tl_uint32 kerningBelow = 0x250;
};

struct RasterFont {
  bool ccm2 = false;
  CcmFont ccm;
  Ccm2Font ccm2Font;
  tl_uint32 side = 0;
  std::vector<std::vector<tl_uint32>> pages;  // 0xAARRGGBB texels, side x side each
  tl_int32 pixelSize = 0;  // the typeface size the glyphs were drawn at (pixels per em)
  tl_int32 baseline = 0;   // the baseline's row in every cell, from the cell's top
  tl_uint32 kerningPairs = 0;
  // Codes whose image reached beyond its cell's top or bottom (cut there).
  std::vector<tl_uint32> cut;
};

// The pixels-per-em size that fits the first typeface's clipping ascent and descent (its
// OS/2 table's, else its horizontal header's ascender and descender; each rounded up to
// whole pixels) in `height`: the largest size whose two together are no more than
// `height`: the size RasterizeFont starts from. The baseline lies the rounded-up ascent
// below a cell's top (lower where the glyphs drawn reach higher and their descents leave
// room); where the glyphs still do not fit, the font is drawn a pixel smaller, and so on.
// 0 when the face cannot be read.
tl_int32 FitPixelSize(const std::string& typeface, tl_int16 height, std::string* error);

// Draws the codes into a font; false with a message naming the first code none of the
// typefaces has ("U+XXXX"), or what else went wrong. Control codes (below 0x20, 0x7F)
// are not drawn and need not be in `codes`.
bool RasterizeFont(const RasterFontOptions& options, const std::set<tl_uint32>& codes, RasterFont* out,
                   std::string* error);

// The font file bytes (CCM or CCM2) and its page pack ("<name>_0", ...).
std::vector<tl_uint8> RasterFontBytes(const RasterFont& font);
bool WriteRasterPagePack(const std::string& name, const RasterFont& font, std::vector<tl_uint8>* out,
                         std::string* error);

// Adds the characters of a UTF-8 text (control codes skipped; malformed bytes skipped).
void CollectTextCodes(std::string_view utf8, std::set<tl_uint32>* codes);
// Adds the characters inside the string and character literals of a C++ source (UTF-8):
// comments are skipped; escapes of the literal (\n, \x.., \u....) are not characters drawn.
void CollectLiteralCodes(std::string_view source, std::set<tl_uint32>* codes);
// Every character of the literals of the .cpp and .h files under the folders (tests/ and
// fuzz/ folders skipped); false with a message when a folder cannot be read.
bool CollectSourceTreeCodes(const std::vector<std::string>& folders, std::set<tl_uint32>* codes, std::string* error);

// fontwrite --face FILE [--face FILE]... [--ccm2] [--height N] [--side N] [--text FILE]...
// [--sources DIR]... <output base> [<first>-<last>...]: writes "<base>.ccm" and
// "<base>.tpf" drawn from the typefaces over the codes given (hexadecimal ranges), the
// characters of the UTF-8 text files and those of the sources' literals. Returns the exit
// status; a character no typeface has fails with its code.
int RunRasterFontWrite(int argc, const char* const* argv);

}  // namespace GWTools
