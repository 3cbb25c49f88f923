// The resource manager, its entry points, resource infos and handles, the load-event
// queues with their stream buffer pool, and the file handle's open through the cache.
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Resource/CacheSystem.h"
#include "ClassLibrary/Core/Resource/TLResourceLoadEventQueue.h"
#include "ClassLibrary/Core/Resource/TLResourceManager.h"
#include "ClassLibrary/Core/Resource/TLResourceManagerImpl.h"
#include "ClassLibrary/Core/Resource/TLTransferTaskPool.h"
#include "ClassLibrary/Core/Resource/TransferTasks.h"
#include "ClassLibrary/Core/Resource/tests/ResourceTestSupport.h"
#include "ClassLibrary/Core/System/TLAssertEvent.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"

namespace managertest {

// Records raised assertions and lets the program go on.
struct AssertRecorder : TLSY::TLAssertEventListener, TLSY::TLAssertInputEventSocket {
  // Filled in the order the assertions are raised. Tests compare the list whole or by its count,
  // so an unexpected assertion fails them just as a missing one does.
  std::vector<std::u16string> messages;
  void HandleAssertEvent(const TLSY::TLAssertEvent* event) override {
    if (event->kind == TLSY::kTLAssertRaised) messages.push_back(event->message);
  }
  void BeginInput() override {}
  void EndInput() override {}
  tl_int32 PollInput() override { return TLSY::kTLAssertContinue; }
};

// A file task whose set-up answers as told.
bool gFakeSetupAnswer = true;
struct FakeFileTask : TLRSD::FileTransferTask {
  bool Setup(TLResourceFileLoadEventQueue* queue, TLResourceManagerImpl* manager, TLRSD::TransferTaskManager* tasks,
             TLResourceInfo* info, const TLResourceFileRequest& request, bool cacheOnly) override {
    // The flag is tested first: when it is false the real set-up is not run at all, and the task
    // comes back as the pool handed it out.
    return gFakeSetupAnswer && FileTransferTask::Setup(queue, manager, tasks, info, request, cacheOnly);
  }
};

// A pool whose blocks can never be had.
TLRSD::TransferTaskKind UnobtainableKind() {
  TLRSD::TransferTaskKind kind = TLRSD::MakeTransferTaskKind<FakeFileTask>();
  // 2^40 bytes for one task, and a pool block holds 32 of them, so a block would need 2^45 bytes
  // and its allocation fails. The cast comes before the shift because shifting a 32-bit int by 40
  // is undefined.
  kind.size = tl_size(1) << 40;
  return kind;
}

// The manager is one instance for the whole process, so this fixture brings it back to a known
// state around each test. SetUp leaves the manager itself alone, because several tests look at
// calls made before set-up; a test that needs it running calls SetUpManager first and makes queues
// after that. TearDown then shuts it down whether or not it was set up.
class ResourceManagerTest : public rsdtest::ScratchTest {
 protected:
  void SetUp() override {
    rsdtest::ScratchTest::SetUp();
    // The recorder is registered twice because it plays two parts: as listener it gets the
    // messages, as input socket it answers that the program may continue. Both hold the address of
    // a member, so TearDown must remove both before the fixture goes.
    TLSY::TLGetRuntime()->GetAssertEventManager()->AddListener(&asserts_);
    TLSY::TLGetRuntime()->GetAssertEventManager()->AddInputSocket(&asserts_);
    SetCacheType(u"0");
    gFakeSetupAnswer = true;
  }
  void TearDown() override {
    // The order matters: queues go first, since they draw their tasks from the pool and their
    // memory from the manager, then the pool, then the manager. The recorder stays registered
    // until Shutdown has returned, so assertions raised on the way down are still recorded.
    for (TLResourceFileLoadEventQueue* queue : queues_) TLDelete(queue);
    queues_.clear();
    if (pool_) pool_->Shutdown();
    EXPECT_TRUE(TLResourceManager::Shutdown());
    TLSY::TLGetRuntime()->GetAssertEventManager()->RemoveInputSocket(&asserts_);
    TLSY::TLGetRuntime()->GetAssertEventManager()->RemoveListener(&asserts_);
    SetCacheType(u"0");
    rsdtest::ScratchTest::TearDown();
  }
  // Must be called before SetUpManager, since set-up decides from this property whether a cache
  // system is made.
  static void SetCacheType(const tl_wchar* value) {
    TLSY::TLGetRuntime()->GetSystemProperties()->Set(u"Core.Resource.CacheType", value);
  }
  static TLResourceManagerImpl* Manager() { return TLResourceManagerImpl::GetInstance(); }
  // Only the size of the info table varies between tests. A small table makes the free count easy
  // to follow: with 4 infos, one request leaves 3.
  bool SetUpManager(tl_uint32 infoCount = 256) {
    return TLResourceManager::Setup(TLGetDefaultHeap(), 0, 1572864, infoCount, 256, 10);
  }
  TLResourceFileLoadEventQueue* NewQueue() {
    TLResourceFileLoadEventQueue* queue = TLResourceManager::CreateFileLoadEventQueue();
    // Listed queues are deleted by TearDown, so a test must not delete them itself. A null answer
    // is passed on unlisted, for the test to check.
    if (queue) queues_.push_back(queue);
    return queue;
  }
  // A queue drawing its tasks from a pool of fake tasks (or an empty, unobtainable one).
  TLResourceFileLoadEventQueue* NewFakeQueue(bool obtainable) {
    // Kept in a member because the queue only borrows the pool: TearDown shuts it down after the
    // queues are gone, and tests count its blocks and free tasks through it.
    pool_ = new (Manager()->GetBackAllocator())
        TLTransferTaskPool(Manager()->GetBackAllocator(),
                           obtainable ? TLRSD::MakeTransferTaskKind<FakeFileTask>() : UnobtainableKind());
    TLResourceFileLoadEventQueue* queue =
        new (Manager()->GetAllocator()) TLResourceFileLoadEventQueue(Manager(), Manager()->GetBackAllocator());
    EXPECT_TRUE(queue->Initialise(16, pool_));
    queues_.push_back(queue);
    return queue;
  }
  static std::vector<tl_int32> DrainCodes(TLResourceFileLoadEventQueue* queue) {
    std::vector<tl_int32> codes;
    TLResourceFileLoadEvent event;
    // PeekEvent fills the local event, handle included, and that handle holds a reference to the
    // info. The last one is dropped when this function returns, so a caller can count free infos
    // right after draining.
    while (queue->PeekEvent(event)) {
      codes.push_back(event.code);
      queue->PopEvent();
    }
    return codes;
  }

  AssertRecorder asserts_;
  std::vector<TLResourceFileLoadEventQueue*> queues_;
  TLTransferTaskPool* pool_ = nullptr;
};

// ---- requests ----

// A request moved (into a queue's command, say) carries every field the copy carries,
// and leaves its source empty; a copy leaves it as it was.
TEST(ResourceRequestTest, MovedRequestCarriesWhatACopyCarries) {
  const auto make = [] {
    // The fields get values that differ from one another, so two fields mixed up in a copy or move
    // show as well as a lost one. The user data is an address that is only compared, never
    // followed.
    TLResourceFileRequest request(u"chr:/c0000.chrbnd", reinterpret_cast<void*>(0x40));
    request.begin = 16;
    request.end = 4096;
    request.outputSize = 2048;
    request.dataAlignment = 32;
    request.kind = 0x83;
    request.options = 2;
    request.SetCipherParameters(u"Gate", u"Serial", "key!", 4);
    return request;
  };
  const auto check = [](const TLResourceFileRequest& r) {
    EXPECT_EQ(std::u16string(u"chr:/c0000.chrbnd"), std::u16string(r.path.c_str()));
    EXPECT_EQ(16, r.begin);
    EXPECT_EQ(4096, r.end);
    EXPECT_EQ(2048u, r.outputSize);
    EXPECT_EQ(32u, r.dataAlignment);
    EXPECT_EQ(0x83, r.kind);
    EXPECT_EQ(2, r.options);
    EXPECT_EQ(reinterpret_cast<void*>(0x40), r.userData);
    const tl_wchar* cipher = nullptr;
    const tl_wchar* generator = nullptr;
    const void* key = nullptr;
    tl_uint32 size = 0;
    ASSERT_TRUE(r.GetCipherParameters(&cipher, &generator, &key, &size));
    EXPECT_EQ(std::u16string(u"Gate"), std::u16string(cipher));
    EXPECT_EQ(std::u16string(u"Serial"), std::u16string(generator));
    // Guards the comparison below, which reads four bytes of the key. A failed ASSERT leaves only
    // this lambda; the test itself goes on with the next check.
    ASSERT_EQ(4u, size);
    EXPECT_EQ(0, std::memcmp(key, "key!", 4));
  };
  TLResourceFileRequest source = make();
  TLResourceFileRequest copied(source);
  check(copied);
  check(source);
  TLResourceFileRequest moved(static_cast<TLResourceFileRequest&&>(source));
  check(moved);
  EXPECT_TRUE(source.path.empty());
  EXPECT_FALSE(source.IsValid());
  EXPECT_TRUE(source.cipherName.empty());
  EXPECT_TRUE(source.keyMaterial.empty());
  EXPECT_EQ(0u, source.keyMaterialSize);
  // Moved over a request that held other texts, and back into the emptied one.
  TLResourceFileRequest target(u"other:/x.bin", nullptr);
  target = static_cast<TLResourceFileRequest&&>(moved);
  check(target);
  // An emptied request must still accept an assignment, so the fields go back into the object they
  // were first moved out of.
  source = static_cast<TLResourceFileRequest&&>(target);
  check(source);
  EXPECT_TRUE(target.path.empty());
}

// ---- set-up and shut-down ----

TEST_F(ResourceManagerTest, InfoCountZeroGivesTheDefaultTable) {
  ASSERT_TRUE(SetUpManager(0));
  EXPECT_EQ(86016, TLResourceManager::GetRecordMemorySize());
  EXPECT_EQ(1024u, Manager()->CountFreeInfos());
  EXPECT_EQ(nullptr, Manager()->GetCacheSystem());
  // Setting up again is answered at once.
  EXPECT_TRUE(SetUpManager(5));
  // The 5 passed to the second set-up is ignored: the table keeps the 1024 infos that the count of
  // 0 gave it.
  EXPECT_EQ(1024u, Manager()->CountFreeInfos());
  EXPECT_EQ(TLGetDefaultHeap(), TLResourceManager::GetResourceAllocator());
}

// The value is cut to a whole number and then compared with 1: "1.9" becomes 1 and gives a cache,
// "0.9" becomes 0 and gives none, and "2" gives none because being non-zero is not enough.
// Rounding instead would turn the answers for "1.9" and "0.9" around.
TEST_F(ResourceManagerTest, CacheTypeIsTruncatedBeforeTheTest) {
  const struct {
    const tl_wchar* value;
    bool cache;
  } cases[] = {{u"1.9", true}, {u"1", true}, {u"0.9", false}, {u"2", false}};
  for (const auto& c : cases) {
    SetCacheType(c.value);
    ASSERT_TRUE(SetUpManager());
    EXPECT_EQ(c.cache, Manager()->GetCacheSystem() != nullptr) << gwtest::Narrow(c.value);
    // Each case needs its own shutdown: a set-up on a running manager is answered at once and
    // would keep the cache choice of the case before.
    ASSERT_TRUE(TLResourceManager::Shutdown());
  }
}

TEST_F(ResourceManagerTest, ShutdownBeforeSetupIsTrueAndMakesNothing) {
  ASSERT_TRUE(TLResourceManager::Shutdown());
  // PeekInstance is used here because GetInstance hands out a manager even before set-up, as the
  // tests calling Manager() early rely on, and that would spoil the check.
  EXPECT_EQ(nullptr, TLResourceManagerImpl::PeekInstance());
  EXPECT_TRUE(TLResourceManager::Shutdown());
  EXPECT_EQ(nullptr, TLResourceManagerImpl::PeekInstance());
}

TEST_F(ResourceManagerTest, AfterStopTheLoaderHoldAndPauseChangeNothing) {
  ASSERT_TRUE(SetUpManager());
  TLRSD::TransferTaskManager* tasks = Manager()->GetTransferTaskManager();
  TLResourceManager::SetLoaderHold(1, 500000);
  for (tl_uint32 i = 0; i < 2; ++i) {
    EXPECT_EQ(1, tasks->GetLoader(i)->GetThrottleWord());
    EXPECT_EQ(500000, tasks->GetLoader(i)->GetThrottleSleep());
  }
  // Letting go of the hold also clears the sleep: the 500000 passed along with 0 is not stored.
  TLResourceManager::SetLoaderHold(0, 500000);
  EXPECT_EQ(0, tasks->GetLoader(0)->GetThrottleSleep());
  // Gives both words a value other than zero before the stop. If the SetLoaderHold(0, 0) after it
  // still took effect, the loaders would read 0 and 0 below instead of 1 and 250.
  TLResourceManager::SetLoaderHold(1, 250);
  TLResourceManager::Stop();
  EXPECT_TRUE(Manager()->IsTerminated());
  EXPECT_EQ(1, tasks->GetTerminateWord() & 1);
  TLResourceManager::SetLoaderHold(0, 0);
  TLResourceManager::SetLoaderPause(1);
  for (tl_uint32 i = 0; i < 2; ++i) {
    EXPECT_EQ(1, tasks->GetLoader(i)->GetStopWord() & 1);
    EXPECT_EQ(1, tasks->GetLoader(i)->GetThrottleWord());
    EXPECT_EQ(250, tasks->GetLoader(i)->GetThrottleSleep());
  }
}

TEST_F(ResourceManagerTest, CallsBeforeSetupAssertAndReturnTheirFailure) {
  EXPECT_EQ(nullptr, TLResourceManager::CreateFileLoadEventQueue());
  EXPECT_EQ(nullptr, TLResourceManager::CreateStreamLoadEventQueue());
  TLResourceManager::Pause();
  TLResourceManager::Resume();
  TLResourceManager::SetTransferThreadPriority(2, 10);
  TLResourceFileRequest request(u"chr:/c0000.chrbnd", nullptr);
  EXPECT_EQ(nullptr, Manager()->AcquireResourceInfo(request));
  EXPECT_EQ(nullptr, Manager()->CreateInterpreter(0x83));
  // One message for each of the seven calls above: the two queue creations, pause, resume, the
  // thread priority, the info and the interpreter. The call for the cache file name comes after
  // this count and is not part of it.
  ASSERT_EQ(7u, asserts_.messages.size());
  for (const std::u16string& message : asserts_.messages) EXPECT_EQ(u"TLResourceManagerが未初期化です", message);
  // The name of a cache file is left alone before set-up.
  TLIO::TLWString name = TLIO::TLMakeWString(u"unchanged", TLGetDefaultHeap());
  TLResourceManager::GetCacheFileName(u"chr:/c0000.chrbnd", 1, name);
  EXPECT_EQ(u"unchanged", std::u16string(name.c_str()));
}

// The default factory, asked directly before set-up, has no allocator to make an
// interpreter from: it asserts as the manager's own operations do and gives none.
TEST_F(ResourceManagerTest, TheDefaultFactoryBeforeSetupAssertsAndGivesNothing) {
  DefaultInterpreterFactory factory;
  EXPECT_EQ(nullptr, factory.CreateInterpreter(0x83));
  EXPECT_EQ(nullptr, factory.CreateInterpreter(0x00));
  EXPECT_EQ((std::vector<std::u16string>{u"TLResourceManagerが未初期化です", u"TLResourceManagerが未初期化です"}),
            asserts_.messages);
  asserts_.messages.clear();
  ASSERT_TRUE(SetUpManager());
  TLResourceInterpreter* interpreter = factory.CreateInterpreter(0x83);
  EXPECT_NE(nullptr, interpreter);
  // The interpreter belongs to the caller. It is deleted while the manager is still set up, since
  // its memory comes from the manager's allocator.
  TLDelete(interpreter);
  EXPECT_TRUE(asserts_.messages.empty());
}

// An info still referenced at shutdown is reported through the assert event manager and
// the shutdown finishes.
TEST_F(ResourceManagerTest, AnInfoStillReferencedAtShutdownAssertsAndTheShutdownGoesOn) {
  ASSERT_TRUE(SetUpManager(4));
  TLResourceFileRequest request(u"chr:/c0000.chrbnd", nullptr);
  TLResourceInfo* info = Manager()->AcquireResourceInfo(request);
  ASSERT_NE(nullptr, info);
  info->AddRef();  // a reference nobody gives back
  // Shutdown reports the reference but does not wait for it to be given back, and it still answers
  // true.
  EXPECT_TRUE(TLResourceManager::Shutdown());
  EXPECT_EQ((std::vector<std::u16string>{u"Resource is deleted where it is still referenced."}), asserts_.messages);
  EXPECT_FALSE(Manager()->IsSetUp());
}

TEST_F(ResourceManagerTest, EntryPointsForwardToTheManager) {
  ASSERT_TRUE(SetUpManager());
  EXPECT_EQ(7, TLResourceManager::SetTransferStrings(u"a", u"b", 7));
  EXPECT_EQ(u"a", std::u16string(Manager()->GetTransferTaskManager()->GetTextA().c_str()));
  TLResourceManager::Pause();
  EXPECT_TRUE(Manager()->GetTransferTaskManager()->IsPaused());
  TLResourceManager::Resume();
  EXPECT_FALSE(Manager()->GetTransferTaskManager()->IsPaused());
  TLIO::TLWString name = TLIO::TLMakeWString(TLGetDefaultHeap());
  TLResourceManager::GetCacheFileName(u"chr:/c0000.chrbnd", 0x100, name);
  const std::string cacheName = gwtest::Narrow(name.c_str());
  // "temp:/" takes up positions 0 to 5, so finding "/a" at position 8 means that exactly two
  // characters, at 6 and 7, lie between the root and the next slash.
  EXPECT_EQ(0u, cacheName.find("temp:/")) << cacheName;
  EXPECT_EQ(8u, cacheName.find("/a")) << cacheName;
  EXPECT_EQ(0, TLResourceManager::IsBusy());
  EXPECT_TRUE(asserts_.messages.empty());
}

// ---- infos and handles ----

TEST_F(ResourceManagerTest, HandlesCountTheirReferences) {
  ASSERT_TRUE(SetUpManager());
  TLResourceFileLoadEventQueue* queue = NewQueue();
  TLResourceFileHandle a;
  queue->RequestFile(a, TLResourceFileRequest(u"chr:/c0000.chrbnd", nullptr));
  TLResourceInfo* info = a.GetInfo();
  ASSERT_NE(nullptr, info);
  // The request's command is still waiting in the queue, yet the count is 1: the handle is the
  // only reference. The transfer's side is kept apart, as a flag on the info.
  EXPECT_EQ(1, info->GetReferenceCount());
  {
    TLResourceFileHandle copy(a);
    EXPECT_EQ(2, info->GetReferenceCount());
    EXPECT_TRUE(copy == a);
  }
  EXPECT_EQ(1, info->GetReferenceCount());
  // Self-assignment with a single reference is the risky case: releasing the old info before
  // taking the new one would bring the count to 0 and give the info up while the handle still
  // points to it.
  a = a;
  TLResourceFileHandle same(a);
  a = same;
  EXPECT_EQ(2, info->GetReferenceCount());
  same = TLResourceFileHandle();
  EXPECT_FALSE(same.IsValid());
  EXPECT_EQ(1, info->GetReferenceCount());
  // An empty handle has no load to wait for, so even the waiting mode, 1, comes straight back with
  // null.
  EXPECT_EQ(0, TLResourceFileHandle().GetSize());
  EXPECT_EQ(nullptr, TLResourceFileHandle().Get(1));
}

TEST_F(ResourceManagerTest, GetModeZeroNeverWaitsModeOneWaits) {
  ASSERT_TRUE(SetUpManager());
  TLResourceFileLoadEventQueue* queue = NewQueue();
  TLResourceFileHandle handle;
  queue->RequestFile(handle, TLResourceFileRequest(u"chr:/c0000.chrbnd", nullptr));
  TLResourceInfo* info = handle.GetInfo();
  static char bytes[] = "loaded";
  // The bytes are a static array, not memory from an allocator, so the info must be told not to
  // free them.
  info->SetDataNotOwned(true);
  info->SetData(bytes);
  info->SetSize(6);
  info->MarkLoading();
  // A Get that gives null takes no lock, which is why no Unlock follows here; each Get below that
  // gives data is paired with one.
  EXPECT_EQ(nullptr, handle.Get(TLResourceHandle::kGetIfLoaded));
  // The delay makes it likely that the main thread is already waiting in Get when the load
  // completes. If it is not, Get finds the info complete and gives the same answer.
  std::thread loader([info] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    info->MarkComplete(true);
  });
  EXPECT_EQ(bytes, handle.Get(TLResourceHandle::kGetWait));
  EXPECT_EQ(TLResourceInfo::kComplete, info->GetLoadState());
  // The thread uses the info and must be joined before the test ends; destroying a std::thread
  // that is still joinable ends the program.
  loader.join();
  handle.Unlock();
  EXPECT_EQ(bytes, handle.Get(TLResourceHandle::kGetIfLoaded));
  handle.Unlock();
  EXPECT_EQ(6u, handle.GetSize());
}

TEST_F(ResourceManagerTest, ReleaseAfterUseKeepsTheDataUntilTheLastUnlock) {
  ASSERT_TRUE(SetUpManager());
  TLResourceFileLoadEventQueue* queue = NewQueue();
  TLResourceFileHandle handle;
  queue->RequestFile(handle, TLResourceFileRequest(u"chr:/c0000.chrbnd", nullptr));
  TLResourceInfo* info = handle.GetInfo();
  // This memory comes from a heap because the info owns it and frees it by itself, unlike the
  // static bytes in the test above.
  info->SetData(TLAllocate(32, 8, TLGetDefaultHeap()));
  info->SetSize(32);
  info->SetReleaseAfterUse(true);
  info->MarkComplete(true);
  void* first = handle.Get(TLResourceHandle::kGetNoCheck);
  void* second = handle.Get(TLResourceHandle::kGetNoCheck);
  EXPECT_EQ(first, second);
  // Two Gets made two locks. The first Unlock leaves one and the data stays; the second leaves
  // none, so the data is freed and the size goes to 0.
  handle.Unlock();
  EXPECT_TRUE(handle.HasData());
  handle.Unlock();
  EXPECT_FALSE(handle.HasData());
  EXPECT_EQ(0u, handle.GetSize());
}

TEST_F(ResourceManagerTest, InfoIsRecycledOnlyAfterBothSidesInEitherOrder) {
  ASSERT_TRUE(SetUpManager(4));
  TLResourceFileLoadEventQueue* queue = NewQueue();
  // An info has two holders, the client with its handles and the transfer. Whichever lets go first
  // only leaves a flag, so 3 of the 4 infos stay free; the second one recycles it and the count
  // returns to 4.
  for (bool transferFirst : {true, false}) {
    TLResourceFileHandle handle;
    queue->RequestFile(handle, TLResourceFileRequest(u"chr:/c0000.chrbnd", nullptr));
    TLResourceInfo* info = handle.GetInfo();
    EXPECT_EQ(3u, Manager()->CountFreeInfos());
    if (transferFirst) {
      Manager()->OnTransferFinished(info);
      EXPECT_EQ(3u, Manager()->CountFreeInfos());
      handle.Release();
    } else {
      handle.Release();
      EXPECT_EQ(3u, Manager()->CountFreeInfos());
      EXPECT_NE(0, info->GetFlags() & TLResourceInfo::kClientReleased);
      Manager()->OnTransferFinished(info);
    }
    EXPECT_EQ(4u, Manager()->CountFreeInfos()) << transferFirst;
  }
}

TEST_F(ResourceManagerTest, LookupIgnoresCaseAndNeedsTheWholeIdentity) {
  ASSERT_TRUE(SetUpManager());
  TLResourceFileRequest request(u"chr:/C0000.ChrBnd", nullptr);
  request.begin = 0x100000010ll;
  request.end = 0x20;
  TLResourceInfo* info = Manager()->AcquireResourceInfo(request);
  ASSERT_NE(nullptr, info);
  // The identity keeps the low 32 bits of the 64-bit offset: 0x100000010 becomes 0x10, and that is
  // the value the lookups below must be given.
  EXPECT_EQ(0x10u, request.identity.begin);
  EXPECT_EQ(info, request.identity.info);
  EXPECT_EQ(info, Manager()->FindResourceInfo(u"CHR:/c0000.chrbnd", 0x10, 0x20, info));
  EXPECT_EQ(nullptr, Manager()->FindResourceInfo(u"chr:/c0000.chrbnd", 0x11, 0x20, info));
  EXPECT_EQ(nullptr, Manager()->FindResourceInfo(u"chr:/c0001.chrbnd", 0x10, 0x20, info));
  EXPECT_EQ(nullptr, Manager()->FindResourceInfo(u"chr:/c0000.chrbnd", 0x10, 0x20, nullptr));
  // No handle was made for this info, so the test lets go for both sides itself; otherwise the
  // info would stay in use until shutdown.
  Manager()->OnTransferFinished(info);
  Manager()->OnClientReleased(info);
}

// Infos of one name and range are told apart by their key alone, a key the table never
// handed out finds nothing, and a recycled info is found again only once it is handed
// out anew.
TEST_F(ResourceManagerTest, LookupFindsEachInfoByItsOwnKeyOnly) {
  constexpr tl_uint32 kInfos = 8;
  ASSERT_TRUE(SetUpManager(kInfos));
  std::vector<TLResourceInfo*> infos;
  for (tl_uint32 i = 0; i < kInfos; ++i) {
    TLResourceFileRequest request(u"chr:/c0000.chrbnd", nullptr);
    infos.push_back(Manager()->AcquireResourceInfo(request));
    ASSERT_NE(nullptr, infos.back());
  }
  EXPECT_EQ(0u, Manager()->CountFreeInfos());
  for (TLResourceInfo* info : infos) EXPECT_EQ(info, Manager()->FindResourceInfo(u"chr:/c0000.chrbnd", 0, 0, info));
  // Zeroed memory of the right size and alignment that is no entry of the table. The lookup must
  // turn it down although the name and range match eight infos.
  alignas(TLResourceInfo) char stranger[sizeof(TLResourceInfo)] = {};
  EXPECT_EQ(nullptr, Manager()->FindResourceInfo(u"chr:/c0000.chrbnd", 0, 0,
                                                 reinterpret_cast<const TLResourceInfo*>(stranger)));

  // An entry from the middle, so that the lookups after it is dropped cover neighbours on both
  // sides.
  TLResourceInfo* dropped = infos[3];
  Manager()->OnTransferFinished(dropped);
  Manager()->OnClientReleased(dropped);
  EXPECT_EQ(1u, Manager()->CountFreeInfos());
  EXPECT_EQ(nullptr, Manager()->FindResourceInfo(u"chr:/c0000.chrbnd", 0, 0, dropped));
  for (TLResourceInfo* info : infos) {
    if (info != dropped) {
      EXPECT_EQ(info, Manager()->FindResourceInfo(u"chr:/c0000.chrbnd", 0, 0, info));
    }
  }
  // Released twice: the second finds the entry free and recycles nothing.
  Manager()->OnClientReleased(dropped);
  // Counting the second release would give 2 free infos for one entry, and the same info could
  // then be handed to two requests.
  EXPECT_EQ(1u, Manager()->CountFreeInfos());

  TLResourceFileRequest again(u"chr:/c0001.chrbnd", nullptr);
  // The other seven infos are still in use, so the new request can only get the dropped entry. Its
  // address is the same key as before, but it is now found under the new name alone.
  EXPECT_EQ(dropped, Manager()->AcquireResourceInfo(again));
  EXPECT_EQ(dropped, Manager()->FindResourceInfo(u"chr:/c0001.chrbnd", 0, 0, dropped));
  EXPECT_EQ(nullptr, Manager()->FindResourceInfo(u"chr:/c0000.chrbnd", 0, 0, dropped));
  // The list still holds the reused entry at index 3, so this loop gives back all eight, the newly
  // acquired one included.
  for (TLResourceInfo* info : infos) {
    Manager()->OnTransferFinished(info);
    Manager()->OnClientReleased(info);
  }
  EXPECT_EQ(kInfos, Manager()->CountFreeInfos());
}

// ---- queues ----

TEST_F(ResourceManagerTest, EmptyPathGivesAnEmptyHandleAndNoEvent) {
  ASSERT_TRUE(SetUpManager());
  TLResourceFileLoadEventQueue* queue = NewQueue();
  TLResourceFileHandle handle;
  queue->RequestFile(handle, TLResourceFileRequest(u"", nullptr));
  EXPECT_FALSE(handle.IsValid());
  EXPECT_TRUE(DrainCodes(queue).empty());
  // An empty path is dropped before it takes an info or queues a command. A full table is treated
  // differently: there the client is told by an event.
  EXPECT_EQ(0u, queue->CountCommands());
}

TEST_F(ResourceManagerTest, TwoRequestsForOnePathGetTwoInfosAndEventsKeepTheirOrder) {
  ASSERT_TRUE(SetUpManager());
  TLResourceFileLoadEventQueue* queue = NewQueue();
  TLResourceFileRequest request(u"chr:/c0000.chrbnd", nullptr);
  TLResourceFileHandle a, b;
  queue->RequestFile(a, request);
  queue->RequestFile(b, request);
  ASSERT_TRUE(a.IsValid() && b.IsValid());
  // Requests for the same path are not merged. Each has its own info, so each can be released on
  // its own.
  EXPECT_TRUE(a != b);
  EXPECT_EQ(2u, queue->CountCommands());
  queue->PostEvent(a.GetIdentity(), 2, nullptr);
  queue->PostEvent(b.GetIdentity(), 2, nullptr);
  queue->PostEvent(b.GetIdentity(), 1, nullptr);
  queue->PostEvent(a.GetIdentity(), -254, nullptr);
  TLResourceFileLoadEvent event;
  std::vector<std::pair<TLResourceInfo*, tl_int32>> seen;
  while (queue->PeekEvent(event)) {
    seen.emplace_back(event.handle.GetInfo(), event.code);
    queue->PopEvent();
  }
  // The events come out in the order they were posted, not grouped by info: the last event of the
  // first handle follows both events of the second.
  const std::vector<std::pair<TLResourceInfo*, tl_int32>> expected = {
      {a.GetInfo(), 2}, {b.GetInfo(), 2}, {b.GetInfo(), 1}, {a.GetInfo(), -254}};
  EXPECT_EQ(expected, seen);
}

TEST_F(ResourceManagerTest, EventAfterRecyclingCarriesAnEmptyHandleWithItsCodeAndUserData) {
  ASSERT_TRUE(SetUpManager());
  TLResourceFileLoadEventQueue* queue = NewQueue();
  int context = 0;
  TLResourceFileHandle handle;
  queue->RequestFile(handle, TLResourceFileRequest(u"chr:/c0000.chrbnd", &context));
  // Taken before the handle is released, because an empty handle no longer has an identity to post
  // with.
  const TLResourceIdentity identity = handle.GetIdentity();
  TLResourceInfo* info = handle.GetInfo();
  handle.Release();
  Manager()->OnTransferFinished(info);
  queue->PostEvent(identity, 1, &context);
  TLResourceFileLoadEvent event;
  ASSERT_TRUE(queue->PeekEvent(event));
  // The identity no longer finds an info in the table, so the handle stays empty. The client can
  // still match the event to its request by the user data or by the identity's pointer, which
  // serves here only as a key.
  EXPECT_FALSE(event.handle.IsValid());
  EXPECT_EQ(1, event.code);
  EXPECT_EQ(&context, event.userData);
  EXPECT_EQ(identity.info, event.identity.info);
}

// The queue keeps the nodes of drained events for later ones: a drained event lets go
// of its info at once, and an event made in such a node carries only its own handle.
TEST_F(ResourceManagerTest, DrainedEventsLetGoOfTheirInfosAndLaterEventsCarryOnlyTheirOwnHandles) {
  ASSERT_TRUE(SetUpManager(8));
  TLResourceFileLoadEventQueue* queue = NewQueue();
  TLResourceFileHandle a, b;
  queue->RequestFile(a, TLResourceFileRequest(u"chr:/c0000.chrbnd", nullptr));
  queue->RequestFile(b, TLResourceFileRequest(u"chr:/c0001.chrbnd", nullptr));
  ASSERT_TRUE(a.IsValid() && b.IsValid());
  const TLResourceIdentity identityA = a.GetIdentity();
  TLResourceInfo* infoA = a.GetInfo();
  TLResourceInfo* infoB = b.GetInfo();
  // More than one round, so that later events land in nodes that have already carried a handle.
  for (int round = 0; round < 3; ++round) {
    queue->PostEvent(identityA, 2, nullptr);
    queue->PostEvent(b.GetIdentity(), 2, nullptr);
    EXPECT_EQ((std::vector<tl_int32>{2, 2}), DrainCodes(queue));
  }
  a.Release();
  Manager()->OnTransferFinished(infoA);
  // Nothing drained still holds the first info: it is free again.
  EXPECT_EQ(7u, Manager()->CountFreeInfos());
  queue->PostEvent(identityA, 1, nullptr);
  queue->PostEvent(b.GetIdentity(), 1, nullptr);
  TLResourceFileLoadEvent event;
  ASSERT_TRUE(queue->PeekEvent(event));
  EXPECT_FALSE(event.handle.IsValid());
  queue->PopEvent();
  ASSERT_TRUE(queue->PeekEvent(event));
  EXPECT_EQ(infoB, event.handle.GetInfo());
  // The local event still refers to the second info. Without this release that info would stay in
  // use after both sides let go, and the last count would be 7 instead of 8.
  event.handle.Release();
  queue->PopEvent();
  EXPECT_FALSE(queue->PeekEvent(event));
  b.Release();
  Manager()->OnTransferFinished(infoB);
  EXPECT_EQ(8u, Manager()->CountFreeInfos());
}

TEST_F(ResourceManagerTest, FullTablePostsNoInfoAndLosesNone) {
  ASSERT_TRUE(SetUpManager(256));
  TLResourceFileLoadEventQueue* queue = NewQueue();
  std::vector<TLResourceFileHandle> handles(256);
  for (int i = 0; i < 256; ++i) {
    queue->RequestFile(handles[i], TLResourceFileRequest(u"chr:/c0000.chrbnd", nullptr));
    ASSERT_TRUE(handles[i].IsValid());
  }
  int context = 0;
  TLResourceFileHandle extra;
  queue->RequestFile(extra, TLResourceFileRequest(u"chr:/c9999.chrbnd", &context));
  EXPECT_FALSE(extra.IsValid());
  TLResourceFileLoadEvent event;
  // The event is there without Submit or ProcessCommands: RequestFile posts it itself when it can
  // get no info.
  ASSERT_TRUE(queue->PeekEvent(event));
  EXPECT_EQ(kTLResourceEventNoInfo, event.code);
  EXPECT_EQ(&context, event.userData);
  EXPECT_FALSE(event.handle.IsValid());
  queue->PopEvent();
  // The others are untouched and come back once both sides let go.
  for (TLResourceFileHandle& handle : handles) {
    // The info is read before the release, which empties the handle; it is still needed to finish
    // the transfer's side.
    TLResourceInfo* info = handle.GetInfo();
    handle.Release();
    Manager()->OnTransferFinished(info);
  }
  EXPECT_EQ(256u, Manager()->CountFreeInfos());
}

TEST_F(ResourceManagerTest, NoTaskPostsMinus250AndTheInfoIsRecycledWithItsHandle) {
  ASSERT_TRUE(SetUpManager(4));
  TLResourceFileLoadEventQueue* queue = NewFakeQueue(false);
  int context = 0;
  TLResourceFileHandle handle;
  queue->RequestFile(handle, TLResourceFileRequest(u"chr:/c0000.chrbnd", &context));
  // Run on this thread, so the outcome can be checked as soon as the call returns, without
  // waiting.
  queue->ProcessCommands();
  TLResourceFileLoadEvent event;
  ASSERT_TRUE(queue->PeekEvent(event));
  EXPECT_EQ(kTLResourceEventNoTask, event.code);
  EXPECT_EQ(&context, event.userData);
  EXPECT_TRUE(event.handle == handle);
  // The event carries its own reference. It must go before the handle is released at the end, or
  // the info would not come back and the count would stay at 3.
  event.handle.Release();
  queue->PopEvent();
  EXPECT_NE(0, handle.GetInfo()->GetFlags() & TLResourceInfo::kTransferFinished);
  // With no task there is no transfer left to wait for, so the transfer's side is already
  // finished. Only the client's handle keeps the info, and releasing it brings the count to 4.
  EXPECT_EQ(3u, Manager()->CountFreeInfos());
  handle.Release();
  EXPECT_EQ(4u, Manager()->CountFreeInfos());
}

TEST_F(ResourceManagerTest, TaskThatCannotBeSetUpGoesBackToItsPool) {
  ASSERT_TRUE(SetUpManager(4));
  TLResourceFileLoadEventQueue* queue = NewFakeQueue(true);
  gFakeSetupAnswer = false;
  TLResourceFileHandle handle;
  queue->RequestFile(handle, TLResourceFileRequest(u"chr:/c0000.chrbnd", nullptr));
  queue->ProcessCommands();
  // One block of 32 was made and all 32 are free, so a task was taken and given back, unlike the
  // test above where none could be had.
  EXPECT_EQ(1u, pool_->CountBlocks());
  EXPECT_EQ(32u, pool_->CountFree());
  EXPECT_FALSE(queue->GetTaskRegistry()->HasTasks());
  EXPECT_NE(0, handle.GetInfo()->GetFlags() & TLResourceInfo::kTransferFinished);
  // The failure's event refers to the info as well. It is drained first so that releasing the
  // handle drops the last reference.
  DrainCodes(queue);
  handle.Release();
  EXPECT_EQ(4u, Manager()->CountFreeInfos());

  // A task that is set up is listed and found by a cancel.
  gFakeSetupAnswer = true;
  queue->RequestFile(handle, TLResourceFileRequest(u"chr:/c0001.chrbnd", nullptr));
  queue->ProcessCommands();
  EXPECT_EQ(31u, pool_->CountFree());
  TLRSD::TransferTask* task = queue->GetTaskRegistry()->FindTask(handle.GetInfo());
  ASSERT_NE(nullptr, task);
  // A cancel only marks the task, which stays registered and out of its pool until it is retired.
  queue->CancelTask(handle.GetInfo());
  EXPECT_EQ(TLRSD::TransferTask::kControlSoftCancel, task->GetControl());
  // Unregistering recycles the task and finishes the transfer side.
  // (The manager's thread may retire it first; either way it ends back in its pool.)
  EXPECT_TRUE(queue->Submit());
  Manager()->GetTransferTaskManager()->UnregisterFileQueue(queue);
  EXPECT_TRUE(rsdtest::WaitFor([&] { return pool_->CountFree() == 32u; }));
  // Once submitted, the queue is also worked on by the manager's thread. The test waits for this
  // state before it drains the queue and leaves it for TearDown to delete.
  EXPECT_TRUE(rsdtest::WaitFor([&] { return queue->GetState() == TLResourceLoadEventQueue::kTakenOver; }));
  DrainCodes(queue);
  handle.Release();
  EXPECT_EQ(4u, Manager()->CountFreeInfos());
}

TEST_F(ResourceManagerTest, TaskPoolGrowsByBlocksOfThirtyTwo) {
  ASSERT_TRUE(SetUpManager());
  TLTransferTaskPool* pool = Manager()->GetFileTaskPool();
  std::vector<TLRSD::TransferTask*> tasks;
  for (int i = 0; i < 33; ++i) tasks.push_back(pool->Acquire());
  // 32 tasks fill the first block and the 33rd makes a second one, so 64 - 33 = 31 are free.
  EXPECT_EQ(2u, pool->CountBlocks());
  EXPECT_EQ(31u, pool->CountFree());
  for (TLRSD::TransferTask* task : tasks) {
    EXPECT_TRUE(pool->Owns(task));
    pool->Release(task);
  }
  // Releasing the tasks does not give a block back: both stay with the pool, 2 * 32 = 64 free
  // tasks.
  EXPECT_EQ(64u, pool->CountFree());
}

TEST_F(ResourceManagerTest, StreamBufferPoolHandsOutHighestFirstAndTakesBackOnlyBufferStarts) {
  ASSERT_TRUE(SetUpManager());
  TLResourceStreamLoadEventQueue* queue = TLResourceManager::CreateStreamLoadEventQueue();
  ASSERT_NE(nullptr, queue);
  ASSERT_TRUE(queue->SetupBufferPool(64, 4, nullptr));
  tl_uint8* third = static_cast<tl_uint8*>(queue->TakeBuffer());
  tl_uint8* second = static_cast<tl_uint8*>(queue->TakeBuffer());
  ASSERT_NE(nullptr, third);
  EXPECT_EQ(third - 64, second);
  // The four buffers start at 0, 64, 128 and 192 from the base. The highest goes out first, so the
  // two taken are those at 192 and 128, and the base lies 128 below the second.
  tl_uint8* base = second - 128;
  // Three ways to be wrong: just past the end (4 * 64 = 256), inside a buffer but not at its
  // start, and a whole buffer below the base. None of them may change the free count, which stays
  // at 4 - 2 = 2.
  EXPECT_EQ("Given Pointer is Out Of Range...", gwtest::PanicText([&] { queue->ReturnBuffer(base + 256); }));
  EXPECT_EQ("Given Pointer is Out Of Range...", gwtest::PanicText([&] { queue->ReturnBuffer(base + 1); }));
  EXPECT_EQ("Given Pointer is Out Of Range...", gwtest::PanicText([&] { queue->ReturnBuffer(base - 64); }));
  EXPECT_EQ(2u, queue->CountFreeBuffers());
  queue->ReturnBuffer(second);
  EXPECT_EQ(second, queue->TakeBuffer());
  queue->ReturnBuffer(third);
  queue->ReturnBuffer(second);
  EXPECT_EQ(4u, queue->CountFreeBuffers());

  // A stream handle's chunks go back to the pool when the handle lets go.
  TLResourceStreamHandle handle;
  queue->RequestStream(handle, TLResourceStreamRequest(u"sound:/bgm.fsb", nullptr));
  ASSERT_TRUE(handle.IsValid());
  void* chunk = queue->TakeBuffer();
  handle.GetInfo()->PushOutputBuffer(chunk, 17);
  EXPECT_EQ(17u, handle.GetSize());
  // Gives back the chunk the client has finished with while the handle itself stays valid.
  handle.ReleaseFrontBuffer();
  EXPECT_EQ(4u, queue->CountFreeBuffers());
  handle.GetInfo()->PushOutputBuffer(queue->TakeBuffer(), 5);
  // The chunk of 5 bytes was not released by hand, so letting go of the handle must return it; the
  // stream's transfer does not have to be finished for that.
  handle.Release();
  EXPECT_EQ(4u, queue->CountFreeBuffers());
  // This queue is not in the fixture's list, so the test deletes it, and does so before TearDown
  // shuts the manager down.
  TLDelete(queue);
}

// ---- the file handle's cached open ----

TEST_F(ResourceManagerTest, FileHandleWithTheCacheReadsTheCachedCopy) {
  const std::string disk = Path("data.bin");
  gwtest::WriteFile(disk, "from the disk");
  const std::u16string path = Z("data.bin");
  // Makes a new file handle for each read, so the choice between disk and cache is made afresh. A
  // file that cannot be opened gives a text unlike either content, so a failure cannot pass for a
  // read.
  auto readThrough = [&](bool useCache) {
    TLIO::TLFileHandle file(path.c_str(), TLGetDefaultHeap(), 0, useCache);
    TLIO::TLFileOperator* op = file.GetActiveOperator();
    if (!op || !op->Open(TLIO::kTLOpenRead)) return std::string("(closed)");
    char buffer[64] = {};
    const tl_int32 n = op->Read(buffer, sizeof(buffer));
    op->Close();
    // The length read is used because the bytes need no terminator; a failed read, with a negative
    // count, becomes an empty string.
    return std::string(buffer, n > 0 ? n : 0);
  };
  // No cache system: the cache switch changes nothing.
  EXPECT_EQ("from the disk", readThrough(true));
  SetCacheType(u"1");
  ASSERT_TRUE(SetUpManager());
  TLRSD::CacheSystem* cache = Manager()->GetCacheSystem();
  ASSERT_NE(nullptr, cache);
  EXPECT_EQ("from the disk", readThrough(true));  // not cached yet
  TLRSD::CachePendingRecord record;
  const std::string copy = "from the cache";
  // The same record goes through Reserve, Write and Commit in that order, with the size given up
  // front. The cached text differs from the one on disk, so the reads below show where the bytes
  // came from.
  ASSERT_EQ(0, cache->Reserve(path.c_str(), static_cast<tl_uint32>(copy.size()), &record));
  ASSERT_EQ(0, cache->Write(&record, copy.data(), static_cast<tl_uint32>(copy.size())));
  cache->Commit(&record);
  EXPECT_EQ("from the cache", readThrough(true));
  // A copy in the cache is not enough: a handle made without the switch still reads the disk.
  EXPECT_EQ("from the disk", readThrough(false));
}

}  // namespace managertest
