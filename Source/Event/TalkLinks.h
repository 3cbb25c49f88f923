// The narrow links through which the talk listener and the event-manager helpers
// reach the game systems they act on: the menu manager, the world talk manager, the
// characters and their AI, the event flags, the player's game data, the event
// manager and a few world-wide services. Each family is one interface, installed by
// its owner when it is made (TalkLinks::Set...); a family without a link is absent and
// every call into it is skipped, answering as its failure rule says (no flag service,
// no player game data, no character ...). Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// The menu manager (with its general dialog, item-get list and movie table) as the talk
// side uses it. Menu state words are indexed by menu id; talk writes reach ids 0 to
// kTalkMenuStateCount - 1 only.
class TalkMenuLink {
 public:
  static constexpr tl_int32 kTalkMenuStateCount = 500;
  virtual ~TalkMenuLink() {}
  virtual tl_int32 GetMenuState(tl_int32 index) const = 0;
  virtual void SetMenuState(tl_int32 index, tl_int32 value) = 0;
  virtual tl_uint32 GetMenuStateFlags() const = 0;
  virtual bool IsMenuOrDialogOpen() const = 0;
  // The talk message the talk dialog shows (-1 none) and its next-page icon.
  virtual void SetTalkMsgId(tl_int32 id) = 0;
  virtual void SetIconEnable(tl_uint8 enable) = 0;
  virtual void SetTalkId(tl_int32 talkId) = 0;
  virtual void SetShopRange(tl_int32 first, tl_int32 last) = 0;
  virtual void OpenTalkMessageBox(tl_int32 a, tl_int32 b, tl_int32 c) = 0;
  // Appends (value, entry id) unless the entry id is listed; the selection becomes -1.
  virtual bool AddTalkListEntry(tl_int32 value, tl_int32 entryId) = 0;
  virtual void ClearTalkList() = 0;
  // Movie index 0 to 6 of the movie table.
  virtual void PlayMovie(tl_int32 movieIndex, tl_int32 flag) = 0;
  virtual void RequestSave(tl_int32 a, bool full, tl_int32 kind) = 0;
  virtual void SetDropRequest(tl_int32 category, tl_int32 id, tl_int32 unused, tl_int32 count) = 0;
  virtual void PushMenuRequest(tl_int32 code) = 0;
  virtual void CloseMenusForMode(tl_int32 mode) = 0;
  virtual void OpenBasicShop() = 0;
  virtual void OpenCustomShop(tl_int32 first, tl_int32 second) = 0;
  virtual void OpenMagicEquip() = 0;
  virtual void OpenWarpMenu(tl_int32 bonfire) = 0;
  virtual void SelectTab(tl_int32 page, tl_int32 entry) = 0;
  // The general dialog: message, its shown byte, the request.
  virtual void SetGeneralDialogMessage(tl_int32 message, tl_int32 paramA, tl_int32 paramB) = 0;
  virtual void SetGeneralDialogShown(bool shown) = 0;
  virtual void RequestGeneralDialog(tl_int32 type) = 0;
  virtual void PushItemGet(tl_int32 category, tl_int32 id, tl_int32 count) = 0;
  // The talk message a conversation shows this frame (its shown flag cleared, talk state
  // 4, the message-active state set); the end of the conversation's message.
  virtual void RequestTalkMessage(tl_int32 messageId) { SetTalkMsgId(messageId); }
  virtual void EndTalkMessage() {}
  // What the talk queries read: the general dialog's answer (-1 none), the talk list
  // dialog's current value, and whether a menu blocks play.
  virtual tl_int32 GetGeneralDialogAnswer() const { return -1; }
  virtual tl_int32 GetTalkListValue() const { return 0; }
  virtual bool IsMenuBlockingPlay() { return false; }
};

// The world talk manager.
class TalkManagerLink {
 public:
  virtual ~TalkManagerLink() {}
  virtual void SetTalkShown(bool shown) = 0;
  virtual void SetTalkPromptActive(bool active) = 0;
  virtual void SetBonfireLoop(bool loop) = 0;
  virtual void SetPendingFlag(bool pending) = 0;
  virtual void SetPendingIndex(tl_int32 index) = 0;
  virtual void SetInputHoldTime(float seconds) = 0;
  // -1: none.
  virtual tl_int8 GetDialogTypeOverride() const = 0;
  virtual void SetCurrentTalkId(tl_int32 talkId) = 0;
  virtual void ResetLineOrder(tl_uint8 count) = 0;
  virtual void NextLine() = 0;
  // What a conversation reads and writes: the talk button of this frame, the talking
  // flag, the end of a talk (FinishTalk) and the talking time (SetInputHoldTime).
  virtual bool IsTalkButtonPressed() const { return false; }
  virtual void SetTalking(bool) {}
  virtual void FinishTalk() {}
  // What the rest of the game reads and writes: the talking flag and the talking time
  // (prompts, controls and character motions hold back while either is up), the talk
  // button of the frame (the in-world step, from the confirmed talk prompt) and the end
  // of every talk (a cutscene starting).
  virtual bool IsTalking() const { return false; }
  virtual float GetTalkingTime() const { return 0.0f; }
  virtual void SetTalkButton(bool, tl_int32) {}
  virtual void ForceExitAllTalks() {}
  // The frame's talk offer is withdrawn: the event talk condition's player stands where no
  // talk is offered (behind its target).
  virtual void ClearTalkOffered() {}
};

// The talk slot record that owns a listener.
struct TalkSlotRecord {
  tl_int32 partnerHandle = -1;
};

class NpcTalkIns;  // Source/Event/NpcTalkIns.h

// A character as the talk side uses it.
class TalkCharacter {
 public:
  virtual ~TalkCharacter() {}
  virtual tl_int32 GetTeamType() const = 0;
  virtual void SetTeamType(tl_int32 type) = 0;
  // Recomputes the team type from the character data (5 stays).
  virtual void ResetTeamType() = 0;
  virtual tl_int32 GetChrType() const = 0;
  virtual tl_int32 GetEventEntityId() const = 0;
  virtual void ApplySpecialEffect(tl_int32 effectId, TalkCharacter* source) = 0;
  virtual tl_int32 GetPlayerCounter() const = 0;
  virtual void SetPlayerCounter(tl_int32 value) = 0;
  virtual bool ApplyBonfireRest(tl_int32 level) = 0;
  virtual void SendStatusPacketIfLocal() = 0;
};

// The character manager and the AI.
class TalkWorldLink {
 public:
  virtual ~TalkWorldLink() {}
  // The character registered under the talk id (the talking NPC), or null.
  virtual TalkCharacter* FindChrByTalkId(tl_int32 talkId) = 0;
  virtual TalkCharacter* GetLocalPlayer() = 0;
  virtual TalkCharacter* GetChrByHandle(tl_int32 handle) = 0;
  virtual tl_int32 FindChrHandleByTalkId(tl_int32 talkId) = 0;
  virtual TalkCharacter* GetChrByHandleInBlocks(tl_int32 handle) = 0;
  virtual tl_int32 GetPlayerRested() const = 0;
  virtual void SetPlayerRested(tl_int32 value) = 0;
  // Sets or (null target) clears the character's AI target.
  virtual void SetAiTarget(TalkCharacter* character, TalkCharacter* target) = 0;
  virtual bool ReplaceGoals(TalkCharacter* character, tl_int32 goalId, float life, const float (&parameters)[9]) = 0;
  // True while the character has an AI think whose current goal is busy.
  virtual bool IsGoalBusy(TalkCharacter* character) = 0;
  // Goods, and weapons of kind 13 or 14.
  virtual bool IsStackable(tl_int32 category, tl_int32 id) = 0;
};

// The event flags (the flag service is up while this link exists).
class TalkFlagLink {
 public:
  virtual ~TalkFlagLink() {}
  virtual bool GetEventFlag(tl_int32 flag) const = 0;
  virtual void SetEventFlag(tl_int32 flag, bool on) = 0;
};

// The player's game data, with its inventory and equipment.
class TalkPlayerDataLink {
 public:
  virtual ~TalkPlayerDataLink() {}
  virtual tl_int32 GetSoulLevel() const = 0;
  virtual tl_int32 GetParamByIndex(tl_int32 index) const = 0;
  virtual void SetParamByIndex(tl_int32 index, tl_int32 value) = 0;
  virtual tl_int32 GetCounterByte(tl_int32 index) const = 0;
  virtual void SetCounterByte(tl_int32 index, tl_int32 value) = 0;
  virtual void AddSoul(tl_int32 amount) = 0;
  // The inventory index of the item, or -1.
  virtual tl_int32 FindItemIndex(tl_int32 id, tl_int32 category) const = 0;
  virtual tl_int32 GetItemCount(tl_int32 index) const = 0;
  virtual tl_int32 GetStackLimit(tl_int32 index) const = 0;
  // Adds delta to the entry's count, clamped to its stack limit; removes it at 0 or less.
  virtual void ConsumeItem(tl_int32 index, tl_int32 delta, bool noForce, bool changed, bool notify) = 0;
  virtual void AddItem(tl_int32 category, tl_int32 id, tl_int32 count, tl_int32 a, tl_int32 b) = 0;
  virtual bool RemoveInventoryItem(tl_int32 index, tl_int32 count) = 0;
  // The equipment slot that holds the entry, or -1.
  virtual tl_int32 FindEquipSlotOf(tl_int32 index) const = 0;
  virtual void UnequipSlot(tl_int32 slot) = 0;
  virtual void ReplaceGoods(tl_int32 oldId, tl_int32 newId, bool keepCount) = 0;
  // Learns the gesture whose action number is given; false without a gesture list or
  // when no gesture performs it.
  virtual bool SetGestureLearned(tl_int32 gestureNumber) = 0;
};

// The event manager, its prompts and its script hooks.
class TalkEventLink {
 public:
  virtual ~TalkEventLink() {}
  virtual bool SendTalkCommand(tl_int32 value) = 0;
  virtual void RefreshNetworkEntries() = 0;
  // The action-button prompt manager: reset both id pairs, or set the talk prompt.
  virtual void ClearTalkPrompt() = 0;
  virtual void SetTalkPrompt(tl_int32 talkId, tl_int32 prompt) = 0;
  virtual void BonfireFirstInjectAnim(tl_int32 bonfire, bool first) = 0;
  virtual void BonfireLoopAnimBegin(tl_int32 bonfire) = 0;
  virtual void BonfireLoopAnimEnd() = 0;
  virtual bool ResetLocalPlayerState() = 0;
  virtual void SetBonfireFlag(tl_int32 bonfire) = 0;
};

// The remaining world-wide services the talk script reaches.
class TalkGameLink {
 public:
  virtual ~TalkGameLink() {}
  virtual void SetLastBonfireId(tl_int32 id) = 0;
  virtual void SetLevelUpMode(tl_int32 mode) = 0;
  virtual void SetSellShopOwnerId(tl_int32 id) = 0;
  virtual void SetSoulCostTag(tl_int32 value) = 0;
  virtual tl_int32 GetBonfireLevel(tl_int32 bonfire) = 0;
  virtual tl_int32 LookupBonfireLevelValue(tl_int32 bonfire) = 0;
  virtual tl_int32 GetBonfireRestValue(tl_int32 bonfire) = 0;
  virtual void OnlineSignRefresh() = 0;
  // False while the trophy manager has no platform handle.
  virtual bool RequestTrophyUnlock(tl_int32 index) = 0;
  virtual void SpawnItemFromGameDataSlot() = 0;
};

// One page of a conversation (a TalkParam row).
struct TalkParamRow {
  tl_int32 messageId = -1;
  tl_int32 voiceId = -1;
  tl_int32 motionId = -1;
  tl_int32 returnRowId = -1;
  tl_int32 passFlag = -1;
  tl_uint8 loopMotion = 0;
};

// What a conversation needs of the parameters, the sound and the characters. The
// talking character is named by its talk id; "the player" is the debug focus character
// when one is selected, else the local player.
class TalkInsLink {
 public:
  virtual ~TalkInsLink() {}
  // False when the table has no row with the id.
  virtual bool GetTalkParam(tl_int32 rowId, TalkParamRow* row) = 0;
  // Voices: false while the sound system is unavailable (headless).
  virtual bool IsSoundAvailable() = 0;
  // Plays voice id (sound type 'v') at the point; the handle, 0 when nothing plays.
  virtual tl_uint64 PlayVoice(tl_int32 voiceId, const tl_float32 (&at)[3]) = 0;
  virtual void StopVoice(tl_uint64 handle) = 0;
  virtual bool IsVoiceStopped(tl_uint64 handle) = 0;
  // The voice is sounding: started and neither paused nor put aside (a cue the loaded
  // banks lack never is).
  virtual bool IsVoicePlaying(tl_uint64 handle) = 0;
  virtual void MoveVoice(tl_uint64 handle, const tl_float32 (&at)[3]) = 0;
  // The character's dummy polygon 255 when its model has one, else its position; false
  // without the character (the point is left alone).
  virtual bool GetVoicePoint(tl_int32 talkId, tl_float32 (&at)[3]) = 0;
  // Position and front direction (x, y, z) of the character, of the player.
  virtual bool GetNpcPlacement(tl_int32 talkId, tl_float32 (&position)[3], tl_float32 (&front)[3]) = 0;
  virtual bool GetPlayerPlacement(tl_float32 (&position)[3], tl_float32 (&front)[3]) = 0;
  // Both facing flags of the character's controller set.
  virtual bool IsFacingPlayer(tl_int32 talkId) = 0;
  // The character's event animation.
  virtual void PlayEventAnim(tl_int32 talkId, tl_int32 animId, bool loop) = 0;
  virtual void StopEventAnim(tl_int32 talkId) = 0;
  virtual bool IsEventAnimPlaying(tl_int32 talkId) = 0;
  // The character's manipulator drops its talk partner.
  virtual void DropTalkPartner(tl_int32 talkId) = 0;
  // True when there is a player, the character is not the player and the player's team
  // type is hostile to the character's.
  virtual bool IsHostileToPlayer(tl_int32 talkId) = 0;
  // The character controller's talking flag.
  virtual void SetControllerTalking(tl_int32 talkId, bool talking) = 0;
  virtual bool IsCharacterPresent(tl_int32 talkId) = 0;
};

namespace TalkLinks {
void SetMenu(TalkMenuLink* link);
void SetTalkManager(TalkManagerLink* link);
void SetWorld(TalkWorldLink* link);
void SetFlags(TalkFlagLink* link);
void SetPlayerData(TalkPlayerDataLink* link);
void SetEvent(TalkEventLink* link);
void SetGame(TalkGameLink* link);
void SetTalkIns(TalkInsLink* link);
TalkInsLink* GetTalkIns();
TalkMenuLink* GetMenu();
TalkManagerLink* GetTalkManager();
TalkWorldLink* GetWorld();
TalkFlagLink* GetFlags();
TalkPlayerDataLink* GetPlayerData();
TalkEventLink* GetEvent();
TalkGameLink* GetGame();
}  // namespace TalkLinks

}  // namespace NS_ZARN
