#include "ClassLibrary/Extended/Serialize/TLRunningMd5.h"

void TLRunningMd5::AddByte(tl_uint32 value) {
  const tl_uint8 byte = static_cast<tl_uint8>(value);
  TLUT::Md5Update(&context_, &byte, 1);
}

tl_uint8* TLRunningMd5::GetDigest(tl_uint8* out) const {
  if (!out) return out;
  TLUT::Md5Context copy = context_;
  TLUT::Md5Final(&copy, out);
  return out;
}
