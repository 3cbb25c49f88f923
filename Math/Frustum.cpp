// Frustum corners and faces, and the classifications of boxes, spheres and
// frusta against planes.

#include "Math/Matrix.h"
#include "Math/OverlapTest.h"
#include "Math/OverlapTestDetail.h"
#include "Math/Vector.h"

using namespace OverlapTestDetail;

namespace {

const tl_int32 kFrustumEdges[12][2] = {
    {0, 1}, {1, 3}, {3, 2}, {2, 0},  // around the near face
    {7, 6}, {6, 4}, {4, 5}, {5, 7},  // around the far face
    {1, 5}, {6, 2}, {3, 7}, {4, 0},  // joining the two
};

// Two triangles per face: near, right, far, left, top, bottom.
const tl_int32 kFrustumFaceTriangles[12][3] = {
    {0, 2, 1}, {1, 2, 3}, {5, 1, 3}, {5, 3, 7}, {5, 7, 6}, {5, 6, 4},
    {4, 6, 2}, {4, 2, 0}, {4, 0, 1}, {4, 1, 5}, {2, 6, 7}, {2, 7, 3},
};

// Per axis the box maximum where the normal component is negative, else the
// minimum: the corner with the smallest plane value.
Vec4 NearestCorner(const Plane& plane, const Aabb& box) {
  Vec4 c;
  for (int i = 0; i < 3; ++i) {
    c.Lane(i) = plane.Lane(i) < 0.0f ? box.maximum.Lane(i) : box.minimum.Lane(i);
  }
  c.w = 1.0f;
  return c;
}

// Per axis the maximum where the component is not negative (-0 included),
// else the minimum: the corner with the largest plane value.
Vec4 FarthestCorner(const Plane& plane, const Aabb& box) {
  Vec4 c;
  for (int i = 0; i < 3; ++i) {
    c.Lane(i) = plane.Lane(i) >= 0.0f ? box.maximum.Lane(i) : box.minimum.Lane(i);
  }
  c.w = 1.0f;
  return c;
}

}  // namespace

const tl_int32 (*Frustum::FrustumEdgeTable())[2] { return kFrustumEdges; }

bool Frustum::FrustumGetCorners(Vec4* corners) const {
  if (!corners) return false;
  for (int k = 0; k < 8; ++k) {
    const Plane& a = planes[(k & 1) ? 1 : 0];
    const Plane& b = planes[(k & 2) ? 2 : 3];
    const Plane& c = planes[(k & 4) ? 5 : 4];
    // Columns of the system whose rows are the three planes.
    const Vec4 x = {a.x, b.x, c.x, 0.0f};
    const Vec4 y = {a.y, b.y, c.y, 0.0f};
    const Vec4 z = {a.z, b.z, c.z, 0.0f};
    const Vec4 d = {a.w, b.w, c.w, 0.0f};
    const Vec4 yz = Cross(y, z);
    const tl_float32 det = Dot(x, yz);
    if (!Usable(det)) continue;  // the planes do not meet in one point: the slot is kept
    const tl_float32 r = Single(1.0 / D(det));
    const tl_float32 nx = Dot(d, yz);
    const tl_float32 ny = Dot(d, Cross(z, x));
    const tl_float32 nz = Dot(d, Cross(x, y));
    corners[k] = {Single(-D(r) * nx), Single(-D(r) * ny), Single(-D(r) * nz), 1.0f};
  }
  return true;
}

bool Frustum::FrustumGetFaceTriangles(Triangle* triangles) const {
  if (!triangles) return false;
  // Zeroed, so that a corner whose planes do not meet reads as the origin.
  Vec4 corners[8] = {};
  FrustumGetCorners(corners);
  for (int i = 0; i < 12; ++i) {
    const Vec4& c0 = corners[kFrustumFaceTriangles[i][0]];
    triangles[i].origin = OverlapFloat::AsPoint(c0);
    triangles[i].edge0 = OverlapFloat::DirectionBetween(corners[kFrustumFaceTriangles[i][1]], c0);
    triangles[i].edge1 = OverlapFloat::DirectionBetween(corners[kFrustumFaceTriangles[i][2]], c0);
  }
  return true;
}

bool TestPlaneAabb(const Plane* plane, const Aabb* box) {
  const tl_float32 vmin = PlaneValue(*plane, NearestCorner(*plane, *box));
  const tl_float32 vmax = PlaneValue(*plane, FarthestCorner(*plane, *box));
  // A NaN fails both and counts as meeting.
  return !(vmin > 0.0f) && !(vmax < 0.0f);
}

tl_int32 TestFrustumPlane(const Frustum* frustum, const Plane* plane) {
  Vec4 corners[8] = {};
  frustum->FrustumGetCorners(corners);
  int below = 0;
  int above = 0;
  for (const Vec4& c : corners) {
    if (PlaneValue(*plane, c) <= 0.0f)
      ++below;
    else
      ++above;  // positive or NaN
    if (below != 0 && above != 0) return 1;
  }
  return 0;
}

TestResult TestFrustumAabb(const Frustum* frustum, const Aabb* box) {
  bool intersecting = false;
  for (const Plane& plane : frustum->planes) {
    const tl_float32 vmin = PlaneValue(plane, NearestCorner(plane, *box));
    if (!(vmin <= 0.0f)) return kOverlapOutside;
    const tl_float32 vmax = PlaneValue(plane, FarthestCorner(plane, *box));
    if (!(vmax <= 0.0f)) intersecting = true;
  }
  return intersecting ? kOverlapIntersecting : kOverlapContained;
}

TestResult TestFrustumSphere(const Frustum* frustum, const Sphere* sphere) {
  static const int kOrder[6] = {0, 1, 3, 2, 5, 4};
  const tl_float32 r = sphere->w;
  const Vec4 centre = {sphere->x, sphere->y, sphere->z, 1.0f};
  tl_float32 distance[6];
  for (int i = 0; i < 6; ++i) {
    Plane n;
    PlaneNormalize(&n, &frustum->planes[kOrder[i]]);
    distance[i] = PlaneValue(n, centre);
    if (distance[i] >= r) return kOverlapOutside;
  }
  for (const tl_float32 s : distance) {
    if (s <= r && -r <= s) return kOverlapIntersecting;
  }
  return kOverlapContained;
}

TestResult TestFrustumObb(const Frustum* frustum, const Obb* box) {
  Mtx44 toBox;
  TransposeMatrix44(&toBox, &box->frame);
  Frustum local;
  frustum->FrustumTransform(&local, &toBox);
  const Vec4& h = box->halfExtents;
  Aabb extent;
  extent.minimum = {-h.x, -h.y, -h.z, 1.0f};
  extent.maximum = {h.x, h.y, h.z, 1.0f};
  return TestFrustumAabb(&local, &extent);
}
