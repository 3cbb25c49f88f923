/*
 * Supplies a 15-bit pseudo-random sequence that a script can override, and float-to-integer
 * truncations with defined results for NaN and out-of-range input.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/QfxHelpers.h"

#include <cmath>

namespace QFX {

namespace {

tl_uint32 g_next = 1;
const tl_int32* g_script = nullptr;
tl_int32 g_scriptLeft = 0;

}  // namespace

tl_int32 QfxRand() {
  // Scripted draws leave g_next alone, so the generated sequence resumes where it stopped; a
  // scripted -1 yields 32767.
  if (g_script && g_scriptLeft > 0) {
    const tl_int32 value = *g_script++;
    if (--g_scriptLeft == 0) g_script = nullptr;
    return static_cast<tl_int32>(static_cast<tl_uint32>(value) % 32768u);
  }
  g_next = g_next * 1103515245u + 12345u;
  return static_cast<tl_int32>((g_next / 65536u) % 32768u);
}

void QfxSeedRand(tl_uint32 seed) { g_next = seed; }

// The array is not copied and must stay valid until its last draw.
void QfxSetRandScript(const tl_int32* values, tl_int32 count) {
  g_script = count > 0 ? values : nullptr;
  g_scriptLeft = g_script ? count : 0;
}

tl_int64 TruncToInt64(tl_float64 value) {
  // 2^63 is exact as a double; the range is [-2^63, 2^63).
  if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) {
    // NaN lands here too, as it fails both comparisons.
    return static_cast<tl_int64>(0x8000000000000000ull);
  }
  return static_cast<tl_int64>(value);
}

tl_int32 TruncToInt32Saturating(tl_float64 value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<tl_int32>(value);
}

}  // namespace QFX
