// The tunable game-rule values and the GameRule debug page. Every value is process-wide,
// starts at its built-in default and is read by the rules at the moment of use, so an
// edit on the page is seen by the next rule call; nothing loads them from files and
// nothing restores them.
//
// The one GameRule object exists from the game manager's creation to its teardown (made
// through the companion links, GameRuleLinks) and owns the page: the value entries, the
// drop-table simulator's page and the weapon-reinforcement inspector. Without the game
// manager's debug node there is no page and no simulator. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Sys/GameMan/GameManLinks.h"

namespace NS_ZARN {

class ItemLotSimPage;

class GameRule {
 public:
  // ---- main node
  static inline tl_float32 MinEquipWeight = 40.0f;
  static inline tl_float32 EquipWeightCorrectRate = 1.0f;
  static inline tl_float32 MaxCarryBaseWeight = 10000.0f;
  static inline tl_float32 MaxCarryWeightFactor = 2.0f;
  static inline tl_float32 HeavyLoadRatio = 0.5f;
  static inline tl_float32 InitStaminaRecoverRate = 35.0f;
  static inline tl_float32 StaminaRecoverAlpha1 = 100.0f;
  static inline tl_float32 StaminaRecoverAlpha2 = 100.0f;
  static inline tl_float32 InitMpRecoverRate = 5.0f;
  static inline tl_float32 MpRecoverAlpha1 = 1.0f;
  static inline tl_float32 MpRecoverAlpha2 = 1.0f;
  static inline tl_float32 DurabilityWearThreshold = 0.3f;
  static inline tl_float32 DurabilityAtkRateSmall = 1.0f;
  static inline tl_float32 DurabilityAtkRateMedium = 0.7f;
  static inline tl_float32 DurabilityAtkRateLarge = 0.5f;
  static inline tl_float32 TwoHandStrengthRate = 1.5f;
  static inline bool AtkPenaltyAlpha1Negative = false;
  static inline tl_float32 AtkPenaltyShortfallThreshold = 20.0f;
  static inline tl_float32 AtkPenaltyDamageThreshold = 20.0f;
  static inline tl_float32 BowRangeDisplayRate = 50.0f;
  static inline bool ForceMagicRequirementFail = false;
  static inline tl_float32 FallReferenceWeight = 100.0f;
  static inline tl_int32 MaxCoopPoints = 10;
  static inline tl_int32 TestCoopPoints = 0;
  static inline tl_int32 SoulLevelCap = 121;
  static inline tl_float32 BaseSaRecoverTime = 5.0f;
  // ---- maximum stamina curve
  static inline tl_float32 MaxSpMin = 80.0f;
  static inline tl_float32 MaxSpLimit = 160.0f;
  static inline tl_float32 MaxSpLimitEndurance = 40.0f;
  static inline tl_float32 MaxSpCurveExponent = 1.4f;
  // ---- corrected damage (shown only)
  static inline tl_float32 BaseCutRate = 50.0f;
  static inline tl_float32 MaxCutRate = 80.0f;
  static inline tl_float32 MinCutRate = 20.0f;
  static inline tl_float32 MinApplyRate = 2.2f;
  // ---- growth defence curve (shown only)
  static inline tl_float32 GrowthDefenseInitial = 0.0f;
  static inline tl_float32 GrowthDefenseMiddle = 300.0f;
  static inline tl_float32 GrowthDefenseMax = 990.0f;
  static inline tl_float32 GrowthPointsMiddle = 200.0f;
  static inline tl_float32 GrowthPointsMax = 799.0f;
  static inline bool GrowthCurveTypeLow = true;
  static inline bool GrowthCurveTypeHigh = false;
  // ---- growth defence weights: physical, magic, fire, lightning by the ten stat slots
  static inline tl_float32 GrowthDefenseWeights[4][10] = {
      {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.0f, 1.8f},
      {0.85f, 0.85f, 0.85f, 0.85f, 0.85f, 0.85f, 2.2f, 0.85f, 0.0f, 0.85f},
      {0.85f, 0.85f, 0.85f, 0.85f, 0.85f, 0.85f, 0.85f, 0.85f, 0.0f, 2.2f},
      {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f}};
  // ---- item discovery
  static inline tl_float32 LuckDiscoveryRate = 4.0f;
  static inline tl_float32 QwcDiscoveryRate = 1.0f;
  static inline tl_float32 SpEffectDiscoveryBonus = 2.0f;
  // ---- analog rules
  static inline bool NoAnalogRules = false;
  static inline tl_float32 AnimBlendMaxDamageRate = 0.4f;
  static inline tl_float32 HitChainRate = 1.5f;
  static inline tl_float32 MinCutBlendRate = 0.1f;
  static inline tl_float32 AnimCancelMaxDamageRate = 0.4f;
  static inline tl_float32 MinHeadshotBlendRate = 0.7f;
  static inline tl_float32 BaseEquipWeight = 80.0f;
  static inline tl_float32 MinEquipWeightSpeedRate = 0.75f;
  static inline tl_int8 TestAtkDeflectBreakLevel = 0;
  static inline tl_int8 TestGuardDeflectBreakLevel = 0;
  // ---- values without a page entry
  static inline tl_float32 LightLoadRatio = 0.25f;
  static inline tl_float32 ExtraDamageRate = 1.4f;
  static inline tl_float32 HitKindRateA = 1.125f;
  static inline tl_float32 DefenseCutCurve[8] = {90.0f, 60.0f, 30.0f, 10.0f, 0.12f, 1.0f, 2.5f, 8.0f};
  struct WeightBands {
    tl_float32 weights[5];
    tl_float32 rates[5];
  };
  static inline WeightBands FallWeightBands = {{1.0f, 10.0f, 30.0f, 50.0f, 100.0f}, {1.0f, 1.0f, 0.95f, 0.9f, 0.7f}};
  struct StatBandTable {
    tl_int32 stats[5];
    tl_float32 rates[5];
  };
  static inline StatBandTable StatBands = {{0, 10, 18, 30, 99}, {1.0f, 1.0f, 0.85f, 0.65f, 0.5f}};
  static inline tl_int32 AnalogStatSpan = 40;

  // Clears the fields, builds the page under the debug node (none: no page, no
  // simulator), then zeroes the eight digits.
  explicit GameRule(DbgMenuItemNode* debugNode);
  // Clears the inspector's list, removes the inspector node, the page and the simulator.
  ~GameRule();
  GameRule(const GameRule&) = delete;
  GameRule& operator=(const GameRule&) = delete;

  static GameRule* GetInstance();

  DbgMenuItemNode* GetPage() const { return page_; }
  DbgMenuItemNode* GetInspectorNode() const { return inspector_; }
  ItemLotSimPage* GetItemLotSim() const { return itemLotSim_; }

  // ---- the weapon-reinforcement inspector
  // The id the eight digits form, most significant first.
  tl_int32 GetInspectedWeaponId() const;
  tl_int32 GetDigit(tl_int32 index) const { return index >= 0 && index < 8 ? digits_[index] : 0; }
  tl_int32 GetDigitCursor() const { return cursor_; }
  // The digit editor's input: decide adds 1 to the digit under the cursor, reset adds 9
  // (both modulo 10), increase and decrease move the cursor.
  void EditDigits(const DbgMenuInput& input);
  // The digit editor's line.
  void GetDigitLabel(DbgMenuString& text) const;
  // The start item: drops the previous listing and lists the upgrade targets of the id.
  void ListUpgrades();
  tl_size GetListingCount() const { return listingCount_; }

 private:
  void BuildPage(DbgMenuItemNode* debugNode);
  void ClearListing();
  void AddListing(DbgMenuItem* label);

  static constexpr tl_int32 kMaxListing = 256;

  DbgMenuItemNode* page_ = nullptr;
  ItemLotSimPage* itemLotSim_ = nullptr;
  tl_uint32 word_ = 0;
  tl_int32 digits_[8] = {};
  DbgMenuItemNode* inspector_ = nullptr;
  DbgMenuItem* listing_[kMaxListing] = {};
  tl_size listingCount_ = 0;
  tl_int32 cursor_ = 0;
};

// Makes the instance on the game heap under the game manager's debug node (when the
// game manager and its node exist); nothing when it exists.
void CreateGameRule();
// Destroys the instance and clears the pointer.
void DestroyGameRule();

// The system property "GameRule.IsDbgMaxBaseEquipWeight" (false when absent).
bool IsDbgMaxBaseEquipWeight();

// The companion links of any gate: the base's companions first, then GameRule; GameRule
// leaves before the base's companions. The program's gate is GameRuleLinks<its links>.
template <class Base>
class GameRuleLinks : public Base {
 public:
  void CreateCompanions(GameMan& man) override {
    Base::CreateCompanions(man);
    CreateGameRule();
  }
  void DestroyCompanions() override {
    DestroyGameRule();
    Base::DestroyCompanions();
  }
};

}  // namespace NS_ZARN
