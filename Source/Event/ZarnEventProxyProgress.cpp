// The event proxy's progress methods: the clear count and state, the clear and multiplay
// bonuses paid in soul and hero points, the death penalties, the save requests (request
// words of the game manager, never a write of their own), the achievements, the clear
// item and the bonfire database's request words.
#include <cmath>

#include "Source/Event/EventConditionLinks.h"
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

// Keeps the player's progress in the shared game data and pays or takes soul and hero points from
// the local record. The clear bonus works in two steps: SetClearBonus leaves an amount in
// BlockClearBonus, and a later pay method hands it over and empties the field. Penalties likewise
// wait in reserve fields until CheckPenalty settles them. Sums that could leave the 32-bit range
// are mostly worked out wider and clamped before they are stored.
constexpr tl_int32 kMaxClearCount = 7;
// Caps hero points only where the multiplay bonus raises them; the penalty paths do not apply it.
constexpr tl_int32 kMaxHeroPoints = 99;
// The clear bonus rounds up past this fraction (the single-precision value).
constexpr tl_float32 kBonusRoundUp = 4.999999873689376e-6f;

PlayerGameData* LocalData() {
  GameDataMan* data = GameDataMan::GetInstance();
  return data ? data->GetLocalPlayerGameData() : nullptr;
}

// A float amount of soul as a whole number within the 32-bit range (NaN: 0).
tl_int32 TruncatedSoul(tl_float32 amount) {
  const double a = static_cast<double>(amount);
  // Only NaN differs from itself. This and the range tests must precede the cast, since converting
  // a double outside the integer's range is undefined.
  if (!(a == a)) return 0;
  if (a >= 2147483647.0) return 2147483647;
  if (a <= -2147483648.0) return static_cast<tl_int32>(-2147483647 - 1);
  return static_cast<tl_int32>(a);
}

// soul - trunc(soul × rate), kept within 0..999999999; hero points less the argument, not below 0.
void Penalise(PlayerGameData* player, tl_float32 rate, tl_int32 heroPoints) {
  const tl_int64 soul = player->GetSoul();
  // With 1000 soul and a rate of 0.25, 250 is taken and 750 stays. The clamp to 4.0e18 below keeps
  // the conversion within 64 bits, and a NaN rate leaves the soul untouched while the hero points
  // are still taken.
  const double taken = static_cast<double>(soul) * static_cast<double>(rate);
  const tl_int64 left = taken == taken ? soul - static_cast<tl_int64>(std::trunc(std::fmax(std::fmin(taken, 4.0e18), -4.0e18)))
                                       : soul;
  player->SetSoul(left < 1 ? 0 : left > PlayerGameData::kMaxSoul ? PlayerGameData::kMaxSoul : static_cast<tl_int32>(left));
  // Subtracted in 64 bits, so a large negative argument cannot overflow before the clamp.
  const tl_int64 hero = static_cast<tl_int64>(player->param.humanity) - heroPoints;
  player->param.humanity = hero < 0 ? 0 : hero > 2147483647 ? 2147483647 : static_cast<tl_int32>(hero);
}

// The pending clear bonus paid (only a non-zero whole amount with `skipZero`) and reset.
void PayClearBonus(bool skipZero) {
  PlayerGameData* player = LocalData();
  if (!player) return;
  const tl_int32 amount = TruncatedSoul(player->param.BlockClearBonus);
  // Emptied before the zero test, so a fraction such as 0.5 is dropped and not carried over, and a
  // second call finds nothing left to pay.
  player->param.BlockClearBonus = 0.0f;
  if (skipZero && amount == 0) return;
  EventWorldLinks::Get().AddLocalSoul(amount);
}

}  // namespace

// ---- the clear count and state
int ZarnEventProxy::GetClearCount() {
  const GameDataMan* data = GameDataMan::GetInstance();
  return HasEventMan() && data ? data->m_clearCount : 0;
}

void ZarnEventProxy::AddClearCount() {
  GameDataMan* data = GameDataMan::GetInstance();
  if (!HasEventMan() || !data) return;
  // Widened so that adding one cannot overflow; a count of 7 stays at 7.
  const tl_int64 next = static_cast<tl_int64>(data->m_clearCount) + 1;
  data->m_clearCount = next < 0 ? 0 : next > kMaxClearCount ? kMaxClearCount : static_cast<tl_int32>(next);
}

int ZarnEventProxy::GetClearState() {
  const GameDataMan* data = GameDataMan::GetInstance();
  return HasEventMan() && data ? data->m_clearState : 0;
}

void ZarnEventProxy::SetClearState(int state) {
  GameDataMan* data = GameDataMan::GetInstance();
  if (HasEventMan() && data) data->m_clearState = state;
}

// ---- clear bonuses
void ZarnEventProxy::SetClearBonus(int rowId) {
  if (!HasEventMan()) return;
  EventWorldLinks& world = EventWorldLinks::Get();
  tl_int32 soul = 0;
  PlayerGameData* player = LocalData();
  // Without a row for this id, an earlier bonus still waiting is left as it is.
  if (!player || !world.GetAreaClearSoul(rowId, &soul)) return;
  tl_float32 amount = static_cast<tl_float32>(soul);
  const EventConditionLinks::Chr local = FindChr(kLocalPlayer);
  // Types 0 and 8, live and grey, keep the full amount in multiplay; any other type gets half, so
  // 1001 becomes 500.5.
  if (world.IsInMultiplay() && local.exists && local.chrType != 0 && local.chrType != 8) amount *= 0.5f;
  // The row id is also tried as an entity id, and the soul rate applies only if a character with
  // that id exists.
  if (local.exists && FindChr(rowId).exists) {
    const tl_float32 f = world.GetChrSoulRate(rowId) * amount;
    const tl_float32 whole = std::trunc(f);
    // At a rate of 1, 500.5 becomes 501, while a float error just above a whole number is not
    // rounded up. Without that character the amount stays 500.5 and is later paid as 500.
    amount = f - whole > kBonusRoundUp ? whole + 1.0f : whole;
  }
  player->param.BlockClearBonus = amount;
}

// The argument is unused, and unlike GetSoloClearBonus this pays without an event manager.
void ZarnEventProxy::GetClearBonus(int) { PayClearBonus(false); }

void ZarnEventProxy::GetSoloClearBonus(int) {
  if (HasEventMan()) PayClearBonus(false);
}

// Skips the soul request when the whole amount is 0, where the other two pay methods still send
// it.
void ZarnEventProxy::AddBlockClearBonus() { PayClearBonus(true); }

// ---- penalties and the multiplay bonus
void ZarnEventProxy::ExcutePenalty(float rate, int heroPoints) {
  PlayerGameData* player = LocalData();
  if (HasEventMan() && player) Penalise(player, rate, heroPoints);
}

void ZarnEventProxy::CheckPenalty() {
  PlayerGameData* player = LocalData();
  if (!player) return;
  if (player->param.ResvSoulSteal > 0) Penalise(player, 1.0f, 1);
  // If both are pending, the first call has already taken all the soul, so the second costs only
  // another hero point: 5 points end as 3.
  if (player->param.ResvSoulPenalty > 0) Penalise(player, 1.0f, 1);
  // Cleared so that the next check does not charge the same penalty again.
  player->param.ResvSoulSteal = 0;
  player->param.ResvSoulPenalty = 0;
}

void ZarnEventProxy::CalcExcuteMultiBonus(int playerNo, float rate, int heroPoints) {
  if (!HasEventMan()) return;
  GameDataMan* data = GameDataMan::GetInstance();
  PlayerGameData* local = LocalData();
  PlayerGameData* other = data ? data->GetRemotePlayerGameData(playerNo) : nullptr;
  if (!local || !other) return;
  // The base follows the other player's soul level, not the local player's.
  const tl_float32 base = EventWorldLinks::Get().MultiBonusAt(other->param.SoulLv);
  const tl_int32 earned = TruncatedSoul(rate * base);
  const tl_int64 hero = local->param.humanity;
  // A negative rate is a loss: the soul is written directly with its own clamp, and the hero
  // points are subtracted, not added.
  if (rate < 0.0f) {
    const tl_int64 soul = local->GetSoul() + earned;
    local->SetSoul(soul < 0 ? 0 : soul > PlayerGameData::kMaxSoul ? PlayerGameData::kMaxSoul : static_cast<tl_int32>(soul));
    const tl_int64 left = hero - heroPoints;
    local->param.humanity = left < 0 ? 0 : left > 2147483647 ? 2147483647 : static_cast<tl_int32>(left);
  } else {
    EventWorldLinks::Get().AddLocalSoul(earned);
    const tl_int64 raised = hero + heroPoints;
    // The cap applies to gains only: 98 points plus 3 gives 99.
    local->param.humanity = raised > kMaxHeroPoints ? kMaxHeroPoints : raised < 0 ? 0 : static_cast<tl_int32>(raised);
  }
}

void ZarnEventProxy::SetPartyRestrictNum(int) {}
void ZarnEventProxy::SetLeaveSoulSteel() {}

// ---- saves (request words; the game manager's jobs write)
void ZarnEventProxy::SaveRequest() {
  if (GameMan* game = GameMan::GetInstance()) game->SaveRequest(1);
}

void ZarnEventProxy::SaveRequest_Profile() {
  if (GameMan* game = GameMan::GetInstance()) game->SaveRequestProfile();
}

// ---- the clear item, achievements and the bonfire requests
bool ZarnEventProxy::IsClearItem() {
  const PlayerGameData* player = LocalData();
  return player && player->param.ClearItem != 0;
}

void ZarnEventProxy::SetClearItem(bool flag) {
  if (PlayerGameData* player = LocalData()) player->param.ClearItem = flag ? 1 : 0;
}

void ZarnEventProxy::RequestUnlockTrophy(int index) {
  if (HasEventMan()) EventWorldLinks::Get().RequestUnlockTrophy(index);
}
bool ZarnEventProxy::IsUnlockTrophy(int) { return false; }
bool ZarnEventProxy::SetEnableInfoStateForEvent(int, bool) { return false; }
bool ZarnEventProxy::SetMagicGameDataStateForEvent(int) { return false; }

void ZarnEventProxy::Util_RequestLevelUpFirst(unsigned int value) {
  // The four requests differ only in the index of the word they write, 0 to 3. The cast means a
  // value above 2147483647 arrives as a negative number.
  EventWorldLinks::Get().SetBonfireRequest(0, static_cast<tl_int32>(value));
}
void ZarnEventProxy::Util_RequestLevelUp(unsigned int value) {
  EventWorldLinks::Get().SetBonfireRequest(1, static_cast<tl_int32>(value));
}
void ZarnEventProxy::Util_RequestRegene(unsigned int value) {
  EventWorldLinks::Get().SetBonfireRequest(2, static_cast<tl_int32>(value));
}
void ZarnEventProxy::Util_RequestRespawn(unsigned int value) {
  EventWorldLinks::Get().SetBonfireRequest(3, static_cast<tl_int32>(value));
}

}  // namespace NS_ZARN
