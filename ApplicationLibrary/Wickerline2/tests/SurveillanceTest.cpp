/*
 * Checks how sign-in, link and connection changes turn into events and states, one Update at a
 * time under a clock that the tests set. The platform is scripted through the XLiveLocal calls,
 * and the posted events are read back from an event log. The clock, the wait limit and the
 * scripted platform outlive a single test, so the fixture puts them back around each one. A first
 * cycle has to run before connection notifications are raised, because it creates the listener
 * that hears them. The later tests call the user id lookup and the invitation prompt directly,
 * without cycles.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/surveillance/Surveillance.h"
#include "ApplicationLibrary/Wickerline2/tests/WLEventLog.h"
#include "ClassLibrary/Extended/UserPreference/TLRegistry.h"
#include "Platform/Live/XLive.h"

namespace wl_surveillance_test {

using TLWLD::Xbox360Surveillance;

// SetClock takes a plain function with no context argument, so the time has to live outside the
// fixture.
std::atomic<tl_uint64> g_now{100000};
tl_uint64 TestClock() { return g_now.load(); }

class SurveillanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    XLiveLocalReset();
    g_now = 100000;
    Xbox360Surveillance::SetClock(&TestClock);
  }
  void TearDown() override {
    Xbox360Surveillance::SetClock(nullptr);
    // One test lowers the limit to 100; the setting is static, so it would carry over into later
    // tests.
    Xbox360Surveillance::SetWaitLimit(10000);
    XLiveLocalReset();
  }
  // One cycle at the given clock.
  void CycleAt(tl_uint64 now) {
    // The clock moves first, so the cycle sees the new time.
    g_now = now;
    surveillance_.Update();
  }

  // Declared before the surveillance object and therefore destroyed after it.
  wltest::EventLog log_;
  Xbox360Surveillance surveillance_;
};

TEST_F(SurveillanceTest, SignInIsReportedAtOnceAndOnlyALastingSignOutIsReported) {
  ASSERT_EQ(XLiveLocalSetOnline(0, TRUE), ERROR_SUCCESS);
  CycleAt(100000);
  EXPECT_TRUE(surveillance_.IsSignedIn());
  // The first cycle also hears the link come up (event 3).
  EXPECT_EQ(log_.Drain(), (std::vector<tl_int32>{3, 5}));

  // A flicker of 900 ms posts nothing.
  XLiveLocalSetOnline(0, FALSE);
  // This cycle first sees the sign-out, so the return at 101900 comes 900 ms later. No second
  // event 5 appears either, since the reported state never changed.
  CycleAt(101000);
  CycleAt(101500);
  XLiveLocalSetOnline(0, TRUE);
  CycleAt(101900);
  EXPECT_TRUE(log_.Drain().empty());
  EXPECT_TRUE(surveillance_.IsSignedIn());

  // A lasting sign-out: nothing at exactly 1000 ms, event 6 at the first cycle after.
  XLiveLocalSetOnline(0, FALSE);
  // The wait is counted from this cycle, not from the platform call: 201000 is exactly 1000 ms
  // later and still silent, 201001 is past the limit.
  CycleAt(200000);
  CycleAt(201000);
  EXPECT_TRUE(log_.Drain().empty());
  EXPECT_TRUE(surveillance_.IsSignedIn());
  CycleAt(201001);
  EXPECT_EQ(log_.Drain(), (std::vector<tl_int32>{6}));
  EXPECT_FALSE(surveillance_.IsSignedIn());
}

TEST_F(SurveillanceTest, SignedOutAtTheFirstCyclePostsNothingButTheLink) {
  CycleAt(100000);
  // Being signed out from the start is no change, so event 6 is absent.
  EXPECT_EQ(log_.Drain(), (std::vector<tl_int32>{3}));
  EXPECT_FALSE(surveillance_.IsSignedIn());
}

TEST_F(SurveillanceTest, OnlyRealLinkChangesArePosted) {
  CycleAt(100000);
  EXPECT_EQ(log_.Drain(), (std::vector<tl_int32>{3}));
  // The link is up already after the first cycle, so this repeats a known state and posts nothing.
  // The second 0 further down does the same for a link that is down.
  XLiveLocalNotify(XN_LIVE_LINK_STATE_CHANGED, 1);
  CycleAt(100017);
  EXPECT_TRUE(log_.Drain().empty());
  XLiveLocalNotify(XN_LIVE_LINK_STATE_CHANGED, 0);
  CycleAt(100034);
  EXPECT_EQ(log_.Drain(), (std::vector<tl_int32>{2}));
  EXPECT_FALSE(surveillance_.IsLinkUp());
  XLiveLocalNotify(XN_LIVE_LINK_STATE_CHANGED, 0);
  CycleAt(100051);
  EXPECT_TRUE(log_.Drain().empty());
  XLiveLocalNotify(XN_LIVE_LINK_STATE_CHANGED, 1);
  CycleAt(100068);
  EXPECT_EQ(log_.Drain(), (std::vector<tl_int32>{3}));
}

TEST_F(SurveillanceTest, ConnectionStatusMapsToItsState) {
  const struct {
    tl_uint32 status;
    tl_int32 state;
  } cases[] = {{0x001510F0, 0}, {0x001510F1, 1}, {0x80151000, 2}, {0x80151006, 8},
               {0x8015100C, 9}, {0x80151007, 10}, {0, 10}};
  // The values from 0x80151000 on count up from 2, so 0x80151006 gives 8, but 0x8015100C gives 9.
  // The last two rows have no state of their own and fall to 10.
  for (const auto& c : cases) EXPECT_EQ(Xbox360Surveillance::ConnectionStateOf(c.status), c.state) << c.status;
  // The state before any notification has been heard.
  EXPECT_EQ(surveillance_.GetConnectionState(), 1);
  CycleAt(99983);  // makes the notification listener
  XLiveLocalNotify(XN_LIVE_CONNECTIONCHANGED, 0x12345678);
  CycleAt(100000);
  EXPECT_EQ(surveillance_.GetConnectionState(), 10);
  XLiveLocalNotify(XN_LIVE_CONNECTIONCHANGED, 0x80151001);
  CycleAt(100017);
  EXPECT_EQ(surveillance_.GetConnectionState(), 3);
}

TEST_F(SurveillanceTest, SignInPanelWhileSignedInPostsWithoutAskingThePlatform) {
  XLiveLocalSetOnline(0, TRUE);
  CycleAt(100000);
  // Throws away events 3 and 5 from the cycle, so the list below holds the panel's event alone.
  log_.Drain();
  EXPECT_TRUE(surveillance_.ShowSignInPanel());
  EXPECT_EQ(XLiveLocalCountSignInPanelRequests(), 0u);
  ASSERT_TRUE(log_.WaitFor(4));
  const std::vector<TLWL::WLEvent> events = log_.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].GetResult());
  EXPECT_EQ(events[0].GetValue(), 0);

  XLiveLocalSetOnline(0, FALSE);
  // Two cycles are needed: the first notices the sign-out, the second comes 2000 ms later and is
  // past the 1000 ms limit.
  g_now = 300000;
  surveillance_.Update();
  g_now = 302000;
  surveillance_.Update();
  ASSERT_FALSE(surveillance_.IsSignedIn());
  EXPECT_TRUE(surveillance_.ShowSignInPanel());
  EXPECT_EQ(XLiveLocalCountSignInPanelRequests(), 1u);
}

// A registry that holds only the values it was given.
class FakeRegistry : public TLUP::TLRegistry {
 public:
  bool Get(const char* key, tl_uint32 type, void* buffer, tl_uint32* size) override {
    // An id of 0 stands for a value that isn't stored. A null buffer is allowed and gives the size
    // alone.
    if (std::strcmp(key, "User.Xbox360.XUID") == 0 && xuid && type == TLUP::kRegistryEight) {
      if (buffer) std::memcpy(buffer, &xuid, 8);
      *size = 8;
      return true;
    }
    return false;
  }
  bool Set(const char*, tl_uint32, const void*, tl_uint32) override { return false; }
  bool Exists(const char*) override { return false; }
  bool Load(TLIO::TLReader&) override { return false; }
  bool Save(TLIO::TLWriter&) override { return false; }
  tl_uint64 xuid = 0;
};

TEST_F(SurveillanceTest, WithoutTheProfileIdTheUserIdComesFromTheTitleAddress) {
  XNADDR address{};
  const tl_uint8 card[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  std::memcpy(address.abEnet, card, 6);
  address.ina[2] = 0x34;
  address.ina[3] = 0x12;
  const tl_uint8 online[4] = {192, 168, 1, 20};
  std::memcpy(address.inaOnline, online, 4);
  XLiveLocalSetTitleAddress(&address, XNET_GET_XNADDR_ETHERNET);

  FakeRegistry registry;
  tl_uint64 id = 0;
  TLString name;
  // With true as the last argument a missing profile id is a failure; with false the title address
  // is used instead.
  EXPECT_FALSE(TLWLD::GetUserXuidAndNameFrom(&registry, &id, &name, true));
  ASSERT_TRUE(TLWLD::GetUserXuidAndNameFrom(&registry, &id, &name, false));
  // The six Ethernet bytes form the upper part, then come ina[3] = 0x12 and ina[2] = 0x34. The
  // name is the online address written out.
  EXPECT_EQ(id, 0x0102030405061234ull);
  EXPECT_EQ(name, TLString(u"192.168.1.20"));

  // A stored id takes precedence, even though the title address is still set.
  registry.xuid = 0x0009000000000042ull;
  ASSERT_TRUE(TLWLD::GetUserXuidAndNameFrom(&registry, &id, &name, false));
  EXPECT_EQ(id, 0x0009000000000042ull);
}

TEST_F(SurveillanceTest, PlatformWaitsEndAtTheirDeadline) {
  // The test clock stands still, so a deadline measured with it would never pass. These waits run
  // on the real clock with a short limit.
  Xbox360Surveillance::SetClock(nullptr);
  Xbox360Surveillance::SetWaitLimit(100);
  XLiveLocalSetTitleAddress(nullptr, XNET_GET_XNADDR_PENDING);
  FakeRegistry registry;
  tl_uint64 id = 7;
  TLString name;
  EXPECT_FALSE(TLWLD::GetUserXuidAndNameFrom(&registry, &id, &name, false));

  const struct {
    DWORD answer;
    bool accepted;
  } cases[] = {{XLIVE_LOCAL_MESSAGEBOX_ACCEPT, true},
               {XLIVE_LOCAL_MESSAGEBOX_DECLINE, false},
               {XLIVE_LOCAL_MESSAGEBOX_BUSY, false},
               {XLIVE_LOCAL_MESSAGEBOX_PENDING, false}};
  // The pending answer never completes; the wait ends at the limit and counts as not accepted.
  for (const auto& c : cases) {
    XLiveLocalSetMessageBoxAnswer(c.answer);
    EXPECT_EQ(surveillance_.ConfirmInvitation(0, 1), c.accepted) << c.answer;
  }
  // Nothing enables invitation acceptance.
  EXPECT_FALSE(surveillance_.IsInvitationAcceptanceEnabled());
  EXPECT_FALSE(surveillance_.HasPendingInvitation());
}

}  // namespace wl_surveillance_test
