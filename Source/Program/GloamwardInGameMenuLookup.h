// The program's reports look into the in-game menus: the in-game menu step that runs, and
// a dialog by name in any of its menu systems (null when there is none).
#pragma once

#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"

namespace NS_ZARN {

class InGameMenuStep;

const InGameMenuStep* FindRunningInGameMenuStep();
EzMenu::EzMenuDialog* FindInGameMenuDialog(const InGameMenuStep* step, const tl_wchar* name);

}  // namespace NS_ZARN
