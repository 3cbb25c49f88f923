// Little helpers of the binder readers: little-endian loads from images in memory, read
// field by field so that no alignment is assumed, and a read that waits for every byte.
#pragma once

#include "ClassLibrary/Core/Stream/TLStream.h"

namespace TLIO {

inline tl_uint16 LoadU16(const tl_uint8* p) { return static_cast<tl_uint16>(p[0] | p[1] << 8); }

inline tl_uint32 LoadU32(const tl_uint8* p) {
  return static_cast<tl_uint32>(p[0]) | static_cast<tl_uint32>(p[1]) << 8 | static_cast<tl_uint32>(p[2]) << 16 |
         static_cast<tl_uint32>(p[3]) << 24;
}

inline tl_uint64 LoadU64(const tl_uint8* p) { return LoadU32(p) | static_cast<tl_uint64>(LoadU32(p + 4)) << 32; }

// Reads until count bytes arrived or the stream gives no more; the bytes read.
tl_uint32 TLReadFully(TLInputStream& stream, void* buffer, tl_uint32 count);

}  // namespace TLIO
