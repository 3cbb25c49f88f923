/*
 * Runs the game headless and checks the physics steps it reports, then checks separately how the
 * delayed-delete queue frees a queued pair. The observer is a plain function, so what it sees goes
 * into one file-wide record that the run test resets before it installs the observer. The checks
 * read that record after the run has ended.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Physics/hkpWorld.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Sys/DelayDeleteManImp.h"
#include "Source/Sys/MemMan.h"
#include "Source/Program/ZarnHeadlessWindow.h"
#include "Source/Program/ZarnSystem.h"

namespace havokspinetest {

using NS_ZARN::ZarnHavokManImp;
using NS_ZARN::ZarnSystem;

struct Seen {
  std::vector<std::string> steps;
  std::vector<float> stepDts;
  int worldSteps = -1;  // counted when the shutdown begins
};
Seen g_seen;

void ObserveSpine(const char* step, float dt) {
  const std::string name = step;
  g_seen.steps.push_back(name);
  if (name == "ZarnHavokManImp::Step") g_seen.stepDts.push_back(dt);
  // The world's call log is read as the shutdown is reported, because by the end of the run the
  // manager instance is gone. Without a manager or world, worldSteps keeps its -1, which can't be
  // mistaken for zero steps.
  if (name != "ZarnHavokManImp::Shutdown") return;
  ZarnHavokManImp* manager = ZarnHavokManImp::GetInstance();
  if (!manager || !manager->GetWorld()) return;
  int count = 0;
  const hkpWorldCallRecord* log = manager->GetWorld()->GetWorld()->getCallLog(&count);
  g_seen.worldSteps = 0;
  for (int i = 0; i < count; ++i) g_seen.worldSteps += log[i].call == HK_CALL_INIT_MT_STEP;
}

// Gives the first occurrence, or SIZE_MAX if there is none. A missing step on the right of a
// less-than check would pass, so "ZarnHavokManImp" is asserted present first.
size_t IndexOf(const std::string& step) {
  for (size_t i = 0; i < g_seen.steps.size(); ++i)
    if (g_seen.steps[i] == step) return i;
  return SIZE_MAX;
}

TEST(HavokSpineTest, AHeadlessRunOfThirtyFramesStepsTheWorldThirtyTimesThenShutsItDown) {
  ZarnSystem::DeleteForTesting();
  g_seen = Seen();
  ZarnSystem::SetObserver(&ObserveSpine);
  NS_ZARN::ZarnHeadlessWindow window(30);
  EXPECT_EQ(30, NS_ZARN::ZarnRunGame(window));
  ZarnSystem::SetObserver(nullptr);

  // Made after the task manager, at once with its world.
  ASSERT_NE(SIZE_MAX, IndexOf("ZarnHavokManImp"));
  EXPECT_LT(IndexOf("TaskManImp"), IndexOf("ZarnHavokManImp"));
  // Each frame: the task update, then the step with 1/30 s and the post-step.
  ASSERT_EQ(30u, g_seen.stepDts.size());
  for (float dt : g_seen.stepDts) EXPECT_EQ(0.033333335f, dt);
  const size_t step = IndexOf("ZarnHavokManImp::Step");
  EXPECT_LT(IndexOf("TaskManImp::Update"), step);
  EXPECT_EQ("ZarnHavokManImp::PostStep", g_seen.steps[step + 1]);
  EXPECT_EQ(30, g_seen.worldSteps);
  EXPECT_EQ(nullptr, ZarnHavokManImp::GetInstance());
  ZarnSystem::DeleteForTesting();
}

TEST(HavokSpineTest, QueuedPairsAreReleasedByThePhysicsIntegration) {
  EXPECT_EQ(&NS_ZARN::ReleasePhysicsPair, NS_ZARN::DelayDeleteGetPairRelease());
  NS_ZARN::DelayDeleteManImp manager;
  const tl_uint32 inUse = NS_ZARN::g_heapInGame->CountBlocksInUse();
  void* buffer = NS_ZARN::g_heapInGame->Allocate(64);
  // The second half of the pair carries the number 64, the size allocated above, not an address.
  manager.PushPair(buffer, reinterpret_cast<void*>(static_cast<std::uintptr_t>(64)));
  manager.Run();
  manager.Run();
  // After two runs both blocks, the buffer and one more, are still held; the third run brings the
  // count back to the baseline.
  EXPECT_EQ(inUse + 2, NS_ZARN::g_heapInGame->CountBlocksInUse());
  manager.Run();
  EXPECT_EQ(inUse, NS_ZARN::g_heapInGame->CountBlocksInUse());
}

}  // namespace havokspinetest
