/*
 * Builds bitmap fonts whose glyphs sit in equal cells, and stores them beside a texture pack of
 * their pages. RunFontWrite reads the options and code ranges, has a MakeGrid function fill a font
 * structure, and passes that to the matching Write function, which returns the file's bytes in
 * memory. The page count in the font then sizes the pack, so the font has to be made first. Both
 * results go to disk last, through WriteFile. The Write functions copy the fields as given and
 * check nothing, which leaves them usable for deliberately inconsistent fonts.
 */
#include "tools/fontwrite/FontWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "Platform/D3D9/D3D9Local.h"
#include "tools/tpfwrite/TpfWriter.h"

namespace GWTools {

namespace {

// Stores the low byte first at a fixed position. The vector is not grown here, so the caller
// resizes it beforehand; the same holds for Put32 and PutF.
void Put16(std::vector<tl_uint8>& out, size_t at, tl_uint16 v) {
  out[at] = static_cast<tl_uint8>(v);
  out[at + 1] = static_cast<tl_uint8>(v >> 8);
}
void Put32(std::vector<tl_uint8>& out, size_t at, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<tl_uint8>(v >> (8 * i));
}
// Copies the float's bit pattern into an integer so that it takes the same byte order as the other
// fields: 1.0 becomes 0x3F800000, stored as 00 00 80 3F.
void PutF(std::vector<tl_uint8>& out, size_t at, tl_float32 v) {
  tl_uint32 bits;
  std::memcpy(&bits, &v, 4);
  Put32(out, at, bits);
}

// Writes to "<path>.part" and renames it to the final name. The stream lives in an inner scope so
// that it is flushed and closed before the rename.
bool WriteFile(const std::string& path, const std::vector<tl_uint8>& bytes) {
  const std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

// Appends the tables in file order and fills in their offsets as they become known: 0x14 for the
// ranges, 0x18 for the glyphs, 4 for the total size. One range with 95 glyphs puts the glyphs at
// 32 + 12 = 44 and ends the file at 44 + 95 * 24 = 2324. The glyph count itself is not stored.
std::vector<tl_uint8> WriteCcm(const CcmFont& font) {
  std::vector<tl_uint8> out(0x20, 0);
  Put32(out, 0, font.version);
  Put16(out, 8, static_cast<tl_uint16>(font.height));
  Put16(out, 0x10, static_cast<tl_uint16>(font.ranges.size()));
  out[0x1C] = font.kind;
  out[0x1D] = font.byte1D;
  out[0x1E] = font.pages;
  Put32(out, 0x14, static_cast<tl_uint32>(out.size()));
  for (const CcmRange& r : font.ranges) {
    const size_t at = out.size();
    out.resize(at + 12);
    Put32(out, at, static_cast<tl_uint32>(r.first));
    Put32(out, at + 4, static_cast<tl_uint32>(r.last));
    Put32(out, at + 8, static_cast<tl_uint32>(r.glyph));
  }
  Put32(out, 0x18, static_cast<tl_uint32>(out.size()));
  for (const CcmGlyph& g : font.glyphs) {
    const size_t at = out.size();
    out.resize(at + 24);
    PutF(out, at, g.u0);
    PutF(out, at + 4, g.v0);
    PutF(out, at + 8, g.u1);
    PutF(out, at + 12, g.v1);
    Put16(out, at + 16, static_cast<tl_uint16>(g.bearing));
    Put16(out, at + 18, static_cast<tl_uint16>(g.width));
    Put16(out, at + 20, static_cast<tl_uint16>(g.advance));
    Put16(out, at + 22, static_cast<tl_uint16>(g.page));
  }
  Put32(out, 4, static_cast<tl_uint32>(out.size()));
  return out;
}

// Reserves the whole glyph table first, then appends rectangles and kerning behind it and writes
// their offsets back into the records. With two glyphs the table covers bytes 32 to 79, so the
// first rectangle lands at 80.
std::vector<tl_uint8> WriteCcm2(const Ccm2Font& font) {
  std::vector<tl_uint8> out(0x20, 0);
  Put32(out, 0, font.version);
  Put16(out, 8, static_cast<tl_uint16>(font.height));
  Put32(out, 0x10, static_cast<tl_uint32>(font.glyphs.size()));
  out[0x1C] = font.kind;
  out[0x1D] = font.byte1D;
  Put16(out, 0x1E, font.pages);
  const size_t table = out.size();
  Put32(out, 0x18, static_cast<tl_uint32>(table));
  out.resize(table + font.glyphs.size() * 24);
  for (size_t i = 0; i < font.glyphs.size(); ++i) {
    const Ccm2Glyph& g = font.glyphs[i];
    // Positions are kept as indices, not pointers, because the resizes below may move the buffer.
    const size_t at = table + i * 24;
    Put32(out, at, g.code);
    Put16(out, at + 8, g.page);
    Put16(out, at + 10, static_cast<tl_uint16>(g.bearing));
    Put16(out, at + 12, static_cast<tl_uint16>(g.width));
    Put16(out, at + 14, static_cast<tl_uint16>(g.advance));
    // A glyph without a rectangle keeps the zero offset from the resize, and one without kerning
    // pairs likewise keeps a zero count and offset.
    if (g.hasRect) {
      const size_t r = out.size();
      out.resize(r + 8);
      for (int k = 0; k < 4; ++k) Put16(out, r + k * 2, static_cast<tl_uint16>(g.rect[k]));
      Put32(out, at + 4, static_cast<tl_uint32>(r));
    }
    if (!g.kerning.empty()) {
      const size_t k0 = out.size();
      out.resize(k0 + g.kerning.size() * 8);
      for (size_t k = 0; k < g.kerning.size(); ++k) {
        Put32(out, k0 + k * 8, g.kerning[k].next);
        Put32(out, k0 + k * 8 + 4, static_cast<tl_uint32>(g.kerning[k].adjustment));
      }
      Put32(out, at + 16, static_cast<tl_uint32>(g.kerning.size()));
      Put32(out, at + 20, static_cast<tl_uint32>(k0));
    }
  }
  Put32(out, 4, static_cast<tl_uint32>(out.size()));
  return out;
}

// Fills cells left to right, then down, then on to the next page. With side 256, advance 12 and
// height 24 a page has 21 columns and 10 rows, 210 cells; glyph 25 falls in column 4, row 1, so u0
// is 48/256 and v0 is 24/256.
CcmFont MakeGridCcm(const std::vector<CcmRange>& codes, tl_int16 height, tl_int16 advance, tl_uint32 side) {
  CcmFont font;
  font.height = height;
  const tl_uint32 perRow = side / static_cast<tl_uint32>(advance > 0 ? advance : 1);
  const tl_uint32 rows = side / static_cast<tl_uint32>(height > 0 ? height : 1);
  const tl_uint32 perPage = perRow * rows > 0 ? perRow * rows : 1;
  tl_uint32 n = 0;
  for (const CcmRange& r : codes) {
    // The glyph index passed in with the range is ignored: n runs on across ranges, so after a
    // first range of 95 codes the second starts at glyph 95.
    font.ranges.push_back({r.first, r.last, static_cast<tl_int32>(n)});
    // The 64-bit counter lets the loop end even when last is the largest 32-bit value.
    for (tl_int64 c = r.first; c <= r.last; ++c, ++n) {
      const tl_uint32 cell = n % perPage;
      CcmGlyph g;
      g.u0 = static_cast<tl_float32>((cell % perRow) * advance) / side;
      g.v0 = static_cast<tl_float32>((cell / perRow) * height) / side;
      g.u1 = g.u0 + static_cast<tl_float32>(advance) / side;
      g.v1 = g.v0 + static_cast<tl_float32>(height) / side;
      g.width = advance;
      g.advance = advance;
      g.page = static_cast<tl_int16>(n / perPage);
      font.glyphs.push_back(g);
    }
  }
  font.pages = static_cast<tl_uint8>(n / perPage + 1);
  return font;
}

// Uses the same grid as MakeGridCcm but keeps whole texels: glyph 25 of the 12 by 24 example gets
// the rectangle 48, 24, 60, 48. Codes are not sorted here, so the table's order is the order the
// caller gives.
Ccm2Font MakeGridCcm2(const std::vector<tl_uint32>& codes, tl_int16 height, tl_int16 advance, tl_uint32 side) {
  Ccm2Font font;
  font.height = height;
  const tl_uint32 perRow = side / static_cast<tl_uint32>(advance > 0 ? advance : 1);
  const tl_uint32 rows = side / static_cast<tl_uint32>(height > 0 ? height : 1);
  const tl_uint32 perPage = perRow * rows > 0 ? perRow * rows : 1;
  for (size_t n = 0; n < codes.size(); ++n) {
    const tl_uint32 cell = static_cast<tl_uint32>(n) % perPage;
    Ccm2Glyph g;
    g.code = codes[n];
    g.rect[0] = static_cast<tl_int16>((cell % perRow) * advance);
    g.rect[1] = static_cast<tl_int16>((cell / perRow) * height);
    g.rect[2] = static_cast<tl_int16>(g.rect[0] + advance);
    g.rect[3] = static_cast<tl_int16>(g.rect[1] + height);
    g.page = static_cast<tl_uint16>(n / perPage);
    g.width = advance;
    g.advance = advance;
    font.glyphs.push_back(g);
  }
  font.pages = static_cast<tl_uint16>(codes.size() / perPage + 1);
  return font;
}

bool WritePagePack(const std::string& name, tl_uint32 pages, tl_uint32 side, std::vector<tl_uint8>* out,
                   std::string* error) {
  std::vector<TpfTexture> textures;
  // The pixels are the same for each page, so one buffer serves all the encodings.
  const std::vector<std::uint32_t> white(static_cast<size_t>(side) * side, 0xFFFFFFFFu);
  for (tl_uint32 i = 0; i < pages; ++i) {
    TpfTexture t;
    t.name = name + "_" + std::to_string(i);
    if (!D3D9LocalEncodePng(white.data(), side, side, true, &t.image)) {
      *error = "the page image could not be encoded";
      return false;
    }
    textures.push_back(std::move(t));
  }
  return WriteTexturePack(TpfOptions(), textures, out, error);
}

bool WriteGridPagePack(const std::string& name, const CcmFont& font, tl_uint32 side, std::vector<tl_uint8>* out,
                       std::string* error) {
  if (side == 0 || font.pages == 0) {
    *error = "the font has no page";
    return false;
  }
  std::vector<std::vector<std::uint32_t>> pages(font.pages,
                                                std::vector<std::uint32_t>(static_cast<size_t>(side) * side, 0u));
  // Turns a texture fraction back into a texel edge. Rounding undoes small float errors that
  // truncation would turn into a lost texel, and the clamp keeps edges within 0 to side.
  const auto texel = [side](tl_float32 f) {
    const long t = std::lround(static_cast<double>(f) * side);
    return static_cast<tl_uint32>(std::clamp<long>(t, 0, static_cast<long>(side)));
  };
  for (const CcmRange& r : font.ranges) {
    for (tl_int64 code = r.first; code <= r.last; ++code) {
      const tl_int64 index = r.glyph + (code - r.first);
      // Spaces stay clear, and codes whose index lies outside the glyph table are skipped, as are
      // pages out of range below, so inconsistent fonts can be passed in.
      if (code == 0x20 || index < 0 || index >= static_cast<tl_int64>(font.glyphs.size())) continue;
      const CcmGlyph& g = font.glyphs[static_cast<size_t>(index)];
      if (g.page < 0 || g.page >= font.pages) continue;
      const tl_uint32 x0 = texel(g.u0), x1 = texel(g.u1), y0 = texel(g.v0), y1 = texel(g.v1);
      // Below 3 by 7 texels nothing is left after the margins. The test also keeps the unsigned
      // subtractions below from wrapping. A 12 by 24 cell at 48, 24 is filled over columns 48 to
      // 57 and rows 27 to 44.
      if (x1 < x0 + 3 || y1 < y0 + 7) continue;
      std::vector<std::uint32_t>& page = pages[static_cast<size_t>(g.page)];
      for (tl_uint32 y = y0 + 3; y < y1 - 3; ++y) {
        for (tl_uint32 x = x0; x < x1 - 2; ++x) page[static_cast<size_t>(y) * side + x] = 0xFFFFFFFFu;
      }
    }
  }
  std::vector<TpfTexture> textures;
  for (size_t i = 0; i < pages.size(); ++i) {
    TpfTexture t;
    t.name = name + "_" + std::to_string(i);
    if (!D3D9LocalEncodePng(pages[i].data(), side, side, true, &t.image)) {
      *error = "the page image could not be encoded";
      return false;
    }
    textures.push_back(std::move(t));
  }
  return WriteTexturePack(TpfOptions(), textures, out, error);
}

int RunFontWrite(int argc, const char* const* argv) {
  bool ccm2 = false;
  long height = 24, advance = 12, side = 256;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    const std::string option = argv[i];
    if (option == "--ccm2") {
      ccm2 = true;
      continue;
    }
    // An option at the end without its value leaves a single argument, which the count check below
    // turns into the usage message.
    if (i + 1 >= argc) break;
    const long value = std::strtol(argv[++i], nullptr, 10);
    if (option == "--height") height = value;
    else if (option == "--advance") advance = value;
    else if (option == "--side") side = value;
    else {
      std::fprintf(stderr, "fontwrite: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  // Text that is not a number reads as 0 and is refused here for the three sizes. The upper limits
  // also keep cell sizes and texel edges within 16 bits.
  if (argc - i < 2 || height <= 0 || height > 1024 || advance <= 0 || advance > 1024 || side < 16 || side > 4096) {
    std::fprintf(stderr,
                 "usage: fontwrite [--ccm2] [--height N] [--advance N] [--side N] <output base> <first>-<last>...\n");
    return 2;
  }
  const std::string base = argv[i++];
  std::vector<CcmRange> ranges;
  std::vector<tl_uint32> codes;
  for (; i < argc; ++i) {
    char* rest = nullptr;
    const unsigned long first = std::strtoul(argv[i], &rest, 16);
    // "41-5A" gives 0x41 to 0x5A; a code without a dash is a range of one.
    const unsigned long last = (rest && *rest == '-') ? std::strtoul(rest + 1, nullptr, 16) : first;
    if (last < first || last > 0x10FFFF || last - first > 0xFFFF) {
      std::fprintf(stderr, "fontwrite: bad code range %s\n", argv[i]);
      return 2;
    }
    ranges.push_back({static_cast<tl_int32>(first), static_cast<tl_int32>(last), 0});
    for (unsigned long c = first; c <= last; ++c) codes.push_back(static_cast<tl_uint32>(c));
  }
  std::vector<tl_uint8> font;
  tl_uint32 pages = 0;
  if (ccm2) {
    const Ccm2Font f = MakeGridCcm2(codes, static_cast<tl_int16>(height), static_cast<tl_int16>(advance),
                                    static_cast<tl_uint32>(side));
    font = WriteCcm2(f);
    pages = f.pages;
  } else {
    const CcmFont f = MakeGridCcm(ranges, static_cast<tl_int16>(height), static_cast<tl_int16>(advance),
                                  static_cast<tl_uint32>(side));
    font = WriteCcm(f);
    pages = f.pages;
  }
  // Page names take just the last path component: "out/menu" names its first page "menu_0".
  const std::string name = base.substr(base.find_last_of("/\\") == std::string::npos ? 0 : base.find_last_of("/\\") + 1);
  std::vector<tl_uint8> pack;
  std::string error;
  if (!WritePagePack(name, pages, static_cast<tl_uint32>(side), &pack, &error)) {
    std::fprintf(stderr, "fontwrite: %s\n", error.c_str());
    return 1;
  }
  // Font and pack are both complete in memory by now, so an encoding failure above leaves no
  // output file.
  if (!WriteFile(base + ".ccm", font) || !WriteFile(base + ".tpf", pack)) {
    std::fprintf(stderr, "fontwrite: cannot write %s\n", base.c_str());
    return 1;
  }
  return 0;
}

}  // namespace GWTools
