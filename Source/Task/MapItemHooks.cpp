#include "Source/Task/MapItemHooks.h"

namespace NS_ZARN {

namespace {
const MapItemHooks* g_hooks = nullptr;
}  // namespace

void SetMapItemHooks(const MapItemHooks* hooks) { g_hooks = hooks; }
const MapItemHooks* GetMapItemHooks() { return g_hooks; }

}  // namespace NS_ZARN
