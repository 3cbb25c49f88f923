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

#include "Math/Intersect.h"
#include "Math/OverlapFloat.h"
#include "Math/Sweep.h"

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

// The corner (sx E.x, sy E.y, E.z) of the +z face; d is the offset from it.
StepResult FaceCorner(const Vec4& e, const Vec4& d, const Vec4& v, tl_float32 sx, tl_float32 sy, tl_float32 rsq,
                      Vec4* point, tl_float32* time) {
  if (!ReachesPoint(d, v, rsq)) return kNoContact;
  *time = SphereVertexContactTime(d, v, rsq);
  *point = {sx * e.x, sy * e.y, e.z, 0.0f};
  return kContact;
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
    if (kx * kx > rsq * vxz || ky * ky > rsq * vyz) return kNoContact;
    return FaceCorner(e, d, v, sx, sy, rsq, point, time);
  }
  // One edge in play: the sphere comes down beyond it, so it meets that edge's
  // line after the time it would have landed on the face. By then it may have
  // run past the other edge too; the contact is then with the corner (or none).
  if (xEdge) {
    if (kx * kx > rsq * vxz) return kNoContact;
    const tl_float32 t = SphereEdgeContactTime(d.x, d.z, v.x, v.z, vxz, rsq);
    if (sy * (q.y + t * v.y) > e.y) return FaceCorner(e, d, v, sx, sy, rsq, point, time);
    *time = t;
    *point = {sx * e.x, q.y + t * v.y, e.z, 0.0f};
    return kContact;
  }
  if (yEdge) {
    if (ky * ky > rsq * vyz) return kNoContact;
    const tl_float32 t = SphereEdgeContactTime(d.y, d.z, v.y, v.z, vyz, rsq);
    if (sx * (q.x + t * v.x) > e.x) return FaceCorner(e, d, v, sx, sy, rsq, point, time);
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

// How many corners one sweep may pass on to: each hand-over turns one more
// axis so that the motion leaves along it, so three at most.
constexpr int kMaxCornerHandOvers = 3;

StepResult BeyondCorner(const Vec4& e, const Vec4& q, const Vec4& v, tl_float32 r, bool centreAsPoint, int handOvers,
                        Vec4* point, tl_float32* time);

// Contact with the edge along y at (E.x, E.z), or beyond one of its ends. d
// holds the offsets from the edge line in x and z; the caller has found that
// the centre comes within r of the edge's line while beyond both faces.
StepResult SweepBoxEdgeSphere(const Vec4& q, const Vec4& e, const Vec4& d, const Vec4& v, tl_float32 r, int handOvers,
                              Vec4* point, tl_float32* time) {
  const tl_float32 rsq = r * r;
  const tl_float32 t = SphereEdgeContactTime(d.x, d.z, v.x, v.z, v.x * v.x + v.z * v.z, rsq);
  const tl_float32 y = q.y + t * v.y;
  if (Abs(y) <= e.y) {
    *time = t;
    *point = {e.x, y, e.z, 0.0f};
    return kContact;
  }
  // The line is reached beyond an end of the edge.
  const tl_float32 sy = Sign(y);
  if (sy == Sign(v.y) && handOvers < kMaxCornerHandOvers) {
    // The end the motion heads for: the path runs past it into the region
    // beyond that corner, where it may meet the corner or one of the two other
    // edges there. Seen from that corner (y turned when it is the -y end).
    const Vec4 qc = {q.x, sy * q.y, q.z, q.w};
    const Vec4 vc = {v.x, sy * v.y, v.z, v.w};
    Vec4 p;
    const StepResult got = BeyondCorner(e, qc, vc, r, false, handOvers + 1, &p, time);
    if (got == kContact) *point = {p.x, sy * p.y, p.z, p.w};
    return got;
  }
  // The end the path comes from: crossing it inside the line's reach is inside
  // the corner's reach, so only that corner can be met.
  const Vec4 p = {d.x, q.y - sy * e.y, d.z, 0.0f};
  if (!ReachesPoint(p, v, rsq)) return kNoContact;
  *time = SphereVertexContactTime(p, v, rsq);
  *point = {e.x, sy * e.y, e.z, 0.0f};
  return kContact;
}

// Centre beyond the +x and +z faces, within the y extent.
StepResult SweepBoxEdgeRegionSphere(const Vec4& e, const Vec4& q, const Vec4& v, tl_float32 r, bool above, int handOvers,
                                    Vec4* point, tl_float32* time) {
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
  // Seen along y the path leaves the quadrant beyond both faces through the
  // +x face's plane (k >= 0) or the +z face's plane (k < 0), k / |V| from the
  // edge there. The edge is met first when the path is within r of it as it
  // crosses, or when it passes nearest the edge before crossing (it is then
  // already moving away from the face) and that nearest distance, |k| / |V|,
  // is within r.
  const tl_float32 vsq = v.x * v.x + v.z * v.z;
  const bool nearEdge = k * k <= rsq * vsq;
  if (k >= 0.0f) {
    if (v.x >= 0.0f) return kNoContact;
    if (-r * v.x >= k || (v.z >= 0.0f && nearEdge)) {
      Vec4 p;
      const StepResult got = SweepBoxEdgeSphere(SwapXZ(q), SwapXZ(e), SwapXZ(d), SwapXZ(v), r, handOvers, &p, time);
      if (got == kContact) *point = SwapXZ(p);
      return got;
    }
    return SweepBoxFaceSphere(e, q, v, r, false, point, time);
  }
  if (v.z >= 0.0f) return kNoContact;
  if (r * v.z <= k || (v.x >= 0.0f && nearEdge)) return SweepBoxEdgeSphere(q, e, d, v, r, handOvers, point, time);
  Vec4 p;
  const StepResult got = SweepBoxFaceSphere(SwapXZ(e), SwapXZ(q), SwapXZ(v), r, false, &p, time);
  if (got == kContact) *point = SwapXZ(p);
  return got;
}

// The edge region step with two lanes exchanged by swap (its own inverse).
StepResult EdgeRegionSwapped(Vec4 (*swap)(const Vec4&), const Vec4& e, const Vec4& q, const Vec4& v, tl_float32 r,
                             bool above, int handOvers, Vec4* point, tl_float32* time) {
  Vec4 p;
  const StepResult got = SweepBoxEdgeRegionSphere(swap(e), swap(q), swap(v), r, above, handOvers, &p, time);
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
  return BeyondCorner(e, q, v, r, true, 0, point, time);
}

// The centre moving through the region beyond the corner E (or about to enter
// it, having passed the end of an edge): the first contact with the corner or
// the face, edges and corners beyond which the path leaves that region. The
// corner's point is the centre at contact (centreAsPoint) or the corner.
StepResult BeyondCorner(const Vec4& e, const Vec4& q, const Vec4& v, tl_float32 r, bool centreAsPoint, int handOvers,
                        Vec4* point, tl_float32* time) {
  const tl_float32 rsq = r * r;
  const Vec4 d = Sub4(q, e);
  const tl_float32 kx = d.y * v.z - d.z * v.y;
  const tl_float32 ky = d.z * v.x - d.x * v.z;
  const tl_float32 kz = d.x * v.y - d.y * v.x;
  // While the centre stays beyond all three faces the corner is the nearest
  // box point. The path leaves that octant through one of the three planes
  // x = E.x, y = E.y, z = E.z, into the region beyond the edge along that
  // axis; seen along the motion, the signs of K = D x V tell which: x when
  // ky < 0 <= kz, y when kz < 0 <= kx, z when kx < 0 <= ky (one sign pattern
  // turned through the axes). Crossing the plane across axis i the centre is
  // sqrt(|K|^2 - ki^2) / |V.i| from the corner. The corner is met first when
  // it is within r then, or when the path passes nearest the corner before
  // crossing (lane i of D |V|^2 - V (V . D) not negative) within r of it.
  const bool alongX = ky < 0.0f && kz >= 0.0f;
  const bool alongY = !alongX && kz < 0.0f && kx >= 0.0f;
  const tl_float32 kxx = kx * kx;
  const tl_float32 kyy = ky * ky;
  const tl_float32 kzz = kz * kz;
  const tl_float32 vv = LengthSq3(v);
  const tl_float32 vd = Dot3(v, d);
  bool corner;
  if (alongX) {
    corner = rsq * v.x * v.x >= kyy + kzz || d.x * vv - v.x * vd >= 0.0f;
  } else if (alongY) {
    corner = rsq * v.y * v.y >= kzz + kxx || d.y * vv - v.y * vd >= 0.0f;
  } else {
    corner = rsq * v.z * v.z >= kxx + kyy || d.z * vv - v.z * vd >= 0.0f;
  }
  corner = corner && ReachesPoint(d, v, rsq);
  if (corner) {
    const tl_float32 t = SphereVertexContactTime(d, v, rsq);
    *time = t;
    *point = centreAsPoint ? Add4(q, Scale4(v, t)) : Vec4{e.x, e.y, e.z, 0.0f};
    return kContact;
  }
  if (alongX) return EdgeRegionSwapped(SwapXY, e, q, v, r, false, handOvers, point, time);
  if (alongY) return SweepBoxEdgeRegionSphere(e, q, v, r, false, handOvers, point, time);
  return EdgeRegionSwapped(SwapYZ, e, q, v, r, false, handOvers, point, time);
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
    got = EdgeRegionSwapped(SwapXY, e, q, v, r, true, 0, &p, time);
  } else if (iy) {
    got = SweepBoxEdgeRegionSphere(e, q, v, r, true, 0, &p, time);
  } else if (iz) {
    got = EdgeRegionSwapped(SwapYZ, e, q, v, r, true, 0, &p, time);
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
