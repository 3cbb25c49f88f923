/*
 * Keeps one borrowed pointer to the installed hook table; null means none are installed.
 */
#include "Source/Sys/PhysicsSpineHooks.h"

namespace NS_ZARN {

namespace {
const PhysicsSpineHooks* g_hooks = nullptr;
}  // namespace

void SetPhysicsSpineHooks(const PhysicsSpineHooks* hooks) { g_hooks = hooks; }
const PhysicsSpineHooks* GetPhysicsSpineHooks() { return g_hooks; }

}  // namespace NS_ZARN
