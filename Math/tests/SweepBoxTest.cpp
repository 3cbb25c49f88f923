// A moving sphere against a moving axis-aligned or oriented box.

#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include <cmath>

#include "Math/Primitives.h"
#include "Math/Sweep.h"

namespace sweep_box_test {

constexpr float kUnset = -777.0f;

// A case in the frame of the box from (-1, -1, -1) to (1, 1, 1).
struct Case {
  const char* what;
  Vec4 centre;
  float radius;
  Vec4 velocity;
  bool hit;
  float time;
  Vec4 point;
};

const Case kCases[] = {
    {"face", P(0, 0, 5), 1, V(0, 0, -1, 0), true, 3, P(0, 0, 1)},
    {"face below", P(0.3f, -0.2f, -5), 1, V(0, 0, 2, 0), true, 1.5f, P(0.3f, -0.2f, -1)},
    {"moving away", P(0, 0, 5), 1, V(0, 0, 1, 0), false, 0, P(0, 0, 0)},
    {"inside", P(0, 0, 0.5f), 0.1f, V(3, 1, 2, 0), true, 0, P(0, 0, 0.5f)},
    {"edge region", P(3, 0, 3), 0.5f, V(-1, 0, -1, 0), true, 2.0f - 0.5f / std::sqrt(2.0f), P(1, 0, 1)},
    {"face with the x edge in play", P(0.2f, 0, 3), 1, V(1, 0, -1, 0), true, (5.6f - std::sqrt(2.24f)) / 4, P(1, 0, 1)},
    {"+x face", P(5, 0, 0), 1, V(-1, 0, 0, 0), true, 3, P(1, 0, 0)},
    {"-y face", P(0.5f, -5, 0), 1, V(0, 2, 0, 0), true, 1.5f, P(0.5f, -1, 0)},
    {"vertex region", P(5, 5, 5), 1, V(-1, -1, -1, 0), true, 47.0f / (12.0f + std::sqrt(3.0f)),
     P(5 - 47.0f / (12.0f + std::sqrt(3.0f)), 5 - 47.0f / (12.0f + std::sqrt(3.0f)),
       5 - 47.0f / (12.0f + std::sqrt(3.0f)))},
    {"passing the face", P(0, 0, 5), 1, V(1, 0, 0, 0), false, 0, P(0, 0, 0)},
    {"touching a face at the start", P(0, 0, 1.5f), 1, V(0, 0, 1, 0), true, 0, P(0, 0, 1)},
    {"touching an edge at the start", P(1.5f, 0.25f, 1.5f), 1, V(1, 0, 0, 0), true, 0, P(1, 0.25f, 1)},
    {"touching a corner at the start", P(-1.5f, -1.5f, 1.5f), 1, V(0, 0, 0, 0), true, 0, P(-1, -1, 1)},
    // From the edge region along x (beyond +y and +z): meets the edge along x.
    {"edge along x", P(0.5f, 4, 4), 1, V(0, -1, -1, 0), true, 3.0f - 1.0f / std::sqrt(2.0f), P(0.5f, 1, 1)},
    // Beyond the corner, heading for the edge along z.
    {"vertex region to an edge", P(3, 3, 0.5f), 0.5f, V(-1, -1, 0, 0), true, 2.0f - 0.5f / std::sqrt(2.0f),
     P(1, 1, 0.5f)},
    // Beyond the corner: farther than r from it on leaving the region beyond it,
    // but passing nearest it (within r) before that.
    {"corner passed nearest before leaving its region", P(2, 1.3f, 2.5f), 1.79f, V(-1, 1, 0, 0), true, 0.116440586f,
     P(1.88355941f, 1.41644059f, 2.5f)},
    // Beyond the edge along y, moving away from the +z face, nearest the edge
    // (within r) before crossing over that face.
    {"edge met moving away from the face", P(2.2f, 0, 1.1f), 1, V(-1, 0, 1, 0), true, 0.271611782f, P(1, 0, 1)},
    // The same, heading for the edge's end but out of the edge's reach again
    // before passing it: still the edge.
    {"edge left before its end", P(2.2f, 0.5f, 1.1f), 1, V(-1, 0.55f, 1, 0), true, 0.271611782f,
     P(1, 0.649386480f, 1)},
    // Over the +z face, coming down beyond the x edge only; by the time it
    // reaches that edge's line it is past the y edge as well: the corner.
    {"face's edge reached past the other edge", P(0.8f, -0.01f, 3), 1, V(0.4f, 1, -1, 0), true, 1.02212775f,
     P(1, 1, 1)},
    // Beyond the edge along y, running past its -y end and then meeting the
    // edge along z at that end's corner (over the +x face first).
    {"past an edge's end to the next edge", P(2.7f, -0.9f, 2.8f), 1, V(-1, -0.2f, -3, 0), true, 0.700806793f,
     P(1, -1, 0.697579622f)},
    // The same, reaching the edge's line only beyond its -y end: the edge along
    // z at that end's corner, not the corner.
    {"edge's line reached past its end", P(4.6f, -0.95f, 10), 1, V(-1, -0.3f, -3, 0), true, 3.16001172f,
     P(1, -1, 0.519964829f)},
};

struct Answer {
  bool hit;
  float time;
  Vec4 point;
};

// The box from (-1, -1, -1) to (1, 1, 1) seen as an oriented box with centre
// (10, 20, 30) and axes (0, 1, 0), (-1, 0, 0), (0, 0, 1).
const Vec4 kCentre = P(10, 20, 30);
const Vec4 kAxis[3] = {V(0, 1, 0, 0), V(-1, 0, 0, 0), V(0, 0, 1, 0)};

Vec4 ToWorld(const Vec4& local, float w) {
  Vec4 out = V(0, 0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    const float k = (&local.x)[i];
    out.x += k * kAxis[i].x;
    out.y += k * kAxis[i].y;
    out.z += k * kAxis[i].z;
  }
  if (w != 0) {
    out.x += kCentre.x;
    out.y += kCentre.y;
    out.z += kCentre.z;
  }
  out.w = w;
  return out;
}

Answer RunAabb(const Case& c, Vec4 boxVelocity = V(0, 0, 0, 0), const float* largest = nullptr) {
  const Aabb box{P(-1, -1, -1), P(1, 1, 1)};
  const Sphere s = MakeSphere(c.centre.x, c.centre.y, c.centre.z, c.radius);
  Answer a{false, kUnset, V(kUnset, kUnset, kUnset, kUnset)};
  a.hit = largest ? SweepAabbSphereLimited(&s, &box, &c.velocity, &boxVelocity, *largest, &a.point, &a.time)
                  : SweepAabbSphere(&s, &box, &c.velocity, &boxVelocity, &a.point, &a.time);
  return a;
}

Answer RunObb(const Case& c, const float* largest = nullptr) {
  const Obb box = MakeBox(V(1, 1, 1, 1), kAxis[0], kAxis[1], kAxis[2], kCentre);
  const Vec4 centre = ToWorld(c.centre, 1);
  const Sphere s = MakeSphere(centre.x, centre.y, centre.z, c.radius);
  const Vec4 velocity = ToWorld(c.velocity, 0);
  const Vec4 rest = V(0, 0, 0, 0);
  Answer a{false, kUnset, V(kUnset, kUnset, kUnset, kUnset)};
  a.hit = largest ? SweepObbSphereLimited(&s, &box, &velocity, &rest, *largest, &a.point, &a.time)
                  : SweepObbSphere(&s, &box, &velocity, &rest, &a.point, &a.time);
  return a;
}

void ExpectAnswer(const Case& c, const Answer& a, const Vec4& point) {
  ASSERT_EQ(c.hit, a.hit);
  if (!c.hit) {
    EXPECT_EQ(kUnset, a.point.x);
    return;
  }
  EXPECT_NEAR(c.time, a.time, 2e-6f);
  EXPECT_NEAR(point.x, a.point.x, 2e-5f);
  EXPECT_NEAR(point.y, a.point.y, 2e-5f);
  EXPECT_NEAR(point.z, a.point.z, 2e-5f);
  EXPECT_EQ(1.0f, a.point.w);
}

TEST(SweepBoxSphere, AxisAlignedBoxCases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ExpectAnswer(c, RunAabb(c), c.point);
  }
}

TEST(SweepBoxSphere, OrientedBoxCases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ExpectAnswer(c, RunObb(c), ToWorld(c.point, 1));
  }
}

TEST(SweepBoxSphere, MovingBoxPlacesThePointAgainstTheBoxAtItsStart) {
  const Case atRest = {"box moving", P(0, 0, 5), 1, V(0, 0, 0, 0), true, 3, P(0, 0, 1)};
  ExpectAnswer(atRest, RunAabb(atRest, V(0, 0, 1, 0)), atRest.point);
  // Both moving: only the relative velocity counts.
  const Case both = {"both moving", P(0, 0, 5), 1, V(2, 0, -0.5f, 0), true, 3, P(0, 0, 1)};
  const Answer a = RunAabb(both, V(2, 0, 0.5f, 0));
  ExpectAnswer(both, a, both.point);
}

TEST(SweepBoxSphere, LimitedFormsKeepTheTimeOfALateContact) {
  const Case face = kCases[0];
  for (float largest : {2.0f, 2.999f}) {
    SCOPED_TRACE(largest);
    const Answer a = RunAabb(face, V(0, 0, 0, 0), &largest);
    EXPECT_FALSE(a.hit);
    EXPECT_EQ(3.0f, a.time);
    EXPECT_EQ(kUnset, a.point.x);
    const Answer o = RunObb(face, &largest);
    EXPECT_FALSE(o.hit);
    EXPECT_EQ(3.0f, o.time);
    EXPECT_EQ(kUnset, o.point.x);
  }
  const float exact = 3.0f;
  ExpectAnswer(face, RunAabb(face, V(0, 0, 0, 0), &exact), face.point);
  ExpectAnswer(face, RunObb(face, &exact), ToWorld(face.point, 1));
  // A centre inside answers at once, whatever the limit.
  const float negative = -1.0f;
  const Answer inside = RunAabb(kCases[3], V(0, 0, 0, 0), &negative);
  EXPECT_TRUE(inside.hit);
  EXPECT_EQ(0.0f, inside.time);
  // A miss writes nothing.
  const float wide = 100.0f;
  const Answer miss = RunAabb(kCases[2], V(0, 0, 0, 0), &wide);
  EXPECT_FALSE(miss.hit);
  EXPECT_EQ(kUnset, miss.time);
}

}  // namespace sweep_box_test
