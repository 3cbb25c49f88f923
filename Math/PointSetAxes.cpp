/*
 * Finds the principal axes of a point set in two passes over the points: one sums them for the
 * mean, the next sums products of deviations from that mean, and an eigen solve of the resulting
 * symmetric matrix gives axes and variances. Axes3, AxesVec4 and Axes2 hold the passes for the
 * different layouts, while the public functions choose stride, selection rule and starting sum.
 * The selection is evaluated again in the second pass, so points and selection bytes must stay
 * unchanged throughout a call.
 */
#include "Math/PointSetAxes.h"

#include "Math/SymEigen.h"
#include "Math/MathTypes.h"

namespace {

// Reciprocal of the count, formed in double from the unsigned value, rounded once.
float Reciprocal(tl_uint32 n) { return static_cast<float>(1.0 / static_cast<double>(n)); }

// Covariance of the points about `mean`, over x, y, z, divided by the count.
struct Covariance3 {
  // The upper triangle of a symmetric matrix; Solve mirrors the three mixed terms into the lower
  // half.
  float xx = 0, xy = 0, xz = 0, yy = 0, yz = 0, zz = 0;
  // Adds raw products without dividing, so `mean` must be final before the first call.
  void Add(const float* p, const float* mean) {
    const float dx = p[0] - mean[0];
    const float dy = p[1] - mean[1];
    const float dz = p[2] - mean[2];
    xx += dx * dx;
    xy += dx * dy;
    xz += dx * dz;
    yy += dy * dy;
    yz += dy * dz;
    zz += dz * dz;
  }
  // Scales by r, solves and sorts. Column k of the result is axis k.
  void Solve(float r, SymEigen3& e) const {
    const float cxx = xx * r, cxy = xy * r, cxz = xz * r, cyy = yy * r, cyz = yz * r, czz = zz * r;
    e.m[0][0] = cxx;
    e.m[0][1] = cxy;
    e.m[0][2] = cxz;
    e.m[1][0] = cxy;
    e.m[1][1] = cyy;
    e.m[1][2] = cyz;
    e.m[2][0] = cxz;
    e.m[2][1] = cyz;
    e.m[2][2] = czz;
    // All three calls work in place on e and depend on this order: reduce to tridiagonal form,
    // diagonalise, then sort the finished columns together with their variances.
    SymEigen3Tridiagonalize(&e);
    SymEigen3SolveQL(&e);  // not converging is not reported; the last sweep is used
    SymEigen3SortColumns(&e, 0, 2, EigenLess);
  }
};

// Writes axis k at axes + k * stride and the three variances.
void WriteAxes3(const SymEigen3& e, float* axes, int stride, float* variances) {
  for (int k = 0; k < 3; ++k) {
    // Eigenvectors are columns of e.m but are written as consecutive floats, so this transposes.
    // With stride 8, axis 1 starts at float 8.
    axes[k * stride + 0] = e.m[0][k];
    axes[k * stride + 1] = e.m[1][k];
    axes[k * stride + 2] = e.m[2][k];
    variances[k] = e.diag[k];
  }
}

// The shared body of the three-dimensional float members. `stride` is the point
// stride in floats; `sum4` is the running sum as four lanes (x, y, z, x for the
// 32-byte records), already holding the start value.
template <typename Use>
void Axes3(const float* points, int stride, tl_uint32 count, Use use, bool startWithFirst, float sum[3], float* axes,
           int axisStride, float* variances, float* mean) {
  tl_uint32 used = 0;
  tl_uint32 first = 0;
  // Point 0 is copied into the sum, replacing whatever it held, and is read before count is looked
  // at, so this branch needs count >= 1.
  if (startWithFirst) {
    sum[0] = points[0];
    sum[1] = points[1];
    sum[2] = points[2];
    used = count;
    first = 1;
    for (tl_uint32 i = first; i < count; ++i) {
      // Widening the index first keeps a 64-bit build from wrapping the product at 32 bits:
      // 600000000 * 8 is 4800000000, above 2^32.
      const float* p = points + static_cast<size_t>(i) * stride;
      sum[0] += p[0];
      sum[1] += p[1];
      sum[2] += p[2];
    }
  } else {
    for (tl_uint32 i = 0; i < count; ++i) {
      if (!use(i)) continue;
      const float* p = points + static_cast<size_t>(i) * stride;
      sum[0] += p[0];
      sum[1] += p[1];
      sum[2] += p[2];
      ++used;
    }
  }
  // At least one point must have been used: a zero count gives an infinite reciprocal, and a zero
  // sum times infinity is NaN.
  const float r = Reciprocal(used);
  // The mean goes straight to the caller's buffer and the points are read again below, so the two
  // must not overlap.
  mean[0] = sum[0] * r;
  mean[1] = sum[1] * r;
  mean[2] = sum[2] * r;
  Covariance3 cov;
  for (tl_uint32 i = 0; i < count; ++i) {
    if (!startWithFirst && !use(i)) continue;
    cov.Add(points + static_cast<size_t>(i) * stride, mean);
  }
  SymEigen3 e;
  cov.Solve(r, e);
  WriteAxes3(e, axes, axisStride, variances);
}

struct All {
  bool operator()(tl_uint32) const { return true; }
};
struct Selected {
  const tl_uint8* bytes;
  bool operator()(tl_uint32 i) const { return bytes[i] == 1; }
};

}  // namespace

void PointSetPrincipalAxes3(const float* points, tl_uint32 count, float* mean, float* axes, float* variances) {
  float sum[3] = {0, 0, 0};
  Axes3(points, 3, count, All{}, true, sum, axes, 3, variances, mean);
}

void PointSetPrincipalAxes3Selected(const float* points, const tl_uint8* selected, tl_uint32 count, float* mean,
                                    float* axes, float* variances) {
  // The caller's mean seeds the sum but adds nothing to the count. Selected x values 2 and 4 with
  // a seed of 0 give mean 3 and variance 1; a seed of 3 gives (3 + 6) / 2 = 4.5, and the variance
  // about that is 3.25.
  float sum[3] = {mean[0], mean[1], mean[2]};
  Axes3(points, 3, count, Selected{selected}, false, sum, axes, 3, variances, mean);
}

void PointSetPrincipalAxesStride32(const float* points, tl_uint32 count, float* mean, float* axes, float* variances) {
  float sum[3] = {0, 0, 0};
  Axes3(points, 8, count, All{}, true, sum, axes, 8, variances, mean);
  // The mean buffer must hold four floats here.
  mean[3] = mean[0];
}

void PointSetPrincipalAxesStride32Selected(const float* points, const tl_uint8* selected, tl_uint32 count, float* mean,
                                           float* axes, float* variances) {
  float sum[3] = {mean[0], mean[1], mean[2]};
  Axes3(points, 8, count, Selected{selected}, false, sum, axes, 8, variances, mean);
  mean[3] = mean[0];
}

namespace {

// Unlike Axes3, the sum starts at zero in both modes, so the mean is purely an output. The outputs
// are written after the last read of the points.
template <typename Use>
void AxesVec4(const Vec4* points, tl_uint32 count, Use use, bool startWithFirst, Vec4* mean, Vec4* axes,
              Vec4* variances) {
  float sum[4] = {0, 0, 0, 0};
  tl_uint32 used = 0;
  for (tl_uint32 i = 0; i < count; ++i) {
    if (!startWithFirst && !use(i)) continue;
    const Vec4& p = points[i];
    if (startWithFirst && i == 0) {
      sum[0] = p.x;
      sum[1] = p.y;
      sum[2] = p.z;
      sum[3] = p.w;
    } else {
      sum[0] += p.x;
      sum[1] += p.y;
      sum[2] += p.z;
      sum[3] += p.w;
    }
    ++used;
  }
  const float r = Reciprocal(used);
  const float m[4] = {sum[0] * r, sum[1] * r, sum[2] * r, sum[3] * r};
  Covariance3 cov;
  for (tl_uint32 i = 0; i < count; ++i) {
    if (!startWithFirst && !use(i)) continue;
    // w is averaged into the mean but takes no part in the covariance.
    const float p[3] = {points[i].x, points[i].y, points[i].z};
    cov.Add(p, m);
  }
  SymEigen3 e;
  cov.Solve(r, e);
  mean->x = m[0];
  mean->y = m[1];
  mean->z = m[2];
  mean->w = m[3];
  for (int k = 0; k < 3; ++k) {
    axes[k].x = e.m[0][k];
    axes[k].y = e.m[1][k];
    axes[k].z = e.m[2][k];
    axes[k].w = 0.0f;
  }
  variances->x = e.diag[0];
  variances->y = e.diag[1];
  variances->z = e.diag[2];
  variances->w = 1.0f;
}

}  // namespace

void PointSetPrincipalAxesVec4(const Vec4* points, tl_uint32 count, Vec4* mean, Vec4* axes, Vec4* variances) {
  AxesVec4(points, count, All{}, true, mean, axes, variances);
}

void PointSetPrincipalAxesVec4Selected(const Vec4* points, const tl_uint8* selected, tl_uint32 count, Vec4* mean,
                                       Vec4* axes, Vec4* variances) {
  AxesVec4(points, count, Selected{selected}, false, mean, axes, variances);
}

namespace {

template <typename Use>
void Axes2(const float* points, tl_uint32 count, Use use, bool startWithFirst, float sum[2], float* mean, float* axes,
           float* variances) {
  tl_uint32 used = 0;
  for (tl_uint32 i = 0; i < count; ++i) {
    if (!startWithFirst && !use(i)) continue;
    const float* p = points + static_cast<size_t>(i) * 2;
    if (startWithFirst && i == 0) {
      sum[0] = p[0];
      sum[1] = p[1];
    } else {
      sum[0] += p[0];
      sum[1] += p[1];
    }
    ++used;
  }
  // A count of 0 also ends here, because the first point is read inside the loop.
  if (used == 0) return;  // nothing selected: the outputs keep what the caller put there
  const float r = Reciprocal(used);
  mean[0] = sum[0] * r;
  mean[1] = sum[1] * r;
  float xx = 0, xy = 0, yy = 0;
  for (tl_uint32 i = 0; i < count; ++i) {
    if (!startWithFirst && !use(i)) continue;
    const float dx = points[i * 2] - mean[0];
    const float dy = points[i * 2 + 1] - mean[1];
    xx += dx * dx;
    xy += dx * dy;
    yy += dy * dy;
  }
  // A symmetric 2x2 matrix is already tridiagonal, so the solver starts directly from an identity
  // basis, the diagonal and one off-diagonal term. Points (0, 0) and (2, 2) give diagonal 1, 1 and
  // off-diagonal 1, hence variances 0 and 2, the larger along the (1, 1) direction.
  SymEigen2 e = {{{1, 0}, {0, 1}}, {xx * r, yy * r}, {xy * r, 0}};
  SymEigen2SolveQL(&e);
  SymEigen2SortColumns(&e, 0, 1, EigenLess);
  axes[0] = e.m[0][0];
  axes[1] = e.m[1][0];
  axes[2] = e.m[0][1];
  axes[3] = e.m[1][1];
  variances[0] = e.diag[0];
  variances[1] = e.diag[1];
}

}  // namespace

void PointSetPrincipalAxes2(const float* points, tl_uint32 count, float* mean, float* axes, float* variances) {
  float sum[2] = {0, 0};
  Axes2(points, count, All{}, true, sum, mean, axes, variances);
}

void PointSetPrincipalAxes2Selected(const float* points, const tl_uint8* selected, tl_uint32 count, float* mean,
                                    float* axes, float* variances) {
  // Summing in a copy leaves the caller's mean intact when nothing is selected; otherwise its
  // incoming value counts towards the sum.
  float sum[2] = {mean[0], mean[1]};
  Axes2(points, count, Selected{selected}, false, sum, mean, axes, variances);
}
