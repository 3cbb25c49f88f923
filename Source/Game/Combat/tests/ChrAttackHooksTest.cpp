// A character's attack slot over the damage manager: kept while the time-act events renew
// it, ended in the post-update of the first frame they do not.
#include <gtest/gtest.h>

#include "Source/Game/Chr/ChrActionLinks.h"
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

// A time-act attack through the damage manager: the instance is built from the
// behaviour's attack row with the enemy's own answers (attack value = its number 0), kept
// while the same behaviour renews it, replaced when the slot's behaviour changes.
TEST_F(DmgTest, TimeActAttacksOpenOneInstancePerBehaviour) {
  using paramgen::RuleRow;
  LoadTable(paramgen::AtkParamType(false),
            {{100, RuleRow(paramgen::AtkParamType(false)).Set("radius0", 0.3).Set("dmyPolyA0", 7).Set("magicPhysical", 50)}});
  LoadTable(paramgen::BehaviorParamType(false),
            {{200000500, RuleRow(paramgen::BehaviorParamType(false)).Set("refId", 100)},
             {200000501, RuleRow(paramgen::BehaviorParamType(false)).Set("refId", 100)},
             {200000502, RuleRow(paramgen::BehaviorParamType(false)).Set("refId", 100).Set("noAttack", 1)}});
  ChrIns* owner = MakeChr(1);
  chr_.dmyPolys[owner][7] = {At(0, 50, 0)};
  for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(owner->StartAttack(200000500, 0, 2, 0)) << frame;
  const tl_int32 first = owner->attackSlots[2].handle;
  ASSERT_NE(first, -1);
  EXPECT_EQ(man_->CountActivePooled(), 1);
  const DmgIns* ins = man_->FindAttackByHandle(static_cast<tl_uint32>(first));
  ASSERT_NE(ins, nullptr);
  EXPECT_EQ(ins->info_.behaviorId, 200000500);
  EXPECT_FLOAT_EQ(ins->info_.attackValues[0], 50.0f);
  EXPECT_FLOAT_EQ(ins->remaining_, 10000.0f);

  ASSERT_TRUE(owner->StartAttack(200000501, 0, 2, 0));
  EXPECT_NE(owner->attackSlots[2].handle, first);
  ins = man_->FindAttackByHandle(static_cast<tl_uint32>(first));
  EXPECT_TRUE(!ins || !ins->IsRunning());
  // A behaviour that names a bullet opens no melee attack.
  EXPECT_FALSE(owner->StartAttack(200000502, 0, 3, 0));
  EXPECT_EQ(owner->attackSlots[3].handle, -1);
}

// A throw attack sits on the partner at the offset.
TEST_F(DmgTest, AThrowAttackIsAnchoredOnThePartner) {
  using paramgen::RuleRow;
  LoadTable(paramgen::AtkParamType(false), {{100, RuleRow(paramgen::AtkParamType(false)).Set("radius0", 0.3)}});
  LoadTable(paramgen::BehaviorParamType(false), {{200000600, RuleRow(paramgen::BehaviorParamType(false)).Set("refId", 100)}});
  ChrIns* thrower = MakeChr(1);
  ChrIns* partner = MakeChr(2);
  const tl_float32 offset[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  GetChrActionLinks().ThrowAttack(200000600, *thrower, *partner, offset);
  ASSERT_EQ(man_->CountActivePooled(), 1);
  const DmgIns* ins = man_->GetActiveList();
  ASSERT_NE(ins, nullptr);
  EXPECT_EQ(ins->info_.behaviorId, 200000600);
  ASSERT_NE(ins->anchor_, nullptr);
  EXPECT_EQ(ins->anchor_->entity, static_cast<tl_uint32>(partner->GetHandle()));
  EXPECT_FLOAT_EQ(ins->anchor_->offset.y, 1.0f);
}

}  // namespace dmgtest
