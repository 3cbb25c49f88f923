/*
 * Turns the entity ids that event scripts use into live characters, objects, collision parts and
 * map points. Most lookups run in two steps: a manager gives a handle for the id, then the
 * instance for that handle, and a miss at either step ends in null, false or a zero count. The
 * managers are fetched anew on every call, so nothing found here is cached. The bound world is the
 * one shared pointer, and here only the start point search reads through it.
 */
#include "Source/EventWorld/EventEntityLookups.h"

#include <map>
#include <vector>

#include "Source/Event/EmkEventInsList.h"
#include "Source/Event/ZarnEventIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Combat/PlayerCombatLinks.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/MapLayoutRecords.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldPointMan.h"
#include "Source/Field/WorldRes.h"

namespace NS_ZARN {

namespace {
// Borrowed, not owned: whoever binds a world must bind null or another one before it goes away.
const WorldRes* g_eventWorld = nullptr;
}  // namespace

void SetEventWorld(const WorldRes* world) { g_eventWorld = world; }
const WorldRes* GetEventWorld() { return g_eventWorld; }

// Ids between the local player and the last network player bypass the entity table. With 10001 as
// the first network id, 10003 gives slot 2, which needs a player list count of at least 3.
ChrIns* FindChrInsByEntityId(tl_int32 entityId) {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  if (!man || entityId < 0) return nullptr;
  if (entityId < EntityIdProxy::kLocalPlayer || entityId > EmkEventInsList::kLastNetPlayer) {
    const tl_int32 handle = man->FindChrHandleByEventEntityId(entityId);
    return handle == -1 ? nullptr : man->GetChrInsByHandle(handle);
  }
  if (entityId == EntityIdProxy::kLocalPlayer) return man->localPlayer;
  const tl_int32 slot = entityId - EmkEventInsList::kFirstNetPlayer;
  // A session slot past the player list's count names no player.
  if (slot >= man->players.count) return nullptr;
  return man->FindPlayerInsBySlot(slot);
}

// The character's own id wins. Only when that is -1 are the active blocks' tables searched by
// handle, which costs a walk over their entries.
tl_int32 EntityIdOfChr(const ChrIns& chr) {
  const tl_int32 own = chr.GetEventEntityId();
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  if (own != -1 || !man) return own;
  const tl_int32 handle = chr.GetHandle();
  for (tl_int32 i = 0; i < man->activeBlockCount; ++i) {
    const WorldBlockChr* block = man->activeBlocks[i];
    // The block and its table are tested in the loop condition, so an empty block slot or a block
    // without a table is passed over and the search goes on.
    for (tl_int32 k = 0; block && block->entityIds && k < block->entityIdCount; ++k) {
      if (block->entityIds[k].handle == handle) return block->entityIds[k].id;
    }
  }
  return -1;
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
  std::vector<tl_int32> handles;
  man->CollectHandlesByEntityId(entityId, handles);
  tl_int32 n = 0;
  for (tl_int32 handle : handles) {
    // A handle may have no instance behind it; it is skipped and not counted, so three handles
    // with one missing answer 2.
    if (HitIns* hit = man->GetInsByHandle(handle)) {
      hit->SetEnabled(on);
      ++n;
    }
  }
  return n;
}

HitIns* FindMapHitByEntityId(tl_int32 entityId) {
  WorldHitManImp* man = WorldHitManImp::GetInstance();
  if (!man || entityId < 0) return nullptr;
  std::vector<tl_int32> handles;
  man->CollectHandlesByEntityId(entityId, handles);
  for (tl_int32 handle : handles) {
    if (HitIns* hit = man->GetInsByHandle(handle)) return hit;
  }
  return nullptr;
}

// Either output may be null when the caller wants only the other. Both stay untouched on failure.
bool FindMapPointByEntityId(tl_int32 entityId, Vec4* position, Vec4* rotation) {
  WorldPointManImp* points = WorldPointManImp::GetInstance();
  if (!points || entityId == -1) return false;
  MapPointParam p;
  if (!ReadMapPoint(points->FindPointByEntityId(entityId), &p)) return false;
  if (position) *position = {p.position[0], p.position[1], p.position[2], 1.0f};
  if (rotation) *rotation = {p.rotation[0], p.rotation[1], p.rotation[2], 0.0f};
  return true;
}

bool FindMapPointStanding(tl_int32 entityId, tl_float32 position[3], tl_float32& yaw) {
  Vec4 at, rotation;
  if (!FindMapPointByEntityId(entityId, &at, &rotation)) return false;
  position[0] = at.x;
  position[1] = at.y;
  position[2] = at.z;
  yaw = rotation.y;
  return true;
}

bool FindBlockMapPointStanding(tl_int32 mapId, tl_int32 entityId, tl_float32 position[3], tl_float32& yaw) {
  WorldPointManImp* points = WorldPointManImp::GetInstance();
  if (!points || entityId == -1) return false;
  MapPointParam p;
  if (!ReadMapPoint(points->FindPointInBlockByEntityId(static_cast<tl_uint32>(mapId), entityId), &p)) return false;
  // Written only after the point was read, so a false answer leaves the caller's position and yaw
  // as they were.
  for (int i = 0; i < 3; ++i) position[i] = p.position[i];
  yaw = p.rotation[1];
  return true;
}

namespace {

// The player's signs that stand at a map point (the force-join and bounty signs, the
// sign at the event target) find it in the player's block here.
[[maybe_unused]] const bool g_playerSignPointInstalled = (SetPlayerMapPointFinder(&FindBlockMapPointStanding), true);

}  // namespace

bool FindEventStartPoint(tl_int32 entityId, Vec4* position, Vec4* rotation) {
  // Only block 0 is consulted, whichever block the player is in.
  const WorldBlockInfo* first = g_eventWorld ? g_eventWorld->GetBlockInfo(0) : nullptr;
  const MsbView* layout = first ? first->GetLayout() : nullptr;
  if (!layout) return false;
  // Every negative id is folded to -1, so -7 searches exactly as -1 does.
  MsbEntry part = FindMapStartPart(*layout, entityId < 0 ? -1 : entityId);
  // An unknown id still yields a place through this fallback.
  if (!part) part = layout->GetPartByIndex(kMapStartPartType, 0);
  if (!part) return false;
  ReadMapPartPlacement(*layout, part, position, rotation);
  return true;
}

bool SetPlayerNameTag(tl_int32 entityId, tl_int32 tagRow) {
  if (entityId < EntityIdProxy::kLocalPlayer || entityId > EmkEventInsList::kLastNetPlayer) return false;
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  ChrIns* chr = FindChrInsByEntityId(entityId);
  PlayerGameData* data = chr ? chr->GetPlayerGameData() : nullptr;
  if (!tags || !data) return false;
  // A row without a buffer of its own keeps the text by pointer: each row's name lives here.
  static std::map<tl_int32, std::vector<tl_wchar>> names;
  tl_wchar name[16] = {};
  // The answer is used as the character count, and the 16-element buffer need not end in a zero.
  const tl_int32 n = GetPlayerInsLinks().GetPlayerName(data, name);
  std::vector<tl_wchar>& kept = names[tagRow];
  // The count is held to 0 to 16: -1 gives an empty name and 20 copies 16 characters. The
  // terminator added next can therefore be a seventeenth element. Adding other rows to the map
  // does not move this row's buffer.
  kept.assign(name, name + (n < 0 ? 0 : n > 16 ? 16 : n));
  kept.push_back(0);
  // Must follow every change to the kept name, since assigning or appending may move the buffer
  // the row points to.
  tags->SetTagText(tagRow, kept.data());
  return true;
}

}  // namespace NS_ZARN
