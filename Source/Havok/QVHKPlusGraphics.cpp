/*
 * Turns a rigid body's shape tree into primitive calls on a draw context, and places one debug
 * capsule between two points. ShapeDrawer runs Prepare at construction to build hulls for
 * convex-vertices shapes; Draw later runs Walk over the tree with the body's current transform and
 * picks those hulls by a running index. Triangles of hulls, lists and meshes go out in batches,
 * opened with their count and closed by EndTriangles. The capsule helper stands apart and composes
 * a matrix for its sink.
 */
#include "Source/Havok/QVHKPlusGraphics.h"

#include "Platform/Physics/hkpMeshShape.h"

#include <cmath>

#include "Math/Matrix.h"
#include "Math/Orientation.h"
#include "Math/Quaternion.h"

namespace QVHKPlus {
namespace Graphics {

namespace {

// Weights t's three columns by x, y and z and adds the translation. The input w is ignored and the
// result's w is 0.
hkVector4 Apply(const hkTransform& t, const hkVector4& v) {
  return hkVector4(t.m_col[0].x * v.x + t.m_col[1].x * v.y + t.m_col[2].x * v.z + t.m_translation.x,
                   t.m_col[0].y * v.x + t.m_col[1].y * v.y + t.m_col[2].y * v.z + t.m_translation.y,
                   t.m_col[0].z * v.x + t.m_col[1].z * v.y + t.m_col[2].z * v.z + t.m_translation.z, 0);
}

}  // namespace

int QVHKPlusDC::DrawTriangleList(const hkGeometry& geometry, const hkTransform& t) {
  const int count = geometry.m_triangles.getSize();
  if (count < 1) return count;
  BeginTriangles(count, t);
  const int vertices = geometry.m_vertices.getSize();
  for (int i = 0; i < count; ++i) {
    const hkGeometry::Triangle& tri = geometry.m_triangles[i];
    // Triangles naming a vertex outside the array are dropped. The index stays the place in the
    // geometry, so a drop leaves a gap and the count already given to BeginTriangles still
    // includes it.
    if (tri.m_a < 0 || tri.m_b < 0 || tri.m_c < 0 || tri.m_a >= vertices || tri.m_b >= vertices || tri.m_c >= vertices)
      continue;
    DrawIndexedTriangle(i, geometry.m_vertices[tri.m_a], geometry.m_vertices[tri.m_b], geometry.m_vertices[tri.m_c], t);
  }
  return EndTriangles();
}

// Takes no reference on the body or its shape, so both must outlive the drawer. The shape is
// fetched once here; Draw does not notice if the body gets another one later.
ShapeDrawer::ShapeDrawer(const hkpRigidBody* body) : body_(body), shape_(body ? body->getShape() : nullptr) {
  if (shape_) Prepare(shape_);
}

ShapeDrawer::~ShapeDrawer() {
  for (hkGeometry* g : geometries_) g->removeReference();
  geometries_.clear();
}

// Builds the hulls in the order the walk meets their shapes: the walk and this pass
// enter the same kinds.
void ShapeDrawer::Prepare(const hkpShape* shape) {
  switch (static_cast<int>(shape->getType())) {
    case HK_SHAPE_CONVEX_VERTICES: {
      const auto* convex = static_cast<const hkpConvexVerticesShape*>(shape);
      const int count = convex->getNumCollisionSpheres();
      hkArray<hkVector4> points;
      for (int i = 0; i < count; ++i) points.pushBack(hkVector4());
      if (points.getSize() == count) convex->getCollisionSpheres(points.begin());
      hkGeometry* geometry = hkGeometryUtility::createConvexGeometry(points.begin(), points.getSize());
      // The reference from createConvexGeometry passes to geometries_ and is released in the
      // destructor; if the array cannot take it, it is released here.
      if (geometry && !geometries_.pushBack(geometry)) geometry->removeReference();
      break;
    }
    case HK_SHAPE_LIST: {
      const auto* list = static_cast<const hkpListShape*>(shape);
      for (int key = 0; key < list->getNumChildShapes(); ++key) Prepare(list->getChildShape(key));
      break;
    }
    case HK_SHAPE_CONVEX_TRANSLATE: {
      const auto* translate = static_cast<const hkpConvexTranslateShape*>(shape);
      if (translate->getChildShape()) Prepare(translate->getChildShape());
      break;
    }
    default:
      break;
  }
}

bool ShapeDrawer::Draw(QVHKPlusDC* dc) {
  if (!body_ || !shape_ || !dc) return false;
  // Starts at 0 for each draw and goes down by reference, so nested lists and translated children
  // continue one numbering.
  int hull = 0;
  Walk(dc, shape_, hkpGetRigidBodyTransform(body_), hull);
  return true;
}

void ShapeDrawer::Walk(QVHKPlusDC* dc, const hkpShape* shape, const hkTransform& t, int& hull) {
  const hkpShapeType type = shape->getType();
  switch (static_cast<int>(type)) {
    case HK_SHAPE_SPHERE:
      dc->DrawSphereAt(static_cast<const hkpSphereShape*>(shape)->getRadius(), hkpGetShapeAabbCentre(shape, t), t);
      break;
    case HK_SHAPE_CYLINDER: {
      const auto* c = static_cast<const hkpCylinderShape*>(shape);
      dc->DrawCylinderAt(c->getVertex(0), c->getVertex(1), c->getCylinderRadius(), c->getRadius(),
                         hkpGetShapeAabbCentre(shape, t), t);
      break;
    }
    case HK_SHAPE_TRIANGLE: {
      const auto* tri = static_cast<const hkpTriangleShape*>(shape);
      dc->DrawTriangle(tri->getVertex(0), tri->getVertex(1), tri->getVertex(2), t);
      break;
    }
    case HK_SHAPE_BOX: {
      const auto* box = static_cast<const hkpBoxShape*>(shape);
      const hkVector4& h = box->getHalfExtents();
      dc->DrawBoxAt(h.x, h.y, h.z, hkpGetConvexRadius(box), hkpGetShapeAabbCentre(shape, t), t);
      break;
    }
    case HK_SHAPE_CAPSULE: {
      hkVector4 a, b;
      hkpGetCapsuleVertices(static_cast<const hkpCapsuleShape*>(shape), &a, &b);
      dc->DrawCapsuleAt(a, b, static_cast<const hkpCapsuleShape*>(shape)->getRadius(), hkpGetShapeAabbCentre(shape, t),
                        t);
      break;
    }
    case HK_SHAPE_CONVEX_VERTICES:
      if (hull < geometries_.getSize()) dc->DrawTriangleList(*geometries_[hull], t);
      ++hull;
      break;
    case HK_SHAPE_LIST: {
      const auto* list = static_cast<const hkpListShape*>(shape);
      // BeginTriangles needs the count up front, so the first pass draws the other children and
      // only counts triangles. A list of sphere, triangle, box, triangle draws the sphere and box,
      // then one batch of 2 with indices 0 and 1.
      int triangles = 0;
      for (int key = 0; key < list->getNumChildShapes(); ++key) {
        const hkpShape* child = list->getChildShape(key);
        if (child->getType() == HK_SHAPE_TRIANGLE)
          ++triangles;
        else
          Walk(dc, child, t, hull);
      }
      if (triangles > 0) {
        dc->BeginTriangles(triangles, t);
        int index = 0;
        for (int key = 0; key < list->getNumChildShapes(); ++key) {
          const hkpShape* child = list->getChildShape(key);
          if (child->getType() != HK_SHAPE_TRIANGLE) continue;
          const auto* tri = static_cast<const hkpTriangleShape*>(child);
          dc->DrawIndexedTriangle(index++, tri->getVertex(0), tri->getVertex(1), tri->getVertex(2), t);
        }
        dc->EndTriangles();
      }
      break;
    }
    case HK_SHAPE_BV_TREE: {
      // The mesh's triangles, in key order, as one batch.
      const hkpTriangleMeshBase* mesh = static_cast<const hkpBvTreeShape*>(shape)->getShapeCollection();
      if (!mesh) break;
      int count = 0;
      for (hkpShapeKey key = mesh->getFirstKey(); key != HK_INVALID_SHAPE_KEY; key = mesh->getNextKey(key)) ++count;
      if (count == 0) break;
      dc->BeginTriangles(count, t);
      int index = 0;
      for (hkpShapeKey key = mesh->getFirstKey(); key != HK_INVALID_SHAPE_KEY; key = mesh->getNextKey(key)) {
        hkVector4 v[3];
        if (mesh->getTriangle(key, v)) dc->DrawIndexedTriangle(index, v[0], v[1], v[2], t);
        // Advances even when getTriangle gives nothing, so the index is the position in key order
        // and stays below count.
        ++index;
      }
      dc->EndTriangles();
      break;
    }
    case HK_SHAPE_CONVEX_TRANSLATE: {
      const auto* translate = static_cast<const hkpConvexTranslateShape*>(shape);
      if (!translate->getChildShape()) break;
      // The child keeps the parent's rotation; only its origin moves. With a first column of (0,
      // 0, -1), a translation of (5, 0, 0) and an offset of (1, 0, 0), the child's origin is (5,
      // 0, -1).
      hkTransform moved = t;
      moved.m_translation = Apply(t, translate->getTranslation());
      Walk(dc, translate->getChildShape(), moved, hull);
      break;
    }
    default:
      break;
  }
}

}  // namespace Graphics
}  // namespace QVHKPlus

namespace NS_ZARN {

void DbgDrawShapeBetweenPoints(const hkVector4& to, const hkVector4& from, DbgDrawCapsuleSink* sink, float r) {
  if (!sink) return;
  Vec4 d;
  d.x = to.x - from.x, d.y = to.y - from.y, d.z = to.z - from.z, d.w = to.w - from.w;
  // w counts towards the length, so both points need the same w for a true distance.
  const float squared = d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w;
  const float length = squared > 0 ? std::sqrt(squared) : 0.0f;
  Vec4 up;
  up.x = 0, up.y = 1, up.z = 0, up.w = 0;
  Quat q;
  QuatRotationBetween(&up, &q, &d);
  Mtx44 scale, raise, rotate, move, m, tmp;
  // For r = 0.5 and points 3 apart, the height is scaled by 2 and then raised by 0.5.
  Mtx44Scale(&scale, r, length - 2 * r, r);
  Mtx44Translation(&raise, 0, r, 0);
  Mtx44FromQuat(&rotate, &q);
  Mtx44Translation(&move, from.x, from.y, from.z);
  // Row-vector products apply from left to right: scale, raise, rotate, move. Raising after the
  // scale keeps the lift at exactly r, and moving last keeps the offset out of the rotation.
  Mtx44Multiply(&tmp, &scale, &raise);
  Mtx44Multiply(&m, &tmp, &rotate);
  Mtx44Multiply(&tmp, &m, &move);
  sink->FlushState(126);
  sink->AddCapsule(tmp);
}

}  // namespace NS_ZARN
