// Reading loaded parameter images: little-endian values at byte offsets, whatever their
// alignment, and the bounds checks the loaders make before they keep an image.
#pragma once

#include <cstring>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

inline tl_uint32 ParamReadU32(const void* base, tl_uint64 at) {
  tl_uint32 v;
  std::memcpy(&v, static_cast<const tl_uint8*>(base) + at, 4);
  return v;
}
inline tl_uint16 ParamReadU16(const void* base, tl_uint64 at) {
  tl_uint16 v;
  std::memcpy(&v, static_cast<const tl_uint8*>(base) + at, 2);
  return v;
}

// Answers, for any offset of an image, whether a terminator lies at or after it before
// the end: true exactly for offsets up to the last zero byte.
class ParamTextBound {
 public:
  ParamTextBound(const tl_uint8* bytes, tl_uint32 size) {
    for (tl_uint32 i = size; i > 0; --i) {
      if (bytes[i - 1] == 0) {
        last_ = static_cast<tl_int64>(i) - 1;
        break;
      }
    }
  }
  bool Holds(tl_uint64 offset) const { return static_cast<tl_int64>(offset) <= last_; }

 private:
  tl_int64 last_ = -1;
};

// True when a zero byte lies in [from, to) of the bytes.
inline bool ParamHasTerminator(const tl_uint8* bytes, tl_uint32 from, tl_uint32 to) {
  return from < to && std::memchr(bytes + from, 0, to - from) != nullptr;
}

}  // namespace NS_ZARN
