// The menu manager's view of the local player: whether there is one, its HP, a special
// state that blocks the menus and the map region it stands in, from the world character
// manager; and of the other characters: the remote players hostile to the watcher, the
// hit points by handle and the character of a map entity id. Installed from the program's
// list.
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/TeamRelation.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/Program/MenuPlayerHooks.h"
#include "Source/Program/ProgramLinks.h"

namespace NS_ZARN {

namespace {

const ChrIns* MenuLocalPlayer() {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  return man ? man->localPlayer : nullptr;
}
bool MenuHasLocalPlayer() { return MenuLocalPlayer() != nullptr; }
tl_int32 MenuLocalPlayerHp() {
  const ChrIns* player = MenuLocalPlayer();
  return player ? player->hp : 0;
}
tl_float32 MenuLocalPlayerHpRatio() {
  const ChrIns* player = MenuLocalPlayer();
  if (!player || player->maxHp <= 0) return 0.0f;
  return static_cast<tl_float32>(player->hp) / static_cast<tl_float32>(player->maxHp);
}
bool MenuHasBlockingSpecialState() {
  const ChrIns* player = MenuLocalPlayer();
  const SpecialEffect* effects = player ? player->GetSpecialEffect() : nullptr;
  return effects && (effects->HasActiveState(117) || effects->HasActiveState(136));
}
// The collision part the player stands on is its map region: the part's map-name id and
// its block's map id. The player's floor part, else (the physics link does not name the
// ground part yet) the collision part its physics character finds under it.
bool MenuPlayerMapRegion(tl_int32& id, tl_uint32& mapId) {
  const ChrIns* player = MenuLocalPlayer();
  const void* floor = player ? player->floorHit : nullptr;
  if (player && !floor) {
    const ChrCtrl* ctrl = player->GetCtrl();
    const ChrPhysicsChara* body = ctrl ? ctrl->havokChara : nullptr;
    floor = body ? body->FindFloorHitPart() : nullptr;
  }
  ChrFloorPart part;
  if (!floor || !GetChrWorldLinks().ReadFloorPart(floor, part)) return false;
  id = part.mapNameId;
  mapId = part.blockMapId;
  return true;
}
// The remote player's character is the player that plays the slot's game data.
tl_int32 MenuHostileRemotePlayerHandle(tl_int32 remote) {
  GameDataMan* data = GameDataMan::GetInstance();
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  const PlayerGameData* record = data ? data->GetRemotePlayerGameData(remote) : nullptr;
  const ChrIns* watcher = man ? man->GetFocusChr() : nullptr;
  if (!record || !watcher) return -1;
  for (tl_int32 i = 0; i < man->players.count; ++i) {
    const ChrIns* chr = man->players.entries[i].chr;
    if (!chr || chr == watcher || chr->GetPlayerGameData() != record) continue;
    return LookupTeamEnemyRelation(watcher->GetTeamType(), chr->GetTeamType()) ? chr->GetHandle() : -1;
  }
  return -1;
}
bool MenuChrHpByHandle(tl_int32 handle, tl_int32& hp) {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  const ChrIns* chr = man && handle != -1 ? man->GetChrInsByHandle(handle) : nullptr;
  if (!chr) return false;
  hp = chr->hp;
  return true;
}
tl_int32 MenuChrHandleByEntityId(tl_int32 entityId) {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  return man ? man->FindChrHandleByEventEntityId(entityId) : -1;
}
const MenuPlayerHooks kMenuPlayerHooks = {&MenuHasLocalPlayer,          &MenuLocalPlayerHp,
                                          &MenuLocalPlayerHpRatio,      &MenuHasBlockingSpecialState,
                                          &MenuPlayerMapRegion,         &MenuHostileRemotePlayerHandle,
                                          &MenuChrHpByHandle,           &MenuChrHandleByEntityId};

}  // namespace

namespace programlinks {

void InstallMenuPlayerHooks() { SetMenuPlayerHooks(&kMenuPlayerHooks); }
bool MenuPlayerHooksInstalled() { return GetMenuPlayerHooks() == &kMenuPlayerHooks; }

}  // namespace programlinks

}  // namespace NS_ZARN
