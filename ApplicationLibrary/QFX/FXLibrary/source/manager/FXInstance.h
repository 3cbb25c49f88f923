// Effect instances and the draw record an instance tree shares with the adapter.
//
// An instance is one running copy of a definition. The adapter allocates it together
// with its own host part and constructs the library's part in place; the manager sets
// it up, links it into a tree, hides and shows it by reason and finally retires it.
// While retired the parent and sibling fields hold the release countdown and the link
// of the manager's retired list (a retired instance is in no tree any more).
//
// State word: bit 30 alive, bit 29 settled, every other bit a visibility reason. An
// instance is shown when every bit but 29 is set; reason 31 belongs to the budget
// groups, reasons 0-28 to the callers of FXManager::HideInstance / ShowInstance.
#pragma once

#include <atomic>
#include <cstdint>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParam.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstanceBudget.h"
#include "Math/MathTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXDrawEntityHost;
class FXEffectState;
class FXManager;
class FXObjectType;
class FXParamSet;
class FXInstance;

// A runtime value pair of an instance group: a key with a float value.
struct FXDrawOverride {
  tl_int32 key;
  tl_float32 value;
};

// The group an instance tree shares (its root record): created and destroyed by the
// adapter (operations 27 and 28; the adapter may make a larger class of its own), it
// keeps the tree's top-level instances (chained through their sibling links), the
// runtime value pairs made at set-up (key, value; the manager's SetRuntimeValue changes
// a value, never adds a pair) and the manager's links. The manager chains its groups,
// a new one at the front.
class FXInstanceGroup {
 public:
  FXInstanceGroup() = default;
  virtual ~FXInstanceGroup();
  FXInstanceGroup(const FXInstanceGroup&) = delete;
  FXInstanceGroup& operator=(const FXInstanceGroup&) = delete;

  // Appends a top-level instance: its sibling link is cleared and its parent set to none
  // (which marks a parent it had as lost).
  void AddTopInstance(FXInstance* instance);
  // Unlinks a top-level instance (its own sibling link is left as it was); false when it
  // is not one of this group's.
  bool RemoveTopInstance(FXInstance* instance);

  // Instances set up in the group.
  tl_int32 instanceCount = 0;
  // The definition the group was made for (the manager's in-use test compares it).
  const void* resourceKey = nullptr;
  // Words kept for the adapter, unread by the library.
  tl_uint32 infoWord = 0;
  tl_float32 infoFloat = 1.0f;
  tl_uint8 infoFlag = 1;
  FXManager* manager = nullptr;
  // The runtime value pairs (the manager's heap), null when the set-up gave no keys.
  FXDrawOverride* overrides = nullptr;
  tl_int32 overrideCount = 0;
  void* handle = nullptr;
  // The root instance's entry in its group's budget list, or the budgets' placeholder.
  FXBudgetIterator budgetEntry = nullptr;
  FXInstanceGroup* nextRecord = nullptr;
  FXInstance* firstRoot = nullptr;
  FXInstance* lastRoot = nullptr;
  tl_uint32 definitionWord = 0;
  FXParamSet* drawSet = nullptr;
  // Left to the adapter (the HG binding keeps its parameter pointer here).
  void* adapterData = nullptr;
  // Instances and temporary holders using the group; the adapter releases it at 0.
  tl_int32 referenceCount = 0;
};

class alignas(16) FXInstance {
 public:
  static constexpr tl_uint32 kAliveBit = 30;
  static constexpr tl_uint32 kSettledBit = 29;
  static constexpr tl_uint32 kBudgetReason = 31;
  static constexpr tl_uint32 kShownMask = 0xDFFFFFFFu;
  static constexpr tl_uint32 kBudgetedFlag = 0x80000000u;
  static constexpr tl_uint32 kGroupOffsetMask = 0x3FFFFFFFu;
  // Bytes of one in-place local value (an FXIntParamReal).
  static constexpr tl_size kLocalValueBytes = 16;
  // Bytes of one value entry.
  static constexpr tl_size kValueEntryBytes = 8;

  explicit FXInstance(void* host);
  ~FXInstance();
  FXInstance(const FXInstance&) = delete;
  FXInstance& operator=(const FXInstance&) = delete;

  bool SetUp(TLKR::TLAllocator* heap, FXManager* manager, FXObjectType* definition, const FXPosDir& local,
             const Mtx34& world, FXParamSet* options, void* value, tl_uint32 groupOffset, bool budgeted,
             FXInstance* parent, FXInstanceGroup* record, tl_uint32 initialState);
  // One step: the current state's trigger check (when a trigger fires the state time
  // starts again at 0, its target becomes current and its actions run), the host's
  // advance, then both times grow by the step. The check sees the times as they were
  // before the step.
  void Start(FXManager* manager, FXTick time, tl_float32 extra);
  // The parts of a step for an adapter that chooses some states itself: the switch to a
  // state (its time starts again at 0, it becomes current and its actions run), and the
  // times' advance.
  void SwitchToState(FXManager* manager, const FXEffectState* next);
  void AdvanceTimes(FXTick time);
  // The index of the current state in its definition's states (-1 without one).
  tl_int32 GetCurrentStateIndex() const;
  // The release request the owner of the effect made (looping states end on it).
  bool IsReleased() const { return released_ != 0; }
  void SetReleased(bool released) { released_ = released ? 1 : 0; }
  // The state the instance is in; null when its definition has no states.
  const FXEffectState* GetCurrentState() const { return currentState_; }
  // Frees the local values and drops the draw record; true.
  bool ReleaseResources(FXManager* manager);

  // Tree.
  void AddChild(FXInstance* child, TLKR::TLAllocator* heap);
  bool RemoveChild(FXInstance* child);
  void SetParent(FXInstance* parent);
  tl_int32 GetChildCount() const;
  // Null for an index outside the children.
  FXInstance* GetChildAt(tl_int32 index) const;
  FXInstance* GetLastSibling();
  FXInstance* GetParent() const { return parent_; }
  FXInstance* GetFirstChild() const { return firstChild_; }
  // While live; a retired instance keeps its retired link here.
  FXInstance* GetNextSibling() const { return next_; }

  // State.
  void SetVisibilityBit(bool value, tl_uint32 bit);
  bool IsShown() const { return (state_ & kShownMask) == kShownMask; }
  bool IsDead() const { return (state_ & (1u << kAliveBit)) == 0; }
  bool IsAlive() const { return !IsDead(); }
  bool IsBudgeted() const { return (flags_ & kBudgetedFlag) != 0; }
  // The instance's own entry of its group's budget list (linked while registered).
  FXBudgetEntry* GetBudgetEntry() { return &budgetEntry_; }
  void SetSettled() { state_ |= 1u << kSettledBit; }
  tl_uint32 GetState() const { return state_; }
  void SetState(tl_uint32 state) { state_ = state; }
  tl_uint32 GetFlags() const { return flags_; }

  // Retirement (the manager's retired list).
  void Retire(tl_uint32 countdown);
  void CountDown() {
    if (countdown_ > 0) --countdown_;
  }
  tl_uint32 GetCountdown() const { return countdown_; }
  FXInstance* GetRetiredLink() const { return next_; }
  void SetRetiredLink(FXInstance* next) { next_ = next; }
  bool RetireFlagA() const;
  bool RetireFlagB() const;

  // Pending deletion: 0 when not queued; else the next entry of the manager's stack
  // (1 ends it). Changed only by compare-and-exchange; any thread.
  bool TryClaimPendingDelete();
  std::atomic<std::uintptr_t>& PendingLink() { return pendingLink_; }

  // Data.
  // The parameter a reference names: kind 1 option `index`, 2 definition parameter
  // `index`, 3 attachment `index`; null for another kind or an index outside the table.
  FXParam* FindParam(tl_uint16 kind, tl_int16 index);
  // Null outside the local values.
  FXParam* GetAttachment(tl_int32 index);
  tl_int32 GetAttachmentCount() const { return attachmentCount_; }
  // Where the definition constructs the local values: the in-place slots for one or two,
  // else an array of `count` values of kLocalValueBytes from the instance heap (null
  // when that fails). Sets the count.
  void* PrepareAttachments(tl_int32 count);
  // The value entries: kValueEntryBytes of plain storage beside each local value, where
  // actions keep positions and distances from one run to the next (entry k at k x 8
  // bytes; zero when the local values are placed). Apart from the local value objects, so
  // that what an action writes there never overwrites one. Null without local values.
  tl_uint8* GetValueEntries();
  tl_int32 GetValueEntryCount() const { return attachmentCount_; }
  tl_int32 GetGroupIndex() const;
  const void* GetResourceKey() const;
  void SetTotalTime(FXTick time) { totalTime_ = time; }
  FXTick GetTotalTime() const { return totalTime_; }
  FXTick GetStateTime() const { return stateTime_; }
  void SetStateTime(FXTick time) { stateTime_ = time; }
  tl_int32 GetOptionCount() const;

  FXObjectType* GetDefinition() const { return definition_; }
  FXParamSet* GetOptions() const { return options_; }
  void* GetHost() const { return host_; }
  // The draw-entity host the adapter gave the instance (null when it draws nothing).
  FXDrawEntityHost* GetDrawEntityHost() const { return drawEntityHost_; }
  void SetDrawEntityHost(FXDrawEntityHost* host) { drawEntityHost_ = host; }
  // The owner the instance is bound to (null when it has none); the adapter sets it.
  void* GetOwnerBinding() const { return ownerBinding_; }
  void SetOwnerBinding(void* owner) { ownerBinding_ = owner; }
  FXInstanceGroup* GetDrawRecord() const { return drawRecord_; }
  const FXPosDir& GetLocalTransform() const { return local_; }
  // The particle movements write the position and rotation back.
  void SetLocalTransform(const FXPosDir& local) { local_ = local; }
  void SetWorldMatrix(const Mtx34& world) { world_ = world; }
  const Mtx34& GetWorldMatrix() const { return world_; }
  bool GetParentChanged() const { return parentChanged_ != 0; }
  // A kept child survives its parent's deletion of its detachable children (action 99).
  bool GetKeep() const { return keep_ != 0; }
  void SetKeep(bool keep) { keep_ = keep ? 1 : 0; }
  // The next instance in visiting order: first child, next sibling, an ancestor's next
  // sibling, then the first root of the following draw record.
  FXInstance* NextInOrder() const;
  // Only for the manager's unlinking: the raw sibling link while live.
  void SetNextSibling(FXInstance* next) { next_ = next; }
  void SetFirstChild(FXInstance* child) { firstChild_ = child; }

 private:
  void DestroyAttachments();

  FXPosDir local_;
  Mtx34 world_;
  FXParamSet* options_ = nullptr;
  void* host_;
  FXDrawEntityHost* drawEntityHost_ = nullptr;
  void* ownerBinding_ = nullptr;
  tl_uint32 state_ = 0xFFFFFFFFu;
  tl_uint32 flags_ = 0;
  const FXEffectState* currentState_ = nullptr;
  FXTick stateTime_ = 0.0f;
  FXTick totalTime_ = 0.0f;
  tl_uint8 parentChanged_ = 0;
  tl_uint8 retiredFlagA_ = 0;
  tl_uint8 retiredFlagB_ = 0;
  tl_uint8 keep_ = 0;
  tl_uint8 released_ = 0;
  FXInstance* parent_ = nullptr;
  tl_uint32 countdown_ = 0;
  FXInstance* next_ = nullptr;
  FXInstance* firstChild_ = nullptr;
  FXObjectType* definition_ = nullptr;
  union {
    void* external;
    alignas(16) tl_uint8 inPlace[2][kLocalValueBytes];
  } attachments_;
  tl_int32 attachmentCount_ = 0;
  alignas(16) tl_uint8 valueEntriesInPlace_[2 * kValueEntryBytes] = {};
  FXInstanceGroup* drawRecord_ = nullptr;
  std::atomic<std::uintptr_t> pendingLink_{0};
  FXBudgetEntry budgetEntry_;
};

}  // namespace QFX
