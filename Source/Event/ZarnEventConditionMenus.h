// The event scripts' menu, animation, input and flow conditions: the select menu at an
// anchor, the warp, revenge and briefing menus, an animation's end, a pad input while a
// character's event action holds a value, the end of the game flow, the wandering fade and
// the wandering demon's record. Menus are read through the menu manager's words only
// (EventConditionLinks). Main thread only.
#pragma once

#include "Math/MathTypes.h"
#include "Source/Event/ZarnEventCondition.h"

namespace NS_ZARN {

// Waits for the answer to a select dialog while the player stays in range of a place. Only answer
// 1 fires; answers 0 and 2, walking out of range or starting an action end it silently.
class ZarnEventConditionSelectMenu : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 47;
  ZarnEventConditionSelectMenu(ZarnEventObserver* owner, tl_int32 eventId, bool once, tl_int32 messageId,
                               tl_int32 objectEntityId, tl_float32 range, const Vec4& anchor)
      : ZarnEventCondition(owner, eventId, kMode, once, 0),
        messageId(messageId),
        objectEntityId(objectEntityId),
        range(range),
        anchor(anchor) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;

  tl_int32 messageId;
  // -1 means that anchor is the place; with any other id the object's position is used and anchor
  // is ignored. It is also the second parameter of the message.
  tl_int32 objectEntityId;
  // Compared strictly, so a range of 0 ends the condition at its first full update.
  tl_float32 range;
  Vec4 anchor;
};

// Reports the chosen area once the closed flag is seen, and then ends whatever once says.
class ZarnEventConditionWarpMenu : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 41;
  ZarnEventConditionWarpMenu(ZarnEventObserver* owner, tl_int32 eventId, bool once, tl_int32 areaNum)
      : ZarnEventCondition(owner, eventId, kMode, once, 0), areaNum(areaNum) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;

  // Sent as the first parameter of the message.
  tl_int32 areaNum;
  // Set by the warp menu when it closes with the chosen area (nothing sets it yet).
  tl_uint8 closed = 0;
};

// Fires while menu value 16 is 0, handing value on as the first parameter.
class ZarnEventConditionRevengeMenu : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 67;
  ZarnEventConditionRevengeMenu(ZarnEventObserver* owner, tl_int32 eventId, bool once, tl_int32 value)
      : ZarnEventCondition(owner, eventId, kMode, once, 0), value(value) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;

  tl_int32 value;
};

// Watches over an open briefing menu from the place where it was opened. It has no event of its
// own, hence the event id -1, and its only result is that it ends.
class ZarnEventConditionBriefingMenu : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 62;
  ZarnEventConditionBriefingMenu(ZarnEventObserver* owner, const Vec4& anchor)
      : ZarnEventCondition(owner, -1, kMode, true, 0), anchor(anchor) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;

  Vec4 anchor;
  // Set at the first update found out of range and not cleared by Update, so the menu is told of
  // it at most once.
  tl_uint8 leftRange = 0;
};

// Waits for an animation to end on an object or a character. The two are judged differently: an
// object by its animation id and playing state, a character by the moment its event animation
// stops.
class ZarnEventConditionAnime : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 17;
  ZarnEventConditionAnime(ZarnEventObserver* owner, tl_int32 eventId, bool once, tl_int32 targetEntityId,
                          tl_int32 animId, bool plus)
      : ZarnEventCondition(owner, eventId, kMode, once, 0),
        targetEntityId(targetEntityId),
        animId(animId),
        plus(plus ? 1 : 0) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) override;
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  bool ForceSuccess() override;

  tl_int32 targetEntityId;
  tl_int32 animId;
  // Used for characters only: the playing state of the last update, needed to see the change.
  tl_uint8 wasPlaying = 0;
  // Applies to objects only, where it adds the wait for action state 6.
  tl_uint8 plus;
  // 0 none found, 1 character, 3 object (kept once found).
  tl_int32 targetKind = 0;
  // Set after the first update of a character target, so that the player's condition is not
  // withdrawn before the animation had one update to begin.
  tl_uint8 started = 0;

 private:
  void Withdraw(ZarnEventProxy* proxy);
};

// Fires on a pad input of the local player while the target's event action holds stateValue. It is
// built as a repeating condition, and neither Update nor ForceSuccess ends it.
class ZarnEventConditionAction : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 30;
  ZarnEventConditionAction(ZarnEventObserver* owner, tl_int32 eventId, tl_int32 targetEntityId, tl_int32 actionKey,
                           tl_int32 stateValue)
      : ZarnEventCondition(owner, eventId, kMode, false, 0),
        targetEntityId(targetEntityId),
        stateValue(stateValue),
        actionKey(actionKey) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;
  bool ForceSuccess() override;

  tl_int32 targetEntityId;
  // The event action value that has to be present before the pad is looked at.
  tl_int32 stateValue;
  // 0 and 5 are the action and second buttons, 1 to 4 are stick up, down, left and right; any
  // other value never fires.
  tl_int32 actionKey;
  // Whether the button was down at the last update that read it. The stick keys leave it alone.
  tl_uint8 triggered = 0;
};

// Runs in three steps: request the end flow, wait until the save/load state is 0, then send one
// message and end.
class ZarnEventConditionEndFlow : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 53;
  ZarnEventConditionEndFlow(ZarnEventObserver* owner, tl_int32 eventId)
      : ZarnEventCondition(owner, eventId, 38, true, 0) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;

  tl_uint8 requested = 0;
  // Kept once set, so a save/load state that changes again afterwards does not take the flow back.
  tl_uint8 received = 0;
};

// Fades a character in and out in a cycle and sends no message. One round lasts lifeTime, both
// fades included, followed by repeatTime hidden.
class ZarnEventConditionWanderFade : public ZarnEventCondition {
 public:
  // A state names the phase now running, and Update moves on when its time is used up: kHide,
  // kFadeIn, kNormal, kFadeOut and back to kHide. The numbers also index the debug names.
  enum State : tl_int32 { kFadeIn = 0, kNormal = 1, kFadeOut = 2, kHide = 3 };
  ZarnEventConditionWanderFade(ZarnEventObserver* owner, tl_int32 eventId, bool once, tl_int32 targetId,
                               tl_float32 fadeIn, tl_float32 fadeOut, tl_float32 life, tl_float32 repeat)
      : ZarnEventCondition(owner, eventId, 60, once, 0),
        targetId(targetId),
        fadeInTime(fadeIn),
        fadeOutTime(fadeOut),
        lifeTime(life),
        repeatTime(repeat) {}
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;

  tl_int32 targetId;
  tl_float32 fadeInTime, fadeOutTime, lifeTime, repeatTime;
  // Starting hidden with no time left makes the first update that finds the target begin the
  // fade-in, without waiting for repeatTime.
  tl_int32 fadeState = kHide;
  tl_float32 nowTime = 0.0f;
};

// Holds a character in a commanded action by giving the same command at each update.
class ZarnEventConditionKeepAction : public ZarnEventCondition {
 public:
  static constexpr tl_int32 kMode = 28;
  ZarnEventConditionKeepAction(ZarnEventObserver* owner, tl_int32 targetEntityId, tl_int32 commandId,
                               tl_int32 commandIndex, tl_float32 waitTime)
      : ZarnEventCondition(owner, -1, kMode, true, 0),
        targetEntityId(targetEntityId),
        commandId(commandId),
        commandIndex(commandIndex),
        waitTime(waitTime) {}
  // True while the character is missing (it stays); ends when the event action's value is
  // 0 or the character's VaRerez message is 10000.
  bool Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;

  tl_int32 targetEntityId;
  tl_int32 resultId = 0;
  tl_int32 commandId;
  tl_int32 commandIndex;
  tl_float32 waitTime;
};

// A plain record in the form of a condition: Update does nothing and returns false, and the values
// are there to be shown by PrintDebug.
class ZarnEventConditionWanderingDemon : public ZarnEventCondition {
 public:
  ZarnEventConditionWanderingDemon(ZarnEventObserver* owner, tl_int32 eventId, tl_int32 demonEventId,
                                   tl_int32 registEventId)
      : ZarnEventCondition(owner, eventId, 64, false, 0), demonEventId(demonEventId), registEventId(registEventId) {}
  bool Update(ZarnEventProxy*, tl_float32) override { return false; }
  bool MatchNetMessage(tl_int32, tl_int32, tl_int32, tl_int32) override { return false; }
  void PrintDebug(std::u16string* text, tl_int8 line) override;

  tl_float32 timer = 0.0f;
  tl_float32 unused = 5.0f;
  tl_int32 demonEventId;
  tl_int32 registEventId;
  tl_uint8 isPop = 0;
};

}  // namespace NS_ZARN
