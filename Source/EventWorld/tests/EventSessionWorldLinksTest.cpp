// The event system's session links over the session gate: nothing without a gate; with
// one the gate's state, members and host, a member's slot number as its player
// character's number (none without a character), the local player's number only while a
// session holds, and packets handed through as they are (size, kind, capacity).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/EventSessionLinks.h"
#include "Source/EventWorld/EventSessionWorldLinks.h"
#include "Source/Chr/ChrLinks.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Sys/GameMan/GameSessionGate.h"

namespace {

using namespace NS_ZARN;

// Three members (peers 0x100, 0x200, 0x300), the second the host; one queued packet of
// kind 47 from member 2.
class ThreeMembers : public GameSessionGate {
 public:
  tl_int32 state = 6;
  std::vector<tl_uint8> queued = {1, 2, 3, 4, 5};
  tl_int32 sentKind = -1;
  std::vector<tl_uint8> sent;
  tl_uint32 takenCapacity = 0;

  tl_int32 GetState() override { return state; }
  bool IsActive() override { return true; }
  bool IsInMultiplay() override { return true; }
  bool IsMultiplayClient() override { return state == 6; }
  bool IsMultiplayHost() override { return state == 3; }
  tl_int32 GetMemberCount() override { return 3; }
  tl_int32 GetHostMember() override { return 1; }
  const void* GetMemberPeer(tl_int32 index) override {
    return index >= 0 && index < 3 ? reinterpret_cast<const void*>(static_cast<intptr_t>(0x100 * (index + 1)))
                                   : nullptr;
  }
  tl_int32 FindMember(const void*) override { return -1; }
  bool IsLocalMember(tl_int32 index) override { return index == 0; }
  tl_int32 GetRemoteSlot(tl_int32) override { return -1; }
  bool SendToAll(tl_int32 kind, const void* data, tl_uint32 size) override {
    sentKind = kind;
    sent.assign(static_cast<const tl_uint8*>(data), static_cast<const tl_uint8*>(data) + size);
    return true;
  }
  bool SendToMember(tl_int32, tl_int32, const void*, tl_uint32) override { return false; }
  tl_int32 Take(tl_int32 index, tl_int32 kind, void* buffer, tl_uint32 capacity) override {
    takenCapacity = capacity;
    if (index != 2 || kind != 47 || queued.empty()) return -1;
    const tl_uint32 n = capacity < queued.size() ? capacity : static_cast<tl_uint32>(queued.size());
    std::memcpy(buffer, queued.data(), n);
    const tl_int32 size = static_cast<tl_int32>(queued.size());
    queued.clear();
    return size;
  }
};

// A player is the member its peer handle names.
class PeerLinks : public ChrOnlineLinks {
 public:
  bool IsSamePeer(const PlayerIns& player, const void* peer) override {
    const void* own = nullptr;
    player.GetPeerHandle(own);
    return own && own == peer;
  }
};

PlayerIns* MakePlayer(tl_int32 handle, tl_int32 playerNo, intptr_t peer) {
  PlayerIns* p =
      new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, handle, playerNo, 7, 0, nullptr, nullptr, nullptr, -1, -1);
  p->SetPeerHandle(reinterpret_cast<const void*>(peer));
  return p;
}

TEST(EventSessionWorldLinksTest, WithoutAGateThereIsNoSession) {
  SetGameSessionGate(nullptr);
  EventSessionLinks& links = GetEventSessionWorldLinks();
  tl_uint8 bytes[4] = {};
  EXPECT_EQ(0, links.GetSessionState());
  EXPECT_EQ(0, links.GetMemberCount());
  EXPECT_EQ(-1, links.GetHostMember());
  EXPECT_EQ(-1, links.GetMemberSlot(0));
  EXPECT_EQ(0, links.GetLocalSlot());
  EXPECT_FALSE(links.SendPacketToAll(47, bytes, sizeof bytes));
  EXPECT_EQ(-1, links.ReceivePacket(0, 47, bytes, sizeof bytes));
}

TEST(EventSessionWorldLinksTest, MembersSlotsAndPacketsGoThroughTheGate) {
  ThreeMembers gate;
  SetGameSessionGate(&gate);
  PeerLinks peers;
  SetChrOnlineLinks(&peers);
  EventSessionLinks& links = GetEventSessionWorldLinks();
  {
    WorldChrManImp man(nullptr);
    man.CreatePlayerTables();
    // The local player (number 2, the local member's peer) and the host's character
    // (number 1); member 2 has no character in the world.
    PlayerIns* local = MakePlayer(0x10000001, 2, 0x100);
    PlayerIns* host = MakePlayer(0x10000002, 1, 0x200);
    man.localPlayer = local;
    man.players.entries[0].chr = local;
    man.players.entries[1].chr = host;

    EXPECT_EQ(6, links.GetSessionState());
    EXPECT_EQ(3, links.GetMemberCount());
    EXPECT_EQ(1, links.GetHostMember());
    EXPECT_EQ(2, links.GetMemberSlot(0));
    EXPECT_EQ(1, links.GetMemberSlot(1));
    EXPECT_EQ(-1, links.GetMemberSlot(2));
    EXPECT_EQ(-1, links.GetMemberSlot(3));
    EXPECT_EQ(2, links.GetLocalSlot());
    gate.state = 3;
    EXPECT_EQ(2, links.GetLocalSlot());
    // Leaving (7) or none: the local player has no session slot.
    gate.state = 7;
    EXPECT_EQ(0, links.GetLocalSlot());
    gate.state = 0;
    EXPECT_EQ(0, links.GetLocalSlot());

    const tl_uint8 out[3] = {9, 8, 7};
    EXPECT_TRUE(links.SendPacketToAll(47, out, sizeof out));
    EXPECT_EQ(47, gate.sentKind);
    EXPECT_EQ((std::vector<tl_uint8>{9, 8, 7}), gate.sent);
    // The whole size answers though only the capacity is copied.
    tl_uint8 in[3] = {};
    EXPECT_EQ(-1, links.ReceivePacket(1, 47, in, sizeof in));
    EXPECT_EQ(5, links.ReceivePacket(2, 47, in, sizeof in));
    EXPECT_EQ(3u, gate.takenCapacity);
    EXPECT_EQ((std::vector<tl_uint8>{1, 2, 3}), std::vector<tl_uint8>(in, in + 3));
    EXPECT_EQ(-1, links.ReceivePacket(2, 47, in, sizeof in));

    man.players.entries[0].chr = nullptr;
    man.players.entries[1].chr = nullptr;
    man.localPlayer = nullptr;
    TLDelete(local);
    TLDelete(host);
  }
  SetChrOnlineLinks(nullptr);
  SetGameSessionGate(nullptr);
}

}  // namespace
