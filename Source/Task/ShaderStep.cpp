#include "Source/Task/ShaderStep.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(ShaderStep);

const ShaderStep::StateFunction ShaderStep::kStates[1] = {&ShaderStep::Finish};

ShaderStep::ShaderStep() : Step(kStates, 1) {}

void ShaderStep::Finish(float, TaskItem*) { state_ = -1; }

}  // namespace NS_ZARN
