/*
 * Fills the detail panels for weapons, armour and arrows, and the preview of a weapon upgrade. A
 * list panel builds one record for the candidate and one for the worn item named in the shared
 * screen state, turns both into matching arrays of numbers and writes the candidate's, coloured by
 * how the two compare. The upgrade preview sets the weapon before against the weapon after
 * instead, in a grid of nested dialogs. The equippanel helpers do the calculation and formatting
 * for all of them. QueryReady has to run before the arrow and upgrade panels show an item, since
 * it caches or creates the objects they write to.
 */
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListSimWep.h"

#include <cmath>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/GameRule/DamageRules.h"
#include "Source/GameRule/GameRule.h"
#include "Source/GameRule/MenuRefEquipInfo.h"
#include "Source/GameRule/RuleMath.h"
#include "Source/GameData/ItemRows.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquip.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListSimItem.h"
#include "Source/MenuInGame/EquipMenuClassTables.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquipListSimWep, ZarnMenuDlgEquipListSimple);
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquipListSimPro, ZarnMenuDlgEquipListSimple);
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquipListSimArrow, ZarnMenuDlgEquipListSimple);
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquipListSimCustomWep, ZarnMenuDlgEquipListSimple);

::TLRF::TLRuntimeClass* ZarnMenuDlgEquipListSimWep::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgEquipListSimWep>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgEquipListSimWep::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgEquipListSimPro::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgEquipListSimPro>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgEquipListSimPro::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgEquipListSimArrow::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgEquipListSimArrow>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgEquipListSimArrow::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgEquipListSimCustomWep::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgEquipListSimCustomWep>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgEquipListSimCustomWep::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace equippanel {

// Weapon row fields the panel reads.
constexpr tl_uint32 kWeaponWeight = 12;
constexpr tl_uint32 kWeaponShownDurability = 188;
constexpr tl_uint32 kWeaponMaxDurability = 190;
constexpr tl_uint32 kWeaponReceiveBase = 212;
constexpr tl_uint32 kWeaponDValue = 220;
constexpr tl_uint32 kWeaponRequirements = 237;  // four bytes: strength, agility, magic, faith
constexpr tl_uint32 kWeaponAttackTypes = 257;   // bits 3..6
constexpr tl_uint32 kReinforceReceiveRate = 76;
constexpr tl_int32 kAttackTypeTag = 131;
constexpr tl_int32 kArmStyleState = 150;
// An unmet requirement is marked with the menus' colour 66.
constexpr tl_int32 kUnmet = 66;
constexpr tl_int32 kFullAdjustText = 102150;

// Indexed by the slots ComputeAttackValues fills: 0 to 5 are the upper row, 6 to 11 the "_add" row
// beneath it, so slots k and k + 6 stand in the same column. The order must match that function,
// as the panel pairs the two arrays by index alone.
constexpr const tl_wchar* kAttackObjects[equippanel::AttackValues::kCount] = {
    u"text_param_attack_p",     u"text_param_attack_m",     u"text_param_attack_f",     u"text_param_attack_t",
    u"text_param_attack_d",     u"text_param_attack_m_d",   u"text_param_attack_p_add", u"text_param_attack_m_add",
    u"text_param_attack_f_add", u"text_param_attack_t_add", u"text_param_attack_d_add", u"text_param_attack_m_d_add"};
constexpr const tl_wchar* kLabelObjects[6] = {u"text_attack_p", u"text_attack_m", u"text_attack_f",
                                             u"text_attack_t", u"text_attack_d", u"text_attack_m_d"};
// One row per AttackLayout value, used as the index by ShowAttackLabels, so the rows must follow
// the order of that enum. In the first row the five common labels start at column 0; in the other
// two they move one column right to make room for the layout's own label, just as
// ComputeAttackValues moves its values.
constexpr tl_int32 kLabels[3][6] = {{102101, 102102, 102103, 102104, 102105, 0},
                                    {102108, 102101, 102102, 102103, 102104, 102105},
                                    {102106, 102101, 102102, 102103, 102104, 102105}};
constexpr const tl_wchar* kBonusObjects[4] = {u"text_param_Bonus_strength", u"text_param_Bonus_agility",
                                              u"text_param_Bonus_magic", u"text_param_Bonus_faith"};
constexpr const tl_wchar* kSecondaryObjects[4] = {u"text_param_proper_strength1", u"text_param_proper_agility1",
                                                  u"text_param_proper_magic1", u"text_param_proper_faith1"};
constexpr const tl_wchar* kCutObjects[4] = {u"text_param_p_cut", u"text_param_m_cut", u"text_param_f_cut",
                                            u"text_param_t_cut"};
constexpr const tl_wchar* kRequirementObjects[4] = {u"text_param_proper_strength", u"text_param_proper_agility",
                                                    u"text_param_proper_magic", u"text_param_proper_faith"};

PlayerGameData* LocalPlayer() { return FindLocalPlayerGameData(); }

// A missing menu manager and a stored state of 0 both come out as 1, so callers never receive 0.
tl_int32 ArmStyle() {
  const MenuMan* menu = MenuMan::GetInstance();
  const tl_int32 style = menu ? menu->GetState(kArmStyleState) : 0;
  return style == 0 ? 1 : style;
}

MsgText CommonText(tl_int32 id) {
  const MsgMan* messages = MsgMan::GetInstance();
  return messages ? messages->GetMenuCommon(id) : MsgText(u"?MenuCommon?");
}

// Outside compare mode the colour is replaced by -1. Callers can therefore work out a colour
// against the worn item unconditionally, even when no worn item is set, and leave it to this
// function to drop it.
void SetColoured(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, const tl_wchar* text, tl_int32 colour,
                 bool compare) {
  SetObjectTextColoured(dialog, object, text, compare ? colour : -1);
}

// The text is copied into a local buffer of 256 characters, zeroed first so that it reads as empty
// if nothing is copied.
void SetMsgText(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, const MsgText& text, tl_int32 colour,
                bool compare) {
  tl_wchar copy[256] = {};
  text.CopyTo(copy, 256);
  SetColoured(dialog, object, copy, colour, compare);
}

tl_int32 Trunc(tl_float32 v) { return static_cast<tl_int32>(v); }

// The four shares of damage a guard with the weapon lets through, as cut per cent; -1
// for a record that is not a weapon.
void GuardCuts(tl_int32 category, tl_int32 weaponId, tl_float32 factor, tl_float32 (&out)[4]) {
  // The -1 values stay in place for a category other than 0, so a worn item that is not a weapon
  // still gives the comparison defined numbers. For a weapon, a rate of 0.35 let through becomes a
  // cut of (1 - 0.35) * 100 = 65.
  for (tl_float32& v : out) v = -1.0f;
  if (category != 0) return;
  ElementValues rates;
  CalcGuardDamageRates(-1, rates, -1, factor, weaponId, 1.0f);
  for (tl_int32 k = 0; k < 4; ++k) out[k] = rule::F((1.0 - static_cast<double>(rates.v[k])) * 100.0);
}

// The six attack labels of a layout (an id of 0 empties its label).
void ShowAttackLabels(EzMenu::EzMenuDialog* dialog, AttackLayout layout) {
  const tl_int32 layoutIndex = static_cast<tl_int32>(layout);
  for (tl_int32 k = 0; k < 6; ++k) {
    const tl_int32 id = kLabels[layoutIndex][k];
    if (id == 0) {
      SetObjectTextColoured(dialog, kLabelObjects[k], u"", -1);
    } else {
      SetMsgText(dialog, kLabelObjects[k], CommonText(id), -1, false);
    }
  }
}

// The second stat row of a weapon against the worn one: "%d", or the adjust text for a
// magic or faith value of exactly 100.
void ShowSecondaryRow(EzMenu::EzMenuDialog* dialog, const MenuRefEquipInfo& info, const MenuRefEquipInfo& worn,
                      bool compare) {
  // Both weapons go through the same calculation, and the colour compares the numbers even where
  // the adjust text is printed. The index test below limits that text to magic and faith: a
  // strength or agility value of 100 is printed as 100.
  tl_int32 mine[4] = {}, theirs[4] = {};
  info.CalcWeaponEffectStats(mine);
  worn.CalcWeaponEffectStats(theirs);
  for (tl_int32 k = 0; k < 4; ++k) {
    const tl_int32 colour = ColourWhenLargerIsBetter(static_cast<tl_float32>(theirs[k]), static_cast<tl_float32>(mine[k]));
    if (k >= 2 && mine[k] == 100) {
      SetMsgText(dialog, kSecondaryObjects[k], CommonText(kFullAdjustText), colour, compare);
    } else {
      tl_wchar text[16];
      TLFormatW(text, 16, u"%d", mine[k]);
      SetColoured(dialog, kSecondaryObjects[k], text, colour, compare);
    }
  }
}

// The reinforcement rate is applied before the cast, so only the product is cut to a whole number:
// a base of 30 at a rate of 1.15 gives 34.5 and then 34. A weapon without a row gives 0.
tl_int32 ReceiveValue(const WeaponParamRef& w) {
  if (!w.row) return 0;
  return static_cast<tl_int32>(w.row.S16(kWeaponReceiveBase, 0) * rule::ReinforceRate(w, kReinforceReceiveRate));
}

}  // namespace equippanel

// The common end of nearly every text write in the panels. A null dialog or an object the layout
// lacks is skipped, which lets one ShowItem serve layouts with different sets of objects. A null
// text is written as an empty one.
void SetObjectTextColoured(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, const tl_wchar* text,
                           tl_int32 colourId) {
  EzMenu::EzMenuDlgObj* target = dialog ? dialog->FindDlgObj(object) : nullptr;
  if (!target) return;
  TLString coloured;
  // If the tagged text cannot be built, the plain text is written instead, so a failing colour id
  // costs the colour and not the value.
  if (colourId != -1 && FormatColourTaggedText(colourId, text ? text : u"", coloured)) {
    target->SetText(coloured.c_str());
  } else {
    target->SetText(text ? text : u"");
  }
}

namespace equippanel {

// All three shared fields must be set. If one of them is -1 the panels still compute the worn side
// but print every value without a colour.
bool IsCompareMode() {
  const EquipScreenShared& shared = GetEquipScreenShared();
  return shared.compareCategory != -1 && shared.compareItemId != -1 && shared.compareDurability != -1;
}

// Returns the rate for an item's wear. A maximum of 0 or less gives 1, which also keeps the
// division below from dividing by zero. A negative durability, such as the -1 used for "not
// known", counts as the full maximum, so its ratio is 1. For a maximum of 200, a durability of 50
// gives 0.25, which is then held against the threshold.
tl_float32 DurabilityAttackFactor(tl_int32 maxDurability, tl_int32 durability) {
  if (maxDurability <= 0) return 1.0f;
  const tl_float32 ratio =
      static_cast<tl_float32>(durability >= 0 ? durability : maxDurability) / static_cast<tl_float32>(maxDurability);
  // The threshold itself belongs to the lower step, since only a ratio above it gets the first
  // rate. The last rate is for a ratio of exactly 0 or below.
  if (ratio > GameRule::DurabilityWearThreshold) return GameRule::DurabilityAtkRateSmall;
  return ratio > 0.0f ? GameRule::DurabilityAtkRateMedium : GameRule::DurabilityAtkRateLarge;
}

// The catalyst test comes first, so a weapon that has one of its bits and is also of kind 10 or 11
// is laid out as a catalyst. The mask 0x07 keeps to the low three bits of byte 257, because bits 3
// to 6 of the same byte hold the attack types read by AttackTypeTextId.
AttackLayout AttackLayoutOf(tl_int32 weaponId) {
  const WeaponParamRef w = itemrows::WeaponRow(weaponId);
  if (w.row && (w.row.Bit(256, 7, false) || (w.row.U8(257, 0) & 0x07) != 0)) return AttackLayout::kCatalyst;
  if (w.IsKind10() || w.IsKind11()) return AttackLayout::kBow;
  return AttackLayout::kMelee;
}

// Adds up the signed fractions of all values, takes the floor of the sum and adds it to a single
// entry; the others keep their fractions. For {1.6, 2.7, 0.9} the fractions make 2.2, the floor is
// 2, and the result is {3.6, 2.7, 0.9}. For {-0.4, 3.2} the sum is -0.2, the floor is -1, and the
// negative entry becomes -1.4. The array is changed in place; a null pointer or a count of 0 or
// less does nothing.
void DistributeFractionRemainder(tl_float32* values, tl_int32 count) {
  if (!values || count <= 0) return;
  double sum = 0.0;
  for (tl_int32 i = 0; i < count; ++i) {
    const double v = values[i];
    const double fraction = std::fabs(v) - std::fabs(std::trunc(v));
    sum += v >= 0.0 ? fraction : -fraction;
  }
  const double o = std::floor(sum);
  for (tl_int32 i = 0; i < count; ++i) {
    // The first entry with the sign of the remainder takes all of it, so the order of the slots
    // decides which value changes. Zero entries are passed over, which keeps unused slots at 0.
    if ((o >= 0.0 && values[i] > 0.0f) || (o < 0.0 && values[i] < 0.0f)) {
      values[i] = rule::F(values[i] + o);
      return;
    }
  }
}

// Puts a weapon's numbers into twelve slots whose meaning depends on the layout argument, not on
// the weapon itself. Callers pass the same layout for both sides of a comparison, so that a slot
// holds the same kind of value on each, even when a bow is held against a sword. The rounded flag
// applies the layout's own rounding to the lower row.
AttackValues ComputeAttackValues(const MenuRefEquipInfo& info, AttackLayout layout, tl_float32 factor,
                                 bool rounded) {
  MenuRefEquipInfo& record = const_cast<MenuRefEquipInfo&>(info);
  // The factor is written into the caller's record and stays there after the return. The getters
  // below take no factor, so it has to be stored before they are called, and whatever the caller
  // reads from the record afterwards is read at this rate. The record passed in must not itself be
  // a const object.
  record.rate = factor;
  const tl_float32 base[4] = {info.GetReinforcedValueA(), info.GetReinforcedValueB(), info.GetReinforcedValueC(),
                              info.GetReinforcedValueD()};
  const tl_float32 bonus[4] = {info.GetStatBonusA(), info.GetStatBonusB(), info.GetStatBonusC(),
                               info.GetStatBonusD()};
  const WeaponParamRef w = itemrows::WeaponRow(info.itemId);
  // The row's value is an offset from 100: a stored 10 shows as 110, and a weapon without a row
  // shows 100. A record that is not a weapon gets -1.
  const tl_float32 d = info.IsWeapon() ? static_cast<tl_float32>(100 + (w.row ? w.row.S16(kWeaponDValue, 0) : 0)) : -1.0f;
  AttackValues out;
  auto set = [&out](tl_int32 k, tl_float32 v, bool isSigned, bool shown) {
    out.value[k] = v;
    out.isSigned[k] = isSigned;
    out.shown[k] = shown;
  };
  if (layout == AttackLayout::kMelee) {
    // In the melee layout the four bases fill slots 0 to 3 and their bonuses slots 6 to 9. Slots
    // 5, 10 and 11 are hidden.
    for (tl_int32 k = 0; k < 4; ++k) set(k, base[k], false, true);
    set(4, d, false, true);
    set(5, 0.0f, false, false);
    for (tl_int32 k = 0; k < 4; ++k) set(6 + k, bonus[k], true, true);
    set(10, 0.0f, false, false);
    set(11, 0.0f, false, false);
    // The range covers the lower row, slots 6 to 11. The two hidden slots in it are 0, so they
    // neither add to the sum nor receive the remainder.
    if (rounded) DistributeFractionRemainder(out.value + 6, 6);
    return out;
  }
  set(0, 0.0f, false, false);
  // Everything sits one slot further right than in the melee layout, because column 0 is kept for
  // the bow's range or the catalyst's spell adjust in slot 6. That column has no upper value, so
  // slot 0 is hidden.
  for (tl_int32 k = 0; k < 4; ++k) set(1 + k, base[k], false, true);
  set(5, d, false, true);
  set(6, layout == AttackLayout::kBow ? info.GetMenuBowRange() : info.GetMenuSpellAdjust(), false, true);
  for (tl_int32 k = 0; k < 4; ++k) set(7 + k, bonus[k], true, true);
  set(11, 0.0f, false, false);
  if (rounded) {
    // The bow floors its first three bonuses, the catalyst its spell power and first two,
    // where they are not above 0.
    const tl_int32 first = layout == AttackLayout::kBow ? 7 : 6;
    for (tl_int32 k = first; k < first + 3; ++k) {
      // The floor moves a negative value away from zero, -2.3 to -3. Positive values keep their
      // fraction here.
      if (out.value[k] <= 0.0f) out.value[k] = std::floor(out.value[k]);
    }
  }
  return out;
}

// The ids run downwards as the value rises, and each upper bound belongs to its own step: 80 gives
// 102154 and 81 gives 102153. The id for values below 1 is the same one kFullAdjustText uses.
tl_int32 BonusGradeTextId(tl_int32 value) {
  if (value < 1) return 102150;
  if (value <= 20) return 102156;
  if (value <= 50) return 102155;
  if (value <= 80) return 102154;
  if (value <= 100) return 102153;
  if (value <= 140) return 102152;
  return 102151;
}

// "%.0f" rounds to the nearest whole number. Signed values carry an explicit sign, so 12.6 becomes
// "+13", 0 becomes "+0" and -4.2 becomes "-4"; the negative branch prints the magnitude behind its
// own minus.
void FormatPanelValue(tl_wchar* out, tl_int32 capacity, tl_float32 value, bool isSigned) {
  if (!isSigned) {
    TLFormatW(out, capacity, u"%.0f", static_cast<double>(value));
  } else if (value >= 0.0f) {
    TLFormatW(out, capacity, u"+%.0f", static_cast<double>(value));
  } else {
    TLFormatW(out, capacity, u"-%.0f", static_cast<double>(-value));
  }
}

tl_int32 ShownStrengthRequirement(tl_int32 weaponId) { return itemrows::WeaponRow(weaponId).GetScaledByteValue(); }

// Rounds to one decimal in whole tenths: 12.36 becomes 123.6 + 0.5, cut to 124, and prints as
// "12.4". It is written for values of 0 or more; the armour panel does not pass on the -1 that
// marks a record other than a protector.
void FormatDefence(tl_wchar* out, tl_int32 capacity, tl_float32 value) {
  const tl_int32 x = static_cast<tl_int32>(value * 10.0f + 0.5f);
  TLFormatW(out, capacity, u"%d.%d", x / 10, x % 10);
}

// Builds a text id whose last four decimal digits are flags, one for each of bits 3 to 6. Bits 3
// and 5 set give 10000 + 1 + 100 = 10101. No bits, or no row, leaves 10000.
tl_int32 AttackTypeTextId(tl_int32 weaponId) {
  const WeaponParamRef w = itemrows::WeaponRow(weaponId);
  tl_int32 id = 10000;
  for (tl_int32 i = 0, power = 1; i < 4; ++i, power *= 10) {
    if (w.row && w.row.Bit(kWeaponAttackTypes, static_cast<tl_uint32>(3 + i), false)) id += power;
  }
  return id;
}

}  // namespace equippanel

void ZarnMenuDlgEquipListSimWep::ShowCandidateTexts(const Candidate& candidate) {
  // The lists send this panel every candidate of the slot being changed, the rings and
  // goods of their slots too: an item of another category is named from its own texts
  // (a ring's number may be a weapon's as well).
  if (candidate.category == kEquipCategoryAccessory) {
    ZarnMenuDlgEquipListSimItem::ShowAccessoryTexts(candidate.itemId, this);
    return;
  }
  if (candidate.category == kEquipCategoryGoods) {
    ZarnMenuDlgEquipListSimItem::ShowGoodsTexts(candidate.itemId, this);
    return;
  }
  using equippanel::SetMsgText;
  const MsgMan* messages = MsgMan::GetInstance();
  // Captions are looked up by the id rounded down to a hundred, so 1203 uses the caption of 1200,
  // while the name uses the full id. Negative ids are handled apart because -1 / 100 * 100 is 0 in
  // integer arithmetic, which would ask for the text of item 0.
  const tl_int32 baseId = candidate.itemId < 0 ? -1 : candidate.itemId / 100 * 100;
  if (candidate.category == kEquipCategoryProtector) {
    SetMsgText(this, u"text_param_name",
               messages ? messages->GetProtectorName(candidate.itemId) : MsgText(u"?ProtectorName?"), -1, false);
    SetMsgText(this, u"text_param_caption",
               messages ? messages->GetProtectorInfo(baseId) : MsgText(u"?ProtectorInfo?"), -1, false);
    return;
  }
  SetMsgText(this, u"text_param_name", messages ? messages->GetWeaponName(candidate.itemId) : MsgText(u"?WeaponName?"),
             -1, false);
  SetMsgText(this, u"text_param_caption", messages ? messages->GetWeaponInfo(baseId) : MsgText(u"?WeaponInfo?"), -1,
             false);
}

bool ZarnMenuDlgEquipListSimWep::QueryReady() {
  (void)GetMenuSystem();
  (void)GetName();
  return true;
}

// The arguments are not used: the candidate comes from ResolveCandidate and the worn item from the
// shared screen state. The order matters in one place, since ComputeAttackValues leaves the
// durability factor in both records and the secondary row is computed from those same records
// later.
void ZarnMenuDlgEquipListSimWep::ShowItem(tl_int32 inventoryIndex, tl_int32 category, tl_int32 itemId) {
  (void)inventoryIndex, (void)category, (void)itemId;
  using namespace equippanel;
  ++m_showCount;
  const Candidate candidate = ResolveCandidate();
  const EquipScreenShared& shared = GetEquipScreenShared();
  const bool compare = IsCompareMode();
  PlayerGameData* player = LocalPlayer();
  MenuRefEquipInfo worn(player, shared.compareCategory, shared.compareItemId);
  MenuRefEquipInfo info(player, 0, candidate.itemId);
  // Set in both records before any figure is taken from them, so the candidate and the worn weapon
  // are worked out for the same arm style.
  worn.handMode = info.handMode = ArmStyle();
  const WeaponParamRef wornRow = itemrows::WeaponRow(shared.compareItemId);
  const WeaponParamRef row = itemrows::WeaponRow(candidate.itemId);
  m_shownItemId = candidate.itemId;

  ShowCandidateTexts(candidate);
  // The attack type goes into a message tag and not into this object. The object is only looked up
  // to see whether the layout has the line; without it the tag is left alone.
  if (FindDlgObj(u"text_arms_attribute")) {
    if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) {
      tags->SetTagText(kAttackTypeTag, CommonText(AttackTypeTextId(candidate.itemId)));
    }
  }

  // The attack rows of the candidate's layout, against the worn weapon's.
  const AttackLayout layout = row.row ? AttackLayoutOf(candidate.itemId) : AttackLayout::kMelee;
  m_shownLayout = layout;
  if (EzMenu::EzMenuDlgObj* set = FindDlgObj(u"iconset_catalyst")) set->SetVisible(layout == AttackLayout::kCatalyst);
  if (EzMenu::EzMenuDlgObj* set = FindDlgObj(u"iconset_Bow")) set->SetVisible(layout == AttackLayout::kBow);
  // Each weapon's current durability is set against its own maximum. A missing row gives a maximum
  // of 0 and so a factor of 1.
  const tl_float32 factor =
      DurabilityAttackFactor(row.row ? row.row.U16(kWeaponMaxDurability, 0) : 0, candidate.durability);
  const tl_float32 wornFactor =
      DurabilityAttackFactor(wornRow.row ? wornRow.row.U16(kWeaponMaxDurability, 0) : 0, shared.compareDurability);
  const bool hasRow = static_cast<bool>(row.row);
  // Both sides use the candidate's layout, so the loop below can compare them slot by slot. The
  // candidate is always rounded; the worn weapon is rounded for melee and bow, while for a
  // catalyst its values are taken as they are.
  const AttackValues mine = ComputeAttackValues(info, layout, factor, true);
  const AttackValues theirs = ComputeAttackValues(worn, layout, wornFactor, layout != AttackLayout::kCatalyst);
  for (tl_int32 k = 0; k < AttackValues::kCount; ++k) {
    EzMenu::EzMenuDlgObj* object = FindDlgObj(kAttackObjects[k]);
    // Reset before the two skips below, so a slot whose object is missing or hidden reports -1 and
    // not the colour of the item shown before.
    m_attackColours[k] = -1;
    if (!object) continue;
    object->SetVisible(mine.shown[k]);
    if (!mine.shown[k]) continue;
    tl_wchar text[32];
    if (!hasRow) {
      if (layout == AttackLayout::kMelee) {
        TLFormatW(text, 32, u"0");
      } else {
        TLFormatW(text, 32, u"+0");
      }
    } else {
      FormatPanelValue(text, 32, mine.value[k], mine.isSigned[k]);
    }
    if (compare) {
      // Melee compares whole values, the ranged layouts the values themselves.
      const bool whole = layout == AttackLayout::kMelee;
      // With the fractions cut, a candidate's 120.7 and a worn weapon's 120.2 compare as 120
      // against 120.
      const tl_float32 a = whole ? static_cast<tl_float32>(Trunc(theirs.value[k])) : theirs.value[k];
      const tl_float32 b = whole ? static_cast<tl_float32>(Trunc(mine.value[k])) : mine.value[k];
      m_attackColours[k] = ColourWhenLargerIsBetter(a, b);
    }
    SetColoured(this, kAttackObjects[k], text, m_attackColours[k], compare);
  }
  ShowAttackLabels(this, layout);

  // Bonus grades and secondary values.
  for (tl_int32 k = 0; k < 4; ++k) {
    // Truncated before the grade is chosen, so 80.9 counts as 80 and takes the grade up to 80. The
    // colour compares these whole numbers and not the grades: 60 and 75 print the same grade text
    // but are still different values to the comparison.
    const tl_int32 grade = Trunc(row.GetScaledValue(k));
    const tl_int32 wornGrade = Trunc(wornRow.GetScaledValue(k));
    SetMsgText(this, kBonusObjects[k], CommonText(BonusGradeTextId(grade)),
               ColourWhenLargerIsBetter(static_cast<tl_float32>(wornGrade), static_cast<tl_float32>(grade)), compare);
  }
  ShowSecondaryRow(this, info, worn, compare);

  // Guard cuts, receive value, weight and durability.
  tl_float32 cuts[4], wornCuts[4];
  // The candidate is always treated as category 0. The worn item passes its real category, so that
  // anything but a weapon yields -1 for all four cuts.
  GuardCuts(0, candidate.itemId, factor, cuts);
  GuardCuts(shared.compareCategory, shared.compareItemId, factor, wornCuts);
  for (tl_int32 k = 0; k < 4; ++k) {
    tl_wchar text[32];
    TLFormatW(text, 32, u"%.1f", static_cast<double>(cuts[k]));
    SetColoured(this, kCutObjects[k], text, ColourWhenLargerIsBetter(wornCuts[k], cuts[k]), compare);
  }
  tl_wchar text[32];
  const tl_int32 receive = ReceiveValue(row);
  TLFormatW(text, 32, u"%d", receive);
  SetColoured(this, u"text_param_receive", text,
              ColourWhenLargerIsBetter(static_cast<tl_float32>(ReceiveValue(wornRow)), static_cast<tl_float32>(receive)),
              compare);
  const tl_float32 weight = row.row ? row.row.F32(kWeaponWeight, 0.0f) : 0.0f;
  const tl_float32 wornWeight = wornRow.row ? wornRow.row.F32(kWeaponWeight, 0.0f) : 0.0f;
  TLFormatW(text, 32, u"%.1f", static_cast<double>(weight));
  SetColoured(this, u"text_param_weight", text, ColourWhenSmallerIsBetter(wornWeight, weight), compare);
  const tl_int32 maximum = row.row ? row.row.U16(kWeaponMaxDurability, 0) : 0;
  const tl_int32 wornMaximum = wornRow.row ? wornRow.row.U16(kWeaponMaxDurability, 0) : 0;
  // A candidate durability of -1 means there is no current value, and the row's own shown
  // durability is printed in its place. The colour further down goes by the two maxima, so a
  // worn-down weapon is not marked as worse for its wear.
  const tl_int32 shownDurability =
      candidate.durability == -1 ? (row.row ? row.row.U16(kWeaponShownDurability, 0) : 0) : candidate.durability;
  TLFormatW(text, 32, u"%d/%d", shownDurability, maximum);
  SetColoured(this, u"text_param_durable", text,
              ColourWhenLargerIsBetter(static_cast<tl_float32>(wornMaximum), static_cast<tl_float32>(maximum)),
              compare);

  // Requirements against the player's statistics; a bow's strength with both hands.
  const tl_int32 required[4] = {row.row ? row.row.U8(kWeaponRequirements, 0) : 0,
                                row.row ? row.row.U8(kWeaponRequirements + 1, 0) : 0,
                                row.row ? row.row.U8(kWeaponRequirements + 2, 0) : 0,
                                row.row ? row.row.U8(kWeaponRequirements + 3, 0) : 0};
  tl_int32 stats[4] = {0, 0, 0, 0};
  if (player) {
    const PlayerParamRecord& p = player->param;
    // The scaled strength is cut to a whole number before the test: at a rate of 1.5, a strength
    // of 15 would count as 22. Only kind 10 gets the rate. Without a player all four statistics
    // stay 0 and the loop below marks nothing.
    stats[0] = row.IsKind10() ? static_cast<tl_int32>(static_cast<tl_float32>(p.strength) * GameRule::TwoHandStrengthRate)
                              : p.strength;
    stats[1] = p.dexterity;
    stats[2] = p.magic;
    stats[3] = p.faith;
  }
  for (tl_int32 k = 0; k < 4; ++k) {
    // The strength printed comes from ShownStrengthRequirement, while the test for an unmet
    // requirement uses the row's byte. The mark appears only in compare mode and with a player
    // present; a statistic equal to the requirement meets it.
    TLFormatW(text, 32, u"%d", k == 0 ? ShownStrengthRequirement(candidate.itemId) : required[k]);
    m_requirementColours[k] = compare && player && stats[k] < required[k] ? kUnmet : -1;
    SetColoured(this, kRequirementObjects[k], text, m_requirementColours[k], compare);
  }
}

// ---- the armour panel

namespace equippanel {

constexpr tl_uint32 kProtectorShownDurability = 170;
constexpr tl_uint32 kProtectorMaxDurabilityAt = 172;
constexpr tl_uint32 kProtectorSa = 174;
constexpr tl_uint32 kProtectorPart = 210;

// The seven defences in the panel's order (p, z, d, s: the physical defence without and
// with the three kinds' adjustments; m, f, t the elements) at the factor; -1 for a
// record that is not a protector.
void ProtectorDefences(const MenuRefEquipInfo& info, tl_float32 factor, tl_float32 (&out)[7]) {
  // All seven slots are filled on this path as well, so the caller can compare the arrays without
  // checking which record was valid.
  if (!info.IsProtector()) {
    for (tl_float32& v : out) v = -1.0f;
    return;
  }
  // The panel's order differs from the kind numbers the call takes: slots 0 to 3 ask for kinds 3,
  // 1, 2 and 0. Changing the order here must go together with kDefenceObjects in the armour
  // panel's ShowItem.
  out[0] = info.GetMenuProtectorDefenseScaled(3, factor);
  out[1] = info.GetMenuProtectorDefenseScaled(1, factor);
  out[2] = info.GetMenuProtectorDefenseScaled(2, factor);
  out[3] = info.GetMenuProtectorDefenseScaled(0, factor);
  // Entries 1 to 3 of the result go to slots 4 to 6. Entry 0 is not used, as the physical slots
  // are filled by the calls above.
  const ElementValues elements = CalcProtectorDefense(info.itemId, factor, 0);
  for (tl_int32 k = 0; k < 3; ++k) out[4 + k] = elements.v[1 + k];
}

}  // namespace equippanel

// Works like the weapon panel, with the arguments again unused, but builds the worn record as a
// protector whatever category the shared state names. The defences take each piece's own
// durability factor.
void ZarnMenuDlgEquipListSimPro::ShowItem(tl_int32, tl_int32, tl_int32) {
  using namespace equippanel;
  const Candidate candidate = ResolveCandidate();
  const EquipScreenShared& shared = GetEquipScreenShared();
  const bool compare = IsCompareMode();
  PlayerGameData* player = LocalPlayer();
  MenuRefEquipInfo info(player, kEquipCategoryProtector, candidate.itemId);
  MenuRefEquipInfo worn(player, kEquipCategoryProtector, shared.compareItemId);
  const ProtectorParamRef row = itemrows::ProtectorRow(candidate.itemId);
  const ProtectorParamRef wornRow = itemrows::ProtectorRow(shared.compareItemId);
  m_shownItemId = candidate.itemId;
  const tl_int32 maximum = row.row ? row.row.U16(kProtectorMaxDurabilityAt, 0) : 0;
  const tl_int32 wornMaximum = wornRow.row ? wornRow.row.U16(kProtectorMaxDurabilityAt, 0) : 0;
  const tl_float32 factor = DurabilityAttackFactor(maximum, candidate.durability);
  // Outside compare mode the shared durability is not consulted and the worn factor is 1; the
  // colours it would lead to are dropped anyway.
  const tl_float32 wornFactor = compare ? DurabilityAttackFactor(wornMaximum, shared.compareDurability) : 1.0f;

  const MsgMan* messages = MsgMan::GetInstance();
  SetMsgText(this, u"text_param_name",
             messages ? messages->GetProtectorName(candidate.itemId) : MsgText(u"?ProtectorName?"), -1, false);
  const tl_int32 baseId = candidate.itemId < 0 ? -1 : candidate.itemId / 100 * 100;
  SetMsgText(this, u"text_param_caption",
             messages ? messages->GetProtectorInfo(baseId) : MsgText(u"?ProtectorInfo?"), -1, false);

  static constexpr const tl_wchar* kDefenceObjects[7] = {
      u"text_param_defense_p", u"text_param_defense_z", u"text_param_defense_d", u"text_param_defense_s",
      u"text_param_defense_m", u"text_param_defense_f", u"text_param_defense_t"};
  tl_float32 mine[7], theirs[7];
  ProtectorDefences(info, factor, mine);
  ProtectorDefences(worn, wornFactor, theirs);
  // Both the record and its row must be present for the defences to be printed. Otherwise the
  // texts are written empty, which also clears the previous piece's numbers.
  const bool valid = info.IsProtector() && row.row;
  for (tl_int32 k = 0; k < 7; ++k) {
    tl_wchar text[32] = {};
    if (valid) FormatDefence(text, 32, mine[k]);
    m_defenceColours[k] = compare ? ColourWhenLargerIsBetter(theirs[k], mine[k]) : -1;
    SetColoured(this, kDefenceObjects[k], text, m_defenceColours[k], compare);
  }
  // Super armour and the resistances the piece adds, both at the candidate's factor.
  tl_wchar text[32];
  const tl_float32 sa = rule::F((row.row ? row.row.S16(kProtectorSa, 0) : 0) * static_cast<double>(factor));
  const tl_float32 wornSa =
      rule::F((wornRow.row ? wornRow.row.S16(kProtectorSa, 0) : 0) * static_cast<double>(factor));
  TLFormatW(text, 32, u"%.1f", static_cast<double>(sa));
  SetColoured(this, u"text_param_tolerance_sa", text, ColourWhenLargerIsBetter(wornSa, sa), compare);
  static constexpr const tl_wchar* kResistObjects[4] = {u"text_param_tolerance_Hemor", u"text_param_tolerance_pois",
                                                        u"text_param_tolerance_Epid", u"text_param_tolerance_Curse"};
  // Translates the object order above into the kind numbers of the call, so the first object,
  // "Hemor", asks for kind 2. The two arrays must be changed together.
  static constexpr tl_int32 kResistKinds[4] = {2, 0, 1, 3};
  const tl_int32 part = row.row ? row.row.U8(kProtectorPart, 0) : 0;
  const tl_int32 wornPart = wornRow.row ? wornRow.row.U8(kProtectorPart, 0) : 0;
  for (tl_int32 k = 0; k < 4; ++k) {
    // A part number above 3 is passed as 0, which keeps the argument within 0 to 3. The worn piece
    // is limited in the same way by its own part.
    const tl_float32 gain = info.GetMenuResistanceGain(kResistKinds[k], part > 3 ? 0 : part, factor);
    const tl_float32 wornGain = worn.GetMenuResistanceGain(kResistKinds[k], wornPart > 3 ? 0 : wornPart, factor);
    TLFormatW(text, 32, u"%.1f", static_cast<double>(gain));
    SetColoured(this, kResistObjects[k], text, ColourWhenLargerIsBetter(wornGain, gain), compare);
  }
  const tl_float32 weight = row.row ? row.row.F32(itemrows::kProtectorWeight, 0.0f) : 0.0f;
  const tl_float32 wornWeight = wornRow.row ? wornRow.row.F32(itemrows::kProtectorWeight, 0.0f) : 0.0f;
  TLFormatW(text, 32, u"%.1f", static_cast<double>(weight));
  SetColoured(this, u"text_param_weight", text, ColourWhenSmallerIsBetter(wornWeight, weight), compare);
  // As in the weapon panel, -1 falls back to the row's shown durability, and the colour compares
  // the maxima only.
  const tl_int32 shown =
      candidate.durability == -1 ? (row.row ? row.row.U16(kProtectorShownDurability, 0) : 0) : candidate.durability;
  TLFormatW(text, 32, u"%d/%d", shown, maximum);
  SetColoured(this, u"text_param_durable", text,
              ColourWhenLargerIsBetter(static_cast<tl_float32>(wornMaximum), static_cast<tl_float32>(maximum)),
              compare);
}

// ---- the arrow panel

bool ZarnMenuDlgEquipListSimArrow::QueryReady() {
  // The four objects are looked up once and kept for ShowItem, which writes through these pointers
  // without searching again. One that the layout lacks stays null, and ShowItem skips it.
  m_nameObject = FindDlgObj(u"text_param_name");
  m_captionObject = FindDlgObj(u"text_param_caption");
  m_attributeObject = FindDlgObj(u"text_arms_attribute");
  m_weightObject = FindDlgObj(u"text_param_weight");
  return true;
}

// Relies on the pointers QueryReady stored; until it has run, the name, caption, attack type and
// weight have nothing valid to be written to. The attack values and the secondary row are still
// found by name on every call.
void ZarnMenuDlgEquipListSimArrow::ShowItem(tl_int32, tl_int32, tl_int32) {
  using namespace equippanel;
  const Candidate candidate = ResolveCandidate();
  const EquipScreenShared& shared = GetEquipScreenShared();
  const bool compare = IsCompareMode();
  PlayerGameData* player = LocalPlayer();
  MenuRefEquipInfo info(player, 0, candidate.itemId);
  MenuRefEquipInfo worn(player, shared.compareCategory, shared.compareItemId);
  m_shownItemId = candidate.itemId;
  // Writes straight to a cached object, without the lookup and the colour tag of
  // SetObjectTextColoured.
  auto setCached = [](EzMenu::EzMenuDlgObj* object, const MsgText& text) {
    if (!object) return;
    tl_wchar copy[256] = {};
    text.CopyTo(copy, 256);
    object->SetText(copy);
  };
  const MsgMan* messages = MsgMan::GetInstance();
  setCached(m_nameObject, messages ? messages->GetWeaponName(candidate.itemId) : MsgText(u"?WeaponName?"));
  const tl_int32 baseId = candidate.itemId < 0 ? -1 : candidate.itemId / 100 * 100;
  setCached(m_captionObject, messages ? messages->GetWeaponInfo(baseId) : MsgText(u"?WeaponInfo?"));
  if (m_attributeObject) {
    if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) {
      tags->SetTagText(kAttackTypeTag, CommonText(AttackTypeTextId(candidate.itemId)));
    }
  }
  // Physical, magic, fire and thunderbolt bases and the d value, as whole numbers.
  auto values = [](const MenuRefEquipInfo& record, tl_int32 (&out)[5]) {
    // No durability factor is set on the record here, unlike in the weapon panel, so the bases are
    // read at the rate the record was built with.
    const WeaponParamRef w = itemrows::WeaponRow(record.itemId);
    const tl_float32 bases[4] = {record.GetReinforcedValueA(), record.GetReinforcedValueB(),
                                 record.GetReinforcedValueC(), record.GetReinforcedValueD()};
    for (tl_int32 k = 0; k < 4; ++k) out[k] = Trunc(bases[k]);
    // The same value as in ComputeAttackValues, with -1 for a record that is not a weapon. The
    // loop below prints -1 as an empty text.
    out[4] = record.IsWeapon() ? 100 + (w.row ? w.row.S16(kWeaponDValue, 0) : 0) : -1;
  };
  tl_int32 mine[5], theirs[5];
  values(info, mine);
  values(worn, theirs);
  static constexpr const tl_wchar* kObjects[5] = {u"text_param_attack", u"text_param_attack_p", u"text_param_attack_m",
                                                  u"text_param_attack_t", u"text_param_attack_d"};
  for (tl_int32 k = 0; k < 5; ++k) {
    tl_wchar text[16] = {};
    if (mine[k] != -1) TLFormatW(text, 16, u"%d", mine[k]);
    m_attackColours[k] =
        compare ? ColourWhenLargerIsBetter(static_cast<tl_float32>(theirs[k]), static_cast<tl_float32>(mine[k])) : -1;
    SetColoured(this, kObjects[k], text, m_attackColours[k], compare);
  }
  ShowSecondaryRow(this, info, worn, compare);
  // The weight is plain text here: it is not compared with the worn item's.
  if (m_weightObject) {
    const WeaponParamRef row = itemrows::WeaponRow(candidate.itemId);
    tl_wchar text[32];
    TLFormatW(text, 32, u"%.1f", static_cast<double>(row.row ? row.row.F32(kWeaponWeight, 0.0f) : 0.0f));
    m_weightObject->SetText(text);
  }
}

// ---- the weapon upgrade preview

namespace equippanel {

// The grid of the preview: columns per row and the layout of its lines.
constexpr tl_int32 kUpgradeRows = 8;
// The rows are, from 0: base values, bonuses, bonus grades, second stat row, guard cuts with the
// receive value as fifth column, requirements, maximum durability and weight. ShowItemWithExtra
// addresses lines by these positions, so a changed count here needs the matching change there.
constexpr tl_int32 kUpgradeColumns[kUpgradeRows] = {6, 6, 4, 4, 5, 4, 1, 1};
constexpr bool kUpgradeSecondLayout[kUpgradeRows] = {false, false, true, true, false, true, false, false};

// The only place that forms a line's instance name. QueryReady creates the dialogs under it and
// ShowItemWithExtra finds them by it, so both must use this function. The buffer has to hold at
// least 32 characters, since the size is fixed here: row 4, column 2 gives "Ins_wepParam_4_2".
void UpgradeLineName(tl_wchar* out, tl_int32 row, tl_int32 column) {
  TLFormatW(out, 32, u"Ins_wepParam_%d_%d", row, column);
}

}  // namespace equippanel

// Creates one nested dialog for each cell of the grid, 31 in all, choosing its layout by row. It
// must come before ShowItemWithExtra, which addresses these instances by name. Without a menu
// system nothing is created and the panel still reports ready.
bool ZarnMenuDlgEquipListSimCustomWep::QueryReady() {
  using namespace equippanel;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return true;
  for (tl_int32 row = 0; row < kUpgradeRows; ++row) {
    for (tl_int32 column = 0; column < kUpgradeColumns[row]; ++column) {
      tl_wchar object[32], instance[32];
      TLFormatW(object, 32, u"S02_param_%d_%d", row, column);
      UpgradeLineName(instance, row, column);
      system->CreateNestedDialog(GetName(), object, kUpgradeSecondLayout[row] ? u"S02_param1" : u"S02_param0", instance,
                                 u"ZarnMenuDlgCustomParam");
    }
  }
  // Durability and weight have one line each, at column 0. They are hidden after the loop above
  // because the instances must exist before they can be found; one that is not found is skipped.
  for (tl_int32 row : {6, 7}) {
    tl_wchar instance[32];
    UpgradeLineName(instance, row, 0);
    if (EzMenu::EzMenuDialog* line = system->FindDialog(instance)) line->SetVisible(false);
  }
  return true;
}

// Here itemId is the weapon before the upgrade and extra the id after it. With no category or no
// item both ids become -1, even if extra is set; with an item but no extra only the result is -1.
// The name, caption, attack type and layout all come from the weapon after the upgrade.
void ZarnMenuDlgEquipListSimCustomWep::ShowItemWithExtra(tl_int32, tl_int32 category, tl_int32 itemId,
                                                         tl_int32 extra) {
  using namespace equippanel;
  const bool any = category != -1 && itemId != -1;
  m_beforeId = any ? itemId : -1;
  m_afterId = any && extra != -1 ? extra : -1;
  PlayerGameData* player = LocalPlayer();
  MenuRefEquipInfo before(player, 0, m_beforeId);
  MenuRefEquipInfo after(player, 0, m_afterId);
  before.handMode = after.handMode = ArmStyle();
  const WeaponParamRef beforeRow = itemrows::WeaponRow(m_beforeId);
  const WeaponParamRef afterRow = itemrows::WeaponRow(m_afterId);
  const MsgMan* messages = MsgMan::GetInstance();
  SetMsgText(this, u"text_param_name", messages ? messages->GetWeaponName(m_afterId) : MsgText(u"?WeaponName?"), -1,
             false);
  SetMsgText(this, u"text_param_caption",
             messages ? messages->GetWeaponInfo(m_afterId < 0 ? -1 : m_afterId / 100 * 100) : MsgText(u"?WeaponInfo?"),
             -1, false);
  if (FindDlgObj(u"text_arms_attribute")) {
    if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) {
      tags->SetTagText(kAttackTypeTag, CommonText(AttackTypeTextId(m_afterId)));
    }
  }
  const AttackLayout layout = afterRow.row ? AttackLayoutOf(m_afterId) : AttackLayout::kMelee;
  if (EzMenu::EzMenuDlgObj* set = FindDlgObj(u"iconset_catalyst")) set->SetVisible(layout == AttackLayout::kCatalyst);
  if (EzMenu::EzMenuDlgObj* set = FindDlgObj(u"iconset_Bow")) set->SetVisible(layout == AttackLayout::kBow);
  // The same current durability is used for both weapons, each against its own maximum. With a
  // durability of 100 and maxima of 100 and 200 the ratios are 1 and 0.5, so the two factors can
  // differ.
  const tl_float32 beforeFactor =
      DurabilityAttackFactor(beforeRow.row ? beforeRow.row.U16(kWeaponMaxDurability, 0) : 0, m_durability);
  const tl_float32 afterFactor =
      DurabilityAttackFactor(afterRow.row ? afterRow.row.U16(kWeaponMaxDurability, 0) : 0, m_durability);
  // In this method mine holds the weapon before the upgrade and theirs the one after it. Both are
  // taken unrounded, so that the same remainder step can be applied for every layout. For a bow or
  // a catalyst slot 6 is the range or the spell adjust, so it takes part in the sum and, when
  // positive, is the first to receive a positive remainder.
  AttackValues mine = ComputeAttackValues(before, layout, beforeFactor, false);
  AttackValues theirs = ComputeAttackValues(after, layout, afterFactor, false);
  // Each weapon's six bonus places rounded as the melee rows are.
  DistributeFractionRemainder(mine.value + 6, 6);
  DistributeFractionRemainder(theirs.value + 6, 6);
  tl_wchar name[32];
  // Without a resulting weapon the two attack rows are not written at all, while the rows after
  // them still are.
  if (afterRow.row) {
    for (tl_int32 k = 0; k < AttackValues::kCount; ++k) {
      // Turns the flat slot into a grid position: slot 8 is row 1, column 2, below the base value
      // of slot 2.
      UpgradeLineName(name, k / 6, k % 6);
      ShowCustomParamRow(name, this, theirs.shown[k], mine.value[k], theirs.value[k], theirs.isSigned[k] ? 1 : 0,
                         false);
    }
  }
  ShowAttackLabels(this, layout);
  // Bonus grades (printed as grades) and the second stat row (the adjust text at 100).
  tl_int32 beforeSecondary[4] = {}, afterSecondary[4] = {};
  before.CalcWeaponEffectStats(beforeSecondary);
  after.CalcWeaponEffectStats(afterSecondary);
  for (tl_int32 k = 0; k < 4; ++k) {
    UpgradeLineName(name, 2, k);
    // The grade itself is not chosen here: the truncated numbers are passed on, and the 3 asks for
    // them to be printed as grades.
    ShowCustomParamRow(name, this, true, static_cast<tl_float32>(Trunc(beforeRow.GetScaledValue(k))),
                       static_cast<tl_float32>(Trunc(afterRow.GetScaledValue(k))), 3, false);
    UpgradeLineName(name, 3, k);
    // The 4 is passed only for magic and faith, which keeps the adjust text away from strength and
    // agility, as in ShowSecondaryRow.
    ShowCustomParamRow(name, this, true, static_cast<tl_float32>(beforeSecondary[k]),
                       static_cast<tl_float32>(afterSecondary[k]), k >= 2 ? 4 : 0, false);
  }
  // Guard cuts with one decimal, then the receive value.
  tl_float32 beforeCuts[4], afterCuts[4];
  // Both ids are passed as category 0, each with its own durability factor.
  GuardCuts(0, m_beforeId, beforeFactor, beforeCuts);
  GuardCuts(0, m_afterId, afterFactor, afterCuts);
  for (tl_int32 k = 0; k < 4; ++k) {
    UpgradeLineName(name, 4, k);
    ShowCustomParamRow(name, this, true, beforeCuts[k], afterCuts[k], 2, false);
  }
  UpgradeLineName(name, 4, 4);
  ShowCustomParamRow(name, this, true, static_cast<tl_float32>(ReceiveValue(beforeRow)),
                     static_cast<tl_float32>(ReceiveValue(afterRow)), 0, false);
  // Requirements (lower is better), the maximum durability and the weight.
  for (tl_int32 k = 0; k < 4; ++k) {
    // Strength takes the same figure the weapon panel prints; the other three are read from the
    // bytes after it, so k = 2 reads byte 239. A missing row gives 0 for those three.
    auto requirement = [k](tl_int32 id, const WeaponParamRef& w) {
      if (k == 0) return ShownStrengthRequirement(id);
      return w.row ? static_cast<tl_int32>(w.row.U8(kWeaponRequirements + static_cast<tl_uint32>(k), 0)) : 0;
    };
    UpgradeLineName(name, 5, k);
    ShowCustomParamRow(name, this, true, static_cast<tl_float32>(requirement(m_beforeId, beforeRow)),
                       static_cast<tl_float32>(requirement(m_afterId, afterRow)), 0, true);
  }
  // These two lines are kept up to date although QueryReady hid them when it created them. The
  // last argument differs: a lower weight counts as better, a lower maximum durability does not.
  UpgradeLineName(name, 6, 0);
  ShowCustomParamRow(name, this, true, static_cast<tl_float32>(beforeRow.row ? beforeRow.row.U16(kWeaponMaxDurability, 0) : 0),
                     static_cast<tl_float32>(afterRow.row ? afterRow.row.U16(kWeaponMaxDurability, 0) : 0), 0, false);
  UpgradeLineName(name, 7, 0);
  ShowCustomParamRow(name, this, true, beforeRow.row ? beforeRow.row.F32(kWeaponWeight, 0.0f) : 0.0f,
                     afterRow.row ? afterRow.row.F32(kWeaponWeight, 0.0f) : 0.0f, 2, true);
}

}  // namespace NS_ZARN
