// The player's equipment-derived calculations. PlayerIns works out what each query hands
// over (the hand and weapon, the durability factors, the protector ids, the stats and the
// tuning overrides) and asks one interface, PlayerRuleCalc, for the calculation itself.
// The base answers through the game rules where the rule is in this program (the weapon
// attack values, poise and deflect values and deflect wear of an attack, its stamina cost,
// MP recovery, the damage blend, the protectors' poise total, the catalyst corrections,
// the behaviour's flat cost) and with the character core's neutral values where it is not;
// tests install recording fakes that pin the inputs.
//
// Also here: the attack-record fields the player reads, and the display values that the
// statistics write-back hands to the game data's display block. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class PlayerGameData;
class PlayerIns;
struct AttackSource;

// The fields of an attack record that the player's answers read (PlayerIns::MakeAtkRecord
// takes them from the damage manager's attack description).
struct PlayerAtkRecord {
  // The attack hand (pseudo slot: -1 right, -2 left) and its weapon.
  tl_int32 hand = -1;
  tl_int32 weaponId = -1;
  // The override hand and weapon (weapon -1: no override).
  tl_int32 overrideHand = -1;
  tl_int32 overrideWeaponId = -1;
  // The second hand and its weapon.
  tl_int32 secondHand = -2;
  tl_int32 secondWeaponId = -1;
  // The attack row of the attack and its table (1 "AtkParam_Pc").
  tl_int32 atkParamId = -1;
  tl_int32 attackKind = 1;
  tl_uint8 noWeapon = 0;
  // The weapon test's two flags: ignore two-handing, two-handed.
  tl_uint8 flagA = 0;
  tl_uint8 flagB = 0;
  // The description the record was taken from (its category, tag word and the special
  // effects' multipliers and addends); null for a record made by hand.
  const AttackSource* source = nullptr;
};

// What the statistics write-back stores into the game data's display block.
struct PlayerStatDisplay {
  // Per weapon slot 0..3: the sum of the physical, magic, fire and lightning attack.
  tl_float32 attack[4] = {};
  // Physical, the three kinds 1..3 and the fourth base value.
  tl_float32 defence[5] = {};
  // The protectors' magic, fire and thunder defences (beside the physical one above).
  tl_float32 elementDefence[3] = {};
  // The shown resistances (0 while immune), the current values and the limits.
  tl_int32 resistShown[4] = {};
  tl_int32 resistCurrent[4] = {};
  tl_int32 resistLimit[4] = {};
  // While the fourth resistance is immune its shown limits are 999 and 1000.0.
  bool fourthImmune = false;
  // The poise total: #88 plus the special effects' state-155 sum.
  tl_float32 superArmor = 0.0f;
};

// The display values into the player's game data's derived values the menus read
// (PlayerGameData::derived), by part.
inline constexpr tl_uint32 kDerivedAttack = 1u, kDerivedDefence = 2u, kDerivedResist = 4u;
inline constexpr tl_uint32 kDerivedAll = kDerivedAttack | kDerivedDefence | kDerivedResist;
void StoreDerivedValues(PlayerGameData& data, const PlayerStatDisplay& display, tl_uint32 parts);

class PlayerRuleCalc {
 public:
  virtual ~PlayerRuleCalc() {}

  // ---- special-effect factors the queries hand on
  // The special-effect factor of the weapon calculations (1.0 without effects).
  virtual tl_float32 EffectFactor(const PlayerIns& p) { return (void)p, 1.0f; }
  // The special effects' stamina and MP recovery rates (per cent a second).
  virtual tl_float32 StaminaRecoverRate(const PlayerIns& p) { return (void)p, 0.0f; }
  virtual tl_float32 MpRecoverRate(const PlayerIns& p) { return (void)p, 0.0f; }
  // The controller's load value (#179).
  virtual tl_float32 ControllerLoadValue(const PlayerIns& p) { return (void)p, 0.0f; }

  // ---- the calculations, by the query that asks
  // #53 and #54: the attack-record calculations with the game data (#53: the four attack
  // values and the fifth).
  virtual void AttackRecordValues(const PlayerIns& p, PlayerGameData* data, const PlayerAtkRecord& record,
                                  tl_int32 hand, tl_int32 weaponId, tl_float32 durability, tl_float32 out[4],
                                  tl_float32& fifth);
  virtual tl_float32 AttackRecordSecond(const PlayerIns& p, PlayerGameData* data, const PlayerAtkRecord& record,
                                        tl_int32 hand, tl_int32 weaponId, tl_float32 durability);
  // #55: the special-effect calculation of the record.
  virtual tl_float32 EffectRecordValue(const PlayerIns& p, PlayerGameData* data, const PlayerAtkRecord& record);
  // #56: the stamina cost of a behaviour.
  virtual tl_float32 StaminaCost(const PlayerIns& p, PlayerGameData* data, tl_int32 behaviorId);
  // #57: the weapon calculation of a behaviour's cost from a base.
  virtual tl_float32 WeaponValue(const PlayerIns& p, tl_int32 weaponId, tl_int32 behaviorId, tl_float32 base,
                                 tl_float32 factor, PlayerGameData* data, bool rightBothHands);
  // #61: the MP to add this step.
  virtual tl_float32 MpRecovery(tl_int32 maxMp, tl_int32 mp, tl_float32 rate);
  // #62: the protectors' defence of a kind (five ids, five factors); #63: the game data's.
  virtual void ProtectorDefence(const PlayerIns& p, PlayerGameData* data, tl_int32 kind, const tl_int32 ids[5],
                                const tl_float32 factors[5], tl_float32 out[4]);
  virtual void GameDataDefence(const PlayerIns& p, PlayerGameData* data, tl_int32 kind, tl_float32 out[4]);
  // #64: the weapon factors (out starts at 1.0).
  virtual void WeaponFactors(const PlayerIns& p, tl_int32 weaponId, tl_float32 durability, tl_int32 a, tl_int32 c,
                             tl_float32 x, tl_float32 out[4]);
  // #70 and #71 (wear: the hand's weaponWearRaised state, #136).
  virtual tl_int32 WeaponRecordValue(const PlayerIns& p, PlayerGameData* data, tl_int32 weaponId, tl_int32 wear,
                                     const PlayerAtkRecord& record);
  virtual tl_int32 TwoHandValue(const PlayerIns& p, tl_int32 weaponId, tl_int32 a, tl_float32 factor, tl_int32 wear,
                                bool rightBothHands);
  // #74: whether the record's weapon passes with its two flags.
  virtual bool RecordWeaponTest(const PlayerIns& p, PlayerGameData* data, tl_int32 weaponId, bool flagA, bool flagB);
  // #75.
  virtual tl_float32 RecordValue(const PlayerIns& p, PlayerGameData* data, const PlayerAtkRecord& record);
  // #76 and #77.
  virtual tl_float32 WeaponHoldValue(const PlayerIns& p, tl_int32 weaponId, bool twoHanded);
  virtual bool WeaponStaminaTest(const PlayerIns& p, tl_int32 weaponId, tl_int32 a, tl_int32 stamina, bool twoHanded);
  // #83.
  virtual tl_float32 GameDataValue(const PlayerIns& p, PlayerGameData* data, tl_int32 x);
  // #86 and #87: the two spell factors of an equipment id (which 0 or 1).
  virtual tl_float32 SpellFactor(const PlayerIns& p, PlayerGameData* data, tl_int32 which, tl_int32 equipId);
  // #88: the protectors' poise total.
  virtual tl_float32 ProtectorSuperArmor(const PlayerIns& p, PlayerGameData* data, const tl_int32 ids[4],
                                         const tl_float32 factors[4]);
  // #171 and #172: the fixed blend, and the two blends of the damage ratio and chain count.
  virtual tl_float32 FixedBlend();
  virtual tl_float32 DamageBlend(tl_float32 damageRatio, tl_int32 chainCount);
  virtual tl_float32 SecondBlend(tl_float32 damageRatio, tl_int32 chainCount);
  // #176-#179.
  virtual tl_float32 MoveSpeed(tl_int32 weaponByte, tl_int32 stat);
  virtual tl_float32 UseSpeed(tl_int32 stat, tl_int32 value);
  virtual tl_float32 LoadValue(tl_float32 weight, tl_float32 reference);
  // #51: the resistance limit of kind i over the four armour pieces and their factors.
  virtual tl_int32 ResistLimit(const PlayerIns& p, PlayerGameData* data, tl_int32 i, const tl_int32 ids[4],
                               const tl_float32 factors[4]);
  // StoreStatsToGameData step 4: the four attack parts of a weapon slot.
  virtual void SlotAttack(const PlayerIns& p, PlayerGameData* data, tl_int32 slot, tl_int32 weaponId,
                          tl_float32 durability, tl_float32 out[4]);
};

PlayerRuleCalc& GetPlayerRuleCalc();
void SetPlayerRuleCalc(PlayerRuleCalc* calc);

// The tuning overrides of the analog answers ("アナログダメージアニメキャンセル値",
// "アナログアニメスキップ値", both 0 at start: 0 means computed) and the shared load
// override of #178 and #179 (1.0: computed). #171's debug override is the random
// blend's own (ChrAnimBlendState).
extern tl_float32 g_analogDamageCancelOverride;
extern tl_float32 g_analogAnimSkipOverride;
extern tl_float32 g_loadValueOverride;
// The base recovery rates of #60 and #61 (per cent a second).
extern tl_float32 g_staminaRecoverBase;
extern tl_float32 g_mpRecoverBase;

}  // namespace NS_ZARN
