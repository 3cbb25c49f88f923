// The game flow's menu systems over the menu layer: the steps' systems are game menu
// systems, made on the menu heap, updated (and drawn) once a frame by their step.
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Task/MenuFlowHooks.h"

namespace NS_ZARN {

namespace {

ZarnMenuSys* CreateSystem(const tl_wchar* name) { return ZarnMenuSys::Create(name); }
void UpdateSystem(ZarnMenuSys* system, tl_float32 dt) { system->Update(dt); }
bool HasPendingTextures(ZarnMenuSys* system) { return system->HasPendingTextures(); }
void DestroySystem(ZarnMenuSys* system) { ZarnMenuSys::Destroy(system); }

const MenuSysFlowHooks kMenuSysHooks = {&CreateSystem, &UpdateSystem, &HasPendingTextures, &DestroySystem};
[[maybe_unused]] const bool g_menuSysHooked = (SetMenuSysFlowHooks(&kMenuSysHooks), true);

}  // namespace

}  // namespace NS_ZARN
