// The effects manager: the table of loaded effect resources with their use counts, the
// forest of running instances with their shared draw records, the budget groups, the
// queue of retired instances waiting for release, the event handlers and fifty slots
// of caller data. It never draws, loads or allocates instance memory itself: all of
// that goes through its adapter.
//
// Threads: everything runs on the thread that runs Update, except QueueDelete, which any
// thread may call; it pushes onto a lock-free stack that the next Update drains with one
// exchange. QueueDeleteChildren walks the child lists that the owner changes, so it too
// belongs to the owner's thread (debug builds check it, as for the rest).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParam.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Math/MathTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXAdapter;
class FXCreatableEffect;
class FXInstanceBudget;
class FXInstance;
class FXManager;
class FXObjectType;
class FXParamSet;
class FXInstanceGroup;
struct FXInstanceBudgetStats;

// The base of the manager's event handlers.
class FXHandlerBase {
 public:
  FXHandlerBase(FXManager* manager, FXAdapter* adapter) : manager_(manager), adapter_(adapter) {}
  // 0
  virtual ~FXHandlerBase();
  // 1: true when the handler took the request.
  virtual bool Handle(const void* value, FXInstance* instance, FXParamSet* params) = 0;

 protected:
  FXManager* manager_;
  FXAdapter* adapter_;
};

class FXManager {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kUserSlotCount = 50;
  static constexpr tl_uint32 kNewInstanceReserve = 1000;
  // The unset value of the float slots, compared by value.
  static constexpr tl_float64 kUnsetFloatSlot = 2143289344.0;

  // Panics when FXSystemStartup has not run: the library's heaps do not exist yet.
  FXManager();
  virtual ~FXManager();
  FXManager(const FXManager&) = delete;
  FXManager& operator=(const FXManager&) = delete;

  // The two values after the heap are not used. Panics when the library is not started.
  bool Initialize(FXAdapter* adapter, TLKR::TLAllocator* heap, tl_int32 unused1, tl_int32 unused2, tl_int32 groupCount,
                  tl_uint32 releaseDelay);
  bool Finalize();
  void Update(tl_float32 timeStep);
  void EndUpdate() { inUpdate_ = 0; }
  bool IsInUpdate() const { return inUpdate_ != 0; }

  // Resources (the address of loaded effect data; never read here).
  bool RegisterResource(const void* resource);
  void UnregisterResource(const void* resource);
  bool IsResourceRegistered(const void* resource) const;
  bool IsResourceReferenced(const void* resource) const;
  void ReleaseUnreferencedResources();
  FXCreatableEffect* FindResourceEntry(const void* resource) const;
  // The index of the entry, or -1 (the end).
  tl_int32 FindResourceIterator(const void* resource) const;
  tl_uint32 GetResourceUseCount(tl_int32 position) const;
  tl_int32 FindResourceInsertIndex(const void* resource) const;
  tl_int32 GetResourceCount() const { return static_cast<tl_int32>(resources_.size()); }

  // Instances.
  FXInstance* SetUpEffectInstance(const void* resource, FXParamSet* options, const FXPosDir* placement, void* value,
                                  FXInstance* parent, bool budgeted, tl_int32 startArgument, tl_uint32 groupOffset,
                                  bool relativePosition, bool relativeOrientation, tl_uint32 attachFlags,
                                  const tl_int32* overrideKeys, const tl_float32* overrideValues,
                                  tl_int32 overrideCount);
  FXManager* DeleteInstance(FXInstance* instance);
  void DeleteChildren(FXInstance* instance);
  void DeleteAllInstances();
  void DeleteInstancesOfResource(const void* resource);
  // Any thread. False when the instance is already queued.
  bool QueueDelete(FXInstance* instance);
  // The instances queued from any thread deleted now (the update does it after its step).
  void DeletePendingInstances();
  // The owner's thread only: queues every descendant (not the instance itself).
  void QueueDeleteChildren(FXInstance* instance);
  FXInstance* GetLiveInstance(FXInstance* instance) const;
  void HideInstance(FXInstance* instance, tl_uint32 reason);
  void ShowInstance(FXInstance* instance, tl_uint32 reason);
  bool SetInstanceOverride(FXInstance* instance, tl_int32 key, tl_float32 value);
  // Null for an index outside the groups.
  FXInstanceBudget* GetGroup(tl_int32 index);
  tl_int32 GetGroupCount() const { return static_cast<tl_int32>(groups_.size()); }
  void GetGroupStatistics(tl_int32 index, FXInstanceBudgetStats* out);

  // Shared draw records.
  FXInstanceGroup* AcquireSharedDraw(FXInstance* parent, FXObjectType* definition, const tl_int32* overrideKeys,
                                        const tl_float32* overrideValues, tl_int32 overrideCount);
  void ReleaseSharedDraw(FXInstanceGroup* record);
  bool SetDrawOverride(FXInstanceGroup* record, tl_int32 key, tl_float32 value);

  // Events and data.
  // -1 (or any position past the end) appends; else inserts before that index.
  void AddHandler(FXHandlerBase* handler, tl_int32 position);
  bool DispatchToHandlers(FXInstance* instance, const void* value, FXParamSet* params);
  // 0 outside 0..49.
  std::uintptr_t GetUserSlot(tl_int32 index) const;
  // Outside 0..49 nothing is stored; the index is returned either way.
  tl_int32 SetUserSlot(tl_int32 index, std::uintptr_t value);
  // False (and 0.0) outside the table or for the unset value.
  bool GetFloatSlot(tl_int32 index, tl_float32* out) const;
  // Stores a run-time value by id; the slots below it that were never set hold the unset
  // value. A negative index stores nothing.
  void SetFloatSlot(tl_int32 index, tl_float32 value);
  FXAdapter* GetAdapter() const { return adapter_; }
  // The adapter's camera matrix (operation 95); null without an adapter.
  const tl_float32* GetCameraMatrix() const;
  TLKR::TLAllocator* GetHeap() const { return heap_; }
  void ReleaseMemory();

  // Views for the adapter and the tests.
  FXInstanceGroup* GetFirstRootRecord() const { return rootHead_; }
  FXInstance* GetFirstRetired() const { return retiredHead_; }
  tl_int32 CountRetired() const;
  tl_uint32 GetUpdatesSinceRetire() const { return updatesSinceRetire_; }
  tl_size GetNewInstanceCount() const { return newInstances_.size(); }

 private:
  tl_int32 RemoveResourceAt(tl_int32 position);
  void Retire(FXInstance* instance);
  void ReleaseRetired(FXInstance* instance);
  void ReleaseRetiredInstances();
  void ReleaseAllRetired();
  void RemoveRootRecord(FXInstanceGroup* record);
  void PushPending(FXInstance* instance);
  void AssertOwnerThread() const;
  void QueueDeleteDescendants(FXInstance* instance);

  TLKR::TLAllocator* heap_ = nullptr;
  FXInstanceGroup* rootHead_ = nullptr;
  FXInstanceGroup* rootTail_ = nullptr;
  FXInstance* retiredHead_ = nullptr;
  FXInstance* retiredTail_ = nullptr;
  tl_uint32 releaseDelay_ = 0;
  tl_uint32 updatesSinceRetire_ = 0;
  std::vector<FXHandlerBase*> handlers_;
  std::vector<FXInstance*> newInstances_;
  // Lock-free stack of queued instances; 1 is the empty stack.
  std::atomic<std::uintptr_t> pendingDelete_{1};
  FXPosDir defaultPlacement_;
  tl_uint8 inUpdate_ = 0;
  std::uintptr_t userSlots_[kUserSlotCount] = {};
  std::vector<tl_float32> floatSlots_;
  FXAdapter* adapter_ = nullptr;
  std::vector<FXInstanceBudget*> groups_;
  std::vector<FXCreatableEffect*> resources_;
  std::vector<tl_uint32> resourceUses_;
  // The thread that owns the manager (debug builds check it): set by Initialize.
  std::uintptr_t ownerThread_ = 0;
};

}  // namespace QFX
