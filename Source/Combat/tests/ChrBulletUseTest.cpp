// A character's use record over the bullet manager: a launch makes an emitter from the
// launch record field by field, a renewed use keeps it, an unrenewed one releases it.
#include <gtest/gtest.h>

#include "Source/Chr/ChrActions.h"
#include "Source/Combat/tests/BulletTestSupport.h"

namespace bullettest {

TEST_F(BulletTest, AUseRecordsBulletEntryIsAnEmitter) {
  LoadBullets({{10, RuleRow(paramgen::BulletType()).Set("life", 100).Set("volleySize", 1)}});
  LoadTable(paramgen::MagicType(), {{300, RuleRow(paramgen::MagicType())}});
  ChrIns* owner = MakeChr(1);
  DmyPolyAttachRecord launch;
  launch.ownerHandle = owner->GetHandle();
  launch.bulletId = 10;
  launch.magicId = 300;
  launch.dummyPoly = 7;
  launch.launch[3] = 5.0f;  // the launch point's x
  ChrUseRecord& record = owner->useRecord;
  ASSERT_TRUE(UseRecord::CreateBullet(record, launch));
  ASSERT_NE(record.bulletEntry, -1);
  const BulletEmitter* e = bullets_->FindEmitter(static_cast<tl_uint32>(record.bulletEntry));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->launch.magicId, 300);
  EXPECT_EQ(e->launch.dmyPolyId, 7);
  EXPECT_FLOAT_EQ(e->launch.frameA.m[0][3], 5.0f);
  EXPECT_FALSE(UseRecord::CreateBullet(record, launch));  // one entry per record

  UseRecord::PostUpdate(record);  // renewed this frame: kept
  EXPECT_EQ(e->kept, 1);
  const tl_int32 entry = record.bulletEntry;
  UseRecord::PostUpdate(record);  // not renewed: released
  EXPECT_EQ(record.bulletEntry, -1);
  EXPECT_EQ(bullets_->FindEmitter(static_cast<tl_uint32>(entry)), nullptr);
}

}  // namespace bullettest
