/*
 * Checks how queries choose among contacts, how a collidable leads back to its owner, and how
 * phantoms and the collision filter enter and leave the world. The camera collector is fed
 * contacts made by hand, while the foot and penetration rays are cast against real shapes. Bodies
 * and phantoms requested through an instance reach the kit world at the next pre-update, so those
 * tests run a Frame or PreUpdate before they look, whereas the phantom batch calls act at once.
 * Kit objects are reference counted: whoever calls new gives its reference back after passing the
 * object on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Physics/hkpMeshShape.h"
#include "Source/Havok/ZarnPhysPhantomIns.h"
#include "Source/Havok/ZarnPhysQuery.h"
#include "Source/Havok/tests/HavokTestSupport.h"

namespace zarnphyscollectortest {

using NS_ZARN::HvkNearestCollideCdPointCollectorForCam;

// The contact's distance travels in the w of the separating normal, which is where getDistance
// reads it. The x position serves as a mark that tells afterwards which contact was kept.
hkpCdPoint Contact(const hkpCdBody* a, const hkpCdBody* b, float distance, float x) {
  hkpCdPoint p;
  p.m_contact.m_position = hkVector4(x, 0, 0, 0);
  p.m_contact.m_separatingNormal = hkVector4(0, 1, 0, distance);
  p.m_cdBodyA = a;
  p.m_cdBodyB = b;
  return p;
}

class CollectorTest : public havoktest::HavokFixture {};

TEST_F(CollectorTest, TheCameraCollectorKeepsTheNearestContactInAnyOrder) {
  hkpSphereShape* own = new hkpSphereShape(0.5f);
  hkpBoxShape* box = new hkpBoxShape(hkVector4(1, 1, 1));
  hkpCdBody self, other;
  self.m_shape = own;
  other.m_shape = box;
  // The nearest contact comes in the middle, first and last, so neither keeping the first nor
  // keeping the latest would pass.
  const float orders[3][3] = {{0.3f, 0.1f, 0.2f}, {0.1f, 0.2f, 0.3f}, {0.3f, 0.2f, 0.1f}};
  for (const auto& order : orders) {
    HvkNearestCollideCdPointCollectorForCam collector(own);
    collector.reset();
    EXPECT_FALSE(collector.hit);
    for (float d : order) {
      // The own shape may come first or second; the other body is the one looked at.
      collector.addCdPoint(Contact(&self, &other, d, d * 10));
      // The swapped contact lies 0.05 farther out, at best 0.15, so it must never replace the 0.1
      // one. Its x of 99 would give it away, where the right contact has 0.1 * 10 = 1.
      collector.addCdPoint(Contact(&other, &self, d + 0.05f, 99));
    }
    EXPECT_TRUE(collector.hit);
    EXPECT_FLOAT_EQ(collector.nearestPoint.getDistance(), 0.1f);
    EXPECT_FLOAT_EQ(collector.nearestPoint.m_position.x, 1.0f);
    // The early-out distance follows the best contact, which lets the kit pass over candidates
    // farther away than that.
    EXPECT_FLOAT_EQ(collector.m_earlyOutDistance, 0.1f);
    collector.reset();
    EXPECT_FALSE(collector.hit);
    // Reset has to widen the limit again. If it stayed at 0.1, a collector used for a second query
    // would miss contacts beyond the old one.
    EXPECT_EQ(collector.m_earlyOutDistance, HvkNearestCollideCdPointCollectorForCam::kFar);
  }
  box->removeReference();
  own->removeReference();
}

TEST_F(CollectorTest, TheCameraCollectorSkipsSeeThroughMaterials) {
  hkpStorageMeshShape* mesh = new hkpStorageMeshShape();
  const float v[12] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  const hkUint16 idx[3] = {0, 1, 2};
  hkpMeshMaterial m[1];
  // The two subparts differ only in this value: 510 is seen through and 310 is not.
  m[0].m_filterInfo = 510;
  hkpTrianglesSubpart part;
  part.m_vertexBase = v;
  part.m_numVertices = 3;
  part.m_indexBase = idx;
  part.m_numTriangles = 1;
  part.m_materialBase = m;
  part.m_numMaterials = 1;
  ASSERT_TRUE(mesh->addSubpart(part));
  // The storage mesh copies the arrays when a subpart is added, so the first keeps 510 although
  // the same material is changed and used again here.
  m[0].m_filterInfo = 310;
  ASSERT_TRUE(mesh->addSubpart(part));
  hkpBvTreeShape* tree = new hkpBvTreeShape(mesh);
  hkpCdBody root, leaf510, leaf310;
  root.m_shape = tree;
  leaf510.m_shape = mesh;
  leaf510.m_shapeKey = mesh->getShapeKey(0, 0);
  // A leaf carries the mesh and a shape key, and its parent link leads up to the body's root
  // shape. The 310 leaf is copied after this line so that it has the same parent.
  leaf510.m_parent = &root;
  leaf310 = leaf510;
  leaf310.m_shapeKey = mesh->getShapeKey(1, 0);
  HvkNearestCollideCdPointCollectorForCam collector(nullptr);
  // Without an own shape the first body is the one looked at, so the second may be null. This
  // contact is nearer than the next, yet skipping it must leave the collector as if it had never
  // arrived.
  collector.addCdPoint(Contact(&leaf510, nullptr, 0.1f, 1));
  EXPECT_FALSE(collector.hit);
  collector.addCdPoint(Contact(&leaf310, nullptr, 0.2f, 2));
  EXPECT_TRUE(collector.hit);
  EXPECT_FLOAT_EQ(collector.nearestPoint.m_position.x, 2);
  // The own shape is never the body looked at: with the mesh as the query's own shape,
  // a contact of the mesh's 510 leaf (first) with a box (second) counts for the box.
  hkpBoxShape* box = new hkpBoxShape(hkVector4(1, 1, 1));
  hkpCdBody boxBody;
  boxBody.m_shape = box;
  HvkNearestCollideCdPointCollectorForCam own(mesh);
  own.reset();
  own.addCdPoint(Contact(&leaf510, &boxBody, 0.1f, 3));
  EXPECT_TRUE(own.hit);
  EXPECT_FLOAT_EQ(own.nearestPoint.m_position.x, 3);
  box->removeReference();
  tree->removeReference();
  mesh->removeReference();
}

TEST_F(CollectorTest, TheFootRayRejectsNearVerticalSurfaces) {
  havoktest::TestIns ins(World(), this);
  struct Case {
    float normalY;
    bool hit;
  };
  // The limit on the normal's y lies between 0.004 and 0.006, a surface about 0.3 degrees off
  // vertical.
  const Case cases[] = {{0.004f, false}, {-0.004f, false}, {0.006f, true}, {1.0f, true}};
  for (const Case& c : cases) {
    // A plane through the origin with normal (nx, normalY, 0).
    const float nx = std::sqrt(1 - c.normalY * c.normalY);
    // Solves nx * x + normalY * y = 0 for x. With normalY 0.006 the wall leans only about 0.006 to
    // each side over its height.
    auto xAt = [&](float y) { return -c.normalY * y / nx; };
    float verts[16];
    const float ys[4] = {-1, -1, 1, 1}, zs[4] = {-1, 1, 1, -1};
    for (int i = 0; i < 4; ++i) {
      // A flat floor for the upright case.
      if (c.normalY == 1.0f) verts[i * 4] = ys[i], verts[i * 4 + 1] = 0;
      else verts[i * 4] = xAt(ys[i]), verts[i * 4 + 1] = ys[i];
      verts[i * 4 + 2] = zs[i];
      verts[i * 4 + 3] = 0;
    }
    const hkUint16 idx[6] = {0, 1, 2, 0, 2, 3};
    hkpTrianglesSubpart part;
    part.m_vertexBase = verts;
    part.m_numVertices = 4;
    part.m_indexBase = idx;
    part.m_numTriangles = 2;
    hkpStorageExtendedMeshShape* mesh = new hkpStorageExtendedMeshShape();
    ASSERT_TRUE(mesh->addTrianglesSubpart(part));
    // The tree holds the mesh and the body holds the tree, so once the local references are given
    // back the body alone keeps both shapes alive.
    hkpRigidBody* body = [&] {
      hkpBvTreeShape* tree = new hkpBvTreeShape(mesh);
      hkpRigidBodyCinfo cinfo;
      cinfo.m_shape = tree;
      cinfo.m_motionType = hkpMotion::MOTION_FIXED;
      cinfo.m_collisionFilterInfo = 1;
      hkpRigidBody* b = new hkpRigidBody(cinfo);
      tree->removeReference();
      return b;
    }();
    mesh->removeReference();
    const int index = ins.AddBody(body);
    ins.Want(index, true);
    Frame();
    NS_ZARN::ZarnFootIkRaycastInterface* ray = new NS_ZARN::ZarnFootIkRaycastInterface();
    ray->collisionFilterInfo = 1;
    hkReal fraction = -1;
    hkVector4 normal;
    const bool upright = c.normalY == 1.0f;
    const hkVector4 from = upright ? hkVector4(0.1f, 1, 0.1f) : hkVector4(1, 0.1f, 0.1f);
    const hkVector4 to = upright ? hkVector4(0.1f, -1, 0.1f) : hkVector4(-1, 0.1f, 0.1f);
    EXPECT_EQ(ray->castRay(from, to, fraction, normal), c.hit) << c.normalY;
    if (c.hit) {
      // The ray runs from x = 1 to x = -1 and meets the wall close to x = 0, halfway. At y = 0.1
      // the 0.006 wall stands at about -0.0006, a fraction of 0.5003, which is within the
      // tolerance.
      EXPECT_NEAR(fraction, 0.5f, 1e-3f);
    }
    ray->removeReference();
    // The surface must be out of the world before the next case, or the next ray could hit this
    // one.
    ins.Want(index, false);
    Frame();
  }
}

TEST_F(CollectorTest, ThePenetrationRayOfAPhantomOutsideTheWorldReportsNothing) {
  hkAabb box{hkVector4(-5, -5, -5), hkVector4(5, 5, 5)};
  hkpAabbPhantom* phantom = new hkpAabbPhantom(box, 46);
  NS_ZARN::ZarnPenetrationRagdollRaycast* ray = new NS_ZARN::ZarnPenetrationRagdollRaycast();
  // Filled with 7 so that a write would show: when the cast returns false, the outputs keep what
  // the caller had in them.
  hkVector4 point(7, 7, 7, 7), normal(7, 7, 7, 7);
  EXPECT_FALSE(ray->castRay(phantom, hkVector4(0, 1, 0), hkVector4(0, -1, 0), point, normal));
  EXPECT_FALSE(ray->castRay(nullptr, hkVector4(0, 1, 0), hkVector4(0, -1, 0), point, normal));
  EXPECT_EQ(point.x, 7);
  EXPECT_EQ(normal.w, 7);
  ray->removeReference();
  phantom->removeReference();
}

TEST_F(CollectorTest, ThePenetrationRaySeesOnlyWhatItsPhantomOverlaps) {
  havoktest::TestIns ins(World(), this);
  const int inside = ins.AddBody(MakeBox(hkVector4(0, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 17));
  const int outside = ins.AddBody(MakeBox(hkVector4(20, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 17));
  // The phantom reaches 2 units from the origin, so it overlaps the first box and not the one at x
  // = 20.
  const int phantom = ins.AddPhantom(new hkpAabbPhantom(hkAabb{hkVector4(-2, -2, -2), hkVector4(2, 2, 2)}, 46));
  for (int i : {inside, outside, phantom}) ins.Want(i, true);
  // Needed before the cast: it puts all three into the world, where the phantom gathers its
  // overlaps, and the ray tests nothing but those.
  Frame();
  const hkpAabbPhantom* kitPhantom = nullptr;
  NS_ZARN::ZarnPenetrationRagdollRaycast* ray = new NS_ZARN::ZarnPenetrationRagdollRaycast();
  kitPhantom = static_cast<const hkpAabbPhantom*>(ins.PhantomAt(phantom));
  hkVector4 point, normal;
  ASSERT_TRUE(ray->castRay(kitPhantom, hkVector4(0, 2, 0, 1), hkVector4(0, -2, 0, 1), point, normal));
  EXPECT_NEAR(point.y, 0.5f, 0.06f);
  EXPECT_NEAR(point.w, 1, 1e-5f);
  EXPECT_NEAR(normal.y, 1, 1e-3f);
  // This ray goes straight through the second box, which is in the world, so a miss can only come
  // from the phantom not overlapping it.
  EXPECT_FALSE(ray->castRay(kitPhantom, hkVector4(20, 2, 0, 1), hkVector4(20, -2, 0, 1), point, normal));
  ray->removeReference();
}

}  // namespace zarnphyscollectortest

namespace zarnphyscollectortest {

TEST_F(CollectorTest, ACollidableLeadsToItsObjectAndInstanceOnlyForEntitiesAndPhantoms) {
  havoktest::TestIns ins(World(), this);
  const int b = ins.AddBody(MakeBox(hkVector4(0, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 1));
  const int p = ins.AddPhantom(new hkpAabbPhantom(hkAabb{hkVector4(-1, -1, -1), hkVector4(1, 1, 1)}, 0));
  const hkpCollidable* bodyCollidable = ins.Body(b)->getCollidable();
  const hkpCollidable* phantomCollidable = ins.PhantomAt(p)->getCollidable();
  // In Havok a collidable finds its owner through an offset that means something only when it is
  // embedded in a world object. The kind has to be checked first, because on a loose collidable
  // the same step would give a pointer to nothing.
  EXPECT_EQ(NS_ZARN::GetCollidableWorldObject(bodyCollidable), ins.Body(b));
  EXPECT_EQ(NS_ZARN::GetCollidableInstance(bodyCollidable), &ins);
  EXPECT_EQ(NS_ZARN::GetCollidableWorldObject(phantomCollidable), ins.PhantomAt(p));
  EXPECT_EQ(NS_ZARN::GetCollidableInstance(phantomCollidable), &ins);
  hkpCollidable loose;  // a query's own collidable: no broad-phase kind
  EXPECT_EQ(NS_ZARN::GetCollidableWorldObject(&loose), nullptr);
  EXPECT_EQ(NS_ZARN::GetCollidableInstance(&loose), nullptr);
  EXPECT_EQ(NS_ZARN::GetCollidableInstance(nullptr), nullptr);
}

}  // namespace zarnphyscollectortest

namespace zarnphyscollectortest {

TEST_F(CollectorTest, PhantomInstancesJoinAndLeaveTheWorldInOneBatch) {
  hkAabb box{hkVector4(-1, -1, -1), hkVector4(1, 1, 1)};
  NS_ZARN::ZarnPhysAabbPhantomIns* a = NS_ZARN::ZarnPhysAabbPhantomIns::Create(box, this);
  NS_ZARN::ZarnPhysAabbPhantomIns* b = NS_ZARN::ZarnPhysAabbPhantomIns::Create(box, this);
  ASSERT_TRUE(a && b);
  // The null in the middle must be passed over without ending the list: the batch below counts 2,
  // not 3.
  NS_ZARN::ZarnPhysPhantomIns* list[3] = {a, nullptr, b};
  TakeLog();
  World()->AddPhantomInstances(list, 3);
  EXPECT_EQ(a->GetWorld(), World());
  EXPECT_EQ(b->GetKitPhantom()->getWorld(), KitWorld());
  std::vector<hkpWorldCallRecord> log = TakeLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].call, HK_CALL_ADD_PHANTOM_BATCH);
  EXPECT_EQ(log[0].count, 2);
  World()->RemovePhantomInstance(a);
  EXPECT_EQ(a->GetWorld(), nullptr);
  EXPECT_EQ(a->GetKitPhantom()->getWorld(), nullptr);
  TakeLog();
  World()->RemovePhantomInstances(list, 3);
  log = TakeLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].call, HK_CALL_REMOVE_PHANTOM_BATCH);
  // The first instance has already left on its own, so the same list now yields a batch of one.
  EXPECT_EQ(log[0].count, 1);
  EXPECT_EQ(b->GetWorld(), nullptr);
  a->Release();
  b->Release();
  Frame();
}

}  // namespace zarnphyscollectortest

namespace zarnphyscollectortest {

TEST_F(CollectorTest, TheWorldWrapperSetsAndClearsItsFilter) {
  hkpCollisionFilter* installed = KitWorld()->getCollisionFilter();
  ASSERT_NE(installed, nullptr);
  // Keeps the filter alive while the world has let go of it, so that it can be installed again
  // below.
  installed->addReference();
  World()->SetCollisionFilter(nullptr);  // nothing happens
  EXPECT_EQ(KitWorld()->getCollisionFilter(), installed);
  World()->ClearCollisionFilter();
  EXPECT_EQ(KitWorld()->getCollisionFilter(), nullptr);
  World()->SetCollisionFilter(installed);
  EXPECT_EQ(KitWorld()->getCollisionFilter(), installed);
  installed->removeReference();
}

}  // namespace zarnphyscollectortest

namespace zarnphyscollectortest {

TEST_F(CollectorTest, AShapePhantomJoinsAndLeavesThroughTheWorldAtTheNextPreUpdate) {
  World()->AddInstance(nullptr);
  World()->RemoveInstance(nullptr);
  EXPECT_TRUE(World()->GetPendingInstances().empty());
  hkpSphereShape* sphere = new hkpSphereShape(1.0f);
  NS_ZARN::ZarnPhysShapePhantomIns* phantom = NS_ZARN::ZarnPhysShapePhantomIns::Create(sphere, 2, this);
  sphere->removeReference();
  ASSERT_NE(phantom, nullptr);
  World()->AddInstance(phantom);
  EXPECT_EQ(phantom->GetWorld(), World());
  // Requested, not done: the kit world takes it at the next pre-update.
  EXPECT_EQ(phantom->GetKitPhantom()->getWorld(), nullptr);
  EXPECT_EQ(World()->GetPendingInstances().size(), 1u);
  World()->PreUpdate();
  EXPECT_EQ(phantom->GetKitPhantom()->getWorld(), KitWorld());
  // Removing keeps the instance's world and takes the phantom out at the next pre-update.
  phantom->SetWorld(nullptr);
  World()->RemoveInstance(phantom);
  // The instance's world was set to null just before, so a match here means that RemoveInstance
  // wrote it back.
  EXPECT_EQ(phantom->GetWorld(), World());
  EXPECT_EQ(phantom->GetKitPhantom()->getWorld(), KitWorld());
  World()->PreUpdate();
  EXPECT_EQ(phantom->GetKitPhantom()->getWorld(), nullptr);
  phantom->Release();
  Frame();
}

}  // namespace zarnphyscollectortest
