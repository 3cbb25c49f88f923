// The event proxy's summon, sign, bloodstain and ranking methods: where the player stands
// for a summon sign, the force-join and summon requests, the signs of a summoned player
// and all signs cleared, the join kind, the world-state snapshots before a summoned
// player's reload, the own and hero bloodstains with the death bookkeeping and the
// ranking board's calls (which this program answers with no data). The signs, stains,
// session and world state come through EventOnlineLinks.
#include <algorithm>
#include <vector>

#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Event/EventSessionLinks.h"
#include "Source/Event/OwnBloodStain.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

constexpr tl_int32 kSummonLocal = 10000;
constexpr tl_int32 kForceJoinSign = 1;
constexpr tl_int32 kGreyType = 8;
constexpr tl_int32 kSummonedReload = 3;

PlayerGameData* SummonLocalData() {
  GameDataMan* data = GameDataMan::GetInstance();
  return data ? data->GetLocalPlayerGameData() : nullptr;
}

bool RecordSignPosition() {
  EventConditionLinks& world = EventConditionLinks::Get();
  const EventConditionLinks::Chr player = world.GetChr(kSummonLocal);
  if (!player.exists) return false;
  if (GameMan* game = GameMan::GetInstance()) {
    game->sosSignPos = player.position;
    tl_float32 angles[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    world.GetChrRotationAngles(kSummonLocal, angles);
    game->sosSignDir = {angles[0], angles[1], angles[2], angles[3]};
    game->sosSignMapUid = world.GetCurrentMapId();
  }
  return true;
}

// The bloodstain-valid byte cleared and the own mark gone.
void InvalidateOwnMark() {
  if (GameDataMan* data = GameDataMan::GetInstance()) data->m_ownBloodStainPresent = 0;
  EventOnlineLinks::Get().DropOwnMark();
}

// The bloodstain step of a death: the stain is valid and the own mark shows the save
// data's stain anew.
void BloodstainStep() {
  GameDataMan* data = GameDataMan::GetInstance();
  if (data) data->m_ownBloodStainPresent = 1;
  EventOnlineLinks& online = EventOnlineLinks::Get();
  if (online.HasStainManager() && data && data->GetOwnBloodStain()) online.RebuildOwnMark();
}

// The local player becomes a grey ghost.
void TurnGrey() {
  if (!EventConditionLinks::Get().GetChr(kSummonLocal).exists) return;
  EventActorLinks::Get().SetChrType(kSummonLocal, kGreyType, false);
  EventActorLinks::Get().ReapplyChrType(kSummonLocal);
}

// A snapshot of the world state into the game manager's own pair (a size of 0 keeps it).
template <class Write, class Store>
void TakeSnapshot(Write write, Store store) {
  const tl_int32 size = write(nullptr, 0);
  if (size <= 0) return;
  std::vector<tl_uint8> bytes(static_cast<size_t>(size));
  const tl_int32 written = write(bytes.data(), size);
  if (written <= 0 || written > size) return;
  store(written, bytes.data());
}

}  // namespace

bool PlaceOwnBloodStain(const OwnBloodStainPlace& place, bool withRows) {
  GameDataMan* data = GameDataMan::GetInstance();
  BloodStainRecord* record = data ? data->GetOwnBloodStain() : nullptr;
  if (!record) return false;
  for (int i = 0; i < 3; ++i) {
    record->position[i] = place.position[i];
    record->position2[i] = place.angles[i];
    if (withRows) record->placementRow0[i] = place.row0[i], record->placementRow1[i] = place.row1[i];
  }
  record->mapId = place.mapId;
  record->flag = place.flag;
  data->m_ownBloodStainPresent = 1;
  return true;
}

bool MakeOwnBloodStain(const OwnBloodStainPlace* place) {
  GameDataMan* data = GameDataMan::GetInstance();
  BloodStainRecord* record = data ? data->GetOwnBloodStain() : nullptr;
  PlayerGameData* player = data ? data->GetLocalPlayerGameData() : nullptr;
  if (!record || !player) return false;
  if (place) {
    PlaceOwnBloodStain(*place, true);
  } else if (const GameMan* game = GameMan::GetInstance()) {
    // No map is played: the stored start place stands in for the character's.
    const tl_float32 at[3] = {game->lastStartPos.x, game->lastStartPos.y, game->lastStartPos.z};
    const tl_float32 dir[3] = {game->lastStartDir.x, game->lastStartDir.y, game->lastStartDir.z};
    for (int i = 0; i < 3; ++i) record->position[i] = at[i], record->position2[i] = dir[i];
  }
  record->id = -1;
  record->heroPoint = player->param.humanity;
  const tl_int64 soul = static_cast<tl_int64>(player->param.Soul) + (place ? place->deathSoul : 0);
  record->soul = static_cast<tl_int32>(std::min<tl_int64>(std::max<tl_int64>(soul, 0), 0x7FFFFFFF));
  player->param.humanity = 0;
  player->SetSoul(0);
  data->m_ownBloodStainExtraId = place ? place->groundHitId : -1;
  data->m_ownBloodStainPresent = 1;
  return true;
}

bool ZarnEventProxy::SetSosSignPos() { return RecordSignPosition(); }

bool ZarnEventProxy::SetForceJoinBlackRequest() {
  EventConditionLinks& world = EventConditionLinks::Get();
  if (!world.GetChr(kSummonLocal).exists) return false;
  world.SendLocalPlayerSummonSign(kForceJoinSign);
  if (ZarnEventMan::GetInstance()) SetMiniBlockIndex();
  return RecordSignPosition();
}

bool ZarnEventProxy::SummonBlackRequest(int) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  EventOnlineLinks& online = EventOnlineLinks::Get();
  tl_int32 number = -1;
  if (!man || !online.HasSignManager() || !EventConditionLinks::Get().GetChrMiniBlock(kSummonLocal, &number)) {
    return false;
  }
  man->summonMiniBlockIndex = MiniBlockIndexOf(number);
  // Every summon sign goes: the own marker, and every kind from the sign database.
  man->WithdrawOwnSign(true);
  return true;
}

void ZarnEventProxy::SummonSuccess(int playerNo) {
  GameDataMan* data = GameDataMan::GetInstance();
  const PlayerGameData* player = data ? data->FindPlayerGameData(playerNo) : nullptr;
  if (!ZarnEventMan::GetInstance() || !player) return;
  EventOnlineLinks::Get().RemoveSignsOfOwner(player->param.Name);
}

void ZarnEventProxy::ClearSosSign() {
  if (ZarnEventMan::GetInstance()) EventOnlineLinks::Get().ClearSigns();
}

void ZarnEventProxy::ResetSummonParam() {
  if (ZarnEventMan* man = ZarnEventMan::GetInstance()) man->joinKind = 0;
  if (GameMan* game = GameMan::GetInstance()) game->forceSummonedCount = 0;
}

bool ZarnEventProxy::IsForceSummoned() {
  const GameMan* game = GameMan::GetInstance();
  return game && game->forceSummonedCount > 0;
}

void ZarnEventProxy::SummonedMapReload() {
  EventOnlineLinks& online = EventOnlineLinks::Get();
  if (GameMan* game = GameMan::GetInstance()) {
    TakeSnapshot([&](tl_uint8* out, tl_int32 n) { return online.WriteChrState(out, n); },
                 [&](tl_int32 n, const tl_uint8* bytes) { game->StoreChrState(true, n, bytes); });
    TakeSnapshot([&](tl_uint8* out, tl_int32 n) { return online.WriteObjState(out, n); },
                 [&](tl_int32 n, const tl_uint8* bytes) { game->StoreObjState(true, n, bytes); });
  }
  if (EventSessionLinks::Get().GetSessionState() == 6 || online.GetGuestRole() != -1) {
    online.RequestSessionReload(kSummonedReload);
  }
}

void ZarnEventProxy::ClearMyWorldState() {
  if (GameMan* game = GameMan::GetInstance()) {
    game->ReleaseChrState(true);
    game->ReleaseObjState(true);
  }
}

bool ZarnEventProxy::InvalidMyBloodMarkInfo() {
  InvalidateOwnMark();
  return ZarnEventMan::GetInstance() != nullptr;
}
bool ZarnEventProxy::InvalidMyBloodMarkInfo_Tutorial() { return InvalidMyBloodMarkInfo(); }
bool ZarnEventProxy::InvalidMyHeroBloodMarkInfo() { return false; }
int ZarnEventProxy::GetMyBloodBlockId() { return 0; }

void ZarnEventProxy::CreateHeroBloodStain(int playerNo) {
  GameDataMan* data = GameDataMan::GetInstance();
  const PlayerGameData* player = data ? data->FindPlayerGameData(playerNo) : nullptr;
  EventOnlineLinks& online = EventOnlineLinks::Get();
  if (!ZarnEventMan::GetInstance() || !player || !online.HasStainManager()) return;
  // The player's character: the local one, or the remote slot's.
  tl_int32 entity = -1;
  if (player == data->GetLocalPlayerGameData()) entity = kSummonLocal;
  for (tl_int32 i = 0; i < GameDataMan::kRemoteSlots && entity < 0; ++i) {
    if (data->GetRemotePlayerGameData(i) == player) entity = kSummonLocal + 1 + i;
  }
  EventConditionLinks& world = EventConditionLinks::Get();
  const EventConditionLinks::Chr chr = world.GetChr(entity);
  if (!chr.exists) return;
  tl_float32 angles[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  world.GetChrRotationAngles(entity, angles);
  // The stain lies on the ground under the player.
  online.PlaceHeroStain(world.PlaceOnChrGround(entity, chr.position), angles);
}

bool ZarnEventProxy::ParamInitialize() {
  const PlayerGameData* player = SummonLocalData();
  if (!player) {
    InvalidateOwnMark();
    return false;
  }
  const tl_int32 type = player->param.ChrType;
  if (type == kGreyType) {
    if (EventManLinks::Get().GetPartySize() > 1) {
      InvalidateOwnMark();
    } else {
      ChangeGreyGhost();
    }
  } else if (type != 0) {
    InvalidateOwnMark();
  } else {
    BloodstainStep();
  }
  return true;
}

void ZarnEventProxy::ChangeGreyGhost() {
  if (!EventConditionLinks::Get().GetChr(kSummonLocal).exists) return;
  TurnGrey();
  BloodstainStep();
}

// The ranking board is not reached from the event scripts: no board, no data.
bool ZarnEventProxy::RequestRankingBoard() { return false; }
bool ZarnEventProxy::IsRecvRankingData() { return false; }
bool ZarnEventProxy::IsRankingData(int) { return false; }
void ZarnEventProxy::DeleteRankingData() {}
void ZarnEventProxy::ShowRankingDataModel(int) {}
void ZarnEventProxy::HideRankingDataModel() {}
bool ZarnEventProxy::BeginReplayGhost(int) { return false; }

}  // namespace NS_ZARN
