/*
 * Carries effect instances from a resource key to their release. SetUpEffectInstance finds or
 * loads the resource, asks the budget about top-level instances, places the new instance and links
 * it under a parent or a new root record. Update steps the roots, then the budgets, then carries
 * out queued deletions and releases retired instances whose countdown has ended. DeleteInstance
 * takes an instance out of the tree and retires it, so its memory outlives the deletion for a
 * number of updates. Initialize must come first, and the work belongs to the thread that called
 * it; QueueDelete instead hands its instance over through an atomic stack.
 */
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"

#include <cstring>
#include <functional>
#include <thread>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXAdapter.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstanceBudget.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"
#include "Math/Quaternion.h"

TL_IMPLEMENT_RUNTIME_CLASS(QFX::FXManager, "FXManager");

namespace QFX {

namespace {

constexpr const char* kManagerSource = "ApplicationLibrary\\QFX\\FXLibrary\\source\\manager\\FXManager";
// Ends the pending stack. It cannot be an instance address, as instances are 16-byte aligned, and
// it is not 0, so even the last entry's link reads as queued.
constexpr std::uintptr_t kEmptyStack = 1;

void PanicWhenNotStarted() {
  if (FXIsSystemStarted()) return;
  TLPanic(kManagerSource, 174,
          "FXManagerを作る前にFXSystemStartup()を呼んでください。QFX::FXSystemStartup(), "
          "QFX::FXSystemShutdown()によってQFXの環境のライフサイクルを管理します。FXSystemStartup()の"
          "タイミングで小規模オブジェクトアロケータを初期化します");
}

// Setting the low bit keeps the value from being 0, which AssertOwnerThread takes as no owner yet.
std::uintptr_t ThisThread() { return std::hash<std::thread::id>()(std::this_thread::get_id()) | 1u; }

// The rotation of the quaternion with the position as translation (row vectors).
Mtx44 PlacementMatrix(const FXPosDir& p) {
  Quat q = {p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w};
  Mtx44 m;
  Mtx44FromQuat(&m, &q);
  m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
  m.m[3][0] = p.position.x;
  m.m[3][1] = p.position.y;
  m.m[3][2] = p.position.z;
  m.m[3][3] = 1.0f;
  return m;
}

// A row-vector matrix as the instance's 3x4 form (column vectors) and back.
Mtx34 ToMtx34(const Mtx44& in) {
  Mtx34 out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out.m[r][c] = in.m[c][r];
    out.m[r][3] = in.m[3][r];
  }
  return out;
}

Mtx44 ToMtx44(const Mtx34& in) {
  Mtx44 out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out.m[c][r] = in.m[r][c];
    out.m[3][r] = in.m[r][3];
  }
  out.m[0][3] = out.m[1][3] = out.m[2][3] = 0.0f;
  out.m[3][3] = 1.0f;
  return out;
}

// x * row 0 + y * row 1 + z * row 2 + row 3; the fourth lane is kept.
FXVector4 TransformPoint(const FXVector4& p, const Mtx44& m) {
  FXVector4 out = p;
  tl_float32* lanes[3] = {&out.x, &out.y, &out.z};
  for (int c = 0; c < 3; ++c) {
    // Summed in double and rounded once. The inputs come from p, so lanes already written to out
    // do not disturb later ones.
    const tl_float64 v = static_cast<tl_float64>(p.x) * m.m[0][c] + static_cast<tl_float64>(p.y) * m.m[1][c] +
                         static_cast<tl_float64>(p.z) * m.m[2][c] + m.m[3][c];
    *lanes[c] = static_cast<tl_float32>(v);
  }
  return out;
}

Quat ToQuat(const FXVector4& v) { return Quat{v.x, v.y, v.z, v.w}; }
FXVector4 ToVector(const Quat& q) { return FXVector4{q.x, q.y, q.z, q.w}; }

// Conjugate over the squared length; 0 when that length is not above 2^-23.
Quat QuatInverse(const Quat& q) {
  const tl_float32 lengthSq = static_cast<tl_float32>(static_cast<tl_float64>(q.x) * q.x + static_cast<tl_float64>(q.y) * q.y +
                                                      static_cast<tl_float64>(q.z) * q.z + static_cast<tl_float64>(q.w) * q.w);
  // Written as a negated comparison so that a NaN length also ends here. For (0, 0, 0, 2) the
  // squared length is 4 and the result (0, 0, 0, 0.5).
  if (!(lengthSq > 1.1920929e-7f)) return Quat{0.0f, 0.0f, 0.0f, 0.0f};
  Quat c;
  QuatConjugate(&c, &q);
  const tl_float64 k = 1.0 / static_cast<tl_float64>(lengthSq);
  return Quat{static_cast<tl_float32>(c.x * k), static_cast<tl_float32>(c.y * k), static_cast<tl_float32>(c.z * k),
              static_cast<tl_float32>(c.w * k)};
}

FXVector4 Rotate(const FXVector4& r, const Quat& by) {
  Quat a = ToQuat(r);
  Quat out;
  QuatMultiply(&out, &a, &by);
  return ToVector(out);
}

}  // namespace

FXHandlerBase::~FXHandlerBase() {}

FXManager::FXManager() {
  PanicWhenNotStarted();
  std::memset(&defaultPlacement_, 0, sizeof(defaultPlacement_));
  // Zeroed memory is no rotation; w = 1 makes it the identity.
  defaultPlacement_.rotation.w = 1.0f;
}

FXManager::~FXManager() {
  if (adapter_) Finalize();
}

void FXManager::AssertOwnerThread() const {
#ifndef NDEBUG
  if (ownerThread_ != 0 && ownerThread_ != ThisThread()) {
    TLPanic(kManagerSource, 0, "FXManager used outside the thread that runs its update");
  }
#endif
}

bool FXManager::Initialize(FXAdapter* adapter, TLKR::TLAllocator* heap, tl_int32, tl_int32, tl_int32 groupCount,
                           tl_uint32 releaseDelay) {
  PanicWhenNotStarted();
  // A second Initialize tears down the earlier state first, while the old adapter and heap are
  // still set.
  if (adapter_) Finalize();
  ownerThread_ = ThisThread();
  adapter_ = adapter;
  heap_ = heap;
  rootHead_ = rootTail_ = nullptr;
  retiredHead_ = retiredTail_ = nullptr;
  // Starting at the full delay gives the first retired instance the whole countdown.
  releaseDelay_ = updatesSinceRetire_ = releaseDelay;
  newInstances_.clear();
  newInstances_.reserve(kNewInstanceReserve);
  pendingDelete_.store(kEmptyStack, std::memory_order_release);
  // One spare budget follows the requested ones, and a negative count is taken as 0: 4 groups make
  // 5 budgets, with indices 0 to 4.
  const tl_int32 count = (groupCount < 0 ? 0 : groupCount) + 1;
  groups_.reserve(static_cast<tl_size>(count));
  for (tl_int32 i = 0; i < count; ++i) {
    FXInstanceBudget* group = new FXInstanceBudget();
    group->Reset(this, nullptr);
    groups_.push_back(group);
  }
  std::memset(userSlots_, 0, sizeof(userSlots_));
  floatSlots_.clear();
  return true;
}

bool FXManager::Finalize() {
  AssertOwnerThread();
  // Deleting the instances first lowers the use counts, so that the next call finds the resources
  // unused. The adapter stays set until the retired list is empty, because ReleaseRetired returns
  // instances through it.
  DeleteAllInstances();
  ReleaseUnreferencedResources();
  ReleaseAllRetired();
  retiredTail_ = nullptr;
  // Every instance is dead now: what is still queued needs no deletion.
  pendingDelete_.store(kEmptyStack, std::memory_order_release);
  adapter_ = nullptr;
  heap_ = nullptr;
  handlers_.clear();
  releaseDelay_ = updatesSinceRetire_ = 0;
  for (FXInstanceBudget* group : groups_) delete group;
  groups_.clear();
  newInstances_.clear();
  std::memset(userSlots_, 0, sizeof(userSlots_));
  floatSlots_.clear();
  return true;
}

void FXManager::Update(tl_float32 timeStep) {
  AssertOwnerThread();
  inUpdate_ = 1;
  // Stops at the delay, so no later countdown can exceed it.
  if (updatesSinceRetire_ < releaseDelay_) ++updatesSinceRetire_;
  if (adapter_) adapter_->UpdateRoots(timeStep, rootHead_, this);
  const tl_float32 time = adapter_ ? adapter_->GetCurrentTime() : 0.0f;
  for (FXInstanceBudget* group : groups_) group->Update(time);
  // Instances deleted since they were listed are still readable, as retired ones are released only
  // further down, after this list has been emptied.
  for (FXInstance* instance : newInstances_) {
    if (instance->IsAlive()) instance->SetSettled();
  }
  newInstances_.clear();
  newInstances_.reserve(kNewInstanceReserve);
  // Deleting comes before releasing, so with a delay of 0 a queued instance is both retired and
  // released in this same update.
  DeletePendingInstances();
  ReleaseRetiredInstances();
}

void FXManager::DeletePendingInstances() {
  // Takes the whole stack in one exchange; what other threads queue from here on waits for the
  // next call. Acquire makes the links written by the pushing threads visible.
  std::uintptr_t top = pendingDelete_.exchange(kEmptyStack, std::memory_order_acq_rel);
  while (top != kEmptyStack && top != 0) {
    FXInstance* instance = reinterpret_cast<FXInstance*>(top);
    // The link is read before the deletion and is not reset, so the instance still counts as
    // queued and cannot be claimed again. One that was deleted directly in the meantime is turned
    // away by DeleteInstance.
    top = instance->PendingLink().load(std::memory_order_acquire);
    DeleteInstance(instance);
  }
}

// ---- resources ----

bool FXManager::RegisterResource(const void* resource) {
  AssertOwnerThread();
  // Registering a known key replaces it, which also deletes the instances that use the old entry.
  if (FindResourceEntry(resource)) UnregisterResource(resource);
  if (!adapter_) return false;
  FXCreatableEffect* entry = nullptr;
  // Starts as true, so a failed load that leaves it untouched is not remembered.
  bool retry = true;
  const bool loaded = adapter_->LoadResource(heap_, resource, &entry, &retry);
  if (!loaded || !entry) {
    if (retry) return false;
    // A failure that is not worth retrying gets an entry of its own, so later lookups find the key
    // and do not ask the adapter to load it again.
    void* memory = TLAllocate(sizeof(FXCreatableEffectInvalid), alignof(FXCreatableEffectInvalid), heap_);
    if (!memory) return false;
    entry = new (memory) FXCreatableEffectInvalid();
    entry->resourceKey = resource;
  }
  // Looked up after the load. The entry and its use count go in at the same position, since the
  // two arrays are matched by index, and the keys must stay ascending for the binary searches.
  const tl_int32 at = FindResourceInsertIndex(resource);
  if (at < 0) {
    resources_.push_back(entry);
    resourceUses_.push_back(0);
  } else {
    resources_.insert(resources_.begin() + at, entry);
    resourceUses_.insert(resourceUses_.begin() + at, 0);
  }
  return true;
}

void FXManager::UnregisterResource(const void* resource) {
  const tl_int32 at = FindResourceIterator(resource);
  if (at < 0) return;
  if (resourceUses_[static_cast<tl_size>(at)] > 0) DeleteInstancesOfResource(resource);
  // Deleting may not move the table, but look again to be safe.
  const tl_int32 now = FindResourceIterator(resource);
  if (now >= 0) RemoveResourceAt(now);
}

tl_int32 FXManager::RemoveResourceAt(tl_int32 position) {
  const tl_size at = static_cast<tl_size>(position);
  resourceUses_.erase(resourceUses_.begin() + position);
  FXCreatableEffect* entry = resources_[at];
  // The manager built this kind of entry in its own heap, so it destroys and frees it here; other
  // entries go back to the adapter by key.
  if (entry && entry->GetRuntimeClass() == FXCreatableEffectInvalid::GetRuntimeClassStatic()) {
    entry->~FXCreatableEffect();
    TLDeallocate(entry);
  } else if (entry && adapter_) {
    adapter_->ReleaseResource(entry->resourceKey);
  }
  resources_.erase(resources_.begin() + position);
  // The following entry has slid into this position, so a sweep goes on from the same index.
  return position;
}

bool FXManager::IsResourceRegistered(const void* resource) const { return FindResourceEntry(resource) != nullptr; }

bool FXManager::IsResourceReferenced(const void* resource) const {
  // Compares the key each root record was made for, so a resource used only by child instances is
  // not found here; the use counts include those.
  for (FXInstanceGroup* record = rootHead_; record; record = record->nextRecord) {
    if (record->resourceKey == resource) return true;
  }
  return false;
}

void FXManager::ReleaseUnreferencedResources() {
  tl_int32 i = 0;
  while (i < static_cast<tl_int32>(resources_.size())) {
    if (resourceUses_[static_cast<tl_size>(i)] == 0) {
      i = RemoveResourceAt(i);
    } else {
      ++i;
    }
  }
}

// Binary search over keys ordered by address, testing both ends of the range on each pass. With
// keys 10, 20, 30, 40 and 30 wanted, the range 0-3 shrinks to 1-3, then to 1-2, where the upper
// end matches.
tl_int32 FXManager::FindResourceIterator(const void* resource) const {
  if (resources_.empty()) return -1;
  const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(resource);
  auto keyAt = [this](tl_int32 i) {
    return reinterpret_cast<std::uintptr_t>(resources_[static_cast<tl_size>(i)]->resourceKey);
  };
  tl_int32 lo = 0;
  tl_int32 hi = static_cast<tl_int32>(resources_.size()) - 1;
  for (;;) {
    if (keyAt(lo) == key) return lo;
    if (keyAt(hi) == key) return hi;
    // Both ends have been tested, so neighbours leave nothing in between.
    if (hi - lo <= 1) return -1;
    const tl_int32 mid = (lo + hi) / 2;
    if (keyAt(mid) < key) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
}

FXCreatableEffect* FXManager::FindResourceEntry(const void* resource) const {
  const tl_int32 at = FindResourceIterator(resource);
  return at < 0 ? nullptr : resources_[static_cast<tl_size>(at)];
}

tl_uint32 FXManager::GetResourceUseCount(tl_int32 position) const {
  if (position < 0 || position >= static_cast<tl_int32>(resourceUses_.size())) return 0;
  return resourceUses_[static_cast<tl_size>(position)];
}

// Gives the index to insert before, or -1 to append. With keys 10, 20, 40 a new 30 narrows the
// range to 1-2 and yields 2. The search can rely on the key lying below the last one, because the
// other case has already returned.
tl_int32 FXManager::FindResourceInsertIndex(const void* resource) const {
  const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(resource);
  auto keyAt = [this](tl_int32 i) {
    return reinterpret_cast<std::uintptr_t>(resources_[static_cast<tl_size>(i)]->resourceKey);
  };
  if (resources_.empty()) return -1;
  const tl_int32 last = static_cast<tl_int32>(resources_.size()) - 1;
  if (!(key < keyAt(last))) return -1;
  if (key < keyAt(0)) return 0;
  tl_int32 lo = 0;
  tl_int32 hi = last;
  while (hi != lo + 1) {
    const tl_int32 mid = (lo + hi) / 2;
    if (keyAt(mid) < key) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return hi;
}

// ---- instances ----

FXInstance* FXManager::SetUpEffectInstance(const void* resource, FXParamSet* options, const FXPosDir* placement,
                                           void* value, FXInstance* parent, bool budgeted, tl_int32 startArgument,
                                           tl_uint32 groupOffset, bool relativePosition, bool relativeOrientation,
                                           tl_uint32 attachFlags, const tl_int32* overrideKeys,
                                           const tl_float32* overrideValues, tl_int32 overrideCount) {
  AssertOwnerThread();
  if (!adapter_) return nullptr;
  FXCreatableEffect* entry = FindResourceEntry(resource);
  if (!entry) {
    // Resources are loaded on first use; a failed load shows as an entry that is still absent.
    RegisterResource(resource);
    entry = FindResourceEntry(resource);
  }
  if (!entry) return nullptr;
  FXObjectType* definition = entry->GetObjectType(this);
  if (!definition) return nullptr;
  // A dead parent has left its tree, and its link fields now serve the retired list.
  if (parent && parent->IsDead()) return nullptr;
  const bool attached = parent && (attachFlags & 1u) != 0;
  const FXPosDir where = placement ? *placement : defaultPlacement_;

  FXInstanceBudget* group = nullptr;
  if (!parent) {
    group = GetGroup(definition->groupIndex);
    // Only top-level instances ask the budget. `budgeted` is passed as the force argument: such an
    // instance is let in at once and registered below, where the budget may hide it later, while
    // an unregistered one is limited only here, at its start.
    if (!group || !group->Admit(adapter_->GetCurrentTime(), budgeted)) return nullptr;
  }
  const bool flagA = definition->GetFlagA() || (options && options->flagA);
  const bool flagB = definition->GetFlagB() || (options && options->flagB);
  FXInstance* instance = nullptr;
  void* host = nullptr;
  adapter_->AllocateInstance(parent ? parent->GetHost() : nullptr, flagA, flagB, definition, &instance, &host);
  if (!instance || !host) return nullptr;
  instance->SetState(0xFFFFFFFFu);
  // Takes a temporary hold that keeps the record in existence through SetUp; it is given back
  // right after.
  FXInstanceGroup* record = AcquireSharedDraw(parent, definition, overrideKeys, overrideValues, overrideCount);
  if (!record) {
    adapter_->ReleaseInstance(instance, flagA, flagB);
    return nullptr;
  }
  ++record->instanceCount;
  const tl_int32 position = FindResourceIterator(definition->resourceKey);
  // Balanced by the decrement in DeleteInstance. UnregisterResource and the sweep of unused
  // resources rely on this count.
  if (position >= 0) ++resourceUses_[static_cast<tl_size>(position)];
  const FXInstanceCreateNotice setUp(instance, attached, 0, startArgument);
  adapter_->BindInstance(host, &setUp, parent, record);
  if (!parent) {
    if (budgeted) {
      // The entry is remembered in the record, where DeleteInstance finds it to leave the budget.
      group->Register(&record->budgetEntry, instance);
    } else {
      record->budgetEntry = FXInstanceBudget::Placeholder();
    }
  }

  // Local transform and world matrix.
  FXPosDir local = where;
  Mtx44 parentMatrix = Mtx44Identity;
  Quat parentRotation = {0.0f, 0.0f, 0.0f, 1.0f};
  if (parent) {
    parentMatrix = ToMtx44(parent->GetWorldMatrix());
    QuatFromMtx44(&parentRotation, &parentMatrix);
  }
  // An attached instance keeps its local transform in the parent's space, a detached one in world
  // space. When the placement already comes in that space, nothing needs converting.
  const bool unchanged = relativePosition == attached && relativeOrientation == attached;
  if (attached && !unchanged) {
    // Converts world values into the parent's space or, further down, relative values into world
    // space. With an unrotated parent at x = 10 and a position of x = 1, an attached absolute
    // placement becomes x = -9 and a detached relative one x = 11.
    if (!relativePosition) {
      Mtx44 inverse;
      InverseRigidMatrix44(&inverse, &parentMatrix);
      local.position = TransformPoint(where.position, inverse);
    }
    if (!relativeOrientation) local.rotation = Rotate(where.rotation, QuatInverse(parentRotation));
  } else if (!attached && !unchanged) {
    if (relativePosition && parent) local.position = TransformPoint(where.position, parentMatrix);
    if (relativeOrientation && parent) local.rotation = Rotate(where.rotation, parentRotation);
  }
  Mtx34 world;
  if (!attached) {
    world = ToMtx34(PlacementMatrix(local));
  } else if (placement) {
    Mtx44 combined;
    const Mtx44 own = PlacementMatrix(local);
    // With row vectors the instance's own matrix stands on the left and is applied before the
    // parent's.
    Mtx44Multiply(&combined, &own, &parentMatrix);
    world = ToMtx34(combined);
  } else {
    world = parent->GetWorldMatrix();
  }

  // The second value lacks the settled bit; such an instance is put into newInstances_ below, and
  // the next Update sets the bit.
  const tl_uint32 initialState = inUpdate_ ? 0xFFFFFFFFu : FXInstance::kShownMask;
  const bool setUpOk = instance->SetUp(heap_, this, definition, local, world, options, value, groupOffset, budgeted,
                                       parent, record, initialState);
  ReleaseSharedDraw(record);
  // An instance that is dead after SetUp is not linked into the tree.
  if (instance->IsDead()) return nullptr;
  if (parent) {
    parent->AddChild(instance, heap_);
  } else {
    record->AddTopInstance(instance);
    record->nextRecord = rootHead_;
    rootHead_ = record;
    if (!rootTail_) rootTail_ = record;
  }
  // Checked only after linking, because DeleteInstance expects to unlink the instance from its
  // parent or record.
  if (!setUpOk) {
    DeleteInstance(instance);
    return nullptr;
  }
  // A step of zero length runs the first trigger check at once without advancing the times.
  instance->Start(this, 0.0f, 0.0f);
  if (!inUpdate_) newInstances_.push_back(instance);
  return instance;
}

void FXManager::RemoveRootRecord(FXInstanceGroup* record) {
  FXInstanceGroup* previous = nullptr;
  for (FXInstanceGroup* at = rootHead_; at; previous = at, at = at->nextRecord) {
    if (at != record) continue;
    if (previous) {
      previous->nextRecord = at->nextRecord;
    } else {
      rootHead_ = at->nextRecord;
    }
    // The tail moves back to the predecessor, or to null when this was the only record.
    if (rootTail_ == record) rootTail_ = previous;
    record->nextRecord = nullptr;
    return;
  }
}

FXManager* FXManager::DeleteInstance(FXInstance* instance) {
  AssertOwnerThread();
  if (!instance || instance->IsDead()) return nullptr;
  const tl_int32 position = FindResourceIterator(instance->GetResourceKey());
  FXInstance* parent = instance->GetParent();
  FXInstanceGroup* record = instance->GetDrawRecord();
  // Children of a budgeted instance die with it. Those of any other instance survive and are
  // handed on further down.
  if (instance->IsBudgeted()) {
    DeleteChildren(instance);
    // Only a root holds a place in its group's budget list (the record's position).
    if (!parent && record) {
      if (FXInstanceBudget* group =
              GetGroup(instance->GetDefinition() ? instance->GetDefinition()->groupIndex : 0)) {
        // Must come before the instance is retired, or the budget would still list and count it.
        group->Unregister(record->budgetEntry);
      }
      record->budgetEntry = FXInstanceBudget::Placeholder();
    }
  }
  if (position >= 0 && resourceUses_[static_cast<tl_size>(position)] > 0) --resourceUses_[static_cast<tl_size>(position)];
  // The adapter lets go of the instance while its tree is still whole: its children and
  // siblings are where they were (the hosts move their handles along the tree).
  if (adapter_) adapter_->OnInstanceDeleted(instance->GetHost());
  if (parent) {
    parent->RemoveChild(instance);
  } else if (record) {
    record->RemoveTopInstance(instance);
  }
  FXInstance* child = instance->GetFirstChild();
  instance->SetFirstChild(nullptr);
  while (child) {
    // Read first, because adding the child elsewhere rewrites its sibling link.
    FXInstance* next = child->GetNextSibling();
    // Surviving children move up one level, to the deleted instance's parent or, without one, to
    // the top of the record.
    if (parent) {
      parent->AddChild(child, heap_);
      child->SetParent(parent);
    } else if (record) {
      record->AddTopInstance(child);
    }
    child = next;
  }
  // An empty record leaves the chain here, but it exists until its last reference is released.
  if (record && !record->firstRoot) RemoveRootRecord(record);
  // Comes last, as retiring reuses the parent and sibling fields needed above.
  Retire(instance);
  return this;
}

void FXManager::DeleteChildren(FXInstance* instance) {
  if (!instance) return;
  FXInstance* child = instance->GetFirstChild();
  while (child) {
    FXInstance* next = child->GetNextSibling();
    // Going depth first leaves the child without children of its own, so DeleteInstance has none
    // to hand on.
    DeleteChildren(child);
    DeleteInstance(child);
    child = next;
  }
}

void FXManager::DeleteAllInstances() {
  while (rootHead_) {
    FXInstance* first = rootHead_->firstRoot;
    // An empty record has to be removed here, or the loop would not end. Children that move to the
    // top when their parent goes are met again in a later pass.
    if (!first) {
      RemoveRootRecord(rootHead_);
      continue;
    }
    DeleteInstance(first);
  }
}

void FXManager::DeleteInstancesOfResource(const void* resource) {
  // Clears matching instances from the front, where each deletion may change the first root or the
  // first record; the walk below needs a start that stays.
  while (rootHead_ && rootHead_->firstRoot && rootHead_->firstRoot->GetResourceKey() == resource) {
    FXInstance* first = rootHead_->firstRoot;
    DeleteChildren(first);
    DeleteInstance(first);
  }
  FXInstance* at = rootHead_ ? rootHead_->firstRoot : nullptr;
  while (at) {
    if (at->GetResourceKey() != resource) {
      at = at->NextInOrder();
      continue;
    }
    // Go on from where the instance's subtree ends: its next sibling, else an
    // ancestor's, else the next record's first root.
    FXInstance* after = nullptr;
    for (const FXInstance* up = at; up && !after; up = up->GetParent()) {
      if (up->GetNextSibling()) after = up->GetNextSibling();
      if (!up->GetParent() && !after) {
        for (FXInstanceGroup* r = up->GetDrawRecord() ? up->GetDrawRecord()->nextRecord : nullptr; r && !after;
             r = r->nextRecord) {
          after = r->firstRoot;
        }
      }
    }
    // Takes the whole subtree, including children made from other resources. `after` lies outside
    // it and so remains valid.
    DeleteChildren(at);
    DeleteInstance(at);
    at = after;
  }
}

void FXManager::PushPending(FXInstance* instance) {
  const std::uintptr_t self = reinterpret_cast<std::uintptr_t>(instance);
  std::uintptr_t top = pendingDelete_.load(std::memory_order_relaxed);
  do {
    instance->PendingLink().store(top, std::memory_order_relaxed);
  } while (!pendingDelete_.compare_exchange_weak(top, self, std::memory_order_release, std::memory_order_relaxed));
}

bool FXManager::QueueDelete(FXInstance* instance) {
  // Of several callers only one wins the claim. Pushing an instance twice would overwrite its link
  // and could close the stack into a loop.
  if (!instance || !instance->TryClaimPendingDelete()) return false;
  PushPending(instance);
  return true;
}

void FXManager::QueueDeleteChildren(FXInstance* instance) {
  // The walk reads the child lists the owner changes: the owner's thread only.
  AssertOwnerThread();
  QueueDeleteDescendants(instance);
}

void FXManager::QueueDeleteDescendants(FXInstance* instance) {
  if (!instance) return;
  for (FXInstance* child = instance->GetFirstChild(); child; child = child->GetNextSibling()) {
    // Descendants are pushed before their parent and so come off the stack after it. If the
    // parent's deletion moves them up a level, their own entries still delete them. The starting
    // instance itself is not queued.
    QueueDeleteDescendants(child);
    QueueDelete(child);
  }
}

FXInstance* FXManager::GetLiveInstance(FXInstance* instance) const {
  // Reads the instance's state, so the pointer must refer to one that has not yet been released.
  return instance && instance->IsAlive() ? instance : nullptr;
}

FXInstanceBudget* FXManager::GetGroup(tl_int32 index) {
  if (index < 0 || index >= static_cast<tl_int32>(groups_.size())) return nullptr;
  return groups_[static_cast<tl_size>(index)];
}

void FXManager::HideInstance(FXInstance* instance, tl_uint32 reason) {
  if (!GetLiveInstance(instance)) return;
  if (FXInstanceBudget* group = GetGroup(instance->GetGroupIndex())) group->HideTree(instance, reason);
}

void FXManager::ShowInstance(FXInstance* instance, tl_uint32 reason) {
  if (!GetLiveInstance(instance)) return;
  if (FXInstanceBudget* group = GetGroup(instance->GetGroupIndex())) group->ShowTree(instance, reason);
}

bool FXManager::SetInstanceOverride(FXInstance* instance, tl_int32 key, tl_float32 value) {
  if (!GetLiveInstance(instance) || !instance->GetDrawRecord()) return false;
  return SetDrawOverride(instance->GetDrawRecord(), key, value);
}

void FXManager::GetGroupStatistics(tl_int32 index, FXInstanceBudgetStats* out) {
  if (!out) return;
  // The last group is the spare one past the group count.
  if (index >= 0 && index < static_cast<tl_int32>(groups_.size()) - 1) {
    groups_[static_cast<tl_size>(index)]->GetStats(index, adapter_ ? adapter_->GetCurrentTime() : 0.0f, out);
    return;
  }
  out->group = -1;
  out->fraction = -1.0f;
  out->requests = out->admitted = out->hidden = out->shown = 0xFFFFFFFFu;
}

// ---- draw records ----

FXInstanceGroup* FXManager::AcquireSharedDraw(FXInstance* parent, FXObjectType* definition,
                                                 const tl_int32* overrideKeys, const tl_float32* overrideValues,
                                                 tl_int32 overrideCount) {
  FXInstanceGroup* record;
  // A child shares its parent's record and with it the value pairs; keys passed for a child are
  // not used.
  if (parent) {
    record = parent->GetDrawRecord();
    if (!record) return nullptr;
  } else {
    record = adapter_ ? adapter_->CreateSharedDrawRecord(this) : nullptr;
    if (!record) return nullptr;
    record->manager = this;
    record->resourceKey = definition->resourceKey;
    record->drawSet = definition->drawSet;
    record->overrides = nullptr;
    record->overrideCount = 0;
    if (overrideKeys && overrideCount > 0) {
      void* memory = TLAllocate(sizeof(FXDrawOverride) * static_cast<tl_size>(overrideCount), alignof(FXDrawOverride),
                                heap_);
      if (!memory) {
        // Nobody holds the record yet, so it goes straight back to the adapter.
        adapter_->ReleaseSharedDrawRecord(record);
        return nullptr;
      }
      record->overrides = static_cast<FXDrawOverride*>(memory);
      record->overrideCount = overrideCount;
      // Pairs start at 0 and get their values by key afterwards. With the keys 7, 7 and the values
      // 1, 2 the first pair ends at 2 and the second stays 0, because SetDrawOverride changes the
      // first match only.
      for (tl_int32 i = 0; i < overrideCount; ++i) record->overrides[i] = FXDrawOverride{overrideKeys[i], 0.0f};
      if (overrideValues) {
        for (tl_int32 i = 0; i < overrideCount; ++i) SetDrawOverride(record, overrideKeys[i], overrideValues[i]);
      }
    }
  }
  ++record->referenceCount;
  return record;
}

void FXManager::ReleaseSharedDraw(FXInstanceGroup* record) {
  if (!record) return;
  if (--record->referenceCount > 0) return;
  // The pairs came from the manager's heap, so they are freed here before the adapter takes the
  // record back.
  if (record->overrides) {
    TLDeallocate(record->overrides);
    record->overrides = nullptr;
    record->overrideCount = 0;
  }
  if (adapter_) adapter_->ReleaseSharedDrawRecord(record);
}

bool FXManager::SetDrawOverride(FXInstanceGroup* record, tl_int32 key, tl_float32 value) {
  if (!record) return false;
  for (tl_int32 i = 0; i < record->overrideCount; ++i) {
    if (record->overrides[i].key != key) continue;
    record->overrides[i].value = value;
    return true;
  }
  return false;
}

// ---- retirement ----

void FXManager::Retire(FXInstance* instance) {
  // The countdown is relative to the instance retired before. With a delay of 3, A gets 3; if B
  // follows two updates later it gets 2, starts counting once A is released on the third update,
  // and goes on the fifth, three updates after its own retirement.
  instance->Retire(updatesSinceRetire_);
  instance->SetRetiredLink(nullptr);
  if (retiredTail_) {
    retiredTail_->SetRetiredLink(instance);
  } else {
    retiredHead_ = instance;
  }
  retiredTail_ = instance;
  // Another instance retired before the next update gets 0 and is released together with this one.
  updatesSinceRetire_ = 0;
}

void FXManager::ReleaseRetired(FXInstance* instance) {
  const bool flagA = instance->RetireFlagA();
  const bool flagB = instance->RetireFlagB();
  instance->ReleaseResources(this);
  if (adapter_) adapter_->ReleaseInstance(instance, flagA, flagB);
}

void FXManager::ReleaseRetiredInstances() {
  // Only the head counts down, as the others wait relative to it; the loop then releases the head
  // and those behind it whose count is 0.
  if (retiredHead_) retiredHead_->CountDown();
  while (retiredHead_ && retiredHead_->GetCountdown() == 0) {
    FXInstance* instance = retiredHead_;
    // The link must be read before the release, which gives the instance back to the adapter.
    retiredHead_ = instance->GetRetiredLink();
    ReleaseRetired(instance);
  }
  // A tail left over would make the next Retire write into a released instance.
  if (!retiredHead_) retiredTail_ = nullptr;
}

void FXManager::ReleaseAllRetired() {
  // Ignores the countdowns, so even an instance retired a moment ago goes now.
  while (retiredHead_) {
    FXInstance* instance = retiredHead_;
    retiredHead_ = instance->GetRetiredLink();
    ReleaseRetired(instance);
  }
  retiredTail_ = nullptr;
}

tl_int32 FXManager::CountRetired() const {
  tl_int32 n = 0;
  for (FXInstance* at = retiredHead_; at; at = at->GetRetiredLink()) ++n;
  return n;
}

void FXManager::ReleaseMemory() {
  AssertOwnerThread();
  // Does nothing while a root record remains, since live instances still need their memory.
  if (rootHead_) return;
  // No instance is alive: the queued ones are retired already, and the instances made
  // outside an update are about to be released.
  pendingDelete_.exchange(kEmptyStack, std::memory_order_acq_rel);
  newInstances_.clear();
  ReleaseAllRetired();
  FXTrimSmallObjectHeaps();
}

// ---- handlers and data ----

void FXManager::AddHandler(FXHandlerBase* handler, tl_int32 position) {
  // A position outside the list, including one equal to its size, appends.
  if (position < 0 || position >= static_cast<tl_int32>(handlers_.size())) {
    handlers_.push_back(handler);
  } else {
    handlers_.insert(handlers_.begin() + position, handler);
  }
}

bool FXManager::DispatchToHandlers(FXInstance* instance, const void* value, FXParamSet* params) {
  for (FXHandlerBase* handler : handlers_) {
    // The first handler that returns true ends the search, so the list order is the priority.
    // Handle must not add handlers, which could invalidate this loop's iterators.
    if (handler && handler->Handle(value, instance, params)) return true;
  }
  return false;
}

std::uintptr_t FXManager::GetUserSlot(tl_int32 index) const {
  // An index out of range reads as 0, just like a slot that holds 0.
  return index >= 0 && index < kUserSlotCount ? userSlots_[index] : 0;
}

tl_int32 FXManager::SetUserSlot(tl_int32 index, std::uintptr_t value) {
  if (index >= 0 && index < kUserSlotCount) userSlots_[index] = value;
  return index;
}

bool FXManager::GetFloatSlot(tl_int32 index, tl_float32* out) const {
  if (index >= 0 && index < static_cast<tl_int32>(floatSlots_.size())) {
    const tl_float32 v = floatSlots_[static_cast<tl_size>(index)];
    // A slot holding the marker counts as never set, so storing that very value makes the slot
    // read as unset.
    if (static_cast<tl_float64>(v) != kUnsetFloatSlot) {
      if (out) *out = v;
      return true;
    }
  }
  if (out) *out = 0.0f;
  return false;
}

void FXManager::SetFloatSlot(tl_int32 index, tl_float32 value) {
  // The upper bound limits the table to 65536 values; other indices are ignored.
  if (index < 0 || index >= (1 << 16)) return;
  if (static_cast<tl_size>(index) >= floatSlots_.size()) {
    // Slots skipped by growing are filled with the marker: setting slot 5 in an empty table leaves
    // 0 to 4 unset, and GetFloatSlot returns false with 0.0 for them.
    floatSlots_.resize(static_cast<tl_size>(index) + 1, static_cast<tl_float32>(kUnsetFloatSlot));
  }
  floatSlots_[static_cast<tl_size>(index)] = value;
}

const tl_float32* FXManager::GetCameraMatrix() const { return adapter_ ? adapter_->GetCameraMatrix() : nullptr; }

}  // namespace QFX
