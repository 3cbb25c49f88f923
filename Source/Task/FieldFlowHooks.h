// The field's place in the game flow: the in-game step builds the world of a map visit
// from its load lists and releases it with the world managers; the in-world step makes
// the field area over that world, loads it and creates its managers, steps it every
// frame and destroys it. The field family sits above the game flow and registers these
// hooks when it is linked; without them no world is built and the in-world step runs
// over an empty world.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class AreaInfoOwner;
class ChrCam;
class FieldArea;
class FileCap;
class GameRend;
class WorldRes;

struct FieldFlowHooks {
  // The world tables of the area's load list (and the world's list of load lists);
  // false when no block was made.
  bool (*buildWorld)(tl_uint32 areaMapId, FileCap* areaList, FileCap* worldList);
  void (*releaseWorld)();
  WorldRes* (*getWorld)();
  AreaInfoOwner* (*getAreaInfo)();
  FieldArea* (*create)(WorldRes* world, AreaInfoOwner* area, GameRend* renderer, tl_int32 startBlock, ChrCam* camera);
  void (*destroy)(FieldArea* area);
  // Loading and the managers' creation.
  void (*load)(FieldArea* area);
  bool (*updateResources)(FieldArea* area, tl_float32 dt);
  void (*updateBlockManagers)(FieldArea* area, tl_float32 dt, bool step);
  void (*updateBackRead)(FieldArea* area, const Vec4& position);
  tl_int32 (*findBlockIndex)(WorldRes* world, tl_int32 mapId);
  tl_int32 (*getCurrentBlockMapId)(FieldArea* area);
  void (*setPlayerBlock)(FieldArea* area, tl_int32 mapId, const Vec4& position);
  bool (*findPoint)(FieldArea* area, tl_int32 entityId, Vec4* position, Vec4* rotation);
  // The object manager's in-world step (the break-capture step in break-capture mode)
  // for the map id of the player's block, and whether that step has finished.
  void (*stepObjects)(tl_float32 dt, tl_int32 mapId);
  bool (*isObjectEndRequested)();
  // The area and block numbers of the world's first area entry (its map id's top byte and
  // second byte); false without one.
  bool (*getFirstAreaNumbers)(WorldRes* world, tl_int32* area, tl_int32* block);
  // The block's start point (FieldArea::PlaceAtStartPoint): fills what it finds.
  bool (*placeAtStartPoint)(FieldArea* area, tl_int32 startPoint, tl_int32 mapId, Vec4* position, Vec4* rotation);
  // The start block made active (FieldArea::AreBlocksReady); true once it is.
  bool (*areBlocksReady)(FieldArea* area, tl_float32 dt);
  // Whether the field area holds the event-common binder, and its release.
  bool (*hasEventCommon)(FieldArea* area);
  void (*releaseEventCommon)(FieldArea* area);
  // The lock-camera parameter id of the map collision part under the local player (the
  // map-hit manager's current part; its block's lock-camera slot picks one of its two
  // ids); -1 without a part. May be null.
  tl_int32 (*getPlayerLockCamParamId)();
  // Sweeps a sphere (from, direction, radius, collision filter) through the physics
  // world; every object instance it touches that is breakable, not broken, takes damage
  // and is not spared at the player is broken quietly into its variant 1. May be null.
  void (*switchObjectsAround)(const Vec4& from, const Vec4& direction, tl_float32 radius, tl_uint32 filter);
};

// Not owned; null removes them.
void SetFieldFlowHooks(const FieldFlowHooks* hooks);
const FieldFlowHooks* GetFieldFlowHooks();

}  // namespace NS_ZARN
