/*
 * Starts rumbles through the two character helpers and reads the resulting records back from the
 * manager. A fixture supplies a bank with a single entry and keeps the manager, which is shared by
 * the whole process, absent until the test creates it. The order matters: the refusals without a
 * manager come first, then those for an unknown id, then one start of each kind.
 */
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrRumble.h"
#include "Source/Input/RumbleManImp.h"

namespace NS_ZARN {
namespace chrrumbletest {

// A bank "Default" of one entry, id 5.
class OneEntryBank : public RumbleBankSource {
 public:
  const RumbleBank* FindBank(const tl_wchar*) const override { return &bank_; }

 private:
  RumbleBankEntry entry_{5, 2.0f};
  RumbleBank bank_{&entry_, 1};
};

class ChrRumbleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A manager left by an earlier test would break the checks that nothing starts without one.
    RumbleManImp::Destroy();
    RumbleManImp::SetBankSource(&bank_);
  }
  void TearDown() override {
    // The manager goes first, while the bank it was given is still alive.
    RumbleManImp::Destroy();
    RumbleManImp::SetBankSource(nullptr);
  }
  OneEntryBank bank_;
};

TEST_F(ChrRumbleTest, OriginAndScaledStartsSetTheirFlagsAndPlace) {
  const tl_float32 at[4] = {1.0f, 2.0f, 3.0f, 1.0f};
  // Without a rumble manager nothing starts.
  EXPECT_FALSE(StartRumbleAtOrigin(5, 1));
  EXPECT_FALSE(StartRumbleScaled(5, at, 2.0f, 4.0f));
  RumbleManImp* man = RumbleManImp::Create(TLGetDefaultHeap());
  ASSERT_NE(nullptr, man);
  // An id the bank does not hold starts nothing.
  EXPECT_FALSE(StartRumbleAtOrigin(6, 1));
  EXPECT_FALSE(StartRumbleScaled(6, at, 2.0f, 4.0f));
  ASSERT_TRUE(StartRumbleAtOrigin(5, 3));
  ASSERT_TRUE(StartRumbleScaled(5, at, 2.0f, 4.0f));
  ASSERT_EQ(2, man->GetActiveCount());
  // Running slots follow the order of starting: 0 is the rumble at the origin, 1 the placed one.
  const RumbleIns& pad = man->GetRumble(man->GetRunningSlot(0));
  EXPECT_EQ(0, pad.positional);
  EXPECT_EQ(1, pad.timed);
  EXPECT_EQ(3, pad.groupMask);
  EXPECT_EQ(0.0f, pad.nearRadius);
  EXPECT_EQ(0.0f, pad.farRadius);
  EXPECT_EQ(0.0f, pad.position[0]);
  EXPECT_EQ(1.0f, pad.position[3]);
  const RumbleIns& placed = man->GetRumble(man->GetRunningSlot(1));
  EXPECT_EQ(1, placed.positional);
  EXPECT_EQ(1, placed.timed);
  EXPECT_EQ(1, placed.groupMask);
  EXPECT_EQ(2.0f, placed.nearRadius);
  EXPECT_EQ(4.0f, placed.farRadius);
  EXPECT_EQ(3.0f, placed.position[2]);
  EXPECT_EQ(5, placed.entry->id);
}

}  // namespace chrrumbletest
}  // namespace NS_ZARN
