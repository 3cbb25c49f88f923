// The platform's live matching system: port numbering, the platform transports of the
// socket kinds, and quality-of-service measurements with the platform's answers replaced.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360LiveMatchingSystem.h"
#include "ApplicationLibrary/Wickerline2/source/session/SocketManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/VoiceChat.h"
#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveSessionLight.h"
#include "ApplicationLibrary/Wickerline2/tests/WLEventLog.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace wl_live_matching_test {

using TLWLD::Xbox360LiveMatchingSystem;

// The answers the replaced lookup gives: one entry per target with these flags and medians.
struct Answer {
  // Copied unchanged into the platform's per-target record, so a test picks the exact bit pattern
  // that the quality calculation sees.
  std::uint8_t flags;
  std::uint16_t median;
};
std::vector<Answer> g_answers;
bool g_pending = false;
// Backs the result that FakeLookup hands out. The next lookup reassigns it, so an earlier result
// pointer must not be used after that.
std::vector<std::uint8_t> g_qosBlock;
int g_releases = 0;

int FakeLookup(DWORD count, const XNADDR* const*, const std::uint8_t* const*, const std::uint8_t* const*, DWORD,
               const void*, const DWORD*, DWORD, DWORD, DWORD, WSAEVENT, XNQOS** result) {
  // XNQOS already holds one XNQOSINFO, so this is one entry more than needed. The zero fill
  // matters: a target beyond the end of g_answers reads as flags 0 and median 0.
  g_qosBlock.assign(sizeof(XNQOS) + count * sizeof(XNQOSINFO), 0);
  auto* qos = reinterpret_cast<XNQOS*>(g_qosBlock.data());
  qos->cxnqos = count;
  // Pending is all or nothing: either every target is still outstanding or none is.
  qos->cxnqosPending = g_pending ? count : 0;
  for (DWORD i = 0; i < count && i < g_answers.size(); ++i) {
    qos->axnqosinfo[i].bFlags = g_answers[i].flags;
    qos->axnqosinfo[i].wRttMedInMsecs = g_answers[i].median;
  }
  *result = qos;
  return 0;
}
int FakeRelease(XNQOS*) {
  // There is nothing to free, because g_qosBlock owns the memory. The count lets a test check that
  // a result was given back exactly once.
  ++g_releases;
  return 0;
}

TLWL::WLVector<TLWL::WLSessionInfo> Sessions(size_t count) {
  TLWL::WLVector<TLWL::WLSessionInfo> out;
  for (size_t i = 0; i < count; ++i) {
    XSESSION_INFO info{};
    // Gives each session a different first ID byte: Sessions(3) yields 0x10, 0x11 and 0x12, with
    // the remaining bytes zero.
    info.sessionID[0] = static_cast<std::uint8_t>(0x10 + i);
    out.push_back(TLWL::WLSessionInfo(TLWL::WLVector<TLWL::WLValue>(), TLString(u"host"), TLWL::WLOnlineIdDataRef(),
                                      &info, sizeof info));
  }
  return out;
}

class LiveMatchingTest : public ::testing::Test {
 protected:
  // Resets the release count and the pending flag, which are globals and would otherwise carry
  // over between tests. g_answers is not reset, so a test that reaches FakeLookup fills it first.
  void SetUp() override {
    TLWLD::QosCalls calls;
    calls.lookup = &FakeLookup;
    calls.release = &FakeRelease;
    TLWLD::SetQosCalls(&calls);
    g_releases = 0;
    g_pending = false;
  }
  // GoogleTest runs this even when a failed ASSERT leaves the test body early, so the replacement
  // calls do not depend on the body reaching its end.
  void TearDown() override { TLWLD::SetQosCalls(nullptr); }
  wltest::EventLog log_;
};

TEST_F(LiveMatchingTest, PortsAreNumberedInTensBelowAThousand) {
  Xbox360LiveMatchingSystem system;
  TLWLD::WLSocketDescriptorList list;
  for (int i = 0; i < 120; ++i) {
    TLWLD::WLSocketDescriptor d;
    d.port = static_cast<tl_uint16>(20000 + i);
    list.push_back(d);
  }
  // A port seen before keeps its number.
  TLWLD::WLSocketDescriptor again;
  again.port = 20003;
  // Inserting at index 5 moves later entries up by one: port 20005 now sits at index 6 and port
  // 20010 at index 11.
  list.insert(list.begin() + 5, again);
  ASSERT_TRUE(system.AssignPorts(list));
  EXPECT_EQ(10, list[0].port);
  // The repeat of 20003, the fourth distinct port, gets 4 * 10 = 40 again and uses up no new
  // number.
  EXPECT_EQ(40, list[5].port);
  EXPECT_EQ(110, list[11].port);  // the eleventh distinct port (one repeat before it)
  EXPECT_EQ(990, list[99].port);  // the 99th distinct port
  EXPECT_EQ(20099, list[100].port);  // the next number would be 1000: left alone
  // Once the numbers ran out nothing changes, not even a port numbered before.
  TLWLD::WLSocketDescriptorList later(1);
  // This port was given 10 in the first call, so an unchanged 20000 shows that the earlier mapping
  // is no longer applied.
  later[0].port = 20000;
  ASSERT_TRUE(system.AssignPorts(later));
  EXPECT_EQ(20000, later[0].port);
}

TEST_F(LiveMatchingTest, SocketKindsMapToThePlatformsTransports) {
  Xbox360LiveMatchingSystem system;
  EXPECT_EQ(0x4001u, system.MapProtocol(0x2000));
  EXPECT_EQ(0x4000u, system.MapProtocol(0x1001));
  // This kind has no transport and must panic with this exact text instead of returning a value.
  EXPECT_EQ("G4WL版はTCP未対応。", gwtest::PanicText([&] { system.MapProtocol(0x1000); }));
}

TEST_F(LiveMatchingTest, TheLiveMatchingSystemMakesPlatformLightSessions) {
  Xbox360LiveMatchingSystem system;
  TLWLD::SessionLight* session = system.CreateLightSession();
  ASSERT_NE(nullptr, session);
  auto* live = dynamic_cast<TLWLD::Xbox360LiveSessionLight*>(session);
  ASSERT_NE(nullptr, live);
  EXPECT_FALSE(live->IsInternal());
  EXPECT_EQ(1, session->GetCount());
  // The cast above added no reference, so this single release matches the count of 1. Neither
  // pointer may be used afterwards.
  session->Release();
}

// The session manager's repository owns the voice chat, switched by the configuration's
// voice flag (off), and the sessions the matching system makes register with it.
TEST_F(LiveMatchingTest, TheSessionsMadeUnderTheSessionManagerShareItsVoiceChat) {
  // Has to come first, since the session manager looked up next is expected to exist once the main
  // thread has started.
  ASSERT_TRUE(TLWL::WLStartMainThread(true, true));
  TLWLD::SessionManager* manager = TLWLD::PeekSessionManager();
  ASSERT_NE(nullptr, manager);
  TLWLD::Xbox360VoiceChat* voice = manager->GetRepository()->GetVoiceChat();
  ASSERT_NE(nullptr, voice);
  EXPECT_FALSE(voice->IsEnabled());
  Xbox360LiveMatchingSystem system;
  auto* live = dynamic_cast<TLWLD::Xbox360LiveSessionLight*>(system.CreateLightSession());
  ASSERT_NE(nullptr, live);
  EXPECT_EQ(voice, live->GetVoiceChat());
  // The session shares a voice chat owned by the manager's repository, so it is let go before the
  // main thread is stopped.
  live->Release();
  TLWL::WLStopMainThread();
}

TEST_F(LiveMatchingTest, QualityFollowsTheMedianRoundTripOfContactedTargets) {
  // The first three differ only in median, and give 4 for 49 ms, 2 for 120 ms and 0 for 250 ms.
  // The last two have the best median, 10 ms, but other flags, and must still give 0.
  g_answers = {{0x03, 49}, {0x03, 120}, {0x03, 250}, {0x01, 10}, {0x07, 10}};
  Xbox360LiveMatchingSystem system;
  ASSERT_TRUE(system.BeginQosMeasurement(Sessions(5), 91));
  EXPECT_FALSE(system.BeginQosMeasurement(Sessions(1), 92));  // one at a time
  system.RunOperation();
  EXPECT_TRUE(system.IsIdle());
  // Starts at -1, which is not an expected quality, so a session without an event shows up in the
  // final comparison.
  std::vector<tl_int32> qualities(5, -1);
  int finals = 0;
  // Kind 35 closes a measurement, after the kind 36 events that carry one result per session.
  // Waiting for it means the loop below sees them all.
  ASSERT_TRUE(log_.WaitFor(35));
  for (const TLWL::WLEvent& e : log_.Events()) {
    if (e.GetTag() != 91) continue;
    if (e.GetKind() == 36) {
      // The context is the session's index in the measured list. It is checked first because it
      // indexes the vector below.
      ASSERT_LT(e.GetContext(), 5u);
      EXPECT_TRUE(e.GetResult());
      qualities[e.GetContext()] = e.GetValue();
    }
    if (e.GetKind() == 35) {
      ++finals;
      EXPECT_TRUE(e.GetResult());
      EXPECT_EQ(0, e.GetValue());
    }
  }
  EXPECT_EQ((std::vector<tl_int32>{4, 2, 0, 0, 0}), qualities);
  EXPECT_EQ(1, finals);
  EXPECT_EQ(1, g_releases);
}

TEST_F(LiveMatchingTest, ACancelledMeasurementStillAnswersForEverySession) {
  g_answers = {{0x00, 0}, {0x00, 0}, {0x00, 0}};
  // With every target left pending the measurement cannot finish by itself, so RunOperation has to
  // run on its own thread while this one cancels it.
  g_pending = true;
  Xbox360LiveMatchingSystem system;
  ASSERT_TRUE(system.BeginQosMeasurement(Sessions(3), 44));
  std::thread worker([&] { system.RunOperation(); });
  // Gives the worker 150 ms to get into the measurement, so that the cancel arrives while it is
  // waiting for answers.
  TLSleepMicroseconds(150000);
  EXPECT_EQ(Xbox360LiveMatchingSystem::kQos, system.GetOperation());
  system.CancelOperation();
  worker.join();
  ASSERT_TRUE(log_.WaitFor(35));
  std::vector<tl_int32> kinds;
  for (const TLWL::WLEvent& e : log_.Events()) {
    if (e.GetTag() != 44) continue;
    kinds.push_back(e.GetKind());
    if (e.GetKind() == 36) {
      EXPECT_FALSE(e.GetResult());  // not measured
      EXPECT_EQ(0, e.GetValue());
    } else {
      EXPECT_EQ(1, e.GetValue());  // cancelled
    }
  }
  // The order counts as well: one event for each of the three sessions, then the closing one last.
  EXPECT_EQ((std::vector<tl_int32>{36, 36, 36, 35}), kinds);
  EXPECT_TRUE(system.IsIdle());
}

int RefusingLookup(DWORD, const XNADDR* const*, const std::uint8_t* const*, const std::uint8_t* const*, DWORD,
                   const void*, const DWORD*, DWORD, DWORD, DWORD, WSAEVENT, XNQOS**) {
  // Nonzero means failure, where FakeLookup returns 0. The result pointer is left unwritten.
  return 1;
}

// The live form answers no yes/no query and keeps no operation result: the state the
// session manager hands on stays 0 while an operation runs and after one failed.
TEST_F(LiveMatchingTest, TheLiveFormAnswersNoQueryAndItsStateStaysZero) {
  Xbox360LiveMatchingSystem system;
  // The queries go through the base interface, so the test covers the overrides that a caller
  // holding only a MatchingSystem reaches.
  TLWLD::MatchingSystem& matching = system;
  for (tl_int32 value : {0, 1, 2, -1, 0x7fffffff}) EXPECT_FALSE(matching.QueryMatching(value)) << value;
  EXPECT_EQ(0, matching.GetMatchingState());

  TLWL::WLVector<TLWL::WLValue> properties;
  properties.push_back(TLWL::WLValue(0x10000023, static_cast<tl_int32>(44), 0));
  // The search is begun but never run, which keeps the operation at kSearch while the state is
  // read.
  ASSERT_TRUE(system.BeginSearch(properties, 5, 61));
  EXPECT_EQ(Xbox360LiveMatchingSystem::kSearch, system.GetOperation());
  EXPECT_EQ(0, matching.GetMatchingState());

  TLWLD::QosCalls calls;
  calls.lookup = &RefusingLookup;
  calls.release = &FakeRelease;
  TLWLD::SetQosCalls(&calls);
  // A second system is needed because the first still holds its search. Beginning succeeds here
  // even though the lookup will refuse; the failure only arrives as the result of the closing
  // event.
  Xbox360LiveMatchingSystem refused;
  ASSERT_TRUE(refused.BeginQosMeasurement(Sessions(2), 62));
  refused.RunOperation();
  ASSERT_TRUE(log_.WaitFor(35));
  // Stays false if no closing event with tag 62 is found, so a missing event fails the test just
  // as a successful one would.
  bool failed = false;
  for (const TLWL::WLEvent& e : log_.Events()) {
    if (e.GetTag() == 62 && e.GetKind() == 35) failed = !e.GetResult();
  }
  EXPECT_TRUE(failed);
  EXPECT_EQ(0, static_cast<TLWLD::MatchingSystem&>(refused).GetMatchingState());
  EXPECT_FALSE(static_cast<TLWLD::MatchingSystem&>(refused).QueryMatching(1));
}

}  // namespace wl_live_matching_test
