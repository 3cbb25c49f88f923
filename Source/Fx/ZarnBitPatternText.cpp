/*
 * Draws one word of a 128-bit value as a row of black and white squares.
 */
#include "Source/Fx/ZarnBitPatternText.h"

namespace NS_ZARN {

TLString& FormatWordAsBitsBody(const tl_uint32 (&value)[4], tl_int32 index, TLString& out) {
  const tl_uint32 word = static_cast<tl_uint32>(index) < 4 ? value[index] : 0;
  tl_wchar text[kBitPatternTextLength + 1];
  tl_int32 n = 0;
  for (tl_int32 bit = 31; bit >= 0; --bit) {
    text[n++] = (word >> bit) & 1 ? u'\u25A0' : u'\u25A1';
    // 32 squares and three spaces make 35 characters, leaving one slot for the terminator.
    if (bit == 24 || bit == 16 || bit == 8) text[n++] = u' ';
  }
  text[n] = 0;
  out.assign(text, static_cast<tl_size>(n));
  return out;
}

}  // namespace NS_ZARN
