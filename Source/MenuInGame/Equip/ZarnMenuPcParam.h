// The menus' record of the player's numbers: Prev, what the player has now, and After,
// what the player would have after one pending equipment change. The menu manager resets
// it at the end of every frame; the first dialog that needs the Prev values fills them,
// a dialog that previews a change fills the After values. -1 (or -1.0) marks a value
// not computed this frame. Main thread only (menu update).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuNode;
class DbgMenuStaticLabelNode;
class MenuRefEquipInfo;
class MenuRefSpecialEffect;
class PlayerGameData;
class SpecialEffect;

class ZarnMenuPcParam {
 public:
  enum Float : tl_int32 {
    kHp, kMaxHp, kMp, kMaxMp, kMaxSp, kEquipWeightF, kMaxEquipWeight, kInvenWeight, kMaxInvenWeight, kSkill0, kSkill1,
    kFloatCount
  };
  enum Int : tl_int32 {
    kAtkMainLeft, kAtkSubLeft, kAtkMainRight, kAtkSubRight, kDefBase, kDefSlash, kDefBlow, kDefThrust, kDefMagic,
    kDefFire, kPoisonTolerance, kEpidemicTolerance, kHemorrhageTolerance, kSaTolerance, kEquipWeight, kSoul,
    kDefThunder, kCurseTolerance, kLuck, kConsumeMagicQuantity, kMagicSlotSize, kIntCount
  };
  static constexpr tl_int32 kEffectStateCheapMagic = 194;
  static constexpr tl_int32 kEffectStateDearMagic = 203;
  // A change of equip weight smaller than this keeps the Prev weight exactly.
  static constexpr tl_float32 kWeightEpsilon = 0.0001f;

  ZarnMenuPcParam();
  // Its debug page goes with it.
  ~ZarnMenuPcParam();
  ZarnMenuPcParam(const ZarnMenuPcParam&) = delete;
  ZarnMenuPcParam& operator=(const ZarnMenuPcParam&) = delete;

  // All floats -1.0, all integers -1, the soul, the first four flags and prevWeight 0.
  void Reset();
  // The Prev values from the player's game data, once per frame (nothing without the
  // data). An override of 0 or more replaces the equipped weight.
  void FillPrev(const PlayerGameData* player, tl_float32 equipWeightOverride);

  // DefBase .. Magic Slot Size of an integer block (prevI or afterI) from the worn
  // protectors and the special effects (none for null): the protector in `slot` (8..11)
  // replaced by `itemId` at `durability`; slot -1 previews nothing.
  void ComputeProtectorBlock(tl_int32 (&block)[kIntCount], const PlayerGameData& player, tl_int32 slot,
                             tl_int32 itemId, tl_int32 durability, const SpecialEffect* effects) const;

  // The previewed equip weight: unchanged when the previewed item is already worn in
  // another slot or cannot be worn, else Prev plus the change (kept exactly below the
  // epsilon). `newWeight` is the weight of the previewed item.
  void ComputeAfterEquipWeight(tl_float32 newWeight);

  // The special effects `effects` (a copy of the player's) as they would be with the item
  // (category | id, from inventory entry `inventoryIndex`) in `slot`: the weapons',
  // protectors' and rings' effects swapped, the reference HP ratio set. Sets prevWeight,
  // IsPrevEquipOverLap (the item already worn in another weapon slot, which is then
  // bare) and IsNotAbleEquip (a protector the player's sex cannot wear).
  void BuildPreviewEffects(const PlayerGameData& player, MenuRefSpecialEffect& effects, tl_int32 inventoryIndex,
                           tl_int32 slot, tl_int32 category, tl_int32 itemId);
  // The After integers: the protector block with the item in `slot` (none for -1), IsSame,
  // and the four attack ratings with the item in its slot (an ammunition previewed
  // recomputes the slots whose bow or crossbow shoots it).
  void ComputeAfterAttacks(PlayerGameData& player, const MenuRefSpecialEffect& effects, tl_int32 inventoryIndex,
                           tl_int32 slot, tl_int32 itemId, tl_int32 durability);
  // The After floats: the maxima of equip weight, inventory weight, HP, MP and stamina
  // under the effects, the previewed equip weight; After Hp and Mp stay -1.
  void ComputeAfterGauges(const SpecialEffect& effects, const PlayerGameData& player, tl_int32 category,
                          tl_int32 itemId);

  // "ZarnMenuPcParam" under the node: one read-only line for each field. Nothing without
  // a node; once.
  void BuildDebugPage(DbgMenuNode* parent);
  DbgMenuStaticLabelNode* GetDebugNode() const { return debugNode_; }

  tl_float32 prevF[kFloatCount];
  tl_float32 afterF[kFloatCount];
  tl_int32 prevI[kIntCount];
  tl_int32 afterI[kIntCount];
  tl_int32 soul = 0;
  tl_uint8 isUpdateRefParam = 0;
  tl_uint8 isUpdateCompareParam = 0;
  tl_uint8 isPrevEquipOverLap = 0;
  tl_uint8 isNotAbleEquip = 0;
  tl_uint8 isSame = 0;
  tl_float32 prevWeight = 0.0f;
  tl_int32 defBaseDefault = 0;
  tl_int32 defMagicDefault = 0;
  tl_int32 defFireDefault = 0;
  tl_int32 defThunderDefault = 0;
  // How many times FillPrev computed and the record was reset (what a per-frame cache
  // and the per-frame reset are judged by).
  tl_int32 fillCount = 0;
  tl_int32 resetCount = 0;

 private:
  // One weapon slot's After attack (output index) from its equipment record.
  void ComputeWeaponAttack(MenuRefEquipInfo& info, const PlayerGameData& player, tl_int32 output, tl_int32 slot,
                           tl_int32 previewSlot, tl_int32 durability, bool moved);
  DbgMenuStaticLabelNode* debugNode_ = nullptr;
};

// Whether the player's sex allows the protector (its row's restriction byte: 2 only sex
// 0, 1 only another sex, anything else or no row: everyone).
bool MenuProtectorFitsSex(tl_int32 protectorId, const PlayerGameData& player);

// 3; with exactly one of the two magic-cost states active, 2 for 194 and 6 for 203.
tl_int32 MenuConsumeMagicQuantity(bool cheapState, bool dearState);

// The record the menu manager owns (created on first use, alive for the run).
ZarnMenuPcParam& GetMenuPcParam();

// The record's Prev values into the status text tags, uncoloured: the maxima of HP and
// stamina, the four attack ratings, the defences and tolerances, item discovery and the
// attunement slots as integers, the equip weight and its maximum with one decimal.
void FillStatusTextTags(const ZarnMenuPcParam& record);
// The After values the candidate list previews into the same tags, each coloured against
// its Prev value: 65 when the preview is higher, 66 when lower, none when equal (the equip
// weight the other way round).
void FillComparedStatusTags(const ZarnMenuPcParam& record);

}  // namespace NS_ZARN
