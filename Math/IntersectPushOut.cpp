// Contacts with push-out vectors: spheres and capsules against rectangles,
// planes and triangles, and spheres against boxes. Float rule: every product,
// sum and quotient is rounded to a float as it is formed; the distance
// queries keep their own rule.

#include "Math/Distance.h"
#include "Math/Intersect.h"
#include "Math/OverlapFloat.h"

#include <cmath>

using namespace OverlapFloat;

namespace {

// normalise(body - flat) * depth, w = 0.
Vec4 PushOut(const Vec4& body, const Vec4& flat, tl_float32 depth) {
  Vec4 push = Scale4(Normalize(Sub4(body, flat)), depth);
  push.w = 0.0f;
  return push;
}

// origin + s edge0 + t edge1 on all four lanes.
Vec4 PointOn(const Vec4& origin, const Vec4& edge0, const Vec4& edge1, tl_float32 s, tl_float32 t) {
  return Add4(Add4(origin, Scale4(edge0, s)), Scale4(edge1, t));
}

constexpr Vec4 kZero = {0.0f, 0.0f, 0.0f, 0.0f};

tl_float32 Clamp(tl_float32 v, tl_float32 lo, tl_float32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

enum class BoxContact {
  kMiss,
  kOutside,  // *distance holds the centre minus the nearest box point (w 0)
  kInside,   // *push holds the push-out (w 0)
};

// The sphere centre p against the box centred at m with half extents h
// (four lanes each; rel = p - m). Writes the contact on a hit.
BoxContact BoxSphere(const Vec4& p, const Vec4& m, const Vec4& h, const Vec4& rel, tl_float32 r, Vec4* push,
                     Vec4* contact, Vec4* distance) {
  const tl_float32* rl = &rel.x;
  const tl_float32* hl = &h.x;
  bool inside = true;
  for (int i = 0; i < 4; ++i) {
    if (!(-hl[i] <= rl[i] && rl[i] <= hl[i])) inside = false;
  }
  if (!inside) {
    const Vec4 q = {Clamp(rel.x, -h.x, h.x), Clamp(rel.y, -h.y, h.y), Clamp(rel.z, -h.z, h.z), Clamp(rel.w, -h.w, h.w)};
    const Vec4 d = {rel.x - q.x, rel.y - q.y, rel.z - q.z, 0.0f};
    if (r * r < LengthSq3(d)) return BoxContact::kMiss;
    *distance = d;
    *contact = Add4(m, q);
    return BoxContact::kOutside;
  }
  // Inside: out through the nearest face (by distance), ties through several.
  tl_float32 s[4], rs[4], face[4];
  for (int i = 0; i < 4; ++i) {
    face[i] = MathDetail::WithSignOf(hl[i], rl[i]);
    s[i] = face[i] - rl[i];
    rs[i] = MathDetail::WithSignOf(r, rl[i]);
  }
  const tl_float32 ax = Abs(s[0]), ay = Abs(s[1]), az = Abs(s[2]);
  const bool chosen[4] = {!(ax > ay) && !(ax > az), !(ay > ax) && !(ay > az), !(az > ax) && !(az > ay),
                          !(Abs(s[3]) > ax)};
  tl_float32 out[4], at[4];
  const tl_float32* pl = &p.x;
  const tl_float32* ml = &m.x;
  for (int i = 0; i < 4; ++i) {
    out[i] = chosen[i] ? s[i] + rs[i] : 0.0f;
    at[i] = chosen[i] ? ml[i] + face[i] : pl[i];
  }
  *push = {out[0], out[1], out[2], 0.0f};
  *contact = {at[0], at[1], at[2], at[3]};
  return BoxContact::kInside;
}

}  // namespace

bool IntersectRectangleSphere(const Rectangle* rectangle, const Sphere* sphere, tl_float32* s, tl_float32* t,
                              Vec4* push) {
  const Vec4 centre = AsPoint(*sphere);
  const tl_float32 r = sphere->w;
  const tl_float32 d2 = SqrDistPointRectangle(&centre, rectangle, s, t);
  if (!(r * r > d2)) return false;
  const Vec4 flat = PointOn(rectangle->origin, rectangle->edge0, rectangle->edge1, *s, *t);
  *push = PushOut(centre, flat, r - std::sqrt(d2));
  return true;
}

bool IntersectRectangleCapsule(const Rectangle* rectangle, const Capsule* capsule, tl_float32* s, tl_float32* t,
                               tl_float32* u, Vec4* push) {
  const tl_float32 r = capsule->radius;
  const tl_float32 d2 = SqrDistSegmentRectangle(capsule, rectangle, u, s, t);
  if (!(r * r > d2)) return false;
  if (d2 <= 0.0f) {
    *push = kZero;
    return true;
  }
  const Vec4 body = Add4(capsule->origin, Scale4(capsule->direction, *u));
  const Vec4 flat = PointOn(rectangle->origin, rectangle->edge0, rectangle->edge1, *s, *t);
  *push = PushOut(body, flat, r - std::sqrt(d2));
  return true;
}

bool IntersectPlaneSphere(const Plane* plane, const Sphere* sphere, Vec4* closest, Vec4* push) {
  const Vec4 centre = AsPoint(*sphere);
  const tl_float32 r = sphere->w;
  const tl_float32 dist = PlaneValue(*plane, centre);
  const Vec4 flat = {centre.x - dist * plane->x, centre.y - dist * plane->y, centre.z - dist * plane->z, 1.0f};
  if (closest) *closest = flat;
  if (!(r > Abs(dist))) return false;
  *push = PushOut(centre, flat, r - Abs(dist));
  return true;
}

bool IntersectPlaneCapsule(const Plane* plane, const Capsule* capsule, Vec4* planePoint, tl_float32* u, Vec4* push) {
  const tl_float32 r = capsule->radius;
  const tl_float32 dist = DistSegmentPlane(capsule, plane, u, planePoint);
  const tl_float32 dd = dist * dist;
  if (!(r * r > dd)) return false;
  if (dd <= 0.0f) {
    *push = kZero;
    return true;
  }
  const Vec4& p = capsule->origin;
  const Vec4& d = capsule->direction;
  const Vec4 body = *u < 0.0f ? p : (*u > 1.0f ? Add4(p, d) : Add4(p, Scale4(d, *u)));
  *push = PushOut(body, *planePoint, r - std::sqrt(dd));
  return true;
}

bool IntersectSphereTriangle(const Sphere* sphere, const Triangle* triangle, Vec4* push, tl_float32* s, tl_float32* t) {
  const Vec4 centre = AsPoint(*sphere);
  const tl_float32 r = sphere->w;
  tl_float32 ls = 0.0f, lt = 0.0f;
  const tl_float32 d2 = SqrDistPointTriangle(&centre, triangle, &ls, &lt);
  const tl_float32 dist = std::sqrt(d2);
  if (!(r > dist)) return false;
  *push = PushOut(centre, PointOn(triangle->origin, triangle->edge0, triangle->edge1, ls, lt), r - dist);
  *s = ls;
  *t = lt;
  return true;
}

bool IntersectAabbSphere(const Sphere* sphere, const Aabb* box, Vec4* push, Vec4* contact) {
  const Vec4 p = AsPoint(*sphere);
  const Vec4 m = Scale4(Add4(box->minimum, box->maximum), 0.5f);
  const Vec4 h = Sub4(box->maximum, m);
  const Vec4 rel = Sub4(p, m);
  Vec4 u, k, d;
  const BoxContact got = BoxSphere(p, m, h, rel, sphere->w, &u, &k, &d);
  if (got == BoxContact::kMiss) return false;
  if (got == BoxContact::kOutside) u = PushOut(d, kZero, sphere->w - std::sqrt(LengthSq3(d)));
  *push = u;
  *contact = k;
  return true;
}

bool IntersectObbSphere(const Sphere* sphere, const Obb* box, Vec4* push, Vec4* contact) {
  const Vec4& a0 = box->frame.Row(0);
  const Vec4& a1 = box->frame.Row(1);
  const Vec4& a2 = box->frame.Row(2);
  const Vec4& m = box->frame.Row(3);
  const Vec4 p = AsPoint(*sphere);
  const Vec4 e = DirectionBetween(p, m);
  // The local point; its fourth lane is 0, so a negative w extent contains
  // nothing.
  const Vec4 l = {Dot3(e, a0), Dot3(e, a1), Dot3(e, a2), 0.0f};
  Vec4 u, k, v;
  const BoxContact got = BoxSphere(l, kZero, box->halfExtents, l, sphere->w, &u, &k, &v);
  if (got == BoxContact::kMiss) return false;
  // Back to the world: the local contact, push-out and distance vector.
  *contact = Add4(Add4(Add4(Scale4(a0, k.x), Scale4(a1, k.y)), Scale4(a2, k.z)), m);
  if (got == BoxContact::kOutside) {
    const Vec4 d = Add4(Add4(Scale4(a0, v.x), Scale4(a1, v.y)), Scale4(a2, v.z));
    u = PushOut(d, kZero, sphere->w - std::sqrt(LengthSq3(v)));
  } else {
    u = Add4(Add4(Scale4(a0, u.x), Scale4(a1, u.y)), Scale4(a2, u.z));
  }
  u.w = 0.0f;
  *push = u;
  return true;
}
