// The sphere sweeps and push-out contacts against double-precision references
// on fixed-seed random inputs kept clear of grazing contacts: first contact
// times by time stepping then bisection on the exact distance, push-outs by
// their properties.

#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "Math/Intersect.h"
#include "Math/Primitives.h"
#include "Math/Sweep.h"

namespace sweep_random_test {

// Vector for the reference calculations. Working in double keeps their rounding well below the
// float errors that the tests measure.
struct D3 {
  double x, y, z;
};

// Widens x, y and z and drops w, so points and directions look alike afterwards. For a plane this
// yields the normal, and the caller has to add w itself.
D3 Of(const Vec4& v) { return {v.x, v.y, v.z}; }
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator*(double k, D3 a) { return {k * a.x, k * a.y, k * a.z}; }
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Norm(D3 a) { return std::sqrt(Dot(a, a)); }

// Source of test inputs, seeded by each test so that a run can be repeated. The standard fixes the
// engine's sequence but not how the distribution uses it, so another library may produce different
// trials; the tests therefore ask for minimum hit counts, not exact ones.
class Random {
 public:
  explicit Random(unsigned seed) : engine_(seed) {}
  // The distribution is built afresh for each draw, leaving the engine as the sole state. lo must
  // not exceed hi.
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine_); }
  Vec4 Point(float range) { return P(Uniform(-range, range), Uniform(-range, range), Uniform(-range, range)); }
  Vec4 Direction(float range) { return V(Uniform(-range, range), Uniform(-range, range), Uniform(-range, range), 0); }
  // Lets the rotation helper draw from the same sequence, so one seed determines the whole trial.
  std::mt19937& Engine() { return engine_; }

 private:
  std::mt19937 engine_;
};

// The first time in [0, horizon] at which gap(t) (distance minus radius)
// reaches 0, by steps then bisection. Returns false when the gap stays
// positive; *grazing is set when the answer is too close to call (the smallest
// gap, or the start, within the margin of 0).
bool FirstContact(const std::function<double(double)>& gap, double horizon, double* time, bool* grazing) {
  // Within this band of 0, float and double may fairly disagree about contact, so callers drop
  // such trials.
  const double margin = 1e-3;
  // Over a horizon of 40 a step is 0.01, and over a horizon of 1 it is 0.00025. The gap is sampled
  // at step ends, so the step length decides how brief a contact can be noticed.
  const int steps = 4000;
  *grazing = std::fabs(gap(0)) < margin;
  double prev = 0;
  // Tracks the closest pass so far, which is needed to spot near misses when the gap never reaches
  // 0.
  double smallest = gap(0);
  for (int i = 1; i <= steps; ++i) {
    const double t = horizon * i / steps;
    const double g = gap(t);
    smallest = std::min(smallest, g);
    if (g <= 0) {
      // The sign change lies between the previous step and this one. Bisection keeps gap(hi) <= 0
      // throughout, so hi ends at the contact or a hair after it; 80 halvings shrink the bracket
      // to the resolution of a double.
      double lo = prev, hi = t;
      for (int k = 0; k < 80; ++k) {
        const double mid = 0.5 * (lo + hi);
        (gap(mid) <= 0 ? hi : lo) = mid;
      }
      *time = hi;
      // A path that only just dips below the radius.
      if (std::fabs(gap(std::min(horizon, hi + 0.05))) < margin && gap(std::min(horizon, hi + 0.05)) > -margin)
        *grazing = true;
      return true;
    }
    prev = t;
  }
  // A path that came within the margin without touching is also too close to call. *time keeps the
  // caller's value when there is no contact.
  if (smallest < margin) *grazing = true;
  return false;
}

// The tolerance is absolute for early contacts and grows with later ones: 1e-4 at time 0, 1e-3 at
// time 9.
void ExpectTime(double want, float got, const char* what) {
  EXPECT_NEAR(want, got, 1e-4 * (1 + std::fabs(want))) << what;
}

// ---- Spheres against boxes -----------------------------------------------------

// Distance from p to the box centred at the origin with half extents e.
double BoxDistance(D3 p, D3 e) {
  // Each axis adds just the excess beyond its half extent, and nothing between the two faces. For
  // p = (4, 0, 5) and e = (1, 1, 1) the excess is (3, 0, 4), a distance of 5. Points inside the
  // box give 0, never a negative depth.
  const D3 d = {std::max(std::fabs(p.x) - e.x, 0.0), std::max(std::fabs(p.y) - e.y, 0.0),
                std::max(std::fabs(p.z) - e.z, 0.0)};
  return Norm(d);
}

TEST(SweepRandom, SphereAgainstBoxesFirstContact) {
  Random rng(2024);
  int hits = 0, misses = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    // Odd trials test the oriented box and even ones the aligned box, so both share one reference.
    const bool oriented = trial % 2 == 1;
    const Vec4 e = V(rng.Uniform(0.3f, 2), rng.Uniform(0.3f, 2), rng.Uniform(0.3f, 2), 1);
    const Vec4 c = rng.Point(5);
    Vec4 axes[3] = {V(1, 0, 0, 0), V(0, 1, 0, 0), V(0, 0, 1, 0)};
    if (oriented) RandomRotationRows(rng.Engine(), axes);
    const Vec4 centre = P(c.x + rng.Uniform(-8, 8), c.y + rng.Uniform(-8, 8), c.z + rng.Uniform(-8, 8));
    const float r = rng.Uniform(0.1f, 1.5f);
    const Sphere sphere = MakeSphere(centre.x, centre.y, centre.z, r);
    // Heading roughly for the box.
    const Vec4 aim = V(c.x - centre.x, c.y - centre.y, c.z - centre.z, 0);
    // Scales the aim to a length between 0.5 and 3 whatever the distance. The lower bound on the
    // divisor keeps a sphere that starts at the box centre from dividing by zero.
    const float speed =
        rng.Uniform(0.5f, 3) / std::max(1e-3f, std::sqrt(aim.x * aim.x + aim.y * aim.y + aim.z * aim.z));
    const Vec4 boxVelocity = rng.Direction(0.5f);
    const Vec4 noise = rng.Direction(1.0f);
    // Adding the box's velocity cancels it in the relative motion, so the sphere still heads for a
    // moving box. The noise turns some of the paths into misses.
    const Vec4 sphereVelocity = V(aim.x * speed + noise.x + boxVelocity.x, aim.y * speed + noise.y + boxVelocity.y,
                                  aim.z * speed + noise.z + boxVelocity.z, 0);

    // Box-local frame in double.
    auto local = [&](D3 w) {
      // The axes are orthonormal, so three dot products give box coordinates without changing
      // lengths, and r can be used as it is. The aligned box uses the unit axes through the same
      // code.
      const D3 rel = w - Of(c);
      return D3{Dot(rel, Of(axes[0])), Dot(rel, Of(axes[1])), Dot(rel, Of(axes[2]))};
    };
    // The reference holds the box still and gives the sphere all of the relative motion.
    const D3 vrel = Of(sphereVelocity) - Of(boxVelocity);
    auto gap = [&](double t) { return BoxDistance(local(Of(centre) + t * vrel), Of(e)) - r; };
    double want = 0;
    bool grazing = false;
    const bool contact = FirstContact(gap, 40, &want, &grazing);
    // Starts that overlap are skipped as well, since the checks below assume a sphere that begins
    // clear of the box.
    if (grazing || gap(0) <= 0) continue;

    Vec4 point = V(0, 0, 0, 0);
    float time = -1;
    bool got;
    if (oriented) {
      const Obb box = MakeBox(e, axes[0], axes[1], axes[2], c);
      got = SweepObbSphere(&sphere, &box, &sphereVelocity, &boxVelocity, &point, &time);
    } else {
      const Aabb box{P(c.x - e.x, c.y - e.y, c.z - e.z), P(c.x + e.x, c.y + e.y, c.z + e.z)};
      got = SweepAabbSphere(&sphere, &box, &sphereVelocity, &boxVelocity, &point, &time);
    }
    // The reference stops looking at 40 but the sweep does not, so a late hit is no disagreement.
    // Starting at 39 leaves slack for rounding around the horizon.
    if (!contact && got && time > 39) continue;  // beyond the stepped horizon
    ASSERT_EQ(contact, got) << "trial " << trial;
    if (!contact) {
      ++misses;
      continue;
    }
    ++hits;
    ExpectTime(want, time, oriented ? "oriented" : "aligned");
    // The point lies on the box at its start (face and edge contacts) or is the
    // centre at contact (corners reached from beyond three faces).
    const D3 centreAt = local(Of(centre) + want * vrel);
    const D3 p = local(Of(point));
    const double onBox = BoxDistance(p, Of(e));
    const double toCentre = Norm(p - centreAt);
    // Distance from the box tells the two kinds of answer apart. A point on the box must be r from
    // the centre; otherwise it must be the centre itself. They cannot be confused, because r is at
    // least 0.1 and a centre at contact is r away from the box.
    EXPECT_TRUE(onBox < 1e-3 ? std::fabs(toCentre - r) < 2e-3 : toCentre < 2e-3)
        << "trial " << trial << " box " << onBox << " centre " << toCentre;
  }
  // Guards against the skips above quietly leaving too few trials for the test to mean anything.
  EXPECT_GT(hits, 300);
  EXPECT_GT(misses, 100);
}

// ---- Spheres against segments -------------------------------------------------

double SegmentDistance(D3 p, D3 a, D3 d) {
  // d runs the full length of the segment and is not a unit vector, so u = 1 is the far end. With
  // a at the origin, d = (2, 0, 0) and p = (5, 4, 0), u is 10 / 4 = 2.5, clamped to 1; the nearest
  // point is (2, 0, 0) and the distance 5. d must not be zero.
  const double l = Dot(d, d);
  const double u = std::clamp(Dot(p - a, d) / l, 0.0, 1.0);
  return Norm(p - (a + u * d));
}

TEST(SweepRandom, SphereAgainstSegmentsFirstContact) {
  Random rng(77);
  int hits = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    const Segment segment{rng.Point(3), rng.Direction(4)};
    const float r = rng.Uniform(0.2f, 1.2f);
    const Vec4 centre = rng.Point(6);
    const Sphere sphere = MakeSphere(centre.x, centre.y, centre.z, r);
    const Vec4 segmentVelocity = rng.Direction(3);
    const Vec4 target = rng.Point(1);
    // The velocity is the whole displacement to a spot near the segment's origin, so the sphere
    // gets there at t = 1. The segment's own motion is left out of the aim, which produces misses
    // too.
    const Vec4 sphereVelocity = V(segment.origin.x + target.x - centre.x, segment.origin.y + target.y - centre.y,
                                  segment.origin.z + target.z - centre.z, 0);
    const D3 vrel = Of(sphereVelocity) - Of(segmentVelocity);
    auto gap = [&](double t) {
      return SegmentDistance(Of(centre) + t * vrel, Of(segment.origin), Of(segment.direction)) - r;
    };
    double want = 0;
    bool grazing = false;
    // The horizon is 1 and no late hits are excused below, so this sweep must report contacts in
    // [0, 1] and no later ones.
    const bool contact = FirstContact(gap, 1, &want, &grazing);
    if (grazing || gap(0) <= 0) continue;
    Vec4 point = V(0, 0, 0, 0);
    float time = -1;
    const bool got = SweepSegmentSphere(&segment, &sphere, &segmentVelocity, &sphereVelocity, &point, &time);
    ASSERT_EQ(contact, got) << "trial " << trial;
    if (!contact) continue;
    ++hits;
    ExpectTime(want, time, "segment");
    // The point of the moved segment nearest the moved centre.
    const D3 moved = Of(segment.origin) + want * Of(segmentVelocity);
    EXPECT_LT(SegmentDistance(Of(point), moved, Of(segment.direction)), 1e-3) << "trial " << trial;
    EXPECT_NEAR(r, Norm(Of(point) - (Of(centre) + want * Of(sphereVelocity))), 2e-3) << "trial " << trial;
  }
  EXPECT_GT(hits, 150);
}

// ---- Spheres against planes and spheres, and the line's closest approach -------

TEST(SweepRandom, SphereAgainstPlanesAndSpheres) {
  Random rng(5);
  int planeHits = 0, sphereHits = 0;
  for (int trial = 0; trial < 1000; ++trial) {
    // A plane with a unit normal.
    const Vec4 n0 = rng.Direction(1);
    const double len = Norm(Of(n0));
    // A very short vector is a poor source for a unit normal. This drops the sphere pair of the
    // trial as well.
    if (len < 0.1) continue;
    const Plane plane = MakePlane(float(n0.x / len), float(n0.y / len), float(n0.z / len), rng.Uniform(-2, 2));
    const float r = rng.Uniform(0.2f, 1.5f);
    const Vec4 c = rng.Point(6);
    const Sphere sphere = MakeSphere(c.x, c.y, c.z, r);
    const Vec4 planeVelocity = rng.Direction(1), sphereVelocity = rng.Direction(3);
    const D3 n = Of(plane);
    auto planeGap = [&](double t) {
      const D3 at = Of(c) + t * Of(sphereVelocity);
      // The plane's motion along its normal is taken off the signed distance. With normal (0, 1,
      // 0), w = -2 and a centre at y = 5 the distance is 3; a plane rising at 1 makes it 2 at t =
      // 1. The absolute value allows an approach from either side.
      return std::fabs(Dot(n, at) + plane.w + 0 - t * Dot(n, Of(planeVelocity))) - r;
    };
    double want = 0;
    bool grazing = false;
    const bool contact = FirstContact(planeGap, 20, &want, &grazing);
    // A condition and not a continue, because the sphere pair below still has to run when the
    // plane case is unclear.
    if (!grazing && planeGap(0) > 0) {
      Vec4 point;
      float time = -1;
      const bool got = SweepPlaneSphere(&plane, &sphere, &planeVelocity, &sphereVelocity, &point, &time);
      if (!(!contact && got && time > 19)) {
        ASSERT_EQ(contact, got) << "plane trial " << trial;
      }
      if (contact && got) {
        ++planeHits;
        ExpectTime(want, time, "plane");
        // On the plane as it is then.
        EXPECT_NEAR(0, Dot(n, Of(point)) + plane.w - want * Dot(n, Of(planeVelocity)), 2e-3);
      }
    }

    // Two spheres.
    const Vec4 c1 = rng.Point(6);
    const float r1 = rng.Uniform(0.2f, 1.5f);
    const Sphere other = MakeSphere(c1.x, c1.y, c1.z, r1);
    // The plane's velocity is used again as the second sphere's, and the first sphere is held
    // still in the reference.
    const D3 vrel = Of(planeVelocity) - Of(sphereVelocity);
    auto sphereGap = [&](double t) { return Norm(Of(c1) + t * vrel - Of(c)) - (r + r1); };
    // FirstContact sets grazing afresh on entry, so the plane's result does not leak into this
    // case.
    const bool meet = FirstContact(sphereGap, 20, &want, &grazing);
    if (grazing || sphereGap(0) <= 0) continue;
    Vec4 point;
    float time = -1;
    const bool got = IntersectMovingSphereSphere(&sphere, &other, &sphereVelocity, &planeVelocity, &point, &time);
    // As with the plane, a hit reported past the reference's horizon is not held against the
    // sweep.
    if (!meet && got && time > 19) continue;
    ASSERT_EQ(meet, got) << "sphere trial " << trial;
    if (!meet) continue;
    ++sphereHits;
    ExpectTime(want, time, "sphere pair");
    // The contact point lies on the first sphere's surface once that sphere has moved.
    EXPECT_NEAR(r, Norm(Of(point) - (Of(c) + want * Of(sphereVelocity))), 2e-3);
    // The limited member agrees about the window.
    const float limit = rng.Uniform(0, 10);
    Vec4 p2;
    float t2 = -1;
    // Near the limit, rounding may put the contact on either side, so such draws are not compared.
    if (std::fabs(want - limit) > 1e-3) {
      EXPECT_EQ(want <= limit,
                IntersectMovingSphereSphereWithin(&sphere, &other, &sphereVelocity, &planeVelocity, limit, &p2, &t2));
    }
  }
  EXPECT_GT(planeHits, 100);
  // The pairs are not aimed at each other, so far fewer hits are expected than for planes.
  EXPECT_GT(sphereHits, 10);
}

TEST(SweepRandom, SphereAgainstLineClosestApproach) {
  Random rng(11);
  for (int trial = 0; trial < 1000; ++trial) {
    const Line line{rng.Point(3), rng.Direction(2)};
    const Vec4 c = rng.Point(6);
    const Sphere sphere = MakeSphere(c.x, c.y, c.z, rng.Uniform(0.2f, 2));
    const Vec4 lineVelocity = rng.Direction(2), sphereVelocity = rng.Direction(3);
    const D3 u = Of(line.direction);
    const D3 v = Of(sphereVelocity) - Of(lineVelocity);
    // The squared distance to the line is quadratic in t: its minimum.
    auto dist = [&](double t) {
      // Removing the part of w along the line leaves the perpendicular offset. The division by u .
      // u makes this work for a direction of any length.
      const D3 w = Of(c) + t * v - Of(line.origin);
      return Norm(w - (Dot(w, u) / Dot(u, u)) * u);
    };
    const D3 vp = v - (Dot(v, u) / Dot(u, u)) * u;
    const D3 w0 = Of(c) - Of(line.origin);
    const D3 wp = w0 - (Dot(w0, u) / Dot(u, u)) * u;
    // Motion almost parallel to the line barely changes the distance, so the time of closest
    // approach would be ill-defined and the divisor close to 0.
    if (Dot(vp, vp) < 1e-2) continue;
    // The offset across the line is wp + t * vp, which is shortest at t = -(wp . vp) / (vp . vp).
    // For wp = (4, 0, 0) and vp = (-2, 0, 0) that is 8 / 4 = 2. A negative result means they are
    // separating, so the start is the closest moment.
    const double tm = std::max(0.0, -Dot(wp, vp) / Dot(vp, vp));
    if (std::fabs(dist(tm) - sphere.w) < 1e-3) continue;
    Vec4 point;
    float time = -1;
    const bool got = IntersectMovingSphereLine(&line, &sphere, &lineVelocity, &sphereVelocity, &point, &time);
    // This query reports the moment of closest approach, not of first touch, so a sphere that
    // already overlaps the line at the start is a valid trial here.
    ASSERT_EQ(dist(tm) < sphere.w, got) << "trial " << trial;
    if (!got) continue;
    ExpectTime(tm, time, "line");
    // The point is on the moved line, nearest the moved centre.
    const D3 o = Of(line.origin) + tm * Of(lineVelocity);
    const D3 centre = Of(c) + tm * Of(sphereVelocity);
    EXPECT_NEAR(dist(tm), Norm(Of(point) - centre), 2e-3);
    // The part of this offset across the line must vanish, which places the point on the moved
    // line wherever it falls along it.
    const D3 off = Of(point) - o;
    EXPECT_LT(Norm(off - (Dot(off, u) / Dot(u, u)) * u), 2e-3);
  }
}

// ---- Push-outs by their property ----------------------------------------------

TEST(SweepRandom, BoxPushOutsMoveTheSphereOut) {
  Random rng(31);
  int outside = 0, inside = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    const bool oriented = trial % 2 == 1;
    const Vec4 e = V(rng.Uniform(0.3f, 2), rng.Uniform(0.3f, 2), rng.Uniform(0.3f, 2), 1);
    const Vec4 c = rng.Point(3);
    Vec4 axes[3] = {V(1, 0, 0, 0), V(0, 1, 0, 0), V(0, 0, 1, 0)};
    if (oriented) RandomRotationRows(rng.Engine(), axes);
    // The offsets reach past the largest half extent of 2, so centres fall both inside and outside
    // the box.
    const Vec4 centre = P(c.x + rng.Uniform(-3, 3), c.y + rng.Uniform(-3, 3), c.z + rng.Uniform(-3, 3));
    const float r = rng.Uniform(0.1f, 2);
    const Sphere sphere = MakeSphere(centre.x, centre.y, centre.z, r);
    auto local = [&](D3 w) {
      const D3 rel = w - Of(c);
      return D3{Dot(rel, Of(axes[0])), Dot(rel, Of(axes[1])), Dot(rel, Of(axes[2]))};
    };
    const double d = BoxDistance(local(Of(centre)), Of(e));
    if (std::fabs(d - r) < 1e-3) continue;
    // The 9s differ from the w values expected below, so a w that is never written is caught.
    Vec4 push = V(9, 9, 9, 9), contact = V(9, 9, 9, 9);
    bool got;
    if (oriented) {
      const Obb box = MakeBox(e, axes[0], axes[1], axes[2], c);
      got = IntersectObbSphere(&sphere, &box, &push, &contact);
    } else {
      const Aabb box{P(c.x - e.x, c.y - e.y, c.z - e.z), P(c.x + e.x, c.y + e.y, c.z + e.z)};
      got = IntersectAabbSphere(&sphere, &box, &push, &contact);
    }
    // A centre inside the box has distance 0, which is below the smallest radius, so it must be
    // reported.
    ASSERT_EQ(d < r, got) << "trial " << trial;
    if (!got) continue;
    EXPECT_EQ(0.0f, push.w);
    EXPECT_EQ(1.0f, contact.w);
    // The push is a world-space vector, so it is added before the change to box coordinates.
    const D3 moved = local(Of(centre) + Of(push));
    // A distance of 0 does not say how deep a centre is, so inside cases get their own checks.
    // Centres barely outside the box join them, since their push direction rests on a tiny
    // difference.
    if (d > 1e-3) {
      ++outside;
      // Moved out to exactly r; the contact is the nearest box point.
      EXPECT_NEAR(r, BoxDistance(moved, Of(e)), 1e-4) << "trial " << trial;
      EXPECT_NEAR(d, Norm(Of(contact) - Of(centre)), 1e-4);
      EXPECT_LT(BoxDistance(local(Of(contact)), Of(e)), 1e-4);
    } else {
      // With half extent 1, radius 0.5 and a centre at x = 0.8 leaving through the +x face, the
      // push is 0.2 + 0.5 = 0.7 and the sphere ends at x = 1.5.
      ++inside;
      // Through a face and one radius beyond; the contact on that face.
      EXPECT_GE(BoxDistance(moved, Of(e)), r - 1e-4) << "trial " << trial;
      EXPECT_LT(BoxDistance(local(Of(contact)), Of(e)), 1e-4);
    }
  }
  EXPECT_GT(outside, 300);
  EXPECT_GT(inside, 100);
}

TEST(SweepRandom, FlatPushOutsMoveTheSphereOut) {
  Random rng(43);
  int hits = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    // The triangle is a corner and two edge vectors; its points are o + u * e0 + v * e1 with u and
    // v not negative and u + v at most 1.
    const Vec4 o = rng.Point(2), e0 = rng.Direction(2), e1 = rng.Direction(2);
    const Triangle tri{o, e0, e1};
    const Vec4 c = rng.Point(3);
    const float r = rng.Uniform(0.2f, 2);
    const Sphere sphere = MakeSphere(c.x, c.y, c.z, r);
    // Nearest triangle point by a fine search of the parameters' closed form:
    // project, clamp through the three edges.
    auto nearest = [&](D3 p) {
      double best = 1e30;
      // Tries a grid of 20301 points, with i + j <= n keeping them inside the triangle. The
      // smallest distance found can be slightly too large but not too small, apart from rounding.
      const int n = 200;
      D3 at{};
      for (int i = 0; i <= n; ++i)
        for (int j = 0; i + j <= n; ++j) {
          const D3 q = Of(o) + (double(i) / n) * Of(e0) + (double(j) / n) * Of(e1);
          const double dd = Norm(p - q);
          if (dd < best) {
            best = dd;
            at = q;
          }
        }
      return best;
    };
    Vec4 push = V(9, 9, 9, 9);
    float s = -1, t = -1;
    const bool got = IntersectSphereTriangle(&sphere, &tri, &push, &s, &t);
    const double d = nearest(Of(c));
    // Bounds how far the grid's answer may be off: one grid spacing along both edges together.
    // Trials whose outcome hangs on less than this are dropped.
    const double step = (Norm(Of(e0)) + Norm(Of(e1))) / 200;
    if (std::fabs(d - r) < step + 1e-3) continue;
    ASSERT_EQ(d < r, got) << "trial " << trial;
    // With the centre almost on the triangle, the direction from the nearest point is mostly
    // rounding, so the push is not checked.
    if (!got || d < 1e-2) continue;
    ++hits;
    EXPECT_EQ(0.0f, push.w);
    EXPECT_NEAR(r, nearest(Of(c) + Of(push)), step + 1e-3) << "trial " << trial;
    // Reached just for counted hits, so the loop ends at the first one past trial 400. The minimum
    // below has to be met by then.
    if (trial > 400) break;  // the brute-force search is slow under the sanitizers
  }
  EXPECT_GT(hits, 20);
}

}  // namespace sweep_random_test
