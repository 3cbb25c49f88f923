/*
 * Lets zlib allocate from an engine heap passed as its opaque pointer, and names its status codes.
 */
#include "ClassLibrary/Core/Compression/ZlibStreamUtil.h"

#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLCM {

void* ZlibStreamUtil::Allocate(void* heap, unsigned int items, unsigned int size) {
  // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits, but here it exceeds the limit
  // and gives null.
  const tl_uint64 bytes = static_cast<tl_uint64>(items) * size;
  if (!heap || bytes == 0 || bytes > 0xFFFFFFFFu) return nullptr;
  return static_cast<TLKR::TLAllocator*>(heap)->Allocate(static_cast<tl_size>(bytes));
}

// The heap must be the one that Allocate took the block from.
void ZlibStreamUtil::Free(void* heap, void* block) {
  if (heap && block) static_cast<TLKR::TLAllocator*>(heap)->Free(block);
}

const tl_wchar* ZlibStreamUtil::GetStatusName(tl_int32 status) {
  switch (status) {
    case 0:
      return u"Z_OK";
    case 1:
      return u"Z_STREAM_END";
    case 2:
      return u"Z_NEED_DICT";
    case -1:
      return u"Z_ERRNO";
    case -2:
      return u"Z_STREAM_ERROR";
    case -3:
      return u"Z_DATA_ERROR";
    case -4:
      return u"Z_MEM_ERROR";
    case -5:
      return u"Z_BUF_ERROR";
    case -6:
      return u"Z_VERSION_ERROR";
    default:
      break;
  }
  // The return below matters only if TLPanic comes back.
  TLPanic("ClassLibrary/Core/Compression/Source/ZlibStreamUtil", 47, "zlib logical error: can't reach here!");
  return u"<Unknown Error>";
}

}  // namespace TLCM
