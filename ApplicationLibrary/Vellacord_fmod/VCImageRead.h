// Little-endian reads of loaded data images (kept as loaded, read through offsets that
// the image's check has bounded).
#pragma once

#include <cstring>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLVC {

inline tl_uint32 VCImageU32(const tl_uint8* p, tl_uint32 at) {
  tl_uint32 v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}
inline tl_uint16 VCImageU16(const tl_uint8* p, tl_uint32 at) {
  tl_uint16 v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}
inline tl_float32 VCImageF32(const tl_uint8* p, tl_uint32 at) {
  tl_float32 v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}
// count records of stride bytes at offset lie inside an image of size bytes.
inline bool VCImageHolds(tl_uint32 size, tl_uint32 offset, tl_uint64 count, tl_uint64 stride) {
  return static_cast<tl_uint64>(offset) + count * stride <= size;
}

}  // namespace TLVC
