/*
 * Runs a timed cross-fade between two ids: a request picks the pair and the duration, and
 * advancing turns elapsed time into the factor.
 */
#include "Source/DrawParam/ParamBlend.h"

namespace NS_ZARN {

void ParamBlend::RequestTarget(tl_int16 id, tl_float32 newDuration) {
  if (newDuration < 0.0f) {
    fromId = toId = id;
    duration = newDuration;
    elapsed = 0.0f;
    factor = 0.0f;
    return;
  }
  if (id == toId) return;
  if (id >= 0 && toId >= 0) {
    if (id == fromId && newDuration == duration) {
      // With 0.5 of 2 seconds elapsed the factor is 0.25; reversed, elapsed becomes 1.5 and the
      // factor 0.75, the same mix.
      elapsed = duration - elapsed;
      fromId = toId;
      toId = id;
      factor = duration > 0.0f ? elapsed / duration : 0.0f;
    } else {
      toId = id;
      duration = newDuration;
      elapsed = 0.0f;
      factor = 0.0f;
    }
    return;
  }
  fromId = toId = id;
  duration = -1.0f;
  elapsed = 0.0f;
  factor = 0.0f;
}

void ParamBlend::Advance(tl_float32 dt) {
  if (toId == fromId) return;
  elapsed += dt;
  if (elapsed >= duration) {
    fromId = toId;
    duration = -1.0f;
    elapsed = 0.0f;
    factor = 0.0f;
  } else {
    factor = elapsed / duration;
  }
}

}  // namespace NS_ZARN
