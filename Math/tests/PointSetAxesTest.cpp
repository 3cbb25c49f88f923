/*
 * Checks the mean, principal axes and variances of point sets held as triples, 32-byte records,
 * Vec4 or pairs, each over all points or over those a byte array selects. Small hand-made sets fix
 * the conventions: variances ascend, and a set without spread gives the unit axes in reverse. One
 * random cloud then goes through all the forms; the plain triple result over the selected points
 * is the reference for the other 3D forms, while the two 2D forms are compared with each other.
 * The last tests cover what selected forms do with values already in the caller's outputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Math/MathTypes.h"
#include "Math/PointSetAxes.h"

namespace {

// stride counts floats from one axis to the next, so with stride 3 axis 2 starts at axes[6]; lanes
// past the third are not compared.
void ExpectAxes(const float* axes, int stride, const float expected[3][3]) {
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(expected[k][c], axes[k * stride + c]) << "axis " << k << " lane " << c;
}

// Each row is an axis, z first and x last, which is also the ascending order for a set spread
// along x alone.
const float kReversedUnitAxes[3][3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};

TEST(PointSetAxes, SinglePointGivesItsPositionAndTheReversedUnitAxes) {
  const float p[3] = {1, 2, 3};
  float mean[3], axes[9], var[3];
  PointSetPrincipalAxes3(p, 1, mean, axes, var);
  EXPECT_FLOAT_EQ(1, mean[0]);
  EXPECT_FLOAT_EQ(2, mean[1]);
  EXPECT_FLOAT_EQ(3, mean[2]);
  ExpectAxes(axes, 3, kReversedUnitAxes);
  for (float v : var) EXPECT_FLOAT_EQ(0, v);

  const float q[2] = {4, 5};
  float mean2[2], axes2[4], var2[2];
  PointSetPrincipalAxes2(q, 1, mean2, axes2, var2);
  EXPECT_FLOAT_EQ(4, mean2[0]);
  EXPECT_FLOAT_EQ(5, mean2[1]);
  const float expected2[4] = {0, 1, 1, 0};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(expected2[i], axes2[i]);
  EXPECT_FLOAT_EQ(0, var2[0]);
  EXPECT_FLOAT_EQ(0, var2[1]);
}

TEST(PointSetAxes, SpreadAlongXIsTheLastAxis) {
  const float p[6] = {-1, 0, 0, 1, 0, 0};
  float mean[3], axes[9], var[3];
  PointSetPrincipalAxes3(p, 2, mean, axes, var);
  for (float m : mean) EXPECT_FLOAT_EQ(0, m);
  ExpectAxes(axes, 3, kReversedUnitAxes);
  EXPECT_FLOAT_EQ(0, var[0]);
  EXPECT_FLOAT_EQ(0, var[1]);
  // The squared distances are divided by the point count, (1 + 1) / 2 = 1; dividing by count - 1
  // would give 2.
  EXPECT_FLOAT_EQ(1, var[2]);
}

TEST(PointSetAxes, AllEightFormsAgreeOnOneSelectedSet) {
  // Random points in a flattened, rotated cloud; every other point is selected
  // with the byte 1, the rest with 0, 2 or 255.
  std::mt19937 rng(7);
  std::normal_distribution<float> n(0.0f, 1.0f);
  const int count = 64;
  // A record is 8 floats with the point in the first three. The 99s left in the rest would distort
  // the result if they were read as coordinates.
  std::vector<float> triples, records(count * 8, 99.0f), pairs;
  std::vector<Vec4> vecs(count);
  std::vector<tl_uint8> sel(count);
  const tl_uint8 others[3] = {0, 2, 255};
  for (int i = 0; i < count; ++i) {
    // x spreads the cloud along (1, 1, 0) with variance near 2 * 9 = 18, y along (1, -1, 0) with
    // about 2, and z with about 0.04, so the axes are well apart and their order is settled.
    const float x = 3 * n(rng), y = n(rng), z = 0.2f * n(rng);
    const float p[3] = {x + y + 5, x - y, z + 1};
    triples.insert(triples.end(), p, p + 3);
    for (int c = 0; c < 3; ++c) records[i * 8 + c] = p[c];
    vecs[i].x = p[0];
    vecs[i].y = p[1];
    vecs[i].z = p[2];
    vecs[i].w = static_cast<float>(i);
    pairs.push_back(p[0]);
    pairs.push_back(p[1]);
    // Odd i takes 2, 0 and 255 in turn (i = 1, 3, 5), so a form that accepted any nonzero byte
    // would pull in extra points.
    sel[i] = (i % 2 == 0) ? 1 : others[i % 3];
  }
  // Reference: the all-points members over the selected points only.
  std::vector<float> selTriples, selRecords, selPairs;
  std::vector<Vec4> selVecs;
  for (int i = 0; i < count; ++i) {
    if (sel[i] != 1) continue;
    selTriples.insert(selTriples.end(), &triples[i * 3], &triples[i * 3] + 3);
    selRecords.insert(selRecords.end(), &records[i * 8], &records[i * 8] + 8);
    selPairs.insert(selPairs.end(), &pairs[i * 2], &pairs[i * 2] + 2);
    selVecs.push_back(vecs[i]);
  }
  const tl_uint32 used = static_cast<tl_uint32>(selVecs.size());

  float mean[3], axes[9], var[3];
  PointSetPrincipalAxes3(selTriples.data(), used, mean, axes, var);
  // The largest spread lies along (1, 1, 0) / sqrt 2, the smallest along z.
  EXPECT_NEAR(1.0f, std::fabs(axes[6] + axes[7]) / std::sqrt(2.0f), 0.05f);
  // An axis may point either way, hence fabs. The comparisons between forms below keep the sign,
  // so the forms must also agree on direction.
  EXPECT_NEAR(1.0f, std::fabs(axes[2]), 0.05f);
  EXPECT_LE(var[0], var[1]);
  EXPECT_LE(var[1], var[2]);

  // The selected triple form adds onto the mean it is handed, so this must start at zero.
  float smean[3] = {0, 0, 0}, saxes[9], svar[3];
  PointSetPrincipalAxes3Selected(triples.data(), sel.data(), count, smean, saxes, svar);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(mean[i], smean[i]);
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(axes[i], saxes[i]);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(var[i], svar[i]);

  float rmean[4], raxes[24], rvar[3];
  for (float& f : raxes) f = -7.0f;
  PointSetPrincipalAxesStride32(selRecords.data(), used, rmean, raxes, rvar);
  float rsmean[4] = {0, 0, 0, 0}, rsaxes[24], rsvar[3];
  for (float& f : rsaxes) f = -7.0f;
  PointSetPrincipalAxesStride32Selected(records.data(), sel.data(), count, rsmean, rsaxes, rsvar);
  // The fourth mean lane repeats x; it is not an average of the records' fourth float, which is
  // 99.
  EXPECT_FLOAT_EQ(rmean[0], rmean[3]);
  EXPECT_FLOAT_EQ(rsmean[0], rsmean[3]);
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(mean[k], rmean[k]);
    EXPECT_FLOAT_EQ(mean[k], rsmean[k]);
    EXPECT_FLOAT_EQ(var[k], rvar[k]);
    EXPECT_FLOAT_EQ(var[k], rsvar[k]);
    for (int c = 0; c < 3; ++c) {
      EXPECT_FLOAT_EQ(axes[k * 3 + c], raxes[k * 8 + c]);
      EXPECT_FLOAT_EQ(axes[k * 3 + c], rsaxes[k * 8 + c]);
    }
    for (int c = 3; c < 8; ++c) {
      EXPECT_EQ(-7.0f, raxes[k * 8 + c]) << "untouched padding";
      EXPECT_EQ(-7.0f, rsaxes[k * 8 + c]) << "untouched padding";
    }
  }

  Vec4 vmean, vaxes[3], vvar, vsmean, vsaxes[3], vsvar;
  vsmean.x = vsmean.y = vsmean.z = vsmean.w = 123.0f;  // written, not accumulated onto
  PointSetPrincipalAxesVec4(selVecs.data(), used, &vmean, vaxes, &vvar);
  PointSetPrincipalAxesVec4Selected(vecs.data(), sel.data(), count, &vsmean, vsaxes, &vsvar);
  float wsum = 0;
  for (const Vec4& v : selVecs) wsum += v.w;
  // w holds the point's index, so the selected values 0, 2, ... 62 sum to 992 and the mean is 992
  // / 32 = 31.
  EXPECT_FLOAT_EQ(wsum * static_cast<float>(1.0 / used), vmean.w);
  EXPECT_FLOAT_EQ(vmean.w, vsmean.w);
  const float* vm[2] = {&vmean.x, &vsmean.x};
  const Vec4* va[2] = {vaxes, vsaxes};
  const Vec4* vv[2] = {&vvar, &vsvar};
  // f = 0 checks the all-points form and f = 1 the selected one, both against the triple
  // reference.
  for (int f = 0; f < 2; ++f) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(mean[k], vm[f][k]);
      EXPECT_FLOAT_EQ(axes[k * 3 + 0], va[f][k].x);
      EXPECT_FLOAT_EQ(axes[k * 3 + 1], va[f][k].y);
      EXPECT_FLOAT_EQ(axes[k * 3 + 2], va[f][k].z);
      EXPECT_EQ(0.0f, va[f][k].w);
    }
    EXPECT_FLOAT_EQ(var[0], vv[f]->x);
    EXPECT_FLOAT_EQ(var[1], vv[f]->y);
    EXPECT_FLOAT_EQ(var[2], vv[f]->z);
    EXPECT_EQ(1.0f, vv[f]->w);
  }

  float mean2[2], axes2[4], var2[2], smean2[2] = {0, 0}, saxes2[4], svar2[2];
  PointSetPrincipalAxes2(selPairs.data(), used, mean2, axes2, var2);
  PointSetPrincipalAxes2Selected(pairs.data(), sel.data(), count, smean2, saxes2, svar2);
  EXPECT_NEAR(1.0f, std::fabs(axes2[2] + axes2[3]) / std::sqrt(2.0f), 0.05f);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(mean2[i], smean2[i]);
    EXPECT_FLOAT_EQ(var2[i], svar2[i]);
  }
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(axes2[i], saxes2[i]);
}

TEST(PointSetAxes, SelectedMembersAccumulateOntoTheCallersMean) {
  const float p[6] = {1, 1, 1, 3, 3, 3};
  const tl_uint8 sel[2] = {1, 1};
  float mean[3] = {2, 0, 0}, axes[9], var[3];
  PointSetPrincipalAxes3Selected(p, sel, 2, mean, axes, var);
  EXPECT_FLOAT_EQ(3, mean[0]);  // (2 + 4) / 2
  // (0 + 4) / 2: a lane that starts at zero gives the true mean, while the 2 left in lane 0 shifts
  // its result by 2 / 2 = 1.
  EXPECT_FLOAT_EQ(2, mean[1]);
}

TEST(PointSetAxes, TwoDimensionalSelectedWithNothingSelectedWritesNothing) {
  const float p[4] = {1, 2, 3, 4};
  // Just the byte 1 selects, so 0 and 2 leave no points and no count to divide by; the caller's
  // old values must survive.
  const tl_uint8 sel[2] = {0, 2};
  float mean[2] = {8, 9}, axes[4] = {5, 5, 5, 5}, var[2] = {6, 6};
  PointSetPrincipalAxes2Selected(p, sel, 2, mean, axes, var);
  EXPECT_EQ(8, mean[0]);
  EXPECT_EQ(9, mean[1]);
  for (float a : axes) EXPECT_EQ(5, a);
  EXPECT_EQ(6, var[0]);
  EXPECT_EQ(6, var[1]);
}

}  // namespace
