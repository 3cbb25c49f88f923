/*
 * Steps the static timed message queue with a fixed frame time and checks, through the fake
 * world's log and menu fields, what each step shows and how the queue ends. Entries are pushed on
 * the queue that Create returns, while Step, Reset and the accessors are static and also run when
 * no queue exists. A counting heap tells whether an ended queue gave back its memory. The last
 * test covers the separate per-frame update of a list of talk sequences.
 */
#include <gtest/gtest.h>

#include "ClassLibrary/Core/tests/CountingHeap.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/tests/TalkFakes.h"

namespace event_man_helper_test {

using namespace NS_ZARN;
using talk_fakes::World;

class TimedQueueTest : public ::testing::Test {
 protected:
  // The body runs before the members are destroyed, so a leftover queue can still reach the heap
  // it was created on.
  ~TimedQueueTest() override {
    // Leave no queue behind for the next test.
    while (TimedMessageQueue::GetQueue()) {
      // Reset only empties the queue; the step after it removes the queue itself, so the loop
      // needs both.
      TimedMessageQueue::Reset();
      TimedMessageQueue::Step(0.0f);
    }
    TimedMessageQueue::Reset();
  }
  World world;
  CountingHeap heap;
};

TEST_F(TimedQueueTest, WithoutAQueueTheStepChangesNothing) {
  world.menu.talkMsgId = 33;
  world.menu.states[9] = 4;
  for (int i = 0; i < 5; ++i) TimedMessageQueue::Step(0.25f);
  EXPECT_TRUE(world.log.lines.empty());
  EXPECT_EQ(0.0f, TimedMessageQueue::GetRemaining());
  // The accessors and the pop find nothing.
  EXPECT_EQ(-1, TimedMessageQueue::GetFrontMessageId());
  EXPECT_EQ(0.0f, TimedMessageQueue::GetFrontDuration());
  TimedMessageQueue::PopFront();
  TimedMessageQueue::Reset();
  EXPECT_EQ(0.0f, TimedMessageQueue::GetRemaining());
  EXPECT_TRUE(world.log.lines.empty());
}

TEST_F(TimedQueueTest, EntriesShowInTurnAndTheLastEndsTheQueue) {
  TimedMessageQueue* queue = TimedMessageQueue::Create(&heap);
  ASSERT_NE(nullptr, queue);
  queue->Push(10, 1.0f);
  queue->Push(11, 2.0f);
  EXPECT_EQ(1.0f, TimedMessageQueue::GetRemaining());
  EXPECT_EQ(10, TimedMessageQueue::GetFrontMessageId());
  EXPECT_EQ(1.0f, TimedMessageQueue::GetFrontDuration());
  // The entries last 1 + 2 seconds, which is 12 steps of 0.25. Step 4 still shows message 10 but
  // uses up its time, so the remaining time already reads 2.0 for message 11. Quarters are exact
  // in binary, which allows the comparisons by equality.
  for (int step = 1; step <= 12; ++step) {
    SCOPED_TRACE(step);
    world.log.lines.clear();
    TimedMessageQueue::Step(0.25f);
    ASSERT_GE(world.log.lines.size(), 3u);
    const std::string shown = step <= 4 ? "TalkMsgId 10" : "TalkMsgId 11";
    EXPECT_EQ(shown, world.log.lines[0]);
    EXPECT_EQ("IconEnable 0", world.log.lines[1]);
    EXPECT_EQ("State 9 4", world.log.lines[2]);
    if (step == 4) {
      EXPECT_EQ(2.0f, TimedMessageQueue::GetRemaining());
    }
    // Step 12 is left out because it also closes the display and may log more.
    if (step < 12) {
      EXPECT_EQ(3u, world.log.lines.size());
    }
  }
  EXPECT_EQ(-1, world.menu.talkMsgId);
  EXPECT_EQ(0, world.menu.iconEnable);
  EXPECT_EQ(0, world.menu.states[9]);
  EXPECT_EQ(nullptr, TimedMessageQueue::GetQueue());
  EXPECT_EQ(heap.allocations, heap.frees);
}

TEST_F(TimedQueueTest, AResetEmptiesTheQueueAndTheNextStepEndsIt) {
  TimedMessageQueue* queue = TimedMessageQueue::Create(&heap);
  queue->Push(10, 1.0f);
  EXPECT_EQ(queue, TimedMessageQueue::Create(&heap)) << "one queue";
  TimedMessageQueue::Reset();
  EXPECT_EQ(0.0f, TimedMessageQueue::GetRemaining());
  EXPECT_EQ(queue, TimedMessageQueue::GetQueue());
  EXPECT_TRUE(queue->GetEntries().empty());
  EXPECT_EQ(-1, TimedMessageQueue::GetFrontMessageId());
  TimedMessageQueue::PopFront();
  world.log.lines.clear();
  TimedMessageQueue::Step(0.25f);
  EXPECT_EQ((std::vector<std::string>{"TalkMsgId -1", "IconEnable 0", "State 9 0"}), world.log.lines);
  EXPECT_EQ(nullptr, TimedMessageQueue::GetQueue());
  EXPECT_EQ(heap.allocations, heap.frees);
}

// Answers finished from its first update, so further updates show that the result is ignored.
struct CountingSequence : SimpleTalkSequence {
  bool Update(float frameTime) override {
    ++updates;
    last = frameTime;
    return true;  // finished: it stays in the list all the same
  }
  int updates = 0;
  float last = 0.0f;
};

TEST(SimpleTalks, EverySequenceIsUpdatedEveryFrameFinishedOrNot) {
  CountingHeap heap;
  SimpleTalkList list{TLKR::TLStdAllocator<SimpleTalkSequence*>(&heap)};
  // An empty list and a null list are both accepted.
  ZarnEventMan::UpdateSimpleTalks(&list, 0.5f);
  ZarnEventMan::UpdateSimpleTalks(nullptr, 0.5f);
  CountingSequence a, b;
  list.push_back(&a);
  list.push_back(&b);
  for (int i = 0; i < 3; ++i) ZarnEventMan::UpdateSimpleTalks(&list, 0.25f);
  EXPECT_EQ(3, a.updates);
  EXPECT_EQ(3, b.updates);
  EXPECT_EQ(0.25f, b.last);
  EXPECT_EQ(2u, list.size());
}

}  // namespace event_man_helper_test
