// The placed-feature managers on the world's hook table: block activation loads the
// block's points, map parts, effects, sounds and point lights, deactivation releases
// them (the residency calls the slots in the fixed orders). Each slot reaches the manager's
// singleton; a manager not made is skipped.
#pragma once

#include "Source/Field/WorldHooks.h"

namespace NS_ZARN {

void InstallMapFeatureHooks(WorldHooks& hooks);
// The map collision manager's two slots: block activation loads the block's collision
// parts (WorldHitManImp::LoadBlock), its release removes them.
void InstallWorldHitHooks(WorldHooks& hooks);

}  // namespace NS_ZARN
