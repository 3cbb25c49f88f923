// The MD5 message digest (RFC 1321): the resource cache keys its files by it and the
// BND4 binder checks the digests its entries carry.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLUT {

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

}  // namespace TLUT
