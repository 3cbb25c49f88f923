#include "Source/Task/MenuFlowHooks.h"

namespace NS_ZARN {

namespace {
const MenuFlowHooks* g_menuFlowHooks = nullptr;
}  // namespace

void SetMenuFlowHooks(const MenuFlowHooks* hooks) { g_menuFlowHooks = hooks; }
const MenuFlowHooks* GetMenuFlowHooks() { return g_menuFlowHooks; }

}  // namespace NS_ZARN
