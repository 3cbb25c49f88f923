// The game flow from the first screen to play and back, on task line 2: the attention
// notice, the sign-in check, the option-slot read and the save-data checks (making new
// data or restoring damaged slots on request), the logo, the title movie and the
// press-start screen, the network check, the title menu with its new-game, load-game and
// settings choices, play through the in-game step and the return to the title after
// play, or the ending and play again on map m18_01_00_00. It never ends by itself; the
// program ends when the window closes.
//
// Seventy states (entry 69 empty); GetStateName gives the names of the debug display.
// When the task manager has its debug page, the step hangs its node "Title Step Win32"
// there: the current state and timers, the platform status and the failure switches.
// The states are the title flow's (TitleFlow), which the platform-neutral title step
// shares; the step waits while there is no game manager.
#pragma once

#include "Source/Task/Step.h"
#include "Source/Task/TitleFlow.h"

namespace NS_ZARN {

class TitleStep_forWin32 : public Step<TitleStep_forWin32>, public TitleFlow {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 70;

  // Creates the in-game step (task line 3) and keeps it; sets the game manager's
  // `networkWatch`; hangs the debug node.
  TitleStep_forWin32();
  ~TitleStep_forWin32() override;

  // Runs the state table only while the game manager exists.
  void Execute(float dt, TaskItem* item) override;

  // The state's name; null outside 0..68.
  static const char* GetStateName(tl_int32 state);

 protected:
  const char* CurrentStateName() const override { return GetStateName(state_); }

 private:
  // A table entry that runs a state function of the flow.
  template <void (TitleFlow::*F)(float, TaskItem*)>
  void Flow(float dt, TaskItem* item) {
    (static_cast<TitleFlow*>(this)->*F)(dt, item);
  }

  static const StateFunction kStates[kStateCount];
};

}  // namespace NS_ZARN
