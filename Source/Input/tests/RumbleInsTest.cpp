/*
 * Checks single RumbleIns instances against small hand-made curves and bank entries. Start places
 * an instance and ties it to an entry, Advance ages it, and Evaluate adds its strengths and shake
 * to a RumbleOutput that the caller has prepared. SampleVibration is also tested on its own,
 * without an instance. Expected values are worked out from the segment tables in each test.
 */
#include <gtest/gtest.h>

#include "Source/Input/RumbleManImp.h"

namespace rumble_ins_test {

using namespace NS_ZARN;

constexpr float kOrigin[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// Evaluate adds to what it is given, so a test begins with the identity matrix (elements 0, 5, 10
// and 15 are 1) and no strength.
RumbleOutput Fresh() {
  RumbleOutput out;
  for (int i = 0; i < 16; ++i) out.transform[i] = i % 5 == 0 ? 1.0f : 0.0f;
  out.largeStrength = out.smallStrength = 0.0f;
  return out;
}

// A shake that moves by (1, 2, 3) (the translation row of a row-major transform).
struct Translate : RumbleShakeAnimation {
  void EvaluateTransform(float, float (&out)[16]) const override {
    for (int i = 0; i < 16; ++i) out[i] = i % 5 == 0 ? 1.0f : 0.0f;
    out[12] = 1.0f;
    out[13] = 2.0f;
    out[14] = 3.0f;
  }
};

TEST(RumbleInsTest, SegmentsAreSampledPerFrameAndTheLastOneIsNeverTested) {
  // A segment reads as start frame, length, first value, last value. At 30 frames a second, 0.1 s
  // is frame 3: ramp gives 255 * 3 / 10 = 76.5, cut to 76, and down gives 200 - 100 * (3 - 2) / 4
  // = 175. At frame 0 down has not begun, yet found is true because ramp matched.
  const RumbleSegment ramp[2] = {{0, 10, 0, 255, {0, 0}}, {10, 10, 255, 0, {0, 0}}};
  const RumbleSegment down[2] = {{2, 4, 200, 100, {0, 0}}, {0, 0, 0, 0, {0, 0}}};
  const RumbleVibrationCurve curve{2, 2, ramp, down};
  const struct {
    float time;
    int low, high;
    bool found;
  } cases[] = {
      {0.0f, 0, 0, true},      {1.0f / 30.0f, 25, 0, true},   {2.0f / 30.0f, 51, 200, true},
      {0.1f, 76, 175, true},   {0.34f, 0, 0, false},  // frame 10 lies in the last (untested) segment
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    const RumbleIns::Vibration v = RumbleIns::SampleVibration(c.time, &curve);
    EXPECT_EQ(c.low, v.low);
    EXPECT_EQ(c.high, v.high);
    EXPECT_EQ(c.found, v.found);
  }
  // With one segment on each track that segment is also the last, so nothing is tested and found
  // stays false.
  const RumbleVibrationCurve single{1, 1, ramp, ramp};
  EXPECT_FALSE(RumbleIns::SampleVibration(0.1f, &single).found);
  EXPECT_FALSE(RumbleIns::SampleVibration(0.1f, nullptr).found);
}

TEST(RumbleInsTest, PositionalStrengthFadesBetweenTheRadii) {
  const RumbleSegment full[2] = {{0, 100, 255, 255, {0, 0}}, {0, 0, 0, 0, {0, 0}}};
  const RumbleVibrationCurve curve{2, 2, full, full};
  RumbleBankEntry entry{7, 2.0f};
  entry.vibrationCurve = &curve;
  const float radii[2] = {1.0f, 3.0f};
  RumbleIns ins;
  // The flags have their low byte set, which makes the strength depend on distance: full up to
  // radius 1, none from radius 3, and (3 - 2) / (3 - 1) = 0.5 at distance 2.
  ins.Start(kOrigin, radii, 0x00010101u, &entry);
  const struct {
    float distance, strength;
  } cases[] = {{0.5f, 1.0f}, {1.0f, 1.0f}, {2.0f, 0.5f}, {3.0f, 0.0f}, {4.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    const float listener[4] = {c.distance, 0.0f, 0.0f, 1.0f};
    RumbleOutput out = Fresh();
    ins.Evaluate(listener, out);
    EXPECT_FLOAT_EQ(c.strength, out.largeStrength);
    EXPECT_FLOAT_EQ(c.strength, out.smallStrength);
  }
}

TEST(RumbleInsTest, ContributionsAddAndClampAtOne) {
  const RumbleSegment full[2] = {{0, 100, 255, 255, {0, 0}}, {0, 0, 0, 0, {0, 0}}};
  const RumbleVibrationCurve curve{2, 0, full, nullptr};
  RumbleBankEntry entry{7, 2.0f};
  entry.vibrationCurve = &curve;
  const float radii[2] = {1.0f, 5.0f};
  const float listener[4] = {2.0f, 0.0f, 0.0f, 1.0f};  // (5 - 2) / (5 - 1) = 0.75
  RumbleIns a, b;
  a.Start(kOrigin, radii, 0x00010101u, &entry);
  b.Start(kOrigin, radii, 0x00010101u, &entry);
  RumbleOutput out = Fresh();
  a.Evaluate(listener, out);
  EXPECT_FLOAT_EQ(0.75f, out.largeStrength);
  b.Evaluate(listener, out);
  // Two contributions of 0.75 make 1.5, which is held at 1. The small motor stays at 0 because the
  // curve's second track is null with a count of 0.
  EXPECT_EQ(1.0f, out.largeStrength);
  EXPECT_EQ(0.0f, out.smallStrength);
}

TEST(RumbleInsTest, ShakeIsScaledByIntensityAndAppliedBeforeTheResult) {
  Translate shake;
  RumbleBankEntry entry{7, 2.0f};
  entry.shakeAnimation = &shake;
  const float radii[2] = {1.0f, 3.0f};
  const float listener[4] = {2.0f, 0.0f, 0.0f, 1.0f};  // intensity 0.5
  RumbleIns positional, plain;
  positional.Start(kOrigin, radii, 0x00010101u, &entry);
  // The low flag byte is 0 here, so distance is ignored and the shake counts in full.
  plain.Start(kOrigin, radii, 0x00010100u, &entry);
  RumbleOutput out = Fresh();
  positional.Evaluate(listener, out);
  EXPECT_FLOAT_EQ(0.5f, out.transform[12]);
  EXPECT_FLOAT_EQ(1.0f, out.transform[13]);
  plain.Evaluate(listener, out);  // the whole shake, composed with what was there
  // The half shake left (0.5, 1, 1.5) in the translation row; the full (1, 2, 3) on top makes
  // (1.5, 3, 4.5).
  EXPECT_FLOAT_EQ(1.5f, out.transform[12]);
  EXPECT_FLOAT_EQ(4.5f, out.transform[14]);
  EXPECT_EQ(1.0f, out.transform[0]);
}

TEST(RumbleInsTest, AnUntimedInstanceOutlivesItsDurationButAddsNothing) {
  // The curve lasts 1000 frames, so at 0.6 s it still has a value; the zero expected below comes
  // from the entry's 0.5 s duration.
  const RumbleSegment full[2] = {{0, 1000, 255, 255, {0, 0}}, {0, 0, 0, 0, {0, 0}}};
  const RumbleVibrationCurve curve{2, 2, full, full};
  RumbleBankEntry entry{7, 0.5f};
  entry.vibrationCurve = &curve;
  const float radii[2] = {1.0f, 3.0f};
  RumbleIns timed, untimed;
  timed.Start(kOrigin, radii, 0x00010100u, &entry);
  untimed.Start(kOrigin, radii, 0x00010000u, &entry);
  // Reaching the duration exactly does not end a timed instance; going past it does.
  EXPECT_FALSE(timed.Advance(0.5f));
  EXPECT_TRUE(timed.Advance(0.1f));
  EXPECT_FALSE(untimed.Advance(0.6f));
  RumbleOutput out = Fresh();
  untimed.Evaluate(kOrigin, out);
  EXPECT_EQ(0.0f, out.largeStrength);
}

}  // namespace rumble_ins_test
