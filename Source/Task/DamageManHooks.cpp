#include "Source/Task/DamageManHooks.h"

namespace NS_ZARN {

namespace {
const DamageManHooks* g_hooks = nullptr;
}  // namespace

void SetDamageManHooks(const DamageManHooks* hooks) { g_hooks = hooks; }
const DamageManHooks* GetDamageManHooks() { return g_hooks; }

}  // namespace NS_ZARN
