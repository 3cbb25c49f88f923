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

// A player character's status as packet kind 1 carries it (the network-driven character
// of a remote player keeps it). Short form, 28 bytes: 0 position x, y, z (float32); 12 and
// 16 the two encoded action-machine states; 20 HP (uint16); 22 HP ratio (the low byte of a
// 16-bit field); 24 the second angle's and 26 the first angle's 16-bit code. Long form, 36
// bytes, for a status with a target: bytes 0-23 alike; 24 word A (bits 0-7 the top 8 bits
// of the first angle's 16-bit code, 8-16 the second angle's 9-bit code, 17-29 the target
// point's x as a 13-bit code); 28 word B (bits 0-12 and 13-25 the target point's y and z);
// 32 a word whose low byte is a signed value (-1: the sender stands on no moving part).
struct PlayerInputStatus {
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_uint32 machineStates[2] = {0, 0};
  tl_uint16 hp = 0;
  tl_uint8 hpRatio = 0;
  // Radians: about x (the first), about y (the second).
  tl_float32 angles[2] = {0.0f, 0.0f};
  bool hasTarget = false;
  // Within the 13-bit code's reach (magnitudes below 96); beyond it the largest code.
  tl_float32 targetPoint[3] = {0.0f, 0.0f, 0.0f};
  tl_int8 partIndex = -1;
};
constexpr tl_int32 kPlayerInputShortSize = 28;
constexpr tl_int32 kPlayerInputLongSize = 36;
// The long form with a target, else the short one; answers its size.
tl_int32 WritePlayerInputRecord(const PlayerInputStatus& status, tl_uint8 (&out)[kPlayerInputLongSize]);
// False (out untouched) for a size other than the two forms' or a null buffer.
bool ReadPlayerInputRecord(const tl_uint8* bytes, tl_int32 size, PlayerInputStatus* out);

// One special effect of the kind-59 list: id << 15 | round(32767 x fraction) & 0x7FFF, the
// fraction being the part of the duration left (1.0 without a duration).
tl_uint32 PackSpEffect(tl_int32 effectId, tl_float32 remaining, tl_float32 duration);
constexpr tl_int32 kSpEffectsPerPacket = 510;

// A peer's name made safe for the message tags: "#" and "<?" become spaces.
void EscapePeerName(tl_wchar* name);

}  // namespace NS_ZARN
