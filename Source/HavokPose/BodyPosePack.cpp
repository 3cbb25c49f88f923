// The eight-byte body pose.
#include "Source/HavokPose/BodyPosePack.h"

#include <cmath>

namespace NS_ZARN {

namespace {
constexpr tl_float32 kPi = 3.14159265358979f;
// Extracts bits from to to, both ends included, and shifts them down to bit 0. Bits(v, 3, 7) gives
// a five-bit value. The width must stay below 32 for the shift to be defined.
tl_uint32 Bits(tl_uint32 v, int from, int to) { return (v >> from) & ((1u << (to - from + 1)) - 1); }
}  // namespace

void PackBodyPose(const tl_float32 (&q)[4], const tl_float32 (&offset)[3], bool inWorld, bool hidden,
                  tl_uint8* p) {
  tl_float32 x = q[0], y = q[1], z = q[2], w = q[3];
  // q and -q are the same rotation. Making w non-negative holds the angle within 0 to pi, which
  // packs to at most 126 and so fits the seven bits of byte 2.
  if (w < 0) x = -x, y = -y, z = -z, w = -w;
  const tl_float32 s = std::sqrt(x * x + y * y + z * z);
  const tl_float32 angle = 2.0f * std::atan2(s, w);
  tl_float32 ax = 1, ay = 0, az = 0;
  if (s > 1e-7f) ax = x / s, ay = y / s, az = z / s;
  p[0] = static_cast<tl_uint8>(static_cast<tl_int8>(std::floor(ax * 127 + 0.5f)));
  p[1] = static_cast<tl_uint8>(static_cast<tl_int8>(std::floor(ay * 127 + 0.5f)));
  const tl_int32 packedAngle = static_cast<tl_int32>(std::floor(angle * 40.107044f + 0.5f));
  p[2] = static_cast<tl_uint8>((az < 0 ? 1 : 0) | ((packedAngle < 0 ? 0 : packedAngle > 126 ? 126 : packedAngle) << 1));
  bool fits = true;
  tl_int32 d[3];
  for (int k = 0; k < 3; ++k) {
    const tl_float32 v = std::floor(offset[k] * 512 + 0.5f);
    // The range test comes before the cast because converting an out-of-range float to an integer
    // is undefined. A NaN fails both comparisons too.
    fits = fits && v >= -32768.0f && v <= 32767.0f;
    d[k] = fits ? static_cast<tl_int32>(v) : 0;
  }
  bool mark = inWorld;
  if (!fits || hidden) {
    mark = true;
    d[0] = d[1] = d[2] = 0;
  }
  // Going through 16 bits keeps the two's complement pattern. Dropping bits 0-2 then rounds down
  // to a multiple of 8: 517 is read back as 512, and -1 as -8.
  const tl_uint32 dx = static_cast<tl_uint16>(d[0]), dy = static_cast<tl_uint16>(d[1]), dz = static_cast<tl_uint16>(d[2]);
  p[3] = static_cast<tl_uint8>(Bits(dx, 8, 15));
  p[4] = static_cast<tl_uint8>(Bits(dx, 3, 7) | (Bits(dy, 13, 15) << 5));
  p[5] = static_cast<tl_uint8>(Bits(dy, 5, 12));
  p[6] = static_cast<tl_uint8>(Bits(dy, 3, 4) | (Bits(dz, 10, 15) << 2));
  p[7] = static_cast<tl_uint8>(Bits(dz, 3, 9) | (mark ? 0x80 : 0));
}

UnpackedBodyPose UnpackBodyPose(const tl_uint8* p) {
  UnpackedBodyPose out;
  tl_float32 x = static_cast<tl_int8>(p[0]) * 0.007874f;
  tl_float32 y = static_cast<tl_int8>(p[1]) * 0.007874f;
  // Rounding can push x and y past unit length: 90 and 90 give about 0.7087 each and zz near
  // -0.004, so it is clamped before the square root.
  tl_float32 zz = 1 - x * x - y * y;
  zz = zz < 0 ? 0 : zz > 1 ? 1 : zz;
  tl_float32 z = std::sqrt(zz);
  if (p[2] & 1) z = -z;
  const tl_float32 len = std::sqrt(x * x + y * y + z * z);
  if (len > 0) x /= len, y /= len, z /= len;
  tl_float32 angle = (p[2] >> 1) * 0.0249333f;
  // The largest packed angle, 126, decodes to about 3.141596, just above pi.
  angle = angle < 0 ? 0 : angle > kPi ? kPi : angle;
  out.axis[0] = x;
  out.axis[1] = y;
  out.axis[2] = z;
  out.angle = angle;
  const tl_uint32 dx = (static_cast<tl_uint32>(p[3]) << 8) | (static_cast<tl_uint32>(p[4] & 0x1F) << 3);
  const tl_uint32 dy = (static_cast<tl_uint32>(p[4] >> 5) << 13) | (static_cast<tl_uint32>(p[5]) << 5) |
                       (static_cast<tl_uint32>(p[6] & 3) << 3);
  const tl_uint32 dz = (static_cast<tl_uint32>(p[6] >> 2) << 10) | (static_cast<tl_uint32>(p[7] & 0x7F) << 3);
  out.offset[0] = static_cast<tl_int16>(dx);
  out.offset[1] = static_cast<tl_int16>(dy);
  out.offset[2] = static_cast<tl_int16>(dz);
  out.mark = (p[7] & 0x80) != 0;
  return out;
}

}  // namespace NS_ZARN
