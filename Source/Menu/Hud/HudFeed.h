// What the HUD's screen feed does once a frame during play, after the camera is set: the
// condition notices of the local player's rising conditions (its special-effect states
// and the equipment durability warnings the player gauge wrote) posted into the menu
// manager's condition ring.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// The HUD's companions: the item-get and resistance-gauge managers made when the in-world
// step starts and freed when it ends (or with the menu manager), and updated once a frame
// by the menu manager's update; the damage-direction ring made and freed with the step.
void CreateHudSingletons();
void DestroyHudSingletons();
void UpdateHudCompanions();
void CreateDamageDirIndicator();
void DestroyDamageDirIndicator();

// Each notice is posted once when its source turns on (and again after it turned off).
// A rising special-effect condition also asks for a profile save (menu state 138 = 1)
// while the player's record exists and the title's state 20 is 0.
void FeedConditionNotices();
// Every source counts as off again (a new visit).
void ResetConditionNoticeEdges();

// A world point onto the 1280 x 720 menu screen: into view space through the camera's
// inverse matrix (row vector times matrix), and only when its view depth is above the
// near distance through the projection, divided by w, x = (x * 0.5 + 0.5) * 1280 and
// y = (-y * 0.5 + 0.5) * 720; out[2] is the view depth. False (out untouched) behind the
// near plane, for a w at or below 0 and for anything not finite.
bool ProjectToMenuScreen(const float (&view)[4][4], const float (&projection)[4][4], float nearDistance,
                         const float (&point)[3], float (&out)[3]);

}  // namespace NS_ZARN
