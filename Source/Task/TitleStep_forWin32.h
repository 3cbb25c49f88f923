// The title flow on task line 2. Its states (notices, save-data checks, logo, title
// movie, title menu, play) come with the menus and the save data; until then the step
// idles, as the title flow does while the title menu waits, and the program ends when
// its window closes.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

class TitleStep_forWin32 : public Step<TitleStep_forWin32> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TitleStep_forWin32();

 private:
  void Idle(float dt, TaskItem* item);
  static const StateFunction kStates[1];
};

}  // namespace NS_ZARN
