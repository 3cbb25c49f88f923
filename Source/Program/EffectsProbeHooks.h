// The effects probe's hooks: the harness's effects script (Source/Harness/ZarnFxManagerRun,
// which measures the effects library beside the game) installs them when the program links
// it; the spine starts the run through them only when `--probe effects-script` asks for it,
// steps it in the frame's effects step, and stops it and tells its figures at the effects'
// shutdown. Without the harness there are none and the spine runs the game alone.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {
class FXCreatableEffect;
}

namespace NS_ZARN {

struct EffectsProbeHooks {
  // Made after the library started, on the effects heap; false when it could not be made.
  bool (*start)(TLKR::TLAllocator* heap);
  // The frame's effects step: the script, then its manager's update.
  void (*frame)(tl_float32 timeStep, QFX::FXCreatableEffect* definition);
  // A loaded definition and its effect id.
  void (*know)(tl_int32 effectId, QFX::FXCreatableEffect* definition);
  // Finalizes and destroys the run's manager (before the library shuts down).
  void (*stop)();
  bool (*isRunning)();
  // Stops a running run and tells its figures (behind --verbose).
  void (*finish)();
};

// The hooks stay the caller's (a static table); null removes them.
void SetEffectsProbeHooks(const EffectsProbeHooks* hooks);
const EffectsProbeHooks* GetEffectsProbeHooks();

}  // namespace NS_ZARN
