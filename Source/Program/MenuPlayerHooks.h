// The menu manager's view of the local player and of the world's characters. The
// character family lies above the game system, so the program hands the system's menu
// links these calls; without them the menus see no local player and no character.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct MenuPlayerHooks {
  // Whether the world has a local player, and its hit points.
  bool (*hasLocalPlayer)();
  tl_int32 (*localPlayerHp)();
  // Its hit points over its maximum (0 for a maximum of 0 or less).
  tl_float32 (*localPlayerHpRatio)();
  // Whether the player's special effects hold an active state of kind 117 or 136.
  bool (*hasBlockingSpecialState)();
  // The map region the player stands in: its name id (-1: none) and its block's map id;
  // false when it stands in none.
  bool (*playerMapRegion)(tl_int32& id, tl_uint32& mapId);
  // The handle of the character that plays the remote player's game data (0..2) when the
  // watcher (the character debug page's selection, else the local player) is its enemy;
  // -1 otherwise.
  tl_int32 (*hostileRemotePlayerHandle)(tl_int32 remote);
  // The hit points of the character of a handle; false when there is none.
  bool (*chrHpByHandle)(tl_int32 handle, tl_int32& hp);
  // The handle of the character of a map entity id, -1 when there is none.
  tl_int32 (*chrHandleByEntityId)(tl_int32 entityId);
};

inline const MenuPlayerHooks*& MenuPlayerHooksSlot() {
  static const MenuPlayerHooks* hooks = nullptr;
  return hooks;
}
inline void SetMenuPlayerHooks(const MenuPlayerHooks* hooks) { MenuPlayerHooksSlot() = hooks; }
inline const MenuPlayerHooks* GetMenuPlayerHooks() { return MenuPlayerHooksSlot(); }

}  // namespace NS_ZARN
