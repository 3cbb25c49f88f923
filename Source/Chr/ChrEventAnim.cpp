// Event animations (mediator slots 24 and 10), the throw channel's animations (slots 28
// and 12, with the throw node's resist animation blended on 28) and the animation ids of
// weapon actions resolved for the weapon in a hand.
#include "Source/Anim/AnimCtrl.h"
#include "Source/Anim/AnimMediator.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ThrowNode.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

// Plays event and throw animations on two slots at once and keeps the returned handles, so that
// later updates can ask whether they still run. Both channels live the same way: a play method
// stores the handles, turns event mode on and mirrors the id into the backup; an update method
// polls the handles and calls the stop method, which undoes all of this. The link functions in
// front answer with a default value when a controller part is absent. The last methods turn an
// animation id into the one for the weapon in a hand.
ChrPlayHandle ToHandle(const ChrPlayHandleValue& v) {
  ChrPlayHandle h;
  h.animId = v.animId;
  h.slot = v.slot;
  return h;
}
// Both parts must match: id -1 on a slot other than 30 does not count as null.
bool IsNull(const ChrPlayHandle& h) { return h.animId == -1 && h.slot == 30; }
// The stop methods assign this to clear a channel, so the update methods' early return depends on
// a default handle being exactly the pair IsNull tests for.
const ChrPlayHandle kNullHandle;

}  // namespace

// ---- the controller behind the gates, while no other neighbour installs them

bool ChrActionLinks::HasAnimCtrl(const ChrIns& chr) { return chr.ctrl && chr.ctrl->animCtrl; }
bool ChrActionLinks::HasMediator(const ChrIns& chr) { return chr.ctrl && chr.ctrl->animMediator; }
bool ChrActionLinks::HasActionCtrl(const ChrIns& chr) { return chr.ctrl && chr.ctrl->actionCtrl; }
bool ChrActionLinks::FindAnim(const ChrIns& chr, tl_int32 animId) {
  return chr.ctrl && chr.ctrl->animCtrl && chr.ctrl->animCtrl->HasAnim(animId);
}
ChrPlayHandleValue ChrActionLinks::PlayAnim(ChrIns& chr, tl_int32 animId, tl_int32 slot, tl_int8 loop,
                                            tl_float32 start, tl_int32 flag) {
  ChrPlayHandleValue v;
  if (!chr.ctrl) return v;
  const MediatorHandle h = chr.ctrl->PlayAnim(animId, slot, loop, start, flag);
  v.animId = h.animId;
  v.slot = h.slot;
  return v;
}
ChrPlayHandleValue ChrActionLinks::PlayAnimBlended(ChrIns& chr, tl_int32 animId, tl_int32 slot, tl_int8 loop,
                                                   tl_float32 blend, tl_int32 flagA, tl_int32 flagB) {
  (void)flagB;
  return PlayAnim(chr, animId, slot, loop, blend, flagA);
}
bool ChrActionLinks::IsHandleActive(const ChrIns& chr, tl_int32 animId, tl_int32 slot) {
  if (!chr.ctrl || !chr.ctrl->animMediator) return false;
  MediatorHandle h;
  h.animId = animId;
  h.slot = slot;
  return chr.ctrl->animMediator->IsHandleActive(h);
}

tl_uint32 ChrActionLinks::GetAnimEntryFlags(const ChrIns& chr, tl_int32 animId, tl_int32 slot) {
  if (!chr.ctrl || !chr.ctrl->animMediator || !chr.ctrl->animCtrl) return 0u;
  MediatorHandle h;
  h.animId = animId;
  h.slot = slot;
  // Two lookups in a row: the mediator turns id and slot into a play handle, and the animation
  // controller finds the entry flags by that handle.
  return chr.ctrl->animCtrl->GetSlotEntryFlags(chr.ctrl->animMediator->GetPlayHandle(h));
}
tl_uint32 ChrActionLinks::GetPlayingAnimWord(const ChrIns& chr) {
  const AnimMediator* m = chr.ctrl ? chr.ctrl->animMediator : nullptr;
  // A mediator was found only through a non-null ctrl, so ctrl needs no second test here.
  if (!m || !chr.ctrl->animCtrl || !m->GetQueueCtrl()) return 0u;
  return chr.ctrl->animCtrl->GetSlotTableWord(m->GetQueueCtrl()->GetEntryHandle(m->GetMainQueue(1)));
}

tl_uint32 ChrIns::GetAnimEntryFlags(const ChrPlayHandle& h) const {
  return GetChrActionLinks().GetAnimEntryFlags(*this, h.animId, h.slot);
}

// ---- the event channel

void ChrIns::PlayEventAnimation(tl_int32 animId, tl_uint8 loop) {
  ChrActionLinks& links = GetChrActionLinks();
  eventAnimHandles[0] = ToHandle(links.PlayAnim(*this, animId, 24, static_cast<tl_int8>(loop), -1.0f, 0));
  eventAnimHandles[1] = ToHandle(links.PlayAnim(*this, animId, 10, static_cast<tl_int8>(loop), -1.0f, 0));
  if (links.HasActionCtrl(*this)) links.SetEventMode(*this, true);
  // The recorded id is what IsPlayingEventAnimation and HasEventAnimation answer from while there
  // is no mediator.
  if (backup) {
    backup->eventAnimId = animId;
    backup->eventAnimLoop = loop;
  }
}

void ChrIns::StopEventAnimation() {
  ChrActionLinks& links = GetChrActionLinks();
  // Playing id -1 on the two slots takes the event animation off them. The default animation is
  // restarted after that, once both slots have been given up.
  links.PlayAnim(*this, -1, 24, 0, 0.0f, 0);
  links.PlayAnim(*this, -1, 10, 0, 0.0f, 0);
  links.RestartDefaultAnimation(*this);
  if (links.HasActionCtrl(*this)) links.SetEventMode(*this, false);
  eventAnimHandles[0] = eventAnimHandles[1] = kNullHandle;
  if (backup) {
    backup->eventAnimId = -1;
    backup->eventAnimLoop = 0;
  }
}

void ChrIns::UpdateEventAnimation() {
  ChrActionLinks& links = GetChrActionLinks();
  if (!links.HasMediator(*this) || IsNull(eventAnimHandles[0]) || (stateFlags2 & 0x04)) return;
  // Only the handle of slot 24 decides whether the event goes on; slot 10 is not asked. Cancelling
  // by input applies to player characters alone.
  const bool active = links.IsHandleActive(*this, eventAnimHandles[0].animId, eventAnimHandles[0].slot);
  const bool cancelled = IsPlayerIns() && links.IsMoveInputCancelling(*this);
  const bool requested = IsPlayerIns() && links.IsEventCancelRequested(*this);
  if (!active || cancelled || requested) StopEventAnimation();
  // active was read before the stop above, so a cancelled event still stops the move animations in
  // this update.
  if (active) links.StopMoveAnims(*this);
}

bool ChrIns::IsPlayingEventAnimation() const {
  ChrActionLinks& links = GetChrActionLinks();
  const bool recorded = backup && backup->eventAnimId >= 0;
  // Without a mediator the recorded id is the only evidence. With one, an active handle wins, and
  // the recorded id counts again just for characters whose entry or skip level keeps them from
  // updating.
  if (!links.HasMediator(*this)) return recorded;
  for (const ChrPlayHandle& h : eventAnimHandles)
    if (links.IsHandleActive(*this, h.animId, h.slot)) return true;
  // A character whose update is skipped keeps its recorded id as playing.
  // Likewise one whose entry is dead, generated without its suspend bit, or not active.
  if (!entry || (entry->flags & WorldChrEntry::kDead) || (entry->IsGenerated() && !entry->IsSuspended()) ||
      entry->state != WorldChrEntry::kStateActive || skipLevel != 0)
    return recorded;
  return false;
}

bool ChrIns::HasEventAnimation() const {
  if (!GetChrActionLinks().HasMediator(*this)) return backup && backup->eventAnimId >= 0;
  // Tells whether a handle is held, not whether it still runs: a finished animation counts until
  // StopEventAnimation clears the handles.
  return !IsNull(eventAnimHandles[0]) || !IsNull(eventAnimHandles[1]);
}

tl_uint32 ChrIns::GetEventAnimQueueHandle() const {
  if (!ctrl || !ctrl->animMediator) return kInvalidAnimPlayHandle;
  MediatorHandle h;
  h.animId = eventAnimHandles[0].animId;
  h.slot = eventAnimHandles[0].slot;
  return ctrl->animMediator->GetPlayHandle(h);
}

// ---- the throw channel

bool ChrIns::PlaySubEventAnimation(tl_int32 animId) {
  ChrActionLinks& links = GetChrActionLinks();
  bool played = false;
  if (links.HasAnimCtrl(*this)) {
    // An id the controller does not have becomes 0, and 0 is then also what the backup records.
    // Without an animation controller the id is recorded as given and the method returns false.
    if (!links.FindAnim(*this, animId)) animId = 0;
    subEventAnimHandles[0] = ToHandle(links.PlayAnim(*this, animId, 28, 0, -1.0f, 0));
    subEventAnimHandles[1] = ToHandle(links.PlayAnim(*this, animId, 12, 0, -1.0f, 0));
    const tl_int32 resist = throwNode ? ThrowNode::GetResistAnimId(throwNode) : -1;
    // The resist animation goes on slot 28 after the main one. Its handle is kept apart because
    // UpdateSubEventAnimation sets that handle's parameter from the throw node's current weight.
    if (resist != -1) subEventAnimHandles[2] = ToHandle(links.PlayAnimBlended(*this, resist, 28, 0, 0.01f, 1, 0));
    if (links.HasActionCtrl(*this)) links.SetEventMode(*this, true);
    played = true;
  }
  if (backup) backup->throwAnimId = animId;
  return played;
}

void ChrIns::StopSubEventAnimation() {
  ChrActionLinks& links = GetChrActionLinks();
  links.PlayAnim(*this, -1, 28, 0, 0.0f, 0);
  links.PlayAnim(*this, -1, 12, 0, 0.0f, 0);
  links.RestartDefaultAnimation(*this);
  for (ChrPlayHandle& h : subEventAnimHandles) h = kNullHandle;
  if (backup) backup->throwAnimId = -1;
  if (links.HasActionCtrl(*this)) links.SetEventMode(*this, false);
  // State 6 survives the stop; any other state falls back to 0.
  if (throwNode && throwNode->state != 6) throwNode->state = 0;
}

void ChrIns::UpdateSubEventAnimation() {
  ChrActionLinks& links = GetChrActionLinks();
  if (!links.HasMediator(*this) || IsNull(subEventAnimHandles[0])) return;
  if (!IsNull(subEventAnimHandles[2]) && throwNode)
    links.SetSlotParam(*this, subEventAnimHandles[2].animId, subEventAnimHandles[2].slot, throwNode->currentWeight);
  // Unlike the event channel, either slot is enough to keep the throw going, and the cancel tests
  // below are not limited to players.
  const bool active = links.IsHandleActive(*this, subEventAnimHandles[0].animId, subEventAnimHandles[0].slot) ||
                      links.IsHandleActive(*this, subEventAnimHandles[1].animId, subEventAnimHandles[1].slot);
  const bool cancelled = active && links.IsMoveInputCancelling(*this);
  if (active && !cancelled && !links.IsEventCancelRequested(*this)) {
    links.StopMoveAnims(*this);
    links.RaiseActionFlag(*this, 0);
  } else {
    StopSubEventAnimation();
  }
}

bool ChrIns::IsPlayingSubEventAnimation() const {
  ChrActionLinks& links = GetChrActionLinks();
  if (!links.HasMediator(*this)) return false;
  return links.IsHandleActive(*this, subEventAnimHandles[0].animId, subEventAnimHandles[0].slot) ||
         links.IsHandleActive(*this, subEventAnimHandles[1].animId, subEventAnimHandles[1].slot);
}

// ---- weapon animation ids

tl_int32 ChrIns::GetHandCategory(tl_int32 hand) const {
  // Hand -1 follows the hold mode: mode 3 reads entry 1, mode 2 reads entry 0, and other modes are
  // returned as the category themselves. Hands 0 to 3 index the table directly; anything else
  // gives -1.
  if (!animTable) return -1;
  if (hand == -1) {
    if (animTable->holdMode == 3) return animTable->baseAnimIds[1];
    if (animTable->holdMode == 2) return animTable->baseAnimIds[0];
    return animTable->holdMode;
  }
  if (hand >= 0 && hand <= 3) return animTable->baseAnimIds[hand];
  return -1;
}

namespace {
// The category sits above the last four digits: id 23015 with category 48 gives 3015 + 480000 =
// 483015. Category -1 gives -1 rather than an id.
tl_int32 Recategorise(tl_int32 category, tl_int32 id) { return category == -1 ? -1 : id % 10000 + category * 10000; }
// The weapon row's animation-category byte and the signed 16-bit value after it.
constexpr tl_uint32 kWeaponAnimCategory = 229;
constexpr tl_uint32 kWeaponAnimValue = 230;
}  // namespace

// Tries ids from the most specific to the least and returns the first the controller has: the
// weapon's own category, the hand's category, a fixed category for the hand, then the id as passed
// in. A negative id comes back unchanged.
tl_int32 ChrIns::ResolveWeaponAnimId(tl_int32 hand, tl_int32 animId) const {
  if (animId < 0 || !animTable) return animId;
  tl_int32 weaponId = -1;
  // Hand -1 counts as hand 0 in hold mode 2 and as hand 1 otherwise. Hands 2 and 3 match neither
  // branch, so no weapon row is read for them.
  if (hand == 0 || (hand == -1 && animTable->holdMode == 2)) {
    weaponId = GetEquipId(-2);
  } else if (hand == 1 || hand == -1) {
    weaponId = GetEquipId(-1);
  }
  const SoloRow weapon = weaponId >= 0 ? SoloFindRow(kSoloEquipParamWeapon, weaponId) : SoloRow();
  ChrActionLinks& links = GetChrActionLinks();
  if (!links.HasAnimCtrl(*this)) return animId;
  const tl_int32 base = animId;  // the animation-override query answers false for this class
  const tl_int32 byTable = Recategorise(GetHandCategory(hand), base);
  tl_int32 candidate = byTable;
  const tl_uint8 category = weapon ? weapon.U8(kWeaponAnimCategory, 0) : 0;
  // Category 0 means the weapon names none, and the hand's category stands. With category 47, a
  // table id of 483015 becomes 473015.
  if (category != 0) {
    candidate = byTable % 10000 + category * 10000;
  } else if (weaponId == 900000 && specialEffect && specialEffect->HasActiveState(167)) {
    candidate = byTable % 10000 + 1170000;
  }
  if (links.FindAnim(*this, candidate)) return candidate;
  if (links.FindAnim(*this, byTable)) return byTable;
  // For id 23015 this gives 483015 for hand 0 and 233015 for hand 1 or -1; other hands retry the
  // plain id.
  const tl_int32 fallback = hand == 0 ? animId % 10000 + 480000
                            : (hand == 1 || hand == -1) ? animId % 10000 + 230000
                                                        : animId;
  if (links.FindAnim(*this, fallback)) return fallback;
  return animId;
}

tl_int32 ChrIns::GetHandWeaponValue(tl_int32 hand) const {
  if (!animTable) return -1;
  tl_int32 weaponId = -1;
  if (hand == 0 || (hand == -1 && animTable->holdMode == 2)) {
    weaponId = GetEquipId(-2);
  } else if (hand == 1 || hand == -1) {
    weaponId = GetEquipId(-1);
  }
  const SoloRow weapon = weaponId >= 0 ? SoloFindRow(kSoloEquipParamWeapon, weaponId) : SoloRow();
  if (!weapon) return -1;
  const tl_uint8 kind = weapon.U8(kWeaponAnimCategory, 0);
  // For hand -1 only categories 47 and 48 report their value. Others give 0, which differs from
  // the -1 returned when the table or the weapon row is missing.
  if (hand == -1 && kind != 47 && kind != 48) return 0;
  return weapon.S16(kWeaponAnimValue, -1);
}

void ChrIns::SetHandMode(tl_int32 mode) {
  if (animTable) animTable->holdMode = mode;
}

}  // namespace NS_ZARN
