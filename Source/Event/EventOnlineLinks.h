// The event conditions' gate to online play: the bonfire database with its latched script
// requests, the session's multiplayer state, the bloodstains and the summon signs. The
// base answers as if no online service were there: no bonfire item (a create fails), no
// request, no session, no stain, no sign. The online side installs its own when the
// world is linked; tests install fakes.
//
// Records from peers (signs, stains) reach the conditions only as the records below, whose
// sizes the online layer has checked; a condition ignores a record of a kind or slot it
// does not know. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class EventOnlineLinks {
 public:
  // ---- the bonfire database
  struct BonfireItem {
    tl_int32 levelPoints = 0;   // the points that decide the level
    tl_int32 pendingRests = 0;  // rests other players took at the bonfire, not yet shown
    tl_uint8 registered = 0;
    tl_uint8 usable = 0;
    tl_uint8 level = 0;
  };
  // The four script requests, as latched for this frame.
  enum BonfireRequest : tl_int32 { kLevelUpFirst = 0, kLevelUp = 1, kRegene = 2, kRespawn = 3 };

  virtual ~EventOnlineLinks() {}

  // The item of the bonfire (false without one).
  virtual bool FindBonfire(tl_int32 entityId, BonfireItem* out) { return (void)entityId, (void)out, false; }
  // Makes the item when missing; false when it cannot be made.
  virtual bool CreateBonfire(tl_int32 entityId) { return (void)entityId, false; }
  // Finds or makes the item and stores the flag; a set flag raises the level points to 20.
  virtual void SetBonfireRegistered(tl_int32 entityId, tl_int32 flag) { (void)entityId, (void)flag; }
  // Adds to the item's level points and pending rests (finding or making the item), both
  // kept within the database's limits; a report count other than 0 tells the other players.
  virtual void AddBonfireCounts(tl_int32 entityId, tl_int32 points, tl_int32 pending, tl_int32 reportCount) {
    (void)entityId, (void)points, (void)pending, (void)reportCount;
  }
  // The level 0..4 and the replenish count of the level (0 without item or parameters).
  virtual tl_int32 GetBonfireLevel(tl_int32 entityId) { return (void)entityId, 0; }
  virtual tl_int32 GetBonfireReplenishCount(tl_int32 entityId) { return (void)entityId, 0; }
  // Writes what other players see: the usable flag and the level byte (an existing item only).
  virtual void PublishBonfire(tl_int32 entityId, tl_uint8 usable, tl_uint8 level) {
    (void)entityId, (void)usable, (void)level;
  }
  // The request the database latched for this frame (-1 none).
  virtual tl_int32 GetBonfireRequest(BonfireRequest which) { return (void)which, -1; }

  // ---- the session and the platform
  // A session member entry exists, or the party counts two players or more.
  virtual bool IsInMultiplay() { return false; }
  // The party record's guest-role word (-1: the local player is no guest).
  virtual tl_int32 GetGuestRole() { return -1; }
  // The platform's sign-in flag of the network middleware.
  virtual bool IsSignedIn() { return false; }
  // The menu layer's revenge-request byte (set when the revenge query finds the local
  // player asked for), through the source the program installs (false without one).
  virtual bool IsRevengeRequested();
  // Hands the local player's game-data record to the online player-data service as the
  // record kind with the bounty points; false without the service.
  virtual bool SendPlayerRecord(tl_int32 kind, tl_int32 points) { return (void)kind, (void)points, false; }

  // ---- bloodstains (the event manager's stain manager)
  struct Stain {
    tl_int32 id = -1;
    Vec4 position = {0, 0, 0, 1};
    tl_int32 heroPoints = 0;
  };
  // The other players' stain nearest the point whose height differs by less than the
  // radius and whose horizontal squared distance is below its square.
  virtual bool FindNearestStain(const Vec4& from, tl_float32 radius, Stain* out) {
    return (void)from, (void)radius, (void)out, false;
  }
  // The own stain's point when it lies within the radius (3D).
  virtual bool FindOwnStain(const Vec4& from, tl_float32 radius, Vec4* out) {
    return (void)from, (void)radius, (void)out, false;
  }
  virtual bool FindNearestStainRecord(const Vec4& from, tl_float32 radius, Stain* out) {
    return (void)from, (void)radius, (void)out, false;
  }
  virtual void RemoveStain(tl_int32 id) { (void)id; }
  virtual void PlayStain(tl_int32 id) { (void)id; }
  // The stain manager drops the own stain's mark and effect; with `show`, the game data's
  // own bloodstain (when they hold one) is marked again.
  virtual void RefreshOwnStain(bool show) { (void)show; }

  // ---- the session manager's assessment record (after a cooperation)
  // The record exists and reports ready.
  virtual bool IsAssessmentReady() { return false; }
  // Clears the record and takes its soul amount (leaving 0); 0 without a record.
  virtual tl_int32 TakeAssessmentSoul() { return 0; }

  // ---- summon signs (the sign manager the event manager holds): other players' signs
  // lying in the world, by the manager's handle; a sign of a kind the conditions do not
  // know is offered with the common prompt and calls no script.
  struct Sign {
    tl_int32 id = -1;
    tl_int32 kind = -1;
    Vec4 position = {0, 0, 0, 1};
  };
  // The nearest sign that may be shown within the radius of the local player.
  virtual bool FindNearestSign(const Vec4& from, tl_float32 radius, Sign* out) {
    return (void)from, (void)radius, (void)out, false;
  }
  virtual bool FindSign(tl_int32 id, Sign* out) { return (void)id, (void)out, false; }
  // The point lies within the radius of the sign (false when the sign is gone).
  virtual bool IsNearSign(tl_int32 id, const Vec4& from, tl_float32 radius) {
    return (void)id, (void)from, (void)radius, false;
  }
  // The sign manager's shown sign: made, or its flag cleared.
  virtual void ShowSign(tl_int32 id) { (void)id; }
  virtual void ClearShownSign() {}
  // Starts the summon of the sign's owner; false when nothing began.
  virtual bool BeginSummon(tl_int32 id) { return (void)id, false; }
  // The last summon's result 0-8 (-1 without a sign manager).
  virtual tl_int32 GetSummonResult() { return -1; }
  // The sign manager's session query: a session is established.
  virtual bool IsSessionEstablished() { return false; }
  // The 16-bit player id of the remote player data of the player-list entry's peer; false
  // when the entry has no remote-player slot.
  virtual bool GetRemotePlayerId(tl_int32 playerIndex, tl_int32* playerId) {
    return (void)playerIndex, (void)playerId, false;
  }
  // The online sign database: the own signs leave it (every kind still posted with
  // allKinds); whether an own sign of the kind is posted (the sign-kind table).
  // The event files' online requests: an event-meddle id sent to the other worlds, and the
  // local player's arena upload of a category (0 one on one, 1 two on two, 2 battle royale).
  virtual void SendEventMeddle(tl_int32 id) { (void)id; }
  // The written messages placed with the event entity id show (on) or stay hidden.
  virtual void SetMessagesEnabled(tl_int32 entityId, bool on) { (void)entityId, (void)on; }
  virtual void UploadArenaRecord(tl_int32 category) { (void)category; }
  // The map-record request of the event files (value, id, map key): the map object with
  // the entity id becomes a statue object of the map key ((area << 8 | block) << 16, or
  // 0x63636363 for any map) showing statues of the type the value gives.
  virtual void RegisterMapRecord(tl_int32 value, tl_int32 id, tl_uint32 mapKey) { (void)value, (void)id, (void)mapKey; }
  virtual void WithdrawOwnSign() {}
  virtual void WithdrawAllOwnSigns() { WithdrawOwnSign(); }
  virtual bool IsOwnSignPosted(tl_int32 kind) { return (void)kind, false; }
  // The session manager's sign-range record back to its start (both bytes clear, 55 s).
  virtual void ResetSignRange() {}

  // ---- the sign dialogs of the menus. The summon-sign dialog opens for a sign and
  // answers, once it has closed, whether the player accepted it; the own-sign dialog opens
  // for the own sign's kind. While a dialog is up the menu's state value 32 is not 0; on
  // closing it leaves state value 153 at 0 for "yes".
  enum DialogAnswer : tl_int32 { kDialogOpen = -1, kDialogRefused = 0, kDialogAccepted = 1 };
  virtual void OpenSignDialog(tl_int32 id) { (void)id; }
  virtual void CloseSignDialog() {}
  virtual tl_int32 GetSignDialogAnswer() { return kDialogOpen; }
  virtual void OpenOwnSignDialog(tl_int32 kind) { (void)kind; }

  // ---- what the player-type, session, summon and bloodstain methods reach
  // The party record's white-ghost count (0 without one).
  virtual tl_int32 GetWhiteGhostCount() { return 0; }
  // The session manager: its leave begun; its lock byte (raised: the members locked while
  // hosting); the reload request of the next map (3: the summoned player's reload).
  virtual void BeginLeaveSession() {}
  // The leave begun, then the party's leaving members released: each AI member's
  // character announced and taken out of play, its entry emptied, the party compacted
  // and recounted (without a party record only the leave).
  virtual void LeaveSessionAndReleaseMembers() { BeginLeaveSession(); }
  // The party entries whose character reports the vow type; with `skipLocal` the local
  // player's own entry is left out unless it is a guest's (0 without a party record).
  virtual tl_int32 CountPartyMembersOfVow(tl_int32 vowType, bool skipLocal) {
    return (void)vowType, (void)skipLocal, 0;
  }
  virtual void SetSessionLock(bool on) { (void)on; }
  // The session locked: its lock byte raised, then, while the local player hosts an active
  // session, every member still waiting to join removed (without a session manager:
  // only the byte).
  virtual void LockSessionMembers() { SetSessionLock(true); }
  virtual void RequestSessionReload(tl_int32 request) { (void)request; }
  // The event manager holds a sign manager; its signs of an owner's name removed (true
  // when one went); all its signs cleared.
  virtual bool HasSignManager() { return false; }
  virtual bool RemoveSignsOfOwner(const tl_uint16* name) { return (void)name, false; }
  virtual void ClearSigns() {}
  // The sign manager puts down the sign of a character of this world (the local player for
  // 10000) of the sign type at the map point's position and rotation, with the flags its
  // summon hands to the party record, kept with the map uid; false when no sign was placed
  // (no sign manager, no such character or point, or the type refused where the player
  // stands).
  virtual bool PlaceNpcSignAtPoint(tl_int32 signType, tl_int32 entityId, tl_int32 pointId, tl_int32 initFlag,
                                   tl_int32 endFlag, tl_int32 mapUid) {
    return (void)signType, (void)entityId, (void)pointId, (void)initFlag, (void)endFlag, (void)mapUid, false;
  }
  // The event manager holds a bloodstain manager; a hero stain at the point with the
  // rotation (the fourth replaces the oldest of three); the own mark dropped, or rebuilt
  // from the save data's own stain.
  virtual bool HasStainManager() { return false; }
  virtual void PlaceHeroStain(const Vec4& at, const tl_float32 angles[3]) { (void)at, (void)angles; }
  virtual void DropOwnMark() {}
  virtual void RebuildOwnMark() {}
  // The world's character and object state as the game manager's snapshots keep them:
  // the size written into a buffer of the capacity (null: the size only); 0 without the
  // world's managers.
  virtual tl_int32 WriteChrState(tl_uint8* out, tl_int32 capacity) { return (void)out, (void)capacity, 0; }
  virtual tl_int32 WriteObjState(tl_uint8* out, tl_int32 capacity) { return (void)out, (void)capacity, 0; }
  // A message tag row takes the text (a player's name).
  virtual void SetMessageTagText(tl_int32 row, const tl_uint16* text) { (void)row, (void)text; }

  // The installed links (a base instance until Set gives others; null restores it).
  static EventOnlineLinks& Get();
  static void Set(EventOnlineLinks* links);
};

// Where the base's IsRevengeRequested reads the menu layer's revenge-request byte; the
// program installs it. Null: none (never requested).
typedef bool (*RevengeRequestSource)();
void SetRevengeRequestSource(RevengeRequestSource source);
RevengeRequestSource GetRevengeRequestSource();

}  // namespace NS_ZARN
