// The compact number forms positions, angles and special effects travel in.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// 13-bit code (player positions): bit 12 sign, bit 11 range (0: 0..32 in 1/64, 1: 32..96
// in 1/32), bits 0-10 mantissa. Magnitudes of 96 or more, and values that are not
// finite, give the largest code of their sign.
tl_uint32 EncodeFloat13(tl_float32 value);
tl_float32 DecodeFloat13(tl_uint32 code);
// 14-bit code (map character positions): bit 13 sign, bits 10-12 exponent e, bits 0-9
// mantissa; the step is 2^(e-7), e = 7 covers 1016..2040. Beyond 2040 (or not finite):
// the largest code of the sign.
tl_uint32 EncodeFloat14(tl_float32 value);
tl_float32 DecodeFloat14(tl_uint32 code);
// An angle in radians as the integer part of (a / 2pi + 0.5) x 2^bits, and back.
tl_uint32 EncodeAngle(tl_float32 radians, tl_int32 bits);
tl_float32 DecodeAngle(tl_uint32 code, tl_int32 bits);

// The packed pose of kinds 3 and 39: two little-endian words.
void PackPose(const tl_float32 position[3], const tl_float32 angles[3], tl_uint32 out[2]);
void UnpackPose(const tl_uint32 words[2], tl_float32 position[3], tl_float32 angles[3]);

// One special effect of the kind-59 list: id << 15 | round(32767 x fraction) & 0x7FFF, the
// fraction being the part of the duration left (1.0 without a duration).
tl_uint32 PackSpEffect(tl_int32 effectId, tl_float32 remaining, tl_float32 duration);
constexpr tl_int32 kSpEffectsPerPacket = 510;

// A peer's name made safe for the message tags: "#" and "<?" become spaces.
void EscapePeerName(tl_wchar* name);

}  // namespace NS_ZARN
