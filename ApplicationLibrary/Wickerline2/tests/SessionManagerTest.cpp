/*
 * Drives the middleware's main thread through start, use and stop, and checks what the session
 * manager, the platform calls and the exit listener do in each phase. Fakes get in through factory
 * functions, which have to be set before the start or the initialization that uses them. Results
 * come back as events, which the fixture's log collects; tests wait there for a kind or drain the
 * kinds seen. The factories, the stop's wait limit and g_busy are shared by the whole process, so
 * TearDown puts them back after each test.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SessionManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/SocketManager.h"
#include "ApplicationLibrary/Wickerline2/source/surveillance/Surveillance.h"
#include "ApplicationLibrary/Wickerline2/tests/WLEventLog.h"
#include "ApplicationLibrary/Wickerline2/tests/WLTestFakes.h"
#include "ClassLibrary/Core/System/TLDateTime.h"
#include "ClassLibrary/Extended/UserPreference/TLRegistry.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Platform/Live/XLive.h"

namespace wl_session_manager_test {

using TLWL::WLEvent;

// A light session counting its cycles.
class CountingLightSession : public wltest::FakeLightSession {
 public:
  void Update() override { ++updates; }
  int updates = 0;
};

// A peer-to-peer system that is ready at once and accepts all settings.
class FakeP2P : public TLWLD::P2PSystem {
 public:
  bool Start(tl_uint32, const TLWL::WLVector<TLWL::WLChannelConfig>&) override { return true; }
  void Stop() override {}
  void Update() override {}
  bool IsReady() override { return true; }
  bool SetSocketSettings(const TLWL::WLVector<TLWL::WLChannelConfig>&) override { return true; }
  // The size passed in is ignored, so when a 59-byte buffer is refused in a test below, the
  // refusal comes from the session manager and not from here.
  tl_int32 GetSessionInfo(void* buffer, tl_uint32) override {
    std::memset(buffer, 0x5A, kSessionInfoSize);
    return kSessionInfoSize;
  }
};
// No pointer is kept here, so whoever calls the factory is the only holder of the new system.
TLWLD::P2PSystem* MakeFakeP2P() { return new (alignof(FakeP2P), TLWLD::GetMiddlewareHeap()) FakeP2P(); }
// Null stands for a creation that failed; InitP2PSystem then returns false.
TLWLD::P2PSystem* FailP2P() { return nullptr; }

// The core's live matching system, kept busy until released.
std::atomic<bool> g_busy{false};
class BusyMatching : public TLWLD::MatchingSystem {
 public:
  // The live system is created and deleted together with this wrapper.
  BusyMatching() : inner_(TLWLD::CreateLiveMatchingSystem()) {}
  ~BusyMatching() override { TLDelete(inner_); }
  // Read by the code that waits for the stop while another thread may clear the flag, hence the
  // atomic.
  bool IsBusy() override { return g_busy.load(); }
  TLWLD::SessionLight* CreateLightSession() override { return inner_->CreateLightSession(); }
  bool QueryMatching(tl_int32 value) override { return inner_->QueryMatching(value); }
  tl_int32 GetMatchingState() override { return inner_->GetMatchingState(); }
  bool SearchSessions(const TLWL::WLVector<TLWL::WLValue>&, const TLWL::WLVector<TLWL::WLValue>&, tl_int32,
                      tl_uint32, const TLWL::WLServerEndpoint&) override {
    return false;
  }
  bool ServerRequest(tl_uint32, const TLWL::WLServerEndpoint&, tl_int32, tl_int32) override { return true; }
  bool QuerySessions(const TLWL::WLVector<TLWL::WLSessionInfo>&, tl_uint32) override { return false; }
  // Passed on to the live system, so the answer, event 40, still arrives while IsBusy goes on
  // returning true.
  bool RequestServerList(tl_int32 count, tl_uint32 tag) override { return inner_->RequestServerList(count, tag); }
  bool RequestServerEndpoints(tl_int32, tl_uint32) override { return false; }
  bool SearchLobbies(const TLWL::WLVector<TLWL::WLValue>&, tl_int32, tl_uint32) override { return false; }

 private:
  TLWLD::MatchingSystem* inner_;
};
TLWLD::MatchingSystem* MakeBusyMatching() {
  return new (alignof(BusyMatching), TLWLD::GetMiddlewareHeap()) BusyMatching();
}

class SessionManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { XLiveLocalReset(); }
  // The main thread stops first, while the settings of the test still hold. After a test that has
  // already stopped it, this stop does nothing.
  void TearDown() override {
    TLWL::WLStopMainThread();
    TLWLD::SetMatchingSystemFactory(nullptr);
    TLWLD::SetP2PSystemFactory(nullptr);
    TLWLD::SetStopWaitLimit(30000);
    g_busy = false;
  }
  wltest::EventLog log_;
};

TEST_F(SessionManagerTest, MatchingStateAndServerListFollowTheMainThread) {
  // Before the start there is a manager to call, but it reports state 5, refuses requests and
  // hands out an inactive session. Shutting down a peer-to-peer system that was not set up counts
  // as success.
  TLWL::WLSessionManager* manager = TLWL::WLGetSessionManager();
  EXPECT_EQ(manager->GetMatchingState(), 5);
  EXPECT_FALSE(manager->RequestServerList(10, 77));
  EXPECT_FALSE(manager->CreateSession().IsActive());
  EXPECT_TRUE(manager->ShutdownP2PSystem());

  ASSERT_TRUE(TLWL::WLStartMainThread(true, true));
  // Fetched again, so that the test does not rely on the pointer from before the start.
  manager = TLWL::WLGetSessionManager();
  EXPECT_EQ(manager->GetMatchingState(), 0);
  ASSERT_TRUE(manager->RequestServerList(10, 77));
  // The request only reports that it was taken; the list itself comes later as an event of kind
  // 40.
  ASSERT_TRUE(log_.WaitFor(40));
  int lists = 0;
  for (const WLEvent& event : log_.Events()) {
    if (event.GetKind() != 40) continue;
    ++lists;
    EXPECT_EQ(event.GetTag(), 77u);
    // An ASSERT, because the loop below indexes ten entries. Servers are numbered from 1: entry 0
    // has number 1 and entry 9 has number 10.
    ASSERT_EQ(event.GetServers().size(), 10u);
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(event.GetServers()[i].number, i + 1);
      EXPECT_EQ(event.GetServers()[i].second, 0);
    }
  }
  EXPECT_EQ(lists, 1);
}

// Local-network play is not offered: asking for it raises the panic before any matching
// system is made, and live play can start afterwards.
TEST_F(SessionManagerTest, SystemLinkModeRaisesItsPanic) {
  // False as the first argument asks for local-network play. PanicText returns the panic's text,
  // which lets the test go on after it.
  EXPECT_EQ("G4WL版はシステムリンク未対応。", gwtest::PanicText([] { TLWL::WLStartMainThread(false, true); }));
  TLWL::WLSessionManager* manager = TLWL::WLGetSessionManager();
  EXPECT_EQ(manager->GetMatchingState(), 5);
  // The panic ends the program; here the start's first steps are undone by hand.
  TLWL::WLStopMainThread();
  ASSERT_TRUE(TLWL::WLStartMainThread(true, true));
  EXPECT_EQ(TLWL::WLGetSessionManager()->GetMatchingState(), 0);
}

TEST_F(SessionManagerTest, SessionInfoNeedsSixtyBytesAndAFailedCreationIsReported) {
  ASSERT_TRUE(TLWL::WLStartMainThread(true, true));
  TLWL::WLSessionManager* manager = TLWL::WLGetSessionManager();
  // Four bytes more than the session info takes, all set to 0xEE, so a write past byte 59 or on a
  // refused call would show.
  tl_uint8 buffer[64];
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_EQ(manager->GetP2PSessionInfo(buffer, 60), -1);  // no peer-to-peer system yet

  // The failing factory comes first, which also shows that a failed initialization does not block
  // a later one.
  TLWLD::SetP2PSystemFactory(&FailP2P);
  EXPECT_FALSE(manager->InitP2PSystem(0, TLWL::WLVector<TLWL::WLChannelConfig>()));
  TLWLD::SetP2PSystemFactory(&MakeFakeP2P);
  ASSERT_TRUE(manager->InitP2PSystem(0, TLWL::WLVector<TLWL::WLChannelConfig>()));
  EXPECT_TRUE(manager->IsP2PReady());
  // One byte short: the call returns -1 and leaves all 64 bytes as they were.
  EXPECT_EQ(manager->GetP2PSessionInfo(buffer, 59), -1);
  for (tl_uint8 byte : buffer) ASSERT_EQ(byte, 0xEE);
  EXPECT_EQ(manager->GetP2PSessionInfo(buffer, 60), 60);
  // Byte 59 is the last of the 60 written, and byte 60 still holds the fill value.
  EXPECT_EQ(buffer[59], 0x5A);
  EXPECT_EQ(buffer[60], 0xEE);
}

TEST_F(SessionManagerTest, ALightSessionReleasedByItsHolderIsUpdatedOnceThenRemoved) {
  TLWLD::SessionManager manager;
  CountingLightSession* session =
      new (alignof(CountingLightSession), TLWLD::GetMiddlewareHeap()) CountingLightSession();
  // This reference is the one the repository keeps, so the Release further down gives up only the
  // creation's own.
  session->AddRef();
  ASSERT_TRUE(manager.GetRepository()->AddSession(session));
  TLWL::WLSessionHandle holder = TLWL::WLSessionHandle::ConstructFromLightSession(session);
  session->Release();  // the creation's reference

  manager.Update();
  EXPECT_EQ(session->updates, 1);
  EXPECT_EQ(manager.GetRepository()->GetSessionCount(), 1u);  // still held
  manager.Update();
  EXPECT_EQ(session->updates, 2);

  // Once the next update has removed the session, `session` points to nothing valid. The number of
  // living fakes is therefore noted first and compared afterwards.
  const int before = wltest::FakeLightSession::live.load();
  holder.Close();
  manager.Update();
  EXPECT_EQ(manager.GetRepository()->GetSessionCount(), 0u);
  EXPECT_EQ(wltest::FakeLightSession::live.load(), before - 1);
  manager.Update();  // gone: no further cycle reaches it
}

// A session in a session (never removed by the update) that tells whether the sockets
// were still there when it went: a light session takes its socket listeners away then.
class SessionNeedingSockets : public wltest::FakeLightSession {
 public:
  ~SessionNeedingSockets() override {
    // Peek gives null once the sockets are gone, so the pointer is tested before it is used.
    TLWLD::SocketManager* sockets = TLWLD::SocketManager::Peek();
    socketsAtEnd = sockets && sockets->IsAcquired();
    ended = true;
  }
  // State 2 is what keeps the update from removing the session, although no one but the repository
  // holds it.
  tl_int32 GetState() override { return 2; }
  // Static, because the test reads both flags after the object has been destroyed.
  static inline bool socketsAtEnd = false;
  static inline bool ended = false;
};

TEST_F(SessionManagerTest, SessionsStillHeldAtTheStopGoBeforeTheSockets) {
  ASSERT_TRUE(TLWL::WLStartMainThread(true, true));
  auto* session = new (alignof(SessionNeedingSockets), TLWLD::GetMiddlewareHeap()) SessionNeedingSockets();
  session->AddRef();
  ASSERT_TRUE(TLWLD::PeekSessionManager()->GetRepository()->AddSession(session));
  session->Release();  // the repository's reference is the last
  // The flags outlive the session, so values from an earlier run are cleared before the stop that
  // sets them.
  SessionNeedingSockets::ended = SessionNeedingSockets::socketsAtEnd = false;
  TLWL::WLStopMainThread();
  EXPECT_TRUE(SessionNeedingSockets::ended);
  EXPECT_TRUE(SessionNeedingSockets::socketsAtEnd);
  EXPECT_EQ(TLWLD::SocketManager::Peek(), nullptr);  // and then the sockets went
}

TEST_F(SessionManagerTest, StopWaitsForABusyRequestAndPostsEventOneLast) {
  TLWLD::SetMatchingSystemFactory(&MakeBusyMatching);
  // Set before the start, so the matching system is busy from its first moment until the finisher
  // thread clears the flag.
  g_busy = true;
  ASSERT_TRUE(TLWL::WLStartMainThread(true, true));
  ASSERT_TRUE(TLWL::WLGetSessionManager()->RequestServerList(2, 5));
  ASSERT_TRUE(log_.WaitFor(40));
  // The thread function is a lambda without captures, as pthread_create needs a plain function
  // pointer; it can reach a static but not an ordinary local. A static is initialized only once,
  // so the value is set separately.
  static std::atomic<bool> finished;
  finished = false;
  pthread_t finisher;
  ASSERT_EQ(pthread_create(
                &finisher, nullptr,
                [](void*) -> void* {
                  TLSleepMicroseconds(250000);
                  // Set before g_busy is cleared. When the stop sees the matching system free,
                  // `finished` is already true; in the other order the check after the stop could
                  // fail by chance.
                  finished = true;
                  g_busy = false;
                  return nullptr;
                },
                nullptr),
            0);
  // Has to block here for about the 250 milliseconds that the finisher sleeps.
  TLWL::WLStopMainThread();
  EXPECT_TRUE(finished.load());
  EXPECT_FALSE(TLWLD::IsMainThreadStarted());
  pthread_join(finisher, nullptr);
  ASSERT_TRUE(log_.WaitFor(1));
  TLWL::WLStopMainThread();  // a second stop does nothing
  // Drained after the second stop, so an event 1 posted by that stop as well could show up in the
  // count.
  std::vector<tl_int32> kinds = log_.Drain();
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(kinds.back(), 1);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 1), 1);
}

TEST_F(SessionManagerTest, StopGivesUpOnAStuckRequestAtItsDeadline) {
  TLWLD::SetMatchingSystemFactory(&MakeBusyMatching);
  // g_busy stays true for the whole test, so only this limit can end the wait. Even then the main
  // thread counts as stopped and event 1 is posted.
  TLWLD::SetStopWaitLimit(300);
  g_busy = true;
  ASSERT_TRUE(TLWL::WLStartMainThread(true, true));
  ASSERT_TRUE(TLWL::WLGetSessionManager()->RequestServerList(1, 5));
  ASSERT_TRUE(log_.WaitFor(40));
  TLWL::WLStopMainThread();
  EXPECT_FALSE(TLWLD::IsMainThreadStarted());
  EXPECT_TRUE(log_.WaitFor(1));
}

TEST_F(SessionManagerTest, SignInPanelAndEventThreadEntryPoints) {
  // Empties the log, so that the comparison below sees only the event of the sign-in panel, kind
  // 4.
  log_.Drain();
  EXPECT_TRUE(TLWL::WLShowSignInPanel(false));
  EXPECT_EQ(log_.Drain(), (std::vector<tl_int32>{4}));
  TLWL::WLStopEventThread();
  EXPECT_FALSE(TLWLD::IsEventThreadStarted());
  TLWL::WLStopEventThread();  // nothing more to stop
  EXPECT_FALSE(TLWLD::IsEventThreadStarted());
}

TEST_F(SessionManagerTest, PlatformCalls) {
  // A handle that refers to no player: the friend, block and player info calls all answer false
  // for it.
  TLWL::WLRefHandle nobody;
  EXPECT_FALSE(TLWL::WLIsFriend(-1, nobody));
  EXPECT_FALSE(TLWL::WLIsCommunicationBlocked(nobody));
  EXPECT_FALSE(TLWL::WLShowPlayerInfo(nobody));
  // Without stored privileges every known privilege is held; an unknown one never is.
  EXPECT_TRUE(TLWL::WLHasPrivilege(1, nobody));
  EXPECT_FALSE(TLWL::WLHasPrivilege(7, nobody));
  EXPECT_FALSE(TLWL::WLHasPrivilege(-1, nobody));

  TLDateTime now;
  // An arbitrary date, copied to `before`, which shows that WLGetNow leaves its argument untouched
  // when it fails without a sign-in.
  now.Set(2001, 2, 3, 0, 4, 5, 6, 7, true, false);
  const TLDateTime before = now;
  ASSERT_FALSE(TLWL::WLIsSignedIn());
  EXPECT_FALSE(TLWL::WLGetNow(&now));
  EXPECT_EQ(now.GetTicks(), before.GetTicks());

  tl_uint64 id = 0;
  EXPECT_FALSE(TLWL::WLGetUserXuid(&id));  // signed in locally only: no online id
  XLiveLocalSetOnline(0, TRUE);
  EXPECT_TRUE(TLWL::WLGetUserXuid(&id));
  EXPECT_NE(id, 0u);
  // A null target is refused even though the user is online by now.
  EXPECT_FALSE(TLWL::WLGetUserXuid(nullptr));
}

// A registry that stores booleans and records the keys asked.
class PrivilegeRegistry : public TLUP::TLRegistry {
 public:
  bool Get(const char* key, tl_uint32 type, void* buffer, tl_uint32* size) override {
    // Noted before the lookup can fail, so keys that are not stored are recorded too.
    asked.push_back(key);
    // Only booleans are served. A missing key fails as well, which the caller treats as a
    // privilege that is held.
    if (type != TLUP::kRegistryBool || stored.count(key) == 0) return false;
    // The buffer may be null, and then only the size of one byte is reported.
    if (buffer) *static_cast<tl_uint8*>(buffer) = stored[key] ? 1 : 0;
    *size = 1;
    return true;
  }
  bool Set(const char*, tl_uint32, const void*, tl_uint32) override { return false; }
  bool Exists(const char* key) override { return stored.count(key) != 0; }
  bool Load(TLIO::TLReader&) override { return false; }
  bool Save(TLIO::TLWriter&) override { return false; }
  std::map<std::string, bool> stored;
  std::vector<std::string> asked;
};

TEST_F(SessionManagerTest, PrivilegesAreReadByTheirKeys) {
  PrivilegeRegistry registry;
  registry.stored["User.Privilege.TradeContents"] = false;
  // Stored as false so that a wrong choice of this key would turn the answer for privilege 0 below
  // into false.
  registry.stored["User.Privilege.UserCreatedContentFriendsOny"] = false;
  // The registry is a local object, so the pointer is taken back at the end of the test. The
  // checks in between are EXPECTs, which do not leave the function early.
  TLWLD::SetCurrentUserRegistry(&registry);
  TLWL::WLRefHandle nobody;
  EXPECT_FALSE(TLWL::WLHasPrivilege(1, nobody));
  EXPECT_EQ(registry.asked, (std::vector<std::string>{"User.Privilege.TradeContents"}));
  registry.asked.clear();
  // A number outside the known privileges is turned down before the registry is asked.
  EXPECT_FALSE(TLWL::WLHasPrivilege(7, nobody));
  EXPECT_TRUE(registry.asked.empty());
  // Not a friend (no online id): the key without "FriendsOny", which is not stored.
  EXPECT_TRUE(TLWL::WLHasPrivilege(0, nobody));
  EXPECT_EQ(registry.asked, (std::vector<std::string>{"User.Privilege.UserCreatedContent"}));
  registry.stored["User.Privilege.Communications"] = false;
  EXPECT_FALSE(TLWL::WLIsCommunicationBlocked(nobody));  // no online id: never blocked
  TLWLD::SetCurrentUserRegistry(nullptr);
}

TEST_F(SessionManagerTest, ExitListenerStopsMainThreadSurveillanceAndEventThread) {
  ASSERT_TRUE(TLWL::WLStartSurveillance());
  ASSERT_TRUE(TLWL::WLStartMainThread(true, true));
  XLiveLocalSetOnline(0, TRUE);
  // One second for the running threads to notice the sign-in and the link.
  TLSleepMicroseconds(1000000);
  EXPECT_TRUE(TLWL::WLIsSignedIn());
  EXPECT_TRUE(TLWL::WLIsLinkUp());
  EXPECT_TRUE(log_.WaitFor(5));
  const tl_uint64 start = wltest::NowMs();
  // Calls the listener directly, without ending the program. The checks after it do not wait, so
  // everything has to be stopped by the time it returns, and within 5000 milliseconds.
  TLWLD::GetExitEvent()->OnExit();
  EXPECT_LT(wltest::NowMs() - start, 5000u);
  EXPECT_FALSE(TLWLD::IsMainThreadStarted());
  // Null from Peek means that the objects are gone, not merely stopped.
  EXPECT_EQ(TLWLD::PeekSessionManager(), nullptr);
  EXPECT_EQ(TLWLD::Singleton<TLWLD::Xbox360Surveillance>::Peek(), nullptr);
  EXPECT_FALSE(TLWLD::IsEventThreadStarted());
}

}  // namespace wl_session_manager_test
