// The characters on the world residency's hook table: a loading block gets its
// preparation step (WorldBlockChrPrepare, advanced by the block's readiness query), an
// activated block its characters, id tables and generators, and a deactivated block
// gives them back, thirty characters per query while it unloads, or at once when it is
// torn down. Each slot reaches the world character manager; without one it does nothing
// and the queries answer true.
#pragma once

#include "Source/Field/WorldHooks.h"

namespace NS_ZARN {

class WorldBlockChrPrepare;

void InstallChrWorldHooks(WorldHooks& hooks);
// The preparation step of a running block index (null when none is running).
WorldBlockChrPrepare* GetBlockChrPrepare(tl_int32 blockIndex);

}  // namespace NS_ZARN
