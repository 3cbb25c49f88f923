#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"

namespace wl_event_manager_test {

using TLWL::WLEvent;

// An event manager whose thread runs empty cycles, so that a test drives delivery.
class DrivenEventManager : public TLWLD::EventManager {
 public:
  ~DrivenEventManager() override { Stop(); }
  void Update() override {}
  void Cycle() { EventManager::Update(); }
};

struct Recorder {
  std::vector<tl_int32> kinds;
  std::vector<tl_uint32> tags;
  bool consume = false;
  // Posts this kind into the manager from inside the callback (0: none).
  tl_int32 repost = 0;
  TLWLD::EventManager* manager = nullptr;
};

bool Record(const WLEvent* event, void* user) {
  Recorder* recorder = static_cast<Recorder*>(user);
  recorder->kinds.push_back(event->GetKind());
  recorder->tags.push_back(event->GetTag());
  if (recorder->repost) {
    recorder->manager->Post(WLEvent(recorder->repost));
    recorder->repost = 0;
  }
  return recorder->consume;
}

TEST(WLEventManagerTest, WithoutListenersEventsAreDroppedEachCycle) {
  DrivenEventManager manager;
  ASSERT_TRUE(manager.Start());
  manager.Post(WLEvent(5));
  EXPECT_EQ(1u, manager.GetQueuedCount());
  manager.Cycle();
  EXPECT_EQ(0u, manager.GetQueuedCount());
  Recorder late;
  manager.AddListener(&Record, &late);
  manager.Cycle();
  EXPECT_TRUE(late.kinds.empty());
}

TEST(WLEventManagerTest, HoldKeepsEventsAndResumeDeliversThemInPostingOrder) {
  DrivenEventManager manager;
  ASSERT_TRUE(manager.Start());
  Recorder recorder;
  manager.AddListener(&Record, &recorder);
  manager.Hold();
  for (tl_uint32 tag = 1; tag <= 3; ++tag) manager.Post(WLEvent(16, true, tag));
  manager.Cycle();
  EXPECT_TRUE(recorder.kinds.empty());
  EXPECT_EQ(3u, manager.GetQueuedCount());
  manager.Resume();
  manager.Cycle();
  EXPECT_EQ((std::vector<tl_uint32>{1, 2, 3}), recorder.tags);
}

TEST(WLEventManagerTest, AnEventPostedByACallbackArrivesNextCycle) {
  DrivenEventManager manager;
  ASSERT_TRUE(manager.Start());
  Recorder recorder;
  recorder.repost = 6;
  recorder.manager = &manager;
  manager.AddListener(&Record, &recorder);
  manager.Post(WLEvent(5));
  manager.Cycle();
  EXPECT_EQ((std::vector<tl_int32>{5}), recorder.kinds);
  manager.Cycle();
  EXPECT_EQ((std::vector<tl_int32>{5, 6}), recorder.kinds);
}

TEST(WLEventManagerTest, TheLastAddedListenerIsAskedFirstAndMayConsume) {
  DrivenEventManager manager;
  ASSERT_TRUE(manager.Start());
  Recorder earlier, later;
  manager.AddListener(&Record, &earlier);
  manager.AddListener(&Record, &later);
  later.consume = true;
  manager.Post(WLEvent(5));
  manager.Cycle();
  EXPECT_EQ((std::vector<tl_int32>{5}), later.kinds);
  EXPECT_TRUE(earlier.kinds.empty());
  later.consume = false;
  manager.Post(WLEvent(6));
  manager.Cycle();
  EXPECT_EQ((std::vector<tl_int32>{6}), earlier.kinds);
  // A pair added twice is called twice; RemoveListener takes one entry away.
  manager.AddListener(&Record, &earlier);
  manager.RemoveListener(&Record, &later);
  manager.Post(WLEvent(7));
  manager.Cycle();
  EXPECT_EQ((std::vector<tl_int32>{6, 7, 7}), earlier.kinds);
  manager.RemoveListener(&Record, &earlier);
  manager.Post(WLEvent(8));
  manager.Cycle();
  EXPECT_EQ((std::vector<tl_int32>{6, 7, 7, 8}), earlier.kinds);
  manager.RemoveAllListeners();
  manager.Post(WLEvent(9));
  manager.Cycle();
  EXPECT_EQ(4u, earlier.kinds.size());
}

TEST(WLEventManagerTest, PostBeforeTheThreadStartsDrops) {
  DrivenEventManager manager;
  manager.Post(WLEvent(5));
  EXPECT_EQ(0u, manager.GetQueuedCount());
}

TEST(WLEventManagerTest, EventsCarryTheirPayloadThroughTheQueue) {
  DrivenEventManager manager;
  ASSERT_TRUE(manager.Start());
  struct Seen {
    tl_int32 value = 0;
    uintptr_t context = 0;
    std::vector<tl_uint8> data;
  } seen;
  manager.AddListener(
      [](const WLEvent* event, void* user) {
        Seen* s = static_cast<Seen*>(user);
        s->value = event->GetValue();
        s->context = event->GetContext();
        const tl_uint8* bytes = static_cast<const tl_uint8*>(event->GetData());
        s->data.assign(bytes, bytes + event->GetDataSize());
        return true;
      },
      &seen);
  WLEvent event(7, false, static_cast<uintptr_t>(0x1234), -9);
  const tl_uint8 bytes[3] = {9, 8, 7};
  event.SetData(bytes, sizeof(bytes));
  manager.Post(event);
  manager.Cycle();
  EXPECT_EQ(-9, seen.value);
  EXPECT_EQ(0x1234u, seen.context);
  EXPECT_EQ((std::vector<tl_uint8>{9, 8, 7}), seen.data);
}

std::atomic<int> g_delivered{0};

bool CountDelivery(const WLEvent*, void*) {
  ++g_delivered;
  return false;
}

bool WaitFor(const std::atomic<int>& value, int target) {
  for (int i = 0; i < 5000 && value.load() < target; ++i) TLSleepMicroseconds(1000);
  return value.load() >= target;
}

// The real "Wickerline Event" thread delivers; stopping it with events held drops them.
TEST(WLEventThreadTest, DeliversOnItsThreadAndStopsWithEventsQueued) {
  EXPECT_TRUE(TLWL::WLStartEventThread());
  EXPECT_TRUE(TLWLD::GetExitEvent()->IsRegistered());
  TLWL::WLGetEventManager()->AddListener(&CountDelivery, nullptr);
  TLWLD::GetEventManager()->Post(WLEvent(5));
  EXPECT_TRUE(WaitFor(g_delivered, 1));
  TLWLD::GetEventManager()->Hold();
  for (int i = 0; i < 10; ++i) TLWLD::GetEventManager()->Post(WLEvent(6));
  TLWL::WLStopEventThread();
  TLWL::WLStopEventThread();  // a second stop does nothing
  EXPECT_EQ(1, g_delivered.load());
  EXPECT_FALSE(TLWLD::IsEventThreadStarted());
  // A fresh manager after the stop: not started, so posts drop.
  TLWLD::GetEventManager()->Post(WLEvent(5));
  EXPECT_EQ(0u, TLWLD::GetEventManager()->GetQueuedCount());
  TLWLD::DestroyEventManager();
}

// Posting from several threads while the event thread delivers.
TEST(WLEventThreadTest, PostsFromManyThreadsAreAllDelivered) {
  g_delivered = 0;
  ASSERT_TRUE(TLWL::WLStartEventThread());
  TLWL::WLGetEventManager()->AddListener(&CountDelivery, nullptr);
  struct Poster : TLKR::TLRunnable {
    void Run(TLKR::TLThreadMessageQueue*) override {
      for (int i = 0; i < 50; ++i) TLWLD::GetEventManager()->Post(WLEvent(14));
    }
  } poster;
  std::vector<TLKR::TLThread*> threads;
  for (int i = 0; i < 3; ++i) {
    threads.push_back(new TLKR::TLThread(&poster, 0, "Poster", 0));
    threads.back()->Start();
  }
  for (TLKR::TLThread* thread : threads) {
    thread->Wait(-1);
    delete thread;
  }
  EXPECT_TRUE(WaitFor(g_delivered, 150));
  TLWL::WLStopEventThread();
  EXPECT_EQ(150, g_delivered.load());
}

}  // namespace wl_event_manager_test

namespace wl_event_manager_test {

TEST(WLExitEventTest, TheExitListenerStopsTheEventThread) {
  ASSERT_TRUE(TLWL::WLStartEventThread());
  TLWLD::RegisterExitEvent();  // registering again keeps one registration
  EXPECT_TRUE(TLWLD::GetExitEvent()->IsRegistered());
  TLWLD::GetExitEvent()->OnExit();
  EXPECT_FALSE(TLWLD::IsEventThreadStarted());
  EXPECT_EQ(nullptr, TLWLD::Singleton<TLWLD::EventManager>::Peek());
  TLWLD::GetExitEvent()->OnExit();  // a repeated stop does nothing
}

}  // namespace wl_event_manager_test

namespace wl_event_manager_test {

std::atomic<bool> g_inCallback{false};

bool PostWhileStopping(const WLEvent* event, void*) {
  if (event->GetKind() != 5) return false;
  g_inCallback = true;
  TLSleepMicroseconds(50000);  // the test thread is in the stop by now
  TLWLD::GetEventManager()->Post(WLEvent(6));
  return true;
}

// A callback that posts while the event thread is being stopped must not wait for the
// stop, which itself waits for the callback.
TEST(WLEventThreadTest, ACallbackMayPostWhileTheThreadStops) {
  ASSERT_TRUE(TLWL::WLStartEventThread());
  TLWL::WLGetEventManager()->AddListener(&PostWhileStopping, nullptr);
  TLWLD::GetEventManager()->Post(WLEvent(5));
  for (int i = 0; i < 5000 && !g_inCallback.load(); ++i) TLSleepMicroseconds(1000);
  ASSERT_TRUE(g_inCallback.load());
  TLWL::WLStopEventThread();
  EXPECT_FALSE(TLWLD::IsEventThreadStarted());
}

}  // namespace wl_event_manager_test

namespace wl_event_manager_test {

TEST(WLEventTest, CopiesCarryTheirListsAndOwnTheirBuffers) {
  const WLEvent empty(16, TLWL::WLVector<TLWL::WLSessionInfo>(), 77);
  WLEvent copy(empty);
  EXPECT_TRUE(copy.GetSessions().empty());
  EXPECT_EQ(77u, copy.GetTag());
  EXPECT_EQ(16, copy.GetKind());
  TLWL::WLVector<TLWL::WLValue> values;
  values.emplace_back(2, TLString(u"room"));
  const tl_uint8 info[4] = {4, 3, 2, 1};
  TLWL::WLVector<TLWL::WLLobbyEntry> lobbies;
  lobbies.emplace_back(values, info, sizeof(info));
  WLEvent found(45, lobbies, 5);
  found.SetData(info, 2);
  copy = found;
  found = WLEvent(1);
  ASSERT_EQ(1u, copy.GetLobbyResults().size());
  const TLWL::WLLobbyEntry& entry = copy.GetLobbyResults()[0];
  EXPECT_EQ(4u, entry.GetSize());
  EXPECT_EQ(1, static_cast<const tl_uint8*>(entry.GetData())[3]);
  EXPECT_EQ(TLString(u"room"), entry.GetValues()[0].ToText());
  EXPECT_EQ(2u, copy.GetDataSize());
  EXPECT_EQ(nullptr, found.GetData());
  EXPECT_TRUE(found.GetLobbyResults().empty());
}

}  // namespace wl_event_manager_test

namespace wl_event_manager_test {

// A listener that removes listeners from inside its callback, on the delivering thread.
struct Remover {
  TLWLD::EventManager* manager = nullptr;
  std::vector<Recorder*> victims;  // removed at its first call
  bool self = false;               // removes itself at its first call
  int calls = 0;
};

bool Remove(const WLEvent*, void* user) {
  Remover* remover = static_cast<Remover*>(user);
  if (remover->calls++ == 0) {
    for (Recorder* victim : remover->victims) remover->manager->RemoveListener(&Record, victim);
    if (remover->self) remover->manager->RemoveListener(&Remove, remover);
  }
  return false;
}

// Delivery walks a copy of the list, but a listener removed during the cycle is skipped
// for the rest of it: a removed listener whose owner goes away is never called again.
TEST(WLEventManagerTest, AListenerRemovedDuringACycleIsNotCalledAgainInIt) {
  struct Case {
    const char* name;
    bool self;            // the remover removes itself too
    bool removeAll;       // RemoveAllListeners instead of RemoveListener
  };
  for (const Case& c : {Case{"another listener", false, false}, Case{"itself and another", true, false},
                        Case{"every listener", false, true}}) {
    SCOPED_TRACE(c.name);
    DrivenEventManager manager;
    ASSERT_TRUE(manager.Start());
    Recorder victim, twice;
    Remover remover;
    remover.manager = &manager;
    remover.self = c.self;
    // Asked in this order: remover, victim, twice (a pair added twice, one entry removed).
    manager.AddListener(&Record, &twice);
    manager.AddListener(&Record, &twice);
    manager.AddListener(&Record, &victim);
    manager.AddListener(&Remove, &remover);
    if (c.removeAll) {
      remover.victims.clear();
      manager.RemoveListener(&Remove, &remover);
      manager.AddListener(
          [](const WLEvent*, void* user) {
            static_cast<TLWLD::EventManager*>(user)->RemoveAllListeners();
            return false;
          },
          &manager);
    } else {
      remover.victims = {&victim, &twice};
    }
    for (tl_int32 kind : {5, 6, 7}) manager.Post(WLEvent(kind));
    manager.Cycle();
    EXPECT_TRUE(victim.kinds.empty());
    if (c.removeAll) {
      EXPECT_TRUE(twice.kinds.empty());
      EXPECT_EQ(0, remover.calls);
    } else {
      // One of the two entries stays and is asked for every event.
      EXPECT_EQ((std::vector<tl_int32>{5, 6, 7}), twice.kinds);
      EXPECT_EQ(c.self ? 1 : 3, remover.calls);
    }
  }
}

std::atomic<bool> g_slowInCall{false};
std::atomic<bool> g_slowRemoving{false};
std::atomic<int> g_slowCalls{0};

bool SlowListener(const WLEvent*, void*) {
  ++g_slowCalls;
  g_slowInCall = true;
  // Holds the call until the other thread is removing this listener, and a little longer.
  for (int i = 0; i < 5000 && !g_slowRemoving.load(); ++i) TLSleepMicroseconds(200);
  TLSleepMicroseconds(20000);
  g_slowInCall = false;
  return false;
}

// A removal from another thread while the listener is being called returns only once the
// call has ended, and the listener gets nothing after it.
TEST(WLEventManagerTest, RemoveListenerFromAnotherThreadWaitsForTheCallInProgress) {
  g_slowInCall = false;
  g_slowRemoving = false;
  g_slowCalls = 0;
  DrivenEventManager manager;
  ASSERT_TRUE(manager.Start());
  Recorder other;
  manager.AddListener(&Record, &other);
  manager.AddListener(&SlowListener, nullptr);
  for (tl_int32 kind : {5, 6}) manager.Post(WLEvent(kind));
  std::thread deliverer([&] { manager.Cycle(); });
  for (int i = 0; i < 5000 && !g_slowInCall.load(); ++i) TLSleepMicroseconds(200);
  ASSERT_TRUE(g_slowInCall.load());
  g_slowRemoving = true;
  manager.RemoveListener(&SlowListener, nullptr);
  const bool stillInCall = g_slowInCall.load();
  deliverer.join();
  EXPECT_FALSE(stillInCall);
  EXPECT_EQ(1, g_slowCalls.load());
  EXPECT_EQ((std::vector<tl_int32>{5, 6}), other.kinds);
}

}  // namespace wl_event_manager_test
