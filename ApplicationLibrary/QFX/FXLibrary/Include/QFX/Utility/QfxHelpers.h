// Small helpers every part of the effects library shares: its 15-bit random numbers and
// the conversions of floating-point values to counts and capacities.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace QFX {

// The library's 15-bit generator: next = next * 1103515245 + 12345, the result
// (next / 65536) mod 32768, seeded with 1. One state, used on the effects-update thread
// only (no lock). The C library's rand is never called.
tl_int32 QfxRand();
// Restarts the generator at a seed (1 is the start-up seed).
void QfxSeedRand(tl_uint32 seed);
// Tests only: the next `count` draws answer these values in turn (each taken mod 32768)
// instead of advancing the state; null or 0 ends the script.
void QfxSetRandScript(const tl_int32* values, tl_int32 count);

// Truncation toward zero; NaN and values outside the 64-bit range give
// 0x8000000000000000.
tl_int64 TruncToInt64(tl_float64 value);
// Truncation toward zero, saturated to the 32-bit range; NaN gives 0.
tl_int32 TruncToInt32Saturating(tl_float64 value);

}  // namespace QFX
