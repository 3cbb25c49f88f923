#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "Source/Task/PrefetchFileStep.h"
#include "Source/Task/SysStep.h"
#include "Source/Task/tests/TaskFixture.h"

namespace NS_ZARN {
namespace testing {
namespace {

class SysStepTest : public TaskFixture {
 protected:
  void SetUp() override {
    TaskFixture::SetUp();
    manager_->CreateLine(1);
    root_ = StartTask(new (TLGetDefaultHeap()) SysStep(), 1, 0);
    ASSERT_NE(nullptr, root_);
    step_ = static_cast<SysStep*>(root_->GetTask());
  }
  void TearDown() override {
    TaskItem::Release(root_);
    TaskFixture::TearDown();
  }

  // Runs one frame and notes the steps started in it (what is pending afterwards).
  void Frame() {
    manager_->Update(kDt);
    ++frame_;
    for (TaskItem* item = manager_->GetPending(); item; item = item->GetNext()) {
      started_.emplace(item->GetTask()->GetRuntimeClass()->GetName(), frame_);
    }
  }
  std::set<std::string> Running(tl_int32 line) const {
    std::set<std::string> names;
    if (TaskLine* l = manager_->GetLine(line)) {
      for (TaskItem* item = l->GetHead(); item; item = item->GetNext())
        names.insert(item->GetTask()->GetRuntimeClass()->GetName());
    }
    return names;
  }

  TaskItem* root_ = nullptr;
  SysStep* step_ = nullptr;
  int frame_ = 0;
  std::map<std::string, int> started_;  // step name -> frame it was started in
};

TEST_F(SysStepTest, BootStagesRunInOrderThenTheTitleStartsOnLine2) {
  while (step_->GetState() != 8 && frame_ < 50) {
    EXPECT_EQ(nullptr, manager_->GetLine(2));
    Frame();
  }
  ASSERT_EQ(8, step_->GetState());
  // Every boot step and the title step, once; the title step brings the in-game step
  // (line 3) and its stay step (line 2).
  EXPECT_EQ(13u, started_.size());
  // The root step first runs in the frame it is placed in (its first update).
  EXPECT_EQ(1, started_["ShaderStep"]);
  const int second = started_["FontStep"];
  EXPECT_GT(second, started_["ShaderStep"]);
  EXPECT_EQ(second, started_["BootDrawStep"]);
  const int third = started_["MaterialStep"];
  EXPECT_GT(third, second);
  for (const char* name : {"PrefetchFileStep", "DbgDispStep", "MsgStep", "SoundStep", "ParamStep"}) {
    EXPECT_EQ(third, started_[name]) << name;
  }
  EXPECT_GT(started_["SfxStep"], third + 1);  // the sound step takes two frames
  EXPECT_GT(started_["TitleStep_forWin32"], started_["SfxStep"]);
  EXPECT_EQ(started_["TitleStep_forWin32"], frame_);
  EXPECT_EQ(started_["InGameStep"], frame_);
  EXPECT_EQ(started_["InGameStayStep"], frame_);

  ASSERT_NE(nullptr, manager_->GetLine(2));
  ASSERT_NE(nullptr, manager_->GetLine(3));
  ASSERT_NE(nullptr, step_->GetTitleItem());
  EXPECT_EQ(2, step_->GetTitleItem()->GetLine());
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ((std::set<std::string>{"SysStep", "PrefetchFileStep", "BootDrawStep", "DbgDispStep"}), Running(1));
  EXPECT_EQ((std::set<std::string>{"TitleStep_forWin32", "InGameStayStep"}), Running(2));
  EXPECT_EQ((std::set<std::string>{"InGameStep", "CommonMenuStep", "TitleMenuStep"}), Running(3));
  EXPECT_EQ(8, step_->GetState());
}

TEST_F(SysStepTest, AFinishedTitleEndsTheRootStepTwoFramesLater) {
  while (step_->GetState() != 8 && frame_ < 50) Frame();
  Frame();
  step_->GetTitleItem()->SetState(TaskItem::kStateFinished);
  Frame();  // frame N: state 8 finds it
  EXPECT_EQ(16, step_->GetState());
  EXPECT_EQ(nullptr, step_->GetTitleItem());
  EXPECT_EQ(nullptr, manager_->GetLine(2));
  EXPECT_NE(nullptr, manager_->GetLine(3));  // line 3 stays
  EXPECT_FALSE(root_->IsFinished());
  Frame();  // N+1: state 16
  EXPECT_TRUE(root_->IsFinished());
  EXPECT_EQ(-1, step_->GetState());

  // Released and its line destroyed, the root step lets go of the steps it never
  // waited for: the prefetch step is gone and no longer current.
  EXPECT_NE(nullptr, PrefetchFileStep::GetCurrent());
  TaskItem::Release(root_);
  root_ = nullptr;
  manager_->DestroyLine(1);
  EXPECT_EQ(nullptr, PrefetchFileStep::GetCurrent());
  EXPECT_TRUE(PrefetchFileStep::IsResidentCacheComplete());
}


// The program's debug selection takes the title step's place: the root starts the step the
// program's maker gives on line 2 when the boot steps are done, and a finished one ends the
// root as the title's does.
class StandInTitle : public Task {
 public:
  void Execute(float, TaskItem*) override { ++frames; }
  int frames = 0;
};

TEST_F(SysStepTest, TheProgramsStepTakesTheTitlesPlaceOnLine2) {
  static StandInTitle* made = nullptr;
  SysStep::SetTitleLineMaker([]() -> Task* { return made = new (TLGetDefaultHeap()) StandInTitle(); });
  while (step_->GetState() != 8 && frame_ < 50) Frame();
  SysStep::SetTitleLineMaker(nullptr);
  ASSERT_EQ(8, step_->GetState());
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(0u, started_.count("TitleStep_forWin32"));
  EXPECT_EQ(0u, started_.count("InGameStep"));  // only the title step brings one
  ASSERT_NE(nullptr, step_->GetTitleItem());
  EXPECT_EQ(made, step_->GetTitleItem()->GetTask());
  EXPECT_EQ(2, step_->GetTitleItem()->GetLine());
  Frame();
  EXPECT_EQ(1, made->frames);
  step_->GetTitleItem()->SetState(TaskItem::kStateFinished);
  Frame();
  Frame();
  EXPECT_TRUE(root_->IsFinished());
}

}  // namespace
}  // namespace testing
}  // namespace NS_ZARN
