/*
 * Drives the realtime service manager and its dispatchers, mostly on a fake clock with no threads,
 * so that a test calls RunRound itself and decides how much time passes. Registration goes to the
 * manager, which gives the service a task record and a dispatcher; the dispatcher takes the record
 * over in its next round and runs the service in later rounds when it is due. In the tests without
 * threads BeginRounds comes before the first RunRound. Two tests start real dispatcher threads, to
 * cover shutdown and a service that ends itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLRealtimeServiceManagerImpl.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace {

using TLSY::RealtimeTaskDispatcher;
using TLSY::TLRealtimeServiceManagerImpl;
using TLSY::TLRealtimeTaskOptions;

constexpr tl_int64 kFrequency = 1000000;  // one count per microsecond

// Time stands still unless a test or a service adds to now, so due times and loads come out the
// same on every run.
class FakeTimer : public TLSY::TLTimer {
 public:
  tl_int64 now = 100 * kFrequency;  // a counter that has run for a while
  tl_int64 GetFrequency() override { return kFrequency; }
  tl_int64 GetCounter() override { return now; }
  tl_float32 GetSeconds() override { return static_cast<tl_float32>(now) / kFrequency; }
};

// A service whose Execute takes `duration` counts of the fake clock.
class FakeService : public TLSY::TLRealtimeService {
 public:
  FakeService(const tl_wchar* name, FakeTimer* timer, tl_int64 duration = 0) : name_(name), timer_(timer), duration_(duration) {}
  const tl_wchar* GetServiceName() override { return name_; }
  // Moving the clock forward stands in for work, and a result of 1 tells the dispatcher that the
  // service has finished.
  tl_int32 Execute(tl_int64 elapsed) override {
    ++runs;
    lastElapsed = elapsed;
    timer_->now += duration_;
    return result;
  }
  int runs = 0;
  tl_int64 lastElapsed = 0;
  tl_int32 result = 0;

 private:
  const tl_wchar* name_;
  FakeTimer* timer_;
  tl_int64 duration_;
};

// Each mask bit admits one workgroup: 2 admits workgroup 1 alone and 255 admits workgroups 0 to 7.
TLRealtimeTaskOptions Options(tl_float32 rate, tl_uint8 mask = 255, bool exclusive = false) {
  TLRealtimeTaskOptions o;
  o.rate = rate;
  o.workgroupMask = mask;
  o.exclusive = exclusive ? 1 : 0;
  return o;
}

class RealtimeService : public ::testing::Test {
 protected:
  RealtimeService() : props(TLGetSystemHeap()) {}
  // Call it once per test: the pointer is overwritten and the manager accepts a single instance.
  // The property is set first because the constructor is handed the properties, and the final
  // false leaves the dispatchers without threads.
  TLRealtimeServiceManagerImpl& Manager(const tl_wchar* maxService = u"16") {
    props.Set(u"Core.System.RealtimeService.MaxService", maxService);
    manager = new TLRealtimeServiceManagerImpl(TLGetSystemHeap(), &props, &timer, false);
    return *manager;
  }
  void TearDown() override { delete manager; }
  RealtimeTaskDispatcher* Dispatcher(tl_size i) { return manager->GetDispatcher(i); }

  TLSystemProperties props;
  FakeTimer timer;
  TLRealtimeServiceManagerImpl* manager = nullptr;
};

TEST_F(RealtimeService, OneServicePerNameUntilItFinishes) {
  TLRealtimeServiceManagerImpl& m = Manager();
  FakeService a(u"Audio", &timer), again(u"Audio", &timer), b(u"Net", &timer);
  EXPECT_EQ(-1, m.RegisterService(nullptr));
  EXPECT_EQ(0, m.RegisterService(&a, Options(30)));
  EXPECT_EQ(1, m.RegisterService(&b));
  // The name Audio is still held by a registered service, so a second object under it is refused.
  EXPECT_EQ(-1, m.RegisterService(&again));
  ASSERT_EQ(1u, m.GetDispatcherCount());
  RealtimeTaskDispatcher* d = Dispatcher(0);
  d->BeginRounds();
  d->RunRound();  // takes the handed-over records
  EXPECT_EQ(0, a.runs);
  // Finishing frees the name but leaves the record, which is why the later registration gets index
  // 0 again and still has the rate of 30 given the first time.
  a.result = 1;
  d->RunRound();
  EXPECT_EQ(1, a.runs);
  EXPECT_EQ(1, b.runs);
  EXPECT_FALSE(m.GetTask(0)->HasService());
  EXPECT_EQ(nullptr, m.GetTask(0)->GetDispatcher());
  EXPECT_EQ(0, m.RegisterService(&again));  // the same record again
  EXPECT_FLOAT_EQ(30.0f, m.GetServiceOptions(0).rate);
  // Index 7 has no record, so default options come back.
  EXPECT_FLOAT_EQ(0.0f, m.GetServiceOptions(7).rate);
  EXPECT_EQ(255, m.GetServiceOptions(7).workgroupMask);
}

TEST_F(RealtimeService, OptionsByNameApplyAtRegistrationAndRatesAreKept) {
  TLRealtimeServiceManagerImpl& m = Manager();
  // Setting options by name creates the record before there is a service, and registration then
  // finds it at index 0.
  EXPECT_TRUE(m.SetServiceOptionsByName(u"Pad", Options(10, 2)));
  EXPECT_FLOAT_EQ(10.0f, m.GetServiceOptionsByName(u"Pad").rate);
  FakeService pad(u"Pad", &timer);
  ASSERT_EQ(0, m.RegisterService(&pad));
  ASSERT_EQ(1u, m.GetDispatcherCount());
  RealtimeTaskDispatcher* d = Dispatcher(0);
  EXPECT_EQ(2, d->GetWorkgroupBit());  // workgroup 1
  d->BeginRounds();
  d->RunRound();
  d->RunRound();
  EXPECT_EQ(1, pad.runs);
  // At 10 Hz the period is 100,000 counts. This step brings 50,000; the next one reaches 100,000
  // and the service runs with exactly that as its elapsed time.
  timer.now += kFrequency / 20;  // 50 ms: not yet due at 10 Hz
  d->RunRound();
  EXPECT_EQ(1, pad.runs);
  timer.now += kFrequency / 20;
  d->RunRound();
  EXPECT_EQ(2, pad.runs);
  EXPECT_EQ(kFrequency / 10, pad.lastElapsed);
  // A round that took no time sleeps out the rest of 1/60 s.
  EXPECT_EQ(kFrequency / 60, d->RunRound());
}

TEST_F(RealtimeService, ExclusiveServicesGetDispatchersOfTheirOwn) {
  TLRealtimeServiceManagerImpl& m = Manager();
  FakeService e1(u"E1", &timer), n(u"N", &timer), e2(u"E2", &timer), n2(u"N2", &timer);
  EXPECT_EQ(0, m.RegisterService(&e1, Options(30, 255, true)));
  EXPECT_EQ(1, m.RegisterService(&n));
  EXPECT_EQ(2, m.RegisterService(&e2, Options(30, 255, true)));
  // n2 cannot join the exclusive dispatchers, so it shares dispatcher 1 with n and the count stays
  // at 3.
  EXPECT_EQ(3, m.RegisterService(&n2));
  ASSERT_EQ(3u, m.GetDispatcherCount());
  EXPECT_TRUE(Dispatcher(0)->IsExclusive());
  EXPECT_FALSE(Dispatcher(1)->IsExclusive());
  EXPECT_TRUE(Dispatcher(2)->IsExclusive());
  EXPECT_EQ(Dispatcher(1), m.GetTask(3)->GetDispatcher());
  // New dispatchers spread over the workgroups, fewest first.
  EXPECT_EQ(1, Dispatcher(0)->GetWorkgroupBit());
  EXPECT_EQ(2, Dispatcher(1)->GetWorkgroupBit());
  EXPECT_EQ(4, Dispatcher(2)->GetWorkgroupBit());
  // The limit of dispatchers (4 by default).
  FakeService e3(u"E3", &timer), e4(u"E4", &timer);
  EXPECT_EQ(4, m.RegisterService(&e3, Options(30, 255, true)));
  // e3 took the fourth dispatcher, and an exclusive service cannot share, so e4 has nowhere to go.
  EXPECT_EQ(-1, m.RegisterService(&e4, Options(30, 255, true)));
  EXPECT_EQ(4u, m.GetDispatcherCount());
}

TEST_F(RealtimeService, FullTaskListRefusesNewNames) {
  TLRealtimeServiceManagerImpl& m = Manager(u"2");
  EXPECT_TRUE(m.SetServiceOptionsByName(u"A", Options(5)));
  EXPECT_TRUE(m.SetServiceOptionsByName(u"B", Options(5)));
  // Options alone use up records: A and B fill both places, so C is refused here and at
  // registration, while changing A needs no new place.
  EXPECT_FALSE(m.SetServiceOptionsByName(u"C", Options(5)));
  EXPECT_TRUE(m.SetServiceOptionsByName(u"A", Options(6)));
  EXPECT_FALSE(m.SetServiceOptions(2, Options(5)));
  FakeService c(u"C", &timer);
  EXPECT_EQ(-1, m.RegisterService(&c));
}

TEST_F(RealtimeService, OverloadedServiceMovesToAnotherDispatcher) {
  TLRealtimeServiceManagerImpl& m = Manager();
  // One run costs 1,200,000 counts, more than the measured second of 1,000,000, so a single run is
  // enough to close the measurement.
  FakeService heavy(u"Heavy", &timer, kFrequency * 12 / 10);  // 1.2 s per run
  FakeService light(u"Light", &timer);
  ASSERT_EQ(0, m.RegisterService(&heavy, Options(30)));
  ASSERT_EQ(1, m.RegisterService(&light, Options(30)));
  ASSERT_EQ(1u, m.GetDispatcherCount());
  RealtimeTaskDispatcher* first = Dispatcher(0);
  first->BeginRounds();
  first->RunRound();  // hand-over
  first->RunRound();  // both run; the measured second closes with a load above 1
  EXPECT_EQ(1u, m.GetDispatcherCount());
  EXPECT_GE(first->GetLoad(), 1.0f);
  first->RunRound();  // the heavy one runs long again and moves
  ASSERT_EQ(2u, m.GetDispatcherCount());
  RealtimeTaskDispatcher* second = Dispatcher(1);
  EXPECT_EQ(second, m.GetTask(0)->GetDispatcher());
  // The overlong round also handed the light one on (to the dispatcher with the lower
  // load); the next round drops both from the first dispatcher's list.
  EXPECT_EQ(second, m.GetTask(1)->GetDispatcher());
  // A move only changes the record's dispatcher; the first dispatcher still lists it until its own
  // next round.
  first->RunRound();
  EXPECT_TRUE(first->GetActiveList().empty());
}

TEST_F(RealtimeService, OverloadedServiceAloneStays) {
  TLRealtimeServiceManagerImpl& m = Manager();
  FakeService heavy(u"Heavy", &timer, kFrequency * 12 / 10);
  ASSERT_EQ(0, m.RegisterService(&heavy, Options(30)));
  RealtimeTaskDispatcher* only = Dispatcher(0);
  only->BeginRounds();
  for (int i = 0; i < 5; ++i) only->RunRound();
  EXPECT_GE(only->GetLoad(), 1.0f);
  // Five rounds give four runs, as the first round only takes the record over.
  EXPECT_EQ(4, heavy.runs);
  EXPECT_EQ(1u, m.GetDispatcherCount());
  EXPECT_EQ(only, m.GetTask(0)->GetDispatcher());
}

TEST_F(RealtimeService, ManagerIsOneInstanceAndAddTaskNeedsARecord) {
  TLRealtimeServiceManagerImpl& m = Manager();
  EXPECT_EQ(&m, TLRealtimeServiceManagerImpl::GetInstance());
  EXPECT_EQ("RealtimeTaskDispatcher static service instance is not NULL.",
            gwtest::PanicText([&] { TLRealtimeServiceManagerImpl second(TLGetSystemHeap(), &props, &timer, false); }));
  EXPECT_EQ("given task is null.", gwtest::PanicText([&] { m.AddTask(nullptr); }));
}

TEST_F(RealtimeService, ShutdownWhileAServiceMovesCreatesNoDispatcher) {
  // A clock that several threads read.
  struct SharedTimer : TLSY::TLTimer {
    std::atomic<tl_int64> now{100 * kFrequency};
    tl_int64 GetFrequency() override { return kFrequency; }
    tl_int64 GetCounter() override { return now.load(); }
    tl_float32 GetSeconds() override { return static_cast<tl_float32>(now.load()) / kFrequency; }
  } clock;
  // Its first run waits until every service is registered and lasts 1 s; its second
  // waits for the test, then asks for workgroup 2 only and lasts 2 s, so that its
  // dispatcher hands it on to a new dispatcher.
  struct Mover : TLSY::TLRealtimeService {
    SharedTimer* clock = nullptr;
    TLRealtimeServiceManagerImpl* manager = nullptr;
    std::atomic<int> runs{0};
    std::atomic<bool> registered{false}, go{false};
    const tl_wchar* GetServiceName() override { return u"Mover"; }
    tl_int32 Execute(tl_int64) override {
      const int run = ++runs;
      if (run == 1) {
        while (!registered) std::this_thread::yield();
        clock->now += kFrequency;
      } else if (run == 2) {
        while (!go) std::this_thread::yield();
        // Mask 4 admits workgroup 2 alone, where no dispatcher exists: the two there are have bits
        // 1 and 2. Moving the service would therefore need a new dispatcher, which is just what
        // must not appear during the shutdown.
        manager->SetServiceOptions(0, Options(30, 4));
        clock->now += 2 * kFrequency;
      }
      return 0;
    }
  } mover;
  // Light shares the Mover's dispatcher because a service on its own is not moved, and Other
  // occupies the second workgroup.
  struct Idle : TLSY::TLRealtimeService {
    const tl_wchar* name;
    explicit Idle(const tl_wchar* n) : name(n) {}
    const tl_wchar* GetServiceName() override { return name; }
    tl_int32 Execute(tl_int64) override { return 0; }
  } light(u"Light"), other(u"Other");
  manager = new TLRealtimeServiceManagerImpl(TLGetSystemHeap(), &props, &clock, true);
  mover.clock = &clock;
  mover.manager = manager;
  struct Release {  // a failed check below must not leave the service waiting
    Mover& m;
    ~Release() { m.registered = m.go = true; }
  } release{mover};
  ASSERT_EQ(0, manager->RegisterService(&mover, Options(30, 1)));
  ASSERT_EQ(1, manager->RegisterService(&light, Options(30, 1)));
  ASSERT_EQ(2, manager->RegisterService(&other, Options(30, 2)));
  ASSERT_EQ(2u, manager->GetDispatcherCount());
  // Remembered now because the dispatcher list is empty after the shutdown.
  RealtimeTaskDispatcher* first = manager->GetDispatcher(0);
  mover.registered = true;
  while (mover.runs < 2) std::this_thread::yield();
  // The shutdown blocks until the Mover's second run returns, so it needs a thread of its own
  // while this one releases the service.
  std::thread shutdown([&] { manager->ShutdownDispatchers(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the shutdown waits for the first thread
  mover.go = true;
  shutdown.join();
  EXPECT_EQ(0u, manager->GetDispatcherCount());
  // The service stayed with its dispatcher: no dispatcher was made during the shutdown.
  EXPECT_EQ(first, manager->GetTask(0)->GetDispatcher());
}

// A running service may change its own options through the manager while another
// thread registers: the manager's lock is always taken before a record's.
TEST_F(RealtimeService, AServiceSettingItsOptionsWhileOthersRegisterDoesNotDeadlock) {
  TLRealtimeServiceManagerImpl& m = Manager();
  struct Tuner : TLSY::TLRealtimeService {
    TLRealtimeServiceManagerImpl* manager = nullptr;
    int runs = 0;
    const tl_wchar* GetServiceName() override { return u"Tuner"; }
    tl_int32 Execute(tl_int64) override {
      ++runs;
      // Both setters re-enter the manager from inside a running service, and each run writes a
      // different rate so that the last write can be recognised, 1199 after 199 runs.
      manager->SetServiceOptionsByName(u"Tuner", Options(static_cast<tl_float32>(1000 + runs)));
      manager->SetServiceOptions(0, Options(static_cast<tl_float32>(1000 + runs)));
      return 0;
    }
  } tuner;
  tuner.manager = &m;
  ASSERT_EQ(0, m.RegisterService(&tuner, Options(1000)));
  RealtimeTaskDispatcher* d = Dispatcher(0);
  d->BeginRounds();
  std::atomic<bool> stop{false};
  // After its first success this registration is refused as a duplicate, yet it keeps going
  // through the manager while the rounds run. The service lives on this thread's stack, so stop is
  // set only after the last round.
  std::thread registering([&] {
    FakeService other(u"Other", &timer);
    while (!stop) {
      m.RegisterService(&other);
      m.GetServiceOptions(0);
    }
  });
  for (int i = 0; i < 200; ++i) {
    timer.now += kFrequency;
    d->RunRound();
  }
  stop = true;
  registering.join();
  EXPECT_GE(tuner.runs, 199);
  EXPECT_FLOAT_EQ(static_cast<tl_float32>(1000 + tuner.runs), m.GetServiceOptions(0).rate);
}

TEST_F(RealtimeService, DispatcherThreadsRunAndStop) {
  // Set by hand because Manager would pass the fake clock and ask for no threads.
  props.Set(u"Core.System.RealtimeService.MaxService", u"4");
  TLSY::QPFTimer realTimer;
  manager = new TLRealtimeServiceManagerImpl(TLGetSystemHeap(), &props, &realTimer, true);
  struct Once : TLSY::TLRealtimeService {
    std::atomic<int> runs{0};
    const tl_wchar* GetServiceName() override { return u"Once"; }
    tl_int32 Execute(tl_int64) override {
      ++runs;
      return 1;
    }
  } once;
  ASSERT_EQ(0, manager->RegisterService(&once, Options(60)));
  ASSERT_TRUE(manager->GetDispatcher(0)->HasThread());
  while (manager->GetTask(0)->HasService()) std::this_thread::yield();
  EXPECT_EQ(1, once.runs.load());
  // Stops the threads while realTimer and once still exist; both are locals that go before
  // TearDown deletes the manager.
  manager->ShutdownDispatchers();
  EXPECT_EQ(0u, manager->GetDispatcherCount());
}

}  // namespace
