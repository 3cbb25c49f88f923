// The game manager's gate to the world character manager's "CHR " block for the save
// slot: the live block is written from the world character manager while it exists; the
// slot's resume map is the player's while the local player's character exists.
// The character family lies above the game system, so it hands the manager two calls
// (the program installs them); without them the slot writes no live character block.
// Layered over the program's other game-manager links.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Sys/GameMan/GameManLinks.h"

namespace NS_ZARN {

struct ChrStateSaveHooks {
  // Whether the world character manager exists.
  bool (*exists)();
  // Writes the block into the buffer (null: only measures it); answers its size.
  tl_int32 (*serialize)(void* buffer);
  // Whether the local player's character exists (may be null: none).
  bool (*hasLocalPlayer)();
};

inline const ChrStateSaveHooks*& ChrStateSaveHooksSlot() {
  static const ChrStateSaveHooks* hooks = nullptr;
  return hooks;
}
inline void SetChrStateSaveHooks(const ChrStateSaveHooks* hooks) { ChrStateSaveHooksSlot() = hooks; }
inline const ChrStateSaveHooks* GetChrStateSaveHooks() { return ChrStateSaveHooksSlot(); }

template <class Base>
class ChrStateGameManLinks : public Base {
 public:
  bool HasWorldChrMan() override {
    const ChrStateSaveHooks* hooks = GetChrStateSaveHooks();
    return hooks && hooks->exists && hooks->serialize && hooks->exists();
  }
  tl_int32 SerializeChrState(void* buffer) override {
    return HasWorldChrMan() ? GetChrStateSaveHooks()->serialize(buffer) : 0;
  }
  // The slot keeps the resume map of a player in the world.
  bool HasLocalPlayer() override {
    const ChrStateSaveHooks* hooks = GetChrStateSaveHooks();
    return hooks && hooks->hasLocalPlayer && hooks->hasLocalPlayer();
  }
};

}  // namespace NS_ZARN
