// The event proxy's methods for the AI, targets, special effects and death. The special
// effects resolve a behaviour id through the character's behaviour table (its reference
// of kind 2, else -1, which adds nothing) or take a SpEffectParam id as it stands; an
// added effect has rates 1.0.
#include <cmath>

#include "Source/Event/EventActorLinks.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyActors.h"
#include "Source/Event/ZarnEventProxyRegistration.h"

namespace NS_ZARN {

using namespace actorsteps;

namespace {

// The AI requests of a character driven from the network go to its network AI record.
template <class Fn>
bool MirrorNetAi(tl_int32 entityId, Fn change) {
  // Read, edit and write back: the callback changes only this local copy, so without the Put its
  // edit would be lost. With no record the callback never runs and the result is false. Most
  // callers OR that result into their own, so a character with only a network record can still
  // report success.
  EventActorLinks& actors = EventActorLinks::Get();
  EventNetAiRecord record;
  if (!actors.GetNetAiRecord(entityId, &record)) return false;
  change(record);
  actors.PutNetAiRecord(entityId, record);
  return true;
}

// A character present with the event manager.
bool ChrReady(tl_int32 entityId) { return HasEventMan() && FindChr(entityId).exists; }

// CHR_TYPE 3, 4, 10 and 11 take no team change (types above 13 count as 14).
bool IsTeamFixedType(tl_int32 chrType) {
  // Folding types above 13 into 14 puts them outside the list: type 20 becomes 14 and is not
  // fixed. Negative types pass through unchanged and match nothing either.
  const tl_int32 t = chrType > 13 ? 14 : chrType;
  return t == 3 || t == 4 || t == 10 || t == 11;
}

// Shared by SetTeamType, which asks for the search reset in every case, and SetTeamTypePlus, which
// lets the script choose.
void ChangeTeam(tl_int32 entityId, tl_int32 team, bool resetSearch) {
  if (!ChrReady(entityId)) return;
  EventActorLinks& actors = EventActorLinks::Get();
  // Leaves before the search reset too, so a fixed type sees no effect at all from either team
  // method.
  if (IsTeamFixedType(actors.QueryChr(entityId, EventChrQuery::kChrType))) return;
  // A character already on team 5 keeps it, but the reset below still runs: with resetSearch true,
  // its team stays 5 and its target search starts over.
  if (actors.QueryChr(entityId, EventChrQuery::kTeamType) != 5) actors.SetTeamType(entityId, team);
  if (resetSearch) actors.ResetTargetSearch(entityId);
}

}  // namespace

void ZarnEventProxy::ChrDisableUpDate(int entityId, bool flag) { (void)FindChr(entityId), (void)flag; }

// The new hit points are a truncated share of the maximum: 999 at rate 0.5 gives 499.5, passed on
// as 499. Scaled limits the product to the 32-bit range only, so a rate above 1 asks for more than
// maxHp.
void ZarnEventProxy::SetAlive(int entityId, float rate) {
  if (!HasEventMan()) return;
  const EventConditionLinks::Chr chr = FindChr(entityId);
  if (chr.exists) EventActorLinks::Get().ReviveChr(entityId, Scaled(chr.maxHp, rate));
}

// A negative think id is refused before anything is written to the network record. The result is
// the local AI's answer alone; the mirrored write does not count towards it.
bool ZarnEventProxy::ChangeThink(int entityId, int thinkId) {
  if (!ChrReady(entityId) || thinkId < 0) return false;
  MirrorNetAi(entityId, [&](EventNetAiRecord& r) { r.thinkId = thinkId; });
  return EventActorLinks::Get().ChangeAiThink(entityId, thinkId);
}

// Writes target slot 0. Target ids below 1 mean "no target" and store the handle -1; an id of 1 or
// more must name an existing character, or nothing changes.
bool ZarnEventProxy::ForceChangeTarget(int entityId, int targetId) {
  if (!ChrReady(entityId)) return false;
  EventActorLinks& actors = EventActorLinks::Get();
  if (targetId < 1) {
    const bool net = MirrorNetAi(entityId, [](EventNetAiRecord& r) { r.targetCleared = 1; });
    // The mirror has already run, and the local call stands left of the OR, so both take place
    // whichever of them succeeds.
    return actors.SetAiTarget(entityId, 0, -1) || net;
  }
  if (!FindChr(targetId).exists) return false;
  // The AI and the network record hold the character's handle, not its entity id.
  const tl_int32 handle = actors.GetChrHandle(targetId);
  const bool net = MirrorNetAi(entityId, [&](EventNetAiRecord& r) { r.forcedTarget = handle; });
  return actors.SetAiTarget(entityId, 0, handle) || net;
}

// Like ForceChangeTarget but for slot 1 and the record's changedTarget. An id below 1 is handed
// over to ForceChangeTarget, so that request clears slot 0 and leaves slot 1 alone.
bool ZarnEventProxy::ChangeTarget(int entityId, int targetId) {
  if (targetId < 1) return ForceChangeTarget(entityId, targetId);
  if (!ChrReady(entityId) || !FindChr(targetId).exists) return false;
  EventActorLinks& actors = EventActorLinks::Get();
  const tl_int32 handle = actors.GetChrHandle(targetId);
  const bool net = MirrorNetAi(entityId, [&](EventNetAiRecord& r) { r.changedTarget = handle; });
  return actors.SetAiTarget(entityId, 1, handle) || net;
}

bool ZarnEventProxy::ClearTarget(int entityId) {
  if (!ChrReady(entityId)) return false;
  MirrorNetAi(entityId, [](EventNetAiRecord& r) { r.targetCleared = 1; });
  // Goes through the links' own clear call instead of writing -1 to one slot as ForceChangeTarget
  // does, and returns only the local AI's result.
  return EventActorLinks::Get().ClearAiTargets(entityId);
}

// A region of the observer (w 1), else a character's position.
bool ZarnEventProxy::SetMovePoint(int entityId, int pointId, float radius) {
  if (!ChrReady(entityId)) return false;
  EventActorLinks& actors = EventActorLinks::Get();
  ZarnEventObserver* observer = RegistrationObserver();
  // Without an observer the id is simply not a region, and the character lookup below still gets
  // its chance.
  ZarnRegion* region = observer ? observer->FindRegion(pointId) : nullptr;
  const EventRegionHooks* hooks = GetEventRegionHooks();
  if (region && hooks && hooks->getFrame) {
    Vec4 at, facing;
    hooks->getFrame(region, &at, &facing);
    at.w = 1.0f;
    // A refused region point does not end the method: the same id is then tried as a character.
    if (actors.SetAiMovePoint(entityId, at, radius)) return true;
  }
  const EventConditionLinks::Chr point = FindChr(pointId);
  if (!point.exists) return false;
  Vec4 at = point.position;
  at.w = 1.0f;
  return actors.SetAiMovePoint(entityId, at, radius);
}

bool ZarnEventProxy::SetEventTarget(int entityId, int targetId) {
  if (!ChrReady(entityId)) return false;
  EventActorLinks& actors = EventActorLinks::Get();
  // An unknown target is not a failure here, unlike in ForceChangeTarget: it stores -1 in slot 2
  // and in the record's eventTarget.
  const tl_int32 handle = FindChr(targetId).exists ? actors.GetChrHandle(targetId) : -1;
  const bool net = MirrorNetAi(entityId, [&](EventNetAiRecord& r) { r.eventTarget = handle; });
  return actors.SetAiTarget(entityId, 2, handle) || net;
}

int ZarnEventProxy::GetTargetChrID(int entityId) {
  return ChrReady(entityId) ? EventActorLinks::Get().GetAiTargetId(entityId) : -1;
}

bool ZarnEventProxy::AddEventGoal(int entityId, int goalId, float life, float p0, float p1, float p2, float p3,
                                  float p4, float p5, float p6, float p7) {
  if (!ChrReady(entityId)) return false;
  // The callee takes one array whose order matters: life first, then p0 to p7, nine values in all.
  const tl_float32 values[9] = {life, p0, p1, p2, p3, p4, p5, p6, p7};
  const bool added = EventActorLinks::Get().AddAiEventGoal(entityId, goalId, values);
  // The omission lock and level 0 go only with an accepted goal; a refused one leaves both as they
  // were.
  if (added) {
    EventActorLinks::Get().SetChrFlag(entityId, EventChrFlag::kOmissionLock, true);
    EventActorLinks::Get().SetOmissionLevel(entityId, 0);
  }
  return added;
}

bool ZarnEventProxy::IsProcessEventGoal(int entityId) {
  return ChrReady(entityId) && EventActorLinks::Get().IsAiEventGoal(entityId);
}

int ZarnEventProxy::GetEventGoalState(int entityId) {
  return ChrReady(entityId) ? EventActorLinks::Get().GetAiEventGoalState(entityId) : -1;
}

bool ZarnEventProxy::DisableInterupt(int entityId, bool flag) {
  if (!ChrReady(entityId)) return false;
  EventActorLinks& actors = EventActorLinks::Get();
  const bool net = MirrorNetAi(entityId, [&](EventNetAiRecord& r) { r.interruptDisabled = flag ? 1 : 0; });
  // The record was written first, so a character without a local AI think still passes the request
  // on, and success then depends on that record existing.
  if (!actors.HasAiThink(entityId)) return net;
  actors.SetAiInterruptDisabled(entityId, flag);
  return true;
}

// Only slots 0..3 are stored; true even for another index.
bool ZarnEventProxy::SendEventRequest(int entityId, int index, float value) {
  if (!ChrReady(entityId)) return false;
  EventActorLinks& actors = EventActorLinks::Get();
  const bool think = actors.HasAiThink(entityId);
  // Must stay ahead of the mirror, which uses the index as a subscript into the record's requests.
  if (index < 0 || index > 3) return think;
  const bool net = MirrorNetAi(entityId, [&](EventNetAiRecord& r) { r.requests[index] = value; });
  if (think) actors.SetAiEventRequest(entityId, index, value);
  return think || net;
}

// The local AI's value wins, and the network record is read only when there is no local think.
// -1.0 marks every failure, so a stored request of -1.0 looks the same to the script.
float ZarnEventProxy::GetEventRequest(int entityId, int index) {
  if (!ChrReady(entityId) || index < 0 || index > 3) return -1.0f;
  EventActorLinks& actors = EventActorLinks::Get();
  if (actors.HasAiThink(entityId)) return actors.GetAiEventRequest(entityId, index);
  EventNetAiRecord record;
  if (actors.GetNetAiRecord(entityId, &record)) return record.requests[index];
  return -1.0f;
}

bool ZarnEventProxy::ResetThink(int entityId) {
  if (!ChrReady(entityId)) return false;
  EventActorLinks& actors = EventActorLinks::Get();
  const bool net = MirrorNetAi(entityId, [](EventNetAiRecord& r) { r.resetThink = 1; });
  // Without a local think the flag in the network record is the whole request, and its presence
  // decides the result.
  if (!actors.HasAiThink(entityId)) return net;
  actors.ResetAiThink(entityId);
  return true;
}

bool ZarnEventProxy::SetInsideBattleArea(int entityId, bool flag) {
  return ChrReady(entityId) && EventActorLinks::Get().SetAiInsideBattleArea(entityId, flag);
}

bool ZarnEventProxy::SetEventMovePointType(int entityId, int type) {
  if (!ChrReady(entityId) || !EventActorLinks::Get().HasAiThink(entityId)) return false;
  // The unsigned cast rejects negative types with the same comparison, since -1 becomes
  // 4294967295. A type outside 0..5 changes nothing, yet the method still returns true.
  if (static_cast<tl_uint32>(type) <= 5u) EventActorLinks::Get().SetAiMovePointType(entityId, type);
  return true;
}

void ZarnEventProxy::AddCustomRoutePoint(int entityId, int regionId) {
  ZarnEventObserver* observer = RegistrationObserver();
  // The region only has to exist in the observer; the AI route receives its id, not the region
  // found here.
  if (ChrReady(entityId) && observer && observer->FindRegion(regionId)) {
    EventActorLinks::Get().AddAiRoutePoint(entityId, regionId);
  }
}

void ZarnEventProxy::SetDefaultRoutePoint(int entityId) {
  if (ChrReady(entityId)) EventActorLinks::Get().ClearAiRoute(entityId);
}

bool ZarnEventProxy::ChangeWander(int entityId) {
  if (!ChrReady(entityId)) return false;
  // Type 3 is among the team-fixed types above, so while the character keeps it, SetTeamType and
  // SetTeamTypePlus have no effect on it.
  EventActorLinks::Get().SetChrType(entityId, 3, true);
  return true;
}

bool ZarnEventProxy::SetDisable(int entityId, bool flag) {
  if (!ChrReady(entityId)) return false;
  EventActorLinks& actors = EventActorLinks::Get();
  // The old flag has to be read before the write. ApplyDisable runs on a real change only, so
  // disabling twice in a row applies it once.
  const bool was = actors.GetChrFlag(entityId, EventChrFlag::kDisable);
  actors.SetChrFlag(entityId, EventChrFlag::kDisable, flag);
  if (was != flag) actors.ApplyDisable(entityId, flag);
  return true;
}

bool ZarnEventProxy::IsDisable(int entityId) {
  if (!ChrReady(entityId)) return false;
  EventActorLinks& actors = EventActorLinks::Get();
  // Also true for a character whose flag is clear but whose placement query answers anything but
  // 1, so this can be true without a SetDisable call.
  return actors.GetChrFlag(entityId, EventChrFlag::kDisable) ||
         actors.QueryChr(entityId, EventChrQuery::kPlacementActive) != 1;
}

// Faces the target in the horizontal plane: yaw = atan2(dx, dz) + pi of the way from the
// target, wrapped to -pi..pi; the angles become (0, yaw, 0, 1).
void ZarnEventProxy::SetAngleFoward(int entityId, int targetId) {
  if (!HasEventMan()) return;
  EventConditionLinks& world = EventConditionLinks::Get();
  const EventConditionLinks::Chr chr = world.GetChr(entityId);
  if (!chr.exists) return;
  Vec4 at, rotation;
  const EventConditionLinks::Chr target = world.GetChr(targetId);
  const EventConditionLinks::Obj obj = world.GetObj(targetId);
  // An id is tried as a character, then as an object, then as a map point; the first match wins.
  // The map point's rotation is fetched but does not affect the yaw.
  if (target.exists) {
    at = target.position;
  } else if (obj.exists) {
    at = obj.position;
  } else if (!EventActorLinks::Get().GetMapPoint(targetId, &at, &rotation)) {
    return;
  }
  tl_float32 dx = at.x - chr.position.x, dz = at.z - chr.position.z;
  const tl_float32 dy = at.y - chr.position.y;
  const tl_float32 length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Avoids dividing by zero when both stand on the same spot. The zeros then give atan2(0, 0) = 0,
  // so the character still gets a defined yaw.
  if (length > 0.0f) {
    dx /= length, dz /= length;
  } else {
    dx = dz = 0.0f;
  }
  tl_float32 yaw = std::atan2(dx, dz) + kPi;
  // Subtracts the nearest whole number of turns. With the target along +x, atan2 gives pi/2 and
  // yaw is 3pi/2; that is 0.75 of a turn, rounded to 1, which leaves -pi/2.
  yaw -= std::round(yaw / (2.0f * kPi)) * 2.0f * kPi;
  const tl_float32 angles[4] = {0.0f, yaw, 0.0f, 1.0f};
  world.SetChrRotationAngles(entityId, angles);
}

void ZarnEventProxy::ForceDead(int entityId) {
  if (!ChrReady(entityId)) return;
  EventActorLinks& actors = EventActorLinks::Get();
  // Cleared before the kill, so the forced death begins with the flag off even if
  // DisableCollection had set it.
  actors.SetChrFlag(entityId, EventChrFlag::kDisableCollection, false);
  actors.ForceChrDead(entityId);
}

// One switch drives the three arguments that OpeningDeadPlus exposes separately as drop, reward
// and record. The argument before them is false here and true there, so the two calls differ even
// with equal switches.
void ZarnEventProxy::OpeningDead(int entityId, bool full) {
  if (ChrReady(entityId)) EventActorLinks::Get().KillChr(entityId, false, full, full, full);
}

void ZarnEventProxy::OpeningDeadPlus(int entityId, bool drop, bool reward, bool record) {
  if (ChrReady(entityId)) EventActorLinks::Get().KillChr(entityId, true, drop, reward, record);
}

void ZarnEventProxy::SetTeamType(int entityId, int team) { ChangeTeam(entityId, team, true); }

void ZarnEventProxy::SetTeamTypePlus(int entityId, int team, bool reset) { ChangeTeam(entityId, team, reset); }

void ZarnEventProxy::SetTeamTypeDefault(int entityId) {
  // Does not go through ChangeTeam, so neither the fixed types nor team 5 are exempt here.
  if (ChrReady(entityId)) EventActorLinks::Get().ReapplyChrType(entityId);
}

// No test of the event manager.
void ZarnEventProxy::SetDeadMode(int entityId, bool flag) {
  if (FindChr(entityId).exists) EventActorLinks::Get().SetChrFlag(entityId, EventChrFlag::kNoDead, flag);
}

void ZarnEventProxy::SetDeadMode2(int entityId, bool flag) {
  const EventConditionLinks::Chr chr = FindChr(entityId);
  // A character with no hit points left keeps both flags as they are, even when the call would
  // clear them; SetDeadMode has no such test.
  if (!chr.exists || chr.hp <= 0) return;
  EventActorLinks::Get().SetChrFlag(entityId, EventChrFlag::kNoDead, flag);
  EventActorLinks::Get().SetChrFlag(entityId, EventChrFlag::kNoDamage, flag);
}

void ZarnEventProxy::DisableCollection(int entityId, bool flag) {
  if (ChrReady(entityId)) EventActorLinks::Get().SetChrFlag(entityId, EventChrFlag::kDisableCollection, flag);
}

namespace {

// No test of the event manager; a start alpha outside 0..1 (or not a number) keeps the
// current one.
void StartChrFade(tl_int32 entityId, bool in, tl_float32 seconds, tl_float32 startAlpha) {
  if (!FindChr(entityId).exists) return;
  EventActorLinks& actors = EventActorLinks::Get();
  // The test is phrased so that NaN fails it. Written the other way round, as below 0 or above 1,
  // it would let NaN through to StartFade.
  const tl_float32 from = startAlpha >= 0.0f && startAlpha <= 1.0f ? startAlpha : actors.GetChrAlpha(entityId);
  actors.StartFade(entityId, in, seconds, from);
}

}  // namespace

void ZarnEventProxy::ChrFadeIn(int entityId, float seconds, float startAlpha) {
  StartChrFade(entityId, true, seconds, startAlpha);
}

void ZarnEventProxy::ChrFadeOut(int entityId, float seconds, float startAlpha) {
  StartChrFade(entityId, false, seconds, startAlpha);
}

bool ZarnEventProxy::SetEventSpecialEffect(int entityId, int behaviorId) {
  if (!HasEventMan() || !FindChr(entityId).exists) return false;
  EventActorLinks& actors = EventActorLinks::Get();
  return actors.AddChrSpEffect(entityId, actors.ResolveBehaviorSpEffect(entityId, behaviorId), entityId, false);
}

// The target is the effect's owner too.
bool ZarnEventProxy::SetEventSpecialEffectOwner(int ownerId, int targetId, int behaviorId) {
  if (!HasEventMan() || !FindChr(ownerId).exists || !FindChr(targetId).exists) return false;
  EventActorLinks& actors = EventActorLinks::Get();
  // The behaviour id is resolved through the target's table, not the owner's; ownerId only has to
  // name an existing character.
  return actors.AddChrSpEffect(targetId, actors.ResolveBehaviorSpEffect(targetId, behaviorId), targetId, false);
}

bool ZarnEventProxy::EraseEventSpecialEffect(int entityId, int behaviorId) {
  if (!HasEventMan() || !FindChr(entityId).exists) return false;
  EventActorLinks& actors = EventActorLinks::Get();
  const tl_int32 effectId = actors.ResolveBehaviorSpEffect(entityId, behaviorId);
  // An id that resolves to nothing is -1 and returns false without asking for an erase.
  return effectId >= 0 && actors.EraseChrSpEffect(entityId, effectId);
}

bool ZarnEventProxy::SetEventSpecialEffect_2(int entityId, int effectId) {
  if (!HasEventMan() || !FindChr(entityId).exists) return false;
  // The id goes on as given, with no range test, whereas SetEventSpecialEffectOwner_2 turns away 0
  // and below.
  return EventActorLinks::Get().AddChrSpEffect(entityId, effectId, entityId, false);
}

// The owner character owns the effect; one the target refuses goes again.
bool ZarnEventProxy::SetEventSpecialEffectOwner_2(int ownerId, int targetId, int effectId) {
  if (!HasEventMan() || effectId <= 0 || !FindChr(ownerId).exists || !FindChr(targetId).exists) return false;
  // The only add that passes true last and names an owner who may differ from the target.
  return EventActorLinks::Get().AddChrSpEffect(targetId, effectId, ownerId, true);
}

bool ZarnEventProxy::EraseEventSpecialEffect_2(int entityId, int effectId) {
  if (!HasEventMan() || !FindChr(entityId).exists) return false;
  return EventActorLinks::Get().EraseChrSpEffect(entityId, effectId);
}

}  // namespace NS_ZARN
