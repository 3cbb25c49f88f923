#include "Source/Task/DamageManHooks.h"

namespace NS_ZARN {

namespace {
const DamageManHooks* g_hooks = nullptr;
const BulletManHooks* g_bulletHooks = nullptr;
}  // namespace

void SetDamageManHooks(const DamageManHooks* hooks) { g_hooks = hooks; }
const DamageManHooks* GetDamageManHooks() { return g_hooks; }
void SetBulletManHooks(const BulletManHooks* hooks) { g_bulletHooks = hooks; }
const BulletManHooks* GetBulletManHooks() { return g_bulletHooks; }

}  // namespace NS_ZARN
