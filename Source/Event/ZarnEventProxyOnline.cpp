// The event proxy's online, party and player-record methods: the session's roles, the
// sign-in, the local player's online identity and standing (character, invasion and vow
// types, bounty and vow points), random player picks and the tendency values.
#include <cstring>

#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Event/EventServices.h"
#include "Source/Event/EventSessionLinks.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/QwcData.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

constexpr tl_int32 kOnlineSessionClient = 6;
// The bounty points are sent once under each of these record kinds.
constexpr tl_int32 kBountyRecordKinds[2] = {4, 5};
// The ranked vows are 3 to 9, both ends included; AddCurrentVowRankPoint ignores the others.
constexpr tl_int32 kFirstRankedVow = 3;
constexpr tl_int32 kLastRankedVow = 9;

PlayerGameData* OnlineLocalData() {
  GameDataMan* data = GameDataMan::GetInstance();
  return data ? data->GetLocalPlayerGameData() : nullptr;
}

// Null without the event manager as well as without the data, so the tendency methods built on it
// return 0 or false in both cases.
QwcData* OnlineQwc() {
  GameDataMan* data = GameDataMan::GetInstance();
  return ZarnEventMan::GetInstance() && data ? data->GetQwcData() : nullptr;
}

// A tendency value read as an int (truncated toward zero).
int QwcInt(tl_float32 v) { return static_cast<int>(v); }

// The shared pair of the areas outside 1..7 (the words after the host values).
QwcTendency SharedPair(const QwcData& qwc) {
  QwcTendency t;
  static_assert(sizeof(t.x) == sizeof(qwc.reservedB[0]), "a word of the shared pair");
  // The words' bits are copied, not converted as numbers, so a float stored in a reserved word
  // comes back unchanged. The assertion above guards the sizes that this relies on.
  std::memcpy(&t.x, &qwc.reservedB[0], sizeof t.x);
  std::memcpy(&t.y, &qwc.reservedB[1], sizeof t.y);
  return t;
}

// The area number of the current map (its top byte).
tl_int32 CurrentAreaNumber() {
  const tl_int32 mapId = EventConditionLinks::Get().GetCurrentMapId();
  // With no map the id -1 gives 255, which lies outside 1..7, so the tendency readers fall back to
  // the shared pair.
  return static_cast<tl_int32>((static_cast<tl_uint32>(mapId) >> 24) & 0xFF);
}

}  // namespace

// Either sign is enough: the session state equals the client value, or a guest role other than -1
// is held.
bool ZarnEventProxy::IsGameClient() {
  return EventSessionLinks::Get().GetSessionState() == kOnlineSessionClient ||
         EventOnlineLinks::Get().GetGuestRole() != -1;
}
bool ZarnEventProxy::IsOnline() { return EventOnlineLinks::Get().IsSignedIn(); }
bool ZarnEventProxy::IsRevengeRequested() { return EventOnlineLinks::Get().IsRevengeRequested(); }

int ZarnEventProxy::GetLocalPlayerId() {
  const PlayerGameData* player = OnlineLocalData();
  return player ? player->playerId : 0;
}

// Reads the type from the live character and gives -1 without one, whereas AddQWC below takes
// ChrType from the player's stored data.
int ZarnEventProxy::GetLocalPlayerChrType() {
  const EventConditionLinks::Chr player = EventConditionLinks::Get().GetChr(10000);
  return player.exists ? player.chrType : -1;
}

// The getters that read the player record give 0 when there is no record, which a script cannot
// tell from a stored 0.
int ZarnEventProxy::GetLocalPlayerInvadeType() {
  const PlayerGameData* player = OnlineLocalData();
  return player ? player->param.InvadeType : 0;
}

int ZarnEventProxy::GetLocalPlayerVowType() {
  const PlayerGameData* player = OnlineLocalData();
  return player ? player->param.VowType : 0;
}

int ZarnEventProxy::GetBountyRankPoint() {
  const PlayerGameData* player = OnlineLocalData();
  return player ? player->param.BountyRankingPoint : 0;
}

// Adds to the current points rather than replacing them: with 100 stored, a call with 25 leaves
// 125. A negative argument subtracts.
void ZarnEventProxy::SetBountyRankPoint(int points) {
  PlayerGameData* player = OnlineLocalData();
  if (!player) return;
  // Added, and stored at most at the cap (a sum below 0 reads as above it, unsigned).
  const tl_int64 sum = static_cast<tl_int64>(player->param.BountyRankingPoint) + points;
  player->SetCappedCounterB(sum < 0 || sum > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<tl_uint32>(sum));
  // The field is read again after the setter, so the records carry the value as stored, with the
  // cap applied, and not the raw sum.
  for (tl_int32 kind : kBountyRecordKinds) EventOnlineLinks::Get().SendPlayerRecord(kind, player->param.BountyRankingPoint);
}

void ZarnEventProxy::AddCurrentVowRankPoint() {
  PlayerGameData* player = OnlineLocalData();
  if (!player) return;
  const tl_int32 vow = player->param.VowType;
  if (vow < kFirstRankedVow || vow > kLastRankedVow) return;
  // Adds one point to the counter of the vow held now; points of other vows are untouched.
  player->SetVowPoint(vow, player->GetVowPoint(vow) + 1);
}

int ZarnEventProxy::GetPlayerId_Random() { return PickRandomCharacterId(); }

int ZarnEventProxy::GetEnemyPlayerId_Random(int askerType) { return PickRandomCharacterIdOfKind(askerType); }

// Index 0 reads the character's x tendency and index 1 its y; any other index gives 0. GetLocalQWC
// is the same reading under a second name.
int ZarnEventProxy::GetQWC(int index) {
  const QwcData* qwc = OnlineQwc();
  if (!qwc || index < 0 || index > 1) return 0;
  return QwcInt(index == 0 ? qwc->character.x : qwc->character.y);
}

int ZarnEventProxy::GetLocalQWC(int index) { return GetQWC(index); }

int ZarnEventProxy::GetGlobalQWC(int index) {
  const QwcData* qwc = OnlineQwc();
  if (!qwc || index < 0 || index > 1) return 0;
  const tl_int32 area = CurrentAreaNumber();
  const QwcTendency t =
      area >= 1 && area <= QwcData::kAreaCount ? qwc->areaTendency[area - 1] : SharedPair(*qwc);
  return QwcInt(index == 0 ? t.x : t.y);
}

bool ZarnEventProxy::AddQWC(int rowId, bool worldOnly) {
  QwcData* qwc = OnlineQwc();
  if (!qwc) return false;
  const PlayerGameData* player = OnlineLocalData();
  // -1 tells the tendency data that no player record was available to supply a character type.
  const tl_int32 state = player ? player->param.ChrType : -1;
  return qwc->ApplyParamRow(rowId, EventConditionLinks::Get().GetCurrentMapId(), worldOnly, state);
}

bool ZarnEventProxy::IsSuccessQWC(int rowId) {
  const QwcData* qwc = OnlineQwc();
  if (!qwc) return false;
  // Areas outside 1..7 compare the shared pair, as GetGlobalQWC reads it.
  const tl_int32 area = CurrentAreaNumber();
  // Areas with their own entry are tested through the map id, while the rest need the shared pair
  // handed over explicitly. The bounds must match those in GetGlobalQWC, or a script would test a
  // different pair from the one it reads.
  if (area >= 1 && area <= QwcData::kAreaCount)
    return qwc->TestParamRow(rowId, EventConditionLinks::Get().GetCurrentMapId());
  return qwc->TestParamRowWith(rowId, SharedPair(*qwc));
}

bool ZarnEventProxy::ResetEventQwcSpEffect(int entityId) {
  return EventActorLinks::Get().ResetTendencySpEffect(entityId);
}

void ZarnEventProxy::SetSosSignWarp() {
  // Only raises the request in GameMan; no warp is carried out here, and without GameMan the call
  // has no effect.
  if (GameMan* game = GameMan::GetInstance()) game->sosSignWarp = 1;
}

}  // namespace NS_ZARN
