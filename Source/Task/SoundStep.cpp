#include "Source/Task/SoundStep.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(SoundStep);

const SoundStep::StateFunction SoundStep::kStates[2] = {&SoundStep::RequestBanks, &SoundStep::Finish};

SoundStep::SoundStep() : Step(kStates, 2) {}

void SoundStep::RequestBanks(float, TaskItem*) {
  // The sound manager releases the banks it has flagged as loaded and requests the
  // four banks here, once it exists.
  state_ = 1;
}

// The bank requests are not bound to this step, so nothing holds it back.
void SoundStep::Finish(float, TaskItem*) { state_ = -1; }

}  // namespace NS_ZARN
