/*
 * Connects a think to the targeting module from both sides. The owner class answers the module's
 * questions from the think's character, looked up anew for each question, with neutral values when
 * there is none; ChrAiThinkTargeting passes the think's requests down and brings states and events
 * back up. Requests and event bytes exist twice, in the think's base part and in the system, so
 * Update and CollectEvents merge them, and clearing has to reach both.
 */
#include "Source/AiChr/ChrAiTargeting.h"

#include <new>

#include "Source/AiChr/ChrAiThink.h"
#include "Source/Ai/TeamAi.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/WorldChrManImp.h"

namespace NS_ZARN {

ChrIns* AiThinkTargetingSystemOwner::GetChr() const {
  auto* chr = dynamic_cast<ChrAiThink*>(think_);
  return chr ? chr->GetChrIns() : nullptr;
}

tl_int32 AiThinkTargetingSystemOwner::GetTeamType() const {
  const ChrIns* chr = GetChr();
  return chr ? chr->GetTeamType() : 0;
}

// The array is preset so that a think without a character reports the origin. The w component is
// forced to 1 whatever the character wrote.
Vec4 AiThinkTargetingSystemOwner::GetPosition() const {
  const ChrIns* chr = GetChr();
  tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (chr) chr->GetPhysicsPosition(p);
  return Vec4{p[0], p[1], p[2], 1.0f};
}

Vec4 AiThinkTargetingSystemOwner::GetRotation() const {
  const ChrIns* chr = GetChr();
  tl_float32 a[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (chr) chr->GetPhysicsAngles(a);
  return Vec4{a[0], a[1], a[2], a[3]};
}

// Without a character the forward is +z, a unit vector, so direction tests in the module do not
// meet a zero length.
Vec4 AiThinkTargetingSystemOwner::GetForward() const {
  const ChrIns* chr = GetChr();
  tl_float32 f[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  if (chr) chr->GetFrontDirection(f);
  return Vec4{f[0], f[1], f[2], 0.0f};
}

tl_float32 AiThinkTargetingSystemOwner::GetEyeHeight() const {
  ChrIns* chr = GetChr();
  return chr ? chr->GetPhysicsHeightA() : 0.0f;
}

tl_float32 AiThinkTargetingSystemOwner::GetBodyRadius() const {
  ChrIns* chr = GetChr();
  return chr ? chr->GetPhysicsHeightB() : 0.0f;
}

const NpcThinkParamRef* AiThinkTargetingSystemOwner::GetThinkParam() const { return &think_->npcThinkParam; }

bool AiThinkTargetingSystemOwner::UsesFullConcealment() const {
  const ChrIns* chr = GetChr();
  return chr && chr->IsChrType2OrInitAttribute2();
}

bool AiThinkTargetingSystemOwner::CanSearch() const {
  const ChrIns* chr = GetChr();
  if (!chr) return false;
  const ChrPhysicsState* physics = GetChrWorldLinks().GetPhysics(*chr);
  return !physics || physics->floorContact != 0;
}

bool AiThinkTargetingSystemOwner::HasSpEffectPredicate2() const {
  const ChrIns* chr = GetChr();
  return chr && chr->AnyEffectPassesTest2();
}

bool AiThinkTargetingSystemOwner::HasSpEffectPredicate1() const {
  const ChrIns* chr = GetChr();
  return chr && chr->AnyEffectPassesTest1();
}

bool AiThinkTargetingSystemOwner::HasHearingBlock(tl_int32 kind) const {
  const ChrIns* chr = GetChr();
  return chr && chr->HasSpecialEffectFlag(kind);
}

// Results are ORed into out, so blocks the caller has already set survive; the caller must
// initialise the array.
void AiThinkTargetingSystemOwner::GetHearingBlocks(bool out[3]) const {
  const ChrIns* chr = GetChr();
  tl_uint8 bits[3] = {};
  if (chr) chr->GetSpecialEffectFlagBits(bits);
  for (tl_int32 i = 0; i < 3; ++i) out[i] = out[i] || bits[i] != 0;
}

tl_int32 AiThinkTargetingSystemOwner::GetHandle() const {
  const ChrIns* chr = GetChr();
  return chr ? chr->GetHandle() : -1;
}

// The caller must resolve before anything is written, so a stale handle leaves the old marker in
// place. Then the marker takes the given place and the caller joins the list as a friend.
bool ChrAiThinkTargeting::MarkHelpCaller(tl_int32 callerHandle, const tl_float32 position[4], const tl_float32 angles[4]) {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  const ChrIns* caller = man && callerHandle != -1 ? man->GetChrInsByHandle(callerHandle) : nullptr;
  if (!caller) return false;
  system_.GetList().SetMarker(Vec4{position[0], position[1], position[2], position[3]},
                              Vec4{angles[0], angles[1], angles[2], angles[3]}, 0.0f, -10.0f);
  system_.GetList().AddOrRefreshFriend(99, caller, kSourcePriority);
  return true;
}

bool ChrAiThinkTargeting::SetFixedMoveTarget(const tl_float32 position[4]) {
  return system_.GetList().SetMarker(Vec4{position[0], position[1], position[2], position[3]},
                                     Vec4{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, -10.0f);
}

void* AiThinkTargetingSystemOwner::GetTeamAi() const { return think_ ? think_->team : nullptr; }
// The platoon as the base AiPlatoonBase (the targeting casts it back).
void* AiThinkTargetingSystemOwner::GetPlatoon() const { return think_ ? think_->platoon : nullptr; }

// The record carries the target's handle first and the own character's second. A think without a
// team, a character or a blackboard adds nothing.
void AiThinkTargetingSystemOwner::OnBattleTarget(const ITargetCharaAccessor* target) {
  TeamAi* team = think_ ? think_->team : nullptr;
  const ChrIns* chr = GetChr();
  if (!team || !chr || !target || !team->GetBlackboard()) return;
  team->GetBlackboard()->AddRecord(TeamRecord::kRescue, 3.0f, 0.0f, target->GetHandle(), chr->GetHandle());
}

bool AiThinkTargetingSystemOwner::IsOnLadder() const {
  return think_ && GetChr() && think_->GetThinkOwner() && think_->GetThinkOwner()->HasPendingActionRequest();
}

// Requests are handed over before the system runs, so they take effect in this same update, and
// are cleared here so that they act once. They are only ever raised, so a request the system
// already holds is not lost.
void ChrAiThinkTargeting::Update(tl_float32 dt) {
  // The think's requests (a reset of the character, events) go to the system.
  if (refreshRequest) system_.refreshRequest = true;
  if (removeAllRequest) system_.removeAllRequest = true;
  refreshRequest = removeAllRequest = false;
  system_.Update(dt);
  totalState = system_.GetTotalState();
  previousTotalState = system_.GetPreviousTotalState();
  // Only changes are stored, and once the eight places are full later changes are dropped, so the
  // history keeps the first ones and not the latest.
  if (totalState != previousTotalState && historyCount_ < kHistory) history_[historyCount_++] = totalState;
}

// DispatchNotification and CheckParryTiming may have marked the think's copy while the system
// holds its own. Both are merged before the system turns them into event bits.
void ChrAiThinkTargeting::CollectEvents(tl_uint32 out[2]) {
  for (tl_int32 i = 0; i < kNotificationBytes; ++i) system_.notification[i] = system_.notification[i] || notification[i];
  system_.parryTiming = system_.parryTiming || parryTiming;
  system_.CollectEvents(out);
}

// Both copies must go: a byte left in the base part would be merged again at the next
// CollectEvents.
void ChrAiThinkTargeting::ClearEvents() {
  AiThinkTargeting::ClearEvents();
  system_.ClearEvents();
}

void ChrAiThinkTargeting::RemoveAllTargets() {
  system_.RemoveAllTargets();
  AiThinkTargeting::RemoveAllTargets();
}

void ChrAiThinkTargeting::GetTopTargetPosition(tl_float32 out[4]) const {
  const Vec4 p = system_.GetTopTargetPosition();
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
  out[3] = p.w;
}

tl_int32 ChrAiThinkTargeting::GetTopTargetHandle() const {
  const ITargetCharaAccessor* a = system_.GetTopTarget();
  return a ? a->GetHandle() : -1;
}

tl_int32 ChrAiThinkTargeting::GetTopTargetEventEntityId() const {
  const ITargetCharaAccessor* a = system_.GetTopTarget();
  return a ? a->GetEventEntityId() : -1;
}

// A pass is remembered in the think's copy for CollectEvents; a failed check leaves an earlier
// pass standing.
bool ChrAiThinkTargeting::CheckParryTiming(tl_int32 notifierHandle) {
  const bool passed = system_.CheckParryTiming(notifierHandle);
  if (passed) parryTiming = true;
  return passed;
}

bool ChrAiThinkTargeting::AddLastTarget(tl_int32 handle) {
  const ChrIns* chr = handle != -1 ? GetChrActionLinks().FindChrByHandle(handle) : nullptr;
  return chr && system_.GetList().AddLastTarget(chr);
}

// The system fills a local pair first, so whatever it does to its output cannot erase bits already
// in out.
void ChrAiThinkTargeting::OnDamaged(tl_uint32 out[2], const ChrIns* attacker, bool hitFlagByte) {
  tl_uint32 bits[2] = {};
  system_.OnDamaged(bits, attacker, hitFlagByte);
  out[0] |= bits[0];
  out[1] |= bits[1];
}

AiThinkTargeting* MakeChrAiThinkTargeting(AiThink& think) { return new (std::nothrow) ChrAiThinkTargeting(&think); }

// Null for a null think, a think without targeting, or targeting of another class. The pointer
// refers to a member, so it is valid only as long as the think keeps its targeting.
TargetingSystem* GetTargetingSystemOf(AiThink* think) {
  auto* t = think ? dynamic_cast<ChrAiThinkTargeting*>(think->GetTargeting()) : nullptr;
  return t ? &t->System() : nullptr;
}

}  // namespace NS_ZARN
