#include "Source/Task/TitleStep_forWin32.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(TitleStep_forWin32);

const TitleStep_forWin32::StateFunction TitleStep_forWin32::kStates[1] = {&TitleStep_forWin32::Idle};

TitleStep_forWin32::TitleStep_forWin32() : Step(kStates, 1) {}

void TitleStep_forWin32::Idle(float, TaskItem*) {}

}  // namespace NS_ZARN
