// The weapon panel beside the equipment lists: the candidate weapon's name, description,
// attack type, attack values (by a melee, bow or catalyst layout), bonus grades,
// secondary values, guard cuts, receive value, weight, durability and requirements; and,
// while the list compares against the item worn in its slot (the screen's compare
// record), each value coloured 65 when the candidate is better and 66 when worse.
// The armour and arrow panels follow the same rules for protectors and ammunition.
// The upgrade preview compares a weapon before and after an upgrade. Registered by name
// as "ZarnMenuDlgEquipListSimWep", "ZarnMenuDlgEquipListSimPro",
// "ZarnMenuDlgEquipListSimArrow" and "ZarnMenuDlgEquipListSimCustomWep". Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Menu/Widgets/ZarnMenuDlgEquipListSimple.h"

namespace NS_ZARN {

class MenuRefEquipInfo;

namespace equippanel {

// The attack rows a weapon fills: by its catalyst flags, else by its bow kind (10, 11),
// else (also without a row) the melee rows.
enum class AttackLayout { kMelee, kBow, kCatalyst };

// The twelve attack values in the objects' order ("text_param_attack_p" ..
// "text_param_attack_m_d_add"), whether each is printed signed and whether it is shown.
struct AttackValues {
  static constexpr tl_int32 kCount = 12;
  tl_float32 value[kCount] = {};
  bool isSigned[kCount] = {};
  bool shown[kCount] = {};
};

// The compare record is in use: its category, item id and durability are all given.
bool IsCompareMode();
// The attack factor of a weapon's wear: 1.0 without a maximum; else with the ratio of the
// durability (the maximum for -1) to the maximum: above the wear threshold 1.0, above 0
// 0.7, else 0.5 (the game rule's tunables).
tl_float32 DurabilityAttackFactor(tl_int32 maxDurability, tl_int32 durability);
// The layout of a weapon id.
AttackLayout AttackLayoutOf(tl_int32 weaponId);
// The twelve values of a record in a layout, at the durability factor (the spell power
// of a catalyst, the range of a bow); the record's rounding when asked for.
AttackValues ComputeAttackValues(const MenuRefEquipInfo& info, AttackLayout layout, tl_float32 factor,
                                 bool rounded);
// The melee rounding: the fractional parts of the values summed (those of negative
// values taken away), its floor added to the first value of its sign; one value at most
// changes.
void DistributeFractionRemainder(tl_float32* values, tl_int32 count);
// The common menu text id of a bonus grade.
tl_int32 BonusGradeTextId(tl_int32 value);
// An unsigned value "%.0f"; a signed one "+%.0f", or "-%.0f" of its magnitude below 0.
void FormatPanelValue(tl_wchar* out, tl_int32 capacity, tl_float32 value, bool isSigned);
// The strength requirement the panel shows: ceil(r x 0.666) for a bow (kind 10).
tl_int32 ShownStrengthRequirement(tl_int32 weaponId);
// The common menu text id of the weapon's attack types: 10000 plus 10^i for each of the
// row's attack-type bits i (0..3).
tl_int32 AttackTypeTextId(tl_int32 weaponId);
// A defence with one decimal rounded half up: X = trunc(v x 10 + 0.5) as "%d.%d" of
// X / 10 and X mod 10.
void FormatDefence(tl_wchar* out, tl_int32 capacity, tl_float32 value);

}  // namespace equippanel

// The text into the dialog's named object, wrapped in the colour (-1 plain); a missing
// object is skipped.
void SetObjectTextColoured(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, const tl_wchar* text,
                           tl_int32 colourId);

class ZarnMenuDlgEquipListSimWep : public ZarnMenuDlgEquipListSimple {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgEquipListSimWep() {}
  ~ZarnMenuDlgEquipListSimWep() override {}

  // The candidate's texts, compared with the worn weapon in compare mode.
  void ShowItem(tl_int32 inventoryIndex, tl_int32 category, tl_int32 itemId) override;
  bool QueryReady() override;
  // The candidate's name and caption from its own category's texts: a weapon's name and
  // the description of its base id (rounded down to 100); a protector's likewise; a
  // ring's or a goods item's name and caption as the ring and goods panel shows them.
  void ShowCandidateTexts(const Candidate& candidate);

  // What the last ShowItem used (for the screens' reports and tests): the candidate,
  // its layout, and the colour each attack value and requirement got (-1 none).
  tl_int32 m_shownItemId = -1;
  equippanel::AttackLayout m_shownLayout = equippanel::AttackLayout::kMelee;
  tl_int32 m_attackColours[equippanel::AttackValues::kCount] = {};
  tl_int32 m_requirementColours[4] = {-1, -1, -1, -1};
  tl_int32 m_showCount = 0;
};

// The weapon upgrade preview: the weapon before (the item id) and after (the extra value)
// an upgrade in a grid of value lines ("Ins_wepParam_%d_%d", made by QueryReady).
class ZarnMenuDlgEquipListSimCustomWep : public ZarnMenuDlgEquipListSimple {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Rows 0-1 the twelve attack values, 2 the bonus grades, 3 the second stat row, 4 the
  // guard cuts and the receive value, 5 the requirements, 6 the maximum durability and 7
  // the weight (6 and 7 hidden once made).
  bool QueryReady() override;
  // Both weapons' values into the lines; nothing compared without a category or id.
  void ShowItemWithExtra(tl_int32 inventoryIndex, tl_int32 category, tl_int32 itemId, tl_int32 extra) override;

  tl_int32 m_beforeId = -1;
  tl_int32 m_afterId = -1;
};

class ZarnMenuDlgEquipListSimPro : public ZarnMenuDlgEquipListSimple {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The candidate protector's name and description, seven defences, the super-armour
  // value and four resistances it adds, its weight and durability; coloured against the
  // worn protector in compare mode.
  void ShowItem(tl_int32 inventoryIndex, tl_int32 category, tl_int32 itemId) override;
  bool QueryReady() override { return true; }

  tl_int32 m_shownItemId = -1;
  // The colours of the seven defences (-1 none).
  tl_int32 m_defenceColours[7] = {-1, -1, -1, -1, -1, -1, -1};
};

class ZarnMenuDlgEquipListSimArrow : public ZarnMenuDlgEquipListSimple {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The candidate ammunition's name, description and attack types (into the objects
  // QueryReady found), its five attack values and second stat row, and its weight.
  void ShowItem(tl_int32 inventoryIndex, tl_int32 category, tl_int32 itemId) override;
  // Finds "text_param_name", "text_param_caption", "text_arms_attribute" and
  // "text_param_weight".
  bool QueryReady() override;

  EzMenu::EzMenuDlgObj* m_nameObject = nullptr;
  EzMenu::EzMenuDlgObj* m_captionObject = nullptr;
  EzMenu::EzMenuDlgObj* m_attributeObject = nullptr;
  EzMenu::EzMenuDlgObj* m_weightObject = nullptr;
  tl_int32 m_shownItemId = -1;
  tl_int32 m_attackColours[5] = {-1, -1, -1, -1, -1};
};

}  // namespace NS_ZARN
