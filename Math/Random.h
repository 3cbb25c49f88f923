// Pseudo-random generators whose state lives in records owned by their users
// (the library keeps no global generator): two MT19937 layouts and a 64-bit
// linear congruential generator with the multiplier and increment of the POSIX
// 48-bit generator. A record belongs to one owner; nothing here locks.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

// MT19937 record that draws by itself. Seed before the first draw.
struct MersenneTwister {
  static constexpr int kStateWords = 624;

  tl_uint32 seed;      // the seed given (5489 for 0)
  tl_int32 remaining;  // draws left before the state is regenerated
  tl_uint32* next;     // the state word that the next draw tempers
  tl_uint32 state[kStateWords];

  MersenneTwister() = default;
  // A copy draws on from its own state words: next is carried over as an
  // offset, never as the source's address.
  MersenneTwister(const MersenneTwister& other);
  MersenneTwister& operator=(const MersenneTwister& other);

  // Seeds with the MT19937 initialisation; 0 means 5489. The first draw
  // regenerates the state.
  void Seed(tl_uint32 value);
  tl_uint32 NextUInt32();
  // The top 23 bits of the next output as k / 8388607, in [0, 1].
  tl_float32 NextFloat();
  // The top 23 bits of the next output times 2^-23, in [0, 1): never 1.0.
  tl_float32 NextUnitFloat();
  // Regenerates the 624 state words.
  void Twist();
};

// 624 state words and an index (624 after seeding: regenerate first).
struct Mt19937State {
  tl_uint32 state[624];
  tl_uint32 index;
};

void Mt19937Seed(Mt19937State* s, tl_uint32 seed);

// One unsigned 64-bit value as two 32-bit words, low word first; arithmetic
// is modulo 2^64.
struct Rand48State {
  tl_uint32 low;
  tl_uint32 high;
};

// state = seed * 0x5DEECE66D + 11 (the seed zero-extended); returns the state.
tl_uint64 Rand48Seed(Rand48State* s, tl_int32 seed);
// One step, state = state * 0x5DEECE66D + 11; returns the high word of the
// state from before the step (the raw output).
tl_uint32 Rand48Next(Rand48State* s);
