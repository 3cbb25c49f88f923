/*
 * Brings the physics kit up on the game's heap, runs one world through a frame step split in two,
 * and takes it down in dependency order. Static initialisation registers four hooks; the create
 * hook leads to the constructor, which starts the kit's memory and base system, and then to Init,
 * which makes job queue, world, filters and chunk cache. Step hands the jobs to the pool and
 * PostStep completes them; both halves read the skip flag and the multithreading switch. Shutdown
 * releases the world, filters, cache and queue but keeps the thread pool, so Init can run again;
 * the destructor ends the pool and the kit.
 */
#include "Source/Havok/ZarnHavokManImp.h"

#include "ClassLibrary/Core/Util/TLReferenceCountObject.h"

#include "Platform/Physics/hkPackfileReader.h"

#include <atomic>

#include "ClassLibrary/Core/Kernel/Heap/TLStaticHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/Physics/hkaAnimation.h"
#include "Platform/Physics/hkpWorld.h"
#include "Source/Anim/HvkAnim.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Havok/CustomParamMeshShapes.h"
#include "Source/Havok/QVHKPlus.h"
#include "Source/Havok/ZarnCollisionFilter.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Sys/DelayDeleteManImp.h"
#include "Source/Sys/PhysicsSpineHooks.h"

namespace NS_ZARN {

namespace {

ZarnHavokManImp* g_havokMan = nullptr;
ZarnHavokManImp::Observer g_observer = nullptr;
// Atomic so that it can be swapped while Step reads it. Step loads it once and calls that copy, so
// a removal between test and call cannot leave it calling null.
std::atomic<ZarnHavokManImp::StepListener> g_stepListener{nullptr};
// Set while a recovery runs; a second one entered meanwhile gives up at once.
std::atomic<bool> g_recovering{false};

void Observe(const char* step) {
  if (g_observer) g_observer(step);
}

void DiscardReport(const char*, void*) {}

// The kit's allocator, for the whole life of the program.
ZarnHavokSystemMemoryAllocator& SystemAllocator() {
  // Built without a heap of its own, so GetHeap looks up the game heap at each call.
  static ZarnHavokSystemMemoryAllocator allocator;
  return allocator;
}

// What the heap offers when the kit runs out: its four argument-free queries, in slot
// order.
void RunHeapMaintenance(TLKR::TLAllocator* heap) {
  heap->GetSize();
  heap->GetFreeBytes();
  heap->GetLargestFreeBlock();
  heap->CountBlocksInUse();
}

// The physics manager's place in the frame (see PhysicsSpineHooks.h).
void SpineCreate(DbgMenuItemNode* root) {
  if (ZarnHavokManImp* manager = ZarnHavokManImp::Create(root)) manager->Init();
}
void SpineStep(tl_float32 dt) {
  if (g_havokMan) g_havokMan->Step(dt);
}
void SpinePostStep() {
  if (g_havokMan) g_havokMan->PostStep();
}
void SpineShutdown() { ZarnHavokManImp::Destroy(); }

const PhysicsSpineHooks kSpineHooks = {&SpineCreate, &SpineStep, &SpinePostStep, &SpineShutdown};

// Linking the physics manager puts it into the program's spine and the deferred deletes.
[[maybe_unused]] const bool g_spineHooked =
    (SetPhysicsSpineHooks(&kSpineHooks), DelayDeleteSetPairRelease(&ReleasePhysicsPair), true);

}  // namespace

void ReleasePhysicsPair(void* record) {
  // The kit objects the packfile made go before the buffer that lists them.
  if (auto* pair = static_cast<DelayDeletePair*>(record)) hkPackfileReader::unload(pair->a);
  DelayDeleteReleasePair(record);
}

// ---- the kit's allocator

ZarnHavokSystemMemoryAllocator::ZarnHavokSystemMemoryAllocator(TLKR::TLAllocator* heap) : heap_(heap) {}

TLKR::TLAllocator* ZarnHavokSystemMemoryAllocator::GetHeap() const {
  return heap_ ? heap_ : TLKR::TLGameHeap3::GetAllocator();
}

void* ZarnHavokSystemMemoryAllocator::blockAlloc(int numBytes) {
  void* block = GetHeap()->AllocateAligned(static_cast<tl_size>(numBytes), 16);
  return block ? block : RecoverAndAllocate(numBytes);
}

void* ZarnHavokSystemMemoryAllocator::RecoverAndAllocate(int numBytes) {
  TLKR::TLAllocator* heap = GetHeap();
  RunHeapMaintenance(heap);
  bool expected = false;
  // One recovery at a time: the exchange succeeds only when the flag was false. A thread that
  // loses gets null without a second try and must leave the flag alone, since the winner clears
  // it.
  if (!g_recovering.compare_exchange_strong(expected, true)) return nullptr;
  RunHeapMaintenance(heap);
  void* block = heap->AllocateAligned(static_cast<tl_size>(numBytes), 16);
  if (!block) RunHeapMaintenance(heap);
  g_recovering.store(false);
  return block;
}

// The size is ignored and the heap is looked up again, so GetHeap must still return the heap the
// block came from.
void ZarnHavokSystemMemoryAllocator::blockFree(void* p, int) {
  if (p) GetHeap()->Free(p);
}

// ---- the manager

ZarnHavokManImp::ZarnHavokManImp(DbgMenuNode* debugRoot) {
  // The memory system comes first because the base system is started on the router it returns. The
  // solver buffer of 6291456 bytes is 6 * 1024 * 1024.
  mainRouter_ = hkMemoryInitUtil::initFreeList(&SystemAllocator(), hkMemorySystem::FrameInfo(kSolverBufferSize));
  hkBaseSystem::init(mainRouter_, &DiscardReport, nullptr);
  QVHKPlus::Startup();
  // The custom mesh-shape classes join the kit's registries with the mesh shapes.
  for (hkUint32 id : kDisabledReports) hkError::getInstance().setEnabled(id, false);
  BuildDebugMenu(debugRoot);
}

ZarnHavokManImp::~ZarnHavokManImp() {
  ReleaseHeldObject();
  // The kit's memory goes below: nothing of the kit may outlive it.
  Shutdown();
  // The page holds the address of multithreadedUpdate_, so it leaves its parent while that member
  // still exists.
  if (debugNode_) {
    if (DbgMenuNode* parent = debugNode_->GetParent()) parent->RemoveChild(debugNode_);
    debugNode_ = nullptr;
  }
  QVHKPlus::IsStarted();
  delete threadPool_;
  threadPool_ = nullptr;
  // The reverse of the constructor: the base system quits while the memory system beneath it still
  // stands.
  hkBaseSystem::quit();
  hkMemoryInitUtil::quit();
  mainRouter_ = nullptr;
}

ZarnHavokManImp* ZarnHavokManImp::Create(DbgMenuNode* debugRoot) {
  if (g_havokMan) return g_havokMan;
  void* block = TLAllocate(sizeof(ZarnHavokManImp), alignof(ZarnHavokManImp), TLKR::TLGameHeap0::GetAllocator());
  // The pointer is set only once the constructor has returned, so GetInstance gives null while it
  // runs. When the allocation fails it stays null and a later call tries again.
  if (block) g_havokMan = new (block) ZarnHavokManImp(debugRoot);
  return g_havokMan;
}

ZarnHavokManImp* ZarnHavokManImp::GetInstance() { return g_havokMan; }

void ZarnHavokManImp::SetStepListener(StepListener listener) {
  // The exchange yields the previous listener. The trace needs both old and new to be non-null, so
  // a first installation and a removal are silent, while installing the same listener twice is
  // traced.
  if (g_stepListener.exchange(listener) && listener) TLTrace("physics: the step listener was replaced");
}

ZarnHavokManImp::StepListener ZarnHavokManImp::GetStepListener() { return g_stepListener.load(); }

void ZarnHavokManImp::Destroy() {
  if (!g_havokMan) return;
  // This leaves world_ null, so the destructor's own call to Shutdown returns at once.
  g_havokMan->Shutdown();
  TLDelete(g_havokMan);
  g_havokMan = nullptr;
}

void ZarnHavokManImp::SetObserver(Observer observer) { g_observer = observer; }

DbgMenuItem* ZarnHavokManImp::GetDebugNode() const { return debugNode_; }

void ZarnHavokManImp::BuildDebugMenu(DbgMenuNode* root) {
  if (!root || debugNode_) return;
  DbgMenuStaticLabelNode* page = AddDbgMenuStaticLabelNode(root, u"ZarnHavokMan");
  if (!page) return;
  debugNode_ = page;
  DbgMenuAddOwned(page, NewDbgMenuTweaker_Bool<15>(u"【%s】<マルチスレッド更新", &multithreadedUpdate_, 1));
}

void ZarnHavokManImp::Init() {
  if (world_) return;
  // The map meshes' classes: queries tell the meshes apart through the registry.
  RegisterCustomMeshClasses();
  // The order matters: CreateWorld registers the world with the queue made here, and CreateFilters
  // does nothing without a world.
  CreateJobSystem();
  CreateWorld();
  CreateFilters();
  // The animation layer samples chunked animations through the manager's cache.
  if (!chunkCache_) chunkCache_ = new hkaDefaultChunkCache(kChunkCacheChunks);
  SetAnimChunkCache(chunkCache_);
}

void ZarnHavokManImp::CreateJobSystem() {
  // The pool outlives a shutdown; a later start keeps using it.
  if (!threadPool_) {
    hkCpuJobThreadPoolCinfo poolInfo;
    // One worker beside the main thread, which takes jobs itself when PostStep drains the queue.
    poolInfo.m_numThreads = 1;
    poolInfo.m_threadName = "HavokWorkerThread";
    poolInfo.m_timerBufferPerThreadAllocation = 0;
    threadPool_ = new hkCpuJobThreadPool(poolInfo);
  }
  // Tested apart from the pool, because after Shutdown the queue is gone while the pool remains.
  if (!jobQueue_) {
    hkJobQueueCinfo queueInfo;
    queueInfo.m_maxNumJobTypes = kJobTypeCount;
    jobQueue_ = new hkJobQueue(queueInfo);
    jobQueue_->registerJobType(4);  // animation sampling
  }
  hkMonitorStream::getInstance().resize(kTimerStreamSize);
}

void ZarnHavokManImp::HoldObject(TLUT::TLReferenceCountObject* object) {
  if (object == heldObject_) return;
  // The new reference is taken before the old one is dropped, so an object kept alive only by the
  // held one survives the change.
  if (object) object->AddReference();
  ReleaseHeldObject();
  heldObject_ = object;
}

void ZarnHavokManImp::ReleaseHeldObject() {
  TLUT::TLReferenceCountObject* held = heldObject_;
  // The slot is emptied before the release, so code run by the object's destruction finds it empty
  // and cannot release the object twice.
  heldObject_ = nullptr;
  if (held) held->ReleaseReference();
}

void ZarnHavokManImp::CreateWorld() {
  if (world_) return;
  // What was held belonged to the previous world.
  ReleaseHeldObject();
  hkpWorldCinfo info;
  info.setupSolverInfo(hkpWorldCinfo::SOLVER_TYPE_4ITERS_MEDIUM);
  info.m_gravity.set(0, -9.8f, 0, 0);
  info.setBroadPhaseWorldSize(5000.0f);
  info.m_simulationType = hkpWorldCinfo::SIMULATION_TYPE_MULTITHREADED;
  info.m_broadPhaseBorderBehaviour = hkpWorldCinfo::BROADPHASE_BORDER_FIX_ENTITY;
  world_ = ZarnPhysWorld::Create(info);
  if (!world_) return;
  hkpWorld* world = world_->GetWorld();
  ZarnBroadPhaseBorder* border = new ZarnBroadPhaseBorder(world);
  // Gives up the creating reference. The border now lives only by references taken while it was
  // built on the world, so this pointer must not be used further down.
  border->removeReference();
  hkpAgentRegisterUtil::registerAllAgents(world->getCollisionDispatcher());
  if (jobQueue_) world->registerWithJobQueue(jobQueue_);
}

void ZarnHavokManImp::CreateFilters() {
  if (!world_) return;
  // The manager keeps its creating reference to each of these three filters until ReleaseFilters,
  // besides any that the list and the world take.
  filterList_ = new hkpCollisionFilterList();
  constrainedFilter_ = new hkpConstrainedSystemFilter(nullptr);
  gameFilter_ = new ZarnCollisionFilter();
  filterList_->addCollisionFilter(constrainedFilter_);
  filterList_->addCollisionFilter(gameFilter_);
  world_->GetWorld()->setCollisionFilter(filterList_, true, HK_UPDATE_FILTER_ON_WORLD_FULL_CHECK,
                                         HK_UPDATE_COLLECTION_FILTER_PROCESS_SHAPE_COLLECTIONS);
}

void ZarnHavokManImp::Step(tl_float32 dt) {
  const bool skip = skipNextStep_;
  // Without a world there is nothing to step (Init has not run, or Shutdown has).
  if (!world_) return;
  // The world object manager's physics pass joins here with the map objects.
  world_->PreUpdate();
  hkpWorld* world = world_->GetWorld();
  hkpMultithreadConfig config;
  config.m_maxNumConstraintsSolvedSingleThreaded = 70;
  world->setMultithreadConfig(config, jobQueue_);
  // A skipped frame still gets PreUpdate and the configuration, but no simulation. The flag is
  // left set for PostStep, which must skip its half too and then clears it.
  if (skip) return;
  if (multithreadedUpdate_ && threadPool_) {
    world->initMtStep(jobQueue_, dt);
    threadPool_->processAllJobs(jobQueue_, kJobTypeCount);
    // On this path the workers may still be simulating when the listener runs, so it must not
    // count on finished results; on the single-threaded path below the step is complete.
    if (StepListener listener = g_stepListener.load()) listener();
    return;
  }
  world->stepDeltaTime(dt);
  if (StepListener listener = g_stepListener.load()) listener();
}

void ZarnHavokManImp::PostStep() {
  // Tested before the world, so a skip request is used up even when there is no world.
  if (skipNextStep_) {
    skipNextStep_ = false;
    return;
  }
  if (!world_) return;
  // The same test as in Step, pairing finishMtStep with initMtStep; the switch must therefore not
  // change between the two halves of a frame.
  if (multithreadedUpdate_ && threadPool_) {
    // The calling thread helps to empty the queue, then waits for jobs the workers still hold;
    // only then may the step be finished.
    jobQueue_->processAllJobs();
    threadPool_->waitForCompletion();
    world_->GetWorld()->finishMtStep(jobQueue_, threadPool_);
  }
}

void ZarnHavokManImp::Shutdown() {
  if (!world_) return;
  // The animation layer lets go of the cache before it goes; animation packages freed
  // later have nothing to drop from it.
  if (GetAnimChunkCache() == chunkCache_) SetAnimChunkCache(nullptr);
  delete chunkCache_;
  chunkCache_ = nullptr;
  // Needs the world alive, since it takes the filter off through world_. The queue goes last
  // because the world was registered with it.
  ReleaseFilters();
  Observe("DeleteWorld");
  TLDelete(world_);
  world_ = nullptr;
  ReleaseJobQueue();
}

void ZarnHavokManImp::ReleaseFilters() {
  Observe("ReleaseFilters");
  if (!filterList_) return;
  // The world lets go of the list first, then the list of its members, so neither still refers to
  // a filter when the manager drops its own reference.
  world_->GetWorld()->setCollisionFilter(nullptr, true, HK_UPDATE_FILTER_ON_WORLD_FULL_CHECK,
                                         HK_UPDATE_COLLECTION_FILTER_PROCESS_SHAPE_COLLECTIONS);
  filterList_->removeCollisionFilter(gameFilter_);
  filterList_->removeCollisionFilter(constrainedFilter_);
  gameFilter_->removeReference();
  gameFilter_ = nullptr;
  constrainedFilter_->removeReference();
  constrainedFilter_ = nullptr;
  filterList_->removeReference();
  filterList_ = nullptr;
}

void ZarnHavokManImp::ReleaseJobQueue() {
  Observe("ReleaseJobQueue");
  delete jobQueue_;
  jobQueue_ = nullptr;
}

void ZarnHavokManImp::AttachThreadMemory(hkMemoryRouter*& field, hkMemoryRouter& router, const char* name) {
  hkMemorySystem* memory = hkMemorySystem::getInstancePtr();
  if (!memory) return;
  // A non-null field means a router is already attached; its memory is closed before the new one
  // starts, so repeated attaching does not stack up.
  if (field) {
    memory->threadQuit(*field, hkMemorySystem::FLAG_PERSISTENT | hkMemorySystem::FLAG_TEMPORARY);
    field = nullptr;
  }
  memory->threadInit(router, name, hkMemorySystem::FLAG_PERSISTENT | hkMemorySystem::FLAG_TEMPORARY);
  field = &router;
  hkBaseSystem::initThread(&router);
}

void ZarnHavokManImp::DetachThreadMemory(hkMemoryRouter*& field) {
  hkMemorySystem* memory = hkMemorySystem::getInstancePtr();
  if (!field || !memory) return;
  // Undoes the attachment in reverse: the base system leaves the thread while its router still
  // works.
  hkBaseSystem::quitThread();
  memory->threadQuit(*field, hkMemorySystem::FLAG_PERSISTENT | hkMemorySystem::FLAG_TEMPORARY);
  field = nullptr;
}

void ZarnHavokManImp::AttachChrInsManThreadMemory() {
  // Static because the field and the kit keep its address after this call returns. There is one
  // router per attach function, so the two character threads never share one.
  static hkMemoryRouter router;
  AttachThreadMemory(chrInsManMemory_, router, "ChrInsManThread");
}

void ZarnHavokManImp::AttachChrProxyThreadMemory() {
  static hkMemoryRouter router;
  AttachThreadMemory(chrProxyMemory_, router, "ChrProxyThreadMan");
}

void ZarnHavokManImp::DetachChrInsManThreadMemory() { DetachThreadMemory(chrInsManMemory_); }

void ZarnHavokManImp::DetachChrProxyThreadMemory() { DetachThreadMemory(chrProxyMemory_); }

}  // namespace NS_ZARN
