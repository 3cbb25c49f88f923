// What the program's menu links did, told to one listener (the harness's report sets it;
// none by default): the soul flows the shop links start after a sale, the drops the
// inventory links spawn after a discard and the gestures the pad links take from the menu.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// A soul flow a sale started: the merchant's event entity id, whether its character and a
// soul slot on the local player were found, where the soul starts and where the merchant
// stands.
struct SoulFlowNote {
  tl_int32 merchant;
  bool found, started;
  tl_float32 start[3], merchantAt[3];
};
void SetSoulFlowListener(void (*listener)(const SoulFlowNote& flow));
// Called as a discard's drop is about to be spawned at the player (the menu manager holds
// its drop data).
void SetDropListener(void (*listener)());
// Called with the gesture table row the player's controller takes from the gesture menu
// (as it clears the menu's perform word).
void SetGestureTakenListener(void (*listener)(tl_int32 gesture));

}  // namespace NS_ZARN
