/*
 * Holds one pointer to the caller's hook table, null until installed, so readers must test it.
 */
#include "Source/Program/EffectsProbeHooks.h"

namespace NS_ZARN {

namespace {
const EffectsProbeHooks* g_effectsProbeHooks = nullptr;
}  // namespace

void SetEffectsProbeHooks(const EffectsProbeHooks* hooks) { g_effectsProbeHooks = hooks; }

const EffectsProbeHooks* GetEffectsProbeHooks() { return g_effectsProbeHooks; }

}  // namespace NS_ZARN
