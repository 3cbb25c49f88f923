// The object utilities: Euler angles back from rotation matrices, the mask XOR and the
// 16-bit tweaker's step rule.
#include <gtest/gtest.h>

#include <cmath>

#include "Math/Matrix.h"
#include "Source/Field/WorldObjUtil.h"

namespace objutiltest {

using namespace NS_ZARN;

TEST(EulerFromMatrix, RecoversTheAnglesOfARotation) {
  // Rows of R = RotX(x) * RotZ(z) * RotY(y) in the conventions the routine undoes.
  const float x = 0.3f, y = -0.7f, z = 0.2f;
  const float cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y), cz = std::cos(z),
              sz = std::sin(z);
  // The signs of the sine terms fix each turn's direction: +sin sits above the diagonal in rx and
  // rz, -sin in ry. Swapping a pair would bring that angle back negated.
  const float rx[3][3] = {{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}};
  const float rz[3][3] = {{cz, sz, 0}, {-sz, cz, 0}, {0, 0, 1}};
  const float ry[3][3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
  float t[3][3], m[3][3];
  // Rotations do not commute, so the product must be built as rx times rz, then times ry. In this
  // order m[0][1] is just sin(z), about 0.199 here, and m[0][2] / m[0][0] is -tan(y).
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = rx[i][0] * rz[0][j] + rx[i][1] * rz[1][j] + rx[i][2] * rz[2][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = t[i][0] * ry[0][j] + t[i][1] * ry[1][j] + t[i][2] * ry[2][j];
  const Vec4 e = EulerFromMatrix(m);
  EXPECT_NEAR(e.x, x, 1e-5f);
  EXPECT_NEAR(e.y, y, 1e-5f);
  EXPECT_NEAR(e.z, z, 1e-5f);
  EXPECT_EQ(e.w, 0.0f);
}

TEST(GroupMaskXor, WordByWord) {
  // Bits set in both words cancel: 1 ^ 1 gives 0, and 0xFFFFFFFF ^ 0xFFFF0000 leaves 0xFFFF.
  const DrawGroupMask a = {{0xF0, 1, 0, 0xFFFFFFFFu}}, b = {{0x0F, 1, 2, 0xFFFF0000u}};
  const DrawGroupMask x = GroupMaskXor(a, b);
  EXPECT_EQ(x.words[0], 0xFFu);
  EXPECT_EQ(x.words[1], 0u);
  EXPECT_EQ(x.words[2], 2u);
  EXPECT_EQ(x.words[3], 0xFFFFu);
}

// One row of the step table. A wrap needs both the wrap argument and the matching bit in flags, so
// rows switch them separately.
struct StepCase {
  const char* what;
  tl_int16 value, minimum, maximum, step;
  tl_uint32 flags;
  bool wrap;
  tl_int16 want;
};

TEST(StepValue16, TheStepRule) {
  // A step that overshoots stops at the limit even with wrapping on: 9 + 5 = 14 gives 10, and the
  // value goes round to 0 when it already stands at 10. The multipliers combine, so 1 * 10 * 100
  // added to 5 gives 1005. 32000 + 1000 = 33000 does not fit in 16 bits, so the sum must be
  // clamped before it is narrowed.
  const StepCase cases[] = {
      {"no direction", 5, 0, 10, 1, 0, true, 5},
      {"both directions", 5, 0, 10, 1, kTweakIncrease | kTweakDecrease, true, 5},
      {"up", 5, 0, 10, 1, kTweakIncrease, false, 6},
      {"down", 5, 0, 10, 1, kTweakDecrease, false, 4},
      {"x10 needs the multiplier", 5, 0, 100, 1, kTweakIncrease | kTweakTimes10, false, 6},
      {"x10", 5, 0, 100, 1, kTweakIncrease | kTweakTimes10 | kTweakMultiplier, false, 15},
      {"x1000", 5, 0, 30000, 1, kTweakIncrease | kTweakTimes10 | kTweakTimes100 | kTweakMultiplier, false, 1005},
      {"past the maximum", 9, 0, 10, 5, kTweakIncrease | kTweakWrapUp, true, 10},
      {"wrap from the maximum", 10, 0, 10, 1, kTweakIncrease | kTweakWrapUp, true, 0},
      {"no wrap without the switch", 10, 0, 10, 1, kTweakIncrease | kTweakWrapUp, false, 10},
      {"no wrap without the flag", 10, 0, 10, 1, kTweakIncrease, true, 10},
      {"past 16 bits", 32000, 0, 32767, 1000, kTweakIncrease, false, 32767},
      {"past the minimum", 2, 0, 10, 5, kTweakDecrease | kTweakWrapDown, true, 0},
      {"wrap from the minimum", 0, 0, 10, 1, kTweakDecrease | kTweakWrapDown, true, 10},
      {"below 16 bits", -32000, -32768, 0, 1000, kTweakDecrease, false, -32768},
  };
  for (const StepCase& c : cases) {
    EXPECT_EQ(StepValue16(c.value, c.minimum, c.maximum, c.step, c.flags, c.wrap), c.want) << c.what;
  }
}

}  // namespace objutiltest
