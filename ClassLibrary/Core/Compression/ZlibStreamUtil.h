// The zlib memory callbacks of the deflate and edge streams (zlib's opaque pointer is
// the stream's engine heap) and the names of zlib's status codes.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"

namespace TLCM {

class ZlibStreamUtil {
 public:
  // items x size bytes from the heap; null when the product overflows or the heap
  // has no room.
  static void* Allocate(void* heap, unsigned int items, unsigned int size);
  static void Free(void* heap, void* block);
  // "Z_OK", "Z_STREAM_END", ...; any other value is a logical error (panic).
  static const tl_wchar* GetStatusName(tl_int32 status);
};

// The edge streams use the same callbacks.
typedef ZlibStreamUtil EdgeStreamUtil;

}  // namespace TLCM
