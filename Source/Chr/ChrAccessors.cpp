// The one-line operations through which the controller, events, AI, online play and the
// debug menu read or change one field, flag bit or controller word of a character.
#include <cstdio>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrFrameLinks.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrRes.h"
#include "Source/Chr/EneDatMan.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ThrowNode.h"
#include "Source/Chr/ChrNavPosition.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ChrWorldLinks.h"

namespace NS_ZARN {

namespace {

// Reads and writes reach a character's state through links that may be absent: its controller, its
// world entry and the per-frame records handed out by GetChrUpdateLinks. Setters then do nothing
// to the absent part, and getters answer with a neutral value such as 0, -1, false or null. Two
// file-local helpers do the shared bit work, one reading a word of the entry's action flags and
// one changing bits of a flag byte. The death and vagrant setters also pass their change on to
// collision, which the plain bit setters do not.
tl_uint32 AccessorActionWord(const ChrIns& chr, tl_int32 word) {
  const WorldChrEntry* e = chr.GetEntry();
  return e && e->actionFlags ? e->actionFlags->actionFlags[word] : 0;
}

// `bit` is a mask, not a bit number: 0x85 with mask 0x04 switched off gives 0x81. The cast is
// needed because ~ and | work on int.
void AccessorSetBit(tl_uint8& byte, tl_uint8 bit, bool on) {
  byte = static_cast<tl_uint8>(on ? byte | bit : byte & ~bit);
}

}  // namespace

ChrManipulator* ChrIns::GetActiveManipulator() const { return ctrl ? ctrl->GetActiveManipulator() : nullptr; }

void ChrIns::SetOverrideManipulator(ChrManipulator* m) {
  if (ctrl) ctrl->overrideManipulator = m;
}

tl_int32 ChrIns::GetManipulatorKind() const {
  const ChrManipulator* m = GetActiveManipulator();
  return m ? m->GetKind() : 0;
}

void ChrIns::SetManipulatorTarget(const void* record) {
  if (ChrManipulator* m = GetActiveManipulator()) m->SetLookTargetId(record);
}

void ChrIns::ResetActionState() {
  if (ctrl) ctrl->ResetActions();
}

bool ChrIns::IsActionIdle() const { return ctrl && ctrl->actionCtrl && ctrl->actionCtrl->IsIdle(); }

void ChrIns::SetActionRequest(tl_uint32 index, tl_int32 value) {
  // The index is unsigned, so a negative argument turns into a huge value and is rejected here
  // too.
  if (index > 3) return;
  if (ChrActionFrame* af = GetChrUpdateLinks().GetActionFrame(*this)) af->requests[index] = value;
}

void ChrIns::ClearActionTarget() {
  if (ChrActionFrame* af = GetChrUpdateLinks().GetActionFrame(*this)) af->target = -1;
}

// -1 is also what ClearActionTarget stores, so a caller cannot tell a cleared target from a
// missing action frame. The const_cast only satisfies GetActionFrame's parameter; the frame is
// just read.
tl_int32 ChrIns::GetActionTarget() const {
  const ChrActionFrame* af = GetChrUpdateLinks().GetActionFrame(const_cast<ChrIns&>(*this));
  return af ? af->target : -1;
}

bool ChrIns::ActionFlagBit21() const { return (AccessorActionWord(*this, 0) >> 21) & 1u; }
bool ChrIns::ActionFlagBit22() const { return (AccessorActionWord(*this, 0) >> 22) & 1u; }
bool ChrIns::ActionFlagBit25() const { return (AccessorActionWord(*this, 0) >> 25) & 1u; }

void ChrIns::SetPresenceTarget(tl_int32 kind) {
  if (!entry) return;
  // This flag outranks `kind`: even kind 1 ends up with target 0. Without it, kinds other than 1
  // and 2 leave the target as it was.
  if (disableEventBackread) {
    entry->target = 0;
  } else if (kind == 1) {
    entry->target = 2;
  } else if (kind == 2) {
    entry->target = 0;
  }
}

bool ChrIns::IsPresenceNone() const { return entry && entry->state == WorldChrEntry::kStateNone; }

void ChrIns::SetEntryHidden(bool flag) {
  if (entry) AccessorSetBit(entry->flags, WorldChrEntry::kHide, flag);
}

void ChrIns::SetEntryGenerated(bool flag) {
  if (entry) AccessorSetBit(entry->flags, WorldChrEntry::kGenerate, flag);
}

void ChrIns::SetDeadFlag(bool flag) {
  if (!entry) return;
  // The entry still holds the old bit here, which is how a change is detected; the bit is
  // therefore written last. Repeating the same value skips the collision update and the cleanup,
  // and revival updates collision without sweeping anything.
  if (entry->IsDead() != flag) {
    ChrUpdateLinks& links = GetChrUpdateLinks();
    // Bit 6 of the controller's collision-state flags follows, with its filter.
    if (ctrl) links.SetDeadCollision(*this, flag);
    if (flag) {
      attachSys.SweepSlots();
      links.ClearContacts(*this);
    }
  }
  AccessorSetBit(entry->flags, WorldChrEntry::kDead, flag);
}

void ChrIns::SetStateFlags3Bit3(bool flag) { AccessorSetBit(stateFlags3, 0x08, flag); }
void ChrIns::SetVagrantHidden(bool hidden) {
  SetEntryHidden(hidden);
  // Bit 0x80 holds the inverse of `hidden`. IsVagrantHidden needs both the entry's hide bit and
  // this bit clear, so SetEntryHidden alone does not make a character count as vagrant-hidden
  // while 0x80 is set.
  AccessorSetBit(stateFlags2, 0x80, !hidden);
  const bool dead = entry && entry->IsDead();
  // Death is included so that unhiding a dead character does not give it back the collision of a
  // living one.
  if (ctrl) GetChrUpdateLinks().SetDeadCollision(*this, hidden || dead);
}

bool ChrIns::IsVagrantHidden() const { return entry && entry->IsHidden() && !(stateFlags2 & 0x80); }

void ChrIns::SetDisableCollection(bool flag) { AccessorSetBit(stateFlags3, 0x04, flag); }
void ChrIns::SetEventNoDamage(bool flag) { AccessorSetBit(eventFlags, 0x04, flag); }
void ChrIns::SetNoGravity(bool flag) { AccessorSetBit(stateFlags, 0x40, flag); }

void ChrIns::SetAimMode(bool flag) {
  // Bit 27 of the second action word blocks aim mode: a request to switch on then clears the bit
  // instead.
  AccessorSetBit(stateFlags2, 0x10, flag && !((AccessorActionWord(*this, 1) >> 27) & 1u));
}

void ChrIns::ClearStateFlags3Bit0() {
  stateFlags3 = static_cast<tl_uint8>(stateFlags3 & ~0x01);
  SetFlag202(false);
}

void ChrIns::SetGroupMasks(const DrawGroupMask& disp, const DrawGroupMask& draw) {
  dispGroup = disp;
  drawGroup = draw;
}

void ChrIns::SetHomePlacement(const tl_float32 angles[4], const tl_float32 position[4]) {
  for (tl_int32 i = 0; i < 4; ++i) {
    initialAngles[i] = angles[i];
    homePosition[i] = position[i];
  }
}

void ChrIns::SetAiNoticeKind(tl_int32 kind) {
  // Only a change to a non-negative kind is posted. Starting from -1, the calls 3, 3, -1, 3 post
  // twice, because the -1 is stored silently and re-arms the same kind.
  if (kind != aiNoticeKind && kind >= 0) PostAiNotice(kind);
  aiNoticeKind = kind;
}

tl_float32 ChrIns::GetHpRatio() const { return static_cast<tl_float32>(hp) / static_cast<tl_float32>(maxHp); }

tl_int32 ChrIns::GetNavMapId() const {
  if (!navPosition) return -1;
  const ChrPhysicsFrame* pf = GetChrUpdateLinks().GetPhysicsFrame(const_cast<ChrIns&>(*this));
  // Without a physics frame the last mesh id is still reported; with one, the character must be
  // grounded and not have lost contact.
  if (!pf || (pf->grounded && !pf->lostContact)) return navPosition->meshId;
  return -1;
}

WorldBlockInfo* ChrIns::GetNavBlockInfo() const { return navPosition ? navPosition->owner : nullptr; }

bool ChrIns::SetThrowNodeCount(tl_int16 value) {
  if (!throwNode) return false;
  throwNode->escHp = value < 0 ? static_cast<tl_int16>(0) : value;
  return true;
}

tl_int32 ChrIns::GetThrowNodeCount() const { return throwNode ? throwNode->escHp : 0; }

void ChrIns::ActivateAttackSlot(tl_uint32 index) {
  // The cast makes one comparison enough, since the unsigned index has no negative range.
  if (index >= static_cast<tl_uint32>(kAttackSlots)) return;
  attackSlots[index].active = 1;
  if (ChrActionFrame* af = GetChrUpdateLinks().GetActionFrame(*this)) af->attackEnded &= ~1u;
}

void ChrIns::EndAttackSlot(tl_int32 index) {
  if (index < 0 || index >= kAttackSlots) return;
  // The handle must be passed on before the next line overwrites it with -1.
  GetChrAttackLinks().EndAttack(attackSlots[index].handle);
  attackSlots[index].handle = -1;
}

bool ChrIns::CanActWithStamina(bool flag) const {
  if (stamina <= 0) return false;
  // `flag` waives only the event-animation check; stamina of 0 or less refuses in either case.
  return flag || !GetChrFrameLinks().HasEventAnimation(*this);
}

void ChrIns::SetRotationAngles(const tl_float32 angles[4]) {
  if (ctrl) ctrl->SetRotationAngles(Vec4{angles[0], angles[1], angles[2], angles[3]});
}

// The capsule's dimensions, not the frame's kill-height values (those are positions).
tl_float32 ChrIns::GetPhysicsHeightA() {
  tl_float32 radius = 0.0f, height = 0.0f;
  if (ctrl && ctrl->havokChara) ctrl->havokChara->GetCapsule(&radius, &height);
  return height;
}

tl_float32 ChrIns::GetPhysicsHeightB() {
  tl_float32 radius = 0.0f, height = 0.0f;
  if (ctrl && ctrl->havokChara) ctrl->havokChara->GetCapsule(&radius, &height);
  return radius;
}

void ChrIns::SetCollisionFlagBit0(bool flag) {
  if (ctrl) ctrl->SetCollisionFlag1Off(flag);
}

void ChrIns::SetCollisionFlagBit1(bool flag) {
  if (ctrl) ctrl->SetCollisionFlag2Off(flag);
}

void ChrIns::FlagAsGenerated() {
  if (!entry) return;
  // Tested before the bit is set, so a character already marked as generated does not get the
  // collision call again.
  if (!entry->IsGenerated() && ctrl) ctrl->SetCollisionFlag100();
  entry->flags |= WorldChrEntry::kGenerate;
}

void ChrIns::SetEventCommand(const ChrEventCommand& command) {
  if (eventCommand) *eventCommand = command;
}

namespace {

// The live animation controller and the backup are written independently, so either one may be
// missing and the other still receives the value.
void SetTimeActIdOffset(ChrIns& chr, tl_int32 value) {
  ChrCtrl* c = chr.GetCtrl();
  if (c && c->animCtrl) c->animCtrl->SetAnimIdOffset(AnimCtrl::kOffsetTimeAct, value);
  if (chr.backup) chr.backup->animIdOffsets[2] = value;
}

}  // namespace

void ChrIns::SetAnimIdOffset(tl_int32 value) {
  SetTimeActIdOffset(*this, value);
  // The bit marks that an offset was set, whatever its value: passing 0 here still raises it,
  // while ClearAnimIdOffset stores 0 and lowers it.
  stateFlags4 |= 0x08;
}

void ChrIns::ClearAnimIdOffset() {
  SetTimeActIdOffset(*this, 0);
  stateFlags4 = static_cast<tl_uint8>(stateFlags4 & ~0x08);
}

tl_int32 ChrIns::GetAnimControllerWord() const {
  // This reads the special-effect offset, not the time-act offset that SetAnimIdOffset writes.
  return ctrl && ctrl->animCtrl ? ctrl->animCtrl->GetAnimIdOffset(AnimCtrl::kOffsetSpecialEffect) : 0;
}

bool ChrIns::IsActionReadyA() {
  if (IsUntargetable(true)) return false;
  // Mask 0xC000 covers bits 14 and 15; either one refuses.
  if (AccessorActionWord(*this, 1) & 0xC000u) return false;
  if (throwNode && throwNode->state != 0) return false;
  const ChrActionFrame* af = GetChrUpdateLinks().GetActionFrame(*this);
  return af && af->word122 != 255;
}

bool ChrIns::IsActionWord121(tl_uint8 value) {
  const ChrActionFrame* af = GetChrUpdateLinks().GetActionFrame(*this);
  if (!af || af->word121 == 255) return false;
  // 0 acts as a wildcard for any word but 255. With word121 at 7, the values 0 and 7 match and 3
  // does not.
  return value == 0 || af->word121 == value;
}

tl_int32 ChrIns::GetModelValueA() const {
  const ChrModelState* m = GetChrWorldLinks().GetModel(*this);
  return m ? m->idWords[0] : -1;
}

tl_int32 ChrIns::GetModelValueB() const {
  const ChrModelState* m = GetChrWorldLinks().GetModel(*this);
  return m ? m->idWords[1] : -1;
}

EneDat* ChrIns::GetEnemyData() const { return IsResourceReady() ? res->GetEneDat() : nullptr; }

void ChrIns::SetTextureOverrideId(tl_int16 id) {
  if (res) res->textureOverrideId = id;
}

void ChrIns::SetModelOverrideId(tl_int16 id) {
  if (res) res->modelOverrideId = id;
}

void ChrIns::SetWholeModelOverrideId(tl_int16 id) {
  if (res) res->wholeModelOverrideId = id;
}

// The result points either into `out` or at the character's own name string, so it must not
// outlive whichever holds it. `out` stays untouched unless an override id of 0 or more applies.
const tl_wchar* ChrIns::GetBinderModelName(tl_wchar (&out)[16]) const {
  const EneDat* data = res ? res->GetEneDat() : nullptr;
  if (!data || data->wholeModelOverrideId < 0) return modelName.empty() ? nullptr : modelName.c_str();
  char narrow[16];
  // Id 12 gives "c0012". Four digits is a minimum width, and even a ten-digit id fits both
  // 16-character buffers with its terminator.
  std::snprintf(narrow, sizeof narrow, "c%04d", static_cast<int>(data->wholeModelOverrideId));
  tl_int32 n = 0;
  for (; narrow[n]; ++n) out[n] = static_cast<tl_wchar>(narrow[n]);
  out[n] = 0;
  return out;
}

}  // namespace NS_ZARN
