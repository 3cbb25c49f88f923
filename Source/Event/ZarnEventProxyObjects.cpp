// The event proxy's object, map-part, item, sound, effect and light methods: what the world
// shows and collides with by entity id or group, breaking, restoring and moving objects,
// items for the player, the event sounds (the event manager's 20 cue slots) and the map
// effects and point lights. Every method needs the event manager except SetObjDeactivate,
// ChangeModel, the two TreasureDispModeChange forms, GetItem, the two GetRateItem forms
// and AddInventoryItem.
#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventConditionTests.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Event/EventWorldLinks.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyActors.h"
#include "Source/Event/ZarnEventProxyWorld.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

using namespace actorsteps;

// One type for each letter of the string quoted below, so valid types run from 0 to 11 and 'o',
// the fourth letter, is 3.
constexpr tl_int32 kSoundTypes = 12;
constexpr tl_int32 kObjectSoundType = 3;  // 'o' of "acfopsmvxbgy"
// The controller's hit-flag bit that turns a character's collision off.
constexpr tl_uint16 kChrCollisionOff = 0x2;
// In the order SetFirstSpeedPlus takes its arguments: inner 0.3, outer 1, inner speed 5, outer
// speed 1.
constexpr tl_float32 kFirstSpeed[4] = {0.3f, 1.0f, 5.0f, 1.0f};

EventWorldLinks::ObjState ObjOf(tl_int32 entityId) { return EventWorldLinks::Get().GetObjState(entityId); }

// The twelve floats are three rows of four, so the diagonal falls on indices 0, 5 and 10, the
// multiples of 5. The comparison is exact because the identity serves as a marker for "no matrix
// found", not as a measured placement.
bool IsIdentity(const tl_float32 rows[12]) {
  for (int i = 0; i < 12; ++i) {
    if (rows[i] != ((i % 5 == 0) ? 1.0f : 0.0f)) return false;
  }
  return true;
}

// The object's placement becomes the rows unless they are the identity (no model).
bool MoveRoot(tl_int32 entityId, const tl_float32 rows[12]) {
  if (IsIdentity(rows)) return false;
  EventWorldLinks::Get().SetObjPlacement(entityId, rows);
  return true;
}

// The position of an event sound for the entity: the observer's region of the id, else
// the object's, else the character's.
bool SoundPosition(tl_int32 entityId, Vec4* at) {
  // A region wins over an object or character that shares its id. If the region hooks are not
  // installed, the search goes on to the object and the character instead of failing.
  if (ZarnRegion* region = FindEventRegion(entityId)) {
    const EventRegionHooks* hooks = GetEventRegionHooks();
    if (hooks && hooks->getFrame) {
      Vec4 facing;
      hooks->getFrame(region, at, &facing);
      // The hook's facing is discarded, since only a place is needed, and w is set to 1 to mark
      // the vector as a point.
      at->w = 1.0f;
      return true;
    }
  }
  const EventConditionLinks::Obj obj = EventConditionLinks::Get().GetObj(entityId);
  if (obj.exists) {
    *at = obj.position;
    return true;
  }
  const EventConditionLinks::Chr chr = FindChr(entityId);
  if (chr.exists) {
    *at = chr.position;
    return true;
  }
  return false;
}

// Fails when the id has no position or when the sound call returns 0. The returned cue is reduced
// to a bool and not kept, so StopPointSE cannot stop a sound started here.
bool PlayEntitySound(tl_int32 entityId, tl_int32 soundType, tl_int32 soundId) {
  Vec4 at;
  if (!SoundPosition(entityId, &at)) return false;
  return EventWorldLinks::Get().PlaySoundAt(soundType, soundId, at) != 0;
}

}  // namespace

// ---- what the world shows and collides with
bool ZarnEventProxy::SetDrawEnable(int entityId, bool flag) {
  if (!HasEventMan()) return false;
  EventWorldLinks& world = EventWorldLinks::Get();
  bool found = false;
  if (ObjOf(entityId).exists) {
    world.SetObjSwitch(entityId, EventWorldLinks::ObjSwitch::kDrawn, flag);
    found = true;
  }
  // The call stands to the left of || on purpose: with found first, short-circuiting would skip
  // the characters and map parts as soon as an object had matched.
  found = world.SetChrDrawn(entityId, flag) || found;
  found = world.SetMapPartsDrawn(entityId, flag) > 0 || found;
  return found;
}

void ZarnEventProxy::SetDrawEnableArray(int group, bool flag) {
  if (HasEventMan() && group != -1) EventWorldLinks::Get().SetMapPartGroupDrawn(group, flag);
}

// Objects, characters and map hits are all switched for the id, but the result reports only on the
// first two. A false may still come with map hits that were changed.
bool ZarnEventProxy::SetColiEnable(int entityId, bool flag) {
  if (!HasEventMan()) return false;
  EventWorldLinks& world = EventWorldLinks::Get();
  bool found = false;
  if (ObjOf(entityId).exists) {
    world.SetObjSwitch(entityId, EventWorldLinks::ObjSwitch::kCollision, flag);
    found = true;
  }
  if (FindChr(entityId).exists) {
    // The flag is inverted because the bit means "collision off": enabling collision clears it and
    // disabling sets it.
    EventActorLinks::Get().SetHitFlagBits(entityId, kChrCollisionOff, !flag);
    found = true;
  }
  world.SetMapHitsEnabled(entityId, flag);
  return found;
}

void ZarnEventProxy::SetColiEnableArray(int group, bool flag) {
  if (HasEventMan() && group != -1) EventWorldLinks::Get().SetMapHitGroupEnabled(group, flag);
}

void ZarnEventProxy::SetObjDeactivate(int entityId, bool flag) {
  // Only objects whose state reports actionKind6 are switched; for others the call does nothing.
  if (ObjOf(entityId).actionKind6) {
    EventWorldLinks::Get().SetObjSwitch(entityId, EventWorldLinks::ObjSwitch::kDeactivated, flag);
  }
}

bool ZarnEventProxy::SetObjEventCollisionFill(int entityId, bool flag) {
  if (HasEventMan() && ObjOf(entityId).exists) EventWorldLinks::Get().SetObjCollisionFill(entityId, flag ? 2 : 0);
  return false;
}

// ---- breaking, restoring and models
bool ZarnEventProxy::IsDestroyed(int entityId) { return HasEventMan() && ObjOf(entityId).destroyed; }

bool ZarnEventProxy::SetBrokenPiece(int entityId) {
  if (!HasEventMan() || !ObjOf(entityId).exists) return false;
  EventWorldLinks::Get().SetObjSwitch(entityId, EventWorldLinks::ObjSwitch::kDestroyed, true);
  return true;
}

bool ZarnEventProxy::RestorePiece(int entityId) {
  if (!HasEventMan() || !ObjOf(entityId).exists) return false;
  EventWorldLinks::Get().RestoreObj(entityId);
  return true;
}

// Breaks an object, optionally as another model. Objects with break variants get a randomly drawn
// one, while those without get the default first speed for their pieces.
void ZarnEventProxy::ReconstructBreak(int entityId, int modelId) {
  if (!HasEventMan()) return;
  const EventWorldLinks::ObjState obj = ObjOf(entityId);
  if (!obj.exists) return;
  EventWorldLinks& world = EventWorldLinks::Get();
  // -1 stands for "no variant" and is also what ChangeModel passes; drawn variants start at 1.
  tl_int32 variant = -1;
  if (obj.breakVariants > 0) {
    GameMan* game = GameMan::GetInstance();
    // Without GameMan the draw is 0, which selects variant 1.
    const tl_uint32 draw = game ? game->RandomUInt32() : 0u;
    // The remainder gives 0 to breakVariants - 1 and the added 1 shifts it to start at 1: a draw
    // of 7 with 3 variants gives 7 % 3 + 1 = 2. The check above keeps the divisor from being zero.
    variant = static_cast<tl_int32>(draw % static_cast<tl_uint32>(obj.breakVariants)) + 1;
  }
  // A negative modelId keeps the present model, and the drawn variant is then not passed on. The
  // swap comes before the destroyed switch, so the object already has its new model when it
  // breaks.
  if (modelId >= 0) world.ChangeObjModel(entityId, modelId, variant);
  world.SetObjSwitch(entityId, EventWorldLinks::ObjSwitch::kDestroyed, true);
  // Depends on the variant, not on the model: an object with variants gets no first speed here
  // even when its model was kept.
  if (variant < 0) world.SetObjFirstSpeed(entityId, kFirstSpeed);
}

bool ZarnEventProxy::ChangeModel(int entityId, int modelId) {
  if (!ObjOf(entityId).exists) return false;
  EventWorldLinks::Get().ChangeObjModel(entityId, modelId, -1);
  return true;
}

bool ZarnEventProxy::SetFirstSpeed(int entityId) {
  if (!HasEventMan() || !ObjOf(entityId).exists) return false;
  EventWorldLinks::Get().SetObjFirstSpeed(entityId, kFirstSpeed);
  return true;
}

bool ZarnEventProxy::SetFirstSpeedPlus(int entityId, float inner, float outer, float innerSpeed, float outerSpeed) {
  if (!HasEventMan() || !ObjOf(entityId).exists) return false;
  const tl_float32 values[4] = {inner, outer, innerSpeed, outerSpeed};
  EventWorldLinks::Get().SetObjFirstSpeed(entityId, values);
  return true;
}

// ---- root moves
bool ZarnEventProxy::ObjRootMtxMove(int entityId) { return ObjRootMtxMoveDmyPoly(entityId, 1); }

bool ZarnEventProxy::ObjRootMtxMoveDmyPoly(int entityId, int dummyPoly) {
  if (!HasEventMan() || !ObjOf(entityId).exists) return false;
  // Left uninitialised, so the link call must fill all twelve floats before MoveRoot reads them.
  tl_float32 rows[12];
  EventWorldLinks::Get().GetObjDummyPolyMatrix(entityId, dummyPoly, rows);
  // An identity result leaves the object where it was and returns false, so a failed lookup does
  // not throw it to the world origin.
  return MoveRoot(entityId, rows);
}

// Both the object and the character must exist. The object takes over the placement read from the
// character, and the character itself is not moved.
bool ZarnEventProxy::ObjRootMtxMoveByChrDmyPoly(int entityId, int chrEntityId, int dummyPoly) {
  if (!HasEventMan() || !ObjOf(entityId).exists || !FindChr(chrEntityId).exists) return false;
  tl_float32 rows[12];
  EventWorldLinks::Get().GetChrPlacementMatrix(chrEntityId, dummyPoly, rows);
  return MoveRoot(entityId, rows);
}

// ---- treasures and items
bool ZarnEventProxy::TreasureDispModeChange(int entityId, bool flag) {
  if (ObjOf(entityId).exists) EventWorldLinks::Get().SetObjTreasureShine(entityId, flag, -1);
  return false;
}

bool ZarnEventProxy::TreasureDispModeChange2(int entityId, bool flag, int effect) {
  if (!ObjOf(entityId).exists) return false;
  EventWorldLinks::Get().SetObjTreasureShine(entityId, flag, effect);
  return true;
}

// The two forms differ only in the flag given to GiveItemLot. Both return true regardless of what
// the lot yields.
bool ZarnEventProxy::GetRateItem(int lotId) {
  EventWorldLinks::Get().GiveItemLot(lotId, false);
  return true;
}

bool ZarnEventProxy::GetRateItem_IgnoreMultiPlay(int lotId) {
  EventWorldLinks::Get().GiveItemLot(lotId, true);
  return true;
}

// Ids of 0 or below are refused before anything is given. The category comes first in the link
// call, the reverse of the order in the script's arguments.
bool ZarnEventProxy::AddInventoryItem(int itemId, int category, int count) {
  if (itemId <= 0) return false;
  return EventWorldLinks::Get().GiveItem(static_cast<tl_uint32>(category), itemId, count);
}

// ---- map effects and point lights
bool ZarnEventProxy::InvalidSfx(int entityId, bool instanceOnly) {
  return HasEventMan() && EventWorldLinks::Get().SetMapSfxValid(entityId, false, instanceOnly);
}

bool ZarnEventProxy::ValidSfx(int entityId) {
  return HasEventMan() && EventWorldLinks::Get().SetMapSfxValid(entityId, true, false);
}

bool ZarnEventProxy::InvalidPointLight(int entityId) {
  return HasEventMan() && EventWorldLinks::Get().SetPointLightEnabled(entityId, false);
}

bool ZarnEventProxy::ValidPointLight(int entityId) {
  return HasEventMan() && EventWorldLinks::Get().SetPointLightEnabled(entityId, true);
}

// ---- sounds
bool ZarnEventProxy::PlayObjectSE(int entityId, int soundId) {
  return HasEventMan() && PlayEntitySound(entityId, kObjectSoundType, soundId);
}

bool ZarnEventProxy::PlayTypeSE(int entityId, int soundType, int soundId) {
  if (!HasEventMan() || soundType < 0 || soundType >= kSoundTypes) return false;
  return PlayEntitySound(entityId, soundType, soundId);
}

// Plays a sound at a map point and keeps its cue in the given slot so that StopPointSE can end it.
// A slot holds one cue, 0 meaning free, and an occupied slot refuses the new sound rather than
// replacing the old one.
bool ZarnEventProxy::PlayPointSE(int pointId, int soundType, int soundId, int slot) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man || slot < 0 || slot >= ZarnEventMan::kEventCueCount) return false;
  if (soundType < 0 || soundType >= kSoundTypes) return false;
  // A reference into the manager's array, so the assignment further down is what records the cue.
  tl_uint32& cue = man->eventCues[slot];
  if (cue != 0) return false;
  Vec4 position, rotation;
  if (!EventActorLinks::Get().GetMapPoint(pointId, &position, &rotation)) return false;
  position.w = 1.0f;
  // When the sound cannot be played the result is 0, which leaves the slot free and makes the
  // method return false.
  cue = EventWorldLinks::Get().PlaySoundAt(soundType, soundId, position);
  return cue != 0;
}

bool ZarnEventProxy::StopPointSE(int slot) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man || slot < 0 || slot >= ZarnEventMan::kEventCueCount) return false;
  tl_uint32& cue = man->eventCues[slot];
  if (cue == 0) return false;
  // The cue is stopped before its slot is zeroed, as the slot holds the value needed to stop it.
  // Zeroing lets PlayPointSE use the slot again.
  EventManLinks::Get().StopCue(cue);
  cue = 0;
  return true;
}

}  // namespace NS_ZARN
