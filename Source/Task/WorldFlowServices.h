// The services above the game flow that the in-game and in-world steps reach through
// their gates (GameFlowLinks, MoveMapLinks) and that no other hook table carries: the
// menu manager's loading screen, the world sound manager's play-allowed byte, the world
// resources' map ids, and the character queries the in-world step asks of the player.
// The program installs them (its start-up refuses to run without them); without them
// each gate answers as if the family were absent (no loading screen, no placed sound,
// every character ready and idle, nothing asked for).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class ChrIns;
class FieldArea;

struct WorldFlowServices {
  // ---- the menu manager's loading screen (its state word: 0 closed, 1 opening, 2 open,
  // 3 closing, 4 closed by the screen)
  // Opens it (a fresh picture unless the state keeps the previous one).
  void (*openLoadingScreen)();
  // Fades it out (fade layer 0 transparent at once, the state to closing).
  void (*closeLoadingScreen)();
  tl_int32 (*getLoadingScreenState)();
  void (*setLoadingScreenState)(tl_int32 state);

  // ---- the world sound manager (nothing while it does not exist)
  void (*setWorldSoundPlayAllowed)(tl_uint8 on);

  // ---- the world resources of the world built for the visit (nothing without one):
  // the current map id set, the previous one keeping the old value when it changes;
  // the current map id of a field area's world (-1 without one).
  void (*setWorldMapId)(tl_int32 mapId);
  tl_int32 (*getAreaMapId)(FieldArea* area);

  // ---- the character (never null here)
  // The model built and, with a face model, the face generated.
  bool (*isModelReady)(ChrIns* chr);
  // A bit of the action flags word of its control (false without a control).
  bool (*hasActionFlag)(ChrIns* chr, tl_int32 bit);
  bool (*isActionIdle)(ChrIns* chr);
  bool (*isPlayingEventAnimation)(ChrIns* chr);
  // Its special-effect list holds the effect id.
  bool (*hasSpecialEffect)(ChrIns* chr, tl_int32 effectId);
  // The camera-reset request byte of its event command: true when it was set, and then
  // it is cleared.
  bool (*takeCameraResetRequest)(ChrIns* chr);
  // A player's replay recorder's two kept points (position, then angles; w = 1); false
  // for a character without a recorder.
  bool (*getReplayKeptPoints)(ChrIns* chr, Vec4* position, Vec4* angles);

  // ---- the game's property "Menu.IsEnableMakeOptionData" (false without the table)
  bool (*isMakeOptionDataEnabled)();

  // ---- the enemy data manager's common data ("c0000", the player model's): its user
  // count, the refresh that loads it while the count is above 0 and releases it at 0, and
  // whether it exists and is ready (0, nothing and false while no manager exists).
  tl_int32 (*getEnemyCommonUsers)();
  void (*setEnemyCommonUsers)(tl_int32 users);
  void (*refreshEnemyCommon)();
  bool (*isEnemyCommonReady)();
};

// Not owned; null removes them.
void SetWorldFlowServices(const WorldFlowServices* services);
const WorldFlowServices* GetWorldFlowServices();

}  // namespace NS_ZARN
