// Capsules and swept rectangles against rectangles and oriented boxes. The box
// tests report contact between surfaces: separating-axis rejections first,
// then the capsule against each face rectangle.

#include "Math/Distance.h"
#include "Math/Overlap.h"
#include "Math/OverlapFloat.h"

using namespace OverlapFloat;

bool OverlapRectangleCapsule(const Rectangle* rectangle, const Capsule* capsule) {
  const tl_float32 sqrDistance = SqrDistSegmentRectangle(capsule, rectangle, nullptr, nullptr, nullptr);
  return WithinRadius(sqrDistance, capsule->radius);
}

bool TestRectangleCapsule(const Rectangle* rectangle, const Capsule* capsule) {
  return OverlapRectangleCapsule(rectangle, capsule);
}

bool OverlapObbCapsule(const Obb* box, const Capsule* capsule) {
  const Vec4& a0 = box->frame.Row(0);
  const Vec4& a1 = box->frame.Row(1);
  const Vec4& a2 = box->frame.Row(2);
  const Vec4& centre = box->frame.Row(3);
  const tl_float32 e0 = box->halfExtents.x;
  const tl_float32 e1 = box->halfExtents.y;
  const tl_float32 e2 = box->halfExtents.z;
  const tl_float32 r = capsule->radius;

  // The capsule's centre and half direction, the centre relative to the box.
  const Vec4 h = Scale4(capsule->direction, 0.5f);
  const Vec4 middle = Add4(capsule->origin, h);
  const Vec4 t = Sub4(middle, centre);

  // The box's axes.
  const Vec4* axes[3] = {&a0, &a1, &a2};
  const tl_float32 extents[3] = {e0, e1, e2};
  for (int i = 0; i < 3; ++i) {
    const tl_float32 bound = (extents[i] + Abs(Dot3(*axes[i], h))) + r;
    if (bound < Abs(Dot3(*axes[i], t))) {
      return false;
    }
  }

  // The box's axes crossed with the capsule's direction (a zero direction
  // leaves only the radius, as for a sphere).
  const Vec4 n = Normalize(h);
  const Vec4 w = Cross3(n, t);
  const tl_float32 c0 = Abs(Dot3(a0, n));
  const tl_float32 c1 = Abs(Dot3(a1, n));
  const tl_float32 c2 = Abs(Dot3(a2, n));
  if ((e2 * c1 + e1 * c2) + r < Abs(Dot3(a0, w))) {
    return false;
  }
  if ((e0 * c1 + e1 * c0) + r < Abs(Dot3(a2, w))) {
    return false;
  }
  if ((e0 * c2 + e2 * c0) + r < Abs(Dot3(a1, w))) {
    return false;
  }

  Rectangle faces[6];
  box->ObbFaceRectangles(faces);
  for (const Rectangle& face : faces) {
    if (OverlapRectangleCapsule(&face, capsule)) {
      return true;
    }
  }
  return false;
}

bool OverlapObbSweptRectangle(const Obb* box, const SweptRectangle* swept) {
  const tl_float32 r = swept->radius;
  const Vec4 o = AsPoint(swept->origin);
  const Vec4 edge0 = AsDirection(swept->edge0);
  const Vec4 edge1 = AsDirection(swept->edge1);

  // The rectangle's edges as capsules against the box.
  const Segment edges[4] = {
      {o, edge0},
      {o, edge1},
      {PointPlus(swept->origin, swept->edge1), edge0},
      {PointPlus(swept->origin, swept->edge0), edge1},
  };
  for (const Segment& edge : edges) {
    Capsule capsule;
    capsule.origin = edge.origin;
    capsule.direction = edge.direction;
    capsule.radius = r;
    if (OverlapObbCapsule(box, &capsule)) {
      return true;
    }
  }

  // The box's edges as capsules against the rectangle.
  Vec4 corners[8];
  box->ObbCorners(corners);
  const tl_int32(*table)[2] = Aabb::AabbEdgeTable();
  for (int i = 0; i < 12; ++i) {
    const Vec4& from = corners[table[i][0]];
    Capsule capsule;
    capsule.origin = AsPoint(from);
    capsule.direction = DirectionBetween(corners[table[i][1]], from);
    capsule.radius = r;
    if (OverlapRectangleCapsule(swept, &capsule)) {
      return true;
    }
  }
  return false;
}
