#include <gtest/gtest.h>

#include <vector>

#include "Source/Task/PrefetchFileStep.h"
#include "Source/Task/tests/TaskFixture.h"

namespace NS_ZARN {
namespace testing {
namespace {

// A stand-in for the cutscene manager step: its skip asks the prefetch step again,
// as the real one does, and records the answer.
std::vector<tl_int32> g_skips;
std::vector<bool> g_answers;
void StandInSkipRemo(tl_int32 remoId) {
  g_skips.push_back(remoId);
  g_answers.push_back(PrefetchFileStep::MaySkipCutscene(PrefetchFileStep::kGatedCutscene));
}

class PrefetchFileStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_skips.clear();
    g_answers.clear();
    PrefetchFileStep::SetSkipRemoFunction(&StandInSkipRemo);
    step_ = new (TLGetDefaultHeap()) PrefetchFileStep();
  }
  void TearDown() override {
    Task::Release(step_);
    PrefetchFileStep::SetSkipRemoFunction(nullptr);
  }
  // Runs the step as a task line does, one frame at a time.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) step_->Execute(kDt, &item_);
  }
  // Up to the first pump: frame 7 runs state 6.
  void ToFirstPump() { Frames(6); }

  PrefetchFileStep* step_ = nullptr;
  TaskItem item_{1, 0, nullptr};
};

TEST_F(PrefetchFileStepTest, StagesCloseOneFrameAfterTheyOpen) {
  std::vector<bool> resident;
  for (int frame = 1; frame <= 9; ++frame) {
    Frames(1);
    resident.push_back(PrefetchFileStep::IsResidentCacheComplete());
    if (frame == 4) {
      EXPECT_FALSE(step_->IsAreaComplete());
    }
    if (frame == 6) {
      EXPECT_FALSE(step_->IsTextureComplete());
    }
  }
  EXPECT_EQ((std::vector<bool>{true, false, true, true, true, true, true, true, true}), resident);
  EXPECT_TRUE(step_->IsAreaComplete());
  EXPECT_TRUE(step_->IsTextureComplete());
  EXPECT_EQ(8, step_->GetState());
  EXPECT_FALSE(item_.IsFinished());  // it never ends
}

TEST_F(PrefetchFileStepTest, RequestsAreServedOncePerFrameInPostingOrder) {
  for (tl_int32 n : {5, -3, 5, 7, 9, 7}) PrefetchFileStep::RequestPrefetch(n);
  EXPECT_EQ(4u, step_->GetQueuedCount());  // duplicates left out
  ToFirstPump();
  EXPECT_EQ(-1, step_->GetCurrentRequest());
  std::vector<tl_int32> current;
  for (int i = 0; i < 5; ++i) {
    Frames(1);
    current.push_back(step_->GetCurrentRequest());
  }
  // The negative number is dropped at its turn, leaving no request current.
  EXPECT_EQ((std::vector<tl_int32>{5, -1, 7, 9, -1}), current);
  EXPECT_FALSE(step_->HasServed(-3));
  EXPECT_TRUE(step_->HasServed(9));
  PrefetchFileStep::RequestPrefetch(5);  // served numbers are never served again
  EXPECT_EQ(0u, step_->GetQueuedCount());
}

struct GateCase {
  const char* name;
  bool trySkip;       // ask for the gated cutscene's skip while request 0 is served
  bool clearRefusal;  // then forget the refusal
  bool managerExists;
  std::vector<tl_int32> skips;
};

TEST_F(PrefetchFileStepTest, RequestZeroHoldsTheCutsceneSkipUntilTheNextPump) {
  const GateCase cases[] = {
      {"a refused skip is carried out at the next pump", true, false, true, {-1}},
      {"no skip attempt: the gate just opens", false, false, true, {}},
      {"a refusal forgotten before the pump", true, true, true, {}},
      {"no cutscene manager step to skip through", true, false, false, {}},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (!c.managerExists) PrefetchFileStep::SetSkipRemoFunction(nullptr);
    ToFirstPump();
    PrefetchFileStep::RequestPrefetch(0);
    Frames(1);
    ASSERT_EQ(0, step_->GetCurrentRequest());
    EXPECT_TRUE(PrefetchFileStep::MaySkipCutscene(180124));
    EXPECT_TRUE(PrefetchFileStep::MaySkipCutscene(-1));
    if (c.trySkip) {
      EXPECT_FALSE(PrefetchFileStep::MaySkipCutscene(180125));
    }
    if (c.clearRefusal) PrefetchFileStep::ClearRefusedCutscene();
    Frames(1);
    EXPECT_EQ(c.skips, g_skips);
    for (bool answer : g_answers) EXPECT_TRUE(answer);  // the skip itself is let through
    EXPECT_TRUE(PrefetchFileStep::MaySkipCutscene(180125));
    Frames(1);
    EXPECT_EQ(c.skips, g_skips);
  }
}

TEST_F(PrefetchFileStepTest, OnlyTheCurrentStepAnswers) {
  PrefetchFileStep* newer = new (TLGetDefaultHeap()) PrefetchFileStep();
  EXPECT_EQ(newer, PrefetchFileStep::GetCurrent());
  Task::Release(step_);  // the older one goes: the newer stays current
  step_ = newer;
  EXPECT_EQ(newer, PrefetchFileStep::GetCurrent());
  Task::Release(step_);
  step_ = nullptr;
  EXPECT_EQ(nullptr, PrefetchFileStep::GetCurrent());
  // Without a step: nothing is queued, every skip is allowed, the cache counts as complete.
  PrefetchFileStep::RequestPrefetch(3);
  PrefetchFileStep::ClearRefusedCutscene();
  EXPECT_TRUE(PrefetchFileStep::MaySkipCutscene(180125));
  EXPECT_TRUE(PrefetchFileStep::IsResidentCacheComplete());
}

}  // namespace
}  // namespace testing
}  // namespace NS_ZARN
