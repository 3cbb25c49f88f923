/*
 * Answers the event system's session questions by passing them to the current session gate,
 * fetched again on each call, so no session state is kept here. Without a gate the state and
 * member count read 0, the host member and a received packet -1, and a send fails. Slot numbers
 * come from the world's player characters instead.
 */
#include "Source/EventWorld/EventSessionWorldLinks.h"

#include "Source/Event/EventSessionLinks.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Sys/GameMan/GameSessionGate.h"

namespace NS_ZARN {

namespace {

// The session manager's state words of a session that holds (host, client).
constexpr tl_int32 kStateHost = 3;
constexpr tl_int32 kStateClient = 6;

class SessionWorldLinks : public EventSessionLinks {
 public:
  tl_int32 GetSessionState() override { return Gate() ? Gate()->GetState() : 0; }
  tl_int32 GetMemberCount() override { return Gate() ? Gate()->GetMemberCount() : 0; }
  tl_int32 GetHostMember() override { return Gate() ? Gate()->GetHostMember() : -1; }
  // The answer is -1 alike for no gate, no peer, no character manager and no character with that
  // peer handle.
  tl_int32 GetMemberSlot(tl_int32 member) override {
    GameSessionGate* gate = Gate();
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    const void* peer = gate ? gate->GetMemberPeer(member) : nullptr;
    const PlayerIns* player = chrs && peer ? chrs->FindPlayerByPeerHandle(peer) : nullptr;
    return player ? player->playerNo : -1;
  }
  // Outside states 3 and 6 this is 0 even when a local player exists, and a missing player gives 0
  // too.
  tl_int32 GetLocalSlot() override {
    const tl_int32 state = GetSessionState();
    if (state != kStateHost && state != kStateClient) return 0;
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    return chrs && chrs->localPlayer ? chrs->localPlayer->playerNo : 0;
  }
  bool SendPacketToAll(tl_int32 kind, const tl_uint8* bytes, tl_uint32 size) override {
    return Gate() && Gate()->SendToAll(kind, bytes, size);
  }
  tl_int32 ReceivePacket(tl_int32 member, tl_int32 kind, tl_uint8* buffer, tl_uint32 capacity) override {
    return Gate() ? Gate()->Take(member, kind, buffer, capacity) : -1;
  }

 private:
  static GameSessionGate* Gate() { return GetGameSessionGate(); }
};

SessionWorldLinks g_sessionLinks;

}  // namespace

EventSessionLinks& GetEventSessionWorldLinks() { return g_sessionLinks; }

}  // namespace NS_ZARN
