// Segments, rays and lines against rectangles and triangles (a determinant
// form of the crossing equations, compared without a division) and against
// boxes (separating axes).

#include "Math/OverlapTest.h"
#include "Math/OverlapTestDetail.h"

using namespace OverlapTestDetail;

namespace {

enum class Figure {
  Rectangle,
  Triangle,
};

enum class Reach {
  Segment,  // 0 <= t < 1
  Ray,      // t >= 0
  Line,     // every t
};

// The crossing point C + (u/det) E0 + (v/det) E1 = O + (t/det) D, every
// comparison made on the scaled values with det's sign folded in.
bool CrossesFigure(const Vec4& o, const Vec4& d, const Vec4& c, const Vec4& e0, const Vec4& e1, Figure figure,
                   Reach reach) {
  const Vec4 p = Cross(d, e1);
  const tl_float32 det = Dot(e0, p);
  if (!Usable(det)) return false;  // parallel to the figure's plane, or a degenerate figure
  const tl_float32 sign = det < 0.0f ? -1.0f : 1.0f;
  const tl_float32 limit = Abs(det);
  const Vec4 t = {Single(D(o.x) - c.x), Single(D(o.y) - c.y), Single(D(o.z) - c.z), 0.0f};
  const tl_float32 u = sign * Dot(t, p);
  if (u < 0.0f || u >= limit) return false;
  const Vec4 q = Cross(t, e0);
  const tl_float32 v = sign * Dot(d, q);
  if (v < 0.0f) return false;
  if (figure == Figure::Rectangle ? v >= limit : Single(D(u) + v) >= limit) return false;
  if (reach == Reach::Line) return true;
  const tl_float32 along = sign * Dot(e1, q);
  if (along < 0.0f) return false;
  return reach == Reach::Ray || along < limit;
}

bool CrossesRectangle(const Vec4& o, const Vec4& d, const Rectangle& r, Reach reach) {
  return CrossesFigure(o, d, r.origin, r.edge0, r.edge1, Figure::Rectangle, reach);
}

bool CrossesTriangle(const Vec4& o, const Vec4& d, const Triangle& t, Reach reach) {
  return CrossesFigure(o, d, t.origin, t.edge0, t.edge1, Figure::Triangle, reach);
}

bool IsZeroDirection(const Vec4& h) { return h.x == 0.0f && h.y == 0.0f && h.z == 0.0f; }

// |w_i| > e_i + |h_i| on some axis: the projections on a box axis are apart.
bool FaceAxesSeparate(const Vec4& w, const Vec4& h, const Vec4& e) {
  for (int i = 0; i < 3; ++i) {
    if (Abs(w.Lane(i)) > Single(D(e.Lane(i)) + Abs(h.Lane(i)))) return true;
  }
  return false;
}

// The direction crossed with each box axis.
bool CrossAxesSeparate(const Vec4& w, const Vec4& h, const Vec4& e) {
  const tl_float32 ax = Abs(h.x);
  const tl_float32 ay = Abs(h.y);
  const tl_float32 az = Abs(h.z);
  if (Abs(Single(D(w.y) * h.z - D(w.z) * h.y)) > Single(D(e.y) * az + D(e.z) * ay)) return true;
  if (Abs(Single(D(w.z) * h.x - D(w.x) * h.z)) > Single(D(e.x) * az + D(e.z) * ax)) return true;
  return Abs(Single(D(w.x) * h.y - D(w.y) * h.x)) > Single(D(e.x) * ay + D(e.y) * ax);
}

// a + k b on x, y and z, one rounding per lane; w = 0.
Vec4 AddScaled3(const Vec4& a, tl_float32 k, const Vec4& b) {
  return {Single(D(a.x) + D(k) * b.x), Single(D(a.y) + D(k) * b.y), Single(D(a.z) + D(k) * b.z), 0.0f};
}

Vec4 Minus3(const Vec4& a, const Vec4& b) {
  return {Single(D(a.x) - b.x), Single(D(a.y) - b.y), Single(D(a.z) - b.z), 0.0f};
}

Vec4 Half3(const Vec4& v) { return {v.x * 0.5f, v.y * 0.5f, v.z * 0.5f, 0.0f}; }

// Segment midpoint and half direction against the half extents (all in the
// box frame).
bool SegmentMeetsBox(const Vec4& w, const Vec4& h, const Vec4& e) {
  return !FaceAxesSeparate(w, h, e) && !CrossAxesSeparate(w, h, e);
}

// A line through w along h: only the cross axes can separate it, unless it
// has no direction, when it is the point w.
bool LineMeetsBox(const Vec4& w, const Vec4& h, const Vec4& e) {
  if (IsZeroDirection(h)) return !FaceAxesSeparate(w, h, e);
  return !CrossAxesSeparate(w, h, e);
}

}  // namespace

bool TestSegmentRectangle(const Segment* segment, const Rectangle* rectangle) {
  return CrossesRectangle(segment->origin, segment->direction, *rectangle, Reach::Segment);
}

bool TestRayRectangle(const Ray* ray, const Rectangle* rectangle) {
  return CrossesRectangle(ray->origin, ray->direction, *rectangle, Reach::Ray);
}

bool TestLineRectangle(const Line* line, const Rectangle* rectangle) {
  return CrossesRectangle(line->origin, line->direction, *rectangle, Reach::Line);
}

bool TestSegmentTriangle(const Segment* segment, const Triangle* triangle) {
  return CrossesTriangle(segment->origin, segment->direction, *triangle, Reach::Segment);
}

bool TestRayTriangle(const Ray* ray, const Triangle* triangle) {
  return CrossesTriangle(ray->origin, ray->direction, *triangle, Reach::Ray);
}

bool TestLineTriangle(const Line* line, const Triangle* triangle) {
  return CrossesTriangle(line->origin, line->direction, *triangle, Reach::Line);
}

bool TestSegmentAabb(const Segment* segment, const Aabb* box) {
  const BoxFrame f = AabbFrame(*box);
  const Vec4 h = Half3(segment->direction);
  const Vec4 w = Minus3(AddScaled3(segment->origin, 0.5f, segment->direction), f.centre);
  return SegmentMeetsBox(w, h, f.half);
}

bool TestSegmentObb(const Segment* segment, const Obb* box) {
  const Vec4& centre = box->frame.Row(3);
  const Vec4 h = InFrame(Half3(segment->direction), box->frame);
  const Vec4 w = InFrame(Minus3(AddScaled3(segment->origin, 0.5f, segment->direction), centre), box->frame);
  return SegmentMeetsBox(w, h, box->halfExtents);
}

bool TestLineAabb(const Line* line, const Aabb* box) {
  const BoxFrame f = AabbFrame(*box);
  return LineMeetsBox(Minus3(line->origin, f.centre), line->direction, f.half);
}

bool TestLineObb(const Line* line, const Obb* box) {
  const Vec4 w = InFrame(Minus3(line->origin, box->frame.Row(3)), box->frame);
  const Vec4 h = InFrame(line->direction, box->frame);
  return LineMeetsBox(w, h, box->halfExtents);
}

bool TestRayObb(const Ray* ray, const Obb* box) {
  const Vec4 w = InFrame(Minus3(ray->origin, box->frame.Row(3)), box->frame);
  const Vec4 h = InFrame(ray->direction, box->frame);
  const Vec4& e = box->halfExtents;
  // An origin outside the slab of an axis whose direction does not lead
  // back toward the slab never reaches the box.
  for (int i = 0; i < 3; ++i) {
    const tl_float32 wi = w.Lane(i);
    const tl_float32 hi = h.Lane(i);
    if (Abs(wi) > e.Lane(i) && !(wi > 0.0f ? hi < 0.0f : hi > 0.0f)) return false;
  }
  return !CrossAxesSeparate(w, h, e);
}
