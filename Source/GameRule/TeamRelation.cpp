#include "Source/GameRule/TeamRelation.h"

#include <cmath>

#include "Source/GameRule/RuleLinks.h"
#include "Source/GameRule/SpecialEffect.h"

namespace NS_ZARN {

const tl_uint8 TeamHitRelation[kTeamTypeCount][kTeamTypeCount] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1},
    {0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1},
    {0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0, 0},
    {0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0},
    {0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0},
    {0, 1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0},
    {0, 1, 1, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0},
    {0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1},
    {0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1},
    {0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0},
    {0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0}};

const tl_uint8 TeamEnemyRelation[kTeamTypeCount][kTeamTypeCount] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1},
    {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0},
    {0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 0, 1, 0, 0, 0},
    {0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 1, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1},
    {0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0},
    {0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0}};

namespace {

constexpr tl_float32 kTendencyThresholds[8] = {180.0f, 150.0f, 100.0f, 50.0f, -50.0f, -100.0f, -150.0f, -180.0f};

constexpr tl_int8 kStepsA[9][5] = {{0, 0, 2, 2, 0}, {0, 0, 1, 1, 0}, {0, 0, 1, 1, 0},  {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
                                   {0, 0, 0, 0, 0}, {0, 1, 0, -1, 0}, {0, 1, 0, -1, 0}, {0, 2, 0, -2, 0}};
constexpr tl_int8 kStepsB[9][5] = {{-3, 0, 2, 2, 0}, {-3, 0, 2, 2, 0}, {-2, 0, 1, 1, 0}, {-1, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
                                   {1, 0, 0, 0, 0},  {2, 1, 0, -1, 0}, {3, 2, 0, -2, 0}, {3, 2, 0, -2, 0}};

struct VariantPair {
  tl_int32 areaRowId;
  tl_int32 variantId;
};
constexpr VariantPair kNone = {-1, -1};

// [column 0..3][step 3 - s] for steps 3..-3.
constexpr VariantPair kPairsA[4][7] = {
    {kNone, kNone, kNone, kNone, kNone, kNone, kNone},
    {kNone, {2201, 312}, {2200, 311}, kNone, kNone, kNone, kNone},
    {kNone, {2301, 232}, {2300, 321}, kNone, kNone, kNone, kNone},
    {kNone, {2001, 332}, {2000, 331}, kNone, {2100, 336}, {2101, 337}, kNone}};
constexpr VariantPair kPairsB[4][7] = {
    {{1002, 203}, {1001, 202}, {1001, 201}, kNone, {1100, 206}, {1101, 207}, {1102, 208}},
    {kNone, {1701, 212}, {1700, 211}, kNone, kNone, kNone, kNone},
    {kNone, {1801, 222}, {1800, 221}, kNone, kNone, kNone, kNone},
    {kNone, {1501, 232}, {1500, 231}, kNone, {1600, 236}, {1601, 237}, kNone}};

constexpr tl_int32 kActionStates[5][12] = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                           {0, 1, 3, 3, 4, 1, 3, 3, 1, 3, 4, 3},
                                           {0, 1, 1, 3, 3, 1, 3, 3, 1, 3, 4, 3},
                                           {0, 1, 1, 3, 3, 1, 3, 3, 1, 3, 4, 3},
                                           {0, 1, 1, 1, 3, 1, 3, 3, 1, 3, 4, 3}};

constexpr tl_int32 kOverrideMap[12] = {0, 8, 1, 2, 3, 7, 4, 6, 9, 5, 10, 11};

bool InTeamRange(tl_int32 team) { return team >= 0 && team < kTeamTypeCount; }

tl_int32 SelectVariant(const VariantPair (&pairs)[4][7], const tl_int8 (&steps)[9][5], tl_int32 firstColumn,
                       tl_int32 kind, tl_float32 v) {
  const tl_int32 column = GetTendencyColumn(kind);
  if (column < firstColumn || column > 3) return -1;
  const tl_int32 step = steps[GetTendencyLevel(v)][column];
  if (step < -3 || step > 3) return -1;
  const VariantPair& pair = pairs[column][3 - step];
  if (pair.areaRowId < 0) return -1;
  RuleGameDataLink& data = GetRuleGameDataLink();
  const QwcData* qwc = data.GetQwcData();
  if (!qwc) return -1;
  return data.IsInsideParamArea(qwc, pair.areaRowId, data.GetCurrentBlockMapId()) ? pair.variantId : -1;
}

}  // namespace

tl_int32 GetTeamType(const SpecialEffectOwner* chr) {
  if (!chr) return -1;
  const SpecialEffect* list = chr->GetSpecialEffect();
  if (list && list->HasActiveState(132)) return 15;
  return chr->GetRawTeamType();
}

tl_uint8 LookupTeamHitRelation(tl_int32 row, tl_int32 column) {
  return InTeamRange(row) && InTeamRange(column) ? TeamHitRelation[row][column] : 0;
}

tl_uint8 LookupTeamEnemyRelation(tl_int32 row, tl_int32 column) {
  return InTeamRange(row) && InTeamRange(column) ? TeamEnemyRelation[row][column] : 0;
}

bool IsTeamHitRelation(const SpecialEffectOwner* first, const SpecialEffectOwner* second) {
  if (!first || !second) return false;
  return LookupTeamHitRelation(GetTeamType(second), GetTeamType(first)) != 0;
}

bool IsTeamEnemy(const SpecialEffectOwner* a, const SpecialEffectOwner* b) {
  if (!a || !b || a == b) return false;
  return LookupTeamEnemyRelation(GetTeamType(a), GetTeamType(b)) != 0;
}

bool IsTeamNotEnemy(const SpecialEffectOwner* a, const SpecialEffectOwner* b) {
  if (!a || !b) return false;
  return LookupTeamEnemyRelation(GetTeamType(b), GetTeamType(a)) == 0;
}

tl_int32 GetTendencyLevel(tl_float32 v) {
  for (tl_int32 level = 0; level < 8; ++level) {
    if (v >= kTendencyThresholds[level]) return level;
  }
  return 8;
}

tl_int32 GetTendencyColumn(tl_int32 kind) {
  switch (kind) {
    case 1:
      return 2;
    case 2:
    case 12:
      return 1;
    case 4:
    case 5:
    case 7:
    case 9:
      return 0;
    case 8:
      return 3;
    default:
      return 4;
  }
}

tl_int32 GetTendencyStepA(tl_int32 column, tl_float32 v) {
  return column >= 0 && column <= 4 ? kStepsA[GetTendencyLevel(v)][column] : 0;
}

tl_int32 GetTendencyStepB(tl_int32 column, tl_float32 v) {
  return column >= 0 && column <= 4 ? kStepsB[GetTendencyLevel(v)][column] : 0;
}

tl_int32 SelectTendencyVariantA(tl_int32 kind, tl_float32 v) { return SelectVariant(kPairsA, kStepsA, 1, kind, v); }
tl_int32 SelectTendencyVariantB(tl_int32 kind, tl_float32 v) { return SelectVariant(kPairsB, kStepsB, 0, kind, v); }

tl_int32 LookupActionStateTable(tl_int32 a, tl_int32 i) {
  return a >= 0 && a < 5 && i >= 0 && i < 12 ? kActionStates[a][i] : 0;
}

tl_int32 RemapByEffectOverride(const SpecialEffectOwner* chr, tl_int32 a, bool f1, bool f2) {
  const SpecialEffect* list = chr ? chr->GetSpecialEffect() : nullptr;
  if (!list) return a;
  const bool includeKind120 = !f1 && a != 0 && chr->GetOverrideLock() == 0 && !f2;
  const tl_int32 index = list->GetCategory1001Byte(a, includeKind120);
  return index >= 1 && index <= 12 ? kOverrideMap[index - 1] : a;
}

}  // namespace NS_ZARN
