// The player characters' links the combat family installs: the lock-on target of the
// attack direction.
#include <gtest/gtest.h>

#include "Source/Game/Chr/PlayerInsLinks.h"
#include "Source/Game/Combat/ActPntManImp.h"
#include "Source/Game/Combat/LockTgtManImp.h"
#include "Source/Game/Combat/PlayerCombatLinks.h"

namespace {

using namespace NS_ZARN;

TEST(PlayerCombatLinks, LockOnTargetIsTheFirstCurrentNodeInLockMode) {
  tl_float32 position[4] = {};
  tl_int32 createValue = -1;
  EXPECT_FALSE(FindLockOnTarget(position, createValue));  // no manager

  ActPntManImp points;
  LockTgtManImp* lock = LockTgtManImp::Create();
  ASSERT_NE(lock, nullptr);
  LockTgtNode* first = lock->AppendNode(points.AddPoint(0x10000002));
  LockTgtNode* second = lock->AppendNode(points.AddPoint(0x10000003));
  ASSERT_TRUE(first && second);
  first->position = {1.0f, 2.0f, 3.0f, 1.0f};
  second->position = {4.0f, 5.0f, 6.0f, 1.0f};
  second->flags |= LockTgtNode::kCurrent;
  EXPECT_FALSE(FindLockOnTarget(position, createValue));  // not in lock mode
  lock->IsLockMode = true;
  ASSERT_TRUE(FindLockOnTarget(position, createValue));
  EXPECT_EQ(position[0], 4.0f);
  EXPECT_EQ(position[2], 6.0f);
  EXPECT_EQ(createValue, 0);  // no character behind the point
  second->flags &= static_cast<tl_uint8>(~LockTgtNode::kCurrent);
  EXPECT_FALSE(FindLockOnTarget(position, createValue));
  LockTgtManImp::Destroy();
}

TEST(PlayerCombatLinks, TheHoldRequestCancelsTheLock) {
  GetPlayerInsLinks().RaiseLockOnHoldRequest();  // no manager: nothing happens
  LockTgtManImp* lock = LockTgtManImp::Create();
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(lock->cancelRequest, 0);
  GetPlayerInsLinks().RaiseLockOnHoldRequest();
  EXPECT_EQ(lock->cancelRequest, 1);
  LockTgtManImp::Destroy();
}

}  // namespace
