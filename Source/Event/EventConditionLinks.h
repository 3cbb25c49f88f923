// What the event files' condition tests read of the world: characters and objects by
// entity id (looked up afresh at every call, nothing kept), the local player and the
// player list, the inventory, the game data, the session's play state, map hits and map
// items. The base answers as if the world were absent: no character, object or player,
// nothing owned, count 0, map id -1. The world side installs its own when it is linked;
// tests install fakes. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class EventConditionLinks {
 public:
  // A character as the tests see it; exists false when the id names none.
  struct Chr {
    bool exists = false;
    tl_int32 hp = 0;
    tl_int32 maxHp = 0;
    bool dead = false;
    tl_int32 chrType = -1;
    bool backReadReady = false;
    // The action controller's event message id word (-1 without one).
    tl_int32 eventMsgId = -1;
    // The identifier of the current AI target (-1 without AI, targeting or target).
    tl_int32 aiTargetId = -1;
    // The AI data exists; its targeting system's alert state (-1 without one); the active
    // manipulator reports state 6.
    bool hasAiData = false;
    tl_int32 alertState = -1;
    bool manipulatorState6 = false;
    bool playingEventAnimation = false;
    // The first word of the character's per-character action record (0: idle).
    tl_int32 actionWord = 0;
    // The world position (w 1), the horizontal front direction and the orientation's
    // third axis.
    Vec4 position = {0, 0, 0, 1};
    Vec4 front = {0, 0, 1, 0};
    Vec4 axisZ = {0, 0, 1, 0};
    // The character's handle and the handle of the one whose hit brought its HP below 1
    // (-1 without one).
    tl_int32 handle = -1;
    tl_int32 killerHandle = -1;
  };
  // An object as the tests see it.
  struct Obj {
    bool exists = false;
    tl_int16 hp = -1;
    bool destroyed = false;
    tl_int32 animId = -1;
    bool animPlaying = false;
    Vec4 position = {0, 0, 0, 1};
    Vec4 axisZ = {0, 0, 1, 0};
  };
  // The local player's own data.
  struct LocalPlayer {
    bool exists = false;
    bool lanternMode = false;  // the kind-12 attachment's mode bit 0x10
    tl_int32 archeType = 0;    // the starting class of its game data
    tl_int32 covenant = 0;
    tl_int32 soulLevel = 0;
    bool blockingState = false;  // an active special effect of state kind 185
  };

  virtual ~EventConditionLinks() {}

  // ---- characters and objects by entity id (10000: the local player)
  virtual Chr GetChr(tl_int32 entityId) { return (void)entityId, Chr(); }
  virtual bool ChrHasSpEffect(tl_int32 entityId, tl_int32 effectId) { return (void)entityId, (void)effectId, false; }
  // The reference point and third orientation axis of the character, at its dummy
  // polygon when the id is not negative; false without the character.
  virtual bool GetChrReference(tl_int32 entityId, tl_int32 dummyPoly, Vec4* position, Vec4* axisZ);
  virtual Obj GetObj(tl_int32 entityId) { return (void)entityId, Obj(); }
  // The same for an object (its dummy polygon only when its model reports state 6).
  virtual bool GetObjReference(tl_int32 entityId, tl_int32 dummyPoly, Vec4* position, Vec4* axisZ);
  // The world positions of the object model's dummy polygons with reference ids first to
  // last, at most `capacity`; the number found (which may exceed the capacity).
  virtual tl_int32 CollectObjDummyPolys(tl_int32 entityId, tl_int32 first, tl_int32 last, Vec4* out,
                                        tl_int32 capacity) {
    return (void)entityId, (void)first, (void)last, (void)out, (void)capacity, 0;
  }

  // ---- a character's turn on the spot (the turn condition)
  struct TurnAnim {
    bool slotActive = false;   // the slot of the animation it plays is active
    tl_float32 localTime = 0;  // that slot's local time
    tl_float32 duration = -1;  // the duration of the asked animation id (-1 unknown)
    bool running = false;      // the animation still runs
  };
  // False when the character, its controller or its animation controller is missing.
  virtual bool GetChrTurnAnim(tl_int32 entityId, tl_int32 animId, TurnAnim* out) {
    return (void)entityId, (void)animId, (void)out, false;
  }
  virtual bool GetChrRotationAngles(tl_int32 entityId, tl_float32 out[4]) { return (void)entityId, (void)out, false; }
  // The point placed on the character's ground (its floor surface where its floor's
  // material says so); the point as given without the character.
  virtual Vec4 PlaceOnChrGround(tl_int32 entityId, const Vec4& point) { return (void)entityId, point; }
  virtual void SetChrRotationAngles(tl_int32 entityId, const tl_float32 angles[4]) { (void)entityId, (void)angles; }
  // Plays the animation as the character's event animation; false without the character.
  virtual bool PlayChrEventAnimation(tl_int32 entityId, tl_int32 animId) { return (void)entityId, (void)animId, false; }

  // ---- players
  virtual LocalPlayer GetLocalPlayer() { return LocalPlayer(); }
  // The character manager's player list, at their physics positions.
  virtual tl_int32 GetPlayerCount() { return 0; }
  virtual bool GetPlayerPosition(tl_int32 index, Vec4* out) { return (void)index, (void)out, false; }
  // The CHR_TYPE of the player at the index (-1 without one).
  virtual tl_int32 GetPlayerChrType(tl_int32 index) { return (void)index, -1; }
  // The event entity id of the player at the index (-1 without one).
  virtual tl_int32 GetPlayerEntityId(tl_int32 index) { return (void)index, -1; }
  // The number of the session's players (the local one while a guest, the remote data
  // slots in use) whose player-data type is `type`.
  virtual tl_int32 CountSessionPlayersOfType(tl_int32 type) { return (void)type, 0; }

  // ---- the game data and the game
  // Possession: the inventory, then (itemBox) the item box.
  virtual bool HasItem(tl_uint32 categoryKey, tl_int32 itemId, bool itemBox) {
    return (void)categoryKey, (void)itemId, (void)itemBox, false;
  }
  virtual tl_uint32 GetClearCount() { return 0; }
  virtual tl_int32 GetOnlineMode() { return 0; }
  // The field area's current map id (-1 without one).
  virtual tl_int32 GetCurrentMapId() { return -1; }
  virtual bool IsRemoPlaying() { return false; }
  virtual bool HasEventMeddle(tl_int32 id) { return (void)id, false; }
  virtual bool IsMultiplayHost() { return false; }
  virtual bool IsMultiplayClient() { return false; }

  // ---- map hits and map items
  // kind 0: a living moving character on the hit, 1: a living thrashing one, 2: the local
  // player with HP above 0 and not dead.
  virtual bool IsChrOnHit(tl_int32 hitEntityId, tl_int32 kind) { return (void)hitEntityId, (void)kind, false; }
  // A map item carries flag 0x80000 with a count above 0.
  virtual bool HasHeldDropItem() { return false; }

  // ---- talk lines: TalkParam rows, voices and the menu manager's subtitle words
  // The message id (0x00) and voice id (0x04) of a TalkParam row; false without the row.
  virtual bool GetTalkParamRow(tl_int32 rowId, tl_int32* messageId, tl_int32* voiceId) {
    return (void)rowId, (void)messageId, (void)voiceId, false;
  }
  // Voice playback: whether the lines' voices time them (no time limit) or they show for
  // the no-voice time. The sequences answer unavailable: the sample's region lines carry
  // no voice data, and with voices available a line whose voice cannot start ends at once.
  // (A conversation's pages follow the sound library instead, TalkInsLink.)
  // Default: voice playback counts as unavailable: lines show for the no-voice time, and a voiced line's voice still plays.
  virtual bool IsVoiceAvailable() { return false; }
  // Starts a voice (sound type 7) at the speaker's position (speaker > 0 and found) or
  // without one; the cue handle, 0 when it could not start.
  virtual tl_uint32 StartVoice(tl_int32 voiceId, tl_int32 speakerEntityId) {
    return (void)voiceId, (void)speakerEntityId, 0;
  }
  // A voice's cue has stopped (every cue without a sound layer); its stop.
  virtual bool IsVoiceStopped(tl_uint32 cue) { return (void)cue, true; }
  virtual void StopVoice(tl_uint32 cue) { (void)cue; }
  // The menu manager's state values that the event side writes beyond the menu's own
  // (the subtitle words 502, 503 and 9, ...): the base keeps them in a small table of its
  // own, each 0 until written, and drops writes once the table is full.
  virtual void SetMenuStateValue(tl_int32 index, tl_int32 value);
  virtual tl_int32 GetMenuStateValue(tl_int32 index);
  // The general message dialog: opened with its text, the layout pair and the dialog kind
  // (its two answer slots reset); the yes/no record's result (1 yes, 0 and 2 the other
  // answers, any other value while open). The base keeps the result and answers -1 (open)
  // until SetYesNoDialogResult gives another.
  virtual void OpenGeneralDialog(tl_int32 messageId, tl_int32 layoutA, tl_int32 layoutB, tl_int32 kind) {
    (void)messageId, (void)layoutA, (void)layoutB, (void)kind;
    yesNoResult_ = -1;
  }
  virtual tl_int32 GetYesNoDialogResult() { return yesNoResult_; }
  void SetYesNoDialogResult(tl_int32 result) { yesNoResult_ = result; }
  // Whether a menu or dialog is open (the select menu refuses then).
  virtual bool IsMenuOrDialogOpen() { return false; }

  // The menu manager's state flags (bit 8: the selection dialog is up), the selection
  // dialog (opened with a, b and the message; its result 0, 1 or 2, another value while
  // open), the revenge menu's two openings and the briefing message.
  virtual tl_uint32 GetMenuStateFlags() { return 0; }
  virtual void OpenSelectDialog(tl_int32 a, tl_int32 b, tl_int32 messageId) { (void)a, (void)b, (void)messageId; }
  virtual tl_int32 GetSelectDialogResult() { return -1; }
  virtual void CloseGeneralDialog() {}
  // The revenge menu lies above the event layer: the program hands its opener in
  // (SetRevengeMenuOpener); without one nothing opens.
  // Default: the opener the program installs (the online menus) opens the menu; this body is the call to it.
  virtual void OpenRevengeMenu(bool secondForm) {
    if (RevengeMenuOpener opener = RevengeMenuOpenerSlot()) opener(secondForm);
  }
  using RevengeMenuOpener = void (*)(bool secondForm);
  static RevengeMenuOpener& RevengeMenuOpenerSlot() {
    static RevengeMenuOpener opener = nullptr;
    return opener;
  }
  static void SetRevengeMenuOpener(RevengeMenuOpener opener) { RevengeMenuOpenerSlot() = opener; }
  virtual void SetBriefingMessage(tl_int32 messageId, bool flag) { (void)messageId, (void)flag; }

  // ---- the local player's action and pad, the game flow
  // The local player's action control is idle (true without one).
  virtual bool IsLocalPlayerActionIdle() { return true; }
  // The current value of the character's event-action record; false without the record.
  virtual bool GetChrEventActionValue(tl_int32 entityId, tl_int32* value) { return (void)entityId, (void)value, false; }
  // The local pad as the action condition reads it.
  struct Pad {
    bool action = false;  // the action button is down
    bool second = false;  // the second button is down
    tl_float32 horizontal = 0.0f, vertical = 0.0f;
  };
  virtual Pad GetLocalPad() { return Pad(); }
  // The end of the game: the game manager's return point to -1, both bloodstains cleared,
  // the clear-item byte set and, with saving enabled, a save requested.
  virtual void StartEndFlow() {}
  // The game manager's save-load state (0: no job pending).
  virtual tl_int32 GetSaveLoadState() { return 0; }
  // A character's fade from the alpha over the seconds (in: to 1, out: to 0).
  virtual void StartChrFade(tl_int32 entityId, bool fadeIn, tl_float32 seconds) {
    (void)entityId, (void)fadeIn, (void)seconds;
  }
  // The object's action state is of kind 6.
  virtual bool IsObjActionState6(tl_int32 entityId) { return (void)entityId, false; }

  // ---- map items (lists 1 drop, 2 vagrant, 3 treasure, 4 corpse)
  // The key of the active item of the list nearest the local player within the reach and
  // the height tolerance (0: none) and its flag bits.
  virtual tl_int32 FindNearestMapItem(tl_int32 list, tl_float32 reach, tl_float32 height, tl_uint32* flags) {
    return (void)list, (void)reach, (void)height, (void)flags, 0;
  }
  virtual void PickUpMapItem(tl_int32 key) { (void)key; }
  // The local player's action-control flag word (bits 20 and 21: action flags A and B).
  virtual tl_uint32 GetLocalPlayerActionFlags() { return 0; }
  // The online session's state (0 without a session).
  virtual tl_int32 GetSessionState() { return 0; }

  // ---- attacks of objects (the damage manager's handles; -1 none)
  // An attack of the behaviour at the object's dummy polygon with the radius.
  virtual tl_int32 CreateObjAttack(tl_int32 objectId, tl_int32 behaviorId, tl_int32 dmyPolyId, tl_float32 radius) {
    return (void)objectId, (void)behaviorId, (void)dmyPolyId, (void)radius, -1;
  }
  virtual void ReleaseAttack(tl_int32 handle) { (void)handle; }
  // Moves the attack to the world transform of the object's dummy polygon.
  virtual void MoveObjAttack(tl_int32 handle, tl_int32 objectId, tl_int32 dmyPolyId) {
    (void)handle, (void)objectId, (void)dmyPolyId;
  }
  // The damage manager's two hit queries of an attack (0: its hit flag, 1: it hit a
  // character).
  virtual bool QueryAttackHit(tl_int32 handle, tl_int32 query) { return (void)handle, (void)query, false; }

  // Writes the command into the character's command word of the index (0-3) again.
  virtual void KeepChrCommand(tl_int32 entityId, tl_int32 commandId, tl_int32 commandIndex) {
    (void)entityId, (void)commandId, (void)commandIndex;
  }

  // ---- the characters' VaRerez messages
  // The character's VaRerez message word (-1 none) is cleared to -1 after a match.
  virtual void ClearChrVaRerezMessage(tl_int32 entityId) { (void)entityId; }

  // The mini-block number of the character (the small map section it stands in; negative
  // when none); false without the character.
  // Default: no rule: nothing in this program computes a mini-block number from a position; -1 is "none".
  virtual bool GetChrMiniBlock(tl_int32 entityId, tl_int32* number) {
    if (!GetChr(entityId).exists) return false;
    *number = -1;
    return true;
  }

  // ---- the bloodstain and message conditions
  // Sets the bits in the local player's sign-use flags.
  virtual void SetLocalPlayerSignUseBits(tl_uint8 bits) { (void)bits; }
  virtual void ClearLocalPlayerSignUseBits(tl_uint8 bits) { (void)bits; }
  // The character's team is hostile to the local player's by the teams' enemy table
  // (false without either).
  virtual bool IsChrHostileToLocalPlayer(tl_int32 entityId) { return (void)entityId, false; }
  // The local player sends its summon sign of the kind (as the player character does).
  virtual void SendLocalPlayerSummonSign(tl_int32 kind) { (void)kind; }
  // The local player posts the message composed in the message menu at its position.
  virtual void PostLocalPlayerMessage() {}

  // ---- the bonfire condition
  // The reach radius of bonfires: the float at 68 of the Bullet row that BehaviorParam row
  // 50 names (reference type 1); false without either row.
  virtual bool GetBonfireReachRadius(tl_float32* radius) { return (void)radius, false; }
  // A character of the loaded blocks is bound to the entity id.
  virtual bool IsChrBoundTo(tl_int32 entityId) { return (void)entityId, false; }
  // The "bonfire in reach" word of the player-list entry (0 none); false when the entry
  // holds no player.
  virtual bool GetPlayerBonfire(tl_int32 index, tl_int32* entityId) { return (void)index, (void)entityId, false; }
  virtual void SetPlayerBonfire(tl_int32 index, tl_int32 entityId) { (void)index, (void)entityId; }
  // The character manager's respawn-pending word raised to 1 when it is 0.
  virtual void RaiseRespawnPending() {}
  // The local player regenerated with the replenish count; its replenishable goods
  // restored (the rest).
  virtual void RegenerateLocalPlayer(tl_int32 count) { (void)count; }
  virtual void RestoreLocalPlayerGoods() {}
  // Effects the caller keeps by handle (0: none was made): at the object's dummy polygon,
  // on the local player at the placement rows (three rows of four, translation last);
  // their live test, move and stop (an ended effect reads as not live).
  virtual tl_uint32 SpawnObjEffectKept(tl_int32 entityId, tl_int32 dummyPoly, tl_int32 effectId) {
    return (void)entityId, (void)dummyPoly, (void)effectId, 0u;
  }
  virtual tl_uint32 SpawnPlayerEffectKept(tl_int32 effectId, const tl_float32 rows[12]) {
    return (void)effectId, (void)rows, 0u;
  }
  virtual bool IsEffectLive(tl_uint32 handle) { return (void)handle, false; }
  virtual void MoveEffect(tl_uint32 handle, const tl_float32 rows[12]) { (void)handle, (void)rows; }
  virtual void StopEffect(tl_uint32 handle) { (void)handle; }

  // The installed links (a base instance until Set gives others; null restores it).
  static EventConditionLinks& Get();
  static void Set(EventConditionLinks* links);

 private:
  static constexpr tl_int32 kMenuStateSlots = 16;
  struct MenuStateSlot {
    tl_int32 index = -1;
    tl_int32 value = 0;
  };
  MenuStateSlot menuStates_[kMenuStateSlots];
  tl_int32 yesNoResult_ = -1;
};

}  // namespace NS_ZARN
