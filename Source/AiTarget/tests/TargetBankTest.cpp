// The target bank's refresh scheduler (bookings, moves to later slots, a full ring, the
// disabled scheduler) and its rebuild timing.
#include <gtest/gtest.h>

#include "Source/AiTarget/TargetBankManImpl.h"

namespace {

using namespace NS_ZARN;

TEST(RefreshScheduler, BookingsGoWhereTheirIntervalFallsOrToTheNextSlotWithRoom) {
  RefreshScheduler s;
  for (int i = 0; i < 7; ++i) s.Step();  // cursor 7
  ASSERT_EQ(7, s.GetCursor());
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(1.0f, s.ScheduleRefresh(1.0f)) << i;
  EXPECT_EQ(3, s.GetSlot(37));
  EXPECT_FLOAT_EQ(1.0f + 1.0f / 30.0f, s.ScheduleRefresh(1.0f));
  EXPECT_EQ(1, s.GetSlot(38));
  // A slot ahead of the end of the ring wraps; the cursor's step clears its slot.
  EXPECT_FLOAT_EQ(3.2f, s.ScheduleRefresh(3.2f));
  EXPECT_EQ(1, s.GetSlot((7 + 96) % 100));
  for (int i = 0; i < 30; ++i) s.Step();
  EXPECT_EQ(3, s.GetSlot(37));
  s.Step();
  EXPECT_EQ(0, s.GetSlot(37));
  // Half a second is 15 whole frames ahead; a full slot there moves the fourth on.
  RefreshScheduler half;
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(0.5f, half.ScheduleRefresh(0.5f)) << i;
  EXPECT_FLOAT_EQ(0.5f + 1.0f / 30.0f, half.ScheduleRefresh(0.5f));
  EXPECT_EQ(3, half.GetSlot(15));
  EXPECT_EQ(1, half.GetSlot(16));
}

TEST(RefreshScheduler, AFullRingBooksNothingAndADisabledOneCountsPastTheMaximum) {
  RefreshScheduler s;
  s.maxPerSlot = 1;
  for (int i = 0; i < 100; ++i) s.ScheduleRefresh(0.0f);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(1, s.GetSlot(i)) << i;
  EXPECT_FLOAT_EQ(0.5f + 100.0f / 30.0f, s.ScheduleRefresh(0.5f));
  for (int i = 0; i < 100; ++i) ASSERT_EQ(1, s.GetSlot(i)) << i;
  s.disabled = true;
  for (int i = 0; i < 300; ++i) EXPECT_FLOAT_EQ(1.0f, s.ScheduleRefresh(1.0f));
  EXPECT_EQ(255, s.GetSlot(30));
}

TEST(TargetBank, TheFirstUpdateRebuildsAndAZeroIntervalRebuildsEveryFrame) {
  TargetBankManImpl* bank = TargetBankManImpl::Create();
  ASSERT_NE(nullptr, bank);
  EXPECT_EQ(bank, TargetBankManImpl::Create());
  bank->Update(1.0f / 30.0f);
  EXPECT_EQ(1, bank->GetRebuildCount());
  // The next one 5 s later (150 frames of 1/30 s, give or take the rounding of the sum).
  int frames = 0;
  while (bank->GetRebuildCount() == 1 && frames < 200) {
    bank->Update(1.0f / 30.0f);
    ++frames;
  }
  EXPECT_GE(frames, 150);
  EXPECT_LE(frames, 151);
  EXPECT_EQ(2, bank->GetRebuildCount());
  bank->rebuildInterval = 0.0f;
  for (int i = 0; i < 4; ++i) bank->Update(1.0f / 30.0f);
  EXPECT_EQ(6, bank->GetRebuildCount());
  // Without a world character manager the list is empty; removing an unlisted character
  // does nothing.
  EXPECT_TRUE(bank->GetCharacters().empty());
  bank->RemoveCharacter(nullptr);
  // The bank's scheduler steps with its updates.
  EXPECT_EQ((1 + frames + 4) % 100, bank->GetScheduler().GetCursor());
  TargetBankManImpl::Destroy();
  EXPECT_EQ(nullptr, TargetBankManImpl::GetInstance());
}

}  // namespace
