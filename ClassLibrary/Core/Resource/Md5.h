// The cache key built from the MD5 digest: the digest of a
// path's UTF-16 code units (each as two little-endian bytes), without the terminator.
#pragma once

#include "ClassLibrary/Core/Util/TLMd5.h"

namespace TLRSD {

using TLUT::Md5Context;
using TLUT::Md5Final;
using TLUT::Md5Init;
using TLUT::Md5Transform;
using TLUT::Md5Update;

// The 16-byte key of a path. Its first four bytes, read little-endian, select the
// index bucket of the cache.
struct CacheKey {
  tl_uint8 bytes[16];
  tl_uint32 Word(tl_int32 i) const {
    return static_cast<tl_uint32>(bytes[i * 4]) | static_cast<tl_uint32>(bytes[i * 4 + 1]) << 8 |
           static_cast<tl_uint32>(bytes[i * 4 + 2]) << 16 | static_cast<tl_uint32>(bytes[i * 4 + 3]) << 24;
  }
};

void CacheKeyFromPath(const tl_wchar* path, CacheKey* key);

}  // namespace TLRSD
