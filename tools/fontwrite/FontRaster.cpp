/*
 * Draws glyphs of outline typefaces with FreeType onto white pages with coverage in alpha, and
 * writes them as a font file plus a texture pack. RunRasterFontWrite gathers codes from texts,
 * source literals and command-line ranges into one sorted set. RasterizeFont then settles the size
 * and baseline over all glyphs, places the cells, fills the pages and builds either the CCM or the
 * CCM2 tables. Drawings and places are parallel arrays in code order, which the glyph indices and
 * code ranges rely on. RasterFontBytes and WriteRasterPagePack turn a finished RasterFont into
 * bytes, so they run after RasterizeFont has succeeded.
 */
#include "tools/fontwrite/FontRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "Platform/D3D9/D3D9Local.h"
#include "tools/tpfwrite/TpfWriter.h"

namespace GWTools {

namespace {

// Pads to at least four hex digits: 0x41 gives U+0041, 0x1F600 gives U+1F600. Eight digits, the
// most 32 bits can need, still fit the buffer.
std::string CodeName(tl_uint32 code) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  return text;
}

// Keeps out the control codes 0x00-0x1F, 0x7F and 0x80-0x9F. Both the collectors and RasterizeFont
// apply it, so ranges inserted unfiltered from the command line may contain them.
bool Drawn(tl_uint32 code) { return code >= 0x20 && code != 0x7F && !(code >= 0x80 && code < 0xA0); }

// Owns the FreeType handles. The faces go before the library, because FT_Done_FreeType destroys
// any face still open and a later FT_Done_Face would touch freed memory. It is passed by pointer,
// since a copy would release the same handles twice.
struct Library {
  FT_Library library = nullptr;
  std::vector<FT_Face> faces;
  ~Library() {
    for (FT_Face f : faces) FT_Done_Face(f);
    if (library) FT_Done_FreeType(library);
  }
};

// Opens the typefaces in the order given, which is the order glyphs are looked up in. On failure
// the handles opened so far stay in `lib` and its destructor releases them.
bool OpenFaces(const std::vector<std::string>& paths, Library* lib, std::string* error) {
  if (paths.empty()) {
    *error = "no typeface given";
    return false;
  }
  if (FT_Init_FreeType(&lib->library) != 0) {
    *error = "the typeface library did not start";
    return false;
  }
  for (const std::string& path : paths) {
    FT_Face face = nullptr;
    if (FT_New_Face(lib->library, path.c_str(), 0, &face) != 0) {
      *error = "cannot read the typeface " + path;
      return false;
    }
    // Stored before the outline check so that a rejected face is released as well.
    lib->faces.push_back(face);
    // The em size divides in FitSize and AscentPixels, so a face with a zero em has to stop here.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
      *error = "the typeface " + path + " has no outlines";
      return false;
    }
  }
  return true;
}

// Division rounded up, for a >= 0 and b > 0: 7 / 2 gives (7 + 1) / 2 = 4. Extents returns no
// negative values, which keeps the first condition.
tl_int32 CeilDiv(tl_int64 a, tl_int64 b) { return static_cast<tl_int32>((a + b - 1) / b); }

// The extents every glyph of the face keeps within, in font design units: the OS/2
// table's clipping ascent and descent (what a face states its glyphs stay inside), else
// the horizontal header's ascender and descender.
void Extents(FT_Face face, tl_int64* ascent, tl_int64* descent) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType marks a missing OS/2 table with version 0xFFFF. A table whose two clipping values are
  // both zero says nothing either and falls through to the horizontal header.
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    *ascent = os2->usWinAscent;
    *descent = os2->usWinDescent;
    return;
  }
  // The header's descender is negative below the baseline, so it is negated to give a depth; a
  // value of the wrong sign becomes 0.
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  *ascent = std::max<tl_int64>(hhea ? hhea->Ascender : face->ascender, 0);
  *descent = std::max<tl_int64>(-static_cast<tl_int64>(hhea ? hhea->Descender : face->descender), 0);
}

// Tries each size up to `height` and keeps the last that fits. With em 1000, ascent 900, descent
// 300 and height 24, size 20 needs 18 + 6 = 24 and fits, while 21 needs 19 + 7 = 26. The result is
// at least 1, even where size 1 does not fit.
tl_int32 FitSize(FT_Face face, tl_int16 height) {
  const tl_int64 em = face->units_per_EM;
  tl_int64 ascent = 0, descent = 0;
  Extents(face, &ascent, &descent);
  tl_int32 best = 1;
  for (tl_int32 s = 1; s <= height; ++s) {
    if (CeilDiv(ascent * s, em) + CeilDiv(descent * s, em) <= height) best = s;
  }
  return best;
}

// Rounds up exactly as FitSize does, so at the size found there the rounded descent still fits
// below this baseline: 18 rows above and 6 below in the example of 24.
tl_int32 AscentPixels(FT_Face face, tl_int32 size) {
  tl_int64 ascent = 0, descent = 0;
  Extents(face, &ascent, &descent);
  return CeilDiv(ascent * size, face->units_per_EM);
}

// One glyph drawn: its coverage, placed on the cell's baseline.
struct Drawing {
  tl_uint32 code = 0;
  // Kept so that kerning pairs up only glyphs drawn from the first typeface.
  FT_Face face = nullptr;
  // `width` and `left` include the clear columns added around the ink; `top` counts rows from the
  // baseline up to the top of the image; `advance` is in whole pixels.
  tl_int32 width = 0, left = 0, top = 0, advance = 0;
  std::vector<tl_uint8> coverage;  // width x rows
  tl_int32 rows = 0;
};

// Saturates instead of wrapping, so an extreme value keeps its sign in the 16-bit font fields.
tl_int16 Clamp16(tl_int64 v) { return static_cast<tl_int16>(std::clamp<tl_int64>(v, -32768, 32767)); }

}  // namespace

// Opens the typeface for this one question and closes it on return. A height of zero or less gives
// 0 and leaves `error` as it was.
tl_int32 FitPixelSize(const std::string& typeface, tl_int16 height, std::string* error) {
  Library lib;
  if (height <= 0 || !OpenFaces({typeface}, &lib, error)) return 0;
  return FitSize(lib.faces[0], height);
}

constexpr tl_int32 kGap = kRasterCellGap;
constexpr tl_int32 kPad = kRasterInkPad;

bool RasterizeFont(const RasterFontOptions& options, const std::set<tl_uint32>& codes, RasterFont* out,
                   std::string* error) {
  // A page must hold at least one row of cells with its gaps: side 512 takes heights up to 504.
  // The limit of 4096 on the side also keeps texel coordinates within 16 bits.
  if (options.height <= 0 || options.height > 512 || options.side < 16 || options.side > 4096 ||
      static_cast<tl_uint32>(options.height + 2 * kGap) > options.side) {
    *error = "the font height does not fit its page";
    return false;
  }
  Library lib;
  if (!OpenFaces(options.typefaces, &lib, error)) return false;
  // The size that fits the face's stated extents; a smaller one where the glyphs drawn
  // reach beyond the cell even with the baseline moved (see below).
  std::vector<Drawing> drawings;
  // The first typeface alone sets the starting size and the baseline; the others are drawn at the
  // same pixel size.
  tl_int32 size = FitSize(lib.faces[0], options.height);
  tl_int32 baseline = 0;
  // Each pass redraws the whole set one pixel smaller, until every glyph fits the cell or size 1
  // is reached.
  for (;; --size) {
    for (FT_Face face : lib.faces) {
      if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) {
        *error = "a typeface cannot be drawn at " + std::to_string(size) + " pixels";
        return false;
      }
    }
    // Drops the images of the larger size tried before.
    drawings.clear();
    for (tl_uint32 code : codes) {
      if (!Drawn(code)) continue;
      FT_Face face = nullptr;
      for (FT_Face f : lib.faces) {
        // Index 0 is the typeface's missing-glyph image, so it counts as not having the code.
        if (FT_Get_Char_Index(f, code) != 0) {
          face = f;
          break;
        }
      }
      if (!face) {
        *error = "no typeface has a glyph for " + CodeName(code);
        return false;
      }
      // The copy below reads one coverage byte per pixel, which holds for the gray pixel mode.
      if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0 || face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        *error = "the glyph of " + CodeName(code) + " did not draw";
        return false;
      }
      // The slot belongs to the face and the next load overwrites it, so the image is copied out
      // into the Drawing.
      const FT_GlyphSlot slot = face->glyph;
      Drawing d;
      d.code = code;
      d.face = face;
      d.width = static_cast<tl_int32>(slot->bitmap.width);
      d.rows = static_cast<tl_int32>(slot->bitmap.rows);
      d.left = slot->bitmap_left;
      d.top = slot->bitmap_top;
      // The advance comes in 64ths of a pixel and is rounded to the nearest: 682 gives (682 + 32)
      // >> 6 = 11.
      d.advance = static_cast<tl_int32>((slot->advance.x + 32) >> 6);
      // Ensures that a padded cell fits an empty row, so the placing below needs no check for a
      // cell that fits nowhere.
      if (d.width + 2 * kPad > static_cast<tl_int32>(options.side) - 2 * kGap) {
        *error = "the glyph of " + CodeName(code) + " is wider than a page";
        return false;
      }
      // An inked glyph's cell holds kPad clear columns on each side of its ink, its
      // bearing as much less: the pen steps as before.
      const tl_int32 inked = static_cast<tl_int32>(slot->bitmap.width);
      // A blank such as the space keeps width 0 and contributes just its advance.
      const tl_int32 pad = inked > 0 ? kPad : 0;
      d.width = inked + 2 * pad;
      d.left -= pad;
      d.coverage.assign(static_cast<size_t>(d.width) * d.rows, 0);
      for (tl_int32 y = 0; y < d.rows; ++y) {
        // Source rows are `pitch` bytes apart, which can be more than the width; the copy's rows
        // are packed at the padded width.
        const unsigned char* row = slot->bitmap.buffer + static_cast<std::ptrdiff_t>(y) * slot->bitmap.pitch;
        std::copy(row, row + inked, d.coverage.begin() + static_cast<std::ptrdiff_t>(y) * d.width + pad);
      }
      drawings.push_back(std::move(d));
    }

    // The baseline lies the face's ascent below the cell's top; where the glyphs drawn
    // reach higher (accents over capitals, hinting's rounding) it moves down as far as
    // the lowest descent allows.
    tl_int32 top = 0, bottom = 0;
    for (const Drawing& d : drawings) {
      if (d.rows == 0) continue;
      top = std::max(top, d.top);
      // Rows below the baseline: an image of 20 rows with top 15 reaches 5 below. One lying wholly
      // above the baseline gives a negative number, which the starting 0 absorbs.
      bottom = std::max(bottom, d.rows - d.top);
    }
    baseline = AscentPixels(lib.faces[0], size);
    // With height 24, baseline 18, top 19 and bottom 4, the baseline moves to min(19, 20) = 19 and
    // all fits. With bottom 6 the limit is 18, the baseline stays, and the next pass is a pixel
    // smaller. The outer max keeps it from moving up.
    if (top > baseline) baseline = std::max(baseline, std::min(top, options.height - bottom));
    // Size 1 ends the loop even without a fit; that is the one case in which glyphs get cut below.
    if ((top <= baseline && baseline + bottom <= options.height) || size <= 1) break;
  }

  // Rows of cells with kGap texels clear around each cell.
  const tl_int32 side = static_cast<tl_int32>(options.side);
  const tl_int32 height = options.height;
  struct Place {
    tl_int32 page, x, y;
  };
  // Entry i is the cell of drawings[i]; both font tables and the page filling index the two
  // together.
  std::vector<Place> places;
  tl_int32 page = 0, x = kGap, y = kGap;
  for (const Drawing& d : drawings) {
    // The test includes the gap on the right. At height 24 the rows start at y = 4, 32, 60 and so
    // on.
    if (x + d.width + kGap > side) {
      x = kGap;
      y += height + kGap;
    }
    if (y + height + kGap > side) {
      ++page;
      x = kGap;
      y = kGap;
    }
    places.push_back({page, x, y});
    x += d.width + kGap;
  }
  // At least one page exists, even when nothing was drawn.
  const tl_int32 pageCount = page + 1;
  // The page count is narrowed to 8 bits for a CCM and to 16 for a CCM2 further down.
  if (pageCount > (options.ccm2 ? 65535 : 255)) {
    *error = "the glyphs need more pages than the font can name";
    return false;
  }
  out->cut.clear();
  // Clear texels are white with zero alpha, so filtering across a glyph's edge blends the coverage
  // without darkening the colour.
  out->pages.assign(static_cast<size_t>(pageCount),
                    std::vector<tl_uint32>(static_cast<size_t>(side) * static_cast<size_t>(side), 0x00FFFFFFu));
  for (size_t i = 0; i < drawings.size(); ++i) {
    const Drawing& d = drawings[i];
    const Place& p = places[i];
    std::vector<tl_uint32>& texels = out->pages[static_cast<size_t>(p.page)];
    if (d.rows > 0 && (baseline - d.top < 0 || baseline - d.top + d.rows > height)) out->cut.push_back(d.code);
    for (tl_int32 row = 0; row < d.rows; ++row) {
      // With baseline 19 and top 15 the image's first row lands in row 4 of the cell.
      const tl_int32 cy = baseline - d.top + row;  // row inside the cell
      if (cy < 0 || cy >= height) continue;       // beyond the cell: not drawn
      for (tl_int32 col = 0; col < d.width; ++col) {
        const tl_uint32 a = d.coverage[static_cast<size_t>(row) * d.width + col];
        texels[static_cast<size_t>(p.y + cy) * side + static_cast<size_t>(p.x + col)] = (a << 24) | 0x00FFFFFFu;
      }
    }
  }

  out->ccm2 = options.ccm2;
  out->side = options.side;
  out->pixelSize = size;
  out->baseline = baseline;
  out->kerningPairs = 0;
  if (!options.ccm2) {
    CcmFont& font = out->ccm;
    font = CcmFont();
    font.height = options.height;
    font.pages = static_cast<tl_uint8>(pageCount);
    for (size_t i = 0; i < drawings.size(); ++i) {
      const Drawing& d = drawings[i];
      const Place& p = places[i];
      const tl_int32 code = static_cast<tl_int32>(d.code);
      // Codes come in ascending order from the set, so a run of neighbours extends the last range.
      // Codes 0x20, 0x21, 0x23 give {0x20, 0x21, 0} and {0x23, 0x23, 2}, the third number being
      // the index of the range's first glyph.
      if (font.ranges.empty() || font.ranges.back().last + 1 != code) {
        font.ranges.push_back({code, code, static_cast<tl_int32>(i)});
      } else {
        font.ranges.back().last = code;
      }
      CcmGlyph g;
      const tl_float32 s = static_cast<tl_float32>(side);
      // Texture coordinates are fractions of the page side and span the full cell height, not just
      // the ink, so every glyph shares the same baseline row.
      g.u0 = static_cast<tl_float32>(p.x) / s;
      g.v0 = static_cast<tl_float32>(p.y) / s;
      g.u1 = static_cast<tl_float32>(p.x + d.width) / s;
      g.v1 = static_cast<tl_float32>(p.y + height) / s;
      g.bearing = Clamp16(d.left);
      g.width = Clamp16(d.width);
      // The pen moves by bearing and advance together.
      g.advance = Clamp16(d.advance - d.left);
      g.page = static_cast<tl_int16>(p.page);
      font.glyphs.push_back(g);
    }
    if (font.ranges.size() > 32767) {
      *error = "the glyph set has more code ranges than a CCM font holds";
      return false;
    }
    return true;
  }
  Ccm2Font& font = out->ccm2Font;
  font = Ccm2Font();
  font.height = options.height;
  font.pages = static_cast<tl_uint16>(pageCount);
  const FT_Face kernFace = lib.faces[0];
  const bool kerns = FT_HAS_KERNING(kernFace);
  for (size_t i = 0; i < drawings.size(); ++i) {
    const Drawing& d = drawings[i];
    const Place& p = places[i];
    Ccm2Glyph g;
    g.code = d.code;
    g.rect[0] = Clamp16(p.x);
    g.rect[1] = Clamp16(p.y);
    g.rect[2] = Clamp16(p.x + d.width);
    g.rect[3] = Clamp16(p.y + height);
    g.page = static_cast<tl_uint16>(p.page);
    g.bearing = Clamp16(d.left);
    g.width = Clamp16(d.width);
    // The padding cancels out: an advance of 10 with a bearing of 1 less 2 is stored as bearing -1
    // and advance 11, which still moves the pen by 10.
    g.advance = Clamp16(d.advance - d.left);
    // Every left glyph is tried against every right one, so `kerningBelow` bounds a quadratic
    // loop. Glyphs from other typefaces have no pairs in this face's table.
    if (kerns && d.face == kernFace && d.code < options.kerningBelow) {
      const FT_UInt left = FT_Get_Char_Index(kernFace, d.code);
      for (const Drawing& next : drawings) {
        if (next.face != kernFace || next.code >= options.kerningBelow) continue;
        FT_Vector k{0, 0};
        // FT_KERNING_DEFAULT answers at the face's current pixel size, which is still the one the
        // last drawing pass set. A pair that fails is left out and does not fail the font.
        if (FT_Get_Kerning(kernFace, left, FT_Get_Char_Index(kernFace, next.code), FT_KERNING_DEFAULT, &k) != 0) {
          continue;
        }
        // Rounds 64ths to the nearest pixel, halves away from zero: -40 gives -72 / 64 = -1, while
        // -20 gives 0 and is not stored.
        const tl_int32 units = static_cast<tl_int32>((k.x + (k.x >= 0 ? 32 : -32)) / 64);
        if (units != 0) g.kerning.push_back({next.code, units});
      }
      out->kerningPairs += static_cast<tl_uint32>(g.kerning.size());
    }
    font.glyphs.push_back(std::move(g));
  }
  return true;
}

std::vector<tl_uint8> RasterFontBytes(const RasterFont& font) {
  return font.ccm2 ? WriteCcm2(font.ccm2Font) : WriteCcm(font.ccm);
}

bool WriteRasterPagePack(const std::string& name, const RasterFont& font, std::vector<tl_uint8>* out,
                         std::string* error) {
  std::vector<TpfTexture> textures;
  for (size_t i = 0; i < font.pages.size(); ++i) {
    TpfTexture t;
    // The number is the page's index, the same one the glyphs carry in `page`.
    t.name = name + "_" + std::to_string(i);
    t.mips = 0;  // the whole chain, made when the page is read: smaller text samples a level its size
    if (!D3D9LocalEncodePng(font.pages[i].data(), font.side, font.side, true, &t.image)) {
      *error = "the page image could not be encoded";
      return false;
    }
    textures.push_back(std::move(t));
  }
  return WriteTexturePack(TpfOptions(), textures, out, error);
}

namespace {

// The next code of UTF-8 bytes at `i`; 0xFFFFFFFF (one byte taken) for a malformed one.
tl_uint32 NextUtf8(std::string_view s, size_t* i) {
  // The caller guarantees that *i lies inside the text. Each path moves *i forward by at least one
  // byte, which is what ends the callers' loops.
  const unsigned char c = static_cast<unsigned char>(s[*i]);
  size_t n = 0;
  tl_uint32 code = 0;
  if (c < 0x80) {
    ++*i;
    return c;
  }
  if ((c & 0xE0) == 0xC0) {
    n = 1;
    code = c & 0x1Fu;
  } else if ((c & 0xF0) == 0xE0) {
    n = 2;
    code = c & 0x0Fu;
  } else if ((c & 0xF8) == 0xF0) {
    n = 3;
    code = c & 0x07u;
  } else {
    ++*i;
    return 0xFFFFFFFFu;
  }
  // The lead byte and its n followers must all be present: n = 2 with two bytes left is cut short.
  if (n >= s.size() - *i) {
    ++*i;
    return 0xFFFFFFFFu;
  }
  for (size_t k = 1; k <= n; ++k) {
    const unsigned char t = static_cast<unsigned char>(s[*i + k]);
    if ((t & 0xC0) != 0x80) {
      // Steps over the lead byte alone, so a good character that follows a broken sequence is
      // still read.
      ++*i;
      return 0xFFFFFFFFu;
    }
    // Each follower adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    code = (code << 6) | (t & 0x3Fu);
  }
  *i += n + 1;
  // The smallest code that needs n followers. C0 80 decodes to 0, below 0x80, and is refused as
  // overlong, as are surrogates and codes past 0x10FFFF. The whole sequence has been consumed by
  // then.
  const tl_uint32 least[4] = {0, 0x80, 0x800, 0x10000};
  if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0xFFFFFFFFu;
  return code;
}

// The malformed mark needs its own test, because Drawn would accept 0xFFFFFFFF.
void Add(tl_uint32 code, std::set<tl_uint32>* codes) {
  if (code != 0xFFFFFFFFu && Drawn(code)) codes->insert(code);
}

bool IdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void CollectTextCodes(std::string_view utf8, std::set<tl_uint32>* codes) {
  for (size_t i = 0; i < utf8.size();) Add(NextUtf8(utf8, &i), codes);
}

// Scans once from the front, in the order comments, plain code, raw literals, ordinary literals.
// Comments have to be recognised first, since an apostrophe in one would otherwise open a literal.
void CollectLiteralCodes(std::string_view s, std::set<tl_uint32>* codes) {
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const size_t end = s.find("*/", i + 2);
      // An unclosed comment takes the rest of the source.
      i = end == std::string_view::npos ? s.size() : end + 2;
      continue;
    }
    if (c != '"' && c != '\'') {
      ++i;
      continue;
    }
    // The identifier before the quote: a literal prefix (u8, u, U, L, R...) or, before a
    // single quote, a number's digit separator.
    size_t start = i;
    while (start > 0 && IdentChar(s[start - 1])) --start;
    const std::string_view prefix = s.substr(start, i - start);
    // In 1'000 the text before the quote is "1", which is no literal prefix, so the quote is
    // passed over as a separator.
    if (c == '\'' && !prefix.empty() && prefix != "u8" && prefix != "u" && prefix != "U" && prefix != "L") {
      ++i;
      continue;
    }
    if (c == '"' && !prefix.empty() && prefix.back() == 'R') {
      // Raw literal: R"delim( ... )delim"
      const size_t open = s.find('(', i + 1);
      if (open == std::string_view::npos) return;
      std::string close = ")";
      // The closing mark repeats the delimiter: R"x( ends at )x", so a plain quote inside does not
      // end the literal. Escapes have no meaning there and the content is read as ordinary text.
      close.append(s.substr(i + 1, open - i - 1));
      close += '"';
      const size_t end = s.find(close, open + 1);
      const size_t stop = end == std::string_view::npos ? s.size() : end;
      CollectTextCodes(s.substr(open + 1, stop - open - 1), codes);
      i = end == std::string_view::npos ? s.size() : end + close.size();
      continue;
    }
    ++i;
    // A newline ends the literal too, so an unmatched quote affects no more than its own line.
    while (i < s.size() && s[i] != c && s[i] != '\n') {
      if (s[i] == '\\' && i + 1 < s.size()) {
        const char e = s[i + 1];
        if (e == 'u' || e == 'U') {
          const size_t digits = e == 'u' ? 4 : 8;
          tl_uint32 code = 0;
          size_t k = 0;
          for (; k < digits && i + 2 + k < s.size() && HexValue(s[i + 2 + k]) >= 0; ++k) {
            code = (code << 4) | static_cast<tl_uint32>(HexValue(s[i + 2 + k]));
          }
          if (k == digits && code <= 0x10FFFF) Add(code, codes);
          i += 2 + k;
          continue;
        }
        // \" \' \\ \? stand for the character itself; the others for control codes.
        if (e == '"' || e == '\'' || e == '\\' || e == '?') Add(static_cast<tl_uint32>(e), codes);
        i += 2;
        continue;
      }
      Add(NextUtf8(s, &i), codes);
    }
    // Steps past the closing quote or the newline, so the closing quote is not taken for an
    // opening one.
    if (i < s.size()) ++i;
  }
}

// Adds to `codes` as it goes, so after a failure the set may hold the characters of files already
// read.
bool CollectSourceTreeCodes(const std::vector<std::string>& folders, std::set<tl_uint32>* codes, std::string* error) {
  namespace fs = std::filesystem;
  for (const std::string& folder : folders) {
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, ec), end;
    if (ec) {
      *error = "cannot read the source folder " + folder;
      return false;
    }
    for (; it != end; it.increment(ec)) {
      if (ec) {
        *error = "cannot read the source folder " + folder;
        return false;
      }
      const fs::path& path = it->path();
      const std::string leaf = path.filename().string();
      if (it->is_directory(ec)) {
        // Keeps the walk out of these folders at any depth. The names are tested on entries
        // beneath the given folders, not on the given folders themselves.
        if (leaf == "tests" || leaf == "fuzz" || leaf == "bench") it.disable_recursion_pending();
        continue;
      }
      const std::string ext = path.extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        *error = "cannot read " + path.string();
        return false;
      }
      std::ostringstream text;
      text << in.rdbuf();
      CollectLiteralCodes(text.str(), codes);
    }
  }
  return true;
}

}  // namespace GWTools

namespace GWTools {

// Returns 2 for a command line it cannot use, 1 for a failure to read, draw or write, and 0 when
// both files are in place.
int RunRasterFontWrite(int argc, const char* const* argv) {
  RasterFontOptions options;
  std::set<tl_uint32> codes;
  std::vector<std::string> sources;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    const std::string option = argv[i];
    // The one option without a value; the others take the argument that follows.
    if (option == "--ccm2") {
      options.ccm2 = true;
      continue;
    }
    if (i + 1 >= argc) break;
    const std::string value = argv[++i];
    if (option == "--face") {
      options.typefaces.push_back(value);
    } else if (option == "--height") {
      options.height = static_cast<tl_int16>(std::strtol(value.c_str(), nullptr, 10));
    } else if (option == "--side") {
      options.side = static_cast<tl_uint32>(std::strtoul(value.c_str(), nullptr, 10));
    } else if (option == "--text") {
      std::ifstream in(value, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "fontwrite: cannot read %s\n", value.c_str());
        return 1;
      }
      std::ostringstream text;
      text << in.rdbuf();
      CollectTextCodes(text.str(), &codes);
    } else if (option == "--sources") {
      // Folders are just noted here and read after the ranges are parsed, so a bad range is
      // reported before any folder is walked.
      sources.push_back(value);
    } else {
      std::fprintf(stderr, "fontwrite: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  if (argc - i < 1 || options.typefaces.empty()) {
    std::fprintf(stderr,
                 "usage: fontwrite --face FILE [--face FILE]... [--ccm2] [--height N] [--side N] [--text FILE]... "
                 "[--sources DIR]... <output base> [<first>-<last>...]\n");
    return 2;
  }
  const std::string base = argv[i++];
  for (; i < argc; ++i) {
    char* rest = nullptr;
    const unsigned long first = std::strtoul(argv[i], &rest, 16);
    // Both ends are hexadecimal: 20-7e covers 0x20 to 0x7E, and e9 alone is a range of one code.
    const unsigned long last = (rest && *rest == '-') ? std::strtoul(rest + 1, nullptr, 16) : first;
    // Limits one argument to 65536 codes; a larger set takes several ranges.
    if (last < first || last > 0x10FFFF || last - first > 0xFFFF) {
      std::fprintf(stderr, "fontwrite: bad code range %s\n", argv[i]);
      return 2;
    }
    for (unsigned long c = first; c <= last; ++c) codes.insert(static_cast<tl_uint32>(c));
  }
  std::string error;
  if (!sources.empty() && !CollectSourceTreeCodes(sources, &codes, &error)) {
    std::fprintf(stderr, "fontwrite: %s\n", error.c_str());
    return 1;
  }
  RasterFont font;
  if (!RasterizeFont(options, codes, &font, &error)) {
    std::fprintf(stderr, "fontwrite: %s\n", error.c_str());
    return 1;
  }
  const size_t slash = base.find_last_of("/\\");
  // The textures are named after the last path component, so the output folder does not get into
  // the pack.
  const std::string name = base.substr(slash == std::string::npos ? 0 : slash + 1);
  std::vector<tl_uint8> pack;
  if (!WriteRasterPagePack(name, font, &pack, &error)) {
    std::fprintf(stderr, "fontwrite: %s\n", error.c_str());
    return 1;
  }
  // Both files are complete in memory before either is written, so a failure to draw or encode
  // leaves no output behind.
  const std::vector<tl_uint8> bytes = RasterFontBytes(font);
  for (const auto& [path, data] : {std::pair<std::string, const std::vector<tl_uint8>*>{base + ".ccm", &bytes},
                                   {base + ".tpf", &pack}}) {
    // The data goes to a side file that is renamed once whole, so a failed write does not leave a
    // partial file under the final name.
    const std::string temp = path + ".part";
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
    // Closed before the check, because flushing the last buffered bytes can fail too and shows in
    // the stream's state.
    out.close();
    if (!out || std::rename(temp.c_str(), path.c_str()) != 0) {
      std::remove(temp.c_str());
      std::fprintf(stderr, "fontwrite: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  std::printf("%s: %zu glyphs at %d pixels per em on %zu pages, %u kerning pairs\n", base.c_str(),
              font.ccm2 ? font.ccm2Font.glyphs.size() : font.ccm.glyphs.size(), font.pixelSize, font.pages.size(),
              font.kerningPairs);
  return 0;
}

}  // namespace GWTools
