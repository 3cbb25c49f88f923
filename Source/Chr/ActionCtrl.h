// The action control of one character: it runs the character's two action machines
// (state map 0 the passive one, map 1 the active one) and holds the per-frame action
// state block (ActionFlags) that the time-act events, the controller and the
// manipulators read and write.
//
// The machines come from the character's action script (a VaRerez project capsule that
// the character's links give); without one the step only keeps its bookkeeping. Between
// the machines and the manipulator sits the combo logic: the time-act windows of the
// block turn the manipulator's presses into buffered and latched presses. What the
// action control asks of its character goes through ActionCtrlLinks.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Math/MathTypes.h"
#include "Source/Anim/AnimMediator.h"
#include "Source/Chr/ActionFlags.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/WorldChrEntry.h"

namespace VaRerez {
class VaRerezEnvironment;
class VaRerezEventListener;
namespace detail {
class VaRerezMachineImpl;
}
}  // namespace VaRerez

namespace NS_ZARN {

class ChrCtrl;
class ChrManipulator;
class DbgMenuNode;
class DbgMenuStaticLabelNode;

class EsdResCap;

// What `RequestDamage` reads of a hit record.
struct ActionDamageHit {
  tl_int32 attackValue = 0;
  tl_int32 levelField = 0;
  bool absorbed = false;         // the attack value counts as 0
  tl_uint32 flags = 0;           // bit 2 goes to bit 17 of the control word
  tl_int32 damageCount = 0;      // above 1 sets bit 18
  tl_float32 damage[4] = {};     // any above 0 counts as a hit
  tl_int32 guardLevel = 0;
  tl_int32 atkAttr = 0;
  tl_int32 spAttr = 0;
  Vec4 direction = {0.0f, 0.0f, 0.0f, 0.0f};
};

// The 32-bit network form of one machine's state: bits 0-15 the state id, 16-27 the
// extra bits, 28-30 the low bits of the step count; -1 is no state.
using ActionStateWord = tl_int32;

// One action machine as the action control keeps it, by state map.
struct ActionMachineSlot {
  VaRerez::detail::VaRerezMachineImpl* machine = nullptr;  // owned by the action script
  bool isEnabled = true;
  tl_int32 neutralStateId = -1;   // the state right after the machine's creation
  tl_int32 stepCount = 0;         // locally driven steps with an event, local re-entries
  bool raisedEvent = false;       // an event of this machine ran in the current step
  tl_int32 mapIndex = 0;
};

class ActionCtrl {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kPlayIndexCount = 13;  // play indices 0..12; 11 and 12 lower only
  // The upper and lower mediator slot of a play index; -1 where the index plays nothing.
  static tl_int32 GetUpperPlaySlot(tl_int32 index);
  static tl_int32 GetLowerPlaySlot(tl_int32 index);

  explicit ActionCtrl(ChrCtrl* ctrl);
  virtual ~ActionCtrl();
  ActionCtrl(const ActionCtrl&) = delete;
  ActionCtrl& operator=(const ActionCtrl&) = delete;

  // Creates both machines from the action script (restoring the states `Release` kept)
  // and sets `canThrow`.
  virtual void Setup();
  // Keeps the machines' states in `pendingStateIds` and gives the machines back.
  virtual void Release();
  // One frame of the machines; answers 0.
  virtual tl_int32 Step(tl_float32 dt, ChrManipulator* manipulator);
  virtual void ResetComboInput();
  virtual void OnActionAnimChanged(bool started);
  virtual void SetActiveEnabled(bool on) { SetMachineEnabled(1, on); }
  virtual void SetPassiveEnabled(bool on) { SetMachineEnabled(0, on); }
  // Both machines back to their neutral states: the active machine's enabled flag is
  // cleared and the active side enabled again, then the same for the passive one.
  void ForceNeutral();

  // ---- queries
  bool IsIdle() const;
  tl_int32 GetStateId(tl_int32 map) const;
  bool IsInNeutral(tl_int32 map) const;
  tl_int32 GetUpperAnimId() const;
  tl_int32 GetLowerAnimId() const;

  // ---- machine state over the network
  ActionStateWord EncodeState(tl_int32 map) const;
  bool ApplyState(ActionStateWord word, tl_int32 map);
  void TakeReceivedStates(ChrManipulator* manipulator);
  // A machine's state callback (clears bit 14 of the control word).
  void OnMachineStateChanged();
  // The event listener's note that a machine raised an event in this step.
  void NoteMachineEvent(const void* machine);

  // ---- play operations (index 0..12; 13 or more plays nothing)
  void PlayFull(tl_int32 index, tl_int32 animId, tl_float32 blend, tl_int8 flag);
  // With `speedMatch` the upper animation starts at the walk animator's phase and plays
  // at the speed that makes it last as long as the locomotion cycle.
  void PlayUpper(tl_int32 index, tl_int32 animId, tl_float32 blend, tl_int8 flag, tl_int32 extra,
                 bool speedMatch = false);
  void PlayNoBlendUpper(tl_int32 index, tl_int32 animId, tl_int8 flag);
  void PlayNoBlendLower(tl_int32 index, tl_int32 animId, tl_int8 flag);
  void PlayHeldUpper(tl_int32 syncIndex, tl_int32 animId, tl_int32 index, tl_int8 flag, tl_int32 mode);
  void PlayHeldLower(tl_int32 syncIndex, tl_int32 animId, tl_int32 index, tl_int8 flag);
  // A partial sub-animation of the weight (only for a weight above 0 and a known id).
  void PlayWeighted(tl_int32 index, tl_int32 animId, tl_float32 weight, tl_int8 flag, tl_int32 subIndex);
  // The main animation at 1 - w and the weight animation as the sub-animation at w,
  // their speeds set so both cycles last as long as the blended one.
  void PlayBlended(tl_int32 index, tl_int32 animId, tl_int32 weightAnimId, tl_float32 blend, tl_int8 flag,
                   tl_float32 weight);
  void PlayPartialDamageAnim(tl_int32 animId, tl_float32 blendRate);
  // A running extra animation is not restarted.
  void PlayExtraAnim(tl_int32 animId, tl_float32 weight);
  // The lower animation's alternative (id + 40) in step with it, when it is known.
  void SwitchToAltLowerAnim();
  // Whether the animation control knows the id (false without one).
  bool KnowsAnim(tl_int32 animId) const;

  // ---- damage and motion
  void RequestDamage(const ActionDamageHit& hit, tl_int32 kind, tl_int32 direction);
  // Turns the character to face where the last heavy hit came from.
  void FaceDamageDirection();
  // The map action in front of a wall: writes the flags' `mapActionState`.
  void CheckMapAction(ChrManipulator* manipulator);
  // The physics character is in the air (query 200).
  bool IsFalling() const;
  void RequestCommandReset() { commandResetRequest = 1; }
  void SetScriptByteD(tl_uint8 value) { scriptByteD = value; }
  void SetMotionTarget(const Vec4& angles, const Vec4& position);
  void ApplyMotionTarget(tl_float32 dt);
  // The page "Action": its live labels, its switches and tunables, then the block's page
  // "ActionFlags".
  virtual void BuildDebugMenu(DbgMenuNode* parent);
  void RemoveDebugMenu();

  // ---- members, in declared order
  ChrCtrl* chrCtrl;
  EsdResCap* actionScript = nullptr;                       // not owned
  VaRerez::VaRerezEventListener* eventListener = nullptr;  // owned; made by Setup
  VaRerez::VaRerezEnvironment* environment = nullptr;      // owned; made by Setup
  ActionMachineSlot machines[2];                           // by state map
  tl_int32 pendingStateIds[2] = {-1, -1};
  MediatorHandle upperPlay = kInvalidMediatorHandle;
  MediatorHandle lowerPlay = kInvalidMediatorHandle;
  MediatorHandle subPlay = kInvalidMediatorHandle;
  MediatorHandle extraPlay = kInvalidMediatorHandle;
  ActionFlags flags;
  bool isPushCombo[kActionRequestKinds] = {};
  bool anyCancelInput = false;
  bool anyAnimCancel = false;
  bool anyLacWindow = false;
  tl_float32 heavyAttackInputFrames[2] = {7.0f, 6.0f};
  tl_float32 heavyAttackCancelFrames[2] = {10.0f, 6.0f};
  tl_float32 actionTime = 0.0f;
  Vec4 damageDirection = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_uint8 scriptByteD = 0;
  bool canThrow = false;
  Vec4 motionTargetPos = {0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 prevMotionTargetPos = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 motionTargetAngles = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 prevMotionTargetAngles = {0.0f, 0.0f, 0.0f, 0.0f};
  bool hasMotionTarget = false;
  tl_float32 actionValueA = 0.0f;
  tl_int32 actionType = -1;
  tl_int32 actionValueB = -1;
  tl_uint8 commandResetRequest = 0;
  tl_float32 wallClimbAngles[3] = {10.0f, 10.0f, 10.0f};
  DbgMenuStaticLabelNode* debugNode = nullptr;
  bool mapActionTest = false;
  bool bowTurnAnim = false;
  tl_int32 lastActionType = -1;
  bool vaRerezPrintLog = false;
  // The logic bit the event scripts switch (on from the start).
  bool logicEnabled = true;
  // The state block the character's manager entry points at: its flag byte holds the
  // dead flag (bit 0, set by the character's kill, cleared by its revival) and the
  // lethal-fall bit (bit 1).
  ChrActionFlagBlock stateBlock;
  // The words the character's frame reads and writes of this control: its requests,
  // target, lot, attack, death and readiness words are kept here; the regeneration
  // block (bit 3 of the first action-flag word), the regeneration percentage, the
  // per-frame physics value and the action-kind word (the control word: bit 7 goods use,
  // bit 8 magic use, bit 10 flying movement) are the flags' own, read fresh by GetFrame.
  ChrActionFrame frame;

  // The frame record with the words the flags give brought up to date.
  ChrActionFrame* GetFrame();
  // The first two action-flag words as the time-act events and the controller left
  // them reach the block the character's manager entry points at (after each dispatch).
  void HandOverFlagWords();
  // Sets (or clears) bits of action-flag word 0 or 1 in both the flags and the block,
  // for writers outside the time-act dispatch.
  void SetFlagWordBits(tl_int32 word, tl_uint32 bits, bool on);
  // Enters (true) or leaves the event-animation mode: the combo buffers and their flags
  // are cleared and the active manipulator is told.
  void SetEventMode(bool on);
  bool IsInEventMode() const { return eventMode; }
  // The animation request of the time-act events and the wall recoil (weight 1.0): the
  // next step plays it as a full-body action when the animation control knows it.
  void RequestAnimation(tl_int32 animId, tl_float32 weight);
  tl_int32 animRequestId = -1;
  tl_float32 animRequestWeight = 1.0f;
  bool eventMode = false;

 private:
  void SetMachineEnabled(tl_int32 map, bool on);
  void SetMachineState(tl_int32 map, tl_int32 stateId);
  void UpdateComboInput(tl_float32 dt, ChrManipulator* manipulator);
};

// The frame record of the character's action controller (ActionCtrl::GetFrame); null
// without one.
ChrActionFrame* GetChrActionFrame(ChrIns& chr);

// Sets (or clears) bits of the character's action-flag word 0 or 1: in the block its
// entry points at and in the flags behind that block (nothing without a block).
void SetChrActionFlagBits(ChrIns& chr, tl_int32 word, tl_uint32 bits, bool on);

// The block's debug page "ActionFlags" under a parent; null without one.
DbgMenuStaticLabelNode* BuildActionFlagsDebugPage(DbgMenuNode* parent, ActionFlags* flags);

}  // namespace NS_ZARN
