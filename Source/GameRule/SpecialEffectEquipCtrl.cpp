/*
 * Keeps a per-slot record of applied source ids in step with what the slots report now, adding and
 * removing the matching effects in the owner's list. Init allocates the record and attaches
 * quietly; after that Sync passes each difference through DetachSlot and AttachSlot, while Reapply
 * forces everything off and on again. Removal works from the recorded id, because by then the slot
 * may already report another source. The subclasses at the end supply the lookups from slot to
 * source id and from source id to effect id.
 */
#include "Source/GameRule/SpecialEffectEquipCtrl.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/GameRule/MenuRefSpecialEffect.h"
#include "Source/GameRule/RuleLinks.h"
#include "Source/GameRule/SpecialEffect.h"

namespace NS_ZARN {

// Frees only the record; effects already applied stay in the list unless DetachAll ran before. The
// subclass lookups it needs are out of reach once this base destructor runs.
SpecialEffectEquipCtrl::~SpecialEffectEquipCtrl() {
  TLDeallocate(appliedSourceIds_);
  appliedSourceIds_ = nullptr;
  slotCount_ = 0;
}

bool SpecialEffectEquipCtrl::IsEffectUnclaimed(tl_int32 effectId) const {
  if (!effects_ || !owner_) return true;
  const tl_int32 positions = UsesThreePositions() ? 3 : 1;
  for (tl_int32 slot = 0; slot < slotCount_; ++slot) {
    // Asks what the slot holds now, not what was applied, so a source already swapped out no
    // longer claims its effect.
    const tl_int32 source = GetSlotSourceId(slot);
    if (source < 0) continue;
    for (tl_int32 p = 0; p < positions; ++p) {
      const tl_int32 id = UsesThreePositions() ? GetEffectIdAt(source, p) : GetEffectId(source);
      if (id == effectId) return false;
    }
  }
  return true;
}

void SpecialEffectEquipCtrl::ApplyEffect(tl_int32 effectId, bool quiet) {
  if (!owner_ || !effects_) return;
  if (quiet) {
    effects_->AddEffectIfAllowed(owner_, effectId, owner_, 1.0f, 1.0f, true);
  } else {
    owner_->ApplySpecialEffect(effectId, owner_, 0, 1.0f, 1.0f, 1.0f, false);
  }
}

void SpecialEffectEquipCtrl::AttachSlot(tl_int32 slot, tl_int32 sourceId, bool quiet) {
  if (!owner_ || !HasSlot(slot) || sourceId < 0) return;
  if (UsesThreePositions()) {
    // Every position is applied, -1 too: the list refuses it.
    for (tl_int32 p = 0; p < 3; ++p) ApplyEffect(GetEffectIdAt(sourceId, p), quiet);
  } else {
    ApplyEffect(GetEffectId(sourceId), quiet);
  }
  // Recorded whether or not the list took the effects, so Sync does not retry a refused effect
  // while the source stays the same.
  appliedSourceIds_[slot] = sourceId;
}

void SpecialEffectEquipCtrl::RemoveEffect(tl_int32 effectId, bool force) {
  if (effectId < 0) return;  // names no effect
  // Force, or having no owner, skips the claim test. While the owner reports the effect as
  // claimed, only the category 10 removal is called.
  if (force || !owner_ || owner_->IsEffectUnclaimed(effectId)) {
    effects_->RemoveEntryWithId(effectId);
  } else {
    effects_->RemoveCategory10EntryWithId(effectId);
  }
}

void SpecialEffectEquipCtrl::DetachSlot(tl_int32 slot, bool force) {
  if (!effects_ || !HasSlot(slot)) return;
  const tl_int32 source = appliedSourceIds_[slot];
  if (source < 0) return;
  appliedSourceIds_[slot] = -1;
  if (UsesThreePositions()) {
    for (tl_int32 p = 0; p < 3; ++p) RemoveEffect(GetEffectIdAt(source, p), force);
  } else {
    RemoveEffect(GetEffectId(source), force);
  }
}

bool SpecialEffectEquipCtrl::Init(tl_int32 slotCount) {
  if (slotCount < 0) return false;
  TLDeallocate(appliedSourceIds_);
  appliedSourceIds_ = nullptr;
  slotCount_ = 0;
  if (slotCount == 0) return true;
  TLKR::TLAllocator* heap = heap_ ? heap_ : TLGetDefaultHeap();
  void* block = TLAllocate(sizeof(tl_int32) * static_cast<tl_size>(slotCount), alignof(tl_int32), heap);
  if (!block) return false;
  appliedSourceIds_ = static_cast<tl_int32*>(block);
  for (tl_int32 i = 0; i < slotCount; ++i) appliedSourceIds_[i] = -1;
  // Set before AttachAll, whose loop and HasSlot test would otherwise see no slots.
  slotCount_ = slotCount;
  AttachAll(true);
  return true;
}

void SpecialEffectEquipCtrl::AttachAll(bool quiet) {
  if (!owner_ || !effects_) return;
  for (tl_int32 slot = 0; slot < slotCount_; ++slot) {
    const tl_int32 source = GetSlotSourceId(slot);
    if (source >= 0) AttachSlot(slot, source, quiet);
  }
}

void SpecialEffectEquipCtrl::DetachAll(bool force) {
  for (tl_int32 slot = 0; slot < slotCount_; ++slot) DetachSlot(slot, force);
}

void SpecialEffectEquipCtrl::Sync() {
  if (!owner_ || !effects_) return;
  for (tl_int32 slot = 0; slot < slotCount_; ++slot) {
    const tl_int32 current = GetSlotSourceId(slot);
    if (current < 0) {
      DetachSlot(slot, false);
    } else if (current != appliedSourceIds_[slot]) {
      // The old source goes first, since AttachSlot overwrites the recorded id that DetachSlot
      // reads.
      DetachSlot(slot, false);
      AttachSlot(slot, current, false);
    }
  }
}

void SpecialEffectEquipCtrl::Reapply() {
  if (!owner_ || !effects_) return;
  DetachAll(true);
  AttachAll(false);
}

tl_int32 SpecialEffectEquipCtrl::GetAppliedSourceId(tl_int32 slot) const {
  return HasSlot(slot) ? appliedSourceIds_[slot] : -1;
}

// ---- the kinds

tl_int32 RingEquipCtrl::GetEffectIdAt(tl_int32 sourceId, tl_int32 /*position*/) const {
  return GetAccessoryEffectId(sourceId);
}

tl_int32 RingEquipCtrl::GetSlotSourceId(tl_int32 slot) const {
  if (!equipment_ || slot < 0 || slot > 1) return -1;
  return equipment_->GetAccessoryId(slot);
}

tl_int32 WepEquipCtrl::GetEffectIdAt(tl_int32 sourceId, tl_int32 position) const {
  return GetWeaponEffectIdAt(sourceId, position);
}

tl_int32 WepEquipCtrl::GetSlotSourceId(tl_int32 slot) const {
  if (!equipment_) return -1;
  return equipment_->GetEquipId(equipment_->ResolveEquipSlot(slot == 0 ? -2 : -1));
}

tl_int32 ProEquipCtrl::GetEffectIdAt(tl_int32 sourceId, tl_int32 position) const {
  return GetProtectorEffectIdAt(sourceId, position);
}

tl_int32 ProEquipCtrl::GetSlotSourceId(tl_int32 slot) const {
  return equipment_ ? equipment_->GetProtectorId(slot) : -1;
}

tl_int32 NPCSpEffectEquipCtrl::GetSlotSourceId(tl_int32 slot) const {
  if (!npcParam_ || !npcParam_->row || slot < 0 || slot > 7) return -1;
  if (singleMode_) return npcParam_->row.S32(104, -1);
  // Slot 3 reads offset 84 and slot 7 offset 100, so the eight ids end just before the single-mode
  // id at 104.
  return npcParam_->row.S32(72 + 4 * static_cast<tl_uint32>(slot), -1);
}

bool NPCSpEffectEquipCtrl::InitSingle() {
  if (!npcParam_) return false;
  // Set before Init, which attaches at once and reads the slot through GetSlotSourceId.
  singleMode_ = 1;
  return Init(1);
}

bool NPCSpEffectEquipCtrl::InitEight() {
  if (!npcParam_) return false;
  return Init(8);
}

tl_int32 QwcSpEffectEquipCtrl::GetEffectId(tl_int32 sourceId) const {
  // Id 0 counts as no behaviour, like a negative id.
  if (sourceId <= 0) return -1;
  BehaviorParamRef ref;
  ref.Init(sourceId);
  if (!ref.row || ref.row.U8(9, 0) != 2) return -1;
  return ref.row.S32(12, -1);
}

tl_int32 QwcSpEffectEquipCtrl::GetSlotSourceId(tl_int32 slot) const {
  return slot == 0 || slot == 1 ? behaviorIds[slot] : -1;
}

}  // namespace NS_ZARN
