// A moving sphere against a moving box. Float rule: every product, sum and
// quotient is rounded to a float as it is formed.
//
// The work happens in the box's own frame, centred at the origin with half
// extents E, folded into the first octant: Q is the sphere's centre and V its
// velocity relative to the box, both with the signs of Q's lanes taken out.
// The centre then lies beyond one face, one edge or one corner of the box, and
// the step for that region finds the first contact with the face, the edges
// and the corner that the motion can reach. A step that needs another axis
// exchanges the two lanes in every vector it passes and in the point it gets
// back.

#include "Source/Math/Intersect.h"
#include "Source/Math/OverlapFloat.h"
#include "Source/Math/Sweep.h"

#include <cmath>

using namespace OverlapFloat;

namespace {

// What a region step found.
enum StepResult : tl_int32 {
  kTouchingAtStart = -1,  // time 0 written, no point
  kNoContact = 0,
  kContact = 1,  // time and point written
};

Vec4 SwapXY(const Vec4& v) { return {v.y, v.x, v.z, v.w}; }
Vec4 SwapYZ(const Vec4& v) { return {v.x, v.z, v.y, v.w}; }
Vec4 SwapXZ(const Vec4& v) { return {v.z, v.y, v.x, v.w}; }
// (y, z, x): the x lane moves to z.
Vec4 RotateToZ(const Vec4& v) { return {v.y, v.z, v.x, v.w}; }
// (z, x, y): undoes RotateToZ.
Vec4 RotateFromZ(const Vec4& v) { return {v.z, v.x, v.y, v.w}; }

tl_float32 Sign(tl_float32 v) { return v >= 0.0f ? 1.0f : -1.0f; }

// The smaller root of |P + t V|^2 = rsq, as h / (s - g).
tl_float32 SphereVertexContactTime(const Vec4& p, const Vec4& v, tl_float32 rsq) {
  const tl_float32 g = Dot3(p, v);
  const tl_float32 h = Dot3(p, p) - rsq;
  const tl_float32 s = std::sqrt(Abs(g * g - LengthSq3(v) * h));
  const tl_float32 inv = 1.0f / s;
  return h * inv * (1.0f / (1.0f - g * inv));
}

// The corner is reached: rsq |V|^2 >= |P x V|^2.
bool ReachesPoint(const Vec4& p, const Vec4& v, tl_float32 rsq) {
  return !(rsq * LengthSq3(v) < LengthSq3(Cross3(p, v)));
}

// Centre beyond the +z face only.
StepResult SweepBoxFaceSphere(const Vec4& e, const Vec4& q, const Vec4& v, tl_float32 r, bool above, Vec4* point,
                              tl_float32* time) {
  const tl_float32 rsq = r * r;
  if (q.z <= e.z + r && above) {
    *time = 0.0f;
    return kTouchingAtStart;
  }
  if (v.z >= 0.0f) return kNoContact;
  // The corner of the face that the motion heads for, and the offset from it.
  const tl_float32 sx = Sign(v.x);
  const tl_float32 sy = Sign(v.y);
  const Vec4 d = {q.x - sx * e.x, q.y - sy * e.y, q.z - e.z, 0.0f};
  const tl_float32 kx = sx * (v.x * d.z - v.z * d.x);
  const tl_float32 ky = sy * (v.y * d.z - v.z * d.y);
  // kx / |V.z| is how far past the x edge (in the direction of motion) the
  // centre is when it comes down to the face's height; when the sphere
  // reaches the face it is r |V.x| / |V.z| less. The edge is in play when the
  // sphere would come down beyond it.
  const bool xEdge = kx > r * Abs(v.x);
  const bool yEdge = ky > r * Abs(v.y);
  const tl_float32 vxz = v.x * v.x + v.z * v.z;
  const tl_float32 vyz = v.y * v.y + v.z * v.z;
  if (xEdge && yEdge) {
    if (kx * kx > rsq * vxz || ky * ky > rsq * vyz || !ReachesPoint(d, v, rsq)) return kNoContact;
    *time = SphereVertexContactTime(d, v, rsq);
    *point = {sx * e.x, sy * e.y, e.z, 0.0f};
    return kContact;
  }
  if (xEdge) {
    if (kx * kx > rsq * vxz) return kNoContact;
    const tl_float32 t = SphereEdgeContactTime(d.x, d.z, v.x, v.z, vxz, rsq);
    *time = t;
    *point = {sx * e.x, q.y + t * v.y, e.z, 0.0f};
    return kContact;
  }
  if (yEdge) {
    if (ky * ky > rsq * vyz) return kNoContact;
    const tl_float32 t = SphereEdgeContactTime(d.y, d.z, v.y, v.z, vyz, rsq);
    *time = t;
    *point = {q.x + t * v.x, sy * e.y, e.z, 0.0f};
    return kContact;
  }
  // The face itself.
  const tl_float32 t = (r - d.z) / v.z;
  *time = t;
  *point = {q.x + t * v.x, q.y + t * v.y, e.z, 0.0f};
  return kContact;
}

// Contact with the edge along y at (E.x, E.z), or with one of its ends. d
// holds the offsets from the edge line in x and z.
StepResult SweepBoxEdgeSphere(const Vec4& q, const Vec4& e, const Vec4& d, const Vec4& v, tl_float32 r, Vec4* point,
                              tl_float32* time) {
  const tl_float32 rsq = r * r;
  tl_float32 sy, dy, kx, kz;
  if (v.y >= 0.0f) {
    sy = 1.0f;
    dy = q.y - e.y;
    kx = d.x * v.y - v.x * dy;
    kz = d.z * v.y - dy * v.z;
  } else {
    sy = -1.0f;
    dy = q.y + e.y;
    kx = v.x * dy - d.x * v.y;
    kz = dy * v.z - d.z * v.y;
  }
  if (kx >= 0.0f && kz >= 0.0f && kx * kx + kz * kz > v.y * v.y * rsq) {
    // The path runs past the end of the edge, towards the corner.
    const Vec4 p = {d.x, dy, d.z, 0.0f};
    if (!ReachesPoint(p, v, rsq)) return kNoContact;
    *time = SphereVertexContactTime(p, v, rsq);
    *point = {e.x, sy * e.y, e.z, 0.0f};
    return kContact;
  }
  const tl_float32 t = SphereEdgeContactTime(d.x, d.z, v.x, v.z, v.x * v.x + v.z * v.z, rsq);
  *time = t;
  *point = {e.x, q.y + t * v.y, e.z, 0.0f};
  return kContact;
}

// Centre beyond the +x and +z faces, within the y extent.
StepResult SweepBoxEdgeRegionSphere(const Vec4& e, const Vec4& q, const Vec4& v, tl_float32 r, bool above, Vec4* point,
                                    tl_float32* time) {
  const tl_float32 rsq = r * r;
  const tl_float32 dx = q.x - e.x;
  const tl_float32 dz = q.z - e.z;
  if (above && dx * dx + dz * dz - rsq <= 0.0f) {
    *time = 0.0f;
    return kTouchingAtStart;
  }
  if (v.x * dx + v.z * dz >= 0.0f) return kNoContact;
  const tl_float32 k = dx * v.z - dz * v.x;
  const Vec4 d = {dx, 0.0f, dz, 0.0f};
  if (k >= 0.0f) {
    if (v.x >= 0.0f) return kNoContact;
    if (-r * v.x >= k) {
      Vec4 p;
      const StepResult got = SweepBoxEdgeSphere(SwapXZ(q), SwapXZ(e), SwapXZ(d), SwapXZ(v), r, &p, time);
      if (got == kContact) *point = SwapXZ(p);
      return got;
    }
    return SweepBoxFaceSphere(e, q, v, r, false, point, time);
  }
  if (v.z >= 0.0f) return kNoContact;
  if (r * v.z <= k) return SweepBoxEdgeSphere(q, e, d, v, r, point, time);
  Vec4 p;
  const StepResult got = SweepBoxFaceSphere(SwapXZ(e), SwapXZ(q), SwapXZ(v), r, false, &p, time);
  if (got == kContact) *point = SwapXZ(p);
  return got;
}

// The edge region step with two lanes exchanged by swap (its own inverse).
StepResult EdgeRegionSwapped(Vec4 (*swap)(const Vec4&), const Vec4& e, const Vec4& q, const Vec4& v, tl_float32 r,
                             bool above, Vec4* point, tl_float32* time) {
  Vec4 p;
  const StepResult got = SweepBoxEdgeRegionSphere(swap(e), swap(q), swap(v), r, above, &p, time);
  if (got == kContact) *point = swap(p);
  return got;
}

// Centre beyond the +x, +y and +z faces (the corner E).
StepResult SweepBoxVertexSphere(const Vec4& e, const Vec4& q, const Vec4& v, tl_float32 r, Vec4* point,
                                tl_float32* time) {
  const tl_float32 rsq = r * r;
  const Vec4 d = Sub4(q, e);
  if (Dot3(d, d) - rsq <= 0.0f) {
    *time = 0.0f;
    return kTouchingAtStart;
  }
  if (Dot3(v, d) >= 0.0f) return kNoContact;
  const tl_float32 kx = d.y * v.z - d.z * v.y;
  const tl_float32 ky = d.z * v.x - d.x * v.z;
  const tl_float32 kz = d.x * v.y - d.y * v.x;
  // Seen along the motion, the three edges at the corner divide the plane in
  // three; the signs of K = D x V tell which edge the path passes nearest:
  // the edge along x when ky < 0 <= kz, along y when kz < 0 <= kx, along z
  // when kx < 0 <= ky (one sign pattern turned through the axes).
  const bool alongX = ky < 0.0f && kz >= 0.0f;
  const bool alongY = !alongX && kz < 0.0f && kx >= 0.0f;
  const bool corner = ReachesPoint(d, v, rsq) && ((alongX && rsq * v.x * v.x >= kx * kx + ky * ky) ||
                                                  (alongY && rsq * v.y * v.y >= ky * ky + kz * kz) ||
                                                  (!alongX && !alongY && rsq * v.z * v.z >= kz * kz + kx * kx));
  if (corner) {
    const tl_float32 t = SphereVertexContactTime(d, v, rsq);
    *time = t;
    *point = Add4(q, Scale4(v, t));
    return kContact;
  }
  if (alongX) return EdgeRegionSwapped(SwapXY, e, q, v, r, false, point, time);
  if (alongY) return SweepBoxEdgeRegionSphere(e, q, v, r, false, point, time);
  return EdgeRegionSwapped(SwapYZ, e, q, v, r, false, point, time);
}

// The box in its own frame and what the driver needs to place the point.
struct BoxFrame {
  Vec4 e;     // half extents
  Vec4 q;     // sphere centre
  Vec4 v;     // sphere velocity relative to the box
  Vec4 sign;  // the fold, +-1 per lane
};

// Folds q and v into the first octant (a negative or NaN lane flips).
void Fold(BoxFrame* f) {
  for (int i = 0; i < 4; ++i) {
    const tl_float32 qi = (&f->q.x)[i];
    const tl_float32 s = qi >= 0.0f ? 1.0f : -1.0f;
    (&f->sign.x)[i] = s;
    (&f->q.x)[i] = s * qi;
    (&f->v.x)[i] = s * (&f->v.x)[i];
  }
}

enum class Outcome {
  kMiss,
  kInside,      // the centre is inside the box: time 0 and the centre already written
  kLocalPoint,  // the point in the folded frame is in *local
  kLate,        // contact after the largest time (time written)
};

Outcome SweepInFrame(BoxFrame f, const Vec4& centre, const tl_float32* largestTime, Vec4* local, Vec4* point,
                     tl_float32* time) {
  Fold(&f);
  const Vec4& e = f.e;
  const Vec4& q = f.q;
  const Vec4& v = f.v;
  const tl_float32 r = centre.w;
  const bool ix = q.x <= e.x;
  const bool iy = q.y <= e.y;
  const bool iz = q.z <= e.z;
  if (ix && iy && iz) {
    *time = 0.0f;
    *point = AsPoint(centre);
    return Outcome::kInside;
  }
  Vec4 p;
  StepResult got;
  if (ix && iy) {
    got = SweepBoxFaceSphere(e, q, v, r, true, &p, time);
  } else if (ix && iz) {
    got = SweepBoxFaceSphere(SwapYZ(e), SwapYZ(q), SwapYZ(v), r, true, &p, time);
    p = SwapYZ(p);
  } else if (iy && iz) {
    got = SweepBoxFaceSphere(RotateToZ(e), RotateToZ(q), RotateToZ(v), r, true, &p, time);
    p = RotateFromZ(p);
  } else if (ix) {
    got = EdgeRegionSwapped(SwapXY, e, q, v, r, true, &p, time);
  } else if (iy) {
    got = SweepBoxEdgeRegionSphere(e, q, v, r, true, &p, time);
  } else if (iz) {
    got = EdgeRegionSwapped(SwapYZ, e, q, v, r, true, &p, time);
  } else {
    got = SweepBoxVertexSphere(e, q, v, r, &p, time);
  }
  if (got == kNoContact) return Outcome::kMiss;
  if (largestTime && *time > *largestTime) return Outcome::kLate;
  if (got == kTouchingAtStart) {
    // Touching at the start: the box point nearest the centre.
    p = {std::fmin(q.x, e.x), std::fmin(q.y, e.y), std::fmin(q.z, e.z), 0.0f};
  }
  *local = {f.sign.x * p.x, f.sign.y * p.y, f.sign.z * p.z, f.sign.w * p.w};
  return Outcome::kLocalPoint;
}

bool SweepAabb(const Sphere& sphere, const Aabb& box, const Vec4& sphereVelocity, const Vec4& boxVelocity,
               const tl_float32* largestTime, Vec4* point, tl_float32* time) {
  const Vec4 b = Scale4(Add4(box.minimum, box.maximum), 0.5f);
  BoxFrame f;
  f.e = Scale4(Sub4(box.maximum, box.minimum), 0.5f);
  f.q = Sub4(AsPoint(sphere), b);
  f.v = Sub4(sphereVelocity, boxVelocity);
  Vec4 local;
  switch (SweepInFrame(f, sphere, largestTime, &local, point, time)) {
    case Outcome::kInside:
      return true;
    case Outcome::kLocalPoint:
      *point = Add4(local, b);
      return true;
    default:
      return false;
  }
}

bool SweepObb(const Sphere& sphere, const Obb& box, const Vec4& sphereVelocity, const Vec4& boxVelocity,
              const tl_float32* largestTime, Vec4* point, tl_float32* time) {
  const Vec4& a0 = box.frame.Row(0);
  const Vec4& a1 = box.frame.Row(1);
  const Vec4& a2 = box.frame.Row(2);
  const Vec4& c = box.frame.Row(3);
  const Vec4 rel = DirectionBetween(sphere, c);
  const Vec4 vel = DirectionBetween(sphereVelocity, boxVelocity);
  BoxFrame f;
  f.e = box.halfExtents;
  f.q = {Dot3(rel, a0), Dot3(rel, a1), Dot3(rel, a2), 0.0f};
  f.v = {Dot3(vel, a0), Dot3(vel, a1), Dot3(vel, a2), 0.0f};
  Vec4 local;
  switch (SweepInFrame(f, sphere, largestTime, &local, point, time)) {
    case Outcome::kInside:
      return true;
    case Outcome::kLocalPoint:
      *point = Add4(Add4(Add4(c, Scale4(a0, local.x)), Scale4(a1, local.y)), Scale4(a2, local.z));
      return true;
    default:
      return false;
  }
}

}  // namespace

bool SweepAabbSphere(const Sphere* sphere, const Aabb* box, const Vec4* sphereVelocity, const Vec4* boxVelocity,
                     Vec4* point, tl_float32* time) {
  return SweepAabb(*sphere, *box, *sphereVelocity, *boxVelocity, nullptr, point, time);
}

bool SweepAabbSphereLimited(const Sphere* sphere, const Aabb* box, const Vec4* sphereVelocity, const Vec4* boxVelocity,
                            tl_float32 largestTime, Vec4* point, tl_float32* time) {
  return SweepAabb(*sphere, *box, *sphereVelocity, *boxVelocity, &largestTime, point, time);
}

bool SweepObbSphere(const Sphere* sphere, const Obb* box, const Vec4* sphereVelocity, const Vec4* boxVelocity,
                    Vec4* point, tl_float32* time) {
  return SweepObb(*sphere, *box, *sphereVelocity, *boxVelocity, nullptr, point, time);
}

bool SweepObbSphereLimited(const Sphere* sphere, const Obb* box, const Vec4* sphereVelocity, const Vec4* boxVelocity,
                           tl_float32 largestTime, Vec4* point, tl_float32* time) {
  return SweepObb(*sphere, *box, *sphereVelocity, *boxVelocity, &largestTime, point, time);
}
