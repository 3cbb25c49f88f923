/*
 * Pins down how the Step driver walks a table of state functions. A state function moves state_
 * and sets changed_ when the driver should go on within the same frame; otherwise the next state
 * waits for the next frame. The same driver is entered through Execute, which marks a TaskItem
 * finished, and through Run, which returns false instead. The last test checks the class records
 * that let steps be found by name.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Source/Task/Step.h"
#include "Source/Task/SysStep.h"
#include "Source/Task/tests/TaskFixture.h"

namespace NS_ZARN {
namespace testing {
namespace {

// What a state function does to the driver's fields.
enum class Act { Wait, Next, NextAgain, Again, ToEmpty, ToEmptyAgain, FinishAgain, PastTableAgain };

// States 0 and 1 act as configured, entry 2 is empty, state 3 counts.
class DriverStep : public Step<DriverStep> {
 public:
  DriverStep(Act first, Act second) : Step(kStates, 4), acts_{first, second} {}
  // Calls per table entry. Entry 2 stays at 0, as it has no function to call.
  int calls[4] = {};
  void SetState(tl_int32 state) { state_ = state; }

 private:
  // Only for states 0 and 1, since acts_ has two entries; state 3 counts for itself. The fields
  // are changed from inside the state function, as a real step does it.
  void Do(int index) {
    ++calls[index];
    switch (acts_[index]) {
      case Act::Wait: break;
      case Act::Next: state_ = state_ + 1; break;
      case Act::NextAgain: state_ = state_ + 1; changed_ = 1; break;
      case Act::Again: changed_ = 1; break;
      case Act::ToEmpty: state_ = 2; break;
      case Act::ToEmptyAgain: state_ = 2; changed_ = 1; break;
      case Act::FinishAgain: state_ = -1; changed_ = 1; break;
      // The table has 4 entries, so 40 tests the upper bound where -1 tests the lower one.
      case Act::PastTableAgain: state_ = 40; changed_ = 1; break;
    }
  }
  void S0(float, TaskItem*) { Do(0); }
  void S1(float, TaskItem*) { Do(1); }
  void S3(float, TaskItem*) { ++calls[3]; }

  Act acts_[2];
  static const StateFunction kStates[4];
};

const DriverStep::StateFunction DriverStep::kStates[4] = {&DriverStep::S0, &DriverStep::S1, nullptr,
                                                          &DriverStep::S3};

struct DriverCase {
  const char* name;
  Act first, second;
  int frames;
  int calls0, calls1;
  tl_int32 itemState;  // after the frames
};

TEST(StepTest, DriverRunsStatesUntilFinished) {
  // Without an end to the changed requests a frame stops after 128 calls, so two frames of Again
  // give 256. ToEmpty appears twice because frame 1 only moves to the empty entry, and frame 2
  // finds it and finishes the item.
  const DriverCase cases[] = {
      {"a waiting state runs once a frame", Act::Wait, Act::Wait, 3, 3, 0, TaskItem::kStateCreated},
      {"without changed the next state runs next frame", Act::Next, Act::Wait, 2, 1, 1, TaskItem::kStateCreated},
      {"changed runs the next state in the same frame", Act::NextAgain, Act::Wait, 1, 1, 1, TaskItem::kStateCreated},
      {"128 runs a frame, then the next frame", Act::Again, Act::Wait, 2, 256, 0, TaskItem::kStateCreated},
      {"an empty entry reached with changed finishes at once", Act::ToEmptyAgain, Act::Wait, 1, 1, 0,
       TaskItem::kStateFinished},
      {"an empty entry reached without changed finishes next frame", Act::ToEmpty, Act::Wait, 1, 1, 0,
       TaskItem::kStateCreated},
      {"... and then", Act::ToEmpty, Act::Wait, 2, 1, 0, TaskItem::kStateFinished},
      {"a negative state with changed finishes; nothing further runs", Act::NextAgain, Act::FinishAgain, 2, 1, 1,
       TaskItem::kStateFinished},
      {"a state past the table finishes", Act::PastTableAgain, Act::Wait, 1, 1, 0, TaskItem::kStateFinished},
  };
  for (const DriverCase& c : cases) {
    SCOPED_TRACE(c.name);
    DriverStep step(c.first, c.second);
    TaskItem item(1, 0, nullptr);
    // The frame count is an upper limit: FinishAgain is given 2 frames but ends in the first, and
    // a finished item isn't run again.
    for (int i = 0; i < c.frames && !item.IsFinished(); ++i) step.Execute(kDt, &item);
    EXPECT_EQ(c.calls0, step.calls[0]);
    EXPECT_EQ(c.calls1, step.calls[1]);
    EXPECT_EQ(c.itemState, item.GetState());
  }
}

TEST(StepTest, RunDrivesAStepWithoutAnItem) {
  DriverStep cap(Act::Again, Act::Wait);
  EXPECT_TRUE(cap.Run(kDt));
  EXPECT_EQ(128, cap.calls[0]);
  EXPECT_FALSE(cap.IsChanged());  // the cut-off run's request is dropped

  DriverStep step(Act::NextAgain, Act::Next);
  EXPECT_TRUE(step.Run(kDt));  // 0 then 1, which moves to the empty entry without changed
  EXPECT_EQ(2, step.GetState());
  EXPECT_FALSE(step.Run(kDt));  // the empty entry: finished, nothing called
  // Still one call each after two runs, so the finishing run called no state function.
  EXPECT_EQ(1, step.calls[0]);
  EXPECT_EQ(1, step.calls[1]);

  DriverStep finished(Act::Wait, Act::Wait);
  finished.SetState(-1);
  EXPECT_FALSE(finished.Run(kDt));
  EXPECT_EQ(0, finished.calls[0]);
  // Being finished is nothing more than the value of the state: with a valid one set, the same
  // step runs again.
  finished.SetState(3);
  EXPECT_TRUE(finished.Run(kDt));
  EXPECT_EQ(1, finished.calls[3]);
}

TEST(StepTest, StepClassesAreReflectedWithTheirStepBase) {
  for (const char* name : {"SysStep", "ShaderStep", "BootDrawStep", "DbgDispStep", "FontStep", "MaterialStep",
                           "MsgStep", "SoundStep", "ParamStep", "SfxStep", "PrefetchFileStep",
                           "TitleStep_forWin32"}) {
    SCOPED_TRACE(name);
    // Found by name before this test makes any step. Each record must lead through its own Step
    // base to Task, such as SysStep, Step<SysStep>, Task.
    TLRF::TLRuntimeClass* record = TLRF::TLRuntimeClass::FindByName(name);
    ASSERT_NE(nullptr, record);
    ASSERT_NE(nullptr, record->GetBaseClass());
    EXPECT_EQ("Step<" + std::string(name) + ">", record->GetBaseClass()->GetName());
    ASSERT_NE(nullptr, record->GetBaseClass()->GetBaseClass());
    EXPECT_STREQ("Task", record->GetBaseClass()->GetBaseClass()->GetName());
  }
  EXPECT_NE(nullptr, TLRF::TLRuntimeClass::FindByName("TaskItem"));
  EXPECT_NE(nullptr, TLRF::TLRuntimeClass::FindByName("TaskLine"));
  SysStep step;
  EXPECT_STREQ("SysStep", step.GetRuntimeClass()->GetName());
  // Compares addresses: the lookup by name and the static accessor must give the same record, not
  // two with equal names.
  EXPECT_EQ(TLRF::TLRuntimeClass::FindByName("Step<SysStep>"), step.Step<SysStep>::GetRuntimeClassStatic());
}

}  // namespace
}  // namespace testing
}  // namespace NS_ZARN
