/*
 * Keeps the installed map item hook table by address, so the table must outlive its use.
 */
#include "Source/Task/MapItemHooks.h"

namespace NS_ZARN {

namespace {
const MapItemHooks* g_mapItemHooks = nullptr;
}  // namespace

void SetMapItemHooks(const MapItemHooks* hooks) { g_mapItemHooks = hooks; }
const MapItemHooks* GetMapItemHooks() { return g_mapItemHooks; }

}  // namespace NS_ZARN
