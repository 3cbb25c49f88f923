/*
 * Both starters look up the rumble manager on each call, build the position and factor arrays it
 * takes, and report a non-null result as started.
 */
#include "Source/Chr/ChrRumble.h"

#include "Source/Input/RumbleManImp.h"

namespace NS_ZARN {

bool StartRumbleAtOrigin(tl_int32 rumbleId, tl_uint8 kind) {
  RumbleManImp* rumble = RumbleManImp::GetInstance();
  if (!rumble) return false;
  const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float factors[2] = {0.0f, 0.0f};
  // The shift binds tighter than the or, so kind fills bits 16 to 23: kind 2 gives 0x020100.
  return rumble->StartRumble(rumbleId, origin, factors, 0x100u | static_cast<tl_uint32>(kind) << 16) != nullptr;
}

bool StartRumbleScaled(tl_int32 rumbleId, const tl_float32 position[4], tl_float32 a, tl_float32 b) {
  RumbleManImp* rumble = RumbleManImp::GetInstance();
  if (!rumble || !position) return false;
  const float at[4] = {position[0], position[1], position[2], position[3]};
  const float factors[2] = {a, b};
  return rumble->StartRumble(rumbleId, at, factors, 0x010101u) != nullptr;
}

}  // namespace NS_ZARN
