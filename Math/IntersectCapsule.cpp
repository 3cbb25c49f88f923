// Lines, rays and segments against capsules. Float rule: every product, sum and
// quotient is rounded to a float as it is formed.
//
// The work is done in a frame whose third axis is the capsule's axis: a
// crossing is found as a distance s along the unit path direction n, its axial
// coordinate is z(s) = o.z + n.z s (0 at the axis origin, L at its end) and
// its parameter t = s / |direction|.

#include "Math/Intersect.h"
#include "Math/Orthonormal.h"
#include "Math/OverlapFloat.h"

#include <cmath>

using namespace OverlapFloat;

namespace {

// |cos| of the angle between path and axis at and above which the path counts
// as parallel: 1 - 2^-23.
constexpr tl_float64 kParallel = 0.99999988079071044921875;

struct CapsuleFrame {
  tl_float32 r2;      // squared radius
  tl_float32 length;  // axis length L
  Vec4 n;             // unit path direction in the frame
  Vec4 o;             // path origin in the frame
  tl_float32 q;       // 1 / |direction|
};

CapsuleFrame MakeFrame(const Vec4& origin, const Vec4& direction, const Capsule& capsule) {
  CapsuleFrame f;
  const tl_float32 r = capsule.radius;
  f.r2 = r * r;
  f.length = std::sqrt(LengthSq3(capsule.direction));
  const Vec4 axis = Normalize(capsule.direction);
  Vec4 u, w;
  Vec4PerpendicularPairUnit(&u, &w, &axis);
  const Vec4 d = {Dot3(direction, u), Dot3(direction, w), Dot3(direction, axis), 0.0f};
  f.n = Normalize(d);
  f.q = 1.0f / std::sqrt(LengthSq3(d));
  const Vec4 e = Sub4(origin, capsule.origin);
  f.o = {Dot3(e, u), Dot3(e, w), Dot3(e, axis), 0.0f};
  return f;
}

// Stores accepted crossings in report order.
struct Reporter {
  const CapsuleFrame& f;
  bool segment;  // also require 0 <= t <= 1
  tl_float32* t;
  tl_uint32* count;

  tl_float32 Axial(tl_float32 s) const { return f.o.z + f.n.z * s; }

  // Reports s when its parameter is in range; true when two are now held.
  bool Report(tl_float32 s) {
    const tl_float32 param = s * f.q;
    if (segment && !(param >= 0.0f && param <= 1.0f)) {
      return false;
    }
    t[*count] = param;
    *count += 1;
    return *count == 2;
  }

  bool OnSide(tl_float32 s) const {
    const tl_float32 z = Axial(s);
    return z >= 0.0f && z <= f.length;
  }
};

// The crossings of one cap sphere (centre at axial 0, or L for the far cap)
// whose axial coordinate passes `accept`. True when two are now held.
template <typename Accept>
bool CapCrossings(Reporter& out, tl_float32 b, tl_float32 c, Accept accept) {
  const tl_float32 e = b * b - c;
  if (e > 0.0f) {
    const tl_float32 root = std::sqrt(e);
    const tl_float32 s0 = -b - root;
    if (accept(out.Axial(s0)) && out.Report(s0)) {
      return true;
    }
    const tl_float32 s1 = root - b;
    return accept(out.Axial(s1)) && out.Report(s1);
  }
  if (e == 0.0f) {
    const tl_float32 s = -b;
    return accept(out.Axial(s)) && out.Report(s);
  }
  return false;
}

bool CapsuleCrossings(const Vec4& origin, const Vec4& direction, const Capsule& capsule, bool segment, tl_float32 t[2],
                      tl_uint32* count) {
  *count = 0;
  const CapsuleFrame f = MakeFrame(origin, direction, capsule);
  Reporter out{f, segment, t, count};
  const Vec4& n = f.n;
  const Vec4& o = f.o;
  const tl_float32 length = f.length;
  const tl_float32 k = f.r2 - (o.x * o.x + o.y * o.y);

  if (static_cast<tl_float64>(Abs(n.z)) >= kParallel) {
    // Along the axis: the two caps, the one at the axis origin first.
    if (!(k >= 0.0f)) {
      return false;
    }
    const tl_float32 h = std::sqrt(k);
    const tl_float32 sigma = n.z > 0.0f ? 1.0f : -1.0f;
    const tl_float32 atOrigin = (-sigma * (o.z + h)) * f.q;
    const tl_float32 atEnd = (sigma * ((length + h) - o.z)) * f.q;
    const tl_float32 params[2] = {atOrigin, atEnd};
    for (tl_float32 p : params) {
      if (!segment || (p >= 0.0f && p <= 1.0f)) {
        t[*count] = p;
        *count += 1;
      }
    }
    return *count != 0;
  }

  // The side: a s^2 + 2 b s - k = 0 on the infinite cylinder.
  const tl_float32 a = n.x * n.x + n.y * n.y;
  const tl_float32 b = o.x * n.x + o.y * n.y;
  const tl_float32 disc = a * k + b * b;
  if (disc < 0.0f) {
    return false;
  }
  if (disc > 0.0f) {
    const tl_float32 root = std::sqrt(disc);
    const tl_float32 s1 = (-b - root) / a;
    if (out.OnSide(s1) && out.Report(s1)) {
      return true;
    }
    const tl_float32 s2 = (root - b) / a;
    if (out.OnSide(s2) && out.Report(s2)) {
      return true;
    }
  } else {
    // The path touches the cylinder.
    const tl_float32 s = -b / a;
    if (out.OnSide(s)) {
      out.Report(s);
      return *count != 0;
    }
  }

  // The caps: spheres of the radius around axial 0 and axial L.
  const tl_float32 bA = Dot3(o, n);
  const tl_float32 cA = LengthSq3(o) - f.r2;
  if (CapCrossings(out, bA, cA, [](tl_float32 z) { return z <= 0.0f; })) {
    return true;
  }
  const tl_float32 bB = bA - length * n.z;
  const tl_float32 cB = length * (length - 2.0f * o.z) + cA;
  if (CapCrossings(out, bB, cB, [length](tl_float32 z) { return z >= length; })) {
    return true;
  }
  return *count != 0;
}

}  // namespace

bool IntersectLineCapsule(const Line* line, const Capsule* capsule, tl_float32 t[2], tl_uint32* count) {
  return CapsuleCrossings(line->origin, line->direction, *capsule, false, t, count);
}

bool IntersectRayCapsule(const Ray* ray, const Capsule* capsule, tl_float32 t[2], tl_uint32* count) {
  const Line line{ray->origin, ray->direction};
  tl_float32 local[2];
  if (!IntersectLineCapsule(&line, capsule, local, count)) {
    return false;
  }
  tl_uint32 kept = 0;
  for (tl_uint32 i = 0; i < *count; ++i) {
    // -0 counts as 0; a NaN is dropped.
    if (local[i] >= 0.0f) {
      t[kept++] = local[i];
    }
  }
  *count = kept;
  return kept != 0;
}

bool IntersectSegmentCapsule(const Segment* segment, const Capsule* capsule, tl_float32 t[2], tl_uint32* count) {
  return CapsuleCrossings(segment->origin, segment->direction, *capsule, true, t, count);
}
