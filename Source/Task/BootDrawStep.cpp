#include "Source/Task/BootDrawStep.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(BootDrawStep);
ZARN_IMPLEMENT_STEP(DbgDispStep);

const BootDrawStep::StateFunction BootDrawStep::kStates[1] = {&BootDrawStep::Idle};
const DbgDispStep::StateFunction DbgDispStep::kStates[1] = {&DbgDispStep::Idle};

BootDrawStep::BootDrawStep() : Step(kStates, 1) {}

void BootDrawStep::Idle(float, TaskItem*) {}

DbgDispStep::DbgDispStep() : Step(kStates, 1) {}

void DbgDispStep::Idle(float, TaskItem*) {}

}  // namespace NS_ZARN
