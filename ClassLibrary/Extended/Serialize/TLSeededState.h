// The effects' generator state: four words filled from one 32-bit seed by the engine's
// 48-bit linear congruential generator (its seeding step, then three further steps).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

struct TLSeededState {
  tl_uint32 words[4];
  // Each word is the upper 32 bits of a successive generator state.
  void Seed(tl_uint32 seed);
};
