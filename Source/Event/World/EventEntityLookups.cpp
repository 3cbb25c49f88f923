/*
 * Resolves entity ids in two steps: a manager maps the id to a handle, then the handle to the live
 * instance. Character ids in the reserved player range skip the entity table and go to the local
 * player or a session slot.
 */
#include "Source/Event/World/EventEntityLookups.h"

#include <vector>

#include "Source/Event/EmkEventInsList.h"
#include "Source/Event/ZarnEventIns.h"
#include "Source/Game/Chr/PlayerIns.h"
#include "Source/Game/Chr/WorldChrManImp.h"
#include "Source/Game/Field/WorldHitMan.h"
#include "Source/Game/Field/WorldObjMan.h"

namespace NS_ZARN {

ChrIns* FindChrInsByEntityId(tl_int32 entityId) {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  if (!man || entityId < 0) return nullptr;
  if (entityId < EntityIdProxy::kLocalPlayer || entityId > EmkEventInsList::kLastNetPlayer) {
    const tl_int32 handle = man->FindChrHandleByEventEntityId(entityId);
    return handle == -1 ? nullptr : man->GetChrInsByHandle(handle);
  }
  if (entityId == EntityIdProxy::kLocalPlayer) return man->localPlayer;
  // The local player's id was answered above, so the slot cannot be negative: 10001 gives slot 0
  // and 10003 gives slot 2.
  const tl_int32 slot = entityId - EmkEventInsList::kFirstNetPlayer;
  // A session slot past the player list's count names no player.
  if (slot >= man->players.count) return nullptr;
  return man->FindPlayerInsBySlot(slot);
}

ObjIns* FindObjInsByEntityId(tl_int32 entityId) {
  WorldObjManImp* man = WorldObjManImp::GetInstance();
  if (!man || entityId < 0) return nullptr;
  const tl_int32 handle = man->FindObjHandleByEntityId(entityId);
  return handle == -1 ? nullptr : man->GetObjInsByHandle(handle);
}

tl_int32 SetMapHitsEnabled(tl_int32 entityId, bool on) {
  WorldHitManImp* man = WorldHitManImp::GetInstance();
  if (!man || entityId < 0) return 0;
  // One id may name several parts, hence a list; a handle that no longer resolves is skipped and
  // not counted.
  std::vector<tl_int32> handles;
  man->CollectHandlesByEntityId(entityId, handles);
  tl_int32 n = 0;
  for (tl_int32 handle : handles) {
    if (HitIns* hit = man->GetInsByHandle(handle)) {
      hit->SetEnabled(on);
      ++n;
    }
  }
  return n;
}

}  // namespace NS_ZARN
