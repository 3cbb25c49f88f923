// Not in a unity build: its weapon-row lookup has the equipment source's name.
// The player's equipment-derived calculations: what each query hands to the rules, and
// the statistics the write-back puts into the game data's display block.
#include "Source/Chr/PlayerInsRules.h"

#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrFrameLinks.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/GameRule/AttackRules.h"
#include "Source/GameRule/DamageRules.h"
#include "Source/GameRule/RuleLinks.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/StatusRules.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Res/Param/Solo/AttackInfo.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

// While non-zero, this value is returned as it stands by Query172, Query174 and Query175. Zero
// means no override, so a result of exactly 0.0 cannot be forced through it.
tl_float32 g_analogDamageCancelOverride = 0.0f;
// Same convention as above, for Query176 and Query177: 0.0 lets the calculation run, anything else
// replaces its result.
tl_float32 g_analogAnimSkipOverride = 0.0f;
// The neutral value here is 1.0 and not 0.0, so Query178 and Query179 can be forced to 0.0 but not
// to exactly 1.0.
tl_float32 g_loadValueOverride = 1.0f;
// Query60 adds the calculator's rate to this base, so a rate of 10 gives 55 and a rate of -45
// stops the recovery.
tl_float32 g_staminaRecoverBase = 45.0f;
// Added to the calculator's rate in Query61 before the sum goes through MpRecovery together with
// the current and maximum MP.
tl_float32 g_mpRecoverBase = 5.0f;

namespace {

PlayerRuleCalc g_baseCalc;
// Null selects g_baseCalc; GetPlayerRuleCalc makes that choice on each call, so a replacement
// takes effect from the next query.
PlayerRuleCalc* g_calc = nullptr;

// Null game data becomes a null record pointer, handed on as such to the rules. Otherwise the
// result points into the game data itself and is valid no longer than that is.
const PlayerParamRecord* ParamOf(const PlayerGameData* data) { return data ? &data->param : nullptr; }

// The id may have no row, so callers either test ref.row first or read it with a fallback value.
WeaponParamRef WeaponOf(tl_int32 id) {
  WeaponParamRef ref;
  ref.Set(id);
  return ref;
}

void Fill(tl_float32 out[4], tl_float32 v) {
  for (tl_int32 i = 0; i < 4; ++i) out[i] = v;
}

// The five protector slots 8..12 and the four worn ones 8..11.
constexpr tl_int32 kProtectorFirst = ChrAsm::kSlotHelmet;

// The player as the attack rules see it: its special-effect list, tables and holding.
class PlayerEffectView : public SpecialEffectOwner {
 public:
  // The view keeps a reference and copies nothing, so it must not outlive the player. The
  // calculations build one on the stack for each call.
  explicit PlayerEffectView(const PlayerIns& p) : p_(p) {}
  tl_int32 GetHandle() const override { return p_.GetHandle(); }
  tl_int32 GetEffectTargetIndex() const override { return p_.GetVowType(); }
  tl_int32 GetChrType() const override { return p_.chrType; }
  tl_int32 GetRawTeamType() const override { return p_.teamType; }
  bool IsPlayer() const override { return true; }
  bool IsPlayerIdInReservedRange() const override { return p_.IsNpcPlayer(); }
  SpecialEffect* GetSpecialEffect() const override { return p_.GetSpecialEffect(); }
  // Refuses every effect: the view is for reading, and a rule that tries to apply an effect
  // through it leaves the player unchanged.
  bool ApplySpecialEffect(tl_int32, SpecialEffectOwner*, tl_int32, tl_float32, tl_float32, tl_float32,
                          bool) override {
    return false;
  }
  tl_int32 GetBehaviorKind() const override { return 1; }
  tl_int32 GetAttackTableKind() const override { return 1; }
  tl_int32 GetWeaponIdInSlot(tl_int32 slot) const override { return p_.GetEquipId(slot); }
  // Without an animation table the holding state reads as 0, which IsTwoHandHold also treats as
  // not two-handed.
  tl_int32 GetHoldingState() const override { return p_.animTable ? p_.animTable->holdMode : 0; }
  PlayerGameData* GetPlayerGameData() const override { return p_.gameData; }

 private:
  const PlayerIns& p_;
};

// The attack context of a record for the rules: its attack row, category, tag word and
// the special effects' multipliers and addends from the description it was taken from;
// the hand and weapon given; two-handed by the record's flag; a magic attack when the
// attack row's magic byte is set and the tag word has none of bits 0x08, 0x20, 0x40.
AttackContext ContextOf(const PlayerEffectView& view, const PlayerAtkRecord& record, tl_int32 hand,
                        tl_int32 weaponId) {
  AttackContext c;
  // The context stores a plain pointer to the caller's view, so the view has to be a local that
  // lives until the rule call returns. The cast is needed because the context's pointer is not
  // const.
  c.character = const_cast<PlayerEffectView*>(&view);
  c.atkId = record.atkParamId;
  c.atkKind = record.attackKind;
  // A record without a description keeps the context's default modifiers, and the magic test below
  // then works on the default tag word.
  if (const AttackSource* source = record.source) {
    c.modifiers.attackKind = source->category;
    c.modifiers.attackMask = source->tagWord;
    for (tl_int32 i = 0; i < 4; ++i) {
      c.modifiers.addends[i] = source->addends[i];
      c.modifiers.multipliers[i] = source->multipliers[i];
    }
  }
  c.weaponSlot = hand;
  c.weaponId = weaponId;
  c.twoHanded = record.flagB != 0;
  // The row is looked up by kind and id together, so both must already be set in the context.
  const AtkParamRef atk(c.atkKind, c.atkId);
  // 0x68 is the three excluded bits in one mask: a tag word of 0x10 leaves 0 and can be magic,
  // while 0x28 leaves 0x28 and cannot. The test must come after the tag word has been copied from
  // the description.
  c.magic = atk.row && atk.row.U8(124, 0) != 0 && (c.modifiers.attackMask & 0x68) == 0;
  return c;
}

}  // namespace

PlayerRuleCalc& GetPlayerRuleCalc() { return g_calc ? *g_calc : g_baseCalc; }
// The pointer is stored without taking ownership, so the calculator must stay alive while it is
// set. Passing null goes back to the base calculations.
void SetPlayerRuleCalc(PlayerRuleCalc* calc) { g_calc = calc; }

// ---- the base calculations

void PlayerRuleCalc::AttackRecordValues(const PlayerIns& p, PlayerGameData* data, const PlayerAtkRecord& record,
                                        tl_int32 hand, tl_int32 weaponId, tl_float32 durability, tl_float32 out[4],
                                        tl_float32& fifth) {
  const PlayerEffectView view(p);
  // Hand and weapon come from the caller here, whereas EffectRecordValue, WeaponRecordValue and
  // RecordValue work them out from the record through ResolveRecordWeapon.
  const AttackContext context = ContextOf(view, record, hand, weaponId);
  WeaponAttackPower power;
  CalcWeaponAttackPower(power, fifth, ParamOf(data), weaponId, -1, durability, context);
  // The order physical, magic, fire, lightning is the order of every four-value attack array here;
  // BuildAttackDisplay sums such an array.
  out[0] = power.physical;
  out[1] = power.magic;
  out[2] = power.fire;
  out[3] = power.lightning;
}
tl_float32 PlayerRuleCalc::AttackRecordSecond(const PlayerIns& p, PlayerGameData*, const PlayerAtkRecord& record,
                                              tl_int32 hand, tl_int32 weaponId, tl_float32 durability) {
  const PlayerEffectView view(p);
  return CalcAttackPoiseValue(ContextOf(view, record, hand, weaponId), weaponId, durability);
}
tl_float32 PlayerRuleCalc::EffectRecordValue(const PlayerIns& p, PlayerGameData* data, const PlayerAtkRecord& record) {
  tl_int32 hand = -1, weapon = -1;
  // An override weapon in the record can change both the weapon and the hand, so the context has
  // to be built from the resolved pair and not from the record's own fields.
  p.ResolveRecordWeapon(record, hand, weapon);
  const PlayerEffectView view(p);
  return CalcDeflectValue(ContextOf(view, record, hand, weapon), ParamOf(data));
}
tl_float32 PlayerRuleCalc::StaminaCost(const PlayerIns&, PlayerGameData*, tl_int32 behaviorId) {
  return GetBehaviorFlatCost(behaviorId, 1);
}
tl_float32 PlayerRuleCalc::WeaponValue(const PlayerIns&, tl_int32 weaponId, tl_int32 behaviorId, tl_float32 base,
                                       tl_float32 factor, PlayerGameData* data, bool rightBothHands) {
  return CalcAttackCost(ParamOf(data), weaponId, behaviorId, base, factor, rightBothHands);
}
tl_float32 PlayerRuleCalc::MpRecovery(tl_int32 maxMp, tl_int32 mp, tl_float32 rate) {
  // The parameters arrive with the maximum first, but the rule takes the current MP first. Both
  // are integers, so a mix-up would compile without complaint.
  return CalcMpRecoverAmount(mp, maxMp, rate);
}
void PlayerRuleCalc::ProtectorDefence(const PlayerIns& p, PlayerGameData* data, tl_int32 kind, const tl_int32 ids[5],
                                      const tl_float32 factors[5], tl_float32 out[4]) {
  // The four armour pieces (the fifth, the hair, holds no defence) over the growth
  // defence, with the special effects' rates and addends.
  const tl_int32 i4[4] = {ids[0], ids[1], ids[2], ids[3]};
  // Index i of the factors belongs to index i of the ids, so the two copies must keep the same
  // order and leave out the same fifth entry.
  const tl_float32 f4[4] = {factors[0], factors[1], factors[2], factors[3]};
  const ElementValues v = CalcProtectorDefenseTotals(ParamOf(data), i4, f4, kind, p.GetSpecialEffect());
  for (int i = 0; i < 4; ++i) out[i] = v.v[i];
}
// The unnamed parameter is the protector kind. The growth defence does not depend on it here, so
// each kind gives the same four values.
void PlayerRuleCalc::GameDataDefence(const PlayerIns& p, PlayerGameData* data, tl_int32, tl_float32 out[4]) {
  const ElementValues v = CalcGrowthDefenseWithEffects(ParamOf(data), p.GetSpecialEffect());
  for (int i = 0; i < 4; ++i) out[i] = v.v[i];
}
void PlayerRuleCalc::WeaponFactors(const PlayerIns&, tl_int32 weaponId, tl_float32 durability, tl_int32 behaviorId,
                                   tl_int32 kind, tl_float32 rate, tl_float32 out[4]) {
  // The shares a guard with the weapon lets through: the caller's rate, the durability
  // factor the weapon's guard cut is weighed by.
  ElementValues v;
  CalcGuardDamageRates(behaviorId, v, kind, rate, weaponId, durability);
  for (int i = 0; i < 4; ++i) out[i] = v.v[i];
}
tl_int32 PlayerRuleCalc::WeaponRecordValue(const PlayerIns& p, PlayerGameData* data, tl_int32 weaponId, tl_int32 wear,
                                           const PlayerAtkRecord& record) {
  tl_int32 hand = -1, weapon = -1;
  p.ResolveRecordWeapon(record, hand, weapon);
  const PlayerEffectView view(p);
  // Two weapons are involved: the one resolved from the record goes into the context, while
  // weaponId and its wear are passed separately.
  return CalcDeflectDurabilityLoss(ContextOf(view, record, hand, weapon), ParamOf(data), weaponId, wear);
}
tl_int32 PlayerRuleCalc::TwoHandValue(const PlayerIns& p, tl_int32 weaponId, tl_int32 behaviorId, tl_float32 factor,
                                     tl_int32 wear, bool rightBothHands) {
  // The guard side's durability loss of a deflected blow, the wear state as its break level.
  return CalcDeflectDurabilityLoss(ParamOf(p.gameData), weaponId, behaviorId, factor, wear, rightBothHands);
}
bool PlayerRuleCalc::RecordWeaponTest(const PlayerIns&, PlayerGameData* data, tl_int32 weaponId, bool flagA,
                                      bool flagB) {
  return CheckWeaponRequirements(ParamOf(data), weaponId, flagA, flagB);
}
tl_float32 PlayerRuleCalc::RecordValue(const PlayerIns& p, PlayerGameData* data, const PlayerAtkRecord& record) {
  // The guard value (row byte 242) of the attack's weapon, 0 when its requirements fail.
  tl_int32 hand = -1, weapon = -1;
  p.ResolveRecordWeapon(record, hand, weapon);
  const PlayerEffectView view(p);
  return GetAttackGuardValue(ContextOf(view, record, hand, weapon), ParamOf(data));
}
// The unnamed flag is the two-handed hold that Query76 passes; this base version gives the same
// value with or without it.
tl_float32 PlayerRuleCalc::WeaponHoldValue(const PlayerIns& p, tl_int32 weaponId, bool) {
  return GetWeaponGuardValue(ParamOf(p.gameData), weaponId);
}
bool PlayerRuleCalc::WeaponStaminaTest(const PlayerIns& p, tl_int32 weaponId, tl_int32 kind, tl_int32 stamina,
                                       bool twoHanded) {
  return CalcGuardClassLimit(ParamOf(p.gameData), weaponId, kind, static_cast<tl_float32>(stamina), twoHanded);
}
tl_float32 PlayerRuleCalc::GameDataValue(const PlayerIns&, PlayerGameData* data, tl_int32 height) {
  // The fall damage ratio of a height.
  return CalcFallDamageRatio(data, static_cast<tl_float32>(height));
}
tl_float32 PlayerRuleCalc::SpellFactor(const PlayerIns&, PlayerGameData* data, tl_int32 which, tl_int32 equipId) {
  // Zero selects the magic adjustment and any other value the miracle one. GetSpellFactorA passes
  // 0 and GetSpellFactorB passes 1.
  return which == 0 ? CalcWeaponMagicAdjust(equipId, ParamOf(data)) : CalcWeaponMiracleAdjust(equipId, ParamOf(data));
}
tl_float32 PlayerRuleCalc::ProtectorSuperArmor(const PlayerIns&, PlayerGameData*, const tl_int32 ids[4],
                                               const tl_float32 factors[4]) {
  const tl_int32 i4[4] = {ids[0], ids[1], ids[2], ids[3]};
  const tl_float32 f4[4] = {factors[0], factors[1], factors[2], factors[3]};
  return CalcProtectorSaToughnessTotal(i4, f4);
}
tl_float32 PlayerRuleCalc::FixedBlend() { return DrawHeadshotBlendRate(); }
tl_float32 PlayerRuleCalc::DamageBlend(tl_float32 damageRatio, tl_int32 chainCount) {
  // The count is clamped to 0..255 before it is narrowed to a byte. Without that, 300 would wrap
  // to 44 and -1 to 255; with it they become 255 and 0.
  return CalcDamageRatioBlend(damageRatio, static_cast<tl_uint8>(chainCount < 0 ? 0 : (chainCount > 255 ? 255 : chainCount)));
}
tl_float32 PlayerRuleCalc::SecondBlend(tl_float32 damageRatio, tl_int32 chainCount) {
  return DamageBlend(damageRatio, chainCount);
}
// The analog skips: how far the stat lies above the row's value.
tl_float32 PlayerRuleCalc::MoveSpeed(tl_int32 weaponByte, tl_int32 stat) { return CalcAnalogStatDifference(stat, weaponByte); }
// The stat comes first here but second in MoveSpeed; both pass it to the rule as the first
// argument, so a caller must watch the order of these two integers.
tl_float32 PlayerRuleCalc::UseSpeed(tl_int32 stat, tl_int32 value) { return CalcAnalogStatDifference(stat, value); }
tl_int32 PlayerRuleCalc::ResistLimit(const PlayerIns& p, PlayerGameData* data, tl_int32 i, const tl_int32 ids[4],
                                     const tl_float32 factors[4]) {
  const tl_int32 i4[4] = {ids[0], ids[1], ids[2], ids[3]};
  const tl_float32 f4[4] = {factors[0], factors[1], factors[2], factors[3]};
  // The cast cuts the fraction off toward zero, so a computed limit of 99.9 counts as 99.
  return static_cast<tl_int32>(CalcStatCorrectedValues(i, ParamOf(data), i4, f4, p.GetSpecialEffect()));
}
tl_float32 PlayerRuleCalc::LoadValue(tl_float32 weight, tl_float32 reference) {
  return GetStepLoadSpeedRate(weight, reference);
}
void PlayerRuleCalc::SlotAttack(const PlayerIns& p, PlayerGameData* data, tl_int32 slot, tl_int32 weaponId,
                                tl_float32 durability, tl_float32 out[4]) {
  // The weapon of the slot with no attack row, weighed by its durability factor, with the
  // special effects' multipliers and addends.
  const PlayerEffectView view(p);
  AttackContext c;
  c.character = const_cast<PlayerEffectView*>(&view);
  c.weaponSlot = slot;
  c.weaponId = weaponId;
  // With no attack record to copy from, the modifiers are collected straight from the player's
  // effect list. This has to happen before the power is calculated; without a list the defaults
  // stay.
  if (const SpecialEffect* list = p.GetSpecialEffect()) list->GetAttackModifiers(c.modifiers);
  WeaponAttackPower power;
  // The rule needs somewhere to write its fifth value, which is dropped here; AttackRecordValues
  // returns it to its caller.
  tl_float32 extra = 0.0f;
  CalcWeaponAttackPower(power, extra, ParamOf(data), weaponId, -1, durability, c);
  out[0] = power.physical;
  out[1] = power.magic;
  out[2] = power.fire;
  out[3] = power.lightning;
}

// ---- what the player hands over

void PlayerIns::ResolveRecordWeapon(const PlayerAtkRecord& record, tl_int32& hand, tl_int32& weaponId) const {
  // Both outputs are written on every path, so the -1 values that callers start with never survive
  // the call.
  hand = record.hand;
  weaponId = record.weaponId;
  if (record.overrideWeaponId == -1) return;
  weaponId = record.overrideWeaponId;
  // With record weapon 100 and override 200 the result is weapon 200 in overrideHand. With
  // override 100 the weapon is unchanged and the hand becomes secondHand, so an override equal to
  // the record's weapon still matters.
  hand = record.weaponId == record.overrideWeaponId ? record.secondHand : record.overrideHand;
}

// This reads the hold mode of the animation table, while IsRightBothHands reads the arm style of
// the equipment. They are separate sources, and either gives false when its source is absent.
bool PlayerIns::IsTwoHandHold() const { return animTable && (animTable->holdMode == 2 || animTable->holdMode == 3); }

bool PlayerIns::IsRightBothHands() const { return chrAsm && chrAsm->armStyle == ChrAsm::kRightBothHand; }

tl_float32 PlayerIns::GetBehaviorStaminaCost(tl_int32 behaviorId) const {
  if (IsSpecialType()) return 0.0f;
  return GetPlayerRuleCalc().StaminaCost(*this, gameData, behaviorId);
}

tl_float32 PlayerIns::Query60() const { return GetPlayerRuleCalc().StaminaRecoverRate(*this) + g_staminaRecoverBase; }

tl_float32 PlayerIns::Query61() const {
  PlayerRuleCalc& calc = GetPlayerRuleCalc();
  // The flat base is added to the rate first, so MpRecovery gets one combined rate along with
  // maximum and current MP.
  return calc.MpRecovery(maxMp, mp, calc.MpRecoverRate(*this) + g_mpRecoverBase);
}

void PlayerIns::CalcGameDataDefence(tl_float32 out[4], tl_int32 kind) const {
  // A special type returns without touching out, so the caller must fill the array beforehand, as
  // BuildDefenceDisplay does with zeros.
  if (IsSpecialType()) return;
  GetPlayerRuleCalc().GameDataDefence(*this, gameData, kind, out);
}

tl_float32 PlayerIns::Query76() const {
  // The weapon is the one in the current attack hand, so the answer can change with the hand
  // although the equipment stays the same.
  return GetPlayerRuleCalc().WeaponHoldValue(*this, GetEquipId(GetAttackHand()), IsTwoHandHold());
}

bool PlayerIns::Query77(tl_int32 a) const {
  return GetPlayerRuleCalc().WeaponStaminaTest(*this, GetEquipId(GetAttackHand()), a, stamina, IsTwoHandHold());
}

tl_float32 PlayerIns::RecordWeaponFloat(const PlayerAtkRecord& record, tl_uint32 at, bool secondForAmmoKinds) const {
  // 1.0 is the neutral answer here: it is returned for a record without a weapon and also when the
  // weapon has no row.
  if (record.noWeapon) return 1.0f;
  // The lookup starts from the record's own weapon id and does not go through ResolveRecordWeapon,
  // so an override weapon has no influence on this value.
  WeaponParamRef ref = WeaponOf(record.weaponId);
  // Arrows and bolts (weapon categories 13 and 14) take the second weapon's row.
  if (secondForAmmoKinds && (ref.IsKind13() || ref.IsKind14())) ref = WeaponOf(record.secondWeaponId);
  return ref.row ? ref.row.F32(at, 1.0f) : 1.0f;
}

tl_float32 PlayerIns::Query83(tl_int32 x) const { return GetPlayerRuleCalc().GameDataValue(*this, gameData, x); }

tl_float32 PlayerIns::GetSpellFactorA(tl_int32 equipId) const {
  return GetPlayerRuleCalc().SpellFactor(*this, gameData, 0, equipId);
}

tl_float32 PlayerIns::GetSpellFactorB(tl_int32 equipId) const {
  return GetPlayerRuleCalc().SpellFactor(*this, gameData, 1, equipId);
}

tl_float32 PlayerIns::GetSuperArmorMax() const {
  if (IsSpecialType()) return 0.0f;
  tl_int32 ids[4];
  tl_float32 factors[4];
  for (tl_int32 i = 0; i < 4; ++i) {
    // Without equipment each id is -1, but the rule is still called with four entries. Ids and
    // factors share the index, so each piece is weighed by its own slot's durability.
    ids[i] = chrAsm ? chrAsm->equipIds[kProtectorFirst + i] : -1;
    factors[i] = GetSlotDurabilityFactor(kProtectorFirst + i);
  }
  return GetPlayerRuleCalc().ProtectorSuperArmor(*this, gameData, ids, factors);
}

// ---- the analog answers

tl_float32 PlayerIns::GetAnimBlendRandom(bool flag, tl_int32 index) {
  // The debug override is the random blend's own (the controller's debug menu edits it).
  const tl_float32 debugOverride = GetChrAnimBlendState().overrides[index == 1 ? 1 : 0];
  // An override of 0.0 means none is set. Index 1 reads the second override and any other index
  // the first.
  if (debugOverride != 0.0f) return debugOverride;
  PlayerRuleCalc& calc = GetPlayerRuleCalc();
  // The flag chooses the blend that ignores the damage taken; otherwise the damage ratio and the
  // chain count decide.
  return flag ? calc.FixedBlend() : calc.DamageBlend(damageRatio, chainCount);
}

tl_float32 PlayerIns::Query172() const {
  if (g_analogDamageCancelOverride != 0.0f) return g_analogDamageCancelOverride;
  return GetPlayerRuleCalc().SecondBlend(damageRatio, chainCount);
}

tl_float32 PlayerIns::Query174() const {
  if (g_analogDamageCancelOverride != 0.0f) return g_analogDamageCancelOverride;
  const tl_float32 capacity = GetLoadCapacity();
  // Guards the division below; a capacity of zero answers 0.0, the same as an overloaded player.
  if (capacity == 0.0f) return 0.0f;
  const tl_float32 r = GetPlayerInsLinks().GetEquipWeight(gameData) / capacity;
  // Each load band is stretched to 0..1, so the value climbs and drops back at every threshold.
  // Weight 30 of 100 gives 0.3 and (0.3 - 0.25) / 0.25 = 0.2; weight 75 gives 0.5. A ratio of
  // exactly 0.25 belongs to the lower band and gives 1.0, while one just above it starts again
  // near 0. Above 1.0 the answer is 0.0.
  if (r <= 0.25f) return r * 4.0f;
  if (r <= 0.5f) return (r - 0.25f) / 0.25f;
  if (r <= 1.0f) return (r - 0.5f) / 0.5f;
  return 0.0f;
}

tl_float32 PlayerIns::Query175() const {
  if (g_analogDamageCancelOverride != 0.0f) return g_analogDamageCancelOverride;
  // With no readable weapon row the fallback 0.0 is the answer.
  return WeaponOf(GetEquipId(GetAttackHand())).row.F32(16, 0.0f);
}

tl_float32 PlayerIns::Query176() const {
  if (g_analogAnimSkipOverride != 0.0f) return g_analogAnimSkipOverride;
  if (!gameData) return 0.0f;
  const tl_int32 weaponByte = WeaponOf(GetEquipId(GetAttackHand())).row.U8(241, 0);
  // The row's byte is the reference and the game data's word is the stat measured against it; a
  // missing row counts as a reference of 0.
  return GetPlayerRuleCalc().MoveSpeed(weaponByte, GetPlayerInsLinks().GameDataWord(gameData, 80));
}

tl_float32 PlayerIns::Query177() const {
  if (g_analogAnimSkipOverride != 0.0f) return g_analogAnimSkipOverride;
  if (!gameData) return 0.0f;
  // With no entry or no action flags the word is 0, so neither item below is looked up and the
  // stat is compared with 0.
  const tl_uint32 flags = entry && entry->actionFlags ? entry->actionFlags->actionFlags[0] : 0;
  tl_int32 value = 0;
  if (flags & 0x80u) value = GoodsParamRef(GetSelectedGoodsId()).row.U8(57, 0);
  // Runs after the goods test and overwrites its value, so when both bits are set the selected
  // spell decides.
  if (flags & 0x100u) value = MagicParamRef(GetSelectedMagicId()).row.U8(27, 0);
  return GetPlayerRuleCalc().UseSpeed(GetPlayerInsLinks().GameDataWord(gameData, 88), value);
}

tl_float32 PlayerIns::Query178() const {
  if (g_loadValueOverride != 1.0f) return g_loadValueOverride;
  if (!gameData) return 0.0f;
  // The reference is the player's own load capacity; Query179 uses the same weight but takes its
  // reference from the calculator's ControllerLoadValue.
  return GetPlayerRuleCalc().LoadValue(GetPlayerInsLinks().GetEquipWeight(gameData), GetLoadCapacity());
}

tl_float32 PlayerIns::Query179() const {
  if (g_loadValueOverride != 1.0f) return g_loadValueOverride;
  if (!gameData) return 0.0f;
  PlayerRuleCalc& calc = GetPlayerRuleCalc();
  return calc.LoadValue(GetPlayerInsLinks().GetEquipWeight(gameData), calc.ControllerLoadValue(*this));
}

// ---- the statistics write-back, steps 4, 5, 7 and 8

void PlayerIns::BuildStatDisplay(PlayerStatDisplay& out) const {
  // The three builders write separate fields and do not read each other's results, so they can run
  // in any order or one at a time, as RefreshDerived does.
  BuildAttackDisplay(out);
  BuildDefenceDisplay(out);
  BuildResistDisplay(out);
}

void PlayerIns::BuildAttackDisplay(PlayerStatDisplay& out) const {
  PlayerRuleCalc& calc = GetPlayerRuleCalc();
  for (tl_int32 slot = 0; slot < 4; ++slot) {
    // Declared inside the loop so that each slot starts from zeros and nothing carries over from
    // the previous weapon.
    tl_float32 parts[4] = {};
    const tl_int32 weapon = chrAsm ? chrAsm->equipIds[slot] : -1;
    calc.SlotAttack(*this, gameData, slot, weapon, GetSlotDurabilityFactor(slot), parts);
    // The shown attack is one total: parts of 100, 20, 0 and 5 appear as 125. An empty slot goes
    // through the same calculation with its own id.
    out.attack[slot] = parts[0] + parts[1] + parts[2] + parts[3];
  }
}

void PlayerIns::BuildDefenceDisplay(PlayerStatDisplay& out) const {
  tl_float32 values[4] = {};
  // Kind 0 supplies the physical value at index 0 and the three elements at indices 1 to 3. The
  // later calls for kinds 1 to 3 contribute index 0 alone, so the elements are taken from this
  // first call.
  GetDefence(values, 0);
  out.defence[0] = values[0];
  for (tl_int32 e = 0; e < 3; ++e) out.elementDefence[e] = values[e + 1];
  for (tl_int32 kind = 1; kind <= 3; ++kind) {
    // Cleared before each call so that a call which leaves the array untouched shows 0 and not the
    // previous kind's value.
    Fill(values, 0.0f);
    GetDefence(values, kind);
    out.defence[kind] = values[0];
  }
  Fill(values, 0.0f);
  CalcGameDataDefence(values, 0);
  // The fifth entry is the growth defence without armour. StoreDerivedValues copies the first
  // four, so this one stays in the display structure.
  out.defence[4] = values[0];
}

void PlayerIns::BuildResistDisplay(PlayerStatDisplay& out) const {
  // The immunity of resistances 0..2 is the list's tests 2, 5 and 6; the fourth's the
  // state kinds 136, 117 and 116.
  static constexpr tl_int32 kImmunityTests[3] = {2, 5, 6};
  for (tl_int32 i = 0; i < 4; ++i) {
    bool immune = false;
    if (specialEffect) {
      // Without an effect list the player counts as not immune. The first three resistances use
      // the list's general tests, while for the fourth a single active state out of three is
      // enough.
      immune = i < 3 ? specialEffect->AnyEntryPasses(kImmunityTests[i])
                     : specialEffect->HasActiveState(136) || specialEffect->HasActiveState(117) ||
                           specialEffect->HasActiveState(116);
    }
    if (i == 3) out.fourthImmune = immune;
    // Immunity changes the shown value alone: a resistance of 80 is shown as 0, while
    // resistCurrent still reports 80 and the limit is unaffected.
    out.resistShown[i] = immune ? 0 : resist[i];
    out.resistCurrent[i] = resist[i];
    out.resistLimit[i] = resistMax[i];
  }
  // GetSuperArmorMax covers the armour pieces, so the effects' contribution is added here. For a
  // special type the armour part is 0 and the effects' sum is all that remains.
  out.superArmor = GetSuperArmorMax() + static_cast<tl_float32>(specialEffect ? specialEffect->SumState155Value() : 0);
}

void StoreDerivedValues(PlayerGameData& data, const PlayerStatDisplay& display, tl_uint32 parts) {
  PlayerGameData::DerivedValues& d = data.derived;
  // Each bit copies its own group and the others keep what the game data already holds. A bit may
  // be set only if the matching builder has filled the display, or unbuilt values would be stored.
  if (parts & kDerivedAttack) {
    for (tl_int32 slot = 0; slot < 4; ++slot) d.attack[slot] = display.attack[slot];
  }
  if (parts & kDerivedDefence) {
    // Physical, slash, blow, thrust (the protectors' kinds 0..3), then magic, fire and
    // thunder.
    for (tl_int32 k = 0; k < 4; ++k) d.defence[k] = display.defence[k];
    // The elements follow the four physical kinds in one array, so elementDefence 0, 1 and 2 land
    // at indices 4, 5 and 6.
    for (tl_int32 e = 0; e < 3; ++e) d.defence[4 + e] = display.elementDefence[e];
  }
  if (parts & kDerivedResist) {
    // The stored tolerance is the limit, not the shown or current resistance, so immunity does not
    // alter it.
    for (tl_int32 i = 0; i < 4; ++i) d.tolerance[i] = display.resistLimit[i];
    d.superArmour = display.superArmor;
  }
}

namespace {

// One refresh of the derived values: only a player with game data has them.
void RefreshDerived(ChrIns& chr, tl_uint32 parts) {
  PlayerGameData* data = chr.GetPlayerGameData();
  // The type test must come before the static_cast below, which is valid only if the character
  // really is a PlayerIns. Any other character is skipped without a change.
  if (!data || !chr.IsPlayerIns()) return;
  const PlayerIns& player = static_cast<const PlayerIns&>(chr);
  PlayerStatDisplay display;
  if (parts & kDerivedAttack) player.BuildAttackDisplay(display);
  if (parts & kDerivedDefence) player.BuildDefenceDisplay(display);
  if (parts & kDerivedResist) {
    player.BuildResistDisplay(display);
    // The limits the statistics give now (the character's own limits follow them in its
    // update), so that a refresh right after a change of the statistics shows them.
    for (tl_int32 i = 0; i < 4; ++i) display.resistLimit[i] = player.GetResistLimit(i);
  }
  // The same mask chose the builders above, so each group that is stored has been filled first.
  StoreDerivedValues(*data, display, parts);
}

}  // namespace

// Each refresh passes a single bit, so updating the attack values leaves the stored defence and
// resistance values alone.
void ChrIns::RefreshAttackValues() { RefreshDerived(*this, kDerivedAttack); }
void ChrIns::RefreshDefenceValues() { RefreshDerived(*this, kDerivedDefence); }
void ChrIns::RefreshResistValues() { RefreshDerived(*this, kDerivedResist); }

}  // namespace NS_ZARN
