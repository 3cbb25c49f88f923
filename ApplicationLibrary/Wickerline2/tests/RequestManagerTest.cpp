/*
 * Drives the request queue by hand: a test queues requests, calls ProcessRequests once per cycle,
 * then checks what a fake target was asked and how many events were posted. The fakes note their
 * calls and answer as preset, and flags on them hold requests back. The fixture starts the event
 * thread but holds delivery, so posted events pile up and can be counted until a test resumes it.
 * The queue is open only while someone holds it; the last release closes it and drops what is
 * still waiting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"
#include "ApplicationLibrary/Wickerline2/source/matching/RequestManager.h"
#include "ApplicationLibrary/Wickerline2/source/ranking/WLRanking.h"
#include "ApplicationLibrary/Wickerline2/tests/WLTestFakes.h"

namespace wl_request_test {

using wltest::FakeSession;

using TLWL::WLEvent;
using TLWL::WLValue;
using TLWL::WLVector;

class FakeMatching : public TLWLD::MatchingSystem {
 public:
  // A busy target does not prevent a start; it keeps the started request at the head of the queue
  // until the target is idle.
  bool IsBusy() override { return busy; }
  // A running operation does prevent the start of searches, while a server list still goes
  // through.
  bool IsOperationRunning() override { return running; }
  TLWLD::SessionLight* CreateLightSession() override { return nullptr; }
  bool QueryMatching(tl_int32) override { return false; }
  tl_int32 GetMatchingState() override { return 0; }
  bool SearchSessions(const WLVector<WLValue>&, const WLVector<WLValue>&, tl_int32 count, tl_uint32 tag,
                      const TLWL::WLServerEndpoint& server) override {
    servers.push_back(server);
    counts.push_back(count);
    return Record(tag);
  }
  bool ServerRequest(tl_uint32 tag, const TLWL::WLServerEndpoint& server, tl_int32 first, tl_int32 second) override {
    servers.push_back(server);
    // Packs both numbers into one, so a swap would show: 4 and 5 give 4005, the other way round
    // 5004.
    counts.push_back(first * 1000 + second);
    return Record(tag);
  }
  bool QuerySessions(const WLVector<TLWL::WLSessionInfo>&, tl_uint32 tag) override { return Record(tag); }
  bool RequestServerList(tl_int32, tl_uint32 tag) override { return Record(tag); }
  bool RequestServerEndpoints(tl_int32, tl_uint32 tag) override { return Record(tag); }
  bool SearchLobbies(const WLVector<WLValue>&, tl_int32, tl_uint32 tag) override { return Record(tag); }

  // The tag is noted even when the request is then refused, so the list shows attempts in the
  // order they were made.
  bool Record(tl_uint32 tag) {
    tags.push_back(tag);
    return accept;
  }
  std::vector<tl_uint32> tags;
  std::vector<TLWL::WLServerEndpoint> servers;
  std::vector<tl_int32> counts;
  bool busy = false;
  bool running = false;
  bool accept = true;
};

class RequestQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Opens the queue; without a holder, queueing returns false.
    TLWLD::AcquireRequestManager();
    ASSERT_TRUE(TLWLD::StartEventThread());
    TLWLD::GetEventManager()->Hold();  // posted events stay countable
  }
  void TearDown() override {
    TLWLD::ReleaseRequestManager();
    // Some tests have already stopped the event thread to read their events, so for them this is a
    // second stop.
    TLWL::WLStopEventThread();
  }
  // Includes a request that was started but still waits for its target to become idle.
  tl_size Queued() { return TLWLD::GetRequestManager()->GetRequestCount(); }
  tl_size Posted() { return TLWLD::GetEventManager()->GetQueuedCount(); }
};

TEST_F(RequestQueueTest, RequestsStartOnConsecutiveCyclesAndWaitForBusyTargets) {
  FakeMatching matching;
  for (tl_uint32 tag = 1; tag <= 3; ++tag) ASSERT_TRUE(TLWLD::QueueServerList(&matching, 10, tag));
  for (tl_size cycle = 1; cycle <= 3; ++cycle) {
    // Each cycle handles one request. As the target is idle, it starts and leaves within the same
    // cycle: after the first, one tag is noted and two requests remain.
    TLWLD::ProcessRequests();
    EXPECT_EQ(cycle, matching.tags.size());
    EXPECT_EQ(3 - cycle, Queued());
  }
  EXPECT_EQ((std::vector<tl_uint32>{1, 2, 3}), matching.tags);
  // A busy target keeps its request at the head; its operation starts only once.
  ASSERT_TRUE(TLWLD::QueueServerEndpoints(&matching, 1, 4));
  ASSERT_TRUE(TLWLD::QueueServerList(&matching, 10, 5));
  matching.busy = true;
  TLWLD::ProcessRequests();
  TLWLD::ProcessRequests();
  // Two cycles added just tag 4 to the three before it: the second cycle found the request already
  // started and did not repeat it.
  EXPECT_EQ(4u, matching.tags.size());
  EXPECT_EQ(2u, Queued());
  EXPECT_TRUE(TLWLD::IsRequestKindQueued(22));
  matching.busy = false;
  // This cycle removes the finished request, and tag 5 is left for the next one.
  TLWLD::ProcessRequests();
  EXPECT_EQ(1u, Queued());
  TLWLD::ProcessRequests();
  EXPECT_EQ(5u, matching.tags.size());
  EXPECT_TRUE(TLWLD::IsRequestQueueEmpty());
  // For an accepted request the queue posts nothing; the answer is up to the target.
  EXPECT_EQ(0u, Posted());
}

// The matching system runs one worker operation at a time: a search or measurement queued
// behind a running one waits at the head instead of being refused; other requests do not.
TEST_F(RequestQueueTest, SearchesWaitForTheRunningWorkerOperation) {
  FakeMatching matching;
  matching.running = true;
  ASSERT_TRUE(TLWLD::QueueLobbySearch(&matching, WLVector<WLValue>(), 4, 1));
  ASSERT_TRUE(TLWLD::QueueSessionSearch(&matching, TLWL::WLServerEndpoint(), WLVector<WLValue>(), WLVector<WLValue>(),
                                        4, 2));
  for (int i = 0; i < 3; ++i) TLWLD::ProcessRequests();
  EXPECT_TRUE(matching.tags.empty());
  EXPECT_EQ(2u, Queued());
  matching.running = false;
  // Just the head request starts, so tag 2 keeps waiting although nothing is running at this
  // moment.
  TLWLD::ProcessRequests();
  EXPECT_EQ((std::vector<tl_uint32>{1}), matching.tags);
  // Stands for the search with tag 1, now under way, which has to hold back tag 2.
  matching.running = true;
  TLWLD::ProcessRequests();
  EXPECT_EQ(1u, matching.tags.size());
  matching.running = false;
  TLWLD::ProcessRequests();
  EXPECT_EQ((std::vector<tl_uint32>{1, 2}), matching.tags);
  // A server list is no worker operation: it starts while one runs.
  matching.running = true;
  ASSERT_TRUE(TLWLD::QueueServerList(&matching, 10, 3));
  TLWLD::ProcessRequests();
  EXPECT_EQ((std::vector<tl_uint32>{1, 2, 3}), matching.tags);
  EXPECT_EQ(0u, Posted());
}

// Copies the event because the list is read after delivery has ended. The vector behind user must
// live until the event thread has stopped.
bool RecordEvent(const WLEvent* event, void* user) {
  static_cast<std::vector<WLEvent>*>(user)->push_back(*event);
  return false;
}

TEST_F(RequestQueueTest, ARefusedLobbySearchPostsItsFailureAndLeavesWhenIdle) {
  FakeMatching matching;
  matching.accept = false;
  std::vector<WLEvent> seen;
  TLWLD::GetEventManager()->AddListener(&RecordEvent, &seen);
  ASSERT_TRUE(TLWLD::QueueLobbySearch(&matching, WLVector<WLValue>(), 4, 0xBEEF));
  TLWLD::ProcessRequests();
  // A refused request does not wait for a later cycle: it posts its failure and leaves in the same
  // one.
  EXPECT_TRUE(TLWLD::IsRequestQueueEmpty());
  EXPECT_EQ(1u, Posted());
  TLWLD::GetEventManager()->Resume();
  // Waits up to about five seconds for the queue to drain. An empty queue does not yet prove that
  // the listener has returned, hence the stop that follows.
  for (int i = 0; i < 5000 && Posted() != 0; ++i) TLSleepMicroseconds(1000);
  TLWL::WLStopEventThread();  // the delivery cycle has ended once this returns
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ(45, seen[0].GetKind());
  EXPECT_FALSE(seen[0].GetResult());
  // The failure carries the tag of the request, so a caller with several searches can tell which
  // one failed.
  EXPECT_EQ(0xBEEFu, seen[0].GetTag());
}

TEST_F(RequestQueueTest, SessionRequestsAndAMemberRemovalWithoutMembers) {
  FakeSession* session = new (alignof(FakeSession), TLWLD::GetMiddlewareHeap()) FakeSession();
  session->AddRef();  // the game's holder
  session->result = 3;  // refused
  ASSERT_TRUE(TLWLD::QueueHost(session, WLVector<WLValue>()));
  // The queued request holds a reference of its own, so the session cannot vanish while it waits;
  // the count goes from 1 to 2.
  EXPECT_EQ(2, session->GetCount());
  TLWLD::ProcessRequests();
  EXPECT_EQ(1, session->operations);
  EXPECT_EQ(1u, Posted());  // event 7, result false
  // The refused request is gone, and its reference with it.
  EXPECT_EQ(1, session->GetCount());
  // Kind 7 with no members starts nothing and posts nothing; it leaves once idle.
  session->pending = true;
  ASSERT_TRUE(TLWLD::QueueRemoveMember(session, WLVector<TLWL::WLRefHandle>()));
  TLWLD::ProcessRequests();
  // Even a request that started nothing stays while the session has something pending.
  EXPECT_EQ(1u, Queued());
  session->pending = false;
  TLWLD::ProcessRequests();
  EXPECT_EQ(0u, Queued());
  EXPECT_EQ(1, session->operations);
  EXPECT_EQ(1u, Posted());
  // A request still queued when the queue closes is destroyed, releasing its session.
  ASSERT_TRUE(TLWLD::QueueLeave(session));
  EXPECT_EQ(2, session->GetCount());
  TLWLD::ReleaseRequestManager();
  EXPECT_FALSE(TLWLD::IsRequestQueueOpen());
  EXPECT_EQ(1, session->GetCount());
  // Still 1 from the host request: closing the queue destroyed the leave request without starting
  // it.
  EXPECT_EQ(1, session->operations);
  TLWLD::AcquireRequestManager();  // for the fixture's release
  session->Release();
  // Dropping the last reference does not free this fake, so the test runs the destructor and
  // returns the memory itself, in that order.
  session->~FakeSession();
  TLDeallocate(session);
}

TEST_F(RequestQueueTest, SearchesAndServerRequestsCarryTheirServerEndpoint) {
  FakeMatching matching;
  TLWL::WLServerEndpoint server;
  // Three different numbers, so that fields swapped on the way would be noticed.
  server.first = 7;
  server.second = 8;
  server.third = 9;
  WLVector<WLValue> criteria;
  criteria.emplace_back(1, tl_int32(2), 0);
  ASSERT_TRUE(TLWLD::QueueSessionSearch(&matching, server, criteria, WLVector<WLValue>(), 12, 31));
  ASSERT_TRUE(TLWLD::QueueServerRequest(&matching, server, 4, 5, 32));
  // One cycle for each of the two requests.
  TLWLD::ProcessRequests();
  TLWLD::ProcessRequests();
  ASSERT_EQ(matching.servers.size(), 2u);
  for (const TLWL::WLServerEndpoint& seen : matching.servers) {
    EXPECT_EQ(seen.first, 7u);
    EXPECT_EQ(seen.second, 8u);
    EXPECT_EQ(seen.third, 9u);
  }
  // The search passes its count of 12 as it is; the server request shows 4 and 5 packed as 4005.
  EXPECT_EQ((std::vector<tl_int32>{12, 4005}), matching.counts);
  EXPECT_EQ((std::vector<tl_uint32>{31, 32}), matching.tags);
}

// A ranking manager that starts writes or refuses them.
class FakeRanking : public TLWLD::RankingManager {
 public:
  // Never busy, so an accepted write leaves the queue in the cycle that started it.
  bool IsBusy() override { return false; }
  void SetAbort(bool) override {}
  void Update() override {}
  void SetBoardProperties(const TLSystemProperties&) override {}
  bool Write(const TLString&, const WLVector<TLWL::WLRefHandle>&, const WLVector<tl_int32>&,
             TLWL::WLRankingListener*, void*) override {
    // Counts refused attempts too. The listener is never called from here, so the contexts it
    // records in the test below were handed back by the queue.
    ++writes;
    return accept;
  }
  bool ReadMember(const TLString&, const WLVector<TLWL::WLRefHandle>&, const WLVector<tl_int32>&) override {
    return accept;
  }
  bool ReadRange(const TLString&, tl_uint64) override { return accept; }
  bool accept = true;
  int writes = 0;
};

// Records every context handed back to it and whether scores came with it.
class ContextListener : public TLWL::WLRankingListener {
 public:
  void FillScores(const TLString&, void* context, const WLVector<TLWL::WLScoreOutput*>& outputs) override {
    contexts.push_back(context);
    // Summed over all calls; it stays 0 as long as contexts come back without scores.
    outputsSeen += static_cast<int>(outputs.size());
  }
  std::vector<void*> contexts;
  int outputsSeen = 0;
};

TEST_F(RequestQueueTest, AWriteDroppedBeforeItIsSentGivesItsContextBackToTheListener) {
  FakeRanking ranking;
  ContextListener listener;
  // Only the addresses are used, to tell the three writes apart.
  int contextA = 0, contextB = 0, contextC = 0;
  std::vector<WLEvent> seen;
  TLWLD::GetEventManager()->AddListener(&RecordEvent, &seen);
  const TLString board(u"WD_BOARD");
  // Refused by the ranking manager after the queue took it: failure event 21 and the
  // context back, without scores.
  ranking.accept = false;
  // True, because the queue takes the write before the manager is asked.
  ASSERT_TRUE(TLWLD::QueueRankingWrite(&ranking, board, TLWL::WLRefHandle(), 0, &listener, &contextA));
  TLWLD::ProcessRequests();
  EXPECT_EQ(1, ranking.writes);
  EXPECT_EQ((std::vector<void*>{&contextA}), listener.contexts);
  EXPECT_EQ(0, listener.outputsSeen);
  // Started: the context now belongs to the running write, which is not the queue's to return.
  ranking.accept = true;
  ASSERT_TRUE(TLWLD::QueueRankingWrite(&ranking, board, TLWL::WLRefHandle(), 0, &listener, &contextB));
  TLWLD::ProcessRequests();
  EXPECT_EQ(2, ranking.writes);
  // Still just the first context: handing back the second as well would return it while the write
  // is using it.
  EXPECT_EQ(1u, listener.contexts.size());
  // Still queued when the queue goes: given back too.
  ASSERT_TRUE(TLWLD::QueueRankingWrite(&ranking, board, TLWL::WLRefHandle(), 0, &listener, &contextC));
  TLWLD::ReleaseRequestManager();
  EXPECT_EQ((std::vector<void*>{&contextA, &contextC}), listener.contexts);
  // The third write was never sent, so the manager has seen two.
  EXPECT_EQ(2, ranking.writes);
  TLWLD::AcquireRequestManager();  // for the fixture's release
  TLWLD::GetEventManager()->Resume();
  for (int i = 0; i < 5000 && Posted() != 0; ++i) TLSleepMicroseconds(1000);
  TLWL::WLStopEventThread();
  // The one event belongs to the refused write. The write dropped with the queue got its context
  // back but posted no event.
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ(21, seen[0].GetKind());
  EXPECT_FALSE(seen[0].GetResult());
}

TEST(RequestHoldersTest, TheRankingHoldKeepsTheQueueOpen) {
  FakeMatching matching;
  // There is no fixture here, so the queue starts closed. In that state it takes nothing, knows no
  // kinds and counts as empty, without the caller having to check first.
  EXPECT_FALSE(TLWLD::IsRequestQueueOpen());
  EXPECT_FALSE(TLWLD::QueueServerList(&matching, 10, 1));
  EXPECT_FALSE(TLWLD::IsRequestKindQueued(21));
  EXPECT_TRUE(TLWLD::IsRequestQueueEmpty());
  TLWLD::AcquireRequestManager();  // the main thread
  TLWLD::TakeRankingHold();
  TLWLD::ReleaseRequestManager();  // the main thread stops
  // The ranking hold alone is enough to keep the queue open and accepting requests.
  EXPECT_TRUE(TLWLD::IsRequestQueueOpen());
  EXPECT_TRUE(TLWLD::QueueServerList(&matching, 10, 1));
  // The last holder leaves, which closes the queue while the server list is still in it. The fake
  // target is declared first and outlives that request.
  TLWLD::DropRankingHold();
  EXPECT_FALSE(TLWLD::IsRequestQueueOpen());
  TLWLD::DropRankingHold();  // no hold: nothing
  TLWLD::ReleaseRequestManager();  // closed: nothing
  EXPECT_FALSE(TLWLD::IsRankingHoldActive());
}

TEST(RequestHoldersTest, FailureEventKinds) {
  // Pairs of request kind and failure event. No formula links the two, so each pair is spelled
  // out: 18 goes to 23 but 19 to 22, and 24 gives the 45 seen in the refused lobby search.
  const tl_int32 kKinds[][2] = {{0, 7},   {1, 8},   {2, 9},   {5, 12},  {7, 19},  {6, 16},  {23, 42},
                                {20, 35}, {21, 40}, {22, 41}, {24, 45}, {17, 21}, {18, 23}, {19, 22}};
  // Prints the request kind on a mismatch, as the loop would otherwise not tell which pair failed.
  for (const auto& k : kKinds) EXPECT_EQ(k[1], TLWLD::RequestManager::GetFailureEventKind(k[0])) << k[0];
}

}  // namespace wl_request_test
