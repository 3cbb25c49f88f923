/*
 * Steps two kinds of generator, both working on state the caller holds. The Mersenne Twister fills
 * its words from a seed, regenerates them in a block when they run out and tempers one per draw;
 * the float draws scale that output. The linear congruential generator advances one 64-bit value
 * per draw.
 */
#include "Math/Random.h"

#include <cstring>

namespace {

constexpr tl_uint32 kDefaultSeed = 5489u;
constexpr tl_uint64 kRand48Multiplier = 0x5DEECE66Dull;
constexpr tl_uint64 kRand48Increment = 11u;

void InitialiseWords(tl_uint32* w, tl_uint32 seed) {
  w[0] = seed;
  for (tl_uint32 i = 1; i < 624; ++i) {
    // Wraps modulo 2^32, as the recurrence requires.
    w[i] = 1812433253u * (w[i - 1] ^ (w[i - 1] >> 30)) + i;
  }
}

tl_uint32 Mix(tl_uint32 current, tl_uint32 following, tl_uint32 far) {
  const tl_uint32 y = (current & 0x80000000u) | (following & 0x7FFFFFFFu);
  // The low bit of y comes from following, so testing following is the same as testing y.
  return far ^ (y >> 1) ^ ((following & 1u) ? 0x9908B0DFu : 0u);
}

tl_uint64 Rand48Get(const Rand48State* s) { return (static_cast<tl_uint64>(s->high) << 32) | s->low; }

void Rand48Put(Rand48State* s, tl_uint64 v) {
  s->low = static_cast<tl_uint32>(v);
  s->high = static_cast<tl_uint32>(v >> 32);
}

}  // namespace

MersenneTwister::MersenneTwister(const MersenneTwister& other) { *this = other; }

MersenneTwister& MersenneTwister::operator=(const MersenneTwister& other) {
  if (this != &other) {
    seed = other.seed;
    remaining = other.remaining;
    // Null stays null, which keeps a freshly seeded copy waiting for its first Twist.
    next = other.next ? state + (other.next - other.state) : nullptr;
    std::memcpy(state, other.state, sizeof(state));
  }
  return *this;
}

void MersenneTwister::Seed(tl_uint32 value) {
  if (value == 0) {
    value = kDefaultSeed;
  }
  seed = value;
  // The first draw decrements this to 0 and so regenerates before next is read.
  remaining = 1;
  next = nullptr;
  InitialiseWords(state, value);
}

void MersenneTwister::Twist() {
  tl_uint32* w = state;
  for (int i = 0; i < 227; ++i) {
    w[i] = Mix(w[i], w[i + 1], w[i + 397]);
  }
  for (int i = 227; i < 623; ++i) {
    // From here the word 397 ahead wraps round to i - 227, which this pass has already renewed;
    // the ascending order is therefore essential.
    w[i] = Mix(w[i], w[i + 1], w[i - 227]);
  }
  w[623] = Mix(w[623], w[0], w[396]);
  remaining = kStateWords;
  next = &w[0];
}

tl_uint32 MersenneTwister::NextUInt32() {
  if (--remaining == 0) {
    Twist();
  }
  tl_uint32 y = *next++;
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

tl_float32 MersenneTwister::NextFloat() {
  const tl_uint32 k = NextUInt32() >> 9;
  return static_cast<tl_float32>(static_cast<tl_float64>(k) / 8388607.0);
}

tl_float32 MersenneTwister::NextUnitFloat() {
  const tl_uint32 k = NextUInt32() >> 9;
  return static_cast<tl_float32>(static_cast<tl_float64>(k) * 1.1920928955078125e-07);
}

// Unlike MersenneTwister::Seed, a seed of 0 is used as given.
void Mt19937Seed(Mt19937State* s, tl_uint32 seed) {
  InitialiseWords(s->state, seed);
  s->index = 624;
}

tl_uint64 Rand48Seed(Rand48State* s, tl_int32 seed) {
  const tl_uint64 v = static_cast<tl_uint64>(static_cast<tl_uint32>(seed)) * kRand48Multiplier + kRand48Increment;
  Rand48Put(s, v);
  return v;
}

// Seed 1 gives state 0x5DEECE678, so the first draw returns 5.
tl_uint32 Rand48Next(Rand48State* s) {
  const tl_uint64 before = Rand48Get(s);
  Rand48Put(s, before * kRand48Multiplier + kRand48Increment);
  return static_cast<tl_uint32>(before >> 32);
}
