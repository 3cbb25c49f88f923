/*
 * Holds one borrowed pointer to an installed hook table and forwards the two manager steps through
 * it; each step checks both the table and its own callback before calling.
 */
#include "Source/Chr/WorldChrSubMans.h"

namespace NS_ZARN {

namespace {
const WorldChrSubManHooks* g_subManHooks = nullptr;
}

void SetWorldChrSubManHooks(const WorldChrSubManHooks* hooks) { g_subManHooks = hooks; }
const WorldChrSubManHooks* GetWorldChrSubManHooks() { return g_subManHooks; }

void StepWorldChrActionPoints() {
  if (g_subManHooks && g_subManHooks->updateActionPoints) g_subManHooks->updateActionPoints();
}

void StepWorldChrLockOn(tl_float32 dt, const ChrViewTest* view) {
  if (g_subManHooks && g_subManHooks->updateLockOn) g_subManHooks->updateLockOn(dt, view);
}

}  // namespace NS_ZARN
