/*
 * Checks how mesh shapes number, validate and return their triangles, how a bounding-volume tree
 * over a mesh answers Bullet ray tests, and how the class registry looks up objects. Square
 * supplies a two-triangle sub-part whose pointers lead into its own arrays. The tests add such
 * parts to a mesh, then go from a shape key, or from Bullet's part and triangle numbers, back to
 * corners and materials. After each test the fixture demands that no kit block is still in use, so
 * a shape left unreleased fails the test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <btBulletCollisionCommon.h>

#include "Platform/Physics/hkpMeshShape.h"

namespace hkpMeshShapeTestFile {

class MallocAllocator : public hkMemoryAllocator {
 public:
  void* blockAlloc(int numBytes) override {
    return std::aligned_alloc(16, (static_cast<std::size_t>(numBytes) + 15) / 16 * 16);
  }
  void blockFree(void* p, int) override { std::free(p); }
};

class MeshKit : public ::testing::Test {
 protected:
  void SetUp() override { hkMemoryInitUtil::initFreeList(&allocator, hkMemorySystem::FrameInfo(0)); }
  // The count is read before quitting because the memory system's instance pointer is null
  // afterwards.
  void TearDown() override {
    EXPECT_EQ(hkMemorySystem::getInstancePtr()->getBlocksInUse(), 0);
    hkMemoryInitUtil::quit();
  }
  MallocAllocator allocator;
};

// A square of two triangles at height y over [-1, 1] x [-1, 1]; vertices packed as
// three floats (stride 12) to show the shape reads the stride.
struct Square {
  // The part stores addresses of this object's members, so a copied Square would still describe
  // the arrays of the one it was copied from.
  explicit Square(float y) {
    const float v[12] = {-1, y, -1, 1, y, -1, 1, y, 1, -1, y, 1};
    for (int i = 0; i < 12; ++i) vertices[i] = v[i];
    part.m_vertexBase = vertices;
    part.m_vertexStriding = 12;
    part.m_numVertices = 4;
    part.m_indexBase = indices;
    part.m_indexStriding = 6;
    part.m_numTriangles = 2;
    part.m_materialIndexBase = materialIndices;
    part.m_materialBase = materials;
    part.m_numMaterials = 2;
    materials[0].m_filterInfo = 7;
    materials[1].m_filterInfo = 9;
  }
  float vertices[12];
  // Both triangles share the diagonal from corner 0 to corner 2 and are wound so that their
  // normals point to +y. Three 16-bit indices per triangle give the stride of 6.
  hkUint16 indices[6] = {0, 2, 1, 0, 3, 2};
  // Crossed on purpose: triangle 0 takes materials[1] with filter info 9 and triangle 1 takes
  // materials[0] with 7, so a lookup that ignored these bytes would show.
  hkUint8 materialIndices[2] = {1, 0};
  hkpMeshMaterial materials[2];
  hkpTrianglesSubpart part;
};

TEST_F(MeshKit, ShapeKeysCarryTheSubpartInTheHighBits) {
  // Twelve bits for the sub-part leave 20 of the key's 32 bits for the triangle, hence the shift
  // by 20 below.
  hkpStorageExtendedMeshShape* mesh = new hkpStorageExtendedMeshShape(12);
  Square a(0), b(2);
  ASSERT_TRUE(mesh->addTrianglesSubpart(a.part));
  ASSERT_TRUE(mesh->addTrianglesSubpart(b.part));
  const hkpShapeKey key = mesh->getShapeKey(1, 1);
  EXPECT_EQ(key, (1u << 20) | 1u);
  EXPECT_EQ(mesh->getSubpartIndex(key), 1);
  EXPECT_EQ(mesh->getTriangleIndex(key), 1);
  hkVector4 c[3];
  ASSERT_TRUE(mesh->getTriangle(key, c));
  // Triangle 1 uses corners 0, 3 and 2, so in the second square it runs (-1, 2, -1), (-1, 2, 1),
  // (1, 2, 1).
  EXPECT_FLOAT_EQ(c[0].x, -1);
  EXPECT_FLOAT_EQ(c[1].z, 1);
  EXPECT_FLOAT_EQ(c[2].y, 2);
  // Sub-part 2 and triangle 2 are each one past the end; a key can be built for them, but reading
  // the triangle fails.
  EXPECT_FALSE(mesh->getTriangle(mesh->getShapeKey(2, 0), c));
  EXPECT_FALSE(mesh->getTriangle(mesh->getShapeKey(0, 2), c));
  // The per-triangle byte picks the material.
  EXPECT_EQ(mesh->getMeshMaterial(mesh->getShapeKey(0, 0))->m_filterInfo, 9u);
  EXPECT_EQ(mesh->getMeshMaterial(mesh->getShapeKey(0, 1))->m_filterInfo, 7u);
  // Keys walk every triangle in order.
  int n = 0;
  // The walk has to jump from key 1, the last triangle of the first sub-part, to 1 << 20, the
  // first of the second.
  for (hkpShapeKey k = mesh->getFirstKey(); k != HK_INVALID_SHAPE_KEY; k = mesh->getNextKey(k)) ++n;
  EXPECT_EQ(n, mesh->getNumChildShapes());
  EXPECT_EQ(n, 4);
  mesh->removeReference();
}

TEST_F(MeshKit, BadSubpartsAreRefusedAndNothingIsAdded) {
  hkpStorageMeshShape* mesh = new hkpStorageMeshShape(12);
  Square bad(0);
  // The first triangle stays valid and the bad index is in the second, so checking the first
  // triangle alone would not catch it.
  bad.indices[4] = 4;  // past the four vertices
  EXPECT_FALSE(mesh->addSubpart(bad.part));
  Square noIndices(0);
  noIndices.part.m_indexBase = nullptr;
  EXPECT_FALSE(mesh->addSubpart(noIndices.part));
  EXPECT_EQ(mesh->getNumSubparts(), 0);
  // A one-bit sub-part index holds two sub-parts.
  hkpStorageMeshShape* small = new hkpStorageMeshShape(1);
  Square s(0);
  EXPECT_TRUE(small->addSubpart(s.part));
  EXPECT_TRUE(small->addSubpart(s.part));
  EXPECT_FALSE(small->addSubpart(s.part));
  EXPECT_EQ(small->getNumSubparts(), 2);
  small->removeReference();
  mesh->removeReference();
}

TEST_F(MeshKit, TheTreeAnswersBulletRaysWithTheMeshKey) {
  hkpStorageExtendedMeshShape* mesh = new hkpStorageExtendedMeshShape();
  Square a(0), b(-3);
  // The lower square goes in first and becomes sub-part 0, which makes the square at y = 0
  // sub-part 1. A lookup that lost the part number would return the wrong height.
  mesh->addTrianglesSubpart(b.part);
  mesh->addTrianglesSubpart(a.part);
  hkpBvTreeShape* tree = new hkpBvTreeShape(mesh);
  mesh->removeReference();  // the tree keeps it
  EXPECT_EQ(tree->getType(), HK_SHAPE_BV_TREE);
  btCollisionObject object;
  object.setCollisionShape(tree->getBulletShape());
  struct Closest : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      // Bullet's closest-hit callback keeps the fraction, point and normal but not the shape info,
      // so the part and triangle are saved here. The info pointer may be null, in which case both
      // become -1.
      part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
      triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    int part = -1, triangle = -1;
  } hit(btVector3(0.5f, 1, 0.2f), btVector3(0.5f, -1, 0.2f));
  btTransform from(btMatrix3x3::getIdentity(), btVector3(0.5f, 1, 0.2f));
  btTransform to(btMatrix3x3::getIdentity(), btVector3(0.5f, -1, 0.2f));
  btCollisionWorld::rayTestSingle(from, to, &object, tree->getBulletShape(), object.getWorldTransform(), hit);
  ASSERT_TRUE(hit.hasHit());
  // The ray runs from y = 1 to y = -1 and crosses y = 0 halfway. It ends above the square at -3,
  // and x = 0.5, z = 0.2 lies off the shared diagonal.
  EXPECT_NEAR(hit.m_closestHitFraction, 0.5f, 1e-5f);
  const hkpShapeKey key = tree->keyFromBullet(hit.part, hit.triangle);
  EXPECT_EQ(mesh->getSubpartIndex(key), 1);
  hkVector4 c[3];
  ASSERT_TRUE(mesh->getTriangle(key, c));
  EXPECT_FLOAT_EQ(c[0].y, 0);
  tree->removeReference();
}

TEST_F(MeshKit, TheRegistryAnswersTheExactClassOnly) {
  static const hkClass base{"hkpStorageMeshShape", nullptr, 112};
  hkVtableClassRegistry& registry = hkVtableClassRegistry::getInstance();
  registry.registerClass<hkpStorageMeshShape>(&base);
  hkpStorageMeshShape* mesh = new hkpStorageMeshShape();
  hkpStorageExtendedMeshShape* other = new hkpStorageExtendedMeshShape();
  EXPECT_EQ(registry.getClassFromVirtualInstance(mesh), &base);
  EXPECT_EQ(registry.getClassFromVirtualInstance(other), nullptr);
  EXPECT_EQ(registry.getClassFromVirtualInstance(nullptr), nullptr);
  static const hkClass derived{"Derived", &base, 128};
  EXPECT_TRUE(derived.isSubclassOf(base));
  EXPECT_FALSE(base.isSubclassOf(derived));
  // The registry is a shared instance, so the entry would otherwise outlast this test.
  registry.unregisterAll();
  mesh->removeReference();
  other->removeReference();
}

}  // namespace hkpMeshShapeTestFile
