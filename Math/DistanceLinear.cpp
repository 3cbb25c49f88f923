// Distances between linear components: segments, rays and lines.

#include "Math/Distance.h"

#include "Math/DistanceDetail.h"
#include "Math/Primitives.h"

using namespace DistanceDetail;

namespace {

// The quadratic shared by every pair of linear components P (parameter s) and
// Q (parameter t): |diff + s dP - t dQ|^2 with diff = oP - oQ.
struct LinearPair {
  // The a values are the second-order terms of the quadratic, the b values its half slopes at s =
  // t = 0, and c its value there. A negative a01 means that the two directions point the same way.
  tl_float32 a00, a01, a11, b0, b1, c, det;

  LinearPair(const Vec4& oP, const Vec4& dP, const Vec4& oQ, const Vec4& dQ) {
    const Vec4 diff = Sub(oP, oQ);
    a00 = Dot(dP, dP);
    a01 = -Dot(dP, dQ);
    a11 = Dot(dQ, dQ);
    b0 = Dot(diff, dP);
    b1 = -Dot(diff, dQ);
    c = Dot(diff, diff);
    // This equals |dP|^2 |dQ|^2 sin^2 of the angle between the directions, so short directions
    // fall below the parallel threshold sooner than long ones. Abs drops a minus sign left by
    // rounding.
    det = Abs(Single(D(a00) * a11 - D(a01) * a01));
  }

  // The unconstrained minimum, scaled by det.
  tl_float32 NumeratorS() const { return Single(D(a01) * b1 - D(a11) * b0); }
  // Both numerators come from setting the two slopes to zero. Callers compare them with 0 and det,
  // which tests for the range 0 to 1 without dividing.
  tl_float32 NumeratorT() const { return Single(D(a01) * b0 - D(a00) * b1); }

  // The sign is cleared because cancellation between terms can leave a tiny negative value when
  // the components touch.
  tl_float32 Sum(tl_float32 s, tl_float32 t) const {
    return Abs(
        Single(D(c) + D(s) * (D(a00) * s + D(a01) * t + 2.0 * b0) + D(t) * (D(a01) * s + D(a11) * t + 2.0 * b1)));
  }

  // Best s in [0, 1] with t fixed.
  tl_float32 BestS(tl_float32 t) const {
    // k is half the slope at s = 0, so a value of 0 or more means that moving along P brings no
    // gain. With a00 = 4 and k = -1 the result is 0.25. A P without direction gives k = 0 and
    // returns before the division.
    const tl_float32 k = Single(D(b0) + D(a01) * t);
    if (k >= 0.0f) return 0.0f;
    if (-k >= a00) return 1.0f;
    return Single(-D(k) / a00);
  }

  // Best t with s fixed: in [0, 1], or in [0, infinity) when unbounded.
  tl_float32 BestT(tl_float32 s, bool bounded) const {
    const tl_float32 k = Single(D(b1) + D(a01) * s);
    if (k >= 0.0f || a11 == 0.0f) return 0.0f;
    if (bounded && -k >= a11) return 1.0f;
    return Single(-D(k) / a11);
  }
};

void PutPair(tl_float32* s, tl_float32* t, tl_float32 ps, tl_float32 pt) {
  Put(s, ps);
  Put(t, pt);
}

}  // namespace

tl_float32 SqrDistSegmentSegment(const Segment* a, const Segment* b, tl_float32* s, tl_float32* t) {
  const LinearPair q(a->origin, a->direction, b->origin, b->direction);
  tl_float32 ps;
  tl_float32 pt;
  // A NaN determinant is sent here and not to the parallel cases. It fails each comparison with
  // det below, so the result ends up on the side s = 0 or t = 0.
  if (q.det >= kParallelEpsilon || IsNaN(q.det)) {
    const tl_float32 ns = q.NumeratorS();
    const tl_float32 nt = q.NumeratorT();
    if (ns >= 0.0f && ns <= q.det) {
      if (nt >= 0.0f && nt <= q.det) {
        const tl_float32 k = Single(1.0 / D(q.det));
        ps = Single(D(ns) * k);
        pt = Single(D(nt) * k);
      } else {
        // Only t left its range, so it is fixed at the side it crossed and s is minimised again
        // for that t. Clamping t alone would keep an s that belongs to another point.
        pt = nt > q.det ? 1.0f : 0.0f;
        ps = q.BestS(pt);
      }
    } else if (ns > q.det) {
      if (nt >= 0.0f && nt <= q.det) {
        ps = 1.0f;
        pt = q.BestT(1.0f, true);
      } else if (nt > q.det) {
        // Beyond the corner s = 1, t = 1 the minimum can lie on either side. If the best s along t
        // = 1 is below 1, it is on that side; otherwise it is on s = 1. The other three corners
        // are decided in the same way.
        if (-(D(q.a01) + q.b0) < q.a00) {
          pt = 1.0f;
          ps = q.BestS(1.0f);
        } else {
          ps = 1.0f;
          pt = q.BestT(1.0f, true);
        }
      } else if (-q.b0 < q.a00) {
        pt = 0.0f;
        ps = q.BestS(0.0f);
      } else {
        ps = 1.0f;
        pt = q.BestT(1.0f, true);
      }
    } else {
      if (nt >= 0.0f && nt <= q.det) {
        ps = 0.0f;
        pt = q.BestT(0.0f, true);
      } else if (nt > q.det) {
        if (D(q.a01) + q.b0 < 0.0) {
          pt = 1.0f;
          ps = q.BestS(1.0f);
        } else {
          ps = 0.0f;
          pt = q.BestT(0.0f, true);
        }
      } else if (q.b0 < 0.0f) {
        pt = 0.0f;
        ps = q.BestS(0.0f);
      } else {
        ps = 0.0f;
        pt = q.BestT(0.0f, true);
      }
    }
  } else if (q.a00 == 0.0f) {
    // The first segment is a point: its nearest point on the second.
    ps = 0.0f;
    pt = q.BestT(0.0f, true);
  } else if (q.a01 <= 0.0f) {
    // Parallel, the same way.
    if (-q.b0 >= q.a00) {
      // The second segment starts level with or past the end of the first and runs further away,
      // so this end and that start are nearest.
      ps = 1.0f;
      pt = 0.0f;
    } else if (q.b0 > 0.0f) {
      ps = 0.0f;
      // The second segment starts behind the first, so t is where it draws level with the first
      // origin, capped at its end. For a first segment from x = 0 to 1 and a second from x = -1
      // with direction 4, b0 = 1 and a01 = -4 give t = 0.25.
      pt = -q.a01 > q.b0 ? Single(-D(q.b0) / q.a01) : 1.0f;
    } else {
      ps = Single(-D(q.b0) / q.a00);
      pt = 0.0f;
    }
  } else {
    // Parallel, opposed.
    if (q.b0 >= 0.0f) {
      ps = 0.0f;
      pt = 0.0f;
    } else if (-q.b0 > q.a00) {
      ps = 1.0f;
      // The second segment starts past the end of the first and runs back towards it. With a first
      // segment from x = 0 to 1 and a second from x = 3 with direction -4, k = 2 and a01 = 4, so t
      // = 0.5 reaches x = 1.
      const tl_float32 k = Single(-(D(q.b0) + q.a00));
      pt = k < q.a01 ? Single(D(k) / q.a01) : 1.0f;
    } else {
      ps = Single(-D(q.b0) / q.a00);
      pt = 0.0f;
    }
  }
  PutPair(s, t, ps, pt);
  return q.Sum(ps, pt);
}

tl_float32 SqrDistSegmentRay(const Segment* segment, const Ray* ray, tl_float32* s, tl_float32* t) {
  const LinearPair q(segment->origin, segment->direction, ray->origin, ray->direction);
  tl_float32 ps;
  tl_float32 pt;
  if (q.det >= kParallelEpsilon || IsNaN(q.det)) {
    const tl_float32 ns = q.NumeratorS();
    const tl_float32 nt = q.NumeratorT();
    if (ns < 0.0f) {
      // With both numerators negative, b0 decides: if the distance does not fall along t = 0 when
      // leaving s = 0, the minimum lies on the side s = 0, otherwise on t = 0.
      if (nt >= 0.0f || q.b0 >= 0.0f) {
        ps = 0.0f;
        pt = q.BestT(0.0f, false);
      } else {
        pt = 0.0f;
        ps = q.BestS(0.0f);
      }
    } else if (ns > q.det) {
      if (nt >= 0.0f || -q.b0 >= q.a00) {
        ps = 1.0f;
        // This is the best t for s = 1. There is no upper limit on a ray, and a11 is not zero here
        // because a ray without direction gives a zero det.
        const tl_float32 k = Single(D(q.a01) + q.b1);
        pt = k < 0.0f ? Single(-D(k) / q.a11) : 0.0f;
      } else {
        pt = 0.0f;
        ps = q.b0 >= 0.0f ? 0.0f : Single(-D(q.b0) / q.a00);
      }
    } else if (nt < 0.0f) {
      pt = 0.0f;
      ps = q.BestS(0.0f);
    } else {
      const tl_float32 k = Single(1.0 / D(q.det));
      ps = Single(D(ns) * k);
      pt = Single(D(nt) * k);
    }
  } else if (q.a00 == 0.0f) {
    // The segment is a point: its nearest point on the ray.
    ps = 0.0f;
    pt = q.BestT(0.0f, false);
  } else if (q.a11 == 0.0f) {
    // The ray is a point: the segment's nearest point to it.
    pt = 0.0f;
    // This case must come before the parallel ones, which divide by a01, and a01 is zero for a ray
    // without direction.
    ps = q.BestS(0.0f);
  } else if (q.a01 <= 0.0f) {
    if (-q.b0 >= q.a00) {
      ps = 1.0f;
      pt = 0.0f;
    } else if (q.b0 > 0.0f) {
      ps = 0.0f;
      pt = Single(-D(q.b0) / q.a01);
    } else {
      ps = Single(-D(q.b0) / q.a00);
      pt = 0.0f;
    }
  } else {
    if (q.b0 >= 0.0f) {
      ps = 0.0f;
      pt = 0.0f;
    } else if (-q.b0 > q.a00) {
      ps = 1.0f;
      pt = Single(-(D(q.b0) + q.a00) / q.a01);
    } else {
      ps = Single(-D(q.b0) / q.a00);
      pt = 0.0f;
    }
  }
  PutPair(s, t, ps, pt);
  return q.Sum(ps, pt);
}

tl_float32 SqrDistSegmentLine(const Segment* segment, const Line* line, tl_float32* s, tl_float32* t) {
  const LinearPair q(segment->origin, segment->direction, line->origin, line->direction);
  tl_float32 ps = 0.0f;
  tl_float32 pt;
  // Stays true when s is held at 0, either because the free minimum lies before the segment or
  // because the two are parallel and the segment's origin is as near as its other points.
  bool fromOrigin = true;
  if (q.det >= kParallelEpsilon || IsNaN(q.det)) {
    const tl_float32 ns = q.NumeratorS();
    if (ns >= 0.0f) {
      fromOrigin = false;
      if (ns > q.det) {
        ps = 1.0f;
        pt = Single(-(D(q.a01) + q.b1) / q.a11);
      } else {
        const tl_float32 k = Single(1.0 / D(q.det));
        ps = Single(D(ns) * k);
        pt = Single(D(q.NumeratorT()) * k);
      }
    }
  }
  if (fromOrigin) {
    if (q.a11 == 0.0f) {
      // The line is a point: the segment's nearest point to it.
      pt = 0.0f;
      ps = q.BestS(0.0f);
    } else {
      pt = Single(-D(q.b1) / q.a11);
    }
  }
  PutPair(s, t, ps, pt);
  return q.Sum(ps, pt);
}

tl_float32 SqrDistLineLine(const Line* a, const Line* b, tl_float32* s, tl_float32* t) {
  const LinearPair q(a->origin, a->direction, b->origin, b->direction);
  tl_float32 sp;
  tl_float32 sq;
  tl_float32 dist;
  if (q.det >= kParallelEpsilon) {
    const tl_float32 k = Single(1.0 / D(q.det));
    sp = Single(D(q.NumeratorS()) * k);
    sq = Single(D(q.NumeratorT()) * k);
    dist = q.Sum(sp, sq);
  } else if (q.a00 == 0.0f) {
    // The first line is a point: its projection onto the second.
    sp = 0.0f;
    sq = q.a11 == 0.0f ? 0.0f : Single(-D(q.b1) / q.a11);
    // At a minimum along one parameter the quadratic shrinks to parameter * b + c. With a11 = 4,
    // b1 = -2 and c = 5, sq = 0.5 and the squared distance is 4.
    dist = Abs(Single(D(sq) * q.b1 + q.c));
  } else {
    sp = Single(-D(q.b0) / q.a00);
    sq = 0.0f;
    dist = Abs(Single(D(sp) * q.b0 + q.c));
  }
  PutPair(s, t, sp, sq);
  return dist;
}

tl_float32 SqrDistRayLine(const Ray* ray, const Line* line, tl_float32* rayT, tl_float32* lineT) {
  // P is the line, Q the ray.
  const LinearPair q(line->origin, line->direction, ray->origin, ray->direction);
  tl_float32 sp;
  tl_float32 sq;
  tl_float32 dist;
  const tl_float32 nq = q.NumeratorT();
  if (q.det >= kParallelEpsilon && nq >= 0.0f) {
    const tl_float32 k = Single(1.0 / D(q.det));
    sp = Single(D(q.NumeratorS()) * k);
    sq = Single(D(nq) * k);
    dist = q.Sum(sp, sq);
  } else if (q.a00 == 0.0f) {
    // The line is a point: its nearest point on the ray.
    sp = 0.0f;
    sq = q.BestT(0.0f, false);
    dist = Abs(Single(D(sq) * q.b1 + q.c));
  } else {
    // Reached when the two are parallel or the free minimum lies behind the ray. The ray's origin
    // is then a nearest point and is projected onto the line.
    sq = 0.0f;
    sp = Single(-D(q.b0) / q.a00);
    dist = Abs(Single(D(sp) * q.b0 + q.c));
  }
  // The ray was passed as Q, so its parameter sq goes to the first output.
  PutPair(rayT, lineT, sq, sp);
  return dist;
}

tl_float32 SqrDistRayRay(const Ray* a, const Ray* b, tl_float32* s, tl_float32* t) {
  const LinearPair q(a->origin, a->direction, b->origin, b->direction);
  tl_float32 sp = 0.0f;
  tl_float32 sq = 0.0f;
  tl_float32 dist;
  // Along the edge sQ = 0: sP from b0.
  auto alongP = [&]() {
    sq = 0.0f;
    if (q.b0 >= 0.0f) {
      sp = 0.0f;
      dist = q.c;
    } else {
      sp = Single(-D(q.b0) / q.a00);
      dist = Single(D(q.b0) * sp + q.c);
    }
  };
  // Along the edge sP = 0: sQ from b1.
  auto alongQ = [&]() {
    sp = 0.0f;
    if (q.b1 >= 0.0f || q.a11 == 0.0f) {
      sq = 0.0f;
      dist = q.c;
    } else {
      sq = Single(-D(q.b1) / q.a11);
      dist = Single(D(q.b1) * sq + q.c);
    }
  };
  if (q.det >= kParallelEpsilon) {
    const tl_float32 np = q.NumeratorS();
    const tl_float32 nq = q.NumeratorT();
    if (np >= 0.0f) {
      if (nq >= 0.0f) {
        const tl_float32 k = Single(1.0 / D(q.det));
        sp = Single(D(np) * k);
        sq = Single(D(nq) * k);
        dist = q.Sum(sp, sq);
      } else {
        alongP();
      }
    } else if (nq >= 0.0f || q.b0 >= 0.0f) {
      alongQ();
    } else {
      alongP();
    }
  } else if (q.a00 == 0.0f) {
    // Ray A is a point: its nearest point on B.
    alongQ();
  } else if (q.a11 == 0.0f) {
    // Ray B is a point: A's nearest point to it.
    alongP();
  } else if (q.a01 > 0.0f) {
    // The rays run in opposite directions. Either B's origin lies ahead of A's and is projected
    // onto A, or the rays point apart and the two origins are nearest.
    alongP();
  } else if (q.b0 > 0.0f || IsNaN(q.b0)) {
    sp = 0.0f;
    sq = Single(-D(q.b0) / q.a01);
    // The longer form is needed because sq was derived from b0 and not from b1 / a11, so the short
    // form for a minimum along Q does not strictly apply.
    dist = Single(D(sq) * (2.0 * q.b1 + D(sq) * q.a11) + q.c);
  } else {
    sq = 0.0f;
    sp = Single(-D(q.b0) / q.a00);
    dist = Single(D(q.b0) * sp + q.c);
  }
  PutPair(s, t, sp, sq);
  return Abs(dist);
}
