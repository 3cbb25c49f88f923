/*
 * Holds one running effect: its place in the instance tree, its current state and clocks, and its
 * local parameter values. SetUp prepares an instance for use or reuse, Start and SwitchToState
 * move it through the states of its definition, and Retire followed by ReleaseResources winds it
 * down. Roots hang in an FXInstanceGroup, which is shared through a reference count that SetUp
 * raises and ReleaseResources gives back. Children hang below their parent through first-child and
 * next-sibling links, and NextInOrder walks the whole forest over both.
 */
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"

#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXAdapter.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"

namespace QFX {

// Local values are built in raw slots kLocalValueBytes apart and found again by that stride, so a
// larger class would overlap its neighbour.
static_assert(sizeof(FXIntParamReal) <= FXInstance::kLocalValueBytes, "a local value must fit its slot");
static_assert(alignof(FXIntParamReal) <= 16, "a local value must fit its slot");

// ---- instance group ----

FXInstanceGroup::~FXInstanceGroup() {}

// Appends at the tail without a walk, so roots keep the order they were added in. The null parent
// is what marks a root for NextInOrder.
void FXInstanceGroup::AddTopInstance(FXInstance* instance) {
  if (!firstRoot) {
    firstRoot = instance;
  } else {
    lastRoot->SetNextSibling(instance);
  }
  lastRoot = instance;
  instance->SetNextSibling(nullptr);
  instance->SetParent(nullptr);
}

bool FXInstanceGroup::RemoveTopInstance(FXInstance* instance) {
  if (!firstRoot) return false;
  if (instance == firstRoot) {
    firstRoot = instance->GetNextSibling();
    // If the list had one root, both ends must become null; otherwise lastRoot is still right. The
    // removed instance keeps its own sibling link.
    if (instance == lastRoot) lastRoot = nullptr;
    return true;
  }
  FXInstance* previous = firstRoot;
  while (previous->GetNextSibling() && previous->GetNextSibling() != instance) previous = previous->GetNextSibling();
  if (previous->GetNextSibling() != instance) return false;
  previous->SetNextSibling(instance->GetNextSibling());
  if (instance == lastRoot) lastRoot = previous;
  return true;
}

// ---- instance ----

FXInstance::FXInstance(void* host) : host_(host) {
  std::memset(&local_, 0, sizeof(local_));
  std::memset(&world_, 0, sizeof(world_));
  attachments_.external = nullptr;
}

FXInstance::~FXInstance() {
  DestroyAttachments();
  // The manager unregisters an instance before it goes; should one still be linked, its
  // neighbours are joined so that the list never points at freed memory.
  if (budgetEntry_.IsLinked()) {
    budgetEntry_.prev->next = budgetEntry_.next;
    budgetEntry_.next->prev = budgetEntry_.prev;
    budgetEntry_.prev = budgetEntry_.next = nullptr;
  }
}

bool FXInstance::SetUp(TLKR::TLAllocator* heap, FXManager* manager, FXObjectType* definition, const FXPosDir& local,
                       const Mtx34& world, FXParamSet* options, void*, tl_uint32 groupOffset, bool budgeted,
                       FXInstance* parent, FXInstanceGroup* record, tl_uint32 initialState) {
  // Must come before the fields are overwritten: it needs the old attachment count and the old
  // draw record to give them back.
  ReleaseResources(manager);
  definition_ = definition;
  local_ = local;
  world_ = world;
  flags_ = (flags_ & ~kGroupOffsetMask) | (groupOffset & kGroupOffsetMask);
  options_ = options;
  // Set directly, so parentChanged_ stays 0. The parent's child list is not touched; AddChild does
  // that.
  parent_ = parent;
  next_ = nullptr;
  firstChild_ = nullptr;
  state_ = initialState;
  parentChanged_ = 0;
  keep_ = 0;
  released_ = 0;
  drawRecord_ = record;
  // This reference is given back by ReleaseResources, not by the destructor, and it is held even
  // when SetUp returns false further down.
  if (record) ++record->referenceCount;
  pendingLink_.store(0, std::memory_order_relaxed);
  // Keeps the group offset stored above and drops the other flags of an earlier use.
  flags_ &= kGroupOffsetMask;
  if (budgeted) flags_ |= kBudgetedFlag;
  stateTime_ = 0.0f;
  totalTime_ = 0.0f;
  currentState_ = definition ? definition->stateArray.At(0) : nullptr;
  countdown_ = 0;
  // The local values are made before the first actions run, so a handler can already look them up
  // through FindParam.
  if (!definition || !definition->CreateLocalValues(heap, this)) return false;
  // Entering the first state: its actions.
  definition->RunActions(manager, this, currentState_);
  return true;
}

void FXInstance::Start(FXManager* manager, FXTick time, tl_float32 extra) {
  if (definition_ && currentState_) {
    // At most one change of state happens per call; the triggers of the state just entered are not
    // asked here.
    const FXEffectState* next = definition_->CheckTriggers(manager, this, currentState_);
    if (next) {
      stateTime_ = 0.0f;
      currentState_ = next;
      definition_->RunActions(manager, this, next);
    }
  }
  if (manager && manager->GetAdapter()) manager->GetAdapter()->UpdateHost(host_, manager, extra);
  // Added after the switch and the host update. With a state time of 1.5, a total of 2.0 and a
  // step of 0.25, a switch leaves 0.25 and 2.25; without one they become 1.75 and 2.25.
  stateTime_ = static_cast<tl_float32>(static_cast<tl_float64>(stateTime_) + time);
  totalTime_ = static_cast<tl_float32>(static_cast<tl_float64>(totalTime_) + time);
}

// Switching to the state that is already current restarts it: its time goes to 0 and its actions
// run again. The total time goes on.
void FXInstance::SwitchToState(FXManager* manager, const FXEffectState* next) {
  if (!definition_ || !next) return;
  stateTime_ = 0.0f;
  currentState_ = next;
  definition_->RunActions(manager, this, next);
}

void FXInstance::AdvanceTimes(FXTick time) {
  stateTime_ = static_cast<tl_float32>(static_cast<tl_float64>(stateTime_) + time);
  totalTime_ = static_cast<tl_float32>(static_cast<tl_float64>(totalTime_) + time);
}

tl_int32 FXInstance::GetCurrentStateIndex() const {
  return definition_ && currentState_ ? definition_->stateArray.IndexOf(currentState_) : -1;
}

void FXInstance::DestroyAttachments() {
  if (attachmentCount_ <= 0) {
    attachmentCount_ = 0;
    return;
  }
  // The count alone tells where the values lie: up to two inside the instance, more in a heap
  // block. It is therefore reset last.
  tl_uint8* base = attachmentCount_ > 2 ? static_cast<tl_uint8*>(attachments_.external) : attachments_.inPlace[0];
  if (base) {
    for (tl_int32 i = 0; i < attachmentCount_; ++i) {
      reinterpret_cast<FXIntParamReal*>(base + i * kLocalValueBytes)->~FXIntParamReal();
    }
  }
  if (attachmentCount_ > 2 && base) {
    if (FXInstanceHeap* instanceHeap = FXGetInstanceHeap()) {
      instanceHeap->Free(base, (kLocalValueBytes + kValueEntryBytes) * static_cast<tl_size>(attachmentCount_), 16);
    }
  }
  attachments_.external = nullptr;
  attachmentCount_ = 0;
}

// Returns raw memory for the local values. The count is set at once and DestroyAttachments runs a
// destructor on every slot, so the caller must build a value in each one. Null means either that
// none were asked for or that the heap had no block; the count is 0 in both cases.
void* FXInstance::PrepareAttachments(tl_int32 count) {
  DestroyAttachments();
  if (count <= 0) return nullptr;
  if (count <= 2) {
    attachmentCount_ = count;
    std::memset(valueEntriesInPlace_, 0, sizeof(valueEntriesInPlace_));
    return attachments_.inPlace[0];
  }
  // The local values, then the value entries, in one block.
  FXInstanceHeap* instanceHeap = FXGetInstanceHeap();
  // For 3 values the block takes 3 * (kLocalValueBytes + kValueEntryBytes) bytes, and the entries
  // start at 3 * kLocalValueBytes, where GetValueEntries looks for them.
  const tl_size bytes = (kLocalValueBytes + kValueEntryBytes) * static_cast<tl_size>(count);
  void* block = instanceHeap ? instanceHeap->Allocate(bytes, 16) : nullptr;
  if (!block) return nullptr;
  std::memset(static_cast<tl_uint8*>(block) + kLocalValueBytes * static_cast<tl_size>(count), 0,
              kValueEntryBytes * static_cast<tl_size>(count));
  attachments_.external = block;
  attachmentCount_ = count;
  return block;
}

tl_uint8* FXInstance::GetValueEntries() {
  if (attachmentCount_ <= 0) return nullptr;
  if (attachmentCount_ <= 2) return valueEntriesInPlace_;
  return static_cast<tl_uint8*>(attachments_.external) + kLocalValueBytes * static_cast<tl_size>(attachmentCount_);
}

bool FXInstance::ReleaseResources(FXManager* manager) {
  DestroyAttachments();
  parentChanged_ = 0;
  if (drawRecord_) {
    FXInstanceGroup* record = drawRecord_;
    // Cleared before the call, so a repeated release finds no record and cannot give the same
    // reference back twice.
    drawRecord_ = nullptr;
    FXManager* owner = manager ? manager : record->manager;
    if (owner) owner->ReleaseSharedDraw(record);
  }
  return true;
}

// Walks to the end, so children keep the order they were added in. The child's parent pointer is
// not set here; that takes SetParent.
void FXInstance::AddChild(FXInstance* child, TLKR::TLAllocator*) {
  child->next_ = nullptr;
  if (!firstChild_) {
    firstChild_ = child;
    return;
  }
  FXInstance* at = firstChild_;
  while (at->next_) at = at->next_;
  at->next_ = child;
}

bool FXInstance::RemoveChild(FXInstance* child) {
  FXInstance* previous = nullptr;
  for (FXInstance* at = firstChild_; at; previous = at, at = at->next_) {
    if (at != child) continue;
    if (previous) {
      previous->next_ = at->next_;
    } else {
      firstChild_ = at->next_;
    }
    child->next_ = nullptr;
    return true;
  }
  return false;
}

// The mark stays set even if the old parent comes back later; SetUp and ReleaseResources clear it.
void FXInstance::SetParent(FXInstance* parent) {
  if (parent != parent_) parentChanged_ = 1;
  parent_ = parent;
}

tl_int32 FXInstance::GetChildCount() const {
  tl_int32 n = 0;
  for (FXInstance* at = firstChild_; at; at = at->next_) ++n;
  return n;
}

FXInstance* FXInstance::GetChildAt(tl_int32 index) const {
  if (index < 0) return nullptr;
  FXInstance* at = firstChild_;
  while (at && index > 0) {
    at = at->next_;
    --index;
  }
  return at;
}

FXInstance* FXInstance::GetLastSibling() {
  FXInstance* at = this;
  while (at->next_) at = at->next_;
  return at;
}

void FXInstance::SetVisibilityBit(bool value, tl_uint32 bit) {
  // Shifting a 32-bit value by 32 or more is undefined, so such bits are ignored. Bit 3 changes
  // the mask value 8.
  if (bit >= 32) return;
  if (value) {
    state_ |= 1u << bit;
  } else {
    state_ &= ~(1u << bit);
  }
}

// While the instance lives, the definition or the options can raise the flag. Once it is dead the
// copy made by Retire answers, and neither pointer is read.
bool FXInstance::RetireFlagA() const {
  if (IsDead()) return retiredFlagA_ != 0;
  return (definition_ && definition_->GetFlagA()) || (options_ && options_->flagA);
}

bool FXInstance::RetireFlagB() const {
  if (IsDead()) return retiredFlagB_ != 0;
  return (definition_ && definition_->GetFlagB()) || (options_ && options_->flagB);
}

void FXInstance::Retire(tl_uint32 countdown) {
  // Both flags are copied before the alive bit is cleared, because afterwards the getters would
  // return the old copies instead of asking the definition and options.
  retiredFlagA_ = RetireFlagA() ? 1 : 0;
  retiredFlagB_ = RetireFlagB() ? 1 : 0;
  countdown_ = countdown;
  parent_ = nullptr;
  state_ &= ~(1u << kAliveBit);
}

// Changes the link from 0 to 1 in one atomic step, so of several threads trying at once a single
// one gets true. Later calls fail until the link is 0 again, as SetUp makes it.
bool FXInstance::TryClaimPendingDelete() {
  std::uintptr_t expected = 0;
  return pendingLink_.compare_exchange_strong(expected, 1, std::memory_order_acq_rel);
}

FXParam* FXInstance::FindParam(tl_uint16 kind, tl_int16 index) {
  switch (kind) {
    case 1:
      return options_ ? options_->GetParam(index) : nullptr;
    case 2:
      return definition_ ? definition_->parameters.GetParam(index) : nullptr;
    case 3:
      return GetAttachment(index);
    default:
      return nullptr;
  }
}

FXParam* FXInstance::GetAttachment(tl_int32 index) {
  if (index < 0 || index >= attachmentCount_) return nullptr;
  tl_uint8* base = attachmentCount_ > 2 ? static_cast<tl_uint8*>(attachments_.external) : attachments_.inPlace[0];
  return reinterpret_cast<FXIntParamReal*>(base + index * kLocalValueBytes);
}

FXParam* FXFindInstanceParam(FXInstance* instance, tl_uint16 kind, tl_int16 index) {
  return instance ? instance->FindParam(kind, index) : nullptr;
}

FXInstance* FXGetInstanceParent(FXInstance* instance) { return instance ? instance->GetParent() : nullptr; }

tl_float32 FXGetRuntimeValue(FXInstance* instance, tl_int32 id) {
  FXInstanceGroup* record = instance ? instance->GetDrawRecord() : nullptr;
  if (!record) return 0.0f;
  tl_float32 value = 0.0f;
  // The manager's slot wins over the record's overrides: an id with 2.0 in the slot and 5.0 in an
  // override gives 2.0. Among overrides with the same key the first counts, and an unknown id
  // cannot be told from a stored 0.
  if (record->manager && record->manager->GetFloatSlot(id, &value)) return value;
  for (tl_int32 i = 0; record->overrides && i < record->overrideCount; ++i) {
    if (record->overrides[i].key == id) return record->overrides[i].value;
  }
  return 0.0f;
}

tl_int32 FXInstance::GetGroupIndex() const {
  // A definition in group 4 with an offset of 2 gives 6; without a definition the offset stands
  // alone.
  return (definition_ ? definition_->groupIndex : 0) + static_cast<tl_int32>(flags_ & kGroupOffsetMask);
}

const void* FXInstance::GetResourceKey() const { return definition_ ? definition_->resourceKey : nullptr; }

tl_int32 FXInstance::GetOptionCount() const { return options_ ? options_->count : 0; }

// Visits a parent before its children. For a root A with children B and C, where B has a child D,
// the order is A, B, D, C and then the next root.
FXInstance* FXInstance::NextInOrder() const {
  if (firstChild_) return firstChild_;
  const FXInstance* at = this;
  while (at) {
    if (at->next_) return at->next_;
    // An instance without a parent counts as a root, so every child needs its parent pointer set
    // or the climb ends too early.
    if (!at->parent_) break;
    at = at->parent_;
  }
  // `at` is a root now: the first root of the next draw record.
  FXInstanceGroup* record = at ? at->drawRecord_ : nullptr;
  for (record = record ? record->nextRecord : nullptr; record; record = record->nextRecord) {
    // Records that hold no roots are passed over; null after the last record ends the walk.
    if (record->firstRoot) return record->firstRoot;
  }
  return nullptr;
}

}  // namespace QFX
