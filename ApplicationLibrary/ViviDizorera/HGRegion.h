// Regions: the volumes culling works on. A camera keeps a frustum; a draw entity
// reports its bounds as a region (a box, or the base region, which stands for
// "everywhere"). Every region can copy itself into memory it is given (GetSize,
// CloneInto) without the caller knowing its class, and can be tested against any other
// region.
//
// A.Test(B) answers where B lies relative to A: 0 outside, 1 intersecting, 2 inside.
// It is resolved by double dispatch: B.DispatchTest(A) calls the test slot of A for
// B's kind with B. Only the frustum implements the kind tests (through the geometry
// library's frustum tests); every other pairing answers 1, so an entity with the base
// region is never culled, and a frustum tested against a frustum or the base region
// always intersects.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Math/Primitives.h"

namespace TLKR {
class TLAllocator;
}

namespace TLHG {

enum HGRegionTestResult : tl_int32 {
  kHGRegionOutside = 0,
  kHGRegionIntersecting = 1,
  kHGRegionInside = 2,
};

class alignas(16) HGRegion {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGRegion() {}
  HGRegion(const HGRegion&) = default;
  HGRegion& operator=(const HGRegion&) = default;
  virtual ~HGRegion() {}

  // Bytes of the object.
  virtual tl_uint32 GetSize() const { return sizeof(HGRegion); }
  // A copy constructed in memory (16-byte aligned); null for null memory or room
  // smaller than GetSize.
  virtual HGRegion* CloneInto(void* memory, tl_uint32 size) const;
  // A copy from the heap (alignment 16); null when the heap gives none. Freed with
  // TLDeleteToHeap.
  virtual HGRegion* Clone(TLKR::TLAllocator* heap) const;
  // Moves the region by a row-vector matrix (in place).
  virtual void Transform(const Mtx44* matrix);

  // The tests of this region against another of the kind named (the other's geometry
  // record is its GetGeometry). 1 here.
  virtual tl_int32 TestSweptRectangle(const HGRegion* other) const;
  virtual tl_int32 TestCapsule(const HGRegion* other) const;
  virtual tl_int32 TestObb(const HGRegion* other) const;
  virtual tl_int32 TestAabb(const HGRegion* other) const;
  virtual tl_int32 TestSphere(const HGRegion* other) const;
  virtual tl_int32 TestFrustum(const HGRegion* other) const;
  virtual tl_int32 TestRegion(const HGRegion* other) const;
  // Calls other's test slot for this region's kind with this region.
  virtual tl_int32 DispatchTest(const HGRegion* other) const;
  // Where other lies relative to this region.
  virtual tl_int32 Test(const HGRegion* other) const;
  // The depth of the region under a view matrix (the ordering-table collector sorts by
  // it); 0 here.
  virtual tl_float32 GetDepth(const Mtx44* matrix) const;
  // The geometry record of the region's kind (an Aabb for a box, a Frustum for a
  // frustum); null for the base region.
  virtual const void* GetGeometry() const { return nullptr; }

 protected:
  template <class R>
  static HGRegion* CopyInto(const R& region, void* memory, tl_uint32 size);
  template <class R>
  static HGRegion* CopyFromHeap(const R& region, TLKR::TLAllocator* heap);
};

// An axis-aligned box (minimum and maximum with w = 1).
class alignas(16) HGAabb : public HGRegion {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGAabb();
  HGAabb(const Vec4& minimum, const Vec4& maximum);

  tl_uint32 GetSize() const override { return sizeof(HGAabb); }
  HGRegion* CloneInto(void* memory, tl_uint32 size) const override;
  HGRegion* Clone(TLKR::TLAllocator* heap) const override;
  // The box enclosing the transformed box.
  void Transform(const Mtx44* matrix) override;
  // The other's box test.
  tl_int32 DispatchTest(const HGRegion* other) const override;
  // The centre (each lane the mean of minimum and maximum, w included) dotted with the
  // matrix's third column.
  tl_float32 GetDepth(const Mtx44* matrix) const override;
  const void* GetGeometry() const override { return &box_; }

  const Aabb& GetBox() const { return box_; }
  void SetBox(const Vec4& minimum, const Vec4& maximum);

 private:
  Aabb box_;
};

// Six planes (left, right, bottom, top, near, far), normals out of the volume: a point
// is inside a plane when a x + b y + c z + d <= 0.
class alignas(16) HGFrustum : public HGRegion {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The planes are left unset.
  HGFrustum() {}
  HGFrustum(const HGFrustum& other) : HGRegion(), frustum_(other.frustum_) {}
  HGFrustum& operator=(const HGFrustum& other) {
    frustum_ = other.frustum_;
    return *this;
  }

  // The planes of a projection P (clip = v x P, 0 <= z <= w inside), with c0..c3 its
  // columns: left -(c3 + c0), right -(c3 - c0), bottom -(c3 + c1), top -(c3 - c1),
  // near -c2, far -(c3 - c2). Not normalised.
  void SetFromProjection(const Mtx44* projection);
  void SetFromPerspective(tl_float32 fovY, tl_float32 aspect, tl_float32 zNear, tl_float32 zFar);
  void SetFromOrthographic(tl_float32 left, tl_float32 right, tl_float32 bottom, tl_float32 top, tl_float32 zNear,
                           tl_float32 zFar);
  // Each plane divided by the length of its normal (a zero normal gives a zero plane).
  void Normalize();

  tl_uint32 GetSize() const override { return sizeof(HGFrustum); }
  HGRegion* CloneInto(void* memory, tl_uint32 size) const override;
  HGRegion* Clone(TLKR::TLAllocator* heap) const override;
  // Each plane p becomes p x (M^T)^-1: planes of the space M maps from move into the
  // space it maps to.
  void Transform(const Mtx44* matrix) override;
  tl_int32 TestSweptRectangle(const HGRegion* other) const override;
  tl_int32 TestCapsule(const HGRegion* other) const override;
  tl_int32 TestObb(const HGRegion* other) const override;
  tl_int32 TestAabb(const HGRegion* other) const override;
  tl_int32 TestSphere(const HGRegion* other) const override;
  tl_int32 DispatchTest(const HGRegion* other) const override;
  const void* GetGeometry() const override { return &frustum_; }

  const Frustum& GetPlanes() const { return frustum_; }
  Frustum& GetPlanes() { return frustum_; }

 private:
  Frustum frustum_;
};

// The one region the draw entities without bounds of their own report.
HGRegion* HGGetDefaultRegion();

}  // namespace TLHG
