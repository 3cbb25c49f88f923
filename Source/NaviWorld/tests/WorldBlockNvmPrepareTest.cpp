/*
 * Runs the preparation step of one block by hand against a manager built over a fake source. Each
 * test makes the step with NewStep, calls Run in place of the block loader and ends it through
 * Release. Together they follow a block from loaded files to a finished build and back to idle, a
 * release before the step has linked, and an index the manager has no block for.
 */
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/NaviWorld/WorldBlockNvmPrepare.h"
#include "Source/Navi/tests/WorldNvmFixture.h"

namespace NS_ZARN {
namespace {

using namespace navtest;

FileCap* LayoutFile(FakeBlock& b) { return reinterpret_cast<FileCap*>(&b.layout); }

WorldBlockNvmPrepare* NewStep(FakeBlock& b, tl_int32 index) {
  return new (8, TLGetDefaultHeap())
      WorldBlockNvmPrepare(index, LayoutFile(b), Handle(b.mcg), Handle(b.mcp), Handle(b.nvmbnd));
}

TEST(WorldBlockNvmPrepareTest, LoadedFilesLinkOnTheSecondFrameAndBuildOneStageAFrame) {
  SearchEnv env;
  FakeSource source;
  source.AddTwoPartBlock(0, -10.0f, false, false);
  WorldNvmManImpl man(&source);
  WorldBlockNvmPrepare* step = NewStep(source.blocks[0], 0);
  EXPECT_STREQ(step->GetRuntimeClass()->GetName(), "WorldBlockNvmPrepare");
  ASSERT_NE(step->GetRuntimeClass()->GetBaseClass(), nullptr);
  EXPECT_STREQ(step->GetRuntimeClass()->GetBaseClass()->GetName(), "Step<WorldBlockNvmPrepare>");
  WorldBlockNvm& block = *man.GetBlockNvm(0);
  // Each frame the block loader runs the step, then the manager its areas.
  const tl_int32 states[] = {1, 2, 3, 4, 5, 6};
  // Done is also the stage of a block whose build has not begun, so the table starts and ends with
  // it; IsBuilt after the loop tells the two apart.
  const tl_int32 stages[] = {WorldBlockNvm::kStageDone,   WorldBlockNvm::kStageGates, WorldBlockNvm::kStageParts,
                             WorldBlockNvm::kStageMeshes, WorldBlockNvm::kStageJoin,  WorldBlockNvm::kStageDone};
  for (int frame = 0; frame < 6; ++frame) {
    EXPECT_TRUE(step->Run(1.0f / 30));
    man.Update();
    EXPECT_EQ(step->GetState(), states[frame]) << "frame " << frame + 1;
    EXPECT_EQ(block.GetBuildStage(), stages[frame]) << "frame " << frame + 1;
  }
  EXPECT_TRUE(step->IsDone());
  EXPECT_TRUE(block.IsBuilt());
  EXPECT_EQ(step->Linked(), &block);
  EXPECT_EQ(source.blocks[0].mcg.refs, 1);  // the record's own reference
  // The step stays idle until released; the release asks the record to unload.
  EXPECT_TRUE(step->Run(1.0f / 30));
  EXPECT_EQ(step->GetState(), WorldBlockNvmPrepare::kStateIdle);
  WorldBlockNvmPrepare::Release(step);
  // The unload is carried out over the manager's updates, so the state and the file reference are
  // checked only after three of them.
  for (int i = 0; i < 3; ++i) man.Update();
  EXPECT_EQ(block.GetState(), WorldBlockNvm::kIdle);
  EXPECT_EQ(source.blocks[0].mcg.refs, 0);
}

TEST(WorldBlockNvmPrepareTest, AReleaseBeforeTheLinkSendsNoRequest) {
  // With no run the state is still 0. One and two runs both end at 1, because the unloaded nvmbnd
  // holds back the link that otherwise comes on the second frame.
  for (int frames : {0, 1, 2}) {
    SearchEnv env;
    FakeSource source;
    source.AddTwoPartBlock(0, -10.0f, false, false);
    source.blocks[0].nvmbnd.loaded = false;
    WorldNvmManImpl man(&source);
    WorldBlockNvmPrepare* step = NewStep(source.blocks[0], 0);
    for (int i = 0; i < frames; ++i) step->Run(1.0f / 30);
    EXPECT_EQ(step->GetState(), frames == 0 ? 0 : 1);
    EXPECT_EQ(step->Linked(), nullptr);
    WorldBlockNvmPrepare::Release(step);
    man.Update();
    EXPECT_EQ(man.GetBlockNvm(0)->GetState(), WorldBlockNvm::kIdle);
    EXPECT_TRUE(source.requests.empty());
    EXPECT_EQ(source.blocks[0].mcg.refs, 0);
  }
}

TEST(WorldBlockNvmPrepareTest, ABlockOutsideTheManagerNeverLinks) {
  SearchEnv env;
  FakeSource source;
  source.AddTwoPartBlock(0, -10.0f, false, false);
  WorldNvmManImpl man(&source);
  // The source has block 0 alone. Its files are loaded, so only the unknown index 5 can keep the
  // step in state 1 through 300 runs, ten seconds of frames.
  WorldBlockNvmPrepare* step = NewStep(source.blocks[0], 5);
  for (int i = 0; i < 300; ++i) step->Run(1.0f / 30);
  EXPECT_EQ(step->GetState(), 1);
  EXPECT_EQ(man.GetBlockNvm(0)->GetState(), WorldBlockNvm::kIdle);
  WorldBlockNvmPrepare::Release(step);
}

}  // namespace
}  // namespace NS_ZARN
