/*
 * Derives the four words from one seed; words[0] is taken before the first Rand48Next.
 */
#include "ClassLibrary/Extended/Serialize/TLSeededState.h"

#include "Math/Random.h"

void TLSeededState::Seed(tl_uint32 seed) {
  Rand48State state;
  Rand48Seed(&state, static_cast<tl_int32>(seed));
  words[0] = state.high;
  for (tl_uint32 k = 1; k < 4; ++k) {
    Rand48Next(&state);
    words[k] = state.high;
  }
}
