// An MD5 accumulator that can report the digest of everything fed so far and go on
// being fed.
#pragma once

#include "ClassLibrary/Core/Util/TLMd5.h"

class TLRunningMd5 {
 public:
  TLRunningMd5() { Reset(); }
  void Reset() { TLUT::Md5Init(&context_); }
  // Feeds the low 8 bits of value.
  void AddByte(tl_uint32 value);
  void Add(const void* bytes, tl_size length) { TLUT::Md5Update(&context_, bytes, length); }
  // Writes the 16-byte digest of what was fed to out (when not null) and returns out;
  // the accumulation goes on unchanged.
  tl_uint8* GetDigest(tl_uint8* out) const;

 private:
  TLUT::Md5Context context_;
};
