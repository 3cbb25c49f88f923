// The compressed replay bytes that the bloodstain and wandering-ghost databases carry
// behind their 52-byte record headers: deflate at level 9, at most 1024 bytes when
// inflated. Inflating is bounded by the buffer and checked against the stated size.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// The largest replay a database stores or hands out, inflated.
constexpr tl_int32 kNetReplayMaxSize = 1024;
// The header in front of the compressed bytes of both record kinds.
constexpr tl_uint32 kNetReplayHeaderSize = 52;

// Deflates 1..1024 bytes into at most as many; false (out emptied) when the codec fails or
// the result does not fit.
bool NetDeflateReplay(const tl_uint8* data, tl_int32 size, std::vector<tl_uint8>& out);
// Inflates into the buffer (capacity bytes); the result must be exactly `statedSize`,
// which must lie in 1..capacity and 1..1024. Answers the size, or 0 on any failure.
tl_int32 NetInflateReplay(const tl_uint8* packed, tl_int32 packedSize, tl_int32 statedSize, tl_uint8* buffer,
                          tl_int32 capacity);

}  // namespace NS_ZARN
