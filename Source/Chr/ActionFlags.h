// The per-frame action state block that every action control holds. The time-act
// action-flag events of the playing animations raise its flags and open its per-request
// windows frame by frame; two resets give it its rhythm: one just before the frame's
// time-act events are dispatched, one at the end of the action control's step.
//
// A window is one bool per request kind of the manipulator's request record (0..52).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

constexpr tl_int32 kActionRequestKinds = 53;

// One active time-act action-flag event as the character's handler sees it this frame.
struct ActionFlagEvent {
  tl_int32 kind = 0;            // the event's first parameter word
  tl_int32 paramWord2 = 0;      // the third parameter word (kind 3)
  tl_float32 paramFloat1 = 0;   // the second parameter as a float (kind 72)
  bool entered = false;         // the frame the event is entered
  bool chrCheck = false;        // the character's check (kinds 20, 57, 58)
};

class ActionFlags {
 public:
  using Window = bool[kActionRequestKinds];

  static constexpr tl_uint32 kControlVaRerezInput = 1u << 19;  // `isVaRerezInput` in `controlFlags`
  static constexpr tl_int32 kDamageKindNone = 99999;

  ActionFlags();

  // The resets just before the frame's time-act events are dispatched.
  void ResetForTimeAct();
  // The resets at the end of the action control's step; `clearCommandIds` is the action
  // control's command-reset byte, `alive` whether the character's HP is above 0.
  void EndOfStep(bool clearCommandIds, bool alive);
  // What an animation start clears in this block.
  void OnAnimationStart();
  // The effect of one active action-flag event on this block (the character's own part
  // of kinds 12, 46-48, 62, 76, 88 and 95 is the handler's). Flags are only raised.
  void ApplyEvent(const ActionFlagEvent& event);

  // The debug text of a throw state: "通常" for 0, "待機" for 1, "無効" for 255, null for
  // other values.
  static const char* GetThrowStateText(tl_uint8 state);
  const char* GetThrowStateName(bool forAttack) const {
    return GetThrowStateText(forAttack ? throwAtkState : throwDefState);
  }

  bool IsVaRerezInput() const { return (controlFlags & kControlVaRerezInput) != 0; }

  // Fields in declared order.
  tl_float32 turnSpeed;
  tl_uint8 percentA, percentB;
  tl_uint8 frameByte;
  tl_uint32 actionFlags;
  tl_uint32 actionFlags2;
  tl_uint32 actionFlags3;
  tl_uint32 carryFlags;
  tl_int32 actionParam;
  tl_float32 frameScale;
  tl_uint32 eventBits;
  Window windowA;
  bool isDualHandMode;
  Window isAnimCancel;
  Window isLACBegin;
  Window isLACCancel;
  tl_int8 stateByteA, stateByteB;
  tl_int8 stateByteC, stateByteD;
  tl_float32 motionScaleValue;
  tl_uint32 cancelFlags;
  Window isCancelAtk;
  tl_uint32 actionBits;
  tl_uint32 controlFlags;
  tl_int8 ladderState;
  tl_int32 damageKind;
  tl_int32 damageDir;
  tl_int32 damageLevel, guardLevel;
  tl_int32 atkAttr, spAttr, damageExtra;
  tl_int32 actionEventNo;
  tl_uint8 throwAtkState;
  tl_uint8 throwDefState;
  tl_uint8 scriptByteA;
  Window windowB, windowC, windowD, windowE, windowF;
  tl_int32 mapActionState;
  tl_uint32 miscBits;
  tl_float32 holdTime[kActionRequestKinds];
  Window isLatched;
  tl_int32 commandIds[4];
  tl_int32 messageId;
  tl_int32 messageArg;
  tl_float32 rangeLow, rangeHigh;
  tl_float32 kind72Value;
  tl_float32 talkLookFactor;
  tl_uint8 scriptByteB;
  tl_uint8 scriptByteC;
  tl_int32 moveRestriction;
  tl_uint8 prevBits;
  tl_int32 tailValue;
};

}  // namespace NS_ZARN
