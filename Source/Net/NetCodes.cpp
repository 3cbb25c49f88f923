/*
 * Turns positions, angles, player status and effect times into small bit codes and back. The float
 * and angle codecs are the base; the record and pose functions shift their results into words,
 * relying on each code staying inside its bit width. Encoding truncates, so a decoded float
 * magnitude is the lower edge of its step. Nothing here keeps state between calls.
 */
#include "Source/Net/NetCodes.h"

#include <cmath>
#include <cstring>

#include "Source/Net/NetWorldLinks.h"

namespace NS_ZARN {

namespace {
constexpr tl_float32 kTwoPi = 6.2831855f;
}  // namespace

// Two linear ranges share an 11-bit mantissa. For 40.0 the range bit is set and b is 64, so the
// mantissa is (40 - 32) / 64 * 2048 = 256 and the code 0x900; decoding gives 64 * 256 / 2048 + 32
// = 40. Negative zero is sent as plain zero.
tl_uint32 EncodeFloat13(tl_float32 value) {
  const bool negative = std::signbit(value) && value != 0.0f;
  tl_float32 m = std::fabs(value);
  if (!std::isfinite(m) || m >= 96.0f) return (negative ? 0x1000u : 0u) | 0x800u | 0x7FFu;
  tl_uint32 range = 0;
  tl_float32 b = 32.0f;
  if (m >= 32.0f) {
    range = 1;
    b = 64.0f;
  }
  tl_uint32 mantissa = static_cast<tl_uint32>((m - (b - 32.0f)) / b * 2048.0f);
  if (mantissa > 0x7FFu) mantissa = 0x7FFu;
  return (negative ? 0x1000u : 0u) | range << 11 | mantissa;
}

tl_float32 DecodeFloat13(tl_uint32 code) {
  const tl_float32 b = (code & 0x800u) ? 64.0f : 32.0f;
  const tl_float32 m = b * static_cast<tl_float32>(code & 0x7FFu) / 2048.0f + (b - 32.0f);
  return (code & 0x1000u) ? -m : m;
}

// Exponent e covers magnitudes from 2^(e+3) - 8 up to 2^(e+4) - 8. For 100.0 the loop stops at e =
// 3 (56..120), b is 64 and the mantissa is (100 - 56) / 64 * 1024 = 704, which decodes to 44 + 56
// = 100.
tl_uint32 EncodeFloat14(tl_float32 value) {
  const bool negative = std::signbit(value) && value != 0.0f;
  tl_float32 m = std::fabs(value);
  if (!std::isfinite(m) || m >= 2040.0f) return (negative ? 0x2000u : 0u) | 7u << 10 | 0x3FFu;
  tl_uint32 e = 0;
  while (e < 7 && std::ldexp(1.0f, static_cast<int>(e) + 4) - 8.0f <= m) ++e;
  const tl_float32 b = std::ldexp(1.0f, static_cast<int>(e) + 3);
  tl_uint32 mantissa = static_cast<tl_uint32>((m - (b - 8.0f)) / b * 1024.0f);
  if (mantissa > 0x3FFu) mantissa = 0x3FFu;
  return (negative ? 0x2000u : 0u) | e << 10 | mantissa;
}

tl_float32 DecodeFloat14(tl_uint32 code) {
  const tl_uint32 e = (code >> 10) & 7u;
  const tl_float32 b = std::ldexp(1.0f, static_cast<int>(e) + 3);
  const tl_float32 m = b * static_cast<tl_float32>(code & 0x3FFu) / 1024.0f + (b - 8.0f);
  return (code & 0x2000u) ? -m : m;
}

// Angles are not wrapped: -pi and below give 0, while +pi reaches 2^bits and is held at the
// largest code. With 8 bits, 0 radians gives 128 and decodes to exactly 0. A value that is not
// finite is sent as angle 0.
tl_uint32 EncodeAngle(tl_float32 radians, tl_int32 bits) {
  if (!std::isfinite(radians)) radians = 0.0f;
  const tl_uint32 limit = (1u << bits) - 1u;
  const tl_float32 f = (radians / kTwoPi + 0.5f) * static_cast<tl_float32>(1u << bits);
  if (f <= 0.0f) return 0;
  const tl_uint32 code = static_cast<tl_uint32>(f);
  return code > limit ? limit : code;
}

tl_float32 DecodeAngle(tl_uint32 code, tl_int32 bits) {
  return (static_cast<tl_float32>(code) / static_cast<tl_float32>(1u << bits) - 0.5f) * kTwoPi;
}

tl_int32 WritePlayerInputRecord(const PlayerInputStatus& status, tl_uint8 (&out)[kPlayerInputLongSize]) {
  // Clearing the whole buffer keeps the bytes no field fills, such as 23 and 33 to 35, at zero
  // instead of sending stale memory.
  std::memset(out, 0, sizeof out);
  for (int i = 0; i < 3; ++i) NetPutF32(out + 4 * i, status.position[i]);
  NetPutU32(out + 12, status.machineStates[0]);
  NetPutU32(out + 16, status.machineStates[1]);
  out[20] = static_cast<tl_uint8>(status.hp);
  out[21] = static_cast<tl_uint8>(status.hp >> 8);
  out[22] = status.hpRatio;
  const tl_uint32 first = EncodeAngle(status.angles[0], 16);
  const tl_uint32 second = EncodeAngle(status.angles[1], 16);
  if (!status.hasTarget) {
    out[24] = static_cast<tl_uint8>(second);
    out[25] = static_cast<tl_uint8>(second >> 8);
    out[26] = static_cast<tl_uint8>(first);
    out[27] = static_cast<tl_uint8>(first >> 8);
    return kPlayerInputShortSize;
  }
  // Codes truncate, so the top 8 bits of the first angle's 16-bit code equal its 8-bit code, and
  // the reader can decode them with bits = 8. The second angle is encoded anew at 9 bits.
  const tl_uint32 wordA = (first >> 8) | EncodeAngle(status.angles[1], 9) << 8 | EncodeFloat13(status.targetPoint[0]) << 17;
  const tl_uint32 wordB = EncodeFloat13(status.targetPoint[1]) | EncodeFloat13(status.targetPoint[2]) << 13;
  NetPutU32(out + 24, wordA);
  NetPutU32(out + 28, wordB);
  out[32] = static_cast<tl_uint8>(status.partIndex);
  return kPlayerInputLongSize;
}

bool ReadPlayerInputRecord(const tl_uint8* bytes, tl_int32 size, PlayerInputStatus* out) {
  if (!bytes || !out || (size != kPlayerInputShortSize && size != kPlayerInputLongSize)) return false;
  // Decoding into a local keeps the caller's status whole on refusal. The short form carries
  // neither target nor part index, so those keep their defaults (no target, -1).
  PlayerInputStatus s;
  for (int i = 0; i < 3; ++i) s.position[i] = NetGetF32(bytes + 4 * i);
  s.machineStates[0] = NetGetU32(bytes + 12);
  s.machineStates[1] = NetGetU32(bytes + 16);
  s.hp = static_cast<tl_uint16>(bytes[20] | bytes[21] << 8);
  s.hpRatio = bytes[22];
  if (size == kPlayerInputShortSize) {
    s.angles[1] = DecodeAngle(static_cast<tl_uint32>(bytes[24] | bytes[25] << 8), 16);
    s.angles[0] = DecodeAngle(static_cast<tl_uint32>(bytes[26] | bytes[27] << 8), 16);
  } else {
    const tl_uint32 wordA = NetGetU32(bytes + 24);
    const tl_uint32 wordB = NetGetU32(bytes + 28);
    s.angles[0] = DecodeAngle(wordA & 0xFFu, 8);
    s.angles[1] = DecodeAngle(wordA >> 8 & 0x1FFu, 9);
    s.hasTarget = true;
    s.targetPoint[0] = DecodeFloat13(wordA >> 17 & 0x1FFFu);
    s.targetPoint[1] = DecodeFloat13(wordB & 0x1FFFu);
    s.targetPoint[2] = DecodeFloat13(wordB >> 13 & 0x1FFFu);
    s.partIndex = static_cast<tl_int8>(bytes[32]);
  }
  *out = s;
  return true;
}

// Word 0 holds x (14 bits), y (14) and the top 4 bits of z; word 1 holds the low 10 bits of z and
// angles of 7, 8 and 7 bits. Both words are full, so widening a field means moving the others here
// and in UnpackPose.
void PackPose(const tl_float32 position[3], const tl_float32 angles[3], tl_uint32 out[2]) {
  const tl_uint32 x = EncodeFloat14(position[0]);
  const tl_uint32 y = EncodeFloat14(position[1]);
  const tl_uint32 z = EncodeFloat14(position[2]);
  out[0] = x << 18 | y << 4 | z >> 10;
  out[1] = (z & 0x3FFu) << 22 | EncodeAngle(angles[0], 7) << 15 | EncodeAngle(angles[1], 8) << 7 |
           EncodeAngle(angles[2], 7);
}

void UnpackPose(const tl_uint32 words[2], tl_float32 position[3], tl_float32 angles[3]) {
  position[0] = DecodeFloat14(words[0] >> 18 & 0x3FFFu);
  position[1] = DecodeFloat14(words[0] >> 4 & 0x3FFFu);
  position[2] = DecodeFloat14((words[0] & 0xFu) << 10 | (words[1] >> 22 & 0x3FFu));
  angles[0] = DecodeAngle(words[1] >> 15 & 0x7Fu, 7);
  angles[1] = DecodeAngle(words[1] >> 7 & 0xFFu, 8);
  angles[2] = DecodeAngle(words[1] & 0x7Fu, 7);
}

tl_uint32 PackSpEffect(tl_int32 effectId, tl_float32 remaining, tl_float32 duration) {
  tl_float32 f = 1.0f;
  // A NaN would pass both clamps below, so it is kept out here and the effect counts as full.
  if (duration > 0.0f && std::isfinite(duration) && std::isfinite(remaining)) f = remaining / duration;
  if (f < 0.0f) f = 0.0f;
  if (f > 1.0f) f = 1.0f;
  // With 5 of 20 seconds left, f is 0.25 and 8191.75 rounds to 8192. The id gets the 17 bits
  // above, so larger ids lose their high bits.
  const tl_uint32 fraction = static_cast<tl_uint32>(std::lround(32767.0f * f)) & 0x7FFFu;
  return static_cast<tl_uint32>(effectId) << 15 | fraction;
}

// Works in place and keeps the length. Reading p[1] stays inside the string, as it is at worst the
// terminator.
void EscapePeerName(tl_wchar* name) {
  if (!name) return;
  for (tl_wchar* p = name; *p; ++p) {
    if (*p == u'#') *p = u' ';
    if (p[0] == u'<' && p[1] == u'?') {
      p[0] = u' ';
      p[1] = u' ';
    }
  }
}

}  // namespace NS_ZARN
