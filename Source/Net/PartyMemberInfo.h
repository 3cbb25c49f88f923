// Who besides the local player takes part in the current world: up to four members
// (networked players, AI phantoms, the local player) with the counts the game reads to
// know whether it is in multiplay, and the process-wide multiplay record that keeps the
// player's own character type and soul while visiting another world.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class PlayerGameData;
class DbgMenuNode;

// What the party asks of the characters (the base: none exist).
class PartyLinks {
 public:
  virtual ~PartyLinks() {}
  // The character type of the character with the field-instance handle; -1 without one.
  virtual tl_int32 GetChrType(tl_int32 handle) {
    (void)handle;
    return -1;
  }
  // An action-event message with the NPC name of the character in message tag 318.
  // Default: the rule names the text and a display slot, but lays out no display that
  // takes action-event messages by slot and no NPC name of a character's row for tag 318.
  virtual void ShowJoinMessage(tl_int32 handle, tl_int32 textId, tl_int32 displaySlot) {
    (void)handle;
    (void)textId;
    (void)displaySlot;
  }
  // The category byte of the character's parameter row (0 without one), and whether the
  // character is the local player's.
  virtual tl_int32 GetCategory(tl_int32 handle) { return (void)handle, 0; }
  virtual bool IsLocalPlayer(tl_int32 handle) { return (void)handle, false; }
  // "SummonSuccess_White" (chr type 1) or "SummonSuccess_Black" (2), when the event manager
  // exists and the local player is in its own world.
  virtual void RaiseSummonSuccess(tl_int32 chrType) { (void)chrType; }
  // An NPC phantom joining the player's world plays its entrance.
  virtual void StartNpcEntrance(tl_int32 handle) { (void)handle; }
  // The event system hears that a networked member's character left.
  virtual void NotifyMemberLeft(tl_int32 handle) { (void)handle; }
  // An AI member's character is taken out of play (once per character); `whole` also
  // releases its bullets, restores its HP, MP and stamina and sets its end flag (-1: none).
  virtual void RetireAiCharacter(tl_int32 handle, bool whole, tl_int32 endFlag) {
    (void)handle;
    (void)whole;
    (void)endFlag;
  }
  // Tag 317 + index (and 320 for index 2) takes a phantom's NPC name and its arrival or
  // defeat message is shown (140180 white, 140192 black).
  // Default: only a phantom with a name is announced, and no rule lays out the NPC name id
  // of a character's parameter row: no character reports a name.
  virtual void Announce(tl_int32 handle, tl_int32 index) {
    (void)handle;
    (void)index;
  }
  // A dialog with the message, the character's NPC name in tag 319 (handle -1: none).
  // Default: the rule names the message but not the dialog's type or buttons, and lays out
  // no NPC name of a character's row for tag 319.
  virtual void ShowMemberDialog(tl_int32 handle, tl_int32 messageId) {
    (void)handle;
    (void)messageId;
  }
  // The player character with the handle as the session manager's dismissals take it
  // (null without one).
  virtual const void* GetPlayerCharacter(tl_int32 handle) { return (void)handle, nullptr; }
  // Special effect of the source given to the character with all three factors 1.0.
  virtual void ApplyEffect(tl_int32 handle, tl_int32 effectId, tl_int32 source) {
    (void)handle;
    (void)effectId;
    (void)source;
  }
  // The member-left packet {handle, value} (kind 49) to every session member.
  virtual void SendMemberLeft(tl_int32 handle, tl_int32 value);
  // What the per-frame update reads of a member's character: fully loaded, playing an event
  // animation, its HP, its death finished, gone from the world.
  virtual bool IsReady(tl_int32 handle) { return (void)handle, true; }
  virtual bool PlaysEventAnimation(tl_int32 handle) { return (void)handle, false; }
  virtual tl_int32 GetHp(tl_int32 handle) { return (void)handle, 1; }
  virtual bool IsDeathFinished(tl_int32 handle) { return (void)handle, false; }
  virtual bool IsGone(tl_int32 handle) { return (void)handle, false; }
  // Event flags (the member's init flag set when it appears; flag 4200 sends AI members
  // away through event animation 8289, which PlayEventAnimation starts).
  virtual void SetEventFlag(tl_int32 flag) { (void)flag; }
  virtual bool GetEventFlag(tl_int32 flag) { return (void)flag, false; }
  virtual void PlayEventAnimation(tl_int32 handle, tl_int32 animId) {
    (void)handle;
    (void)animId;
  }
  // The local player character's HP (1 without one).
  virtual tl_int32 GetLocalPlayerHp() { return 1; }

  // ---- NPC invasions
  // The handle of the character with the entity id (-1: none).
  virtual tl_int32 FindEntityHandle(tl_int32 entityId) { return (void)entityId, -1; }
  // The field area's current map and the two return positions; false when it has none.
  // Default: no rule gives the field area's return-position query, so none is available
  // and an NPC invasion is refused, as it is without a position.
  virtual bool GetReturnPoint(tl_int32* mapUid, tl_float32 position[4], tl_float32 direction[4]) {
    (void)mapUid;
    (void)position;
    (void)direction;
    return false;
  }
  // The event flag manager's flag file "event:/ev<number>.nfd": its request, its loaded
  // state, its flags applied over a cleared flag area, its release.
  virtual void LoadFlagFile(tl_int32 number) { (void)number; }
  virtual bool IsFlagFileLoaded() { return false; }
  virtual void ApplyFlagFile() {}
  virtual void ReleaseFlagFile() {}
  // Message tag `tag` takes the character's NPC name.
  // Default: no rule lays out the NPC name id of a character's parameter row (see Announce).
  virtual void SetNameTag(tl_int32 handle, tl_int32 tag) {
    (void)handle;
    (void)tag;
  }
  // The summon-sign bookkeeping refreshed after an invasion starts.
  // Default: no rule gives the refresh's content (and no invasion starts, see GetReturnPoint).
  virtual void RefreshSummonSigns() {}
  // The invaded NPC becomes the owner of the world (character type 0, summon key 0).
  virtual void MakeWorldOwner(tl_int32 handle) { (void)handle; }
};
void SetPartyLinks(PartyLinks* links);
PartyLinks& GetPartyLinks();

struct MultiplayRecord {
  tl_int32 soulSnapshot = 0;
  tl_int32 savedChrType = 0;
  tl_int32 reserved = 0;
};
MultiplayRecord& GetMultiplayRecord();

class PartyMemberInfo {
 public:
  enum Type : tl_int32 { kLocal = 0, kNet = 1, kAi = 2 };
  static constexpr tl_int32 kMembers = 4;
  struct Member {
    tl_int32 handle = -1;
    tl_int32 type = kNet;
    tl_int32 state = 0;
    tl_int32 initFlag = -1;
    tl_int32 endFlag = -1;
  };

  PartyMemberInfo() {}
  // With a debug root, the page "Party Member Info" goes under it; the page goes with the
  // record.
  explicit PartyMemberInfo(DbgMenuNode* debugRoot) { BuildDebugPage(debugRoot); }
  virtual ~PartyMemberInfo();
  PartyMemberInfo(const PartyMemberInfo&) = delete;
  PartyMemberInfo& operator=(const PartyMemberInfo&) = delete;
  // The counts, one line per member record, the NPC count and the NPC invasion (nothing
  // for null or when the page exists).
  void BuildDebugPage(DbgMenuNode* root);
  DbgMenuNode* GetDebugPage() const { return debugPage_; }
  tl_int32 GetDetectedCount() const { return detected_; }

  tl_int32 GetMemberHandle(tl_int32 index) const;
  bool HasMember(tl_int32 handle) const;
  const Member& GetRecord(tl_int32 index) const { return members_[index & 3]; }
  tl_int32 GetCount() const { return withCharacter_; }
  tl_int32 GetConnectedCount() const { return connected_; }
  tl_int32 GetWhiteCount() const { return white_; }
  tl_int32 GetBlackCount() const { return black_; }
  tl_int32 GetInvadedNpc() const { return invadedNpc_; }

  // False for a full party, a duplicate or more members than the session allows
  // (memberLimit).
  bool AddMember(tl_int32 handle, tl_int32 chrType, tl_int32 type, tl_int32 initFlag, tl_int32 endFlag,
                 tl_int32 npcJoin, tl_int32 memberLimit, bool onlineMode);
  bool RemoveMember(tl_int32 handle);
  void ResetMembers();
  // The next map starts from an empty record (an invasion waiting for its reload
  // survives), as ResetMembers does.
  void ResetForNextMap() { ResetMembers(); }
  // The player enters the world as the local member, or leaves it (false when refused or
  // when the party holds no record of it).
  bool EnterPlayer(tl_int32 handle, tl_int32 chrType, tl_int32 memberLimit) {
    return AddMember(handle, chrType, kLocal, -1, -1, 0, memberLimit, false);
  }
  bool LeavePlayer(tl_int32 handle) { return RemoveMember(handle); }
  // A guest role: an NPC's world is being invaded.
  bool HoldsGuestRole() const { return invadedNpc_ != -1; }
  // Every AI member announced, taken out of play and emptied; with `leaveSession` the
  // session is left first.
  void RemoveAllAiMembers(bool leaveSession = false);
  // Every active black-phantom AI member removed, each announced to the session as left.
  void RemoveHostileAiMembers();
  // The member removed; an AI member with a reason other than -1 is named in a dialog
  // first. Nothing for an unknown handle.
  void RemoveMemberWithNotice(tl_int32 handle, tl_int32 reason);
  // A networked member kicked (the middleware removes it) or dismissed (sent away) through
  // the session manager; an AI member sent off with a dialog and announced as left.
  void DismissMember(tl_int32 handle, bool kick);
  // The members whose character's category byte is `category`; with skipLocal the local
  // player's own character is left out unless it is a guest's.
  tl_int32 CountMembersOfCategory(tl_int32 category, bool skipLocal) const;
  // The special effect to every networked white phantom other than the source.
  void ApplyEffectToWhitePhantoms(tl_int32 effectId, tl_int32 source);
  // Once a frame: each member's state steps on, then the connected count.
  void Update(tl_float32 dt, tl_int32 sessionMembers);
  // The connected count from the session's member count (the end of the update).
  void UpdateConnectedCount(tl_int32 sessionMembers);
  tl_int32 GetNpcCount() const { return npcCount_; }
  tl_int32 GetInvasionState() const { return invasionState_; }
  tl_int32 GetInvasionFileNumber() const { return invasionFile_; }

  // The player sets out to invade the world of the NPC with the entity id: its flag file
  // is requested (entity id + 10000 while the flag is set), the game manager takes the
  // return point and join code -11; false when refused (others connected, an invasion
  // under way, no such NPC, no return point).
  bool StartNpcInvasion(tl_int32 entityId, tl_int32 flagId);
  // Once the world has reloaded as the NPC's: the NPC joins as the owner of the world.
  bool CompleteNpcInvasion();

  // The text and display slot of an NPC phantom joining with npcJoin below 0.
  static void JoinMessageFor(tl_int32 npcJoin, bool onlineMode, tl_int32* textId, tl_int32* displaySlot);
  // The character type a join code gives the player, and whether it marks a multiplay visit.
  static tl_int32 JoinKindOf(tl_int32 joinCode, bool* multiplayVisit);
  // The join kind of the code given to the local player's game data as its character type,
  // the soul snapshot of the multiplay record taken; answers the kind.
  static tl_int32 ApplyJoinKindToPlayer(PlayerGameData* data, tl_int32 joinCode, bool* multiplayVisit);
  // A phantom (character type 1, 2, 12 or 13) goes back to the saved character type;
  // false when the type was no phantom's.
  static bool RestoreChrType(PlayerGameData* data);

 private:
  void Recount();
  bool IsGuestPhase() const;

  Member members_[kMembers];
  tl_int32 npcHandles_[3] = {-1, -1, -1};
  tl_int32 npcCount_ = 0;
  tl_int32 white_ = 0;
  tl_int32 black_ = 0;
  tl_int32 detected_ = 0;
  tl_int32 withCharacter_ = 0;
  tl_int32 connected_ = 0;
  tl_int32 invadedNpc_ = -1;
  tl_int32 invasionState_ = 0;
  tl_int32 invasionFlag_ = -1;
  tl_int32 invasionFile_ = -1;
  DbgMenuNode* debugPage_ = nullptr;
};

}  // namespace NS_ZARN
