// The special-effect list one character carries: timed effects, each a row of the
// SpEffectParam table named by its id, that stack or replace each other when added,
// wait for their HP condition, run their timers and tick, end and start their follow-up
// effects, and are suspended where they do not apply to the owner. A 30-bit mask counts
// the entries per state-kind bucket so that the common negative state query answers
// without walking the list. The queries, sums, products and tick results the rest of
// the game reads are declared here too (SpecialEffectQueries.cpp).
//
// Rows are read through bounded row views: a field past a short row reads as its
// neutral value. Entries are allocated from the list's heap and go back to the heap that
// owns them. A list is used on the thread that steps its owner, without a lock.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace TLKR {
class TLAllocator;
}

namespace NS_ZARN {

class DbgMenuItemNode;
class DbgMenuNode;
class RuleStatusIconTable;
class SpecialEffectOwner;

// SpEffectParam row offsets that carry a meaning here.
namespace SpEffectField {
constexpr tl_uint32 kIconId = 0;
constexpr tl_uint32 kCondition = 4;
constexpr tl_uint32 kDuration = 8;
constexpr tl_uint32 kInterval = 12;
constexpr tl_uint32 kDurationRate = 284;
constexpr tl_uint32 kEndEffectId = 292;
constexpr tl_uint32 kTickEffectId = 296;
constexpr tl_uint32 kCategory = 318;
constexpr tl_uint32 kPriority = 320;
constexpr tl_uint32 kIconSlot = 321;
constexpr tl_uint32 kStateKind = 342;
constexpr tl_uint32 kSourceClass = 343;
constexpr tl_uint32 kLoadClass = 344;
constexpr tl_uint32 kRateTargetKind = 345;
constexpr tl_uint32 kTargetBits = 349;
constexpr tl_uint32 kFlags350 = 350;
constexpr tl_uint32 kFlags351 = 351;
constexpr tl_uint32 kFlags352 = 352;
constexpr tl_uint32 kFlags353 = 353;
constexpr tl_uint32 kFlags354 = 354;
constexpr tl_uint32 kApplicability = 355;  // two bytes, 355 and 356
}  // namespace SpEffectField

struct SpecialEffectEntry {
  static constexpr tl_uint32 kPhaseMask = 0xFF;
  static constexpr tl_uint32 kWaiting = 1;
  static constexpr tl_uint32 kReleased = 2;
  static constexpr tl_uint32 kTicking = 4;
  static constexpr tl_uint32 kRunning = 8;
  static constexpr tl_uint32 kSuspended = 0x40000;
  static constexpr tl_uint32 kSuppressed = 0x80000;
  static constexpr tl_uint32 kHidden = 0x1000000;
  static constexpr tl_uint32 kInvalid = 0x80000000u;
  static constexpr tl_uint32 kInactiveBits = 0x800C0003u;

  tl_float32 remaining = 0.0f;
  tl_float32 duration = 0.0f;
  tl_float32 intervalTimer = 0.0f;
  tl_float32 scaleA = 1.0f;
  tl_float32 scaleB = 1.0f;
  tl_uint32 flags = kWaiting | kInvalid;
  tl_uint8 zeroConditionLatch = 0;
  tl_uint8 previousLatch = 0;
  tl_int32 sourceHandle = -1;
  tl_uint8 ended = 0;
  tl_uint8 keepOnce = 0;
  tl_int32 effectId = -1;
  SoloRow row;
  SpecialEffectEntry* next = nullptr;
  SpecialEffectEntry* prev = nullptr;

  tl_uint32 GetPhase() const { return flags & kPhaseMask; }
  void SetPhase(tl_uint32 phase) { flags = (flags & ~kPhaseMask) | phase; }
  bool IsValid() const { return (flags & kInvalid) == 0; }
  bool IsActive() const { return (flags & kInactiveBits) == 0; }
  bool IsTicking() const { return IsActive() && GetPhase() == kTicking; }
  tl_int32 GetKind() const { return row.U8(SpEffectField::kStateKind, 0); }
  tl_int32 GetCategory() const { return row.U16(SpEffectField::kCategory, 0); }
  // The HP condition (percent); -1 without a row.
  tl_float32 GetCondition() const { return row.F32(SpEffectField::kCondition, -1.0f); }
  // A condition at offset 4 (0 or more), or kind 103 or 108.
  bool HasCondition() const;

  // Whether the entry counts for an attack of the kind (by its source class).
  bool AppliesToAttackKind(tl_int32 attackKind) const;
  // Kinds 123..126 and 186 against the attack mask; every other kind fails.
  bool MatchesAttackMask(tl_int32 mask) const;
  // Phase 4 and the interval timer reloaded from the row.
  void ForceTick();
  // One step of the timers (dt); true when the entry ticks.
  bool Step(tl_float32 dt);
};

// What GetAttackModifiers fills: the caller sets the two inputs.
struct SpecialEffectAttackModifiers {
  tl_int32 attackKind = 0;
  tl_int32 attackMask = 0;
  tl_float32 addends[4] = {};
  tl_float32 multipliers[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  tl_float32 extraMultipliers[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// {rate, r44, r48, r52}
struct SpecialEffectCutRates {
  tl_float32 rate = 1.0f;
  tl_float32 r44 = 1.0f;
  tl_float32 r48 = 1.0f;
  tl_float32 r52 = 1.0f;
};

struct SpecialEffectPair {
  tl_float32 first;
  tl_float32 second;
};

// A list of small values the caller owns (CollectPairs).
struct SpecialEffectByteList {
  static constexpr tl_int32 kCapacity = 32;
  tl_uint8 values[kCapacity] = {};
  tl_int32 count = 0;
  void Add(tl_uint8 v) {
    if (count < kCapacity) values[count++] = v;
  }
};

// One record of the icon and display lists: the effect, the fraction of its time that
// remains (1.0 for an effect without a positive duration) and its icon slot.
struct SpecialEffectDisplayRecord {
  tl_int32 effectId = -1;
  tl_float32 fraction = 1.0f;
  tl_int32 slot = 255;
};
// A list of display records the caller owns; records past the capacity are dropped.
struct SpecialEffectDisplayList {
  static constexpr tl_int32 kCapacity = 64;
  SpecialEffectDisplayRecord records[kCapacity];
  tl_int32 count = 0;
  bool Add(const SpecialEffectDisplayRecord& record) {
    if (count >= kCapacity) return false;
    records[count++] = record;
    return true;
  }
};

// The clear-count factor of effects flagged for clear-count scaling: 0.0, 1.0, 1.07,
// 1.1, 1.14, 1.19, then 1.25 from 6 on; 0.0 for a negative count.
tl_float32 GetClearCountFactor(tl_int32 clearCount);

class SpecialEffect {
 public:
  // The entries come from the heap given (the default heap for null).
  explicit SpecialEffect(SpecialEffectOwner* owner = nullptr, TLKR::TLAllocator* heap = nullptr);
  virtual ~SpecialEffect();
  SpecialEffect(const SpecialEffect&) = delete;
  SpecialEffect& operator=(const SpecialEffect&) = delete;

  // ---- use permissions (SpecialEffectUse.cpp)
  // Whether the effects let a goods item or a spell be used: refused for a missing row
  // and for an effect the item names without a row; otherwise IsUseAllowed with the
  // item's use kind and the named effect's kind. A spell is also allowed while an entry
  // with its exception effect is listed.
  virtual bool IsGoodsUsable(tl_int32 goodsId) const;
  virtual bool IsMagicUsable(tl_int32 magicId) const;
  // Use kind 14 and above: allowed. Use kind 0: refused only for an effect of kind 185
  // while an entry of kind 185 is listed. Use kinds 1..13: refused while an entry of a
  // category the kind names is listed (any phase).
  bool IsUseAllowed(tl_int32 useKind, tl_int32 usedEffectKind) const;

  // ---- icon and display lists
  // The icon of every active entry (and of effect 1502) to the HUD's table.
  void RegisterIcons(RuleStatusIconTable* iconTable) const;
  // Entries with a row and an icon slot; the count appended.
  tl_int32 CollectIconList(SpecialEffectDisplayList& out) const;
  // Entries not hidden from display, with slot 255; the count appended.
  tl_int32 CollectDisplayList(SpecialEffectDisplayList& out) const;

  // ---- debug page "SpecialEffecct" under the owner's page (once)
  void BuildDebugPage(DbgMenuNode* parentNode);
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }
  // The page taken out of the menu (its parent is going).
  void RemoveDebugPage();
  tl_int32 GetDebugParamId() const { return debugParamId_; }
  void SetDebugParamId(tl_int32 id) { debugParamId_ = id; }
  // The debug page's commands: 0 apply to the owner, 1 apply from the focus character,
  // 2 remove the entry, 3 remove all. The first three do nothing for a negative id.
  void RunDebugCommand(tl_int32 command);

  SpecialEffectOwner* GetOwner() const { return owner_; }
  void SetOwner(SpecialEffectOwner* owner) { owner_ = owner; }
  SpecialEffectEntry* GetHead() const { return head_; }
  tl_uint32 GetKindCounts() const { return kindCounts_; }
  bool HasTimed() const { return hasTimed_ != 0; }
  tl_float32 GetReductionScale() const { return reductionScale_; }
  void SetReductionScale(tl_float32 scale) { reductionScale_ = scale; }
  // The list's enable byte: the owner's conditional step runs the list only while it is
  // set (set from construction).
  bool IsEnabled() const { return enabled_ != 0; }
  void SetEnabled(bool on) { enabled_ = on ? 1 : 0; }
  tl_int32 GetCount() const;
  // The entry at a list position, or null.
  SpecialEffectEntry* EntryAt(tl_int32 index) const;

  // The bucket of a state kind: 0 for kind 0, else 1 + kind mod 9.
  static tl_int32 GetKindBucket(tl_int32 kind) { return (kind != 0 ? 1 : 0) + kind % 9; }
  tl_uint32 GetBucketCount(tl_int32 kind) const { return (kindCounts_ >> (3 * GetKindBucket(kind))) & 7; }

  // ---- adding
  // The entry index; -1 for a negative id or an id without a row, -2 when a conflicting
  // effect blocks it.
  tl_int32 AddEffect(tl_int32 effectId, tl_float32 valueA, tl_float32 valueB, tl_int32 sourceHandle, bool suspend,
                     tl_float32 durationScale, bool hideFromDisplay);
  // The path of the character's effect application: the target rules, then AddEffect;
  // -1 when refused.
  tl_int32 AddEffectIfAllowed(SpecialEffectOwner* target, tl_int32 effectId, SpecialEffectOwner* source,
                              tl_float32 valueA, tl_float32 valueB, bool hideFromDisplay);
  bool CanApply(SpecialEffectOwner* target, tl_int32 effectId, SpecialEffectOwner* source) const;
  // The character-type test of CanApply; true without a target or a row.
  static bool OwnerTypeAllows(tl_int32 effectId, const SpecialEffectOwner* target);
  bool CanApplyByState(const SpEffectParamRef& ref) const;
  // The base scaled by offset 284 of every entry whose offset 345 names the new kind.
  tl_float32 GetDurationScale(tl_int32 effectId, tl_float32 base) const;

  // ---- removing
  SpecialEffectEntry* RemoveEntry(SpecialEffectEntry* entry, bool decrement);
  bool RemoveEntryWithId(tl_int32 effectId);
  bool RemoveCategory10EntryWithId(tl_int32 effectId);
  bool RemoveEntryAt(tl_int32 index);
  void RemoveAll();
  void RemoveEntriesOfClass2();
  void RemoveEntriesOfClass1();
  void RemoveEntriesOfClass1Or2();
  void RemoveTimedUnlisted();
  void RemoveKindGroup(const SpecialEffectEntry* entry);

  // ---- state queries
  bool HasActiveState(tl_int32 kind) const;
  tl_float32 GetStateDuration(tl_int32 kind) const;
  tl_float32 GetStateRemaining(tl_int32 kind) const;
  void CancelStateKind(tl_int32 kind);
  bool HasEntryWithId(tl_int32 effectId) const;
  bool HasSuspendedEntryWithId(tl_int32 effectId) const;
  tl_int32 IndexOf(const SpecialEffectEntry* entry) const;
  void HoldEntriesWithId(tl_int32 effectId);
  void AdvanceEntriesWithId(tl_int32 effectId, tl_float32 seconds);
  bool HasIdIn3030Range() const;
  tl_int32 GetHighestIdIn3020Range() const;
  void EndFlaggedEntries(tl_int32 hitKind, tl_float32 amount);

  // ---- per step
  bool Update(tl_float32 dt, bool holdEnded);
  void UpdateConditions(tl_float32 hpRatio);
  void UpdateApplicability(tl_int32 groundMaterial);
  bool ActivateZeroConditionEntry();
  SpecialEffectEntry* ActivateAtIndexIfBelow(tl_int32 index, tl_float32 hpRatio);

  void CopyFrom(const SpecialEffect& other);

  // ---- flag queries (active entries unless stated)
  bool AnyEntryPasses(tl_int32 index) const;
  bool HasRowFlag(tl_int32 code) const;
  void CollectRowFlags(tl_uint8& flag39, tl_uint8& flag176, tl_uint8& flag177) const;
  bool HasRow353Flag(tl_int32 index) const;
  bool HasRow353Flag40() const;
  bool HasCategory1() const;
  bool HasRowByte346(tl_int32 value) const;
  bool HasPairByte() const;
  bool HasKind113() const;         // any phase
  bool HasKind123To126() const;    // any phase
  bool HasTickingKind112() const;
  bool HasTickingKind16() const;
  bool HasTickingRowFlag(tl_uint8 bit) const;
  bool IsState24Unflagged() const;

  // ---- sums
  tl_int32 SumRow240() const;
  tl_int32 SumRow322() const;
  tl_int32 SumRow324() const;
  tl_float32 SumRow248() const;
  tl_float32 SumRow172() const;
  tl_float32 SumRow184() const;
  tl_int32 SumState155Value() const;
  tl_float32 SumPercent316() const;
  tl_int32 SumTickingRow196() const;
  tl_int32 SumTickingRow236() const;
  void SumTickingRow164And168(tl_float32& percent, tl_int32& flat) const;
  void SumTickingAmounts192(tl_int32& kind26, tl_int32& kind146, tl_int32& kind4) const;
  tl_int32 MaxRowByte325(tl_int32 start) const;

  // ---- products
  tl_float32 GetRateProductA() const;
  tl_float32 GetRateProductB() const;
  tl_float32 ProductRow224() const;
  tl_float32 ProductRow244() const;
  tl_float32 ProductRow200() const;
  tl_float32 GetCycleScaledRateProduct() const;
  tl_float32 ProductOfRates16And20(tl_int32 which, bool ignoreFlagged) const;
  tl_float32 ProductRow264To276(tl_int32 index) const;
  tl_float32 ProductRow140() const;
  tl_float32 ProductRow144() const;
  tl_float32 ProductRow260Clamped() const;
  tl_float32 ProductRow304Kinds158And204() const;
  tl_float32 ProductRow308Kinds158And204() const;
  tl_float32 ProductRow288() const;
  tl_float32 ProductPercent327() const;

  // ---- aggregates and tick results
  void GetAttackModifiers(SpecialEffectAttackModifiers& record) const;
  void GetDamageCutRates(tl_int32 damageKind, bool includeKinds158And204, SpecialEffectCutRates& first,
                         SpecialEffectCutRates& second) const;
  // Four pairs: two products (1.0) and two sums (0).
  void GetDefenseModifiers(SpecialEffectPair (&pairs)[4]) const;
  void ApplyKind197Rates(tl_float32 (&values)[4]) const;
  // The HP change of this step (added to HP by the owner); sourceOut and byteOut are
  // written only when a source or byte is credited.
  tl_int32 GetTickHpChange(tl_int32 maximumHp, tl_int32& sourceOut, tl_uint8& byteOut) const;
  void ResolveCures();
  void StartTickAttacks();
  tl_int32 GetLoadClass(tl_float32 weight, tl_float32 capacity, bool lightAsZero, bool forceOverload) const;
  tl_float32 GetReductionComplement252(bool includeKinds7And53) const;
  tl_float32 GetReductionComplement256(bool includeKinds7And53) const;
  tl_float32 ClampByRow326(tl_float32 value) const;
  tl_int32 GetCategory1001Byte(tl_int32 position, bool includeKind120) const;
  void GetAttackKindBytes(tl_int32 attackKind, tl_uint8& firstOut, tl_uint8& secondOut) const;
  tl_int32 GetKind152Value(tl_int32 attackKind) const;
  tl_int32 GetMotionKind(bool onlyKind160) const;
  bool CollectPairs(SpecialEffectByteList& firstList, SpecialEffectByteList& secondList) const;

 private:
  SpecialEffectEntry* NewEntry();
  void FreeEntry(SpecialEffectEntry* entry);
  void Append(SpecialEffectEntry* entry);
  void IncrementBucket(tl_int32 kind);
  void DecrementBucket(tl_int32 kind);
  void Recount();
  void UpdateHasTimed();
  void CommonStartSteps(SpecialEffectEntry* entry, tl_float32 valueB, bool suspend);
  // t = row duration x duration scale; remaining = duration = t; ended for a one-shot.
  void StartTimes(SpecialEffectEntry* entry, tl_float32 durationScale);
  void ApplyToOwner(tl_int32 effectId, bool withSource);
  template <class Pred>
  void RemoveWhere(Pred pred);
  void PickByPriority(tl_int32 category);
  tl_float32 ReductionComplement(tl_uint32 offset, bool includeKinds7And53) const;

  SpecialEffectEntry* head_ = nullptr;
  tl_uint8 hasTimed_ = 0;
  tl_float32 reductionScale_ = 1.0f;
  SpecialEffectOwner* owner_ = nullptr;
  tl_uint32 kindCounts_ = 0;
  DbgMenuItemNode* debugNode_ = nullptr;
  tl_int32 debugParamId_ = -1;
  TLKR::TLAllocator* heap_ = nullptr;
  tl_uint8 enabled_ = 1;
};

}  // namespace NS_ZARN
