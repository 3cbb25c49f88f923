// The target bank's refresh scheduler (bookings, moves to later slots, a full ring, the
// disabled scheduler) and its rebuild timing.
#include <gtest/gtest.h>

#include "Source/AiTarget/TargetBankManImpl.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"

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

TEST(TargetBank, ItsPageListsTenCharactersAPageAndItsSchedulerTheNextTwentySlots) {
  TargetBankManImpl* bank = TargetBankManImpl::Create();
  ASSERT_NE(nullptr, bank);
  EXPECT_EQ(nullptr, bank->GetDebugPage());  // no game, no debug parent
  DbgMenuStaticLabelNode root{u"root"};
  bank->BuildDebugPage(&root);
  DbgMenuItemNode* page = bank->GetDebugPage();
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(u"TargetBankMan", dbgmenutest::Title(*page));
  ASSERT_EQ(4u, page->GetChildCount());
  EXPECT_EQ(u"ターゲット一覧更新頻度:5.000", dbgmenutest::DrawnLine(*page->GetChild(0)));
  EXPECT_EQ(u"現在の更新時間:5.000", dbgmenutest::DrawnLine(*page->GetChild(1)));
  DbgMenuItem* list = page->GetChild(2);
  dbgmenutest::RecordingDraw draw;
  list->Draw(draw, 0);
  EXPECT_EQ((std::vector<std::u16string>{u"0/0 Num:0\n", u"Empty"}), draw.lines);
  // 25 characters: pages 0 to 2; the commands wrap, hold or go back to 0.
  bank->ReplaceCharacters(std::vector<ChrIns*>(25, nullptr));
  struct {
    tl_int32 from, command, to;
  } kSteps[] = {{0, TargetBankManImpl::kPageNext, 1},           {2, TargetBankManImpl::kPageNext, 0},
                {0, TargetBankManImpl::kPagePrevious, 2},       {1, TargetBankManImpl::kPagePrevious, 0},
                {2, TargetBankManImpl::kPageNextClamped, 2},    {1, TargetBankManImpl::kPageNextClamped, 2},
                {0, TargetBankManImpl::kPagePreviousClamped, 0}, {2, TargetBankManImpl::kPageFirst, 0}};
  for (const auto& c : kSteps) {
    bank->debugPageNumber = c.from;
    bank->StepDebugPage(c.command);
    EXPECT_EQ(c.to, bank->debugPageNumber) << c.from << " " << c.command;
  }
  // The list's own inputs: right with wrap from the last page goes to 0, reset to 0.
  bank->debugPageNumber = 2;
  list->Update(dbgmenutest::Input(DbgMenuInput::kIncrease | DbgMenuInput::kWrapUp), 0);
  EXPECT_EQ(0, bank->debugPageNumber);
  list->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  list->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  list->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(2, bank->debugPageNumber);
  draw.lines.clear();
  list->Draw(draw, 0);
  ASSERT_EQ(6u, draw.lines.size());  // the last page holds five
  EXPECT_EQ(u"2/2 Num:25\n", draw.lines[0]);
  EXPECT_EQ(u"ChrInsID:-1\n", draw.lines[5]);
  list->Update(dbgmenutest::Input(DbgMenuInput::kReset), 0);
  EXPECT_EQ(0, bank->debugPageNumber);
  // The scheduler's page: its two settings and the next 20 slots from the cursor.
  auto* slots = dynamic_cast<DbgMenuItemNode*>(page->GetChild(3));
  ASSERT_NE(nullptr, slots);
  EXPECT_EQ(u"Time Schedular", dbgmenutest::Title(*slots));
  ASSERT_EQ(3u, slots->GetChildCount());
  EXPECT_EQ(u"Max Reserve Size : 3", dbgmenutest::DrawnLine(*slots->GetChild(0)));
  for (int i = 0; i < 95; ++i) bank->GetScheduler().Step();
  bank->ScheduleRefresh(0.1f);  // three frames ahead: slot 98
  draw.lines.clear();
  slots->GetChild(2)->Draw(draw, 0);
  ASSERT_EQ(20u, draw.lines.size());
  EXPECT_EQ(u"Idx:95 = 0\n", draw.lines[0]);
  EXPECT_EQ(u"Idx:98 = 1\n", draw.lines[3]);
  EXPECT_EQ(u"Idx:14 = 0\n", draw.lines[19]);
  TargetBankManImpl::Destroy();
  EXPECT_EQ(0u, root.GetChildCount());  // the page went first
}

}  // namespace
