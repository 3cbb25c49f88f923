// Spheres against boxes and triangles, planes against oriented boxes, boxes
// against boxes by separating axes, and capsules against boxes by their
// coordinate-plane projections.

#include "Math/Distance.h"
#include "Math/Matrix.h"
#include "Math/OverlapTest.h"
#include "Math/OverlapTestDetail.h"

using namespace OverlapTestDetail;

namespace {

// u - hi above the interval, u - lo below it, else 0 (above wins for an
// inverted interval).
tl_float32 ClampOffset(tl_float32 u, tl_float32 lo, tl_float32 hi) {
  if (u > hi) return Single(D(u) - hi);
  if (u < lo) return Single(D(u) - lo);
  return 0.0f;
}

bool WithinSquaredRadius(tl_float32 dx, tl_float32 dy, tl_float32 dz, tl_float32 radius) {
  const tl_float32 dist2 = Single(D(dx) * dx + D(dy) * dy + D(dz) * dz);
  const tl_float32 r2 = Single(D(radius) * radius);
  return !(dist2 > r2);  // touching meets; a NaN too
}

tl_float32 LengthSq(const Vec4& v) { return Dot(v, v); }

// The fifteen axes of two boxes, first box half extents a, second b, centre
// offset t in the first box's frame and tb projected on the second box's
// axes, rot[i][j] = first axis i . second axis j.
bool BoxesMeet(const Vec4& a, const Vec4& b, const tl_float32 t[3], const tl_float32 tb[3], const Vec4 rot[3]) {
  tl_float32 ab[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ab[i][j] = Abs(rot[i].Lane(j));
  // The first box's axes.
  for (int i = 0; i < 3; ++i) {
    const tl_float32 r = Single(D(a.Lane(i)) + D(b.x) * ab[i][0] + D(b.y) * ab[i][1] + D(b.z) * ab[i][2]);
    if (Abs(t[i]) > r) return false;
  }
  // The second box's axes.
  for (int j = 0; j < 3; ++j) {
    const tl_float32 r = Single(D(a.x) * ab[0][j] + D(a.y) * ab[1][j] + D(a.z) * ab[2][j] + b.Lane(j));
    if (Abs(tb[j]) > r) return false;
  }
  // First axis i crossed with second axis j, grouped by j.
  for (int j = 0; j < 3; ++j) {
    const int j1 = (j + 1) % 3;
    const int j2 = (j + 2) % 3;
    for (int i = 0; i < 3; ++i) {
      const int i1 = (i + 1) % 3;
      const int i2 = (i + 2) % 3;
      const tl_float32 distance = Abs(Single(D(t[i2]) * rot[i1].Lane(j) - D(t[i1]) * rot[i2].Lane(j)));
      const tl_float32 r = Single(D(a.Lane(i1)) * ab[i2][j] + D(a.Lane(i2)) * ab[i1][j] + D(b.Lane(j1)) * ab[i][j2] +
                                  D(b.Lane(j2)) * ab[i][j1]);
      if (distance > r) return false;
    }
  }
  return true;
}

// A coordinate-plane projection of the capsule test: the keep mask, the
// dropped axis and the corner pairs of the box face whose outline it uses.
struct Projection {
  Vec4 keep;
  Vec4 dropped;
  tl_int32 edges[4][2];
};

const Projection kProjections[3] = {
    {{1, 1, 0, 1}, {0, 0, 1, 0}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},  // along z: the face z = min
    {{0, 1, 1, 1}, {1, 0, 0, 0}, {{4, 0}, {0, 3}, {3, 7}, {7, 4}}},  // along x: the face x = min
    {{1, 0, 1, 1}, {0, 1, 0, 0}, {{3, 2}, {2, 6}, {6, 7}, {7, 3}}},  // along y: the face y = max
};

constexpr tl_float32 kFarSquared = 2139095040.0f;

Vec4 Flatten(const Vec4& v, const Vec4& keep) { return {v.x * keep.x, v.y * keep.y, v.z * keep.z, v.w * keep.w}; }

}  // namespace

bool TestSphereAabb(const Sphere* sphere, const Aabb* box) {
  const Vec4& lo = box->minimum;
  const Vec4& hi = box->maximum;
  return WithinSquaredRadius(ClampOffset(sphere->x, lo.x, hi.x), ClampOffset(sphere->y, lo.y, hi.y),
                             ClampOffset(sphere->z, lo.z, hi.z), sphere->w);
}

bool TestSphereObb(const Sphere* sphere, const Obb* box) {
  const Vec4& c = box->frame.Row(3);
  const Vec4 offset = {Single(D(sphere->x) - c.x), Single(D(sphere->y) - c.y), Single(D(sphere->z) - c.z), 0.0f};
  const Vec4 q = InFrame(offset, box->frame);
  const Vec4& h = box->halfExtents;
  return WithinSquaredRadius(ClampOffset(q.x, -h.x, h.x), ClampOffset(q.y, -h.y, h.y), ClampOffset(q.z, -h.z, h.z),
                             sphere->w);
}

bool TestSphereTriangle(const Sphere* sphere, const Triangle* triangle) {
  const Vec4 p = {sphere->x, sphere->y, sphere->z, 1.0f};
  const Vec4 d0 = OverlapFloat::DirectionBetween(triangle->origin, p);
  const Vec4 d1 = OverlapFloat::Add4(d0, OverlapFloat::AsDirection(triangle->edge0));
  const Vec4 d2 = OverlapFloat::Add4(d0, OverlapFloat::AsDirection(triangle->edge1));
  const tl_float32 r2 = Single(D(sphere->w) * sphere->w);
  // A vertex within the radius, touching included.
  if (LengthSq(d0) <= r2 || LengthSq(d1) <= r2 || LengthSq(d2) <= r2) return true;
  return SqrDistPointTriangle(&p, triangle, nullptr, nullptr) < r2;
}

bool TestPlaneObb(const Plane* plane, const Obb* box) {
  const tl_float32 dist = PlaneValue(*plane, box->frame.Row(3));
  const Vec4& h = box->halfExtents;
  const tl_float32 k0 = Abs(Dot(*plane, box->frame.Row(0)));
  const tl_float32 k1 = Abs(Dot(*plane, box->frame.Row(1)));
  const tl_float32 k2 = Abs(Dot(*plane, box->frame.Row(2)));
  const double spread = D(k0) * h.x + D(k1) * h.y + D(k2) * h.z;
  const tl_float32 vmin = Single(D(dist) - spread);
  const tl_float32 vmax = Single(D(dist) + spread);
  if (vmin > 0.0f) return false;
  return !(vmax < 0.0f);  // a NaN meets
}

bool TestAabbObb(const Aabb* a, const Obb* b) {
  const BoxFrame f = AabbFrame(*a);
  const Vec4& cb = b->frame.Row(3);
  const tl_float32 t[3] = {Single(D(cb.x) - f.centre.x), Single(D(cb.y) - f.centre.y), Single(D(cb.z) - f.centre.z)};
  const Vec4 tv = {t[0], t[1], t[2], 0.0f};
  const tl_float32 tb[3] = {Dot(tv, b->frame.Row(0)), Dot(tv, b->frame.Row(1)), Dot(tv, b->frame.Row(2))};
  // rot[i][j] = component i of the oriented box's axis j.
  Vec4 rot[3];
  Mtx33Transpose(rot, &b->frame.Row(0));
  return BoxesMeet(f.half, b->halfExtents, t, tb, rot);
}

bool TestObbObb(const Obb* a, const Obb* b) {
  const Vec4& ca = a->frame.Row(3);
  const Vec4& cb = b->frame.Row(3);
  const Vec4 tv = {Single(D(cb.x) - ca.x), Single(D(cb.y) - ca.y), Single(D(cb.z) - ca.z), 0.0f};
  const tl_float32 t[3] = {Dot(tv, a->frame.Row(0)), Dot(tv, a->frame.Row(1)), Dot(tv, a->frame.Row(2))};
  const tl_float32 tb[3] = {Dot(tv, b->frame.Row(0)), Dot(tv, b->frame.Row(1)), Dot(tv, b->frame.Row(2))};
  Vec4 bt[3];
  Mtx33Transpose(bt, &b->frame.Row(0));
  Vec4 rot[3];
  Mtx33Multiply(rot, &a->frame.Row(0), bt);
  return BoxesMeet(a->halfExtents, b->halfExtents, t, tb, rot);
}

bool TestAabbCapsule(const Aabb* box, const Capsule* capsule) {
  const tl_float32 r2 = Single(D(capsule->radius) * capsule->radius);
  Vec4 corners[8];
  box->AabbGetCorners(corners);
  for (const Projection& p : kProjections) {
    Segment flat;
    flat.origin = Flatten(capsule->origin, p.keep);
    flat.direction = Flatten(capsule->direction, p.keep);
    // The box's flat rectangle, one unit deep on the dropped axis.
    Aabb slab;
    slab.minimum = OverlapFloat::Sub4(Flatten(box->minimum, p.keep), p.dropped);
    slab.maximum = OverlapFloat::Add4(Flatten(box->maximum, p.keep), p.dropped);
    if (TestSegmentAabb(&flat, &slab)) continue;
    tl_float32 nearest = kFarSquared;
    for (const auto& edge : p.edges) {
      const Vec4 from = Flatten(corners[edge[0]], p.keep);
      const Vec4 to = Flatten(corners[edge[1]], p.keep);
      const Segment outline = {from, OverlapFloat::Sub4(to, from)};
      const tl_float32 d2 = SqrDistSegmentSegment(&outline, &flat, nullptr, nullptr);
      if (d2 < nearest) nearest = d2;
    }
    if (r2 < nearest) return false;
  }
  return true;
}
