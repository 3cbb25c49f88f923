/*
 * Drives the user manager and the achievement manager against the local Live and Steam back ends,
 * which are reset before each test. The achievement fixture builds on the user fixture, so its
 * tests start with slot 0 active, the signed-in status forced to 1 and the import not yet allowed.
 * Requests are made on the test thread while a worker writes the records, so results are polled
 * with a bounded wait instead of being read at once. Both fixtures share one user manager and
 * several globals, so a test must not rely on values an earlier one left there.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ClassLibrary/Extended/UserPreference/TLRegistry.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceService.h"
#include "Platform/Live/XLive.h"
#include "Platform/Stats/SteamStats.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/User/UserManImp.h"
#include "Source/User/ZarnTrophyMan.h"

namespace {

using NS_ZARN::UserManImp;
using NS_ZARN::ZarnTrophyMan_forWIN32;

// Records what the sign-in listener reports, and through signedOut lets a test make RequestUnlock
// see a sign-out.
class Network : public NS_ZARN::UserLinks {
 public:
  void SetNetworkSignedIn(bool s) override {
    ++calls;
    signedIn = s;
  }
  bool HasSignedOutThisRun() override { return signedOut; }
  int calls = 0;
  bool signedIn = true;
  bool signedOut = false;
};

// One user manager for the program: the preference service keeps its users.
class UserTest : public ::testing::Test {
 protected:
  // Runs again for the derived achievement fixture; the null check then keeps the first manager.
  static void SetUpTestSuite() {
    XLiveLocalReset();
    if (!manager) manager = new UserManImp;
  }
  void SetUp() override {
    XLiveLocalReset();
    SteamLocalReset();
    NS_ZARN::SetUserLinks(&network);
    NS_ZARN::SignInChangedFlag = 0;
    // With slot 0 already active this reads nothing, so SignInStatus may still hold an earlier
    // test's value.
    manager->SetActiveUser(0);
  }
  // The network object dies with the fixture, so the global pointer to it has to go first.
  void TearDown() override { NS_ZARN::SetUserLinks(nullptr); }
  static UserManImp* manager;
  Network network;
};
UserManImp* UserTest::manager = nullptr;

TEST_F(UserTest, ActiveUserAndSignInNotices) {
  EXPECT_EQ(0, manager->GetActiveUser());
  EXPECT_EQ(manager, UserManImp::GetInstance());
  // 7 is only a marker: if the call read the status again, it would be overwritten.
  NS_ZARN::SignInStatus = 7;
  manager->SetActiveUser(0);  // the current index: nothing read
  EXPECT_EQ(7, NS_ZARN::SignInStatus);

  // Only a changed status for the active user counts. A notice for slot 2, or one repeating status
  // 1 for slot 0, leaves the status, the changed flag and the network untouched.
  NS_ZARN::SignInStatus = 1;
  NS_ZARN::ZarnSignInOutNotifyListener::GetInstance()->OnSigninStateChanged(manager->userKeys[2], 2);
  EXPECT_EQ(1, NS_ZARN::SignInStatus);
  EXPECT_EQ(0, NS_ZARN::SignInChangedFlag);
  NS_ZARN::ZarnSignInOutNotifyListener::GetInstance()->OnSigninStateChanged(manager->userKeys[0], 1);  // same
  EXPECT_EQ(0, NS_ZARN::SignInChangedFlag);
  EXPECT_EQ(0, network.calls);
  // Status 2 reaches the network as signed out, status 1 below as signed in.
  NS_ZARN::ZarnSignInOutNotifyListener::GetInstance()->OnSigninStateChanged(manager->userKeys[0], 2);
  EXPECT_EQ(2, NS_ZARN::SignInStatus);
  EXPECT_EQ(1, NS_ZARN::SignInChangedFlag);
  EXPECT_EQ(1, network.calls);
  EXPECT_FALSE(network.signedIn);
  NS_ZARN::ZarnSignInOutNotifyListener::GetInstance()->OnSigninStateChanged(manager->userKeys[0], 1);
  EXPECT_TRUE(network.signedIn);

  // A new index reads that user's status from its registry; a user nobody signed in reads 0.
  manager->SetActiveUser(3);
  EXPECT_EQ(3, manager->GetActiveUser());
  EXPECT_EQ(0, NS_ZARN::SignInStatus);
  TLUP::TLUserPreferenceService* service = TLUP::TLUserPreferenceService::GetInstance();
  // The switch also moves the preference service's listing: slot 3 is in, slot 0 is out.
  EXPECT_TRUE(service->IsUserListed(manager->userKeys[3]));
  EXPECT_FALSE(service->IsUserListed(manager->userKeys[0]));
  manager->SetActiveUser(0);
  EXPECT_NE(0, NS_ZARN::SignInStatus);  // the process user is signed in to slot 0
}

TEST_F(UserTest, PresenceClearsWithinTenSecondsOfLeavingTheWorld) {
  const float dt = 1.0f / 30.0f;
  // Sets a known start, since the manager is shared between tests. The 300 frames at 1/30 s then
  // make about 10 s of play, enough for the 5 s timer to run out and publish presence 1.
  manager->updateTimer = 5.0f;
  for (int f = 0; f < 300; ++f) {
    manager->SetPlaying();
    manager->UpdatePresence(dt);
  }
  DWORD presence = 99;
  ASSERT_TRUE(XLiveLocalGetContext(0, 0x8001, &presence));
  EXPECT_EQ(1u, presence);
  float left = 0.0f;
  // The 20 s bound ends the loop if presence never clears, so the test fails below instead of
  // hanging.
  while (presence != 0 && left < 20.0f) {
    manager->UpdatePresence(dt);
    left += dt;
    XLiveLocalGetContext(0, 0x8001, &presence);
  }
  EXPECT_EQ(0u, presence);
  // The extra 0.1 s covers the frame step of 1/30 s and float rounding. The lower bound checks
  // that presence does not drop as soon as SetPlaying stops.
  EXPECT_LE(left, 10.1f);
  EXPECT_GE(left, 5.0f);
  EXPECT_EQ(0, manager->playing);
}

TEST(Achievements, NamesIdsAndHash) {
  char name[8];
  EXPECT_TRUE(NS_ZARN::AchievementStatName(3, name));
  EXPECT_STREQ("ACH_03", name);
  EXPECT_TRUE(NS_ZARN::AchievementStatName(40, name));
  EXPECT_STREQ("ACH_40", name);
  EXPECT_FALSE(NS_ZARN::AchievementStatName(41, name));
  EXPECT_EQ(1, NS_ZARN::AchievementPlatformId(0));
  EXPECT_EQ(41, NS_ZARN::AchievementPlatformId(40));
  EXPECT_EQ(-1, NS_ZARN::AchievementPlatformId(41));
  EXPECT_EQ(-1, NS_ZARN::AchievementPlatformId(-1));
  // 'A' is 65 and 'B' 66, so 65 * 31 + 66 = 2081 in either case. The empty name keeps 0, which the
  // import treats as no name.
  EXPECT_EQ(2081u, NS_ZARN::OnlineNameHash(reinterpret_cast<const tl_uint16*>(u"ab")));
  EXPECT_EQ(2081u, NS_ZARN::OnlineNameHash(reinterpret_cast<const tl_uint16*>(u"AB")));
  EXPECT_EQ(0u, NS_ZARN::OnlineNameHash(reinterpret_cast<const tl_uint16*>(u"")));
}

class TrophyTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    ASSERT_TRUE(SteamAPI_Init());
    NS_ZARN::g_trophySteamUp = true;
    NS_ZARN::g_trophyImportAllowed = false;
    // RequestUnlock drops everything while the status is 0, so it is set here and not left to
    // SetActiveUser.
    NS_ZARN::SignInStatus = 1;
  }
  void TearDown() override {
    NS_ZARN::g_trophySteamUp = false;
    NS_ZARN::g_trophyImportAllowed = false;
    UserTest::TearDown();
  }
  // Frames until every queued entry was processed and swept.
  static void Drain(ZarnTrophyMan_forWIN32& man) {
    // The worker marks entries processed, but only Update removes them, so both have to get their
    // turn. The wait gives up after 2000 rounds; the assertion then leaves this helper only, not
    // the calling test.
    for (int i = 0; i < 2000 && man.CountQueued() > 0; ++i) {
      man.Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(0, man.CountQueued());
  }
  // False both for a name the store does not know and for one not achieved.
  static bool Stored(const char* name) {
    bool achieved = false;
    return SteamLocalGetStoredAchievement(name, &achieved) && achieved;
  }
};

TEST_F(TrophyTest, StatusAndProgressOfTheStartUp) {
  const struct {
    bool thread;
    tl_int32 second;
  } cases[] = {{true, NS_ZARN::kAchievementSuccess}, {false, NS_ZARN::kAchievementFailUnknown}};
  // Without a worker the second update ends in FailUnknown, yet progress still reaches 1. The
  // third update sets the total in both cases.
  for (const auto& c : cases) {
    ZarnTrophyMan_forWIN32 man;
    if (c.thread) {
      ASSERT_TRUE(man.StartAsyncUpdateThread());
    }
    EXPECT_EQ(0.0f, man.GetProgress());
    man.Update();
    EXPECT_EQ(NS_ZARN::kAchievementInstall, man.GetStatus());
    EXPECT_EQ(0.0f, man.GetProgress());
    man.Update();
    EXPECT_EQ(c.second, man.GetStatus());
    EXPECT_EQ(1.0f, man.GetProgress());
    man.Update();
    EXPECT_EQ(41.0f, man.GetTotal());
  }
  NS_ZARN::ZarnTrophyManImp none(false);
  EXPECT_EQ(0, none.GetStatus());
  none.RequestUnlock(3);  // nothing to do it
}

TEST_F(TrophyTest, UnlocksArePostedOncePerIndexAndDroppedWithoutAUser) {
  ZarnTrophyMan_forWIN32 man;
  EXPECT_FALSE(man.RequestUnlock(7));  // before the worker exists
  ASSERT_TRUE(man.StartAsyncUpdateThread());
  // Three updates finish the start-up steps; the sweep that Drain relies on comes after them.
  for (int i = 0; i < 3; ++i) man.Update();
  EXPECT_TRUE(man.RequestUnlock(7));
  // An entry leaves the list only in Update, so this refusal and the count of 1 hold however fast
  // the worker is.
  EXPECT_FALSE(man.RequestUnlock(7));  // same frame: one pending entry
  EXPECT_EQ(1, man.CountQueued());
  Drain(man);
  EXPECT_TRUE(man.RequestUnlock(7));  // swept: posts again
  Drain(man);
  EXPECT_FALSE(Stored("ACH_07"));  // the statistics platform waits for the import

  // The two reasons for a drop are tried one at a time, and neither may leave an entry behind.
  network.signedOut = true;
  EXPECT_FALSE(man.RequestUnlock(8));
  network.signedOut = false;
  NS_ZARN::SignInStatus = 0;
  EXPECT_FALSE(man.RequestUnlock(8));
  EXPECT_EQ(0, man.CountQueued());
}

TEST_F(TrophyTest, ImportMirrorsAndIndexZeroFollowsTheRest) {
  ZarnTrophyMan_forWIN32 man;
  ASSERT_TRUE(man.StartAsyncUpdateThread());
  for (int i = 0; i < 3; ++i) man.Update();
  EXPECT_FALSE(man.ImportOnlineName(reinterpret_cast<const tl_uint16*>(u"")));
  EXPECT_FALSE(NS_ZARN::g_trophyImportAllowed.load());
  EXPECT_TRUE(man.ImportOnlineName(reinterpret_cast<const tl_uint16*>(u"ab")));
  int32 hash = 0;
  ASSERT_TRUE(SteamUserStats()->GetStat("importedGfWL", &hash));
  EXPECT_EQ(2081, hash);

  // Index 0 is left out on purpose: its record must appear by itself after the other forty.
  // Draining at 8, 16, 24, 32 and 40 keeps at most eight requested entries waiting.
  for (tl_int32 i = 1; i <= 40; ++i) {
    EXPECT_TRUE(man.RequestUnlock(i)) << i;
    if (i % 8 == 0) Drain(man);
  }
  Drain(man);
  EXPECT_TRUE(Stored("ACH_03"));
  EXPECT_TRUE(Stored("ACH_40"));
  EXPECT_TRUE(Stored("ACH_00"));
  XACHIEVEMENT_DETAILS first{};
  DWORD returned = 0;
  ASSERT_EQ(0u, XUserEnumerateAchievements(0, 0, 1, &first, &returned));
  EXPECT_EQ(1u, first.dwId);
  EXPECT_NE(0u, first.dwFlags & XACHIEVEMENT_DETAILS_ACHIEVED);

  // An index past 40 queues platform id -1 and no statistics name.
  EXPECT_TRUE(man.RequestUnlock(41));
  // The entry must still be processed and swept, so an index out of range cannot hold up the list.
  Drain(man);

  // The import clears what the platform record lacks.
  SteamUserStats()->SetAchievement("ACH_00");
  // Empties the platform record while the store keeps its achievements, so the two differ and the
  // import has something to clear.
  XLiveLocalReset();  // a fresh record for slot 0
  man.RequestImport();
  // An import has no queue entry, so Drain cannot wait for it; the stored result is polled
  // instead.
  for (int i = 0; i < 2000 && Stored("ACH_03"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(Stored("ACH_03"));
}

TEST_F(TrophyTest, TheTitlesOnlineNameImportsThroughTheGlobalManager) {
  const auto* ab = reinterpret_cast<const tl_uint16*>(u"ab");
  const auto* empty = reinterpret_cast<const tl_uint16*>(u"");
  ASSERT_EQ(nullptr, NS_ZARN::ZarnTrophyManImp::GetInstance());
  // Without a manager: the statistic and the flag alone.
  EXPECT_TRUE(NS_ZARN::ZarnTrophyManImp::ImportOnlineName(ab));
  EXPECT_TRUE(NS_ZARN::g_trophyImportAllowed.load());
  int32 hash = 0;
  ASSERT_TRUE(SteamUserStats()->GetStat("importedGfWL", &hash));
  EXPECT_EQ(2081, hash);
  EXPECT_FALSE(NS_ZARN::ZarnTrophyManImp::ImportOnlineName(empty));  // read again: cleared
  EXPECT_FALSE(NS_ZARN::g_trophyImportAllowed.load());
  // A valid name is not enough while the statistics platform is down.
  NS_ZARN::g_trophySteamUp = false;
  EXPECT_FALSE(NS_ZARN::ZarnTrophyManImp::ImportOnlineName(ab));
  EXPECT_FALSE(NS_ZARN::g_trophyImportAllowed.load());
  NS_ZARN::g_trophySteamUp = true;

  // With one: its worker mirrors what the platform records (index 3) into the store.
  const XUSER_ACHIEVEMENT earlier = {0, 4};
  // Platform id 4 is index 3. It is written before the manager exists, so only an import can bring
  // it into the store.
  ASSERT_EQ(0u, XUserWriteAchievements(1, &earlier, nullptr));
  NS_ZARN::ZarnTrophyManImp front;
  ASSERT_TRUE(front.StartAsyncUpdateThread());
  // Time for the worker to handle the import posted at its start, which must store nothing yet.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(Stored("ACH_03"));  // the start-up import waits for the name
  EXPECT_TRUE(NS_ZARN::ZarnTrophyManImp::ImportOnlineName(ab));
  for (int i = 0; i < 2000 && !Stored("ACH_03"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(Stored("ACH_03"));
  EXPECT_FALSE(Stored("ACH_04"));
}

TEST_F(TrophyTest, TheDebugPageShowsTheDetailTableTheWorkerRefreshes) {
  const XUSER_ACHIEVEMENT earlier = {0, 6};  // index 5 recorded before the start
  ASSERT_EQ(0u, XUserWriteAchievements(1, &earlier, nullptr));
  NS_ZARN::DbgMenuStaticLabelNode root(u"root");
  {
    ZarnTrophyMan_forWIN32 man(&root);
    ASSERT_TRUE(man.HasDebugPage());
    ASSERT_EQ(1u, root.GetChildCount());
    auto* page = static_cast<NS_ZARN::DbgMenuItemNode*>(root.GetChild(0));
    EXPECT_EQ(3u, page->GetChildCount());  // status, count and rate
    ASSERT_TRUE(man.StartAsyncUpdateThread());
    ZarnTrophyMan_forWIN32::Detail d;
    EXPECT_FALSE(man.GetDetail(5, d));  // no table before the third update
    for (int i = 0; i < 3; ++i) man.Update();
    // The third update adds one line per achievement after the three fixed ones, so index i is
    // child 3 + i.
    EXPECT_EQ(3u + 41u, page->GetChildCount());
    ASSERT_TRUE(man.GetDetail(40, d));
    EXPECT_EQ(40, d.index);
    EXPECT_EQ(41, d.platformId);
    EXPECT_FALSE(man.GetDetail(41, d));
    // The refresh posted with the table reads the platform's record; the worker refreshes
    // after it marked an entry processed, so the table may follow the sweep a little later.
    auto waitFor = [&](tl_int32 achieved) {
      // Stops at the wanted count or after 2000 rounds; the checks after each wait decide the
      // result.
      for (int i = 0; i < 2000 && man.CountAchievedDetails() < achieved; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
    waitFor(1);
    ASSERT_TRUE(man.GetDetail(5, d));
    EXPECT_EQ(1, d.achieved);
    EXPECT_EQ(1, man.CountAchievedDetails());
    // An unlock refreshes the table once processed.
    EXPECT_TRUE(man.RequestUnlock(9));
    Drain(man);
    waitFor(2);
    ASSERT_TRUE(man.GetDetail(9, d));
    EXPECT_EQ(1, d.achieved);
    EXPECT_EQ(2, man.CountAchievedDetails());
    // The page's lines; deciding on an achievement's line asks for its unlock.
    auto line = [&](size_t child) { return dbgmenutest::DrawnLine(*page->GetChild(child)); };
    EXPECT_EQ(u"【Success】<MenuState", line(0));
    EXPECT_EQ(u"UnlockNum 2", line(1));
    // 2 of 41 achieved: 2 / 41 * 100 = 4.878.
    EXPECT_EQ(u"UnlockNumRate 4.878％", line(2));
    EXPECT_EQ(u"●05[0]:???", line(3 + 5));
    EXPECT_EQ(u"○07[0]:???", line(3 + 7));
    NS_ZARN::DbgMenuInput decide;
    decide.flags = NS_ZARN::DbgMenuInput::kDecide;
    // Takes the same path as RequestUnlock(7); the entry stays countable because no Update runs in
    // between.
    page->GetChild(3 + 7)->Update(decide, 0);
    EXPECT_EQ(1, man.CountQueued());
    Drain(man);
    waitFor(3);
    EXPECT_EQ(u"●07[0]:???", line(3 + 7));
    NS_ZARN::DbgMenuInput up;
    up.flags = NS_ZARN::DbgMenuInput::kIncrease;
    page->GetChild(0)->Update(up, 0);
    EXPECT_EQ(u"【FailUnknown】<MenuState", line(0));
    man.CycleStatus(-1);
    // The status line cycles through the seven statuses both ways.
    EXPECT_EQ(NS_ZARN::kAchievementSuccess, man.GetStatus());
    // Wraps at seven: 4 + 3 gives 0, and one step back from 0 gives 6.
    man.CycleStatus(3);
    EXPECT_EQ(NS_ZARN::kAchievementInitialize, man.GetStatus());
    man.CycleStatus(-1);
    EXPECT_EQ(NS_ZARN::kAchievementFailHdd, man.GetStatus());
  }
  EXPECT_EQ(0u, root.GetChildCount());  // the page goes with the manager
  ZarnTrophyMan_forWIN32 without;
  EXPECT_FALSE(without.HasDebugPage());
  // Even after the full start-up there is no table, because only a manager with a page makes one.
  for (int i = 0; i < 3; ++i) without.Update();
  ZarnTrophyMan_forWIN32::Detail d;
  EXPECT_FALSE(without.GetDetail(0, d));
}

TEST_F(TrophyTest, DestroyingWithQueuedUnlocksEndsTheWorker) {
  // No Update runs, so nothing is swept and the destructor meets a full list and a busy worker.
  // Passing means that each of the five rounds returns.
  for (int round = 0; round < 5; ++round) {
    ZarnTrophyMan_forWIN32 man;
    ASSERT_TRUE(man.StartAsyncUpdateThread());
    for (tl_int32 i = 0; i < 41; ++i) man.RequestUnlock(i);
  }
}

}  // namespace
