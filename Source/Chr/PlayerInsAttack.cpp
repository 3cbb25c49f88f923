// Not in a unity build: its attack-row offsets are the enemy attack source's names.
// The player's answers to the attack builders and the damage steps: the attack values,
// numbers, rate and factors of an attack the damage manager builds, the stamina cost, the
// defence and weapon factors, the guard's two-hand value, the head protector's bytes and
// the reaction to map and object hits. The attack description becomes the attack record
// the calculations read; its hand and weapon (or the override pair) give the durability
// factor of the weapon slot. Main thread only.
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsRules.h"
#include "Source/Res/Param/Solo/AttackInfo.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

constexpr tl_int32 kNoReactionCategory = 29;
constexpr tl_uint32 kAtkFactor5At = 116;
constexpr tl_uint32 kWeaponFactor5At = 246;
constexpr tl_uint32 kWeaponFactorsAt = 156;  // factors 1-4: f32 at 156, 160, 164, 168

}  // namespace

PlayerAtkRecord PlayerIns::MakeAtkRecord(const AttackSource& source) const {
  PlayerAtkRecord record;
  record.hand = source.dummyPolySource;
  record.weaponId = source.weaponId;
  record.atkParamId = source.attackId;
  record.attackKind = source.attackKind;
  record.noWeapon = source.noWeaponIds;
  // A shot's override and second hands with their weapons.
  if (source.weaponIds[0] != -1) {
    record.overrideHand = source.equipIds[0];
    record.overrideWeaponId = source.weaponIds[0];
  }
  if (source.weaponIds[1] != -1) {
    record.secondHand = source.equipIds[1];
    record.secondWeaponId = source.weaponIds[1];
  }
  // The weapon test weighs two-handing: two-handed while the hold mode is 2 or 3.
  record.flagB = IsTwoHandHold() ? 1 : 0;
  record.source = &source;
  return record;
}

void PlayerIns::GetAttackValues(const AttackSource& source, tl_float32 (&values)[4], tl_float32& fifth) const {
  if (IsSpecialType()) return;
  const PlayerAtkRecord record = MakeAtkRecord(source);
  tl_int32 hand = -1, weapon = -1;
  ResolveRecordWeapon(record, hand, weapon);
  GetPlayerRuleCalc().AttackRecordValues(*this, gameData, record, hand, weapon, GetSlotDurabilityFactor(hand), values,
                                         fifth);
}

void PlayerIns::GetAttackNumber7(const AttackSource& source, tl_float32& out) const {
  if (IsSpecialType()) return;
  const PlayerAtkRecord record = MakeAtkRecord(source);
  tl_int32 hand = -1, weapon = -1;
  ResolveRecordWeapon(record, hand, weapon);
  out = GetPlayerRuleCalc().AttackRecordSecond(*this, gameData, record, hand, weapon, GetSlotDurabilityFactor(hand));
}

tl_float32 PlayerIns::GetAttackNumber4(const AttackSource& source) const {
  if (IsSpecialType()) return 0.0f;
  return GetPlayerRuleCalc().EffectRecordValue(*this, gameData, MakeAtkRecord(source));
}

tl_float32 PlayerIns::GetAttackCost(tl_int32 behaviorId, tl_float32 base, tl_float32 rate) const {
  (void)rate;
  if (IsSpecialType()) return 0.0f;
  PlayerRuleCalc& calc = GetPlayerRuleCalc();
  return calc.WeaponValue(*this, GetEquipId(GetAttackHand()), behaviorId, base, calc.EffectFactor(*this), gameData,
                          IsRightBothHands());
}

void PlayerIns::GetDefence(tl_float32 (&out)[4], tl_int32 kind) const {
  if (IsSpecialType()) return;
  tl_int32 ids[5];
  tl_float32 factors[5];
  for (tl_int32 i = 0; i < 5; ++i) {
    ids[i] = chrAsm ? chrAsm->equipIds[ChrAsm::kSlotHelmet + i] : -1;
    // The fifth slot is no protector of its own: its factor stays 1.0.
    factors[i] = i == 4 ? 1.0f : GetSlotDurabilityFactor(ChrAsm::kSlotHelmet + i);
  }
  GetPlayerRuleCalc().ProtectorDefence(*this, gameData, kind, ids, factors, out);
}

void PlayerIns::GetGuardDamageRates(tl_int32 behaviorId, tl_float32 (&out)[4], tl_int32 kind, tl_float32 rate,
                                    bool enabled) const {
  for (tl_float32& v : out) v = 1.0f;
  if (IsSpecialType() || !enabled) return;
  const tl_int32 hand = GetAttackHand();
  GetPlayerRuleCalc().WeaponFactors(*this, GetEquipId(hand), GetSlotDurabilityFactor(hand), behaviorId, kind, rate,
                                    out);
}

tl_int32 PlayerIns::GetWeaponWearState(tl_int32 hand) const {
  const tl_int32 s = chrAsm ? chrAsm->ResolveEquipSlot(hand) : -1;
  return s >= 0 && s < 8 ? weaponWearRaised[s] : 0;
}

tl_int32 PlayerIns::GetAttackNumber5(const AttackSource& source) const {
  const tl_int32 hand = GetAttackHand();
  return GetPlayerRuleCalc().WeaponRecordValue(*this, gameData, GetEquipId(hand), GetWeaponWearState(hand),
                                               MakeAtkRecord(source));
}

tl_int32 PlayerIns::Query71(tl_int32 behaviorId) const {
  PlayerRuleCalc& calc = GetPlayerRuleCalc();
  const tl_int32 hand = Query115();
  return calc.TwoHandValue(*this, GetEquipId(hand), behaviorId, calc.EffectFactor(*this), GetWeaponWearState(hand),
                           IsRightBothHands());
}

tl_float32 PlayerIns::GetAttackRate(const AttackSource& source) const {
  const PlayerAtkRecord record = MakeAtkRecord(source);
  const tl_int32 weapon = record.overrideWeaponId != -1 ? record.overrideWeaponId : record.weaponId;
  return GetPlayerRuleCalc().RecordWeaponTest(*this, gameData, weapon, record.flagA != 0, record.flagB != 0) ? 1.0f
                                                                                                             : 0.2f;
}

tl_float32 PlayerIns::GetType64Value(const AttackSource& source) const {
  return GetPlayerRuleCalc().RecordValue(*this, gameData, MakeAtkRecord(source));
}

tl_float32 PlayerIns::GetAttackFactor1(const AttackSource& source) const {
  return RecordWeaponFloat(MakeAtkRecord(source), kWeaponFactorsAt, false);
}

tl_float32 PlayerIns::GetAttackFactor2(const AttackSource& source) const {
  return RecordWeaponFloat(MakeAtkRecord(source), kWeaponFactorsAt + 4, true);
}

tl_float32 PlayerIns::GetAttackFactor3(const AttackSource& source) const {
  return RecordWeaponFloat(MakeAtkRecord(source), kWeaponFactorsAt + 8, true);
}

tl_float32 PlayerIns::GetAttackFactor4(const AttackSource& source) const {
  return RecordWeaponFloat(MakeAtkRecord(source), kWeaponFactorsAt + 12, false);
}

tl_float32 PlayerIns::GetAttackFactor5(const AttackSource& source) const {
  const PlayerAtkRecord record = MakeAtkRecord(source);
  if (record.noWeapon) return 1.0f;
  WeaponParamRef weapon;
  weapon.Set(record.weaponId);
  const AtkParamRef attack(record.attackKind, record.atkParamId);
  const double w = (static_cast<double>(weapon.row.U8(kWeaponFactor5At, 0)) + 100.0) * 0.01;
  const double k = (static_cast<double>(attack.row.U8(kAtkFactor5At, 0)) + 100.0) * 0.01;
  return static_cast<tl_float32>(w * k);
}

void PlayerIns::Hook85(tl_int32& out1, tl_int32& out2) const {
  ProtectorParamRef ref;
  ref.Set(chrAsm ? chrAsm->equipIds[ChrAsm::kSlotHelmet] : -1);
  out1 = ref.row.U8(214, 0);
  out2 = ref.row.U8(215, 0);
}

// A record of attack category 29 gets no reaction; any other answers #142 with the
// contact: whether the attack bounced off the wall (the last argument forces the plain
// blocked swing).
bool PlayerIns::ReactToFieldHit(const AttackInfo& record, const ChrFieldContact& contact, bool forced) {
  if (record.attackType == kNoReactionCategory) return false;
  WallHit hit;
  hit.hitKind = record.volumeShape;
  for (int i = 0; i < 4; ++i) hit.point[i] = contact.point[i], hit.normal[i] = contact.normal[i];
  hit.forced = forced;
  hit.behaviorId = record.behaviorId;
  // The body dummy-polygon flag keeps the weapon from wearing; the dummy-polygon reference
  // is the hand whose weapon wears.
  hit.noWear = record.volumeByte;
  hit.wearSlot = record.dummyPolySource;
  // The record's three hit-effect words in their order (the hit-effect kind and its two
  // further selectors); the second is the sound kind the reaction maps to a level.
  hit.soundWords[0] = record.byte78;
  hit.soundWords[1] = record.byte79;
  hit.soundWords[2] = record.byte77;
  hit.material = contact.material;
  hit.knockbackValue = contact.knockbackRate;
  return ReactToWallHit(hit);
}

bool PlayerIns::OnMapHit(FieldInsBase* part, const AttackInfo& record, const ChrFieldContact& contact,
                         bool attribute16) {
  (void)part;
  return ReactToFieldHit(record, contact, attribute16);
}

bool PlayerIns::OnObjectHit(FieldInsBase* object, const AttackInfo& record, const ChrFieldContact& contact,
                            bool allowed) {
  (void)object;
  return ReactToFieldHit(record, contact, allowed);
}

}  // namespace NS_ZARN
