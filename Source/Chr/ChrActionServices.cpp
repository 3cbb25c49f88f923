// The bases of the character gates whose services are in this program: the player game
// data's HeroPoint and attuned magic, the action controller's event mode, cancel test,
// action flags and animation request, the animation controller's time-act offset, the
// player tests, the physics world's ray and the character's aim, stamina and weapon
// animation ids.
#include "Source/Anim/AnimCtrl.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ActionCtrlLinks.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrFrameLinks.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrLinks.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/EquipMagicData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

EquipMagicData* ServiceMagicData(const PlayerGameData* data) {
  return data ? const_cast<PlayerGameData*>(data)->equipGameData.GetMagicData() : nullptr;
}

ActionCtrl* ServiceActionCtrl(const ChrIns& chr) {
  const ChrCtrl* ctrl = chr.GetCtrl();
  return ctrl ? ctrl->actionCtrl : nullptr;
}

}  // namespace

// ---- the player game data

tl_int32 ChrFrameLinks::GetHeroPoint(const PlayerGameData* data) { return data ? data->param.humanity : 0; }

void ChrFrameLinks::SetHeroPoint(PlayerGameData* data, tl_int32 value) {
  if (data) data->param.humanity = value;
}

bool ChrFrameLinks::HasMagicUses(const PlayerGameData* data, tl_int32 magicId, tl_int32 n) {
  const EquipMagicData* magic = ServiceMagicData(data);
  return magic && magic->HasMagicUses(MagicParamRef(magicId), n);
}

tl_int32 ChrFrameLinks::AddMagicUses(PlayerGameData* data, tl_int32 magicId, tl_int32 delta) {
  EquipMagicData* magic = ServiceMagicData(data);
  return magic ? magic->AddMagicUses(MagicParamRef(magicId), delta) : 0;
}

void ChrActionLinks::AddMagicUses(PlayerGameData* data, tl_int32 magicId, tl_int32 delta) {
  if (EquipMagicData* magic = ServiceMagicData(data)) magic->AddMagicUses(MagicParamRef(magicId), delta);
}

// ---- the action controller

void ChrActionLinks::SetEventMode(ChrIns& chr, bool on) {
  if (ActionCtrl* action = ServiceActionCtrl(chr)) action->SetEventMode(on);
}

bool ChrActionLinks::IsMoveInputCancelling(const ChrIns& chr) {
  const ActionCtrl* action = ServiceActionCtrl(chr);
  if (!action || !(action->flags.actionFlags & (1u << 5))) return false;
  const ChrManipulator* m = chr.GetCtrl()->GetActiveManipulator();
  return m && (m->moveDir.x != 0.0f || m->moveDir.y != 0.0f || m->moveDir.z != 0.0f);
}

void ChrActionLinks::RaiseActionFlag(ChrIns& chr, tl_int32 bit) {
  ActionCtrl* action = ServiceActionCtrl(chr);
  if (action && bit >= 0 && bit < 32) action->SetFlagWordBits(0, 1u << bit, true);
}

void ChrActionLinks::RequestAnimation(ChrIns& chr, tl_int32 animId) {
  if (ActionCtrl* action = ServiceActionCtrl(chr)) action->RequestAnimation(animId, 1.0f);
}

// The time-act offset is the animation controller's third id offset, the one the frame's
// dispatch clears and keeps when no event sets it; the character's saved offsets follow.
void ChrActionLinks::SetTimeActOffset(ChrIns& chr, tl_int32 offset) {
  ChrCtrl* ctrl = chr.GetCtrl();
  if (ctrl && ctrl->animCtrl) ctrl->animCtrl->SetAnimIdOffset(2, offset);
  if (chr.backup) chr.backup->animIdOffsets[2] = offset;
}

// ---- the player tests

bool ChrActionLinks::IsNpcPlayer(const ChrIns& chr) {
  return chr.IsPlayerIns() && static_cast<const PlayerIns&>(chr).IsNpcPlayer();
}

tl_int32 ChrActionLinks::GetSessionSlot(const ChrIns& chr) {
  return chr.IsPlayerIns() ? GetChrOnlineLinks().GetSessionSlot(static_cast<const PlayerIns&>(chr)) : -1;
}

bool ChrActionLinks::GetTargetPosition(const ChrIns& chr, tl_float32 out[4]) {
  const ChrCtrl* ctrl = chr.GetCtrl();
  const ChrManipulator* m = ctrl ? ctrl->GetActiveManipulator() : nullptr;
  if (!m) return false;
  ManipulatorTarget target;
  m->GetTarget(&target);
  if (target.empty) return false;
  out[0] = target.position.x, out[1] = target.position.y, out[2] = target.position.z, out[3] = target.position.w;
  return true;
}

void ChrActionLinks::SetBoneGroupMask(ChrIns& chr, tl_uint32 mask) {
  ChrCtrl* ctrl = chr.GetCtrl();
  if (ctrl && ctrl->ragdoll) ctrl->ragdoll->SetBoneGroupMask(mask);
}

// ---- the physics world

bool ChrActionLinks::CastRay(const tl_float32 from[4], const tl_float32 direction[4], tl_int32 filter,
                             tl_float32 hit[4]) {
  const ZarnHavokManImp* man = ZarnHavokManImp::GetInstance();
  const ZarnPhysWorld* world = man ? man->GetWorld() : nullptr;
  if (!world) return false;
  hkVector4 point;
  if (!world->RayCastClosest(hkVector4(from[0], from[1], from[2], 0.0f),
                             hkVector4(direction[0], direction[1], direction[2], 0.0f),
                             static_cast<tl_uint32>(filter), &point))
    return false;
  hit[0] = point.x, hit[1] = point.y, hit[2] = point.z, hit[3] = 1.0f;
  return true;
}

// ---- the action control's questions of its character

void ActionCtrlLinks::SetAimBit(ChrIns& chr, bool on) { chr.SetAimMode(on); }

tl_float32 ActionCtrlLinks::GetStaminaRatio(const ChrIns& chr) {
  return chr.maxStamina > 0 ? static_cast<tl_float32>(chr.stamina) / static_cast<tl_float32>(chr.maxStamina) : 0.0f;
}

tl_float32 ActionCtrlLinks::GetDashTime(const ChrCtrl& ctrl, bool superDash) {
  if (!ctrl.walkAnim) return 0.0f;
  return superDash ? ctrl.walkAnim->GetSuperDashTime() : ctrl.walkAnim->GetDashTime();
}

tl_int32 ActionCtrlLinks::ResolveWeaponAnimId(const ChrIns& chr, tl_int32 hand, tl_int32 baseId) {
  return chr.ResolveWeaponAnimId(hand, baseId);
}

}  // namespace NS_ZARN
