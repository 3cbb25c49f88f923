/*
 * Computes MD5 over input that arrives in pieces of any size. Md5Init sets the starting state,
 * Md5Update hands full 64-byte blocks to Md5Transform and keeps the remainder in the context, and
 * Md5Final pads the message and writes the digest. The bit count does double duty: it is the
 * length that ends the padded message, and its low part tells how many bytes are waiting in the
 * block. The calls must run in that order on one context, with as many updates as the data needs.
 */
#include "ClassLibrary/Core/Util/TLMd5.h"

#include <cstring>

namespace TLUT {

void Md5Init(Md5Context* context) {
  context->bitCount = 0;
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
  std::memset(context->block, 0, sizeof context->block);
}

// The four rounds written out: every message word, constant and shift is fixed at each
// step, so no step looks anything up or decides anything.
#define TL_MD5_STEP(F, a, b, c, d, word, sine, shift) \
  a += F(b, c, d) + (word) + (sine);                  \
  a = ((a << (shift)) | (a >> (32 - (shift)))) + (b)
// Picks bits by b: from c where b is 1, from d where b is 0.
#define TL_MD5_F(b, c, d) (((b) & (c)) | (~(b) & (d)))
// Picks bits by d instead: from b where d is 1, from c where d is 0.
#define TL_MD5_G(b, c, d) (((b) & (d)) | ((c) & ~(d)))
#define TL_MD5_H(b, c, d) ((b) ^ (c) ^ (d))
#define TL_MD5_I(b, c, d) ((c) ^ ((b) | ~(d)))

// Mixes one block of exactly 64 bytes into the state. It reads byte by byte, so the block needs no
// alignment.
void Md5Transform(tl_uint32 state[4], const tl_uint8 block[64]) {
  tl_uint32 x[16];
  // Words are little-endian whatever the host: bytes 01 02 03 04 give 0x04030201. The casts come
  // before the shifts because a byte promotes to signed int, where a shift by 24 could reach the
  // sign bit.
  for (tl_int32 i = 0; i < 16; ++i) {
    x[i] = static_cast<tl_uint32>(block[i * 4]) | static_cast<tl_uint32>(block[i * 4 + 1]) << 8 |
           static_cast<tl_uint32>(block[i * 4 + 2]) << 16 | static_cast<tl_uint32>(block[i * 4 + 3]) << 24;
  }
  tl_uint32 a = state[0], b = state[1], c = state[2], d = state[3];
  // Each step changes its first argument, and the names rotate from line to line so that a, d, c
  // and b are updated in turn. Round one takes the words in order.
  TL_MD5_STEP(TL_MD5_F, a, b, c, d, x[0], 0xd76aa478, 7);
  TL_MD5_STEP(TL_MD5_F, d, a, b, c, x[1], 0xe8c7b756, 12);
  TL_MD5_STEP(TL_MD5_F, c, d, a, b, x[2], 0x242070db, 17);
  TL_MD5_STEP(TL_MD5_F, b, c, d, a, x[3], 0xc1bdceee, 22);
  TL_MD5_STEP(TL_MD5_F, a, b, c, d, x[4], 0xf57c0faf, 7);
  TL_MD5_STEP(TL_MD5_F, d, a, b, c, x[5], 0x4787c62a, 12);
  TL_MD5_STEP(TL_MD5_F, c, d, a, b, x[6], 0xa8304613, 17);
  TL_MD5_STEP(TL_MD5_F, b, c, d, a, x[7], 0xfd469501, 22);
  TL_MD5_STEP(TL_MD5_F, a, b, c, d, x[8], 0x698098d8, 7);
  TL_MD5_STEP(TL_MD5_F, d, a, b, c, x[9], 0x8b44f7af, 12);
  TL_MD5_STEP(TL_MD5_F, c, d, a, b, x[10], 0xffff5bb1, 17);
  TL_MD5_STEP(TL_MD5_F, b, c, d, a, x[11], 0x895cd7be, 22);
  TL_MD5_STEP(TL_MD5_F, a, b, c, d, x[12], 0x6b901122, 7);
  TL_MD5_STEP(TL_MD5_F, d, a, b, c, x[13], 0xfd987193, 12);
  TL_MD5_STEP(TL_MD5_F, c, d, a, b, x[14], 0xa679438e, 17);
  TL_MD5_STEP(TL_MD5_F, b, c, d, a, x[15], 0x49b40821, 22);

  // Round two starts at word 1 and advances by 5 modulo 16: 1, 6, 11, 0 and so on.
  TL_MD5_STEP(TL_MD5_G, a, b, c, d, x[1], 0xf61e2562, 5);
  TL_MD5_STEP(TL_MD5_G, d, a, b, c, x[6], 0xc040b340, 9);
  TL_MD5_STEP(TL_MD5_G, c, d, a, b, x[11], 0x265e5a51, 14);
  TL_MD5_STEP(TL_MD5_G, b, c, d, a, x[0], 0xe9b6c7aa, 20);
  TL_MD5_STEP(TL_MD5_G, a, b, c, d, x[5], 0xd62f105d, 5);
  TL_MD5_STEP(TL_MD5_G, d, a, b, c, x[10], 0x02441453, 9);
  TL_MD5_STEP(TL_MD5_G, c, d, a, b, x[15], 0xd8a1e681, 14);
  TL_MD5_STEP(TL_MD5_G, b, c, d, a, x[4], 0xe7d3fbc8, 20);
  TL_MD5_STEP(TL_MD5_G, a, b, c, d, x[9], 0x21e1cde6, 5);
  TL_MD5_STEP(TL_MD5_G, d, a, b, c, x[14], 0xc33707d6, 9);
  TL_MD5_STEP(TL_MD5_G, c, d, a, b, x[3], 0xf4d50d87, 14);
  TL_MD5_STEP(TL_MD5_G, b, c, d, a, x[8], 0x455a14ed, 20);
  TL_MD5_STEP(TL_MD5_G, a, b, c, d, x[13], 0xa9e3e905, 5);
  TL_MD5_STEP(TL_MD5_G, d, a, b, c, x[2], 0xfcefa3f8, 9);
  TL_MD5_STEP(TL_MD5_G, c, d, a, b, x[7], 0x676f02d9, 14);
  TL_MD5_STEP(TL_MD5_G, b, c, d, a, x[12], 0x8d2a4c8a, 20);

  // Round three starts at word 5 and advances by 3 modulo 16: 5, 8, 11, 14, 1.
  TL_MD5_STEP(TL_MD5_H, a, b, c, d, x[5], 0xfffa3942, 4);
  TL_MD5_STEP(TL_MD5_H, d, a, b, c, x[8], 0x8771f681, 11);
  TL_MD5_STEP(TL_MD5_H, c, d, a, b, x[11], 0x6d9d6122, 16);
  TL_MD5_STEP(TL_MD5_H, b, c, d, a, x[14], 0xfde5380c, 23);
  TL_MD5_STEP(TL_MD5_H, a, b, c, d, x[1], 0xa4beea44, 4);
  TL_MD5_STEP(TL_MD5_H, d, a, b, c, x[4], 0x4bdecfa9, 11);
  TL_MD5_STEP(TL_MD5_H, c, d, a, b, x[7], 0xf6bb4b60, 16);
  TL_MD5_STEP(TL_MD5_H, b, c, d, a, x[10], 0xbebfbc70, 23);
  TL_MD5_STEP(TL_MD5_H, a, b, c, d, x[13], 0x289b7ec6, 4);
  TL_MD5_STEP(TL_MD5_H, d, a, b, c, x[0], 0xeaa127fa, 11);
  TL_MD5_STEP(TL_MD5_H, c, d, a, b, x[3], 0xd4ef3085, 16);
  TL_MD5_STEP(TL_MD5_H, b, c, d, a, x[6], 0x04881d05, 23);
  TL_MD5_STEP(TL_MD5_H, a, b, c, d, x[9], 0xd9d4d039, 4);
  TL_MD5_STEP(TL_MD5_H, d, a, b, c, x[12], 0xe6db99e5, 11);
  TL_MD5_STEP(TL_MD5_H, c, d, a, b, x[15], 0x1fa27cf8, 16);
  TL_MD5_STEP(TL_MD5_H, b, c, d, a, x[2], 0xc4ac5665, 23);

  // Round four starts at word 0 and advances by 7 modulo 16: 0, 7, 14, 5, 12.
  TL_MD5_STEP(TL_MD5_I, a, b, c, d, x[0], 0xf4292244, 6);
  TL_MD5_STEP(TL_MD5_I, d, a, b, c, x[7], 0x432aff97, 10);
  TL_MD5_STEP(TL_MD5_I, c, d, a, b, x[14], 0xab9423a7, 15);
  TL_MD5_STEP(TL_MD5_I, b, c, d, a, x[5], 0xfc93a039, 21);
  TL_MD5_STEP(TL_MD5_I, a, b, c, d, x[12], 0x655b59c3, 6);
  TL_MD5_STEP(TL_MD5_I, d, a, b, c, x[3], 0x8f0ccc92, 10);
  TL_MD5_STEP(TL_MD5_I, c, d, a, b, x[10], 0xffeff47d, 15);
  TL_MD5_STEP(TL_MD5_I, b, c, d, a, x[1], 0x85845dd1, 21);
  TL_MD5_STEP(TL_MD5_I, a, b, c, d, x[8], 0x6fa87e4f, 6);
  TL_MD5_STEP(TL_MD5_I, d, a, b, c, x[15], 0xfe2ce6e0, 10);
  TL_MD5_STEP(TL_MD5_I, c, d, a, b, x[6], 0xa3014314, 15);
  TL_MD5_STEP(TL_MD5_I, b, c, d, a, x[13], 0x4e0811a1, 21);
  TL_MD5_STEP(TL_MD5_I, a, b, c, d, x[4], 0xf7537e82, 6);
  TL_MD5_STEP(TL_MD5_I, d, a, b, c, x[11], 0xbd3af235, 10);
  TL_MD5_STEP(TL_MD5_I, c, d, a, b, x[2], 0x2ad7d2bb, 15);
  TL_MD5_STEP(TL_MD5_I, b, c, d, a, x[9], 0xeb86d391, 21);
  // The result is added to the old state, modulo 2^32, which chains this block to those before it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

#undef TL_MD5_STEP
#undef TL_MD5_F
#undef TL_MD5_G
#undef TL_MD5_H
#undef TL_MD5_I

void Md5Update(Md5Context* context, const void* data, tl_size size) {
  const tl_uint8* in = static_cast<const tl_uint8*>(data);
  // Bytes already buffered, read before bitCount moves on: 70 bytes hashed is 560 bits, and 70 &
  // 63 is 6.
  tl_size used = static_cast<tl_size>((context->bitCount >> 3) & 63);
  context->bitCount += static_cast<tl_uint64>(size) << 3;
  while (size > 0) {
    if (used == 0 && size >= 64) {
      // Whole blocks straight from the input.
      Md5Transform(context->state, in);
      in += 64;
      size -= 64;
      continue;
    }
    // Takes what fits in the block: with 60 buffered and 10 given, 4 bytes complete it and the
    // next pass stores the other 6.
    const tl_size n = size < 64 - used ? size : 64 - used;
    std::memcpy(context->block + used, in, n);
    used += n;
    in += n;
    size -= n;
    // A full block is consumed at once, so fewer than 64 bytes are left buffered between calls, as
    // the mask above assumes.
    if (used == 64) {
      Md5Transform(context->state, context->block);
      used = 0;
    }
  }
}

void Md5Final(Md5Context* context, tl_uint8 digest[16]) {
  tl_uint8 length[8];
  // The length is saved before padding, because the padding goes through Md5Update and raises
  // bitCount.
  for (tl_int32 i = 0; i < 8; ++i) length[i] = static_cast<tl_uint8>(context->bitCount >> (8 * i));
  const tl_size used = static_cast<tl_size>((context->bitCount >> 3) & 63);
  static const tl_uint8 kPadding[64] = {0x80};
  // Pads until 56 bytes are in the block, leaving 8 for the length: 3 buffered need 53, while 56
  // buffered need 64 and spill into another block. The amount is 1 to 64, so kPadding is long
  // enough.
  Md5Update(context, kPadding, used < 56 ? 56 - used : 120 - used);
  Md5Update(context, length, 8);
  for (tl_int32 i = 0; i < 4; ++i) {
    // Low byte first, so a state word of 0x67452301 is written as 01 23 45 67.
    for (tl_int32 j = 0; j < 4; ++j) digest[i * 4 + j] = static_cast<tl_uint8>(context->state[i] >> (8 * j));
  }
}

}  // namespace TLUT
