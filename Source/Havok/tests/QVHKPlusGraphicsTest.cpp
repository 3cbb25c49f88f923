/*
 * Runs the debug drawing code without a renderer and compares what it requested with exact
 * expected text or numbers. A rigid body is built around a shape, a ShapeDrawer goes through that
 * body, and a recording draw context turns the requests into log strings whose order is part of
 * the check. The capsule test records placement matrices instead and maps points of the unit
 * capsule through them. Ownership is by reference count: a shape's creation reference is dropped
 * once its container exists, and a body is released after the drawer that reads it has gone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Math/MathTypes.h"
#include "Platform/Physics/hkpConvexShapes.h"
#include "Platform/Physics/hkpMeshShape.h"
#include "Source/Havok/QVHKPlusGraphics.h"
#include "Source/Havok/tests/HavokTestSupport.h"

namespace qvhkplusgraphicstest {

using QVHKPlus::Graphics::QVHKPlusDC;
using QVHKPlus::Graphics::ShapeDrawer;

// Two fixed decimals keep the expected strings exact, so 14.0f becomes "14.00" and rounding noise
// below half a hundredth is hidden.
std::string Num(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
  return text;
}

// Logs every request with its main numbers and the transform's translation.
class RecordingDC : public QVHKPlusDC {
 public:
  void DrawTriangle(const hkVector4& a, const hkVector4&, const hkVector4&, const hkTransform& t) override {
    log.push_back("tri " + Num(a.x) + " at " + Num(t.m_translation.x));
  }
  void BeginTriangles(int count, const hkTransform&) override { log.push_back("begin " + std::to_string(count)); }
  void DrawIndexedTriangle(int index, const hkVector4&, const hkVector4&, const hkVector4&, const hkTransform&) override {
    // Triangles of a batch are counted, not logged, so a batch of any size leaves two log lines.
    // EndTriangles writes the count and sets it back to 0, so the next batch on this context
    // starts afresh.
    ++indexed;
    lastIndex = index;
  }
  int EndTriangles() override {
    log.push_back("end " + std::to_string(indexed));
    indexed = 0;
    // A fixed marker: the triangle list test expects this 7 back from DrawTriangleList, which
    // shows that the batch's result is handed on.
    return 7;
  }
  void DrawSphere(hkReal r, const hkTransform& t) override {
    log.push_back("sphere " + Num(r) + " at " + Num(t.m_translation.x));
  }
  void DrawCapsule(const hkVector4& a, const hkVector4& b, hkReal r, const hkTransform&) override {
    log.push_back("capsule " + Num(a.y) + " " + Num(b.y) + " " + Num(r));
  }
  void DrawCylinder(const hkVector4& a, const hkVector4& b, hkReal r, const hkTransform&) override {
    log.push_back("cylinder " + Num(a.y) + " " + Num(b.y) + " " + Num(r));
  }
  void DrawBox(hkReal hx, hkReal hy, hkReal hz, const hkTransform&) override {
    log.push_back("box " + Num(hx) + " " + Num(hy) + " " + Num(hz));
  }
  std::vector<std::string> log;
  int indexed = 0;
  int lastIndex = -1;
};

class DrawTest : public havoktest::HavokFixture {
 protected:
  // Takes over the caller's creation reference on the shape, so the caller must not release it
  // again. The release has to follow the body's construction, or the shape could be destroyed
  // before the body uses it. The caller owns the returned body.
  hkpRigidBody* Body(hkpShape* shape, const hkVector4& position) {
    hkpRigidBodyCinfo info;
    info.m_shape = shape;
    info.m_position = position;
    info.m_motionType = hkpMotion::MOTION_FIXED;
    hkpRigidBody* body = new hkpRigidBody(info);
    shape->removeReference();
    return body;
  }
};

// The two hulls differ in size so that a mix-up shows in the log: a closed triangulated hull of n
// vertices has 2n - 4 triangles, which gives 4 for the tetrahedron and 12 for the cube. The
// capsule between them also proves that the hulls keep their places in the list.
TEST_F(DrawTest, AListDrawsItsChildrenInKeyOrderEachHullAtItsOwnShape) {
  const hkVector4 cube[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                             {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  const hkVector4 tetra[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  hkpShape* sphere = new hkpSphereShape(0.5f);
  hkpShape* box = new hkpBoxShape(hkVector4(1, 2, 3), 0.05f);
  hkpShape* hullA = new hkpConvexVerticesShape(tetra, 4);
  hkpShape* hullB = new hkpConvexVerticesShape(cube, 8);
  hkpShape* capsule = new hkpCapsuleShape(hkVector4(0, 2, 0), hkVector4(0, 1, 0), 0.25f);
  hkpShape* cylinder = new hkpCylinderShape(hkVector4(0, 3, 0), hkVector4(0, -3, 0), 0.75f);
  hkpConvexShape* inner = new hkpSphereShape(0.1f);
  hkpShape* moved = new hkpConvexTranslateShape(inner, hkVector4(4, 0, 0));
  inner->removeReference();
  const hkpShape* children[7] = {sphere, box, hullA, capsule, hullB, cylinder, moved};
  hkpListShape* list = new hkpListShape(children, 7);
  // The list is built by now, so each child's creation reference can go. The cast is needed
  // because the array holds const pointers.
  for (const hkpShape* c : children) const_cast<hkpShape*>(c)->removeReference();
  hkpRigidBody* body = Body(list, hkVector4(10, 0, 0));
  {
    // The inner scope ends the drawer's life before the body is released below.
    ShapeDrawer drawer(body);
    EXPECT_EQ(2, drawer.GetNumConvexGeometries());
    RecordingDC dc;
    ASSERT_TRUE(drawer.Draw(&dc));
    // The last entry adds two offsets: the body stands at x 10 and the translate shape moves its
    // sphere by 4, hence 14.00.
    EXPECT_EQ((std::vector<std::string>{"sphere 0.50 at 10.00", "box 1.00 2.00 3.00", "begin 4", "end 4",
                                        "capsule 2.00 1.00 0.25", "begin 12", "end 12", "cylinder 3.00 -3.00 0.75",
                                        "sphere 0.10 at 14.00"}),
              dc.log);
    // Drawing again draws the same: the hulls are built once.
    dc.log.clear();
    ASSERT_TRUE(drawer.Draw(&dc));
    // Five plain shapes give one line each and two hulls give two each: 5 + 2 * 2 = 9.
    EXPECT_EQ(9u, dc.log.size());
  }
  body->removeReference();
}

TEST_F(DrawTest, ATriangleListBatchesOnlyWhenItHasTriangles) {
  RecordingDC dc;
  hkGeometry* empty = hkGeometryUtility::createConvexGeometry(nullptr, 0);
  ASSERT_NE(nullptr, empty);
  // With no triangles the result is 0 and not the context's 7, because neither BeginTriangles nor
  // EndTriangles is called.
  EXPECT_EQ(0, dc.DrawTriangleList(*empty, hkTransform()));
  EXPECT_TRUE(dc.log.empty());
  empty->removeReference();
  // Points inside the hull add no vertex.
  const hkVector4 tetra[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.1f, 0.1f, 0.1f}};
  // The fifth point has coordinates adding up to 0.3, less than the 1 of the slanted face, so it
  // lies inside and four vertices remain.
  hkGeometry* hull = hkGeometryUtility::createConvexGeometry(tetra, 5);
  EXPECT_EQ(4, hull->m_vertices.getSize());
  EXPECT_EQ(7, dc.DrawTriangleList(*hull, hkTransform()));
  EXPECT_EQ((std::vector<std::string>{"begin 4", "end 4"}), dc.log);
  hull->removeReference();
}

TEST_F(DrawTest, ATreeOverAMeshDrawsEveryTriangleInOneBatch) {
  std::vector<float> vertices;
  std::vector<hkUint16> indices;
  for (int z = 0; z <= 4; ++z)
    for (int x = 0; x <= 4; ++x) vertices.insert(vertices.end(), {static_cast<float>(x), 0, static_cast<float>(z), 0});
  for (int z = 0; z < 4; ++z)
    for (int x = 0; x < 4; ++x) {
      // Vertex number in a grid five vertices wide. The cell at (0, 0) gives the triangles 0, 6, 1
      // and 0, 5, 6, both wound to face up the y axis.
      const auto v = [](int xx, int zz) { return static_cast<hkUint16>(zz * 5 + xx); };
      indices.insert(indices.end(), {v(x, z), v(x + 1, z + 1), v(x + 1, z), v(x, z), v(x, z + 1), v(x + 1, z + 1)});
    }
  hkpTrianglesSubpart part;
  part.m_vertexBase = vertices.data();
  // 5 * 5 grid points, each stored as four floats, and 4 * 4 cells of two triangles make the 25
  // and 32 given here.
  part.m_numVertices = 25;
  part.m_indexBase = indices.data();
  part.m_numTriangles = 32;
  hkpStorageExtendedMeshShape* mesh = new hkpStorageExtendedMeshShape();
  ASSERT_TRUE(mesh->addTrianglesSubpart(part));
  hkpBvTreeShape* tree = new hkpBvTreeShape(mesh);
  mesh->removeReference();
  hkpRigidBody* body = Body(tree, hkVector4());
  {
    ShapeDrawer drawer(body);
    RecordingDC dc;
    ASSERT_TRUE(drawer.Draw(&dc));
    EXPECT_EQ((std::vector<std::string>{"begin 32", "end 32"}), dc.log);
    // Indices run on from 0 through the whole batch, so the last of 32 triangles carries 31.
    EXPECT_EQ(31, dc.lastIndex);
  }
  body->removeReference();
}

TEST_F(DrawTest, NoBodyDrawsNothing) {
  ShapeDrawer drawer(nullptr);
  RecordingDC dc;
  EXPECT_FALSE(drawer.Draw(&dc));
  EXPECT_TRUE(dc.log.empty());
}

class RecordingSink : public NS_ZARN::DbgDrawCapsuleSink {
 public:
  void SetPrimaryColor(const tl_float32* rgba) override { primary.push_back(rgba[1]); }
  void SetSecondaryColor(const tl_float32* rgba) override { secondary.push_back(rgba[1]); }
  void FlushState(tl_uint32 mask) override { masks.push_back(mask); }
  void AddCapsule(const Mtx44& m) override { placements.push_back(m); }
  std::vector<tl_uint32> masks;
  std::vector<Mtx44> placements;
  std::vector<float> primary, secondary;  // the green of each colour set
};

// The row-vector point p x M.
hkVector4 Place(const Mtx44& m, float x, float y, float z) {
  // Row 3 of the matrix holds the translation, so (0, 0, 0) maps straight to it.
  return hkVector4(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
                   x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
                   x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2], 0);
}

TEST_F(DrawTest, ACapsuleBetweenPointsHasItsEndsAtThePoints) {
  RecordingSink sink;
  // The points are 4 apart and r is 0.5, so the sphere centres lie at z 3.5 and 6.5. The unit
  // capsule's origin goes to the end at the second point, which is why low is the one near z 3.
  NS_ZARN::DbgDrawShapeBetweenPoints(hkVector4(1, 2, 7, 0), hkVector4(1, 2, 3, 0), &sink, 0.5f);
  ASSERT_EQ(1u, sink.placements.size());
  EXPECT_EQ(126u, sink.masks[0]);
  // The unit capsule's sphere centres (0, 0, 0) and (0, 1, 0) land r inside each end.
  const hkVector4 low = Place(sink.placements[0], 0, 0, 0), high = Place(sink.placements[0], 0, 1, 0);
  EXPECT_NEAR(3.5f, low.z, 1e-5f);
  EXPECT_NEAR(6.5f, high.z, 1e-5f);
  EXPECT_NEAR(1.0f, low.x, 1e-5f);
  EXPECT_NEAR(2.0f, high.y, 1e-5f);
  // Equal points: length 0, a middle of -2r.
  NS_ZARN::DbgDrawShapeBetweenPoints(hkVector4(1, 2, 3, 0), hkVector4(1, 2, 3, 0), &sink, 0.5f);
  ASSERT_EQ(2u, sink.placements.size());
  const Mtx44& m = sink.placements[1];
  const hkVector4 a = Place(m, 0, 0, 0), b = Place(m, 0, 1, 0);
  const float length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
  EXPECT_NEAR(1.0f, length, 1e-5f);  // |L - 2r| with L = 0
  // Equal points give no direction, and normalising a zero vector would spread NaN through the
  // matrix.
  EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z));
  NS_ZARN::DbgDrawShapeBetweenPoints(hkVector4(), hkVector4(), nullptr, 1);  // no sink: nothing
}

}  // namespace qvhkplusgraphicstest
