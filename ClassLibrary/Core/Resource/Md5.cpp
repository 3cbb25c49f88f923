/*
 * Feeds MD5 two bytes per character, low byte first whatever the host's byte order; null hashes
 * like an empty path.
 */
#include "ClassLibrary/Core/Resource/Md5.h"

namespace TLRSD {

void CacheKeyFromPath(const tl_wchar* path, CacheKey* key) {
  Md5Context context;
  Md5Init(&context);
  for (const tl_wchar* p = path; p && *p; ++p) {
    const tl_uint8 unit[2] = {static_cast<tl_uint8>(*p & 0xFF), static_cast<tl_uint8>(*p >> 8)};
    Md5Update(&context, unit, 2);
  }
  Md5Final(&context, key->bytes);
}

}  // namespace TLRSD
