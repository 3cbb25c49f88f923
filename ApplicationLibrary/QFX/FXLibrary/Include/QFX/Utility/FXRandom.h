// The effects library's random generator: xorshift-128 over a state seeded by the
// drand48 step (s = s x 0x5DEECE66D + 11 modulo 2^64, the high 32 bits of each of four
// steps give x, y, z and w). QfxRandom is the library's shared generator, seeded with
// 123456789 before the program starts; it has no lock. Generators seeded "from the
// timer" take QfxTimerSeed(), the low 32 bits of the runtime timer's counter unless a
// test put its own source in.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace QFX {

class FXRandom {
 public:
  constexpr FXRandom() { Seed(0); }
  constexpr explicit FXRandom(tl_int32 seed) { Seed(seed); }

  constexpr void Seed(tl_int32 seed) {
    seed_ = seed;
    tl_uint64 s = static_cast<tl_uint64>(static_cast<tl_uint32>(seed));
    tl_uint32* words[4] = {&x_, &y_, &z_, &w_};
    for (tl_uint32* word : words) {
      s = s * 0x5DEECE66DULL + 11u;
      *word = static_cast<tl_uint32>(s >> 32);
    }
  }
  constexpr tl_uint32 NextUInt() {
    const tl_uint32 t = x_ ^ (x_ << 11);
    x_ = y_;
    y_ = z_;
    z_ = w_;
    w_ = w_ ^ (w_ >> 19) ^ t ^ (t >> 8);
    return w_;
  }
  // [0, 1]: the float of bits 0x3F800000 + (u >> 9) + ((u >> 8) & 1), minus 1.
  tl_float32 NextFloat01();
  // lo + draw mod (hi - lo + 1) with the span as unsigned 32 bits; the draw itself when
  // the span wraps to 0.
  tl_int32 RangeInt(tl_int32 lo, tl_int32 hi);
  // lo + NextFloat01() x (hi - lo).
  tl_float32 RangeFloat(tl_float32 lo, tl_float32 hi);
  // Nothing to free.
  void Release() {}

  tl_int32 GetSeed() const { return seed_; }
  void GetState(tl_uint32 out[4]) const {
    out[0] = x_;
    out[1] = y_;
    out[2] = z_;
    out[3] = w_;
  }

 private:
  tl_int32 seed_ = 0;
  tl_uint32 x_ = 0, y_ = 0, z_ = 0, w_ = 0;
};

// The library's shared generator (constant-initialised: usable from any static
// initialiser and alive until the end).
extern constinit FXRandom QfxRandom;

// The low 32 bits of the runtime timer's counter (0 without a runtime or timer), or what
// the installed source answers.
tl_uint32 QfxTimerSeed();
// Installs a seed source for the tests; null puts the timer back.
void QfxSetTimerSeedSource(tl_uint32 (*source)());

}  // namespace QFX
