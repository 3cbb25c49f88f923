// Segments and lines against boxes by slab clipping (double rule), and rays
// against boxes (float rule).

#include "Math/DistanceDetail.h"
#include "Math/Intersect.h"
#include "Math/OverlapFloat.h"

namespace {

using DistanceDetail::D;
using DistanceDetail::Single;

constexpr tl_float32 kFloatMax = MathDetail::FromBits(0x7F7FFFFFu);

// The component in the box's own frame: origin relative to the centre, the
// direction, and the box's half extents, per axis.
struct BoxFrame {
  tl_float32 origin[3];
  tl_float32 direction[3];
  tl_float32 half[3];
};

BoxFrame AabbFrame(const Vec4& origin, const Vec4& direction, const Aabb& box) {
  BoxFrame f;
  for (int i = 0; i < 3; ++i) {
    const tl_float32 lo = box.minimum.Lane(i);
    const tl_float32 hi = box.maximum.Lane(i);
    const tl_float32 centre = Single((D(lo) + hi) * 0.5);
    f.half[i] = Single((D(hi) - lo) * 0.5);
    f.origin[i] = Single(D(origin.Lane(i)) - centre);
    f.direction[i] = direction.Lane(i);
  }
  return f;
}

BoxFrame ObbFrame(const Vec4& origin, const Vec4& direction, const Obb& box) {
  BoxFrame f;
  const Vec4 relative = DistanceDetail::Sub(origin, box.frame.Row(3));
  for (int i = 0; i < 3; ++i) {
    const Vec4& axis = box.frame.Row(i);
    f.half[i] = box.halfExtents.Lane(i);
    f.origin[i] = DistanceDetail::Dot(relative, axis);
    f.direction[i] = DistanceDetail::Dot(direction, axis);
  }
  return f;
}

// One set of faces (all three axes) with slopes d and offsets m: the
// component is on the inner side where d t >= m. Rejects (false) when on some
// axis it never gets there within [lo, hi]; otherwise narrows the intervals.
// The products use the bounds as they stand on entry and are rounded to
// floats, so a line's +-FLT_MAX start may overflow to an infinity.
bool ClipFaces(const tl_float32 d[3], const tl_float32 m[3], tl_float32 lo[3], tl_float32 hi[3]) {
  tl_float32 dlo[3];
  tl_float32 dhi[3];
  for (int i = 0; i < 3; ++i) {
    dlo[i] = Single(D(d[i]) * lo[i]);
    dhi[i] = Single(D(d[i]) * hi[i]);
    const bool endsBefore = d[i] > 0.0f && dhi[i] < m[i];
    const bool movesAway = d[i] < 0.0f && dlo[i] < m[i];
    const bool parallelOutside = d[i] == 0.0f && m[i] > 0.0f;
    if (endsBefore || movesAway || parallelOutside) {
      return false;
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (d[i] > 0.0f && dlo[i] < m[i]) {
      lo[i] = Single(D(m[i]) * Single(1.0 / D(d[i])));
    } else if (d[i] < 0.0f && dhi[i] < m[i]) {
      hi[i] = Single(D(m[i]) * Single(1.0 / D(d[i])));
    }
  }
  return true;
}

// Clips the component against the box and reports as the segment or line
// variants do.
bool SlabClip(const BoxFrame& f, bool segment, tl_float32 t[2], tl_uint32* count) {
  const tl_float32 start = segment ? 0.0f : -kFloatMax;
  const tl_float32 end = segment ? 1.0f : kFloatMax;
  tl_float32 lo[3] = {start, start, start};
  tl_float32 hi[3] = {end, end, end};

  tl_float32 lowerSlope[3];
  tl_float32 lowerOffset[3];
  tl_float32 upperSlope[3];
  tl_float32 upperOffset[3];
  for (int i = 0; i < 3; ++i) {
    lowerSlope[i] = f.direction[i];
    lowerOffset[i] = Single(-D(f.half[i]) - f.origin[i]);
    upperSlope[i] = Single(0.0 - D(f.direction[i]));
    upperOffset[i] = Single(D(f.origin[i]) - f.half[i]);
  }
  if (!ClipFaces(lowerSlope, lowerOffset, lo, hi) || !ClipFaces(upperSlope, upperOffset, lo, hi)) {
    return false;
  }

  tl_float32 enter = lo[0];
  tl_float32 exit = hi[0];
  for (int i = 1; i < 3; ++i) {
    enter = lo[i] > enter ? lo[i] : enter;
    exit = hi[i] < exit ? hi[i] : exit;
  }
  t[0] = enter;
  t[1] = exit;
  if (exit < enter) {
    return false;
  }
  if (!segment) {
    *count = 2;
    return true;
  }
  if (enter <= 0.0f) {
    // The origin lies in the box.
    if (exit < 1.0f) {
      t[0] = exit;
      *count = 1;
    } else {
      *count = 0;
    }
    return true;
  }
  *count = exit < 1.0f ? 2 : 1;
  return true;
}

// The line test's parameters that lie on the ray.
bool KeepRayParameters(bool hit, const tl_float32 line[2], tl_float32 t[2], tl_uint32* count) {
  if (!hit) {
    return false;
  }
  tl_uint32 kept = 0;
  for (tl_uint32 i = 0; i < *count; ++i) {
    if (line[i] >= 0.0f) {
      t[kept++] = line[i];
    }
  }
  *count = kept;
  return true;
}

}  // namespace

bool IntersectSegmentAabb(const Segment* segment, const Aabb* box, tl_float32 t[2], tl_uint32* count) {
  return SlabClip(AabbFrame(segment->origin, segment->direction, *box), true, t, count);
}

bool IntersectSegmentObb(const Segment* segment, const Obb* box, tl_float32 t[2], tl_uint32* count) {
  return SlabClip(ObbFrame(segment->origin, segment->direction, *box), true, t, count);
}

bool IntersectLineAabb(const Line* line, const Aabb* box, tl_float32 t[2], tl_uint32* count) {
  return SlabClip(AabbFrame(line->origin, line->direction, *box), false, t, count);
}

bool IntersectLineObb(const Line* line, const Obb* box, tl_float32 t[2], tl_uint32* count) {
  return SlabClip(ObbFrame(line->origin, line->direction, *box), false, t, count);
}

bool IntersectRayAabb(const Ray* ray, const Aabb* box, tl_float32 t[2], tl_uint32* count) {
  const Line line{ray->origin, ray->direction};
  tl_float32 local[2];
  return KeepRayParameters(IntersectLineAabb(&line, box, local, count), local, t, count);
}

bool IntersectRayObb(const Ray* ray, const Obb* box, tl_float32 t[2], tl_uint32* count) {
  const Line line{ray->origin, ray->direction};
  tl_float32 local[2];
  return KeepRayParameters(IntersectLineObb(&line, box, local, count), local, t, count);
}

bool OverlapRayAabb(const Ray* ray, const Aabb* box) {
  using namespace OverlapFloat;
  const Vec4 m = Scale4(Add4(box->minimum, box->maximum), 0.5f);
  const Vec4 e = Scale4(Sub4(box->maximum, box->minimum), 0.5f);
  const Vec4 w = Sub4(ray->origin, m);
  const Vec4& d = ray->direction;

  if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) {
    // No direction: the ray is its origin.
    return !(Abs(w.x) > e.x) && !(Abs(w.y) > e.y) && !(Abs(w.z) > e.z);
  }
  // Outside on an axis and moving further out along it.
  for (int i = 0; i < 3; ++i) {
    if (Abs(w.Lane(i)) > e.Lane(i) && w.Lane(i) * d.Lane(i) > 0.0f) {
      return false;
    }
  }
  const Vec4 n = Normalize(d);
  const Vec4 k = Cross3(n, w);
  if (Abs(k.x) > e.y * Abs(n.z) + e.z * Abs(n.y)) {
    return false;
  }
  if (Abs(k.y) > e.x * Abs(n.z) + e.z * Abs(n.x)) {
    return false;
  }
  if (Abs(k.z) > e.x * Abs(n.y) + e.y * Abs(n.x)) {
    return false;
  }
  return true;
}
