/*
 * Checks the random generators draw by draw against std::mt19937 or against recurrences computed
 * in wider integers. Several tests also read the generator's own fields, since its block of 624
 * words, the pointer to the next word and the countdown must stay in step through seeding,
 * regeneration and copying. Float draws are compared exactly, which pins down both the bits used
 * and the divisor.
 */
#include "Math/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>

namespace {

TEST(MersenneTwister, MatchesTheStandardSequenceForSeedsZeroAndDefault) {
  for (std::uint32_t seed : {0u, 5489u}) {
    auto mt = std::make_unique<MersenneTwister>();
    mt->Seed(seed);
    // Seed 0 is replaced by 5489, so both passes expect one sequence.
    EXPECT_EQ(mt->seed, 5489u);
    // A countdown of 1 with no next word means the block is used up, so the first draw regenerates
    // it before reading.
    EXPECT_EQ(mt->remaining, 1);
    EXPECT_EQ(mt->next, nullptr);
    std::mt19937 reference(5489u);
    for (int i = 0; i < 100000; ++i) {
      ASSERT_EQ(mt->NextUInt32(), reference()) << "seed " << seed << " draw " << i;
    }
  }
}

TEST(MersenneTwister, OtherSeedsAndFirstOutputs) {
  auto mt = std::make_unique<MersenneTwister>();
  mt->Seed(5489u);
  // Literal values keep this check independent of the standard library's engine.
  EXPECT_EQ(mt->NextUInt32(), 3499211612u);
  EXPECT_EQ(mt->NextUInt32(), 581869302u);

  mt->Seed(0x12345678u);
  EXPECT_EQ(mt->seed, 0x12345678u);
  std::mt19937 reference(0x12345678u);
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(mt->NextUInt32(), reference());
  }
}

TEST(MersenneTwister, RegeneratesEvery624Draws) {
  auto mt = std::make_unique<MersenneTwister>();
  mt->Seed(1u);
  mt->NextUInt32();  // draw 1 regenerates
  // The countdown runs one ahead of the words left: 623 remain after the first draw. It is
  // therefore 1, not 0, once the block is exhausted, and next then points one past the last word.
  EXPECT_EQ(mt->remaining, 624);
  EXPECT_EQ(mt->next, &mt->state[1]);
  for (int draw = 2; draw <= 624; ++draw) {
    mt->NextUInt32();
  }
  EXPECT_EQ(mt->remaining, 1);
  EXPECT_EQ(mt->next, &mt->state[624]);
  const std::uint32_t before = mt->state[0];
  mt->NextUInt32();  // draw 625 regenerates again
  EXPECT_EQ(mt->remaining, 624);
  EXPECT_NE(mt->state[0], before);
}

TEST(MersenneTwister, CopiesDrawFromTheirOwnState) {
  auto original = std::make_unique<MersenneTwister>();
  original->Seed(42u);
  for (int i = 0; i < 10; ++i) {
    original->NextUInt32();
  }
  auto copy = std::make_unique<MersenneTwister>(*original);
  // next points into the object's own array, so a copy has to move it to the same offset in its
  // new array; copying the address would leave it tied to the original.
  EXPECT_EQ(copy->next, &copy->state[10]);
  std::mt19937 reference(42u);
  reference.discard(10);
  original.reset();  // the copy must not depend on the original's storage
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(copy->NextUInt32(), reference());
  }
  auto assigned = std::make_unique<MersenneTwister>();
  assigned->Seed(1u);
  *assigned = *copy;
  // After 10 + 1000 draws the copy is 386 words into its second block (1010 - 624), so assignment
  // must also keep an offset reached after a regeneration.
  EXPECT_EQ(assigned->next, assigned->state + (copy->next - copy->state));
  EXPECT_EQ(assigned->NextUInt32(), reference());
  auto fresh = std::make_unique<MersenneTwister>();
  fresh->Seed(5u);
  MersenneTwister freshCopy(*fresh);
  // A null next has no offset to carry over and must stay null, so that the first draw still
  // regenerates.
  EXPECT_EQ(freshCopy.next, nullptr);
}

TEST(MersenneTwister, NextFloatMapsTheTop23Bits) {
  auto mt = std::make_unique<MersenneTwister>();
  mt->Seed(77u);
  std::mt19937 reference(77u);
  bool sawNonZero = false;
  for (int i = 0; i < 20000; ++i) {
    // Dropping 9 bits leaves 0 to 8388607. Dividing by that largest value makes both 0 and 1
    // reachable.
    const std::uint32_t k = reference() >> 9;
    const float expected = static_cast<float>(static_cast<double>(k) / 8388607.0);
    const float f = mt->NextFloat();
    ASSERT_EQ(f, expected);
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
    sawNonZero = sawNonZero || f > 0.0f;
  }
  EXPECT_TRUE(sawNonZero);
}

// The ends of the range: a tempered word whose top 23 bits are all ones gives
// exactly 1, all zeros exactly 0. The tempering is a bijection, so place the
// state word whose tempering yields the wanted output.
TEST(MersenneTwister, NextFloatReachesBothEnds) {
  auto temper = [](std::uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    return y ^ (y >> 18);
  };
  auto untemper = [](std::uint32_t y) {
    // The steps of temper are undone in reverse order. A shift by 18 is more than half the word,
    // so applying it once more restores the input.
    y ^= y >> 18;
    std::uint32_t x = y;
    for (int i = 0; i < 3; ++i) {
      // The lowest 15 bits are already right, and each round corrects the next 15, so three rounds
      // more than cover 32 bits.
      x = y ^ ((x << 15) & 0xEFC60000u);
    }
    y = x;
    for (int i = 0; i < 5; ++i) {
      // With a shift of 7 the correct part grows 7, 14, 21, 28, 35 bits, which needs at least four
      // rounds.
      x = y ^ ((x << 7) & 0x9D2C5680u);
    }
    y = x;
    for (int i = 0; i < 3; ++i) {
      x = y ^ (x >> 11);
    }
    return x;
  };
  // NextUnitFloat divides by 2^23 instead and so stays below 1.
  struct Case {
    std::uint32_t output;
    float expected;
    float expectedUnit;
  };
  // The first two words differ only in the 9 dropped bits and give the same result. 0x200 is the
  // smallest word that yields a non-zero float.
  const Case cases[] = {{0xFFFFFFFFu, 1.0f, 0.99999988f},
                        {0xFFFFFE00u, 1.0f, 0.99999988f},
                        {0x000001FFu, 0.0f, 0.0f},
                        {0x00000200u, 1.0f / 8388607.0f, 1.0f / 8388608.0f}};
  for (const Case& c : cases) {
    for (bool unit : {false, true}) {
      auto mt = std::make_unique<MersenneTwister>();
      mt->Seed(3u);
      // This draw fills the block and leaves next at state[1]. A word planted any earlier would be
      // overwritten by the regeneration.
      mt->NextUInt32();
      mt->state[1] = untemper(c.output);
      ASSERT_EQ(temper(mt->state[1]), c.output);
      if (unit) {
        EXPECT_EQ(mt->NextUnitFloat(), c.expectedUnit) << std::hex << c.output;
        EXPECT_EQ(mt->next, &mt->state[2]);
      } else {
        EXPECT_EQ(mt->NextFloat(), c.expected) << std::hex << c.output;
      }
    }
  }
}

// A used-up state block is regenerated before NextUnitFloat draws, as for every draw.
TEST(MersenneTwister, NextUnitFloatFollowsTheStandardSequenceAcrossRegeneration) {
  auto mt = std::make_unique<MersenneTwister>();
  mt->Seed(9u);
  std::mt19937 reference(9u);
  // 1300 draws cross the block boundary twice, at draws 625 and 1249.
  for (int i = 0; i < 1300; ++i) {
    const float expected = static_cast<float>((reference() >> 9) / 8388608.0);
    const float f = mt->NextUnitFloat();
    ASSERT_EQ(f, expected) << i;
    ASSERT_LT(f, 1.0f);
  }
}

TEST(Mt19937State, SeedingFillsTheStandardWords) {
  auto s = std::make_unique<Mt19937State>();
  Mt19937Seed(s.get(), 5489u);
  EXPECT_EQ(s->index, 624u);
  EXPECT_EQ(s->state[0], 5489u);
  EXPECT_EQ(s->state[1], 1301868182u);
  std::uint32_t w = 5489u;
  for (std::uint32_t i = 1; i < 624; ++i) {
    // The product is formed in 64 bits and cut to 32, and adding i makes each step depend on its
    // position.
    w = static_cast<std::uint32_t>((1812433253ull * (w ^ (w >> 30)) + i) & 0xFFFFFFFFull);
    ASSERT_EQ(s->state[i], w);
  }
}

TEST(Rand48, SeedAndRawOutputsFollowThe64BitRule) {
  Rand48State s{};
  EXPECT_EQ(Rand48Seed(&s, 0), 11u);
  // The seeded state is seed * 0x5DEECE66D + 11, stored as two 32-bit halves.
  EXPECT_EQ(Rand48Seed(&s, 1), 0x5DEECE678ull);
  EXPECT_EQ(s.low, 0xDEECE678u);
  EXPECT_EQ(s.high, 0x5u);
  // The seed is zero-extended, not sign-extended.
  const unsigned __int128 wide = static_cast<unsigned __int128>(0xFFFFFFFFull) * 0x5DEECE66Dull + 11;
  EXPECT_EQ(Rand48Seed(&s, -1), static_cast<std::uint64_t>(wide));
  // Sign extension would give 0xFFFFFFFA2113199E, which has the same low word, so only the high
  // word tells the two apart.
  EXPECT_EQ(Rand48Seed(&s, -1), 0xDEECE6672113199Eull);

  // Raw outputs: the high word before each step, the state times the
  // multiplier plus 11, modulo 2^64 (no 48-bit mask), computed here in
  // 128 bits and reduced.
  Rand48Seed(&s, 12345);
  unsigned __int128 state = static_cast<unsigned __int128>(12345u) * 0x5DEECE66Dull + 11;
  const unsigned __int128 mod = static_cast<unsigned __int128>(1) << 64;
  bool sawHighBits = false;
  for (int i = 0; i < 1000; ++i) {
    // The reduced state is below 2^64 and the multiplier has 35 bits, so the next product fits in
    // 128 bits.
    state %= mod;
    const auto expected = static_cast<std::uint32_t>(state >> 32);
    ASSERT_EQ(Rand48Next(&s), expected) << i;
    // Under a 48-bit mask the high word would stay below 0x10000, so one larger output proves that
    // the full 64 bits are kept.
    sawHighBits = sawHighBits || (expected & 0xFFFF0000u) != 0;
    state = state * 0x5DEECE66Dull + 11;
  }
  EXPECT_TRUE(sawHighBits);
  // The loop ends right after a step, so the reference needs one more reduction before it can
  // match the stored halves.
  state %= mod;
  EXPECT_EQ(s.low, static_cast<std::uint32_t>(state));
  EXPECT_EQ(s.high, static_cast<std::uint32_t>(state >> 32));
}

}  // namespace
