// Segments, rays and lines piercing rectangles and triangles, and the cut of a
// rectangle and a triangle. Double rule: each formula is evaluated in double
// and rounded at every stored value.
//
// The parameters solve origin + t D = Q + u E0 + v E1 through the normal
// equations of the least-squares problem, by cofactors; the determinant is
// (D . (E0 x E1))^2 in exact arithmetic, zero for a component parallel to the
// figure.

#include "Math/DistanceDetail.h"
#include "Math/Intersect.h"

using namespace DistanceDetail;

namespace {

enum class Figure {
  Rectangle,
  Triangle,
};

enum class Range {
  Segment,
  Ray,
  Line,
};

// The tolerance on the determinant: 2^(k - 21) for the exponent k of
// F = c00 A c11, the product of the diagonal terms (2^-147 when F is below the
// smallest normal float, NaN when F is infinite or NaN).
tl_float32 DeterminantTolerance(tl_float32 f) {
  const tl_uint32 exponent = MathDetail::Bits(f) & 0x7F800000u;
  return Single(D(MathDetail::FromBits(exponent | 4u)) - MathDetail::FromBits(exponent));
}

bool Pierce(const Vec4& origin, const Vec4& direction, const Vec4& q, const Vec4& e0, const Vec4& e1, Figure figure,
            Range range, tl_float32* t, tl_float32* u, tl_float32* v) {
  const Vec4 w = Sub(q, origin);
  const tl_float32 a = Dot(direction, direction);
  const tl_float32 b0 = Single(-D(Dot(direction, e0)));
  const tl_float32 b1 = Single(-D(Dot(direction, e1)));
  const tl_float32 c00 = Dot(e0, e0);
  const tl_float32 c11 = Dot(e1, e1);
  const tl_float32 r0 = Dot(w, direction);
  const tl_float32 r1 = Single(-D(Dot(w, e0)));
  const tl_float32 r2 = Single(-D(Dot(w, e1)));

  tl_float32 k00, k01, k02, k11, k12, k22;
  k11 = Single(D(c11) * a - D(b1) * b1);
  k22 = Single(D(c00) * a - D(b0) * b0);
  if (figure == Figure::Triangle) {
    const tl_float32 c01 = Dot(e0, e1);
    k00 = Single(D(c00) * c11 - D(c01) * c01);
    k01 = Single(D(b1) * c01 - D(b0) * c11);
    k02 = Single(D(c01) * b0 - D(b1) * c00);
    k12 = Single(D(b1) * b0 - D(a) * c01);
  } else {
    // The edges are taken as perpendicular: E0 . E1 is never formed.
    k00 = Single(D(c00) * c11);
    k01 = Single(-D(b0) * c11);
    k02 = Single(-D(b1) * c00);
    k12 = Single(D(b0) * b1);
  }
  const tl_float32 det = Single(D(a) * k00 + D(b0) * k01 + D(b1) * k02);

  const tl_float32 tolerance = DeterminantTolerance(Single(D(c00) * a * c11));
  const tl_float32 size = Abs(det);
  const bool strict =
      (figure == Figure::Rectangle && range != Range::Line) || (figure == Figure::Triangle && range == Range::Segment);
  if (strict ? !(tolerance < size) : !(tolerance <= size)) {
    return false;
  }

  // The segment-rectangle member keeps the determinant's sign (a negative
  // one never hits); the others fold it into the right-hand side.
  const bool signedDet = figure == Figure::Rectangle && range == Range::Segment;
  tl_float32 s0 = r0, s1 = r1, s2 = r2, delta = det;
  if (!signedDet) {
    const tl_float32 sigma = MathDetail::WithSignOf(1.0f, det);
    s0 = Single(D(r0) * sigma);
    s1 = Single(D(r1) * sigma);
    s2 = Single(D(r2) * sigma);
    delta = size;
  }
  const tl_float32 inv = Single(1.0 / D(delta));
  const tl_float32 tn = Single(D(k00) * s0 + D(k01) * s1 + D(k02) * s2);
  const tl_float32 un = Single(D(k01) * s0 + D(k11) * s1 + D(k12) * s2);
  const tl_float32 vn = Single(D(k02) * s0 + D(k12) * s1 + D(k22) * s2);

  bool tOk = true;
  if (range == Range::Segment) {
    tOk = tn >= 0.0f && tn <= delta;
  } else if (range == Range::Ray) {
    tOk = tn >= 0.0f;
  }
  bool uvOk;
  if (figure == Figure::Rectangle) {
    uvOk = un >= 0.0f && un <= delta && vn >= 0.0f && vn <= delta;
  } else {
    uvOk = un >= 0.0f && vn >= 0.0f && D(un) + vn <= delta;
  }
  if (!tOk || !uvOk) {
    return false;
  }
  *t = Single(D(tn) * inv);
  *u = Single(D(un) * inv);
  *v = Single(D(vn) * inv);
  return true;
}

}  // namespace

bool IntersectSegmentRectangle(const Segment* segment, const Rectangle* rectangle, tl_float32* t, tl_float32* u,
                               tl_float32* v) {
  return Pierce(segment->origin, segment->direction, rectangle->origin, rectangle->edge0, rectangle->edge1,
                Figure::Rectangle, Range::Segment, t, u, v);
}

bool IntersectRayRectangle(const Ray* ray, const Rectangle* rectangle, tl_float32* t, tl_float32* u, tl_float32* v) {
  return Pierce(ray->origin, ray->direction, rectangle->origin, rectangle->edge0, rectangle->edge1, Figure::Rectangle,
                Range::Ray, t, u, v);
}

bool IntersectLineRectangle(const Line* line, const Rectangle* rectangle, tl_float32* t, tl_float32* u, tl_float32* v) {
  return Pierce(line->origin, line->direction, rectangle->origin, rectangle->edge0, rectangle->edge1, Figure::Rectangle,
                Range::Line, t, u, v);
}

bool IntersectSegmentTriangle(const Segment* segment, const Triangle* triangle, tl_float32* t, tl_float32* u,
                              tl_float32* v) {
  return Pierce(segment->origin, segment->direction, triangle->origin, triangle->edge0, triangle->edge1,
                Figure::Triangle, Range::Segment, t, u, v);
}

bool IntersectRayTriangle(const Ray* ray, const Triangle* triangle, tl_float32* t, tl_float32* u, tl_float32* v) {
  return Pierce(ray->origin, ray->direction, triangle->origin, triangle->edge0, triangle->edge1, Figure::Triangle,
                Range::Ray, t, u, v);
}

bool IntersectLineTriangle(const Line* line, const Triangle* triangle, tl_float32* t, tl_float32* u, tl_float32* v) {
  return Pierce(line->origin, line->direction, triangle->origin, triangle->edge0, triangle->edge1, Figure::Triangle,
                Range::Line, t, u, v);
}

bool IntersectRectangleTriangle(const Rectangle* rectangle, const Triangle* triangle, Vec4* first, Vec4* second) {
  const Vec4& ro = rectangle->origin;
  const Vec4& re0 = rectangle->edge0;
  const Vec4& re1 = rectangle->edge1;
  const Vec4& to = triangle->origin;
  const Vec4& te0 = triangle->edge0;
  const Vec4& te1 = triangle->edge1;
  auto point = [](const Vec4& v) { return Vec4{v.x, v.y, v.z, 1.0f}; };
  auto dir = [](const Vec4& v) { return Vec4{v.x, v.y, v.z, 0.0f}; };

  // The rectangle's edges against the triangle, then the triangle's edges
  // against the rectangle.
  const Segment rectangleEdges[4] = {
      {ro, re0},
      {ro, dir(re1)},
      {point(Add(ro, re1)), dir(re0)},
      {point(Add(ro, re0)), dir(re1)},
  };
  const Segment triangleEdges[3] = {
      {point(to), dir(te0)},
      {point(to), dir(te1)},
      {point(Add(to, te0)), dir(Sub(te1, te0))},
  };

  Vec4* outputs[2] = {first, second};
  int found = 0;
  auto record = [&](const Segment& edge, tl_float32 t) {
    *outputs[found++] = AddScaled(edge.origin, t, edge.direction);
    return found == 2;
  };
  tl_float32 t, u, v;
  for (const Segment& edge : rectangleEdges) {
    if (IntersectSegmentTriangle(&edge, triangle, &t, &u, &v) && record(edge, t)) {
      return true;
    }
  }
  for (const Segment& edge : triangleEdges) {
    if (IntersectSegmentRectangle(&edge, rectangle, &t, &u, &v) && record(edge, t)) {
      return true;
    }
  }
  return false;
}
