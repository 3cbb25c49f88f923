/*
 * Drives the manager through its whole life: Create brings up the kit and its memory, Init makes
 * the world, Step and PostStep run a frame, Shutdown drops the world and Destroy ends the manager.
 * Checks read what these calls leave behind, such as reference counts, heap block counts, the
 * kit's call log and the names of shutdown steps passed to an observer. The manager is one shared
 * instance, so a test that creates it also destroys it before the next one starts. The last tests
 * need no manager: they give the system memory allocator a fake heap and count what its recovery
 * from a failed allocation does.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/Heap/TLStaticHeap.h"
#include "ClassLibrary/Core/Util/TLReferenceCountObject.h"
#include "Platform/Physics/hkpWorld.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Havok/QVHKPlus.h"
#include "Source/Havok/ZarnCollisionFilter.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Havok/tests/HavokTestSupport.h"

namespace zarnhavokmanimptest {

using havoktest::HavokFixture;
using havoktest::TestIns;
using NS_ZARN::ZarnHavokManImp;

// The observer is handed over as a plain function with no context argument, so the names it
// receives have to land in a global. The list is emptied just before the shutdown under test,
// because nothing else clears it.
std::vector<std::string> g_steps;
void RecordStep(const char* step) { g_steps.push_back(step); }

// The comparison yields a bool, which adds 1 for a matching record and 0 for another.
int CountCalls(const std::vector<hkpWorldCallRecord>& log, hkpWorldCall call) {
  int n = 0;
  for (const hkpWorldCallRecord& r : log) n += r.call == call;
  return n;
}

TEST(ZarnHavokManImpLifeTest, StartsTheKitOnTheHavokHeapAndStopsIt) {
  // Taken before the manager exists, so that the same count after Destroy shows that the kit, the
  // pool and two worlds gave back their blocks.
  const tl_uint32 heapBlocks = TLKR::TLGameHeap3::GetAllocator()->CountBlocksInUse();
  ZarnHavokManImp* manager = ZarnHavokManImp::Create(nullptr);
  ASSERT_NE(nullptr, manager);
  // A second Create returns the existing manager and does not count as another owner: the single
  // Destroy at the end is enough to remove it.
  EXPECT_EQ(manager, ZarnHavokManImp::Create(nullptr));
  EXPECT_TRUE(hkBaseSystem::isInitialized());
  EXPECT_TRUE(QVHKPlus::IsStarted());
  ASSERT_NE(nullptr, hkMemorySystem::getInstancePtr());
  EXPECT_EQ(ZarnHavokManImp::kSolverBufferSize, hkMemorySystem::getInstancePtr()->getSolverBufferSize());
  for (hkUint32 id : ZarnHavokManImp::kDisabledReports) EXPECT_FALSE(hkError::getInstance().isEnabled(id));
  EXPECT_TRUE(manager->IsMultithreadedUpdate());
  EXPECT_FALSE(manager->IsSkipNextStep());
  EXPECT_EQ(nullptr, manager->GetWorld());

  // No world yet: the frame's calls do nothing.
  manager->Step(0.033333335f);
  manager->PostStep();
  manager->Shutdown();

  manager->Init();
  NS_ZARN::ZarnPhysWorld* world = manager->GetWorld();
  ASSERT_NE(nullptr, world);
  EXPECT_GT(TLKR::TLGameHeap3::GetAllocator()->CountBlocksInUse(), heapBlocks);
  // Init with a world present keeps that world. A second one would leave pointers taken from
  // GetWorld pointing at the wrong object.
  manager->Init();
  EXPECT_EQ(world, manager->GetWorld());

  hkpWorldCinfo info;
  world->GetWorld()->getCinfo(info);
  EXPECT_EQ(0.0f, info.m_gravity.x);
  EXPECT_EQ(-9.8f, info.m_gravity.y);
  EXPECT_EQ(0.0f, info.m_gravity.z);
  EXPECT_EQ(4, info.m_solverIterations);
  EXPECT_EQ(0.6f, info.m_solverTau);
  EXPECT_EQ(1.0f, info.m_solverDamp);
  EXPECT_EQ(-2500.0f, info.m_broadPhaseWorldAabb.m_min.x);
  EXPECT_EQ(2500.0f, info.m_broadPhaseWorldAabb.m_max.z);
  EXPECT_EQ(hkpWorldCinfo::SIMULATION_TYPE_MULTITHREADED, info.m_simulationType);
  EXPECT_NE(nullptr, dynamic_cast<NS_ZARN::ZarnBroadPhaseBorder*>(world->GetWorld()->getBroadPhaseBorder()));
  EXPECT_TRUE(world->GetWorld()->getCollisionDispatcher()->areAgentsRegistered());

  // Queue: 21 job types; animation sampling and the world's two kinds registered.
  hkJobQueue* queue = manager->GetJobQueue();
  ASSERT_NE(nullptr, queue);
  EXPECT_EQ(21, queue->getMaxNumJobTypes());
  for (int type : {0, 1, 4}) EXPECT_TRUE(queue->isJobTypeRegistered(type)) << type;
  EXPECT_FALSE(queue->isJobTypeRegistered(2));
  ASSERT_NE(nullptr, manager->GetThreadPool());
  EXPECT_EQ(1, manager->GetThreadPool()->getNumThreads());
  EXPECT_STREQ("HavokWorkerThread", manager->GetThreadPool()->getThreadName());
  EXPECT_EQ(1048576, hkMonitorStream::getInstance().getSize());

  // Filters: the constrained-system filter first, the game's second.
  hkpCollisionFilterList* list = manager->GetFilterList();
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(list, world->GetWorld()->getCollisionFilter());
  ASSERT_EQ(2, list->getNumFilters());
  EXPECT_NE(nullptr, dynamic_cast<hkpConstrainedSystemFilter*>(list->getFilter(0)));
  EXPECT_EQ(manager->GetGameFilter(), list->getFilter(1));

  NS_ZARN::ZarnCollisionFilter* filter = manager->GetGameFilter();
  // Our own reference keeps the filter alive through Shutdown. Without it the manager and the
  // world could drop the last one, and reading the count afterwards would touch a deleted object.
  filter->addReference();
  g_steps.clear();
  // The observer is installed around the shutdown alone and taken out again, so the later Init and
  // Destroy do not report to it.
  ZarnHavokManImp::SetObserver(&RecordStep);
  manager->Shutdown();
  ZarnHavokManImp::SetObserver(nullptr);
  // Comparing the whole list fixes both the order and the number of steps, so a step that is
  // added, lost or moved fails here.
  EXPECT_EQ((std::vector<std::string>{"ReleaseFilters", "DeleteWorld", "ReleaseJobQueue"}), g_steps);
  EXPECT_EQ(1, filter->getReferenceCount());  // only ours is left
  filter->removeReference();
  EXPECT_EQ(nullptr, manager->GetWorld());
  EXPECT_EQ(nullptr, manager->GetJobQueue());
  EXPECT_EQ(nullptr, manager->GetFilterList());
  EXPECT_NE(nullptr, manager->GetThreadPool());  // the pool stays
  manager->Step(0.033333335f);
  manager->PostStep();

  // A later start makes a new world and keeps the pool.
  hkCpuJobThreadPool* pool = manager->GetThreadPool();
  manager->Init();
  EXPECT_NE(nullptr, manager->GetWorld());
  EXPECT_EQ(pool, manager->GetThreadPool());

  // Destroy is called with a world still in place and no Shutdown before it, so it has to take the
  // world down itself before the kit and its memory system stop.
  ZarnHavokManImp::Destroy();
  EXPECT_EQ(nullptr, ZarnHavokManImp::GetInstance());
  EXPECT_FALSE(hkBaseSystem::isInitialized());
  EXPECT_EQ(nullptr, hkMemorySystem::getInstancePtr());
  EXPECT_EQ(heapBlocks, TLKR::TLGameHeap3::GetAllocator()->CountBlocksInUse());
}

// An object that counts its deletions.
class Held : public TLUT::TLReferenceCountObject {
 public:
  explicit Held(int* deleted) : deleted_(deleted) {}
  // The test's objects live on the stack, so reaching a count of zero must only be noted here; a
  // real delete would free memory that never came from new.
  void DeleteSelf() override { ++*deleted_; }

 private:
  int* deleted_;
};

TEST(ZarnHavokManImpLifeTest, TheHeldObjectSlotKeepsOneReferenceUntilANewWorldOrARelease) {
  ZarnHavokManImp* manager = ZarnHavokManImp::Create(nullptr);
  ASSERT_NE(nullptr, manager);
  int deleted = 0;
  Held first(&deleted), second(&deleted);
  first.AddReference();  // the caller's own
  // The caller's reference and the slot's make 2. If holding the same object again added one more,
  // the slot would later give back only one of them and the object would never be deleted.
  manager->HoldObject(&first);
  manager->HoldObject(&first);  // holding it again takes no second reference
  EXPECT_EQ(2, first.GetReferenceCount());
  manager->HoldObject(&second);  // the first goes back to its own reference
  EXPECT_EQ(1, first.GetReferenceCount());
  EXPECT_EQ(&second, manager->GetHeldObject());
  // The second object has no reference but the slot's, so emptying the slot takes its count from 1
  // to 0 and deletes it. The first still has the caller's own, which is why the deletion count is
  // 1 and not 2.
  manager->Init();  // a new world drops what was held
  EXPECT_EQ(nullptr, manager->GetHeldObject());
  EXPECT_EQ(1, deleted);
  manager->ReleaseHeldObject();  // an empty slot: nothing
  EXPECT_EQ(1, deleted);
  ZarnHavokManImp::Destroy();
}

TEST(ZarnHavokManImpLifeTest, TheDebugPageHoldsTheMultithreadSwitchAndLeavesWithTheManager) {
  // The root is made by the test and outlives the manager. That allows the check after Destroy,
  // which looks only at the root and no longer at the page.
  NS_ZARN::DbgMenuStaticLabelNode root(u"root");
  ZarnHavokManImp* manager = ZarnHavokManImp::Create(&root);
  ASSERT_EQ(1u, root.GetChildCount());
  NS_ZARN::DbgMenuItemNode* page = dynamic_cast<NS_ZARN::DbgMenuItemNode*>(root.GetChild(0));
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(page, manager->GetDebugNode());
  EXPECT_EQ(1u, page->GetChildCount());
  ZarnHavokManImp::Destroy();
  EXPECT_EQ(0u, root.GetChildCount());
}

class ZarnHavokManImpStepTest : public HavokFixture {};

TEST_F(ZarnHavokManImpStepTest, ASkippedFrameStillUpdatesTheWorldButDoesNotStep) {
  int owner = 0;
  TestIns ins(World(), &owner);
  const int body = ins.AddBody(MakeBox(hkVector4(0, 10, 0), 0.5f, hkpMotion::MOTION_DYNAMIC, 0));
  ins.Want(body, true);
  // Taking the log also empties it. What the setup wrote is thrown away here, so the two entries
  // examined below come from the one Step.
  TakeLog();

  manager_->SetSkipNextStep(true);
  manager_->Step(0.033333335f);
  const std::vector<hkpWorldCallRecord> log = TakeLog();
  ASSERT_EQ(2u, log.size());
  EXPECT_EQ(HK_CALL_ADD_ENTITY_BATCH, log[0].call);  // the pre-update ran
  EXPECT_EQ(HK_CALL_SET_MULTITHREAD_CONFIG, log[1].call);
  EXPECT_EQ(70, log[1].count);
  EXPECT_EQ(KitWorld(), ins.Body(body)->getWorld());
  // An exact comparison works because no integration took place: the body joined the world in the
  // pre-update but kept its starting height.
  EXPECT_EQ(10.0f, ins.Body(body)->getPosition().y);
  manager_->PostStep();
  // The request is good for one frame: PostStep leaves the flag off, and the Frame below steps as
  // usual.
  EXPECT_FALSE(manager_->IsSkipNextStep());
  EXPECT_TRUE(TakeLog().empty());

  Frame();
  const std::vector<hkpWorldCallRecord> next = TakeLog();
  EXPECT_EQ(1, CountCalls(next, HK_CALL_INIT_MT_STEP));
  EXPECT_EQ(1, CountCalls(next, HK_CALL_FINISH_MT_STEP));
  EXPECT_LT(ins.Body(body)->getPosition().y, 10.0f);
  // The counts run over both frames. A total of 1 therefore also shows that the skipped frame
  // neither handed work to the pool nor waited for it.
  EXPECT_EQ(1, manager_->GetThreadPool()->getProcessCalls());
  EXPECT_EQ(1, manager_->GetThreadPool()->getWaitCalls());
}

// Steps a small stack of boxes on a floor and returns every position of every frame.
std::vector<float> RunScene(bool multithreaded, int frames) {
  // A run makes and destroys its own manager, so it starts without bodies, contacts or solver
  // state from the run before. Bit-equal traces depend on that.
  ZarnHavokManImp* manager = ZarnHavokManImp::Create(nullptr);
  manager->Init();
  manager->SetMultithreadedUpdate(multithreaded);
  // Laid out by frame, then box, then x, y, z: 6 boxes give 18 floats a frame and 300 frames give
  // 5400. The lowest box's last height is thus at 5400 - 18 + 1 = 5383.
  std::vector<float> trace;
  {
    // The block ends the instance's life before Destroy, since it was built on a world that the
    // manager owns.
    int owner = 0;
    TestIns ins(manager->GetWorld(), &owner);
    ins.Want(ins.AddBody(HavokFixture::MakeBox(hkVector4(0, -0.5f, 0), 20, hkpMotion::MOTION_FIXED, 0, 0.5f)), true);
    for (int i = 0; i < 6; ++i) {
      // Boxes one unit high stand 1.05 apart, leaving gaps of 0.05, and the lowest starts 0.1
      // above its resting height. The sideways shift grows with the index, up to (0.65, 5.85,
      // -0.35) for the last, so the boxes meet off centre and the contacts are not symmetric.
      const hkVector4 at(0.13f * i, 0.6f + 1.05f * i, -0.07f * i);
      ins.Want(ins.AddBody(HavokFixture::MakeBox(at, 0.5f, hkpMotion::MOTION_DYNAMIC, 0)), true);
    }
    for (int f = 0; f < frames; ++f) {
      manager->Step(0.033333335f);
      manager->PostStep();
      // Index 0 is the floor, which was added first and is fixed, so the trace begins at 1.
      for (int i = 1; i <= 6; ++i) {
        const hkVector4 p = ins.Body(i)->getPosition();
        trace.insert(trace.end(), {p.x, p.y, p.z});
      }
    }
    int count = 0;
    const hkpWorldCallRecord* log = manager->GetWorld()->GetWorld()->getCallLog(&count);
    int steps = 0, mtSteps = 0;
    for (int i = 0; i < count; ++i) {
      steps += log[i].call == HK_CALL_STEP_DELTA_TIME;
      mtSteps += log[i].call == HK_CALL_INIT_MT_STEP;
    }
    // Confirms that the switch really chose the other way of stepping. Otherwise comparing the two
    // traces would compare one path with itself.
    EXPECT_EQ(multithreaded ? 0 : frames, steps);
    EXPECT_EQ(multithreaded ? frames : 0, mtSteps);
  }
  ZarnHavokManImp::Destroy();
  return trace;
}

TEST(ZarnHavokManImpSceneTest, OneSceneSteppedTwiceIsBitIdenticalAndTheSwitchChangesNothing) {
  const std::vector<float> first = RunScene(true, 300);
  const std::vector<float> second = RunScene(true, 300);
  ASSERT_EQ(first.size(), second.size());
  // Comparing bytes allows no rounding at all and, unlike ==, tells 0.0 from -0.0. One differing
  // bit early in a stack grows into a visible difference later on.
  EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(float)));
  const std::vector<float> single = RunScene(false, 300);
  EXPECT_EQ(0, std::memcmp(first.data(), single.data(), first.size() * sizeof(float)));
  // The stack fell and came to rest on the floor.
  EXPECT_NEAR(0.5f, first[first.size() - 6 * 3 + 1], 0.05f);
}

TEST_F(ZarnHavokManImpStepTest, AttachingAThreadsMemoryTwiceReleasesTheFirstRouter) {
  const hkMemorySystem::Counters before = hkMemorySystem::getInstancePtr()->getCounters();
  // The memory router belongs to the calling thread, so attaching has to happen on a thread of its
  // own, and the check of the current router has to run there too.
  std::thread chrIns([this] {
    manager_->AttachChrInsManThreadMemory();
    EXPECT_EQ(manager_->GetChrInsManThreadMemory(), hkMemoryRouter::getInstancePtr());
    manager_->AttachChrInsManThreadMemory();
  });
  chrIns.join();
  hkMemorySystem::Counters after = hkMemorySystem::getInstancePtr()->getCounters();
  // Two attaches give two inits, and the second attach first quits the router left by the first,
  // which gives the one quit. The thread ends without a detach, and its ending adds no quit.
  EXPECT_EQ(before.threadInits + 2, after.threadInits);
  EXPECT_EQ(before.threadQuits + 1, after.threadQuits);
  // The router that was quit is also the one now in use: attaching again reuses the same object.
  EXPECT_EQ(manager_->GetChrInsManThreadMemory(), after.lastQuitRouter);
  EXPECT_EQ(3, after.lastQuitFlags);
  EXPECT_STREQ("ChrInsManThread", after.lastInitName);
  EXPECT_EQ(3, after.lastInitFlags);

  std::thread chrProxy([this] {
    manager_->AttachChrProxyThreadMemory();
    manager_->DetachChrProxyThreadMemory();
    EXPECT_EQ(nullptr, hkMemoryRouter::getInstancePtr());
  });
  chrProxy.join();
  after = hkMemorySystem::getInstancePtr()->getCounters();
  EXPECT_STREQ("ChrProxyThreadMan", after.lastInitName);
  EXPECT_EQ(nullptr, manager_->GetChrProxyThreadMemory());
  EXPECT_NE(manager_->GetChrInsManThreadMemory(), nullptr);
  // The detach runs on a different thread from the attach, so it must work on the router the
  // manager remembers and not on one that the calling thread owns.
  std::thread end([this] { manager_->DetachChrInsManThreadMemory(); });
  end.join();
  EXPECT_EQ(nullptr, manager_->GetChrInsManThreadMemory());
  // Three quits in all: one from the repeated attach, one from the proxy thread's detach and one
  // from this last detach.
  EXPECT_EQ(before.threadQuits + 3, hkMemorySystem::getInstancePtr()->getCounters().threadQuits);
}

// A heap that fails every allocation and counts the maintenance queries.
class RefusingHeap : public TLKR::TLAllocator {
 public:
  tl_int32 GetHeapId() override { return 3; }
  TLKR::TLAllocatorCapabilities GetCapabilities(tl_uint32) override { return 0; }
  // The comma counts the query and then returns 0. Just the four queries written this way are
  // counted, so one full round of them adds 4.
  tl_uint32 GetSize() override { return ++queries, 0; }
  tl_uint32 GetFreeBytes() override { return ++queries, 0; }
  tl_uint32 GetLargestFreeBlock() override { return ++queries, 0; }
  tl_uint32 CountBlocksInUse() override { return ++queries, 0; }
  tl_uint32 GetBlockSize(void*) override { return 0; }
  void* Allocate(tl_size) override { return nullptr; }
  void* AllocateAligned(tl_size, tl_size alignment) override {
    ++attempts;
    EXPECT_EQ(16u, alignment);
    // Attempt 2 is the retry made by the outer recovery, so the inner call arrives while that one
    // is still running. The flag is cleared first, so the nested call cannot nest again.
    if (reenter && attempts == 2) {
      reenter = false;
      innerResult = owner->RecoverAndAllocate(8);
      innerQueries = queries;
    }
    // Attempts count from 1 because the increment comes first, so a succeedOn of 0 matches none of
    // them and the heap always refuses.
    return attempts == succeedOn ? &block : nullptr;
  }
  void* Reallocate(void*, tl_size) override { return nullptr; }
  void* ReallocateAligned(void*, tl_size, tl_size) override { return nullptr; }
  // Only remembers the pointer. The block handed out is a member of this object and must not be
  // freed.
  void Free(void* p) override { freed = p; }
  void FreeAll() override {}
  void* BackAllocate(tl_size) override { return nullptr; }
  void* BackAllocateAligned(tl_size, tl_size) override { return nullptr; }
  void* BackReallocate(void*, tl_size) override { return nullptr; }
  void* BackReallocateAligned(void*, tl_size, tl_size) override { return nullptr; }
  void BackFree(void*) override {}
  bool CheckHeap() override { return true; }
  bool IsValidBlock(void*) override { return false; }
  bool WalkBlocks(TLKR::TLHeapBlockInfo*) override { return false; }
  void Lock() override {}
  void Unlock() override {}
  void* VerifyBlock(void*) override { return nullptr; }
  void FillBlock(void*, const void*, tl_uint32) override {}

  int queries = 0, attempts = 0, succeedOn = 0, innerQueries = 0;
  bool reenter = false;
  // Starts non-null, so finding null later proves that the nested recovery ran and returned it.
  void* innerResult = &block;
  void* freed = nullptr;
  NS_ZARN::ZarnHavokSystemMemoryAllocator* owner = nullptr;
  long block = 0;
};

TEST(ZarnHavokSystemMemoryAllocatorTest, AFailedBlockRunsTheMaintenanceRetriesOnceThenGivesNull) {
  // A first attempt that succeeds asks nothing. After a failed one, 8 queries come before the
  // retry, and if that fails too another 4 follow, which makes 12.
  const struct {
    int succeedOn;
    bool got;
    int queries;
  } cases[] = {{0, false, 12}, {2, true, 8}, {1, true, 0}};
  for (const auto& c : cases) {
    RefusingHeap heap;
    heap.succeedOn = c.succeedOn;
    NS_ZARN::ZarnHavokSystemMemoryAllocator allocator(&heap);
    void* block = allocator.blockAlloc(100);
    EXPECT_EQ(c.got, block != nullptr) << c.succeedOn;
    EXPECT_EQ(c.queries, heap.queries) << c.succeedOn;
    EXPECT_EQ(c.succeedOn == 1 ? 1 : 2, heap.attempts) << c.succeedOn;
    allocator.blockFree(block, 100);
    EXPECT_EQ(block, heap.freed);
  }
}

TEST(ZarnHavokSystemMemoryAllocatorTest, ARecoveryEnteredDuringAnotherOnlyRunsTheMaintenance) {
  RefusingHeap heap;
  NS_ZARN::ZarnHavokSystemMemoryAllocator allocator(&heap);
  heap.owner = &allocator;
  heap.reenter = true;  // the retry of the first recovery starts a second one
  EXPECT_EQ(nullptr, allocator.blockAlloc(64));
  EXPECT_EQ(nullptr, heap.innerResult);
  EXPECT_EQ(12, heap.innerQueries);  // 4 + 4 of the outer, 4 of the inner
  // The outer retry fails as well once the nested call has returned, so its closing round adds 4
  // to the 12 recorded inside.
  EXPECT_EQ(16, heap.queries);
  // The flag is clear again: a new recovery retries.
  heap.attempts = 0;
  // The attempts were set back to 0, so number 2 is again the retry. A recovery flag left set
  // would suppress that retry and the result would be null.
  heap.succeedOn = 2;
  EXPECT_NE(nullptr, allocator.blockAlloc(64));
}

}  // namespace zarnhavokmanimptest
