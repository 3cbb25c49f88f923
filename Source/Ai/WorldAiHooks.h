// The world residency's AI slots: a block activated within the AI manager asks its block
// AI to load with the block's Lua binder, a block released lets it go; an area's
// activation and release do the same for the area AI. Nothing without a manager.
#pragma once

namespace NS_ZARN {

struct WorldHooks;

void InstallWorldAiHooks(WorldHooks& hooks);

}  // namespace NS_ZARN
