// What the title menu and common menu steps share: starting a menu script on a system
// and the stop test over the systems' texture-pack load queues.
#pragma once

#include "Source/Task/GameFlowLinks.h"

namespace NS_ZARN {

// Starts the VaRerez project of the name on the system with argument 0, bound to the
// pad of the active user (0 when none, modulo 4); a missing system is skipped.
inline void StartMenuScript(ZarnMenuSys* system, const tl_wchar* script) {
  if (!system) return;
  GameFlowLinks& links = FlowLinks();
  const tl_int32 user = links.GetActiveUser();
  links.StartMenuScript(system, script, 0, user < 0 ? 0 : user % 4);
}

// True when no system of the array still waits for a texture-pack load.
template <tl_int32 N>
bool NoTexturePackLoadQueued(ZarnMenuSys* const (&systems)[N]) {
  GameFlowLinks& links = FlowLinks();
  for (ZarnMenuSys* system : systems) {
    if (system && links.HasPendingTexturePackLoads(system)) return false;
  }
  return true;
}

template <tl_int32 N>
void DestroyMenuSystems(ZarnMenuSys* (&systems)[N]) {
  for (ZarnMenuSys*& system : systems) {
    if (system) FlowLinks().DestroyMenuSys(system);
    system = nullptr;
  }
}

}  // namespace NS_ZARN
