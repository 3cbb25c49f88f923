// The matching session's requests, queues and timers, the full session over it and the
// topology set.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"
#include "ApplicationLibrary/Wickerline2/source/matching/MatchingSession.h"
#include "ApplicationLibrary/Wickerline2/source/session/FullSession.h"
#include "ApplicationLibrary/Wickerline2/source/session/Topology.h"
#include "ApplicationLibrary/Wickerline2/tests/SessionTestSupport.h"
#include "ApplicationLibrary/Wickerline2/tests/WLEventLog.h"

namespace matching_session_test {

using TLWL::WLEvent;
using TLWL::WLRefHandle;
using TLWL::WLValue;

// A matching session whose request work is scripted and whose clock the test moves.
class ScriptedSession : public TLWLD::MatchingSessionBase {
 public:
  // The worker calls WorkerPass and the Do... overrides of this class and touches its atomics, so
  // it is stopped here, while the derived part still exists. By the time the base destructor runs,
  // those overrides and members are gone.
  ~ScriptedSession() override { StopWorker(); }
  bool ReservedQuery6() override { return false; }
  tl_int32 GetConnectingUserCount() override { return 0; }
  void GetConnectingUsers(TLWL::WLVector<WLRefHandle>& out) override { out.clear(); }
  void GetSessionInfo(TLWL::WLSessionInfo& info, bool) override { (void)info; }
  void GetSessionSocketDescription(TLWLD::WLSocketDescriptor& out) override {
    out.id = 1;
    out.kind = TLWLD::WLSocketDescriptor::kKindDatagram;
    out.port = 10010;
  }
  bool IsHosting() override { return false; }
  void OnHostLost() override {
    ++hostLost;
    // The election takes the derived session's lock, which comes before the session
    // lock: it must find the session lock free (another thread can take it).
    std::thread other([this] {
      // The try is made on a second thread because a lock that can be taken again by its owner
      // would let the calling thread succeed even while it holds the lock. The lock is given back
      // at once when the try succeeds.
      const bool free = SessionLock().TryLock() == TLKR::kTLSyncSuccess;
      if (free) SessionLock().Unlock();
      sessionLockFreeInElection = free;
    });
    // The lambda uses this object, and the test reads the flag right after CheckTimers, so the
    // thread must have ended before the callback returns.
    other.join();
  }
  // The sync checks stay out of these tests' way unless a test asks for them.
  tl_float32 GetSyncMatchTimeout() override { return syncTimeout.load(); }
  // Both sync checks read one value, so a test that lowers syncTimeout shortens the match and the
  // message time-out together.
  tl_float32 GetSyncMessageTimeout() override { return syncTimeout.load(); }

  // The member lists are shared with the session's own code, so these helpers change them under
  // the session lock. The caller must not rely on holding that lock already.
  void AddJoining(const WLRefHandle& member) {
    TLScopedLock lock(SessionLock());
    Lists().AddJoining(member);
  }
  void AddHostChange(const WLRefHandle& member) {
    TLScopedLock lock(SessionLock());
    Lists().AddHostChange(member);
  }
  void DropMember(const WLRefHandle& member) {
    TLScopedLock lock(SessionLock());
    Lists().Remove(member);
  }
  void MarkHostLeft() { SetHostLeft(); }
  void MarkRemoved() { SetRemovedFlag(); }
  void MakeActive() { Activate(); }
  // Waits (at most 5 s) until the worker's pass has cleared the request.
  bool WaitFinished() {
    // The wait polls every 2 ms and gives up after 5000 ms, so a stuck worker fails the test
    // instead of hanging it. True means that the request is cleared, not that the worker is
    // joined: IsIdle stays false until CheckTimers has run.
    const tl_uint64 deadline = wltest::NowMs() + 5000;
    while (GetPendingRequest() != kNoRequest) {
      if (wltest::NowMs() > deadline) return false;
      TLSleepMicroseconds(2000);
    }
    return true;
  }

  // The members from here on are atomic because the test thread sets or reads them while the
  // worker may be running an override. The clock starts at 100 and moves only when a test assigns
  // it.
  std::atomic<tl_float32> clock{100.0f};
  std::atomic<tl_float32> syncTimeout{1.0e9f};
  std::atomic<int> hostLost{0};
  std::atomic<bool> sessionLockFreeInElection{false};
  std::atomic<int> creates{0};
  std::atomic<int> leaves{0};
  std::atomic<bool> activateOnCreate{true};
  std::atomic<bool> refuseThread{false};

 protected:
  // With refuseThread set the base method is not called at all, so a request fails at the start of
  // its worker and no Do... method runs.
  bool StartWorker() override { return !refuseThread && MatchingSessionBase::StartWorker(); }
  tl_float32 Now() override { return clock.load(); }
  void WorkerPass() override { DispatchPendingRequest(); }
  // Activation happens on the worker, within the pass; a test sees the session active once
  // WaitFinished has returned.
  tl_uint32 DoCreate() override {
    ++creates;
    if (activateOnCreate) Activate();
    return TLWLD::kMatchingOk;
  }
  // This answer makes the accepted join end as a failure with code 0xff000008, which the case
  // table of the result test expects.
  tl_uint32 DoJoin() override { return TLWLD::kMatchingNoReply; }
  tl_uint32 DoSearchAndJoin() override { return TLWLD::kMatchingNoReply; }
  // The leave itself makes the session inactive. The sync time-out test and the reference count
  // test both depend on that.
  tl_uint32 DoLeave() override {
    ++leaves;
    SetInactive();
    return TLWLD::kMatchingOk;
  }
  tl_uint32 DoKick() override { return TLWLD::kMatchingOk; }
  tl_uint32 DoHandOverHost() override { return TLWLD::kMatchingOk; }
  tl_uint32 DoOpen() override { return TLWLD::kMatchingOk; }
  tl_uint32 DoClose() override { return TLWLD::kMatchingOk; }
  tl_uint32 DoPropertyBroadcast() override { return TLWLD::kMatchingOk; }
};

// Finishes the running request and joins the worker.
void Settle(ScriptedSession& session) {
  // The order matters: CheckTimers is what joins the worker, and it is called once the pass is
  // known to be over. A failed ASSERT returns from this helper alone, so the calling test goes on
  // after it.
  ASSERT_TRUE(session.WaitFinished());
  session.CheckTimers();
  ASSERT_TRUE(session.IsIdle());
}

// Gives the first event of the kind, or null when there is none. The pointer leads into the
// caller's vector, which must stay alive and unchanged while the event is used.
const WLEvent* FindEvent(const std::vector<WLEvent>& events, tl_int32 kind) {
  for (const WLEvent& event : events) {
    if (event.GetKind() == kind) return &event;
  }
  return nullptr;
}

TEST(MatchingSessionTest, OneRequestAtATimeUntilCheckTimersJoinsTheWorker) {
  wltest::EventLog log;
  ScriptedSession session;
  TLWL::WLVector<WLValue> none;
  EXPECT_EQ(TLWLD::kRequestAccepted, session.RequestCreate(none));
  // The worker object lives until CheckTimers joins it, even once its pass is over.
  EXPECT_EQ(TLWLD::kRequestBusy, session.RequestOpen());
  ASSERT_TRUE(session.WaitFinished());
  // The pending request is already cleared here, but the worker object still exists, and that
  // alone keeps the session busy.
  EXPECT_EQ(TLWLD::kRequestBusy, session.RequestCreate(none));
  EXPECT_FALSE(session.IsIdle());
  session.CheckTimers();
  EXPECT_TRUE(session.IsIdle());
  EXPECT_EQ(TLWLD::kRequestAccepted, session.RequestOpen());
  Settle(session);
  EXPECT_EQ(1, session.creates.load());
  const std::vector<tl_int32> kinds = log.Drain();
  // The two accepted requests leave one result each, 7 for the create and 24 for the open. The two
  // that were answered busy leave no event.
  EXPECT_EQ((std::vector<tl_int32>{7, 24}), kinds);
}

TEST(MatchingSessionTest, ResultEventsCarryKindSuccessUserIndexAndCode) {
  wltest::EventLog log;
  ScriptedSession session;
  // The index comes back as the context of the result events, where the second loop checks it.
  session.SetUserIndex(42);
  // The lambdas in the table capture nothing, so they convert to this plain function pointer.
  struct Case {
    const char* name;
    tl_int32 (*start)(ScriptedSession&);
    tl_int32 kind;
    bool success;
    tl_uint32 code;
  };
  // Acceptance and outcome are separate: all five requests are accepted, but the first three end
  // in a failed result event. Reserved 4 and reserved 5 give 0xff000002, the unanswered join
  // 0xff000008, and the last two succeed with code 0.
  const Case cases[] = {
      {"reserved 4", [](ScriptedSession& s) { return s.RequestReserved4(3, {}, {}); }, 10, false, 0xff000002u},
      {"reserved 5", [](ScriptedSession& s) { return s.RequestReserved5({}); }, 11, false, 0xff000002u},
      {"join", [](ScriptedSession& s) { return s.RequestJoin(TLWL::WLSessionInfo()); }, 8, false, 0xff000008u},
      {"no-op 16", [](ScriptedSession& s) { return s.RequestNoOp16(); }, 28, true, 0u},
      {"kick", [](ScriptedSession& s) { return s.RequestKick(WLRefHandle()); }, 19, true, 0u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(TLWLD::kRequestAccepted, c.start(session));
    // The next case would be answered busy if the worker of this one were not joined first.
    Settle(session);
    log.Drain();
  }
  // Drain forgets; post the cases again and compare the records one by one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(TLWLD::kRequestAccepted, c.start(session));
    Settle(session);
    ASSERT_TRUE(log.WaitFor(c.kind));
    // FindEvent returns a pointer into its argument, so the events are kept in a local vector
    // until the checks are done.
    std::vector<WLEvent> events = log.Events();
    const WLEvent* event = FindEvent(events, c.kind);
    ASSERT_NE(nullptr, event);
    EXPECT_EQ(c.success, event->GetResult());
    // The failure codes have their top bit set and would be negative as signed values; the cast
    // lets them be compared with the unsigned constants of the table.
    EXPECT_EQ(c.code, static_cast<tl_uint32>(event->GetValue()));
    EXPECT_EQ(42u, event->GetContext());
    log.Drain();
  }
}

TEST(MatchingSessionTest, AWorkerThatCannotStartLeavesTheSessionIdle) {
  ScriptedSession session;
  session.refuseThread = true;
  EXPECT_EQ(TLWLD::kRequestFailed, session.RequestCreate({}));
  // A failed start must also take back the pending request, or later requests would be answered
  // busy for good. The accepted create below shows that the session is usable again.
  EXPECT_EQ(TLWLD::MatchingSessionBase::kNoRequest, session.GetPendingRequest());
  EXPECT_TRUE(session.IsIdle());
  session.refuseThread = false;
  EXPECT_EQ(TLWLD::kRequestAccepted, session.RequestCreate({}));
  Settle(session);
  // One and not two: the refused request never reached DoCreate.
  EXPECT_EQ(1, session.creates.load());
}

TEST(MatchingSessionTest, EventCodesNeedAControllerAndAnIdleSession) {
  ScriptedSession session;
  // Without a controller the answer is failed, even though the session is idle.
  EXPECT_EQ(TLWLD::kRequestFailed, session.SendEventCode(5));
  EXPECT_EQ(TLWLD::kRequestFailed, session.SendMemberEventCode(5));
  TLWLD::WLTopologySet controller;
  session.SetUserSocketController(&controller);
  ASSERT_EQ(TLWLD::kRequestAccepted, session.RequestNoOp12());
  // The result doesn't depend on timing: until Settle calls CheckTimers the worker object is
  // there, whether or not its pass is over.
  EXPECT_EQ(TLWLD::kRequestBusy, session.SendEventCode(5));
  Settle(session);
}

TEST(MatchingSessionTest, QueuesAnswerEmptyAndStayBounded) {
  ScriptedSession session;
  EXPECT_EQ(0, session.PeekEventCode());
  WLRefHandle member = sessiontest::MakeMember(3);
  // The member is valid and the code is 7 beforehand, so the checks prove that peeking at an empty
  // queue overwrites both outputs.
  tl_int32 code = 7;
  session.PeekMemberEvent(member, code);
  EXPECT_FALSE(member.IsValid());
  EXPECT_EQ(0, code);
  for (tl_size i = 0; i < TLWLD::MatchingSessionBase::kEventQueueLimit; ++i) {
    // Codes start at 1 because PeekEventCode answers 0 for an empty queue; a queued 0 could not be
    // told from that.
    EXPECT_TRUE(session.QueueEventCode(static_cast<tl_int32>(i + 1)));
  }
  // A full queue refuses the new code and keeps the old ones: the head is still 1 afterwards, and
  // one pop brings up 2.
  EXPECT_FALSE(session.QueueEventCode(999));
  EXPECT_EQ(1, session.PeekEventCode());
  session.PopEventCode();
  EXPECT_EQ(2, session.PeekEventCode());
}

TEST(MatchingSessionTest, HostLossNeedsAHostSeenFirst) {
  ScriptedSession session;
  // The create makes the session active, so the zero count further down comes from the host that
  // was never seen and not from an inactive session.
  ASSERT_EQ(TLWLD::kRequestAccepted, session.RequestCreate({}));
  Settle(session);
  ASSERT_FALSE(session.IsInactive());
  // Never seen: the host seen time is the largest float, so no amount of time is enough.
  session.clock = 1.0e6f;
  session.CheckTimers();
  EXPECT_EQ(0, session.hostLost.load());
  // Seen once, then gone for the host-lost time: the election is asked for.
  WLRefHandle host = sessiontest::MakeMember(2, 0x7F000002u);
  session.AddHostChange(host);
  // The host becomes the current one here and stays present for one CheckTimers pass at clock
  // 1000000. The loss is measured from that time.
  session.AcceptHostChange();
  session.CheckTimers();
  session.DropMember(host);
  // At 1000000 a 32-bit float still has steps of 0.0625, so adding 4 or 5 is exact. After 4
  // nothing happens and after 5 the election is asked for, so the limit lies above 4 and is at
  // most 5.
  session.clock = 1.0e6f + 4.0f;
  session.CheckTimers();
  EXPECT_EQ(0, session.hostLost.load());
  session.clock = 1.0e6f + 5.0f;
  session.CheckTimers();
  EXPECT_EQ(1, session.hostLost.load());
  // The flag was written by the probe in OnHostLost, so this also shows that CheckTimers does not
  // hold the session lock during the callback.
  EXPECT_TRUE(session.sessionLockFreeInElection.load());
}

TEST(MatchingSessionTest, SyncTimeOutLeavesOnce) {
  ScriptedSession session;
  ASSERT_EQ(TLWLD::kRequestAccepted, session.RequestCreate({}));
  Settle(session);
  session.syncTimeout = 25.0f;
  // The clock goes from 100 to 130, and 30 is more than the 25 just set. The limit is lowered
  // after the create has settled, so the create runs with the checks out of the way.
  session.clock = session.clock.load() + 30.0f;
  session.CheckTimers();
  ASSERT_TRUE(session.WaitFinished());
  // This call joins the worker of the leave. The clock is still past the limit, but the session is
  // inactive by now, so no second leave starts and the count stays 1.
  session.CheckTimers();
  EXPECT_EQ(1, session.leaves.load());
  EXPECT_TRUE(session.IsInactive());
}

TEST(MatchingSessionTest, MemberListsFollowTheirRules) {
  ScriptedSession session;
  WLRefHandle a = sessiontest::MakeMember(1);
  WLRefHandle b = sessiontest::MakeMember(2);
  session.AddJoining(a);
  // The repeated add has no effect. If it were queued, a would still be at the head after the
  // accept below, where the test finds b.
  session.AddJoining(a);
  session.AddJoining(b);
  // Accepting takes the head of the joining list, here a, and makes it a member; b goes on
  // waiting.
  session.AcceptJoiningMember();
  session.AddJoining(a);  // already a member
  TLWL::WLVector<WLRefHandle> members;
  session.GetMembers(members);
  ASSERT_EQ(1u, members.size());
  EXPECT_TRUE(members[0].Equals(a));
  EXPECT_TRUE(session.PeekJoiningMember().Equals(b));
  // No host change: the current host stays.
  session.AcceptHostChange();
  EXPECT_FALSE(session.GetCurrentHost().IsValid());
  session.AddHostChange(a);
  session.AcceptHostChange();
  EXPECT_TRUE(session.GetCurrentHost().Equals(a));
  // Removing a member that is also the host does two things: it clears the current host and puts
  // the member among the left.
  session.DropMember(a);
  EXPECT_FALSE(session.GetCurrentHost().IsValid());
  EXPECT_TRUE(session.PeekLeftMember().Equals(a));
  session.DropMember(b);  // only joining: not among the left
  // The pop takes a away. The list is then empty, which proves that dropping b, who was never
  // accepted, added nothing to it.
  session.PopLeftMember();
  EXPECT_FALSE(session.PeekLeftMember().IsValid());
}

// ---- full session

class Source : public TLWLD::MatchingSessionSource {
 public:
  // Counts and deletes nothing, because the session handed in is a member of the fixture and not a
  // heap object.
  void DestroySession(TLWLD::MatchingSession* session) override {
    ++destroyed;
    (void)session;
  }
  int destroyed = 0;
};

// Sets up the request queue around each test and runs a full session over the scripted matching
// session. The full session is moved on by calling Update by hand.
class FullSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { TLWLD::AcquireRequestManager(); }
  void TearDown() override {
    // The queued requests hold the full session: the queue goes first.
    TLWLD::ReleaseRequestManager();
    // The release gives back the reference taken in Make. If queued requests still held theirs,
    // the count would not reach zero and the object would not be freed. The delete names the same
    // heap as the allocation in Make.
    if (full_ && full_->Release() == 0) TLDeleteToHeap(full_, TLWLD::GetMiddlewareHeap());
  }
  // On the middleware heap with the test's reference, as the session manager makes them.
  TLWLD::FullSession& Make() {
    full_ = new (alignof(TLWLD::FullSession), TLWLD::GetMiddlewareHeap())
        TLWLD::FullSession(5, nullptr, &source_, &session_);
    // The test keeps this one reference, so GetCount reads 1 before the session is entered.
    full_->AddRef();
    return *full_;
  }
  // Brings the full session into session (the matching session made active).
  void EnterSession() {
    // Activity alone doesn't put the full session in session: the next Update has to notice it, so
    // the order of these two lines matters.
    session_.MakeActive();
    full_->Update();
    ASSERT_TRUE(full_->IsInSession());
  }
  wltest::EventLog log_;
  ScriptedSession session_;
  Source source_;
  // Stays null in a test that never calls Make; TearDown checks for that.
  TLWLD::FullSession* full_ = nullptr;
};

TEST_F(FullSessionTest, RequestConditionsFollowTheSessionState) {
  TLWLD::FullSession& full = Make();
  WLRefHandle member = sessiontest::MakeMember(2);
  EXPECT_FALSE(full.Leave(0));  // neither in session nor a create or join waiting
  EXPECT_FALSE(full.Kick(member));
  // The join is accepted into the queue but not started, because ProcessRequests is not called in
  // this test. That keeps it waiting for the Leave on the next line.
  EXPECT_TRUE(full.Join(TLWL::WLSessionInfo()));
  EXPECT_TRUE(full.Leave(0));  // the join still waits in the queue
  EnterSession();
  // Once in session the conditions turn round: create and join are refused, while the kick that
  // failed before is accepted.
  EXPECT_FALSE(full.Create({}));
  EXPECT_FALSE(full.Join(TLWL::WLSessionInfo()));
  EXPECT_TRUE(full.Kick(member));
  full.Close();
  EXPECT_TRUE(full.IsClosed());
  // Closing hands the matching session back to its source once. From then on a create is refused
  // and the session id reads 0 instead of the 5 given in Make.
  EXPECT_EQ(1, source_.destroyed);
  EXPECT_FALSE(full.Create({}));
  EXPECT_EQ(0, full.GetSessionId());
}

TEST_F(FullSessionTest, ReferenceCountReadsOneHigherInSession) {
  TLWLD::FullSession& full = Make();
  EXPECT_EQ(1, full.GetCount());
  EnterSession();
  // One reference of the test plus one for being in session makes 2. The count falls back to 1
  // after the Update that sees the leave.
  EXPECT_EQ(2, full.GetCount());
  // The leave ends the matching session's activity; the next pass sees it.
  ASSERT_EQ(TLWLD::kRequestAccepted, session_.RequestLeave(0));
  Settle(session_);
  full.Update();
  EXPECT_FALSE(full.IsInSession());
  EXPECT_EQ(1, full.GetCount());
}

TEST_F(FullSessionTest, HostLeftLeavesWithReasonOneAndPostsOnce) {
  TLWLD::FullSession& full = Make();
  EnterSession();
  // Entering the session may post events of its own; they are dropped so that the kinds read below
  // belong to the host's leaving.
  log_.Drain();
  session_.MarkHostLeft();
  // The first pass uses up the host-left flag. The second pass finds it cleared, so event 34 is
  // posted once and not once per pass.
  full.Update();
  full.Update();
  EXPECT_FALSE(session_.HasHostLeft());
  const std::vector<tl_int32> kinds = log_.Drain();
  EXPECT_EQ(1, std::count(kinds.begin(), kinds.end(), 34));
  // The queued leave starts the matching session's leave with reason 1.
  ASSERT_TRUE(TLWLD::IsRequestKindQueued(5));
  // Up to here the leave was only queued. Processing the queue passes it to the matching session,
  // which starts a worker; Settle joins that worker before the fixture is taken down.
  TLWLD::ProcessRequests();
  EXPECT_EQ(1, session_.GetLeaveReason());
  Settle(session_);
}

TEST_F(FullSessionTest, RemovedMachineLeavesAndPostsThirty) {
  TLWLD::FullSession& full = Make();
  EnterSession();
  log_.Drain();
  session_.MarkRemoved();
  full.Update();
  // The whole list is compared, so a removed machine must produce event 30 and nothing else,
  // although it queues the same kind of leave as a lost host.
  EXPECT_EQ((std::vector<tl_int32>{30}), log_.Drain());
  EXPECT_TRUE(TLWLD::IsRequestKindQueued(5));
}

TEST_F(FullSessionTest, MemberChangesBecomeEventsAndCodeIsConfirmedOnTheCatchingUpPass) {
  TLWLD::FullSession& full = Make();
  WLRefHandle a = sessiontest::MakeMember(2);
  WLRefHandle b = sessiontest::MakeMember(3);
  session_.AddJoining(a);
  session_.AddJoining(b);
  session_.AddHostChange(a);
  // One pass takes all the waiting changes: two joins give 14 twice, then the host change gives
  // 17. The session is not made active in this test, so member handling does not depend on that.
  full.Update();
  EXPECT_EQ(2u, full.GetMemberRecordCount());
  EXPECT_EQ((std::vector<tl_int32>{14, 14, 17}), log_.Drain());
  ASSERT_TRUE(session_.QueueEventCode(5));
  full.Update();
  EXPECT_EQ(5, full.GetLastEventCode());
  EXPECT_EQ((std::vector<tl_int32>{32}), log_.Drain());
  // Member a has now confirmed code 5 but b has not, so nothing is posted yet.
  ASSERT_TRUE(session_.QueueMemberEvent(a, 5));
  full.Update();
  EXPECT_TRUE(log_.Drain().empty());
  // With b the last member catches up, and that pass posts 33. The pass after it posts nothing, so
  // a confirmation is reported once.
  ASSERT_TRUE(session_.QueueMemberEvent(b, 5));
  full.Update();
  EXPECT_EQ((std::vector<tl_int32>{33}), log_.Drain());
  full.Update();
  EXPECT_TRUE(log_.Drain().empty());
  // A dropped member gives 15 and loses its record, which takes the count from 2 to 1.
  session_.DropMember(b);
  full.Update();
  EXPECT_EQ((std::vector<tl_int32>{15}), log_.Drain());
  EXPECT_EQ(1u, full.GetMemberRecordCount());
}

// ---- topologies

class CountingTopology : public TLWLD::TopologyBase {
 public:
  // The counter belongs to the test and may be shared by several topologies, so it adds up the
  // questions put to all of them. It must outlive the object.
  CountingTopology(int* calls, bool answer) : calls_(calls), answer_(answer) {}
  void SetSelf(const WLRefHandle&) override {}
  // All instances have the same id, 7, which is the one the test selects.
  tl_int32 GetTopologyId() override { return 7; }
  void Reset() override {}
  bool IsReady() override { return true; }
  bool ConnectMember(const TLWLD::WLSocketDescriptorList&, const WLRefHandle&) override { return Ask(); }
  bool DisconnectMember(const TLWLD::WLSocketDescriptorList&, const WLRefHandle&) override { return Ask(); }
  bool IsMemberConnected(const TLWLD::WLSocketDescriptorList&, const WLRefHandle&) override { return Ask(); }
  bool IsMemberDisconnected(const TLWLD::WLSocketDescriptorList&, const WLRefHandle&) override { return Ask(); }
  TLIO::TLInputStream* OpenInputStream(const TLWLD::WLSocketDescriptor&, const WLRefHandle&, bool) override {
    return nullptr;
  }
  TLIO::TLOutputStream* OpenOutputStream(const TLWLD::WLSocketDescriptor&, const WLRefHandle&, bool) override {
    return nullptr;
  }
  TLIO::TLOutputStream* OpenMultiOutputStream(const TLWLD::WLSocketDescriptor&, const TLWL::WLVector<WLRefHandle>&,
                                              bool) override {
    return nullptr;
  }
  bool CloseMultiOutputStream(TLIO::TLOutputStream*) override { return false; }

 private:
  bool Ask() {
    ++*calls_;
    return answer_;
  }
  int* calls_;
  bool answer_;
};

// Made on the middleware heap because Adopt hands the object to the set; the test itself never
// deletes it.
CountingTopology* NewCounting(int* calls, bool answer) {
  return new (alignof(CountingTopology), TLWLD::GetMiddlewareHeap()) CountingTopology(calls, answer);
}

TEST(TopologySetTest, EveryTopologyIsAskedAndAllMustAgree) {
  TLWLD::WLTopologySet set;
  WLRefHandle member = sessiontest::MakeMember(2);
  TLWLD::WLSocketDescriptorList none;
  EXPECT_TRUE(set.IsMemberConnected(none, member));  // an empty set agrees
  int calls = 0;
  // The refusing topology goes in first on purpose. A set that stopped at the first false would
  // make one call, while the test expects 3, and 6 after ConnectMember.
  ASSERT_TRUE(set.Adopt(NewCounting(&calls, false)));
  ASSERT_TRUE(set.Adopt(NewCounting(&calls, true)));
  ASSERT_TRUE(set.Adopt(NewCounting(&calls, true)));
  EXPECT_FALSE(set.IsMemberConnected(none, member));
  EXPECT_EQ(3, calls);
  EXPECT_FALSE(set.ConnectMember(none, member));
  EXPECT_EQ(6, calls);
  // No current topology: no streams.
  EXPECT_EQ(nullptr, set.OpenOutputStream(TLWLD::WLSocketDescriptor(), member, false));
  // The answer is false when 7 is first selected and true when it is selected again, so false must
  // not be read as a failed selection. The full mesh test also gets false and then opens streams.
  EXPECT_FALSE(set.SelectTopology(7));
  EXPECT_TRUE(set.SelectTopology(7));
  EXPECT_FALSE(set.AddTopology(3));
  set.DeleteAll();
  EXPECT_EQ(0u, set.GetTopologyCount());
  // The current topology must be forgotten together with the others, or the set would keep a
  // pointer to a deleted object.
  EXPECT_EQ(nullptr, set.GetCurrent());
}

// Builds the same description on each call, so the tests can name one socket by value when they
// open, connect, stream and close.
TLWLD::WLSocketDescriptor DataSocket() {
  TLWLD::WLSocketDescriptor d;
  d.id = 3;
  d.kind = TLWLD::WLSocketDescriptor::kKindDatagram;
  d.port = 6001;
  return d;
}

tl_uint32 DatagramKind(tl_int32) { return 4097; }

TEST(TopologySetTest, FullMeshGivesNoInputStreamForTheLocalPlayer) {
  TLWLD::SocketManager manager;
  manager.SetEngineSocketFactory({&sessiontest::CreateMemorySocket, &sessiontest::DestroyMemorySocket});
  manager.SetKindTranslator(&DatagramKind);
  // The socket has to be open before a member is connected over it; the full mesh gets to it
  // through the manager given to the set.
  ASSERT_TRUE(manager.OpenSocket(DataSocket()));
  TLWLD::WLTopologySet set(&manager);
  ASSERT_TRUE(set.AddTopology(TLWLD::WLTopologySet::kFullMesh));
  EXPECT_FALSE(set.SelectTopology(0));
  WLRefHandle remote = sessiontest::MakeMember(2, 0x7F000002u);
  // The last argument marks this member as the local player. It is what the null input stream
  // below depends on.
  WLRefHandle local = sessiontest::MakeMember(1, 0x7F000001u, 0, true);
  TLWLD::WLSocketDescriptorList list;
  list.push_back(DataSocket());
  // The remote member must be connected before its input stream can be opened.
  ASSERT_TRUE(set.ConnectMember(list, remote));
  EXPECT_NE(nullptr, set.OpenInputStream(DataSocket(), remote, false));
  EXPECT_EQ(nullptr, set.OpenInputStream(DataSocket(), local, false));
  TLWL::WLVector<WLRefHandle> members;
  members.push_back(remote);
  TLIO::TLOutputStream* multi = set.OpenMultiOutputStream(DataSocket(), members, false);
  ASSERT_NE(nullptr, multi);
  // A second caller gets its own stream at once; each is handed back on its own.
  TLIO::TLOutputStream* second = set.OpenMultiOutputStream(DataSocket(), members, false);
  ASSERT_NE(nullptr, second);
  EXPECT_NE(multi, second);
  // The streams are returned in the opposite order to their opening, so handing one back doesn't
  // depend on the other.
  EXPECT_TRUE(set.CloseMultiOutputStream(DataSocket(), second));
  EXPECT_TRUE(set.CloseMultiOutputStream(DataSocket(), multi));
  EXPECT_FALSE(set.CloseMultiOutputStream(DataSocket(), multi));  // handed back already
  EXPECT_TRUE(set.DisconnectMember(list, remote));
  // The topologies go while the socket is still open; closing the socket first would take it from
  // under them.
  set.DeleteAll();
  manager.CloseSocket(DataSocket());
}

}  // namespace matching_session_test
