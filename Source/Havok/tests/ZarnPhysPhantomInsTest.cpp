/*
 * Runs phantom instances against a live physics world, from joining to release. A request to join
 * or leave waits in the world's pending list until PreUpdate or Frame carries it out, so the tests
 * step the world before they look at the kit phantom. Counts of engine calls come from the log,
 * which TakeLog empties as it reads. Release behaves in two ways, at once or over two deferred
 * runs, depending on whether a test has created the deferred-delete manager.
 */
#include <gtest/gtest.h>

#include "Platform/Physics/hkpWorld.h"
#include "Source/Havok/ZarnPhysPhantomIns.h"
#include "Source/Havok/tests/HavokTestSupport.h"
#include "Source/Sys/DelayDeleteManImp.h"

namespace zarnphysphantominstest {

using havoktest::HavokFixture;
using havoktest::TestIns;
using NS_ZARN::ZarnPhysAabbPhantomIns;
using NS_ZARN::ZarnPhysShapePhantomIns;

class ZarnPhysPhantomInsTest : public HavokFixture {
 protected:
  // Derived destructors run first, so a manager made by a test is gone before the base fixture
  // comes down, and the next test starts without one.
  ~ZarnPhysPhantomInsTest() override { NS_ZARN::DelayDeleteManImp::DestroyForTesting(); }
};

TEST_F(ZarnPhysPhantomInsTest, APhantomJoinsOnceLeavesAndOnlyStoresFilterInfoOutsideTheWorld) {
  int owner = 0;
  ZarnPhysAabbPhantomIns* phantom = ZarnPhysAabbPhantomIns::Create(hkAabb{{0, 0, 0}, {1, 1, 1}}, &owner);
  ASSERT_NE(nullptr, phantom);
  EXPECT_EQ(2, phantom->GetOwnerKind());
  EXPECT_EQ(2u, NS_ZARN::GetPhysUserDataKind(phantom->GetKitPhantom()));
  EXPECT_EQ(phantom, NS_ZARN::GetPhysUserDataInstance(phantom->GetKitPhantom()));
  EXPECT_EQ(0, NS_ZARN::GetPhysUserDataIndex(phantom->GetKitPhantom()));

  phantom->SetCollisionFilterInfo(46);
  EXPECT_EQ(46u, phantom->GetKitPhantom()->getCollidable()->getCollisionFilterInfo());

  phantom->AddToWorld();  // no world: the wish is kept, nothing is queued
  EXPECT_TRUE(World()->GetPendingInstances().empty());
  phantom->SetWorld(World());
  phantom->AddToWorld();
  phantom->AddToWorld();
  EXPECT_EQ(1u, World()->GetPendingInstances().size());
  // Emptied here so that the next read covers just the two PreUpdate calls: one batch add for the
  // first, nothing for the second.
  TakeLog();
  World()->PreUpdate();
  EXPECT_EQ(KitWorld(), phantom->GetKitPhantom()->getWorld());
  // Already in the world: asking again adds nothing.
  phantom->AddToWorld();
  World()->PreUpdate();
  std::vector<hkpWorldCallRecord> log = TakeLog();
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ(HK_CALL_ADD_PHANTOM_BATCH, log[0].call);

  // The log was last emptied before this change, so the single record expected further down also
  // shows that new filter info in the world leaves no record there.
  phantom->SetCollisionFilterInfo(17);
  EXPECT_EQ(17u, phantom->GetKitPhantom()->getCollidable()->getCollisionFilterInfo());
  phantom->RemoveFromWorld();
  World()->PreUpdate();
  EXPECT_EQ(nullptr, phantom->GetKitPhantom()->getWorld());
  // Neither wanted nor in the world: nothing.
  phantom->RemoveFromWorld();
  World()->PreUpdate();
  log = TakeLog();
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ(HK_CALL_REMOVE_PHANTOM_BATCH, log[0].call);
  phantom->Release();
}

TEST_F(ZarnPhysPhantomInsTest, TransformsAndPositions) {
  int owner = 0;
  // Starts at 9 so that a getter that wrote nothing would be noticed.
  float position[4] = {9, 9, 9, 9};
  float matrix[16] = {};
  ZarnPhysAabbPhantomIns* box = ZarnPhysAabbPhantomIns::Create(hkAabb{{0, 0, 0}, {1, 1, 1}}, &owner);
  box->GetPosition(position);
  // The box's centre is at 0.5 on each axis, so the zeros show that the centre is not what is
  // reported.
  EXPECT_EQ((std::vector<float>{0, 0, 0, 1}), std::vector<float>(position, position + 4));
  box->GetTransform(matrix);
  EXPECT_EQ(1.0f, matrix[0]);
  EXPECT_EQ(1.0f, matrix[15]);
  EXPECT_EQ(0.0f, matrix[1]);
  EXPECT_EQ(0, box->SetTransform(matrix));
  box->Release();

  hkpSphereShape* sphere = new hkpSphereShape(1.0f);
  ZarnPhysShapePhantomIns* shape = ZarnPhysShapePhantomIns::Create(sphere, 3, &owner);
  EXPECT_EQ(3, sphere->getReferenceCount());  // ours, the instance's and the kit phantom's
  EXPECT_EQ(3, shape->GetOwnerKind());
  // Four floats per column: x turns to +y, y to -x, and the last column is the translation. A
  // transposed copy would not compare equal.
  const float placed[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
  shape->SetTransform(placed);
  shape->GetTransform(matrix);
  EXPECT_EQ(std::vector<float>(placed, placed + 16), std::vector<float>(matrix, matrix + 16));
  shape->GetPosition(position);
  EXPECT_EQ((std::vector<float>{4, 5, 6, 1}), std::vector<float>(position, position + 4));
  // Without a kit phantom the getters still write: the position becomes all zeros, even w, and the
  // matrix becomes the identity. It held 0 at element 5 and 4 at element 12 before.
  shape->DropKitPhantom();
  shape->GetPosition(position);
  EXPECT_EQ((std::vector<float>{0, 0, 0, 0}), std::vector<float>(position, position + 4));
  shape->GetTransform(matrix);
  EXPECT_EQ(1.0f, matrix[5]);
  EXPECT_EQ(0.0f, matrix[12]);
  shape->SetCollisionFilterInfo(5);  // no kit phantom: nothing
  shape->Release();
  EXPECT_EQ(1, sphere->getReferenceCount());
  sphere->removeReference();
}

TEST_F(ZarnPhysPhantomInsTest, ReleaseGoesThroughTheFirstDeferredList) {
  NS_ZARN::DelayDeleteManImp* deletes = NS_ZARN::DelayDeleteManImp::Create();
  int owner = 0;
  ZarnPhysAabbPhantomIns* phantom = ZarnPhysAabbPhantomIns::Create(hkAabb{{0, 0, 0}, {1, 1, 1}}, &owner);
  phantom->SetWorld(World());
  phantom->AddToWorld();
  World()->PreUpdate();
  hkpPhantom* kit = phantom->GetKitPhantom();
  // Our own reference keeps the kit phantom readable after the instance is deleted.
  kit->addReference();
  EXPECT_EQ(0, phantom->Release());
  EXPECT_EQ(0u, kit->getUserData());  // nothing leads back to the instance any more
  // Release queued the removal itself; the test never called RemoveFromWorld.
  EXPECT_EQ(1u, World()->GetPendingInstances().size());
  World()->PreUpdate();  // the next frame's step takes it out of the world
  EXPECT_EQ(nullptr, kit->getWorld());
  deletes->Run();
  EXPECT_EQ(2, kit->getReferenceCount());  // ours, the instance's: not deleted yet
  deletes->Run();
  EXPECT_EQ(1, kit->getReferenceCount());  // deleted in the second run
  kit->removeReference();
}

TEST_F(ZarnPhysPhantomInsTest, AnAabbPhantomReportsWhatItOverlaps) {
  int owner = 0, other = 0;
  TestIns bodies(World(), &other);
  const int near = bodies.AddBody(MakeBox(hkVector4(0, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 17));
  const int far = bodies.AddBody(MakeBox(hkVector4(10, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 17));
  // Spans x from 0 to 1 and so overlaps the phantom's box as the near body does; only its layer
  // keeps it out of the result.
  const int hidden = bodies.AddBody(MakeBox(hkVector4(0.5f, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 29));
  for (int i : {near, far, hidden}) bodies.Want(i, true);
  ZarnPhysAabbPhantomIns* phantom = ZarnPhysAabbPhantomIns::Create(hkAabb{{-1, -1, -1}, {1, 1, 1}}, &owner);
  phantom->SetCollisionFilterInfo(46);  // layer 46 meets 17, not 29
  phantom->SetWorld(World());
  phantom->AddToWorld();
  Frame();
  const hkpCollidable* seen[4] = {};
  ASSERT_EQ(1, phantom->GetKitPhantom()->getOverlappingCollidables(seen, 4));
  EXPECT_EQ(bodies.Body(near)->getCollidable(), seen[0]);
  // The box moves to x 9 to 11, onto the far body and off the near one. The 7s in w must not reach
  // the kit phantom, which gets 0 there.
  NS_ZARN::SetAabb(hkAabb{{9, -1, -1, 7}, {11, 1, 1, 7}}, phantom);
  const hkAabb& box = static_cast<hkpAabbPhantom*>(phantom->GetKitPhantom())->getAabb();
  EXPECT_EQ(0.0f, box.m_min.w);
  EXPECT_EQ(0.0f, box.m_max.w);
  // The overlaps are read again only after another frame has run with the moved box.
  Frame();
  ASSERT_EQ(1, phantom->GetKitPhantom()->getOverlappingCollidables(seen, 4));
  EXPECT_EQ(bodies.Body(far)->getCollidable(), seen[0]);
  // Without the deferred deletes it goes at once, out of the world and the pending list.
  phantom->Release();
  EXPECT_EQ(0, KitWorld()->getNumPhantoms());
  // Steps once more after the delete: an entry left in the pending list would lead to a deleted
  // instance.
  World()->PreUpdate();
}

}  // namespace zarnphysphantominstest
