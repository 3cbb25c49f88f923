// The event proxy's map methods: the destination of the next map change (normalised as
// the warp methods do), the player's revival, where the player is, the next-stage kick and
// the small alive-motion and revive-wait bytes the game flow reads while the player revives.
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventOnlineLinks.h"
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

constexpr tl_int32 kHeroineEntity = 615;

// Yields the packed id of the map in play. -1 means there is none, which callers test before they
// unpack it, since -1 would unpack to area 255 and block 255.
tl_int32 CurrentMapId() { return EventConditionLinks::Get().GetCurrentMapId(); }
// The area is the top byte and the block the byte below it, so 0x12010000 gives area 18 and block
// 1. The unsigned cast keeps an id with its high bit set from shifting in sign bits and turning
// negative.
tl_int32 AreaOf(tl_int32 mapId) { return static_cast<tl_int32>(static_cast<tl_uint32>(mapId) >> 24); }
tl_int32 BlockOf(tl_int32 mapId) { return static_cast<tl_int32>((static_cast<tl_uint32>(mapId) >> 16) & 0xFFu); }

}  // namespace

// Has two outcomes. While a state record exists without trueDead, the player is revived in place
// and the requested destination is dropped. Otherwise the map and start point are stored in
// GameMan for the next map change. Both return true, so the result does not tell a caller which
// one happened.
bool ZarnEventProxy::SetMapUid(int aa, int bb, int cc, int dd, int pointId) {
  if (stateRecord_ && !stateRecord_->trueDead) {
    if (HasEventMan()) RevivePlayer();
    stateRecord_->playState = 2;
    return true;
  }
  GameMan* game = GameMan::GetInstance();
  if (HasEventMan() && game) {
    game->mapUid = worldsteps::NormalisedMapId(worldsteps::MapIdOf(aa, bb, cc, dd));
    game->startEntityId = pointId;
  }
  return true;
}

// The start point is paired with the current map only when that map is in area 99; from anywhere
// else the destination becomes area 18, block 1. As in SetMapUid, the id is normalised only when
// the event manager exists, but here it is stored even without one.
bool ZarnEventProxy::SetAreaStartMapUid(int pointId) {
  GameMan* game = GameMan::GetInstance();
  if (!game) return true;
  const tl_int32 current = CurrentMapId();
  tl_int32 map = current != -1 && AreaOf(current) == 99 ? current : worldsteps::MapIdOf(18, 1, 0, 0);
  if (HasEventMan()) map = worldsteps::NormalisedMapId(map);
  game->mapUid = map;
  game->startEntityId = pointId;
  return true;
}

// Picks the destination from the first source that applies: the configured default start, then the
// current map when no return point is recorded (-1), then the map encoded in the return point's
// entity id. The argument matters only in the second case.
bool ZarnEventProxy::SetDefaultMapUid(int pointNumber) {
  GameMan* game = GameMan::GetInstance();
  if (!game) return true;
  // This branch writes the map alone, so startEntityId keeps whatever value it had before.
  if (game->defaultStart) {
    game->mapUid = game->defaultStartMapUid;
  } else if (game->returnPointEntityId == -1) {
    const tl_int32 current = CurrentMapId();
    game->mapUid = current;
    // The point's number within the current block (a wrapping sum: the numbers are the script's).
    const tl_uint32 point = static_cast<tl_uint32>(AreaOf(current)) * 100000u +
                            static_cast<tl_uint32>(BlockOf(current)) * 10000u + static_cast<tl_uint32>(pointNumber);
    // Area 18, block 1 and point number 50 make 1800000 + 10000 + 50 = 1810050. The return point
    // branch below takes ids of this same decimal layout apart, so the two must change together.
    game->startEntityId = static_cast<tl_int32>(point);
  } else {
    const tl_int32 e = game->returnPointEntityId;
    // Undoes the decimal layout: 1810050 / 100000 % 100 is area 18, and 1810050 / 10000 % 10 is
    // block 1. For area 99 the digits are not used to build a map, and the current one is kept.
    const tl_int32 area = e / 100000 % 100;
    game->mapUid = area == 99 ? CurrentMapId() : worldsteps::MapIdOf(area, e / 10000 % 10, 0, 0);
    // No start entity is named here; the flag set next marks the start as being at the return
    // point instead.
    game->startEntityId = -1;
    game->startAtReturnPoint = 1;
  }
  return true;
}

int ZarnEventProxy::GetCurrentMapAreaNo() {
  const tl_int32 map = CurrentMapId();
  return HasEventMan() && map != -1 ? AreaOf(map) : -1;
}

int ZarnEventProxy::GetCurrentMapBlockNo() {
  const tl_int32 map = CurrentMapId();
  return HasEventMan() && map != -1 ? BlockOf(map) : -1;
}

// Differs from GetCurrentMapBlockNo in its condition and its fallback: it asks for an existing
// local player rather than the event manager, and gives 0 instead of -1. A result of 0 can
// therefore also mean a real block 0.
int ZarnEventProxy::GetLastBlockId() {
  const tl_int32 map = CurrentMapId();
  return FindChr(kLocalPlayer).exists && map != -1 ? BlockOf(map) : 0;
}

bool ZarnEventProxy::RevivePlayer() { return HasEventMan() && EventWorldLinks::Get().RestorePlainPlayer(true); }

// The stage request is raised before the player data is checked, so a false result does not mean
// that nothing was requested.
bool ZarnEventProxy::WarpNextStageKick() {
  GameMan* game = GameMan::GetInstance();
  if (game) game->nextStageRequested = 1;
  GameDataMan* data = GameDataMan::GetInstance();
  if (!data || !data->GetLocalPlayerGameData()) return false;
  const EventConditionLinks::Chr player = FindChr(kLocalPlayer);
  // Keeps the character type the player had at the moment of the kick, or -1 when no local player
  // character exists.
  data->m_savedChrType = player.exists ? player.chrType : -1;
  // Outside online play the session is left and the party's leaving members released.
  if (game && !game->onlineMode) EventOnlineLinks::Get().LeaveSessionAndReleaseMembers();
  return true;
}

bool ZarnEventProxy::PlayerParamRecover() { return false; }
bool ZarnEventProxy::PlayerRecover() { return false; }

void ZarnEventProxy::RecoveryHeroin() { EventWorldLinks::Get().RegenerateChr(kHeroineEntity); }
void ZarnEventProxy::ResetCamAngle() { EventWorldLinks::Get().ResetLocalCameraAngles(); }

// This setter and SetReviveWait drop the value when the event manager or the state record is
// absent, and the matching getters then read false. A script cannot tell that case from a cleared
// byte.
void ZarnEventProxy::SetAliveMotion(bool flag) {
  if (HasEventMan() && stateRecord_) stateRecord_->aliveMotion = flag ? 1 : 0;
}
bool ZarnEventProxy::IsAliveMotion() { return HasEventMan() && stateRecord_ && stateRecord_->aliveMotion != 0; }
void ZarnEventProxy::SetReviveWait(bool flag) {
  if (HasEventMan() && stateRecord_) stateRecord_->reviveWait = flag ? 1 : 0;
}
bool ZarnEventProxy::IsReviveWait() { return HasEventMan() && stateRecord_ && stateRecord_->reviveWait != 0; }

}  // namespace NS_ZARN
