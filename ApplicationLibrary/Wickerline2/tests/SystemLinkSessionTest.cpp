// The local-network session's receiving side: the messages of each kind from the joined
// host, from members and from strangers, the join reply, removals, host announcements,
// the election and the retry queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <memory>
#include <mutex>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkSession.h"
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360SystemLinkMatchingSystem.h"
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360SystemLinkSession.h"
#include "ApplicationLibrary/Wickerline2/source/surveillance/Surveillance.h"
#include "Platform/Live/XLive.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/OnlineIDData.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/SessionMessages.h"
#include "ApplicationLibrary/Wickerline2/tests/SessionTestSupport.h"
#include "ApplicationLibrary/Wickerline2/tests/WLEventLog.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace system_link_session_test {

using TLWL::WLRefHandle;
using TLWL::WLValue;

constexpr tl_uint32 kLocal = 0x7F000001u;
constexpr tl_uint32 kHost = 0x7F000002u;
constexpr tl_uint32 kOther = 0x7F000003u;

// Gives 4097 for whatever kind is asked, so a socket manager with this translator needs no
// matching system behind it.
tl_uint32 DatagramKind(tl_int32) { return 4097; }

// A local-network member as the platform form describes it (the form member lists carry):
// the card address holds the IPv4 address, which is already resolved.
void FillMember(TLWLD::Xbox360SystemLinkPlayerData& data, tl_uint32 address) {
  // The address goes in highest byte first, with shifts of 24, 16, 8 and 0: 0x7F000002 becomes
  // 127, 0, 0, 2. The same four bytes are repeated at 10 to 13, inside the card address, so
  // members with different addresses also differ in their card addresses.
  tl_uint8 xnAddr[36] = {};
  for (int i = 0; i < 4; ++i) {
    xnAddr[i] = static_cast<tl_uint8>(address >> (24 - 8 * i));
    xnAddr[10 + i] = xnAddr[i];
  }
  xnAddr[15] = 1;
  data.SetXnAddr(xnAddr);
  data.SetAddress(address);
  TLWL::WLOnlineIdDataRef id;
  // The address is widened to 64 bits because the id is read as 8 raw bytes. Each address thus
  // gives its own online id, although the name is "peer" for all of them.
  const tl_uint64 user = address;
  TLWLD::GetPlayerDataManager()->GetOrCreateOnlineId(id, &user, 8, "peer");
  data.SetOnlineId(id);
}

// Asks the player data manager to find or add the member, so repeated calls with one address stand
// for the same member: a test can list Member(0x7F000004u) in a message and later kick it through
// a second handle. The manager must be running, which SetUp sees to.
WLRefHandle Member(tl_uint32 address) {
  WLRefHandle handle;
  TLWLD::Xbox360SystemLinkPlayerData data;
  FillMember(data, address);
  TLWLD::GetPlayerDataManager()->FindOrAddPlayerData(handle, data);
  return handle;
}

// Stands in for the user sockets. The two flags are the answers a test wants the session to get,
// and the disconnects are recorded so that a test can check who was dropped. A session keeps using
// the controller it was given, so the record runs on across the sessions of one test until it is
// cleared.
class Controller : public TLWLD::UserSocketController {
 public:
  bool ConnectMember(const TLWLD::WLSocketDescriptorList&, const WLRefHandle&) override { return connect; }
  bool DisconnectMember(const TLWLD::WLSocketDescriptorList&, const WLRefHandle& member) override {
    disconnects.push_back(member.GetAddress());
    return true;
  }
  bool IsMemberConnected(const TLWLD::WLSocketDescriptorList&, const WLRefHandle&) override { return connected; }
  bool IsMemberDisconnected(const TLWLD::WLSocketDescriptorList&, const WLRefHandle&) override { return true; }
  TLIO::TLOutputStream* OpenMultiOutputStream(const TLWLD::WLSocketDescriptor&, const TLWL::WLVector<WLRefHandle>&,
                                              bool) override {
    return nullptr;
  }
  // The matching open gives no stream, so there is none to close and the answer is false.
  bool CloseMultiOutputStream(const TLWLD::WLSocketDescriptor&, TLIO::TLOutputStream*) override { return false; }
  std::vector<tl_uint32> disconnects;
  bool connect = true;
  // Plays the state of the members' user sockets. While it is false a listed member stays
  // connecting, which is how the tests hold a user entry open or let a join run into its time-out.
  bool connected = true;
};

// A session whose member streams are memory buffers, one per member address, and whose
// host service runs over memory sockets.
class TestSession : public TLWLD::SystemLinkSession {
 public:
  // The socket manager is borrowed, not owned, and must outlive the session.
  explicit TestSession(TLWLD::SocketManager* sockets) : SystemLinkSession(nullptr), sockets_(sockets) {}
  // The worker thread calls the overrides of this class and uses its fields. It has to stop here,
  // while both still exist; once this destructor has ended only the base part would be left for it
  // to call.
  ~TestSession() override { StopWorker(); }
  TLWLD::SystemLinkHostService* CreateHostService() override {
    // Plays a host service that cannot be made. BecomeHost then fails, and a session that was
    // named host has to leave instead.
    if (refuseHost) return nullptr;
    return new (alignof(TLWLD::SystemLinkHostService), TLWLD::GetMiddlewareHeap()) TLWLD::SystemLinkHostService(sockets_);
  }
  // Searching gets no service, so a search-and-join request finds no session and ends with
  // kMatchingNoReply.
  TLWLD::SystemLinkSessionSearchService* CreateSearchService() override { return nullptr; }

  // The kinds sent to the member, in order.
  std::vector<tl_uint8> SentKinds(tl_uint32 address) {
    // Walks the recorded bytes with the same readers the session uses. Each body has to be read,
    // even though its content is dropped, because the next header starts right behind it.
    std::vector<tl_uint8> kinds;
    // An address that was never written to gets an empty entry here and so an empty list. The
    // bytes are not used up: each call gives the whole history since the session was made, which
    // is why tests start a new session for each case.
    const std::vector<tl_uint8>& bytes = sent[address];
    TLIO::TLMemoryInputStream in(bytes.data(), static_cast<tl_uint32>(bytes.size()));
    while (in.GetRemaining() != 0 && TLWLD::CheckSessionHeader(&in)) {
      const tl_uint8 kind = TLWLD::ReadMessageKind(&in);
      TLWL::WLVector<WLRefHandle> players;
      TLWL::WLVector<WLValue> values;
      tl_uint32 number = 0;
      bool read = true;
      // Kind 24 carries values, 8 and 9 carry one number, and 1, 25 and 41 to 45 carry players. A
      // message about a single player is read with the list reader too. Other kinds, such as 21
      // and 22, are taken to have no body.
      if (kind == 24) {
        read = TLWLD::ReadValueList(&in, values);
      } else if (kind == 8 || kind == 9) {
        read = TLWLD::ReadNumberBody(&in, &number);
      } else if (kind == 1 || kind == 25 || (kind >= 41 && kind <= 45)) {
        read = TLWLD::ReadPlayerList(&in, players);
      }
      // A message whose body does not parse is left out and ends the list, so a half-written
      // message shows up as a missing kind in the comparison.
      if (!read) break;
      kinds.push_back(kind);
    }
    return kinds;
  }
  // Puts the member through the joining list and accepts it under one hold of the session lock, so
  // other threads see it either absent or fully a member. Nothing stays queued, which leaves
  // PeekJoiningMember free to show only what the session queued itself.
  void AddJoining(const WLRefHandle& member) {
    TLScopedLock lock(SessionLock());
    Lists().AddJoining(member);
    Lists().AcceptJoining();
  }
  // Sets the current host in the member lists. This is separate from the joined host, which
  // SetJoinedHost sets and whose messages the session obeys; a client needs both.
  void SetCurrentHost(const WLRefHandle& member) {
    TLScopedLock lock(SessionLock());
    Lists().currentHost = member;
  }
  // This and the next few methods run single steps of the base session directly on the calling
  // thread, so a test can check one step without going through a request and the worker.
  bool HostLeft() { return HasHostLeft(); }
  void SetProperties(const TLWL::WLVector<WLValue>& properties) { ReplaceSessionProperties(properties); }
  bool Host() { return BecomeHost(); }
  void MakeActive() { Activate(); }
  void Synchronise() { SendSynchronisation(); }
  void SetTarget(const TLWL::WLSessionInfo& info) { SetTargetSession(info); }
  // Waits (at most 5 s) for the worker to finish its request, then joins it.
  bool WaitIdle() {
    // 2500 naps of 2000 microseconds make the 5 seconds. A request that hangs therefore ends in a
    // false result and a failed assertion instead of blocking the test run.
    for (int i = 0; i < 2500 && GetPendingRequest() != kNoRequest; ++i) TLSleepMicroseconds(2000);
    CheckTimers();
    return IsIdle();
  }

  // The bytes written to each member, by address, in the order the streams were closed. They are
  // added under the stream lock but read without it, so tests look at them once no other thread is
  // sending.
  std::map<tl_uint32, std::vector<tl_uint8>> sent;
  // While set, a member stream has no room at all, so sending fails and the message goes to the
  // retry queue.
  bool failWrites = false;
  bool refuseHost = false;
  // Atomic because a leave may run on the worker while the test thread reads the count.
  std::atomic<int> leaves{0};
  std::vector<tl_uint32> sessionDisconnects;
  std::atomic<int> disconnectsUnderLock{0};
  // When false a leave is only counted and the session keeps its state, so a test can still look
  // at what led up to it. The tests of leaving itself set it to true.
  bool leaveForReal = false;
  bool socketConnectOk = true;
  bool socketConnected = true;
  bool socketDisconnected = false;
  std::vector<tl_uint32> socketConnects, joinedCalls, leavingCalls, released;
  // Whom Update is to read from. A member with bytes in the incoming map but no place in this list
  // is not read.
  TLWL::WLVector<WLRefHandle> connectedMembers;
  // Bytes waiting to be read from each member. Reading does not remove them, so the same messages
  // arrive again on the next Update until the test clears them.
  std::map<tl_uint32, std::vector<tl_uint8>> incoming;
  // The session's time, which moves only when a join pauses. Time-outs can thus be tested without
  // waiting for them, and the time a join took is exact to one step.
  std::atomic<tl_float32> clock{100.0f};
  // Called at each pause of a join, on the thread that runs the join, after the clock has moved.
  std::function<void()> onPause;
  // Members resolved by address are the platform form the member lists carry.
  WLRefHandle MakeMemberHandle(tl_uint32 address) override { return Member(address); }

 protected:
  // One member stream at a time (the update and the timer thread both send).
  TLIO::TLOutputStream* OpenMemberOutput(const WLRefHandle& member) override {
    // The lock stays held from here until CloseMemberOutput, because the buffer and the target are
    // shared by all streams. Each open must be followed by its close on the same thread, and a
    // second open before that close would never get through.
    streamLock_.lock();
    // A message has 2048 bytes of room. With failWrites the room is 0, so the first write fails,
    // the stream's position stays 0 and closing it records nothing.
    buffer_.assign(failWrites ? 0 : 2048, 0);
    target_ = member.GetAddress();
    return new TLIO::TLMemoryOutputStream(buffer_.data(), static_cast<tl_uint32>(buffer_.size()));
  }
  void CloseMemberOutput(TLIO::TLOutputStream* stream) override {
    auto* out = static_cast<TLIO::TLMemoryOutputStream*>(stream);
    std::vector<tl_uint8>& bytes = sent[target_];
    // Only the bytes up to the stream's position are kept; the zeros behind them would otherwise
    // look like a bad header to SentKinds.
    bytes.insert(bytes.end(), buffer_.begin(), buffer_.begin() + out->Tell());
    delete out;
    streamLock_.unlock();
  }
  void DisconnectSessionSocket(const WLRefHandle& member) override {
    sessionDisconnects.push_back(member.GetAddress());
    // The socket manager calls the listeners (which take the network lock) with its own
    // lock held: the sockets are told only while another thread could take the lock.
    std::thread other([this] {
      // The lock is tried from a second thread because a lock that lets its owner in again would
      // look free from this one. If it was free it is given back at once.
      const bool free = NetworkLock().TryLock() == TLKR::kTLSyncSuccess;
      if (free) NetworkLock().Unlock();
      if (!free) ++disconnectsUnderLock;
    });
    // Waits for the probe, so the count is final when this call returns and the probe never
    // outlives the session it points to.
    other.join();
  }
  bool ConnectSessionSocket(const WLRefHandle& member) override {
    // Recorded before the answer is given, so a failed attempt is visible too: the case with a
    // refused connection expects the attempt in the list and no member joined.
    socketConnects.push_back(member.GetAddress());
    return socketConnectOk;
  }
  bool IsSessionSocketConnected(const WLRefHandle&) override { return socketConnected; }
  bool IsSessionSocketDisconnected(const WLRefHandle&) override { return socketDisconnected; }
  void CollectSessionMembers(TLWL::WLVector<WLRefHandle>& out) override { out = connectedMembers; }
  TLIO::TLInputStream* OpenMemberInput(const WLRefHandle& member) override {
    std::vector<tl_uint8>& bytes = incoming[member.GetAddress()];
    // No stream means that nothing has come from this member, which Update has to accept as the
    // normal case.
    if (bytes.empty()) return nullptr;
    return new TLIO::TLMemoryInputStream(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  }
  void CloseMemberInput(TLIO::TLInputStream* stream) override {
    // The session must read each stream to its end, even after a message it rejects.
    EXPECT_EQ(0u, stream->GetRemaining());
    delete stream;
  }
  void OnMemberJoining(const WLRefHandle& member) override { joinedCalls.push_back(member.GetAddress()); }
  void OnMemberLeaving(const WLRefHandle& member) override { leavingCalls.push_back(member.GetAddress()); }
  // Recorded because a leaving member's address has to be given back along with the leaving call;
  // the tests expect both lists to be the same.
  void ReleaseMemberAddress(tl_uint32 address) override { released.push_back(address); }
  tl_float32 Now() override { return clock.load(); }
  // A join's pause moves the clock on by a step and lets the scripted host answer.
  void PauseJoinStep() override {
    // Time moves before the script answers, so a join whose host stays silent still gets to its
    // end: a time-out of 3 seconds is reached after about 45 steps of 0.0667.
    clock.store(clock.load() + 0.0667f);
    if (onPause) onPause();
  }
  tl_uint32 DoLeave() override {
    ++leaves;
    return leaveForReal ? SystemLinkSession::DoLeave() : TLWLD::kMatchingOk;
  }
  TLWLD::SocketManager* Sockets() override { return sockets_; }
  // Drops the pause, so a removal costs the tests no real time.
  void PauseAfterRemoval() override {}

 private:
  TLWLD::SocketManager* sockets_;
  std::mutex streamLock_;
  std::vector<tl_uint8> buffer_;
  tl_uint32 target_ = 0;
};

// Composes messages with the senders the members use.
class Wire {
 public:
  // Writes one message into a buffer of its own and appends just the bytes used. Returning the
  // object lets a test chain several messages into one stream, as they would arrive from a member
  // in a single read.
  template <class F>
  Wire& Add(F&& write) {
    std::vector<tl_uint8> buffer(2048);
    TLIO::TLMemoryOutputStream out(buffer.data(), static_cast<tl_uint32>(buffer.size()));
    EXPECT_TRUE(write(&out));
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + out.Tell());
    return *this;
  }
  Wire& Empty(tl_uint8 kind) {
    return Add([&](TLIO::TLOutputStream* s) { return TLWLD::SendEmptyMessage(s, kind); });
  }
  // The same kind can be sent with one member or with a list, and the session reads both: kind 41
  // is used both ways in these tests.
  Wire& One(tl_uint8 kind, const WLRefHandle& member) {
    return Add([&](TLIO::TLOutputStream* s) { return TLWLD::SendSinglePlayerMessage(s, kind, member, 0); });
  }
  Wire& List(tl_uint8 kind, const TLWL::WLVector<WLRefHandle>& members) {
    return Add([&](TLIO::TLOutputStream* s) { return TLWLD::SendPlayerListMessage(s, kind, members, 0); });
  }
  Wire& Number(tl_uint8 kind, tl_uint32 number) {
    return Add([&](TLIO::TLOutputStream* s) { return TLWLD::SendNumberMessage(s, kind, number); });
  }
  // Hands the collected bytes to the session as if the sender had sent them, on the calling thread
  // and without sockets. The return value is the session's code, 0 unless the reading stopped at
  // an unknown kind. The bytes are kept, so one composed stream can be fed or copied again.
  tl_uint32 Feed(TLWLD::SystemLinkSession& session, const WLRefHandle& sender) {
    TLIO::TLMemoryInputStream in(bytes.data(), static_cast<tl_uint32>(bytes.size()));
    const tl_uint32 code = session.ReadMemberMessages(&in, sender);
    EXPECT_EQ(0u, in.GetRemaining());
    return code;
  }
  std::vector<tl_uint8> bytes;
};

class SystemLinkSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The player data manager has to run before FillMember and Member are used, since both ask it
    // for data. The local player is recorded before the session is made.
    TLWLD::InstallLivePlayerData();
    TLWLD::StartPlayerDataManager();
    TLWLD::Xbox360SystemLinkPlayerData local;
    FillMember(local, kLocal);
    TLWLD::GetPlayerDataManager()->SetLocalPlayer(local);
    // The sockets live in memory, so hosting on the session port takes no real port and needs no
    // network.
    manager_.SetEngineSocketFactory({&sessiontest::CreateMemorySocket, &sessiontest::DestroyMemorySocket});
    manager_.SetKindTranslator(&DatagramKind);
    session_ = std::make_unique<TestSession>(&manager_);
    // A test that makes its own session must pass the controller again if it wants to see the user
    // sockets told of losses.
    session_->SetUserSocketController(&controller_);
    local_ = Member(kLocal);
    host_ = Member(kHost);
    other_ = Member(kOther);
  }
  void TearDown() override {
    // The session holds member handles and goes first, then the fixture's own handles, and only
    // then the manager that keeps the data they refer to. The factory and the data class are
    // shared by the whole process and are put back to null for the next test.
    session_.reset();
    local_.Reset();
    host_.Reset();
    other_.Reset();
    TLWLD::StopPlayerDataManager();
    TLWLD::SetOnlineIDDataManagerFactory(nullptr);
    TLWLD::SetLivePlayerDataClass(nullptr);
  }
  // This machine joined the host at kHost.
  void JoinedClient() {
    // Both machines become full members, and the host is set as the current and as the joined
    // host. The joined host is the one whose replies, lists and removals the session follows.
    session_->AddJoining(local_);
    session_->AddJoining(host_);
    session_->SetCurrentHost(host_);
    session_->SetJoinedHost(host_);
  }

  TLWLD::SocketManager manager_;
  Controller controller_;
  std::unique_ptr<TestSession> session_;
  WLRefHandle local_, host_, other_;
};

TEST_F(SystemLinkSessionTest, TheHostsRepliesAreTakenOnlyFromTheJoinedHost) {
  struct Case {
    const char* name;
    bool fromHost;
    tl_uint8 kind;
    bool accepted;
    tl_int32 awaitedAfter;
  };
  const Case cases[] = {
      {"accept from host", true, 21, true, 14},
      {"refuse from host", true, 22, false, 14},
      {"accept from a stranger", false, 21, false, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session_ = std::make_unique<TestSession>(&manager_);
    JoinedClient();
    // The awaited replies are bits, one for each reply. 15 has the lowest four set; a join reply
    // from the host clears bit 1 and leaves 14. A refusal clears it as well, because it too is an
    // answer, while a stranger's reply leaves 15.
    session_->SetAwaitedReplies(15);
    EXPECT_EQ(0u, Wire().Empty(c.kind).Feed(*session_, c.fromHost ? host_ : other_));
    EXPECT_EQ(c.accepted, session_->IsJoinAccepted());
    EXPECT_EQ(c.awaitedAfter, session_->GetAwaitedReplies());
  }
}

TEST_F(SystemLinkSessionTest, MemberListFromTheHostMakesEntriesForLocalNetworkMembersOnly) {
  JoinedClient();
  // Only the bit of the member list is set. The host's list clears it and leaves 0; the list from
  // the stranger leaves it at 4.
  session_->SetAwaitedReplies(4);
  TLWL::WLVector<WLRefHandle> listed;
  listed.push_back(local_);
  listed.push_back(host_);
  listed.push_back(other_);
  listed.push_back(Member(0x0A000005u));  // not on the local network
  listed.push_back(Member(0x7F000004u));
  // A stranger's list is read past and changes nothing.
  EXPECT_EQ(0u, Wire().List(25, listed).Feed(*session_, Member(0x7F000009u)));
  EXPECT_EQ(0, session_->GetConnectingUserCount());
  EXPECT_EQ(4, session_->GetAwaitedReplies());
  EXPECT_EQ(0u, Wire().List(25, listed).Feed(*session_, host_));
  TLWL::WLVector<TLWLD::SystemLinkSession::UserEntry> entries;
  session_->CopyUserEntries(entries);
  ASSERT_EQ(2u, entries.size());  // not the local player, not the host already a member
  EXPECT_EQ(kOther, entries[0].member.GetAddress());
  EXPECT_EQ(0x7F000004u, entries[1].member.GetAddress());
  EXPECT_EQ(1, entries[0].role);
  EXPECT_EQ(0, session_->GetAwaitedReplies());
  // The same list again adds nothing; a member joined (41) comes with role 0.
  EXPECT_EQ(0u, Wire().List(25, listed).One(41, Member(0x7F000006u)).Feed(*session_, host_));
  // The repeated list must add no second entry for a member already connecting, so the count goes
  // from 2 to 3 through the message of kind 41 alone. Its role 0 sets a newcomer apart from the
  // members of the first list, which have role 1.
  session_->CopyUserEntries(entries);
  ASSERT_EQ(3u, entries.size());
  EXPECT_EQ(0, entries[2].role);
}

TEST_F(SystemLinkSessionTest, FloodedMemberListsStopAtTheEntryLimit) {
  JoinedClient();
  Wire wire;
  for (tl_uint32 batch = 0; batch < 3; ++batch) {  // 45 members in lists of 15
    TLWL::WLVector<WLRefHandle> listed;
    // The addresses run from 0x7F000100 to 0x7F00012C without repeats, so it is the limit that
    // stops the count and not the check for members already listed.
    for (tl_uint32 i = 0; i < 15; ++i) listed.push_back(Member(0x7F000100u + batch * 15 + i));
    wire.List(41, listed);
  }
  // The surplus members are dropped without an error, and the messages are still read to the end.
  EXPECT_EQ(0u, wire.Feed(*session_, host_));
  EXPECT_EQ(static_cast<tl_int32>(TLWLD::SystemLinkSession::kUserEntryLimit), session_->GetConnectingUserCount());
}

TEST_F(SystemLinkSessionTest, CodesAreQueuedAndAnUnknownKindStopsTheReading) {
  JoinedClient();
  Wire wire;
  // Kind 8 queues a code for the session and kind 9 queues a code together with its sender. Kinds
  // 3 and 23 are known kinds without a body and must not stop the reading.
  wire.Number(8, 77).Number(9, 5).Empty(3).Empty(23);
  // Marks the end of the known messages, so that the later check of a bad header has no unknown
  // kind in it that could stop the reading instead.
  const tl_size known = wire.bytes.size();
  wire.Empty(60).Number(8, 78);
  // The messages before the unknown kind keep their effect. What follows is thrown away, because
  // the length of an unknown body cannot be known and the next header cannot be found.
  EXPECT_EQ(TLWLD::kMatchingUnknownMessage, wire.Feed(*session_, other_));
  EXPECT_EQ(77, session_->PeekEventCode());
  session_->PopEventCode();
  EXPECT_EQ(0, session_->PeekEventCode());  // the code after the unknown kind was discarded
  WLRefHandle member;
  tl_int32 code = 0;
  session_->PeekMemberEvent(member, code);
  EXPECT_EQ(5, code);
  EXPECT_EQ(kOther, member.GetAddress());
  // A bad header discards the rest without an error.
  Wire bad;
  bad.bytes.assign(wire.bytes.begin(), wire.bytes.begin() + static_cast<std::ptrdiff_t>(known));
  // Spoils the first byte of the first header. The code 77 behind it must not be queued again, so
  // the empty queue shows that nothing was taken.
  bad.bytes[0] = 'X';
  EXPECT_EQ(0u, bad.Feed(*session_, other_));
  EXPECT_EQ(0, session_->PeekEventCode());
}

TEST_F(SystemLinkSessionTest, JoinReplyAcceptsWhileThereIsRoomAndTellsTheMembers) {
  session_->AddJoining(local_);
  session_->AddJoining(other_);
  ASSERT_TRUE(session_->Host());  // two members reserved, maximum 2
  ASSERT_TRUE(session_->IsHosting());
  const WLRefHandle third = Member(0x7F000004u);
  // A join request comes from a machine that is not a member yet, so it is answered whoever sends
  // it. Here both places are taken, and the answer is a refusal, kind 22, without a user entry.
  EXPECT_EQ(0u, Wire().List(1, TLWL::WLVector<WLRefHandle>(1, third)).Feed(*session_, third));
  EXPECT_EQ((std::vector<tl_uint8>{22}), session_->SentKinds(0x7F000004u));
  EXPECT_EQ(0, session_->GetConnectingUserCount());

  // With room for three the newcomer is accepted, gets an entry, and the members hear of it.
  TLWL::WLVector<WLValue> properties;
  properties.push_back(WLValue(TLWLD::SystemLinkSession::kMaxMembersKey, 3, 0));
  session_ = std::make_unique<TestSession>(&manager_);
  session_->AddJoining(local_);
  session_->AddJoining(other_);
  // With a maximum of 3 and two members there is one place left. The maximum is set before the
  // session becomes host.
  session_->SetProperties(properties);
  ASSERT_TRUE(session_->Host());
  EXPECT_EQ(0u, Wire().List(1, TLWL::WLVector<WLRefHandle>(1, third)).Feed(*session_, third));
  EXPECT_EQ((std::vector<tl_uint8>{21}), session_->SentKinds(0x7F000004u));
  // The members are told of the newcomer with kind 41. The newcomer itself gets only its
  // acceptance, kind 21.
  EXPECT_EQ((std::vector<tl_uint8>{41}), session_->SentKinds(kOther));
  EXPECT_EQ(1, session_->GetConnectingUserCount());
}

TEST_F(SystemLinkSessionTest, FailedSendsAreRetriedUntilWrittenAndTheQueueIsCapped) {
  JoinedClient();
  session_->failWrites = true;
  // Kind 4 asks for the properties, which a client answers as well, with kind 24. Each answer
  // fails to be written and queues one retry, and after kRetryLimit of them further failures are
  // dropped without an error code.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(0u, Wire().Empty(4).Feed(*session_, other_));
  EXPECT_EQ(TLWLD::SystemLinkSession::kRetryLimit, session_->GetRetryCount());
  session_->RetrySends();  // still failing: each re-queues itself once
  EXPECT_EQ(TLWLD::SystemLinkSession::kRetryLimit, session_->GetRetryCount());
  session_->failWrites = false;
  session_->RetrySends();
  EXPECT_EQ(0u, session_->GetRetryCount());
  // One message for each queued retry and no more: the failed attempts left no bytes behind, and a
  // retry that succeeds does not go back into the queue.
  EXPECT_EQ(std::vector<tl_uint8>(TLWLD::SystemLinkSession::kRetryLimit, 24), session_->SentKinds(kOther));
}

TEST_F(SystemLinkSessionTest, RemovalsAndHostAnnouncementsFollowTheirSender) {
  struct Case {
    const char* name;
    bool fromHost;
    tl_uint8 kind;
    tl_uint32 named;
    bool removedFlag;
    bool otherLost;
    tl_uint32 joinedHostAfter;
  };
  // Who may say what: the joined host may remove anyone (42), another member only itself. A
  // hand-over (43) counts only from the joined host. An announcement (44) counts only if the
  // sender names itself.
  const Case cases[] = {
      {"host removes this machine", true, 42, kLocal, true, false, kHost},
      {"host removes another member", true, 42, kOther, false, true, kHost},
      {"a member announces its own leaving", false, 42, kOther, false, true, kHost},
      {"a member removes this machine", false, 42, kLocal, false, false, kHost},
      {"host hands over to another", true, 43, kOther, false, false, kOther},
      {"a member names another as host", false, 43, kOther, false, false, kHost},
      {"a new host announces itself", false, 44, kOther, false, false, kOther},
      {"a member announces someone else", false, 44, 0x7F000004u, false, false, kHost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller_.disconnects.clear();
    // A fresh session for each case, since a removal or a new host would otherwise carry over. The
    // controller lives on, so its record is cleared first.
    session_ = std::make_unique<TestSession>(&manager_);
    session_->SetUserSocketController(&controller_);
    JoinedClient();
    session_->AddJoining(other_);
    EXPECT_EQ(0u, Wire().One(c.kind, Member(c.named)).Feed(*session_, c.fromHost ? host_ : other_));
    EXPECT_EQ(c.removedFlag, session_->TakeRemovedFlag());
    // A lost member has to be dropped on the user sockets and on the session socket, exactly once
    // on each. Where no loss is expected, neither record may hold that single entry.
    EXPECT_EQ(c.otherLost, controller_.disconnects == std::vector<tl_uint32>{kOther});
    EXPECT_EQ(c.otherLost, session_->sessionDisconnects == std::vector<tl_uint32>{kOther});
    EXPECT_EQ(c.joinedHostAfter, session_->GetJoinedHost().GetAddress());
  }
}

TEST_F(SystemLinkSessionTest, LosingTheHostWithoutMigrationSetsHostLeftOnce) {
  JoinedClient();
  EXPECT_EQ(0u, Wire().One(42, host_).Feed(*session_, host_));
  EXPECT_TRUE(session_->HostLeft());
  EXPECT_FALSE(session_->GetCurrentHost().IsValid());
  // A second loss of the same member while its entry is closing is not handled again.
  session_->HandleMemberLoss(host_);
  // The loss was reported twice, once by the message and once by hand, but the sockets may be told
  // only once.
  EXPECT_EQ(1u, controller_.disconnects.size());
}

TEST_F(SystemLinkSessionTest, AnAnnouncementNamingThisMachineMakesItHostOrLeaves) {
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "host service refused" : "host service made");
    session_ = std::make_unique<TestSession>(&manager_);
    JoinedClient();
    session_->AddJoining(other_);
    session_->refuseHost = refuse;
    EXPECT_EQ(0u, Wire().One(43, local_).Feed(*session_, host_));
    // Being named host is not enough: the session hosts only if the host service could be made. If
    // not, it leaves, since the old host has already given up its part and the others would follow
    // a host that does not answer.
    EXPECT_EQ(!refuse, session_->IsHosting());
    EXPECT_EQ(refuse ? 1 : 0, session_->leaves.load());
    // Becoming host announces it (44) to every remote member.
    EXPECT_EQ(refuse ? std::vector<tl_uint8>{} : std::vector<tl_uint8>{44}, session_->SentKinds(kOther));
    // The host change is queued for the game in both cases, so it comes before the outcome of
    // making the service is known.
    EXPECT_EQ(kLocal, session_->PeekHostChange().GetAddress());
  }
}

TEST_F(SystemLinkSessionTest, TheLowestAddressBecomesHostWhenTheHostIsLost) {
  struct Case {
    const char* name;
    std::vector<tl_uint32> members;
    bool hosts;
  };
  const Case cases[] = {
      {"this machine lowest", {kLocal, kOther, 0x7F000005u}, true},
      {"another lower", {0x7F000000u, kLocal, kOther}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session_ = std::make_unique<TestSession>(&manager_);
    for (tl_uint32 address : c.members) session_->AddJoining(Member(address));
    session_->OnHostLost();
    EXPECT_EQ(c.hosts, session_->IsHosting());
    // When another member has the lower address this machine does not guess the winner. The joined
    // host stays empty, with address 0, until a host announces itself.
    EXPECT_EQ(c.hosts ? kLocal : 0u, session_->GetJoinedHost().GetAddress());
    EXPECT_EQ(c.hosts ? std::vector<tl_uint8>{44} : std::vector<tl_uint8>{}, session_->SentKinds(kOther));
  }
}

TEST_F(SystemLinkSessionTest, HostAnswersPropertiesAndMemberListRequests) {
  session_->AddJoining(local_);
  session_->AddJoining(other_);
  ASSERT_TRUE(session_->Host());
  EXPECT_EQ(0u, Wire().Empty(4).Empty(5).Feed(*session_, other_));
  // The request of kind 4 gives the properties, 24. The request of kind 5 gives two messages, the
  // member list, 25, and then the host's name, 43.
  EXPECT_EQ((std::vector<tl_uint8>{24, 25, 43}), session_->SentKinds(kOther));
}

// The update thread reads messages (network lock, then session lock) while the timer
// thread runs the election and the game reads the lists: one lock order everywhere.
TEST_F(SystemLinkSessionTest, MessagesElectionAndQueriesRunTogether) {
  JoinedClient();
  session_->AddJoining(other_);
  Wire wire;
  // One round adds a user entry, queues a code, removes the same member again and asks for the
  // properties, so the lists change and a reply is sent while the other thread holds elections.
  wire.One(41, Member(0x7F000007u)).Number(8, 1).One(42, Member(0x7F000007u)).Empty(4);
  std::atomic<bool> stop{false};
  // The reader starts once the first election ran: on a loaded machine the timer thread
  // may otherwise come in only after the reader is done, and no election would have run.
  std::atomic<bool> elected{false};
  std::thread reader([&] {
    while (!elected) std::this_thread::yield();
    for (int i = 0; i < 200; ++i) {
      TLIO::TLMemoryInputStream in(wire.bytes.data(), static_cast<tl_uint32>(wire.bytes.size()));
      session_->ReadMemberMessages(&in, host_);
      // Taking the code and retrying in each round keeps both queues from filling up over the 200
      // rounds.
      session_->PopEventCode();
      session_->RetrySends();
    }
    stop = true;
  });
  std::thread timers([&] {
    // The body has to run before the condition is looked at: the reader waits for the first
    // election, and this loop ends only when the reader has set the stop flag.
    do {
      session_->OnHostLost();
      elected = true;
      TLWL::WLVector<WLRefHandle> users;
      session_->GetConnectingUsers(users);
      // The copy is taken while entries come and go, so its exact size is not known; only the
      // limit holds at each moment.
      EXPECT_LE(users.size(), TLWLD::SystemLinkSession::kUserEntryLimit);
    } while (!stop);
  });
  reader.join();
  timers.join();
  EXPECT_TRUE(session_->IsHosting());  // this machine has the lowest address
  EXPECT_EQ(0, session_->leaves.load());  // an election won again keeps the host as it is
}

TEST_F(SystemLinkSessionTest, UserEntriesConnectJoinDisconnectAndLeave) {
  struct Case {
    const char* name;
    bool hosting;
    bool socketConnectOk;
    bool connectorsConnected;
    bool socketConnected;
    bool socketDisconnected;
    bool wasMember;
    std::vector<tl_uint32> socketConnects;
    std::vector<tl_uint32> joined;
    std::vector<tl_uint32> leaving;
    tl_int32 entriesLeft;
  };
  // An entry becomes a member only when the user sockets and the session socket are both up. A
  // client opens the session connection itself, the host waits to be reached. A refused connection
  // drops the entry at once; one that is merely not up yet keeps it waiting.
  const Case cases[] = {
      {"client reaches a listed member", false, true, true, true, false, false, {kOther}, {kOther}, {}, 0},
      {"client cannot open the connection", false, false, true, true, false, false, {kOther}, {}, {}, 0},
      {"a connection not yet up waits", false, true, false, false, false, false, {kOther}, {}, {}, 1},
      {"a lost connection closes and the member leaves", false, true, false, false, true, true, {}, {}, {kOther}, 0},
      {"the host waits to be reached", true, true, true, true, false, false, {}, {kOther}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session_ = std::make_unique<TestSession>(&manager_);
    session_->SetUserSocketController(&controller_);
    JoinedClient();
    if (c.hosting) {
      ASSERT_TRUE(session_->Host());
    }
    // Only someone who was a member can leave. The entry of a lost member is made by
    // HandleMemberLoss and starts out closing, so no connection is opened for it.
    if (c.wasMember) session_->AddJoining(other_);
    session_->socketConnectOk = c.socketConnectOk;
    session_->socketConnected = c.socketConnected;
    session_->socketDisconnected = c.socketDisconnected;
    controller_.connected = c.connectorsConnected;
    if (!c.wasMember) {
      // The host names a member that joined.
      EXPECT_EQ(0u, Wire().One(41, other_).Feed(*session_, host_));
    } else {
      session_->HandleMemberLoss(other_);  // a member's connection lost: its entry closes
    }
    // One call is enough to take an entry from listed through connecting to joined when the
    // sockets already report being up: the first case opens the connection and ends with no entry
    // left.
    session_->AdvanceUserEntries();
    EXPECT_EQ(c.socketConnects, session_->socketConnects);
    EXPECT_EQ(c.joined, session_->joinedCalls);
    EXPECT_EQ(c.leaving, session_->leavingCalls);
    EXPECT_EQ(c.leaving, session_->released);
    EXPECT_EQ(c.entriesLeft, session_->GetConnectingUserCount());
    // A member that joined is also queued for the game. In the other cases nothing may be waiting
    // there, although one of them had the member accepted beforehand.
    EXPECT_EQ(!c.joined.empty(), session_->PeekJoiningMember().IsValid() &&
                                     session_->PeekJoiningMember().GetAddress() == kOther);
    if (!c.leaving.empty()) {
      EXPECT_EQ(kOther, session_->PeekLeftMember().GetAddress());
    }
  }
  controller_.connected = true;
}

TEST_F(SystemLinkSessionTest, UpdateReadsEachConnectedMemberAndRetries) {
  JoinedClient();
  session_->AddJoining(other_);
  session_->connectedMembers.push_back(local_);
  session_->connectedMembers.push_back(host_);
  session_->connectedMembers.push_back(other_);
  session_->incoming[kHost] = Wire().Number(8, 11).bytes;
  session_->incoming[kLocal] = Wire().Number(8, 99).bytes;  // never read: the local player
  session_->incoming[kOther] = Wire().Empty(4).bytes;
  // The answer to the other member's property request fails, so this Update leaves one entry in
  // the retry queue for the next one to send.
  session_->failWrites = true;
  session_->Update();
  EXPECT_EQ(11, session_->PeekEventCode());
  session_->PopEventCode();
  // The queue is empty after one code, so 99, which lay ready under this machine's own address,
  // was not read.
  EXPECT_EQ(0, session_->PeekEventCode());
  EXPECT_EQ(1u, session_->GetRetryCount());
  session_->failWrites = false;
  // Without this the second Update would read the same request again and send a second answer of
  // kind 24.
  session_->incoming.clear();
  session_->Update();
  EXPECT_EQ(0u, session_->GetRetryCount());
  EXPECT_EQ((std::vector<tl_uint8>{24}), session_->SentKinds(kOther));
}

TEST_F(SystemLinkSessionTest, TheSessionPortTakesConnectionsWhileTheHostHasRoomAndAnswers) {
  struct Case {
    const char* name;
    bool hosting;
    tl_int32 maxMembers;
    bool answering;
    bool accepts;
  };
  const Case cases[] = {
      {"a client takes every connection", false, 2, true, true},
      {"host with room", true, 3, true, true},
      {"host full", true, 2, true, false},
      {"host with room but closed", true, 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller_.disconnects.clear();
    session_ = std::make_unique<TestSession>(&manager_);
    session_->SetUserSocketController(&controller_);
    session_->AddJoining(local_);
    session_->AddJoining(other_);  // the member connecting
    // The member that connects is already among the two members, so a maximum of 3 leaves room and
    // a maximum of 2 means full. A client does not count: it takes the connection with a maximum
    // of 2 as well.
    TLWL::WLVector<WLValue> properties(1, WLValue(TLWLD::SystemLinkSession::kMaxMembersKey, c.maxMembers, 0));
    session_->SetProperties(properties);
    if (c.hosting) {
      ASSERT_TRUE(session_->Host());
      if (!c.answering) {
        ASSERT_EQ(TLWLD::kRequestAccepted, session_->RequestClose());  // the session's own request 11
        // The request is carried out by the worker, so the test has to wait before it can rely on
        // the session being closed to newcomers.
        ASSERT_TRUE(session_->WaitIdle());
      }
    }
    TLNW::TLSocketEvent event{};
    event.remoteAddress = kOther;
    TLWLD::SocketManager::ManagerListener* listener = session_->GetSessionListener();
    // The event carries only an address; the session turns it into a member handle, here through
    // MakeMemberHandle.
    EXPECT_EQ(kOther, listener->ResolveMember(event).GetAddress());
    EXPECT_EQ(c.accepts, listener->AcceptConnection(event));
    listener->OnMemberConnected(other_);
    // A connection that came while the host could not take it is dropped at once.
    EXPECT_EQ(!c.accepts, controller_.disconnects == std::vector<tl_uint32>{kOther});
    // The limit is kept on the session port only. The user sockets take the connection even where
    // the session port turned it down.
    EXPECT_TRUE(session_->GetUserSocketListener()->AcceptConnection(event));
  }
}

TEST_F(SystemLinkSessionTest, HostRequestsTellTheMembersAndOnlyAHostActs) {
  struct Case {
    const char* name;
    bool hosting;
    tl_int32 request;
    std::vector<tl_uint8> toOther;
    bool hostingAfter;
    tl_int32 entriesAfter;
  };
  const Case cases[] = {
      {"kick names the member removed", true, 8, {42}, true, 0},
      {"kick by a client does nothing", false, 8, {}, false, 1},
      {"hand-over names the new host and stops hosting", true, 9, {43}, false, 1},
      {"hand-over by a client does nothing", false, 9, {}, false, 1},
      {"property broadcast from anyone", false, 17, {24}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session_ = std::make_unique<TestSession>(&manager_);
    session_->SetUserSocketController(&controller_);
    session_->AddJoining(local_);
    session_->AddJoining(other_);
    if (c.hosting) {
      ASSERT_TRUE(session_->Host());
    }
    EXPECT_EQ(0u, Wire().One(41, Member(0x7F000004u)).Feed(*session_, local_));  // not from a host: ignored
    // Makes this machine the joined host, so its own message of kind 41 is now followed. That
    // gives each case exactly one connecting entry to start from.
    session_->SetJoinedHost(local_);
    EXPECT_EQ(0u, Wire().One(41, Member(0x7F000004u)).Feed(*session_, local_));
    ASSERT_EQ(1, session_->GetConnectingUserCount());
    const WLRefHandle target = Member(0x7F000004u);
    // Starts as a failure, so a request number in the table that has no branch below fails the
    // assertion instead of passing unnoticed.
    tl_int32 answer = TLWLD::kRequestFailed;
    if (c.request == 8) answer = session_->RequestKick(target);
    if (c.request == 9) answer = session_->RequestHandOverHost(other_);
    if (c.request == 17) answer = session_->RequestPropertyBroadcast(TLWL::WLVector<WLValue>());
    // A client's kick or hand-over is accepted as a request too. Whether the session hosts is
    // looked at when the request is carried out, and then nothing is sent.
    ASSERT_EQ(TLWLD::kRequestAccepted, answer);
    ASSERT_TRUE(session_->WaitIdle());
    EXPECT_EQ(c.toOther, session_->SentKinds(kOther));
    EXPECT_EQ(c.hostingAfter, session_->IsHosting());
    EXPECT_EQ(c.entriesAfter, session_->GetConnectingUserCount());
  }
}

TEST_F(SystemLinkSessionTest, OnlyTheHostSendsTheMemberListForTheSynchronisationCheck) {
  for (bool hosting : {true, false}) {
    SCOPED_TRACE(hosting ? "host" : "client");
    session_ = std::make_unique<TestSession>(&manager_);
    session_->AddJoining(local_);
    session_->AddJoining(other_);
    if (hosting) {
      ASSERT_TRUE(session_->Host());
    }
    // A client stays silent, so the members compare their lists with the host's alone. The host
    // leaves itself out when sending.
    session_->Synchronise();
    EXPECT_EQ(hosting ? std::vector<tl_uint8>{45} : std::vector<tl_uint8>{}, session_->SentKinds(kOther));
    EXPECT_TRUE(session_->SentKinds(kLocal).empty());
  }
}

TEST_F(SystemLinkSessionTest, CreateHostsOnTheSessionPortAndLeaveTellsTheMembersAndCloses) {
  session_->leaveForReal = true;
  // The members report their connection as gone from the start, so the leave depends on no peer
  // closing its side.
  session_->socketDisconnected = true;
  TLWL::WLVector<WLValue> none;
  ASSERT_EQ(TLWLD::kRequestAccepted, session_->RequestCreate(none));
  ASSERT_TRUE(session_->WaitIdle());
  EXPECT_TRUE(session_->IsHosting());
  EXPECT_TRUE(session_->IsActive());
  EXPECT_NE(nullptr, manager_.FindSocket(10010));
  EXPECT_EQ(kLocal, session_->PeekHostChange().GetAddress());
  // Added after hosting began, so the leave has someone to tell.
  session_->AddJoining(other_);
  ASSERT_EQ(TLWLD::kRequestAccepted, session_->RequestLeave(0));
  ASSERT_TRUE(session_->WaitIdle());
  EXPECT_EQ((std::vector<tl_uint8>{42}), session_->SentKinds(kOther));
  EXPECT_FALSE(session_->IsHosting());
  EXPECT_FALSE(session_->IsActive());
  ASSERT_NE(nullptr, manager_.FindSocket(10010));
  // Closing is only requested here. The socket can still be found, because it goes away on the
  // manager's next update.
  EXPECT_TRUE(manager_.FindSocket(10010)->IsCloseRequested());
  TLWL::WLVector<WLRefHandle> members;
  session_->GetMembers(members);
  EXPECT_TRUE(members.empty());
}

TEST_F(SystemLinkSessionTest, SessionInfoNamesTheHostByAddressAndTheTargetGivesTheHost) {
  // Filled with values and data beforehand, so the empty result for an inactive session shows that
  // old content is cleared and not just left alone.
  TLWL::WLSessionInfo info(TLWL::WLVector<WLValue>(1, WLValue(5, 1, 0)), TLString(u"x"), TLWL::WLOnlineIdDataRef(),
                           "abcd", 4);
  session_->GetSessionInfo(info, true);
  EXPECT_FALSE(info.HasPlatformData());  // inactive: empty
  JoinedClient();
  session_->MakeActive();
  session_->SetProperties(TLWL::WLVector<WLValue>(1, WLValue(7, 3, 0)));
  for (bool withProperties : {true, false}) {
    session_->GetSessionInfo(info, withProperties);
    tl_uint8 bytes[4] = {};
    ASSERT_TRUE(info.CopyPlatformData(bytes, 4));
    EXPECT_EQ((std::vector<tl_uint8>{127, 0, 0, 2}), std::vector<tl_uint8>(bytes, bytes + 4));
    EXPECT_EQ(withProperties ? 1u : 0u, info.GetValues().size());
  }
  WLRefHandle host;
  session_->SetTarget(TLWL::WLSessionInfo());
  session_->MakeHostMember(host);
  EXPECT_FALSE(host.IsValid());  // no address
  const tl_uint8 address[4] = {127, 0, 0, 3};
  session_->SetTarget(TLWL::WLSessionInfo(TLWL::WLVector<WLValue>(), TLString(), TLWL::WLOnlineIdDataRef(), address, 4));
  session_->MakeHostMember(host);
  EXPECT_EQ(kOther, host.GetAddress());
}

// The scripted host of a join: it answers the join request with the reply given, and the
// session-data requests (4 and 5) with the properties, the member list and its own
// announcement, each on the next pause after the request was sent.
struct ScriptedHost {
  // The kind of the answer to the join request: 21 accepts and 22 refuses.
  tl_uint8 reply = 21;  // 0: no reply
  bool sessionData = true;
  // Each answer is given once; the record of sent kinds keeps growing, so without these flags the
  // script would answer the same request at each pause.
  bool repliedJoin = false;
  bool repliedData = false;
};

void AnswerJoin(TestSession& session, ScriptedHost& host, const WLRefHandle& hostMember,
                const TLWL::WLVector<WLRefHandle>& listed) {
  // The whole history sent to the host tells how far the join has come: it starts with the join
  // request, kind 1, and at three messages the requests 4 and 5 have gone out too.
  const std::vector<tl_uint8> kinds = session.SentKinds(kHost);
  Wire wire;
  if (!host.repliedJoin && !kinds.empty() && kinds[0] == 1 && host.reply != 0) {
    wire.Empty(host.reply);
    host.repliedJoin = true;
  }
  if (!host.repliedData && host.sessionData && kinds.size() >= 3) {
    TLWL::WLVector<WLValue> properties(1, WLValue(TLWLD::SystemLinkSession::kMaxMembersKey, 4, 0));
    wire.Add([&](TLIO::TLOutputStream* out) { return TLWLD::SendValueListMessage(out, properties); });
    wire.List(25, listed);
    wire.One(43, hostMember);
    host.repliedData = true;
  }
  if (!wire.bytes.empty()) session.incoming[kHost] = wire.bytes;
  // Runs at each pause, also when there is no answer, since this is what moves the user entries on
  // while the join waits. The bytes are cleared afterwards so that they are read only once.
  session.Update();
  session.incoming[kHost].clear();
}

// Byte 0 is the highest: 0x7F000003 gives 127 for index 0 and 3 for index 3.
tl_uint8 AddressBytes(tl_uint32 address, int i) { return static_cast<tl_uint8>(address >> (24 - 8 * i)); }

TLWL::WLSessionInfo TargetAt(tl_uint32 address, tl_uint16 version) {
  const tl_uint8 bytes[4] = {AddressBytes(address, 0), AddressBytes(address, 1), AddressBytes(address, 2),
                             AddressBytes(address, 3)};
  return TLWL::WLSessionInfo(TLWL::WLVector<WLValue>(), TLString(u"host"), TLWL::WLOnlineIdDataRef(), bytes, 4,
                             version);
}

// The result code of the request's result event.
tl_uint32 ResultOf(wltest::EventLog& log, tl_int32 request) {
  // The log is read without being emptied, so this has to be called before the log is drained. If
  // the result does not come, 0xFFFFFFFF is returned, which matches none of the codes the tests
  // expect.
  const tl_int32 kind = TLWLD::MatchingSessionBase::GetResultEventKind(request);
  EXPECT_TRUE(log.WaitFor(kind));
  for (const TLWL::WLEvent& event : log.Events()) {
    if (event.GetKind() == kind) return static_cast<tl_uint32>(event.GetValue());
  }
  return 0xFFFFFFFFu;
}

TEST_F(SystemLinkSessionTest, JoinHandshakeSucceedsOrFailsWithItsCodeWithinTheTimeOut) {
  struct Case {
    const char* name;
    bool withAddress;
    tl_uint16 version;
    bool hostConnects;
    tl_uint8 reply;
    bool sessionData;
    bool membersConnect;
    tl_uint32 code;
  };
  // The version a session info carries is compared with the configured data port, so one more than
  // that stands for a middleware that does not match.
  const tl_uint16 ours = TLWLD::GetConfiguration()->GetDataPort();
  const Case cases[] = {
      {"joined", true, ours, true, 21, true, true, TLWLD::kMatchingOk},
      {"another middleware version", true, static_cast<tl_uint16>(ours + 1), true, 21, true, true,
       TLWLD::kMatchingVersionMismatch},
      {"no host address", false, ours, true, 21, true, true, TLWLD::kMatchingNoPlayerOrHost},
      {"the host never connects", true, ours, false, 21, true, true, TLWLD::kMatchingSocketsFailed},
      {"refused (full host)", true, ours, true, 22, true, true, TLWLD::kMatchingNoReply},
      {"no join reply", true, ours, true, 0, true, true, TLWLD::kMatchingNoReply},
      {"no session data", true, ours, true, 21, false, true, TLWLD::kMatchingNoReply},
      {"a listed member never connects", true, ours, true, 21, true, false, TLWLD::kMatchingSocketsFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new log for each case, so that waiting for the result cannot be satisfied by the join
    // before.
    wltest::EventLog log;
    controller_ = Controller();
    controller_.connected = c.membersConnect;
    // Sockets of their own for each join (a closed socket goes only on the manager's update).
    TLWLD::SocketManager sockets;
    sockets.SetEngineSocketFactory({&sessiontest::CreateMemorySocket, &sessiontest::DestroyMemorySocket});
    sockets.SetKindTranslator(&DatagramKind);
    session_ = std::make_unique<TestSession>(&sockets);
    session_->SetUserSocketController(&controller_);
    session_->socketConnected = c.hostConnects;
    // Lets Update read from the host, which is how the scripted answers get in.
    session_->connectedMembers.push_back(host_);
    ScriptedHost host;
    host.reply = c.reply;
    host.sessionData = c.sessionData;
    TLWL::WLVector<WLRefHandle> listed;
    listed.push_back(host_);
    listed.push_back(local_);
    listed.push_back(other_);
    TestSession* session = session_.get();
    // The script runs on the worker and uses variables of this pass by reference, so the pass must
    // not end before the join has finished; WaitIdle makes sure of that.
    session_->onPause = [&]() { AnswerJoin(*session, host, host_, listed); };
    const tl_float32 start = session_->clock.load();
    TLWL::WLSessionInfo target = c.withAddress ? TargetAt(kHost, c.version)
                                               : TLWL::WLSessionInfo(TLWL::WLVector<WLValue>(), TLString(u"host"),
                                                                     TLWL::WLOnlineIdDataRef(), nullptr, 0, c.version);
    ASSERT_EQ(TLWLD::kRequestAccepted, session_->RequestJoin(target));
    ASSERT_TRUE(session_->WaitIdle());
    EXPECT_EQ(c.code, ResultOf(log, TLWLD::MatchingSessionBase::kJoin));
    // Every wait ends at the join time-out (3 s).
    EXPECT_LE(session_->clock.load() - start, TLWLD::GetConfiguration()->GetSystemLinkSearchInterval() + 0.2f);
    const std::vector<tl_int32> kinds = log.Drain();
    EXPECT_EQ(c.code == TLWLD::kMatchingVersionMismatch,
              std::count(kinds.begin(), kinds.end(), TLWLD::SystemLinkSession::kVersionMismatchEvent) == 1);
    TLWL::WLVector<WLRefHandle> all;
    session_->GetMembers(all);
    if (c.code == TLWLD::kMatchingOk) {
      EXPECT_TRUE(session_->IsActive());
      EXPECT_TRUE(session_->GetJoinedHost().Equals(host_));
      // The join request goes first and the two requests for session data follow only after the
      // acceptance.
      EXPECT_EQ((std::vector<tl_uint8>{1, 4, 5}), session_->SentKinds(kHost));
      EXPECT_EQ(4, [&] {
        TLWL::WLVector<WLValue> properties;
        session_->GetProperties(properties);
        return properties.empty() ? 0 : properties[0].ToInt32();
      }());
      // The host and the other listed member joined through the user entries.
      EXPECT_EQ(0, session_->GetConnectingUserCount());
      std::vector<tl_uint32> joining;
      // Peeking gives the same member until it is accepted, so each pass has to accept it to reach
      // the next. They are sorted afterwards because the order of joining is not part of the
      // check.
      for (WLRefHandle m = session_->PeekJoiningMember(); m.IsValid(); m = session_->PeekJoiningMember()) {
        joining.push_back(m.GetAddress());
        session_->AcceptJoiningMember();
      }
      std::sort(joining.begin(), joining.end());
      EXPECT_EQ((std::vector<tl_uint32>{kLocal, kHost, kOther}), joining);
      EXPECT_TRUE(session_->PeekHostChange().Equals(host_));
      // The session uses the sockets made in this pass, which are destroyed at its end, while the
      // session belongs to the fixture. It has to go first.
      session_.reset();
      continue;
    }
    EXPECT_FALSE(session_->IsActive());
    EXPECT_FALSE(session_->GetJoinedHost().IsValid());
    EXPECT_FALSE(session_->PeekJoiningMember().IsValid());
    // The address and the version are checked before the session port is opened. A join that fails
    // later must ask for the port to be closed again.
    const bool opened = c.withAddress && c.code != TLWLD::kMatchingVersionMismatch;
    TLWLD::Socket* socket = sockets.FindSocket(10010);
    EXPECT_EQ(opened, socket != nullptr && socket->IsCloseRequested());
    // After the handshake began the session socket lets the host go first.
    const bool handshake = opened && c.hostConnects;
    // The host is let go only if the connection to it came up. If it never connected there is no
    // handshake to end and no call for it is expected.
    EXPECT_EQ(handshake, std::count(session_->sessionDisconnects.begin(), session_->sessionDisconnects.end(), kHost) > 0);
    EXPECT_EQ(0, session_->disconnectsUnderLock.load());
    if (!c.membersConnect) {
      // The listed member still connecting was dropped on the user sockets.
      EXPECT_NE(controller_.disconnects.end(),
                std::find(controller_.disconnects.begin(), controller_.disconnects.end(), kOther));
    }
    if (c.code == TLWLD::kMatchingVersionMismatch || !c.withAddress) {
      EXPECT_TRUE(session_->SentKinds(kHost).empty());
    }
    session_.reset();
  }
}

TEST_F(SystemLinkSessionTest, TheSocketsAreToldOfALossWithoutTheNetworkLock) {
  session_->leaveForReal = true;
  session_->socketDisconnected = true;
  JoinedClient();
  session_->AddJoining(other_);
  // A member lost on the session port, then a leave that lets every other member go.
  session_->GetSessionListener()->OnMemberDisconnected(other_, 10010, nullptr, 0);
  EXPECT_EQ((std::vector<tl_uint32>{kOther}), session_->sessionDisconnects);
  ASSERT_EQ(TLWLD::kRequestAccepted, session_->RequestLeave(0));
  ASSERT_TRUE(session_->WaitIdle());
  EXPECT_NE(session_->sessionDisconnects.end(),
            std::find(session_->sessionDisconnects.begin(), session_->sessionDisconnects.end(), kHost));
  EXPECT_EQ(0, session_->disconnectsUnderLock.load());
}

TEST_F(SystemLinkSessionTest, SearchAndJoinWithoutAnySessionFoundFails) {
  wltest::EventLog log;
  TLWL::WLVector<WLValue> none;
  ASSERT_EQ(TLWLD::kRequestAccepted, session_->RequestSearchAndJoin(none, none));
  ASSERT_TRUE(session_->WaitIdle());
  EXPECT_EQ(TLWLD::kMatchingNoReply, ResultOf(log, TLWLD::MatchingSessionBase::kSearchAndJoin));
  // No host was found, so the session port was never opened.
  EXPECT_EQ(nullptr, manager_.FindSocket(10010));
  EXPECT_FALSE(session_->IsActive());
}

// The platform form over memory sockets, with its election and voice parts in reach.
class PlatformSession : public TLWLD::Xbox360SystemLinkSession {
 public:
  explicit PlatformSession(TLWLD::SocketManager* sockets) : Xbox360SystemLinkSession(nullptr, nullptr, sockets) {}
  // As in the test session, the worker must end before the platform part it calls is destroyed.
  ~PlatformSession() override { StopWorker(); }
  using Xbox360SystemLinkSession::ElectsBefore;
  void SetTarget(const TLWL::WLSessionInfo& info) { SetTargetSession(info); }
  bool WaitIdle() {
    for (int i = 0; i < 2500 && GetPendingRequest() != kNoRequest; ++i) TLSleepMicroseconds(2000);
    CheckTimers();
    return IsIdle();
  }
};

// A platform member whose card address (bytes 10 to 15) is the given one.
WLRefHandle CardMember(tl_uint32 address, std::vector<tl_uint8> card) {
  tl_uint8 xnAddr[36] = {};
  for (int i = 0; i < 4; ++i) xnAddr[i] = AddressBytes(address, i);
  // The card address has to be six bytes, which fill 10 to 15. The IP address in the first four
  // bytes is set apart from it, so a test can give two members any order of cards.
  std::copy(card.begin(), card.end(), xnAddr + 10);
  TLWLD::Xbox360SystemLinkPlayerData data;
  data.SetXnAddr(xnAddr);
  data.SetAddress(address);
  WLRefHandle handle;
  TLWLD::GetPlayerDataManager()->FindOrAddPlayerData(handle, data);
  return handle;
}

TEST_F(SystemLinkSessionTest, PlatformFormKeysTravelInTheSixtyByteSessionInfo) {
  PlatformSession session(&manager_);
  session.SetUserSocketController(&controller_);
  // A join target without the 60-byte blob fails before anything opens.
  wltest::EventLog log;
  // This target carries only the 4 address bytes, which the platform form cannot use: it needs the
  // key id and the key as well.
  ASSERT_EQ(TLWLD::kRequestAccepted, session.RequestJoin(TargetAt(kHost, TLWLD::GetConfiguration()->GetDataPort())));
  ASSERT_TRUE(session.WaitIdle());
  EXPECT_EQ(TLWLD::kMatchingNoReply, ResultOf(log, TLWLD::MatchingSessionBase::kJoin));
  EXPECT_EQ(nullptr, manager_.FindSocket(10010));

  // The host makes a key pair once and keeps it while it is not zeroed.
  tl_uint8 id[8], key[16], again[8], againKey[16];
  TLWLD::SystemLinkHostService* first = session.CreateHostService();
  ASSERT_NE(nullptr, first);
  session.GetSessionKeys(id, key);
  EXPECT_NE(std::vector<tl_uint8>(16, 0), std::vector<tl_uint8>(key, key + 16));
  // The service belongs to the caller. The keys stay with the session, so deleting the service
  // does not lose them and the second service gets the same pair.
  TLDelete(first);
  TLWLD::SystemLinkHostService* second = session.CreateHostService();
  session.GetSessionKeys(again, againKey);
  TLDelete(second);
  EXPECT_EQ(0, std::memcmp(id, again, 8));
  EXPECT_EQ(0, std::memcmp(key, againKey, 16));

  // Hosting: the session info carries key id, key and the host's platform address.
  TLWL::WLVector<WLValue> none;
  ASSERT_EQ(TLWLD::kRequestAccepted, session.RequestCreate(none));
  ASSERT_TRUE(session.WaitIdle());
  ASSERT_TRUE(session.IsHosting());
  // Takes the queued host change, so that this machine stands as the host when the session info is
  // built.
  session.AcceptHostChange();
  TLWL::WLSessionInfo info;
  session.GetSessionInfo(info, false);
  // The 60 bytes are 8 for the key id, 16 for the key from offset 8, and 36 for the platform
  // address from offset 24.
  ASSERT_EQ(TLWLD::Xbox360SystemLinkSession::kSessionInformationSize, info.GetPlatformDataSize());
  tl_uint8 blob[60];
  ASSERT_TRUE(info.CopyPlatformData(blob, 60));
  EXPECT_EQ(0, std::memcmp(blob, id, 8));
  EXPECT_EQ(0, std::memcmp(blob + 8, key, 16));
  tl_uint8 own[36];
  TLWLD::Xbox360SystemLinkPlayerDataHelper(local_).GetXnAddr(own);
  EXPECT_EQ(0, std::memcmp(blob + 24, own, 36));

  // A client makes the host from the blob: the host's address from its platform address.
  PlatformSession client(&manager_);
  tl_uint8 hostBlob[60];
  std::memcpy(hostBlob, blob, 60);
  tl_uint8 hostAddr[36];
  TLWLD::Xbox360SystemLinkPlayerDataHelper(host_).GetXnAddr(hostAddr);
  // Only the address part is exchanged, so the client has to find the host from these 36 bytes and
  // not from its own local player.
  std::memcpy(hostBlob + 24, hostAddr, 36);
  client.SetTarget(TLWL::WLSessionInfo(none, TLString(), TLWL::WLOnlineIdDataRef(), hostBlob, 60));
  WLRefHandle made;
  client.MakeHostMember(made);
  EXPECT_EQ(kHost, made.GetAddress());
  ASSERT_EQ(TLWLD::kRequestAccepted, session.RequestLeave(0));
  ASSERT_TRUE(session.WaitIdle());
}

// The user's platform identity where the middleware reads it.
class Identity : public TLUP::TLRegistry {
 public:
  // Answers two keys only, each with the right type and a buffer that is large enough. The size is
  // the room on the way in and the bytes written on the way out; otherwise the buffer is left
  // untouched.
  bool Get(const char* key, tl_uint32 type, void* buffer, tl_uint32* size) override {
    if (std::strcmp(key, "User.Xbox360.XUID") == 0 && type == TLUP::kRegistryEight && *size >= 8) {
      std::memcpy(buffer, &xuid, 8);
      *size = 8;
      return true;
    }
    if (std::strcmp(key, "User.OnlineName") == 0 && type == TLUP::kRegistryText && *size >= 12) {
      // Five letters and the closing zero make six characters of two bytes, which are the 12 bytes
      // asked for and reported.
      const char16_t name[6] = u"Alpha";
      std::memcpy(buffer, name, 12);
      *size = 12;
      return true;
    }
    return false;
  }
  bool Set(const char*, tl_uint32, const void*, tl_uint32) override { return false; }
  bool Exists(const char*) override { return false; }
  bool Load(TLIO::TLReader&) override { return false; }
  bool Save(TLIO::TLWriter&) override { return false; }
  // Can be changed by the test; 0 plays a user without an identity.
  tl_uint64 xuid = 0x0009000000000A01ull;
};

TEST_F(SystemLinkSessionTest, PlatformMatchingSystemMakesPlatformSessionsAndTheLocalPlayer) {
  TLWLD::Xbox360SystemLinkMatchingSystem system(&manager_);
  struct Case {
    tl_int32 kind;
    tl_uint32 protocol;
  };
  // Kinds 4096 and 4097 give 0x1000 and 0x1001, which are the same numbers, and 8192 also stays as
  // it is. The unknown kind 7 falls back to 0x1001.
  for (const Case& c : {Case{4096, 0x1000u}, Case{4097, 0x1001u}, Case{8192, 8192u}, Case{7, 0x1001u}}) {
    EXPECT_EQ(c.protocol, system.TranslateSocketKind(c.kind)) << c.kind;
  }
  TLWL::WLVector<tl_uint32> addresses(1, 0x7F000005u);
  // Set before the session is made, because the session gets its search addresses from the
  // matching system when it is created.
  system.SetSearchAddresses(addresses);
  auto* session = dynamic_cast<TLWLD::Xbox360SystemLinkSession*>(system.CreateSession());
  ASSERT_NE(nullptr, session);
  EXPECT_EQ(addresses, session->GetSearchAddresses());
  EXPECT_EQ(&system, session->GetMatchingSystem());
  // The matching system counts the sessions it made, so the session goes back through it and is
  // not deleted here.
  system.DestroySession(session);
  EXPECT_EQ(0u, system.GetSessionCount());

  // Without the user's identity the local player stays as it was.
  Identity identity;
  identity.xuid = 0;
  TLWLD::SetCurrentUserRegistry(&identity);
  EXPECT_FALSE(system.UpdateLocalPlayer(0));
  identity.xuid = 0x0009000000000A01ull;
  ASSERT_TRUE(system.UpdateLocalPlayer(0));
  // The registry is a local object of this test, so the pointer to it is cleared as soon as it has
  // been read.
  TLWLD::SetCurrentUserRegistry(nullptr);
  WLRefHandle own;
  TLWLD::GetPlayerDataManager()->GetLocalPlayerData(own);
  ASSERT_TRUE(own.IsValid());
  EXPECT_EQ(0x0009000000000A01ull, TLWLD::Xbox360SystemLinkPlayerDataHelper(own).GetUserId());
  XNADDR title{};
  XNetGetTitleXnAddr(&title);
  tl_uint8 recorded[36];
  TLWLD::Xbox360SystemLinkPlayerDataHelper(own).GetXnAddr(recorded);
  EXPECT_EQ(0, std::memcmp(&title, recorded, 36));
}

TEST_F(SystemLinkSessionTest, PlatformFormElectsTheLowestCardAddress) {
  PlatformSession session(&manager_);
  struct Case {
    const char* name;
    std::vector<tl_uint8> first, second;
    bool firstBefore;
  };
  const Case cases[] = {
      {"lower first byte", {1, 9, 9, 9, 9, 9}, {2, 0, 0, 0, 0, 0}, true},
      {"higher last byte", {2, 0, 0, 0, 0, 4}, {2, 0, 0, 0, 0, 3}, false},
      {"unsigned bytes", {0x7F, 0, 0, 0, 0, 0}, {0x80, 0, 0, 0, 0, 0}, true},
      {"equal: the earlier stays", {2, 0, 0, 0, 0, 5}, {2, 0, 0, 0, 0, 5}, false},
  };
  tl_uint32 address = 0x7F000010u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each member gets an address of its own, so no card is looked up from an earlier case. The
    // first member always has the lower IP address, and the second case still puts it behind: the
    // card decides, not the IP address.
    const WLRefHandle first = CardMember(address++, c.first);
    const WLRefHandle second = CardMember(address++, c.second);
    EXPECT_EQ(c.firstBefore, session.ElectsBefore(first, second));
  }
}

TEST_F(SystemLinkSessionTest, PlatformFormWithTheVoiceSwitchOffOpensNoVoiceSocket) {
  PlatformSession session(&manager_);
  session.SetUserSocketController(&controller_);
  TLWLD::WLSocketDescriptor datagram;
  datagram.id = 7;
  datagram.kind = TLWLD::WLSocketDescriptor::kKindDatagram;
  datagram.port = 6001;
  TLWLD::WLSocketDescriptorList list(1, datagram);
  session.AddPlatformSocketDescriptions(list);
  // With voice off the list comes back as it went in, so no voice description is added to the
  // user's own sockets.
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ(TLWLD::WLSocketDescriptor::kKindDatagram, list[0].kind);
  session.SetUserSocketDescriptions(list);
  // The voice description is filled in all the same, but hosting opens no socket on its port.
  EXPECT_EQ(TLWLD::Xbox360SystemLinkSession::kVoicePort, session.GetVoiceDescription().port);
  TLWL::WLVector<WLValue> none;
  ASSERT_EQ(TLWLD::kRequestAccepted, session.RequestCreate(none));
  ASSERT_TRUE(session.WaitIdle());
  EXPECT_TRUE(session.IsHosting());
  EXPECT_EQ(nullptr, manager_.FindSocket(TLWLD::Xbox360SystemLinkSession::kVoicePort));
  // With no voice socket to wait for, a join can be completed.
  EXPECT_TRUE(session.CanCompleteJoin());
  ASSERT_EQ(TLWLD::kRequestAccepted, session.RequestLeave(0));
  ASSERT_TRUE(session.WaitIdle());
}

}  // namespace system_link_session_test
