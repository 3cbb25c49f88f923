// The system cache: one file per cached file, named after the digest of its path and
// spread over numbered directories "temp:/00", "temp:/01" ... Copies are written and
// read through ordinary file handles.
#pragma once

#include "ClassLibrary/Core/Stream/TLIOTypes.h"

namespace TLIO {
class TLFileHandle;
}

namespace TLRSD {

class CacheManager {
 public:
  enum : tl_uint32 { kNameCapacity = 255 };

  // The directory count is at least 1. When enabled, makes every directory that does
  // not exist; one that cannot be made is a fatal error.
  CacheManager(bool enabled, tl_uint32 count);

  bool IsEnabled() const { return enabled_; }
  tl_uint32 GetDirectoryCount() const { return count_; }
  // True when enabled and the path's extension (from its last '.', when that stands
  // after the last backslash) is not ".vcwb".
  bool IsCacheable(const tl_wchar* path) const;
  // "temp:/" + directory (two hex digits) + '/' + 'p' (kind flag) or 'a' + 32 lower-case
  // hex digits of the digest.
  void MakeCachePath(const tl_wchar* path, bool kind, TLIO::TLWString& out) const;
  // Opens the cache name on the handle; false for a null path.
  bool OpenCacheFile(const tl_wchar* path, bool kind, tl_uint32 mode, TLIO::TLFileHandle& file) const;

 private:
  bool enabled_;
  tl_uint32 count_;
};

}  // namespace TLRSD
