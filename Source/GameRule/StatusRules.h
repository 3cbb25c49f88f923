// Equipment load and status: maximum equip weight and the load class, the analog load
// and damage-blend rules, maximum stamina, MP recovery, fall damage, item discovery,
// magic slots, soul level and level-up cost, the special-effect rate products and a few
// item-id rules. Stateless; GameRule values are read at each call, double arithmetic is
// rounded to float at each named step, a missing row counts as zero values and unit
// rates. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

class SpecialEffect;
class PlayerGameData;
struct PlayerParamRecord;
struct SimpleRandom;

// ---- equip load

// Endurance x GameRule::EquipWeightCorrectRate + GameRule::MinEquipWeight (Endurance 0 for
// null). While the system property "GameRule.IsDbgMaxBaseEquipWeight" is set, the
// minimum is raised to 100000000 first, and stays so.
tl_float32 CalcMaxEquipWeight(const PlayerParamRecord* record);
// 4 overloaded (or forced), 3 above the heavy ratio, 2 above the light ratio, else 1 (0
// with lightAsZero).
tl_int32 GetEquipLoadClass(tl_float32 weight, tl_float32 maxWeight, bool lightAsZero, bool forceOverload);
// How far into its load band the weight is, 0..1 (0 without the analog rules).
tl_float32 GetEquipLoadBandFraction(tl_float32 weight, tl_float32 maxWeight);

// ---- the analog rules (each gives its off value while GameRule::NoAnalogRules is set)

tl_float32 CalcAnalogLoadSpeedRate(tl_float32 weightScale, tl_float32 weight);
tl_float32 GetStepLoadSpeedRate(tl_float32 value, tl_float32 reference);
tl_float32 CalcExcessRatio(tl_float32 reference, tl_float32 value);
tl_float32 CalcAnalogStatDifference(tl_int32 a, tl_int32 b);
// The headshot blend rate drawn from the game manager's generator (the minimum without
// a game manager); the second form draws from the generator given.
tl_float32 DrawHeadshotBlendRate();
tl_float32 DrawHeadshotBlendRate(SimpleRandom& random);
tl_float32 CalcDamageRatioBlend(tl_float32 damageRatio, tl_uint8 chainCount);

// ---- stamina and MP

tl_int32 CalcStatCurveInt(tl_int32 endurance);
// The MP to add this step so that the fill moves from q % to q + k r %.
tl_float32 CalcMpRecoverAmount(tl_int32 current, tl_int32 maximum, tl_float32 rate);
// Dexterity's rate along GameRule::StatBands (0 outside 0..99).
tl_float32 CalcStatBandRate(const PlayerParamRecord* record);

// ---- falling

// The equip weight's rate along GameRule::FallWeightBands; 0 for null game data.
tl_float32 CalcFallWeightRate(const PlayerGameData* data);
// (1 - the weight rate) x 100; 100 while an effect of state kind 47 is active.
tl_float32 CalcFallDamageCutPercent(const PlayerGameData* data, const SpecialEffect* list);
// 0 below 5 m, 1.0 from 20 m, else (h / 20)^2 x the weight rate.
tl_float32 CalcFallDamageRatio(const PlayerGameData* data, tl_float32 height);
tl_float32 CalcNpcFallDamageRatio(const ParamRowRef& npc, tl_float32 height);

// ---- item discovery, magic slots, levels

tl_float32 CalcItemDiscoveryRate(const SpecialEffect* list, tl_float32 discovery);
// The rate in per cent, rounded up from its tenths (1.575 shows 158).
tl_int32 GetItemDiscoveryPercent(const SpecialEffect* list, tl_float32 discovery);
// The magic slots of a player's Willpower plus the list's slot bonuses.
tl_int32 GetMagicSlotCount(const PlayerParamRecord* record, const SpecialEffect* list);
// The soul level of a class (CharaInitParam row 2000 + index) at a sum of stats: never
// below the class's base level nor above 792; without the row the sum itself.
tl_int32 CalcSoulLevel(tl_int32 classIndex, tl_int32 statSum);
// The souls a level-up from level L costs (correction graph 200's cost values).
tl_int32 CalcLevelUpCost(tl_int32 soulLevel);
// The souls needed to reach level L, as the level-up screen charges them, in single
// precision: with graph 200's A, B, C, D (bytes 60, 64, 68, 72; 0 without the row),
// x = L + 80, d = max(0, x - D), k = C d + A, trunc(B + k x^2 + 0.5).
tl_int32 CalcSoulCostForLevel(tl_int32 level);

// ---- special-effect rate products

enum class RateProduct { kRateA, kRateB, kCycleScaled };
// value x the product (1.0 without a list).
tl_float32 ScaleByRateProduct(const SpecialEffect* list, tl_int32 value, RateProduct which);

// ---- item ids

// Kind 8: the id's level digits replaced by the 8-bit level; kind 9: by level2; other
// kinds: the id.
tl_int32 ApplyItemLevelToId(tl_uint8 level, tl_int32 itemId, tl_int32 idKind, tl_int32 level2);
tl_int32 MapKindByIndexTable(tl_int32 idKind, tl_int32 index);
// Categories 0, 0x10000000, 0x20000000, 0x40000000.
bool ItemHasCategoryFlag(tl_int32 itemId, tl_int32 category);
tl_int32 GetItemMaxCount(tl_int32 itemId, tl_int32 category);
bool IsGoodsOrKind13Or14WeaponId(tl_int32 itemId, tl_int32 weaponId);
tl_float32 CalcWeaponRangeRate(tl_int32 weaponId, tl_float32 base, tl_float32 addend);
tl_int32 GetItemSortId(tl_int32 itemId, tl_int32 category);

}  // namespace NS_ZARN
