// The shared steps of the event proxy's character and object methods: the event-manager
// test of their rows, the character lookup, the target positions and the truncating scale.
#pragma once

#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventMan.h"

namespace NS_ZARN {

namespace actorsteps {

constexpr tl_float32 kPi = 3.14159265f;
constexpr tl_float32 kDegrees = kPi / 180.0f;

inline bool HasEventMan() { return ZarnEventMan::GetInstance() != nullptr; }

inline EventConditionLinks::Chr FindChr(tl_int32 entityId) { return EventConditionLinks::Get().GetChr(entityId); }

// value × ratio truncated toward zero, held within the 32-bit range (a NaN ratio gives 0).
inline tl_int32 Scaled(tl_int32 value, tl_float32 ratio) {
  const double scaled = static_cast<double>(value) * static_cast<double>(ratio);
  if (!(scaled == scaled)) return 0;
  if (scaled >= 2147483647.0) return 2147483647;
  if (scaled <= -2147483648.0) return static_cast<tl_int32>(-2147483647 - 1);
  return static_cast<tl_int32>(scaled);
}

}  // namespace actorsteps

// The position a turn aims at: a character, else an object, else a region of the
// observer (w 1); false when the id names none of them.
bool FindEventTurnTarget(tl_int32 targetId, Vec4* at);

// The point spell of "CastPointSpell" with a magic id of its own (the script method casts
// with -1): the event files' 2003[5].
bool CastEventPointSpell(tl_int32 casterId, tl_int32 pointId, tl_int32 magicId, tl_int32 behaviorId, tl_int32 x,
                         tl_int32 y, tl_int32 z);

}  // namespace NS_ZARN
