/*
 * Casts rays at small meshes and boxes, and reads materials, normals and interpolated vertex
 * values from triangles. Bodies enter the world through one TestIns with a frame after each, so a
 * cast may follow directly. The material lookups need only a shape and a shape key, so their test
 * builds the hit body by hand instead of casting. The interpolation and face normal functions are
 * tested at the end on bare triangles, without a world. Outputs are filled with odd values
 * beforehand to show which calls leave them untouched.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Platform/Physics/hkpMeshShape.h"
#include "Source/Havok/CustomParamMeshShapes.h"
#include "Source/Havok/ZarnPhysQuery.h"
#include "Source/Havok/tests/HavokTestSupport.h"

namespace zarnphysquerytest {

using NS_ZARN::CustomMeshParameter;
using NS_ZARN::CustomParamStorageExtendedMeshShape;

// A flat square of two triangles at height y over [-s, s] in x and z.
struct FlatSquare {
  // The sub-part points into this object's own arrays, so the object must outlive whoever reads
  // through part, and a copy of it would still point at the first one's arrays.
  FlatSquare(float y, float s = 1) {
    // Four floats per vertex, x, y, z and a 0. The corners go round the square, so vertices 0 and
    // 2 are the ends of the diagonal x = z.
    const float v[16] = {-s, y, -s, 0, s, y, -s, 0, s, y, s, 0, -s, y, s, 0};
    for (int i = 0; i < 16; ++i) vertices[i] = v[i];
    part.m_vertexBase = vertices;
    part.m_numVertices = 4;
    part.m_indexBase = indices;
    part.m_numTriangles = 2;
  }
  float vertices[16];
  // Both triangles wind so that the edges from their first corner cross to +y: for 0, 2, 1 that is
  // (2, 0, 2) x (2, 0, 0) = (0, 4, 0).
  hkUint16 indices[6] = {0, 2, 1, 0, 3, 2};
  hkpTrianglesSubpart part;
};

// A fixed body over a tree of the mesh (the tree and body hold the mesh).
hkpRigidBody* MeshBody(const hkpTriangleMeshBase* mesh, tl_uint32 info) {
  hkpBvTreeShape* tree = new hkpBvTreeShape(mesh);
  hkpRigidBodyCinfo cinfo;
  cinfo.m_shape = tree;
  cinfo.m_motionType = hkpMotion::MOTION_FIXED;
  cinfo.m_collisionFilterInfo = info;
  hkpRigidBody* body = new hkpRigidBody(cinfo);
  // The body holds the tree from here on, so our reference can go.
  tree->removeReference();
  return body;
}

class QueryTest : public havoktest::HavokFixture {
 protected:
  QueryTest() : ins_(World(), this) {}
  ~QueryTest() override {
    // Gives back the reference that each parameter was created with.
    for (CustomMeshParameter* p : params_) p->removeReference();
  }
  int Put(hkpRigidBody* body) {
    const int index = ins_.AddBody(body);
    ins_.Want(index, true);
    // The body joins during this frame, so it can be hit as soon as Put returns.
    Frame();
    return index;
  }
  // A custom extended mesh with one sub-part per square, each with its material.
  int PutMaterialMesh(std::initializer_list<std::pair<float, tl_uint32>> squares, tl_uint32 info = 1) {
    CustomParamStorageExtendedMeshShape* mesh = new CustomParamStorageExtendedMeshShape();
    for (const auto& sq : squares) {
      // The square lives for one turn of the loop, so the mesh must have its own copy of the
      // vertices and indices before the turn ends.
      FlatSquare square(sq.first);
      CustomMeshParameter* p = new CustomMeshParameter();
      p->materialNameData = sq.second;
      params_.push_back(p);
      EXPECT_TRUE(mesh->AddTrianglesSubpartWithParameter(square.part, p));
    }
    const int index = Put(MeshBody(mesh, info));
    mesh->removeReference();
    return index;
  }
  havoktest::TestIns ins_;
  std::vector<CustomMeshParameter*> params_;
};

TEST_F(QueryTest, TheClosestRayReportsFractionPointAndNormal) {
  PutMaterialMesh({{0.0f, 100}});
  hkVector4 point(9, 9, 9, 9), normal(9, 9, 9, 9);
  float fraction = 9;
  // The second vector is the ray's length and direction, not its end: from y = 1 by -2 it ends at
  // y = -1 and meets the floor at fraction 0.5.
  ASSERT_TRUE(World()->RayCastClosest(hkVector4(0, 1, 0, 0), hkVector4(0, -2, 0, 0), 1, &point, &normal, &fraction));
  EXPECT_NEAR(fraction, 0.5f, 1e-5f);
  EXPECT_NEAR(point.x, 0, 1e-5f);
  EXPECT_NEAR(point.y, 0, 1e-5f);
  EXPECT_NEAR(point.z, 0, 1e-5f);
  EXPECT_NEAR(normal.x, 0, 1e-5f);
  EXPECT_NEAR(normal.y, 1, 1e-5f);
  EXPECT_NEAR(normal.z, 0, 1e-5f);
  EXPECT_EQ(normal.w, 0);
  // A miss leaves the outputs alone.
  hkVector4 untouched(7, 7, 7, 7);
  // Starts at x = z = 5, outside the square's -1 to 1.
  EXPECT_FALSE(World()->RayCastClosest(hkVector4(5, 1, 5, 0), hkVector4(0, -2, 0, 0), 1, &untouched));
  EXPECT_EQ(untouched.x, 7);
  EXPECT_TRUE(World()->RayCastAnyHit(hkVector4(0, 1, 0, 0), hkVector4(0, -2, 0, 0), 1));
  EXPECT_FALSE(World()->RayCastAnyHit(hkVector4(0, 1, 0, 0), hkVector4(0, 0.5f, 0, 0), 1));
}

// Counts the hits it receives and stops at the first.
struct CountingAnyHit : NS_ZARN::HvkSomethingRayHitCollector {
  void addRayHit(const hkpCdBody& body, const hkpShapeRayCastCollectorOutput& out) override {
    ++hits;
    // The base class records the hit and ends the cast, so it has to be called after counting.
    HvkSomethingRayHitCollector::addRayHit(body, out);
  }
  int hits = 0;
};

TEST_F(QueryTest, TheAnyHitRayStopsAtItsFirstHit) {
  // The ray from y = 1 to -3 crosses all three squares, so a collector that did not stop could
  // count more than one hit.
  PutMaterialMesh({{0.0f, 100}, {-1.0f, 100}, {-2.0f, 100}});
  CountingAnyHit collector;
  hkpWorldRayCastInput input;
  // Off the diagonal x = z, so the ray meets one triangle of a square and not the edge shared by
  // two. Here m_to is the end point, unlike the displacement given to the world's own ray calls.
  input.m_from = hkVector4(0.2f, 1, 0.1f);
  input.m_to = hkVector4(0.2f, -3, 0.1f);
  input.m_filterInfo = 1;
  KitWorld()->castRay(input, collector);
  EXPECT_TRUE(collector.hit);
  EXPECT_EQ(collector.hits, 1);
}

TEST_F(QueryTest, TheRaysFilterInfoDecidesWhichLayersItSees) {
  Put(MakeBox(hkVector4(0, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 31));
  Put(MakeBox(hkVector4(3, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 30));
  EXPECT_TRUE(World()->RayCastAnyHit(hkVector4(0, 2, 0), hkVector4(0, -4, 0), 40));
  EXPECT_FALSE(World()->RayCastAnyHit(hkVector4(3, 2, 0), hkVector4(0, -4, 0), 40));
}

TEST_F(QueryTest, TheLockOnRaySeesThroughMaterialsOfHundredsTwoAndFive) {
  struct Case {
    tl_uint32 upper, lower;
    bool expected;
  };
  // The hundreds digit decides. With 250 above 130 the ray passes the upper square and hits the
  // lower; with 210 above 560 it passes both and reports nothing.
  const Case cases[] = {{250, 130, true}, {210, 560, false}, {130, 250, true}, {599, 200, false}};
  for (const Case& c : cases) {
    const int index = PutMaterialMesh({{0.5f, c.upper}, {0.0f, c.lower}});
    EXPECT_EQ(World()->RayCastAnyHitForLock(hkVector4(0.2f, 1, 0.1f), hkVector4(0, -2, 0), 1), c.expected)
        << c.upper << " " << c.lower;
    // Takes this mesh out before the next case; left in, the 130 square of the first case would be
    // hit in the second.
    ins_.Want(index, false);
    Frame();
  }
}

TEST_F(QueryTest, MaterialsAndNormalsFollowTheMeshClass) {
  // The storage mesh: the sub-part's first material; no triangle normal.
  hkpStorageMeshShape* plain = new hkpStorageMeshShape();
  FlatSquare square(0);
  hkpMeshMaterial materials[2];
  materials[0].m_filterInfo = 321;
  // A second, different material: triangle 1 still reports 321, so the triangle's number does not
  // pick the material.
  materials[1].m_filterInfo = 999;
  square.part.m_materialBase = materials;
  square.part.m_numMaterials = 2;
  ASSERT_TRUE(plain->addSubpart(square.part));
  hkpBvTreeShape* tree = new hkpBvTreeShape(plain);
  // Only the shape is set; the lookup goes from the tree to the mesh and uses the key to find the
  // triangle.
  hkpCdBody root;
  root.m_shape = tree;
  tl_uint32 material = 7;
  hkVector4 normal(5, 5, 5, 5);
  EXPECT_TRUE(NS_ZARN::GetHitMaterial(&root, plain->getShapeKey(0, 1), &material));
  EXPECT_EQ(material, 321u);
  EXPECT_FALSE(NS_ZARN::GetHitTriangleNormal(&root, plain->getShapeKey(0, 1), &normal));
  EXPECT_EQ(normal.x, 5);
  // root still points at this tree until it is given the next one, so nothing may look through it
  // in between.
  tree->removeReference();
  plain->removeReference();

  // The custom extended mesh: the parameter's material and the interpolated byte.
  CustomParamStorageExtendedMeshShape* ext = new CustomParamStorageExtendedMeshShape();
  CustomMeshParameter* p = new CustomMeshParameter();
  params_.push_back(p);
  p->materialNameData = 1234;
  const hkUint8 bytes[4] = {0, 0, 255, 0};
  ASSERT_TRUE(p->SetVertexData(bytes, 4, 1));
  ASSERT_TRUE(ext->AddTrianglesSubpartWithParameter(square.part, p));
  ASSERT_TRUE(ext->AddTrianglesSubpart(square.part));  // no parameter
  tree = new hkpBvTreeShape(ext);
  root.m_shape = tree;
  // Triangle 0 is vertices 0, 2, 1: P0 (-1, -1), P1 (1, 1), P2 (1, -1); its P1-P2
  // midpoint (1, 0) has the bytes 255 and 0.
  float value = -5;
  const hkVector4 mid(1, 0, 0);
  EXPECT_TRUE(NS_ZARN::GetHitMaterial(&root, ext->getShapeKey(0, 0), &material, &mid, &value));
  EXPECT_EQ(material, 1234u);
  // Halfway between the bytes 255 and 0 lies 127.5, and 127.5 / 255 = 0.5: the value is scaled to
  // 0 to 1.
  EXPECT_NEAR(value, 0.5f, 1e-5f);
  material = 7;
  EXPECT_FALSE(NS_ZARN::GetHitMaterial(&root, ext->getShapeKey(1, 0), &material));
  EXPECT_EQ(material, 7u);
  // Vertex bytes missing: the output stays as it was.
  ASSERT_TRUE(p->SetVertexData(bytes, 2, 1));
  value = -5;
  EXPECT_TRUE(NS_ZARN::GetHitMaterial(&root, ext->getShapeKey(0, 0), &material, &mid, &value));
  EXPECT_EQ(value, -5);
  ASSERT_TRUE(NS_ZARN::GetHitTriangleNormal(&root, ext->getShapeKey(0, 0), &normal));
  tree->removeReference();
  ext->removeReference();
  // E1 = (2, 0, 2)/|..|, E2 = (0, 0, -2)/2: E2 x E1 = (0, -0.7071, 0) (not normalised
  // again: the edges meet at 45 degrees).
  EXPECT_NEAR(normal.x, 0, 1e-5f);
  EXPECT_NEAR(normal.y, -0.70710677f, 1e-5f);
  EXPECT_NEAR(normal.z, 0, 1e-5f);
  EXPECT_EQ(normal.w, 0);
}

TEST(ZarnPhysQueryInterpolation, CornersAndDegenerateTrianglesGiveMinusOne) {
  const hkVector4 tri[3] = {hkVector4(0, 0, 0), hkVector4(1, 0, 0), hkVector4(0, 0, 1)};
  const hkUint8 bytes[3] = {0, 0, 255};
  // Seen along y the point is on the first corner. The result is -1 and not that corner's byte, so
  // a caller must treat -1 as no value.
  EXPECT_EQ(NS_ZARN::InterpolateTriangleValue(tri, bytes, hkVector4(0, 5, 0)), -1);
  EXPECT_NEAR(NS_ZARN::InterpolateTriangleValue(tri, bytes, hkVector4(0.5f, 0, 0.5f)), 0.5f, 1e-6f);
  // Three corners on one line enclose no area, so no weights can be worked out.
  const hkVector4 flat[3] = {hkVector4(0, 0, 0), hkVector4(1, 0, 0), hkVector4(2, 0, 0)};
  EXPECT_EQ(NS_ZARN::InterpolateTriangleValue(flat, bytes, hkVector4(0.5f, 0, 0.5f)), -1);
  // Points that are not numbers, or infinitely far, are degenerate too.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const hkVector4& p : {hkVector4(nan, 0, 0.5f), hkVector4(0.5f, 0, nan), hkVector4(inf, 0, 0.25f)})
    EXPECT_EQ(NS_ZARN::InterpolateTriangleValue(tri, bytes, p), -1) << p.x << " " << p.z;
  hkVector4 normal(3, 3, 3, 3);
  // The first two corners coincide, so the edge between them has no direction; the call fails and
  // keeps the old normal.
  const hkVector4 collapsed[3] = {hkVector4(0, 0, 0), hkVector4(0, 0, 0), hkVector4(0, 0, 1)};
  EXPECT_FALSE(NS_ZARN::TriangleFaceNormal(collapsed, &normal));
  EXPECT_EQ(normal.x, 3);
}

}  // namespace zarnphysquerytest
