#include <gtest/gtest.h>

#include "Platform/Physics/hkpMeshShape.h"
#include "Source/Havok/ZarnPhysQuery.h"
#include "Source/Havok/tests/HavokTestSupport.h"

namespace zarnphyssweeptest {

// A flat floor mesh at y = 0 over [-5, 5] in x and z, in the world with filter info 1.
class SweepTest : public havoktest::HavokFixture {
 protected:
  SweepTest() : ins_(World(), this) {
    mesh_ = new hkpStorageExtendedMeshShape();
    hkpTrianglesSubpart part;
    part.m_vertexBase = vertices_;
    part.m_numVertices = 4;
    part.m_indexBase = indices_;
    part.m_numTriangles = 2;
    EXPECT_TRUE(mesh_->addTrianglesSubpart(part));
    hkpBvTreeShape* tree = new hkpBvTreeShape(mesh_);
    hkpRigidBodyCinfo cinfo;
    cinfo.m_shape = tree;
    cinfo.m_motionType = hkpMotion::MOTION_FIXED;
    cinfo.m_collisionFilterInfo = 1;
    const int index = ins_.AddBody(new hkpRigidBody(cinfo));
    tree->removeReference();
    ins_.Want(index, true);
    Frame();
  }
  ~SweepTest() override { mesh_->removeReference(); }
  void Put(hkpRigidBody* body) {
    const int index = ins_.AddBody(body);
    ins_.Want(index, true);
    Frame();
  }
  float vertices_[16] = {-5, 0, -5, 0, 5, 0, -5, 0, 5, 0, 5, 0, -5, 0, 5, 0};
  hkUint16 indices_[6] = {0, 2, 1, 0, 3, 2};
  hkpStorageExtendedMeshShape* mesh_;
  havoktest::TestIns ins_;
};

TEST_F(SweepTest, SphereCastsLandWhereTheSphereFirstTouches) {
  struct Case {
    float x, y, radius, dy;
  };
  const Case cases[] = {{0, 2, 0.5f, -4}, {1.5f, 3, 0.25f, -6}, {-2, 1, 0.9f, -2}};
  for (const Case& c : cases) {
    const float expected = (c.y - c.radius) / -c.dy;
    hkVector4 centre(9, 9, 9, 9);
    ASSERT_TRUE(World()->SphereCastSimple(hkVector4(c.x, c.y, 0.3f), hkVector4(0, c.dy, 0), c.radius, 1, &centre));
    EXPECT_NEAR(centre.y, c.radius, 0.02f) << c.y;
    EXPECT_NEAR(centre.x, c.x, 1e-4f);
    float fraction = 9;
    hkVector4 point;
    ASSERT_TRUE(World()->SphereCastForCamera(hkVector4(c.x, c.y, 0.3f), hkVector4(0, c.dy, 0), c.radius, 1, &fraction,
                                             &point));
    EXPECT_NEAR(fraction, expected, 0.01f);
  }
  // A miss leaves the output alone.
  hkVector4 untouched(9, 9, 9, 9);
  EXPECT_FALSE(World()->SphereCastSimple(hkVector4(0, 2, 0), hkVector4(0, 1, 0), 0.5f, 1, &untouched));
  EXPECT_EQ(untouched.y, 9);
}

TEST_F(SweepTest, ASphereStartingInsideTheMeshIsReportedWhenAskedFor) {
  hkpAllCdPointCollector all;
  EXPECT_TRUE(World()->SphereCdPointQuery(all, hkVector4(0, 0.2f, 0), hkVector4(0, 2, 0), 0.5f, 1));
  EXPECT_GE(all.getNumHits(), 1);
  hkpSphereShape* sphere = new hkpSphereShape(0.5f);
  float fraction = 9;
  EXPECT_FALSE(World()->ShapeCastSimple(sphere, hkVector4(0, 0.2f, 0), hkVector4(0, 2, 0), 1, false, nullptr, &fraction));
  EXPECT_EQ(fraction, 9);
  EXPECT_TRUE(World()->ShapeCastSimple(sphere, hkVector4(0, 0.2f, 0), hkVector4(0, 2, 0), 1, true, nullptr, &fraction));
  EXPECT_EQ(fraction, 0);
  EXPECT_FALSE(World()->ShapeCastSimple(nullptr, hkVector4(0, 0.2f, 0), hkVector4(0, 2, 0), 1, true));
  sphere->removeReference();
}

TEST_F(SweepTest, ShapeTouchesWorldSeesLayerElevenOnly) {
  Put(MakeBox(hkVector4(20, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 11));
  Put(MakeBox(hkVector4(30, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 12));
  hkpSphereShape* sphere = new hkpSphereShape(0.3f);
  hkTransform at;
  at.m_translation = hkVector4(20, 0.6f, 0);
  EXPECT_TRUE(World()->ShapeTouchesWorld(sphere, at));
  at.m_translation = hkVector4(30, 0.6f, 0);
  EXPECT_FALSE(World()->ShapeTouchesWorld(sphere, at));
  at.m_translation = hkVector4(25, 0.6f, 0);
  EXPECT_FALSE(World()->ShapeTouchesWorld(sphere, at));
  sphere->removeReference();
}

}  // namespace zarnphyssweeptest

namespace zarnphyssweeptest {

TEST_F(SweepTest, SphereCastClosestFindsTheSameHitByThePlainAndBoxPaths) {
  Put(MakeBox(hkVector4(3, 1, 0), 0.5f, hkpMotion::MOTION_FIXED, 1));
  const hkVector4 from(0.2f, 3, 0.1f), dir(0, -6, 0);
  const hkVector4 boxMin(-1, -1, -1), boxMax(1, 4, 1);
  for (int path = 0; path < 2; ++path) {
    hkpShapeKey key = 77;
    float fraction = 9;
    hkVector4 point, normal;
    const hkpCollidable* hit = World()->SphereCastClosest(from, dir, 0.5f, 1, path ? &boxMin : nullptr,
                                                          path ? &boxMax : nullptr, nullptr, &key, &fraction, &point,
                                                          &normal);
    ASSERT_NE(hit, nullptr) << path;
    EXPECT_NEAR(fraction, 2.5f / 6, 0.01f);
    EXPECT_NEAR(point.y, 0.5f, 0.05f);
    EXPECT_NEAR(normal.y, 1, 1e-3f);
    EXPECT_EQ(normal.w, 0);
    EXPECT_EQ(mesh_->getSubpartIndex(key), 0);
  }
  // The box path sees only what overlaps the box: the box body at x = 3 (top 1.5) is
  // outside it, so the sphere falls through to the floor, whose box overlaps.
  const hkVector4 overBox(3, 3, 0);
  hkpShapeKey key = 77;
  float fraction = 9;
  EXPECT_NE(World()->SphereCastClosest(overBox, dir, 0.2f, 1, nullptr, nullptr, nullptr, &key, &fraction), nullptr);
  EXPECT_EQ(key, 0u);  // a box body: no key, nor its parent's
  EXPECT_NEAR(fraction, 1.3f / 6, 0.01f);
  EXPECT_NE(World()->SphereCastClosest(overBox, dir, 0.2f, 1, &boxMin, &boxMax, nullptr, &key, &fraction), nullptr);
  EXPECT_NEAR(fraction, 2.8f / 6, 0.01f);
  // A miss leaves the outputs alone.
  key = 77;
  fraction = 9;
  EXPECT_EQ(World()->SphereCastClosest(hkVector4(30, 3, 0), dir, 0.2f, 1, nullptr, nullptr, nullptr, &key, &fraction),
            nullptr);
  EXPECT_EQ(key, 77u);
  EXPECT_EQ(fraction, 9);
}

}  // namespace zarnphyssweeptest
