/*
 * Keeps one pointer for each of the two hook tables and hands back the last one set; both start
 * null, so callers test the result before use.
 */
#include "Source/Task/DamageManHooks.h"

namespace NS_ZARN {

namespace {
const DamageManHooks* g_damageManHooks = nullptr;
const BulletManHooks* g_bulletHooks = nullptr;
}  // namespace

void SetDamageManHooks(const DamageManHooks* hooks) { g_damageManHooks = hooks; }
const DamageManHooks* GetDamageManHooks() { return g_damageManHooks; }
void SetBulletManHooks(const BulletManHooks* hooks) { g_bulletHooks = hooks; }
const BulletManHooks* GetBulletManHooks() { return g_bulletHooks; }

}  // namespace NS_ZARN
