// What the game session manager asks of its surroundings.
//
// SessionMiddleware: the network middleware (sign-in, session objects, the local member,
// the event listener registry, the server and lobby lists); the base goes to the
// middleware's public interface. SessionWorldLinks: the game around the session (event
// hooks, cutscene and room flags, player characters found by their peer handle, the
// event-flag block and the world state of the join snapshot); the base answers as the
// game does while those families are absent (no hooks, no characters, nothing to send).
// Tests install stand-ins; the program installs the families it links.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLWL {
class WLEvent;
class WLRefHandle;
class WLSessionHandle;
class WLLobbyEntry;
struct WLServerInfo;
typedef bool (*WLEventCallback)(const WLEvent* event, void* user);
}  // namespace TLWL

namespace NS_ZARN {

class SessionMiddleware {
 public:
  virtual ~SessionMiddleware() {}
  // The middleware's threads (event, surveillance, main), started by the session manager's
  // constructor and stopped by its destructor. The base starts them only when the local
  // online service is configured (a broker named in the environment); otherwise the game
  // stays offline.
  virtual void Initialize();
  virtual void Shutdown();
  virtual bool IsSignedIn();
  // The middleware's online flag (the platform reports the user online).
  virtual bool IsOnline();
  // The network connection up (false while the middleware is not running).
  virtual bool IsLinkUp();
  // Starts the session services (the manager registers its listener first).
  virtual bool StartServices();
  // Default: the services stop with the middleware itself; nothing else is held to stop.
  virtual void StopServices() {}
  virtual void AddListener(TLWL::WLEventCallback callback, void* context);
  virtual void RemoveListener(TLWL::WLEventCallback callback, void* context);
  // A new session object for the holder (the holder stays empty when none can be made).
  virtual void CreateSession(TLWL::WLSessionHandle& holder);
  virtual void GetLocalMember(TLWL::WLRefHandle& out);
  // The network status word (0: the list requests are allowed).
  virtual tl_int32 ReadNetworkStatus();
  virtual bool RequestServerList(tl_int32 count, tl_uint32 context);
  virtual bool RequestLobbies(const TLWL::WLServerInfo& server, tl_uint32 context);
  virtual void UseLobby(const TLWL::WLLobbyEntry& lobby);
};

class SessionWorldLinks {
 public:
  virtual ~SessionWorldLinks() {}
  // The event system: whether the event manager exists, and one of its network hooks by
  // name ("OnJoinMutiplay", "OnFailedJoinSession", "OnIrregularLeaveSession" ...; "OnBeJoinStart"
  // takes the pending join kind's name on the event side).
  virtual bool HasEventManager() { return false; }
  virtual void CallEventHook(const char* name) { (void)name; }
  virtual bool IsCutscenePlaying() { return false; }
  // The game manager's flags the session reads.
  // Default: the game manager keeps no cleared-room flag, so no room is cleared.
  virtual bool IsClearedRoom() { return false; }
  // Default: the game manager keeps no network event flag, so it is never raised.
  virtual bool IsNetworkEventFlag() { return false; }
  // The local player character's chr type (14 without one).
  virtual tl_int32 GetLocalChrType() { return 14; }
  // The summon-sign manager's pending summons of a member's online id text: marked as
  // arrived when the member joins, removed when it leaves.
  virtual void MarkSummonArrived(const tl_wchar* name) { (void)name; }
  virtual void RemoveSummonsOf(const tl_wchar* name) { (void)name; }
  // A summon is pending: a host's room does not time out while it is.
  virtual bool HasPendingSummons() { return false; }
  // The local player character takes the player number and member handle.
  virtual void SetLocalPeer(const TLWL::WLRefHandle& member, tl_int32 playerNumber) {
    (void)member;
    (void)playerNumber;
  }
  // A player character whose peer handle is the member exists in the world.
  virtual bool HasPlayerCharacter(const TLWL::WLRefHandle& member) {
    (void)member;
    return false;
  }
  // The member's player character takes the chr type and refreshes it.
  virtual void ApplyChrType(const TLWL::WLRefHandle& member, tl_int32 chrType) {
    (void)member;
    (void)chrType;
  }
  // The member's player character leaves the party and the world.
  virtual void RemovePlayerCharacter(const TLWL::WLRefHandle& member) { (void)member; }
  // The host's event-flag block ("INFE", version 1) into the buffer: its size, 0 when none.
  virtual tl_int32 ExportEventFlags(tl_uint8* buffer, tl_int32 capacity) {
    (void)buffer;
    (void)capacity;
    return 0;
  }
  // The received block into the event flags; false when refused.
  virtual bool ImportEventFlags(const tl_uint8* bytes, tl_int32 size) {
    (void)bytes;
    (void)size;
    return false;
  }
  // The world object and world character state of the host: the size written, -1 when
  // the world managers are absent.
  virtual tl_int32 WriteWorldObjState(tl_uint8* buffer, tl_int32 capacity) {
    (void)buffer;
    (void)capacity;
    return -1;
  }
  virtual tl_int32 WriteWorldChrState(tl_uint8* buffer, tl_int32 capacity) {
    (void)buffer;
    (void)capacity;
    return -1;
  }
  // The local player character takes the local game data's chr type and runs its chr-type
  // refresh; false without the character.
  virtual bool RefreshLocalChrType() { return false; }
  // The local player character takes the member handle (its player number stays).
  virtual void SetLocalPeerHandle(const TLWL::WLRefHandle& member) { (void)member; }
  // The event system's force-join time-out handling (kinds 1, 2 and 3).
  virtual void OnForceJoinTimeOut(tl_int32 kind) { (void)kind; }
  // The join-kind table's third word of the kind: a running force-join timer is kept.
  // Default: the join-kind table's words are not given, so no kind keeps the timer.
  virtual bool KeepsForceJoin(tl_int32 kind) {
    (void)kind;
    return false;
  }
  // A player character's peer (its member handle's referent) and player number; false for
  // no such player character.
  virtual bool DescribePlayer(const void* player, const void** peer, tl_int32* playerNumber) {
    (void)player;
    (void)peer;
    (void)playerNumber;
    return false;
  }
  // The event system's player-removal notice (variant 2 a dismissal, 1 a kick).
  virtual void NotifyPlayerRemoval(tl_int32 playerNumber, tl_int32 variant) {
    (void)playerNumber;
    (void)variant;
  }
  // The local player character's special effects as others are to see them (its display
  // list: each effect id and the share of its time left, 1 without a duration), at most
  // `capacity`; -1 when there is no local player character with a special-effect list.
  virtual tl_int32 CollectLocalEffects(tl_int32* ids, tl_float32* fractions, tl_int32 capacity) {
    (void)ids;
    (void)fractions;
    (void)capacity;
    return -1;
  }
  // The invitation database's tendency value sent as kind 51 (0 without it).
  virtual tl_int32 GetInvitationTendency() { return 0; }
  // The tendency received from the host (0..50).
  virtual void SetHostTendency(tl_int32 value) { (void)value; }
};

// The gates in use: the program's own until one is set; null goes back to the base.
void SetSessionMiddleware(SessionMiddleware* middleware);
SessionMiddleware& GetSessionMiddleware();
void SetSessionWorldLinks(SessionWorldLinks* links);
SessionWorldLinks& GetSessionWorldLinks();

}  // namespace NS_ZARN
