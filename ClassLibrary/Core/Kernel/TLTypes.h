// Engine basic types. Everything the engine calls "wide" is UTF-16: tl_wchar is
// char16_t on every platform, and wide literals are written u"...".
#pragma once

#include <cstddef>
#include <cstdint>

typedef std::int8_t tl_int8;
typedef std::uint8_t tl_uint8;
typedef std::int16_t tl_int16;
typedef std::uint16_t tl_uint16;
typedef std::int32_t tl_int32;
typedef std::uint32_t tl_uint32;
typedef std::int64_t tl_int64;
typedef std::uint64_t tl_uint64;
typedef float tl_float32;
typedef double tl_float64;
typedef bool tl_bool;
typedef char tl_char;
typedef char16_t tl_wchar;
typedef std::size_t tl_size;

// Truncation of a double toward zero, as the processor's conversion does it: NaN and
// values outside the target's range give its lowest value (0x80000000, or
// 0x8000000000000000 for 64 bits). The one conversion the engine uses wherever a
// float becomes an integer.
constexpr tl_int32 TLTruncateToInt32(tl_float64 d) {
  if (!(d > -2147483649.0 && d < 2147483648.0)) return static_cast<tl_int32>(0x80000000u);
  return static_cast<tl_int32>(d);
}
constexpr tl_int64 TLTruncateToInt64(tl_float64 d) {
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) {
    return static_cast<tl_int64>(0x8000000000000000ull);
  }
  return static_cast<tl_int64>(d);
}
