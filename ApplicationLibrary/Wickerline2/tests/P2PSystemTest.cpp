// The platform's peer-to-peer system: sign-in, the 2000 ms wait, its lobby session (an
// internal light session of 32 slots with game-type context 1) and the events of its start
// and end, over memory sockets and the in-process session service.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360LiveMatchingSystem.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveP2PSystem.h"
#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveSessionLight.h"
#include "ApplicationLibrary/Wickerline2/tests/BlockBuilder.h"
#include "ApplicationLibrary/Wickerline2/tests/SessionTestSupport.h"
#include "Platform/Live/XLiveSession.h"

namespace wl_p2p_test {

using TLWLD::Xbox360LiveP2PSystem;

// The services take plain function pointers, which can't carry state, so the clock, the event list
// and the sign-in flag are globals. SetUp resets them because they outlive a single test.
std::atomic<tl_uint64> g_now{1000};
tl_uint64 Clock() { return g_now.load(); }
std::vector<std::pair<tl_int32, bool>> g_events;
// Keeps the kind and the result of an event and drops the rest, which is enough for Count.
void Record(const TLWL::WLEvent& e) { g_events.emplace_back(e.GetKind(), e.GetResult()); }
bool g_signedIn = false;
bool SignedIn() { return g_signedIn; }
tl_uint32 DatagramKind(tl_int32) { return 4097; }
int NoQos(const std::uint8_t*, const std::uint8_t*, DWORD, DWORD, DWORD) { return 0; }

// Puts the in-process session service, the player data and memory sockets under the system. Time
// passes only through g_now, so waits of many seconds run at once.
class P2PSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The service's state is global to the process, so users and sessions left by another test are
    // cleared before user 0 is set online.
    XLiveLocalReset();
    XLiveLocalResetSessions();
    ASSERT_EQ(XLiveLocalSetOnline(0, TRUE), ERROR_SUCCESS);
    // The live player data is installed before the manager starts, and TearDown stops the manager
    // before it takes the factory and the class away.
    TLWLD::InstallLivePlayerData();
    TLWLD::StartPlayerDataManager();
    g_now = 1000;
    g_events.clear();
    g_signedIn = false;
    manager_.SetEngineSocketFactory({&sessiontest::CreateMemorySocket, &sessiontest::DestroyMemorySocket});
    manager_.SetKindTranslator(&DatagramKind);
    TLWLD::SessionLightServices services;
    services.clock = &Clock;
    services.post = &Record;
    services.sockets = &manager_;
    TLWLD::SetSessionLightServices(&services);
    TLWLD::LiveSessionCalls calls;
    calls.qosListen = &NoQos;
    TLWLD::SetLiveSessionCalls(&calls);
    Xbox360LiveP2PSystem::SetSignInQuery(&SignedIn);
  }
  void TearDown() override {
    Xbox360LiveP2PSystem::SetSignInQuery(nullptr);
    // The services hold a pointer to manager_, a member of this fixture, so they are withdrawn
    // before the fixture is destroyed.
    TLWLD::SetSessionLightServices(nullptr);
    TLWLD::SetLiveSessionCalls(nullptr);
    TLWLD::StopPlayerDataManager();
    TLWLD::SetOnlineIDDataManagerFactory(nullptr);
    TLWLD::SetLivePlayerDataClass(nullptr);
    XLiveLocalReset();
    XLiveLocalResetSessions();
  }
  // Each pass moves the clock first and then updates the system and the sockets, so both see the
  // new time. The time covered is passes times step: 5 passes of the default 20 are 100 ms.
  void Pump(Xbox360LiveP2PSystem& system, int passes, tl_uint64 step = 20) {
    for (int i = 0; i < passes; ++i) {
      g_now += step;
      system.Update();
      manager_.Update();
    }
  }
  int Count(tl_int32 kind, bool result) {
    int n = 0;
    // The comparisons bind tighter than the &&, so an event adds 1 when both its kind and its
    // result match, and 0 otherwise.
    for (const auto& e : g_events) n += e.first == kind && e.second == result;
    return n;
  }
  TLWLD::SocketManager manager_;
};

TEST_F(P2PSystemTest, TheSystemSignsInWaitsAndStartsItsLobbySession) {
  Xbox360LiveP2PSystem system;
  ASSERT_TRUE(system.Start(6, TLWL::WLVector<TLWL::WLChannelConfig>()));
  EXPECT_EQ(Xbox360LiveP2PSystem::kStarted, system.GetState());
  // Without a sign-in, time alone doesn't move the system on.
  Pump(system, 5);
  EXPECT_EQ(Xbox360LiveP2PSystem::kStarted, system.GetState());
  g_signedIn = true;
  Pump(system, 1);
  EXPECT_EQ(Xbox360LiveP2PSystem::kSignedIn, system.GetState());
  Pump(system, 99);  // 1980 ms after the sign-in
  EXPECT_EQ(Xbox360LiveP2PSystem::kSignedIn, system.GetState());
  Pump(system, 2);  // 2020 ms
  // Compared with "at least" because the same passes may already have carried the system beyond
  // the creating state.
  ASSERT_GE(system.GetState(), Xbox360LiveP2PSystem::kCreatingLobby);
  tl_uint8 buffer[64];
  // Allows up to 100 passes, or 2000 ms of test time, so a lobby that never becomes ready ends in
  // a failed assertion and not in an endless loop.
  for (int i = 0; i < 100 && !system.IsReady(); ++i) Pump(system, 1);
  ASSERT_TRUE(system.IsReady());
  EXPECT_EQ(1, Count(46, true));
  TLWLD::Xbox360LiveSessionLight* lobby = system.GetLobbySession();
  ASSERT_NE(nullptr, lobby);
  EXPECT_TRUE(lobby->IsInternal());
  EXPECT_EQ(32u, lobby->GetPublicSlots());
  EXPECT_EQ(0u, lobby->GetPrivateSlots());
  EXPECT_EQ(0x29u, lobby->GetCreateFlags());
  DWORD gameType = 0, gameMode = 0;
  ASSERT_TRUE(XLiveLocalGetContext(0, 32778, &gameType));
  ASSERT_TRUE(XLiveLocalGetContext(0, 32779, &gameMode));
  EXPECT_EQ(1u, gameType);
  // The 6 given to Start comes back as the game mode context, while the game type is 1.
  EXPECT_EQ(6u, gameMode);
  // A buffer one byte short is refused with -1. The 60 bytes needed are the size of XSESSION_INFO,
  // and the return value is the number of bytes written.
  EXPECT_EQ(-1, system.GetSessionInfo(buffer, 59));
  EXPECT_EQ(60, system.GetSessionInfo(buffer, 60));
  XSESSION_INFO info;
  lobby->CopySessionInfo(&info);
  EXPECT_EQ(0, std::memcmp(buffer, &info, 60));

  // Stopped, the lobby session leaves and the system ends with event 47.
  system.Stop();
  EXPECT_EQ(Xbox360LiveP2PSystem::kStopping, system.GetState());
  // Stopping takes several passes because the lobby session has to leave first; 200 passes give it
  // 4000 ms.
  for (int i = 0; i < 200 && system.GetState() != Xbox360LiveP2PSystem::kStopped; ++i) Pump(system, 1);
  EXPECT_EQ(Xbox360LiveP2PSystem::kStopped, system.GetState());
  EXPECT_EQ(1, Count(47, true));
  EXPECT_EQ(0, Count(46, false));
}

TEST_F(P2PSystemTest, WithoutALobbySessionThereIsNoSessionInformation) {
  Xbox360LiveP2PSystem system;
  tl_uint8 buffer[60];
  // The buffer is large enough here, so the -1 comes from the missing lobby session and not from
  // the size.
  EXPECT_EQ(-1, system.GetSessionInfo(buffer, 60));
  EXPECT_FALSE(system.IsReady());
  EXPECT_FALSE(system.AcceptPeer(TLWL::WLRefHandle(), true));
}

// Brings the system to ready.
void Ready(P2PSystemTest* test, Xbox360LiveP2PSystem& system) {
  // Up to 300 passes of 20 ms make 6000 ms, well beyond the 2000 ms wait after the sign-in. Unlike
  // Pump, the loop doesn't update the socket manager. A failed assertion returns from this helper
  // alone.
  ASSERT_TRUE(system.Start(1, TLWL::WLVector<TLWL::WLChannelConfig>()));
  g_signedIn = true;
  for (int i = 0; i < 300 && !system.IsReady(); ++i) {
    g_now += 20;
    system.Update();
    (void)test;
  }
  ASSERT_TRUE(system.IsReady());
}

TEST_F(P2PSystemTest, AListeningConnectionTakesThePeerThatJoinsTheLobby) {
  Xbox360LiveP2PSystem system;
  EXPECT_EQ(nullptr, system.CreateConnection());  // not ready
  Ready(this, system);
  TLWLD::Xbox360LiveP2PConnection* connection = system.CreateConnection();
  ASSERT_NE(nullptr, connection);
  ASSERT_TRUE(connection->Listen());
  // A connection that is already listening refuses to listen again.
  EXPECT_FALSE(connection->Listen());
  TLWLD::Xbox360LiveSessionLight* lobby = system.GetLobbySession();
  TLWLD::Socket* socket = manager_.FindSocket(lobby->GetMainSocket().port);
  ASSERT_NE(nullptr, socket);
  // The cast holds because the fixture's factory makes sessiontest sockets; with another factory
  // it would be wrong.
  auto* engine = static_cast<sessiontest::MemorySocket*>(socket->GetEngineSocket());
  const tl_int32 channel = engine->AddIncoming(0x7F000007u, 10011);
  // The answer 1 lets the peer in, since one connection is listening. The same event gives 2
  // further down, when no listener is left.
  EXPECT_EQ(1, engine->Raise(TLNW::SOCKET_EVENT_UNKNOWN_PEER, channel, 0x7F000007u, 10011));
  engine->Raise(TLNW::SOCKET_EVENT_OPEN, channel, 0x7F000007u, 10011);
  Pump(system, 3);
  // An open channel is not enough: the connection stays in connecting until the peer has said who
  // it is, so its id is still null and it has no statistics.
  EXPECT_EQ(TLWLD::Xbox360LiveP2PConnection::kConnecting, connection->GetState());
  const tl_int32 main = lobby->GetMainSocket().id;
  TLNW::TLChannelStatistics statistics{};
  EXPECT_TRUE(connection->GetPeerOnlineId().IsNull());  // not connected yet
  EXPECT_FALSE(connection->GetStatistics(main, &statistics));
  // The peer says who it is; on an internal session it is joined at once.
  XSESSION_INFO info;
  lobby->CopySessionInfo(&info);
  tl_uint64 id;
  // The id is copied bytewise into an integer, so the player block fed below names the lobby's own
  // session.
  std::memcpy(&id, info.sessionID, 8);
  engine->Find(channel)->input.Feed(
      sessiontest::Frame(blocktest::Header(33).U8(0).Append(blocktest::LiveBlock(0x7777, 7, "Peer", id)).data));
  Pump(system, 5);
  EXPECT_EQ(TLWLD::Xbox360LiveP2PConnection::kConnected, connection->GetState());
  // Connected: the peer's id and the statistics of its connection on a known channel.
  EXPECT_FALSE(connection->GetPeerOnlineId().IsNull());
  EXPECT_EQ(connection->GetPeer().GetOnlineIdText(), connection->GetPeerOnlineId().GetText());
  // The lobby's channel keeps no statistics unless its description asks for them: the
  // connection answers what the socket manager has for the peer there.
  TLNW::TLChannelStatistics direct{};
  EXPECT_EQ(manager_.GetConnectionStatistics(lobby->GetMainSocket(), connection->GetPeer(), &direct),
            connection->GetStatistics(main, &statistics));
  EXPECT_EQ((lobby->GetMainSocket().flags & TLWLD::WLSocketDescriptor::kFlagStatistics) != 0,
            connection->GetStatistics(main, &statistics));
  // An unknown channel and a missing output are both refused, even though the connection is
  // connected.
  EXPECT_FALSE(connection->GetStatistics(main + 12345, &statistics));
  EXPECT_FALSE(connection->GetStatistics(main, nullptr));
  // A second peer finds no listening connection and is refused.
  const tl_int32 other = engine->AddIncoming(0x7F000008u, 10011);
  EXPECT_EQ(2, engine->Raise(TLNW::SOCKET_EVENT_UNKNOWN_PEER, other, 0x7F000008u, 10011));
  // The peer sends a last message and goes: the connection ends, and what it sent can
  // still be read.
  engine->Find(channel)->input.Feed(sessiontest::Frame({1, 2, 3, 4, 5}));
  // This update must come before the close: it moves the message from the socket into the
  // connection's input, where it outlives the channel.
  manager_.Update();  // received, not yet read by anyone
  engine->Raise(TLNW::SOCKET_EVENT_CLOSE, channel, 0x7F000007u, 10011);
  // Larger steps of 100 ms are used, up to 5000 ms in all, because the connection does not return
  // to idle at once.
  for (int i = 0; i < 50 && connection->GetState() != 0; ++i) Pump(system, 1, 100);
  EXPECT_EQ(TLWLD::Xbox360LiveP2PConnection::kIdle, connection->GetState());
  EXPECT_TRUE(connection->GetPeerOnlineId().IsNull());
  EXPECT_FALSE(connection->GetStatistics(main, &statistics));
  TLIO::TLInputStream* left = connection->OpenInputStream(static_cast<tl_int32>(0x80000001u));
  // A plain expectation with its own exit, so that the connection is released before the test
  // returns; a fatal assertion would skip the release.
  EXPECT_NE(nullptr, left);
  if (!left) {
    connection->Release();
    return;
  }
  std::vector<tl_uint8> bytes(left->GetRemaining());
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(static_cast<tl_int32>(bytes.size()), left->Read(bytes.data(), static_cast<tl_int32>(bytes.size())));
  // Compares the last byte alone, the 5 that ended the message, so the check does not depend on
  // what was left unread in front of it.
  EXPECT_EQ(5, bytes.back());
  connection->CloseInputStream(left);
  EXPECT_EQ(nullptr, connection->OpenInputStream(static_cast<tl_int32>(0x80000001u)));  // read to its end: gone
  // An idle connection still counts while the test holds its reference. It disappears in the
  // Update after the release, not in the release itself.
  EXPECT_EQ(1u, system.GetConnectionCount());
  connection->Release();  // the last outside reference: the system lets it go
  Pump(system, 1);
  EXPECT_EQ(0u, system.GetConnectionCount());
}

TEST_F(P2PSystemTest, AConnectionWhosePeerNeverAnswersReturnsToIdleAfterTheTimeOutAndThreeSeconds) {
  Xbox360LiveP2PSystem system;
  Ready(this, system);
  XSESSION_INFO target{};
  target.sessionID[0] = 0x42;
  target.hostAddress.ina[0] = 127;
  target.hostAddress.ina[3] = 9;
  target.hostAddress.abEnet[0] = 2;
  target.hostAddress.abEnet[5] = 9;
  tl_uint64 user = 0x9999;
  TLWL::WLOnlineIdDataRef onlineId;
  TLWLD::GetPlayerDataManager()->GetOrCreateOnlineId(onlineId, &user, 8, "Silent");
  // The player data is found or created from a description that joins the online id with the
  // address; the connection later takes its target from the resulting handle.
  TLWLD::LivePlayerDataDescription description(onlineId.Get(), &target);
  TLWL::WLRefHandle peer;
  TLWLD::GetPlayerDataManager()->FindOrCreate(peer, description);
  ASSERT_TRUE(peer.IsValid());
  TLWLD::Xbox360LiveP2PConnection* connection = system.CreateConnection();
  ASSERT_NE(nullptr, connection);
  ASSERT_TRUE(connection->Connect(peer));
  const tl_uint64 start = g_now.load();
  tl_uint64 idleAt = 0;
  // The loop may run 500 passes of 100 ms, or 50 seconds, which leaves room beyond the expected
  // 33. A zero idleAt means that idle has not been reached.
  for (int i = 0; i < 500 && !idleAt; ++i) {
    Pump(system, 1, 100);
    if (connection->GetState() == TLWLD::Xbox360LiveP2PConnection::kIdle) idleAt = g_now.load();
  }
  ASSERT_NE(0u, idleAt);
  // Less the three seconds of the test's name, 33000 ms leaves 30000 ms for the time-out. The
  // upper bound allows three passes of 100 ms, since idle is noticed only between passes.
  EXPECT_GE(idleAt - start, 33000u);
  EXPECT_LE(idleAt - start, 33300u);
  connection->Release();
}

TEST_F(P2PSystemTest, ALobbyOverTheLobbySessionPublishesPropertiesAndGoesWithItsLastHolder) {
  Xbox360LiveP2PSystem system;
  TLWLD::Xbox360LiveMatchingSystem matching;
  EXPECT_EQ(nullptr, matching.CreateLobby(&system));  // not ready
  Ready(this, system);
  TLWLD::Xbox360LiveLobby* lobby = matching.CreateLobby(&system);
  ASSERT_NE(nullptr, lobby);
  EXPECT_EQ(0u, lobby->GetId());
  // Bringing the system up has already recorded events; they are dropped so that the counts below
  // belong to the lobby.
  g_events.clear();
  TLWL::WLVector<TLWL::WLValue> properties;
  properties.push_back(TLWL::WLValue(0x10000023, 44, 0));
  ASSERT_TRUE(lobby->Enter(properties, 7));
  EXPECT_TRUE(lobby->IsEntered());
  Pump(system, 5);
  EXPECT_EQ(1, Count(43, true));
  EXPECT_EQ(0, Count(29, true));  // the internal session posts no event of its own
  bool published = false;
  // Looks for key and value together, as the session may hold properties other than the one
  // entered with.
  for (const TLWL::WLValue& v : system.GetLobbySession()->properties_) {
    published = published || (v.GetKey() == 0x10000023 && v.ToInt32() == 44);
  }
  EXPECT_TRUE(published);
  ASSERT_TRUE(lobby->Leave(8));
  // No pass is pumped between the leave and this check, so event 44 has to be posted within the
  // call itself.
  EXPECT_EQ(1, Count(44, true));
  // Advertising queues a lobby search with the properties, the count and the tag.
  ASSERT_FALSE(TLWLD::IsRequestQueueOpen());
  // With the request queue closed the call is refused, and the check after opening the queue shows
  // that nothing was kept for later.
  EXPECT_FALSE(lobby->Advertise(properties, 5, 9));
  TLWLD::AcquireRequestManager();
  EXPECT_FALSE(TLWLD::IsRequestKindQueued(24));
  EXPECT_TRUE(lobby->Advertise(properties, 5, 9));
  EXPECT_TRUE(TLWLD::IsRequestKindQueued(24));
  TLWLD::ReleaseRequestManager();
  lobby->Release();
  // Releasing the last reference doesn't remove the lobby; the matching system still counts it
  // until its next Update.
  EXPECT_EQ(1u, matching.GetLobbyCount());
  matching.Update();
  EXPECT_EQ(0u, matching.GetLobbyCount());
}

}  // namespace wl_p2p_test

namespace wl_p2p_test {

// A peer at 127.0.0.9 whose player data carries the session id.
TLWL::WLRefHandle PeerAt(tl_uint64 user, const char* name, tl_uint8 sessionId, tl_uint8 host = 9) {
  // The host byte ends both the IP address and the Ethernet address, so peers made with the same
  // host share an address while their session ids can differ.
  XSESSION_INFO target{};
  target.sessionID[0] = sessionId;
  target.hostAddress.ina[0] = 127;
  target.hostAddress.ina[3] = host;
  target.hostAddress.abEnet[5] = host;
  TLWL::WLOnlineIdDataRef onlineId;
  TLWLD::GetPlayerDataManager()->GetOrCreateOnlineId(onlineId, &user, 8, name);
  TLWLD::LivePlayerDataDescription description(onlineId.Get(), &target);
  TLWL::WLRefHandle peer;
  TLWLD::GetPlayerDataManager()->FindOrCreate(peer, description);
  // The handle is returned unchecked; a caller that needs a valid peer has to test it.
  return peer;
}

TEST_F(P2PSystemTest, TwoConnectionsToOneAddressEndAsTheOneWithTheLargerSessionId) {
  // The third number of a row is the second peer's host byte: 9 gives it the first peer's address,
  // and 10 gives it one of its own.
  struct Case {
    const char* what;
    tl_uint8 first, second;
    tl_uint8 secondHost;
    bool firstSurvives, secondSurvives;
  } cases[] = {
      {"the first peer's id is larger", 0x50, 0x20, 9, true, false},
      {"the second peer's id is larger", 0x20, 0x50, 9, false, true},
      {"equal ids: the asking one yields", 0x30, 0x30, 9, false, true},
      {"other addresses are no duplicates", 0x20, 0x50, 10, true, true},
  };
  // Counted up for each peer, so that no row finds the player data, and with it the session id, of
  // an earlier row.
  tl_uint64 user = 0x7100;
  for (const Case& c : cases) {
    // A new system for each row keeps the connections of one case from counting as duplicates in
    // the next.
    Xbox360LiveP2PSystem system;
    Ready(this, system);
    TLWL::WLRefHandle a = PeerAt(++user, "First", c.first);
    TLWL::WLRefHandle b = PeerAt(++user, "Second", c.second, c.secondHost);
    ASSERT_TRUE(a.IsValid() && b.IsValid()) << c.what;
    TLWLD::Xbox360LiveP2PConnection* first = system.CreateConnection();
    TLWLD::Xbox360LiveP2PConnection* second = system.CreateConnection();
    ASSERT_TRUE(first && second) << c.what;
    ASSERT_TRUE(first->Connect(a));
    ASSERT_TRUE(second->Connect(b));
    // Three passes are 60 ms, far short of the 33 seconds after which an unanswered connection
    // goes idle. A connection that is idle here was therefore ended as a duplicate.
    Pump(system, 3);
    // With equal ids of 0x30 the first connection is the one to end and the second stays.
    EXPECT_EQ(first->GetState() != TLWLD::Xbox360LiveP2PConnection::kIdle, c.firstSurvives) << c.what;
    EXPECT_EQ(second->GetState() != TLWLD::Xbox360LiveP2PConnection::kIdle, c.secondSurvives) << c.what;
    // The references are given back and the system is run to its stop before it goes out of scope
    // at the end of the row.
    first->Release();
    second->Release();
    system.Stop();
    for (int i = 0; i < 200 && system.GetState() != Xbox360LiveP2PSystem::kStopped; ++i) Pump(system, 1);
  }
}


TEST_F(P2PSystemTest, AnIncomingPeerAtTheAddressOfATakenPeerNeedsALargerSessionId) {
  Xbox360LiveP2PSystem system;
  Ready(this, system);
  // Three listeners are exactly enough: one for the taken peer and one for each of the two
  // accepted rows. With fewer, an accepted row could fail for lack of a listener and not because
  // of its id.
  TLWLD::Xbox360LiveP2PConnection* c[3];
  for (auto*& one : c) {
    one = system.CreateConnection();
    ASSERT_NE(nullptr, one);
    ASSERT_TRUE(one->Listen());
  }
  TLWL::WLRefHandle taken = PeerAt(0x7201, "Taken", 0x40);
  ASSERT_TRUE(system.AcceptPeer(taken, true));
  Pump(system, 1);
  // The first connection created takes the first peer, which leaves the other two listening.
  ASSERT_TRUE(c[0]->GetPeer().IsValid());
  // The rows share one system and run in order, compared with the taken peer's id 0x40 at host 9.
  // So 0x30 and 0x40 are refused and 0x50 passes. The last row gets in with 0x01 because ids are
  // not compared across addresses.
  struct Case {
    const char* what;
    tl_uint64 user;
    tl_uint8 sessionId, host;
    bool accepted;
  } cases[] = {
      {"same address, smaller id", 0x7202, 0x30, 9, false},
      {"same address, equal id", 0x7203, 0x40, 9, false},
      {"same address, larger id", 0x7204, 0x50, 9, true},
      {"another address", 0x7205, 0x01, 10, true},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(system.AcceptPeer(PeerAt(k.user, "Incoming", k.sessionId, k.host), true), k.accepted) << k.what;
  }
  for (auto* one : c) one->Release();
}

}  // namespace wl_p2p_test
