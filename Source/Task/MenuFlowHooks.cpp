/*
 * Keeps one pointer for each menu hook table, with a setter and a getter, so that the flow can
 * reach the menu layer without calling it directly. The setters store the address and copy
 * nothing, so an installed table must stay alive until it is replaced or removed with null. A
 * getter answers null until its table is installed, so callers have to test the result.
 */
#include "Source/Task/MenuFlowHooks.h"

namespace NS_ZARN {

namespace {
const MenuFlowHooks* g_menuFlowHooks = nullptr;
}  // namespace

void SetMenuFlowHooks(const MenuFlowHooks* hooks) { g_menuFlowHooks = hooks; }
const MenuFlowHooks* GetMenuFlowHooks() { return g_menuFlowHooks; }

namespace {
// Independent of the fade table above: the tables can be installed in any order, and one may be
// present while another is still null.
const MenuSysFlowHooks* g_menuSysHooks = nullptr;
}  // namespace

void SetMenuSysFlowHooks(const MenuSysFlowHooks* hooks) { g_menuSysHooks = hooks; }

namespace {
const MenuManFlowHooks* g_menuManHooks = nullptr;
}  // namespace

void SetMenuManFlowHooks(const MenuManFlowHooks* hooks) { g_menuManHooks = hooks; }
const MenuManFlowHooks* GetMenuManFlowHooks() { return g_menuManHooks; }

namespace {
const MenuStateFlowHooks* g_menuStateHooks = nullptr;
}  // namespace

void SetMenuStateFlowHooks(const MenuStateFlowHooks* hooks) { g_menuStateHooks = hooks; }
const MenuStateFlowHooks* GetMenuStateFlowHooks() { return g_menuStateHooks; }
const MenuSysFlowHooks* GetMenuSysFlowHooks() { return g_menuSysHooks; }

namespace {
const MenuTitleFlowHooks* g_menuTitleHooks = nullptr;
}  // namespace

void SetMenuTitleFlowHooks(const MenuTitleFlowHooks* hooks) { g_menuTitleHooks = hooks; }
const MenuTitleFlowHooks* GetMenuTitleFlowHooks() { return g_menuTitleHooks; }

namespace {
const MenuOptionFlowHooks* g_menuOptionHooks = nullptr;
}  // namespace

void SetMenuOptionFlowHooks(const MenuOptionFlowHooks* hooks) { g_menuOptionHooks = hooks; }
const MenuOptionFlowHooks* GetMenuOptionFlowHooks() { return g_menuOptionHooks; }

namespace {
const MenuDialogFlowHooks* g_menuDialogHooks = nullptr;
}  // namespace

void SetMenuDialogFlowHooks(const MenuDialogFlowHooks* hooks) { g_menuDialogHooks = hooks; }
const MenuDialogFlowHooks* GetMenuDialogFlowHooks() { return g_menuDialogHooks; }

}  // namespace NS_ZARN
