// The world talk manager: its current entry, the talk value pair and the talk queue.
#include <gtest/gtest.h>

#include "Source/Talk/WorldTalkManImpl.h"

namespace {

using NS_ZARN::WorldTalkManImpl;

TEST(WorldTalkMan, CurrentEntryReadsTheTableAtTheIndex) {
  WorldTalkManImpl talk;
  // With no table set there is nothing to index, so the result is -1, not a read through a missing
  // table.
  EXPECT_EQ(talk.GetCurrentEntry(), -1);
  const tl_int32 table[3] = {70, 71, 72};
  talk.SetEntryTable(table, 3);
  EXPECT_EQ(talk.GetCurrentEntry(), 70);
  talk.SetCurrentIndex(2);
  EXPECT_EQ(talk.GetCurrentEntry(), 72);
  // Index 3 equals the table's count, one past the last entry 72, so the upper bound is exclusive.
  talk.SetCurrentIndex(3);
  EXPECT_EQ(talk.GetCurrentEntry(), -1);
  talk.SetCurrentIndex(-1);
  EXPECT_EQ(talk.GetCurrentEntry(), -1);
}

TEST(WorldTalkMan, TalkValueKeepsTheFormerOne) {
  WorldTalkManImpl talk;
  talk.SetTalkValue(5);
  // The second call moves 5 into the previous slot before 9 becomes current.
  talk.SetTalkValue(9);
  EXPECT_EQ(talk.GetTalkValue(), 9);
  EXPECT_EQ(talk.GetPreviousTalkValue(), 5);
}

TEST(WorldTalkMan, QueuePopsFromTheFrontAndIgnoresAnEmptyQueue) {
  WorldTalkManImpl talk;
  // Popping an empty queue must leave the count at 0, not take it to -1.
  talk.PopTalkQueueFront();
  EXPECT_EQ(talk.GetTalkQueueCount(), 0);
  ASSERT_TRUE(talk.PushTalkQueueBack(1));
  ASSERT_TRUE(talk.PushTalkQueueBack(2));
  ASSERT_TRUE(talk.PushTalkQueueBack(3));
  talk.PopTalkQueueFront();
  ASSERT_NE(talk.GetTalkQueueFront(), nullptr);
  EXPECT_EQ(talk.GetTalkQueueFront()->value, 2);
  EXPECT_EQ(talk.GetTalkQueueCount(), 2);
  // These two pops remove 2 and then 3, so the front becomes null.
  talk.PopTalkQueueFront();
  talk.PopTalkQueueFront();
  EXPECT_EQ(talk.GetTalkQueueFront(), nullptr);
  EXPECT_EQ(talk.GetTalkQueueCount(), 0);
  // Usable again once empty; entries left at the end are freed with the manager.
  ASSERT_TRUE(talk.PushTalkQueueBack(4));
  EXPECT_EQ(talk.GetTalkQueueFront()->value, 4);
  // The local manager is still alive here, so a directly constructed one does not occupy the
  // instance slot.
  WorldTalkManImpl* one = WorldTalkManImpl::Create();
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(WorldTalkManImpl::GetInstance(), one);
  EXPECT_EQ(WorldTalkManImpl::Create(), nullptr);
  WorldTalkManImpl::Destroy();
  EXPECT_EQ(WorldTalkManImpl::GetInstance(), nullptr);
}

}  // namespace
