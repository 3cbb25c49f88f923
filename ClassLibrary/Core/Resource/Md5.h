// The MD5 message digest (RFC 1321) and the cache key built from it: the digest of a
// path's UTF-16 code units (each as two little-endian bytes), without the terminator.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLRSD {

struct Md5Context {
  tl_uint64 bitCount;
  tl_uint32 state[4];
  tl_uint8 block[64];
};

void Md5Init(Md5Context* context);
void Md5Update(Md5Context* context, const void* data, tl_size size);
// Writes the 16-byte digest; the context must be initialised again before reuse.
void Md5Final(Md5Context* context, tl_uint8 digest[16]);
void Md5Transform(tl_uint32 state[4], const tl_uint8 block[64]);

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
