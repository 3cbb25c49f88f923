// The state machine of an effect definition: its states in one state array, each state
// with its triggers (a condition, an integer expression tree, and the state it leads to)
// and its actions (an action id and the action's parameter set). An instance starts in
// state 0; each update asks its current state's triggers in order and the first whose
// condition is not zero names the next state, whose actions then run.
//
// The table of a state array comes from the library's small-object heap and holds its
// records end to end; a record is built and destroyed in place. States, triggers and
// conditions read from an effect image belong to the image and are never destroyed one
// by one (the definition does not release an image's array).
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectStateArray.h"

namespace QFX {

class FXEffectState;
class FXInstance;
class FXManager;
template <class T>
class FXEvaluatable;

class FXEffectTrigger {
 public:
  // The target state when the condition (with the instance and its manager) is not 0;
  // null otherwise and without a condition.
  FXEffectState* Check(FXInstance* instance, FXManager* manager) const;

  FXEvaluatable<tl_int32>* condition = nullptr;
  FXEffectState* target = nullptr;
};

class FXEffectAction {
 public:
  tl_int32 id = 0;
  FXParamSet params;
};

class FXEffectState {
 public:
  // Not loaded: no tables, both counts -1.
  FXEffectState() = default;
  // A loaded state gives back its action table (destroying the actions in ascending
  // order) and then its trigger table (destroying each condition tree), both to the
  // library's small-object heap; both counts become -1. Nothing for a state not loaded.
  ~FXEffectState();
  FXEffectState(const FXEffectState&) = delete;
  FXEffectState& operator=(const FXEffectState&) = delete;

  bool IsLoaded() const { return triggerCount >= 0 && actionCount >= 0; }
  // The target of the first firing trigger in order; null when none fires.
  FXEffectState* CheckTriggers(FXManager* manager, FXInstance* instance) const;
  // Offers each action in order to the manager's handlers (the action's id and its set).
  void RunActions(FXManager* manager, FXInstance* instance) const;

  // Tables of the small-object heap, made by whoever loads the state: triggerCount
  // triggers and actionCount actions, each built in place.
  static FXEffectTrigger* AllocateTriggers(tl_int32 count);
  static FXEffectAction* AllocateActions(tl_int32 count);

  FXEffectTrigger* triggers = nullptr;
  FXEffectAction* actions = nullptr;
  tl_int32 triggerCount = -1;
  tl_int32 actionCount = -1;
};

}  // namespace QFX
