// A 32-bit flag word as text for the debug displays: four groups of eight squares, most
// significant bit first, a black square for a set bit and a white one for a clear bit,
// the groups separated by one space (35 characters).
#pragma once

#include "ClassLibrary/Core/Text/TLString.h"

namespace NS_ZARN {

constexpr tl_int32 kBitPatternTextLength = 35;

// Word `index` (0..3, compared unsigned; any other index formats the value 0) of the
// 128-bit value held as four words; the text replaces out's. Returns out.
TLString& FormatWordAsBitsBody(const tl_uint32 (&value)[4], tl_int32 index, TLString& out);
// The debug pages' name for the same routine.
inline TLString& FormatWordAsBits(tl_int32 index, const tl_uint32 (&value)[4], TLString& out) {
  return FormatWordAsBitsBody(value, index, out);
}

}  // namespace NS_ZARN
