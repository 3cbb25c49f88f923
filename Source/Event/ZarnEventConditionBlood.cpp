/*
 * Runs the conditions for bloodstains and for the message and assessment menus, each polled
 * through Update. The stain conditions look for a stain near the player, offer a prompt while it
 * is in reach, and act only in the frame in which Offer reports the press. The menu conditions
 * offer nothing: they watch menu state values and finish once the menu has ended. What is won goes
 * straight into the local player's data or through the world links, and only the own stain and the
 * assessment also start an event message.
 */
#include "Source/Event/ZarnEventConditionBlood.h"

#include <algorithm>
#include <cmath>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Event/EventWorldLinks.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

constexpr tl_int32 kBloodLocalPlayer = 10000;
// The menu manager's state values these conditions read and write.
constexpr tl_int32 kMenuStateCloseRequest = 17;
constexpr tl_int32 kMessageMenuOpen = 18;
constexpr tl_int32 kAssessMenuOpen = 33;
constexpr tl_int32 kMessageMenuFinished = 169;
// The menu manager's info request of a hero stain taken.
constexpr tl_int32 kHeroStainRequest = 14;

// A prompt of the condition's kind with flag -1, button 0, neither forced nor suppressed.
bool Offer(const ZarnEventCondition& c, tl_uint8 mask, tl_int32 message, bool enable) {
  ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
  return prompts && prompts->RequestActionButton(mask, c.actionKind, -1, message, enable ? 1 : 0, 0, false, false);
}

PlayerGameData* BloodLocalData() {
  GameDataMan* data = GameDataMan::GetInstance();
  return data ? data->GetLocalPlayerGameData() : nullptr;
}

// Takes 64 bits so that callers can add two 32-bit values without overflow before the limit
// applies: 60 + 50 = 110 becomes 99, and a negative sum becomes 0.
tl_int32 ClampHero(tl_int64 v) {
  return static_cast<tl_int32>(v < 0 ? 0 : v > ZarnEventConditionSelfBlood::kMaxHeroPoints
                                              ? ZarnEventConditionSelfBlood::kMaxHeroPoints
                                              : v);
}

// The format must hold one floating-point conversion, as LineInt's must hold one %d. The limit of
// 63 leaves the last element of the zeroed buffer as terminator.
void Line(std::u16string* text, const char16_t* format, tl_float64 value) {
  tl_wchar buffer[64] = {};
  TLFormatWUnchecked(buffer, 63, format, value);
  *text = buffer;
}
void LineInt(std::u16string* text, const char16_t* format, tl_int32 value) {
  tl_wchar buffer[64] = {};
  TLFormatWUnchecked(buffer, 63, format, value);
  *text = buffer;
}

}  // namespace

// ---- other players' bloodstains
bool ZarnEventConditionBlood::Update(ZarnEventProxy*, tl_float32 dt) {
  // The rest runs down before any early return, so it also passes while no player or stain is
  // there. isWait = 1 means ready, and is set one update after the time runs out: from 11 s with
  // dt 0.5, 22 updates reach 0 and the 23rd sets it.
  if (waitTime > 0.0f) {
    waitTime -= dt;
  } else {
    isWait = 1;
    waitTime = 0.0f;
  }
  if (!ZarnEventMan::GetInstance()) return false;
  const EventConditionLinks::Chr player = EventConditionLinks::Get().GetChr(kBloodLocalPlayer);
  if (!player.exists) return false;
  EventOnlineLinks::Stain stain;
  if (!EventOnlineLinks::Get().FindNearestStain(player.position, kReach, &stain)) return false;
  // Only a stain the player really stands at: the height and the horizontal distance
  // checked here too, whatever the stain's record says.
  const tl_float32 dx = stain.position.x - player.position.x, dz = stain.position.z - player.position.z;
  // The reach is an upright cylinder: offsets of 0.6 and 0.7 give 0.85 and pass, 0.8 and 0.8 give
  // 1.28 and fail. Written as negated comparisons so that a NaN position is rejected too.
  if (!(std::fabs(stain.position.y - player.position.y) < kReach) || !(dx * dx + dz * dz < kReach * kReach))
    return false;
  // The offer is made during the rest as well, with enable 0; the isWait test then keeps the stain
  // from playing again.
  if (!Offer(*this, 255, kPrompt, isWait != 0) || !isWait) return false;
  EventOnlineLinks::Get().PlayStain(stain.id);
  isWait = 0;
  waitTime = kRest;
  return true;
}

void ZarnEventConditionBlood::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:Blood";
  if (line == 1) LineInt(text, u"IsWait:<%d>", isWait);
  if (line == 2) Line(text, u"WaitTime:<%.3f>", waitTime);
}

// ---- the own bloodstain and the hero stains
bool ZarnEventConditionSelfBlood::Update(ZarnEventProxy* proxy, tl_float32) {
  const bool result = heroForm ? UpdateHero() : UpdateOwn(proxy);
  // Neither form goes through Fire, so the one-shot rule is applied here for both.
  if (once && result) finished = 1;
  return result;
}

bool ZarnEventConditionSelfBlood::UpdateOwn(ZarnEventProxy* proxy) {
  EventConditionLinks& world = EventConditionLinks::Get();
  const EventConditionLinks::Chr player = world.GetChr(kBloodLocalPlayer);
  Vec4 at;
  if (!player.exists || !EventOnlineLinks::Get().FindOwnStain(player.position, kReach, &at)) return false;
  const tl_float32 dx = at.x - player.position.x, dy = at.y - player.position.y, dz = at.z - player.position.z;
  // Unlike the test for other players' stains this is a sphere, with height counted in: the
  // squared distance may be at most 1.44.
  if (!(dx * dx + dy * dy + dz * dz <= kReach * kReach)) return false;
  if (!Offer(*this, situationMask, kPrompt, enabled != 0)) return false;
  if (!enabled) return true;
  // The message is started before the stain is paid out, and also when there is no record to pay
  // from.
  if (proxy) proxy->StartEventMessage(kMode, eventId, -1, 0);
  GameDataMan* data = GameDataMan::GetInstance();
  PlayerGameData* own = BloodLocalData();
  BloodStainRecord* record = data ? data->GetOwnBloodStain() : nullptr;
  if (own && record) {
    // Added in 64 bits and capped at the largest 32-bit value: 2,000,000,000 + 500,000,000 gives
    // 2,147,483,647 instead of wrapping to a negative number.
    if (record->soul > 0) own->SetSoul(static_cast<tl_int32>(
        std::min<tl_int64>(static_cast<tl_int64>(record->soul) + own->param.Soul, 0x7FFFFFFF)));
    // -1 marks the amount as taken; the tests for above 0 then keep a second touch from paying it
    // again.
    record->soul = -1;
    if (record->heroPoint > 0) {
      own->param.humanity = ClampHero(static_cast<tl_int64>(record->heroPoint) + own->param.humanity);
    }
    record->heroPoint = -1;
    world.SetLocalPlayerSignUseBits(kRetrievedBit);
  }
  return true;
}

bool ZarnEventConditionSelfBlood::UpdateHero() {
  EventConditionLinks& world = EventConditionLinks::Get();
  const EventConditionLinks::Chr player = world.GetChr(kBloodLocalPlayer);
  EventOnlineLinks::Stain stain;
  // The reach is left to the search; no distance is checked again here, and no event message is
  // started for a hero stain.
  if (!player.exists || !EventOnlineLinks::Get().FindNearestStainRecord(player.position, kReach, &stain)) return false;
  if (!Offer(*this, situationMask, kHeroPrompt, enabled != 0)) return false;
  if (!enabled) return true;
  if (world.IsMenuOrDialogOpen()) world.SetMenuStateValue(kMenuStateCloseRequest, 0);
  EventWorldLinks::Get().PushMenuRequest(kHeroStainRequest);
  // The stain is removed only together with the payment, so without player data its points are not
  // lost, and with it they are paid once. 95 held and 10 in the stain give 99.
  if (PlayerGameData* own = BloodLocalData()) {
    own->param.humanity = ClampHero(static_cast<tl_int64>(stain.heroPoints) + own->param.humanity);
    EventOnlineLinks::Get().RemoveStain(stain.id);
  }
  return true;
}

// Only starts the message, with 0 where a real touch sends -1; no stain is looked up, paid or
// removed. It answers true even when the manager has no proxy.
bool ZarnEventConditionSelfBlood::ForceSuccess() {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man) return false;
  if (man->proxy) man->proxy->StartEventMessage(kMode, eventId, 0, 0);
  finished = once;
  return true;
}

void ZarnEventConditionSelfBlood::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:SelfBlood";
  if (line == 1) LineInt(text, u"EventId:<%d>", eventId);
}

// ---- the message menu
bool ZarnEventConditionBloodMenu::Update(ZarnEventProxy*, tl_float32) {
  EventConditionLinks& world = EventConditionLinks::Get();
  const tl_int32 open = world.GetMenuStateValue(kMessageMenuOpen);
  bool result = false;
  if (world.GetMenuStateValue(kMessageMenuFinished) == 1) {
    const GameMan* game = GameMan::GetInstance();
    // In the tutorial the finished value is left at 1 and no message is posted, yet the condition
    // still ends. A missing GameMan counts as not in the tutorial.
    if (!game || !game->tutorial) {
      world.PostLocalPlayerMessage();
      world.SetMenuStateValue(kMessageMenuFinished, 0);
    }
    // Set whatever once says, so this condition ends after one menu.
    finished = 1;
    result = true;
  }
  menuWasOpen = open != 0 ? 1 : 0;
  return result;
}

void ZarnEventConditionBloodMenu::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:BloodMenu";
  if (line == 1) Line(text, u"TimeOut:<%f>", timeOut);
}

// ---- the assessment menu
bool ZarnEventConditionAssessMenu::Update(ZarnEventProxy* proxy, tl_float32) {
  EventConditionLinks& world = EventConditionLinks::Get();
  EventOnlineLinks& online = EventOnlineLinks::Get();
  const tl_int32 open = world.GetMenuStateValue(kAssessMenuOpen);
  // Closing is seen as a change from open at the last update to 0 now, so a menu that was never
  // seen open does not count. Both flags stay set, so the two events may come in either order:
  // closed in frame 2 and data ready in frame 5 fires in frame 5.
  if (menuWasOpen && open == 0) menuClosed = 1;
  if (online.IsAssessmentReady()) dataReady = 1;
  if (!menuClosed || !dataReady) {
    menuWasOpen = open != 0 ? 1 : 0;
    return false;
  }
  const tl_int32 soul = online.TakeAssessmentSoul();
  const tl_float32 scaled = static_cast<tl_float32>(soul) * EventWorldLinks::Get().GetChrSoulRate(kBloodLocalPlayer);
  // A float outside the int range must not be cast, hence the bound just below 2^31. A soul of
  // 1000 at rate 1.5 adds 1500; a result out of bounds adds nothing, but the event still fires.
  if (soul != 0 && std::isfinite(scaled) && std::fabs(scaled) < 2.0e9f)
    EventWorldLinks::Get().AddLocalSoul(static_cast<tl_int32>(scaled));
  // Started directly with kind 40, not the stored 38, and finished is set below even for a
  // condition made as repeating.
  if (proxy) proxy->StartEventMessage(kFiredMode, eventId, 0, 0);
  finished = 1;
  menuWasOpen = open != 0 ? 1 : 0;
  return true;
}

void ZarnEventConditionAssessMenu::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:AssessMenu";
  // Converted because Line takes a floating-point value: id 5 prints as 5.000000.
  if (line == 1) Line(text, u"BossId:<%f>", static_cast<tl_float64>(bossId));
}

}  // namespace NS_ZARN
