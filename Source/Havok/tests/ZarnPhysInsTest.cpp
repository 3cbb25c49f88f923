/*
 * Checks how an instance's bodies follow its flags and how the helper functions change them. Want
 * and Disable only record a request; the world's PreUpdate compares the flags with the actual
 * state and adds or removes bodies. The helpers for motion type, quality and filter info work
 * directly on an instance's body list, by index or as a whole, and the motion helpers also read a
 * second list of templates for the original types.
 */
#include <gtest/gtest.h>

#include "Platform/Physics/hkpWorld.h"
#include "Source/Havok/ZarnPhysIns.h"
#include "Source/Havok/tests/HavokTestSupport.h"

namespace zarnphysinstest {

using havoktest::HavokFixture;
using havoktest::TestIns;
using NS_ZARN::ZarnPhysUserData;

class ZarnPhysInsTest : public HavokFixture {};

TEST_F(ZarnPhysInsTest, AWantedButDisabledObjectStaysOutAndLeavesWhenDisabled) {
  int owner = 0;
  TestIns ins(World(), &owner);
  // A neighbour that stays wanted and enabled, to show that disabling one body does not take
  // others of the same instance out.
  const int kept = ins.AddBody(MakeBox(hkVector4(0, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 0));
  const int body = ins.AddBody(MakeBox(hkVector4(3, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 0));
  ins.Want(kept, true);
  ins.Want(body, true);
  ins.Disable(body, true);
  World()->PreUpdate();
  EXPECT_EQ(KitWorld(), ins.Body(kept)->getWorld());
  EXPECT_EQ(nullptr, ins.Body(body)->getWorld());
  // Want is not called again: the wish to be in the world outlives the disabling, and clearing the
  // flag is enough to bring the body back.
  ins.Disable(body, false);
  World()->PreUpdate();
  EXPECT_EQ(KitWorld(), ins.Body(body)->getWorld());
  ins.Disable(body, true);
  World()->PreUpdate();
  EXPECT_EQ(nullptr, ins.Body(body)->getWorld());
  EXPECT_EQ(KitWorld(), ins.Body(kept)->getWorld());
}

TEST_F(ZarnPhysInsTest, MotionTypesFollowTheTemplatesAndBodiesStayInTheWorld) {
  int owner = 0;
  // The templates belong to no world, since they only supply the motion types to compare with.
  TestIns ins(World(), &owner), templates(nullptr, &owner);
  const hkpMotion::MotionType kinds[3] = {hkpMotion::MOTION_FIXED, hkpMotion::MOTION_KEYFRAMED,
                                          hkpMotion::MOTION_DYNAMIC};
  for (int i = 0; i < 3; ++i) {
    templates.AddBody(MakeBox(hkVector4(0, 0, 0), 0.5f, kinds[i], 0));
    // The bodies all start out fixed, so for target 1 the second and third have to change to match
    // their templates.
    ins.Want(ins.AddBody(MakeBox(hkVector4(3.0f * i, 5, 0), 0.5f, hkpMotion::MOTION_FIXED, 0)), true);
  }
  World()->PreUpdate();
  // Target 1 takes the template's type and 5 makes every body fixed. Under 4 the two bodies with
  // moving templates become keyframed, while the one with a fixed template keeps its type. The
  // cases run in order on the same bodies, so one starts from what the last left.
  const struct {
    int target;
    hkpMotion::MotionType expected[3];
  } cases[] = {
      {1, {hkpMotion::MOTION_FIXED, hkpMotion::MOTION_KEYFRAMED, hkpMotion::MOTION_DYNAMIC}},
      {4, {hkpMotion::MOTION_DYNAMIC, hkpMotion::MOTION_KEYFRAMED, hkpMotion::MOTION_KEYFRAMED}},
      {5, {hkpMotion::MOTION_FIXED, hkpMotion::MOTION_FIXED, hkpMotion::MOTION_FIXED}},
  };
  // The first body starts fixed; for target 4 it is made dynamic first to show it is
  // left alone.
  for (const auto& c : cases) {
    if (c.target == 4) ins.Bodies()[0]->setMotionType(hkpMotion::MOTION_DYNAMIC);
    NS_ZARN::SetAllBodiesMotionType(c.target, ins.Bodies(), templates.Bodies());
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(c.expected[i], ins.Body(i)->getMotionType()) << c.target << " " << i;
      EXPECT_EQ(KitWorld(), ins.Body(i)->getWorld());
    }
  }
  // The changed bodies simulate with their new type.
  NS_ZARN::SetAllBodiesMotionType(1, ins.Bodies(), templates.Bodies());
  NS_ZARN::RestoreBodiesMotionType(ins.Bodies(), templates.Bodies());
  EXPECT_EQ(hkpMotion::MOTION_DYNAMIC, ins.Body(2)->getMotionType());
  Frame();
  // Only a body that the kit really simulates as dynamic falls, so this goes further than reading
  // the type back. The fixed one stays at exactly 5.
  EXPECT_LT(ins.Body(2)->getPosition().y, 5.0f);
  EXPECT_EQ(5.0f, ins.Body(0)->getPosition().y);
  // Outside the list nothing happens.
  NS_ZARN::SetBodyMotionType(ins.Bodies(), templates.Bodies(), 5, 3);
  NS_ZARN::SetBodyMotionType(ins.Bodies(), templates.Bodies(), 5, -1);
  // The last valid index, given the same target as the two ignored calls, so the request itself is
  // shown to work.
  NS_ZARN::SetBodyMotionType(ins.Bodies(), templates.Bodies(), 5, 2);
  EXPECT_EQ(hkpMotion::MOTION_FIXED, ins.Body(2)->getMotionType());
}

TEST_F(ZarnPhysInsTest, UserDataQueriesAndFilterInfo) {
  // This body was never given to an instance and has no user data. Its index is -1 because 0 would
  // name a real first body.
  hkpRigidBody* bare = MakeBox(hkVector4(0, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 0);
  EXPECT_EQ(0u, NS_ZARN::GetPhysUserDataKind(bare));
  EXPECT_EQ(-1, NS_ZARN::GetPhysUserDataIndex(bare));
  EXPECT_EQ(nullptr, NS_ZARN::GetPhysUserDataInstance(bare));
  EXPECT_EQ(0u, NS_ZARN::GetPhysUserDataKind(static_cast<const hkpWorldObject*>(nullptr)));
  bare->removeReference();

  int owner = 0;
  TestIns ins(World(), &owner);
  ins.AddBody(MakeBox(hkVector4(0, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 0));
  const int second = ins.AddBody(MakeBox(hkVector4(3, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 0));
  const int joint = ins.AddConstraint(new hkpConstraintInstance(ins.Body(0), ins.Body(second), hkVector4(1.5f, 0, 0)));
  EXPECT_EQ(1u, NS_ZARN::GetPhysUserDataKind(ins.Body(second)));
  EXPECT_EQ(second, NS_ZARN::GetPhysUserDataIndex(ins.Body(second)));
  EXPECT_EQ(&ins, NS_ZARN::GetPhysUserDataInstance(ins.Body(second)));
  (void)joint;

  // Only the first body enters the world, so the calls below are tried on one body inside it and
  // one outside, and both must take the new filter info.
  ins.Want(0, true);
  World()->PreUpdate();
  NS_ZARN::SetBodyFilterInfo(5, ins.Bodies(), 77);  // outside: nothing
  NS_ZARN::SetBodiesFilterInfo(ins.Bodies(), 17);
  EXPECT_EQ(17u, ins.Body(0)->getCollidable()->getCollisionFilterInfo());
  EXPECT_EQ(17u, ins.Body(second)->getCollidable()->getCollisionFilterInfo());
  NS_ZARN::SetBodyQualityType(1, ins.Bodies(), 3);
  EXPECT_EQ(3, ins.Body(second)->getCollidable()->getQualityType());
  NS_ZARN::SetAllBodiesQualityType(ins.Bodies());
  // The single call above addressed index 1, so the value found on body 0 comes from the call for
  // all bodies.
  EXPECT_EQ(1, ins.Body(0)->getCollidable()->getQualityType());
}

}  // namespace zarnphysinstest
