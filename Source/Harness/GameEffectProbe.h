// The probe effect (--probe game-effect): measures the game's effects manager on the
// running game. One effect, the sample's effect 110 (a billboard with a sound that ends by
// its own action), is spawned through a handle at the probe's 20th frame or later (once the
// effect is loaded and the effects script, when it runs, has taken its figures of the
// small-object heaps the two share) and moved along a test path every frame until it
// ends. The program's effects links call it around the manager's step only when the probe
// is asked for, and tell its figures in their end-of-run line.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace NS_ZARN {

class zarnFxManagerBase;

// Made on `heap` (false when it could not be).
bool GameEffectProbeStart(TLKR::TLAllocator* heap);
bool GameEffectProbeIsRunning();
// Before the manager's step: spawns the effect when its frame has come, else moves it
// along its path. After it: whether the effect lives and follows the path, or has ended.
void GameEffectProbeBeforeStep(zarnFxManagerBase& manager);
void GameEffectProbeAfterStep(zarnFxManagerBase& manager);

// Those of a probe that never spawned when none runs.
struct GameEffectProbeFigures {
  tl_int32 effect;
  tl_int32 spawned;
  tl_int32 spawnFrame;
  tl_int32 framesAlive;
  tl_int32 framesFollowed;
  tl_int32 endedAtFrame;
  tl_int32 emptyAfterEnd;
};
GameEffectProbeFigures GetGameEffectProbeFigures();
// Lets go of the effect (its handle unbound) before the manager goes.
void GameEffectProbeLetGo();
// Destroys the probe.
void GameEffectProbeStop();

}  // namespace NS_ZARN
