/*
 * Turns the codes, target point and angles of a think object into one character's requests,
 * movement and turning. Update resets the requests, then stops early without a think object, when
 * the action state admits no input, or during a pending warp. A direction computed in one update
 * goes out in a later one through nextMoveDir. For characters the links call AI players, MapCodes
 * and RaiseCode translate codes into request kinds; the others get at most an action type.
 */
#include "Source/Game/Chr/ComManipulator.h"

#include <cmath>

#include "Source/Game/Chr/ActionCtrl.h"
#include "Source/Game/Chr/ChrCtrl.h"
#include "Source/Game/Chr/ChrCtrlParts.h"
#include "Source/Game/Chr/ChrIns.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(ComManipulator, "ComManipulator");
TL_RUNTIME_BASE_CLASS(ComManipulator, ChrManipulator);

namespace {

constexpr tl_float32 kComPi = 3.14159265358979f;

ComManipulatorLinks g_comLinksBase;
ComManipulatorLinks* g_comLinks = nullptr;

tl_float32 ComWrap(tl_float32 x) { return x - 2.0f * kComPi * std::round(x / (2.0f * kComPi)); }

// Request kind of each code 0..29; -1 none.
const tl_int32 kComCodeKinds[30] = {0,  5,  0,  19, 21, 20, 3,  14, -1, 15, 16, 17, 18, -1, -1,
                                    -1, -1, 9,  10, 11, 12, 2,  43, 44, 45, 46, 47, 48, 49, 50};

}  // namespace

ComManipulatorLinks& GetComManipulatorLinks() { return g_comLinks ? *g_comLinks : g_comLinksBase; }
void SetComManipulatorLinks(ComManipulatorLinks* links) { g_comLinks = links; }

bool ComManipulator::SetEquipSlotRequest(tl_int32 group, tl_int32 value) {
  if (group < 0 || group > 5) return false;
  equipSlotRequests[group] = value;
  return true;
}

bool ComManipulator::SelectWeapon(ChrCtrl* ctrl, tl_int32 index) {
  ChrIns* chr = ctrl ? ctrl->chrIns : nullptr;
  if (index < 0 || !chr) return false;
  ComManipulatorLinks& links = GetComManipulatorLinks();
  // The current weapon is compared before each advance, so a match at the start changes nothing.
  // The bound ends the search for an index that never comes up.
  for (tl_int32 i = 0; i < 7; ++i) {
    if (links.GetWeaponIndex(*chr) == index) return true;
    links.AdvanceWeapon(*chr);
  }
  return false;
}

bool ComManipulator::IsActionNeutral(const ChrCtrl* ctrl) const {
  const ActionCtrl* ac = ctrl && ctrl->chrIns ? ctrl->actionCtrl : nullptr;
  if (!ac) return true;
  // No action control at all counts as neutral, but a control lacking either machine does not.
  if (!ac->machines[0].machine || !ac->machines[1].machine) return false;
  return ac->GetStateId(0) == 0 && ac->GetStateId(1) == 0;
}

void ComManipulator::RaiseCode(tl_int32 code) {
  // Added, not set: if the primary and secondary codes are both 2, y ends at 2.0. This is why
  // MapCodes zeroes flickDir first.
  if (code == 2) flickDir.y += 1.0f;
  if (code < 0 || code > 29) return;
  const tl_int32 kind = kComCodeKinds[code];
  if (kind < 0) return;
  Raise(kind);
  // Kind 21, reached from code 4, brings kind 1 with it.
  if (kind == 21) Raise(1);
}

void ComManipulator::MapCodes(tl_float32 dt, ChrCtrl* ctrl) {
  ChrIns* chr = ctrl ? ctrl->chrIns : nullptr;
  ComManipulatorLinks& links = GetComManipulatorLinks();
  actionTypeRequest = -1;
  flickDir = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  // The action type and flick are reset before this return, so a character barred from attacking
  // keeps neither from an earlier frame.
  if (chr && !links.IsLocalPlayer(*chr) && links.NoAttack(*chr)) return;
  const tl_int32 p = think ? think->GetPrimaryCode() : -1;
  const tl_int32 s = think ? think->GetSecondaryCode() : -1;
  actionTypeRequest = p >= 0 ? p : s;
  for (tl_int32 k : {0, 7, 1, 3, 2, 5, 19, 20, 21}) requests[k] = false;
  if (p == 8) {
    if (chr && links.GetArmStyle(*chr) == 1) {
      if (links.GetArmStyleThirdValue(*chr) != 42) armStyleRequest = 3;
    } else {
      armStyleRequest = 1;
    }
  } else if (p >= 13 && p <= 16) {
    static const tl_int32 kGroup[4] = {1, 1, 0, 0}, kAlt[4] = {0, 1, 0, 1};
    // Code 14 gives index 1, so equipSlotRequests[1] becomes 1; code 15 gives index 2, so
    // equipSlotRequests[0] becomes 0.
    equipSlotRequests[kGroup[p - 13]] = kAlt[p - 13];
  } else if (!(p >= 43 && p <= 50)) {
    RaiseCode(p);
  }
  // Arm style and equip slots answer to the primary code alone. A code of -1 needs no check here,
  // since RaiseCode ignores it.
  if (!(s == 8 || (s >= 13 && s <= 16))) RaiseCode(s);
  for (tl_int32 k : {0, 1, 3, 2, 7, 19, 20, 21, 9, 10, 11, 12, 15, 16, 17, 18, 43, 44, 45, 46, 47, 48, 49, 50})
    holdTime[k] = requests[k] ? holdTime[k] + dt : 0.0f;
}

void ComManipulator::Update(tl_float32 dt, ChrCtrl* ctrl) {
  ResetRequests();
  ActionCtrl* ac = ctrl ? ctrl->actionCtrl : nullptr;
  // Comes before the early returns, so the reset is requested even when the character gets no
  // further input this frame.
  if (ac) ac->RequestCommandReset();
  if (!think) return;
  bool canAct = true;
  if (ac) {
    const ActionFlags& f = ac->flags;
    // Bit 0 of cancelFlags counts only together with bit 5 of miscBits; each of the other cancel
    // bits is enough alone.
    canAct = ac->machines[1].isEnabled || ((f.cancelFlags & 1u) && (f.miscBits & (1u << 5))) ||
             (f.actionFlags & (1u << 5)) || (f.cancelFlags & ((1u << 1) | (1u << 4)));
  }
  if (!canAct || (ctrl && ctrl->warpPending)) return;
  think->Update(dt);
  // Movement, one frame late.
  Vec4 d = {0.0f, 0.0f, 0.0f, 0.0f};
  if (think->GetMoveMode() != 0 && think->GetMoveState() != 0) {
    const Vec4 here = ctrl ? ctrl->GetPhysicsPosition() : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
    const Vec4 t = think->GetTargetPoint();
    d = Vec4{t.x - here.x, 0.0f, t.z - here.z, 0.0f};
    const tl_float32 len = std::sqrt(d.x * d.x + d.z * d.z);
    // Only vectors longer than 1 are scaled down, so within one unit of the target the input
    // shrinks with the distance.
    if (len > 1.0f) d = Vec4{d.x / len, 0.0f, d.z / len, 0.0f};
    if (think->GetMoveMode() == 1) d = Vec4{d.x * 0.5f, 0.0f, d.z * 0.5f, 0.0f};
    tl_float32 radius = 0.0f, height = 0.0f;
    if (ctrl && ctrl->havokChara) ctrl->havokChara->GetCapsule(&radius, &height);
    // The dead zone is 1% of the capsule height, tested after the halving. At height 1.8 it is
    // 0.018, which in mode 1 means 0.036 from the target. Without a physics character the height
    // is 0 and only a zero vector falls in it.
    if (std::sqrt(d.x * d.x + d.z * d.z) <= 0.01f * height)
      d = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    else
      dashRequest = think->WantsRun();
  }
  // The stored direction goes out before the new one replaces it; swapping these two lines would
  // remove the one-frame delay.
  moveDir = worldMoveDir = nextMoveDir;
  nextMoveDir = d;
  // Turning.
  const Vec4 a = ctrl ? ctrl->GetAngles() : Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  const Vec4 t = think->GetWantedAngles();
  // The difference is wrapped so the turn takes the short way: wanted 3.0 from -3.0 gives 6.0,
  // which becomes about -0.283.
  lookAngles = Vec4{ComWrap(t.x - a.x), ComWrap(t.y - a.y), ComWrap(t.z - a.z), 0.0f};
  targetAngles = t;
  // Actions.
  ChrIns* chr = ctrl ? ctrl->chrIns : nullptr;
  if (chr && GetComManipulatorLinks().IsAiPlayer(*chr)) {
    MapCodes(dt, ctrl);
  } else if (chr && GetComManipulatorLinks().NoAttack(*chr)) {
    actionTypeRequest = -1;
  } else {
    actionTypeRequest = think->GetPrimaryCode() >= 0 ? think->GetPrimaryCode() : think->GetSecondaryCode();
  }
}

}  // namespace NS_ZARN
