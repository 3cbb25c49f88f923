/*
 * Compares the player's derived values and weapon figures with what edited statistics would make
 * of them, one page at a time. Properties fill the value array and move a page counter, and
 * nothing is recomputed until the refresh property arrives, so the values have to be sent before
 * it. A refresh calculates once with the player's own statistics and once with the edited ones,
 * which a scoped guard writes into the live player data and takes out again. Results go to message
 * tags, and the matching page dialog is then made visible.
 */
#include "Source/MenuInGame/Status/ZarnMenuDlgSoulStatusSimple.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameRule/AttackRules.h"
#include "Source/GameRule/MenuRefEquipInfo.h"
#include "Source/GameRule/MenuRefSpecialEffect.h"
#include "Source/GameRule/RuleMath.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/StatusRules.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/EquipMagicData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Frames/MenuListHelpers.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListSimWep.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/Status/ZarnMenuDlgSoulStatus.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Param/Solo/SoloParamRules.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgSoulStatusSimple, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgSoulStatusSimple::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgSoulStatusSimple>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgSoulStatusSimple::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

constexpr tl_int32 kPreviewShownPageState = 220;
// Counts positions of pageCounter: 0 for the status page, 1 to 4 for the weapon slots. There are
// just four page dialogs, 0 to 3, because a weapon page picks its dialog by weapon kind.
constexpr tl_int32 kPreviewPages = 5;
constexpr tl_int32 kPreviewMaxHpTag = 70, kPreviewMaxMpTag = 71, kPreviewMaxStaminaTag = 72, kPreviewItemOccurTag = 73, kPreviewMaxWeightTag = 74,
                   kPreviewSlotsTag = 95;

// The attack ratings (right first, right second, left first, left second: weapon slots 1,
// 3, 0, 2), the defences (physical, blow, slash, thrust, magic, fire, thunder), the
// tolerances (hemorrhage, poison, epidemic, curse) and the super-armour tolerance.
constexpr tl_int32 kPreviewAttackTags[4] = {75, 76, 77, 78};
constexpr tl_int32 kPreviewAttackSlots[4] = {1, 3, 0, 2};
constexpr tl_int32 kPreviewDefenceTags[7] = {79, 81, 82, 83, 84, 86, 88};
// The derived values' defence index of each of those tags (physical, slash, blow, thrust,
// magic, fire, thunder there).
constexpr tl_int32 kPreviewDefenceIndex[7] = {0, 2, 1, 3, 4, 5, 6};
constexpr tl_int32 kPreviewToleranceTags[4] = {90, 91, 92, 93};
// The derived values' tolerance index (poison, epidemic, hemorrhage, curse there).
constexpr tl_int32 kPreviewToleranceIndex[4] = {2, 0, 1, 3};
constexpr tl_int32 kPreviewSaTag = 94;

// The scaling grade tags (Strength, Dexter, Intellect, Force) and the requirement tags.
constexpr tl_int32 kPreviewGradeTags[4] = {147, 148, 149, 150};
constexpr tl_int32 kPreviewRequirementTags[4] = {151, 152, 153, 154};
// The row's Dexter, Intellect and Force requirement bytes (Strength's is adjusted).
constexpr tl_uint32 kPreviewRequirementBytes[3] = {238, 239, 240};
// The attack preview's tags by element (physical, magic, fire, lightning): the base values,
// the bonuses now and the bonuses with the edited statistics.
constexpr tl_int32 kPreviewBaseTags[4] = {133, 159, 160, 161};
constexpr tl_int32 kPreviewBonusTags[4] = {136, 162, 163, 164};
constexpr tl_int32 kPreviewAfterBonusTags[4] = {97, 100, 101, 102};
constexpr tl_int32 kPreviewShotRangeTag = 139;
constexpr tl_int32 kPreviewCriticalTag = 135;
// The weapon row's critical value (signed 16-bit), its guard cut rates (four floats from
// 48, each with the reinforcement rate at 44 + 4 i), its guard stability (signed 16-bit at
// 212, with the reinforcement rate at 76), its maximum durability and its weight.
constexpr tl_uint32 kWeaponCriticalAt = 220, kWeaponCutAt = 48, kReinforceCutAt = 44, kWeaponGuardAt = 212,
                    kReinforceGuardAt = 76, kWeaponMaxDurabilityAt = 190, kWeaponWeightAt = 12;
// The status-effect tags (hemorrhage, poison, epidemic, curse); the last two show texts.
constexpr tl_int32 kPreviewEffectTags[4] = {155, 156, 157, 158};
constexpr bool kPreviewEffectAsText[4] = {false, false, true, true};
constexpr tl_int32 kPreviewFullEffectText = 102150;
// The guard cut tags (physical, magic, fire, thunder), the guard stability, the
// durability now and at most, the weight.
constexpr tl_int32 kPreviewCutTags[4] = {142, 143, 144, 145};
constexpr tl_int32 kPreviewGuardTag = 146, kPreviewDurabilityTag = 126, kPreviewMaxDurabilityTag = 127,
                   kPreviewWeightTag = 128;
// Written for catalysts alone; another weapon's page leaves both tags as they were.
constexpr tl_int32 kPreviewSpellAdjustTag = 140, kPreviewAfterSpellAdjustTag = 103;
// The equipment slot of each weapon page (page counter 1..4).
constexpr tl_int32 kPreviewWeaponSlots[4] = {1, 3, 0, 2};

// A rise from 500 to 520 gives 65, a fall from 520 to 500 gives 66, and equal values give -1.
// Takes floats so that it also serves the equip weight.
tl_int32 PreviewColour(tl_float32 before, tl_float32 after) { return after < before ? 66 : after > before ? 65 : -1; }

// What the status page compares.
struct Derived {
  tl_int32 maxHp = 0, maxMp = 0, maxStamina = 0, discovery = 0, slots = 0;
  tl_float32 maxWeight = 0.0f;
  // In tag order (kPreviewAttackTags, kPreviewDefenceTags, kPreviewToleranceTags).
  tl_int32 attack[4] = {}, defence[7] = {}, tolerance[4] = {}, superArmour = 0;
};

// Works on whatever statistics the player data holds at the moment, so calling it before and
// during a write gives both sides of the comparison. HP, MP and stamina are worked out here; equip
// weight, attack, defence, tolerance and super armour are copied from stored results and need
// RefreshParams after a change.
Derived ReadDerived(PlayerGameData& player, const SpecialEffect* effects) {
  const PlayerParam& p = player.param;
  const tl_float32 rateA = effects ? MenuRefSpecialEffect::ProductOfRateA(effects) : 1.0f;
  const tl_float32 rateB = effects ? MenuRefSpecialEffect::ProductOfRateB(effects) : 1.0f;
  const tl_float32 cycle = effects ? effects->GetCycleScaledRateProduct() : 1.0f;
  Derived d;
  // Truncated twice, after the curve and after the rate. A curve value of 594.7 with a rate of 1.1
  // gives 594 * 1.1 = 653.4, shown as 653; without the inner cast it would be 654.
  d.maxHp = static_cast<tl_int32>(
      rateA * static_cast<tl_float32>(static_cast<tl_int32>(CalcCorrectGraph::Evaluate(100, static_cast<tl_float32>(p.vitality)))));
  d.maxMp = static_cast<tl_int32>(
      rateB * static_cast<tl_float32>(static_cast<tl_int32>(CalcCorrectGraph::Evaluate(101, static_cast<tl_float32>(p.willpower)))));
  d.maxStamina = static_cast<tl_int32>(cycle * static_cast<tl_float32>(CalcStatCurveInt(p.endurance)));
  d.maxWeight = player.weightLimits.maxEquipWeight;
  const PlayerGameData::DerivedValues& v = player.derived;
  for (tl_int32 i = 0; i < 4; ++i) {
    // The stored results are in slot order and the copy is in tag order: attack[1] takes slot 3,
    // which goes out under tag 76.
    d.attack[i] = static_cast<tl_int32>(v.attack[kPreviewAttackSlots[i]]);
    d.tolerance[i] = v.tolerance[kPreviewToleranceIndex[i]];
  }
  for (tl_int32 i = 0; i < 7; ++i) d.defence[i] = static_cast<tl_int32>(v.defence[kPreviewDefenceIndex[i]]);
  d.superArmour = static_cast<tl_int32>(v.superArmour);
  d.discovery = GetItemDiscoveryPercent(effects, static_cast<tl_float32>(p.humanity));
  const EquipMagicData* magic = player.equipGameData.GetMagicData();
  d.slots = magic ? magic->AttunementSlotCapacity(effects) : 0;
  return d;
}

// "+%d" at or above 0, "%d" below.
void SignedText(tl_wchar (&text)[16], tl_int32 value) {
  if (value >= 0) {
    TLFormatW(text, 16, u"+%d", value);
  } else {
    TLFormatW(text, 16, u"%d", value);
  }
}

void SetPageText(EzMenu::EzMenuDialog* page, const tl_wchar* object, const MsgText& text) {
  EzMenu::EzMenuDlgObj* o = page ? page->FindDlgObj(object) : nullptr;
  if (!o) return;
  // Starts empty, so a text that is not there clears the object instead of leaving the previous
  // weapon's words on it.
  tl_wchar buffer[256] = {};
  if (text) text.CopyTo(buffer, 256);
  o->SetText(buffer);
}

}  // namespace

// Truncating the values one by one can lose whole units, so the difference from the truncated sum
// goes to a single entry. With 10.6, 5.7, 0 and 0 the parts make 15, the sum 16.3 gives 16, and
// the rest of 1 turns the first entry into 11.
void soulstatus::BalanceTruncatedParts(const tl_float32 (&values)[4], tl_int32 (&out)[4]) {
  tl_float32 sum = 0.0f;
  tl_int32 parts = 0;
  for (tl_int32 i = 0; i < 4; ++i) {
    out[i] = static_cast<tl_int32>(values[i]);
    sum += values[i];
    parts += out[i];
  }
  // Can be more than 1: four times 0.9 sums to 3.6, so the rest is 3 and the result is 3, 0, 0, 0.
  const tl_int32 rest = static_cast<tl_int32>(sum) - parts;
  if (rest == 0) return;
  for (tl_int32 i = 0; i < 4; ++i) {
    // The entry must share the sign of the rest. With -1.6, -2.7, 3 and 0 the parts add up to 0,
    // the sum -1.3 gives -1, and the first negative entry goes from -1 to -2.
    if ((rest > 0 && values[i] >= 0.0f) || (rest < 0 && values[i] < 0.0f)) {
      out[i] += rest;
      return;
    }
  }
}

tl_int32 soulstatus::ScalingGradeText(tl_int32 correction) {
  // The tests go from high to low, so each needs just its lower bound: 101 gets 102152, while 100
  // falls through to 102153. The test for 0 or below must stay ahead of the last return, which is
  // left with 1 to 20.
  if (correction >= 141) return 102151;
  if (correction > 100) return 102152;
  if (correction > 80) return 102153;
  if (correction > 50) return 102154;
  if (correction > 20) return 102155;
  if (correction <= 0) return 102150;
  return 102156;
}

tl_int32 soulstatus::WeaponPageSlot(tl_int32 pageCounter) {
  // The counter is 1-based and the table 0-based: counter 2 reads entry 1 and gives slot 3.
  return pageCounter >= 1 && pageCounter <= 4 ? kPreviewWeaponSlots[pageCounter - 1] : -1;
}

// Saves all ten values before writing the first. Entries 8 and 9 are luck and humanity, so
// kStatRows must not exceed 8. The parameters are not refreshed here: a caller that reads stored
// results has to call RefreshParams itself.
soulstatus::PreviewStatWrite::PreviewStatWrite(PlayerGameData& player, const tl_uint8 (&values)[kPreviewValues])
    : player_(player) {
  PlayerParam& p = player_.param;
  for (tl_int32 r = 0; r < kStatRows; ++r) saved_[r] = ReadStat(player_, r);
  saved_[8] = p.luck;
  saved_[9] = p.humanity;
  for (tl_int32 r = 0; r < kStatRows; ++r) WriteStat(player_, r, values[r]);
  p.luck = values[8];
  p.humanity = p.InitialHeroPoint = values[9];
}

// Refreshes after the last value is back, because an earlier refresh would work from a mix of
// edited and saved statistics.
soulstatus::PreviewStatWrite::~PreviewStatWrite() {
  PlayerParam& p = player_.param;
  for (tl_int32 r = 0; r < kStatRows; ++r) WriteStat(player_, r, saved_[r]);
  p.luck = saved_[8];
  p.humanity = p.InitialHeroPoint = saved_[9];
  GetSoulStatusLinks().RefreshParams();
}

void ZarnMenuDlgSoulStatusSimple::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  const tl_int32 n = value.IsInt() || value.IsFloat() ? value.AsInt() : 0;
  if (id == 8130) {
    // Runs 0, 1, 2, 3, 4 and back to 0. The wrap resets shownPage too, since RefreshStatusPage
    // does not set it; for weapon pages RefreshWeaponPage chooses it. The screen follows at the
    // next 8131.
    if (++pageCounter >= kPreviewPages) pageCounter = shownPage = 0;
  } else if (id == 8131) {
    if (pageCounter == 0) {
      RefreshStatusPage();
    } else {
      RefreshWeaponPage();
    }
    ShowPage();
  } else if (id >= 8132 && id <= 8141) {
    // Keeps the low byte, so 300 would be stored as 44. The order is the one PreviewStatWrite
    // expects, with luck at 8140 and humanity at 8141.
    values[id - 8132] = static_cast<tl_uint8>(n & 0xFF);
  }
}

void ZarnMenuDlgSoulStatusSimple::RefreshStatusPage() {
  PlayerGameData* player = FindLocalPlayerGameData();
  if (!player || !GetSoulStatusLinks().HasPlayerChr()) return;
  const SpecialEffect* effects = GetMenuHelperLinks().GetMenuEffectSet(*player);
  const Derived before = ReadDerived(*player, effects);
  Derived after;
  {
    // The block limits how long the edited statistics sit in the live data: they are out again
    // before the first tag is written. The before values must be read ahead of it.
    const soulstatus::PreviewStatWrite written(*player, values);
    // Brings the stored results in line with the edited statistics; without it the equip weight,
    // attack and defence in after would equal those in before.
    GetSoulStatusLinks().RefreshParams();
    after = ReadDerived(*player, effects);
  }
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags) return;
  auto put = [tags](tl_int32 tag, tl_int32 b, tl_int32 a) {
    tags->SetTagInt(PreviewColour(static_cast<tl_float32>(b), static_cast<tl_float32>(a)), tag, a);
  };
  put(kPreviewMaxHpTag, before.maxHp, after.maxHp);
  put(kPreviewMaxMpTag, before.maxMp, after.maxMp);
  put(kPreviewMaxStaminaTag, before.maxStamina, after.maxStamina);
  // Does not use put, which takes integers and would drop the fraction of the weight.
  tags->SetTagFloat(PreviewColour(before.maxWeight, after.maxWeight), kPreviewMaxWeightTag, after.maxWeight);
  for (tl_int32 i = 0; i < 4; ++i) put(kPreviewAttackTags[i], before.attack[i], after.attack[i]);
  for (tl_int32 i = 0; i < 7; ++i) put(kPreviewDefenceTags[i], before.defence[i], after.defence[i]);
  for (tl_int32 i = 0; i < 4; ++i) put(kPreviewToleranceTags[i], before.tolerance[i], after.tolerance[i]);
  put(kPreviewSaTag, before.superArmour, after.superArmour);
  put(kPreviewItemOccurTag, before.discovery, after.discovery);
  put(kPreviewSlotsTag, before.slots, after.slots);
}

void ZarnMenuDlgSoulStatusSimple::RefreshWeaponPage() {
  PlayerGameData* player = FindLocalPlayerGameData();
  const tl_int32 slot = soulstatus::WeaponPageSlot(pageCounter);
  if (!player || slot < 0 || !GetSoulStatusLinks().HasPlayerChr()) return;
  WeaponParamRef weapon;
  weapon.Set(player->equipGameData.GetSlotItemId(slot));
  // An empty slot (or one without a row) leaves the page shown as it was.
  if (!weapon.row) return;
  // Set after the row check, so an empty slot keeps the earlier page. The flag test comes first
  // and wins over kind 10 or 11.
  shownPage = weapon.HasAnyFlagOfFour() ? 2 : (weapon.IsKind10() || weapon.IsKind11()) ? 3 : 1;
  const MsgMan* messages = MsgMan::GetInstance();
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  tl_wchar name[32] = {};
  TLFormatW(name, 32, u"Ins_data_simple_%d", shownPage);
  EzMenu::EzMenuDialog* page = system ? system->FindDialog(name) : nullptr;
  SetPageText(page, u"text_param_name", GetWeaponNameText(weapon));
  SetPageText(page, u"text_param_caption", GetWeaponInfoText(weapon));
  // The text of the weapon's combination of attack attributes.
  SetPageText(page, u"text_arms_attribute",
              messages ? messages->GetMenuCommon(equippanel::AttackTypeTextId(weapon.id)) : MsgText(u"?MenuCommon?"));
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags) return;
  for (tl_int32 i = 0; i < 4; ++i) {
    // Cut to a whole number before grading, so 80.9 counts as 80 and gets 102154, not 102153.
    const tl_int32 grade = soulstatus::ScalingGradeText(static_cast<tl_int32>(weapon.GetScaledValue(i)));
    tags->SetTagText(kPreviewGradeTags[i], messages ? messages->GetMenuCommon(grade) : MsgText(u"?MenuCommon?"));
  }
  tags->SetTagValue(kPreviewRequirementTags[0], weapon.GetScaledByteValue());
  for (tl_int32 i = 0; i < 3; ++i) {
    tags->SetTagValue(kPreviewRequirementTags[i + 1], weapon.row.U8(kPreviewRequirementBytes[i], 0));
  }
  // The weapon's status effects: the last two as texts (the full-effect text at exactly
  // 100), the first two as values.
  {
    MenuRefEquipInfo info(player, MenuRefEquipInfo::kWeapon, weapon.id);
    tl_int32 effects[4] = {};
    info.CalcWeaponEffectStats(effects);
    for (tl_int32 i = 0; i < 4; ++i) {
      // The last two tags can hold words or digits, so their numbers are formatted as text too:
      // 100 gives the full-effect text, 99 the digits.
      if (!kPreviewEffectAsText[i]) {
        tags->SetTagValue(kPreviewEffectTags[i], effects[i]);
      } else if (effects[i] == 100) {
        tags->SetTagText(kPreviewEffectTags[i], messages ? messages->GetMenuCommon(kPreviewFullEffectText)
                                                         : MsgText(u"?MenuCommon?"));
      } else {
        tl_wchar text[16] = {};
        TLFormatW(text, 16, u"%d", effects[i]);
        tags->SetTagText(kPreviewEffectTags[i], text);
      }
    }
  }
  // Guard values, durability and weight. A durability below 0 stands for a full weapon.
  for (tl_int32 e = 0; e < 4; ++e) {
    // Both offsets advance by four bytes an element: element 2 reads its cut rate at 56 and its
    // reinforcement rate at 52.
    const tl_uint32 at = static_cast<tl_uint32>(4 * e);
    tags->SetTagFloatValue(kPreviewCutTags[e], static_cast<tl_float32>(weapon.row.F32(kWeaponCutAt + at, 0.0f) *
                                                                       rule::ReinforceRate(weapon, kReinforceCutAt + at)));
  }
  // Multiplied before the cut to a whole number: a stability of 30 at a rate of 1.05 is 31.5 and
  // shows as 31.
  tags->SetTagValue(kPreviewGuardTag, static_cast<tl_int32>(weapon.row.S16(kWeaponGuardAt, 0) *
                                                            rule::ReinforceRate(weapon, kReinforceGuardAt)));
  const tl_int32 maxDurability = weapon.row.U16(kWeaponMaxDurabilityAt, 0);
  const tl_int32 durability = player->equipGameData.GetSlotItemDurability(slot);
  tags->SetTagValue(kPreviewDurabilityTag, durability < 0 ? maxDurability : durability);
  tags->SetTagValue(kPreviewMaxDurabilityTag, maxDurability);
  tags->SetTagFloatValue(kPreviewWeightTag, weapon.row.F32(kWeaponWeightAt, 0.0f));
  // Passes the durability as read, so a negative one arrives unchanged and not as the maximum
  // shown above.
  PreviewWeaponAttack(*player, weapon.id, durability);
}

// Uses one MenuRefEquipInfo for both sides, so effects and durability rate are the same and the
// difference comes from the edited statistics.
void ZarnMenuDlgSoulStatusSimple::PreviewWeaponAttack(PlayerGameData& player, tl_int32 weaponId,
                                                      tl_int32 durability) {
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags) return;
  MenuRefEquipInfo info(&player, MenuRefEquipInfo::kWeapon, weaponId);
  if (const SpecialEffect* set = GetMenuHelperLinks().GetMenuEffectSet(player)) info.effects.Assign(*set);
  const bool catalyst = info.IsCatalyst();
  info.rate = UpgradeDurabilityFactor(info.GetMaxDurability(), durability);
  tl_float32 before[4], after[4];
  for (tl_int32 e = 0; e < 4; ++e) {
    tags->SetTagValue(kPreviewBaseTags[e], static_cast<tl_int32>(info.GetReinforcedValue(e)));
    before[e] = info.GetStatBonus(e);
  }
  tags->SetTagValue(kPreviewShotRangeTag, static_cast<tl_int32>(info.GetMenuBowRange()));
  {
    WeaponParamRef row;
    row.Set(weaponId);
    // The row holds an offset from 100: -20 shows as 80, and a missing row shows as 100.
    tags->SetTagValue(kPreviewCriticalTag, row.row ? row.row.S16(kWeaponCriticalAt, 0) + 100 : 100);
  }
  const tl_int32 adjustBefore = static_cast<tl_int32>(info.GetMenuSpellAdjust());
  tl_int32 adjustAfter = 0;
  {
    // The player's own results, adjustBefore among them, have to be taken before this point; until
    // the block ends, info works on the edited statistics.
    const soulstatus::PreviewStatWrite written(player, values);
    for (tl_int32 e = 0; e < 4; ++e) after[e] = info.GetStatBonus(e);
    adjustAfter = static_cast<tl_int32>(info.GetMenuSpellAdjust());
  }
  tl_int32 shownBefore[4], shownAfter[4];
  // The two sets are balanced separately, so the four bonuses shown on either side add up to that
  // side's truncated total.
  soulstatus::BalanceTruncatedParts(before, shownBefore);
  soulstatus::BalanceTruncatedParts(after, shownAfter);
  for (tl_int32 e = 0; e < 4; ++e) {
    tl_wchar text[16] = {};
    SignedText(text, shownBefore[e]);
    tags->SetTagText(kPreviewBonusTags[e], text);
    SignedText(text, shownAfter[e]);
    // Compares the numbers as shown, not the exact ones: if a lone bonus goes from 12.2 to 12.9,
    // both sides read +12 and the colour is -1.
    tags->SetTagColouredText(PreviewColour(static_cast<tl_float32>(shownBefore[e]), static_cast<tl_float32>(shownAfter[e])),
                             kPreviewAfterBonusTags[e], text);
  }
  if (catalyst) {
    tags->SetTagValue(kPreviewSpellAdjustTag, adjustBefore);
    tags->SetTagInt(PreviewColour(static_cast<tl_float32>(adjustBefore), static_cast<tl_float32>(adjustAfter)),
                    kPreviewAfterSpellAdjustTag, adjustAfter);
  }
}

void ZarnMenuDlgSoulStatusSimple::ShowPage() {
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    // Visits all four page dialogs so that the one shown earlier is hidden in the same pass; a
    // dialog that is not found is skipped.
    for (tl_int32 n = 0; n < 4; ++n) {
      tl_wchar name[32] = {};
      TLFormatW(name, 32, u"Ins_data_simple_%d", n);
      if (EzMenu::EzMenuDialog* page = system->FindDialog(name)) page->SetVisible(n == shownPage);
    }
  }
  ingame::SetState(kPreviewShownPageState, shownPage);
}

}  // namespace NS_ZARN
