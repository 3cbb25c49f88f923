#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "Platform/Physics/hkpMeshShape.h"
#include "Source/Havok/ZarnHavokMatrix.h"
#include "Source/Havok/ZarnPhysPhantomIns.h"
#include "Source/Havok/ZarnPhysQuery.h"
#include "Source/Havok/tests/HavokTestSupport.h"
#include "Math/Matrix.h"
#include "Math/MathTypes.h"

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

// The world keeps one sphere for the casts of the thread that made it, its radius set
// for each cast; another thread's casts take spheres of their own. Both land alike.
TEST_F(SweepTest, CastsOfTheWorldsThreadAndOfAnotherLandAlike) {
  const float radii[] = {0.5f, 0.25f, 0.9f, 0.25f};
  float own[4] = {}, other[4] = {};
  for (int i = 0; i < 4; ++i) {
    hkVector4 centre;
    ASSERT_TRUE(World()->SphereCastSimple(hkVector4(0, 2, 0.3f), hkVector4(0, -4, 0), radii[i], 1, &centre));
    own[i] = centre.y;
  }
  std::thread worker([&] {
    for (int i = 0; i < 4; ++i) {
      hkVector4 centre;
      if (World()->SphereCastSimple(hkVector4(0, 2, 0.3f), hkVector4(0, -4, 0), radii[i], 1, &centre)) other[i] = centre.y;
    }
  });
  worker.join();
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(own[i], radii[i], 0.02f) << i;
    EXPECT_EQ(other[i], own[i]) << i;
  }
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
  // Layer 52 meets layer 11 only. Layer 0 meets every layer when it is the first of a
  // pair, but the query's own shape is always the first here, so layer 0 is not seen.
  struct Case {
    float x;
    tl_uint32 layer;
    bool touched;
  };
  const Case cases[] = {{20, 11, true}, {30, 12, false}, {40, 0, false}, {50, 1, false}, {60, 52, false}};
  for (const Case& c : cases) Put(MakeBox(hkVector4(c.x, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, c.layer));
  hkpSphereShape* sphere = new hkpSphereShape(0.3f);
  hkTransform at;
  for (const Case& c : cases) {
    at.m_translation = hkVector4(c.x, 0.6f, 0);
    EXPECT_EQ(World()->ShapeTouchesWorld(sphere, at), c.touched) << c.layer;
  }
  at.m_translation = hkVector4(25, 0.6f, 0);
  EXPECT_FALSE(World()->ShapeTouchesWorld(sphere, at));  // nothing there
  EXPECT_FALSE(World()->ShapeTouchesWorld(nullptr, at));
  sphere->removeReference();
}

TEST_F(SweepTest, TheEnginesMatrixPlacesAShapeByItsColumns) {
  // A long bar turned 45 degrees about y: the engine's matrix sends the bar's +x end
  // along its first column. A post stands there; the matrix read by rows would turn the
  // bar the other way, past the post.
  const Vec4 t = {10, 0, 0, 1}, e = {0, 0.78539816f, 0, 0};
  Mtx34 turned;
  Mtx34FromTranslationEuler(&turned, &t, &e);
  ASSERT_NEAR(std::fabs(turned.m[2][0]), 0.7071f, 1e-4f);
  Put(MakeBox(hkVector4(10 + 2 * turned.m[0][0], 0, 2 * turned.m[2][0]), 0.2f, hkpMotion::MOTION_FIXED, 11));
  const hkTransform placed = NS_ZARN::Matrix34ToKitTransform(turned);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(placed.m_col[c].w, 0) << c;
  EXPECT_EQ(placed.m_translation.x, 10);
  EXPECT_EQ(placed.m_translation.w, 1);
  hkpBoxShape* bar = new hkpBoxShape(hkVector4(2.2f, 0.1f, 0.1f));
  EXPECT_TRUE(World()->ShapeTouchesWorld(bar, placed));
  // Turned the other way, or not at all, it misses the post.
  const Vec4 back = {0, -0.78539816f, 0, 0};
  Mtx34FromTranslationEuler(&turned, &t, &back);
  EXPECT_FALSE(World()->ShapeTouchesWorld(bar, NS_ZARN::Matrix34ToKitTransform(turned)));
  Mtx34 straight;
  Mtx34TranslationFromVec(&straight, &t);
  EXPECT_FALSE(World()->ShapeTouchesWorld(bar, NS_ZARN::Matrix34ToKitTransform(straight)));
  bar->removeReference();
}

}  // namespace zarnphyssweeptest

namespace zarnphyssweeptest {

TEST_F(SweepTest, SphereCastClosestFindsTheSameHitByThePlainBoxAndPhantomPaths) {
  Put(MakeBox(hkVector4(3, 1, 0), 0.5f, hkpMotion::MOTION_FIXED, 1));
  // The box phantom waits far away; each query moves it onto the query's box first.
  int owner = 0;
  NS_ZARN::ZarnPhysAabbPhantomIns* phantom =
      NS_ZARN::ZarnPhysAabbPhantomIns::Create(hkAabb{hkVector4(50, 50, 50), hkVector4(51, 51, 51)}, &owner);
  ASSERT_NE(phantom, nullptr);
  phantom->SetWorld(World());
  phantom->AddToWorld();
  Frame();
  const hkVector4 from(0.2f, 3, 0.1f), dir(0, -6, 0);
  const hkVector4 boxMin(-1, -1, -1), boxMax(1, 4, 1);
  enum Path { kPlain, kBox, kPhantom };
  for (Path path : {kPlain, kBox, kPhantom}) {
    hkpShapeKey key = 77;
    float fraction = 9;
    hkVector4 point, normal;
    const bool box = path != kPlain;
    const hkpCollidable* hit =
        World()->SphereCastClosest(from, dir, 0.5f, 1, box ? &boxMin : nullptr, box ? &boxMax : nullptr,
                                   path == kPhantom ? phantom : nullptr, &key, &fraction, &point, &normal);
    ASSERT_NE(hit, nullptr) << path;
    EXPECT_EQ(hit, ins_.Body(0)->getCollidable()) << path;
    EXPECT_NEAR(fraction, 2.5f / 6, 0.01f) << path;
    EXPECT_NEAR(point.x, 0.2f, 1e-4f) << path;
    EXPECT_NEAR(point.y, 0.5f, 0.05f) << path;
    EXPECT_NEAR(normal.y, 1, 1e-3f) << path;
    EXPECT_EQ(normal.w, 0) << path;
    EXPECT_EQ(mesh_->getSubpartIndex(key), 0) << path;
    EXPECT_LT(mesh_->getTriangleIndex(key), 2) << path;
  }
  // The box paths see only what overlaps the box: the box body at x = 3 (top 1.5) is
  // outside it, so the sphere falls through to the floor, whose box overlaps.
  const hkVector4 overBox(3, 3, 0);
  struct Case {
    const hkVector4* boxMin;
    const hkVector4* boxMax;
    NS_ZARN::ZarnPhysAabbPhantomIns* phantom;
    float fraction;
  };
  const Case cases[] = {{nullptr, nullptr, nullptr, 1.3f / 6},
                        {&boxMin, &boxMax, nullptr, 2.8f / 6},
                        {&boxMin, &boxMax, phantom, 2.8f / 6},
                        {nullptr, nullptr, phantom, 1.3f / 6}};  // a phantom without a box: the plain path
  for (const Case& c : cases) {
    hkpShapeKey key = 77;
    float fraction = 9;
    EXPECT_NE(World()->SphereCastClosest(overBox, dir, 0.2f, 1, c.boxMin, c.boxMax, c.phantom, &key, &fraction), nullptr);
    EXPECT_NEAR(fraction, c.fraction, 0.01f) << (c.boxMin != nullptr) << (c.phantom != nullptr);
    // A box body has no key, nor has its parent: 0. The floor's key names its sub-part.
    EXPECT_EQ(mesh_->getSubpartIndex(key), 0);
  }
  // A miss leaves the outputs alone, by every path.
  for (Path path : {kPlain, kBox, kPhantom}) {
    hkpShapeKey key = 77;
    float fraction = 9;
    hkVector4 point(9, 9, 9, 9), normal(9, 9, 9, 9);
    const hkVector4 farMin(29, -1, -1), farMax(31, 4, 1);
    const bool box = path != kPlain;
    EXPECT_EQ(World()->SphereCastClosest(hkVector4(30, 3, 0), dir, 0.2f, 1, box ? &farMin : nullptr,
                                         box ? &farMax : nullptr, path == kPhantom ? phantom : nullptr, &key,
                                         &fraction, &point, &normal),
              nullptr)
        << path;
    EXPECT_EQ(key, 77u);
    EXPECT_EQ(fraction, 9);
    EXPECT_EQ(point.y, 9);
    EXPECT_EQ(normal.w, 9);
  }
  // The phantom path sweeps only against what the phantom overlaps, and the phantom is
  // left on the query's box: a phantom of layer 52 (which meets layer 11 only) overlaps
  // nothing here.
  phantom->SetCollisionFilterInfo(52);
  EXPECT_EQ(World()->SphereCastClosest(from, dir, 0.5f, 1, &boxMin, &boxMax, phantom), nullptr);
  EXPECT_NE(World()->SphereCastClosest(from, dir, 0.5f, 1, &boxMin, &boxMax, nullptr), nullptr);
  const hkAabb& left = static_cast<const hkpAabbPhantom*>(phantom->GetKitPhantom())->getAabb();
  EXPECT_EQ(left.m_min.x, -1);
  EXPECT_EQ(left.m_max.y, 4);
  phantom->Release();
  Frame();
}

}  // namespace zarnphyssweeptest

namespace zarnphyssweeptest {

TEST(ZarnPhysSweepKey, ALeafWithoutAKeyGivesItsParentsOrZero) {
  constexpr hkpShapeKey kNone = HK_INVALID_SHAPE_KEY;
  struct Case {
    hkpShapeKey leaf;
    bool hasParent;
    hkpShapeKey parent;
    hkpShapeKey expected;
  };
  const Case cases[] = {{5, true, 9, 5}, {0, true, 9, 0}, {kNone, true, 7, 7}, {kNone, true, kNone, 0},
                        {kNone, false, 0, 0}, {0x80000003u, false, 0, 0x80000003u}};
  for (const Case& c : cases) {
    hkpCdBody parent, leaf;
    parent.m_shapeKey = c.parent;
    leaf.m_shapeKey = c.leaf;
    leaf.m_parent = c.hasParent ? &parent : nullptr;
    EXPECT_EQ(NS_ZARN::SweepHitKey(leaf), c.expected) << c.leaf << " " << c.parent;
  }
}

}  // namespace zarnphyssweeptest
