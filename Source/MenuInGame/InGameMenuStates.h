// The menu-manager states the in-game menus share, by name, and the checked accessors
// they read and write them through (an index outside 0..499 reads 0 and writes nothing;
// without a menu manager likewise).
#pragma once

#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuSound.h"

namespace NS_ZARN::ingame {

enum : tl_int32 {
  kMenuStateItems = 2,
  kMenuStateEquipment = 3,
  kMenuStateStartPhase = 8,
  kMenuStateTalk = 9,
  kMenuStateGeneralDialog = 17,
  kMenuStateNoSave = 20,
  kMenuStateStatus = 21,
  kMenuStateSystem = 42,
  kMenuStateSelectedTab = 75,
  kMenuStateKeyGuide = 78,
  kMenuStateLineHelp = 79,
  kMenuStateStartOpen = 125,
  kMenuStateQuit = 135,
  kMenuStateForceClose = 136,
  kMenuStateSaveRequested = 138,
  kMenuStateInputHeld = 172,
};

inline MenuMan* Menu() { return MenuMan::GetInstance(); }
inline tl_int32 State(tl_int32 i) { return Menu() ? Menu()->GetState(i) : 0; }
inline void SetState(tl_int32 i, tl_int32 v) {
  if (Menu()) Menu()->SetState(i, v);
}
inline void ResetTransient() {
  if (Menu()) Menu()->ResetTransientFlags();
}
// The menus' sounds are of type 2.
inline void Sound(tl_int32 n) { MenuSound::Play(n, 2); }

}  // namespace NS_ZARN::ingame
