// cp932gen <output.cpp>: writes the engine's code page 932 tables as C++ source.
//
// The decode side is asked of the C library's iconv ("CP932") one code at a time,
// then our own rules are laid over it:
//   - lead bytes are 0x81-0x9F and 0xE0-0xFC; a lead byte always joins the next byte;
//   - the user-defined area (lead bytes 0xF0-0xF9) and every code iconv cannot
//     convert, including the single bytes 0x80, 0xA0 and 0xFD-0xFF, decode to '?';
//   - the encode side maps exactly the characters the decode side produces; where
//     several codes decode to one character, the highest code wins.
// Any surprise from iconv (no converter, a code giving more than one unit, a
// well-known code giving the wrong character) stops the generator with an error.
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tools/outfile/OutFile.h"

namespace {

constexpr std::uint16_t kReplacement = 0x3F;  // '?'

bool IsLeadByte(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Converts one code (1 or 2 bytes) with iconv. Returns false when iconv refuses it
// or gives anything but a single UTF-16 unit.
bool AskIconv(iconv_t cd, const unsigned char* bytes, std::size_t count, std::uint16_t* unit) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset the shift state
  char in[2];
  std::memcpy(in, bytes, count);
  char out[16];
  char* inPtr = in;
  char* outPtr = out;
  std::size_t inLeft = count;
  std::size_t outLeft = sizeof out;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return false;
  if (inLeft != 0 || sizeof out - outLeft != 2) return false;
  *unit = static_cast<std::uint16_t>(static_cast<unsigned char>(out[0]) |
                                     (static_cast<unsigned char>(out[1]) << 8));
  return true;
}

void WriteArray(std::FILE* f, const char* type, const char* name, const std::uint16_t* values) {
  std::fprintf(f, "static const %s %s[256] = {\n", type, name);
  for (int i = 0; i < 256; ++i) {
    std::fprintf(f, "%s0x%04X,%s", (i % 12 == 0) ? "    " : " ", values[i], (i % 12 == 11 || i == 255) ? "\n" : "");
  }
  std::fprintf(f, "};\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cp932gen <output.cpp>\n");
    return 2;
  }
  iconv_t cd = iconv_open("UTF-16LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "cp932gen: the C library has no CP932 converter (%s)\n", std::strerror(errno));
    return 1;
  }

  // decode[code]: 0x0000-0x00FF single bytes, lead * 256 + trail for two-byte codes.
  std::vector<std::uint16_t> decode(65536, kReplacement);
  for (unsigned b = 0; b < 256; ++b) {
    if (IsLeadByte(b) || b == 0x80 || b == 0xA0 || b >= 0xFD) continue;
    unsigned char byte = static_cast<unsigned char>(b);
    std::uint16_t unit;
    if (AskIconv(cd, &byte, 1, &unit)) decode[b] = unit;
  }
  for (unsigned lead = 0; lead < 256; ++lead) {
    if (!IsLeadByte(lead) || (lead >= 0xF0 && lead <= 0xF9)) continue;
    for (unsigned trail = 0; trail < 256; ++trail) {
      unsigned char pair[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      std::uint16_t unit;
      if (AskIconv(cd, pair, 2, &unit)) decode[lead * 256 + trail] = unit;
    }
  }
  iconv_close(cd);

  // A few codes every code page 932 converter agrees on.
  struct Anchor { unsigned code; std::uint16_t unit; };
  const Anchor anchors[] = {{0x41, 0x0041}, {0x5C, 0x005C}, {0x7E, 0x007E}, {0xA1, 0xFF61}, {0xDF, 0xFF9F},
                            {0x82A0, 0x3042}, {0x815F, 0xFF3C}, {0x8160, 0xFF5E}, {0x889F, 0x4E9C},
                            {0x8740, 0x2460}, {0xFA40, 0x2170}, {0xED40, 0x7E8A}};
  for (const Anchor& a : anchors) {
    if (decode[a.code] != a.unit) {
      std::fprintf(stderr, "cp932gen: iconv decodes 0x%X to U+%04X, expected U+%04X\n", a.code, decode[a.code], a.unit);
      return 1;
    }
  }

  // Encode side: every (code, character) pair the decode side really produces. A code
  // that decodes to '?' only because it is unmapped does not make a code for '?'.
  std::map<std::uint16_t, std::uint16_t> encode;  // character -> highest code
  for (unsigned code = 0; code < 65536; ++code) {
    unsigned high = code >> 8;
    if (high != 0 && !IsLeadByte(high)) continue;
    if (high == 0 && IsLeadByte(code)) continue;
    std::uint16_t unit = decode[code];
    if (unit == kReplacement && code != kReplacement) continue;
    if (unit == 0 && code != 0) continue;
    std::uint16_t& slot = encode[unit];
    if (code > slot) slot = static_cast<std::uint16_t>(code);
  }

  // The text is made in memory and written only when it differs from the file's.
  char* text = nullptr;
  std::size_t textSize = 0;
  std::FILE* f = open_memstream(&text, &textSize);
  if (!f) {
    std::fprintf(stderr, "cp932gen: cannot make the tables (%s)\n", std::strerror(errno));
    return 1;
  }
  std::fprintf(f,
               "// Generated at build time by tools/cp932gen from the C library's CP932 converter. Do not edit.\n"
               "#include \"ClassLibrary/Core/Text/TLCodePage932Tables.h\"\n\n"
               "namespace TLTX {\nnamespace cp932 {\n\n");

  std::uint16_t values[256];
  for (unsigned page = 0; page < 256; ++page) {
    if (page != 0 && !IsLeadByte(page)) continue;
    for (unsigned i = 0; i < 256; ++i) values[i] = decode[page * 256 + i];
    char name[32];
    std::snprintf(name, sizeof name, "kDecode%02X", page);
    WriteArray(f, "tl_wchar", name, values);
  }
  std::fprintf(f, "\nconst tl_wchar* const kDecodePages[256] = {\n");
  for (unsigned page = 0; page < 256; ++page) {
    if (page == 0 || IsLeadByte(page)) {
      std::fprintf(f, "    kDecode%02X,\n", page);
    } else {
      std::fprintf(f, "    nullptr,\n");
    }
  }
  std::fprintf(f, "};\n\n");

  bool pageUsed[256] = {};
  for (const auto& [unit, code] : encode) pageUsed[unit >> 8] = true;
  for (unsigned page = 0; page < 256; ++page) {
    if (!pageUsed[page]) continue;
    for (unsigned i = 0; i < 256; ++i) {
      auto it = encode.find(static_cast<std::uint16_t>(page * 256 + i));
      values[i] = it == encode.end() ? 0 : it->second;
    }
    char name[32];
    std::snprintf(name, sizeof name, "kEncode%02X", page);
    WriteArray(f, "tl_uint16", name, values);
  }
  std::fprintf(f, "\nconst tl_uint16* const kEncodePages[256] = {\n");
  for (unsigned page = 0; page < 256; ++page) {
    if (pageUsed[page]) {
      std::fprintf(f, "    kEncode%02X,\n", page);
    } else {
      std::fprintf(f, "    nullptr,\n");
    }
  }
  std::fprintf(f, "};\n\n}  // namespace cp932\n}  // namespace TLTX\n");
  if (std::fclose(f) != 0) {
    std::fprintf(stderr, "cp932gen: cannot make the tables\n");
    std::free(text);
    return 1;
  }
  std::string error;
  const bool ok = gwtools::WriteFileIfChanged(argv[1], text, textSize, &error);
  std::free(text);
  if (!ok) {
    std::fprintf(stderr, "cp932gen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
