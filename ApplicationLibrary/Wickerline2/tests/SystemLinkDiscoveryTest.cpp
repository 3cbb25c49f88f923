// The local-network discovery: the host service's answers and member counting over
// in-memory sockets, and the search's request, replies and time-outs with a clock the
// test drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkHostService.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkMatchingSystem.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkSessionSearchService.h"
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360SystemLinkHostService.h"
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360SystemLinkSessionSearchService.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/SessionMessages.h"
#include "ApplicationLibrary/Wickerline2/tests/SessionTestSupport.h"
#include "ApplicationLibrary/Wickerline2/tests/WLEventLog.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Platform/Live/XLive.h"
#include "Platform/Live/XLiveSession.h"

namespace system_link_discovery_test {

using TLWL::WLRefHandle;
using TLWL::WLValue;

// Answers 4097 whatever it is asked, so the socket manager works here without a matching system.
tl_uint32 DatagramKind(tl_int32) { return 4097; }

// Takes the key unsigned so that keys with the top bit set, such as 0x80000001, can be written
// plainly. The tests pass 1 as the last argument in filters and leave it 0 in properties.
WLValue V(tl_uint32 key, tl_int32 value, tl_int32 op = 0) { return WLValue(static_cast<tl_int32>(key), value, op); }

// A discovery message: header with the version word, then the value list.
std::vector<tl_uint8> Message(tl_uint16 version, const TLWL::WLVector<WLValue>& values) {
  TLIO::TLMemoryOutputStream out(TLWLD::GetMiddlewareHeap(), 1024, false, 0);
  EXPECT_TRUE(TLWLD::WriteMessageHeader(&out, version));
  EXPECT_TRUE(TLWLD::WriteValueList(&out, values));
  const tl_uint8* data = out.GetData();
  // Copies just the bytes written so far, before the stream and its memory go away.
  return std::vector<tl_uint8>(data, data + out.Tell());
}

// Names the same port the host service listens on, so that a connect through the manager lands on
// the service's own socket, where Arrive looks for it.
TLWLD::WLSocketDescriptor RequestPort() {
  TLWLD::WLSocketDescriptor d;
  d.id = 0;
  d.kind = TLWLD::WLSocketDescriptor::kKindDatagram;
  d.port = TLWLD::SystemLinkHostService::kRequestPort;
  return d;
}

// Finds a socket by its bound port; null until one has been bound to it.
sessiontest::MemorySocket* SocketOnPort(tl_uint16 port) {
  for (sessiontest::MemorySocket* socket : sessiontest::MadeSockets()) {
    if (socket->localPort == port) return socket;
  }
  return nullptr;
}

class HostServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TLWLD::StartPlayerDataManager();
    // The factory and the translator must be in place before StartAnswering or a search opens the
    // first socket.
    manager_.SetEngineSocketFactory({&sessiontest::CreateMemorySocket, &sessiontest::DestroyMemorySocket});
    manager_.SetKindTranslator(&DatagramKind);
    host_.SetHostName(TLString(u"hoster"));
  }
  void TearDown() override {
    // Stopped first, so the service drops its peers while the player data manager is still
    // running.
    host_.StopAnswering();
    TLWLD::StopPlayerDataManager();
  }
  // A searcher's request arriving on the request port; returns its connection.
  tl_int32 Arrive(const WLRefHandle& searcher, const std::vector<tl_uint8>& bytes) {
    sessiontest::MemorySocket* socket = SocketOnPort(TLWLD::SystemLinkHostService::kRequestPort);
    // Returns -1 if the request port isn't open or the connect is refused; the tests check for
    // this before they use the channel.
    if (!socket || !manager_.Connect(RequestPort(), searcher)) return -1;
    // The connect has just used up one number, so the newest channel is one below the counter. Its
    // input must be fed before the service is told to read the request.
    const tl_int32 channel = socket->nextId - 1;
    socket->Find(channel)->input.Feed(bytes);
    host_.HandleSearchRequest(searcher);
    return channel;
  }
  // Needs the request socket to be there, as the search result isn't tested for null.
  bool Closed(tl_int32 channel) {
    sessiontest::MemorySocket* socket = SocketOnPort(TLWLD::SystemLinkHostService::kRequestPort);
    for (tl_int32 closed : socket->closes) {
      if (closed == channel) return true;
    }
    return false;
  }
  TLWLD::SocketManager manager_;
  // Declared after the manager it points to, so it is built later and destroyed earlier.
  TLWLD::SystemLinkHostService host_{&manager_};
};

TEST_F(HostServiceTest, RequestsAreAnsweredOnlyWhileThereIsRoomAndTheVersionMatches) {
  struct Case {
    const char* name;
    tl_int32 members;
    tl_uint16 version;
    bool answering;
    TLWL::WLVector<WLValue> filter;
    tl_size peers;
  };
  TLWL::WLVector<WLValue> properties;
  // Key 0x80000001 gives the maximum number of members, here 2; that is why two members make the
  // "full" row. The other property is the one the filters compare: 5 fits it, 6 doesn't.
  properties.push_back(V(0x80000001u, 2));
  properties.push_back(V(32778, 5));
  TLWL::WLVector<WLValue> matching;
  matching.push_back(V(32778, 5, 1));
  TLWL::WLVector<WLValue> other;
  other.push_back(V(32778, 6, 1));
  const Case cases[] = {
      {"room, version 0", 1, 0, true, {}, 1},
      {"full", 2, 0, true, {}, 0},
      {"another system-link version", 1, 1412, true, {}, 0},
      {"not answering", 1, 0, false, {}, 0},
      {"matching filter", 1, 0, true, matching, 1},
      {"filter not matched", 1, 0, true, other, 0},
  };
  int id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(host_.StartAnswering());
    // Set before the members are added, because the maximum decides whether TryAddMembers accepts
    // them.
    host_.SetProperties(properties);
    ASSERT_TRUE(host_.TryAddMembers(c.members));
    // Clears only the answering state; the sockets stay open, so the request still arrives and can
    // be turned down.
    if (!c.answering) host_.ClearAnswering();
    // A new id for each row, so no searcher equals the one from the row before.
    const WLRefHandle searcher = sessiontest::MakeMember(++id, 0x7F000002u);
    const tl_int32 channel = Arrive(searcher, Message(c.version, c.filter));
    ASSERT_GE(channel, 0);
    EXPECT_EQ(c.peers, host_.GetReplyPeerCount());
    // Answered or not, the request connection is closed.
    EXPECT_TRUE(Closed(channel));
    host_.StopAnswering();
    // Takes the members off again so that the next row starts counting from zero.
    host_.RemoveMembers(c.members);
    EXPECT_EQ(0u, host_.GetReplyPeerCount());
  }
}

TEST_F(HostServiceTest, AReplyGoesOutOnceTheSearcherIsConnectedBack) {
  ASSERT_TRUE(host_.StartAnswering());
  const WLRefHandle searcher = sessiontest::MakeMember(60, 0x7F000006u);
  // An empty list is a request without a filter, which the service accepts.
  ASSERT_GE(Arrive(searcher, Message(0, {})), 0);
  ASSERT_EQ(1u, host_.GetReplyPeerCount());
  // Not connected back yet: nothing is sent, and the peer waits.
  host_.SendPendingReplies();
  sessiontest::MemorySocket* reply = SocketOnPort(TLWLD::SystemLinkHostService::kReplyPort);
  ASSERT_NE(nullptr, reply);
  // Accepting the request has made the service connect back to the searcher on the reply port.
  // That connection stays down until the open event below.
  ASSERT_EQ(1u, reply->connects.size());
  const tl_int32 channel = reply->nextId - 1;
  EXPECT_TRUE(reply->Find(channel)->output.sent.empty());
  EXPECT_EQ(1u, host_.GetReplyPeerCount());
  // The connection comes up: the reply is written once.
  reply->Raise(TLNW::SOCKET_EVENT_OPEN, channel, 0x7F000006u, TLWLD::SystemLinkHostService::kReplyPort);
  manager_.Update();
  host_.SendPendingReplies();
  const size_t written = reply->Find(channel)->output.sent.size();
  // The header takes six bytes, four letters and the version word, so a longer output shows that a
  // value list follows it.
  EXPECT_GT(written, 6u);
  // A second pass must add nothing, although the connection is still up.
  host_.SendPendingReplies();
  EXPECT_EQ(written, reply->Find(channel)->output.sent.size());
  // Stopping forgets the peer.
  host_.StopAnswering();
  EXPECT_EQ(0u, host_.GetReplyPeerCount());
}

TEST_F(HostServiceTest, AMalformedRequestIsDropped) {
  ASSERT_TRUE(host_.StartAnswering());
  // In turn: no bytes at all, an end inside the four letters, a wrong first letter, and a full
  // header whose value count doesn't fit the data.
  const std::vector<std::vector<tl_uint8>> inputs = {
      {},
      {'W', 'K', 'L'},
      {'X', 'K', 'L', 'N', 0, 0, 0},
      {'W', 'K', 'L', 'N', 0, 0, 9},  // nine values announced, none there
  };
  int id = 40;
  for (const std::vector<tl_uint8>& bytes : inputs) {
    // Each request comes from a different member, and its connection has to be closed even though
    // nothing could be read.
    const tl_int32 channel = Arrive(sessiontest::MakeMember(++id, 0x7F000003u), bytes);
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(Closed(channel));
  }
  EXPECT_EQ(0u, host_.GetReplyPeerCount());
}

TEST_F(HostServiceTest, AnsweringAndCounting) {
  EXPECT_TRUE(host_.StartAnswering());
  EXPECT_FALSE(host_.StartAnswering());  // already open: the sockets stay as they are
  EXPECT_TRUE(host_.IsOpen());
  host_.StopAnswering();
  EXPECT_FALSE(host_.IsOpen());
  EXPECT_FALSE(host_.IsAnswering());

  TLWL::WLVector<WLValue> properties;
  properties.push_back(V(0x80000001u, 4));
  properties.push_back(V(0x80000001u, 6));
  host_.SetProperties(properties);
  // With the maximum given twice, the later value counts: 6, not 4.
  EXPECT_EQ(6, host_.GetMaxMembers());
  host_.SetProperties({});
  // Without the property the maximum falls back to 2.
  EXPECT_EQ(2, host_.GetMaxMembers());
  EXPECT_TRUE(host_.TryAddMembers(1));
  // Removing three members when there is one stops at 0 and doesn't go negative.
  host_.RemoveMembers(3);
  EXPECT_EQ(0, host_.GetMemberCount());
  EXPECT_TRUE(host_.TryAddMembers(2));
  // Two of two places are taken, so one more is refused and the count stays at 2.
  EXPECT_FALSE(host_.TryAddMembers(1));
  EXPECT_EQ(2, host_.GetMemberCount());
}

TEST_F(HostServiceTest, AReplyIsOneWholeMessageWithTheName) {
  TLWL::WLVector<WLValue> properties;
  properties.push_back(V(32778, 5));
  properties.push_back(WLValue(TLWLD::SystemLinkHostService::kNameKey, TLString(u"hoster")));
  sessiontest::MemoryOutput small;
  // Eight bytes would hold the six-byte header on its own. As nothing may be sent, this shows that
  // the reply goes out in a single write and not piece by piece.
  small.free = 8;
  EXPECT_FALSE(host_.WriteSearchReply(&small, properties, 1412));
  EXPECT_TRUE(small.sent.empty());
  sessiontest::MemoryOutput roomy;
  roomy.free = 4096;
  ASSERT_TRUE(host_.WriteSearchReply(&roomy, properties, 1412));
  EXPECT_EQ(Message(1412, properties), roomy.sent);
  // More than a reply may hold is refused whole.
  TLWL::WLVector<WLValue> huge;
  for (int i = 0; i < 200; ++i) huge.push_back(V(static_cast<tl_uint32>(i), i));
  EXPECT_FALSE(host_.WriteSearchReply(&roomy, huge, 1412));
}

// ---- search

// A search whose hosts are scripted: each pending host reads its reply from memory, and
// the clock advances with every pause.
class ScriptedSearch : public TLWLD::SystemLinkSessionSearchService {
 public:
  explicit ScriptedSearch(TLWLD::SocketManager* sockets) : SystemLinkSessionSearchService(sockets) {}
  // The worker thread calls the overrides below and uses this class's members, so it has to end
  // before they are destroyed; the base destructor would be too late.
  ~ScriptedSearch() override { Stop(); }
  // Filled before the search starts, since the worker reads it without a lock.
  std::map<tl_uint32, std::vector<tl_uint8>> replies;  // by host address
  // In seconds, starting at 10, so the tests subtract 10 to get the time a search took. Atomic
  // because the worker advances it while the test thread may read it.
  std::atomic<tl_float32> clock{10.0f};
  std::atomic<tl_float32> finishedAt{0.0f};
  std::atomic<int> reads{0};
  // While set, the search waits in its poll.
  std::atomic<bool> hold{false};
  // The hosts that connect back on the reply port during the first poll.
  std::vector<tl_uint32> hosts;

 protected:
  tl_float32 Now() override { return clock.load(); }
  // Replaces the real sleep: a pause of 250000 microseconds moves the clock by 0.25 seconds and
  // returns at once. While held, the clock stands still, so a held search can't run into its
  // time-out.
  void Pause(tl_uint32 microseconds) override {
    while (hold.load()) TLSleepMicroseconds(1000);
    clock = clock.load() + microseconds / 1.0e6f;
    if (!connected_) {
      // Set before the peers are added, so the hosts connect back once and not again at each later
      // pause.
      connected_ = true;
      for (tl_uint32 address : hosts) AddPendingPeer(MakeAddressHandle(address));
    }
  }
  TLIO::TLInputStream* PeerInput(const WLRefHandle& host) override {
    auto it = replies.find(host.GetAddress());
    // A host without a scripted reply has no stream to read from and isn't counted as a read.
    if (it == replies.end()) return nullptr;
    ++reads;
    // Elements of a map don't move when others are added, so the returned pointer stays valid.
    TLIO::TLMemoryInputStream* input = &inputs_[host.GetAddress()];
    // Opened on the first call only; later calls return the same stream, which continues where
    // reading stopped.
    if (!input->IsOpen()) input->Open(it->second.data(), static_cast<tl_uint32>(it->second.size()));
    return input;
  }
  bool IsPeerGone(const WLRefHandle&) override { return true; }
  void Search() override {
    SystemLinkSessionSearchService::Search();
    // Noted on the worker thread once the loop has ended; until then the value is 0.
    finishedAt = clock.load();
  }

 private:
  std::map<tl_uint32, TLIO::TLMemoryInputStream> inputs_;
  bool connected_ = false;
};

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TLWLD::StartPlayerDataManager();
    manager_.SetEngineSocketFactory({&sessiontest::CreateMemorySocket, &sessiontest::DestroyMemorySocket});
    manager_.SetKindTranslator(&DatagramKind);
  }
  void TearDown() override { TLWLD::StopPlayerDataManager(); }
  // Runs one search to its end.
  void Run(ScriptedSearch& search, tl_int32 maxResults) {
    ASSERT_TRUE(search.StartSearch({}, maxResults));
    EXPECT_FALSE(search.StartSearch({}, maxResults));  // one worker at a time
    // Up to 2500 waits of 2 ms, about 5 seconds of real time, so a search that hangs fails the
    // test and doesn't block it.
    for (int i = 0; i < 2500 && !search.IsSearchFinished(); ++i) TLSleepMicroseconds(2000);
    ASSERT_TRUE(search.IsSearchFinished());
    search.Stop();
  }
  TLWL::WLVector<TLWL::WLSessionInfo> Results(ScriptedSearch& search) {
    TLWL::WLVector<TLWL::WLSessionInfo> results;
    search.GetResults(results);
    return results;
  }
  TLWLD::SocketManager manager_;
};

TEST_F(SearchTest, NoHostAnswersWithinTheTimeOut) {
  ScriptedSearch search(&manager_);
  Run(search, 25);
  EXPECT_EQ(TLWLD::SystemLinkSessionSearchService::kStatusOk, search.GetSearchStatus());
  EXPECT_TRUE(Results(search).empty());
  // The time-out is at least 3 seconds on the scripted clock, which passes here without real
  // waiting.
  EXPECT_GE(search.finishedAt.load() - 10.0f, 3.0f);
  // The request went out on the request port to the broadcast address.
  sessiontest::MemorySocket* socket = SocketOnPort(TLWLD::SystemLinkSessionSearchService::kRequestPort);
  ASSERT_NE(nullptr, socket);
  ASSERT_EQ(1u, socket->connects.size());
  EXPECT_EQ(0xFFFFFFFFu, socket->connects[0].first);
}

TEST_F(SearchTest, OnLoopbackTheRequestGoesToEachListedAddress) {
  ScriptedSearch search(&manager_);
  TLWL::WLVector<tl_uint32> addresses;
  for (tl_uint32 n = 1; n <= 8; ++n) addresses.push_back(0x7F000000u + n);
  search.SetRequestAddresses(addresses);
  Run(search, 25);
  sessiontest::MemorySocket* socket = SocketOnPort(TLWLD::SystemLinkSessionSearchService::kRequestPort);
  ASSERT_NE(nullptr, socket);
  // Exactly eight connects, so the list replaces the broadcast address and isn't added to it.
  ASSERT_EQ(8u, socket->connects.size());
  for (tl_uint32 n = 0; n < 8; ++n) EXPECT_EQ(0x7F000001u + n, socket->connects[n].first);
  // Each request connection is given up again.
  EXPECT_EQ(8u, socket->closes.size());
}

TEST_F(SearchTest, SocketsThatCannotOpenGiveStatusTwo) {
  ScriptedSearch search(&manager_);
  // Put in place before the search opens its sockets. The lambda captures nothing, so it can serve
  // as a plain function pointer.
  manager_.SetEngineSocketFactory({[](tl_uint32, tl_uint32) -> TLNW::TLSocket* { return nullptr; },
                                   &sessiontest::DestroyMemorySocket});
  // The search still starts and finishes; the failure shows in the status and not in the return
  // value of StartSearch.
  Run(search, 25);
  EXPECT_EQ(TLWLD::SystemLinkSessionSearchService::kStatusFailed, search.GetSearchStatus());
  EXPECT_TRUE(Results(search).empty());
}

TEST_F(SearchTest, TheLoopStopsAtTheMaximum) {
  ScriptedSearch search(&manager_);
  TLWL::WLVector<WLValue> values;
  values.push_back(V(32778, 5));
  // Three hosts have a good reply ready, but the search may return two.
  for (tl_uint32 address : {0x7F000002u, 0x7F000003u, 0x7F000004u}) {
    search.hosts.push_back(address);
    search.replies[address] = Message(1412, values);
  }
  Run(search, 2);
  EXPECT_EQ(2u, Results(search).size());
  // The third reply isn't even read once the maximum is reached.
  EXPECT_EQ(2, search.reads.load());
  // Stopped at the second reply, long before the time-out.
  EXPECT_LT(search.finishedAt.load() - 10.0f, 1.0f);
}

TEST_F(SearchTest, RepliesBecomeSessionDescriptions) {
  TLWL::WLVector<WLValue> named;
  named.push_back(V(32778, 5));
  named.push_back(WLValue(TLWLD::SystemLinkSessionSearchService::kNameKey, TLString(u"first")));
  named.push_back(WLValue(TLWLD::SystemLinkSessionSearchService::kNameKey, TLString(u"last")));
  TLWL::WLVector<WLValue> unnamed;
  unnamed.push_back(V(32778, 6));
  struct Case {
    const char* name;
    std::vector<tl_uint8> bytes;
    bool accepted;
    std::u16string text;
  };
  std::vector<tl_uint8> badMagic = Message(1412, unnamed);
  badMagic[0] = 'X';
  // The "short" row ends after the first byte of the version word. Both refused rows leave the
  // loop early, since their session description isn't compared.
  const Case cases[] = {
      {"named: the last name wins", Message(1412, named), true, u"last"},
      {"no name property", Message(1412, unnamed), true, u""},
      {"bad magic", badMagic, false, u""},
      {"short", {'W', 'K', 'L', 'N', 5}, false, u""},
  };
  // Never started: the replies are parsed directly on the test thread.
  ScriptedSearch search(&manager_);
  const WLRefHandle host = search.MakeAddressHandle(0x7F000002u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLIO::TLMemoryInputStream input(c.bytes.data(), static_cast<tl_uint32>(c.bytes.size()));
    TLWL::WLSessionInfo info;
    ASSERT_EQ(c.accepted, search.ReadSearchReply(&input, host, info));
    if (!c.accepted) continue;
    EXPECT_EQ(TLString(c.text.c_str()), info.GetName());
    // The description's port is the version word from the reply's header.
    EXPECT_EQ(1412, info.GetPort());
    tl_uint8 address[4] = {};
    ASSERT_TRUE(info.CopyPlatformData(address, 4));
    // The address is stored most significant byte first: 0x7F000002 becomes 127, 0, 0, 2.
    EXPECT_EQ((std::vector<tl_uint8>{127, 0, 0, 2}), std::vector<tl_uint8>(address, address + 4));
  }
}

TEST_F(SearchTest, RequestCarriesTheSystemLinkVersionAndFilter) {
  ScriptedSearch search(&manager_);
  TLWL::WLVector<WLValue> filter;
  filter.push_back(V(32778, 5, 1));
  sessiontest::MemoryOutput out;
  ASSERT_TRUE(search.WriteSearchRequest(&out, filter, 0));
  // The request has the same layout as the messages built by the tests, here with version 0.
  EXPECT_EQ(Message(0, filter), out.sent);
  // The host service reads it back as one of its own version.
  TLWLD::SystemLinkHostService host(&manager_);
  TLIO::TLMemoryInputStream input(out.sent.data(), static_cast<tl_uint32>(out.sent.size()));
  TLWL::WLVector<WLValue> read;
  // Starts at a value that isn't in the message, so the 0 checked below must come from the read.
  tl_uint16 version = 99;
  ASSERT_TRUE(host.ReadSearchRequest(&input, read, WLRefHandle(), &version));
  EXPECT_EQ(0, version);
  ASSERT_EQ(1u, read.size());
  EXPECT_EQ(5, read[0].ToInt32());
}

// ---- the matching system

// A session of the platform form with nothing behind its requests.
class IdleSession : public TLWLD::MatchingSessionBase {
 public:
  // The worker calls the overrides of this class, so it has to stop before this part of the object
  // is gone.
  ~IdleSession() override { StopWorker(); }
  bool ReservedQuery6() override { return false; }
  tl_int32 GetConnectingUserCount() override { return 0; }
  void GetConnectingUsers(TLWL::WLVector<WLRefHandle>& out) override { out.clear(); }
  void GetSessionInfo(TLWL::WLSessionInfo&, bool) override {}
  void GetSessionSocketDescription(TLWLD::WLSocketDescriptor&) override {}
  bool IsHosting() override { return false; }
  void Update() override {
    ++updates;
    // The base update still runs; the override only adds the count.
    MatchingSessionBase::Update();
  }
  int updates = 0;

 protected:
  // Each pass hands a waiting request to one of the Do methods below, which return 0 at once.
  void WorkerPass() override { DispatchPendingRequest(); }
  tl_uint32 DoCreate() override { return 0; }
  tl_uint32 DoJoin() override { return 0; }
  tl_uint32 DoSearchAndJoin() override { return 0; }
  tl_uint32 DoLeave() override { return 0; }
  tl_uint32 DoKick() override { return 0; }
  tl_uint32 DoHandOverHost() override { return 0; }
  tl_uint32 DoOpen() override { return 0; }
  tl_uint32 DoClose() override { return 0; }
  tl_uint32 DoPropertyBroadcast() override { return 0; }
};

class TestSystem : public TLWLD::SystemLinkMatchingSystem {
 public:
  explicit TestSystem(TLWLD::SocketManager* sockets) : sockets_(sockets) {}
  // The search made last. The matching system owns it, so the pointer is good only while the
  // system keeps that search.
  ScriptedSearch* last = nullptr;
  bool holdSearches = false;

 protected:
  TLWLD::MatchingSessionBase* CreateSystemLinkSession() override {
    // Made on the middleware heap and handed to the system, which ends it in DestroySession; the
    // tests don't delete it themselves.
    return new (alignof(IdleSession), TLWLD::GetMiddlewareHeap()) IdleSession();
  }
  TLWLD::SystemLinkSessionSearchService* CreateSearchService() override {
    last = new (alignof(ScriptedSearch), TLWLD::GetMiddlewareHeap()) ScriptedSearch(sockets_);
    // Set before the system gets the service, so the worker can't slip past its first pause before
    // the hold takes effect.
    last->hold = holdSearches;
    return last;
  }

 private:
  TLWLD::SocketManager* sockets_;
};

TEST_F(SearchTest, MatchingSystemKeepsItsSessionsAndHasNoLightSessions) {
  TestSystem system(&manager_);
  // Creating a light session panics and doesn't return null; the expected text says that it isn't
  // implemented.
  EXPECT_EQ("未実装", gwtest::PanicText([&] { system.CreateLightSession(); }));
  // Through the base class, the state query has to give the same answer as the system's own
  // GetResult.
  TLWLD::MatchingSystem& matching = system;
  EXPECT_FALSE(matching.QueryMatching(1));
  EXPECT_EQ(system.GetResult(), matching.GetMatchingState());
  TLWLD::MatchingSessionBase* first = system.CreateSession();
  TLWLD::MatchingSessionBase* second = system.CreateSession();
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  IdleSession stranger;
  system.DestroySession(&stranger);  // not one of its own: nothing happens
  EXPECT_EQ(2u, system.GetSessionCount());
  system.Update();
  // One update of the system updates each of its sessions once.
  EXPECT_EQ(1, static_cast<IdleSession*>(first)->updates);
  EXPECT_EQ(1, static_cast<IdleSession*>(second)->updates);
  system.DestroySession(first);
  EXPECT_EQ(1u, system.GetSessionCount());
  system.DestroySession(second);
  EXPECT_EQ(0u, system.GetSessionCount());
  // The socket kinds come back unchanged: 4096 is 0x1000 and 4097 is 0x1001.
  EXPECT_EQ(0x1000u, system.TranslateSocketKind(4096));
  EXPECT_EQ(0x1001u, system.TranslateSocketKind(4097));
}

TEST_F(SearchTest, MatchingSystemRunsOneSearchAtATime) {
  wltest::EventLog log;
  TestSystem system(&manager_);
  // Holds the worker in its pause, so the first search is certain to be running when the second
  // one is asked for.
  system.holdSearches = true;
  ASSERT_TRUE(system.BeginSearch({}, 25, 9));
  ScriptedSearch* running = system.last;
  EXPECT_FALSE(system.IsIdle());
  // A second search is refused and the running one goes on.
  EXPECT_FALSE(system.BeginSearch({}, 25, 10));
  EXPECT_EQ(running, system.last);
  system.Update();
  EXPECT_FALSE(system.IsIdle());
  running->hold = false;
  for (int i = 0; i < 2500 && !running->IsSearchFinished(); ++i) TLSleepMicroseconds(2000);
  // The finished search is picked up by this update. The pointer to it isn't used again
  // afterwards, since the system may have let go of it.
  system.Update();
  EXPECT_TRUE(system.IsIdle());
  ASSERT_TRUE(log.WaitFor(TLWLD::SystemLinkMatchingSystem::kSearchResultEvent));
  std::vector<TLWL::WLEvent> events = log.Events();
  // Exactly one event, with tag 9: the refused search with tag 10 posted none of its own.
  ASSERT_EQ(1u, events.size());
  EXPECT_TRUE(events[0].GetResult());
  EXPECT_EQ(9u, events[0].GetTag());
  EXPECT_TRUE(system.BeginSearch({}, 25, 11));
  // The setting of the system still holds new searches. Without this release the worker would stay
  // in its pause, and destroying the system would wait for it.
  system.last->hold = false;
}

// ---- the platform form

// The platform search with its pauses not slept.
class QuickLiveSearch : public TLWLD::Xbox360SystemLinkSessionSearchService {
 public:
  explicit QuickLiveSearch(TLWLD::SocketManager* sockets) : Xbox360SystemLinkSessionSearchService(sockets) {}
  // Ends the worker before the counter and the Pause override disappear.
  ~QuickLiveSearch() override { Stop(); }
  std::atomic<int> pauses{0};

 protected:
  // Counts the pause and returns at once, so giving up takes no real time.
  void Pause(tl_uint32) override { ++pauses; }
};

TEST_F(SearchTest, PlatformSearchGivesUpWhenTheMachineHasNoAddress) {
  // No address, and an answer that stays pending however often it is asked for.
  XLiveLocalSetTitleAddress(nullptr, XNET_GET_XNADDR_PENDING);
  QuickLiveSearch search(&manager_);
  ASSERT_TRUE(search.StartSearch({}, 25));
  for (int i = 0; i < 2500 && !search.IsSearchFinished(); ++i) TLSleepMicroseconds(2000);
  EXPECT_TRUE(search.IsSearchFinished());
  search.Stop();
  EXPECT_EQ(TLWLD::SystemLinkSessionSearchService::kStatusFailed, search.GetSearchStatus());
  // One pause per address attempt and none beyond them, so the search gave up before it reached
  // its polling.
  EXPECT_EQ(TLWLD::Xbox360SystemLinkSessionSearchService::kAddressAttempts, search.pauses.load());
  // This fixture doesn't reset the platform, so the test does it itself; otherwise the pending
  // address would reach later tests.
  XLiveLocalReset();
}

TEST_F(SearchTest, PlatformRequestAndReplyCarryTheKeyPair) {
  QuickLiveSearch search(&manager_);
  TLWL::WLVector<WLValue> filter;
  filter.push_back(V(32778, 5, 1));
  sessiontest::MemoryOutput out;
  ASSERT_TRUE(search.WriteSearchRequest(&out, filter, 0));
  const std::vector<tl_uint8> plain = Message(0, filter);
  // The extra 60 bytes are the key id (8), the key (16) and the address record (36).
  ASSERT_EQ(plain.size() + 60, out.sent.size());
  EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 6, out.sent.begin()));
  // They sit between header and values, so the value list moves from offset 6 to 66.
  EXPECT_TRUE(std::equal(plain.begin() + 6, plain.end(), out.sent.begin() + 66));

  // A reply: header, the host session's key id and key, then the values.
  std::vector<tl_uint8> reply = Message(1412, filter);
  // A reply carries only the key id and the key, 8 + 16 bytes, and no address record.
  std::vector<tl_uint8> keys(24);
  for (tl_uint8 i = 0; i < 24; ++i) keys[i] = static_cast<tl_uint8>(i + 1);
  reply.insert(reply.begin() + 6, keys.begin(), keys.end());
  // The host's address as the platform translated it from the host's address record.
  tl_uint8 hostKeyId[8] = {};
  tl_uint8 hostKey[16] = {};
  // The key pair must be registered before the translation below, which takes the key id.
  ASSERT_EQ(0, XNetCreateKey(hostKeyId, hostKey));
  ASSERT_EQ(0, XNetRegisterKey(hostKeyId, hostKey));
  XNADDR record = {};
  record.ina[0] = 127;
  record.ina[3] = 3;
  in_addr translated;
  ASSERT_EQ(0, XNetXnAddrToInAddr(&record, hostKeyId, &translated));
  // The translated address is in network byte order. Putting it together byte by byte gives the
  // form that handles use on any machine: bytes 127, 0, 0, 3 make 0x7F000003.
  tl_uint8 network[4];
  std::memcpy(network, &translated.s_addr, 4);
  const tl_uint32 address = (tl_uint32{network[0]} << 24) | (tl_uint32{network[1]} << 16) |
                            (tl_uint32{network[2]} << 8) | network[3];
  const WLRefHandle host = search.MakeAddressHandle(address);
  TLIO::TLMemoryInputStream whole(reply.data(), static_cast<tl_uint32>(reply.size()));
  TLWL::WLSessionInfo info;
  ASSERT_TRUE(search.ReadSearchReply(&whole, host, info));
  tl_uint8 blob[60] = {};
  ASSERT_TRUE(info.CopyPlatformData(blob, 60));
  // The first 24 bytes of the description are the keys from the reply. The 36 after them are the
  // address record, which the search looked up from the host's address, since the reply doesn't
  // hold it.
  EXPECT_TRUE(std::equal(keys.begin(), keys.end(), blob));
  EXPECT_EQ(0, std::memcmp(blob + 24, &record, 36));
  // Fewer than 24 bytes after the header: not a reply.
  TLIO::TLMemoryInputStream shortened(reply.data(), 6 + 20);
  EXPECT_FALSE(search.ReadSearchReply(&shortened, host, info));
  XLiveLocalReset();
}

TEST_F(SearchTest, PlatformHostReadsTheSearchersKeysAndAnswersWithItsOwn) {
  TLWLD::Xbox360SystemLinkHostService host(&manager_);
  tl_uint8 sessionId[8];
  tl_uint8 key[16];
  ASSERT_EQ(0, XNetCreateKey(sessionId, key));
  // The key has to be set before it can be registered.
  host.SetSessionKey(sessionId, key);
  EXPECT_TRUE(host.RegisterSessionKey());
  EXPECT_TRUE(host.RegisterSessionKey());  // registered already still counts

  // A request: header, the searcher's key id and key, its address record, the filter.
  std::vector<tl_uint8> request = Message(0, {});
  std::vector<tl_uint8> middle(60);
  // The bytes run from 0xA0 to 0xDB without wrapping, so they all differ and a field read from the
  // wrong offset can't match.
  for (tl_uint8 i = 0; i < 60; ++i) middle[i] = static_cast<tl_uint8>(0xA0 + i);
  request.insert(request.begin() + 6, middle.begin(), middle.end());
  const WLRefHandle searcher = host.MakeAddressHandle(0x7F000005u);
  TLIO::TLMemoryInputStream in(request.data(), static_cast<tl_uint32>(request.size()));
  TLWL::WLVector<WLValue> filter;
  tl_uint16 version = 99;
  ASSERT_TRUE(host.ReadSearchRequest(&in, filter, searcher, &version));
  // Reading the request stored the keys and the record with the searcher's member data; the helper
  // gets them back through the same handle.
  TLWLD::Xbox360SystemLinkPlayerDataHelper data(searcher);
  tl_uint64 readId = 0;
  tl_uint8 readKey[16];
  tl_uint8 readAddress[36];
  data.GetSessionKeys(&readId, readKey);
  data.GetXnAddr(readAddress);
  // The 60 bytes split into the key id at 0, the key at 8 and the address record at 24.
  EXPECT_EQ(0, std::memcmp(&readId, middle.data(), 8));
  EXPECT_EQ(0, std::memcmp(readKey, middle.data() + 8, 16));
  EXPECT_EQ(0, std::memcmp(readAddress, middle.data() + 24, 36));
  WLRefHandle peer;
  // The peer used for the reply keeps the address of the searcher.
  ASSERT_TRUE(host.MakePeerHandle(peer, searcher));
  EXPECT_EQ(0x7F000005u, peer.GetAddress());
  // Too short for the key pair and record: refused.
  TLIO::TLMemoryInputStream cut(request.data(), 6 + 30);
  EXPECT_FALSE(host.ReadSearchRequest(&cut, filter, searcher, &version));

  // The reply carries the session's key pair between header and values.
  sessiontest::MemoryOutput out;
  ASSERT_TRUE(host.WriteSearchReply(&out, {}, 1412));
  // Header 6, key pair 24, and one count byte for the empty value list.
  ASSERT_EQ(6u + 24u + 1u, out.sent.size());
  EXPECT_EQ(0, std::memcmp(out.sent.data() + 6, sessionId, 8));
  EXPECT_EQ(0, std::memcmp(out.sent.data() + 14, key, 16));
  // The service gives up its key before the platform state it was registered with is reset.
  host.ClearSessionKey();
  XLiveLocalReset();
}

}  // namespace system_link_discovery_test
