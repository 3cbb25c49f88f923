// The program's game effects manager and what it serves (GloamwardEffectsLinks.cpp).
#pragma once

#include "Source/Program/ZarnSystem.h"

namespace NS_ZARN {

// Fills the game effects manager's hooks of the effects hooks.
void GloamwardInstallEffects(ZarnSystem::EffectsHooks* hooks);

// Tells one listener (the harness's report sets it; none by default) of every effect the
// attach backend spawns held by nobody (the hit sparks): the effect, where, and whether the
// manager made it.
void SetDetachedEffectListener(void (*listener)(tl_int32 effectId, const tl_float32 (&at)[3], bool made));

}  // namespace NS_ZARN
