// Writer of bitmap font files. CCM (version 0x10000/0x10001): the 32-byte header, the
// code-range table, then the 24-byte glyphs. CCM2 (version 0x20000): the 32-byte
// header, the code-sorted 24-byte glyphs, then each glyph's texel rectangle and
// kerning pairs. Little-endian throughout; the stated file size is the bytes written.
// The fields that a reader checks can be set to anything, so tests can write damaged
// files on purpose.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace GWTools {

struct CcmRange {
  tl_int32 first = 0, last = 0, glyph = 0;
};

struct CcmGlyph {
  tl_float32 u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  tl_int16 bearing = 0, width = 0, advance = 0, page = 0;
};

struct CcmFont {
  tl_uint32 version = 0x10000;
  tl_int16 height = 24;
  tl_uint8 kind = 0;
  tl_uint8 byte1D = 0;
  tl_uint8 pages = 1;
  std::vector<CcmRange> ranges;
  std::vector<CcmGlyph> glyphs;
};

struct CcmKerning {
  tl_uint32 next = 0;
  tl_int32 adjustment = 0;
};

struct Ccm2Glyph {
  tl_uint32 code = 0;
  bool hasRect = true;
  tl_int16 rect[4] = {0, 0, 0, 0};  // left, top, right, bottom in texels
  tl_uint16 page = 0;
  tl_int16 bearing = 0, width = 0, advance = 0;
  std::vector<CcmKerning> kerning;
};

struct Ccm2Font {
  tl_uint32 version = 0x20000;
  tl_int16 height = 24;
  tl_uint8 kind = 0;
  tl_uint8 byte1D = 0;
  tl_uint16 pages = 1;
  std::vector<Ccm2Glyph> glyphs;  // written in the order given
};

std::vector<tl_uint8> WriteCcm(const CcmFont& font);
std::vector<tl_uint8> WriteCcm2(const Ccm2Font& font);

// A monospace font of the codes given: every glyph width x height font units on a grid
// of cells over pages of side x side texels.
CcmFont MakeGridCcm(const std::vector<CcmRange>& codes, tl_int16 height, tl_int16 advance, tl_uint32 side);
Ccm2Font MakeGridCcm2(const std::vector<tl_uint32>& codes, tl_int16 height, tl_int16 advance, tl_uint32 side);

// A texture pack of `pages` white page images named "<name>_0" ... of side x side.
bool WritePagePack(const std::string& name, tl_uint32 pages, tl_uint32 side, std::vector<tl_uint8>* out,
                   std::string* error);

// The page pack of a grid font (MakeGridCcm): every glyph of `font` is an opaque white
// block in its cell, two texels short of the cell's right edge and three of its top and
// bottom, so that neighbouring letters stay apart; the space (0x20) and the rest of each
// page are clear (transparent black).
bool WriteGridPagePack(const std::string& name, const CcmFont& font, tl_uint32 side, std::vector<tl_uint8>* out,
                       std::string* error);

// fontwrite [--ccm2] [--height N] [--advance N] [--side N] <output base> <first>-<last>...
// writes "<base>.ccm" and "<base>.tpf" (codes in hexadecimal). Returns the exit status.
int RunFontWrite(int argc, const char* const* argv);

}  // namespace GWTools
