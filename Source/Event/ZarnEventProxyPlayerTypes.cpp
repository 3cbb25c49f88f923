// The event proxy's player-type, party-count and summon methods that read the local
// player's character type and game data, the session's members and the summon state; and
// the methods for the player's own blood mark after a death: dropping it (the game data's
// valid byte cleared, the mark gone from the world) and the bloodstain step of the death
// bookkeeping, which marks the record valid and shows the mark again from the game data
// through the event manager's stain manager.
#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Event/EventSessionLinks.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

// The character types of players these methods name.
constexpr tl_int32 kLive = 0, kWhite = 1, kBlack = 2, kGrey = 8, kIntruder = 12, kColiseum = 13;
constexpr tl_int32 kClearSessionDefault = 4;
constexpr int kSummonAnim = 6951, kWhiteVow3SummonAnim = 6952;

bool LocalTypeIs(tl_int32 type) {
  const EventConditionLinks::Chr player = EventConditionLinks::Get().GetChr(10000);
  return player.exists && player.chrType == type;
}

PlayerGameData* TypesLocalData() {
  GameDataMan* data = GameDataMan::GetInstance();
  return data ? data->GetLocalPlayerGameData() : nullptr;
}

}  // namespace

bool ZarnEventProxy::IsLivePlayer() { return LocalTypeIs(kLive); }
bool ZarnEventProxy::IsGreyGhost() { return LocalTypeIs(kGrey); }
bool ZarnEventProxy::IsBlackGhost() { return LocalTypeIs(kBlack); }
bool ZarnEventProxy::IsWhiteGhost() { return LocalTypeIs(kWhite); }
bool ZarnEventProxy::IsIntruder() { return LocalTypeIs(kIntruder); }
bool ZarnEventProxy::IsColiseumGhost() { return LocalTypeIs(kColiseum); }

bool ZarnEventProxy::IsDead_NextGreyGhost() {
  const PlayerGameData* player = TypesLocalData();
  return player && player->param.humanity <= 0;
}

int ZarnEventProxy::GetLocalPlayerSoulLv() {
  const PlayerGameData* player = TypesLocalData();
  return player ? player->param.SoulLv : 0;
}

int ZarnEventProxy::GetHeroPoint() {
  const PlayerGameData* player = TypesLocalData();
  return player ? player->param.humanity : 0;
}

void ZarnEventProxy::IncrementCoopPlaySuccessCount() {
  if (PlayerGameData* player = TypesLocalData()) ++player->param.CoopPlaySuccessCount;
}

void ZarnEventProxy::IncrementThiefInvadePlaySuccessCount() {
  if (PlayerGameData* player = TypesLocalData()) ++player->param.ThiefInvadePlaySuccessCount;
}

void ZarnEventProxy::SetClearSesiionCount() {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man) return;
  const tl_int32 members = EventSessionLinks::Get().GetMemberCount();
  man->clearSessionCount = members > 1 ? members : kClearSessionDefault;
}

// Without an event manager there is no summon: its values read 0 and -1.
int ZarnEventProxy::GetTempSummonParam() {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  return man ? man->joinKind : 0;
}

int ZarnEventProxy::GetSummonBlackResult() { return EventOnlineLinks::Get().GetSummonResult(); }

tl_int32 ZarnEventProxy::MiniBlockIndexOf(tl_int32 number) {
  if (number < 0 || !ZarnEventMan::GetInstance() || !ZarnEventMan::GetInstance()->proxy) return -1;
  // Worked out wide: a number whose index leaves the 32-bit range has none.
  const tl_int64 index = static_cast<tl_int64>(number / 1000) * 9000 + number + 4000;
  return index <= 0x7FFFFFFF ? static_cast<tl_int32>(index) : -1;
}

bool ZarnEventProxy::SetMiniBlockIndex() {
  GameMan* game = GameMan::GetInstance();
  tl_int32 number = -1;
  if (!ZarnEventMan::GetInstance() || !EventConditionLinks::Get().GetChrMiniBlock(10000, &number)) return false;
  if (game) game->miniBlockIndex = MiniBlockIndexOf(number);
  return true;
}

int ZarnEventProxy::GetSummonAnimId() {
  const PlayerGameData* player = TypesLocalData();
  return LocalTypeIs(kWhite) && player && player->param.VowType == 3 ? kWhiteVow3SummonAnim : kSummonAnim;
}

// ---- the own blood mark
namespace {

constexpr tl_int32 kLocalPlayerEntity = 10000;

// The own mark dropped: the valid byte cleared and the stain manager's mark and its effect
// removed. False without the event manager.
bool DropOwnBloodMark() {
  if (!ZarnEventMan::GetInstance()) return false;
  if (GameDataMan* data = GameDataMan::GetInstance()) data->m_ownBloodStainPresent = 0;
  EventOnlineLinks::Get().RefreshOwnStain(false);
  return true;
}

// The bloodstain step: the record is valid again and the mark rebuilt from it (shown only
// when the record holds a stain).
void BloodStainStep() {
  GameDataMan* data = GameDataMan::GetInstance();
  if (!data) return;
  data->m_ownBloodStainPresent = 1;
  if (data->GetOwnBloodStain()) EventOnlineLinks::Get().RefreshOwnStain(true);
}

void BecomeGreyGhost() {
  EventActorLinks::Get().SetChrType(kLocalPlayerEntity, kGrey, false);
  BloodStainStep();
}

}  // namespace

bool ZarnEventProxy::InvalidMyBloodMarkInfo() { return DropOwnBloodMark(); }
bool ZarnEventProxy::InvalidMyBloodMarkInfo_Tutorial() { return DropOwnBloodMark(); }

void ZarnEventProxy::ChangeGreyGhost() { BecomeGreyGhost(); }

bool ZarnEventProxy::ParamInitialize() {
  GameDataMan* data = GameDataMan::GetInstance();
  const PlayerGameData* player = data ? data->GetLocalPlayerGameData() : nullptr;
  if (!player) {
    DropOwnBloodMark();
    return false;
  }
  if (player->param.ChrType == kGrey) {
    // A grey ghost among others keeps no mark; alone it stays grey with its mark.
    if (EventManLinks::Get().GetPartySize() > 1) {
      DropOwnBloodMark();
    } else {
      BecomeGreyGhost();
    }
  } else if (player->param.ChrType != 0) {
    DropOwnBloodMark();
  } else {
    BloodStainStep();
  }
  return true;
}

}  // namespace NS_ZARN
