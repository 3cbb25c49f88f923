/*
 * Keeps the player's status numbers twice, as they are and as they would be with a chosen item
 * equipped, and hands both to the menu's text tags. FillPrev takes the current side once per
 * Reset. On the other side BuildPreviewEffects comes first, since it exchanges the special effects
 * and sets the weight and flags that later steps read; ComputeAfterAttacks then fills defences and
 * attacks, and ComputeAfterGauges the maxima and the weight. The tag functions only read the
 * record, so they show whatever it holds, including the -1 of a value not yet computed.
 */
#include "Source/MenuInGame/Equip/ZarnMenuPcParam.h"

#include <cmath>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameRule/AttackRules.h"
#include "Source/GameRule/DamageRules.h"
#include "Source/GameRule/MenuRefEquipInfo.h"
#include "Source/GameRule/MenuRefSpecialEffect.h"
#include "Source/GameRule/GameRule.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/StatusRules.h"
#include "Source/GameData/EquipInventoryData.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/ItemRows.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN {

ZarnMenuPcParam::ZarnMenuPcParam() { Reset(); }

// The debug items point at members of this record, so the page has to go with it.
ZarnMenuPcParam::~ZarnMenuPcParam() { DbgMenuRemoveOwned(debugNode_); }

void ZarnMenuPcParam::Reset() {
  ++resetCount;
  for (tl_float32& v : prevF) v = -1.0f;
  for (tl_float32& v : afterF) v = -1.0f;
  for (tl_int32& v : prevI) v = -1;
  for (tl_int32& v : afterI) v = -1;
  soul = 0;
  // Clearing this lets the next FillPrev read the player again.
  isUpdateRefParam = 0;
  isUpdateCompareParam = 0;
  isPrevEquipOverLap = 0;
  isNotAbleEquip = 0;
  prevWeight = 0.0f;
}

void ZarnMenuPcParam::FillPrev(const PlayerGameData* player, tl_float32 equipWeightOverride) {
  // The first fill after a Reset wins. Later calls return here, so changes to the player in
  // between are not seen.
  if (isUpdateRefParam != 0 || !player) return;
  ++fillCount;
  const PlayerParamRecord& p = player->param;
  const EquipGameData& equip = player->equipGameData;
  prevF[kHp] = static_cast<tl_float32>(p.Hp);
  prevF[kMaxHp] = static_cast<tl_float32>(p.MaxHp);
  prevF[kMp] = static_cast<tl_float32>(p.Mp);
  prevF[kMaxMp] = static_cast<tl_float32>(p.MaxMp);
  prevF[kMaxSp] = static_cast<tl_float32>(p.MaxSp);
  // A negative override means none was given; 0 is a valid one.
  prevF[kEquipWeightF] = equipWeightOverride >= 0.0f ? equipWeightOverride : equip.GetEquipWeight();
  prevF[kMaxEquipWeight] = player->weightLimits.maxEquipWeight;
  prevF[kInvenWeight] = equip.SumInventoryItemValues();
  prevF[kMaxInvenWeight] = player->weightLimits.inventoryWeightLimit;
  prevF[kSkill0] = static_cast<tl_float32>(equip.GetRingId(0));
  prevF[kSkill1] = static_cast<tl_float32>(equip.GetRingId(1));
  soul = p.Soul;
  prevI[kSoul] = p.Soul;
  // The derived values the character keeps in the game data (-1 until it first wrote
  // them); the protector block below works the defences and tolerances out again.
  const PlayerGameData::DerivedValues& derived = player->derived;
  // Slots 0 to 3 run main left, main right, sub left, sub right. ComputeAfterAttacks uses the same
  // order, so both sides compare the same hand.
  static constexpr Int kAttackOfSlot[4] = {kAtkMainLeft, kAtkMainRight, kAtkSubLeft, kAtkSubRight};
  for (tl_int32 slot = 0; slot < 4; ++slot) prevI[kAttackOfSlot[slot]] = static_cast<tl_int32>(derived.attack[slot]);
  // Entry k names the field for element k of the stored array, so this order must change together
  // with that array.
  static constexpr Int kDefenceOrder[PlayerGameData::DerivedValues::kDefences] = {
      kDefBase, kDefSlash, kDefBlow, kDefThrust, kDefMagic, kDefFire, kDefThunder};
  for (tl_int32 k = 0; k < PlayerGameData::DerivedValues::kDefences; ++k) {
    prevI[kDefenceOrder[k]] = static_cast<tl_int32>(derived.defence[k]);
  }
  static constexpr Int kToleranceOrder[4] = {kPoisonTolerance, kEpidemicTolerance, kHemorrhageTolerance,
                                             kCurseTolerance};
  for (tl_int32 k = 0; k < 4; ++k) prevI[kToleranceOrder[k]] = derived.tolerance[k];
  prevI[kSaTolerance] = static_cast<tl_int32>(derived.superArmour);
  // Slot -1 matches no protector slot, so the worn pieces are used. The call also fills luck,
  // magic quantity and magic slots, which nothing above sets.
  ComputeProtectorBlock(prevI, *player, -1, -1, 0, nullptr);
  // The defences the player would have wearing no protector.
  const tl_int32 none[4] = {-1, -1, -1, -1};
  const tl_float32 full[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // Id -1 with factor 1 in all four places leaves what the player's own record gives.
  const ElementValues bare = CalcProtectorDefenseTotals(&p, none, full, 4, nullptr);
  defBaseDefault = static_cast<tl_int32>(bare.v[0]);
  defMagicDefault = static_cast<tl_int32>(bare.v[1]);
  defFireDefault = static_cast<tl_int32>(bare.v[2]);
  defThunderDefault = static_cast<tl_int32>(bare.v[3]);
  isUpdateRefParam = 1;
}

namespace {

// Takes the place of a weapon that the preview moves out of one slot into another.
constexpr tl_int32 kBareWeaponId = 900000;
// The weapon row's kind byte and the kinds of the ranged weapons and their ammunition.
constexpr tl_uint32 kWeaponKindByte = 226;
constexpr tl_int32 kKindBow = 10;
constexpr tl_int32 kKindCrossbow = 11;
constexpr tl_int32 kKindArrow = 13;
// The protector row's sex restriction.
constexpr tl_uint32 kProtectorSexByte = 209;

// The durability factor of an item: full above the wear threshold of its maximum, the
// medium rate above none left, the large rate at none; full without a maximum.
tl_float32 MenuDurabilityFactor(tl_int32 itemId, tl_int32 durability) {
  // The maximum is looked up as a protector's; weapons get their factor in ComputeWeaponAttack.
  const tl_int32 max = GetItemMaxDurability(itemId, kItemProtector);
  if (max <= 0) return 1.0f;
  const tl_float32 r = static_cast<tl_float32>(durability) / static_cast<tl_float32>(max);
  // The comparison is strict: a ratio equal to the threshold already gets the medium rate.
  if (r > GameRule::DurabilityWearThreshold) return GameRule::DurabilityAtkRateSmall;
  return r > 0.0f ? GameRule::DurabilityAtkRateMedium : GameRule::DurabilityAtkRateLarge;
}

// Cuts towards zero, so 12.9 becomes 12.
tl_int32 Trunc(tl_float32 v) { return static_cast<tl_int32>(v); }

}  // namespace

// Fills either side of the record, depending on the block passed in, so current and previewed
// values come from the same formulas. With slot and item -1 it describes what is worn. Effects may
// be null; their sum then counts as 0 and their states as inactive.
void ZarnMenuPcParam::ComputeProtectorBlock(tl_int32 (&block)[kIntCount], const PlayerGameData& player,
                                            tl_int32 slot, tl_int32 itemId, tl_int32 durability,
                                            const SpecialEffect* effects) const {
  const EquipGameData& equip = player.equipGameData;
  tl_int32 ids[4];
  tl_float32 factors[4];
  for (tl_int32 k = 0; k < 4; ++k) {
    // The four protector slots are equipment slots 8 to 11.
    const tl_int32 s = 8 + k;
    tl_int32 id = equip.GetSlotItemId(s);
    tl_int32 d = equip.GetSlotItemDurability(s);
    // A piece that does not fit leaves the worn one counted, in step with BuildPreviewEffects,
    // which then keeps the worn piece's effects.
    if (s == slot && MenuProtectorFitsSex(itemId, player)) {
      id = itemId;
      d = durability;
    }
    ids[k] = id;
    factors[k] = MenuDurabilityFactor(id, d);
  }
  const PlayerParamRecord* record = &player.param;
  const ElementValues byElement = CalcProtectorDefenseTotals(record, ids, factors, 4, effects);
  block[kDefBase] = Trunc(byElement.v[0]);
  block[kDefMagic] = Trunc(byElement.v[1]);
  block[kDefFire] = Trunc(byElement.v[2]);
  block[kDefThunder] = Trunc(byElement.v[3]);
  // The call above, with 4, carries base, magic, fire and thunder in one result. With 1, 2 and 3
  // just the first value is used, as slash, blow and thrust, so each needs its own call.
  block[kDefSlash] = Trunc(CalcProtectorDefenseTotals(record, ids, factors, 1, effects).v[0]);
  block[kDefBlow] = Trunc(CalcProtectorDefenseTotals(record, ids, factors, 2, effects).v[0]);
  block[kDefThrust] = Trunc(CalcProtectorDefenseTotals(record, ids, factors, 3, effects).v[0]);
  block[kPoisonTolerance] = Trunc(CalcStatCorrectedValues(0, record, ids, factors, effects));
  block[kEpidemicTolerance] = Trunc(CalcStatCorrectedValues(1, record, ids, factors, effects));
  block[kHemorrhageTolerance] = Trunc(CalcStatCorrectedValues(2, record, ids, factors, effects));
  block[kCurseTolerance] = Trunc(CalcStatCorrectedValues(3, record, ids, factors, effects));
  // The protector total takes no effects, so their share is added here, before the truncation.
  const tl_float32 sa = CalcProtectorSaToughnessTotal(ids, factors) +
                        static_cast<tl_float32>(effects ? effects->SumState155Value() : 0);
  block[kSaTolerance] = Trunc(sa);
  block[kLuck] = GetItemDiscoveryPercent(effects, static_cast<tl_float32>(player.param.humanity));
  block[kConsumeMagicQuantity] = MenuConsumeMagicQuantity(effects && effects->HasActiveState(kEffectStateCheapMagic),
                                                          effects && effects->HasActiveState(kEffectStateDearMagic));
  block[kMagicSlotSize] = GetMagicSlotCount(record, effects);
}

void ZarnMenuPcParam::ComputeAfterEquipWeight(tl_float32 newWeight) {
  // Either flag makes the new weight count as 0: an item moved from another slot is already in the
  // total, and one that cannot be worn adds nothing.
  const tl_float32 w = (isPrevEquipOverLap != 0 || isNotAbleEquip != 0) ? 0.0f : newWeight;
  const tl_float32 d = w - prevWeight;
  const tl_float32 prev = prevF[kEquipWeightF];
  // With a total of 40 and a worn weapon of 6, a new one of 9.5 gives 43.5, or 34 if it only moves
  // over from another slot. A difference below the epsilon keeps the stored total exactly, so
  // rounding cannot make it compare as changed.
  afterF[kEquipWeightF] = std::fabs(d) < kWeightEpsilon ? prev : prev + d;
}

bool MenuProtectorFitsSex(tl_int32 protectorId, const PlayerGameData& player) {
  const ProtectorParamRef row = itemrows::ProtectorRow(protectorId);
  // Restriction 2 admits Gender 0 alone and 1 admits the non-zero ones. Another value, or a
  // missing row, admits everyone.
  const tl_int32 restriction = row.row ? row.row.U8(kProtectorSexByte, 0) : 0;
  if (restriction == 2) return player.param.Gender == 0;
  if (restriction == 1) return player.param.Gender != 0;
  return true;
}

// Turns the effects passed in from those of the worn equipment into those of the previewed
// equipment, working on local copies of the slots; the player is not changed. The overlap and
// not-able flags are set here but not cleared, so a Reset has to come before a preview that must
// not inherit them.
void ZarnMenuPcParam::BuildPreviewEffects(const PlayerGameData& player, MenuRefSpecialEffect& effects,
                                          tl_int32 inventoryIndex, tl_int32 slot, tl_int32 category,
                                          tl_int32 itemId) {
  const EquipGameData& equip = player.equipGameData;
  prevWeight = 0.0f;
  // Weapons and ammunition.
  tl_int32 weapons[8];
  for (tl_int32 k = 0; k < 8; ++k) weapons[k] = equip.GetSlotItemId(k);
  if (slot >= 0 && slot < 8) {
    const tl_int32 worn = weapons[slot];
    // The weight the change gives up: that of the worn weapon, or 0 for an empty slot or
    // ammunition.
    prevWeight = worn >= 0 && !itemrows::IsArrowOrBolt(worn) ? EquipGameData::GetItemWeight(kItemWeapon, worn) : 0.0f;
    weapons[slot] = itemId;
    // The same inventory entry may already sit in another weapon slot. Previewing the entry of
    // slot 1 in slot 0 puts the item in weapons[0], the bare hand in weapons[1], and sets the
    // overlap flag.
    const tl_int32 other = equip.FindEquipSlot(category, itemId, inventoryIndex);
    if (other >= 0 && other < 8 && other != slot) {
      weapons[other] = kBareWeaponId;
      isPrevEquipOverLap = 1;
    }
  }
  // Removal goes by what the player still wears and runs before the additions, so a weapon that
  // stays is taken out and then put back.
  for (tl_int32 k = 0; k < 8; ++k) effects.RemoveWeaponEffect(equip.GetSlotItemId(k));
  const ChrAsm& assembly = equip.GetAssembly();
  const tl_int32 left = assembly.ResolveEquipSlot(ChrAsm::kPseudoLeftWeapon);
  const tl_int32 right = assembly.ResolveEquipSlot(ChrAsm::kPseudoRightWeapon);
  // Slots 4 and 5 and the two hands in use contribute effects; a weapon in a hand not in use does
  // not. The range test drops a pseudo slot that resolves to no weapon slot.
  for (tl_int32 k : {4, 5, left, right}) {
    if (k >= 0 && k < 8) effects.AddWeaponEffect(weapons[k]);
  }
  // Protectors.
  tl_int32 protectors[4];
  for (tl_int32 k = 0; k < 4; ++k) {
    protectors[k] = equip.GetSlotItemId(8 + k);
    if (8 + k != slot) continue;
    if (MenuProtectorFitsSex(itemId, player)) {
      protectors[k] = itemId;
    } else {
      // The worn piece stays in the list, and the flag makes the weight step count the new one as
      // 0.
      isNotAbleEquip = 1;
    }
  }
  // As with the weapons, the worn pieces go out first and the previewed set comes in afterwards.
  for (tl_int32 k = 0; k < 4; ++k) effects.RemoveProtectorEffects(equip.GetSlotItemId(8 + k));
  for (tl_int32 k = 0; k < 4; ++k) effects.AddProtectorEffects(protectors[k]);
  // Rings.
  tl_int32 rings[2] = {equip.GetSlotItemId(13), equip.GetSlotItemId(14)};
  // Rings sit in slots 13 and 14, so slot - 13 indexes the pair.
  if (slot == 13 || slot == 14) rings[slot - 13] = itemId;
  for (tl_int32 k = 0; k < 2; ++k) effects.RemoveAccessoryEffect(equip.GetSlotItemId(13 + k));
  for (tl_int32 ring : rings) effects.AddAccessoryEffect(ring);
  // Comes last because the rate depends on the effects just exchanged. Hp 300 of MaxHp 500 with a
  // rate of 1.2 gives a maximum of 600 and a ratio of 0.5. A maximum of 0 counts as full health.
  const tl_float32 maxHp = MenuRefSpecialEffect::ProductOfRateA(&effects) * static_cast<tl_float32>(player.param.MaxHp);
  effects.referenceHpRatio = maxHp > 0.0f ? static_cast<tl_float32>(player.param.Hp) / maxHp : 1.0f;
}

void ZarnMenuPcParam::ComputeAfterAttacks(PlayerGameData& player, const MenuRefSpecialEffect& effects,
                                          tl_int32 inventoryIndex, tl_int32 slot, tl_int32 itemId,
                                          tl_int32 durability) {
  const EquipGameData& equip = player.equipGameData;
  // Slot -1 means no target slot, and the protector values of the preview then stay as they were.
  if (slot != -1) ComputeProtectorBlock(afterI, player, slot, itemId, durability, &effects);
  // Compares inventory entries, not item ids, so a second copy of the worn item does not count as
  // the same.
  isSame = slot >= 0 && inventoryIndex == equip.GetSlotInventoryIndex(slot) ? 1 : 0;
  static constexpr tl_int32 kOutputs[4] = {kAtkMainLeft, kAtkMainRight, kAtkSubLeft, kAtkSubRight};
  // For slots 4 to 7 all four hands receive the ammunition's id, and ComputeWeaponAttack works out
  // which of them can shoot it.
  const bool ammunition = slot >= 4 && slot <= 7;
  const tl_int32 activeRight = equip.GetAssembly().ResolveEquipSlot(ChrAsm::kPseudoRightWeapon);
  for (tl_int32 k = 0; k < 4; ++k) {
    tl_int32 id = equip.GetSlotItemId(k);
    bool moved = false;
    if (k == slot || ammunition) id = itemId;
    // Mirrors the move in BuildPreviewEffects: the hand that loses the entry previews as a bare
    // hand.
    if (!ammunition && k != slot && slot >= 0 && slot < 4 &&
        equip.FindEquipSlot(kItemWeapon, itemId, inventoryIndex) == k) {
      id = kBareWeaponId;
      moved = true;
    }
    MenuRefEquipInfo info(&player, kItemWeapon, id);
    // The active right hand's weapon previews with attack category 1, the others 2.
    info.attackCategoryFlag = k == activeRight && !moved ? 1 : 0;
    info.effects.Assign(effects);
    info.effects.referenceHpRatio = effects.referenceHpRatio;
    // A previewSlot of -1 makes the callee use the durability passed in, which belongs to the new
    // item; the other hands look up their own.
    ComputeWeaponAttack(info, player, kOutputs[k], k, k == slot ? -1 : k, durability, moved);
  }
}

void ZarnMenuPcParam::ComputeWeaponAttack(MenuRefEquipInfo& info, const PlayerGameData& player, tl_int32 output,
                                          tl_int32 slot, tl_int32 previewSlot, tl_int32 durability, bool moved) {
  const EquipGameData& equip = player.equipGameData;
  const MenuMan* menu = MenuMan::GetInstance();
  const tl_int32 mode = menu ? menu->GetState(150) : 0;
  auto kindOf = [](tl_int32 id) {
    const WeaponParamRef row = itemrows::WeaponRow(id);
    return row.row ? static_cast<tl_int32>(row.row.U8(kWeaponKindByte, 0)) : -1;
  };
  // A bow gets mode 3 whatever the menu says. Otherwise state 150, which the arm style writes,
  // applies; 0, also used when there is no MenuMan, counts as 1.
  info.handMode = kindOf(info.itemId) == kKindBow ? 3 : (mode == 0 ? 1 : mode);
  if (itemrows::IsArrowOrBolt(info.itemId)) {
    // Ammunition previewed: the slot's own weapon when it shoots it, else unchanged.
    const tl_int32 worn = kindOf(equip.GetSlotItemId(slot));
    // An arrow needs a bow; other ammunition needs a crossbow.
    const bool shoots = kindOf(info.itemId) == kKindArrow ? worn == kKindBow : worn == kKindCrossbow;
    if (!shoots) {
      // Copying the current value makes the comparison show no change for this hand.
      afterI[output] = prevI[output];
      return;
    }
    MenuRefEquipInfo own(const_cast<PlayerGameData*>(&player), kItemWeapon, equip.GetSlotItemId(slot));
    own.effects.Assign(info.effects);
    own.effects.referenceHpRatio = info.effects.referenceHpRatio;
    own.handMode = 3;
    // The recursion goes one level deep: own holds a bow or crossbow, so the ammunition branch is
    // not entered again. It takes the preview's effects along but uses the worn weapon's
    // durability.
    ComputeWeaponAttack(own, player, output, slot, slot, equip.GetSlotItemDurability(slot), false);
    return;
  }
  tl_int32 d = durability;
  if (moved) {
    // The bare hand standing in for a moved weapon counts as unworn; the durability passed in
    // belongs to the new item and must not be used for it.
    d = info.GetMaxDurability();
  } else if (previewSlot >= 0) {
    d = previewSlot == 12 ? 0 : equip.GetSlotItemDurability(previewSlot);
  }
  const tl_int32 max = info.GetMaxDurability();
  tl_float32 factor = 1.0f;
  // The same tiers as MenuDurabilityFactor, taken from the weapon's own maximum. An item without a
  // maximum keeps factor 1, which also avoids a division by zero.
  if (max > 0) {
    const tl_float32 r = static_cast<tl_float32>(d) / static_cast<tl_float32>(max);
    factor = r > GameRule::DurabilityWearThreshold ? GameRule::DurabilityAtkRateSmall
             : r > 0.0f                            ? GameRule::DurabilityAtkRateMedium
                                                   : GameRule::DurabilityAtkRateLarge;
  }
  // Like the hand mode and the effects, the rate is put into info before the sums below are asked
  // of it.
  info.rate = factor;
  tl_float32 sum = 0.0f;
  // The parts of all four elements are added as floats and cut once at the end: 100.6 and 20.6
  // give 121, where cutting each would give 120.
  for (tl_int32 e = 0; e < 4; ++e) sum += info.GetStatBonus(e) + info.GetReinforcedValue(e);
  afterI[output] = static_cast<tl_int32>(sum);
}

// Needs the stored total from FillPrev and the previous weight and flags from BuildPreviewEffects,
// so both have to run before it.
void ZarnMenuPcParam::ComputeAfterGauges(const SpecialEffect& effects, const PlayerGameData& player,
                                         tl_int32 category, tl_int32 itemId) {
  const PlayerParamRecord& p = player.param;
  afterF[kMaxEquipWeight] = effects.GetRateProductA() * CalcMaxEquipWeight(&p);
  // Stays 0 for ammunition and for categories other than weapon and protector.
  tl_float32 weight = 0.0f;
  if (category == kItemWeapon) {
    weight = itemrows::IsArrowOrBolt(itemId) ? 0.0f : EquipGameData::GetItemWeight(kItemWeapon, itemId);
  } else if (category == kItemProtector) {
    weight = EquipGameData::GetItemWeight(kItemProtector, itemId);
  }
  ComputeAfterEquipWeight(weight);
  // 10000 is the limit before effects; a rate product of 1.5 makes it 15000.
  afterF[kMaxInvenWeight] = effects.GetRateProductB() * 10000.0f;
  // The inventory weight is not previewed and carries the same -1 that Reset gives.
  afterF[kInvenWeight] = -1.0f;
  // The maxima scale the base values: BaseMaxHp 500 with a rate of 1.2 gives 600. Current Hp and
  // Mp get no preview here.
  afterF[kMaxHp] = MenuRefSpecialEffect::ProductOfRateA(&effects) * static_cast<tl_float32>(p.BaseMaxHp);
  afterF[kMaxMp] = MenuRefSpecialEffect::ProductOfRateB(&effects) * static_cast<tl_float32>(p.BaseMaxMp);
  afterF[kMaxSp] = effects.GetCycleScaledRateProduct() * static_cast<tl_float32>(p.BaseMaxSp);
}

void ZarnMenuPcParam::BuildDebugPage(DbgMenuNode* parent) {
  // Without a parent there is no page, and a second call keeps the existing one.
  if (!parent || debugNode_) return;
  debugNode_ = AddDbgMenuStaticLabelNode(parent, u"ZarnMenuPcParam");
  if (!debugNode_) return;
  // Both name tables are indexed by field number, so a new field needs its name at the matching
  // place.
  static const tl_wchar* const kFloatNames[kFloatCount] = {
      u"Hp", u"MaxHp", u"Mp", u"MaxMp", u"MaxSp", u"EquipWeight", u"MaxEquipWeight", u"InvenWeight", u"MaxInvenWeight",
      u"Skill0", u"Skill1"};
  static const tl_wchar* const kIntNames[kIntCount] = {
      u"AtkMainLeft", u"AtkSubLeft", u"AtkMainRight", u"AtkSubRight", u"DefBase", u"DefSlash", u"DefBlow",
      u"DefThrust", u"DefMagic", u"DefFire", u"PoisonTolerance", u"EpidemicTolerance", u"HemorrhageTolerance",
      u"SA Tolerance", u"EquipWeight", u"Soul", u"DefThunder", u"CurseTolerance", u"Luck", u"Consume Magic Quantity",
      u"Magic Slot Size"};
  // The labels live as long as the page: one block of them for the record.
  static tl_wchar labels[2 * (static_cast<int>(kFloatCount) + static_cast<int>(kIntCount))][48];
  // Runs on through both loops, giving each label a row of its own. The doubled percent sign comes
  // out single: the first row becomes "Prev Hp:%f", the format its value is later printed with.
  tl_int32 n = 0;
  for (tl_int32 side = 0; side < 2; ++side) {
    for (tl_int32 i = 0; i < kFloatCount; ++i, ++n) {
      if (side == 0) {
        TLFormatW(labels[n], 48, u"Prev %s:%%f", kFloatNames[i]);
      } else {
        TLFormatW(labels[n], 48, u"After %s:%%f", kFloatNames[i]);
      }
      DbgMenuAddOwned(debugNode_, NewDbgMenuValLabel<tl_float32>(labels[n], side == 0 ? &prevF[i] : &afterF[i]));
    }
  }
  for (tl_int32 side = 0; side < 2; ++side) {
    for (tl_int32 i = 0; i < kIntCount; ++i, ++n) {
      if (side == 0) {
        TLFormatW(labels[n], 48, u"Prev %s:%%d", kIntNames[i]);
      } else {
        TLFormatW(labels[n], 48, u"After %s:%%d", kIntNames[i]);
      }
      DbgMenuAddOwned(debugNode_, NewDbgMenuValLabel<tl_int32>(labels[n], side == 0 ? &prevI[i] : &afterI[i]));
    }
  }
  DbgMenuAddOwned(debugNode_, NewDbgMenuValLabel<tl_uint8>(u"IsUpdateRefParam:%d", &isUpdateRefParam));
  DbgMenuAddOwned(debugNode_, NewDbgMenuValLabel<tl_uint8>(u"IsUpdateCompareParam:%d", &isUpdateCompareParam));
  DbgMenuAddOwned(debugNode_, NewDbgMenuValLabel<tl_uint8>(u"IsPrevEquipOverLap:%d", &isPrevEquipOverLap));
  DbgMenuAddOwned(debugNode_, NewDbgMenuValLabel<tl_uint8>(u"IsNotAbleEquip:%d", &isNotAbleEquip));
  DbgMenuAddOwned(debugNode_, NewDbgMenuValLabel<tl_uint8>(u"IsSame:%d", &isSame));
  DbgMenuAddOwned(debugNode_, NewDbgMenuValLabel<tl_float32>(u"prevWeight:%f", &prevWeight));
  DbgMenuAddOwned(debugNode_, NewDbgMenuValLabel<tl_int32>(u"defBaseDefault:%d", &defBaseDefault));
  DbgMenuAddOwned(debugNode_, NewDbgMenuValLabel<tl_int32>(u"defMagicDefault:%d", &defMagicDefault));
  DbgMenuAddOwned(debugNode_, NewDbgMenuValLabel<tl_int32>(u"defFireDefault:%d", &defFireDefault));
  DbgMenuAddOwned(debugNode_, NewDbgMenuValLabel<tl_int32>(u"defThunderDefault:%d", &defThunderDefault));
}

tl_int32 MenuConsumeMagicQuantity(bool cheapState, bool dearState) {
  // With both states or neither the plain quantity 3 applies; cheap alone gives 2 and dear alone
  // 6.
  if (cheapState == dearState) return 3;
  return cheapState ? 2 : 6;
}

ZarnMenuPcParam& GetMenuPcParam() {
  // Made on the first call and not destroyed at exit, so the reference stays usable while other
  // static objects are torn down.
  static ZarnMenuPcParam* const record = new ZarnMenuPcParam();
  return *record;
}

namespace {

struct StatusIntTag {
  tl_int32 tag, field;
};
using P = ZarnMenuPcParam;
// Pairs a text tag with the integer field it shows. Both functions below walk this table, so a row
// added here reaches the plain and the compared display together. Values kept as floats are set by
// separate calls.
constexpr StatusIntTag kStatusIntTags[] = {
      {34, P::kAtkMainRight}, {35, P::kAtkSubRight}, {36, P::kAtkMainLeft}, {37, P::kAtkSubLeft},
      {38, P::kDefBase}, {40, P::kDefBlow}, {41, P::kDefSlash}, {42, P::kDefThrust}, {43, P::kDefMagic},
      {45, P::kDefFire}, {47, P::kDefThunder}, {49, P::kSaTolerance}, {50, P::kHemorrhageTolerance},
      {51, P::kPoisonTolerance}, {52, P::kEpidemicTolerance}, {53, P::kCurseTolerance}, {31, P::kLuck},
      {54, P::kMagicSlotSize}};

}  // namespace

void FillStatusTextTags(const ZarnMenuPcParam& record) {
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags) return;
  // The first argument is the place where the compared display passes a colour; here it is -1
  // throughout.
  tags->SetTagInt(-1, 28, static_cast<tl_int32>(record.prevF[P::kMaxHp]));
  tags->SetTagInt(-1, 30, static_cast<tl_int32>(record.prevF[P::kMaxSp]));
  for (const StatusIntTag& t : kStatusIntTags) tags->SetTagInt(-1, t.tag, record.prevI[t.field]);
  tags->SetTagFloat(-1, 32, record.prevF[P::kEquipWeightF]);
  tags->SetTagFloat(-1, 33, record.prevF[P::kMaxEquipWeight]);
}

void FillComparedStatusTags(const ZarnMenuPcParam& record) {
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags) return;
  // CompareColourOfFloats(before, after) gives 65 for a rise and 66 for a fall.
  auto higherIsBetter = [](tl_float32 before, tl_float32 after) { return CompareColourOfFloats(before, after); };
  for (tl_int32 field : {P::kMaxHp, P::kMaxSp}) {
    const tl_int32 tag = field == P::kMaxHp ? 28 : 30;
    // The colour is chosen from the uncut floats and the text from the cut one: 600.2 and 600.7
    // both read 600, though the comparison receives different values.
    tags->SetTagInt(higherIsBetter(record.prevF[field], record.afterF[field]), tag,
                    static_cast<tl_int32>(record.afterF[field]));
  }
  for (const StatusIntTag& t : kStatusIntTags) {
    tags->SetTagInt(higherIsBetter(static_cast<tl_float32>(record.prevI[t.field]),
                                   static_cast<tl_float32>(record.afterI[t.field])),
                    t.tag, record.afterI[t.field]);
  }
  // The arguments are swapped because a lighter load is the better one. Going from 40 to 34, the
  // call sees 34 before 40 and answers 65, the colour of a rise.
  tags->SetTagFloat(CompareColourOfFloats(record.afterF[P::kEquipWeightF], record.prevF[P::kEquipWeightF]), 32,
                    record.afterF[P::kEquipWeightF]);
  tags->SetTagFloat(higherIsBetter(record.prevF[P::kMaxEquipWeight], record.afterF[P::kMaxEquipWeight]), 33,
                    record.afterF[P::kMaxEquipWeight]);
}

}  // namespace NS_ZARN
