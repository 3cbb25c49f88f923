// What the HUD's screen feed does once a frame during play, after the camera is set: the
// condition notices of the local player's rising conditions (its special-effect states
// and the equipment durability warnings the player gauge wrote) posted into the menu
// manager's condition ring.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// Each notice is posted once when its source turns on (and again after it turned off).
// A rising special-effect condition also asks for a profile save (menu state 138 = 1)
// while the player's record exists and the title's state 20 is 0.
void FeedConditionNotices();
// Every source counts as off again (a new visit).
void ResetConditionNoticeEdges();

}  // namespace NS_ZARN
