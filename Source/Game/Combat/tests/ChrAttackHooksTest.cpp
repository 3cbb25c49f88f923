// A character's attack slot over the damage manager: kept while the time-act events renew
// it, ended in the post-update of the first frame they do not.
#include <gtest/gtest.h>

#include "Source/Game/Chr/ChrIns.h"
#include "Source/Game/Combat/tests/DmgTestSupport.h"

namespace dmgtest {

TEST_F(DmgTest, AnAttackSlotNotRenewedEndsItsAttack) {
  ChrIns* owner = MakeChr(1);
  const tl_uint32 h = man_->CreateAttack(FixedInfo(), 0.5f, owner, kNoAttack);
  ASSERT_NE(h, kNoAttack);
  owner->attackSlots[0] = {static_cast<tl_int32>(h), 1};
  owner->PostUpdate(kDt);
  EXPECT_EQ(owner->attackSlots[0].handle, static_cast<tl_int32>(h));
  EXPECT_TRUE(man_->FindAttackByHandle(h)->IsRunning());
  owner->PostUpdate(kDt);
  EXPECT_EQ(owner->attackSlots[0].handle, -1);
  const DmgIns* ins = man_->FindAttackByHandle(h);
  EXPECT_TRUE(!ins || !ins->IsRunning());
  // A stale handle is not live.
  owner->attackSlots[1] = {static_cast<tl_int32>(h) + 1, 0};
  owner->PostUpdate(kDt);
  EXPECT_EQ(owner->attackSlots[1].handle, static_cast<tl_int32>(h) + 1);
}

}  // namespace dmgtest
