/*
 * Turns reports from the rest of the game into work for the event manager: damage and hits are
 * queued on its lists, while joins, leaves, cutscene ends and generator reports start event
 * messages through its proxy. Many entry points go through ServiceMan first and do nothing without
 * a manager that has its proxy. Party handling shares event flag 4047, which PartyMemberLeft
 * raises and which later leaves and forced joins check. A sign placement is recorded by one call
 * and turned into an effect by another.
 */
#include "Source/Event/EventServices.h"

#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventLuaHooks.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Event/EventPlayState.h"
#include "Source/Event/EventWorldLinks.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

// The completion flags of each place: areas 10..18, blocks 0..2, hundreds 0..3; -1 none.
constexpr tl_int32 kAreas = 9, kBlocks = 3, kHundreds = 4;
// The hundreds digit of an event id indexes both arrays, and either flag being on completes the
// place.
struct CompletionPlace {
  tl_int32 area, block;
  tl_int32 first[kHundreds], second[kHundreds];
};
// A slot without a first flag can still have a second: area 12, block 0, hundreds 2 holds -1 and
// 400, so flag 400 alone decides it.
constexpr CompletionPlace kCompletionPlaces[] = {
    {10, 0, {2, -1, -1, -1}, {-1, -1, -1, -1}},
    {10, 1, {11010901, 11010902, 3, -1}, {-1, -1, -1, -1}},
    {11, 0, {4, -1, -1, -1}, {-1, -1, -1, -1}},
    {12, 0, {11200900, 5, -1, -1}, {400, 400, 400, 400}},
    {12, 1, {11210000, 121, 17, 703}, {-1, -1, -1, -1}},
    {13, 0, {6, -1, -1, -1}, {-1, -1, -1, -1}},
    {13, 1, {7, -1, -1, -1}, {401, 401, 401, 401}},
    {13, 2, {8, -1, -1, -1}, {-1, -1, -1, -1}},
    {14, 0, {9, -1, -1, -1}, {-1, -1, -1, -1}},
    {14, 1, {11410900, 11410410, 11410901, 10}, {402, 402, 402, 402}},
    {15, 0, {11, -1, -1, -1}, {-1, -1, -1, -1}},
    {15, 1, {120, -1, -1, -1}, {403, 403, 403, 403}},
    {16, 0, {11600900, 13, -1, -1}, {404, 404, 404, 404}},
    {17, 0, {14, -1, -1, -1}, {405, 405, 405, 405}},
    {18, 0, {15, -1, -1, -1}, {-1, -1, -1, -1}},
    {18, 1, {16, -1, -1, -1}, {406, 406, 406, 406}},
};
// Bounds the rows by the 27 area and block pairs; the lookup scans them all, so their order does
// not matter.
static_assert(sizeof(kCompletionPlaces) / sizeof(kCompletionPlaces[0]) <= kAreas * kBlocks);

// The -1 entries are rejected before the store is asked, so an empty slot never counts as done.
bool FlagDone(tl_int32 flag) { return flag > 0 && ZarnEventFlagManImp::GetEventFlagOfStore(flag); }

// The manager while it has its proxy, else null.
ZarnEventMan* ServiceMan() {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  return man && man->proxy ? man : nullptr;
}

// Leaving is under way while this flag is on.
constexpr tl_int32 kLeaveUnderWayFlag = 4047;
bool Leaving() { return ZarnEventFlagManImp::GetEventFlagOfStore(kLeaveUnderWayFlag); }

// The party's leave limit: "OnLeave_Limit" after 5 s.
constexpr tl_int32 kLeaveLimitEvent = 4046, kLeaveLimitParam = 1;
constexpr tl_float32 kLeaveLimitDelay = 5.0f;
// The session's join and leave messages.
constexpr tl_int32 kJoinMessage = 4063, kJoinEvent = 4044, kLeaveEvent = 4043;
// The sign effect stands this far above the recorded place.
constexpr tl_float32 kSignEffectRise = 0.1f;

// The relation works the same both ways. An asker of a type not listed here stands against nobody,
// so a pick for it finds no one.
bool StandsAgainst(tl_int32 asker, tl_int32 other) {
  if (asker == 0 || asker == 1 || asker == 8) return other == 2;
  if (asker == 2) return other == 0 || other == 1 || other == 8;
  return false;
}

// The start index of a random pick over n entries (n > 0).
tl_int32 RandomStart(tl_int32 n) {
  // Without a game manager the draw is 0 and the pick starts at entry 0. The unsigned modulo keeps
  // the result in 0 to n - 1 even for draws above the signed range.
  GameMan* game = GameMan::GetInstance();
  const tl_uint32 draw = game ? game->RandomUInt32() : 0u;
  return static_cast<tl_int32>(draw % static_cast<tl_uint32>(n));
}

}  // namespace

tl_int32 FilterByCompletedEvents(tl_int32 id, ZarnEventMan* man) {
  if (!man) return -1;
  // Stored before the range checks, so an id that names no known place is remembered too.
  man->lastAreaCheck = id;
  // For example, 121210 splits into area 12, block 1 and hundreds 2; the table gives flag 17
  // there, and with that flag on the answer is -1.
  const tl_int32 area = id / 10000 % 100, block = id / 1000 % 10, hundreds = id / 100 % 10;
  // The lower bounds catch negative ids, whose remainders are not positive, and the hundreds bound
  // keeps the index inside the four-entry arrays.
  if (area < 10 || area >= 10 + kAreas || block < 0 || block >= kBlocks || hundreds < 0 || hundreds >= kHundreds) {
    return id;
  }
  for (const CompletionPlace& place : kCompletionPlaces) {
    if (place.area != area || place.block != block) continue;
    if (FlagDone(place.first[hundreds]) || FlagDone(place.second[hundreds])) return -1;
  }
  return id;
}

bool ReportSpecialEffectDamage(tl_int32 chrHandle, tl_int32 entityId, tl_int32 change) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man || !man->proxy || entityId == -1 || change == 0) return false;
  const EventConditionLinks::Chr player = EventConditionLinks::Get().GetChr(10000);
  // Negated in 64 bits because the lowest 32-bit value has no 32-bit opposite; that one case is
  // clamped to 0x7FFFFFFF below. A change of -50 is reported as damage 50, and a gain of 50 as
  // -50.
  const tl_int64 amount = -static_cast<tl_int64>(change);
  man->damageReports.push_back({chrHandle, entityId, player.exists ? player.handle : -1, player.exists ? 10000 : -1,
                                amount > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<tl_int32>(amount), 0});
  return true;
}

bool ReportDamage(tl_int32 victimHandle, tl_int32 victimEntityId, tl_int32 attackerHandle, tl_int32 attackerEntityId,
                  tl_int32 damage, tl_int32 extra, bool victimImmune) {
  ZarnEventMan* man = ServiceMan();
  if (!man || victimImmune || attackerHandle == -1 || damage <= 0) return false;
  man->damageReports.push_back({victimHandle, victimEntityId, attackerHandle, attackerEntityId, damage, extra});
  return true;
}

bool ReportCharacterHit(tl_int32 chrEntityId, tl_int32 partId) {
  ZarnEventMan* man = ServiceMan();
  if (!man || chrEntityId == -1 || partId == -1) return false;
  man->hitPairs.push_back({chrEntityId, partId});
  return true;
}

bool ReportCharacterHitEx(tl_int32 chrEntityId, tl_int32 partId, tl_int32 recordId) {
  ZarnEventMan* man = ServiceMan();
  if (!man || chrEntityId == -1 || partId == -1) return false;
  // Only the two entity ids are checked; the record id is stored as it comes, -1 included.
  man->hitTriples.push_back({chrEntityId, partId, recordId});
  return true;
}

bool ReportHitPairA(tl_int32 entityId, tl_int32 partId) {
  ZarnEventMan* man = ServiceMan();
  if (!man || entityId == -1 || partId == -1) return false;
  man->hitPairsA.push_back({entityId, partId});
  return true;
}

bool ReportHitPairB(tl_int32 entityId, tl_int32 partId) {
  ZarnEventMan* man = ServiceMan();
  if (!man || entityId == -1 || partId == -1) return false;
  man->hitPairsB.push_back({entityId, partId});
  return true;
}

// The kind is tested before the sub-kind: kind 1 with sub-kind 3 still gives 91, while kind 0 with
// sub-kind 3 gives 117.
tl_int32 SignEffectId(tl_int32 kind, tl_int32 subKind) {
  if (kind == 1 || kind == 2) return 91;
  if (kind == 10) return 105;
  if (subKind == 3) return 117;
  return 90;
}

// Only stores the placement and creates nothing, so it has to run before CreateSignEffect, which
// reads these fields. It needs the manager but not its proxy.
void RecordSignPlacement(const tl_float32 position[3], tl_int32 kind, tl_int32 subKind) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man || !position) return;
  for (int i = 0; i < 3; ++i) man->ownSignPosition[i] = position[i];
  man->ownSignPosition[3] = 1.0f;
  man->ownSignKind = kind;
  man->ownSignSubKind = subKind;
}

void CreateSignEffect(ZarnEventMan* man) {
  if (!man) return;
  EventActorLinks& actors = EventActorLinks::Get();
  // The old effect goes before its handle is overwritten, since this field is what the deletion
  // uses to find it. A handle of 0 means there is no effect to delete.
  if (man->ownSignEffect) actors.DeletePlacedEffect(man->ownSignEffect);
  man->ownSignEffect = 0;
  const Vec4 at = {man->ownSignPosition[0], man->ownSignPosition[1] + kSignEffectRise, man->ownSignPosition[2], 1.0f};
  man->ownSignEffect = actors.CreatePlacedEffect(SignEffectId(man->ownSignKind, man->ownSignSubKind), at);
  man->ownSignActive = 1;
}

bool ForwardToSignManager(const tl_int32 values[5], tl_int32 mapId) {
  if (!ServiceMan()) return false;
  return EventOnlineLinks::Get().PlaceNpcSignAtPoint(values[0], values[1], values[2], values[3], values[4], mapId);
}

void ClearSummonSigns(ZarnEventMan* man) {
  if (man) man->WithdrawOwnSign(false);
}

tl_int32 FinishEventBodiesOf(tl_int32 chrEntityId) {
  ZarnEventMan* man = ServiceMan();
  if (!man || chrEntityId == -1) return -1;
  for (ZarnEventMan::EventBody& b : man->eventBodies) {
    // Every matching slot is marked, not just the first; slots with body id -1 are passed over
    // even when their character id matches.
    if (b.bodyId != -1 && b.chrEntityId == chrEntityId) b.finished = 1;
  }
  return chrEntityId;
}

bool GeneratorReported(tl_int32 generatorId, tl_int32 entityId) {
  ZarnEventMan* man = ServiceMan();
  if (!man) return false;
  const auto bound = man->generatorMessages.find(generatorId);
  if (bound == man->generatorMessages.end()) return false;
  man->proxy->StartEventMessage(54, bound->second, entityId, 0);
  return true;
}

void InitItemRing(ItemRingEntry (&ring)[kItemRingSize]) {
  // Adding the ring size before the modulo keeps the previous index of entry 0 from going
  // negative: (0 + 63) % 64 is 63, and the next index of entry 63 wraps to 0.
  for (tl_int32 i = 0; i < kItemRingSize; ++i) {
    ring[i].prev = (i + kItemRingSize - 1) % kItemRingSize;
    ring[i].next = (i + 1) % kItemRingSize;
    ring[i].value = 0;
  }
}

void CutsceneEnded(tl_int32 event, std::intptr_t eventId, std::intptr_t) {
  ZarnEventMan* man = ServiceMan();
  if (!man || event != kEventRemoEnded) return;
  man->proxy->StartEventMessage(12, static_cast<tl_int32>(eventId), kCutsceneEndedParam, 0);
}

void RequestSaveIfEnabled() {
  GameMan* game = GameMan::GetInstance();
  if (game && game->saveEnabled) game->SaveRequest(1);
}

namespace {

// The two accepted forms differ only in the parameter. Mind the argument order: kind 54 carries
// the member third, kind 12 carries the parameter third and the member last.
void FireJoin(tl_int32 member, tl_int32 param) {
  ZarnEventMan* man = ServiceMan();
  if (!man) return;
  man->proxy->StartEventMessage(54, kJoinMessage, member, 0);
  man->proxy->StartEventMessage(12, kJoinEvent, param, member);
}

}  // namespace

void JoinAccepted(tl_int32 member) { FireJoin(member, 2); }
void JoinAcceptedB(tl_int32 member) { FireJoin(member, 1); }

tl_int32 LeaveMessageId(tl_int32 reason) {
  if (reason == 0) return 20001025;
  if (reason >= 12 && reason <= 18) return 150013;
  return 20001020;
}

void PartyMemberLeft(tl_int32 member, tl_int32 reason, bool memberSaysLeaving) {
  ZarnEventMan* man = ServiceMan();
  if (!man) return;
  ZarnEventProxy* proxy = man->proxy;
  const bool client = proxy->IsGameClient();
  // The pending join is tested first, so a client with one still reports parameter 4; a client
  // without one starts no message here.
  if (man->joinKind > 0) {
    proxy->StartEventMessage(12, kLeaveEvent, 4, member);
  } else if (!client) {
    proxy->StartEventMessage(12, kLeaveEvent, 5, member);
  }
  // The message above has already gone out, so it fires even during a leave under way. Once flag
  // 4047 is set below, this return keeps a further leave from saving again or registering the
  // limit handler a second time.
  if (Leaving() || memberSaysLeaving) return;
  EventManLinks::Get().ShowEventText(LeaveMessageId(reason), member);
  // Other reasons end with the text alone; they leave flag 4047, the button lock and the state
  // record untouched.
  if (reason != 0) return;
  RequestSaveIfEnabled();
  // Paired with NotNetMessage_end; no return may come between them, so the pair is closed even
  // when there is no observer to register with.
  proxy->NotNetMessage_begin();
  if (man->observer) {
    man->observer->AddTimedHandler(proxy, kLeaveLimitEvent, kLeaveLimitDelay, kLeaveLimitParam, "OnLeave_Limit", true);
  }
  proxy->NotNetMessage_end();
  ZarnEventFlagManImp::SetEventFlagOfStore(kLeaveUnderWayFlag, true);
  proxy->SetActionButtonLock(1);
  if (EventPlayState* record = proxy->GetStateRecord()) record->flagInitState = 2;
}

tl_int32 SessionEndBonfire(tl_int32 kind) {
  static constexpr tl_int32 kBonfires[] = {1020980, 1510980, 1400980, 1600980, 1320980};
  // The kind minus 2 is the index: kind 4 gives 1400980. The range check comes first, so no other
  // kind reaches the table.
  return kind >= 2 && kind <= 6 ? kBonfires[kind - 2] : -1;
}

void SessionEnded(ZarnEventMan* man, tl_int32 kind) {
  if (!man) return;
  // The join state is cleared before the proxy is checked, so it is reset even when no warp can
  // follow.
  man->joinKind = 0;
  GameMan* game = GameMan::GetInstance();
  if (game) game->joinCode = 0;
  if (!man->proxy) return;
  if (kind == 1 && game && game->returnPointEntityId != -1) {
    man->proxy->SetDefaultMapUid(-1);
    man->proxy->WarpNextStageKick();
    return;
  }
  // Kind 1 arrives here when no return point is set or there is no game manager, and then warps to
  // 1020980 as kind 2 does. A kind outside 1 to 6 gets -1 and does not warp.
  const tl_int32 bonfire = SessionEndBonfire(kind == 1 ? 2 : kind);
  if (bonfire != -1) man->proxy->WarpNextStage_Bonfire(bonfire);
}

void SessionHostLost(ZarnEventMan* man) {
  if (!man || !man->proxy) return;
  EventManLinks::Get().ShowMenuEventMessage(140055, 0);
  ClearSummonSigns(man);
}

void SessionFailedAtSign(ZarnEventMan* man) {
  if (!man || !man->proxy) return;
  EventManLinks::Get().ShowMenuEventMessage(141005, 0);
  man->proxy->SetMiniBlockIndex();
  man->proxy->SetSosSignPos();
}

void PlayerForceJoinBlack(ZarnEventMan* man) {
  if (man && man->proxy && !Leaving()) man->proxy->SetForceJoinBlackRequest();
}

tl_int32 PickRandomCharacterId() {
  // The manager is only checked for being there; the player list itself comes from the world's
  // condition links.
  if (!ZarnEventMan::GetInstance()) return -1;
  EventConditionLinks& world = EventConditionLinks::Get();
  const tl_int32 n = world.GetPlayerCount();
  // Must come before RandomStart, whose modulo would divide by zero for an empty list.
  if (n <= 0) return -1;
  return world.GetPlayerEntityId(RandomStart(n));
}

tl_int32 PickRandomCharacterIdOfKind(tl_int32 kind) {
  EventConditionLinks& world = EventConditionLinks::Get();
  const tl_int32 n = world.GetPlayerCount();
  if (n <= 0) return -1;
  const tl_int32 start = RandomStart(n);
  // Visits each entry once, wrapping at the end: with four players and start 3 the order is 3, 0,
  // 1, 2, and the first match wins.
  for (tl_int32 k = 0; k < n; ++k) {
    const tl_int32 i = (start + k) % n;
    if (StandsAgainst(kind, world.GetPlayerChrType(i))) return world.GetPlayerEntityId(i);
  }
  return -1;
}

}  // namespace NS_ZARN
