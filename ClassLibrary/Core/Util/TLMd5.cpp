#include "ClassLibrary/Core/Util/TLMd5.h"

#include <cstring>

namespace TLUT {

namespace {

inline tl_uint32 Rotate(tl_uint32 x, tl_int32 n) { return (x << n) | (x >> (32 - n)); }

const tl_uint32 kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

const tl_int32 kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

}  // namespace

void Md5Init(Md5Context* context) {
  context->bitCount = 0;
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
  std::memset(context->block, 0, sizeof context->block);
}

void Md5Transform(tl_uint32 state[4], const tl_uint8 block[64]) {
  tl_uint32 x[16];
  for (tl_int32 i = 0; i < 16; ++i) {
    x[i] = static_cast<tl_uint32>(block[i * 4]) | static_cast<tl_uint32>(block[i * 4 + 1]) << 8 |
           static_cast<tl_uint32>(block[i * 4 + 2]) << 16 | static_cast<tl_uint32>(block[i * 4 + 3]) << 24;
  }
  tl_uint32 a = state[0], b = state[1], c = state[2], d = state[3];
  for (tl_int32 i = 0; i < 64; ++i) {
    const tl_int32 round = i / 16;
    tl_uint32 f;
    tl_int32 g;
    switch (round) {
      case 0: f = (b & c) | (~b & d); g = i; break;
      case 1: f = (b & d) | (c & ~d); g = (5 * i + 1) & 15; break;
      case 2: f = b ^ c ^ d; g = (3 * i + 5) & 15; break;
      default: f = c ^ (b | ~d); g = (7 * i) & 15; break;
    }
    const tl_uint32 next = b + Rotate(a + f + kSine[i] + x[g], kShift[round][i & 3]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

void Md5Update(Md5Context* context, const void* data, tl_size size) {
  const tl_uint8* in = static_cast<const tl_uint8*>(data);
  tl_size used = static_cast<tl_size>((context->bitCount >> 3) & 63);
  context->bitCount += static_cast<tl_uint64>(size) << 3;
  while (size > 0) {
    const tl_size n = size < 64 - used ? size : 64 - used;
    std::memcpy(context->block + used, in, n);
    used += n;
    in += n;
    size -= n;
    if (used == 64) {
      Md5Transform(context->state, context->block);
      used = 0;
    }
  }
}

void Md5Final(Md5Context* context, tl_uint8 digest[16]) {
  tl_uint8 length[8];
  for (tl_int32 i = 0; i < 8; ++i) length[i] = static_cast<tl_uint8>(context->bitCount >> (8 * i));
  const tl_size used = static_cast<tl_size>((context->bitCount >> 3) & 63);
  static const tl_uint8 kPadding[64] = {0x80};
  Md5Update(context, kPadding, used < 56 ? 56 - used : 120 - used);
  Md5Update(context, length, 8);
  for (tl_int32 i = 0; i < 4; ++i) {
    for (tl_int32 j = 0; j < 4; ++j) digest[i * 4 + j] = static_cast<tl_uint8>(context->state[i] >> (8 * j));
  }
}

}  // namespace TLUT
