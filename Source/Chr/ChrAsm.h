// The equipment assembly as the characters use it: the assembly and body-scale records
// themselves live with the game data's equipment block (EquipAsm.h); here are the parts
// request a player hands its model, the rules' view of an assembly and the CHR_TYPE tests.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/GameData/EquipAsm.h"
#include "Source/GameRule/RuleLinks.h"

namespace NS_ZARN {

// What a player hands to its assembled model's parts request together with its assembly:
// the look flag, the special flag, the equipment-parts and hidden-head flags, the plain
// form and the model-hold byte (while set no base part is asked for).
struct ChrAsmPartsRequest {
  bool look = true;
  bool special = false;
  bool equipParts = false;
  bool hiddenHead = false;
  bool plain = false;
  bool modelHold = false;
};

// An assembly as the rules' equipment effect controllers read it: the protectors are
// slots 8-12, the ammunition 4-7, the rings 13-14.
class ChrAsmRuleView : public RuleEquipAssembly {
 public:
  explicit ChrAsmRuleView(const ChrAsm* assembly = nullptr) : assembly_(assembly) {}
  void Bind(const ChrAsm* assembly) { assembly_ = assembly; }
  tl_int32 ResolveEquipSlot(tl_int32 pseudoSlot) const override {
    return assembly_ ? assembly_->ResolveEquipSlot(pseudoSlot) : pseudoSlot;
  }
  tl_int32 GetEquipId(tl_int32 slot) const override { return assembly_ ? assembly_->GetEquipId(slot) : -1; }
  tl_int32 GetProtectorId(tl_int32 slot) const override {
    return slot >= 0 && slot < 5 ? GetEquipId(ChrAsm::kSlotHelmet + slot) : -1;
  }
  tl_int32 GetArmourId(tl_int32 index) const override {
    return index >= 0 && index < 4 ? GetEquipId(ChrAsm::kSlotHelmet + index) : -1;
  }
  tl_int32 GetAmmunitionId(tl_int32 slot) const override { return slot >= 0 && slot < 4 ? GetEquipId(4 + slot) : -1; }
  tl_int32 GetAccessoryId(tl_int32 slot) const override {
    return slot >= 0 && slot < 2 ? GetEquipId(ChrAsm::kSlotRing1 + slot) : -1;
  }
  tl_int32 GetArmStyle() const override { return assembly_ ? assembly_->armStyle : 0; }

 private:
  const ChrAsm* assembly_;
};

// The equipment-parts flag of a CHR_TYPE: false for 0, 3, 4, 8, 10, 11 and 13.
bool ChrTypeShowsEquipParts(tl_int32 chrType);
// The hidden-head flag: CHR_TYPE 8; 5 and 9 only with chara-init attribute 4.
bool ChrTypeHidesHead(tl_int32 chrType, tl_int32 initAttribute);

}  // namespace NS_ZARN
