// The attack side of combat: correction graphs, the stat-requirement penalty and the
// combination of two stat corrections, weapon attack values from the weapon, its
// reinforcement and the wielder's stats, the attack context built when an attack starts,
// durability, and the weapon-side checks of guards, deflects, attack costs and poise.
//
// Every function is stateless: rows come from the parameter tables at the call, the
// tunable values from GameRule at the call. Arithmetic is in double, rounded to float at
// each named step. A missing weapon, reinforcement or attack row counts as zero bases and
// unit rates; a correction graph id without a row evaluates to 0. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/GameRule/SpecialEffect.h"

namespace NS_ZARN {

class SpecialEffectOwner;
struct PlayerParamRecord;

// The description of one attack that the damage rules use.
struct AttackContext {
  SpecialEffectOwner* character = nullptr;
  tl_int32 atkId = -1;
  // 0 "AtkParam_Npc", 1 "AtkParam_Pc".
  tl_int32 atkKind = 0;
  // Its attackKind is the behaviour row's attack category and its attackMask the attack
  // flags of the caller; the special-effect list fills the four multipliers (A) and
  // addends (B) of physical, magic, fire, lightning.
  SpecialEffectAttackModifiers modifiers;
  tl_int32 weaponSlot = 0;
  tl_int32 weaponId = -1;
  // Negative: the weapon id serves.
  tl_int32 altWeaponId = -1;
  bool magic = false;
  bool twoHanded = false;
  bool percentBonus = false;

  tl_int32 GetCategory() const { return modifiers.attackKind; }
  tl_int32 GetFlags() const { return modifiers.attackMask; }
};

// ---- correction graphs

struct CalcCorrectGraph {
  // The graph of the CalcCorrectGraph row at a stat: five stage points and outputs, four
  // exponents (negative ones ease out). Two equal stage points take the upper output.
  static tl_float32 Evaluate(tl_int32 graphId, tl_float32 stat);
};
// Graphs 100 and 101 at an int stat, truncated.
tl_int32 EvaluateGraph100(tl_int32 stat);
tl_int32 EvaluateGraph101(tl_int32 stat);

// Below 1 either value: the smaller; otherwise a + b - 1.
tl_float32 CombineCorrections(tl_float32 a, tl_float32 b);
// The correction of one stat: with the requirement met, 1 + scaling% of the graph at the
// stat (1.0 for no scaling); short of it, the penalty curve of GameRule's thresholds.
tl_float32 CalcRequirementCorrection(tl_int32 required, tl_int32 stat, tl_float32 scaling, tl_int32 graphId);

// ---- weapon attack

struct WeaponAttackPower {
  tl_float32 physical = 0.0f;
  tl_float32 magic = 0.0f;
  tl_float32 fire = 0.0f;
  tl_float32 lightning = 0.0f;
};
// The four attack values and the extra output of a weapon (or, for a magic attack, of
// the attack row's magic bases scaled by the catalyst) in the wielder's hands. A null
// record counts as all stats 0.
void CalcWeaponAttackPower(WeaponAttackPower& out, tl_float32& extraOut, const PlayerParamRecord* record,
                           tl_int32 weaponId, tl_int32 altWeaponId, tl_float32 multiplier,
                           const AttackContext& context);
// The catalyst's Magic and Faith corrections; 1.0 without a weapon row or record.
tl_float32 CalcWeaponMagicAdjust(tl_int32 weaponId, const PlayerParamRecord* record);
tl_float32 CalcWeaponMiracleAdjust(tl_int32 weaponId, const PlayerParamRecord* record);
// Whether the stats meet the weapon's four requirements (Strength times
// GameRule::TwoHandStrengthRate when two-handed, unless two-handing is ignored); true
// without a weapon row.
bool CheckWeaponRequirements(const PlayerParamRecord* record, tl_int32 weaponId, bool ignoreTwoHanding,
                             bool twoHanded);
// The humanity bonus of a weapon whose row byte 258 has bit 0 (1.0 otherwise).
tl_float32 CalcHumanityAttackBonus(const WeaponParamRef& weapon, const PlayerParamRecord* record);
// The bonus curve itself at a humanity value: 1.0 up to 0 and between 0 and 1, 1.05 at
// 1 rising to 1.1 at 3 and 1.21 at 10, 1.21 up to 99, 1.0 beyond.
tl_float32 HumanityAttackBonusAt(tl_float32 humanity);

// ---- durability

// 0 (max <= 0 or above the wear threshold), 1 (worn), 2 (broken); the ratio current /
// max (0 when max <= 0) goes to ratioOut when given.
tl_int32 GetDurabilityClass(tl_float32* ratioOut, tl_int32 maximum, tl_int32 current);
// The attack rate of the class: GameRule's small, medium and large durability rates.
tl_float32 GetDurabilityAttackRate(tl_int32 maximum, tl_int32 current);

// ---- the attack context

// Fills the context from the character's queries, the behaviour row of the id and the
// character's special-effect list; the answer is the magic-attack flag.
bool BuildAttackContext(SpecialEffectOwner* character, AttackContext& context, tl_int32 behaviorId,
                        tl_int32 flags);

// ---- attack values by owner

// The owner of an attack: a character answers for itself; a bullet's attack is answered
// by its shooter, found by handle; otherwise the attack row answers.
struct AttackValueRef {
  SpecialEffectOwner* character = nullptr;
  tl_int32 shooterHandle = -1;
  tl_int32 atkId = -1;
  tl_int32 atkKind = 0;
};
tl_int32 GetAttackValue90(const AttackValueRef& ref);
tl_float32 GetAttackValue88(const AttackValueRef& ref);
tl_float32 GetAttackValue94(const AttackValueRef& ref);
// The attack row's four magic bases times the context's multipliers plus its addends,
// and value 96.
void GetAttackBases(const AttackValueRef& ref, const AttackContext& context, WeaponAttackPower& bases,
                    tl_float32& value96);
// One of the owner character's six rates; 1.0 without a character owner.
tl_float32 GetOwnerAttackRate(const AttackValueRef& ref, tl_int32 which);

// ---- guards, deflects, costs

// True when the requirements fail; otherwise whether the value is below the guard-class
// limit of the kind (20 lower when two-handed).
bool CalcGuardClassLimit(const PlayerParamRecord* record, tl_int32 weaponId, tl_int32 kind, tl_float32 value,
                         bool twoHanded);
// The weapon's row byte 243 as float; 0 when the requirements fail.
tl_float32 GetWeaponGuardValue(const PlayerParamRecord* record, tl_int32 weaponId);
// Row byte 242 of the context's weapon as float; 0 when the requirements fail.
tl_float32 GetAttackGuardValue(const AttackContext& context, const PlayerParamRecord* record);
// The guard side's durability loss of a deflected blow; never negative.
tl_int32 CalcDeflectDurabilityLoss(const PlayerParamRecord* record, tl_int32 weaponId, tl_int32 behaviorId,
                                   tl_float32 scale, tl_int32 breakLevel, bool twoHanded);
// The attack side's durability loss; not clamped.
tl_int32 CalcDeflectDurabilityLoss(const AttackContext& context, const PlayerParamRecord* record,
                                   tl_int32 referenceWeaponId, tl_int32 breakLevel);
// How hard the attack deflects; 0 when the requirements fail.
tl_float32 CalcDeflectValue(const AttackContext& context, const PlayerParamRecord* record);
// The player's stamina cost of an attack: base reduced by the attack's and weapon's cost
// reduction (0 unless the requirements hold), plus the behaviour's flat cost; the
// trailing form costs 0.7 (category 12) or 0.9.
tl_float32 CalcAttackCost(const PlayerParamRecord* record, tl_int32 weaponId, tl_int32 behaviorId,
                          tl_float32 base, tl_float32 rate, bool trailing);
// The same for a non-player from its NpcParam row.
tl_float32 CalcNpcAttackCost(const ParamRowRef& npc, tl_int32 behaviorId, tl_float32 base, tl_float32 rate);
// The behaviour row's flat cost (kind 1 the player table, 0 the NPC table); 0 without a
// row or for a negative id.
tl_float32 GetBehaviorFlatCost(tl_int32 behaviorId, tl_int32 kind = 1);
tl_float32 CalcWeaponValue212(tl_int32 weaponId);
tl_float32 CalcAttackPoiseValue(const AttackContext& context, tl_int32 weaponId, tl_float32 scale);

}  // namespace NS_ZARN
