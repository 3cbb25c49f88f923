/*
 * Holds the pointer to the installed links, which falls back to a static base instance so that
 * callers can use the reference without a null test. The base answers given here reach the event
 * manager and the object manager directly, and each copes with the manager or the object being
 * absent.
 */
#include "Source/Field/MapItemLinks.h"

#include "Source/Event/ZarnEventMan.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldObjects.h"

namespace NS_ZARN {

namespace {
MapItemLinks gBaseLinks;
MapItemLinks* gLinks = &gBaseLinks;
}  // namespace

MapItemLinks& GetMapItemLinks() { return *gLinks; }

// The pointer is borrowed, not owned, so whoever installs links must pass null here before
// destroying them.
void SetMapItemLinks(MapItemLinks* links) { gLinks = links ? links : &gBaseLinks; }

bool MapItemLinks::HasEventObserver() {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  return man && man->observer;
}

void MapItemLinks::NotifyOwnerItemLost(tl_int32 owner) {
  if (ZarnEventMan* man = ZarnEventMan::GetInstance()) man->FireWatchPairs(owner);
}

namespace {
ObjIns* MapItemShineObject(tl_int32 owner) {
  WorldObjManImp* man = WorldObjManImp::GetInstance();
  return man ? man->GetObjInsByHandle(owner) : nullptr;
}
}  // namespace

bool MapItemLinks::SetObjectShine(tl_int32 owner, tl_int32 effectId, tl_float32 intensity) {
  ObjIns* obj = MapItemShineObject(owner);
  if (!obj) return false;
  obj->GetAttachSys().RequestShineTreasure(effectId, intensity);
  return true;
}

void MapItemLinks::StopObjectShine(tl_int32 owner) {
  if (ObjIns* obj = MapItemShineObject(owner)) obj->GetAttachSys().StopShineTreasure();
}

}  // namespace NS_ZARN
