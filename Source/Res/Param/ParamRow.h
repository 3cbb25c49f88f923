// The row view of the parameter tables: a row and the number of its bytes inside its
// table's image. Every field is read through it, so that a table whose rows are shorter
// than their readers expect is never read outside its image.
#pragma once

#include <cstring>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// A row and the number of its bytes inside its table's image; empty for no row.
class SoloRow {
 public:
  SoloRow() {}
  SoloRow(const tl_uint8* row, tl_uint32 span) : row_(row), span_(row ? span : 0) {}
  const tl_uint8* Get() const { return row_; }
  tl_uint32 GetSpan() const { return span_; }
  explicit operator bool() const { return row_ != nullptr; }
  // True when a field of that width at that offset lies inside the image.
  bool Holds(tl_uint32 at, tl_uint32 width) const { return row_ && static_cast<tl_uint64>(at) + width <= span_; }
  // Little-endian field reads; the fallback without a row or past the image.
  tl_int32 S32(tl_uint32 at, tl_int32 fallback) const { return Read<tl_int32>(at, fallback); }
  tl_uint32 U32(tl_uint32 at, tl_uint32 fallback) const { return Read<tl_uint32>(at, fallback); }
  tl_int16 S16(tl_uint32 at, tl_int16 fallback) const { return Read<tl_int16>(at, fallback); }
  tl_uint16 U16(tl_uint32 at, tl_uint16 fallback) const { return Read<tl_uint16>(at, fallback); }
  tl_uint8 U8(tl_uint32 at, tl_uint8 fallback) const { return Read<tl_uint8>(at, fallback); }
  tl_int8 S8(tl_uint32 at, tl_int8 fallback) const { return Read<tl_int8>(at, fallback); }
  float F32(tl_uint32 at, float fallback) const { return Read<float>(at, fallback); }
  // One bit of a flag byte.
  bool Bit(tl_uint32 at, tl_uint32 bit, bool fallback) const {
    return Holds(at, 1) ? ((row_[at] >> bit) & 1) != 0 : fallback;
  }

 private:
  template <class T>
  T Read(tl_uint32 at, T fallback) const {
    if (!Holds(at, sizeof(T))) return fallback;
    T v;
    std::memcpy(&v, row_ + at, sizeof(T));
    return v;
  }
  const tl_uint8* row_ = nullptr;
  tl_uint32 span_ = 0;
};

}  // namespace NS_ZARN
