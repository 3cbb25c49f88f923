// Debug drawing of collision shapes: a draw context that receives primitive requests,
// and a drawer that walks a rigid body's shape tree and issues them with the body's
// current transform. DbgDrawShapeBetweenPoints draws a capsule between two points.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Platform/Physics/hkpConvexShapes.h"

struct Mtx44;

namespace QVHKPlus {
namespace Graphics {

// Receives the primitives of a walk. Points are in the shape's own space; the
// transform is the composed transform of the body and the shapes above.
class QVHKPlusDC {
 public:
  virtual ~QVHKPlusDC() {}
  virtual void DrawTriangle(const hkVector4& a, const hkVector4& b, const hkVector4& c, const hkTransform& t) = 0;
  virtual void BeginTriangles(int count, const hkTransform& t) { (void)count, (void)t; }
  virtual void DrawIndexedTriangle(int index, const hkVector4& a, const hkVector4& b, const hkVector4& c,
                                   const hkTransform& t) {
    (void)index;
    DrawTriangle(a, b, c, t);
  }
  virtual int EndTriangles() { return 0; }
  // A batch of the geometry's triangles; answers EndTriangles's answer, or the count
  // when there are none.
  virtual int DrawTriangleList(const hkGeometry& geometry, const hkTransform& t);
  virtual void DrawSphereAt(hkReal radius, const hkVector4& centre, const hkTransform& t) {
    (void)centre;
    DrawSphere(radius, t);
  }
  virtual void DrawSphere(hkReal radius, const hkTransform& t) = 0;
  virtual void DrawCapsuleAt(const hkVector4& a, const hkVector4& b, hkReal radius, const hkVector4& centre,
                             const hkTransform& t) {
    (void)centre;
    DrawCapsule(a, b, radius, t);
  }
  virtual void DrawCapsule(const hkVector4& a, const hkVector4& b, hkReal radius, const hkTransform& t) = 0;
  virtual void DrawCylinderAt(const hkVector4& a, const hkVector4& b, hkReal cylinderRadius, hkReal convexRadius,
                              const hkVector4& centre, const hkTransform& t) {
    (void)convexRadius, (void)centre;
    DrawCylinder(a, b, cylinderRadius, t);
  }
  virtual void DrawCylinder(const hkVector4& a, const hkVector4& b, hkReal radius, const hkTransform& t) = 0;
  virtual void DrawBoxAt(hkReal hx, hkReal hy, hkReal hz, hkReal convexRadius, const hkVector4& centre,
                         const hkTransform& t) {
    (void)convexRadius, (void)centre;
    DrawBox(hx, hy, hz, t);
  }
  virtual void DrawBox(hkReal hx, hkReal hy, hkReal hz, const hkTransform& t) = 0;
};

// Draws one rigid body's shapes. The convex hulls of its convex-vertices shapes are
// built once, at construction; each is drawn at its own shape.
class ShapeDrawer {
 public:
  explicit ShapeDrawer(const hkpRigidBody* body);
  ~ShapeDrawer();
  ShapeDrawer(const ShapeDrawer&) = delete;
  ShapeDrawer& operator=(const ShapeDrawer&) = delete;
  // False without a body or shape; otherwise walks the tree with the body's current
  // transform.
  bool Draw(QVHKPlusDC* dc);
  int GetNumConvexGeometries() const { return geometries_.getSize(); }

 private:
  void Prepare(const hkpShape* shape);
  void Walk(QVHKPlusDC* dc, const hkpShape* shape, const hkTransform& t, int& hull);

  const hkpRigidBody* body_;
  const hkpShape* shape_;
  hkArray<hkGeometry*> geometries_;
};

}  // namespace Graphics
}  // namespace QVHKPlus

namespace NS_ZARN {

// Where the debug capsule goes: EzDraw's command buffer (a recording sink until EzDraw's
// primitives exist).
class DbgDrawCapsuleSink {
 public:
  virtual ~DbgDrawCapsuleSink() {}
  // The drawing colours (RGBA).
  virtual void SetPrimaryColor(const tl_float32* rgba) = 0;
  virtual void SetSecondaryColor(const tl_float32* rgba) = 0;
  // Records the changed draw state selected by the mask.
  virtual void FlushState(tl_uint32 mask) = 0;
  // Appends a unit-capsule command placed by the row-vector matrix.
  virtual void AddCapsule(const Mtx44& placement) = 0;
};

// A capsule of radius r from `from` to `to`: a unit capsule standing on its lower end at
// the origin, scaled by (r, L - 2r, r), raised by r, turned from Y onto to - from and
// moved to `from`. Flushes the state (mask 126) first.
void DbgDrawShapeBetweenPoints(const hkVector4& to, const hkVector4& from, DbgDrawCapsuleSink* sink, float r);

}  // namespace NS_ZARN
