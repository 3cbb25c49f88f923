/*
 * Tests the user preference service and its notify service by driving sign-in changes and
 * comparing the text of the listener calls that follow. The notify service polls on a thread of
 * its own, so a test makes a change and then either waits for the recorder to hold enough events
 * or sleeps several poll periods to show that nothing more came. The pause after a sign-out runs
 * on a fake clock that the tests move by hand. The fixture supplies one listed user and a
 * registered recorder; the last two tests work on the singleton and the keys without it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "ClassLibrary/Extended/UserPreference/TLRegistryImpl.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceNotifyService.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceService.h"
#include "PreferenceFixture.h"
#include "Platform/Win32/Win32Timer.h"

namespace {

using TLUP::TLUserKey;

// The injected clock of the sign-out pause.
std::atomic<float> fakeNow{1000.0f};
// Handed over as a plain function, so its time has to live in the global above, which is atomic
// because the test moves it while the notify thread may be reading it.
float FakeClock() { return fakeNow.load(); }

// Records listener calls as text, in order, and lets the test wait for them.
class Recorder : public TLUP::TLUserPreferenceNotifyListener {
 public:
  void OnSigninStateChanged(TLUserKey key, tl_uint32 state) override {
    Add("changed " + Key(key) + " " + std::to_string(state));
  }
  void OnProfileSettingsChanged(TLUserKey key) override { Add("profile " + Key(key)); }
  void OnSigninStateTransition(tl_uint32 from, tl_uint32 to) override {
    Add("transition " + std::to_string(from) + " " + std::to_string(to));
  }

  // Waits until count events have arrived (or two seconds have passed) and returns them all.
  std::vector<std::string> WaitFor(size_t count) {
    // The limit counts 400 nominal sleeps of 5 ms, not measured time. On a timeout the events so
    // far are returned without an error, so the caller's comparison fails and prints what did
    // arrive. More than count events can come back too.
    for (int waited = 0; waited < 2000; waited += 5) {
      if (Snapshot().size() >= count) break;
      Sleep(5);
    }
    return Snapshot();
  }
  std::vector<std::string> Snapshot() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
  }

 private:
  static std::string Key(TLUserKey key) { return key.IsValid() ? std::to_string(key.value) : "none"; }
  void Add(std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(text));
  }
  // Guards events_, which the notify thread appends to while the test thread copies or clears it.
  std::mutex mutex_;
  std::vector<std::string> events_;
};

// Several poll periods of the notify thread.
void LetThePollerRun() { Sleep(120); }

class ServiceTest : public PreferenceFixture {
 protected:
  void SetUp() override {
    PreferenceFixture::SetUp();
    // Set before the service is created, so that the service starts out on fake time.
    TLUP::TLUserPreferenceNotifyServiceImpl::SetClock(FakeClock);
    service_ = new TLUP::TLUserPreferenceService(TLGetDefaultHeap());
    service_->CreateUser(&key_);
    ASSERT_TRUE(service_->AddUser(key_));
    ASSERT_TRUE(service_->GetNotifyService()->AddListener(&recorder_));
  }
  void TearDown() override {
    // recorder_ is still registered at this point. It is a fixture member and outlives the
    // service, so it needs no RemoveListener.
    delete service_;
    TLUP::TLUserPreferenceNotifyServiceImpl::SetClock(nullptr);
    PreferenceFixture::TearDown();
  }
  std::string K() const { return std::to_string(key_.value); }

  TLUP::TLUserPreferenceService* service_ = nullptr;
  TLUserKey key_;
  Recorder recorder_;
};

// Creating a user and listing it as in play are separate steps: CreateUser gives the key a
// registry and a registered index, and only AddUser makes IsUserListed true. A key that was never
// created, here key_ + 50, has no registry and cannot be listed.
TEST_F(ServiceTest, UsersRegistriesAndTheListOfUsersInPlay) {
  TLUserKey second;
  const TLUserKey returned = service_->CreateUser(&second);
  EXPECT_EQ(returned, second);
  EXPECT_EQ(second.value, key_.value + 1);
  EXPECT_NE(service_->FindRegistry(key_), nullptr);
  EXPECT_NE(service_->FindRegistry(second), service_->FindRegistry(key_));
  EXPECT_EQ(service_->FindRegistry(TLUserKey{key_.value + 50}), nullptr);
  EXPECT_EQ(service_->GetRegisteredUserAt(0), key_);
  EXPECT_EQ(service_->GetRegisteredUserAt(1), second);
  EXPECT_FALSE(service_->GetRegisteredUserAt(2).IsValid());

  EXPECT_FALSE(service_->AddUser(key_));  // already listed
  EXPECT_FALSE(service_->AddUser(TLUserKey{key_.value + 50}));
  EXPECT_TRUE(service_->IsUserListed(key_));
  EXPECT_FALSE(service_->IsUserListed(second));
  EXPECT_TRUE(service_->AddUser(second));
  EXPECT_EQ(service_->GetUserAt(1), second);
  EXPECT_FALSE(service_->GetUserAt(2).IsValid());
  service_->ClearUsers();
  EXPECT_FALSE(service_->IsUserListed(key_));
  // ClearUsers empties only the list in play; the registries survive it. That is why three
  // listeners are counted below: the recorder and one registry for each of the two users.
  EXPECT_NE(service_->FindRegistry(key_), nullptr);

  // The registries listen to the notify service.
  EXPECT_EQ(service_->GetNotifyService()->CountListeners(), 3u);
  EXPECT_EQ(TLUP::TLGetUserKeyOfSlot(0), key_);
  EXPECT_EQ(TLUP::TLGetUserKeyOfSlot(1), second);
}

TEST_F(ServiceTest, TheListOfUsersInPlayChangesWhileAnotherThreadAsksAboutIt) {
  // The notify thread asks IsUserListed while the game adds and clears users.
  std::atomic<bool> done{false};
  std::atomic<int> asked{0};
  std::thread asker([&] {
    while (!done.load()) {
      // The answers are ignored, because the list is briefly empty between ClearUsers and AddUser.
      // The calls only have to survive the overlap.
      service_->IsUserListed(key_);
      service_->GetUserAt(0);
      asked.fetch_add(1);
    }
  });
  for (int i = 0; i < 20000; ++i) {
    service_->ClearUsers();
    // AddUser refuses a key that is already listed, so success in each round shows that the clear
    // before it took effect.
    ASSERT_TRUE(service_->AddUser(key_));
  }
  done.store(true);
  asker.join();
  EXPECT_GT(asked.load(), 0);
  EXPECT_TRUE(service_->IsUserListed(key_));
  EXPECT_EQ(service_->GetUserAt(0), key_);
}

TEST_F(ServiceTest, ListenersAreCalledInOrderAndRemovedOnce) {
  Recorder extra;
  auto* notify = service_->GetNotifyService();
  EXPECT_FALSE(notify->AddListener(nullptr));
  EXPECT_TRUE(notify->AddListener(&extra));
  // A listener added twice is called twice: the transition leaves 2 entries, and after one removal
  // the profile change adds 1 more, making 3. The sizes are read without waiting, as these direct
  // notify calls reach the listeners before they return. Both registrations must be gone before
  // extra leaves scope, since the service lives on.
  EXPECT_TRUE(notify->AddListener(&extra));
  notify->NotifySigninStateTransition(1, 2);
  EXPECT_EQ(extra.Snapshot().size(), 2u);
  EXPECT_TRUE(notify->RemoveListener(&extra));
  notify->NotifyProfileSettingsChanged(key_);
  EXPECT_EQ(extra.Snapshot().size(), 3u);
  EXPECT_TRUE(notify->RemoveListener(&extra));
  EXPECT_FALSE(notify->RemoveListener(&extra));
}

TEST_F(ServiceTest, TheLastSignOutIsReportedAfterOneSecond) {
  TLUP::TLRegistry* registry = service_->FindRegistry(key_);
  const tl_int32 value = 5;
  ASSERT_TRUE(registry->Set("Game.Value", TLUP::kRegistryInt32, &value, 4));

  fakeNow = 1000.0f;
  ASSERT_EQ(XLiveLocalSignOut(0), ERROR_SUCCESS);
  // Gives the notify thread time to see the sign-out while the clock still reads 1000.0; the pause
  // is measured from there.
  LetThePollerRun();
  EXPECT_TRUE(recorder_.Snapshot().empty());
  fakeNow = 1000.9f;
  LetThePollerRun();
  EXPECT_TRUE(recorder_.Snapshot().empty());
  EXPECT_TRUE(registry->Exists("Game.Value"));

  // The limit is inclusive: 0.9 seconds after the sign-out nothing is reported and the stored
  // value is still there, while at exactly 1.0 both events arrive.
  fakeNow = 1001.0f;
  const std::vector<std::string> expected = {"changed " + K() + " 0", "transition 1 0"};
  EXPECT_EQ(recorder_.WaitFor(2), expected);
  // The registry heard it as well: its stored values are gone.
  EXPECT_FALSE(registry->Exists("Game.Value"));
  EXPECT_FALSE(registry->Set("Game.Value", TLUP::kRegistryInt32, &value, 4));
}

TEST_F(ServiceTest, SigningBackInWithinTheSecondIsReportedAtOnce) {
  fakeNow = 2000.0f;
  ASSERT_EQ(XLiveLocalSignOut(0), ERROR_SUCCESS);
  // Lets the sign-out be noticed and its pause begin, which sets this case apart from a direct
  // profile swap. The clock then stays at 2000.0, so the events cannot come from the pause running
  // out.
  LetThePollerRun();
  ASSERT_EQ(XLiveLocalSignIn(0, u"Somebody"), ERROR_SUCCESS);
  // Another profile took the slot: a sign-out then a sign-in, without waiting for the clock.
  const std::vector<std::string> expected = {"changed " + K() + " 0", "transition 1 0", "changed " + K() + " 1",
                                             "transition 0 1"};
  EXPECT_EQ(recorder_.WaitFor(4), expected);
}

TEST_F(ServiceTest, AProfileSwapIsASignOutThenASignIn) {
  ASSERT_EQ(XLiveLocalSignIn(0, u"Swapped"), ERROR_SUCCESS);
  const std::vector<std::string> expected = {"changed " + K() + " 0", "transition 1 0", "changed " + K() + " 1",
                                             "transition 0 1"};
  EXPECT_EQ(recorder_.WaitFor(4), expected);
  // Further polls must not report the same swap again.
  LetThePollerRun();
  EXPECT_EQ(recorder_.Snapshot(), expected);
}

TEST_F(ServiceTest, UnlistedSlotsGetNoTransitionAndProfileChangesNameTheSlotsUser) {
  // No user was created for slot 2, so the recorder gets an invalid key, written as "none", and no
  // transition follows.
  ASSERT_EQ(XLiveLocalSignIn(2, u"Guest"), ERROR_SUCCESS);
  EXPECT_EQ(recorder_.WaitFor(1), std::vector<std::string>{"changed none 1"});
  recorder_.Clear();

  WriteInt(0, 0x1004000E, 30);
  EXPECT_EQ(recorder_.WaitFor(1), std::vector<std::string>{"profile " + K()});
  LetThePollerRun();
  EXPECT_EQ(recorder_.Snapshot().size(), 1u);
}

TEST(PreferenceServiceSingleton, ADestroyedServicePanicsOnceThenComesBack) {
  TLUP::TLUserPreferenceService* service = TLUP::TLUserPreferenceService::GetInstance();
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(TLUP::TLUserPreferenceService::GetInstance(), service);
  EXPECT_NE(service->GetNotifyService(), nullptr);
  TLUP::TLUserPreferenceService::DestroyInstance();
  EXPECT_EQ("Dead Reference Detected.", gwtest::PanicText([] { TLUP::TLUserPreferenceService::GetInstance(); }));
  EXPECT_NE(TLUP::TLUserPreferenceService::GetInstance(), nullptr);
  // Leave nothing behind: no service, and the dead-reference mark cleared by its panic.
  TLUP::TLUserPreferenceService::DestroyInstance();
  // The panic clears the mark as it is raised, so a later GetInstance in the same process can
  // create the service again.
  EXPECT_EQ("Dead Reference Detected.", gwtest::PanicText([] { TLUP::TLUserPreferenceService::GetInstance(); }));
}

TEST(PreferenceUserKey, KeysCountUpAndSkipTheInvalidValue) {
  const TLUserKey a = TLUserKey::Generate();
  const TLUserKey b = TLUserKey::Generate();
  // Only the difference is checked, so the test does not depend on how many keys were generated
  // before it.
  EXPECT_EQ(b.value, a.value + 1);
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(TLUserKey::Invalid().IsValid());
  EXPECT_EQ(TLUserKey::Invalid().value, 0xFFFFFFFFu);
}

}  // namespace
