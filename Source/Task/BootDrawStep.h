// The boot-draw step (the loading indicator) and the debug-display step. Both run
// for the rest of the program; what they draw comes with the graphics system, so
// until then they idle.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

class BootDrawStep : public Step<BootDrawStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  BootDrawStep();

 private:
  void Idle(float dt, TaskItem* item);
  static const StateFunction kStates[1];
};

class DbgDispStep : public Step<DbgDispStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  DbgDispStep();

 private:
  void Idle(float dt, TaskItem* item);
  static const StateFunction kStates[1];
};

}  // namespace NS_ZARN
