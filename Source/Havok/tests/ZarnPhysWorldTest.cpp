/*
 * Checks how the world object turns the wishes of its instances into calls on the physics world.
 * The tests mark objects as wanted or unwanted, run PreUpdate and compare the recorded calls or
 * the bodies' world pointers. A wish only queues its instance and PreUpdate carries it out, so the
 * call log is emptied before the run under test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Physics/hkpWorld.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Havok/tests/HavokTestSupport.h"

namespace zarnphysworldtest {

using havoktest::HavokFixture;
using havoktest::TestIns;

class ZarnPhysWorldTest : public HavokFixture {};

TEST_F(ZarnPhysWorldTest, BodiesOfOneFrameArriveInBatchesOfSixtyFour) {
  int owner = 0;
  TestIns a(World(), &owner), b(World(), &owner);
  // Of the 130 boxes, 100 go to a and 30 to b. Batching each instance alone would give 64, 36 and
  // 30; the expected 64, 64 and 2 show that one batch can hold bodies of both.
  for (int i = 0; i < 130; ++i) {
    TestIns& ins = i < 100 ? a : b;
    ins.Want(ins.AddBody(MakeBox(hkVector4(3.0f * i, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 0)), true);
  }
  EXPECT_EQ(2u, World()->GetPendingInstances().size());
  // Drop what was recorded so far, so that the log holds just the calls of this pre-update.
  TakeLog();
  World()->PreUpdate();
  const std::vector<hkpWorldCallRecord> log = TakeLog();
  ASSERT_EQ(3u, log.size());
  for (const hkpWorldCallRecord& r : log) EXPECT_EQ(HK_CALL_ADD_ENTITY_BATCH, r.call);
  EXPECT_EQ(64, log[0].count);
  EXPECT_EQ(64, log[1].count);
  EXPECT_EQ(2, log[2].count);
  EXPECT_EQ(130, KitWorld()->getNumEntities());
  EXPECT_TRUE(World()->GetPendingInstances().empty());
  EXPECT_EQ(0, a.GetChangeFlags());
}

TEST_F(ZarnPhysWorldTest, EveryRemovalReachesTheWorldBeforeAnyAddition) {
  int owner = 0;
  TestIns first(World(), &owner), second(World(), &owner);
  // Objects of every kind, half in the world from an earlier frame.
  std::vector<int> early, late;
  for (TestIns* ins : {&first, &second}) {
    const int b1 = ins->AddBody(MakeBox(hkVector4(0, 0, 0), 0.5f, hkpMotion::MOTION_DYNAMIC, 0));
    const int b2 = ins->AddBody(MakeBox(hkVector4(0, 3, 0), 0.5f, hkpMotion::MOTION_DYNAMIC, 0));
    const int b3 = ins->AddBody(MakeBox(hkVector4(0, 6, 0), 0.5f, hkpMotion::MOTION_DYNAMIC, 0));
    const int p1 = ins->AddPhantom(new hkpAabbPhantom(hkAabb{{0, 0, 0}, {1, 1, 1}}, 0));
    const int p2 = ins->AddPhantom(new hkpAabbPhantom(hkAabb{{0, 0, 0}, {1, 1, 1}}, 0));
    const int c1 = ins->AddConstraint(new hkpConstraintInstance(ins->Body(b1), ins->Body(b2), hkVector4(0, 1.5f, 0)));
    const int c2 = ins->AddConstraint(new hkpConstraintInstance(ins->Body(b2), ins->Body(b3), hkVector4(0, 4.5f, 0)));
    const int a1 = ins->AddAction(new hkpAction());
    const int a2 = ins->AddAction(new hkpAction());
    for (int i : {b1, b2, p1, c1, a1}) ins->Want(i, true);
    // Both passes add objects in the same order, so the indices agree and the lists of the last
    // pass serve both instances. All kinds of object share one index range, with b1, b2 and b3 at
    // 0, 1 and 2.
    late = {b3, p2, c2, a2};
    early = {b1, p1, c1, a1};
  }
  World()->PreUpdate();
  TakeLog();
  // First: the early ones leave, the late ones come. Second: the reverse.
  for (int i : early) first.Want(i, false);
  for (int i : late) first.Want(i, true);
  first.Want(1, true);  // an unchanged wish adds nothing
  // Index 2 is b3. It stays unwanted here, so the entity addition below counts one body, while
  // this instance's constraint c2 is still added.
  for (int i : late) second.Want(i, i == 2 ? false : true);
  for (int i : early) second.Want(i, false);
  World()->PreUpdate();
  const std::vector<hkpWorldCallRecord> log = TakeLog();
  // Removal runs from actions through constraints and phantoms to bodies, and addition runs the
  // other way round, so constraints go before the bodies' batch leaves and come after the new one
  // is in.
  const std::vector<hkpWorldCall> expected = {
      HK_CALL_REMOVE_ACTION,     HK_CALL_REMOVE_ACTION,       HK_CALL_REMOVE_CONSTRAINT, HK_CALL_REMOVE_CONSTRAINT,
      HK_CALL_REMOVE_PHANTOM_BATCH, HK_CALL_REMOVE_ENTITY_BATCH, HK_CALL_ADD_ENTITY_BATCH,  HK_CALL_ADD_PHANTOM_BATCH,
      HK_CALL_ADD_CONSTRAINT,    HK_CALL_ADD_CONSTRAINT,      HK_CALL_ADD_ACTION,        HK_CALL_ADD_ACTION};
  ASSERT_EQ(expected.size(), log.size());
  for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(expected[i], log[i].call) << i;
  EXPECT_EQ(2, log[4].count);  // the phantoms of both instances, in one call
  EXPECT_EQ(2, log[5].count);  // b1 of both
  EXPECT_EQ(1, log[6].count);  // b3 of the first (the second's is neither wanted nor in)
  EXPECT_EQ(2, log[7].count);
  EXPECT_EQ(KitWorld(), first.Body(2)->getWorld());
  EXPECT_EQ(nullptr, second.Body(2)->getWorld());
  EXPECT_EQ(2, KitWorld()->getNumConstraints());
  EXPECT_EQ(2, KitWorld()->getNumActions());
}

TEST_F(ZarnPhysWorldTest, AnInstanceRequestedTwiceIsQueuedOnceAndBothChangesApply) {
  int owner = 0;
  TestIns ins(World(), &owner);
  const int b1 = ins.AddBody(MakeBox(hkVector4(0, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 0));
  const int b2 = ins.AddBody(MakeBox(hkVector4(5, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 0));
  ins.Want(b1, true);
  ins.Want(b2, true);
  // Two wishes have already queued the instance; this third request and the null one must leave
  // the list at one entry.
  World()->QueueInstance(&ins);
  World()->QueueInstance(nullptr);
  EXPECT_EQ(1u, World()->GetPendingInstances().size());
  EXPECT_EQ(nullptr, ins.Body(b1)->getWorld());  // nothing before the pre-update
  World()->PreUpdate();
  EXPECT_EQ(KitWorld(), ins.Body(b1)->getWorld());
  EXPECT_EQ(KitWorld(), ins.Body(b2)->getWorld());

  // Without a world nothing is queued; the wish is kept for later.
  TestIns loose(nullptr, &owner);
  const int b3 = loose.AddBody(MakeBox(hkVector4(9, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 0));
  loose.Want(b3, true);
  EXPECT_EQ(0, loose.GetChangeFlags() & NS_ZARN::ZarnPhysIns::kQueued);
  loose.SetWorld(World());
  // The wish made without a world left no queue entry, so the update is requested again now that a
  // world is set.
  loose.RequestWorldUpdate();
  World()->PreUpdate();
  EXPECT_EQ(KitWorld(), loose.Body(b3)->getWorld());
}

}  // namespace zarnphysworldtest
