// The game session as the characters, objects and items see it: its state, its members by
// index (0 .. count - 1) with a stable peer id each, and the game packets to and from them.
// The session family installs the gate; without it there is no session (nothing is sent,
// nothing arrives). Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class GameSessionGate {
 public:
  virtual ~GameSessionGate() {}
  // 3 host, 6 client, 0 none (the session manager's state word).
  virtual tl_int32 GetState() = 0;
  virtual bool IsActive() = 0;
  virtual bool IsInMultiplay() = 0;
  virtual bool IsMultiplayClient() = 0;
  virtual bool IsMultiplayHost() = 0;
  virtual tl_int32 GetMemberCount() = 0;
  // The host's member index, -1 without one.
  virtual tl_int32 GetHostMember() = 0;
  // A member's peer id (what a player character keeps as its peer handle); null for an
  // index outside the members.
  virtual const void* GetMemberPeer(tl_int32 index) = 0;
  // The index of the member with the peer id, -1 when none.
  virtual tl_int32 FindMember(const void* peer) = 0;
  virtual bool IsLocalMember(tl_int32 index) = 0;
  // The member's remote-player slot (0-2, 3 without a free one), -1 without a binding.
  virtual tl_int32 GetRemoteSlot(tl_int32 index) = 0;
  virtual bool SendToAll(tl_int32 kind, const void* data, tl_uint32 size) = 0;
  virtual bool SendToMember(tl_int32 index, tl_int32 kind, const void* data, tl_uint32 size) = 0;
  // The member's oldest queued packet of the kind, taken off its queue: its whole size,
  // with at most `capacity` bytes copied; -1 when none waits.
  virtual tl_int32 Take(tl_int32 index, tl_int32 kind, void* buffer, tl_uint32 capacity) = 0;
  // The session's per-frame update where no online step runs it (the title's flow).
  virtual void Tick(tl_float32 dt) { (void)dt; }
  // Starts leaving the session.
  virtual void BeginLeave() {}
  // The local player's data (chr type, appearance, summary and look) to every member.
  virtual void SendPlayerData() {}
  // The multiplay phase (0 none, 1 joined, 2 join start, 3 transition, 4 in the world); 4
  // enters the world (the waiting members are asked for their data).
  virtual tl_int32 GetPhase() { return 0; }
  virtual void SetPhase(tl_int32 phase) { (void)phase; }
  // Play on a map: its in-play byte, its start, and its end (the force-join record reset).
  virtual void SetInPlay(bool on) { (void)on; }
  virtual void OnPlayStart() {}
  virtual void EndMap() {}
  // A guest's arrival in the host's world told to every member (its player data), the
  // local player character registered with the session (chr type and member handle), and
  // the member records dropped when a saved game is loaded.
  virtual void NotifyArrival() {}
  virtual void RegisterLocalPlayer() {}
  virtual void DropMemberRecords() {}
  // The middleware events still queued for the session dropped (the title's menus start).
  virtual void ClearPendingEvents() {}
  // The party record: the local player's entry when the in-world step makes it and its
  // departure when the visit ends (the player is the world's character as the step holds
  // it), the reset for the next map, and whether it holds a guest role (an NPC invasion
  // under way).
  virtual void PartyPlayerEnters(const void* player) { (void)player; }
  virtual void PartyPlayerDeparts(const void* player) { (void)player; }
  virtual void PartyResetForNextMap() {}
  virtual bool PartyHoldsGuestRole() { return false; }
};

// Null: no session.
GameSessionGate* GetGameSessionGate();
void SetGameSessionGate(GameSessionGate* gate);

}  // namespace NS_ZARN
