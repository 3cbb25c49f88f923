/*
 * Runs a character's actions: Setup creates two state machines from one action script (map 0
 * passive, map 1 active), Step feeds them input and steps them, and the Play methods turn a play
 * index into mediator slots and remember the handles. The parts meet in the shared flags block,
 * which Step fills from the buttons before the machines run and closes with EndOfStep afterwards.
 * A new or ended action animation is reported to OnActionAnimChanged, which drops the old
 * animation's windows and restarts actionTime. An unsynced network-driven character takes its
 * states from packed words instead (EncodeState packs, ApplyState unpacks). Release saves the
 * state ids so that a later Setup resumes where the machines stood.
 */
#include "Source/Chr/ActionCtrl.h"

#include <cmath>

#include "Source/Anim/AnimCtrl.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ActionCtrlLinks.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/VaRerezAction.h"
#include "Source/Res/VaRerez/EsdResCap.h"

namespace NS_ZARN {

namespace {

// Upper and lower mediator slots of the play indices.
const tl_int32 kAcUpperSlots[11] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 11, 10};
// The tables differ in length: indices 11 and 12 have a lower slot only (26 and 27), so a player
// method has to accept -1 for the upper slot. Index 0 gives upper 0 and lower 14.
const tl_int32 kAcLowerSlots[13] = {14, 15, 19, 20, 16, 17, 22, 23, 18, 25, 24, 26, 27};

// n must stay within 0..31, since a wider shift of a 32-bit value is undefined. AcBit(5) is 32.
constexpr tl_uint32 AcBit(tl_int32 n) { return 1u << n; }

// A slot without a machine answers -1, the same value as its unset neutralStateId, so it compares
// as neutral.
tl_int32 AcCurrentState(const ActionMachineSlot& slot) {
  return slot.machine ? VaRerezMachineImpl::GetCurrentStateId(slot.machine) : -1;
}

// The cast from the context pointer holds because Setup hands the controller itself to
// CreateMachine; passing another object there would break it.
void AcOnStateCallback(VaRerez::VaRerezMachine* machine) {
  if (auto* owner = static_cast<ActionCtrl*>(machine ? machine->GetContext() : nullptr)) owner->OnMachineStateChanged();
}

}  // namespace

// -1 outside 0..10; callers test for a slot of 0 or more before they play.
tl_int32 ActionCtrl::GetUpperPlaySlot(tl_int32 index) { return index >= 0 && index < 11 ? kAcUpperSlots[index] : -1; }
tl_int32 ActionCtrl::GetLowerPlaySlot(tl_int32 index) { return index >= 0 && index < 13 ? kAcLowerSlots[index] : -1; }

// stateBlock keeps a pointer to this object's own flags, so the controller must stay at its
// address while the block is in use.
ActionCtrl::ActionCtrl(ChrCtrl* ctrl) : chrCtrl(ctrl) {
  stateBlock.source = &flags;
  machines[0].mapIndex = 0;
  machines[1].mapIndex = 1;
}

// Refills the one frame member at each call, so the pointer shows a snapshot that the next call
// overwrites. regenFlags keeps the bit in place: a set bit 3 reads as 8, not 1.
ChrActionFrame* ActionCtrl::GetFrame() {
  frame.regenFlags = flags.actionFlags & (1u << 3);
  frame.regenPercent = flags.percentA;
  frame.physicsValue = flags.frameScale;
  frame.actionKind = flags.controlFlags;
  return &frame;
}

// The controller's own words win: a bit set in the block alone is lost here, which is why both
// setters of single bits write the two copies.
void ActionCtrl::HandOverFlagWords() {
  stateBlock.actionFlags[0] = flags.actionFlags;
  stateBlock.actionFlags[1] = flags.actionFlags2;
}

// Copies the whole own word to the block, not just the changed bits, so readers of the block need
// not wait for the next HandOverFlagWords. A word other than 0 or 1 is ignored.
void ActionCtrl::SetFlagWordBits(tl_int32 word, tl_uint32 bits, bool on) {
  if (word != 0 && word != 1) return;
  tl_uint32& own = word == 0 ? flags.actionFlags : flags.actionFlags2;
  own = on ? (own | bits) : (own & ~bits);
  stateBlock.actionFlags[word] = own;
}

// Leaving event mode drops buffered input just as entering it does, so presses made before the
// switch do not act after it.
void ActionCtrl::SetEventMode(bool on) {
  eventMode = on;
  ResetComboInput();
  ChrManipulator* m = chrCtrl ? chrCtrl->GetActiveManipulator() : nullptr;
  if (m) {
    m->ResetRequests();
    m->NotifyThinkEvent();
  }
}

// Holds a single request: a second call before the next Step replaces the first, and a negative id
// withdraws it.
void ActionCtrl::RequestAnimation(tl_int32 animId, tl_float32 weight) {
  animRequestId = animId;
  animRequestWeight = weight;
}

ChrActionFrame* GetChrActionFrame(ChrIns& chr) {
  ChrCtrl* ctrl = chr.GetCtrl();
  return ctrl && ctrl->actionCtrl ? ctrl->actionCtrl->GetFrame() : nullptr;
}

// Reaches the words through the character's entry and does nothing when that has no block. The
// source is changed too, because otherwise the next HandOverFlagWords would write the old word
// back over the block.
void SetChrActionFlagBits(ChrIns& chr, tl_int32 word, tl_uint32 bits, bool on) {
  WorldChrEntry* e = chr.GetEntry();
  if ((word != 0 && word != 1) || !e || !e->actionFlags) return;
  ChrActionFlagBlock& block = *e->actionFlags;
  tl_uint32& w = block.actionFlags[word];
  w = on ? (w | bits) : (w & ~bits);
  if (block.source) {
    tl_uint32& own = word == 0 ? block.source->actionFlags : block.source->actionFlags2;
    own = on ? (own | bits) : (own & ~bits);
  }
}

// The menu goes first, as its items point to this object and its members. The qualified call
// spells out which Release runs: a destructor never reaches a derived override.
ActionCtrl::~ActionCtrl() {
  RemoveDebugMenu();
  ActionCtrl::Release();
}

// Each script obtained here is either kept in actionScript, for Release to hand back, or released
// on the spot. canThrow is set before the script is tested, so it is also right for a character
// without one.
void ActionCtrl::Setup() {
  ChrIns* chr = chrCtrl ? chrCtrl->chrIns : nullptr;
  if (!chr) return;
  ActionCtrlLinks& links = GetActionCtrlLinks();
  EsdResCap* script = links.GetActionScript(*chr);
  canThrow = links.IsThrower(*chr);
  if (!script) return;
  // A second Setup without a Release between them ends here: the running machines stay and the
  // script just obtained is given back.
  if (!script->HasProject() || machines[0].machine || machines[1].machine) {
    links.ReleaseActionScript(script);
    return;
  }
  actionScript = script;
  if (!eventListener) eventListener = new VaRerezActionEvent(this);
  if (!environment) environment = new VaRerezActionEnv(this);
  for (tl_int32 i = 0; i < 2; ++i) {
    ActionMachineSlot& slot = machines[i];
    slot.mapIndex = i;
    slot.machine = script->CreateMachine(environment, i, this);
    if (!slot.machine) continue;
    slot.machine->AddEventListener(eventListener);
    slot.machine->SetStateCallback(AcOnStateCallback);
    // Read straight after creation, while the machine is still in its starting state. Taken after
    // the restore below, a resumed action would count as neutral and IsIdle would answer true in
    // the middle of it.
    slot.neutralStateId = AcCurrentState(slot);
    if (pendingStateIds[i] >= 0) {
      VaRerezMachineImpl::SetCurrentStateIndex(slot.machine, pendingStateIds[i]);
      pendingStateIds[i] = -1;
    }
    flags.controlFlags |= AcBit(20);
  }
}

// The order matters: state ids are read while the machines exist, the machines are destroyed
// through their script, and only then are the script, listener and environment let go. A second
// call is harmless and keeps the saved ids, as an empty slot does not overwrite its pending id.
void ActionCtrl::Release() {
  for (tl_int32 i = 1; i >= 0; --i) {
    if (machines[i].machine) pendingStateIds[i] = AcCurrentState(machines[i]);
  }
  for (ActionMachineSlot& slot : machines) {
    if (slot.machine && actionScript) actionScript->DestroyMachine(slot.machine);
    slot.machine = nullptr;
    slot.isEnabled = true;
    slot.neutralStateId = -1;
    slot.stepCount = 0;
  }
  if (actionScript) GetActionCtrlLinks().ReleaseActionScript(actionScript);
  actionScript = nullptr;
  // Cast back to the type Setup created, so that delete runs that type's destructor.
  delete static_cast<VaRerezActionEvent*>(eventListener);
  eventListener = nullptr;
  delete static_cast<VaRerezActionEnv*>(environment);
  environment = nullptr;
}

// True when both machines stand in their neutral states, or when bit 14 marks the current state as
// idle. With no machines both sides compare -1 with -1, so the controller is idle.
bool ActionCtrl::IsIdle() const {
  if (GetStateId(0) == machines[0].neutralStateId && GetStateId(1) == machines[1].neutralStateId) return true;
  return (flags.controlFlags & AcBit(14)) != 0;
}

tl_int32 ActionCtrl::GetStateId(tl_int32 map) const { return map == 0 || map == 1 ? AcCurrentState(machines[map]) : -1; }

// Unlike IsIdle this ignores bit 14: only the real neutral state counts, or a missing machine.
bool ActionCtrl::IsInNeutral(tl_int32 map) const {
  return (map == 0 || map == 1) && GetStateId(map) == machines[map].neutralStateId;
}

namespace {
// The handle still carries its animation id after its slot has moved on, so the mediator is asked
// first whether the handle is valid.
tl_int32 AcPlayingAnimId(const ChrCtrl* ctrl, const MediatorHandle& h) {
  if (!ctrl || !ctrl->animMediator || !ctrl->animMediator->IsHandleValid(h)) return -1;
  return h.animId;
}
}  // namespace

tl_int32 ActionCtrl::GetUpperAnimId() const { return AcPlayingAnimId(chrCtrl, upperPlay); }
tl_int32 ActionCtrl::GetLowerAnimId() const { return AcPlayingAnimId(chrCtrl, lowerPlay); }

// map must be 0 or 1; it is not checked. A machine already in the state is not made to enter it
// again, and stepCount stays as it is.
void ActionCtrl::SetMachineState(tl_int32 map, tl_int32 stateId) {
  ActionMachineSlot& slot = machines[map];
  if (slot.machine && AcCurrentState(slot) != stateId) VaRerezMachineImpl::SetCurrentStateIndex(slot.machine, stateId);
}

// Order within a step: saved states, requested animation, input, map action, machines, then
// EndOfStep. Later parts use what earlier ones put into flags, so moving one changes what the
// scripts see in this step. Without a character the controller counts as alive.
tl_int32 ActionCtrl::Step(tl_float32 dt, ChrManipulator* manipulator) {
  ChrIns* chr = chrCtrl ? chrCtrl->chrIns : nullptr;
  ActionCtrlLinks& links = GetActionCtrlLinks();
  const bool alive = !chr || chr->hp > 0;

  // 1. Pending states wait for an id above 0 in either machine.
  if (pendingStateIds[0] > 0 || pendingStateIds[1] > 0) {
    // One id above 0 releases both: with {0, 120} map 0 is set to state 0 as well, whereas {0, -1}
    // stays pending.
    for (tl_int32 i = 0; i < 2; ++i) {
      if (pendingStateIds[i] < 0) continue;
      SetMachineState(i, pendingStateIds[i]);
      pendingStateIds[i] = -1;
    }
  }
  // The animation asked for since the last step.
  if (animRequestId >= 0) {
    // Cleared before the play, so a request raised while PlayFull runs is kept for the next step.
    // An id the character has no animation for is dropped.
    const tl_int32 id = animRequestId;
    animRequestId = -1;
    if (KnowsAnim(id)) PlayFull(0, id, 0.0f, 0);
  }
  // 2.
  actionTime += dt;
  actionType = -1;
  anyCancelInput = false;
  anyAnimCancel = false;

  // 3.
  if (manipulator && machines[0].machine && machines[1].machine) {
    // An unsynced network-driven character only applies received words: no input, no map action,
    // no machine step. An event-driven one runs its machines here even if the network drives it.
    const bool eventDriven = chr && links.IsEventDriven(*chr);
    if (!eventDriven && manipulator->IsNetworkDriven() && !manipulator->IsSynced()) {
      if (manipulator->TakeStateReceived()) {
        ApplyState(manipulator->netPassiveStateId, 0);
        ApplyState(manipulator->netActiveStateId, 1);
      }
    } else {
      if (manipulator->GetKind() != ChrManipulator::kKindBase) {
        for (tl_int32 k = 0; k < kActionRequestKinds; ++k) {
          // Death empties the buffered presses and latches at every step, so nothing pressed
          // earlier can still trigger an action.
          if (!alive) isPushCombo[k] = flags.isLatched[k] = false;
          // In dual-hand mode kinds 2, 3 and 14 do not count as cancels, even if the animation
          // opens their windows.
          const bool dualExcluded = flags.isDualHandMode && (k == 2 || k == 3 || k == 14);
          if (flags.isAnimCancel[k] && !dualExcluded) anyAnimCancel = true;
          if ((flags.IsVaRerezInput() || flags.isCancelAtk[k]) && flags.isLACBegin[k]) anyLacWindow = true;
        }
      }
      // Input is read for the living only, and during an event animation only if anyLacWindow is
      // set. When this block is skipped, actionType stays at the -1 given above.
      if (alive && (anyLacWindow || !chr || !links.IsPlayingEventAnimation(*chr))) {
        UpdateComboInput(dt, manipulator);
        actionType = manipulator->actionTypeRequest;
        // At most one throw is tried per step, with kind 0 ahead of kind 1; request 3110 counts
        // like a press of kind 0. Aiming, or bit 0 or 1 of controlFlags, rules throws out.
        if (canThrow && chr && !links.IsAiming(*chr) && !(flags.controlFlags & (AcBit(0) | AcBit(1)))) {
          if (manipulator->IsPressed(0))
            links.TryThrows(*chr, 3);
          else if (manipulator->IsPressed(1))
            links.TryThrows(*chr, 4);
          else if (actionType == 3110)
            links.TryThrows(*chr, 3);
        }
      }
      // Runs before the machines so that mapActionState is already in flags when they step.
      if (IsIdle()) CheckMapAction(manipulator);
      // While bit 27 of actionFlags2 is set, the toggle can only switch aiming off. The bit is
      // read at the toggle alone, so setting it does not by itself end an aim here.
      if (manipulator->aimToggle && chr) {
        const bool forbidden = (flags.actionFlags2 & AcBit(27)) != 0;
        links.SetAimBit(*chr, forbidden ? false : !links.IsAiming(*chr));
      }
      for (ActionMachineSlot& slot : machines) {
        // Cleared just before the machine's own step, so NoteMachineEvent calls from that step are
        // what the loop below finds.
        slot.raisedEvent = false;
        if (slot.isEnabled && slot.machine) slot.machine->Step(1);
      }
      ChrManipulator* active = chrCtrl ? chrCtrl->GetActiveManipulator() : nullptr;
      // stepCount tells receivers that a state was entered anew: EncodeState sends its low three
      // bits, and ApplyState re-enters an unchanged state when they differ. A network-driven
      // character does not count here, because its count arrives with the word.
      for (ActionMachineSlot& slot : machines) {
        if (slot.raisedEvent && active && !active->IsNetworkDriven()) ++slot.stepCount;
      }
      if (manipulator->IsSynced()) manipulator->CheckSequence(EncodeState(0));
    }
  }
  // 4.
  flags.EndOfStep(commandResetRequest != 0, alive);
  // Cleared only after EndOfStep has seen it, so one request reaches exactly one end of step.
  commandResetRequest = 0;
  // 5.
  if (actionType >= 0) lastActionType = actionType;
  // 6. Special stay of a network-driven character.
  if (chr && manipulator && manipulator->IsNetworkDriven() && links.IsReady(*chr) && !links.IsEventDriven(*chr) &&
      chrCtrl->spStayCtrl.IsChangeRequested()) {
    // SetMachineState skips a machine already in this state, so a request that stays up over
    // several steps does not enter it again and again.
    SetMachineState(0, links.IsPlayer(*chr) ? 216 : 114);
  }
  return 0;
}

// Keeps two memories per request kind. isPushCombo is a press made while input was open, used when
// an animation cancel window opens; isLatched is a press made while isLACBegin was open, used when
// isLACCancel opens. m must not be null, and Step calls this for living characters only.
void ActionCtrl::UpdateComboInput(tl_float32 dt, ChrManipulator* m) {
  ChrIns* chr = chrCtrl ? chrCtrl->chrIns : nullptr;
  const bool player = chr && GetActionCtrlLinks().IsPlayer(*chr);
  bool clearVaRerezInput = false;
  for (tl_int32 k = 0; k < kActionRequestKinds; ++k) {
    const bool pressed = m->IsPressed(k);
    // 1. and 2.
    if ((flags.IsVaRerezInput() || flags.isCancelAtk[k]) && pressed) isPushCombo[k] = true;
    // Script input is meant for the neutral state: once machine 0 has left it, the press taken
    // just above is thrown away again.
    if (flags.IsVaRerezInput() && !IsInNeutral(0)) {
      isPushCombo[k] = false;
      clearVaRerezInput = true;
    }
    // 3. The held kind 21 latches once its hold outlasts one step.
    if (k == ReqLeftAltCopy) {
      if (flags.isLACBegin[k]) {
        // At a steady 1/30 s the first held step gives holdTime 1/30, which fails the strict
        // comparison below; the second gives 2/30 and latches. Letting go clears both time and
        // latch.
        if (m->holdTime[k] > 0.0f) {
          flags.holdTime[k] += dt;
        } else {
          flags.holdTime[k] = 0.0f;
          flags.isLatched[k] = false;
        }
        if (flags.holdTime[k] > dt) flags.isLatched[k] = true;
      } else {
        // Closing the begin window resets the hold time but leaves the latch, which the cancel
        // window may still need.
        flags.holdTime[k] = 0.0f;
      }
      if (flags.isLACCancel[k] && flags.isLatched[k]) flags.windowF[k] = true;
    }
    // 4.
    if (k == ReqLeftAlt) flags.windowD[k] = pressed && m->flickDir.y > 0.0f;
    // 5.
    if (flags.isLACBegin[k] && pressed) flags.isLatched[k] = true;
    // Latch and window may come from different steps: a press latched early takes effect when
    // isLACCancel opens, as long as nothing cleared the latch in between.
    if (flags.isLACCancel[k] && flags.isLatched[k]) flags.windowF[k] = true;
    // 6. The cancel input of a player character.
    if (!anyCancelInput && player) {
      // Queries 102 and 108 both need an open cancel window of k (not a hand kind while
      // dual-handed) with a buffered press; the step runs only for the living.
      const bool dualExcluded = flags.isDualHandMode && (k == 2 || k == 3 || k == 14);
      // The dual-hand exclusion applies only to the buffered press; windowF and windowC count for
      // the hand kinds too. The first kind that matches settles the answer for this step.
      if ((flags.isAnimCancel[k] && !dualExcluded && isPushCombo[k]) || flags.windowF[k] || flags.windowC[k])
        anyCancelInput = true;
    }
  }
  // Cleared after the loop because every kind tests the bit. Clearing it at the first kind would
  // leave stale presses buffered in the kinds after it.
  if (clearVaRerezInput) flags.controlFlags &= ~ActionFlags::kControlVaRerezInput;
}

// Clears latches and presses whether or not script input is open, where OnActionAnimChanged keeps
// them if it is.
void ActionCtrl::ResetComboInput() {
  for (tl_int32 k = 0; k < kActionRequestKinds; ++k) {
    flags.isCancelAtk[k] = false;
    isPushCombo[k] = false;
    flags.isLatched[k] = false;
  }
  anyCancelInput = false;
  anyAnimCancel = false;
  flags.miscBits &= ~AcBit(0);
  flags.controlFlags &= ~AcBit(12);
  flags.actionFlags &= ~AcBit(5);
  flags.kind72Value = 0.0f;
  flags.scriptByteC = 255;
}

// The play methods pass animId >= 0, so playing a negative id counts as the end of the action. A
// start closes the windows of the previous animation; an end drops the control bits that belonged
// to the action. Both restart actionTime.
void ActionCtrl::OnActionAnimChanged(bool started) {
  const bool vaRerezInput = flags.IsVaRerezInput();
  if (started) {
    flags.actionFlags &= ~AcBit(5);
    flags.kind72Value = 0.0f;
    flags.scriptByteC = 255;
    for (tl_int32 k = 0; k < kActionRequestKinds; ++k) {
      flags.isCancelAtk[k] = false;
      // While script input is open, latches and presses survive the change of animation, so input
      // given just before it still counts in the new one.
      if (!vaRerezInput) flags.isLatched[k] = false;
      if (!vaRerezInput) isPushCombo[k] = false;
    }
    flags.miscBits &= ~AcBit(0);
    flags.controlFlags &= ~(AcBit(12) | AcBit(20) | AcBit(21));
    flags.messageArg = 0;
    if (chrCtrl && chrCtrl->animCtrl) chrCtrl->animCtrl->SetMovingAnimation(false);
  } else {
    // Bits 0 and 1 are the ones that block throws in Step and make the lower-body players keep
    // time; both end with the action.
    flags.controlFlags &= ~(AcBit(0) | AcBit(1) | AcBit(12) | AcBit(13) | AcBit(16) | AcBit(17) | AcBit(18) | AcBit(19));
    flags.cancelFlags = 0;
    flags.messageArg = 0;
    if (chrCtrl && chrCtrl->animCtrl) chrCtrl->animCtrl->SetMovingAnimation(true);
    // While a damage kind is still recorded, the two action values and bit 2 of miscBits outlive
    // the end of the animation.
    if (flags.damageKind == ActionFlags::kDamageKindNone) {
      actionValueB = -1;
      flags.miscBits &= ~AcBit(2);
      actionValueA = 0.0f;
    }
  }
  actionTime = 0.0f;
  if (ChrManipulator* active = chrCtrl ? chrCtrl->GetActiveManipulator() : nullptr) active->CancelRunJumpWindow();
  if (started && chrCtrl) chrCtrl->knockbackArmed = chrCtrl->knockbackWaitFrame = true;
}

// Bit 14 makes IsIdle true for one state only; any state change withdraws it, and the new state
// has to set it again.
void ActionCtrl::OnMachineStateChanged() { flags.controlFlags &= ~AcBit(14); }

// The test for a machine in the slot keeps a null argument from matching empty slots.
void ActionCtrl::NoteMachineEvent(const void* machine) {
  for (ActionMachineSlot& slot : machines) {
    if (slot.machine && slot.machine == machine) slot.raisedEvent = true;
  }
}

// Disabling only stops the stepping and keeps the state; the reset to neutral happens on enabling.
// map must be 0 or 1.
void ActionCtrl::SetMachineEnabled(tl_int32 map, bool on) {
  ActionMachineSlot& slot = machines[map];
  if (slot.isEnabled == on) return;
  if (on && slot.machine) {
    ChrManipulator* active = chrCtrl ? chrCtrl->GetActiveManipulator() : nullptr;
    ChrIns* chr = chrCtrl ? chrCtrl->chrIns : nullptr;
    const bool eventDriven = chr && GetActionCtrlLinks().IsEventDriven(*chr);
    bool reset;
    if (map == 0) {
      // Both branches spare the unsynced, network-driven character that is not event-driven, since
      // its state comes from received words. They differ in one point: on map 0, data id 332001 is
      // reset even then.
      reset = !active || !active->IsNetworkDriven() || active->IsSynced() || eventDriven ||
              (chr && GetActionCtrlLinks().GetDataId(*chr) == 332001);
    } else {
      reset = !(active && active->IsNetworkDriven() && !active->IsSynced() && !eventDriven);
    }
    if (reset) {
      VaRerezMachineImpl::SetCurrentStateIndex(slot.machine, slot.neutralStateId);
      if (!active || !active->IsNetworkDriven()) ++slot.stepCount;
    }
  }
  slot.isEnabled = on;
}

// The flags are cleared by hand because enabling a machine that is already enabled returns early
// and would skip the reset. Both machines end up enabled.
void ActionCtrl::ForceNeutral() {
  machines[1].isEnabled = false;
  SetActiveEnabled(true);
  machines[0].isEnabled = false;
  SetPassiveEnabled(true);
}

// Packs one machine into a word: bits 0-15 state id, 16 control bit 9 and 17 aiming (map 1), 18
// second-hand counter (map 0), 19-24 move parameter index, 28-30 stepCount modulo 8. State 216 on
// map 0 with move parameter 2 and stepCount 9 gives 0x101000D8. Bit 31 stays clear, so no real
// state packs to -1, the value for none.
ActionStateWord ActionCtrl::EncodeState(tl_int32 map) const {
  if (map != 0 && map != 1) return -1;
  const ActionMachineSlot& slot = machines[map];
  const tl_int32 state = AcCurrentState(slot);
  if (!slot.machine || state < 0) return -1;
  ChrIns* chr = chrCtrl ? chrCtrl->chrIns : nullptr;
  tl_uint32 extra = 0;
  if (map == 1) {
    if (flags.controlFlags & AcBit(9)) extra |= 1u;
    if (chr && GetActionCtrlLinks().IsAiming(*chr)) extra |= 2u;
  } else if (chr && GetActionCtrlLinks().SecondHandCounterPositive(*chr)) {
    extra |= 4u;
  }
  if (chrCtrl) extra |= (static_cast<tl_uint32>(chrCtrl->moveParamIndex) & 0x3Fu) << 3;
  const tl_uint32 word = (static_cast<tl_uint32>(state) & 0xFFFFu) | (extra << 16) |
                         ((static_cast<tl_uint32>(slot.stepCount) & 7u) << 28);
  return static_cast<ActionStateWord>(word);
}

// Undoes EncodeState: 0x101000D8 gives state 216, move parameter 2 and count 1. The side values
// (control bit 9, aiming, move parameter) are applied even when the answer is false; true means
// that the state or the count was new.
bool ActionCtrl::ApplyState(ActionStateWord word, tl_int32 map) {
  if (word == -1 || (map != 0 && map != 1) || !machines[map].machine) return false;
  ActionMachineSlot& slot = machines[map];
  const tl_uint32 w = static_cast<tl_uint32>(word);
  const tl_uint32 extra = (w >> 16) & 0xFFFu;
  ChrIns* chr = chrCtrl ? chrCtrl->chrIns : nullptr;
  if (map == 1) {
    if (extra & 1u)
      flags.controlFlags |= AcBit(9);
    else
      flags.controlFlags &= ~AcBit(9);
    if (chr) GetActionCtrlLinks().SetAimBit(*chr, (extra & 2u) != 0);
  }
  const tl_int32 moveParam = static_cast<tl_int32>((extra >> 3) & 0x3Fu);
  if (chrCtrl && moveParam != chrCtrl->moveParamIndex) chrCtrl->SetMoveParamIndex(moveParam, 0.0f);
  const tl_uint32 rawId = w & 0xFFFFu;
  // The id 0xFFFF stands for no state: the machine is then left where it is, but the count is
  // still taken over.
  const tl_int32 stateId = rawId == 0xFFFFu ? -1 : static_cast<tl_int32>(rawId);
  const tl_int32 count = static_cast<tl_int32>((w >> 28) & 7u);
  // Only three bits of the count travel, so a local 9 equals a received 1. The same state with
  // another count is entered again, which is how a repeated action shows up; exactly eight repeats
  // between two words go unnoticed.
  if (AcCurrentState(slot) == stateId && (slot.stepCount & 7) == count) return false;
  if (stateId >= 0) VaRerezMachineImpl::SetCurrentStateIndex(slot.machine, stateId);
  slot.stepCount = count;
  return true;
}

// Keeps only the state ids for the next Setup or Step; count, aiming and move parameter are
// dropped. A negative word leaves its map with nothing pending, even if an id was waiting there.
void ActionCtrl::TakeReceivedStates(ChrManipulator* m) {
  if (!m || !m->TakeStateReceived()) return;
  pendingStateIds[1] = m->netActiveStateId < 0 ? -1 : (m->netActiveStateId & 0xFFFF);
  pendingStateIds[0] = m->netPassiveStateId < 0 ? -1 : (m->netPassiveStateId & 0xFFFF);
}

// A one-shot target: ApplyMotionTarget uses it up, and a second call before that replaces the
// first.
void ActionCtrl::SetMotionTarget(const Vec4& angles, const Vec4& position) {
  motionTargetAngles = angles;
  motionTargetPos = position;
  hasMotionTarget = true;
}

void ActionCtrl::ApplyMotionTarget(tl_float32 dt) {
  // Written as !(dt > 0) so that a NaN also stops here. The target stays pending until a step with
  // real time comes.
  if (!hasMotionTarget || !(dt > 0.0f)) return;
  // Exactly (0, 0, 0, 1), the value the position is reset to below, means no position was given:
  // the character then only turns.
  const bool none = motionTargetPos.x == 0.0f && motionTargetPos.y == 0.0f && motionTargetPos.z == 0.0f &&
                    motionTargetPos.w == 1.0f;
  // The physics character moves by the whole difference in this step (the velocity
  // (target - position) / dt over dt).
  if (!none && chrCtrl && chrCtrl->havokChara) {
    ChrIns* chr = chrCtrl->chrIns;
    ActionCtrlLinks& links = GetActionCtrlLinks();
    if (chr && links.AskChr(*chr, ActionChrFact::ThrowNodeState, 0) > 0 &&
        links.DebugSwitch(ActionCtrlLinks::kSwitchPlaceThrowTarget)) {
      // In a throw, the debug switch places the character at the target directly.
      chrCtrl->havokChara->SetPosition(motionTargetPos);
    } else {
      const Vec4 p = chrCtrl->havokChara->GetPosition();
      chrCtrl->havokChara->AddDisplacement(Vec4{motionTargetPos.x - p.x, motionTargetPos.y - p.y,
                                                motionTargetPos.z - p.z, motionTargetPos.w - p.w});
    }
  }
  if (chrCtrl && chrCtrl->chrIns) {
    const tl_float32 angles[4] = {motionTargetAngles.x, motionTargetAngles.y, motionTargetAngles.z, motionTargetAngles.w};
    GetChrWorldLinks().SetRotationAngles(*chrCtrl->chrIns, angles);
  }
  if (chrCtrl) chrCtrl->ResetPosition();
  // The used target is remembered, including a "no position" marker, before the pending one is
  // reset.
  prevMotionTargetAngles = motionTargetAngles;
  hasMotionTarget = false;
  motionTargetAngles = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  prevMotionTargetPos = motionTargetPos;
  motionTargetPos = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
}

// Plays on both halves but keeps only the lower handle, so GetUpperAnimId goes on answering for
// the last upper-body play.
void ActionCtrl::PlayFull(tl_int32 index, tl_int32 animId, tl_float32 blend, tl_int8 flag) {
  const tl_int32 a = GetUpperPlaySlot(index), b = GetLowerPlaySlot(index);
  if (chrCtrl && a >= 0) chrCtrl->PlayAnim(animId, a, flag, blend, 0);
  if (chrCtrl && b >= 0) {
    lowerPlay = chrCtrl->PlayAnim(animId, b, flag, blend, 0);
    // Has to come before OnActionAnimChanged, which clears bits 0 and 1 when the id is negative.
    if ((flags.controlFlags & (AcBit(0) | AcBit(1))) && chrCtrl->animMediator) chrCtrl->animMediator->SetKeepTime(true);
  }
  OnActionAnimChanged(animId >= 0);
}

// extra reaches the upper slot only. If the index has no upper slot (11 and 12), the lower handle
// stands in as upperPlay.
void ActionCtrl::PlayUpper(tl_int32 index, tl_int32 animId, tl_float32 blend, tl_int8 flag, tl_int32 extra,
                           bool speedMatch) {
  const tl_int32 a = GetUpperPlaySlot(index), b = GetLowerPlaySlot(index);
  MediatorHandle upper = kInvalidMediatorHandle, lower = kInvalidMediatorHandle;
  if (chrCtrl && a >= 0) upper = chrCtrl->PlayAnim(animId, a, flag, blend, extra);
  if (chrCtrl && b >= 0) lower = chrCtrl->PlayAnim(animId, b, flag, blend, 0);
  upperPlay = a >= 0 ? upper : lower;
  AnimMediator* mediator = chrCtrl ? chrCtrl->animMediator : nullptr;
  AnimCtrl* anim = chrCtrl ? chrCtrl->animCtrl : nullptr;
  if (speedMatch && mediator && anim && mediator->IsHandleValid(upperPlay)) {
    // The upper animation takes the locomotion's phase and cycle length.
    const tl_int32 loco = chrCtrl->GetLocomotionAnimId();
    const tl_float32 locoDuration = loco >= 0 ? anim->GetAnimDuration(loco) : 0.0f;
    const tl_float32 duration = anim->GetAnimDuration(animId);
    if (locoDuration > 0.0f) {
      // A locomotion that does not play has no phase (its local time answers below 0).
      const tl_float32 local = anim->GetLocalTimeOfAnim(loco);
      // With a 2 s animation over a 1 s locomotion at local time 0.25, the start is 0.5 s and the
      // speed 2: both are a quarter through and finish their cycles together.
      if (local >= 0.0f) mediator->SetStartTime(upperPlay, duration * (local / locoDuration));
      mediator->SetPlaybackSpeed(upperPlay, duration / locoDuration);
    }
  }
  if (mediator) mediator->SetKeepTime(true);
  OnActionAnimChanged(animId >= 0);
}

// An index without any slot leaves upperPlay as it was, where PlayUpper would make it invalid.
void ActionCtrl::PlayNoBlendUpper(tl_int32 index, tl_int32 animId, tl_int8 flag) {
  const tl_int32 a = GetUpperPlaySlot(index), b = GetLowerPlaySlot(index);
  MediatorHandle upper = kInvalidMediatorHandle, lower = kInvalidMediatorHandle;
  if (chrCtrl && a >= 0) upper = chrCtrl->PlayAnimNoBlend(animId, a, flag);
  if (chrCtrl && b >= 0) lower = chrCtrl->PlayAnimNoBlend(animId, b, flag);
  if (a >= 0 || b >= 0) upperPlay = a >= 0 ? upper : lower;
  OnActionAnimChanged(animId >= 0);
}

// The upper half plays too, but its handle is not kept; lowerPlay changes only if the index has a
// lower slot.
void ActionCtrl::PlayNoBlendLower(tl_int32 index, tl_int32 animId, tl_int8 flag) {
  const tl_int32 a = GetUpperPlaySlot(index), b = GetLowerPlaySlot(index);
  MediatorHandle lower = kInvalidMediatorHandle;
  if (chrCtrl && a >= 0) chrCtrl->PlayAnimNoBlend(animId, a, flag);
  if (chrCtrl && b >= 0) lower = chrCtrl->PlayAnimNoBlend(animId, b, flag);
  if (b >= 0) lowerPlay = lower;
  OnActionAnimChanged(animId >= 0);
}

// syncIndex is looked up in the upper table for both halves, so values above 10 act like a
// negative one. mode goes to the upper slot only.
void ActionCtrl::PlayHeldUpper(tl_int32 syncIndex, tl_int32 animId, tl_int32 index, tl_int8 flag, tl_int32 mode) {
  const tl_int32 a = GetUpperPlaySlot(index), b = GetLowerPlaySlot(index);
  const tl_int32 v = syncIndex < 0 ? -1 : GetUpperPlaySlot(syncIndex);
  MediatorHandle upper = kInvalidMediatorHandle, lower = kInvalidMediatorHandle;
  if (chrCtrl && a >= 0) upper = chrCtrl->PlayAnimHeld(animId, a, v, flag, mode);
  if (chrCtrl && b >= 0) lower = chrCtrl->PlayAnimHeld(animId, b, v, flag, 0);
  if (a >= 0 || b >= 0) upperPlay = a >= 0 ? upper : lower;
  OnActionAnimChanged(animId >= 0);
}

void ActionCtrl::PlayHeldLower(tl_int32 syncIndex, tl_int32 animId, tl_int32 index, tl_int8 flag) {
  const tl_int32 a = GetUpperPlaySlot(index), b = GetLowerPlaySlot(index);
  const tl_int32 v = syncIndex < 0 ? -1 : GetUpperPlaySlot(syncIndex);
  MediatorHandle lower = kInvalidMediatorHandle;
  if (chrCtrl && a >= 0) chrCtrl->PlayAnimHeld(animId, a, v, flag, 0);
  if (chrCtrl && b >= 0) lower = chrCtrl->PlayAnimHeld(animId, b, v, flag, 0);
  if (b >= 0) lowerPlay = lower;
  OnActionAnimChanged(animId >= 0);
}

bool ActionCtrl::KnowsAnim(tl_int32 animId) const { return chrCtrl && chrCtrl->animCtrl && chrCtrl->animCtrl->HasAnim(animId); }

namespace {
// The master weight of a slot its handle still owns.
void AcSetWeight(ChrCtrl* ctrl, const MediatorHandle& h, tl_float32 w) {
  if (ctrl && ctrl->animMediator && ctrl->animMediator->IsHandleValid(h)) ctrl->animMediator->SetMasterWeight(h, w);
}
}  // namespace

// With a weight not above 0 or an unknown animation nothing plays, yet OnActionAnimChanged still
// runs and closes the windows.
void ActionCtrl::PlayWeighted(tl_int32 index, tl_int32 animId, tl_float32 weight, tl_int8 flag, tl_int32 subIndex) {
  if (chrCtrl && weight > 0.0f && KnowsAnim(animId)) {
    const tl_int32 a = GetUpperPlaySlot(index), b = GetLowerPlaySlot(index);
    if (a >= 0) chrCtrl->SetSubAnim(animId, a, flag, weight, true, subIndex);
    if (b >= 0) chrCtrl->SetSubAnim(animId, b, flag, weight, true, subIndex);
  }
  OnActionAnimChanged(animId >= 0);
}

// Plays animId with weightAnimId mixed in by weight: 0 plays animId alone, 1 plays weightAnimId
// alone as the main animation, and 0.3 gives the main one 0.7 and the sub one 0.3. While bit 13 is
// set, the sub animation is loaded at weight 0 and no speeds are matched.
void ActionCtrl::PlayBlended(tl_int32 index, tl_int32 animId, tl_int32 weightAnimId, tl_float32 blend, tl_int8 flag,
                             tl_float32 weight) {
  // Read once up front, because OnActionAnimChanged can clear bit 13 before the later tests.
  const bool held = (flags.controlFlags & AcBit(13)) != 0;
  tl_float32 w = weight;
  bool keep = w != 0.0f && w != 1.0f;
  if (held) {
    w = 0.0f;
    keep = true;
  }
  // Without the second animation there is nothing to mix: animId plays alone at full weight,
  // whatever weight was asked for.
  if (!KnowsAnim(weightAnimId)) {
    flags.controlFlags &= ~AcBit(13);
    w = 0.0f;
    keep = false;
  }
  tl_int32 main = animId;
  // The bit 13 case never gets here, since its weight was already set to 0 above.
  if (w == 1.0f) {
    main = weightAnimId;
    w = 0.0f;
  }
  const tl_int32 a = GetUpperPlaySlot(index), b = GetLowerPlaySlot(index);
  MediatorHandle upper = kInvalidMediatorHandle;
  if (chrCtrl && a >= 0) {
    upper = chrCtrl->PlayAnim(main, a, flag, blend, 0);
    AcSetWeight(chrCtrl, upper, 1.0f - w);
  }
  if (chrCtrl && b >= 0) {
    lowerPlay = chrCtrl->PlayAnim(main, b, flag, blend, 0);
    if ((flags.controlFlags & (AcBit(0) | AcBit(1))) && chrCtrl->animMediator) chrCtrl->animMediator->SetKeepTime(true);
    AcSetWeight(chrCtrl, lowerPlay, 1.0f - w);
  }
  OnActionAnimChanged(main >= 0);
  if (!keep || !chrCtrl) return;
  if (KnowsAnim(weightAnimId) && KnowsAnim(animId)) {
    if (a >= 0) chrCtrl->SetSubAnim(weightAnimId, a, flag, w, false, 0);
    if (b >= 0) subPlay = chrCtrl->SetSubAnim(weightAnimId, b, flag, w, false, 0);
    OnActionAnimChanged(weightAnimId >= 0);
  }
  if (held) return;
  // Both cycles last d: the blend of the two durations by the weight.
  AnimMediator* mediator = chrCtrl->animMediator;
  AnimCtrl* anim = chrCtrl->animCtrl;
  if (!mediator || !anim) return;
  const tl_float32 t = anim->GetAnimDuration(main), u = anim->GetAnimDuration(weightAnimId);
  // Durations of 1 s and 2 s at weight 0.25 give d = 1.25: the main animation runs at 0.8 and the
  // sub one at 1.6, so each cycle takes 1.25 s and the feet stay in step.
  const tl_float32 d = (u - t) * w + t;
  if (!(d > 0.0f)) return;
  // The lower handle is preferred because subPlay also comes from the lower slot.
  const MediatorHandle& mainHandle = mediator->IsHandleValid(lowerPlay) ? lowerPlay : upper;
  mediator->SetPlaybackSpeed(mainHandle, t / d);
  mediator->SetSubAnimPlaybackSpeed(subPlay, u / d);
}

// Plays directly in slot 26 without keeping the handle, so the lower-body id does not show it. An
// unknown animation still resets the action windows.
void ActionCtrl::PlayPartialDamageAnim(tl_int32 animId, tl_float32 blendRate) {
  if (chrCtrl && KnowsAnim(animId)) {
    const MediatorHandle h = chrCtrl->PlayAnim(animId, 26, 0, 0.0f, 0);
    AcSetWeight(chrCtrl, h, blendRate);
  }
  OnActionAnimChanged(animId >= 0);
}

// An overlay in slot 27 beside the action: OnActionAnimChanged is not called, so windows and
// actionTime go on untouched. A call while the last overlay still plays does nothing, so repeated
// calls do not restart it.
void ActionCtrl::PlayExtraAnim(tl_int32 animId, tl_float32 weight) {
  if (!chrCtrl || !KnowsAnim(animId)) return;
  AnimMediator* mediator = chrCtrl->animMediator;
  if (!mediator || !mediator->IsHandleValid(extraPlay) || !mediator->IsHandleActive(extraPlay))
    extraPlay = kInvalidMediatorHandle;
  if (extraPlay.animId >= 0) return;
  extraPlay = chrCtrl->PlayAnim(animId, 27, 0, 0.0f, 0);
  AcSetWeight(chrCtrl, extraPlay, weight);
}

// Goes from the current lower id to the one 40 above it, in the same slot: 300 becomes 340. As
// lowerPlay then holds 340, another call looks for 380. The action itself is not reported as
// changed.
void ActionCtrl::SwitchToAltLowerAnim() {
  if (!chrCtrl || lowerPlay.animId < 0 || !KnowsAnim(lowerPlay.animId + 40)) return;
  lowerPlay = chrCtrl->PlayAnimHeld(lowerPlay.animId + 40, lowerPlay.slot, lowerPlay.slot, 0, 0);
}

// Records a hit for the scripts to react to. An absorbed hit is rated with attack value 0, and
// without a character the hit's own levelField is the level.
void ActionCtrl::RequestDamage(const ActionDamageHit& hit, tl_int32 kind, tl_int32 direction) {
  ChrIns* chr = chrCtrl ? chrCtrl->chrIns : nullptr;
  const bool weakPoint = (flags.actionBits & AcBit(5)) != 0;
  const tl_int32 attack = hit.absorbed ? 0 : hit.attackValue;
  const tl_int32 level = chr ? GetActionCtrlLinks().GetDamageLevel(*chr, attack, hit.levelField, weakPoint) : hit.levelField;
  auto setBit = [this](tl_int32 bit, bool on) {
    if (on)
      flags.controlFlags |= AcBit(bit);
    else
      flags.controlFlags &= ~AcBit(bit);
  };
  setBit(17, (hit.flags & 4u) != 0);
  setBit(18, hit.damageCount > 1);
  // A hit with neither a kind nor a level above 0 leaves the damage recorded earlier untouched.
  if (kind != ActionFlags::kDamageKindNone || level > 0) {
    flags.controlFlags &= ~AcBit(13);
    flags.damageKind = kind;
    flags.damageDir = direction;
    flags.damageLevel = level;
    flags.guardLevel = hit.guardLevel;
    flags.atkAttr = hit.atkAttr;
    flags.spAttr = hit.spAttr;
    // Only these levels, or a hit while bit 5 of actionBits is set, store the direction that
    // FaceDamageDirection turns to; other hits keep the previous one.
    if (level == 4 || level == 7 || level == 9 || level == 10 || weakPoint) damageDirection = hit.direction;
  }
  // Follows the latest hit even if it was not recorded above: one with all four damage parts at 0
  // clears both marks.
  const bool hitSomething = hit.damage[0] > 0.0f || hit.damage[1] > 0.0f || hit.damage[2] > 0.0f || hit.damage[3] > 0.0f;
  if (hitSomething) {
    flags.actionBits |= AcBit(2);
  } else {
    flags.actionBits &= ~AcBit(2);
  }
  setBit(15, hitSomething);
}

// Turns the character about the vertical axis only, keeping the pitch: direction (0, 0, 1) gives
// yaw 0 and (1, 0, 0) gives a quarter turn. A zero direction also gives yaw 0, as the length test
// avoids dividing by it.
void ActionCtrl::FaceDamageDirection() {
  ChrIns* chr = chrCtrl ? chrCtrl->chrIns : nullptr;
  if (!chr) return;
  const Vec4& d = damageDirection;
  const tl_float32 len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  const tl_float32 x = len > 0.0f ? d.x / len : 0.0f, z = len > 0.0f ? d.z / len : 0.0f;
  const Vec4 current = chrCtrl->GetAngles();
  const tl_float32 angles[4] = {current.x, std::atan2(x, z), 0.0f, 0.0f};
  GetChrWorldLinks().SetRotationAngles(*chr, angles);
}

// Falling is what remains when the character is neither landed nor sliding and bit 13 of
// actionFlags is clear. Without a physics character the answer is false.
bool ActionCtrl::IsFalling() const {
  ChrIns* chr = chrCtrl ? chrCtrl->chrIns : nullptr;
  if (!chr || !chrCtrl->havokChara) return false;
  ActionCtrlLinks& links = GetActionCtrlLinks();
  if (links.AskChr(*chr, ActionChrFact::Landed, 0)) return false;
  if (links.AskChr(*chr, ActionChrFact::Sliding, 0)) return false;
  return (flags.actionFlags & AcBit(13)) == 0;
}

void ActionCtrl::CheckMapAction(ChrManipulator* m) {
  // Cleared first, so a failed test does not leave the wall of an earlier step in place.
  flags.mapActionState = -1;
  ChrIns* chr = chrCtrl ? chrCtrl->chrIns : nullptr;
  tl_int32 attribute = -1;
  Vec4 n = {0.0f, 0.0f, 0.0f, 0.0f};
  ActionCtrlLinks& links = GetActionCtrlLinks();
  if (chr && m && links.GetWallContact(*chrCtrl, &attribute, &n) && attribute >= 90 && !links.IsAiming(*chr)) {
    const tl_int32 index = attribute - 90;
    // Wall attributes from 90 up map to actions from 0. Only three angles exist, so attribute 95
    // is tested with angle 0 but still reported as action 5.
    const tl_float32 t = wallClimbAngles[index >= 0 && index <= 2 ? index : 0];
    constexpr tl_float32 kDeg = 3.14159265358979f / 180.0f;
    const Vec4 face = chrCtrl->GetFaceDirection();
    const tl_float32 facing = -(n.x * face.x + n.y * face.y + n.z * face.z);
    const tl_float32 moveLen = std::sqrt(m->moveDir.x * m->moveDir.x + m->moveDir.y * m->moveDir.y +
                                         m->moveDir.z * m->moveDir.z);
    // As facing is minus the cosine between normal and face direction, this holds when the two are
    // less than t degrees apart: t = 30 accepts up to 30 degrees, t = 0 nothing. The length test
    // ignores a barely moved stick and keeps the division below away from 0.
    if (std::cos((180.0f - t) * kDeg) > facing && moveLen > 0.1f) {
      const Vec4 forward = chrCtrl->GetNegatedForwardVector();
      const tl_float32 along = (m->moveDir.x * forward.x + m->moveDir.y * forward.y + m->moveDir.z * forward.z) / moveLen;
      // The stick must also point within 45 degrees of the negated forward vector.
      if (std::cos(3.14159265358979f / 4.0f) < along) {
        flags.mapActionState = index;
        flags.actionFlags |= AcBit(0);
      }
    }
  }
  // The debug switch overrides the result: a toggle of aiming reports action 0 without any wall.
  if (mapActionTest && m && m->aimToggle) flags.mapActionState = 0;
}

namespace {

// The page's live labels by number.
void DrawActionLabel(ActionCtrl* ac, DbgMenuDraw& draw, tl_int32 item) {
  ChrCtrl* ctrl = ac->chrCtrl;
  const bool anim = ctrl && ctrl->animCtrl;
  ChrIns* chr = ctrl ? ctrl->chrIns : nullptr;
  const ActionFlags& f = ac->flags;
  switch (item) {
    case 0:
      // An id of -1 means that the handle's animation no longer holds its slot; "none" means there
      // is no animation controller.
      if (anim)
        draw.PrintLineF(u"[UpperBody]  AnimationId = %d", ac->GetUpperAnimId());
      else
        draw.PrintLineF(u"[UpperBody]  AnimationId = none");
      break;
    case 1:
      if (anim)
        draw.PrintLineF(u"[LowerBody]  AnimationId = %d", ac->GetLowerAnimId());
      else
        draw.PrintLineF(u"[LowerBody]  AnimationId = none");
      break;
    case 2:
      draw.PrintLineF(u"受動状態|PassiveStateId:%d count:%d", ac->GetStateId(0), ac->machines[0].stepCount);
      break;
    case 3:
      draw.PrintLineF(u"能動状態|ActiveStateId:%d count:%d", ac->GetStateId(1), ac->machines[1].stepCount);
      break;
    case 4:
      draw.PrintLineF(u"VaRerez行動タイプ [%d]", ac->actionType);
      break;
    case 5:
      draw.PrintLineF(u"落下しているか:%d", ac->IsFalling() ? 1 : 0);
      break;
    case 6:
      draw.PrintLineF(u"着地しているか:%d",
                      chr && ctrl->havokChara ? GetActionCtrlLinks().AskChr(*chr, ActionChrFact::Landed, 0) : 0);
      break;
    default: {
      // Item 7 shows request kind 0 alone. isCancelAtk also reads 1 while script input is open,
      // because UpdateComboInput accepts a press in either case.
      const bool vaRerezInput = f.IsVaRerezInput();
      draw.PrintLineF(
          u"右手情報　isAnimCancel:[%d(%d)] isLACBegin:[%d] isLACCancel:[%d] isPushCombo:[%d] isCancelAtk:[%d] "
          u"isVaRerezInput:[%d]",
          f.isAnimCancel[0] ? 1 : 0, ac->anyAnimCancel ? 1 : 0, f.isLACBegin[0] ? 1 : 0, f.isLACCancel[0] ? 1 : 0,
          ac->isPushCombo[0] ? 1 : 0, (f.isCancelAtk[0] || vaRerezInput) ? 1 : 0, vaRerezInput ? 1 : 0);
      break;
    }
  }
}

}  // namespace

void ActionCtrl::BuildDebugMenu(DbgMenuNode* parent) {
  // debugNode guards against a second page; the items hold pointers into this object, which the
  // destructor's RemoveDebugMenu takes away again.
  if (!parent || debugNode) return;
  debugNode = AddDbgMenuStaticLabelNode(parent, u"Action");
  if (!debugNode) return;
  // The count must match DrawActionLabel: cases 0 to 6, with 7 falling to its default.
  for (tl_int32 item = 0; item < 8; ++item)
    AddDbgMenuCallbackItem<ActionCtrl>(debugNode, this, nullptr, DrawActionLabel, item);
  DbgMenuAddOwned(debugNode, NewDbgMenuTweaker_Bool<15>(u"VaRerezからプリントログを許可するか %s", &vaRerezPrintLog, 1));
  DbgMenuAddOwned(debugNode, NewDbgMenuTweaker_Bool<15>(u"マップアクションテスト有効か %s", &mapActionTest, 1));
  // "[マップアクション %d] 壁のぼり有効角度 %%f" with the map action's number.
  static const tl_wchar* const kClimbLabels[3] = {u"[マップアクション 0] 壁のぼり有効角度 %f",
                                                 u"[マップアクション 1] 壁のぼり有効角度 %f",
                                                 u"[マップアクション 2] 壁のぼり有効角度 %f"};
  for (tl_int32 i = 0; i < 3; ++i)
    DbgMenuAddOwned(debugNode, new DbgMenuTweaker<tl_float32>(&wallClimbAngles[i], kClimbLabels[i], 0.0f, 180.0f, 1.0f,
                                                              0, 1.0f));
  DbgMenuAddOwned(debugNode, NewDbgMenuTweaker_Bool<15>(u"弓用の旋回アニメを使うか %s", &bowTurnAnim, 1));
  static const tl_wchar* const kFrameLabels[4] = {
      u"右手大攻撃入力受付時間（フレーム） %f", u"右手大攻撃アニメキャンセル開始時間（フレーム） %f",
      u"左手大攻撃入力受付時間（フレーム） %f", u"左手大攻撃アニメキャンセル開始時間（フレーム） %f"};
  // Paired with the labels by position: input then cancel for the right hand (entry 0), then the
  // same for the left (entry 1).
  tl_float32* const frames[4] = {&heavyAttackInputFrames[0], &heavyAttackCancelFrames[0], &heavyAttackInputFrames[1],
                                 &heavyAttackCancelFrames[1]};
  for (tl_int32 i = 0; i < 4; ++i)
    DbgMenuAddOwned(debugNode, new DbgMenuTweaker<tl_float32>(frames[i], kFrameLabels[i], 0.0f, 100.0f, 1.0f, 0, 1.0f));
  BuildActionFlagsDebugPage(debugNode, &flags);
}

void ActionCtrl::RemoveDebugMenu() { DbgMenuRemoveOwned(debugNode); }

namespace {

// The live values of the page, by item number.
void DrawFlagsValue(ActionFlags* f, DbgMenuDraw& draw, tl_int32 item) {
  switch (item) {
    case 0:
      draw.PrintLineF(u"イベントVaRerezビットフラグ : %d", static_cast<tl_int32>(f->eventBits));
      break;
    case 1:
      draw.PrintLineF(u"アクションイベント番号 : %d", f->actionEventNo);
      break;
    case 2:
      draw.PrintLineF(u"マップアクション状態(-1:無効) : %d", f->mapActionState);
      break;
    case 3:
      draw.PrintLineF(u"イベントへ渡すメッセージID(VaRerez→イベント) : %d", f->messageId);
      break;
    default:
      break;
  }
}

// The six cancel labels, by label number: the word and bit each shows.
struct CancelLabel {
  // A pointer to member lets one table name fields of different words; the flags object is
  // supplied when the label is drawn or toggled.
  const tl_wchar* text;
  tl_uint32 ActionFlags::*word;
  tl_uint32 bit;
};
// The position in this table is the label number, and ToggleCancelLabel allows changes to the
// first four only, so a new entry in front would shift what can be toggled.
const CancelLabel kCancelLabels[6] = {
    {u"連続攻撃キャンセル|Ai Combo Atk Cancel:%d", &ActionFlags::cancelFlags, 1u << 0},
    {u"移動キャンセル|Ai Move Cancel:%d", &ActionFlags::actionFlags, 1u << 5},
    {u"ステップキャンセル|Ai Step Cancel:%d", &ActionFlags::cancelFlags, 1u << 1},
    {u"攻撃キャンセル|Ai Atk Cancel:%d", &ActionFlags::cancelFlags, 1u << 4},
    {u"精密射撃無効|Disable Snipe mode:%d", &ActionFlags::actionFlags2, 1u << 27},
    {u"ゴールレベルで連続攻撃キャンセル|Ai Combo Atk Cancel for Goal:%d", &ActionFlags::miscBits, 1u << 5},
};

void DrawCancelLabel(ActionFlags* f, DbgMenuDraw& draw, tl_int32 label) {
  const CancelLabel& l = kCancelLabels[label];
  draw.PrintLineF(l.text, ((f->*l.word) & l.bit) ? 1 : 0);
}

// Labels 0 to 3 flip the bit they show when chosen.
void ToggleCancelLabel(ActionFlags* f, const DbgMenuInput& input, tl_int32 label) {
  if (label > 3 || !(input.flags & DbgMenuInput::kDecide)) return;
  const CancelLabel& l = kCancelLabels[label];
  f->*l.word ^= l.bit;
}

}  // namespace

// The page keeps pointers into f, so f must live as long as the page. Null when the page could not
// be added.
DbgMenuStaticLabelNode* BuildActionFlagsDebugPage(DbgMenuNode* parent, ActionFlags* f) {
  DbgMenuStaticLabelNode* page = AddDbgMenuStaticLabelNode(parent, u"ActionFlags");
  if (!page) return nullptr;
  for (tl_int32 item = 0; item < 3; ++item) AddDbgMenuCallbackItem<ActionFlags>(page, f, nullptr, DrawFlagsValue, item);
  DbgMenuAddOwned(page, new DbgMenuTweaker<signed char>(&f->ladderState, u"はしごアクション状態 %d", -128, 127, 1, 0, 1.0f));
  // Taken by reference, since the tweaker needs the address of the array entry itself; a copy
  // would be gone after the loop.
  for (tl_int32& id : f->commandIds)
    DbgMenuAddOwned(page, new DbgMenuTweaker<tl_int32>(&id, u"イベントから渡されるコマンドID(イベント→VaRerez) %d", -1,
                                                        99999999, 1, 0, 1.0f));
  // Added apart from items 0 to 2 so that the outgoing message id appears below the incoming
  // command ids.
  AddDbgMenuCallbackItem<ActionFlags>(page, f, nullptr, DrawFlagsValue, 3);
  // Shown in the order 0, 5, 1, 2, 3, 4.
  static const tl_int32 kOrder[6] = {0, 5, 1, 2, 3, 4};
  for (tl_int32 label : kOrder) AddDbgMenuCallbackItem<ActionFlags>(page, f, ToggleCancelLabel, DrawCancelLabel, label);
  return page;
}

}  // namespace NS_ZARN
