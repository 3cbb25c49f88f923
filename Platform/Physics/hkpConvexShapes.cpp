/*
 * Builds the Bullet collision objects behind the cylinder, triangle, convex vertices, list and
 * translate shapes, and reads transforms, boxes and radii back out of Bullet for callers. Each
 * constructor hands a new Bullet shape to its base class and keeps the defining points or child
 * pointers beside it, so getters answer from the kit's own values. The list and translate shapes
 * put their children's Bullet shapes into a compound without copying them, so they hold a
 * reference on each child for as long as the compound may use it.
 */
#include "Platform/Physics/hkpConvexShapes.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <cmath>

namespace {

// Drops w, which carries no position here.
btVector3 Bt(const hkVector4& v) { return btVector3(v.x, v.y, v.z); }

// Two rings of points around the segment a-b: the hull Bullet collides with.
btCollisionShape* CylinderHull(const hkVector4& a, const hkVector4& b, hkReal radius) {
  auto* hull = new btConvexHullShape();
  btVector3 axis = Bt(b) - Bt(a);
  // Coincident ends leave no direction to normalise, so the rings are laid around the y axis and
  // the hull becomes a flat disc.
  if (axis.length2() == 0) axis = btVector3(0, 1, 0);
  btVector3 u, w;
  btPlaneSpace1(axis.normalized(), u, w);
  constexpr int kSides = 16;
  for (int i = 0; i < kSides; ++i) {
    // The sixteen points are 22.5 degrees apart and lie on the circle, so the flat sides cut
    // slightly inside it: with radius 1 the middle of a side is about 0.98 from the axis.
    const btScalar t = SIMD_2_PI * static_cast<btScalar>(i) / kSides;
    const btVector3 offset = (u * std::cos(t) + w * std::sin(t)) * radius;
    // Passing false puts off the bounding box update, which is done once after the loop; without
    // that later call the box would not cover the points.
    hull->addPoint(Bt(a) + offset, false);
    hull->addPoint(Bt(b) + offset, false);
  }
  hull->recalcLocalAabb();
  return hull;
}

btCollisionShape* PointsHull(const hkVector4* points, int count) {
  auto* hull = new btConvexHullShape();
  for (int i = 0; i < count; ++i) hull->addPoint(Bt(points[i]), false);
  hull->recalcLocalAabb();
  return hull;
}

}  // namespace

hkGeometry* hkGeometryUtility::createConvexGeometry(const hkVector4* points, int count) {
  hkGeometry* geometry = new hkGeometry();
  // Fewer than four points cannot enclose a volume, so the geometry is returned with no vertices
  // or triangles.
  if (!geometry || count < 4) return geometry;
  btConvexHullComputer hull;
  // The stride of a whole hkVector4 steps over w, and the two zeros ask for a hull that is not
  // shrunk.
  hull.compute(&points[0].x, static_cast<int>(sizeof(hkVector4)), count, 0, 0);
  for (int i = 0; i < hull.vertices.size(); ++i) {
    const btVector3& v = hull.vertices[i];
    geometry->m_vertices.pushBack(hkVector4(v.x(), v.y(), v.z(), 0));
  }
  for (int f = 0; f < hull.faces.size(); ++f) {
    // Each face is a loop of edges: fan it into triangles.
    const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
    const int a = first->getSourceVertex();
    const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
    // Corner a is the tip of the fan, and the walk ends at the edge that returns to it. A face
    // 0-1-2-3 starts at edge 1-2 and gives (0,1,2) and (0,2,3), then stops at edge 3-0: n corners
    // make n-2 triangles, all in the loop's direction.
    while (e->getTargetVertex() != a) {
      geometry->m_triangles.pushBack(hkGeometry::Triangle{a, e->getSourceVertex(), e->getTargetVertex()});
      e = e->getNextEdgeOfFace();
    }
  }
  return geometry;
}

// The hull is made from the cylinder radius alone; the convex radius is kept for getRadius.
hkpCylinderShape::hkpCylinderShape(const hkVector4& a, const hkVector4& b, hkReal cylinderRadius, hkReal convexRadius)
    : hkpConvexShape(HK_SHAPE_CYLINDER, CylinderHull(a, b, cylinderRadius)),
      cylinderRadius_(cylinderRadius),
      convexRadius_(convexRadius) {
  vertices_[0] = a;
  vertices_[1] = b;
}

hkpTriangleShape::hkpTriangleShape(const hkVector4& a, const hkVector4& b, const hkVector4& c)
    : hkpConvexShape(HK_SHAPE_TRIANGLE, new btTriangleShape(Bt(a), Bt(b), Bt(c))) {
  vertices_[0] = a;
  vertices_[1] = b;
  vertices_[2] = c;
}

hkpConvexVerticesShape::hkpConvexVerticesShape(const hkVector4* points, int count)
    : hkpConvexShape(HK_SHAPE_CONVEX_VERTICES, PointsHull(points, count)) {
  // w is cleared because getCollisionSpheres hands these points out with w as the sphere radius.
  for (int i = 0; i < count; ++i) points_.pushBack(hkVector4(points[i].x, points[i].y, points[i].z, 0));
}

void hkpConvexVerticesShape::getCollisionSpheres(hkVector4* out) const {
  for (int i = 0; i < points_.getSize(); ++i) out[i] = points_[i];
}

hkpListShape::hkpListShape(const hkpShape* const* children, int count)
    : hkpShape(HK_SHAPE_LIST, new btCompoundShape()) {
  auto* compound = static_cast<btCompoundShape*>(getBulletShape());
  for (int i = 0; i < count; ++i) {
    // A null child, or one the array has no room for, is skipped and takes no key: {A, null, B}
    // gives A key 0 and B key 1.
    if (!children[i] || !children_.pushBack(children[i])) continue;
    // Taken only after the child is stored, so the destructor, which walks the stored children,
    // releases exactly what was added.
    const_cast<hkpShape*>(children[i])->addReference();
    // A child without a Bullet shape still keeps its key but adds nothing to the compound, so
    // compound indices can differ from keys.
    if (children[i]->getBulletShape()) compound->addChildShape(btTransform::getIdentity(), children[i]->getBulletShape());
  }
}

hkpListShape::~hkpListShape() {
  for (const hkpShape* child : children_) const_cast<hkpShape*>(child)->removeReference();
}

hkpConvexTranslateShape::hkpConvexTranslateShape(const hkpConvexShape* child, const hkVector4& translation)
    : hkpConvexShape(HK_SHAPE_CONVEX_TRANSLATE, new btCompoundShape()), child_(child), translation_(translation) {
  // Without a child the compound stays empty and the destructor has no reference to release.
  if (!child_) return;
  const_cast<hkpConvexShape*>(child_)->addReference();
  btTransform moved = btTransform::getIdentity();
  moved.setOrigin(Bt(translation));
  if (child_->getBulletShape()) static_cast<btCompoundShape*>(getBulletShape())->addChildShape(moved, child_->getBulletShape());
}

hkpConvexTranslateShape::~hkpConvexTranslateShape() {
  if (child_) const_cast<hkpConvexShape*>(child_)->removeReference();
}

hkTransform hkpGetRigidBodyTransform(const hkpRigidBody* body) {
  hkTransform t;
  // A missing body or Bullet object yields the default-constructed transform.
  if (!body || !body->getBulletObject()) return t;
  const btTransform& bt = body->getBulletObject()->getWorldTransform();
  // Bullet stores the basis by rows and hkTransform by columns, so whole columns are copied.
  for (int c = 0; c < 3; ++c) {
    const btVector3 column = bt.getBasis().getColumn(c);
    t.m_col[c].set(column.x(), column.y(), column.z(), 0);
  }
  t.m_translation.set(bt.getOrigin().x(), bt.getOrigin().y(), bt.getOrigin().z(), 0);
  return t;
}

void hkpGetCapsuleVertices(const hkpCapsuleShape* capsule, hkVector4* a, hkVector4* b) {
  // The cast is unchecked: it relies on a capsule's Bullet shape being a multi-sphere whose first
  // two spheres are the segment's ends.
  const auto* spheres = static_cast<const btMultiSphereShape*>(capsule->getBulletShape());
  const btVector3 pa = spheres->getSpherePosition(0), pb = spheres->getSpherePosition(1);
  a->set(pa.x(), pa.y(), pa.z(), 0);
  b->set(pb.x(), pb.y(), pb.z(), 0);
}

hkVector4 hkpGetShapeAabbCentre(const hkpShape* shape, const hkTransform& transform) {
  if (!shape || !shape->getBulletShape()) return transform.m_translation;
  // The constructor takes its nine numbers row by row, so each row gathers one component from all
  // three columns; passing the columns in turn would give the inverse rotation.
  btMatrix3x3 basis(transform.m_col[0].x, transform.m_col[1].x, transform.m_col[2].x, transform.m_col[0].y,
                    transform.m_col[1].y, transform.m_col[2].y, transform.m_col[0].z, transform.m_col[1].z,
                    transform.m_col[2].z);
  btVector3 lo, hi;
  shape->getBulletShape()->getAabb(btTransform(basis, Bt(transform.m_translation)), lo, hi);
  const btVector3 c = (lo + hi) * 0.5f;
  return hkVector4(c.x(), c.y(), c.z(), 0);
}

hkReal hkpGetConvexRadius(const hkpShape* shape) {
  return shape && shape->getBulletShape() ? shape->getBulletShape()->getMargin() : 0;
}
