// Oriented box operations: corners, face rectangles, face planes, direction
// sets, containment of a point and of another box, and the box fitted to a
// point set. Every product and sum is rounded to a float as it is formed;
// the routines called from the rest of the library keep their own rule.

#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"
#include "Math/Orientation.h"
#include "Math/OverlapFloat.h"
#include "Math/PointSetAxes.h"

using namespace OverlapFloat;

namespace {

// k.x axis0 + k.y axis1 + k.z axis2 over x, y and z, with the given w.
Vec4 InBoxAxes(const Mtx44& frame, const Vec4& k, tl_float32 w) {
  const Vec4& a0 = frame.Row(0);
  const Vec4& a1 = frame.Row(1);
  const Vec4& a2 = frame.Row(2);
  return {(k.x * a0.x + k.y * a1.x) + k.z * a2.x, (k.x * a0.y + k.y * a1.y) + k.z * a2.y,
          (k.x * a0.z + k.y * a1.z) + k.z * a2.z, w};
}

Vec4 Negated(const Vec4& v) { return {-v.x, -v.y, -v.z, -v.w}; }

// The bounding step shared by both point-set forms: the projections of the
// points (minus the mean) on the three axes, their ranges, and the box.
template <typename PointAt>
void FitBox(Obb* box, const Vec4& mean, tl_float32 centreW, const Vec4 (&axes)[3], tl_uint32 count, PointAt pointAt) {
  tl_float32 lo[3], hi[3];
  for (tl_uint32 p = 0; p < count; ++p) {
    const Vec4 point = pointAt(p);
    const Vec4 d = DirectionBetween(point, mean);
    for (int i = 0; i < 3; ++i) {
      const tl_float32 q = Dot3(d, axes[i]);
      if (p == 0) {
        lo[i] = hi[i] = q;
      } else if (q < lo[i]) {
        lo[i] = q;
      } else if (q > hi[i]) {
        hi[i] = q;
      }
    }
  }
  tl_float32 half[3], mid[3];
  for (int i = 0; i < 3; ++i) {
    half[i] = (hi[i] - lo[i]) * 0.5f;
    mid[i] = (hi[i] + lo[i]) * 0.5f;
  }
  Vec4 centre;
  for (int l = 0; l < 3; ++l) {
    const tl_float32 inPlane = axes[0].Lane(l) * mid[0] + axes[1].Lane(l) * mid[1];
    centre.Lane(l) = (mean.Lane(l) + inPlane) + axes[2].Lane(l) * mid[2];
  }
  centre.w = centreW;
  box->halfExtents = {half[0], half[1], half[2], 1.0f};
  for (int i = 0; i < 3; ++i) {
    box->frame.Row(i) = axes[i];
  }
  box->frame.Row(3) = centre;
}

}  // namespace

bool Obb::ObbCorners(Vec4* corners) const {
  if (!corners) {
    return false;
  }
  const Vec4 x = Scale4(frame.Row(0), halfExtents.x);
  const Vec4 y = Scale4(frame.Row(1), halfExtents.y);
  const Vec4 z = Scale4(frame.Row(2), halfExtents.z);
  const Vec4& c = frame.Row(3);
  // Signs (x, y, z) per corner; the terms are taken in that order.
  static constexpr bool kPlus[8][3] = {
      {false, false, false}, {true, false, false}, {true, true, false}, {false, true, false},
      {false, false, true},  {true, false, true},  {true, true, true},  {false, true, true},
  };
  for (int k = 0; k < 8; ++k) {
    Vec4 v = kPlus[k][0] ? Add4(c, x) : Sub4(c, x);
    v = kPlus[k][1] ? Add4(v, y) : Sub4(v, y);
    corners[k] = kPlus[k][2] ? Add4(v, z) : Sub4(v, z);
  }
  return true;
}

bool Obb::ObbFaceRectangles(Rectangle* faces) const {
  if (!faces) {
    return false;
  }
  Vec4 c[8];
  ObbCorners(c);
  const Vec4 ex = DirectionBetween(c[1], c[0]);
  const Vec4 ey = DirectionBetween(c[3], c[0]);
  const Vec4 ez = DirectionBetween(c[7], c[3]);
  const Vec4 negX = AsDirection(Negated(ex));
  const Vec4 negZ = AsDirection(Negated(ez));
  const Rectangle result[6] = {
      {ez, ex, AsPoint(c[0])},    // -axis1
      {ex, ey, AsPoint(c[0])},    // -axis2
      {ez, ey, AsPoint(c[1])},    // +axis0
      {negX, ey, AsPoint(c[5])},  // +axis2
      {negZ, ey, AsPoint(c[4])},  // -axis0
      {ex, ez, AsPoint(c[3])},    // +axis1
  };
  for (int i = 0; i < 6; ++i) {
    faces[i] = result[i];
  }
  return true;
}

bool Obb::ObbContainsPoint(const Vec4* point) const { return PointInObb(point, this); }

bool Obb::ObbInsideObb(const Obb* outer) const {
  // This box's frame in outer's frame: rows 0..2 its axes, row 3 its centre.
  Mtx44 inverse, r;
  InverseRigidMatrix44(&inverse, &outer->frame);
  frame.Mtx44MultiplyTo(&r, &inverse);
  const Vec4& t = r.Row(3);
  for (int j = 0; j < 3; ++j) {
    const tl_float32 reach =
        (Abs(halfExtents.x * r.m[0][j]) + Abs(halfExtents.y * r.m[1][j])) + Abs(halfExtents.z * r.m[2][j]);
    const tl_float32 s = reach - outer->halfExtents.Lane(j);
    // A NaN fails both comparisons and does not reject.
    if (t.Lane(j) > -s) {
      return false;
    }
    if (t.Lane(j) < s) {
      return false;
    }
  }
  return true;
}

bool Obb::ObbFacePlanes(Plane* planes) const {
  if (!planes) {
    return false;
  }
  const Vec4& centre = frame.Row(3);
  for (int i = 0; i < 3; ++i) {
    const Vec4& axis = frame.Row(i);
    const Vec4 offset = Scale4(axis, halfExtents.Lane(i));
    const Vec4 normals[2] = {axis, Negated(axis)};
    const Vec4 points[2] = {Add4(centre, offset), Sub4(centre, offset)};
    for (int side = 0; side < 2; ++side) {
      const Vec4& n = normals[side];
      Plane& plane = planes[2 * i + side];
      plane.x = n.x;
      plane.y = n.y;
      plane.z = n.z;
      plane.w = -Dot3(n, points[side]);
    }
  }
  return true;
}

bool Obb::ObbCornerDirections(Vec4* directions) const {
  if (!directions) {
    return false;
  }
  const Vec4* table = Aabb::AabbCornerDirections();
  for (int k = 0; k < 8; ++k) {
    directions[k] = InBoxAxes(frame, table[k], 0.0f);
  }
  return true;
}

Vec4* Obb::ObbEdgeDirection(Vec4* out, tl_int32 index) const {
  if (index < 0 || index > 11) {
    *out = {0.0f, 0.0f, 0.0f, 1.0f};
    return out;
  }
  *out = InBoxAxes(frame, Aabb::AabbEdgeDirections()[index], 1.0f);
  return out;
}

Obb* Obb::ObbFromPointSet(const Vec4* points, tl_uint32 count) {
  if (count == 0) {
    return this;
  }
  Vec4 mean, axes[3], variances;
  PointSetPrincipalAxesVec4(points, count, &mean, axes, &variances);
  FitBox(this, mean, mean.w, axes, count, [points](tl_uint32 i) { return points[i]; });
  return this;
}

void Obb::ObbFromPointSet3(const Point3* points, tl_uint32 count) {
  if (count == 0) {
    return;
  }
  tl_float32 mean3[3], axes3[9], variances[3];
  PointSetPrincipalAxes3(&points[0].x, count, mean3, axes3, variances);
  const Vec4 mean = {mean3[0], mean3[1], mean3[2], 1.0f};
  const Vec4 axes[3] = {
      {axes3[0], axes3[1], axes3[2], 0.0f},
      {axes3[3], axes3[4], axes3[5], 0.0f},
      {axes3[6], axes3[7], axes3[8], 0.0f},
  };
  FitBox(this, mean, 1.0f, axes, count, [points](tl_uint32 i) {
    return Vec4{points[i].x, points[i].y, points[i].z, 1.0f};
  });
}
