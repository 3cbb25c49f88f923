// The receiving side of combat: how much of an attack value passes a defence value, the
// total of a hit over the four elements, the player's growth defence from stats, armour
// defence, resistances and super-armour toughness, guard pass-through fractions, NPC
// defence, the hit-effect rate and the hit-effect id.
//
// Stateless like the attack rules: rows and GameRule values are read at the call, double
// arithmetic is rounded to float at each named step, a missing row adds nothing and
// rates default to 1.0. Elements are physical, magic, fire, lightning. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

class SpecialEffect;
class SpecialEffectOwner;
struct PlayerParamRecord;

// Four values by element.
struct ElementValues {
  tl_float32 v[4] = {};
};

// The damage an attack deals through a defence, by GameRule::DefenseCutCurve (cut 90 %
// up to ratio 0.12 ... 10 % from ratio 8).
tl_float32 CalcDefenseCutDamage(tl_float32 attack, tl_float32 defense);

// The total of a hit: each element through its defence times its four multipliers (one
// of each group; never below 0), times GameRule::ExtraDamageRate with the extra flag and
// the hit-kind rate (the override when not negative, else GameRule::HitKindRateA for the
// first flag or 0.8 for the second alone). The fire part alone goes to fireOut.
tl_float32 CalcTotalDamage(bool firstKind, bool secondKind, tl_float32& fireOut, const ElementValues& attack,
                           const ElementValues& defense, const ElementValues (&multipliers)[4], bool extra,
                           tl_float32 rateOverride);

// The stats weighted by GameRule::GrowthDefenseWeights (Luck and weight 8 unused).
ElementValues CalcGrowthDefensePoints(const PlayerParamRecord* record);
// The growth points through correction graph 102, rounded half up.
ElementValues CalcGrowthDefense(const PlayerParamRecord* record);
// The growth defence times the list's defence rates plus its addends.
ElementValues CalcGrowthDefenseWithEffects(const PlayerParamRecord* record, const SpecialEffect* list);

// One protector's defence scaled by its reinforcement and the factor; kinds 1..3 adjust
// the physical value by the row's percentage. All 0 without a row.
ElementValues CalcProtectorDefense(tl_int32 protectorId, tl_float32 factor, tl_int32 kind);
// Growth defence plus the four pieces, times the list's rates plus its addends.
ElementValues CalcProtectorDefenseTotals(const PlayerParamRecord* record, const tl_int32 (&protectorIds)[4],
                                         const tl_float32 (&factors)[4], tl_int32 kind, const SpecialEffect* list);
// The pieces' super-armour toughness times their factors.
tl_float32 CalcProtectorSaToughnessTotal(const tl_int32 (&protectorIds)[4], const tl_float32 (&factors)[4]);
// Resistance kind 0..3: the stat's base through graph 110 + kind times the list's rate,
// plus the pieces' resistances; 0 for another kind.
tl_float32 CalcStatCorrectedValues(tl_int32 kind, const PlayerParamRecord* record, const tl_int32 (&protectorIds)[4],
                                   const tl_float32 (&factors)[4], const SpecialEffect* list);

// The shares of damage a guard lets through; the answer is the weapon's row (empty when
// the weapon has none).
SoloRow CalcGuardDamageRates(tl_int32 behaviorId, ElementValues& out, tl_int32 kind, tl_float32 rateB,
                             tl_int32 weaponId, tl_float32 rateD);
void CalcNpcGuardDamageRates(tl_int32 behaviorId, ElementValues& out, const ParamRowRef& npc, tl_int32 kind,
                             tl_float32 rate);
// The NPC row's defences with the list's rates and addends.
ElementValues CalcNpcDefense(const SpecialEffect* list, const ParamRowRef& npc, tl_int32 kind);

// The rate of a hit effect on a character (1.0 without one); markerOut is set when the
// character's effects limit it.
tl_float32 CalcHitEffectRate(tl_int32 key, const SpecialEffectOwner* character, bool useKey, tl_int32 threshold,
                             bool& markerOut);

// 100000000 + (a mod 100) x 1000000 + (b mod 10) x 100000 + (c mod 10) x 10000
// + (d mod 10) x 1000 + (e mod 100).
tl_int32 MakeHitEffectId(tl_int32 a, tl_int32 b, tl_int32 c, tl_int32 d, tl_int32 e);

}  // namespace NS_ZARN
