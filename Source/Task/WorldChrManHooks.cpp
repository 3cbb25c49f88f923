/*
 * Holds one process-wide pointer to the registered hook table, null until one is set.
 */
#include "Source/Task/WorldChrManHooks.h"

namespace NS_ZARN {

namespace {
const WorldChrManHooks* g_hooks = nullptr;
}  // namespace

void SetWorldChrManHooks(const WorldChrManHooks* hooks) { g_hooks = hooks; }
const WorldChrManHooks* GetWorldChrManHooks() { return g_hooks; }

}  // namespace NS_ZARN
