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
