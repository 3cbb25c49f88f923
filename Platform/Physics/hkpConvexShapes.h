// More of the kit's shapes: cylinder, triangle, convex vertices (with the triangle
// geometry of their convex hull), list and convex translate, each over the matching
// Bullet shape; and the accessors the debug drawing needs of shapes and bodies.
#pragma once

#include "Platform/Physics/hkpWorld.h"

// The kit's numbers of these shape kinds.
constexpr hkpShapeType HK_SHAPE_CYLINDER = static_cast<hkpShapeType>(2);
constexpr hkpShapeType HK_SHAPE_TRIANGLE = static_cast<hkpShapeType>(3);
constexpr hkpShapeType HK_SHAPE_CONVEX_VERTICES = static_cast<hkpShapeType>(6);
constexpr hkpShapeType HK_SHAPE_LIST = static_cast<hkpShapeType>(9);
constexpr hkpShapeType HK_SHAPE_CONVEX_TRANSLATE = static_cast<hkpShapeType>(11);

// Triangle geometry: vertices and triangles of three vertex indices.
struct hkGeometry : hkReferencedObject {
  struct Triangle {
    int m_a, m_b, m_c;
  };
  hkArray<hkVector4> m_vertices;
  hkArray<Triangle> m_triangles;
};

struct hkGeometryUtility {
  // The triangles of the convex hull of the points (outward winding); an empty
  // geometry for fewer than four points not on one plane. Null when the kit's memory
  // has no room.
  static hkGeometry* createConvexGeometry(const hkVector4* points, int count);
};

class hkpCylinderShape : public hkpConvexShape {
 public:
  hkpCylinderShape(const hkVector4& a, const hkVector4& b, hkReal cylinderRadius, hkReal convexRadius = 0.05f);
  const hkVector4& getVertex(int i) const { return vertices_[i & 1]; }
  hkReal getCylinderRadius() const { return cylinderRadius_; }
  hkReal getRadius() const { return convexRadius_; }

 private:
  hkVector4 vertices_[2];
  hkReal cylinderRadius_;
  hkReal convexRadius_;
};

class hkpTriangleShape : public hkpConvexShape {
 public:
  hkpTriangleShape(const hkVector4& a, const hkVector4& b, const hkVector4& c);
  const hkVector4& getVertex(int i) const { return vertices_[i % 3]; }

 private:
  hkVector4 vertices_[3];
};

// A convex hull around points; collision spheres are the points (radius 0).
class hkpConvexVerticesShape : public hkpConvexShape {
 public:
  hkpConvexVerticesShape(const hkVector4* points, int count);
  int getNumCollisionSpheres() const { return points_.getSize(); }
  // Copies the centres (w: the radius, 0) into `out`, which holds at least the count.
  void getCollisionSpheres(hkVector4* out) const;

 private:
  hkArray<hkVector4> points_;
};

// Children in key order (key = index); holds a reference on each.
class hkpListShape : public hkpShape {
 public:
  hkpListShape(const hkpShape* const* children, int count);
  ~hkpListShape() override;
  int getNumChildShapes() const { return children_.getSize(); }
  const hkpShape* getChildShape(int key) const { return children_[key]; }

 private:
  hkArray<const hkpShape*> children_;
};

// A convex child moved by a translation in the shape's own space; holds a reference.
class hkpConvexTranslateShape : public hkpConvexShape {
 public:
  hkpConvexTranslateShape(const hkpConvexShape* child, const hkVector4& translation);
  ~hkpConvexTranslateShape() override;
  const hkpConvexShape* getChildShape() const { return child_; }
  const hkVector4& getTranslation() const { return translation_; }

 private:
  const hkpConvexShape* child_;
  hkVector4 translation_;
};

// The body's current transform (from its motion).
hkTransform hkpGetRigidBodyTransform(const hkpRigidBody* body);
// The segment of a capsule.
void hkpGetCapsuleVertices(const hkpCapsuleShape* capsule, hkVector4* a, hkVector4* b);
// The convex radius (Bullet's margin) of a convex shape.
hkReal hkpGetConvexRadius(const hkpShape* shape);
// The centre of the shape's bounding box under the transform.
hkVector4 hkpGetShapeAabbCentre(const hkpShape* shape, const hkTransform& transform);
