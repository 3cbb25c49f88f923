// The boot step that (re)loads the game's four sound banks ("zarn_main", "zarn_smain",
// "voro_main", "voro_smain"). It requests them in its first frame and finishes in its
// second; the banks go on loading in the sound library's own time. The requests go
// to the sound manager, which comes with the sound library: until then the first
// state only moves on.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

class SoundStep : public Step<SoundStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  SoundStep();

 private:
  void RequestBanks(float dt, TaskItem* item);
  void Finish(float dt, TaskItem* item);
  static const StateFunction kStates[2];
};

}  // namespace NS_ZARN
