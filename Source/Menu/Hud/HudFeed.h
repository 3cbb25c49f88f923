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
// clipDepth (when given) receives the projection's z x 0.5 + 0.5 after the divide.
bool ProjectToMenuScreen(const float (&view)[4][4], const float (&projection)[4][4], float nearDistance,
                         const float (&point)[3], float (&out)[3], float* clipDepth = nullptr);

// The frame's camera as the feed uses it: its view and projection matrices, its near
// distance and its world matrix (position in the fourth row, up axis in the second).
struct HudFeedCamera {
  float view[4][4];
  float projection[4][4];
  float nearDistance;
  float world[4][4];
};

// The gauges over other players: for each of the seven records, the network player of
// that index (through the HUD links) with its HP, name, team and display, projected at
// its anchor (the player's head plus the camera's up axis x 0.3); one record a frame, in
// turn, also tests the line of sight for its name. A record without a player, or behind
// the camera, gets position (0, 0) and depth -1 (the first invalid, the second still
// valid). Without a camera every record is invalid.
void FeedFloatingPlayerRecords(const HudFeedCamera* camera);
// The lock-on sight record: the locked target's point (null without one) projected; in
// front of the camera shown there, behind it (0, 0, 0) hidden; without a target the last
// shown place kept, hidden.
void FeedLockOnSight(const float (*target)[3], const HudFeedCamera* camera);
// The enemy gauges' points: each claimed record (handle not -1) whose character's gauge
// point the HUD links give, projected: at its dummy polygon, else at the matrix position
// plus its up axis plus the camera's up axis (the second row of the camera's world
// matrix). In front of the camera the record gets screen x, y and depth and on-screen 1;
// a character that does not resolve, a point behind the camera or no camera on-screen 0.
void FeedEnemyGaugeRecords(const HudFeedCamera* camera);
// The turn of the line-of-sight test (0..6) and a new visit's start.
tl_int32 GetFloatingSightTurn();
void ResetHudFeed();

}  // namespace NS_ZARN
