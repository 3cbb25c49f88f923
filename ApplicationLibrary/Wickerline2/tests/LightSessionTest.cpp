// The platform light session over memory sockets and the in-process session service: this
// machine hosts (or is made a member of) a session, the test plays the remote peers by
// raising their connections and feeding their framed messages, and reads what the session
// sends them and the events it posts. The middleware clock is the test's.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/ranking/WLRanking.h"
#include "ApplicationLibrary/Wickerline2/source/ranking/Xbox360LiveRankingManager.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/OutputMultiStream.h"
#include "ApplicationLibrary/Wickerline2/source/session/VoiceChat.h"
#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveSessionLight.h"
#include "ApplicationLibrary/Wickerline2/source/surveillance/Surveillance.h"
#include "ApplicationLibrary/Wickerline2/tests/BlockBuilder.h"
#include "ApplicationLibrary/Wickerline2/tests/SessionTestSupport.h"
#include "ApplicationLibrary/Wickerline2/tests/WLEventLog.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Platform/Live/XLiveSession.h"

namespace wl_light_test {

using TLWL::WLValue;
using TLWL::WLVector;
using TLWLD::SessionLightImpl;
using TLWLD::SessionMemberLight;
using TLWLD::Xbox360LiveSessionLight;
using TLWLD::Xbox360LiveSessionMemberLight;
using sessiontest::MemorySocket;

// Atomic because in the two-thread test the passes advance it while calls from the game's thread
// may read the clock. The tests count it in milliseconds: 4000 is four seconds.
std::atomic<tl_uint64> g_now{1000};
tl_uint64 TestClock() { return g_now.load(); }

// The three parts of an event that the tests compare, copied out so a check does not depend on how
// long the event itself lives.
struct Posted {
  tl_int32 kind;
  bool result;
  tl_int32 value;
};
std::vector<Posted> g_events;
std::mutex g_eventsLock;
// Installed as the session's post function. The lock is needed because the two-thread test calls
// into the session from a second thread. The tests clear the list without the lock, so they do
// that while no second thread runs.
void Record(const TLWL::WLEvent& event) {
  std::lock_guard<std::mutex> guard(g_eventsLock);
  g_events.push_back({event.GetKind(), event.GetResult(), event.GetValue()});
}

// Counts the calls that start or change the answering of quality probes, so a test can compare the
// count before and after a step. The tests that need an absolute count set it to zero first.
int g_qosCalls = 0;
int QosListen(const std::uint8_t*, const std::uint8_t*, DWORD, DWORD, DWORD) {
  ++g_qosCalls;
  return 0;
}

// The answer is read at each call, so a test sets it before the step that deletes the platform
// session. Nothing resets it between tests; each user writes its own value first.
DWORD g_deleteAnswer = 0;
DWORD FakeDelete(HANDLE, XOVERLAPPED*) { return g_deleteAnswer; }
DWORD g_endAnswer = 0;
DWORD FakeEnd(HANDLE, XOVERLAPPED*) { return g_endAnswer; }

// Gives the same kind for whatever the session asks, so its sockets all reach the memory factory
// under one kind.
tl_uint32 DatagramKind(tl_int32) { return 4097; }

// Property keys such as 0x80000001 have the top bit set and do not fit a signed 32-bit literal,
// hence the unsigned parameter and the cast.
WLValue V(tl_uint32 key, tl_int32 value) { return WLValue(static_cast<tl_int32>(key), value, 0); }

// A remote peer: its connection on the session's main socket and its identity.
struct Peer {
  // Stays -1 until Arrive opens a connection. A Peer that only lends its identity to a message
  // block, such as the stranger further down, keeps -1 and must not be given to Send or SentKinds.
  tl_int32 channel = -1;
  tl_uint64 userId = 0;
  // The low byte of the peer's loopback address, so card 5 is 127.0.0.5. MemberOf finds the peer
  // by it, so the peers of one session need different cards.
  tl_uint8 card = 0;
  std::string name;
};

// Holds one session at a time together with the in-process services under it. Time passes only
// when a test pumps, so waits of many seconds run at once and end at a predictable pass.
class LightSessionTest : public ::testing::Test {
 protected:
  // The platform state is emptied first so that sessions of an earlier test cannot be found, and
  // the user is online before any session is made. The clock, post function, sockets and quality
  // calls are all in place before Make.
  void SetUp() override {
    XLiveLocalReset();
    XLiveLocalResetSessions();
    ASSERT_EQ(XLiveLocalSetOnline(0, TRUE), ERROR_SUCCESS);
    TLWLD::InstallLivePlayerData();
    TLWLD::StartPlayerDataManager();
    g_now = 1000;
    g_events.clear();
    g_qosCalls = 0;
    manager_ = new TLWLD::SocketManager();
    manager_->SetEngineSocketFactory({&sessiontest::CreateMemorySocket, &sessiontest::DestroyMemorySocket});
    manager_->SetKindTranslator(&DatagramKind);
    TLWLD::SessionLightServices services;
    services.clock = &TestClock;
    services.post = &Record;
    services.sockets = manager_;
    TLWLD::SetSessionLightServices(&services);
    TLWLD::LiveSessionCalls calls;
    calls.qosListen = &QosListen;
    TLWLD::SetLiveSessionCalls(&calls);
  }
  // The session goes first, while the services and the socket manager it uses still exist. The
  // manager is deleted after the services that point to it are withdrawn.
  void TearDown() override {
    if (session_) session_->Release();
    session_ = nullptr;
    TLWLD::SetSessionLightServices(nullptr);
    TLWLD::SetLiveSessionCalls(nullptr);
    TLWLD::SetXSessionPlatformCalls(nullptr);
    delete manager_;
    TLWLD::StopPlayerDataManager();
    TLWLD::SetOnlineIDDataManagerFactory(nullptr);
    TLWLD::SetLivePlayerDataClass(nullptr);
    XLiveLocalReset();
    XLiveLocalResetSessions();
  }

  // Takes one reference, which TearDown or the test gives back with Release. The pointer is
  // overwritten without a release, so a test that makes a second session must release the first
  // one before.
  Xbox360LiveSessionLight* Make(bool internal = false) {
    session_ = new (alignof(Xbox360LiveSessionLight), TLWLD::GetMiddlewareHeap())
        Xbox360LiveSessionLight(TLWLD::WLSocketDescriptorList(), nullptr, internal, 77);
    session_->AddRef();
    return session_;
  }

  // One pass of the main thread; connections the session closed report their end as the
  // engine would.
  void Pump(int passes = 1, tl_uint64 step = 20) {
    // The session runs before the sockets, so what the sockets receive in one pass is seen by the
    // session in the next. With the default step 50 passes are one second of the session's time.
    for (int i = 0; i < passes; ++i) {
      g_now += step;
      session_->Update();
      manager_->Update();
      if (MemorySocket* s = Main()) {
        // Walks a copy, because raising a close runs session code that may close further channels
        // and so grow the list being walked.
        for (tl_int32 channel : std::vector<tl_int32>(s->closes)) {
          // The socket keeps its closed channels listed, so the set makes sure that each end is
          // reported once and not again in every later pass.
          if (ended_.insert(channel).second) s->Raise(TLNW::SOCKET_EVENT_CLOSE, channel);
        }
      }
    }
  }
  // Pumps until the event kind was posted (at most the passes); true when it was.
  bool PumpFor(tl_int32 kind, int passes = 200) {
    // Looks before it pumps, so an event that is already there costs no time; clear the events
    // first when an older one of the same kind may exist. The default 200 passes cover four
    // seconds. An event with a failed result does not stop the loop, since Seen asks for success
    // by default.
    for (int i = 0; i < passes; ++i) {
      if (Seen(kind)) return true;
      Pump();
    }
    return Seen(kind);
  }
  // Matches kind and result together: a failed event 12 is not seen by Seen(12), but is by
  // Seen(12, false). Find is for tests that want the event whatever its result.
  static bool Seen(tl_int32 kind, bool result = true) {
    std::lock_guard<std::mutex> guard(g_eventsLock);
    for (const Posted& e : g_events) {
      if (e.kind == kind && e.result == result) return true;
    }
    return false;
  }
  // Returns the first event of the kind, not the latest. The pointer leads into the vector, so it
  // holds only until the next event is recorded or the list is cleared; read it before pumping
  // again.
  static const Posted* Find(tl_int32 kind) {
    std::lock_guard<std::mutex> guard(g_eventsLock);
    for (const Posted& e : g_events) {
      if (e.kind == kind) return &e;
    }
    return nullptr;
  }

  // Hosts a session with the values and pumps until it stands.
  void Host(const WLVector<WLValue>& values, bool internal = false) {
    // Creation takes several passes, so the loop allows up to 200. An assertion that fails in here
    // returns from this helper alone; the calling test runs on with the failure recorded.
    Make(internal);
    ASSERT_TRUE(session_->Create(values));
    for (int i = 0; i < 200 && session_->GetState() != SessionLightImpl::kInSession; ++i) Pump();
    ASSERT_EQ(SessionLightImpl::kInSession, session_->GetState());
  }

  // Looked up anew at every call because the socket exists only while the session has it open. The
  // result is null otherwise, so sent messages have to be read before a leave closes the socket.
  // The cast relies on the memory factory from SetUp.
  MemorySocket* Main() {
    TLWLD::Socket* socket = manager_->FindSocket(session_->GetMainSocket().port);
    return socket ? static_cast<MemorySocket*>(socket->GetEngineSocket()) : nullptr;
  }

  // The eight id bytes are copied as they lie in memory into an integer, the form in which
  // LiveBlock takes the session that a player block names.
  tl_uint64 OurSessionId() {
    XSESSION_INFO info;
    session_->CopySessionInfo(&info);
    tl_uint64 id;
    std::memcpy(&id, info.sessionID, 8);
    return id;
  }

  // A peer at 127.0.0.card opens a connection to us.
  Peer Arrive(tl_uint64 userId, tl_uint8 card, const std::string& name = "Peer") {
    Peer p;
    p.userId = userId;
    p.card = card;
    p.name = name;
    MemorySocket* s = Main();
    // Builds 127.0.0.card in host order: card 5 gives 0x7F000005. MemberOf compares with the same
    // expression, so the two must stay alike.
    const tl_uint32 address = 0x7F000000u | card;
    p.channel = s->AddIncoming(address, 10010);
    // The answer 1 means that the connection is taken; the test with two sessions on one port
    // expects 2 for a refusal. The open is raised afterwards, as a connection must be accepted
    // before it can stand.
    EXPECT_EQ(1, s->Raise(TLNW::SOCKET_EVENT_UNKNOWN_PEER, p.channel, address, 10010));
    s->Raise(TLNW::SOCKET_EVENT_OPEN, p.channel, address, 10010);
    // Gives the session its passes to take the new connection in. The peer is then a member that
    // is still joining, with no slot until AskForSlot.
    Pump(3);
    return p;
  }
  // Carries this session's id, so the block fits the session hosted at the moment of the call. It
  // has to be built again after a new session is hosted.
  blocktest::Bytes Block(const Peer& p) { return blocktest::LiveBlock(p.userId, p.card, p.name, OurSessionId()); }
  void Send(const Peer& p, const blocktest::Bytes& message) {
    // The frame goes into the input of the peer's own channel, so the session attributes the
    // message to that peer, whatever identity the body claims. Several tests use this difference.
    Main()->Find(p.channel)->input.Feed(sessiontest::Frame(message.data));
    Pump(2);  // the socket's pump receives it, the session's next pass reads it
  }
  void AskForSlot(const Peer& p, bool privateSlot) {
    // The body is one byte for the wanted slot, 1 for private and 0 for public, followed by the
    // peer's player block.
    Send(p, blocktest::Header(33).U8(privateSlot ? 1 : 0).Append(Block(p)));
  }
  // Arrives, asks for a public slot and pumps until joined.
  Peer Admit(tl_uint64 userId, tl_uint8 card) {
    // Takes 15 passes in all: 3 to arrive, 2 to send and 10 to settle, which is 300 ms of clock.
    // It does not check the outcome, so a test that depends on the joined stage checks it itself.
    Peer p = Arrive(userId, card);
    AskForSlot(p, false);
    Pump(10);
    return p;
  }
  void Drop(const Peer& p) {
    // Entered as ended beforehand, so that Pump does not report a second end if the session closes
    // the channel in reply. The session reacts in the passes that follow, not in this call.
    ended_.insert(p.channel);
    Main()->Raise(TLNW::SOCKET_EVENT_CLOSE, p.channel, 0x7F000000u | p.card, 10010);
  }
  // The kinds of the messages sent to the peer, in order.
  std::vector<tl_uint8> SentKinds(const Peer& p) {
    // Covers everything sent since the connection was made. To see the effect of one step, compare
    // counts from before and after it.
    std::vector<tl_uint8> kinds;
    const std::vector<tl_uint8>& bytes = Main()->Find(p.channel)->output.sent;
    for (size_t at = 0; at + 2 <= bytes.size();) {
      // Each frame starts with its length as two bytes, high byte first, not counting those two.
      // Bytes 0x01 0x04 mean 260 bytes of message, and the next frame starts 262 bytes further on.
      const size_t n = (size_t(bytes[at]) << 8) | bytes[at + 1];
      // The kind is the seventh byte of the message, so a shorter one has none. A frame whose end
      // has not been sent yet is left out, and the step below then leads past the end and stops
      // the loop.
      if (n >= 7 && at + 2 + n <= bytes.size()) kinds.push_back(bytes[at + 2 + 6]);
      at += 2 + n;
    }
    return kinds;
  }
  static int Count(const std::vector<tl_uint8>& kinds, tl_uint8 kind) {
    int n = 0;
    for (tl_uint8 k : kinds) n += k == kind;
    return n;
  }
  Xbox360LiveSessionMemberLight* MemberOf(const Peer& p) {
    // Matches the address and not the user id, so two peers with one user id, or a peer with a
    // forged block, stay distinct. Null means that the peer is no member any more; look it up
    // again after pumping instead of keeping the pointer over a departure.
    for (tl_size i = 0; i < session_->GetMemberCount(); ++i) {
      auto* m = static_cast<Xbox360LiveSessionMemberLight*>(session_->GetMember(i));
      if (!m->IsLocal() && m->handle.GetAddress() == (0x7F000000u | p.card)) return m;
    }
    return nullptr;
  }
  SessionMemberLight* Local() { return session_->FindLocalMember(); }

  TLWLD::SocketManager* manager_ = nullptr;
  Xbox360LiveSessionLight* session_ = nullptr;
  // Belongs to the channels of one socket. Tests that host several sessions with peers clear it in
  // between, since an old entry would swallow the close of a new channel with the same number.
  std::set<tl_int32> ended_;
};

TEST_F(LightSessionTest, CreationFlagsFollowTheSessionKindAndItsProperties) {
  struct Case {
    bool internal;
    std::vector<WLValue> values;
    tl_uint32 flags;
    int qos;
  };
  // The second row is the base, 0x2F. Without key 0x80000009 the bit 0x400 is added, giving 0x42F;
  // without 0x8000000D the bit 0x200, giving 0x22F. The key 32778 adds 0x10, and 0x400 as well
  // although 0x80000009 is set: 0x43F. The internal session has 0x29 and answers no quality
  // probes.
  const Case cases[] = {
      {true, {}, 0x29, 0},
      {false, {V(0x80000009u, 1), V(0x8000000Du, 1)}, 0x2F, 1},
      // Ranked: join in progress is never allowed in a ranked session.
      {false, {V(32778, 0), V(0x80000009u, 1), V(0x8000000Du, 1)}, 0x43F, 1},
      {false, {V(0x8000000Du, 1)}, 0x42F, 1},
      {false, {V(0x80000009u, 1)}, 0x22F, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    g_qosCalls = 0;
    WLVector<WLValue> values(c.values.begin(), c.values.end());
    Host(values, c.internal);
    EXPECT_EQ(c.flags, session_->GetCreateFlags());
    EXPECT_EQ(c.qos, g_qosCalls);
    // Release and null go together, or TearDown would release the session a second time. The
    // platform's sessions are then emptied so the next case starts without the one just hosted.
    session_->Release();
    session_ = nullptr;
    XLiveLocalResetSessions();
  }
}

TEST_F(LightSessionTest, SlotCountsComeFromTheTotalAndPrivateKeys) {
  struct Case {
    std::vector<WLValue> values;
    tl_uint32 publicSlots, privateSlots;
  };
  // With no keys there are two public slots. The first key is the total and the second the private
  // share of it, so 4 and 1 give 4 - 1 = 3 public and 1 private.
  const Case cases[] = {{{}, 2, 0}, {{V(0x80000001u, 4), V(0x80000002u, 1)}, 3, 1}};
  for (const Case& c : cases) {
    Host(WLVector<WLValue>(c.values.begin(), c.values.end()));
    EXPECT_EQ(c.publicSlots, session_->GetPublicSlots());
    EXPECT_EQ(c.privateSlots, session_->GetPrivateSlots());
    session_->Release();
    session_ = nullptr;
    XLiveLocalResetSessions();
  }
}

TEST_F(LightSessionTest, AHostedSessionPostsItsCreationAndTheLocalMemberNeverConnects) {
  Make();
  // A session object that has been made but not created has no platform session yet. It can be
  // released in that state, and the hosted one below replaces it.
  EXPECT_EQ(nullptr, session_->GetPlatformSessionHandle());
  session_->Release();
  session_ = nullptr;
  Host({});
  EXPECT_NE(nullptr, session_->GetPlatformSessionHandle());
  EXPECT_TRUE(Seen(7));
  EXPECT_TRUE(Seen(14));
  EXPECT_TRUE(Seen(17));
  EXPECT_TRUE(Seen(18));
  // The memory socket lists the connections this machine opens. It stays empty because the local
  // member needs none to itself.
  EXPECT_TRUE(Main()->connects.empty());
  EXPECT_TRUE(session_->IsHost());
  ASSERT_NE(nullptr, Local());
  EXPECT_TRUE(Local()->hostMark);
  // The game's kick of its own player is refused and queues nothing.
  EXPECT_FALSE(session_->Kick(Local()->handle, TLWLD::kLeaveKickedByHost));
  EXPECT_TRUE(session_->IsIdle());
  // The session was made with an empty list of socket descriptions and given no settings later, so
  // neither id has a stream and the answer is null.
  EXPECT_EQ(nullptr, session_->GetMultiOutputStream(static_cast<tl_int32>(0x80000001u)));
  EXPECT_EQ(nullptr, session_->GetMultiOutputStream(5));
}

TEST_F(LightSessionTest, APeerIsAdmittedByItsSlotRequestAndSeesTheSessionState) {
  Host({});
  Peer p = Arrive(0x1111, 5);
  Xbox360LiveSessionMemberLight* m = MemberOf(p);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(SessionMemberLight::kStageJoining, m->stage);
  // Hosting has already posted event 14 for the local member. Without the clear the check below
  // would pass before the peer joined.
  g_events.clear();
  AskForSlot(p, false);
  Pump(10);
  EXPECT_EQ(SessionMemberLight::kStageJoined, m->stage);
  EXPECT_EQ(0x1111u, m->userId);
  EXPECT_EQ(Xbox360LiveSessionMemberLight::kSlotPublic, m->slotKind);
  EXPECT_TRUE(Seen(14));
  // The admitted peer is sent exactly one message 32, the session state whose layout the member
  // tests write by hand.
  EXPECT_EQ(1, Count(SentKinds(p), 32));
  WLVector<TLWL::WLRefHandle> members;
  session_->GetMembers(members);
  EXPECT_EQ(2u, members.size());

  // The peer goes: it leaves and the others hear of it.
  g_events.clear();
  Drop(p);
  Pump(5);
  EXPECT_TRUE(Seen(15));
  EXPECT_EQ(1u, session_->GetMemberCount());
}

// A peer this machine already knows from another session (its address was translated
// under that session's id, so its player data names that session) is refused only where
// another session listens on the same port; on ports that only this session uses it is
// this session's peer and is admitted.
TEST_F(LightSessionTest, APeerKnownFromAnotherSessionIsRefusedOnlyWhereSessionsShareAPort) {
  // Stands in for a second session on the port: it resolves no member and accepts no connection.
  // Its presence as a listener is what matters for the refusal.
  struct OtherSession : TLWLD::SocketManager::ManagerListener {
    TLWL::WLRefHandle ResolveMember(const TLNW::TLSocketEvent&) override { return TLWL::WLRefHandle(); }
    void OnMemberConnected(const TLWL::WLRefHandle&) override {}
    void OnMemberDisconnected(const TLWL::WLRefHandle&, tl_uint16, const void*, tl_uint32) override {}
    bool AcceptConnection(const TLNW::TLSocketEvent&) override { return false; }
    void OnMemberNotice(const TLWL::WLRefHandle&) override {}
  } other;
  Host({});
  XNADDR known = {};
  known.ina[0] = 127;
  known.ina[3] = 9;
  known.abEnet[5] = 9;
  const tl_uint8 otherSessionId[8] = {0x42, 1, 2, 3, 4, 5, 6, 7};
  in_addr translated;
  ASSERT_EQ(0, XNetXnAddrToInAddr(&known, otherSessionId, &translated));
  ASSERT_NE(0u, OurSessionId());

  const TLWLD::WLSocketDescriptor& main = session_->GetMainSocket();
  ASSERT_TRUE(manager_->AddListener(main, &other));
  MemorySocket* s = Main();
  const tl_uint32 address = 0x7F000009u;
  // Arrive is not used here because it expects the answer 1. The refusal must also leave no trace,
  // so the local member is still the only one.
  const tl_int32 refused = s->AddIncoming(address, 10010);
  EXPECT_EQ(2, s->Raise(TLNW::SOCKET_EVENT_UNKNOWN_PEER, refused, address, 10010));
  EXPECT_EQ(1u, session_->GetMemberCount());

  // From here the port belongs to this session alone. The same address, still tied to the other
  // id, is now accepted by Arrive and can join.
  manager_->RemoveListener(main, &other);
  Peer p = Arrive(0x99, 9);
  Xbox360LiveSessionMemberLight* m = MemberOf(p);
  ASSERT_NE(nullptr, m);
  AskForSlot(p, false);
  Pump(10);
  EXPECT_EQ(SessionMemberLight::kStageJoined, m->stage);
}

TEST_F(LightSessionTest, PrivateRequestsFallBackToPublicSlotsAndTheRestAreTurnedAway) {
  // Three slots, one private, leave two public, and the local member holds one of those. The first
  // peer gets the private slot, the second asks for private and gets the last public one, and
  // nothing is left for the third.
  Host({V(0x80000001u, 3), V(0x80000002u, 1)});
  Peer first = Arrive(0x21, 5);
  AskForSlot(first, true);
  Peer second = Arrive(0x22, 6);
  AskForSlot(second, true);
  Peer third = Arrive(0x23, 7);
  // The third is a member while it is still joining, since slots are handed out at the request and
  // not at the connection. Its removal below therefore comes from the refused request.
  ASSERT_NE(nullptr, MemberOf(third));
  AskForSlot(third, true);
  Pump(10);
  ASSERT_NE(nullptr, MemberOf(first));
  ASSERT_NE(nullptr, MemberOf(second));
  EXPECT_EQ(Xbox360LiveSessionMemberLight::kSlotPrivate, MemberOf(first)->slotKind);
  EXPECT_EQ(Xbox360LiveSessionMemberLight::kSlotPublic, MemberOf(second)->slotKind);
  EXPECT_EQ(nullptr, MemberOf(third));
}

TEST_F(LightSessionTest, ARemoteMemberWhoseUserIdOccursTwiceNeverJoins) {
  Host({V(0x80000001u, 4)});
  Peer first = Admit(0x31, 5);
  // Same user id, different address. Four slots leave room for both, so the twin is turned away
  // for its id and not for lack of space, and the member that came first keeps its place.
  Peer twin = Arrive(0x31, 6);
  ASSERT_NE(nullptr, MemberOf(twin));
  AskForSlot(twin, false);
  Pump(10);
  ASSERT_NE(nullptr, MemberOf(first));
  EXPECT_EQ(SessionMemberLight::kStageJoined, MemberOf(first)->stage);
  EXPECT_EQ(nullptr, MemberOf(twin));
}

TEST_F(LightSessionTest, MalformedAndForeignMessagesChangeNothing) {
  Host({V(0x80000001u, 4)});
  Peer p = Admit(0x41, 5);
  // The peer has to be fully joined, so that the messages below are ignored for their sender or
  // their content and not because the sender is still joining.
  ASSERT_EQ(SessionMemberLight::kStageJoined, MemberOf(p)->stage);
  // A member that is not the host can neither kick, start, open, list nor re-host.
  Send(p, blocktest::Header(46).U32(TLWLD::kLeaveKickedByHost));
  Send(p, blocktest::Header(29));
  Send(p, blocktest::Header(30));
  Send(p, blocktest::Header(43).U8(1).Append(blocktest::LiveBlock(0x41, 5, "Peer", OurSessionId())));
  // The filler takes the place of the session info, which the migration test below writes there as
  // a real XSESSION_INFO.
  Send(p, blocktest::Header(44).Fill(60).U8(1).Append(Block(p)));
  // Bad frames, short bodies and unknown kinds.
  Send(p, blocktest::Header(24, 999));
  Send(p, blocktest::Header(34));
  Send(p, blocktest::Header(200));
  // A single byte inside a proper frame, too short to hold even the position of the message kind.
  Send(p, blocktest::Bytes().U8('X'));
  Pump(10);
  EXPECT_EQ(SessionLightImpl::kInSession, session_->GetState());
  EXPECT_TRUE(session_->IsHost());
  EXPECT_TRUE(Local()->hostMark);
  EXPECT_FALSE(MemberOf(p)->hostMark);
  // Event 12 would report a leave and event 30 a kick. Neither may follow from what a plain member
  // sends.
  EXPECT_FALSE(Seen(12));
  EXPECT_FALSE(Seen(30));
  EXPECT_EQ(SessionMemberLight::kStageJoined, MemberOf(p)->stage);
}

TEST_F(LightSessionTest, TheMemberListGoesEveryFourSecondsToJoinedRemoteMembersOnly) {
  Host({V(0x80000001u, 4)});
  Peer joined = Admit(0x51, 5);
  Peer waiting = Arrive(0x52, 6);  // never asks for a slot: stays joining
  // Lists may have gone out during the admission already, so the test compares against this count.
  const int before = Count(SentKinds(joined), 10);
  // 41 passes of 100 ms cross one four-second boundary, and the next 40 cross a second one. The
  // larger step keeps the number of passes small.
  Pump(4100 / 100, 100);
  const int after = Count(SentKinds(joined), 10);
  EXPECT_EQ(1, after - before);
  Pump(4000 / 100, 100);
  EXPECT_EQ(2, Count(SentKinds(joined), 10) - before);
  EXPECT_EQ(0, Count(SentKinds(waiting), 10));
}

TEST_F(LightSessionTest, StartLeaveWhileTheJoinWaitsFailsTheJoinWithoutEvents) {
  Host({});
  Peer p = Arrive(0x61, 5);
  ASSERT_NE(nullptr, MemberOf(p));
  g_events.clear();
  // Acts on a member that has connected but has no slot. Since its joining was never announced,
  // neither 14 nor a departure 15 may be posted; the events were cleared because hosting had
  // posted a 14.
  MemberOf(p)->StartLeave();
  Pump(5);
  EXPECT_EQ(nullptr, MemberOf(p));
  EXPECT_FALSE(Seen(14));
  EXPECT_FALSE(Seen(15));
}

TEST_F(LightSessionTest, TheSyncCheckKicksTheLaterOfEqualReportersSilently) {
  Host({V(0x80000001u, 4)});
  Peer early = Admit(0x71, 5);
  // Sets the two join times apart by at least 500 ms. The check decides by the later join time, so
  // equal times would leave the outcome open.
  Pump(5, 100);
  Peer late = Admit(0x72, 6);
  ASSERT_GT(MemberOf(late)->joinTime, MemberOf(early)->joinTime);
  // Both peers report the same value 3, so the reports give no reason to prefer one and the join
  // time decides.
  Send(early, blocktest::Header(34).U8(3));
  Send(late, blocktest::Header(34).U8(3));
  g_events.clear();
  // The kick is due between about 14 and 16 seconds after the reports: none after the first 140
  // passes, one after 20 more. It goes to the later peer only, and no event 19 is posted for it.
  Pump(14000 / 100, 100);
  EXPECT_EQ(0, Count(SentKinds(late), 46));
  Pump(2000 / 100, 100);
  EXPECT_EQ(1, Count(SentKinds(late), 46));
  EXPECT_EQ(0, Count(SentKinds(early), 46));
  EXPECT_FALSE(Seen(19));
}

TEST_F(LightSessionTest, LeaveWhileIdleFailsAndPostsItsFailure) {
  Make();
  // The call returns true because the request is queued. That there is no session to leave shows
  // later, in the result of event 12.
  ASSERT_TRUE(session_->Leave(TLWLD::kLeaveByGame));
  Pump(3);
  const Posted* e = Find(12);
  ASSERT_NE(nullptr, e);
  EXPECT_FALSE(e->result);
}

TEST_F(LightSessionTest, AnInternalSessionKeepsItsPortAndPostsNothing) {
  Make(true);
  TLWLD::WLSocketDescriptorList list;
  TLWLD::WLSocketDescriptor d;
  d.id = static_cast<tl_int32>(0x80000001u);
  d.kind = 4097;
  d.port = 7777;
  list.push_back(d);
  // The settings name another id and port 7777. An internal session ignores them, and its main
  // socket stays at port 10011 with buffers of 256.
  session_->SetSocketSettings(list);
  EXPECT_EQ(10011, session_->GetMainSocket().port);
  EXPECT_EQ(256, session_->GetMainSocket().bufferSizeA);
  ASSERT_TRUE(session_->Leave(TLWLD::kLeaveByGame));
  Pump(3);
  // Posted directly, this event does come through. That it is the only one in the list shows that
  // the leave before it posted nothing, not that posting was broken.
  session_->PostResult(30, true, 0);
  ASSERT_EQ(1u, g_events.size());
  EXPECT_EQ(30, g_events[0].kind);
}

TEST_F(LightSessionTest, LeaveTakesTheDeleteResultsThatMeanTheSessionIsGone) {
  struct Case {
    DWORD answer;
    bool success;
  };
  // Besides 0 two error answers count as a completed delete; any other failure, here 0x80004005,
  // fails the leave.
  const Case cases[] = {{0, true}, {0x80155206u, true}, {0x8015520Eu, true}, {0x80004005u, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Host({});
    TLWLD::XSessionPlatformCalls calls;
    calls.remove = &FakeDelete;
    g_deleteAnswer = c.answer;
    TLWLD::SetXSessionPlatformCalls(&calls);
    g_events.clear();
    ASSERT_TRUE(session_->Leave(TLWLD::kLeaveByGame));
    // The return value is not used: in the failing case PumpFor sees no successful event 12 and
    // runs through all its passes. The result is read through Find.
    PumpFor(12);
    const Posted* e = Find(12);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(c.success, e->result);
    if (c.success) {
      EXPECT_EQ(static_cast<tl_int32>(TLWLD::kLeaveByGame), e->value);
    }
    // The session goes idle in both outcomes. Only after a successful delete must the platform
    // handle be gone too.
    EXPECT_EQ(SessionLightImpl::kIdle, session_->GetState());
    if (c.success) {
      EXPECT_EQ(nullptr, session_->GetPlatformSessionHandle());
    }
    // The fake is taken out before the release, so whatever the session still deletes then, and
    // the next case, no longer go through it.
    TLWLD::SetXSessionPlatformCalls(nullptr);
    session_->Release();
    session_ = nullptr;
    XLiveLocalResetSessions();
  }
}

TEST_F(LightSessionTest, AnEndTakesAStartedSessionBackIntoTheSession) {
  struct Case {
    DWORD answer;
    bool ends;
  };
  const Case cases[] = {{0, true}, {0x80155206u, true}, {0x80004005u, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Host({V(0x80000001u, 4)});
    Admit(0xE1, 5);
    // Only a started session ends.
    ASSERT_TRUE(session_->RequestEnd());
    Pump(3);
    // A request to end an unstarted session is queued like any other and fails through event 27,
    // leaving the state as it was.
    ASSERT_NE(nullptr, Find(27));
    EXPECT_FALSE(Find(27)->result);
    EXPECT_EQ(SessionLightImpl::kInSession, session_->GetState());
    ASSERT_TRUE(session_->RequestStart(false));
    // The peer is fed no answers here. This session is not ranked, so its start completes without
    // them, unlike the ranked start further down.
    ASSERT_TRUE(PumpFor(26));
    ASSERT_EQ(SessionLightImpl::kStarted, session_->GetState());

    TLWLD::XSessionPlatformCalls calls;
    calls.end = &FakeEnd;
    g_endAnswer = c.answer;
    TLWLD::SetXSessionPlatformCalls(&calls);
    // The refused request above has left a failed event 27. Find returns the first of a kind, so
    // without the clear the checks would read that one.
    g_events.clear();
    const int qos = g_qosCalls;
    ASSERT_TRUE(session_->RequestEnd());
    Pump(5);
    const Posted* e = Find(27);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(c.ends, e->result);
    EXPECT_EQ(c.ends ? SessionLightImpl::kInSession : SessionLightImpl::kStarted, session_->GetState());
    // Compared with the count just before the request, because hosting has already made calls of
    // its own. A failed end leaves the session started and must add none.
    EXPECT_EQ(c.ends ? qos + 1 : qos, g_qosCalls);  // the host answers quality probes again
    TLWLD::SetXSessionPlatformCalls(nullptr);
    session_->Release();
    session_ = nullptr;
    g_events.clear();
    ended_.clear();
    XLiveLocalResetSessions();
  }
}

TEST_F(LightSessionTest, TheHostHandsItsRoleToAJoinedRemoteMember) {
  Host({V(0x80000001u, 4)});
  Peer p = Admit(0xE5, 5);
  // A hand-over to the local member is refused at once by the return value, with nothing queued
  // and so no event 20.
  EXPECT_FALSE(session_->HandOverHost(Local()->handle));
  EXPECT_FALSE(Find(20));
  ASSERT_TRUE(session_->HandOverHost(MemberOf(p)->handle));
  ASSERT_TRUE(PumpFor(20));
  EXPECT_EQ(1, Count(SentKinds(p), 43));
  // A machine that is not the host hands nothing over.
  g_events.clear();
  // Takes the host role away directly, without a message. The request is then accepted and fails
  // later with event 20, and the count of messages 43 stays at the one sent before.
  session_->host_ = false;
  ASSERT_TRUE(session_->HandOverHost(MemberOf(p)->handle));
  Pump(3);
  ASSERT_NE(nullptr, Find(20));
  EXPECT_FALSE(Find(20)->result);
  EXPECT_EQ(1, Count(SentKinds(p), 43));
}

TEST_F(LightSessionTest, ModifySendsJoinableOrNotJoinable) {
  Host({V(0x80000001u, 4)});
  Peer p = Admit(0x81, 5);
  ASSERT_TRUE(session_->RequestJoinable(true));
  // Waits for the first change to finish before the second is requested, which fixes the order in
  // which messages 30 and 31 reach the peer.
  PumpFor(24);
  ASSERT_TRUE(session_->RequestJoinable(false));
  PumpFor(25);
  const std::vector<tl_uint8> kinds = SentKinds(p);
  ASSERT_GE(kinds.size(), 2u);
  EXPECT_EQ(30, kinds[kinds.size() - 2]);
  EXPECT_EQ(31, kinds[kinds.size() - 1]);
  // Both bits of the mask must be set once the session is closed to joining again.
  EXPECT_EQ(Xbox360LiveSessionLight::kFlagNoJoinInProgress | 0x200u, session_->GetCreateFlags() & 0x600u);
}

TEST_F(LightSessionTest, APropertyUpdateIsMergedAndSentToTheMembers) {
  Host({V(0x80000001u, 4), V(0x10000005u, 1)});
  Peer p = Admit(0x85, 5);
  // One key exists already with the value 1 and the other is new, so the update has to replace the
  // first and add the second. Both travel in a single message 24.
  ASSERT_TRUE(session_->UpdateProperties({V(0x10000005u, 9), V(0x10000006u, 3)}));
  ASSERT_TRUE(PumpFor(29));
  int five = -1, six = -1;
  for (const WLValue& v : session_->properties_) {
    if (v.GetKey() == 0x10000005) five = v.ToInt32();
    if (v.GetKey() == 0x10000006) six = v.ToInt32();
  }
  EXPECT_EQ(9, five);
  EXPECT_EQ(3, six);
  EXPECT_EQ(1, Count(SentKinds(p), 24));
}

TEST_F(LightSessionTest, ARankedStartDropsSilentMembersAndListsTheRest) {
  Host({V(32778, 0), V(0x80000001u, 4)});
  Peer answers = Admit(0x91, 5);
  Peer silent = Admit(0x92, 6);
  ASSERT_TRUE(session_->RequestStart(false));
  Pump(3);
  // Message 6 asks both members, and one replies with message 26. Message and event kinds are
  // separate numberings: the event 26 awaited below has nothing to do with that reply.
  EXPECT_EQ(1, Count(SentKinds(answers), 6));
  EXPECT_EQ(1, Count(SentKinds(silent), 6));
  Send(answers, blocktest::Header(26));
  // The wait for replies is about ten seconds. After nine the silent member is still there; 1.5
  // seconds later message 7 goes to the one that replied, and the silent one gets none.
  Pump(9000 / 100, 100);
  EXPECT_NE(nullptr, MemberOf(silent));
  Pump(1500 / 100, 100);
  EXPECT_EQ(1, Count(SentKinds(answers), 7));
  EXPECT_EQ(0, Count(SentKinds(silent), 7));
  // The second reply, to message 7, lets the start finish. Message 29 then tells the remaining
  // member, and the silent one is gone from the session.
  Send(answers, blocktest::Header(28));
  EXPECT_TRUE(PumpFor(26));
  EXPECT_EQ(SessionLightImpl::kStarted, session_->GetState());
  EXPECT_EQ(1, Count(SentKinds(answers), 29));
  EXPECT_EQ(nullptr, MemberOf(silent));
}

// The game's thread asks and queues while the middleware's main thread runs the session
// and its sockets; every answer comes under the session's lock.
TEST_F(LightSessionTest, TheGamesCallsRunBesideTheMainThreadsPasses) {
  Host({V(0x80000001u, 4)});
  Peer p = Admit(0x95, 5);
  ASSERT_NE(nullptr, MemberOf(p));
  // The game's thread is the helper here; the test's own thread plays the main thread.
  std::atomic<bool> done{false};
  std::atomic<int> wrongState{0};
  std::atomic<int> asked{0};
  // No fatal assertion may stand between here and the join: it would return from the test, and
  // destroying a running std::thread ends the program. Wrong answers are counted instead and
  // checked after the join.
  std::thread game([&] {
    while (!done) {
      WLVector<TLWL::WLRefHandle> members;
      session_->GetMembers(members);
      // The local member and one peer make two at most, and the session stays up throughout, so a
      // larger list or an idle state would be a half-made change seen from outside.
      if (members.size() > 2u || session_->GetState() == SessionLightImpl::kIdle) ++wrongState;
      session_->IsIdle();
      session_->GetHostMember();
      TLWL::WLSessionInfo info;
      session_->FillSessionInfo(info, 1);
      // The count is raised after the test, so updates are queued at rounds 0, 50, 100 and so on,
      // with the values 1, 51 and 101. A value that changes each time keeps the updates distinct.
      if (asked++ % 50 == 0) session_->UpdateProperties({V(0x10000001u, asked.load())});
    }
  });
  // Runs at least 400 passes and goes on until the other thread has made 100 rounds. Otherwise a
  // slow start of that thread could let the test finish with hardly any overlap.
  for (int i = 0; i < 400 || asked.load() < 100; ++i) {
    g_now += 20;
    session_->Update();
    manager_->Update();
  }
  done = true;
  game.join();
  EXPECT_EQ(0, wrongState.load());
  // The property updates the game's thread queued go out in turn; on a loaded machine it
  // may have run far ahead of this thread, so the passes allowed grow with what it queued.
  const int queued = asked.load() / 50 + 1;
  // After 130 rounds, 130 / 50 + 1 = 3 updates have been queued and up to 20 + 30 = 50 passes are
  // allowed. The loop ends as soon as the session is idle.
  for (int i = 0; i < 20 + 10 * queued && !session_->IsIdle(); ++i) Pump();
  EXPECT_TRUE(session_->IsIdle()) << queued << " property updates queued";
  EXPECT_TRUE(Seen(29));
}

// This machine as a member: the test hands the host mark to a remote member.
class LightSessionMemberTest : public LightSessionTest {
 protected:
  // Hosts for real, admits a peer and then turns the roles round by hand. The session's own flag
  // and the marks of both members must change together, and the pass at the end lets the session
  // run once in the new role.
  Peer BecomeMemberOf(std::vector<WLValue> values) {
    Host(WLVector<WLValue>(values.begin(), values.end()));
    Peer host = Admit(0xA1, 5);
    Local()->hostMark = false;
    session_->host_ = false;
    MemberOf(host)->hostMark = true;
    Pump();
    return host;
  }
};

TEST_F(LightSessionMemberTest, WithoutHandOverTheHostsLossLeavesTheSession) {
  // Property 0x80000006 is not set, so the session may not pass to another member. Losing the host
  // then means leaving, and the reason arrives as the value of event 12.
  Peer host = BecomeMemberOf({V(0x80000001u, 4)});
  g_events.clear();
  Drop(host);
  ASSERT_TRUE(PumpFor(12));
  EXPECT_EQ(static_cast<tl_int32>(TLWLD::kLeaveHostGone), Find(12)->value);
}

TEST_F(LightSessionMemberTest, WithHandOverTheLocalMemberIsElectedAfterTheWaits) {
  Peer host = BecomeMemberOf({V(0x80000001u, 4), V(0x80000006u, 1)});
  // The member with the highest user id is elected, so this one must be lower for the local member
  // to win.
  Peer other = Admit(0x0B, 6);  // a lower user id than ours
  (void)other;
  g_events.clear();
  Drop(host);
  // The waits follow from the passes: the host is missing at once, still nobody replaces it after
  // 9.1 seconds, the others are asked with message 11 by 10.6 seconds, and the local member is
  // host by 16.6 seconds.
  Pump(5);
  EXPECT_EQ(SessionLightImpl::kHostMissing, session_->GetMonitorStage());
  Pump(9000 / 100, 100);
  EXPECT_FALSE(session_->IsHost());
  Pump(1500 / 100, 100);
  EXPECT_EQ(SessionLightImpl::kAwaitingAnswers, session_->GetMonitorStage());
  EXPECT_EQ(1, Count(SentKinds(other), 11));
  Pump(6000 / 100, 100);
  EXPECT_TRUE(session_->IsHost());
  EXPECT_TRUE(Local()->hostMark);
  EXPECT_TRUE(Seen(18));
  // The new host announces itself with message 44. The session survives the change, so no leave is
  // posted.
  EXPECT_EQ(1, Count(SentKinds(other), 44));
  EXPECT_FALSE(Seen(12));
}

TEST_F(LightSessionMemberTest, HostAnswersCountOnlyWhileTheMembersAreAsked) {
  Peer host = BecomeMemberOf({V(0x80000001u, 4), V(0x80000006u, 1)});
  Peer other = Admit(0x0C, 6);
  MemberOf(host)->hostMark = false;  // the host mark is lost; the host still a member
  // Outside the wait an answer naming a known member changes nothing.
  Send(other, blocktest::Header(35).Append(Block(host)));
  EXPECT_FALSE(MemberOf(host)->hostMark);
  // Puts the session into the waiting stage directly instead of letting ten seconds pass. The same
  // message as before now sets the mark, so the stage alone makes the difference.
  session_->monitorStage_ = SessionLightImpl::kAwaitingAnswers;
  Send(other, blocktest::Header(35).Append(Block(host)));
  EXPECT_TRUE(MemberOf(host)->hostMark);
}

TEST_F(LightSessionMemberTest, ASessionStateWithFewerThanTwoMembersLeaves) {
  Peer host = BecomeMemberOf({V(0x80000001u, 4)});
  g_events.clear();
  // Written as the flags, the public and private slots, one more byte and the number of members,
  // then each member's block with its slot byte. The list holds just the host, while a session
  // this machine belongs to has at least two.
  Send(host, blocktest::Header(32).U32(0x2E).U8(2).U8(0).U8(0).U8(1).Append(Block(host)).U8(0));
  ASSERT_TRUE(PumpFor(12));
  EXPECT_EQ(static_cast<tl_int32>(TLWLD::kLeaveBadSessionState), Find(12)->value);
}

TEST_F(LightSessionMemberTest, AnAwaitedMemberLeavingDuringTheJoinStaysPendingUntilItsDeparture) {
  Peer host = BecomeMemberOf({V(0x80000001u, 4)});
  Peer other = Admit(0x0D, 6);
  // Puts the session back into its creation and marks the other peer as awaited, the situation in
  // which a lost member is still accounted for.
  session_->state_ = SessionLightImpl::kCreating;
  MemberOf(other)->awaited = true;
  Drop(other);
  Pump(5);
  EXPECT_EQ(nullptr, MemberOf(other));
  // The member object is gone but its departure stays open as one pending entry. The host's
  // message 42 naming that player settles it.
  EXPECT_EQ(1u, session_->GetPendingCount());
  Send(host, blocktest::Header(42).Append(Block(other)));
  EXPECT_EQ(0u, session_->GetPendingCount());
  // The state was set by hand, so it is put back before TearDown releases the session.
  session_->state_ = SessionLightImpl::kInSession;
}

TEST_F(LightSessionMemberTest, AKickFromTheHostLeavesAndPostsTheKickedEvent) {
  Peer host = BecomeMemberOf({V(0x80000001u, 4)});
  g_events.clear();
  // The same message from a plain member is ignored in the malformed message test; here the sender
  // carries the host mark. Event 30 comes within the two passes of Send, and the leave follows
  // with the kick as its reason.
  Send(host, blocktest::Header(46).U32(TLWLD::kLeaveKickedByHost));
  EXPECT_TRUE(Seen(30));
  ASSERT_TRUE(PumpFor(12));
  EXPECT_EQ(static_cast<tl_int32>(TLWLD::kLeaveKickedByHost), Find(12)->value);
}

TEST_F(LightSessionMemberTest, TheHostsSessionStateIsMaskedAndBounded) {
  Peer host = BecomeMemberOf({V(0x80000001u, 4)});
  TLWLD::MessageBuilder own(256);
  // The local player's block is written by its own handle, since LiveBlock builds blocks for test
  // peers. The state message has to contain this machine's member.
  ASSERT_TRUE(Local()->handle.WriteForLightSession(&own, session_));
  blocktest::Bytes ownBlock;
  ownBlock.Raw(own.GetData(), own.GetSize());
  // All flag bits are set and the slot counts are 200 and 90. Unknown flags and the host flag must
  // be dropped, and both counts are cut to 32. The last byte, 1 after this machine's own block,
  // gives the local member a private slot.
  Send(host, blocktest::Header(32).U32(0xFFFFFFFFu).U8(200).U8(90).U8(0).U8(2).Append(Block(host)).U8(0)
                 .Append(ownBlock).U8(1));
  EXPECT_EQ(0u, session_->GetCreateFlags() & ~Xbox360LiveSessionLight::kKnownFlags);
  EXPECT_EQ(0u, session_->GetCreateFlags() & Xbox360LiveSessionLight::kFlagHost);
  EXPECT_EQ(32u, session_->GetPublicSlots());
  EXPECT_EQ(32u, session_->GetPrivateSlots());
  EXPECT_EQ(Xbox360LiveSessionMemberLight::kSlotPrivate, static_cast<Xbox360LiveSessionMemberLight*>(Local())->slotKind);
  EXPECT_EQ(SessionLightImpl::kInSession, session_->GetState());
}

TEST_F(LightSessionMemberTest, PlayerDataOfAnotherUserIsRefused) {
  Peer host = BecomeMemberOf({V(0x80000001u, 4)});
  // A copy, so card and channel stay those of the host and only the user id in the block differs
  // from the one the member joined with.
  Peer forger = host;
  forger.userId = 0xBAD;
  Send(host, blocktest::Header(47).Append(Block(forger)));
  EXPECT_EQ(0xA1u, MemberOf(host)->userId);
  EXPECT_EQ(SessionMemberLight::kStageJoined, MemberOf(host)->stage);
}

// One answer naming a member nobody knows does not end the session while another names
// a known one; answers naming only unknown members do, at the end of the wait.
TEST_F(LightSessionMemberTest, HostAnswersAreCountedBeforeTheSessionGivesUp) {
  for (bool alsoKnown : {false, true}) {
    SCOPED_TRACE(alsoKnown);
    Peer host = BecomeMemberOf({V(0x80000001u, 4), V(0x80000006u, 1)});
    Peer other = Admit(0xFFFFFFFFFFFF0000ull, 6);  // a higher user id than ours: not us
    Drop(host);
    // 10.5 seconds take the session past the missing-host wait and into the stage where answers
    // are counted.
    Pump(10500 / 100, 100);
    ASSERT_EQ(SessionLightImpl::kAwaitingAnswers, session_->GetMonitorStage());
    // Has no connection and is no member; it merely supplies the identity for a block that nobody
    // here knows.
    Peer stranger;
    stranger.userId = 0x777;
    stranger.card = 9;
    stranger.name = "Stranger";
    g_events.clear();
    Send(other, blocktest::Header(35).Append(Block(stranger)));
    // The second answer names the sender itself, a joined member. It must win over the unknown
    // name given just before by the same peer.
    if (alsoKnown) Send(other, blocktest::Header(35).Append(Block(other)));
    Pump(6000 / 100, 100);
    // Returns at once if the session has already left. When it stays, this runs four more seconds,
    // so a leave that came late would be caught as well.
    PumpFor(12);
    if (alsoKnown) {
      EXPECT_FALSE(Seen(12));
      EXPECT_TRUE(MemberOf(other)->hostMark);
    } else {
      ASSERT_TRUE(Seen(12));
      EXPECT_EQ(static_cast<tl_int32>(TLWLD::kLeaveHostGone), Find(12)->value);
    }
    session_->Release();
    session_ = nullptr;
    ended_.clear();
    XLiveLocalResetSessions();
  }
}

TEST_F(LightSessionTest, ALeavingHostHandsItsRoleToTheLastRemoteMember) {
  struct Case {
    const char* what;
    bool handOver;  // property 0x80000006
    int toLast;
  };
  for (const Case& c : {Case{"with hand-over", true, 1}, Case{"without hand-over", false, 0}}) {
    SCOPED_TRACE(c.what);
    std::vector<WLValue> values = {V(0x80000001u, 4)};
    if (c.handOver) values.push_back(V(0x80000006u, 1));
    Host(WLVector<WLValue>(values.begin(), values.end()));
    Peer first = Admit(0x61, 5);
    Peer last = Admit(0x62, 6);
    ASSERT_TRUE(session_->Leave(TLWLD::kLeaveByGame));
    Pump(2);  // the leave's first steps, while the sockets still stand
    EXPECT_EQ(0, Count(SentKinds(first), 43));
    // With property 0x80000006 the member that joined last gets message 43 and the earlier one
    // does not; without the property nobody does.
    EXPECT_EQ(c.toLast, Count(SentKinds(last), 43));
    ASSERT_TRUE(PumpFor(12));
    session_->Release();
    session_ = nullptr;
    g_events.clear();
    ended_.clear();
    XLiveLocalResetSessions();
  }
}

TEST_F(LightSessionMemberTest, AHandOverFromTheHostNamingThisMachineMakesItTheHost) {
  Peer host = BecomeMemberOf({V(0x80000001u, 4), V(0x80000006u, 1)});
  Peer other = Admit(0x0C, 6);
  ASSERT_EQ(SessionMemberLight::kStageJoined, MemberOf(other)->stage);
  g_events.clear();
  // A hand-over naming another member is that member's to take.
  Send(host, blocktest::Header(43).U8(1).Append(Block(other)));
  Pump(10);
  EXPECT_FALSE(session_->IsHost());
  EXPECT_EQ(0, Count(SentKinds(other), 44));
  // This machine's own member, written as the host writes it.
  TLWLD::MessageBuilder named(256);
  // The builder writes the message kind itself through Begin, so the finished bytes are sent
  // without a Header. The byte 1 stands where the hand-over above has it.
  ASSERT_TRUE(named.Begin(43) && named.U8(1) && Local()->handle.WriteForLightSession(&named, session_));
  Send(host, blocktest::Bytes().Raw(named.GetData(), named.GetSize()));
  Pump(10);
  EXPECT_TRUE(session_->IsHost());
  EXPECT_TRUE(Local()->hostMark);
  EXPECT_FALSE(MemberOf(host)->hostMark);
  // Becoming host by hand-over ends in the same announcement as an election: one message 44 to the
  // other member, plus events 17 and 18 here.
  EXPECT_EQ(1, Count(SentKinds(other), 44));
  EXPECT_TRUE(Seen(17));
  EXPECT_TRUE(Seen(18));
}

TEST_F(LightSessionMemberTest, AMigrationAnnounceIsTakenOnlyFromTheElectedMember) {
  Peer host = BecomeMemberOf({V(0x80000001u, 4), V(0x80000006u, 1)});
  Peer low = Admit(0x0E, 6);               // lower than ours
  Peer high = Admit(0xFFFFFFFFFFFF0001ull, 7);  // the highest
  Drop(host);
  Pump(10);
  XSESSION_INFO info{};
  // The announcements carry the present session's own info, so the refusals below depend on who
  // sends and who is named, not on a foreign session.
  session_->CopySessionInfo(&info);
  Send(low, blocktest::Header(44).Raw(&info, sizeof info).U8(1).Append(Block(low)));
  Pump(10);
  // The sender names itself but is not the highest remaining user id, so its claim is not taken.
  EXPECT_FALSE(MemberOf(low)->hostMark);
  // The elected member may not name another.
  Send(high, blocktest::Header(44).Raw(&info, sizeof info).U8(1).Append(Block(low)));
  Pump(10);
  EXPECT_FALSE(MemberOf(low)->hostMark);
  EXPECT_FALSE(MemberOf(high)->hostMark);
  // Sender and named member are both the elected one. All of this takes about a second, so the
  // announcement is accepted before the local waits have run out.
  Send(high, blocktest::Header(44).Raw(&info, sizeof info).U8(1).Append(Block(high)));
  Pump(10);
  EXPECT_TRUE(MemberOf(high)->hostMark);
  EXPECT_FALSE(session_->IsHost());
  EXPECT_EQ(SessionLightImpl::kHostPresent, session_->GetMonitorStage());
}

}  // namespace wl_light_test

namespace wl_light_test {

// The session's voice with the voice switch on: its voice socket, its registration and
// its members as talkers.
class LightSessionVoiceTest : public LightSessionTest {
 protected:
  // The base comes first because it installs a fresh set of services without a voice; UseVoice
  // then reads that set and adds one.
  void SetUp() override {
    LightSessionTest::SetUp();
    prefs_.ints["User.UserIndex"] = 0;
    prefs_.ints["User.SigninStatus"] = 1;  // signed in locally: every member with an id may talk
    TLWLD::SetCurrentUserRegistry(&prefs_);
    UseVoice(&voice_);
  }
  // The base releases the session first, while the voice chat and the user registry it may still
  // reach exist.
  void TearDown() override {
    LightSessionTest::TearDown();
    TLWLD::SetCurrentUserRegistry(nullptr);
  }
  // Changes the voice alone and keeps the clock, post function and sockets. It is called before
  // Make, so the next session starts with the wanted one.
  void UseVoice(TLWLD::Xbox360VoiceChat* voice) {
    TLWLD::SessionLightServices services = TLWLD::GetSessionLightServices();
    services.voice = voice;
    TLWLD::SetSessionLightServices(&services);
  }
  static TLWLD::WLSocketDescriptor D(tl_int32 id, tl_int32 kind, tl_uint16 port, tl_uint32 flags) {
    TLWLD::WLSocketDescriptor d;
    d.id = id;
    d.kind = kind;
    d.port = port;
    d.flags = flags;
    return d;
  }
  // Raises the open of every connection this machine made to the peer on the socket at
  // the port.
  void OpenOn(tl_uint16 port, const Peer& p) {
    TLWLD::Socket* socket = manager_->FindSocket(port);
    ASSERT_NE(nullptr, socket);
    auto* s = static_cast<MemorySocket*>(socket->GetEngineSocket());
    for (auto& entry : s->connections) {
      // Connections that are already up are skipped, so calling this again raises no second open
      // for them.
      if (entry.second->address == (0x7F000000u | p.card) && !entry.second->up) {
        s->Raise(TLNW::SOCKET_EVENT_OPEN, entry.first, entry.second->address, entry.second->port);
      }
    }
  }

  // Pumps, reporting the end of every connection this machine closed on the socket at the
  // port.
  void PumpClosingOn(tl_uint16 port, int passes) {
    for (int i = 0; i < passes; ++i) {
      Pump();
      TLWLD::Socket* socket = manager_->FindSocket(port);
      // The voice socket disappears when the session leaves; the passes still run, and there is
      // then nothing to close.
      if (!socket) continue;
      auto* s = static_cast<MemorySocket*>(socket->GetEngineSocket());
      for (tl_int32 channel : std::vector<tl_int32>(s->closes)) {
        if (voiceEnded_.insert(channel).second) s->Raise(TLNW::SOCKET_EVENT_CLOSE, channel);
      }
    }
  }

  sessiontest::Preferences prefs_;
  TLWLD::Xbox360VoiceChat voice_{true};
  // Kept apart from the set for the main socket, because a channel number identifies a connection
  // only within its own socket.
  std::set<tl_int32> voiceEnded_;
};

TEST_F(LightSessionVoiceTest, TheVoiceSocketIsChosenFromTheSettings) {
  constexpr tl_int32 kVoice = TLWLD::WLSocketDescriptor::kKindVoiceData;
  constexpr tl_int32 kDatagram = TLWLD::WLSocketDescriptor::kKindDatagram;
  constexpr tl_uint32 kReliable = TLWLD::WLSocketDescriptor::kFlagQvdp;
  constexpr tl_uint32 kUnordered = TLWLD::WLSocketDescriptor::kFlagQvdpUnordered;
  struct Case {
    const char* what;
    std::vector<TLWLD::WLSocketDescriptor> given;
    bool voiceOn;
    bool internal;
    tl_int32 chosenId;  // 0x80000000: none
    tl_uint16 chosenPort;
    tl_size extraCount;
  };
  // The order of preference is an unreliable voice description, then an unreliable datagram one,
  // then the built-in one with id 0 at port 10004. A built-in one adds an entry, so one given
  // description becomes two and none becomes one. An internal session keeps none of the given
  // ones.
  const std::vector<Case> cases = {
      {"an unreliable voice/data description", {D(5, kDatagram, 6001, 0), D(6, kVoice, 6002, 0)}, true, false, 6, 6002, 2},
      {"a reliable voice/data one is passed over", {D(5, kVoice, 6001, kReliable), D(6, kVoice, 6002, 0)}, true, false, 6, 6002, 2},
      {"an unreliable datagram description becomes the voice one", {D(5, kDatagram, 6001, kReliable), D(6, kDatagram, 6002, 0)}, true, false, 6, 6002, 2},
      {"only reliable ones: the built-in description is added", {D(5, kDatagram, 6001, kUnordered)}, true, false, 0, 10004, 2},
      {"no description at all", {}, true, false, 0, 10004, 1},
      {"voice off", {D(6, kVoice, 6002, 0)}, false, false, TLWLD::WLSocketDescriptor::kNoId, 0, 1},
      {"an internal session", {D(6, kVoice, 6002, 0)}, true, true, TLWLD::WLSocketDescriptor::kNoId, 0, 0},
  };
  TLWLD::Xbox360VoiceChat off(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseVoice(c.voiceOn ? &voice_ : &off);
    Make(c.internal);
    TLWLD::WLSocketDescriptorList list;
    for (const TLWLD::WLSocketDescriptor& d : c.given) list.push_back(d);
    session_->SetSocketSettings(list);
    const TLWLD::WLSocketDescriptor chosen = session_->GetVoiceSocket();
    EXPECT_EQ(c.chosenId, chosen.id);
    EXPECT_EQ(c.chosenPort, chosen.port);
    ASSERT_EQ(c.extraCount, session_->GetExtraSockets().size());
    if (chosen.IsValid()) {
      // Holds for the datagram rows too: a description chosen from those has its kind changed to
      // voice, in the returned copy as well as in the session's list.
      EXPECT_EQ(kVoice, chosen.kind);
      bool listed = false;
      for (const TLWLD::WLSocketDescriptor& d : session_->GetExtraSockets()) {
        listed |= d.id == chosen.id && d.port == chosen.port && d.kind == kVoice;
      }
      EXPECT_TRUE(listed);  // the session's sockets carry the voice
    }
    session_->Release();
    session_ = nullptr;
  }
}

TEST_F(LightSessionVoiceTest, TheSessionAndItsJoinedMembersAreRegisteredUntilTheyGo) {
  struct Case {
    const char* what;
    bool noVoiceForMembers;  // property 0x8000000C
    tl_size talkers;
  };
  for (const Case& c : {Case{"voice for members", false, 1}, Case{"no voice for members", true, 0}}) {
    SCOPED_TRACE(c.what);
    Make();
    // Has to happen between Make and Create, which is why Host is not used. Even an empty list
    // matters, as it makes the session choose its built-in voice socket.
    session_->SetSocketSettings(TLWLD::WLSocketDescriptorList());  // the built-in voice socket
    WLVector<WLValue> values;
    values.push_back(V(0x80000001u, 4));
    if (c.noVoiceForMembers) values.push_back(V(0x8000000Cu, 1));
    ASSERT_TRUE(session_->Create(values));
    for (int i = 0; i < 200 && session_->GetState() != SessionLightImpl::kInSession; ++i) Pump();
    ASSERT_EQ(SessionLightImpl::kInSession, session_->GetState());
    EXPECT_EQ(1u, voice_.GetSessionCount());
    EXPECT_EQ(0u, voice_.GetMemberCount(session_));  // the local player is not a talker

    Peer p = Arrive(0xB7, 9);
    // Arrive opens the main connection only. This one reports the connections that the session
    // made to the peer on the voice port as open.
    OpenOn(10004, p);
    AskForSlot(p, false);
    Pump(10);
    ASSERT_NE(nullptr, MemberOf(p));
    ASSERT_EQ(SessionMemberLight::kStageJoined, MemberOf(p)->stage);
    // The peer is joined in both cases; the property decides only whether the voice chat counts it
    // as a talker.
    EXPECT_EQ(c.talkers, voice_.GetMemberCount(session_));

    Drop(p);
    // The connection on the voice port has its own end, which Pump does not report because it
    // looks at the main socket.
    PumpClosingOn(10004, 10);
    EXPECT_EQ(nullptr, MemberOf(p));
    EXPECT_EQ(0u, voice_.GetMemberCount(session_));

    ASSERT_TRUE(session_->Leave(TLWLD::kLeaveByGame));
    ASSERT_TRUE(PumpFor(12));
    EXPECT_EQ(0u, voice_.GetSessionCount());
    session_->Release();
    session_ = nullptr;
    g_events.clear();
    ended_.clear();
    voiceEnded_.clear();
  }
}

// A session that goes without leaving takes its record out of the voice chat.
TEST_F(LightSessionVoiceTest, ASessionDestroyedInItsSessionUnregisters) {
  Make();
  session_->SetSocketSettings(TLWLD::WLSocketDescriptorList());
  ASSERT_TRUE(session_->Create(WLVector<WLValue>()));
  for (int i = 0; i < 200 && session_->GetState() != SessionLightImpl::kInSession; ++i) Pump();
  ASSERT_EQ(1u, voice_.GetSessionCount());
  // Drops the reference taken in Make while the session still stands, without any Leave before it.
  session_->Release();
  session_ = nullptr;
  EXPECT_EQ(0u, voice_.GetSessionCount());
}

// Without a chosen voice socket the registration fails, and the creation with it.
TEST_F(LightSessionVoiceTest, ACreationWithoutAVoiceSocketFails) {
  Make();
  // The request itself is accepted. No socket settings were given after Make, so no voice socket
  // was chosen, and the failure shows in event 7.
  ASSERT_TRUE(session_->Create(WLVector<WLValue>()));
  // PumpFor waits for successful events only, so the failed one needs a loop of its own.
  for (int i = 0; i < 300 && !Seen(7, false); ++i) Pump();
  EXPECT_TRUE(Seen(7, false));
  EXPECT_FALSE(Seen(7, true));
  EXPECT_EQ(SessionLightImpl::kIdle, session_->GetState());
  EXPECT_EQ(0u, voice_.GetSessionCount());
}

}  // namespace wl_light_test

namespace wl_light_test {

// A ranking write through a standing session: the scores go through the session's own
// platform session, and the request holds the session while it runs.
class LightSessionRankingTest : public LightSessionTest {
 protected:
  class Filler : public TLWL::WLRankingListener {
   public:
    // Writes two values for each output, matching the two columns of the board written to, and
    // notes the context so the test can tell which request called it.
    void FillScores(const TLString&, void* context, const WLVector<TLWL::WLScoreOutput*>& outputs) override {
      for (TLWL::WLScoreOutput* output : outputs) {
        output->AddInt64(321);
        output->AddInt64(9);
      }
      contexts.push_back(context);
    }
    std::vector<void*> contexts;
  };
  void SetUp() override {
    // A writable array, because mkdtemp replaces the last six characters in place. The variable is
    // set before the base SetUp, so the local platform starts with an empty folder of its own.
    char folder[] = "/tmp/gw-session-ranking-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    setenv("XDG_DATA_HOME", folder, 1);
    LightSessionTest::SetUp();
  }
  void TearDown() override {
    // The session and the platform state are finished with before their data folder is removed.
    LightSessionTest::TearDown();
    unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(folder_);
  }
  static TLString Text(const char16_t* text) {
    TLString out = TLWL::WLEmptyText();
    out.append(text);
    return out;
  }
  std::string folder_;
};

TEST_F(LightSessionRankingTest, AWriteThroughTheSessionUsesItsPlatformSessionAndHoldsItWhileItRuns) {
  Host({});
  wltest::EventLog log;
  TLWLD::Xbox360LiveRankingManager ranking;
  TLSystemProperties boards(TLGetDefaultHeap());
  // Two views lead to boards with the same id 45: one lists the columns for writing, the other
  // those for reading. A score written through the first can therefore be read back through the
  // second.
  boards.Set(u"Live.View.WD_T.Board", u"WD_T");
  boards.Set(u"Live.Board.WD_T.ID", u"45");
  boards.Set(u"Live.Board.WD_T.Column", u"0x20000027,0x20000026");
  boards.Set(u"Live.View.RL_T.Board", u"RL_T");
  boards.Set(u"Live.Board.RL_T.ID", u"45");
  boards.Set(u"Live.Board.RL_T.Column", u"I64,1");
  ranking.SetBoardProperties(boards);
  Filler filler;
  WLVector<TLWL::WLRefHandle> players;
  players.push_back(TLWLD::EnsureOwnLivePlayer());
  WLVector<tl_int32> values;
  values.push_back(0);
  // The count before any request, to which it must return once the write is over.
  const tl_int32 held = session_->GetCount();
  EXPECT_FALSE(ranking.RequestWriteThroughSession(nullptr, Text(u"WD_T"), players, values, &filler, nullptr));

  // Keeps the platform's operations unfinished, so the write is certain to be running when the
  // reference count and the second request are checked.
  XLiveLocalHoldCompletions(TRUE);
  ASSERT_TRUE(ranking.RequestWriteThroughSession(session_, Text(u"WD_T"), players, values, &filler, &filler));
  EXPECT_EQ(held + 1, session_->GetCount());
  // Refused while it runs: no second reference.
  EXPECT_FALSE(ranking.RequestWriteThroughSession(session_, Text(u"WD_T"), players, values, &filler, nullptr));
  EXPECT_EQ(held + 1, session_->GetCount());
  XLiveLocalHoldCompletions(FALSE);
  ASSERT_TRUE(log.WaitFor(21));
  // The event can arrive before the manager has finished with the request, so it is updated until
  // idle, for at most 500 rounds of 10 ms, about five seconds. The session's reference is checked
  // after that.
  for (int i = 0; i < 500 && !ranking.IsIdle(); ++i) {
    ranking.Update();
    TLSleepMicroseconds(10000);
  }
  ASSERT_TRUE(ranking.IsIdle());
  EXPECT_EQ(held, session_->GetCount());
  EXPECT_EQ(1u, XLiveLocalCountSessions());  // no statistics session of its own was made
  // One call with the accepted request's context. The two refused requests passed a null context
  // and must not have asked for scores.
  EXPECT_EQ((std::vector<void*>{&filler}), filler.contexts);
  bool written = false;
  for (const TLWL::WLEvent& event : log.Events()) {
    if (event.GetKind() == 21) written = event.GetResult();
  }
  EXPECT_TRUE(written);

  ASSERT_TRUE(ranking.RequestReadByRank(Text(u"RL_T"), 1, 10));
  ASSERT_TRUE(log.WaitFor(22));
  for (int i = 0; i < 500 && !ranking.IsIdle(); ++i) {
    ranking.Update();
    TLSleepMicroseconds(10000);
  }
  const TLWL::WLEvent* read = nullptr;
  // A copy kept for the rest of the test, since the pointer taken in the loop leads into it.
  const std::vector<TLWL::WLEvent> events = log.Events();
  for (const TLWL::WLEvent& event : events) {
    if (event.GetKind() == 22) read = &event;
  }
  ASSERT_NE(nullptr, read);
  ASSERT_TRUE(read->GetResult());
  ASSERT_EQ(1u, read->GetScores()->GetCount());
  tl_int64 rating = 0;
  ASSERT_TRUE(read->GetScores()->GetInput(0)->ReadInt64(&rating));
  // The first of the two values the listener wrote for the player, having gone through the write
  // and come back as the rating.
  EXPECT_EQ(321, rating);
}

}  // namespace wl_light_test
