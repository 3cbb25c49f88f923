// The controller every character instance owns: it joins the input source, the action
// control, the animation control and the physics character of one character.
//
// What is here so far: the controller's input-source and transform members that the
// manipulators read. The per-frame steps, the animation and physics members and the
// two concrete forms come with the controller's own modules.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Math/MathTypes.h"
#include "Source/Anim/AnimMediator.h"

namespace NS_ZARN {

class AnimCtrl;
class ChrIns;
class ChrManipulator;

// What the controller's update weighs to decide whether the character may move and
// turn this frame; the rules apply in the order of the fields' letters, each overriding
// the earlier ones.
struct ChrCtrlPermissionInput {
  bool actionFlagBit0 = false;      // a: bit 0 of the action flags stops turning
  bool moveAllowedDefault = true;   // a
  bool specialState15 = false;      // b: the character's special-effect state 15
  bool hasParamRef = false;         // c: the character gives a parameter reference...
  bool paramRowMissing = false;     //    ...whose row is missing
  tl_uint8 walkAnimType = 0;        //    ...or whose walk-animation type byte is 0
  bool moveOnlyInBattle = false;    // d
  bool battleState = false;         // d: the manipulator's IsBattleState
  tl_int8 ladderState = -1;         // e: the action flags' ladder state
  bool moveLocked = false;          // f
  tl_uint8 ctrlFlags = 0x03;        // f: bits 0 and 1
  bool networkDriven = false;       // g
  bool ladderStateByteSet = false;  // h: the character's ladder state byte is non-zero
  bool noMove = false;              // i: No Move bit, or the all-no-move debug switch
};

struct ChrCtrlPermissions {
  bool moveAllowed = false;
  bool turnAllowed = false;
};

ChrCtrlPermissions EvaluateChrCtrlPermissions(const ChrCtrlPermissionInput& in);

// The look target's yaw for a network-driven manipulator: d = |factor x yaw x 57.29578|
// above 100 gives pi, above 60 pi/2, above 30 pi/4 (each signed like the yaw, positive
// when it is above 0); otherwise the yaw itself.
tl_float32 QuantiseNetLookYaw(tl_float32 yaw, tl_float32 turnFactor);

// Whether a landing after a fall of `fallHeight` is also told to the manipulator.
inline bool LandingNotifiesManipulator(tl_float32 fallHeight) { return fallHeight > 0.3f; }

class ChrCtrl {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kMoveParamCount = 20;

  ChrCtrl();
  virtual ~ChrCtrl();
  ChrCtrl(const ChrCtrl&) = delete;
  ChrCtrl& operator=(const ChrCtrl&) = delete;

  // The override manipulator when one is set, else the normal one.
  ChrManipulator* GetActiveManipulator() const { return overrideManipulator ? overrideManipulator : manipulator; }
  // The selected move parameter id: any index outside 0..19 reads entry 0.
  tl_int32 GetMoveParamId() const {
    return moveParamIds[moveParamIndex >= 0 && moveParamIndex < kMoveParamCount ? moveParamIndex : 0];
  }

  // Plays an animation in a mediator slot; (-1, 30) without a mediator (before set-up)
  // and for slots from 29. A negative blend time takes the animation's own.
  MediatorHandle PlayAnim(tl_int32 animId, tl_int32 mediatorSlot, tl_int8 loop, tl_float32 blendTime,
                          tl_int32 maskIndex);
  // The character's animation skip factors selected by an animation's skip byte (0 and
  // 1); a character that is not a player has none.
  virtual tl_float32 GetAnimSkipFactor(tl_int32 index) const { return (void)index, 0.0f; }

  ChrIns* chrIns = nullptr;                      // the owner; not owned
  ChrManipulator* manipulator = nullptr;         // the input source; not owned
  Mtx34 modelMatrix;                             // the character's world transform
  Mtx34 invModelMatrix;                          // its inverse
  tl_uint8 ctrlFlags = 0x03;                     // bits 0 and 1: may act; bit 2: cleared every update
  bool moveLocked = false;
  bool moveOnlyInBattle = false;
  tl_int32 moveParamIds[kMoveParamCount] = {};
  tl_int32 moveParamIndex = -1;
  bool turnEnabled = true;
  ChrManipulator* overrideManipulator = nullptr;  // used instead of `manipulator` when set
  AnimCtrl* animCtrl = nullptr;                   // made at set-up
  AnimMediator* animMediator = nullptr;           // made at set-up
};

}  // namespace NS_ZARN
