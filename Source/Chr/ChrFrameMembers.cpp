// The last of the character's small operations: the conditional special-effect step,
// the AI's detection scale and sensing record, the think's object notice, the event test
// of touched hit parts, the world-tendency effects, the manipulator's flag-7 notice, the
// controller's reset request, flag table and flag bytes, the model's bone matrices, the
// navigation record's reset, the AI manipulator and the action-point slot's point.
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/ActPnt.h"
#include "Source/Chr/ChrAiSensing.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrFrameLinks.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrModelLinks.h"
#include "Source/Chr/ChrNavPosition.h"
#include "Source/Chr/ChrTargetTuning.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/ComManipulator.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/GameRule/RuleLinks.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/SpecialEffectEquipCtrl.h"
#include "Source/GameRule/TeamRelation.h"
#include "Source/GameData/QwcData.h"

namespace NS_ZARN {

void ChrIns::UpdateSpecialEffectsIfEnabled(tl_float32 dt) {
  if (specialEffect && specialEffect->IsEnabled()) UpdateSpecialEffects(dt);
}

namespace {

// How far the character's effects let it be seen (1.0: not concealed): one minus the
// largest sight cut of its active effects (row offset 252, percent), scaled by the
// list's reduction scale; effects of state kinds 7 and 53 count only for a viewer whose
// mode asks for them.
tl_float32 DetectionFactor(const SpecialEffect& list, tl_uint8 mode) {
  return list.GetReductionComplement252(mode != 0);
}

}  // namespace

tl_float32 ChrIns::GetDetectionScale(tl_uint8 mode) const {
  if (!specialEffect) return 0.0f;
  return DetectionFactor(*specialEffect, mode) < 0.99995f ? ConcealedForgetDivisor() : 1.0f;
}

void ChrIns::FillAiSensingInfo(ChrAiSensingInfo& record) {
  if (record.request && specialEffect) record.detectionFactor = DetectionFactor(*specialEffect, record.mode);
  record.heights[0] = GetPhysicsHeightA();
  record.heights[1] = GetPhysicsHeightB();
  const ChrPhysicsState* physics = GetChrWorldLinks().GetPhysics(*this);
  if (modelId == 6050) {
    const bool low = physics && physics->position[1] < -150.0f;
    record.heights[1] += low ? 80.0f : 50.0f;
  }
  if (physics) {
    for (tl_int32 i = 0; i < 4; ++i) record.position[i] = physics->position[i];
  }
  if (IsLocalPlayer()) record.hidden = GetChrDebugSwitches().playerHide;
}

void ChrIns::PassObjectToAiThink(void* object) {
  if (!object) return;
  ChrManipulator* ai = GetAiManipulator();
  ChrFrameLinks& links = GetChrFrameLinks();
  if (void* think = ai ? links.GetAiThink(ai) : nullptr) links.NotifyAiThinkObject(think, object);
}

bool ChrIns::IsEventHitPart(const void* hitPart, const ChrIns* chr) {
  if (!hitPart) return false;
  ChrFloorPart part;
  // A part the world cannot read (an index outside its layout) concerns nothing.
  if (!GetChrWorldLinks().ReadFloorPart(hitPart, part)) return false;
  bool answer = false;
  if (GetChrTouchLinks().EventSystemExists() && chr) answer = chr->GetEventEntityId() > 0 && part.eventValue > 0;
  if (part.hitType == 11) answer = true;
  return answer;
}

void ChrIns::UpdateTendencyEffects() {
  if (!equipEffectCtrl) return;
  RuleGameDataLink& data = GetRuleGameDataLink();
  const QwcData* qwc = data.GetQwcData();
  if (!qwc) return;
  const tl_int32 area = static_cast<tl_int32>((static_cast<tl_uint32>(data.GetCurrentBlockMapId()) >> 24) & 0xFF);
  // Table B covers every kind of character (the enemies' column too): the world's
  // tendency; table A only the player kinds: the character's own.
  equipEffectCtrl->behaviorIds[0] = SelectTendencyVariantB(chrType, qwc->GetAreaTendencyX(area));
  equipEffectCtrl->behaviorIds[1] = SelectTendencyVariantA(chrType, qwc->character.x);
}

void ChrIns::ResetTendencySpEffect() {
  if (equipEffectCtrl) equipEffectCtrl->Reapply();
}

bool ChrIns::NotifyManipulatorIfFlag7() {
  const WorldChrEntry* e = GetEntry();
  const tl_uint32 word = e && e->actionFlags ? e->actionFlags->actionFlags[0] : 0;
  if (!(word & 0x80u)) return false;
  if (ChrActionFrame* af = GetChrUpdateLinks().GetActionFrame(*this)) af->word95 |= 0x08u;
  ChrManipulator* m = GetActiveManipulator();
  if (!m) return false;
  m->NotifyActionCancel();
  return true;
}

void ChrIns::RequestControllerReset() {
  if (ctrl) ctrl->ResetActions();
}

bool ChrIns::ControllerFlagTableBit(tl_int32 position) const {
  if (!ctrl || position < 0) return false;
  return (ctrl->GetRagdollBoneFlag(position) & 1u) != 0;
}

void ChrIns::SetControllerFlagByteA(bool flag) {
  if (ctrl) ctrl->moveLocked = flag;
}

void ChrIns::SetControllerFlagByteB(tl_uint8 value) {
  if (ctrl) ctrl->moveOnlyInBattle = value != 0;
}

MdlMtx* ChrIns::GetModelMdlMtx() const { return model ? GetChrModelLinks().GetModelMdlMtx(*this) : nullptr; }

void ChrIns::ResetNavPosition() {
  if (!navPosition) return;
  navPosition->navMesh = nullptr;
  navPosition->node = -1;
  navPosition->prevNode = -1;
  navPosition->spare = 0;
  navPosition->ownerIndex = -1;
}

namespace {

// The 16-bit word of the part's type data at byte 22; -1 without a part or type data.
tl_int32 PartTypeWord22(const MsbPartRef& ref) {
  if (!ref) return -1;
  const tl_uint32 data = ref.layout->GetPartData(ref.part);
  if (data == 0) return -1;
  const tl_uint32 lo = static_cast<tl_uint8>(ref.layout->ReadS8(data + 22));
  const tl_uint32 hi = static_cast<tl_uint8>(ref.layout->ReadS8(data + 23));
  return static_cast<tl_int16>(static_cast<tl_uint16>(lo | hi << 8));
}

}  // namespace

ChrManipulator* ChrIns::CreateAiManipulator(tl_int32 thinkId, tl_int32 npcParamId) {
  const tl_int32 partHandle = partRef ? partRef.part.index : -1;
  ComManipulator* m =
      new (16, TLGetDefaultHeap()) ComManipulator(thinkId, npcParamId, 0, partHandle, PartTypeWord22(partRef), GetHandle());
  if (m) m->navPosition = navPosition;
  return m;
}

ActPnt* ChrIns::FindActionPointSlotPoint() const {
  const auto* slot = static_cast<const ChrActPntSlot*>(attachSys.FindSlot(16, 0));
  return slot ? slot->FindValidPoint() : nullptr;
}

}  // namespace NS_ZARN
