// A timed blend between two entries of a draw-parameter bank: the entry shown (from), the
// entry blended towards (to) and the factor between them; the bank cross-fade tracker
// (DrawParamLerpState) of the draw parameters, the lerp-bank lights and the renderer's
// models. On the command stream it is 16 bytes: the two 16-bit ids, then factor,
// duration and elapsed time.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct ParamBlend {
  tl_int16 fromId = -1;
  tl_int16 toId = -1;
  tl_float32 factor = 0.0f;
  tl_float32 duration = 0.0f;  // -1 once a transition has ended or for an immediate change
  tl_float32 elapsed = 0.0f;

  // Moves towards id over duration seconds. A negative duration changes at once (both ids
  // := id, the duration kept, elapsed and factor 0); the running target again changes
  // nothing; asking for the current source with the running duration turns the
  // transition round midway; another valid id starts a new transition from the current
  // source; a negative id or target changes at once with duration -1.
  void RequestTarget(tl_int16 id, tl_float32 duration);
  // Advances a running transition by dt seconds; one that reaches its duration ends with
  // from = to, duration -1 and factor 0.
  void Advance(tl_float32 dt);
  void Reset() { *this = ParamBlend(); }

  // The tracker's own names: Init (both ids -1), InitWith (settled at the id), SetTarget
  // (RequestTarget) and Step (Advance).
  void Init() { Reset(); }
  void InitWith(tl_int16 id) {
    Reset();
    fromId = toId = id;
  }
  void SetTarget(tl_int16 id, tl_float32 newDuration) { RequestTarget(id, newDuration); }
  void Step(tl_float32 dt) { Advance(dt); }
};

typedef ParamBlend DrawParamLerpState;

}  // namespace NS_ZARN
