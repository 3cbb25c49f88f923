// The platform-neutral twin of the Windows title step, started from the debug title
// list. It runs the title flow's state functions (TitleFlow) under its own numbers: the
// Windows state n is its state n + 1 up to 8 and n + 8 from 9 on. It differs in a
// leading start delay (state 0, which the constructor skips), an attention notice that
// takes the first pad pressing start or confirm as the active user, a storage selection
// through the save/load manager in place of the platform sign-in, seven states after
// state 9 that only pass the flow on, and a title menu without the settings screens.
//
// Seventy-eight states (entry 77 empty); when the task manager has its debug page, the
// step hangs its node "Title Step" there.
#pragma once

#include "Source/Task/Step.h"
#include "Source/Task/TitleFlow.h"

namespace NS_ZARN {

class TitleStep : public Step<TitleStep>, public TitleFlow {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 78;

  // Starts in state 1; the delay is what state 0 would wait.
  explicit TitleStep(tl_float32 startDelay);
  ~TitleStep() override;

  // Runs the state table only while the game manager exists.
  void Execute(float dt, TaskItem* item) override;

  // The state's name (the Windows step's names under the shifted numbers); null for
  // state 0, the passing states 10 to 16 and outside 0..76.
  static const char* GetStateName(tl_int32 state);
  // This step's number of a Windows state number.
  static tl_int32 FromWindowsState(tl_int32 windowsState);

  tl_float32 GetStartDelay() const { return startDelay_; }

 protected:
  tl_int32 MapState(tl_int32 windowsState) const override { return FromWindowsState(windowsState); }
  const char* CurrentStateName() const override { return GetStateName(state_); }

 private:
  template <void (TitleFlow::*F)(float, TaskItem*)>
  void Flow(float dt, TaskItem* item) {
    (static_cast<TitleFlow*>(this)->*F)(dt, item);
  }

  void StartDelay(float dt, TaskItem* item);
  void AttentionPads(float dt, TaskItem* item);
  void PassNow(float dt, TaskItem* item);
  void PassNextFrame(float dt, TaskItem* item);
  void PassToSixteen(float dt, TaskItem* item);
  void StorageSelectNeutral(float dt, TaskItem* item);
  void StorageSelectWaitNeutral(float dt, TaskItem* item);
  void StorageCheckNeutral(float dt, TaskItem* item);
  void StorageCheckWaitNeutral(float dt, TaskItem* item);
  void LanCutFlowNeutral(float dt, TaskItem* item);

  static const StateFunction kStates[kStateCount];

  tl_float32 startDelay_;
};

}  // namespace NS_ZARN
