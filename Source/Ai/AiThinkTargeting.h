// The targeting system as the think sees it: the total alert state, the top target, the
// requests and target operations that events and talk make, and the one-frame
// notification bytes that the notification handlers set and the think's interrupt pass
// turns into interrupt bits.
//
// This class is the targeting system without targets: its list stays empty, so the
// state is always NONE and every target query answers "none". The request flags, the
// notification bytes and the parry-timing byte are kept, so notifications reach the
// think's interrupts. The targeting module gives the think its full system through the
// maker (SetAiThinkTargetingMaker); until then every think gets this one.
//
// One thread: the character pass that runs the think.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ITargetCharaAccessor;

class AiThink;

class AiThinkTargeting {
 public:
  enum : tl_int32 { kStateNone = 0, kStateCaution = 1, kStateFind = 2, kStateBattle = 3 };
  enum : tl_int32 { kNotificationBytes = 9 };

  explicit AiThinkTargeting(AiThink* think) : think_(think) {}
  virtual ~AiThinkTargeting() {}
  AiThinkTargeting(const AiThinkTargeting&) = delete;
  AiThinkTargeting& operator=(const AiThinkTargeting&) = delete;

  AiThink* GetThink() const { return think_; }

  virtual void Update(tl_float32 dt) { (void)dt; }
  tl_int32 GetTotalState() const { return totalState; }
  tl_int32 GetPreviousTotalState() const { return previousTotalState; }
  // The state changed since the previous update and the new one asks for a replan: for
  // CAUTION and FIND when the row has no such byte or it is set (`replanOnCaution`,
  // `replanOnFind`, the think's NpcThinkParam bytes at 0x5A and 0x5B), for the others always.
  bool ShouldReplanOnStateChange(bool hasRow, bool replanOnCaution, bool replanOnFind) const;

  // The events of this update as interrupt bits ORed into out (low word first), and
  // their end: the notification bytes and the parry-timing byte clear.
  virtual void CollectEvents(tl_uint32 out[2]);
  virtual void ClearEvents();

  // Target operations: all targets removed (and the event target); a battle target by
  // character handle (true when listed); the list reset to that one battle target; the
  // event target by handle (true when set).
  virtual void RemoveAllTargets();
  virtual bool AddBattleTargetByHandle(tl_int32 handle) { return (void)handle, false; }
  virtual void ResetAndAddBattleTarget(tl_int32 handle) { (void)handle; }
  virtual bool SetEventTarget(tl_int32 handle) { return (void)handle, false; }

  // The top target: whether there is one, its position ((0, 0, 0, 0) without one), its
  // character handle and its event entity id (-1 without one), and whether the current
  // target is visible.
  virtual bool HasTopTarget() const { return false; }
  // The accessor is that of the first NormalSound entry of the target list.
  virtual bool IsNormalSoundTarget(const ITargetCharaAccessor* accessor) const { return (void)accessor, false; }
  virtual void GetTopTargetPosition(tl_float32 out[4]) const;
  virtual tl_int32 GetTopTargetHandle() const { return -1; }
  virtual tl_int32 GetTopTargetEventEntityId() const { return -1; }
  virtual bool IsVisibleCurrTarget() const { return false; }

  // The script functions' requests and queries: the nearest friend at or below an HP rate
  // within a distance, and the nearest corpse position within one, entered as the
  // system's entries (true when found); the battle-state shift of a system without a
  // target; whether a friend is listed; the script flag kept at the last rebuild
  // ("IsInsideBattleArea"); the facing check's switch.
  virtual bool ChkNearLowHpFriend(tl_float32 maxHpRate, tl_float32 maxDistance) {
    return (void)maxHpRate, (void)maxDistance, false;
  }
  virtual bool ChkNearCorpsePos(tl_float32 maxDistance) { return (void)maxDistance, false; }
  virtual void ShiftCurrTargetBattleState() {}
  virtual bool HasFriendEntry() const { return false; }
  virtual bool IsInsideBattleArea() const { return false; }
  virtual void SetFacingCheckEnabled(bool on) { (void)on; }

  // Notification reactions: a delayed reaction when the notifier is the top target
  // (type 0), and the parry-timing check against the notifier (type 7; true when it
  // passes and the parry-timing byte is set).
  virtual void StartReaction(tl_int32 notifierHandle) { (void)notifierHandle; }
  // The answer to a help call: the marker at the caller's position and orientation
  // (value 0, timer -10) and the caller as friend slot 99; false when not taken.
  virtual bool MarkHelpCaller(tl_int32 callerHandle, const tl_float32 position[4], const tl_float32 angles[4]) {
    return (void)callerHandle, (void)position, (void)angles, false;
  }
  // "SetAIFixedMoveTarget": the marker at the position (a zero direction, value 0, timer
  // -10); false when not taken.
  virtual bool SetFixedMoveTarget(const tl_float32 position[4]) { return (void)position, false; }
  virtual bool CheckParryTiming(tl_int32 notifierHandle) { return (void)notifierHandle, false; }
  // The character of the handle as the LastTarget entry (20 s); false when it names none.
  virtual bool AddLastTarget(tl_int32 handle) { return (void)handle, false; }

  // Notification byte i (0..8) for this frame.
  void SetNotificationByte(tl_int32 i);
  bool GetNotificationByte(tl_int32 i) const { return i >= 0 && i < kNotificationBytes && notification[i]; }

  tl_int32 totalState = kStateNone;
  tl_int32 previousTotalState = kStateNone;
  bool notification[kNotificationBytes] = {};
  bool parryTiming = false;
  // The next update rebuilds the list / removes every target first.
  bool refreshRequest = false;
  bool removeAllRequest = false;

 private:
  AiThink* think_;
};

// What gives a think its targeting system (null: the system without targets).
typedef AiThinkTargeting* (*AiThinkTargetingMaker)(AiThink& think);
void SetAiThinkTargetingMaker(AiThinkTargetingMaker maker);
AiThinkTargeting* MakeAiThinkTargeting(AiThink& think);

}  // namespace NS_ZARN
