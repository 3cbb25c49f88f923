#include "Source/Task/SoundStep.h"

#include "Source/Sound/ZarnSoundSystem.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(SoundStep);

const SoundStep::StateFunction SoundStep::kStates[2] = {&SoundStep::RequestBanks, &SoundStep::Finish};

SoundStep::SoundStep() : Step(kStates, 2) {}

void SoundStep::RequestBanks(float, TaskItem*) {
  // The sound system releases the main banks it has flagged as loaded and requests the
  // four again; they load in the sound library's own time.
  if (ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance()) sound->LoadMainSoundBanks();
  state_ = 1;
}

// The bank requests are not bound to this step, so nothing holds it back.
void SoundStep::Finish(float, TaskItem*) { state_ = -1; }

}  // namespace NS_ZARN
