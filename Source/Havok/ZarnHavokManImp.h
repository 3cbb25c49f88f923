// The game's physics manager: starts the physics kit on the game's memory, makes the
// job queue and pool, the one world with the game's filters and border, and steps the
// world once per frame in two halves (Step, then PostStep after the effects update).
// It also gives the two character threads their kit memory and offers a debug page
// with the multithreaded-update switch. Main thread only, but for the thread-memory
// calls, which each character thread makes on itself.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Platform/Physics/hkBase.h"

namespace TLUT {
class TLReferenceCountObject;
}  // namespace TLUT

class hkaDefaultChunkCache;
class hkpCollisionFilterList;
class hkpConstrainedSystemFilter;

namespace TLKR {
class TLAllocator;
}

namespace NS_ZARN {

class DbgMenuNode;
class DbgMenuItem;
class ZarnCollisionFilter;
class ZarnPhysWorld;

// The allocator under the kit's whole memory system: the "HAVOK" game heap, 16-byte
// blocks; a failed block runs the heap's maintenance and is tried once more.
class ZarnHavokSystemMemoryAllocator : public hkMemoryAllocator {
 public:
  // The heap is the "HAVOK" game heap unless a test gives another.
  explicit ZarnHavokSystemMemoryAllocator(TLKR::TLAllocator* heap = nullptr);
  void* blockAlloc(int numBytes) override;
  void blockFree(void* p, int numBytes) override;
  void* RecoverAndAllocate(int numBytes);
  TLKR::TLAllocator* GetHeap() const;

 private:
  TLKR::TLAllocator* heap_;
};

// The release of a pair queued with DelayDeleteManImp::PushPair (a packfile buffer and
// its size): the kit objects the packfile placed in the buffer go, then the buffer's
// block and the record.
void ReleasePhysicsPair(void* record);

class ZarnHavokManImp {
 public:
  static constexpr tl_int32 kSolverBufferSize = 6291456;
  static constexpr tl_int32 kJobTypeCount = 21;
  static constexpr tl_int32 kTimerStreamSize = 1048576;
  // Decompressed chunks the animation cache holds at most.
  static constexpr int kChunkCacheChunks = 256;
  static constexpr hkUint32 kDisabledReports[8] = {0x3C77F996, 0xF013323D, 0xAF55ADDE, 0xF043D534,
                                                   0xF02E32E1, 0xAD67888A, 0x891B5A7C, 0xAD6BD8AD};

  // Starts the kit; the debug page goes under the root when there is one.
  explicit ZarnHavokManImp(DbgMenuNode* debugRoot = nullptr);
  virtual ~ZarnHavokManImp();
  ZarnHavokManImp(const ZarnHavokManImp&) = delete;
  ZarnHavokManImp& operator=(const ZarnHavokManImp&) = delete;

  // The one manager, on the main game heap (nothing when it exists or has no room).
  static ZarnHavokManImp* Create(DbgMenuNode* debugRoot);
  static ZarnHavokManImp* GetInstance();
  // Shuts the manager down and deletes it.
  static void Destroy();

  // Job system, world and filters; nothing when the world exists.
  void Init();
  void Step(tl_float32 dt);
  void PostStep();
  // Releases filters, world and job queue; nothing without a world.
  void Shutdown();

  void AttachChrInsManThreadMemory();
  void AttachChrProxyThreadMemory();
  void DetachChrInsManThreadMemory();
  void DetachChrProxyThreadMemory();

  ZarnPhysWorld* GetWorld() const { return world_; }
  // The cache of decompressed animation chunks (from Init to Shutdown; null otherwise),
  // handed to the animation layer while it exists.
  hkaDefaultChunkCache* GetChunkCache() const { return chunkCache_; }
  hkJobQueue* GetJobQueue() const { return jobQueue_; }
  hkCpuJobThreadPool* GetThreadPool() const { return threadPool_; }
  hkpCollisionFilterList* GetFilterList() const { return filterList_; }
  ZarnCollisionFilter* GetGameFilter() const { return gameFilter_; }
  DbgMenuItem* GetDebugNode() const;
  bool IsSkipNextStep() const { return skipNextStep_; }
  void SetSkipNextStep(bool skip) { skipNextStep_ = skip; }
  bool IsMultithreadedUpdate() const { return multithreadedUpdate_; }
  void SetMultithreadedUpdate(bool on) { multithreadedUpdate_ = on; }
  // The held-object slot: at most one referenced object, held with one reference of the
  // slot's own. Holding another drops the reference of the one held; building a new
  // world and ReleaseHeldObject drop it and clear the slot.
  void HoldObject(TLUT::TLReferenceCountObject* object);
  TLUT::TLReferenceCountObject* GetHeldObject() const { return heldObject_; }
  void ReleaseHeldObject();
  hkMemoryRouter* GetChrInsManThreadMemory() const { return chrInsManMemory_; }
  hkMemoryRouter* GetChrProxyThreadMemory() const { return chrProxyMemory_; }

  // Called once at every step the world takes (not while a step is skipped), on the main
  // thread: the map objects count their moving debris per step. Installing a second
  // listener replaces the first (traced); null removes it.
  typedef void (*StepListener)();
  static void SetStepListener(StepListener listener);
  static StepListener GetStepListener();

  // Called with "ReleaseFilters", "DeleteWorld" and "ReleaseJobQueue" as shutdown runs
  // them (for tests).
  typedef void (*Observer)(const char* step);
  static void SetObserver(Observer observer);

  void BuildDebugMenu(DbgMenuNode* root);

 private:
  void CreateJobSystem();
  void CreateWorld();
  void CreateFilters();
  void ReleaseFilters();
  void ReleaseJobQueue();
  static void AttachThreadMemory(hkMemoryRouter*& field, hkMemoryRouter& router, const char* name);
  static void DetachThreadMemory(hkMemoryRouter*& field);

  hkMemoryRouter* mainRouter_ = nullptr;
  ZarnPhysWorld* world_ = nullptr;
  hkaDefaultChunkCache* chunkCache_ = nullptr;
  bool skipNextStep_ = false;
  hkpCollisionFilterList* filterList_ = nullptr;
  hkpConstrainedSystemFilter* constrainedFilter_ = nullptr;
  ZarnCollisionFilter* gameFilter_ = nullptr;
  hkJobQueue* jobQueue_ = nullptr;
  hkCpuJobThreadPool* threadPool_ = nullptr;
  hkMemoryRouter* chrProxyMemory_ = nullptr;
  hkMemoryRouter* chrInsManMemory_ = nullptr;
  DbgMenuNode* debugNode_ = nullptr;
  bool multithreadedUpdate_ = true;
  TLUT::TLReferenceCountObject* heldObject_ = nullptr;
};

}  // namespace NS_ZARN
