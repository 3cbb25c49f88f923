/*
 * Supplies the link object the action control talks to and the base class's answers behind it.
 * GetActionCtrlLinks hands out the installed object, or a static base object while none is
 * installed, so callers get a usable reference either way. Plain character questions are forwarded
 * to ChrIns, and throw questions go to the character's throw node or the throw manager.
 * FillThrowParty and IsThrower call the other virtual methods, so a derived link that overrides
 * AskChr or GetDataId changes their results too.
 */
#include "Source/Chr/ActionCtrlLinks.h"

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ThrowCheck.h"
#include "Source/Chr/ThrowMan.h"
#include "Source/Chr/ThrowNode.h"
#include "Source/GameRule/SpecialEffect.h"

namespace NS_ZARN {

namespace {
ActionCtrlLinks g_actionLinksBase;
// Not owned: nothing here deletes it, so an installed object must stay alive until another one or
// null replaces it.
ActionCtrlLinks* g_actionLinks = nullptr;
}  // namespace

ActionCtrlLinks& GetActionCtrlLinks() { return g_actionLinks ? *g_actionLinks : g_actionLinksBase; }
void SetActionCtrlLinks(ActionCtrlLinks* links) { g_actionLinks = links; }

bool ActionCtrlLinks::IsPlayer(const ChrIns& chr) { return chr.IsPlayerIns(); }
bool ActionCtrlLinks::IsLocalPlayer(const ChrIns& chr) { return chr.IsLocalPlayer(); }
bool ActionCtrlLinks::IsReady(const ChrIns& chr) { return chr.IsResourceReady(); }
// The character's aim bit or special-effect state 15 (ChrIns::IsAiming).
bool ActionCtrlLinks::IsAiming(const ChrIns& chr) { return chr.IsAiming(); }

bool ActionCtrlLinks::HasEffectState(const ChrIns& chr, tl_int32 kind) {
  const SpecialEffect* effects = chr.GetSpecialEffect();
  return effects && effects->HasActiveState(kind);
}

tl_int32 ActionCtrlLinks::AskChr(const ChrIns& chr, ActionChrFact fact, tl_int32 arg) {
  // The throw node's answers, when the character has one.
  if (const ThrowNode* node = chr.throwNode) {
    // With a node, all three throw facts return from this block, so their cases in the switch are
    // reached only for a character without one.
    if (fact == ActionChrFact::ThrowNodeState) return node->state;
    if (fact == ActionChrFact::ThrowPartnerHandle) return node->pairHandle;
    if (fact == ActionChrFact::ThrowRoleAnim) return ThrowNode::ResolveThrowAnimId(arg, node);
  }
  switch (fact) {
    // The selected spell's and goods' use animations and the goods-use test.
    case ActionChrFact::SpellClass: return chr.GetSelectedMagicUseAnim();
    case ActionChrFact::GoodsClass: return chr.GetSelectedGoodsUseAnim();
    case ActionChrFact::GoodsUseTest: return chr.CanUseSelectedGoods() ? 1 : 0;
    // A goods or spell use the menu accepted, waiting for the action to take it.
    case ActionChrFact::GoodsTest: return chr.Query104() ? 1 : 0;
    case ActionChrFact::SpellTest: return chr.Query111() ? 1 : 0;
    // The answer is -1 and not the default 0, because FillThrowParty takes a state of 0 or more as
    // proof of a node.
    case ActionChrFact::ThrowNodeState:
    case ActionChrFact::ThrowPartnerHandle:
    case ActionChrFact::ThrowRoleAnim:
      return -1;
    default:
      return 0;
  }
}

bool ActionCtrlLinks::IsThrower(const ChrIns& chr) {
  const ThrowRowList rows;
  return rows.NamesThrower(GetDataId(chr));
}

tl_int32 ActionCtrlLinks::TryThrows(ChrIns& chr, tl_int32 role) { return TryThrowsInWorld(chr, role); }

tl_int32 ActionCtrlLinks::StartThrow(ChrIns& thrower, ChrIns& target, tl_int32 rowId) {
  ThrowManImpl* man = ThrowManImpl::GetInstance();
  // Both characters need a node; a missing one is refused before the manager is asked.
  if (!man || !thrower.throwNode || !target.throwNode) return -1;
  return man->StartThrow(thrower.throwNode, target.throwNode, rowId);
}

bool ActionCtrlLinks::DebugSwitch(tl_int32 which) {
  const ThrowManImpl* man = ThrowManImpl::GetInstance();
  if (!man) return false;
  // The two throw switches have negative ids, so they cannot collide with query ids such as 262,
  // which fall through to false.
  if (which == kSwitchIgnoreThrowObstruction) return man->sphereCastOff != 0;
  if (which == kSwitchPlaceThrowTarget) return man->warpMove != 0;
  return false;
}

void ActionCtrlLinks::FillThrowParty(const ChrIns& chr, ThrowParty* out) {
  // Gathered in a local and copied out whole, so nothing the caller had in `out` survives.
  ThrowParty p;
  p.nodeState = AskChr(chr, ActionChrFact::ThrowNodeState, 0);
  p.hasNode = p.nodeState >= 0;
  p.chrId = GetDataId(chr);
  p.armStyle = AskChr(chr, ActionChrFact::ArmStyle, 0);
  p.armSlot1 = AskChr(chr, ActionChrFact::ArmStyleWeapon, 1);
  p.hp = chr.hp;
  if (const ChrCtrl* ctrl = chr.GetCtrl()) {
    if (const ActionCtrl* ac = ctrl->actionCtrl) {
      p.actionFlags2 = ac->flags.actionFlags2;
      p.throwAtkState = ac->flags.throwAtkState;
      p.throwDefState = ac->flags.throwDefState;
    }
    p.position = ctrl->GetPhysicsPosition();
    p.facing = ctrl->GetFaceDirection();
    p.yaw = ctrl->GetAngles().y;
    if (ctrl->havokChara) ctrl->havokChara->GetCapsule(&p.radius, &p.height);
  }
  *out = p;
}

void ActionCtrlLinks::PrintScriptLog(const tl_wchar* text, tl_uint32 length, tl_int32 value) {
  if (text) {
    // The text as ASCII; other characters show as '?'.
    char narrow[128];
    tl_uint32 n = 0;
    // The length is tested before the text is read, so the text needs no terminator. Stopping at
    // 127 leaves room for the final zero: a text of 200 units prints its first 127.
    for (; n < length && text[n] && n < 127; ++n) narrow[n] = text[n] < 0x80 ? static_cast<char>(text[n]) : '?';
    narrow[n] = '\0';
    TLTrace("VaRerez action log: %s", narrow);
  } else {
    TLTrace("VaRerez action log: %d", value);
  }
}

}  // namespace NS_ZARN
