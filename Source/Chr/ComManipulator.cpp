/*
 * Turns the decisions of an AI think object into the movement, facing and action requests of a
 * character's manipulator. Each Update clears the requests, lets the think run through its
 * ComThinkOwner view of the character, then copies out movement, turning and action codes, and
 * settles the facing last. PostUpdate publishes position and action states for the network. Setup
 * must have created a think before Update does more than reset, and Release gives it back.
 * Questions about the character go through the installed ComManipulatorLinks, or the base object
 * when none is installed.
 */
#include "Source/Chr/ComManipulator.h"

#include <cmath>

#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ActionCtrlLinks.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/NetManipulators.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameData/EquipAsm.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(ComManipulator, "ComManipulator");
TL_RUNTIME_BASE_CLASS(ComManipulator, ChrManipulator);

namespace {

constexpr tl_float32 kComPi = 3.14159265358979f;

ComManipulatorLinks g_comLinksBase;
ComManipulatorLinks* g_comLinks = nullptr;

// Brings an angle into -pi..pi by removing the nearest whole number of turns: 3.5 gives 3.5 -
// 6.283 = -2.783.
tl_float32 ComWrap(tl_float32 x) { return x - 2.0f * kComPi * std::round(x / (2.0f * kComPi)); }

// Request kind of each code 0..29; -1 none.
const tl_int32 kComCodeKinds[30] = {0,  5,  0,  19, 21, 20, 3,  14, -1, 15, 16, 17, 18, -1, -1,
                                    -1, -1, 9,  10, 11, 12, 2,  43, 44, 45, 46, 47, 48, 49, 50};

}  // namespace

ComManipulatorLinks& GetComManipulatorLinks() { return g_comLinks ? *g_comLinks : g_comLinksBase; }
// Only the pointer is stored, so the caller keeps ownership and must install null before
// destroying the object. Null brings the base answers back.
void SetComManipulatorLinks(ComManipulatorLinks* links) { g_comLinks = links; }

// ---- what the manipulator asks of its character

namespace {

constexpr tl_uint8 kDebug2NoAttack = 0x01;   // "No Attack" in the second debug flag byte
constexpr tl_uint8 kStateFlying = 0x20;      // state flags bit 5: the flying movement kinds
constexpr tl_uint32 kNpcMoveKindByte = 304;  // the NPC parameter row's movement kind

const ChrAsm* AssemblyOf(const ChrIns& chr) { return static_cast<const ChrAsm*>(chr.GetChrAsmConst()); }

}  // namespace

bool ComManipulatorLinks::IsAiPlayer(const ChrIns& chr) {
  // The type test has to come first, as it is what makes the downcast valid.
  return chr.IsPlayerIns() && static_cast<const PlayerIns&>(chr).IsNpcPlayer();
}

bool ComManipulatorLinks::IsLocalPlayer(const ChrIns& chr) { return chr.IsLocalPlayer(); }

bool ComManipulatorLinks::NoAttack(const ChrIns& chr) { return (chr.debugFlags2 & kDebug2NoAttack) != 0; }

tl_int32 ComManipulatorLinks::GetArmStyle(const ChrIns& chr) {
  const ChrAsm* assembly = AssemblyOf(chr);
  return assembly ? assembly->armStyle : 0;
}

bool ComManipulatorLinks::IsStatusBit5Set(const ChrIns& chr) { return (chr.stateFlags & kStateFlying) != 0; }

tl_int32 ComManipulatorLinks::GetParamKindByte(const ChrIns& chr) {
  const NpcParamRef* ref = chr.GetNpcParamRef();
  return ref ? ref->row.U8(kNpcMoveKindByte, 0) : 0;
}

tl_int32 ComManipulatorLinks::GetEquipSlotValue(const ChrIns& chr, tl_int32 group) {
  const ChrAsm* assembly = AssemblyOf(chr);
  return assembly && group >= 0 && group < ChrAsm::kSelections ? assembly->GetSelection(group) : 0;
}

tl_int32 ComManipulatorLinks::GetChrId(const ChrIns& chr) { return chr.createValue; }

bool ComManipulatorLinks::AllNoUpdateAi() { return GetChrDebugSwitches().allNoUpdateAi != 0; }

bool ComManipulatorLinks::AllNoAttack() { return GetChrDebugSwitches().allNoAttack != 0; }

bool ComManipulator::SetEquipSlotRequest(tl_int32 group, tl_int32 value) {
  if (group < 0 || group > 5) return false;
  equipSlotRequests[group] = value;
  return true;
}

// Compares before each advance, so a weapon already selected costs no step; one two steps on is
// found at the third comparison. The loop bound ends the search for an index that never comes up.
// A false result does not undo the advances made.
bool ComManipulator::SelectWeapon(ChrCtrl* ctrl, tl_int32 index) {
  ChrIns* chr = ctrl ? ctrl->chrIns : nullptr;
  if (index < 0 || !chr) return false;
  ComManipulatorLinks& links = GetComManipulatorLinks();
  for (tl_int32 i = 0; i < 7; ++i) {
    if (links.GetWeaponIndex(*chr) == index) return true;
    links.AdvanceWeapon(*chr);
  }
  return false;
}

// Neutral needs both state machines in state 0. A character without an action controller counts as
// neutral, but a controller with either machine missing does not.
bool ComManipulator::IsActionNeutral(const ChrCtrl* ctrl) const {
  const ActionCtrl* ac = ctrl && ctrl->chrIns ? ctrl->actionCtrl : nullptr;
  if (!ac) return true;
  if (!ac->machines[0].machine || !ac->machines[1].machine) return false;
  return ac->GetStateId(0) == 0 && ac->GetStateId(1) == 0;
}

// ---- the think owner

ChrIns* ComThinkOwner::GetChrIns() const { return ctrl ? ctrl->chrIns : nullptr; }

// Without a character or physics body the answer is the origin with w 1, a point, while GetAngles
// falls back to w 0.
void ComThinkOwner::GetPosition(Vec4* out) const {
  *out = ctrl && ctrl->chrIns && ctrl->havokChara ? ctrl->havokChara->GetPosition() : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
}

void ComThinkOwner::GetAngles(Vec4* out) const {
  *out = ctrl && ctrl->chrIns && ctrl->havokChara ? ctrl->havokChara->GetAngles() : Vec4{0.0f, 0.0f, 0.0f, 0.0f};
}

bool ComThinkOwner::IsStatusBitSet() const {
  ChrIns* chr = GetChrIns();
  return chr && GetComManipulatorLinks().IsStatusBit5Set(*chr);
}

bool ComThinkOwner::IsStable() const {
  ChrIns* chr = GetChrIns();
  if (!chr) return false;
  const tl_int32 kind = GetComManipulatorLinks().GetParamKindByte(*chr);
  // For kinds 7 and 8, control flag bit 10 overrides the ground: the character is reported
  // unstable even while standing. Other kinds skip this test and depend on the ground alone.
  if ((kind == 7 || kind == 8) && ctrl->actionCtrl && (ctrl->actionCtrl->flags.controlFlags & (1u << 10))) return false;
  return ctrl->StandsOnGround();
}

tl_int32 ComThinkOwner::GetEquipSlotValue(tl_int32 group) const {
  ChrIns* chr = GetChrIns();
  return chr && group >= 0 && group <= 5 ? GetComManipulatorLinks().GetEquipSlotValue(*chr, group) : 0;
}

tl_int32 ComThinkOwner::GetWeaponIndex() const {
  ChrIns* chr = GetChrIns();
  return chr ? GetComManipulatorLinks().GetWeaponIndex(*chr) : -1;
}

tl_int32 ComThinkOwner::GetMagicIndex() const {
  ChrIns* chr = GetChrIns();
  return chr ? GetComManipulatorLinks().GetMagicIndex(*chr) : -1;
}

tl_int32 ComThinkOwner::GetHandle() const {
  ChrIns* chr = GetChrIns();
  return chr ? chr->GetHandle() : -1;
}

tl_int32 ComThinkOwner::GetChrId() const {
  ChrIns* chr = GetChrIns();
  return chr ? GetComManipulatorLinks().GetChrId(*chr) : -1;
}

tl_int32 ComThinkOwner::GetAreaValue() const {
  ChrIns* chr = GetChrIns();
  return chr ? GetComManipulatorLinks().GetAreaValue(*chr) : -1;
}

bool ComThinkOwner::SetEquipSlotRequest(tl_int32 group, tl_int32 value) {
  return manipulator && manipulator->SetEquipSlotRequest(group, value);
}

bool ComThinkOwner::SelectWeapon(tl_int32 index) { return manipulator && manipulator->SelectWeapon(ctrl, index); }

void ComThinkOwner::SelectMagic(tl_int32 index) {
  ChrIns* chr = GetChrIns();
  if (index < 0 || !chr) return;
  ComManipulatorLinks& links = GetComManipulatorLinks();
  // The same walk as SelectWeapon, with ten tries and no result, so the caller is not told when
  // the index was not found.
  for (tl_int32 i = 0; i < 10; ++i) {
    if (links.GetMagicIndex(*chr) == index) return;
    links.AdvanceMagic(*chr);
  }
}

bool ComThinkOwner::IsActionNeutral() const { return !manipulator || manipulator->IsActionNeutral(ctrl); }

// ---- the manipulator

void ComManipulator::RaiseCode(tl_int32 code) {
  // Code 2 shares request kind 0 with code 0, and only this upward flick tells them apart. The
  // value adds up: primary and secondary code both 2 give y = 2.
  if (code == 2) flickDir.y += 1.0f;
  if (code < 0 || code > 29) return;
  // Codes 8 and 13 to 16 have -1 here because they change equipment instead of raising a request;
  // MapCodes handles them itself.
  const tl_int32 kind = kComCodeKinds[code];
  if (kind < 0) return;
  Raise(kind);
  // Kind 21, which comes from code 4, needs kind 1 raised with it.
  if (kind == 21) Raise(1);
}

// Translates the think's primary and secondary code into requests, equipment changes and hold
// times. Update calls it for AI players only; other characters get just the action type.
void ComManipulator::MapCodes(tl_float32 dt, ChrCtrl* ctrl) {
  ChrIns* chr = ctrl ? ctrl->chrIns : nullptr;
  ComManipulatorLinks& links = GetComManipulatorLinks();
  actionTypeRequest = -1;
  flickDir = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  // Leaves after the action type and flick are cleared, so a character barred from attacking
  // carries no old action. The local player is exempt from both switches. Hold times stay as they
  // were, since the loop at the end is not reached.
  if (chr && !links.IsLocalPlayer(*chr) && (links.AllNoAttack() || links.NoAttack(*chr))) return;
  const tl_int32 p = think ? think->GetPrimaryCode() : -1;
  const tl_int32 s = think ? think->GetSecondaryCode() : -1;
  // The secondary code counts only when the primary is negative; a primary of 0 is a real code and
  // wins.
  actionTypeRequest = p >= 0 ? p : s;
  for (tl_int32 k : {0, 7, 1, 3, 2, 5, 19, 20, 21}) requests[k] = false;
  if (p == 8) {
    if (chr && links.GetArmStyle(*chr) == 1) {
      // Code 8 toggles the arm style: from style 1 it asks for 3, from anything else for 1. In
      // style 1 a third value of 42 suppresses the request.
      if (links.GetArmStyleThirdValue(*chr) != 42) armStyleRequest = 3;
    } else {
      armStyleRequest = 1;
    }
  } else if (p >= 13 && p <= 16) {
    // Indexed by code - 13: code 13 asks for group 1 value 0, 14 for group 1 value 1, 15 for group
    // 0 value 0, and 16 for group 0 value 1.
    static const tl_int32 kGroup[4] = {1, 1, 0, 0}, kAlt[4] = {0, 1, 0, 1};
    equipSlotRequests[kGroup[p - 13]] = kAlt[p - 13];
  } else if (!(p >= 43 && p <= 50)) {
    RaiseCode(p);
  }
  // Equipment changes are taken from the primary code only, so these codes are dropped as a
  // secondary. A secondary of -1 falls out inside RaiseCode.
  if (!(s == 8 || (s >= 13 && s <= 16))) RaiseCode(s);
  // Runs after both codes are raised, since it reads the finished requests. A kind requested in
  // three successive frames of 0.03 s reaches 0.09, and one frame without it starts again at 0.
  for (tl_int32 k : {0, 1, 3, 2, 7, 19, 20, 21, 9, 10, 11, 12, 15, 16, 17, 18, 43, 44, 45, 46, 47, 48, 49, 50})
    holdTime[k] = requests[k] ? holdTime[k] + dt : 0.0f;
}

void ComManipulator::Setup(ChrIns* owner, tl_int32 argument) {
  // A second call while a think exists changes nothing, so the first think is not lost. After
  // Release a new one can be made.
  if (!owner || think) return;
  think = GetComManipulatorLinks().CreateThink(*this, *owner, argument);
  if (!think) return;
  // The controller goes in before the binding, so a think that queries its owner during BindOwner
  // already finds the character.
  thinkOwner.ctrl = owner->GetCtrl();
  think->BindOwner(&thinkOwner, false);
  if (owner->debugMenuNodes[0]) think->RegisterDebugMenu(owner->debugMenuNodes[0]);
}

void ComManipulator::BuildDebugMenu(void* parent) {
  if (think && parent) think->RegisterDebugMenu(static_cast<DbgMenuItemNode*>(parent));
}

void ComManipulator::Release(tl_int32 argument) {
  (void)argument;
  if (!think) return;
  // The think is returned through the links and not deleted here, so the links installed now must
  // accept what CreateThink handed out. Clearing the pointer turns the later notifications into
  // no-ops.
  GetComManipulatorLinks().ReleaseThink(think);
  think = nullptr;
}

void ComManipulator::Init(const Vec4& position, const Vec4& angles, ChrCtrl* ctrl) {
  ChrManipulator::Init(position, angles, ctrl);
  if (think) {
    thinkOwner.ctrl = ctrl;
    think->BindOwner(&thinkOwner, true);
  }
  // Movement is applied one update late, so a direction left from before the placement would
  // otherwise still be walked in the next update.
  nextMoveDir = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
}

void ComManipulator::OnActivated(const Vec4& position, const Vec4& angles) {
  (void)position, (void)angles;
  if (think) think->ResetTargeting();
}

void ComManipulator::OnDamaged(const void* hit) {
  // The hit pointer is cast without a check and must point at a ChrHitRecord. The attacker passed
  // along may be null, for instance when the record names none.
  if (think && hit) think->OnDamage(GetComManipulatorLinks().GetAttacker(hit), static_cast<const ChrHitRecord*>(hit));
}

ChrIns* ComManipulatorLinks::GetAttacker(const void* hit) {
  const auto* record = static_cast<const ChrHitRecord*>(hit);
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  // Handle -1 means no attacker and is not looked up.
  return record && man && record->attackerHandle != -1 ? man->GetChrInsByHandle(record->attackerHandle) : nullptr;
}

void ComManipulator::OnHitFromCharacter(const void* hit) {
  if (think && GetComManipulatorLinks().IsCharacterHit(hit)) think->SetWasHit();
}

void ComManipulator::OnLanded() {
  if (think) think->SetLanded();
}

void ComManipulator::NotifyActionCancel() {
  if (think) think->SetActionCancel();
}

void ComManipulator::NotifyThinkEvent() {
  if (think) think->SetThinkEvent();
}

void ComManipulator::OnSpecialHit(const void* hit) {
  (void)hit;
  if (think) think->SetSpecialHit();
}

void ComManipulator::GetTarget(ManipulatorTarget* out) const {
  if (think)
    think->GetTarget(out);
  else
    *out = ManipulatorTarget();
}

namespace {

// The yaw that looks from `from` toward `to` (atan2 of the normalised difference + pi).
tl_float32 ComYawToward(const Vec4& from, const Vec4& to) {
  // The height difference enters only the length, and x and z are divided alike, so it does not
  // alter the yaw. A target straight along +z gives atan2(0, 1) + pi = pi. Equal points skip the
  // division and also give pi. The result lies in 0..2 pi, so differences from it need wrapping.
  tl_float32 x = to.x - from.x, y = to.y - from.y, z = to.z - from.z;
  const tl_float32 len = std::sqrt(x * x + y * y + z * z);
  if (len > 0.0f) x /= len, z /= len;
  return std::atan2(x, z) + kComPi;
}

}  // namespace

// Chooses what the character looks at, overriding the angles Update took from the think. In
// battle, or with a placement value below 1, that is the first target. Otherwise a standing
// character with a look target faces that one, and the rest face the nearest character or keep
// their own angles.
void ComManipulator::Face(ChrCtrl* ctrl, bool canAct) {
  if (!think || !think->IsLookFlagSet()) return;
  ChrIns* chr = ctrl ? ctrl->chrIns : nullptr;
  const Vec4 here = ctrl ? ctrl->GetPhysicsPosition() : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  ComManipulatorLinks& links = GetComManipulatorLinks();
  auto faceTarget = [&]() {
    Vec4 target;
    // With no target position, targetAngles keeps the value it already had.
    if (!think->GetFirstTargetPosition(&target)) return;
    targetAngles = Vec4{0.0f, ComYawToward(here, target), 0.0f, 0.0f};
  };
  if (!chr || links.GetPlacementValue(*chr) < 1 || think->IsBattleState()) {
    faceTarget();
    return;
  }
  // The limit is on the squared length, so a movement below about 0.032 counts as standing still.
  if (lookTargetId != -1 && (moveDir.x * moveDir.x + moveDir.y * moveDir.y + moveDir.z * moveDir.z) < 0.001f) {
    WorldChrManImp* world = WorldChrManImp::GetInstance();
    ChrIns* other = world ? world->GetChrInsByHandle(lookTargetId) : nullptr;
    if (other) {
      const Vec4 there = other->GetCtrl() ? other->GetCtrl()->GetPhysicsPosition() : here;
      const tl_float32 yaw = ComYawToward(here, there);
      // lookAngles is the turn still to make, targetAngles the absolute yaw. With yaw 6.0 and a
      // current 0.2 the difference 5.8 wraps to -0.483, the short way round. ctrl cannot be null
      // here, since chr came from it.
      if (canAct) lookAngles = Vec4{0.0f, ComWrap(yaw - ctrl->GetAngles().y), 0.0f, 0.0f};
      targetAngles = Vec4{0.0f, yaw, 0.0f, 0.0f};
    } else {
      faceTarget();
    }
    return;
  }
  Vec4 nearest;
  if (think->FindNearestCharacter(4.0f, &nearest))
    targetAngles = Vec4{0.0f, ComYawToward(here, nearest), 0.0f, 0.0f};
  else
    targetAngles = ctrl->GetAngles();
}

void ComManipulator::Update(tl_float32 dt, ChrCtrl* ctrl) {
  ResetRequests();
  ActionCtrl* ac = ctrl ? ctrl->actionCtrl : nullptr;
  // Comes before the think test, so the command reset is requested even for a manipulator without
  // a think.
  if (ac) ac->RequestCommandReset();
  if (!think) return;
  bool canAct = true;
  if (ac) {
    const ActionFlags& f = ac->flags;
    // Without an action controller the character can always act. Otherwise one of these is enough:
    // machine 1 enabled, cancel bit 0 together with misc bit 5, action bit 5, or cancel bit 1 or
    // 4.
    canAct = ac->machines[1].isEnabled || ((f.cancelFlags & 1u) && (f.miscBits & (1u << 5))) ||
             (f.actionFlags & (1u << 5)) || (f.cancelFlags & ((1u << 1) | (1u << 4)));
  }
  ComManipulatorLinks& links = GetComManipulatorLinks();
  ChrIns* chr = ctrl ? ctrl->chrIns : nullptr;
  if (canAct && !(ctrl && ctrl->warpPending)) {
    thinkOwner.ctrl = ctrl;
    // Bound again in each acting frame, so the think works with the controller passed to this
    // call.
    think->BindOwner(&thinkOwner, false);
    const bool throwing = chr && GetActionCtrlLinks().AskChr(*chr, ActionChrFact::ThrowNodeState, 0) > 0;
    // Only the think's own step is held back by the debug switch or a throw; the movement, turning
    // and actions below still use its last answers.
    if (!links.AllNoUpdateAi() && !throwing) think->Update(dt);
    // Movement, one frame late.
    Vec4 d = {0.0f, 0.0f, 0.0f, 0.0f};
    if (think->GetMoveMode() != 0 && think->GetMoveState() != 0) {
      const Vec4 here = ctrl ? ctrl->GetPhysicsPosition() : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
      const Vec4 t = think->GetTargetPoint();
      d = Vec4{t.x - here.x, 0.0f, t.z - here.z, 0.0f};
      const tl_float32 len = std::sqrt(d.x * d.x + d.z * d.z);
      // Shortened to length 1 only when longer, so the character slows as it arrives: 5 away gives
      // 1, 0.4 away gives 0.4. Move mode 1 then halves these to 0.5 and 0.2.
      if (len > 1.0f) d = Vec4{d.x / len, 0.0f, d.z / len, 0.0f};
      if (think->GetMoveMode() == 1) d = Vec4{d.x * 0.5f, 0.0f, d.z * 0.5f, 0.0f};
      tl_float32 radius = 0.0f, height = 0.0f;
      if (ctrl && ctrl->havokChara) ctrl->havokChara->GetCapsule(&radius, &height);
      // Dead zone of one hundredth of the capsule height, so a character of height 1.8 stops below
      // 0.018 instead of jittering around the point. Without a physics body the height is 0 and
      // only an exact zero counts as arrived.
      if (std::sqrt(d.x * d.x + d.z * d.z) <= 0.01f * height)
        d = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
      else
        dashRequest = think->WantsRun();
    }
    // The order makes the delay: the direction stored by the previous acting frame is used now,
    // and this frame's waits for the next. Swapping the two lines would remove it.
    moveDir = worldMoveDir = nextMoveDir;
    nextMoveDir = d;
    // Turning.
    const Vec4 a = ctrl ? ctrl->GetAngles() : Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    const Vec4 t = think->GetWantedAngles();
    // Wrapped per axis, so a turn across the -pi/pi seam takes the short way.
    lookAngles = Vec4{ComWrap(t.x - a.x), ComWrap(t.y - a.y), ComWrap(t.z - a.z), 0.0f};
    targetAngles = t;
    // Actions.
    if (chr && links.IsAiPlayer(*chr)) {
      MapCodes(dt, ctrl);
    } else if (links.AllNoAttack() || (chr && links.NoAttack(*chr))) {
      actionTypeRequest = -1;
    } else {
      actionTypeRequest = think->GetPrimaryCode() >= 0 ? think->GetPrimaryCode() : think->GetSecondaryCode();
    }
  }
  // Facing runs also for a frame that could not act.
  Face(ctrl, canAct);
}

void ComManipulator::PostUpdate(ChrCtrl* ctrl) {
  ChrIns* chr = ctrl ? ctrl->chrIns : nullptr;
  // A suppressed character publishes neither position nor states.
  if (chr && GetComManipulatorLinks().SuppressesPublication(*chr)) return;
  NetManipulatorLinks& table = GetNetManipulatorLinks();
  const Vec4 p = ctrl ? ctrl->GetPhysicsPosition() : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  const Vec4 a = ctrl ? ctrl->GetAngles() : Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  table.PublishAiPosition(ownerHandle, p, a);
  const ActionCtrl* ac = ctrl ? ctrl->actionCtrl : nullptr;
  // Machine 1's state goes first, then machine 0's; -1 stands for both when there is no action
  // controller.
  table.PublishAiStates(ownerHandle, ac ? ac->EncodeState(1) : -1, ac ? ac->EncodeState(0) : -1);
}

void ComManipulator::DrawDebug() {
  if (!think) return;
  think->DrawDebug();
  // The controller of the latest binding, since this call receives none; it is null until one has
  // been set.
  ChrCtrl* ctrl = thinkOwner.ctrl;
  if (!think->IsDebugDisplayOn() || !ctrl || !ctrl->chrIns) return;
  tl_float32 radius = 0.0f, height = 0.0f;
  if (ctrl->havokChara) ctrl->havokChara->GetCapsule(&radius, &height);
  Vec4 at = ctrl->GetPhysicsPosition();
  // Lifts the marker by the capsule height to the top of the character; without a physics body it
  // stays at the position itself.
  at.y += height;
  GetComManipulatorLinks().DrawDebugSphere(at, 0.05f, Vec4{0.894f, 0.801f, 0.911f, 1.0f});
}

}  // namespace NS_ZARN
