// Point, segment-plane and linear-component distance queries.

#include "Math/Distance.h"

#include "Math/DistanceDetail.h"
#include "Math/Primitives.h"

using namespace DistanceDetail;

tl_float32 SqrDistPointSegment(const Vec4* point, const Segment* segment, tl_float32* t) {
  const Vec4& d = segment->direction;
  Vec4 diff = Sub(*point, segment->origin);
  const tl_float32 m = Dot(diff, d);
  tl_float32 param;
  // m is the projection of the point onto the direction, scaled by the squared length. A segment
  // without direction gives m = 0 and stops here, before any division.
  if (m <= 0.0f) {
    param = 0.0f;
  } else {
    const tl_float32 length = Dot(d, d);
    if (m >= length) {
      param = 1.0f;
      diff = Sub(diff, d);
    } else {
      // With direction (4, 0, 0) and a point 1 unit along it, m = 4 and length = 16, so the
      // parameter is 0.25. What remains in diff is the offset from the nearest point.
      param = Single(D(m) / length);
      diff = SubScaled(diff, param, d);
    }
  }
  Put(t, param);
  return Dot(diff, diff);
}

tl_float32 SqrDistPointRay(const Vec4* point, const Ray* ray, tl_float32* t) {
  const Vec4& d = ray->direction;
  Vec4 diff = Sub(*point, ray->origin);
  const tl_float32 m = Dot(diff, d);
  tl_float32 param = 0.0f;
  // A ray has no far end, so only the origin limits the parameter. A positive m also implies a
  // direction that is not zero.
  if (m > 0.0f) {
    param = Single(D(m) / Dot(d, d));
    diff = SubScaled(diff, param, d);
  }
  Put(t, param);
  return Dot(diff, diff);
}

tl_float32 SqrDistPointLine(const Vec4* point, const Line* line, tl_float32* t) {
  const Vec4& d = line->direction;
  Vec4 diff = Sub(*point, line->origin);
  const tl_float32 m = Dot(diff, d);
  const tl_float32 inverse = Single(1.0 / D(Dot(d, d)));
  tl_float32 param = Single(D(m) * inverse);
  // A line without direction is its origin (0 times infinity would give NaN).
  if (m == 0.0f && IsInfinite(inverse)) param = 0.0f;
  // The parameter is not clamped, so it may be negative or above 1. The subtraction also changes
  // the w lane, which the final dot product ignores.
  diff = SubScaled(diff, param, d);
  Put(t, param);
  return Dot(diff, diff);
}

tl_float32 DistSegmentPlane(const Segment* segment, const Plane* plane, tl_float32* t, Vec4* closest) {
  const Vec4& o = segment->origin;
  const Vec4& d = segment->direction;
  // The normal must have unit length: plane values are used below as distances and as step lengths
  // along it, and nothing divides by its length.
  const Vec4 normal = {plane->x, plane->y, plane->z, 0.0f};
  const Vec4 end = Add(o, d);
  const tl_float32 h0 = PlaneValue(*plane, o);
  const tl_float32 h1 = PlaneValue(*plane, end);

  tl_float32 param = 0.0f;
  tl_float32 result = 0.0f;
  Vec4 point = o;
  bool originNearer = false;
  bool endNearer = false;
  if (h0 > 0.0f && h1 > 0.0f) {
    // Both ends lie above the plane, so the lower one is nearer. On a tie the origin is reported.
    originNearer = h0 <= h1;
    endNearer = !originNearer;
  } else if (h0 < 0.0f && h1 < 0.0f) {
    // Both values are negative, so the larger one is nearer. With h0 = -3 and h1 = -1 the end is
    // chosen and the result is 1.
    originNearer = h0 >= h1;
    endNearer = !originNearer;
  } else {
    const tl_float32 along = Dot(normal, d);
    // A segment parallel to the plane here lies in it (both values 0):
    // its origin is a nearest point.
    originNearer = along == 0.0f;
    if (!originNearer) {
      // Solves for the crossing, where the plane value is 0. For the plane x = 2, stored as normal
      // (1, 0, 0) and w = -2, a segment from x = 1 with direction 4 gives (2 - 1) / 4 = 0.25.
      param = Single((-D(plane->w) - Dot(normal, o)) / along);
      result = 0.0f;
      point = AddScaled(o, param, d);
    }
  }
  if (originNearer) {
    param = 0.0f;
    result = Abs(h0);
    // h0 is signed, so subtracting it moves the point onto the plane from either side. The
    // reported point lies on the plane, not on the segment.
    point = SubScaled(o, h0, normal);
  } else if (endNearer) {
    param = 1.0f;
    result = Abs(h1);
    point = SubScaled(end, h1, normal);
  }
  Put(t, param);
  if (closest) *closest = point;
  return result;
}

tl_float32 SqrDistPointRectangle(const Vec4* point, const Rectangle* rectangle, tl_float32* s, tl_float32* t) {
  const Vec4 diff = Sub(rectangle->origin, *point);
  const tl_float32 a00 = Dot(rectangle->edge0, rectangle->edge0);
  const tl_float32 a11 = Dot(rectangle->edge1, rectangle->edge1);
  const tl_float32 b0 = Dot(diff, rectangle->edge0);
  const tl_float32 b1 = Dot(diff, rectangle->edge1);
  // r starts as the squared distance to the rectangle's origin, and each call of the lambda below
  // lowers it by what moving along one edge gains.
  tl_float32 r = Dot(diff, diff);

  // One edge at a time (the edges are perpendicular). A zero-length edge
  // leaves its parameter at 0 (instead of 0 / 0).
  auto clampAlong = [&r](tl_float32 a, tl_float32 b) {
    const tl_float32 minusB = -b;
    if (minusB < 0.0f || a == 0.0f) return 0.0f;
    if (minusB <= a) {
      // At the minimum, a u^2 + 2 b u equals b u. With a = 4 and b = -2, u is 0.5 and r falls by
      // 1.
      const tl_float32 u = Single(D(minusB) / a);
      r = Single(D(r) + D(b) * u);
      return u;
    }
    r = Single(D(r) + a + 2.0 * b);
    return 1.0f;
  };
  // The two calls are independent because perpendicular edges leave no mixed term. With skewed
  // edges the clamped parameters would depend on each other.
  const tl_float32 ps = clampAlong(a00, b0);
  const tl_float32 pt = clampAlong(a11, b1);
  Put(s, ps);
  Put(t, pt);
  return Abs(r);
}

namespace {

// A triangle without area is the union of its edges.
tl_float32 SqrDistPointFlatTriangle(const Vec4* point, const Triangle* triangle, tl_float32* s, tl_float32* t) {
  Best best;
  tl_float32 u;
  Segment edge = EdgeSegment(triangle->origin, triangle->edge0);
  tl_float32 dist = SqrDistPointSegment(point, &edge, &u);
  best.Offer(dist, 0.0f, u, 0.0f);
  edge = EdgeSegment(triangle->origin, triangle->edge1);
  dist = SqrDistPointSegment(point, &edge, &u);
  best.Offer(dist, 0.0f, 0.0f, u);
  edge = EdgeSegment(Add(triangle->origin, triangle->edge0), Sub(triangle->edge1, triangle->edge0));
  dist = SqrDistPointSegment(point, &edge, &u);
  // On the edge from origin + edge0 to origin + edge1 the two parameters add up to 1, so u = 0.25
  // means s = 0.75 and t = 0.25.
  best.Offer(dist, 0.0f, Single(1.0 - D(u)), u);
  Put(s, best.s);
  Put(t, best.t);
  return best.dist;
}

}  // namespace

tl_float32 SqrDistPointTriangle(const Vec4* point, const Triangle* triangle, tl_float32* s, tl_float32* t) {
  const Vec4& e0 = triangle->edge0;
  const Vec4& e1 = triangle->edge1;
  const Vec4 diff = Sub(triangle->origin, *point);
  const tl_float32 a00 = Dot(e0, e0);
  const tl_float32 a01 = Dot(e0, e1);
  const tl_float32 a11 = Dot(e1, e1);
  const tl_float32 b0 = Dot(diff, e0);
  const tl_float32 b1 = Dot(diff, e1);
  const tl_float32 r = Dot(diff, diff);
  const tl_float32 det = Abs(Single(D(a00) * a11 - D(a01) * a01));
  // Without area the numerators cannot be divided by det, so the edges are measured one by one.
  if (det == 0.0f) return SqrDistPointFlatTriangle(point, triangle, s, t);

  // ps and pt are still scaled by det here, and the region tests below compare them with 0 and
  // det. Each branch replaces them with true parameters.
  tl_float32 ps = Single(D(a01) * b1 - D(a11) * b0);
  tl_float32 pt = Single(D(a01) * b0 - D(a00) * b1);
  tl_float32 dist;

  // Reads ps and pt by reference, so both must hold their final values before it is called.
  auto general = [&]() {
    return Single(D(r) + D(ps) * (D(a00) * ps + D(a01) * pt + 2.0 * b0) +
                  D(pt) * (D(a01) * ps + D(a11) * pt + 2.0 * b1));
  };
  const double r0 = D(r) + a00 + 2.0 * b0;  // distance at the end of edge0
  const double r1 = D(r) + a11 + 2.0 * b1;  // distance at the end of edge1
  // s along edge0 with t = 0, for b0 < 0.
  auto alongEdge0 = [&]() {
    if (-b0 < a00) {
      ps = Single(-D(b0) / a00);
      dist = Single(D(r) + D(b0) * ps);
    } else {
      ps = 1.0f;
      dist = Single(r0);
    }
  };

  if (Single(D(ps) + pt) <= det) {
    if (ps < 0.0f) {
      // In the corner region at the origin, b0 < 0 means the distance falls along edge0, so the
      // nearest point is on that edge. Otherwise it is on edge1 or at the origin.
      if (pt < 0.0f && b0 < 0.0f) {
        pt = 0.0f;
        alongEdge0();
      } else {
        ps = 0.0f;
        if (b1 >= 0.0f) {
          pt = 0.0f;
          dist = r;
        } else if (-b1 < a11) {
          pt = Single(-D(b1) / a11);
          dist = Single(D(r) + D(b1) * pt);
        } else {
          pt = 1.0f;
          dist = Single(r1);
        }
      }
    } else if (pt < 0.0f) {
      pt = 0.0f;
      if (b0 >= 0.0f) {
        ps = 0.0f;
        dist = r;
      } else {
        alongEdge0();
      }
    } else {
      const tl_float32 k = Single(1.0 / D(det));
      ps = Single(D(ps) * k);
      pt = Single(D(pt) * k);
      dist = general();
    }
  } else {
    // The squared length of the third edge, edge1 - edge0, which is the divisor for positions
    // along it.
    const tl_float32 q = Single(D(a00) - 2.0 * a01 + a11);
    if (ps < 0.0f) {
      const tl_float32 u0 = Single(D(a01) + b0);
      const tl_float32 u1 = Single(D(a11) + b1);
      // u0 and u1 are half slopes in s and t at the corner s = 0, t = 1. If u1 is larger, moving
      // towards s = 1, t = 0 shortens the distance, so the minimum is on the third edge; otherwise
      // it is on s = 0.
      if (u1 > u0) {
        const tl_float32 n = Single(D(u1) - u0);
        if (n >= q) {
          ps = 1.0f;
          pt = 0.0f;
          dist = Single(r0);
        } else {
          // With n = 1 and q = 4, the point is a quarter of the way from the corner (0, 1) to (1,
          // 0), so s = 0.25 and t = 0.75.
          ps = Single(D(n) / q);
          pt = Single(1.0 - ps);
          dist = general();
        }
      } else {
        ps = 0.0f;
        if (u1 <= 0.0f) {
          pt = 1.0f;
          dist = Single(r1);
        } else if (b1 >= 0.0f) {
          pt = 0.0f;
          dist = r;
        } else {
          pt = Single(-D(b1) / a11);
          dist = Single(D(r) + D(b1) * pt);
        }
      }
    } else if (pt < 0.0f) {
      // The mirror of the case above, with half slopes taken at the corner s = 1, t = 0 and the
      // position along the third edge measured in t.
      const tl_float32 u0 = Single(D(a01) + b1);
      const tl_float32 u1 = Single(D(a00) + b0);
      if (u1 > u0) {
        const tl_float32 n = Single(D(u1) - u0);
        if (n >= q) {
          pt = 1.0f;
          ps = 0.0f;
          dist = Single(r1);
        } else {
          pt = Single(D(n) / q);
          ps = Single(1.0 - pt);
          dist = general();
        }
      } else {
        pt = 0.0f;
        if (u1 <= 0.0f) {
          ps = 1.0f;
          dist = Single(r0);
        } else if (b0 >= 0.0f) {
          ps = 0.0f;
          dist = r;
        } else {
          ps = Single(-D(b0) / a00);
          dist = Single(D(r) + D(b0) * ps);
        }
      }
    } else {
      // This is the same difference of half slopes at s = 0, t = 1, and it is clamped to the two
      // ends of the third edge.
      const tl_float32 n = Single(D(a11) + b1 - a01 - b0);
      if (n <= 0.0f) {
        ps = 0.0f;
        pt = 1.0f;
        dist = Single(r1);
      } else if (n >= q) {
        ps = 1.0f;
        pt = 0.0f;
        dist = Single(r0);
      } else {
        ps = Single(D(n) / q);
        pt = Single(1.0 - ps);
        dist = general();
      }
    }
  }
  Put(s, ps);
  Put(t, pt);
  return Abs(dist);
}
