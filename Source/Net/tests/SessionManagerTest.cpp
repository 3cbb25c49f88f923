/*
 * Drives the multiplayer session code through fakes and checks the bytes it writes, the hooks it
 * calls and the states it reaches. The session tests share a fixture that installs a fake session,
 * middleware and world, queues middleware events or received bytes, and then runs the manager's
 * Update, where both take effect. Further tests work directly on the packet storage, the number
 * codes, the wire records, the party list and the block list. Packets are framed as a
 * little-endian kind word, a little-endian payload size word and the payload. Several objects are
 * process-wide (GameDataMan, GameMan, the installed links, the multiplay record), so tests that
 * change them must put them back before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <thread>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Net/GwPlayerDataMan.h"
#include "Source/Net/NetCodes.h"
#include "Source/Net/PacketStorage.h"
#include "Source/Net/PartyMemberInfo.h"
#include "Source/Net/ZarnBlockPlayerList.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Net/tests/SessionFakes.h"
#include "Source/Sys/GameMan/GameMan.h"

using namespace NS_ZARN;
using nettest::NetFrame;

namespace {

// Reads a little-endian word. The top byte is made unsigned before its shift because a byte of 128
// or more, promoted to int and shifted by 24, would not fit a signed word. There is no bounds
// check: the caller must know that at + 4 bytes exist.
tl_int32 Word(const std::vector<tl_uint8>& b, size_t at) {
  return static_cast<tl_int32>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<tl_uint32>(b[at + 3]) << 24);
}

// The kinds of the packets framed one after another in a stream's bytes.
std::vector<tl_int32> KindsIn(const std::vector<tl_uint8>& bytes) {
  std::vector<tl_int32> kinds;
  // The loop runs while a whole 8-byte header is left and then steps over header and payload, so a
  // packet with 4 payload bytes advances it by 12. The size word is taken as written, which suits
  // streams of whole, well-formed packets.
  for (size_t at = 0; at + 8 <= bytes.size();) {
    kinds.push_back(Word(bytes, at));
    at += 8 + static_cast<size_t>(Word(bytes, at + 4));
  }
  return kinds;
}

// Sets up one manager with its fakes. The local member has number 1 and the other member number 2.
// The fake session's buffers are keyed by member number and channel, channel 0 carrying datagrams
// and channel 1 the stream, so {2, 1} is the stream shared with member 2; session.all holds by
// channel what goes to everyone.
class SessionManagerTest : public ::testing::Test {
 protected:
  // The manager is built last, once GameDataMan, the middleware and the world links are in place.
  void SetUp() override {
    GameDataMan::CreateGameDataMan();
    local = nettest::NetMember(1);
    guest = nettest::NetMember(2);
    middleware.session = &session;
    middleware.local = local;
    SetSessionMiddleware(&middleware);
    SetSessionWorldLinks(&world);
    manager = std::make_unique<ZarnSessionManagerImp>();
  }
  // The reverse of SetUp: the manager is destroyed while the middleware, the links and GameDataMan
  // are still there. The pointers are then cleared because the fakes belong to the fixture and die
  // with it.
  void TearDown() override {
    manager.reset();
    SetSessionMiddleware(nullptr);
    SetSessionWorldLinks(nullptr);
    GameDataMan::DeleteGameDataMan();
  }
  // The listener merely queues the event; the Update behind it handles it, so a test can check the
  // result straight after this call. The update also lets 1/30 second pass on the manager's
  // timers, which tests that compare a timer must allow for.
  void Deliver(const TLWL::WLEvent& event) {
    ZarnSessionManagerImp::OnMiddlewareEvent(&event, manager.get());
    manager->Update(1.0f / 30.0f);
  }
  // Hosts with the local member only, then the guest joins.
  void HostWithGuest() {
    // The fake's member list is changed before each event is delivered, so that the manager finds
    // list and event in agreement. Event 7 completes the hosting request and event 14 announces a
    // member. A failed ASSERT in this helper returns from the helper alone, and the calling test
    // runs on.
    session.members = {local};
    session.host = local;
    ASSERT_TRUE(manager->RequestHostSession(0x0D010000, 10.0f));
    Deliver(TLWL::WLEvent(7, true, 0u));
    ASSERT_EQ(manager->GetState(), kSessionHost);
    session.members = {local, guest};
    Deliver(TLWL::WLEvent(14, 0, guest));
  }
  // Turns the roles round: here the handle named guest is the session's host and the local member
  // is the client. GuestStream() and the {2, 1} buffers then mean the traffic with the host. Event
  // 8 completes a join as event 7 completes hosting.
  void JoinAsGuest() {
    session.members = {guest, local};
    session.host = guest;
    TLWL::WLVector<TLWL::WLValue> values;
    tl_uint8 data[60] = {1};
    TLWL::WLSessionInfo target(values, TLString(u"host"), TLWL::WLOnlineIdDataRef(), data, sizeof data);
    ASSERT_TRUE(manager->JoinSession(target));
    // Not within the join: the sign answer that asked for it still holds its request.
    ASSERT_TRUE(world.hooks.empty());
    Deliver(TLWL::WLEvent(8, true, 0u));
    ASSERT_EQ(manager->GetState(), kSessionClient);
    Deliver(TLWL::WLEvent(14, 0, guest));
  }

  // What the host wrote to the guest's stream.
  const std::vector<tl_uint8>& GuestStream() { return session.out[{2, 1}].bytes; }

  nettest::NetFakeSession session;
  nettest::NetFakeMiddleware middleware;
  nettest::NetFakeWorld world;
  TLWL::WLRefHandle local;
  TLWL::WLRefHandle guest;
  // Declared after the fakes, so that it would also be destroyed before them by member order
  // alone.
  std::unique_ptr<ZarnSessionManagerImp> manager;
};

TEST_F(SessionManagerTest, HostingBuildsElevenAttributesAndTheTwoChannels) {
  session.members = {local};
  ASSERT_TRUE(manager->RequestHostSession(0x0D010000, 10.0f));
  ASSERT_EQ(session.hosted.size(), 11u);
  EXPECT_EQ(static_cast<tl_uint32>(session.hosted[0].GetKey()), 0x80000001u);
  EXPECT_EQ(session.hosted[0].ToInt32(), 4);
  // The eight entries with keys 0 to 7 follow three others, which makes the 11 checked above.
  // Their values run from 10005 for key 0 to 80005 for key 7.
  for (int key = 0; key < 8; ++key) {
    EXPECT_EQ(session.hosted[3 + key].GetKey(), key);
    EXPECT_EQ(session.hosted[3 + key].ToInt32(), (key + 1) * 10000 + 5);
  }
  ASSERT_EQ(session.channels.size(), 2u);
  EXPECT_EQ(session.channels[1].port, 6002);
  EXPECT_EQ(session.channels[1].flags, 32);
  // Still trying to create: no event 7 has been delivered, so the request has not been confirmed.
  EXPECT_EQ(manager->GetState(), kSessionTryToCreate);
  EXPECT_EQ(ZarnSessionManagerImp::LobbyIndexForMap(0x0D010000), 4);
  EXPECT_EQ(ZarnSessionManagerImp::LobbyIndexForMap(0x0A020000), 0);
  EXPECT_EQ(ZarnSessionManagerImp::LobbyIndexForMap(0x0F000000), 6);
  EXPECT_EQ(ZarnSessionManagerImp::LobbyIndexForMap(0x12000000), 9);
  // Hosting again only extends the room timeout.
  EXPECT_TRUE(manager->RequestHostSession(0x0D010000, 5.0f));
  // The second request succeeds although one is already under way. It asks for 5 seconds, less
  // than the 10 already granted, and the larger value stands.
  EXPECT_FLOAT_EQ(manager->GetRoomTimeout(), 10.0f);
  // Being signed in is checked before the shortcut for a running request: the same map that was
  // accepted a moment ago is now refused.
  middleware.signedIn = false;
  EXPECT_FALSE(manager->RequestHostSession(0x0D010000, 30.0f));
}

TEST_F(SessionManagerTest, AnEmptyRoomTimesOutOnlyOnceNoSummonIsPending) {
  session.members = {local};
  session.host = local;
  ASSERT_TRUE(manager->RequestHostSession(0x0D010000, 1.0f));
  Deliver(TLWL::WLEvent(7, true, 0u));
  ASSERT_EQ(manager->GetState(), kSessionHost);
  // A summon raises the wait; a lower raise changes nothing.
  manager->RaiseRoomTimeout(2.0f);
  manager->RaiseRoomTimeout(0.5f);
  EXPECT_FLOAT_EQ(manager->GetRoomTimeout(), 2.0f);
  world.pendingSummons = true;
  // 90 updates make 3 seconds, more than the 2 second timeout, so the pending summon is what keeps
  // the room open here.
  for (int i = 0; i < 90; ++i) manager->Update(1.0f / 30.0f);
  EXPECT_EQ(manager->GetState(), kSessionHost);
  EXPECT_TRUE(std::find(world.hooks.begin(), world.hooks.end(), "OnRoomTimeOut") == world.hooks.end());
  world.pendingSummons = false;
  // The time ran out during the wait, so a single update without a pending summon is enough to
  // close the room.
  manager->Update(1.0f / 30.0f);
  EXPECT_TRUE(std::find(world.hooks.begin(), world.hooks.end(), "OnRoomTimeOut") != world.hooks.end());
  EXPECT_NE(manager->GetState(), kSessionHost);
}

// The host keeps number 1, so the first joiner becomes number 2 while its remote slot counts from
// 0. Number and slot are therefore different things and must not be used for each other.
TEST_F(SessionManagerTest, FirstJoinerGetsNumberTwoSlotZeroAndTheSnapshotInOrder) {
  HostWithGuest();
  ASSERT_EQ(manager->GetBindings().size(), 1u);
  EXPECT_EQ(manager->GetBindings()[0].playerNumber, 2);
  EXPECT_EQ(manager->GetBindings()[0].slot, 0);
  // The remote state is a set of bits. 1 marks the bound member; tests further down see 2 added by
  // its summary and 4 by its look record.
  EXPECT_EQ(GameDataMan::GetInstance()->GetRemoteState(0), 1);
  EXPECT_EQ(GameDataMan::GetInstance()->GetLocalPlayerGameData()->param.PlayerNo, 1);
  const std::vector<tl_uint8>& toGuest = session.out[{2, 1}].bytes;
  // The order of the snapshot is part of the contract: the player number (kind 5) comes first and
  // kind 15 last. Kind 51 is missing here because it goes out on the buffer for everyone.
  EXPECT_EQ(KindsIn(toGuest), (std::vector<tl_int32>{5, 23, 14, 15}));
  // Offset 8 is the first payload word behind the 8-byte header: the number given to the guest.
  EXPECT_EQ(Word(toGuest, 8), 2);
  EXPECT_EQ(KindsIn(session.all[1].bytes), (std::vector<tl_int32>{51}));
  EXPECT_EQ(Word(session.all[1].bytes, 8), 7);
  EXPECT_EQ(manager->GetStorageCount(), 1);
  // The guest is bound and has its storage but still counts as waiting, because it has not
  // finished joining. KickWaitingMembers acts on members in this state.
  EXPECT_EQ(manager->GetWaitingCount(), 1);
}

TEST_F(SessionManagerTest, LockedHostRemovesTheJoinerWithoutBinding) {
  session.members = {local};
  session.host = local;
  ASSERT_TRUE(manager->RequestHostSession(0x0D010000, 10.0f));
  Deliver(TLWL::WLEvent(7, true, 0u));
  // The lock is set after hosting has succeeded and before the guest arrives, so the refusal
  // happens while event 14 is handled.
  manager->SetLock(true);
  session.members = {local, guest};
  Deliver(TLWL::WLEvent(14, 0, guest));
  EXPECT_EQ(session.removed, std::vector<int>{2});
  EXPECT_TRUE(manager->GetBindings().empty());
  EXPECT_EQ(manager->GetStorageCount(), 0);
  // The slot stays at 0 as well: a refused joiner must leave neither a binding, nor a storage, nor
  // a used slot behind.
  EXPECT_EQ(GameDataMan::GetInstance()->GetRemoteState(0), 0);
}

TEST_F(SessionManagerTest, LockingWhileHostingRemovesTheMemberStillWaitingToJoin) {
  // Without a session the lock only raises the byte: nobody to remove.
  manager->KickWaitingMembers();
  EXPECT_TRUE(manager->IsLocked());
  EXPECT_TRUE(session.removed.empty());
  manager->SetLock(false);
  // Hosting with a guest that has not finished joining: the lock removes it.
  HostWithGuest();
  ASSERT_EQ(manager->GetWaitingCount(), 1);
  // The call does two things, raising the lock and removing waiting members. The guest was
  // accepted before the lock, so event 14 could not have turned it away.
  manager->KickWaitingMembers();
  EXPECT_TRUE(manager->IsLocked());
  EXPECT_EQ(session.removed, std::vector<int>{2});
}

// With the fake world's default sizes the snapshot ends in kind 15. With these larger ones that
// last packet cannot be sent, so the stream stops after 14 and the host removes the guest, which
// would otherwise wait on an incomplete snapshot.
TEST_F(SessionManagerTest, OversizedWorldStateEndsTheJoinInsteadOfHangingTheGuest) {
  world.objSize = 900;
  world.chrSize = 200;
  HostWithGuest();
  EXPECT_EQ(session.removed, std::vector<int>{2});
  EXPECT_EQ(KindsIn(session.out[{2, 1}].bytes), (std::vector<tl_int32>{5, 23, 14}));
}

TEST_F(SessionManagerTest, Framing) {
  HostWithGuest();
  manager->SetPhase(kPhaseJoined);
  // Drops the kind 51 packet sent during the join, so that the buffer holds nothing but the packet
  // under test.
  session.all[1].bytes.clear();
  const tl_uint8 four[4] = {1, 2, 3, 4};
  ASSERT_TRUE(manager->SendPacketToAll(9, four, 4));
  // Kind 9 and size 4 as little-endian words, then the payload: 12 bytes for 4. The size word does
  // not count the header.
  EXPECT_EQ(session.all[1].bytes, (std::vector<tl_uint8>{9, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4}));
  // As long as the largest size tried below, so that a wrongly accepted 2041 would still read real
  // bytes.
  std::vector<tl_uint8> big(2041);
  struct Case {
    tl_int32 kind;
    tl_int32 size;
    tl_int32 phase;
    bool sent;
  } cases[] = {
      {9, 2040, kPhaseJoined, true}, {9, 2041, kPhaseJoined, false}, {9, -1, kPhaseJoined, false},
      {60, 4, kPhaseInWorld, false}, {12, 20, kPhaseJoined, false},  {12, 20, kPhaseInWorld, true},
  };
  // The largest payload is 2040 bytes, 2048 with the header; 2041 and a negative size are refused.
  // The phase matters too: kind 12 is refused while merely joined and accepted in the world,
  // whereas kind 60 is refused even there.
  for (const Case& c : cases) {
    manager->SetPhase(c.phase);
    EXPECT_EQ(manager->SendPacketToAll(c.kind, big.data(), c.size), c.sent) << c.kind << " " << c.size;
  }
  // A refused packet is not kept for another try. Queueing is for packets that are valid but found
  // no room, as the next test shows.
  EXPECT_EQ(manager->GetQueuedPacketCount(), 0);
}

TEST_F(SessionManagerTest, TheThousandAndFirstRetryLeavesTheSessionAndClearsEveryQueue) {
  HostWithGuest();
  // With no room on the stream each send fails, and the packet is kept for a retry.
  session.all[1].room = 0;
  const tl_uint8 four[4] = {};
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(manager->SendPacketToAll(9, four, 4));
  EXPECT_EQ(manager->GetQueuedPacketCount(), 1000);
  // The test for an empty list comes first because back() on an empty vector is undefined.
  EXPECT_TRUE(world.hooks.empty() || world.hooks.back() != "OnIrregularLeaveSession");
  // The limit is 1000 waiting packets. This one would be the 1001st, so the manager gives the
  // session up at once, within the send call, and empties the queue with it. Callers must expect
  // the session to be gone after a failed send.
  EXPECT_FALSE(manager->SendPacketToAll(9, four, 4));
  EXPECT_EQ(world.hooks.back(), "OnIrregularLeaveSession");
  EXPECT_EQ(manager->GetQueuedPacketCount(), 0);
  EXPECT_EQ(manager->GetState(), kSessionNone);
}

TEST_F(SessionManagerTest, RetriesGoOutOnceTheStreamHasRoom) {
  HostWithGuest();
  session.out[{2, 1}].bytes.clear();
  session.out[{2, 1}].room = 40;
  std::vector<tl_uint8> payload(100);
  // Framed this is 108 bytes against room for 40, so it is queued and the call answers false.
  // False therefore does not mean that the packet is lost.
  EXPECT_FALSE(manager->SendPacketToMember(guest, 9, payload.data(), 100));
  // 12 bytes framed still fit and go out at once, although the larger packet sent before it is
  // still waiting.
  EXPECT_TRUE(manager->SendPacketToMember(guest, 9, payload.data(), 4));
  // A time step of zero still runs the retries; without more room the queued packet stays where it
  // is.
  manager->Update(0.0f);
  EXPECT_EQ(manager->GetQueuedPacketCount(), 1);
  session.out[{2, 1}].room = 4096;
  manager->Update(0.0f);
  EXPECT_EQ(manager->GetQueuedPacketCount(), 0);
}

TEST_F(SessionManagerTest, GuestReachesJoinStartFromTheHostsSnapshot) {
  JoinAsGuest();
  EXPECT_EQ(manager->GetPhase(), kPhaseJoined);
  // The accepted join's hook runs at the update after the join, before the joined world's.
  EXPECT_EQ(world.hooks, (std::vector<std::string>{"JoinSession", "OnJoinMutiplay"}));
  // The host's snapshot on the host's stream: 5, 23, 51, 14, 15.
  std::vector<tl_uint8> stream;
  // Appends one framed packet, taking the size word from the payload so that the two cannot
  // disagree.
  auto add = [&](tl_int32 kind, const std::vector<tl_uint8>& p) {
    auto f = NetFrame(kind, static_cast<tl_int32>(p.size()), p);
    stream.insert(stream.end(), f.begin(), f.end());
  };
  add(5, {2, 0, 0, 0});
  add(23, std::vector<tl_uint8>(68));
  add(51, {9, 0, 0, 0});
  add(14, {'I', 'N', 'F', 'E', 1, 0, 0, 0});
  add(15, {4, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0});
  // Delivered in reads of 3, 5 and the rest.
  session.in[{2, 1}].chunks = {std::vector<tl_uint8>(stream.begin(), stream.begin() + 3),
                               std::vector<tl_uint8>(stream.begin() + 3, stream.begin() + 8),
                               std::vector<tl_uint8>(stream.begin() + 8, stream.end())};
  // Receiving and handling are separate steps: an update first acts on what is already queued and
  // the bytes read now wait for the next one. The cuts at bytes 3 and 8 fall inside the first
  // header and right behind it, so the parts must be kept between reads.
  manager->Update(1.0f / 30.0f);  // pumped into the queues
  EXPECT_EQ(manager->GetPhase(), kPhaseJoined);
  manager->Update(1.0f / 30.0f);  // number, values, world state, flags
  EXPECT_EQ(GameDataMan::GetInstance()->GetLocalPlayerGameData()->param.PlayerNo, 2);
  EXPECT_EQ(manager->GetPhase(), kPhaseJoinStart);
  // The payload of kind 14 is four letters and one word, 8 bytes, and is handed to the world
  // whole.
  EXPECT_EQ(world.imported, std::vector<tl_int32>{8});
  EXPECT_EQ(world.hooks.back(), "OnBeJoinStart");
  EXPECT_EQ(world.tendency, -1);  // kind 51 waits for the world
  // Kind 51 arrived ahead of 14 and 15 and did not block them. It stays queued across the phase
  // change, and its word 9 reaches the world in the first update after it.
  manager->EnterInWorldPhase();
  manager->Update(1.0f / 30.0f);
  EXPECT_EQ(world.tendency, 9);
}

TEST_F(SessionManagerTest, GuestEntersAsAPhantomIsThankedAndIsItselfAgainAfterwards) {
  PlayerGameData* self = GameDataMan::GetInstance()->GetLocalPlayerGameData();
  // Set before the join so that the snapshot taken on entering, 100, differs from the later
  // values.
  self->param.Soul = 100;
  JoinAsGuest();
  manager->EnterInWorldPhase();
  // Join code 0 makes a white phantom.
  EXPECT_EQ(self->param.ChrType, 1);
  EXPECT_EQ(GetMultiplayRecord().soulSnapshot, 100);
  EXPECT_EQ(world.refreshes, 1);
  self->param.Soul = 300;
  // The same packet that DismissPlayer sends from the host's side: kind 37 with one zero byte.
  session.in[{2, 1}].chunks = {NetFrame(37, 1, {0})};
  manager->Update(1.0f / 30.0f);
  manager->Update(1.0f / 30.0f);
  // The thanks raises the souls from 300 to 500, and the snapshot moves along with them, so it no
  // longer holds the 100 from the entry.
  EXPECT_EQ(self->param.Soul, 500);
  EXPECT_EQ(GetMultiplayRecord().soulSnapshot, 500);
  EXPECT_EQ(world.hooks.back(), "OnBeThxKickOut");
  EXPECT_EQ(manager->GetState(), kSessionNone);
  // Leaving restores the character type from before the visit. The second refresh belongs to this
  // change back, as the first belonged to becoming a phantom.
  EXPECT_EQ(self->param.ChrType, 0);
  EXPECT_EQ(world.refreshes, 2);
  // The record is process-wide and outlives the manager; without the reset the next test would
  // start with these values.
  GetMultiplayRecord() = MultiplayRecord();
}

TEST_F(SessionManagerTest, ForceJoinTimerArmsKeepsCancelsAndTimesOut) {
  struct Case {
    tl_int32 kind;
    tl_uint8 armedKind;
  } arms[] = {{1, 1}, {6, 2}, {11, 3}};
  // Kinds 1, 6 and 11 arm the timer as 1, 2 and 3. Arming over an armed timer replaces the kind,
  // and the time starts at 55 seconds.
  for (const Case& c : arms) {
    manager->SetForceJoinKind(c.kind);
    EXPECT_TRUE(manager->IsForceJoinArmed());
    EXPECT_EQ(manager->GetForceJoinKind(), c.armedKind);
    EXPECT_FLOAT_EQ(manager->GetForceJoinTimer(), 55.0f);
  }
  // 56 steps of one second pass the 55 second limit. The time-out is reported once, with the last
  // armed kind 3, and the timer returns to 55 for its next use.
  for (int i = 0; i < 56; ++i) manager->Update(1.0f);
  EXPECT_EQ(world.timeOuts, std::vector<tl_int32>{3});
  EXPECT_FALSE(manager->IsForceJoinArmed());
  EXPECT_FLOAT_EQ(manager->GetForceJoinTimer(), 55.0f);
  // A kind the table keeps leaves the timer running; another cancels it once.
  world.keptKind = 4;
  manager->SetForceJoinKind(1);
  manager->SetForceJoinKind(4);
  EXPECT_TRUE(manager->IsForceJoinArmed());
  // The first call cancels the armed timer and calls the hook. The second finds nothing armed and
  // must stay silent, which is why the count below is exactly 1.
  manager->SetForceJoinKind(3);
  manager->SetForceJoinKind(3);
  EXPECT_FALSE(manager->IsForceJoinArmed());
  EXPECT_EQ(std::count(world.hooks.begin(), world.hooks.end(), "OnCancelForceJoinBlack"), 1);
  // The end of a map's play clears the record without a hook; its start marks the play.
  manager->SetForceJoinKind(6);
  // Lets the timer run down by 5 seconds first; otherwise the 55 checked below would not show that
  // ending the map resets it.
  manager->Update(5.0f);
  manager->EndSessionMap();
  EXPECT_FALSE(manager->IsForceJoinArmed());
  EXPECT_EQ(manager->GetForceJoinKind(), 0);
  EXPECT_FLOAT_EQ(manager->GetForceJoinTimer(), 55.0f);
  EXPECT_EQ(std::count(world.hooks.begin(), world.hooks.end(), "OnCancelForceJoinBlack"), 1);
  manager->OnPlayStart();
  EXPECT_TRUE(manager->IsSessionInPlay());
  EXPECT_FLOAT_EQ(manager->GetBlockList()->GetValue(), 13.0f);
  manager->SetSessionInPlay(false);
  EXPECT_FALSE(manager->IsSessionInPlay());
}

TEST_F(SessionManagerTest, DismissAndKickReachOnlyAGuestOfTheHost) {
  // Two player characters, the first tied to the session member and the second without one. They
  // are looked up by address, so the vector must not grow once theGuest points into it.
  world.players = {{guest.GetReferent(), 2}, {nullptr, 3}};
  const void* theGuest = &world.players[0];
  // Its address belongs to none of the world's players, so it stands for a pointer the manager
  // must not recognise.
  const int stranger = 0;
  // Not hosting: nothing happens.
  EXPECT_FALSE(manager->KickPlayer(theGuest));
  EXPECT_TRUE(world.removals.empty());
  HostWithGuest();
  session.out[{2, 1}].bytes.clear();
  EXPECT_FALSE(manager->DismissPlayer(&stranger));
  EXPECT_FALSE(manager->DismissPlayer(nullptr));
  // A player character without a member: the notice, no packet.
  EXPECT_FALSE(manager->DismissPlayer(&world.players[1]));
  EXPECT_TRUE(manager->DismissPlayer(theGuest));
  const std::vector<tl_uint8> thanks = NetFrame(37, 1, {0});
  EXPECT_EQ(GuestStream(), thanks);
  EXPECT_TRUE(manager->KickPlayer(theGuest));
  EXPECT_EQ(session.removed, std::vector<int>{2});
  // Three entries in call order: player 3 dismissed, player 2 dismissed, player 2 kicked, the
  // second value being 2 for a dismissal and 1 for a kick. Player 3 has no session member, so its
  // dismissal answered false and yet left a notice. The calls made before hosting, with the
  // stranger and with null left nothing.
  EXPECT_EQ(world.removals, (std::vector<std::pair<tl_int32, tl_int32>>{{3, 2}, {2, 2}, {2, 1}}));
}

TEST_F(SessionManagerTest, AssessmentsAreCountedReceivedAndCleared) {
  // Without a session there is nobody to evaluate: a name query answers null, and the question
  // whether everyone is evaluated answers true.
  EXPECT_EQ(manager->GetNotEvaluatedName(0), nullptr);
  EXPECT_TRUE(manager->IsAllEvaluated());
  HostWithGuest();
  // The guest in slot 0 is a human player who has not assessed the host yet.
  EXPECT_FALSE(manager->IsAllEvaluated());
  session.out[{2, 1}].bytes.clear();
  manager->SendAssessment(5, 0);
  const std::vector<tl_uint8> sent = NetFrame(32, 4, {5, 0, 0, 0});
  EXPECT_EQ(GuestStream(), sent);
  // Taking the count also sets it back to 0, so a caller has to keep the value; the second call
  // answers 0.
  EXPECT_EQ(manager->TakeSentAssessmentCount(), 1);
  EXPECT_EQ(manager->TakeSentAssessmentCount(), 0);
  session.in[{2, 1}].chunks = {NetFrame(32, 4, {3, 0, 0, 0})};
  // One update reads the bytes into the queue and the next one handles the packet.
  manager->Update(1.0f / 30.0f);
  manager->Update(1.0f / 30.0f);
  EXPECT_EQ(manager->GetAssessRecord().received[0], 3);
  EXPECT_TRUE(manager->IsAllEvaluated());
  manager->ClearReceivedAssessments();
  // Clearing sets the received value back to none while the guest is still bound, so the guest
  // counts as not evaluated again.
  EXPECT_FALSE(manager->IsAllEvaluated());
  TLString text(u"x");
  // The text starts as "x", so the empty result shows that a missing local member clears the text
  // and does not just leave it alone.
  middleware.local = TLWL::WLRefHandle();
  manager->GetLocalOnlineIdText(text);
  EXPECT_TRUE(text.empty());
}

// A guest's status records (kind 1) are taken in the order they arrived whatever their
// form: a long record (with a target) queued before a short one is handed over first, so
// the newer short one, the peer's death, is the last applied. Records of another size are
// taken and dropped.
TEST_F(SessionManagerTest, StatusRecordsAreTakenInArrivalOrderWhateverTheirForm) {
  HostWithGuest();
  manager->SetPhase(kPhaseInWorld);
  world.withCharacters = true;
  // Builds one status frame. The HP doubles as a mark by which the records are told apart later,
  // and hasTarget makes WritePlayerInputRecord choose the long form and return its size.
  auto record = [](tl_uint16 hp, bool target) {
    PlayerInputStatus status;
    status.hp = hp;
    status.hpRatio = 255;
    status.position[0] = static_cast<tl_float32>(hp);
    status.hasTarget = target;
    tl_uint8 wire[kPlayerInputLongSize];
    const tl_int32 size = WritePlayerInputRecord(status, wire);
    return NetFrame(1, size, std::vector<tl_uint8>(wire, wire + size));
  };
  // Four datagrams on channel 0. The second has 30 bytes, which is neither the short form's size
  // nor the long form's.
  session.in[{2, 0}].chunks = {record(80, true), NetFrame(1, 30, std::vector<tl_uint8>(30, 7)), record(0, false),
                               record(60, true)};
  manager->Update(1.0f / 30.0f);
  std::vector<std::pair<tl_int32, bool>> applied;
  // The callback is a lambda without captures, so the vector travels through the context pointer.
  // The result counts the records handed over: 3 of the 4, because the 30-byte one is dropped
  // without a call.
  const tl_int32 handed = manager->TakePlayerInputRecords(
      guest,
      [](const PlayerInputStatus& status, void* context) {
        static_cast<std::vector<std::pair<tl_int32, bool>>*>(context)->push_back({status.hp, status.hasTarget});
      },
      &applied);
  EXPECT_EQ(handed, 3);
  const std::vector<std::pair<tl_int32, bool>> expected = {{80, true}, {0, false}, {60, true}};
  EXPECT_EQ(applied, expected);
  // All taken, the odd-sized one too.
  tl_uint8 left[64];
  EXPECT_EQ(manager->ReceivePacket(guest, 1, left, sizeof left), 0);
}

// An empty status datagram carries nothing and holds back nothing: the statuses behind
// it, and behind two empty ones per status (which would otherwise fill the queue to its
// bound and drop statuses), are all handed over in the same take.
TEST_F(SessionManagerTest, EmptyStatusRecordsAheadOfStatusesHoldNothingBack) {
  HostWithGuest();
  manager->SetPhase(kPhaseInWorld);
  world.withCharacters = true;
  auto record = [](tl_uint16 hp) {
    PlayerInputStatus status;
    status.hp = hp;
    status.hpRatio = 255;
    tl_uint8 wire[kPlayerInputLongSize];
    const tl_int32 size = WritePlayerInputRecord(status, wire);
    return NetFrame(1, size, std::vector<tl_uint8>(wire, wire + size));
  };
  const std::vector<tl_uint8> empty = NetFrame(1, 0, {});
  struct Case {
    const char* name;
    std::vector<std::vector<tl_uint8>> chunks;
    std::vector<tl_int32> hps;
  };
  // The last case has 14 empty records and 7 statuses, 21 datagrams in all. That is one more than
  // the 20 the storage test below sees kept of a datagram kind, so if the empties took places in
  // the queue, a status would be lost.
  const Case cases[] = {
      {"one empty ahead", {empty, record(70), record(50)}, {70, 50}},
      {"empties only", {empty, empty}, {}},
      {"two empties per status",
       {empty, empty, record(9), empty, empty, record(8), empty, empty, record(7), empty, empty, record(6), empty,
        empty, record(5), empty, empty, record(4), empty, empty, record(3)},
       {9, 8, 7, 6, 5, 4, 3}},
  };
  for (const Case& c : cases) {
    session.in[{2, 0}].chunks.assign(c.chunks.begin(), c.chunks.end());
    manager->Update(1.0f / 30.0f);
    std::vector<tl_int32> applied;
    const tl_int32 handed = manager->TakePlayerInputRecords(
        guest,
        [](const PlayerInputStatus& status, void* context) {
          static_cast<std::vector<tl_int32>*>(context)->push_back(status.hp);
        },
        &applied);
    EXPECT_EQ(handed, static_cast<tl_int32>(c.hps.size())) << c.name;
    EXPECT_EQ(applied, c.hps) << c.name;
    // Nothing may be left over, neither here nor for the next case, which runs on the same manager
    // and member.
    tl_uint8 left[64];
    EXPECT_EQ(manager->ReceivePacket(guest, 1, left, sizeof left), 0) << c.name;
  }
}

// The character type every AI member of the test's party reports.
class BlackPhantomPartyLinks : public PartyLinks {
 public:
  tl_int32 GetChrType(tl_int32) override { return 2; }
};

// The frames of one kind in a stream's bytes, payload only.
std::vector<std::vector<tl_uint8>> PayloadsOf(const std::vector<tl_uint8>& bytes, tl_int32 kind) {
  // Steps through the frames as KindsIn does. It copies size bytes without checking that they
  // exist, so the stream must end on a whole packet.
  std::vector<std::vector<tl_uint8>> found;
  for (size_t at = 0; at + 8 <= bytes.size();) {
    const size_t size = static_cast<size_t>(Word(bytes, at + 4));
    if (Word(bytes, at) == kind) found.emplace_back(bytes.begin() + at + 8, bytes.begin() + at + 8 + size);
    at += 8 + size;
  }
  return found;
}

// The host hands a member that asks for its data the party's AI members (kind 48, one per
// AI member, none for a networked one); a guest does not. A guest's arrival in the host's
// world sends its data to everyone and counts the session's members into the party; a
// loaded game drops what was kept of earlier members.
TEST_F(SessionManagerTest, TheHostSendsItsAiMembersWithItsDataAndALoadDropsMemberRecords) {
  GameMan::Create();
  BlackPhantomPartyLinks links;
  SetPartyLinks(&links);
  PartyMemberInfo party;
  // An AI member with handle 700, character type 2 and two event flags. The networked member below
  // must not produce a kind 48 record: its data is its own machine's to send.
  ASSERT_TRUE(party.AddMember(700, 2, PartyMemberInfo::kAi, 11000240, 11000241, 0, 4, true));
  ASSERT_TRUE(party.AddMember(800, 1, PartyMemberInfo::kNet, -1, -1, 0, 4, true));
  GameMan::GetInstance()->partyMemberInfo = &party;

  HostWithGuest();
  // Removes the join snapshot, so that just the packets sent for this request are looked at.
  session.out[{2, 1}].bytes.clear();
  manager->GetPlayerDataMan()->SendAllPlayerData(guest);
  const std::vector<std::vector<tl_uint8>> records = PayloadsOf(GuestStream(), 48);
  ASSERT_EQ(records.size(), 1u);
  ASSERT_EQ(records[0].size(), 20u);
  // The 20 bytes are five words: the handle 700, the flag set on appearing, the flag set at the
  // end, the character type 2 and a 0.
  const std::vector<tl_int32> fields = {Word(records[0], 0), Word(records[0], 4), Word(records[0], 8),
                                        Word(records[0], 12), Word(records[0], 16)};
  EXPECT_EQ(fields, (std::vector<tl_int32>{700, 11000240, 11000241, 2, 0}));

  // What an earlier member left behind goes with a loaded game.
  manager->SendAssessment(5, 0);
  manager->GetAssessRecord().received[0] = 3;
  // The guest is still in the session, yet the sent count, the received value and the count of
  // those not evaluated all fall to 0: a loaded game starts without any of them.
  manager->DropMemberRecords();
  EXPECT_EQ(manager->TakeSentAssessmentCount(), 0);
  EXPECT_EQ(manager->GetAssessRecord().received[0], 0);
  EXPECT_EQ(manager->GetNotEvaluatedCount(), 0);
  // The title's menus drop middleware events not handled yet.
  const TLWL::WLEvent linkDown(2, true, 0u);
  // No Update follows, so the event stays in the queue until it is cleared and has no effect on
  // the session.
  ZarnSessionManagerImp::OnMiddlewareEvent(&linkDown, manager.get());
  EXPECT_EQ(manager->GetPendingEventCount(), 1);
  manager->ClearPendingEvents();
  EXPECT_EQ(manager->GetPendingEventCount(), 0);

  // GameMan holds a plain pointer to the party on this stack frame, so it must be cleared before
  // the frame ends; the same goes for the links.
  GameMan::GetInstance()->partyMemberInfo = nullptr;
  SetPartyLinks(nullptr);
  GameMan::Destroy();
}

TEST_F(SessionManagerTest, AGuestSendsNoPartyRecordsAndTellsItsArrivalToEveryone) {
  GameMan::Create();
  BlackPhantomPartyLinks links;
  SetPartyLinks(&links);
  PartyMemberInfo party;
  ASSERT_TRUE(party.AddMember(700, 2, PartyMemberInfo::kAi, 11000240, 11000241, 0, 4, true));
  GameMan::GetInstance()->partyMemberInfo = &party;
  // The party has an AI member just as in the host's test, so the missing kind 48 below is due to
  // the role alone.
  JoinAsGuest();
  session.out[{2, 1}].bytes.clear();
  manager->GetPlayerDataMan()->SendAllPlayerData(guest);
  EXPECT_TRUE(PayloadsOf(GuestStream(), 48).empty());
  session.all[1].bytes.clear();
  // Sends one kind 9 packet to everyone and recounts the party from the session: 2 members and 1
  // AI member give 3.
  manager->NotifyArrival();
  EXPECT_EQ(PayloadsOf(session.all[1].bytes, 9).size(), 1u);
  // Two session members and the party's AI member.
  EXPECT_EQ(party.GetConnectedCount(), 3);

  GameMan::GetInstance()->partyMemberInfo = nullptr;
  SetPartyLinks(nullptr);
  GameMan::Destroy();
}

// The page's lines of one item.
std::vector<std::u16string> ItemLines(DbgMenuItem* item) {
  dbgmenutest::RecordingDraw draw;
  // A missing item yields an empty list, so the size checks of the caller fail cleanly and no null
  // pointer is followed.
  if (item) item->Draw(draw, 0);
  return draw.lines;
}

TEST_F(SessionManagerTest, DebugPageShowsTheSessionCountsTakenPacketsAndActs) {
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"root");
  // Without a parent node no page is made, and the later call with a real one still works.
  manager->BuildDebugPage(nullptr);
  EXPECT_EQ(manager->GetDebugPage(), nullptr);
  manager->BuildDebugPage(root);
  auto* page = static_cast<DbgMenuItemNode*>(manager->GetDebugPage());
  ASSERT_NE(page, nullptr);
  manager->BuildDebugPage(root);  // once only
  ASSERT_EQ(root->GetChildCount(), 1u);
  ASSERT_EQ(page->GetChildCount(), 10u);
  HostWithGuest();
  // The guest's assessment (kind 32, 4 bytes) is taken by the manager's update.
  session.in[{2, 1}].chunks = {NetFrame(32, 4, {3, 0, 0, 0})};
  manager->Update(1.0f / 30.0f);
  manager->Update(1.0f / 30.0f);
  EXPECT_EQ(manager->GetReceivedKindCount(32), 1);
  // The byte count includes the header: 8 + 4 = 12 for one packet of 4 payload bytes.
  EXPECT_EQ(manager->GetReceivedKindBytes(32), 12);
  EXPECT_EQ(manager->GetReceivedKindCount(60), 0);
  std::vector<std::u16string> state = ItemLines(page->GetChild(0));
  ASSERT_EQ(state.size(), 2u);
  EXPECT_EQ(state[0], u"State : Host(3)  Member Limit : 4");
  std::vector<std::u16string> counts = ItemLines(page->GetChild(1));
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_NE(counts[0].find(u"Member : 2  PacketStorage : 1"), std::u16string::npos) << std::string(counts[0].begin(), counts[0].end());
  EXPECT_NE(counts[1].find(u"Summon : 1"), std::u16string::npos);
  std::vector<std::u16string> players = ItemLines(page->GetChild(3));
  ASSERT_EQ(players.size(), 4u);
  EXPECT_EQ(players[1], u"Remote Player[0] : PlayerNo 2");
  EXPECT_EQ(players[2], u"Remote Player[1] : ---");
  auto* kinds = static_cast<DbgMenuItemNode*>(page->GetChild(4));
  // The page has one child for each packet kind, in order, so the child's index is the kind.
  ASSERT_EQ(kinds->GetChildCount(), static_cast<tl_size>(kPacketKinds));
  EXPECT_EQ(ItemLines(kinds->GetChild(32)), (std::vector<std::u16string>{u"PacketType[32] :  Count[ 1]  TotalSize[      12]Byte"}));
  // The switches and the tests.
  DbgMenuInput decide;
  decide.flags = DbgMenuInput::kDecide;
  page->GetChild(6)->Update(decide, 0);
  EXPECT_TRUE(manager->IsDebugAutoMatching());
  EXPECT_EQ(ItemLines(page->GetChild(6)), (std::vector<std::u16string>{u"Debug AutoMatching 【ON】"}));
  EXPECT_FALSE(manager->IsConnectionLostRaised());
  page->GetChild(7)->Update(decide, 0);
  EXPECT_TRUE(manager->IsConnectionLostRaised());
  // Lets the fake session accept the request to leave. The manager then stays in the leaving state
  // and has not yet dropped back to no session.
  session.acceptLeave = true;
  page->GetChild(5)->Update(decide, 0);
  EXPECT_EQ(manager->GetState(), kSessionOnLeaveSession);
  // The manager's end takes its page away.
  manager.reset();
  EXPECT_EQ(root->GetChildCount(), 0u);
  manager = std::make_unique<ZarnSessionManagerImp>();
  // The order matters: the manager takes its page out of the tree as it is destroyed, so the root
  // has to outlive it and is deleted afterwards.
  delete root;
}

TEST_F(SessionManagerTest, HostileStreamHeaderDropsTheMembersStream) {
  JoinAsGuest();
  // The header alone is enough: it announces far more than the 2040 bytes allowed, so the stream
  // is given up without waiting for a payload. One update suffices because this happens while
  // reading, before anything is queued. The stream is the host's, so losing it ends the guest's
  // session.
  session.in[{2, 1}].chunks = {NetFrame(9, 0x7FFFFFFF, {})};
  manager->Update(1.0f / 30.0f);
  EXPECT_EQ(manager->GetState(), kSessionNone);  // the guest leaves
}

TEST_F(SessionManagerTest, HostLossAndAnEmptiedRoomEndTheSession) {
  // A guest whose host leaves goes back to single play at once.
  JoinAsGuest();
  // The list loses the member first and event 15 then reports it gone, the mirror image of a join.
  session.members = {local};
  Deliver(TLWL::WLEvent(15, 0, guest));
  EXPECT_EQ(world.hooks.back(), "OnIrregularLeaveSession");
  EXPECT_EQ(manager->GetState(), kSessionNone);
  EXPECT_FALSE(manager->IsInMultiplay());
  // A host whose last guest left gives the room up when the vanish timer runs out.
  HostWithGuest();
  session.members = {local};
  Deliver(TLWL::WLEvent(15, 0, guest));
  // The timer starts at 10 seconds, and the update inside Deliver may already have taken 1/30
  // second, leaving about 9.967; the tolerance of 0.05 covers that.
  EXPECT_NEAR(manager->GetRoomVanishTimer(), 10.0f, 0.05f);
  EXPECT_EQ(manager->GetState(), kSessionHost);
  // 301 steps of 1/30 second are about 10.03 seconds, just past the 10 of the timer.
  for (int i = 0; i < 301; ++i) manager->Update(1.0f / 30.0f);
  EXPECT_EQ(world.hooks.back(), "OnRoomDisappeared");
  EXPECT_EQ(manager->GetState(), kSessionNone);
}

TEST_F(SessionManagerTest, SessionGoneUnderAGuestIsAnIrregularLeave) {
  JoinAsGuest();
  // Event 12 reports the whole session gone, with no member leaving first. For a guest the outcome
  // is the same as losing the host.
  Deliver(TLWL::WLEvent(12, true, 0u));
  EXPECT_EQ(world.hooks.back(), "OnIrregularLeaveSession");
  EXPECT_EQ(manager->GetState(), kSessionNone);
}

TEST_F(SessionManagerTest, MemberLeftDuringTransitionWaitsForThePhase) {
  HostWithGuest();
  // During the transition the departure is held back: the event stays queued and the binding stays
  // in place, so nothing is released in the middle of the phase change.
  manager->SetPhase(kPhaseTransition);
  session.members = {local};
  Deliver(TLWL::WLEvent(15, 0, guest));
  EXPECT_EQ(manager->GetPendingEventCount(), 1);
  EXPECT_EQ(manager->GetBindings().size(), 1u);
  manager->SetPhase(kPhaseInWorld);
  // Even a step of zero time handles the held event once the phase allows it, and the slot becomes
  // free.
  manager->Update(0.0f);
  EXPECT_EQ(manager->GetPendingEventCount(), 0);
  EXPECT_TRUE(manager->GetBindings().empty());
  EXPECT_EQ(GameDataMan::GetInstance()->GetRemoteState(0), 0);
}

TEST_F(SessionManagerTest, ListenerOnTheEventThreadOnlyQueues) {
  HostWithGuest();
  // Link and other events from the event thread while the main thread updates: all are
  // queued and drained, the session stays as it was.
  std::thread events([this] {
    for (int i = 0; i < 200; ++i) {
      // The event lives for one turn of the loop, so the listener must not keep its address after
      // returning. Events 3 and 18 are used because they leave a hosting session as it is.
      TLWL::WLEvent e(i % 2 ? 3 : 18, true, 0u);
      ZarnSessionManagerImp::OnMiddlewareEvent(&e, manager.get());
    }
  });
  for (int i = 0; i < 200; ++i) manager->Update(1.0f / 30.0f);
  // Events may still have been queued after the last update of the loop. Joining the thread first
  // and updating once more makes the empty queue a certain result and not a matter of timing.
  events.join();
  manager->Update(0.0f);
  EXPECT_EQ(manager->GetPendingEventCount(), 0);
  EXPECT_EQ(manager->GetState(), kSessionHost);
  EXPECT_EQ(manager->GetBindings().size(), 1u);
}

TEST(SessionCodes, FloatAndAngleCodes) {
  EXPECT_EQ(EncodeFloat14(1015.99f), 0x1BFFu);
  EXPECT_EQ(EncodeFloat14(1016.0f), 0x1C00u);
  EXPECT_EQ(EncodeFloat14(-0.0f), 0u);
  EXPECT_EQ(EncodeFloat14(-8.0f), 0x2000u | 1u << 10);
  // The 13-bit codes fit the same idea with 32 added, 1 exponent bit and 11 fraction bits: 32 + 32
  // = 64 gives 1 << 11 = 0x800, and 1 + 32 = 33 lies 1/32 into its step, 2048 / 32 = 64.
  EXPECT_EQ(EncodeFloat13(32.0f), 0x800u);
  EXPECT_EQ(EncodeFloat13(31.99f), 0x7FFu);
  EXPECT_EQ(EncodeFloat13(-1.0f), 0x1000u | 64u);
  // -523.5 has an exact code: with 8 added the magnitude is 531.5, and the codes there are 0.5
  // apart. Most values would come back slightly smaller in magnitude.
  EXPECT_FLOAT_EQ(DecodeFloat14(EncodeFloat14(-523.5f)), -523.5f);
  EXPECT_FLOAT_EQ(DecodeFloat13(EncodeFloat13(40.5f)), 40.5f);
  // Outside the range and not finite: the largest code of the sign.
  EXPECT_EQ(EncodeFloat14(5000.0f), 0x1FFFu);
  EXPECT_EQ(EncodeFloat13(-std::numeric_limits<float>::infinity()), 0x1FFFu);
  // Just the sign bit is checked for a NaN; which magnitude it gets is left open.
  EXPECT_EQ(EncodeFloat13(std::numeric_limits<float>::quiet_NaN()) & 0x1000u, 0u);
  EXPECT_EQ(EncodeAngle(0.0f, 8), 128u);
  // The id sits above 15 bits of remaining share: 5 << 15 = 0x28000, and half the time left adds
  // 0x4000. With a duration of 0 the share is the full 0x7FFF, so no division by zero decides the
  // result.
  EXPECT_EQ(PackSpEffect(5, 1.0f, 2.0f), 0x0002C000u);
  EXPECT_EQ(PackSpEffect(5, 0.0f, 0.0f), 0x0002FFFFu);
  const float pos[3] = {10.25f, -3.5f, 700.0f};
  const float ang[3] = {0.0f, 1.0f, -1.0f};
  tl_uint32 words[2];
  PackPose(pos, ang, words);
  float p2[3], a2[3];
  UnpackPose(words, p2, a2);
  // These coordinates were chosen to survive packing without loss, even 700, while an angle loses
  // precision and is compared within 0.03.
  EXPECT_FLOAT_EQ(p2[0], 10.25f);
  EXPECT_FLOAT_EQ(p2[1], -3.5f);
  EXPECT_FLOAT_EQ(p2[2], 700.0f);
  EXPECT_NEAR(a2[1], 1.0f, 0.03f);
}

// Kind 1: the short form without a target, the long form with one; the bytes at their
// places, both read back, and a size of neither form refused.
TEST(SessionCodes, PlayerInputRecordForms) {
  PlayerInputStatus status;
  status.position[0] = 12.5f;
  status.position[1] = -3.0f;
  status.position[2] = 250.0f;
  status.machineStates[0] = 0x01020304u;
  status.machineStates[1] = 0xFFFFFFFFu;
  status.hp = 65535;
  status.hpRatio = 200;
  status.angles[0] = 0.5f;
  status.angles[1] = -1.5f;
  tl_uint8 wire[kPlayerInputLongSize];
  // The short form as checked below: the position in bytes 0 to 11, two state words at 12 and 16,
  // then four 16-bit values at 20 to 27 for HP, HP ratio and the two angles. Nothing is packed
  // into single bits here.
  ASSERT_EQ(WritePlayerInputRecord(status, wire), kPlayerInputShortSize);
  auto u16 = [&](int at) { return static_cast<tl_uint32>(wire[at] | wire[at + 1] << 8); };
  auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
  EXPECT_EQ(u32(12), 0x01020304u);
  EXPECT_EQ(u32(16), 0xFFFFFFFFu);
  EXPECT_EQ(u16(20), 65535u);
  EXPECT_EQ(u16(22), 200u);
  EXPECT_EQ(u16(24), EncodeAngle(-1.5f, 16));  // the second angle first
  EXPECT_EQ(u16(26), EncodeAngle(0.5f, 16));
  PlayerInputStatus back;
  ASSERT_TRUE(ReadPlayerInputRecord(wire, kPlayerInputShortSize, &back));
  EXPECT_EQ(back.position[0], 12.5f);
  EXPECT_EQ(back.position[2], 250.0f);  // the position travels whole, at any distance
  EXPECT_EQ(back.machineStates[0], 0x01020304u);
  EXPECT_EQ(back.machineStates[1], 0xFFFFFFFFu);
  EXPECT_EQ(back.hp, 65535);
  EXPECT_EQ(back.hpRatio, 200);
  EXPECT_NEAR(back.angles[0], 0.5f, 1e-3f);
  EXPECT_NEAR(back.angles[1], -1.5f, 1e-3f);
  EXPECT_FALSE(back.hasTarget);

  status.hasTarget = true;
  status.targetPoint[0] = 40.5f;
  status.targetPoint[1] = -1.0f;
  status.targetPoint[2] = 200.0f;  // beyond the code's reach: its largest magnitude
  ASSERT_EQ(WritePlayerInputRecord(status, wire), kPlayerInputLongSize);
  EXPECT_EQ(u16(20), 65535u);
  // The long form squeezes the angles to make room for the target. The word at 24 holds 8 bits of
  // the first angle, 9 bits of the second from bit 8 and 13 bits of the target's first coordinate
  // from bit 17; the word at 28 holds the other two coordinates.
  EXPECT_EQ(u32(24) & 0xFFu, EncodeAngle(0.5f, 16) >> 8);
  EXPECT_EQ(u32(24) >> 8 & 0x1FFu, EncodeAngle(-1.5f, 9));
  EXPECT_EQ(u32(24) >> 17 & 0x1FFFu, EncodeFloat13(40.5f));
  EXPECT_EQ(u32(28) & 0x1FFFu, EncodeFloat13(-1.0f));
  EXPECT_EQ(u32(28) >> 13 & 0x1FFFu, 0x0FFFu);
  EXPECT_EQ(wire[32], 0xFFu);  // on no moving part
  // The same object was filled from the short form before, so the read must also set the fields
  // that the short form does not carry.
  ASSERT_TRUE(ReadPlayerInputRecord(wire, kPlayerInputLongSize, &back));
  EXPECT_EQ(back.position[1], -3.0f);
  EXPECT_TRUE(back.hasTarget);
  EXPECT_FLOAT_EQ(back.targetPoint[0], 40.5f);
  EXPECT_FLOAT_EQ(back.targetPoint[1], -1.0f);
  // The third coordinate, 200, was cut to the code 0x0FFF. It decodes to 128 - 1/32 - 32 =
  // 95.96875, so a distant target comes back closer than it was.
  EXPECT_FLOAT_EQ(back.targetPoint[2], 96.0f - 1.0f / 32.0f);
  // The tolerances are one step of each code: a full turn over 256 for 8 bits and over 512 for 9
  // bits.
  EXPECT_NEAR(back.angles[0], 0.5f, 6.2831855f / 256.0f);
  EXPECT_NEAR(back.angles[1], -1.5f, 6.2831855f / 512.0f);
  EXPECT_EQ(back.partIndex, -1);

  // The sizes lie right beside the two valid ones, 28 and 36, and beyond them, so a check for a
  // minimum size would not pass this test.
  for (tl_int32 size : {0, 27, 29, 35, 37, 40}) EXPECT_FALSE(ReadPlayerInputRecord(wire, size, &back)) << size;
  EXPECT_FALSE(ReadPlayerInputRecord(nullptr, kPlayerInputShortSize, &back));
  EXPECT_FALSE(ReadPlayerInputRecord(wire, kPlayerInputShortSize, nullptr));
}

TEST_F(SessionManagerTest, SpecialEffectListSplitsInto510Entries) {
  HostWithGuest();
  session.all[1].bytes.clear();
  std::vector<tl_int32> ids(1021, 5);
  std::vector<tl_float32> remaining(1021, 1.0f), durations(1021, 2.0f);
  // 1021 entries split into 510, 510 and 1: an entry takes 4 bytes and 510 of them fill the
  // largest payload of 2040. The null first argument addresses everyone, and so the packets land
  // in session.all.
  ASSERT_TRUE(manager->GetPlayerDataMan()->SendSpEffects(nullptr, ids.data(), remaining.data(), durations.data(), 1021));
  const std::vector<tl_uint8>& b = session.all[1].bytes;
  EXPECT_EQ(KindsIn(b), (std::vector<tl_int32>{58, 59, 59, 59}));
  EXPECT_EQ(Word(b, 8), 1021);
  // The head packet takes 16 bytes, so the first list packet starts there with its size word 4
  // bytes on. A full list packet is 8 + 2040 = 2048 bytes long, which gives the offsets of the
  // next two.
  EXPECT_EQ(Word(b, 16 + 4), 2040);
  EXPECT_EQ(Word(b, 16 + 2048 + 4), 2040);
  EXPECT_EQ(Word(b, 16 + 2 * 2048 + 4), 4);
  EXPECT_EQ(static_cast<tl_uint32>(Word(b, 16 + 8)), 0x0002C000u);
}

// The player summary takes the local player's shown special effects along (kinds 58 and
// 59, each entry the id over the share of its time left); an id past the entry's 17 bits
// stays behind (it would arrive as another effect); an empty list sends the count alone,
// a missing one nothing.
TEST_F(SessionManagerTest, TheSummaryCarriesTheLocalPlayersShownEffects) {
  HostWithGuest();
  struct Case {
    const char* what;
    bool list;
    std::vector<std::pair<tl_int32, tl_float32>> effects;
    std::vector<tl_int32> kinds;
  };
  // 0x20000 is 131072, the first id that no longer fits 17 bits, while 131071 is the last one that
  // does.
  const Case cases[] = {
      {"two effects and one past the entry's bits", true, {{1351, 1.0f}, {0x20000, 1.0f}, {131071, 0.25f}},
       {6, 58, 59, 10}},
      {"an empty list", true, {}, {6, 58, 10}},
      {"no local player character", false, {}, {6, 10}},
  };
  for (const Case& c : cases) {
    world.effectList = c.list;
    world.effects = c.effects;
    session.out[{2, 1}].bytes.clear();
    manager->GetPlayerDataMan()->SendAllPlayerData(guest);
    const std::vector<tl_uint8>& b = GuestStream();
    std::vector<tl_int32> kinds;
    // Other kinds are left out of the comparison, so the test fixes just the relative order of
    // these four: the effects go between the summary (6) and the look (10).
    for (tl_int32 k : KindsIn(b))
      if (k == 6 || k == 58 || k == 59 || k == 10) kinds.push_back(k);
    EXPECT_EQ(kinds, c.kinds) << c.what;
    if (!c.list) continue;
    const std::vector<std::vector<tl_uint8>> head = PayloadsOf(b, 58);
    ASSERT_EQ(head.size(), 1u) << c.what;
    // The count covers the entries really sent: the oversized id is not counted either, otherwise
    // the receiver would expect a third entry.
    EXPECT_EQ(Word(head[0], 0), c.effects.empty() ? 0 : 2) << c.what;
    const std::vector<std::vector<tl_uint8>> list = PayloadsOf(b, 59);
    if (c.effects.empty()) continue;
    ASSERT_EQ(list.size(), 1u) << c.what;
    ASSERT_EQ(list[0].size(), 8u) << c.what;
    // Time fully left gives the share 0x7FFF, and a quarter gives 8192, a quarter of 32768.
    EXPECT_EQ(static_cast<tl_uint32>(Word(list[0], 0)), (1351u << 15) | 0x7FFFu) << c.what;
    EXPECT_EQ(static_cast<tl_uint32>(Word(list[0], 4)), (131071u << 15) | 8192u) << c.what;
  }
}

TEST_F(SessionManagerTest, CharacterValuesReachTheirTargets) {
  HostWithGuest();
  manager->SetPhase(kPhaseInWorld);
  struct Got {
    tl_int32 kind, slot, index, a, b;
  };
  std::vector<Got> got;
  // Writes the 8-byte payload: a 16-bit target, a 16-bit value and a 32-bit value, low bytes
  // first. The target combines slot and index: 2049 = 1 * 2048 + 1 means slot 1, index 1.
  auto add = [](tl_int16 target, tl_int16 a, tl_int32 b) {
    std::vector<tl_uint8> p = {static_cast<tl_uint8>(target), static_cast<tl_uint8>(target >> 8),
                               static_cast<tl_uint8>(a), static_cast<tl_uint8>(a >> 8)};
    for (int s = 0; s < 32; s += 8) p.push_back(static_cast<tl_uint8>(static_cast<tl_uint32>(b) >> s));
    return NetFrame(17, 8, p);
  };
  // Besides the good target 2049 there are two negative ones, then 29 * 2048 = 59392, which does
  // not fit a signed 16-bit value and arrives as -6144, and last a packet that is 2 bytes short.
  session.in[{2, 1}].chunks = {add(2049, 7, 9), add(-1, 1, 2), add(-2, 3, 4), add(29 * 2048, 5, 6),
                               NetFrame(17, 6, std::vector<tl_uint8>(6))};
  manager->Update(0.0f);
  const tl_int32 taken = manager->GetPlayerDataMan()->ReceiveCharacterValues(
      guest,
      [](void* c, GwPlayerDataMan::TargetKind kind, tl_int32 slot, tl_int32 index, tl_int16 a, tl_int32 b) {
        static_cast<std::vector<Got>*>(c)->push_back({kind, slot, index, a, b});
      },
      &got);
  // The result counts the packets taken off the queue, not the callbacks: all 5 are consumed, and
  // 2 name a usable target.
  EXPECT_EQ(taken, 5);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, GwPlayerDataMan::kTargetMapCharacter);
  EXPECT_EQ(got[0].slot, 1);
  EXPECT_EQ(got[0].index, 1);
  EXPECT_EQ(got[0].a, 7);
  EXPECT_EQ(got[0].b, 9);
  EXPECT_EQ(got[1].kind, GwPlayerDataMan::kTargetPlayer);
}

TEST_F(SessionManagerTest, SummaryFromTheBoundPlayerIsImportedOnce) {
  HostWithGuest();
  PlayerGameData remote(false);
  remote.param.PlayerNo = 2;
  remote.param.SoulLv = 33;
  tl_uint8 payload[GwPlayerDataMan::kSummarySize];
  GwPlayerDataMan::WriteSummary(remote, payload);
  std::vector<tl_uint8> p(payload, payload + sizeof payload);
  std::vector<tl_uint8> wrongNumber = p;
  // Byte 0 holds the low part of the player number. The stream belongs to player 2, so a record
  // that claims to be from 3 is refused.
  wrongNumber[0] = 3;
  std::vector<tl_uint8> badLevel = p;
  // Turns the soul level word at 76 into 0x7FFF = 32767, far above the limit of 792.
  badLevel[76] = 0xFF;
  badLevel[77] = 0x7F;
  session.in[{2, 1}].chunks = {NetFrame(6, 272, wrongNumber), NetFrame(6, 272, badLevel),
                               NetFrame(6, 271, std::vector<tl_uint8>(271)), NetFrame(6, 272, p)};
  for (int i = 0; i < 5; ++i) manager->Update(1.0f / 30.0f);
  // The good record comes last, so the count of 1 shows both that the three before it were dropped
  // and that they did not hold up the queue.
  EXPECT_EQ(manager->GetPlayerDataMan()->GetSummaryCount(), 1);
  EXPECT_EQ(GameDataMan::GetInstance()->GetRemotePlayerGameData(0)->param.SoulLv, 33);
  EXPECT_EQ(GameDataMan::GetInstance()->GetRemoteState(0), 1 | 2);
}

// The look record as its senders write it: the body scale's identity word at byte 88 (a
// sender's own word, meaningless here), then the five factors from byte 92. The received
// look takes the factors and the equipment and leaves the identity word alone; what the
// manager sends back out is the same layout, its identity word 0.
TEST_F(SessionManagerTest, LookRecordFactorsFollowTheBodyScaleIdentityWord) {
  HostWithGuest();
  const tl_float32 factors[5] = {1.25f, 0.75f, 1.5f, 0.5f, 1.125f};
  std::vector<tl_uint8> p(GwPlayerDataMan::kLookSize, 0);
  // Stores a word with its low byte first, whatever the byte order of the machine running the
  // test.
  auto put = [&p](tl_int32 at, tl_uint32 v) {
    for (int k = 0; k < 4; ++k) p[static_cast<std::size_t>(at + k)] = static_cast<tl_uint8>(v >> (8 * k));
  };
  // The record starts with the player number, which must match the number bound to this stream.
  // The 20 equipment ids then fill bytes 8 to 87, right up to the identity word.
  put(0, 2);
  p[4] = 0, p[5] = 3;
  for (tl_int32 i = 0; i < 20; ++i) put(8 + 4 * i, static_cast<tl_uint32>(i == 7 ? -1 : 100000 + i));
  put(88, 0x3F800000u);  // an identity word that would read as the factor 1.0
  for (tl_int32 i = 0; i < 5; ++i) {
    tl_uint32 bits;
    std::memcpy(&bits, &factors[i], 4);
    put(92 + 4 * i, bits);
  }
  session.in[{2, 1}].chunks = {NetFrame(10, GwPlayerDataMan::kLookSize, p)};
  for (int i = 0; i < 5; ++i) manager->Update(1.0f / 30.0f);
  PlayerGameData* remote = GameDataMan::GetInstance()->GetRemotePlayerGameData(0);
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(GameDataMan::GetInstance()->GetRemoteState(0) & 0x04, 0x04);
  PlayerGameData::Look look;
  remote->ExportLook(look);
  for (tl_int32 i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(look.bodyScale[i], factors[i]) << i;
  EXPECT_EQ(look.vowType, 3);
  EXPECT_EQ(look.equipIds[0], 100000);
  EXPECT_EQ(look.equipIds[7], -1);
  EXPECT_EQ(look.equipIds[19], 100019);
  // Written again: the same bytes but for the identity word, which goes out as 0.
  remote->param.PlayerNo = 2;
  tl_uint8 out[GwPlayerDataMan::kLookSize];
  GwPlayerDataMan::WriteLook(*remote, out);
  // The expected bytes change in this one word, so the comparison covers the rest of the record
  // byte for byte.
  put(88, 0);
  EXPECT_EQ(std::vector<tl_uint8>(out, out + sizeof out), p);
}

// A peer's summary is checked against what the game allows before any of it is taken:
// statistics 0..99, hero points 0..99, a soul level 0..792, vow points up to 100,
// non-negative play counts, and face colours that are finite channels within 0..1.
TEST(PlayerSummaryTest, OutOfRangeStatisticsAndFaceBytesRefuseTheRecord) {
  PlayerGameData sent(false);
  sent.param.PlayerNo = 2;
  sent.param.SoulLv = 40;
  sent.param.vitality = 99;
  sent.param.luck = 0;
  sent.param.InitialHeroPoint = 5;
  sent.param.VowPoint[3] = 100;
  sent.faceData.SetHair(0, 1.0f);
  tl_uint8 good[GwPlayerDataMan::kSummarySize];
  GwPlayerDataMan::WriteSummary(sent, good);
  {
    PlayerGameData taken(false);
    // The second argument is the player number the record must carry, here the sender's 2.
    ASSERT_TRUE(GwPlayerDataMan::ReadSummary(good, 2, taken));
    EXPECT_EQ(taken.param.vitality, 99);
    EXPECT_EQ(taken.param.VowPoint[3], 100);
    EXPECT_EQ(taken.faceData.GetHair(0), 1.0f);
  }
  const auto word = [](tl_uint8* p, tl_uint32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<tl_uint8>(v >> (8 * i));
  };
  struct Case {
    const char* what;
    tl_uint32 at;
    tl_uint32 value;  // a word, or a byte where `byte` is set
    bool byte;
  };
  // Offsets count from the start of the summary. The face data begins at 128 with four hair
  // channels, then four eye channels from 144. 0x3F800001 is the next float above 1.0; the NaN is
  // listed on its own because it compares false with both bounds, so asking whether a value lies
  // outside them would let it pass.
  const Case cases[] = {
      {"vitality above 99", 36, 100, false},
      {"negative strength", 48, 0xFFFFFFFF, false},
      {"luck far above 99", 64, 0x7FFFFFFF, false},
      {"hero points above 99", 68, 100, false},
      {"negative durability", 72, 0x80000000, false},
      {"soul level above 792", 76, 793, false},
      {"negative play count", 4, 0xFFFFFFFF, false},
      {"negative success count", 8, 0x80000000, false},
      {"vow points above 100", 25, 101, true},
      {"hair colour above 1", 128, 0x3F800001, false},
      {"eye colour NaN", 128 + 16 + 8, 0x7FC00000, false},
      {"negative hair alpha", 128 + 12, 0xBF800000, false},
      {"infinite eye colour", 128 + 16, 0x7F800000, false},
  };
  for (const Case& c : cases) {
    tl_uint8 bad[GwPlayerDataMan::kSummarySize];
    // Starts each case from the good record, so that the refusal can come from the one changed
    // value alone.
    std::memcpy(bad, good, sizeof bad);
    if (c.byte) {
      bad[c.at] = static_cast<tl_uint8>(c.value);
    } else {
      word(bad + c.at, c.value);
    }
    PlayerGameData taken(false);
    // A mark to find again: if the level or the face bytes changed although the record was
    // refused, checking and copying would be mixed together.
    taken.param.SoulLv = 7;
    const std::vector<tl_uint8> faceBefore(taken.faceData.bytes, taken.faceData.bytes + FaceData::kSize);
    EXPECT_FALSE(GwPlayerDataMan::ReadSummary(bad, 2, taken)) << c.what;
    EXPECT_NE(GwPlayerDataMan::SummaryFault(bad), nullptr) << c.what;
    EXPECT_EQ(taken.param.SoulLv, 7) << c.what << ": nothing is taken";
    EXPECT_EQ(faceBefore, std::vector<tl_uint8>(taken.faceData.bytes, taken.faceData.bytes + FaceData::kSize)) << c.what;
  }
  // Shape and texture coordinates take every byte value.
  tl_uint8 coordinates[GwPlayerDataMan::kSummarySize];
  std::memcpy(coordinates, good, sizeof coordinates);
  // The 100 bytes behind the eight colour channels are set to 0xFF. As floats they would be NaN,
  // so the colour check must stop at byte 160.
  std::memset(coordinates + 128 + 32, 0xFF, 100);
  PlayerGameData taken(false);
  EXPECT_TRUE(GwPlayerDataMan::ReadSummary(coordinates, 2, taken));
  EXPECT_EQ(GwPlayerDataMan::SummaryFault(coordinates), nullptr);
}

TEST(PacketStorageTest, Datagrams) {
  // The storage gets a pointer to the phase, not a copy, so the assignment further down takes
  // effect on it without another call. The variable has to outlive the storage.
  tl_int32 phase = kPhaseNone;
  PacketStorage storage(&phase);
  // One byte less than a header, so there is not even a complete size word to read.
  std::vector<tl_uint8> seven(7);
  EXPECT_EQ(storage.Receive(seven.data(), 7, 0), PacketStorage::kNothingQueued);
  // The header announces 5 bytes and 4 follow. A datagram has to match its size word exactly, as
  // there is no later read to complete it.
  auto wrongSize = NetFrame(3, 5, std::vector<tl_uint8>(4));
  EXPECT_EQ(storage.Receive(wrongSize.data(), static_cast<tl_int32>(wrongSize.size()), 0),
            PacketStorage::kNothingQueued);
  // Well formed, but kind 3 is not accepted in this phase; the same frame is queued below once the
  // phase is in world.
  auto pose = NetFrame(3, 96, std::vector<tl_uint8>(96));
  EXPECT_EQ(storage.Receive(pose.data(), static_cast<tl_int32>(pose.size()), 0), PacketStorage::kNothingQueued);
  // A size word near the top of the signed range must not wrap when the header is added to
  // it: the datagram is dropped (the sanitizer build stops on the overflow).
  for (tl_int32 hostile : {0x7FFFFFF8, 0x7FFFFFFF, 0x7FFFFFF7}) {
    auto huge = NetFrame(9, hostile, std::vector<tl_uint8>(4));
    EXPECT_EQ(storage.Receive(huge.data(), static_cast<tl_int32>(huge.size()), 0), PacketStorage::kNothingQueued)
        << hostile;
  }
  EXPECT_EQ(storage.GetCount(9), 0);
  auto chr = NetFrame(9, 4, {1, 0, 0, 0});
  EXPECT_EQ(storage.Receive(chr.data(), static_cast<tl_int32>(chr.size()), 0), PacketStorage::kQueued);
  phase = kPhaseInWorld;
  // Each frame is filled with its own index. The queue holds 20, so the 21st pushes out index 0
  // and the first one taken is 1: for this kind the newest data matters more.
  for (int i = 0; i < 21; ++i) {
    auto p = NetFrame(3, 96, std::vector<tl_uint8>(96, static_cast<tl_uint8>(i)));
    storage.Receive(p.data(), static_cast<tl_int32>(p.size()), 0);
  }
  EXPECT_EQ(storage.GetCount(3), 20);
  tl_uint8 out[96];
  EXPECT_EQ(storage.Take(3, out, 96), 96);
  EXPECT_EQ(out[0], 1);  // the oldest went
}

// The other per-kind take loops read 0 as "none left": an empty record of a stream kind
// ahead of others is dropped by the take, which answers the next one.
TEST(PacketStorageTest, AnEmptyRecordIsDroppedAndTheTakeGoesOn) {
  tl_int32 phase = kPhaseInWorld;
  PacketStorage storage(&phase);
  // Five records in one read, empties at positions 1, 2 and 4. They are queued and counted like
  // others; it is Take that drops them.
  std::vector<tl_uint8> bytes = NetFrame(17, 0, {});
  for (const auto& more : {NetFrame(17, 0, {}), NetFrame(17, 8, std::vector<tl_uint8>(8, 3)), NetFrame(17, 0, {}),
                           NetFrame(17, 8, std::vector<tl_uint8>(8, 4))}) {
    bytes.insert(bytes.end(), more.begin(), more.end());
  }
  EXPECT_EQ(storage.Receive(bytes.data(), static_cast<tl_int32>(bytes.size()), 1), PacketStorage::kQueued);
  EXPECT_EQ(storage.GetCount(17), 5);
  tl_uint8 out[8] = {};
  EXPECT_EQ(storage.Take(17, out, 8), 8);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(storage.Take(17, out, 8), 8);
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(storage.Take(17, out, 8), 0);
  EXPECT_EQ(storage.GetCount(17), 0);
  // A larger record stays where it is; the empty one before it goes.
  auto tail = NetFrame(17, 0, {});
  auto big = NetFrame(17, 16, std::vector<tl_uint8>(16, 5));
  tail.insert(tail.end(), big.begin(), big.end());
  storage.Receive(tail.data(), static_cast<tl_int32>(tail.size()), 1);
  // 0 means that nothing fits the buffer, which is not the same as an empty queue: the 16-byte
  // record is still there for a call with a larger buffer.
  EXPECT_EQ(storage.Take(17, out, 8), 0);
  EXPECT_EQ(storage.GetCount(17), 1);
}

TEST(PacketStorageTest, StreamsReassembleBoundAndSkipLargerPackets) {
  tl_int32 phase = kPhaseInWorld;
  PacketStorage storage(&phase);
  auto one = NetFrame(9, 4, {7, 0, 0, 0});
  for (size_t at = 0; at < one.size();) {
    // Cuts the 12 bytes into reads of 3, 5 and 4: the first ends inside the kind word, the second
    // completes the header, and the third brings the payload.
    const size_t n = std::min<size_t>(at == 0 ? 3 : 5, one.size() - at);
    storage.Receive(one.data() + at, static_cast<tl_int32>(n), 1);
    at += n;
  }
  EXPECT_EQ(storage.GetCount(9), 1);
  auto two = NetFrame(1, 36, std::vector<tl_uint8>(36));
  auto shorter = NetFrame(1, 28, std::vector<tl_uint8>(28, 1));
  two.insert(two.end(), shorter.begin(), shorter.end());
  EXPECT_EQ(storage.Receive(two.data(), static_cast<tl_int32>(two.size()), 1), PacketStorage::kQueued);
  EXPECT_EQ(storage.GetCount(1), 2);
  tl_uint8 out[64];
  // The 36-byte record came first but does not fit into 28 bytes, so the take passes over it and
  // answers the shorter one behind it. Callers that need arrival order must offer room for the
  // largest form.
  EXPECT_EQ(storage.Take(1, out, 28), 28);
  EXPECT_EQ(storage.Take(1, out, 28), 0);
  EXPECT_EQ(storage.Take(1, out, 36), 36);
  // Unused kinds never queue; a flood stays bounded.
  auto unused = NetFrame(24, 4, {0, 0, 0, 0});
  storage.Receive(unused.data(), static_cast<tl_int32>(unused.size()), 1);
  EXPECT_EQ(storage.GetCount(24), 0);
  for (int i = 0; i < 100; ++i) storage.Receive(one.data(), static_cast<tl_int32>(one.size()), 1);
  // On a stream kind the flood is cut off at the limit. The size total counts 8 for each of these
  // packets with 4 payload bytes, not the 12 bytes of the whole frame.
  EXPECT_EQ(storage.GetCount(9), kStreamQueueLimit);
  EXPECT_EQ(storage.GetTotalSize(9), kStreamQueueLimit * 8);
  // A negative or oversized size breaks the stream.
  auto hostile = NetFrame(9, -1, {});
  EXPECT_EQ(storage.Receive(hostile.data(), 8, 1), PacketStorage::kStreamBroken);
  // After a break the storage keeps no half-read packet: the position of the next header is
  // unknown, so the remaining bytes are of no use.
  EXPECT_TRUE(storage.IsStreamIdle());
  auto huge = NetFrame(9, 2041, {});
  EXPECT_EQ(storage.Receive(huge.data(), 8, 1), PacketStorage::kStreamBroken);
}

TEST(PartyMemberInfoTest, MembersStayPackedAndLimitsHold) {
  PartyMemberInfo party;
  EXPECT_TRUE(party.AddMember(10, 1, PartyMemberInfo::kNet, -1, -1, 0, 4, true));
  EXPECT_TRUE(party.AddMember(11, 1, PartyMemberInfo::kNet, -1, -1, 0, 4, true));
  EXPECT_TRUE(party.AddMember(12, 1, PartyMemberInfo::kAi, -1, -1, 0, 4, true));
  // The handle 11 is already in the list, so it is refused although there is room.
  EXPECT_FALSE(party.AddMember(11, 1, PartyMemberInfo::kNet, -1, -1, 0, 4, true));
  // The seventh argument is the largest party size allowed for this call: there are three members
  // already and the limit is 3.
  EXPECT_FALSE(party.AddMember(13, 1, PartyMemberInfo::kNet, -1, -1, 0, 3, true));
  // The later members move up one place, 11 to index 0 and 12 to index 1. An index is therefore
  // valid only until the next removal; the handle is what stays.
  EXPECT_TRUE(party.RemoveMember(10));
  EXPECT_EQ(party.GetMemberHandle(0), 11);
  EXPECT_EQ(party.GetMemberHandle(1), 12);
  EXPECT_EQ(party.GetRecord(1).state, 3);  // AI without an init flag starts active
  EXPECT_FALSE(party.RemoveMember(10));
  EXPECT_TRUE(party.AddMember(13, 1, PartyMemberInfo::kNet, -1, -1, 0, 4, true));
  // This makes four members. The next call passes the limit 5 as well and still fails, because the
  // list itself holds no more than four.
  EXPECT_TRUE(party.AddMember(14, 1, PartyMemberInfo::kNet, -1, -1, 0, 5, true));
  EXPECT_FALSE(party.AddMember(15, 1, PartyMemberInfo::kNet, -1, -1, 0, 5, true));  // a fifth
  // Even with a session count of 0 the local player counts as one, and 1 AI member makes 2. The
  // networked members in the list are not added, since they belong to the session's count.
  party.UpdateConnectedCount(0);
  EXPECT_EQ(party.GetConnectedCount(), 2);  // one own plus the AI
  struct Case {
    tl_int32 npcJoin;
    bool online;
    tl_int32 text;
    tl_int32 slot;
  } cases[] = {{-1, true, 140030, 0}, {-3, true, 140032, 1}, {-2, false, 140044, 1}, {-9, true, 140032, 1}};
  for (const Case& c : cases) {
    tl_int32 text = 0, slot = -1;
    PartyMemberInfo::JoinMessageFor(c.npcJoin, c.online, &text, &slot);
    EXPECT_EQ(text, c.text) << c.npcJoin;
    EXPECT_EQ(slot, c.slot) << c.npcJoin;
  }
  bool visit = false;
  EXPECT_EQ(PartyMemberInfo::JoinKindOf(-12, &visit), 13);
  EXPECT_TRUE(visit);
  // Codes -1 and -5 give the same kind 1 and differ just in the visit flag, so the kind alone does
  // not tell the two apart.
  EXPECT_EQ(PartyMemberInfo::JoinKindOf(-4, &visit), 12);
  EXPECT_EQ(PartyMemberInfo::JoinKindOf(-1, &visit), 1);
  EXPECT_TRUE(visit);
  EXPECT_EQ(PartyMemberInfo::JoinKindOf(-5, &visit), 1);
  EXPECT_FALSE(visit);
}

// The characters behind party members: types, HP and what happened to them, by handle.
class RecordingPartyLinks : public PartyLinks {
 public:
  // Asks count() first because operator[] would add an entry for an unknown handle. An unknown
  // character has type -1.
  tl_int32 GetChrType(tl_int32 handle) override { return types.count(handle) ? types[handle] : -1; }
  tl_int32 GetCategory(tl_int32 handle) override { return categories.count(handle) ? categories[handle] : 0; }
  bool IsLocalPlayer(tl_int32 handle) override { return handle == localHandle; }
  void RaiseSummonSuccess(tl_int32 chrType) override { summons.push_back(chrType); }
  void NotifyMemberLeft(tl_int32 handle) override { left.push_back(handle); }
  // A call without the whole retirement is recorded with -100 in place of the end flag, so tests
  // can tell the two ways apart.
  void RetireAiCharacter(tl_int32 handle, bool whole, tl_int32 endFlag) override {
    retired.push_back({handle, whole ? endFlag : -100});
  }
  void Announce(tl_int32 handle, tl_int32 index) override { announced.push_back({handle, index}); }
  void ShowMemberDialog(tl_int32 handle, tl_int32 message) override { dialogs.push_back({handle, message}); }
  void SendMemberLeft(tl_int32 handle, tl_int32 value) override { leftPackets.push_back({handle, value}); }
  // A handle without an entry has 1 HP and so counts as alive; a test lets a character die by
  // writing 0.
  tl_int32 GetHp(tl_int32 handle) override { return hp.count(handle) ? hp[handle] : 1; }
  bool IsReady(tl_int32) override { return false; }
  bool PlaysEventAnimation(tl_int32 handle) override { return animating.count(handle) != 0; }
  void SetEventFlag(tl_int32 flag) override { flags.push_back(flag); }
  // Reads flag4200 and setFlags, which the test fills. Flags set by the code under test go into
  // the separate list flags and do not read back as set here.
  bool GetEventFlag(tl_int32 flag) override {
    return (flag == 4200 && flag4200) || std::find(setFlags.begin(), setFlags.end(), flag) != setFlags.end();
  }
  // The animation goes on until the test clears the map, which lets a test hold a member in the
  // middle of leaving.
  void PlayEventAnimation(tl_int32 handle, tl_int32 anim) override {
    animating[handle] = anim;
    played.push_back({handle, anim});
  }
  void ApplyEffect(tl_int32 handle, tl_int32 effect, tl_int32) override { effects.push_back({handle, effect}); }
  tl_int32 GetLocalPlayerHp() override { return localHp; }
  tl_int32 FindEntityHandle(tl_int32 entityId) override { return entities.count(entityId) ? entities[entityId] : -1; }
  bool GetReturnPoint(tl_int32* map, tl_float32*, tl_float32*) override {
    *map = 0x0A000000;
    return returnPoint;
  }
  void LoadFlagFile(tl_int32 number) override { files.push_back(number); }
  // Stays false until the test says otherwise, so an invasion can be watched while it waits for
  // its file.
  bool IsFlagFileLoaded() override { return fileLoaded; }
  void ApplyFlagFile() override { ++applied; }
  void ReleaseFlagFile() override { ++released; }
  void SetNameTag(tl_int32 handle, tl_int32 tag) override { tags.push_back({handle, tag}); }
  void MakeWorldOwner(tl_int32 handle) override { owners.push_back(handle); }

  using Pairs = std::vector<std::pair<tl_int32, tl_int32>>;
  std::map<tl_int32, tl_int32> types, categories, hp, animating;
  tl_int32 localHandle = -1;
  bool flag4200 = false;
  tl_int32 localHp = 1;
  std::map<tl_int32, tl_int32> entities;
  bool returnPoint = true;
  bool fileLoaded = false;
  int applied = 0, released = 0;
  std::vector<tl_int32> files, owners, setFlags;
  Pairs tags;
  std::vector<tl_int32> summons, left, flags;
  Pairs retired, announced, dialogs, leftPackets, played, effects;
};

class PartyTest : public ::testing::Test {
 protected:
  void SetUp() override { SetPartyLinks(&links); }
  void TearDown() override { SetPartyLinks(nullptr); }
  // Takes the character type from the links, so a test has to fill links.types before it adds a
  // member; otherwise the type is -1. The party limit is 4.
  bool Add(tl_int32 handle, tl_int32 type, tl_int32 initFlag = -1, tl_int32 endFlag = -1) {
    return party.AddMember(handle, links.GetChrType(handle), type, initFlag, endFlag, 0, 4, true);
  }
  RecordingPartyLinks links;
  PartyMemberInfo party;
};

TEST_F(PartyTest, AiMembersAppearFightDieAndLeave) {
  links.types = {{10, 1}, {20, 2}, {30, 1}};
  ASSERT_TRUE(Add(10, PartyMemberInfo::kNet));
  ASSERT_TRUE(Add(20, PartyMemberInfo::kAi, 7000, 7001));
  ASSERT_TRUE(Add(30, PartyMemberInfo::kAi));
  EXPECT_EQ(links.summons, (std::vector<tl_int32>{1, 2, 1}));
  // An AI member with an init flag starts in state 2 and waits for its appearance; without one,
  // like 30, it starts in 3.
  EXPECT_EQ(party.GetRecord(1).state, 2);
  party.Update(0.1f, 2);
  // The init flag is set as the phantom appears.
  EXPECT_EQ(party.GetRecord(1).state, 3);
  EXPECT_EQ(links.flags, std::vector<tl_int32>{7000});
  // The black phantom falls: it dies, is announced and leaves with its end flag.
  links.hp[20] = 0;
  // Death takes two updates: the first moves the member from 3 to 4, and the second announces it,
  // retires it with its end flag 7001 and removes it. Member 30 then moves up to index 1, so the
  // checks below look at another member.
  party.Update(0.1f, 2);
  EXPECT_EQ(party.GetRecord(1).state, 4);
  party.Update(0.1f, 2);
  EXPECT_EQ(links.announced, (RecordingPartyLinks::Pairs{{20, 3}}));
  EXPECT_EQ(links.retired, (RecordingPartyLinks::Pairs{{20, 7001}}));
  EXPECT_EQ(party.GetMemberHandle(1), 30);
  EXPECT_EQ(party.GetNpcCount(), 1);
  // Flag 4200 sends the AI away through its event animation; it leaves when that ends.
  links.flag4200 = true;
  party.Update(0.1f, 2);
  EXPECT_EQ(links.played, (RecordingPartyLinks::Pairs{{30, 8289}}));
  EXPECT_EQ(party.GetRecord(1).state, 6);
  party.Update(0.1f, 2);
  EXPECT_EQ(party.GetRecord(1).state, 6);
  // The fake still reports the animation as playing, and so the member stayed in state 6 through
  // the last update. With the entry gone, the next one removes it.
  links.animating.clear();
  party.Update(0.1f, 2);
  EXPECT_EQ(party.GetCount(), 1);
  // The session count of 2 passed to Update, with no AI member left to add.
  EXPECT_EQ(party.GetConnectedCount(), 2);
  // The networked member is left alone by all of it.
  EXPECT_EQ(party.GetMemberHandle(0), 10);
  EXPECT_TRUE(links.left.empty());
}

TEST_F(PartyTest, RemovalsDismissalsAndCounts) {
  links.types = {{10, 1}, {11, 1}, {20, 2}, {21, 1}};
  links.categories = {{10, 3}, {11, 3}, {20, 3}};
  links.localHandle = 11;
  for (tl_int32 h : {10, 11}) ASSERT_TRUE(Add(h, PartyMemberInfo::kNet));
  for (tl_int32 h : {20, 21}) ASSERT_TRUE(Add(h, PartyMemberInfo::kAi));
  EXPECT_EQ(party.CountMembersOfCategory(3, false), 3);
  EXPECT_EQ(party.CountMembersOfCategory(3, true), 2);
  // Handle 10 is passed as the exception, 20 is a black phantom, and 21, although of type 1 like
  // 11, is an AI member without the category of the others. That leaves 11.
  party.ApplyEffectToWhitePhantoms(4000, 10);
  EXPECT_EQ(links.effects, (RecordingPartyLinks::Pairs{{11, 4000}}));
  // Only the black AI phantom is hostile.
  party.RemoveHostileAiMembers();
  EXPECT_EQ(links.leftPackets, (RecordingPartyLinks::Pairs{{20, -1}}));
  EXPECT_EQ(links.dialogs, (RecordingPartyLinks::Pairs{{20, 20001020}}));
  EXPECT_EQ(party.GetCount(), 3);
  // A networked member's removal tells the event system; a notice names AI members only.
  party.RemoveMemberWithNotice(10, 5);
  // An unknown handle: no member leaves, no dialog is shown and no event is raised.
  party.RemoveMemberWithNotice(99, 5);
  EXPECT_EQ(links.left, std::vector<tl_int32>{10});
  EXPECT_EQ(links.dialogs.size(), 1u);
  // A dismissed AI member gets its own dialog, and the packet carries 0 where the hostile member's
  // carried -1. That leaves 11 as the last member.
  party.DismissMember(21, false);
  EXPECT_EQ(links.dialogs.back(), (std::pair<tl_int32, tl_int32>{21, 20000416}));
  EXPECT_EQ(links.leftPackets.back(), (std::pair<tl_int32, tl_int32>{21, 0}));
  EXPECT_EQ(party.GetCount(), 1);
  // Without a session a networked member's dismissal changes nothing.
  party.DismissMember(11, true);
  EXPECT_EQ(party.GetMemberHandle(0), 11);
  ASSERT_TRUE(Add(22, PartyMemberInfo::kAi));
  party.RemoveAllAiMembers();
  EXPECT_EQ(links.announced.back(), (std::pair<tl_int32, tl_int32>{22, 2}));
  // The fake's mark -100 shows that this removal asks for no whole retirement, unlike the death in
  // the test before.
  EXPECT_EQ(links.retired.back(), (std::pair<tl_int32, tl_int32>{22, -100}));
  EXPECT_EQ(party.GetCount(), 1);
  EXPECT_EQ(party.GetNpcCount(), 0);
}

TEST_F(PartyTest, AnNpcInvasionLoadsTheNpcsWorldAndEndsWithTheNpcAsItsOwner) {
  // The fixture installs the party links only. The invasion also calls the session's world hooks,
  // so their fake is installed here and taken out again at the end.
  nettest::NetFakeWorld world;
  SetSessionWorldLinks(&world);
  links.entities = {{6000, 40}};
  links.types = {{40, 0}};
  // Refused: no such NPC, no return point, others connected.
  EXPECT_FALSE(party.StartNpcInvasion(6001, -1));
  links.returnPoint = false;
  EXPECT_FALSE(party.StartNpcInvasion(6000, -1));
  links.returnPoint = true;
  // Another connected player rules an invasion out. Setting the count back to 1 below makes this
  // refusal the only thing that changed.
  party.UpdateConnectedCount(2);
  EXPECT_FALSE(party.StartNpcInvasion(6000, -1));
  party.UpdateConnectedCount(1);
  EXPECT_TRUE(links.files.empty());
  // With its flag set the NPC's second flag file is asked for.
  links.setFlags = {77};
  ASSERT_TRUE(party.StartNpcInvasion(6000, 77));
  EXPECT_EQ(links.files, std::vector<tl_int32>{16000});
  EXPECT_EQ(links.tags, (RecordingPartyLinks::Pairs{{40, 317}}));
  EXPECT_EQ(party.GetInvasionState(), 1);
  EXPECT_FALSE(party.StartNpcInvasion(6000, 77));  // one at a time
  // State 1 lasts as long as the flag file is not loaded, however many updates pass, and the count
  // is 1 player plus the coming NPC.
  party.Update(0.1f, 1);
  EXPECT_EQ(party.GetConnectedCount(), 2);  // the NPC counts while its world is coming
  EXPECT_EQ(party.GetInvasionState(), 1);
  links.fileLoaded = true;
  // With the file loaded, one update applies it, releases it and calls the same two hooks that a
  // guest's real join calls.
  party.Update(0.1f, 1);
  EXPECT_EQ(party.GetInvasionState(), 2);
  EXPECT_EQ(links.applied, 1);
  EXPECT_EQ(links.released, 1);
  EXPECT_EQ(world.hooks, (std::vector<std::string>{"OnJoinMutiplay", "OnBeJoinStart"}));
  // Works in state 2, once the NPC's world is in place, and moves on to 3; the second call below
  // is refused. The NPC becomes the world's owner and an ordinary party member, keeping the flag
  // 77 as its init flag.
  ASSERT_TRUE(party.CompleteNpcInvasion());
  EXPECT_EQ(links.owners, std::vector<tl_int32>{40});
  EXPECT_EQ(party.GetMemberHandle(0), 40);
  EXPECT_EQ(party.GetRecord(0).initFlag, 77);
  EXPECT_EQ(party.GetInvasionState(), 3);
  EXPECT_FALSE(party.CompleteNpcInvasion());
  // The NPC defeats the player.
  party.Update(0.1f, 1);
  links.localHp = 0;
  party.Update(0.1f, 1);
  EXPECT_EQ(party.GetRecord(0).state, 7);
  party.ResetMembers();
  EXPECT_EQ(party.GetInvasionState(), 0);
  EXPECT_EQ(party.GetInvadedNpc(), -1);
  SetSessionWorldLinks(nullptr);
}

TEST(PartyJoinKindTest, TheGuestsCharacterTypeAndItsRestore) {
  PlayerGameData data;
  data.param.Soul = 40;
  // The type that RestoreChrType goes back to after each case.
  GetMultiplayRecord().savedChrType = 0;
  struct Case {
    tl_int32 code;
    tl_int32 kind;
    bool visit;
  } cases[] = {{-12, 13, true}, {-4, 12, true}, {-1, 1, true}, {-11, 2, false}, {3, 2, false}, {-5, 1, false}};
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so a function that did not write it would
    // fail the check.
    bool visit = !c.visit;
    EXPECT_EQ(PartyMemberInfo::ApplyJoinKindToPlayer(&data, c.code, &visit), c.kind) << c.code;
    EXPECT_EQ(data.param.ChrType, c.kind) << c.code;
    EXPECT_EQ(visit, c.visit) << c.code;
    EXPECT_TRUE(PartyMemberInfo::RestoreChrType(&data));
    EXPECT_EQ(data.param.ChrType, 0);
  }
  EXPECT_EQ(GetMultiplayRecord().soulSnapshot, 40);
  // 8 is not one of the types that joining gives, so the restore answers false and leaves the
  // character as it is.
  data.param.ChrType = 8;
  EXPECT_FALSE(PartyMemberInfo::RestoreChrType(&data));
  EXPECT_EQ(data.param.ChrType, 8);
  GetMultiplayRecord() = MultiplayRecord();
}

TEST(BlockPlayerListTest, EmptyListAnswersFalse) {
  ZarnBlockPlayerList list;
  EXPECT_FALSE(list.Contains(nullptr));
  EXPECT_FALSE(list.Contains(u"x"));
  // Clearing an empty list, and doing so twice, must do no harm, and the list must still accept
  // names afterwards.
  list.Clear();
  list.Clear();
  list.Add(u"abc");
  EXPECT_TRUE(list.Contains(u"abc"));
  // The whole name has to match: neither a beginning of the stored name nor a longer name that
  // starts with it counts.
  EXPECT_FALSE(list.Contains(u"ab"));
  EXPECT_FALSE(list.Contains(u"abcd"));
}

}  // namespace
