/*
 * Turns raw 32-bit draws into floats and ranged values, and supplies a seed from a replaceable
 * source or the runtime's timer. Both range methods take exactly one draw per call, whatever the
 * bounds.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXRandom.h"

#include <atomic>
#include <bit>

#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLTimer.h"

namespace QFX {

namespace {
std::atomic<tl_uint32 (*)()> g_seedSource{nullptr};
}

tl_float32 FXRandom::NextFloat01() {
  const tl_uint32 u = NextUInt();
  // The top 23 bits fill the mantissa of a float in [1, 2) and bit 8 rounds up, so a draw of
  // 0xFFFFFFFF gives exactly 1.0.
  const tl_uint32 bits = 0x3F800000u + (u >> 9) + ((u >> 8) & 1u);
  return static_cast<tl_float32>(static_cast<tl_float64>(std::bit_cast<tl_float32>(bits)) - 1.0);
}

tl_int32 FXRandom::RangeInt(tl_int32 lo, tl_int32 hi) {
  const tl_uint32 span = static_cast<tl_uint32>(hi) - static_cast<tl_uint32>(lo) + 1u;
  const tl_uint32 draw = NextUInt();
  // The full 32-bit range wraps span to 0, and the modulo below would then divide by zero.
  if (span == 0) return static_cast<tl_int32>(draw);
  return static_cast<tl_int32>(static_cast<tl_uint32>(lo) + draw % span);
}

tl_float32 FXRandom::RangeFloat(tl_float32 lo, tl_float32 hi) {
  const tl_float32 u = NextFloat01();
  const tl_float32 span = static_cast<tl_float32>(static_cast<tl_float64>(hi) - lo);
  return static_cast<tl_float32>(static_cast<tl_float64>(lo) + static_cast<tl_float32>(static_cast<tl_float64>(u) * span));
}

tl_uint32 QfxTimerSeed() {
  if (tl_uint32 (*source)() = g_seedSource.load(std::memory_order_acquire)) return source();
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  TLSY::TLTimer* timer = runtime ? runtime->GetTimer() : nullptr;
  return timer ? static_cast<tl_uint32>(timer->GetCounter()) : 0u;
}

// Passing null brings back the timer.
void QfxSetTimerSeedSource(tl_uint32 (*source)()) { g_seedSource.store(source, std::memory_order_release); }

}  // namespace QFX
