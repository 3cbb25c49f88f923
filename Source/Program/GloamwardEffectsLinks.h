// The program's game effects manager and what it serves (GloamwardEffectsLinks.cpp).
#pragma once

#include "Source/Program/ZarnSystem.h"

namespace NS_ZARN {

// Fills the game effects manager's hooks of the effects hooks.
void GloamwardInstallEffects(ZarnSystem::EffectsHooks* hooks);

}  // namespace NS_ZARN
