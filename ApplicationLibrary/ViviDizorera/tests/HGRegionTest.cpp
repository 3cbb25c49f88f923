/*
 * Checks how regions classify one another, how they move under a matrix and how they are copied. A
 * test result of 2 means the second region lies wholly inside the first, 1 means they intersect or
 * no geometric test exists for the pair, and 0 means it lies outside. Most cases use one
 * orthographic frustum whose bounds are easy to read off, so expected results follow from
 * comparing coordinates. Shapes without a class of their own are wrapped in a small template that
 * supplies their record and picks the frustum's test.
 */
#include "ApplicationLibrary/ViviDizorera/HGRegion.h"

#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/tests/CountingHeap.h"
#include "Math/Matrix.h"

namespace hg_region_test {

using namespace TLHG;

// Points carry w = 1 so that a matrix translation moves them; edges and directions below are
// written with w = 0.
Vec4 Pt(float x, float y, float z) { return Vec4{x, y, z, 1.0f}; }

// Where b lies relative to a.
tl_int32 Classify(const HGRegion& a, const HGRegion& b) { return a.Test(&b); }

// A frustum over the box x, y in -1..1 and z in 0..10 (an orthographic view).
HGFrustum UnitFrustum() {
  HGFrustum f;
  f.SetFromOrthographic(-1, 1, -1, 1, 0, 10);
  f.Normalize();
  return f;
}

// A region of a kind that has no class of its own: its geometry record follows the
// class identity and its dispatch picks the frustum's test for the kind.
template <class Record, int Kind>
class ShapeRegion : public HGRegion {
 public:
  // The record is copied, so a caller may change its own afterwards, as the Obb case does between
  // two checks.
  explicit ShapeRegion(const Record& record) : record_(record) {}
  tl_int32 DispatchTest(const HGRegion* other) const override {
    // Second half of a double dispatch: the shape chooses which test the other region runs and
    // passes itself as the argument. Kind is a template constant, so one branch applies per
    // instantiation; the spheres below use 10 and reach the default.
    switch (Kind) {
      case 6:
        return other->TestSweptRectangle(this);
      case 7:
        return other->TestCapsule(this);
      case 8:
        return other->TestObb(this);
      default:
        return other->TestSphere(this);
    }
  }
  const void* GetGeometry() const override { return &record_; }

 private:
  Record record_;
};

TEST(HGRegion, FrustumClassifiesBoxes) {
  struct Case {
    const char* what;
    Vec4 minimum, maximum;
    tl_int32 expected;
  };
  // The boxes are compared with x and y in -1..1 and z in 0..10. Touching counts as inside: a
  // point at x = 1 gives 2, while x = 1.001 gives 0. The enclosing box gives 1, since it is
  // neither within the planes nor wholly beyond one of them.
  const Case cases[] = {
      {"inside", Pt(-0.5f, -0.5f, 1), Pt(0.5f, 0.5f, 2), 2},
      {"outside the right plane only", Pt(1.5f, -0.5f, 1), Pt(2, 0.5f, 2), 0},
      {"outside the far plane", Pt(-0.5f, -0.5f, 11), Pt(0.5f, 0.5f, 12), 0},
      {"straddling the left plane", Pt(-2, -0.5f, 1), Pt(0, 0.5f, 2), 1},
      {"straddling the near plane", Pt(-0.5f, -0.5f, -1), Pt(0.5f, 0.5f, 1), 1},
      {"enclosing the frustum", Pt(-5, -5, -5), Pt(5, 5, 50), 1},
      {"a point on the right plane", Pt(1, 0, 5), Pt(1, 0, 5), 2},
      {"a point just beyond it", Pt(1.001f, 0, 5), Pt(1.001f, 0, 5), 0},
  };
  const HGFrustum frustum = UnitFrustum();
  for (const Case& c : cases) {
    const HGAabb box(c.minimum, c.maximum);
    EXPECT_EQ(c.expected, frustum.Test(&box)) << c.what;
    // Asked the other way round the box answers for itself: intersecting.
    EXPECT_EQ(1, box.Test(&frustum)) << c.what;
  }
}

TEST(HGRegion, PairingsWithoutAGeometricTestIntersect) {
  const HGFrustum a = UnitFrustum();
  HGFrustum far = UnitFrustum();
  Mtx44 away = Mtx44Identity;
  // Row 3 holds the translation, so the second frustum ends up around x 999..1001, far from the
  // first.
  away.Row(3) = Pt(1000, 0, 0);
  far.Transform(&away);
  const HGRegion base;
  const HGAabb box(Pt(500, 500, 500), Pt(501, 501, 501));
  // The two frustums are disjoint, yet the answer is 1, because this pairing has no geometric
  // test.
  EXPECT_EQ(1, a.Test(&far));
  EXPECT_EQ(1, a.Test(&base));
  EXPECT_EQ(1, base.Test(&a));
  EXPECT_EQ(1, base.Test(&box));
  EXPECT_EQ(1, box.Test(&base));
  EXPECT_EQ(1, box.Test(&box));
  // The contrast to the pairs above: a frustum does test a box, and this one at x = 500 is
  // outside.
  EXPECT_EQ(0, a.Test(&box));
  EXPECT_EQ(1, HGGetDefaultRegion()->Test(&box));
}

TEST(HGRegion, FrustumTestsTheOtherKindsWithTheirRecords) {
  const HGFrustum frustum = UnitFrustum();
  Sphere inner;
  // The fourth value is the radius, so this sphere covers z 4.5..5.5 and the next one z
  // -5.5..-4.5, in front of the near plane.
  inner.Vec4SetXYZW(0, 0, 5, 0.5f);
  Sphere outer;
  outer.Vec4SetXYZW(0, 0, -5, 0.5f);
  EXPECT_EQ(2, Classify(frustum, ShapeRegion<Sphere, 10>(inner)));
  EXPECT_EQ(0, Classify(frustum, ShapeRegion<Sphere, 10>(outer)));

  Capsule crossing = {};
  // The segment runs from x = -3 to x = 3 and so leaves the frustum through both side planes.
  crossing.origin = Pt(-3, 0, 5);
  crossing.direction = Vec4{6, 0, 0, 0};
  crossing.radius = 0.25f;
  EXPECT_EQ(1, Classify(frustum, ShapeRegion<Capsule, 7>(crossing)));

  Obb box = {};
  box.halfExtents = Vec4{0.25f, 0.25f, 0.25f, 1};
  box.frame = Mtx44Identity;
  // The box covers z 19.75..20.25, beyond the far plane at 10. Moved to z = 3 below it covers
  // 2.75..3.25 and is inside.
  box.frame.Row(3) = Pt(0, 0, 20);
  EXPECT_EQ(0, Classify(frustum, ShapeRegion<Obb, 8>(box)));
  box.frame.Row(3) = Pt(0, 0, 3);
  EXPECT_EQ(2, Classify(frustum, ShapeRegion<Obb, 8>(box)));

  SweptRectangle swept = {};
  swept.edge0 = Vec4{0.5f, 0, 0, 0};
  swept.edge1 = Vec4{0, 0.5f, 0, 0};
  swept.origin = Pt(0, 0, 30);
  // Even with the radius the shape begins at z = 29.9, still past the far plane.
  swept.radius = 0.1f;
  EXPECT_EQ(0, Classify(frustum, ShapeRegion<SweptRectangle, 6>(swept)));
}

TEST(HGRegion, FrustumTransform) {
  const HGFrustum original = UnitFrustum();
  HGFrustum moved = original;
  moved.Transform(&Mtx44Identity);
  for (int i = 0; i < 6; ++i) {
    for (int k = 0; k < 4; ++k) {
      // Compared exactly, not within a tolerance: the identity must not disturb the planes by
      // rounding.
      EXPECT_EQ(original.GetPlanes().planes[i].Lane(k), moved.GetPlanes().planes[i].Lane(k)) << i << "," << k;
    }
  }
  // A camera at (0, 0, 100) looking along -z (a half turn about y): the volume now
  // covers z 90..100.
  Mtx44 world = Mtx44Identity;
  // Negating both x and z is a rotation, not a mirror image. With the translation a depth z lands
  // at 100 - z, so 0..10 becomes 100..90; the last box, 95..105, then straddles the plane at 100.
  world.m[0][0] = -1;
  world.m[2][2] = -1;
  world.Row(3) = Pt(0, 0, 100);
  moved.Transform(&world);
  EXPECT_EQ(2, Classify(moved, HGAabb(Pt(-0.5f, -0.5f, 92), Pt(0.5f, 0.5f, 95))));
  EXPECT_EQ(0, Classify(moved, HGAabb(Pt(-0.5f, -0.5f, 2), Pt(0.5f, 0.5f, 5))));
  EXPECT_EQ(1, Classify(moved, HGAabb(Pt(-0.5f, -0.5f, 95), Pt(0.5f, 0.5f, 105))));
}

TEST(HGRegion, PerspectivePlanesAreNormalisedAndOpenOutwards) {
  HGFrustum f;
  // The angle is in radians, about 1.5708, given by its bits so that the input is exact.
  f.SetFromPerspective(std::bit_cast<float>(0x3FC90FDBu), 1.0f, 1.0f, 100.0f);
  f.Normalize();
  // With a 90-degree square view the side planes lean at 45 degrees.
  const Plane& left = f.GetPlanes().planes[0];
  EXPECT_NEAR(left.x, -0.70710677f, 1e-6f);
  EXPECT_NEAR(left.z, -0.70710677f, 1e-6f);
  // The side planes pass through the eye at the origin, so they have no offset. Normals point
  // outwards: (0, 0, 10) gives about -7.07 here, and negative means inside.
  EXPECT_EQ(0.0f, left.w);
  const Plane& nearPlane = f.GetPlanes().planes[4];
  // The near plane evaluates to 1 - z: -9 at z = 10 is inside, 0.5 at z = 0.5 is outside.
  EXPECT_NEAR(nearPlane.z, -1.0f, 1e-6f);
  EXPECT_NEAR(nearPlane.w, 1.0f, 1e-5f);
  EXPECT_EQ(2, Classify(f, HGAabb(Pt(-1, -1, 10), Pt(1, 1, 12))));
  // At 90 degrees the half width equals the depth, so it is at most 12 for this box, which starts
  // at x = 20.
  EXPECT_EQ(0, Classify(f, HGAabb(Pt(20, -1, 10), Pt(21, 1, 12))));
  EXPECT_EQ(0, Classify(f, HGAabb(Pt(-1, -1, 0), Pt(1, 1, 0.5f))));
}

TEST(HGRegion, BoxDepthAndTransform) {
  HGAabb box(Pt(-1, -1, -1), Pt(1, 1, 1));
  Mtx44 m = Mtx44Identity;
  m.m[0][2] = 0;
  m.m[1][2] = 0;
  m.m[2][2] = 1;
  // Column 2 of the matrix yields the depth, here z + 5. The box's corners give 4 and 6, its
  // centre the expected 5.
  m.m[3][2] = 5;
  EXPECT_EQ(5.0f, box.GetDepth(&m));
  EXPECT_EQ(0.0f, HGRegion().GetDepth(&m));
  EXPECT_EQ(0.0f, UnitFrustum().GetDepth(&m));

  Mtx44 t = Mtx44Identity;
  t.Row(3) = Pt(10, 0, 0);
  box.Transform(&t);
  EXPECT_EQ(9.0f, box.GetBox().minimum.x);
  EXPECT_EQ(11.0f, box.GetBox().maximum.x);
  EXPECT_EQ(1.0f, box.GetBox().maximum.w);
  HGRegion base;
  base.Transform(&t);  // nothing to move
}

class ExhaustibleHeap : public CountingHeap {
 public:
  // Switched on halfway through a test, so that one heap can first serve a clone and then refuse
  // the next.
  bool exhausted = false;
  void* AllocateAligned(tl_size size, tl_size alignment) override {
    return exhausted ? nullptr : CountingHeap::AllocateAligned(size, alignment);
  }
};

TEST(HGRegion, CopiesKeepTheClassAndTheGeometry) {
  const HGAabb box(Pt(1, 2, 3), Pt(4, 5, 6));
  const HGFrustum frustum = UnitFrustum();
  // Two 16-byte vectors, preceded by the class identity padded to 16 bytes.
  EXPECT_EQ(48u, box.GetSize());
  alignas(16) unsigned char room[sizeof(HGFrustum)];
  EXPECT_EQ(nullptr, box.CloneInto(nullptr, sizeof room));
  // The size passed in decides, not the real size of the buffer, which would be large enough.
  EXPECT_EQ(nullptr, frustum.CloneInto(room, sizeof(HGAabb)));  // too small

  const HGRegion* regions[] = {&box, &frustum, HGGetDefaultRegion()};
  for (const HGRegion* r : regions) {
    HGRegion* copy = r->CloneInto(room, sizeof room);
    ASSERT_EQ(static_cast<void*>(room), static_cast<void*>(copy));
    EXPECT_EQ(r->GetRuntimeClass(), copy->GetRuntimeClass());
    EXPECT_EQ(r->GetSize(), copy->GetSize());
    // The copy was built in the local buffer, so it is destroyed without freeing anything, and the
    // next round reuses the room.
    copy->~HGRegion();
  }

  ExhaustibleHeap heap;
  HGRegion* clone = box.Clone(&heap);
  ASSERT_NE(nullptr, clone);
  EXPECT_EQ(0, reinterpret_cast<std::uintptr_t>(clone) % 16);
  EXPECT_EQ(HGAabb::GetRuntimeClassStatic(), clone->GetRuntimeClass());
  // The cast is valid because the runtime class was compared just before.
  EXPECT_EQ(5.0f, static_cast<HGAabb*>(clone)->GetBox().maximum.y);
  // The clone must go back to the heap it came from; that heap's count of frees confirms it.
  TLDeleteToHeap(clone, &heap);
  EXPECT_EQ(1, heap.frees);
  heap.exhausted = true;
  // A failed allocation is reported as null instead of a region built at a null address.
  EXPECT_EQ(nullptr, box.Clone(&heap));
  EXPECT_EQ(nullptr, frustum.Clone(&heap));
}

}  // namespace hg_region_test
