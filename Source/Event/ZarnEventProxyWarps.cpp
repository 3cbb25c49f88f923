// The event proxy's warps within the map, its map-change requests (to a map's point, to a
// bonfire, to the blood mark), the restarts of dead characters, the blood-mark record and
// the menu queries. A map change is only asked for here: the destination goes into the
// game manager with its request byte, and the game flow performs it.
#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventPlayState.h"
#include "Source/Event/EventWorldLinks.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyActors.h"
#include "Source/Event/ZarnEventProxyWorld.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

using namespace actorsteps;
using worldsteps::kLocalPlayer;

// The fixed destination of WarpSelfBloodMark, which does not read the map kept in the record.
constexpr tl_int32 kBloodMarkMap = 1 << 24;  // m01_00_00_00
// The shifts bind tighter than the or, so the value is 0x12010000. SetSelfBloodMapUid uses it when
// a held record has -1 as its map.
constexpr tl_int32 kNoBloodMarkMap = 18 << 24 | 1 << 16;  // m18_01_00_00

// The placement of a warp to the point: the map point of the id, else the layout's start
// point with that id (or its first); false when neither exists.
bool WarpPlacement(tl_int32 pointId, Vec4* position, Vec4* rotation) {
  if (EventActorLinks::Get().GetMapPoint(pointId, position, rotation)) return true;
  return EventWorldLinks::Get().FindStartPoint(pointId, position, rotation);
}

void WarpToPoint(tl_int32 entityId, tl_int32 pointId) {
  Vec4 position = {0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 rotation = {0.0f, 0.0f, 0.0f, 0.0f};
  // Without a placement the character stays where it is; going on would put it at the default
  // origin set above.
  if (!WarpPlacement(pointId, &position, &rotation)) return;
  // The lookup may have written all four parts, so w is put back to 1, as a position needs.
  position.w = 1.0f;
  EventWorldLinks::Get().PlaceChr(entityId, position, rotation);
}

// The local player's restart: at the restart placement its controller keeps (fitted to a
// start point of the layout while the event manager exists), revived, the camera reset.
void RestartLocalPlayer() {
  EventWorldLinks& world = EventWorldLinks::Get();
  GameMan* game = GameMan::GetInstance();
  Vec4 position = {0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 rotation = {0.0f, 0.0f, 0.0f, 0.0f};
  // The placement comes from the controller first, then from the last start kept in the game
  // manager, and with neither from the origin. One found in the controller is also stored as the
  // last start, which UpDateBloodMark later copies into the blood-mark record.
  if (world.GetLocalRestartPlacement(&position, &rotation)) {
    if (game) {
      game->lastStartPos = position;
      game->lastStartDir = rotation;
    }
  } else if (game) {
    position = game->lastStartPos;
    rotation = game->lastStartDir;
  }
  // Runs after a placement is chosen because it works on those values in place; a result of false
  // does not stop the restart.
  if (HasEventMan()) world.FindStartPoint(-1, &position, &rotation);
  position.w = 1.0f;
  // A refused restart ends here: no revival, no camera reset, and the session is kept.
  if (!world.RestartChr(kLocalPlayer, position, rotation)) return;
  world.ReviveLocalPlayer();
  EventActionRecord record;
  EventActorLinks& actors = EventActorLinks::Get();
  // The whole record is read, one byte changed and the whole put back, so the other parts of the
  // player's event action keep their values.
  if (actors.GetEventAction(kLocalPlayer, &record)) {
    record.cameraReset = 1;
    actors.PutEventAction(kLocalPlayer, record);
  }
  // There is no stay-in-session test on this path, unlike in RequestMapChange.
  world.LeaveSessionForMapChange();
}

// The blood-mark record of the game data when it holds one (its has-contents byte).
BloodStainRecord* HeldBloodMark() {
  GameDataMan* data = GameDataMan::GetInstance();
  BloodStainRecord* record = data ? data->GetOwnBloodStain() : nullptr;
  return record && record->flag != 0 ? record : nullptr;
}

// false: the id names no character the restart applies to.
bool RestartCharacter(tl_int32 entityId, tl_int32 pointId) {
  // The local player's id, 10000, lies just outside the 1 to 9999 accepted below, so it has to be
  // handled first. Its restart does not use pointId.
  if (entityId == kLocalPlayer) {
    if (!FindChr(kLocalPlayer).exists) return false;
    RestartLocalPlayer();
    return true;
  }
  if (entityId < 1 || entityId > 9999 || !FindChr(entityId).exists) return false;
  Vec4 position = {0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 rotation = {0.0f, 0.0f, 0.0f, 0.0f};
  // Unlike in WarpToPoint, a point that is not found does not stop the restart.
  WarpPlacement(pointId, &position, &rotation);
  position.w = 1.0f;
  // The result of the restart itself is not passed on: true from this function means that the
  // character exists.
  EventWorldLinks::Get().RestartChr(entityId, position, rotation);
  return true;
}

}  // namespace

namespace worldsteps {

tl_int32 MapIdOf(tl_int32 aa, tl_int32 bb, tl_int32 cc, tl_int32 dd) {
  // Each number is made unsigned and cut to a byte before its shift, so 256 counts as 0, and an
  // area of 128 or more does not shift into a sign bit. Example: 18, 1, 0, 0 give 0x12010000. Four
  // times -1 gives -1, the value the other methods read as no map.
  const tl_uint32 id = (static_cast<tl_uint32>(aa) & 0xFFu) << 24 | (static_cast<tl_uint32>(bb) & 0xFFu) << 16 |
                       (static_cast<tl_uint32>(cc) & 0xFFu) << 8 | (static_cast<tl_uint32>(dd) & 0xFFu);
  return static_cast<tl_int32>(id);
}

tl_int32 NormalisedMapId(tl_int32 mapId) {
  // The area is read with an unsigned shift so that a negative id does not give a negative area.
  // Example: 0x03000000 becomes 0x03010000, while 0x04000000 stays.
  if (mapId != -1 && (static_cast<tl_uint32>(mapId) >> 24) == 3) return MapIdOf(3, 1, 0, 0);
  return mapId;
}

bool RequestMapChange(tl_int32 mapId, tl_int32 pointId) {
  GameMan* game = GameMan::GetInstance();
  if (!game) return false;
  game->mapUid = mapId;
  game->startEntityId = pointId;
  // The request byte goes up after the destination is complete. It also stays up when the game
  // data is missing and false is returned below, so false does not mean that nothing was
  // requested.
  game->warpRequested = 1;
  GameDataMan* data = GameDataMan::GetInstance();
  if (!data || !data->GetLocalPlayerGameData()) return false;
  const EventConditionLinks::Chr player = FindChr(kLocalPlayer);
  // -1 records that there was no local player whose type could be kept.
  data->m_savedChrType = player.exists ? player.chrType : -1;
  if (!game->stayInSession) EventWorldLinks::Get().LeaveSessionForMapChange();
  return true;
}

}  // namespace worldsteps

// ---- warps within the map
bool ZarnEventProxy::Warp(int entityId, int pointId) {
  if (HasEventMan()) WarpToPoint(entityId, pointId);
  return true;
}

// Answers true on every path, so a script cannot learn from it whether the character was moved.
bool ZarnEventProxy::WarpDmy(int entityId, int objectId, int dummyPoly) {
  if (!HasEventMan()) return true;
  Vec4 position;
  tl_float32 yaw = 0.0f;
  if (!FindChr(entityId).exists) return true;
  if (!EventActorLinks::Get().GetObjDummyPoly(objectId, dummyPoly, &position, &yaw)) return true;
  position.w = 1.0f;
  // The dummy poly supplies one angle, which becomes the rotation's y part; the other parts are 0,
  // so the character is placed upright.
  EventWorldLinks::Get().PlaceChr(entityId, position, Vec4{0.0f, yaw, 0.0f, 0.0f});
  return true;
}

void ZarnEventProxy::WarpRestart(int entityId, int pointId) { RestartCharacter(entityId, pointId); }

void ZarnEventProxy::WarpRestartNoGrey(int entityId, int pointId) {
  // The restart is the first operand, so it runs for any id; the later tests decide just whether
  // the play state becomes 1, which GetReturnState then reports. Another character's restart
  // leaves that state alone.
  if (RestartCharacter(entityId, pointId) && entityId == kLocalPlayer && stateRecord_) stateRecord_->playState = 1;
}

bool ZarnEventProxy::CamReset(int entityId, bool flag) {
  if (!HasEventMan()) return false;
  // Another character's id is answered with true and nothing is done.
  if (entityId != kLocalPlayer) return true;
  const EventConditionLinks::Chr player = FindChr(kLocalPlayer);
  if (!player.exists) return true;
  EventWorldLinks& world = EventWorldLinks::Get();
  Vec4 rotation = {0.0f, 0.0f, 0.0f, 0.0f};
  world.GetChrRotation(kLocalPlayer, &rotation);
  // The player is restarted at its own position with the rotation just read, so it keeps its place
  // and facing. This happens for either value of flag.
  world.RestartChr(kLocalPlayer, player.position, rotation);
  EventActorLinks& actors = EventActorLinks::Get();
  EventActionRecord record;
  if (actors.GetEventAction(kLocalPlayer, &record)) {
    // False writes a 0 and so takes back a camera reset that is still marked in the record.
    record.cameraReset = flag ? 1 : 0;
    actors.PutEventAction(kLocalPlayer, record);
  }
  return true;
}

// ---- map changes
bool ZarnEventProxy::WarpNextStage(int aa, int bb, int cc, int dd, int pointId) {
  worldsteps::RequestMapChange(worldsteps::MapIdOf(aa, bb, cc, dd), pointId);
  return true;
}

void ZarnEventProxy::WarpNextStage_Bonfire(int bonfireId) {
  // The map is read from the id's leading digits: 1020960 gives area 10 and block 2, so map
  // 0x0A020000, and the whole id serves as the arrival point. The block is a single digit, 0 to 9.
  worldsteps::RequestMapChange(worldsteps::MapIdOf(bonfireId / 100000, (bonfireId / 10000) % 10, 0, 0), bonfireId);
}

bool ZarnEventProxy::WarpSelfBloodMark(bool) {
  if (!HasEventMan() || !FindChr(kLocalPlayer).exists) return false;
  // The flag byte is the game data's bloodstain-valid byte.
  const GameDataMan* data = GameDataMan::GetInstance();
  const bool flagged = data && data->m_ownBloodStainPresent != 0;
  const bool hasRecord = HeldBloodMark() != nullptr;
  // A valid byte without a held record stops the warp. Without that byte the map change is still
  // requested, but the answer is false; true needs both.
  if (flagged && !hasRecord) return false;
  // Comes before the request because RequestMapChange keeps the player's character type as it is
  // at that moment.
  EventWorldLinks::Get().RestorePlainPlayer(false);
  worldsteps::RequestMapChange(kBloodMarkMap, -1);
  return flagged && hasRecord;
}

// Fills in the destination without raising the request byte, so a map change has to be asked for
// separately. The first source that applies wins: the held blood mark, the sign warp, the return
// point, then the current map.
bool ZarnEventProxy::SetSelfBloodMapUid() {
  GameMan* game = GameMan::GetInstance();
  if (!game) return true;
  if (const BloodStainRecord* record = HeldBloodMark()) {
    const tl_int32 map = record->mapId;
    if (map == -1) {
      game->mapUid = kNoBloodMarkMap;
      game->startEntityId = -1;
    } else {
      const tl_uint32 m = static_cast<tl_uint32>(map);
      game->mapUid = map;
      game->startEntityId = static_cast<tl_int32>((m >> 24) * 100000u + ((m >> 16) & 0xFFu) * 9999u + 999u);
    }
    return true;
  }
  if (game->sosSignWarp) {
    game->mapUid = game->sosSignMapUid;
  } else if (game->returnPointEntityId != -1) {
    const tl_int32 e = game->returnPointEntityId;
    // Example: 1020960 gives 10 and 2, so map 0x0A020000. The arrival is marked by the byte below,
    // since the entity id ends up as -1.
    game->mapUid = worldsteps::MapIdOf(e / 100000 % 100, e / 10000 % 10, 0, 0);
    game->startAtReturnPoint = 1;
  } else {
    game->mapUid = EventConditionLinks::Get().GetCurrentMapId();
  }
  // Shared by the three cases without a blood mark; it clears an arrival point left by an earlier
  // request.
  game->startEntityId = -1;
  return true;
}

bool ZarnEventProxy::UpDateBloodMark() {
  if (!HasEventMan()) return false;
  GameDataMan* data = GameDataMan::GetInstance();
  // Taken without HeldBloodMark's test, so a record still marked empty can be filled. Its flag
  // byte is not changed here.
  BloodStainRecord* record = data ? data->GetOwnBloodStain() : nullptr;
  const EventConditionLinks::Chr player = FindChr(kLocalPlayer);
  if (!record || !player.exists) return false;
  const GameMan* game = GameMan::GetInstance();
  record->position[0] = player.position.x;
  record->position[1] = player.position.y;
  record->position[2] = player.position.z;
  record->position2[0] = player.front.x;
  record->position2[1] = player.front.y;
  record->position2[2] = player.front.z;
  // Without a game manager the record keeps its earlier start placement, while position, facing
  // and map are still renewed.
  if (game) {
    record->placementRow0[0] = game->lastStartPos.x;
    record->placementRow0[1] = game->lastStartPos.y;
    record->placementRow0[2] = game->lastStartPos.z;
    record->placementRow1[0] = game->lastStartDir.x;
    record->placementRow1[1] = game->lastStartDir.y;
    record->placementRow1[2] = game->lastStartDir.z;
  }
  record->mapId = EventConditionLinks::Get().GetCurrentMapId();
  // The answer is false after a completed update as well, so it cannot serve as a sign of failure.
  return false;
}

bool ZarnEventProxy::UpDateHeroBloodMark() { return false; }

// ---- the return state
void ZarnEventProxy::ReturnMapSelect() {
  if (stateRecord_) stateRecord_->playState = 2;
}

// Reports the 1 from WarpRestartNoGrey or the 2 from ReturnMapSelect; 0 is also the answer without
// a state record.
int ZarnEventProxy::GetReturnState() { return stateRecord_ ? stateRecord_->playState : 0; }

// ---- menus
bool ZarnEventProxy::IsShowMenu() { return EventConditionLinks::Get().GetMenuStateFlags() != 0; }
// Tests one bit of the flags IsShowMenu reads as a whole: with 0x5 a menu is shown but not this
// one, with 0x8 both answer true.
bool ZarnEventProxy::IsShowMenu_GenDialog() { return (EventConditionLinks::Get().GetMenuStateFlags() & 0x8u) != 0; }
void ZarnEventProxy::CloseMenu() { EventWorldLinks::Get().CloseMenus(3); }
void ZarnEventProxy::SetTalkMsg(int messageId, bool flag) { EventWorldLinks::Get().SetTalkMessage(messageId, flag); }

}  // namespace NS_ZARN
