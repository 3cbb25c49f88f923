/*
 * Implements the regions used for overlap tests: a base that rules nothing out, a box and a
 * six-plane frustum. A test picks its routine by two virtual calls: Test asks the other region to
 * dispatch, and that region calls back the test named after its own shape. So frustum.Test(box)
 * runs box.DispatchTest(frustum), then frustum.TestAabb(box), which reads the box through
 * GetGeometry. Pairs without a routine of their own fall to the base and count as intersecting.
 */
#include "ApplicationLibrary/ViviDizorera/HGRegion.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"
#include "Math/Overlap.h"
#include "Math/OverlapTest.h"
#include "Math/Projection.h"
#include "Math/Vector.h"

namespace TLHG {

TL_IMPLEMENT_RUNTIME_CLASS(HGRegion, "HGRegion");
TL_IMPLEMENT_RUNTIME_CLASS(HGAabb, "HGAabb");
TL_RUNTIME_BASE_CLASS(HGAabb, HGRegion);
TL_IMPLEMENT_RUNTIME_CLASS(HGFrustum, "HGFrustum");
TL_RUNTIME_BASE_CLASS(HGFrustum, HGRegion);

// ---------------------------------------------------------------------------------------
// HGRegion

template <class R>
HGRegion* HGRegion::CopyInto(const R& region, void* memory, tl_uint32 size) {
  // The caller's memory must also be aligned for R; only its size is checked.
  if (!memory || size < sizeof(R)) return nullptr;
  return ::new (memory) R(region);
}

template <class R>
HGRegion* HGRegion::CopyFromHeap(const R& region, TLKR::TLAllocator* heap) {
  void* block = TLAllocate(sizeof(R), 16, heap);
  if (!block) return nullptr;
  return ::new (block) R(region);
}

// R is deduced from the static type of *this, so each class needs its own CloneInto and Clone; an
// inherited one would copy only the base part.
HGRegion* HGRegion::CloneInto(void* memory, tl_uint32 size) const { return CopyInto(*this, memory, size); }
HGRegion* HGRegion::Clone(TLKR::TLAllocator* heap) const { return CopyFromHeap(*this, heap); }
void HGRegion::Transform(const Mtx44*) {}
// Intersecting is the cautious answer: a region without an exact test is kept rather than dropped.
tl_int32 HGRegion::TestSweptRectangle(const HGRegion*) const { return kHGRegionIntersecting; }
tl_int32 HGRegion::TestCapsule(const HGRegion*) const { return kHGRegionIntersecting; }
tl_int32 HGRegion::TestObb(const HGRegion*) const { return kHGRegionIntersecting; }
tl_int32 HGRegion::TestAabb(const HGRegion*) const { return kHGRegionIntersecting; }
tl_int32 HGRegion::TestSphere(const HGRegion*) const { return kHGRegionIntersecting; }
tl_int32 HGRegion::TestFrustum(const HGRegion*) const { return kHGRegionIntersecting; }
tl_int32 HGRegion::TestRegion(const HGRegion*) const { return kHGRegionIntersecting; }
tl_int32 HGRegion::DispatchTest(const HGRegion* other) const { return other->TestRegion(this); }
tl_int32 HGRegion::Test(const HGRegion* other) const { return other->DispatchTest(this); }
tl_float32 HGRegion::GetDepth(const Mtx44*) const { return 0.0f; }

// One static object shared by all callers, who must not delete it. Any test it is asked to make
// answers intersecting.
HGRegion* HGGetDefaultRegion() {
  static HGRegion region;
  return &region;
}

// ---------------------------------------------------------------------------------------
// HGAabb

HGAabb::HGAabb() { SetBox(Vec4{0.0f, 0.0f, 0.0f, 1.0f}, Vec4{0.0f, 0.0f, 0.0f, 1.0f}); }

HGAabb::HGAabb(const Vec4& minimum, const Vec4& maximum) { SetBox(minimum, maximum); }

void HGAabb::SetBox(const Vec4& minimum, const Vec4& maximum) {
  // The w lanes are forced to 1 whatever the caller passes, so the corners are points and a
  // matrix's translation row applies to them.
  box_.minimum = Vec4{minimum.x, minimum.y, minimum.z, 1.0f};
  box_.maximum = Vec4{maximum.x, maximum.y, maximum.z, 1.0f};
}

HGRegion* HGAabb::CloneInto(void* memory, tl_uint32 size) const { return CopyInto(*this, memory, size); }
HGRegion* HGAabb::Clone(TLKR::TLAllocator* heap) const { return CopyFromHeap(*this, heap); }
void HGAabb::Transform(const Mtx44* matrix) { AabbTransformed(&box_, &box_, matrix); }
tl_int32 HGAabb::DispatchTest(const HGRegion* other) const { return other->TestAabb(this); }

// The depth is the z of the box's centre after the matrix, taking the centre as a row vector times
// column 2. With z from 2 to 6, an otherwise identity matrix and m[3][2] = 10, it is 4 * 1 + 1 *
// 10 = 14.
tl_float32 HGAabb::GetDepth(const Mtx44* matrix) const {
  tl_float64 depth = 0.0;
  for (int i = 0; i < 4; ++i) {
    const tl_float32 centre = static_cast<tl_float32>(
        (static_cast<tl_float64>(box_.minimum.Lane(i)) + box_.maximum.Lane(i)) * 0.5);
    depth += static_cast<tl_float64>(centre) * matrix->m[i][2];
  }
  return static_cast<tl_float32>(depth);
}

// ---------------------------------------------------------------------------------------
// HGFrustum

void HGFrustum::SetFromProjection(const Mtx44* p) {
  // Column j of the projection as a plane.
  auto column = [p](int j) { return Vec4{p->m[0][j], p->m[1][j], p->m[2][j], p->m[3][j]}; };
  const Vec4 c0 = column(0);
  const Vec4 c1 = column(1);
  const Vec4 c2 = column(2);
  const Vec4 c3 = column(3);
  // For a row vector v, v times column j is clip coordinate j, and inside means -w <= x <= w,
  // likewise for y, and 0 <= z <= w. Each condition is negated, so a plane gives a value of 0 or
  // less inside and a positive one outside: clip x = 2 with w = 1 gives -(1 - 2) = 1 on plane 1.
  auto set = [this](int i, const Vec4& a, tl_float32 sign, const Vec4& b) {
    for (int k = 0; k < 4; ++k) frustum_.planes[i].Lane(k) = -(a.Lane(k) + sign * b.Lane(k));
  };
  set(0, c3, 1.0f, c0);
  set(1, c3, -1.0f, c0);
  set(2, c3, 1.0f, c1);
  set(3, c3, -1.0f, c1);
  // The lower z bound is 0, not -w, so column 2 stands alone here.
  for (int k = 0; k < 4; ++k) frustum_.planes[4].Lane(k) = -c2.Lane(k);
  set(5, c3, -1.0f, c2);
}

void HGFrustum::SetFromPerspective(tl_float32 fovY, tl_float32 aspect, tl_float32 zNear, tl_float32 zFar) {
  Mtx44 p;
  // The planes lie in the space the projection takes its input from; Transform carries them
  // elsewhere.
  SetFromProjection(MakePerspectiveMatrix(&p, fovY, aspect, zNear, zFar));
}

void HGFrustum::SetFromOrthographic(tl_float32 left, tl_float32 right, tl_float32 bottom, tl_float32 top,
                                    tl_float32 zNear, tl_float32 zFar) {
  Mtx44 p;
  SetFromProjection(MakeOrthographicMatrix(&p, left, right, bottom, top, zNear, zFar));
}

// Planes taken from a projection are not of unit length, so their values are scaled distances
// until this is called; the sign is right either way.
void HGFrustum::Normalize() {
  for (Plane& plane : frustum_.planes) PlaneNormalize(&plane, &plane);
}

HGRegion* HGFrustum::CloneInto(void* memory, tl_uint32 size) const { return CopyInto(*this, memory, size); }
HGRegion* HGFrustum::Clone(TLKR::TLAllocator* heap) const { return CopyFromHeap(*this, heap); }

void HGFrustum::Transform(const Mtx44* matrix) {
  // Planes need the inverse transpose of the matrix that moves points. Moving by 5 along x turns
  // the plane (1, 0, 0, -1), x = 1, into (1, 0, 0, -6), x = 6. The matrix must be invertible.
  Mtx44 transposed;
  TransposeMatrix44(&transposed, matrix);
  Mtx44 inverse;
  Vec4 determinant;
  Mtx44Inverse(&inverse, &determinant, &transposed);
  frustum_.TransformPlanes6(frustum_.planes, &inverse);
}

// The cast relies on DispatchTest: a region may reach this test only if its geometry is a
// SweptRectangle. The same holds for the shape named by each test below.
tl_int32 HGFrustum::TestSweptRectangle(const HGRegion* other) const {
  return OverlapFrustumSweptRectangle(&frustum_, static_cast<const SweptRectangle*>(other->GetGeometry()));
}
tl_int32 HGFrustum::TestCapsule(const HGRegion* other) const {
  return OverlapFrustumCapsule(&frustum_, static_cast<const Capsule*>(other->GetGeometry()));
}
tl_int32 HGFrustum::TestObb(const HGRegion* other) const {
  return OverlapFrustumObb(&frustum_, static_cast<const Obb*>(other->GetGeometry()));
}
tl_int32 HGFrustum::TestAabb(const HGRegion* other) const {
  return OverlapFrustumAabb(&frustum_, static_cast<const Aabb*>(other->GetGeometry()));
}
tl_int32 HGFrustum::TestSphere(const HGRegion* other) const {
  return OverlapFrustumSphere(&frustum_, static_cast<const Sphere*>(other->GetGeometry()));
}
tl_int32 HGFrustum::DispatchTest(const HGRegion* other) const { return other->TestFrustum(this); }

}  // namespace TLHG
