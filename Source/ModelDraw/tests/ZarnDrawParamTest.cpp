// Depth keys of a box and the shadow cascade of a depth range.
#include <gtest/gtest.h>

#include <cmath>

#include "Math/MathTypes.h"
#include "Source/ModelDraw/ZarnDrawParam.h"

namespace zarn_draw_param_test {

using namespace NS_ZARN;

// The box is 2 by 2 by 2 around (0, 1, 3), so its radius is half the diagonal, sqrt(1 + 1 + 1).
// Near and far are the centre depth minus and plus that radius; the sort depth equals the far one
// here.
TEST(ModelDepthKeys, CentreNearFarAndSortOfABox) {
  Mtx44 view = {};
  for (int i = 0; i < 4; ++i) view.m[i][i] = 1.0f;
  const Vec4 lo = {-1.0f, 0.0f, 2.0f, 1.0f};
  const Vec4 hi = {1.0f, 2.0f, 4.0f, 1.0f};
  const ModelDepthKeys k = ComputeModelDepthKeys(lo, hi, view);
  const float r = std::sqrt(3.0f);
  EXPECT_FLOAT_EQ(3.0f, k.centerDepth);
  EXPECT_FLOAT_EQ(3.0f - r, k.nearDepth);
  EXPECT_FLOAT_EQ(3.0f + r, k.farDepth);
  EXPECT_FLOAT_EQ(3.0f + r, k.sortDepth);
  // A view that moves depth by 10.
  view.m[3][2] = 10.0f;
  EXPECT_FLOAT_EQ(13.0f, ComputeModelDepthKeys(lo, hi, view).centerDepth);
  // A point box has radius 0.
  EXPECT_FLOAT_EQ(13.0f, ComputeModelDepthKeys(lo, lo, view).nearDepth + 1.0f);
  // The empty box sorts far away on every key.
  const Vec4 emptyMin = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 1.0f};
  const Vec4 emptyMax = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, 1.0f};
  const ModelDepthKeys e = ComputeModelDepthKeys(emptyMin, emptyMax, view);
  for (float v : {e.farDepth, e.nearDepth, e.centerDepth, e.sortDepth}) EXPECT_EQ(3.4028235e38f, v);
  // One inverted axis is enough to count as empty: z runs from 5 down to 4 while x and y are in
  // order.
  const Vec4 badZ = {-1.0f, 0.0f, 5.0f, 1.0f};
  EXPECT_EQ(3.4028235e38f, ComputeModelDepthKeys(badZ, hi, view).centerDepth);
}

TEST(ShadowCascade, OneSliceOrAllFour) {
  const Vec4 splits = {0.0f, 10.0f, 30.0f, 100.0f};
  const struct {
    float zmin, zmax;
    int slices, cascade;
  } rows[] = {
      {12, 20, 4, 1}, {5, 15, 4, -1}, {-5, 5, 4, 0}, {-5, 15, 4, -1}, {1, 9, 4, 0},
      {120, 500, 4, 3}, {40, 500, 4, -1}, {31, 99, 4, 2}, {5, 15, 1, 0}, {-50, 500, 1, 0},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(r.cascade, SelectShadowCascade(r.zmin, r.zmax, splits, r.slices)) << r.zmin << ".." << r.zmax;
  }
}

}  // namespace zarn_draw_param_test
