// The action-button prompt manager: which of the actions offered in the world at once the
// player's prompt shows, and in which frame the player's press executes an offer.
//
// Anything that can be acted on offers its action every frame while the offer stands
// (RequestActionButton); the call answers true in the frame in which the press executes
// that offer. Once a frame Update orders the offers, keeps one current, reads the buttons
// and writes the current prompt to the menu manager's state values 510 (message id), 512
// (low byte: gray) and 513 (1 shown, -1 hidden).
//
// An offer names an action kind 0-19, which gives it a priority 0-9 (the lower number is
// shown by default) and a hold type (how long an executed offer stays away: none, 3 s,
// 5 s, or while it is still requested). The manager reaches the player character, the
// pad, the menus, the talk manager and the session through ActManLinks; the base answers
// as the program does while those are absent. One instance, made with the menu system.
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace NS_ZARN {

// What the prompt manager reads of the systems around it.
class ActManLinks {
 public:
  struct PlayerState {
    bool exists = false;
    bool promptsForbidden = false;  // bit 4 of the character's flags byte
    bool actionIdle = true;
    bool playingEventAnimation = false;
    tl_int32 chrType = -1;  // CHR_TYPE
    tl_int32 specialStateCount = 0;
  };
  virtual ~ActManLinks() {}
  // The local player character (entity 10000); exists false without one. The base asks
  // the character family's query (SetActManPlayerQuery), installed when it is linked.
  virtual PlayerState GetPlayer();
  // The event manager exists.
  virtual bool HasEventManager();
  // The event flag store is up, and the flag.
  virtual bool HasEventFlags();
  virtual bool GetEventFlag(tl_int32 id);
  // The menu manager's state value and its open-menu flags.
  virtual tl_int32 GetMenuState(tl_int32 index) { return (void)index, 0; }
  virtual tl_uint32 GetMenuStateFlags() { return 0; }
  // The talk manager: talk time above 0, and its talk-menu byte.
  virtual bool IsTalkInProgress() { return false; }
  virtual bool IsTalkMenuShown() { return false; }
  // The session: in multiplayer, host, guest (state 6 or a guest role) and its state.
  virtual bool IsInMultiplay() { return false; }
  virtual bool IsMultiplayHost() { return false; }
  virtual bool IsMultiplayGuest() { return false; }
  virtual tl_int32 GetSessionState() { return 0; }
  // The current user's pad: bit 13 of its button word, and the two map-walk queries
  // (bits 26 and 21), which answer false while menus or talks are up.
  virtual bool IsActionButtonPressed() { return false; }
  virtual bool IsMapWalkBit26() { return false; }
  virtual bool IsMapWalkBit21() { return false; }
  // The cutscene manager step's busy byte.
  virtual bool IsCutsceneBusy() { return false; }

  static ActManLinks& Get();
  static void Set(ActManLinks* links);
};

typedef ActManLinks::PlayerState (*ActManPlayerQuery)();
void SetActManPlayerQuery(ActManPlayerQuery query);

struct ActionKindEntry {
  tl_int32 kind;
  tl_int8 priority;
  tl_int8 holdType;
};

// The kind's table entry, or null for a kind outside 0-19.
const ActionKindEntry* FindActionKind(tl_int32 kind);
// The kind's priority; 0 for a kind without entry.
tl_int32 GetActionKindPriority(tl_int32 kind);
// The prompt kind of an action-button parameter id: 0 for a negative id, else by the
// hundreds digit of (id mod 1000): 1 gives 7, 3 to 5 give 8, 6 gives 9, any other 10.
tl_int32 GetActionButtonCategory(tl_int32 parameterId);

struct ActionCandidate {
  enum : tl_uint8 {
    kUsable = 0x01,
    kRequested = 0x02,
    kCurrent = 0x04,
    kForced = 0x08,
    kSuppressed = 0x10,
    kSuppressionChanged = 0x20,
  };
  ActionCandidate* next = nullptr;
  tl_int32 flagId = -1;
  tl_int32 messageId = -1;
  tl_float32 holdTime = 0.0f;
  tl_int8 priority = 0;
  tl_int8 holdType = 0;
  tl_uint8 bits = 0;
  // The priority as given (the lookup key; the stored one is clamped to 0-9).
  tl_int32 keyPriority = 0;

  tl_int32 EffectivePriority() const { return priority + ((bits & kSuppressed) ? 10 : 0); }
};

class ZarnEventActManImp {
 public:
  static constexpr tl_int32 kMessageState = 510;
  static constexpr tl_int32 kGrayState = 512;
  static constexpr tl_int32 kShowState = 513;
  static constexpr tl_int32 kFirstOutputState = 510;
  static constexpr tl_int32 kOutputStateCount = 4;  // 510-513

  struct TalkSlot {
    tl_int32 talkId = -1;
    tl_int32 helpId = -1;
    bool valid = false;
  };

  explicit ZarnEventActManImp(TLKR::TLAllocator* heap);
  virtual ~ZarnEventActManImp();
  ZarnEventActManImp(const ZarnEventActManImp&) = delete;
  ZarnEventActManImp& operator=(const ZarnEventActManImp&) = delete;

  // The one instance: made once (the existing one is kept), freed and cleared.
  static ZarnEventActManImp* Create();
  static void Destroy();
  static ZarnEventActManImp* GetInstance();

  bool RequestActionButton(tl_uint8 situationMask, tl_int32 kind, tl_int32 flagId, tl_int32 messageId,
                           tl_int32 enableValue, tl_int32 button, bool forced, bool suppressed);
  void Update(tl_float32 dt);
  tl_int32 CountShownCandidates() const;

  // A change of the selection for the next update (the prompt switch).
  void RequestChange() { changeRequest_ = 1; }
  void SetEnabled(bool on) { enabled_ = on ? 1 : 0; }
  bool IsEnabled() const { return enabled_ != 0; }
  void SetBlocked(bool on) { blocked_ = on ? 1 : 0; }
  bool IsBlocked() const { return blocked_ != 0; }
  // ORed into press A by the next update's button reading.
  void SetExtraPress(bool on) { extraPress_ = on ? 1 : 0; }
  // The observer's byte: an event observer exists.
  void SetHasObserver(bool on) { hasObserver_ = on ? 1 : 0; }
  bool HasObserver() const { return hasObserver_ != 0; }

  // ---- the talk slots: with a prompt below 0 both reset; otherwise (talk id, prompt,
  // valid) goes to the first slot, or to the second when the talk id is the second's or
  // the first is valid and the second is not.
  void SetTalkPrompt(tl_int32 talkId, tl_int32 prompt);
  void ClearTalkSlots();
  const TalkSlot& GetTalkSlot(tl_int32 i) const { return talkSlots_[i & 1]; }

  // ---- the output to the menu manager (510-513); 0 outside them
  tl_int32 GetOutputState(tl_int32 index) const;

  // ---- inspection
  const ActionCandidate* GetCurrent() const { return current_; }
  const ActionCandidate* GetActiveHead() const { return active_; }
  const ActionCandidate* GetHeldHead() const { return held_; }
  const ActionCandidate* GetNewHead() const { return new_; }
  bool IsAction() const { return action_ != 0; }
  bool IsChange() const { return change_ != 0; }
  bool IsExecuted() const { return executed_ != 0; }
  bool IsPressA() const { return pressA_ != 0; }
  bool IsChangeRequested() const { return changeRequest_ != 0; }
  bool IsDisplay() const { return display_ != 0; }
  bool IsGray() const { return gray_ != 0; }
  // The player sees a prompt that a press of the action button now executes: an offer is
  // current and not suppressed, and either shown with its message while presses are read,
  // or an offer without a text of its own, whose window is its prompt (the item-get
  // display's confirmation, the talk's next page). An offer of text 0 shows nothing. The
  // pad manipulator asks it for the buttons the action button shares with an attack.
  bool ShowsActionPrompt() const {
    if (!current_ || (current_->bits & ActionCandidate::kSuppressed)) return false;
    return current_->messageId < 0 || (action_ && display_ && current_->messageId >= 1);
  }

 private:
  bool CanRequest(tl_uint8 situationMask, tl_int32 kind, tl_int32 flagId, bool forced);
  bool MatchesSituation(tl_uint8 mask);
  ActionCandidate* FindOrAddCandidate(const ActionKindEntry& entry, tl_int32 flagId, tl_int32 messageId,
                                      tl_int32 enableValue, bool forced, bool suppressed);
  bool TryExecute(ActionCandidate* candidate, tl_int32 button, tl_int32 enableValue);
  void CycleSelection();
  void ResortChanged();
  void MergeCandidates();
  void AgeHeld(tl_float32 dt);
  void ReadButtons();
  void WriteOutput();
  void InsertNew(ActionCandidate* candidate);
  void FreeList(ActionCandidate*& head);

  ActionCandidate* active_ = nullptr;
  ActionCandidate* held_ = nullptr;
  ActionCandidate* new_ = nullptr;
  ActionCandidate* current_ = nullptr;
  tl_uint8 enabled_ = 0;
  tl_uint8 display_ = 0;
  tl_uint8 action_ = 0;
  tl_uint8 change_ = 0;
  tl_uint8 gray_ = 0;
  tl_float32 postEventAnimTime_ = 0.0f;
  TalkSlot talkSlots_[2];
  tl_uint8 blocked_ = 0;
  tl_uint8 executed_ = 0;
  tl_uint8 pressA_ = 0;
  tl_uint8 pressB_ = 0;
  tl_uint8 changeRequest_ = 0;
  tl_uint8 extraPress_ = 0;
  // The offer whose prompt showed when the standing press came: a press is taken only by
  // that offer, never by another that a change of the offers makes current.
  const ActionCandidate* pressedFor_ = nullptr;
  tl_uint8 hasObserver_ = 0;
  tl_int32 output_[kOutputStateCount] = {-1, -1, 0, -1};
  TLKR::TLAllocator* heap_;
};

}  // namespace NS_ZARN
