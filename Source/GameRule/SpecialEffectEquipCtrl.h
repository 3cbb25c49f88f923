// Equipment effect controllers: each keeps the special effects of one source (the held
// weapons, the worn protectors, the rings, the NPC parameters or the behaviour ids) on
// its character for as long as the source is in place. A controller remembers per slot
// which source id it applied; Sync removes the effects of sources that left a slot and
// applies those of sources that came. The kinds differ only in where a slot's source id
// is read and how a source id becomes effect ids.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace TLKR {
class TLAllocator;
}

namespace NS_ZARN {

class RuleEquipAssembly;
class SpecialEffect;
class SpecialEffectOwner;

class SpecialEffectEquipCtrl {
 public:
  SpecialEffectEquipCtrl(SpecialEffectOwner* owner, SpecialEffect* effects) : owner_(owner), effects_(effects) {}
  virtual ~SpecialEffectEquipCtrl();
  SpecialEffectEquipCtrl(const SpecialEffectEquipCtrl&) = delete;
  SpecialEffectEquipCtrl& operator=(const SpecialEffectEquipCtrl&) = delete;

  // False while some slot's current source names the effect (true without a list or
  // an owner).
  virtual bool IsEffectUnclaimed(tl_int32 effectId) const;
  virtual tl_int32 GetEffectId(tl_int32 sourceId) const { return GetEffectIdAt(sourceId, 0); }
  virtual tl_int32 GetEffectIdAt(tl_int32 /*sourceId*/, tl_int32 /*position*/) const { return -1; }
  // The source id now in the slot (-1 none).
  virtual tl_int32 GetSlotSourceId(tl_int32 slot) const = 0;
  // quiet: the owner's direct add, hidden from the display list; otherwise the
  // character's full effect application.
  virtual void ApplyEffect(tl_int32 effectId, bool quiet);
  virtual void AttachSlot(tl_int32 slot, tl_int32 sourceId, bool quiet);
  virtual void DetachSlot(tl_int32 slot, bool force);

  // The heap Init takes the slots from (the character heap; the default heap when
  // none is set).
  void SetHeap(TLKR::TLAllocator* heap) { heap_ = heap; }
  // Allocates the slots (all -1) and attaches what is in them quietly; false when the
  // allocation fails. A second Init starts over with the new count.
  bool Init(tl_int32 slotCount);
  bool InitTwo() { return Init(2); }
  void AttachAll(bool quiet);
  void DetachAll(bool force);
  void Sync();
  void Reapply();

  tl_int32 GetSlotCount() const { return slotCount_; }
  // The source id applied in a slot; -1 for none or outside the slots.
  tl_int32 GetAppliedSourceId(tl_int32 slot) const;

 protected:
  bool HasSlot(tl_int32 slot) const { return slot >= 0 && slot < slotCount_; }
  // Applies or removes the effects of a source over positions 0..2 (weapons and
  // protectors) instead of the single GetEffectId.
  virtual bool UsesThreePositions() const { return false; }
  void RemoveEffect(tl_int32 effectId, bool force);

  SpecialEffectOwner* owner_;
  SpecialEffect* effects_;
  tl_int32* appliedSourceIds_ = nullptr;
  tl_int32 slotCount_ = 0;
  TLKR::TLAllocator* heap_ = nullptr;
};

// Rings: slots 0 and 1 hold the two accessory ids of the player's equipment.
class RingEquipCtrl : public SpecialEffectEquipCtrl {
 public:
  RingEquipCtrl(SpecialEffectOwner* owner, SpecialEffect* effects, const RuleEquipAssembly* equipment)
      : SpecialEffectEquipCtrl(owner, effects), equipment_(equipment) {}
  tl_int32 GetEffectIdAt(tl_int32 sourceId, tl_int32 position) const override;
  tl_int32 GetSlotSourceId(tl_int32 slot) const override;

 private:
  const RuleEquipAssembly* equipment_;
};

// Weapons: slot 0 the weapon of pseudo slot -2, other slots that of -1.
class WepEquipCtrl : public SpecialEffectEquipCtrl {
 public:
  WepEquipCtrl(SpecialEffectOwner* owner, SpecialEffect* effects, const RuleEquipAssembly* equipment)
      : SpecialEffectEquipCtrl(owner, effects), equipment_(equipment) {}
  tl_int32 GetEffectIdAt(tl_int32 sourceId, tl_int32 position) const override;
  tl_int32 GetSlotSourceId(tl_int32 slot) const override;

 protected:
  bool UsesThreePositions() const override { return true; }

 private:
  const RuleEquipAssembly* equipment_;
};

// Protectors: one slot per protector slot of the equipment.
class ProEquipCtrl : public SpecialEffectEquipCtrl {
 public:
  ProEquipCtrl(SpecialEffectOwner* owner, SpecialEffect* effects, const RuleEquipAssembly* equipment)
      : SpecialEffectEquipCtrl(owner, effects), equipment_(equipment) {}
  tl_int32 GetEffectIdAt(tl_int32 sourceId, tl_int32 position) const override;
  tl_int32 GetSlotSourceId(tl_int32 slot) const override;

 protected:
  bool UsesThreePositions() const override { return true; }

 private:
  const RuleEquipAssembly* equipment_;
};

// The NPC parameter row's effects: eight ids from offset 72, or in single mode the one
// id at 104 in every slot. The source id is the effect id itself.
class NPCSpEffectEquipCtrl : public SpecialEffectEquipCtrl {
 public:
  NPCSpEffectEquipCtrl(SpecialEffectOwner* owner, SpecialEffect* effects, const NpcParamRef* npcParam)
      : SpecialEffectEquipCtrl(owner, effects), npcParam_(npcParam) {}
  tl_int32 GetEffectId(tl_int32 sourceId) const override { return sourceId; }
  tl_int32 GetSlotSourceId(tl_int32 slot) const override;
  // Both false and nothing done without an NPC parameter reference.
  bool InitSingle();
  bool InitEight();
  bool IsSingleMode() const { return singleMode_ != 0; }

 private:
  const NpcParamRef* npcParam_;
  tl_uint8 singleMode_ = 0;
};

// The effects of the character's two behaviour ids (BehaviorParam rows whose byte 9 is
// 2 name the effect at 12).
class QwcSpEffectEquipCtrl : public SpecialEffectEquipCtrl {
 public:
  QwcSpEffectEquipCtrl(SpecialEffectOwner* owner, SpecialEffect* effects) : SpecialEffectEquipCtrl(owner, effects) {}
  tl_int32 GetEffectId(tl_int32 sourceId) const override;
  tl_int32 GetSlotSourceId(tl_int32 slot) const override;

  tl_int32 behaviorIds[2] = {-1, -1};
};

}  // namespace NS_ZARN
