// The physics support layer's debug drawing through EzDraw: EzDrawQvHkPlusDc adapts the
// layer's draw context to the EzDraw replay's executors, and the library installs the
// walker of the physics commands (a constraint system's bodies) before the program entry
// (an object library).
#pragma once

#include "Source/DrawRender/EzDrawEntity.h"
#include "Source/Havok/QVHKPlusGraphics.h"

namespace NS_ZARN {

class EzDrawQvHkPlusDc : public QVHKPlus::Graphics::QVHKPlusDC {
 public:
  static constexpr tl_int32 kBatch = 1024;

  explicit EzDrawQvHkPlusDc(EzDrawPhysicsTarget* target) : target_(target) {}
  // Frees a batch left open.
  ~EzDrawQvHkPlusDc() override;
  EzDrawQvHkPlusDc(const EzDrawQvHkPlusDc&) = delete;
  EzDrawQvHkPlusDc& operator=(const EzDrawQvHkPlusDc&) = delete;

  // One triangle, its points through the transform, drawn at once.
  void DrawTriangle(const hkVector4& a, const hkVector4& b, const hkVector4& c, const hkTransform& t) override;
  // A batch: up to 1024 entries at a time, drawn whenever entry 1023 is written and at
  // the end for what is left.
  void BeginTriangles(int count, const hkTransform& t) override;
  void DrawIndexedTriangle(int index, const hkVector4& a, const hkVector4& b, const hkVector4& c,
                           const hkTransform& t) override;
  int EndTriangles() override;
  // The unit shapes scaled and placed under the transform: sphere by the radius, the
  // capsule and cylinder from the first point to the second, the box by twice the half
  // extents.
  void DrawSphere(hkReal radius, const hkTransform& t) override;
  void DrawCapsule(const hkVector4& a, const hkVector4& b, hkReal radius, const hkTransform& t) override;
  void DrawCylinder(const hkVector4& a, const hkVector4& b, hkReal radius, const hkTransform& t) override;
  void DrawBox(hkReal hx, hkReal hy, hkReal hz, const hkTransform& t) override;

  // The 3x4 (translation in column 3) of a transform.
  static Mtx34 ToMtx34(const hkTransform& t);

 private:
  struct Vertex {
    tl_float32 position[3];
    tl_float32 normal[3];
    tl_float32 uv[2];
  };
  void DrawBetween(EzDrawShapeKind kind, const hkVector4& a, const hkVector4& b, hkReal radius, const hkTransform& t);
  void FreeBatch();

  EzDrawPhysicsTarget* target_;
  tl_int32 count_ = 0;
  Vertex (*triangles_)[3] = nullptr;
  Mtx34 matrix_ = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
};

}  // namespace NS_ZARN
