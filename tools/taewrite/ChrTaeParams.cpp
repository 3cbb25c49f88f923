/*
 * Packs the fields of a character time-act event into the 32-bit parameter words that a
 * TaeEventDesc carries. A table gives each known event type a layout string; packing walks that
 * string, takes one value per field letter and appends its bytes low byte first, then regroups the
 * padded bytes into words. The text parser also uses the table lookup by itself, to reject an
 * unknown type before packing.
 */
#include "tools/taewrite/ChrTaeParams.h"

#include <cstring>
#include <map>

namespace gwtools {

const char* ChrTaeLayout(std::int32_t type) {
  // Built once, on the first call. The values are string literals, so a returned pointer stays
  // valid for the whole run.
  static const std::map<std::int32_t, const char*> kLayouts = {
      {0, "ifi"},     {1, "iii"},       {2, "iiibb"},     {5, "ii"},        {32, "i"},      {33, "i"},
      {64, "ib"},     {65, "i"},        {66, "i"},        {67, "i"},        {96, "iii"},    {99, "iii"},
      {100, "iii"},   {101, "i"},       {104, "iii"},     {108, "iii"},     {109, "iii"},   {110, "i"},
      {112, "ii"},    {114, "ihhi"},    {115, "ihhi"},    {116, "iii"},     {118, "ihhhh"}, {119, "iii"},
      {120, "iiiiii"}, {121, "ihbb"},   {128, "ii"},      {129, "iiii"},    {130, "iiii"},  {144, "hhff"},
      {145, "hh"},    {192, "f"},       {193, "ff"},      {224, "i"},       {225, "b"},     {226, "b"},
      {227, "i"},     {228, "ff"},      {229, "i"},       {230, "b"},       {231, "i"},     {232, "bbbb"},
      {233, "bbbbbbbb"}, {234, "i"},    {235, "bbbbbbbb"}, {236, "ffb"},    {300, "iffi"},  {302, "i"},
      {303, "i"},     {304, "bxxxi"},   {305, "f"},       {306, "ffi"},     {307, "hhii"},  {308, "i"},
      {401, "i"},     {500, "b"}};
  const auto it = kLayouts.find(type);
  return it == kLayouts.end() ? nullptr : it->second;
}

std::vector<std::uint32_t> ChrTaeParams(std::int32_t type, std::initializer_list<double> fields) {
  return ChrTaeParams(type, std::vector<double>(fields));
}

// Fields travel as double because it holds every int32 exactly, so one list can mix whole numbers
// and fractions.
std::vector<std::uint32_t> ChrTaeParams(std::int32_t type, const std::vector<double>& fields) {
  const char* layout = ChrTaeLayout(type);
  if (!layout) throw std::invalid_argument("no parameter layout for time-act event type " + std::to_string(type));
  std::string bytes;
  auto put = [&bytes](const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); };
  auto field = fields.begin();
  for (const char* c = layout; *c; ++c) {
    if (*c == 'x') {
      bytes.push_back('\0');
      continue;
    }
    // Padding letters were handled above and use up no field: type 304, "bxxxi", takes two values,
    // and {1, 5} becomes the words 1 and 5.
    const double v = field != fields.end() ? *field++ : 0.0;
    switch (*c) {
      case 'i': {
        const std::int32_t x = static_cast<std::int32_t>(v);
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8),
                                   static_cast<std::uint8_t>(x >> 16), static_cast<std::uint8_t>(x >> 24)};
        put(b, 4);
        break;
      }
      case 'h': {
        const std::int16_t x = static_cast<std::int16_t>(v);
        const std::uint8_t b[2] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8)};
        put(b, 2);
        break;
      }
      // Going through int32 lets a byte be given signed or unsigned: -1 and 255 both store 0xFF.
      case 'b': bytes.push_back(static_cast<char>(static_cast<std::int32_t>(v))); break;
      case 'f': {
        const float f = static_cast<float>(v);
        std::uint32_t x;
        std::memcpy(&x, &f, 4);
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8),
                                   static_cast<std::uint8_t>(x >> 16), static_cast<std::uint8_t>(x >> 24)};
        put(b, 4);
        break;
      }
      default: break;
    }
  }
  if (field != fields.end()) throw std::invalid_argument("too many fields for time-act event type " + std::to_string(type));
  while (bytes.size() % 4) bytes.push_back('\0');
  // For type 121, "ihbb", the fields {1, 2, 3, 4} give the bytes 01 00 00 00 02 00 03 04 and so
  // the words 1 and 0x04030002.
  std::vector<std::uint32_t> words(bytes.size() / 4);
  for (std::size_t i = 0; i < words.size(); ++i) {
    // Each char is made unsigned first, or a byte of 0x80 and above would sign-extend over the
    // higher bytes. The top byte is widened to uint32 so that its shift cannot reach the sign bit
    // of an int.
    words[i] = static_cast<std::uint8_t>(bytes[4 * i]) | static_cast<std::uint8_t>(bytes[4 * i + 1]) << 8 |
               static_cast<std::uint8_t>(bytes[4 * i + 2]) << 16 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[4 * i + 3])) << 24;
  }
  return words;
}

TaeEventDesc ChrTaeEvent(float start, float end, std::int32_t type, std::initializer_list<double> fields) {
  TaeEventDesc e;
  e.start = start;
  e.end = end;
  e.type = type;
  e.params = ChrTaeParams(type, fields);
  return e;
}

}  // namespace gwtools
