// The world character manager's place in the game flow: the in-game step makes it with
// the world managers over the world it built and deletes it with them; the in-world step
// creates and places the local player, runs the player's stages while the map settles
// and updates the characters every frame. The manager's debug side builds its page when
// the manager is made; a start from the development boot menu asks it to read its stored
// switches. The character family sits above the game flow
// and registers these hooks when it is linked; without them no character exists.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class ChrCam;
class ChrIns;
class WorldRes;

struct WorldChrFlowHooks {
  void (*create)(WorldRes* world);  // makes the manager unless one exists (nothing without a world)
  void (*destroy)();                // deletes it and clears the singleton
  ChrIns* (*getPlayer)();           // the local player (null when none)
  ChrIns* (*getFocus)();            // the debug selection, else the local player
  ChrIns* (*createPlayer)();        // the local player, made when there is none
  void (*place)(ChrIns* chr, const Vec4& position, const Vec4& angles);
  Vec4 (*getPosition)(ChrIns* chr);
  void (*setMapId)(ChrIns* chr, tl_int32 mapId);
  tl_int32 (*getMapId)(ChrIns* chr);
  void (*stepPlayer)(ChrIns* chr, tl_float32 dt);
  void (*update)(tl_float32 dt, ChrCam* camera);      // a running world's frame
  void (*updateIdle)(tl_float32 dt, ChrCam* camera);  // a frame of a world not active
  void (*updateBlocks)(tl_float32 dt);                // every frame after the camera
  void (*requestStoredSwitches)();                    // the development boot menu's start
  // The character's hit points (ChrIns::SetHp sets them) and whether its display and drawn
  // draw-group masks have no group in common (the out-of-bounds rule). May be null.
  tl_int32 (*getHp)(ChrIns* chr);
  void (*setHp)(ChrIns* chr, tl_int32 hp);
  bool (*isDrawGroupCombinationEmpty)(ChrIns* chr);
  // What the resume position reads (may be null): whether the character stands on the
  // ground, its facing angles, the play region id of the floor part it stands on (-1:
  // none) and the map id of that part's block (-1: none).
  bool (*isGrounded)(ChrIns* chr);
  Vec4 (*getAngles)(ChrIns* chr);
  tl_int32 (*getGroundValue)(ChrIns* chr);
  tl_int32 (*getPartMapId)(ChrIns* chr);
};

// Not owned; null removes them.
void SetWorldChrFlowHooks(const WorldChrFlowHooks* hooks);
const WorldChrFlowHooks* GetWorldChrFlowHooks();

}  // namespace NS_ZARN
