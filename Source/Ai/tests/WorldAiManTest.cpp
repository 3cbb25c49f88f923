// The world AI manager: the block AIs' load states with and without a binder, releases
// and loads crossing them, AI events and think removal, and the goal registries with a
// block's registrations shadowing the common ones for that block only.
#include "Source/Ai/tests/AiTestSupport.h"

namespace aitest {

namespace {

class WorldAiManTest : public AiFixture {};

const char kBlockScript[] = "REGISTER_GOAL(9001, 'BlockGoal') block_ran = 'yes'";

TEST_F(WorldAiManTest, ABlockGivenALoadedBinderIsActiveAtOnceWithItsScriptRunAndTheBinderLetGo) {
  LuabndFileCap* binder = LoadBinder(u"luascript:/m10_00_00_00.luabnd", {{u"a.lua", kBlockScript, 1000}});
  const tl_int32 refs = binder->GetRefCount();
  ASSERT_TRUE(man->RequestBlockLoad(0, binder));
  WorldBlockAi* block = man->GetBlockAi(0);
  EXPECT_EQ(kAiActive, block->GetState());
  EXPECT_TRUE(block->IsScriptRun());
  EXPECT_EQ(nullptr, block->GetScriptCapsule());
  EXPECT_EQ(refs, binder->GetRefCount());
  EXPECT_EQ("yes", Global("block_ran"));
  EXPECT_TRUE(block->HasBlockGoal(9001));
  EXPECT_NE(nullptr, block->GetTeam(3));
  EXPECT_NE(nullptr, block->GetPlatoonMan());
  Drop(binder);
}

TEST_F(WorldAiManTest, ABlockWithoutABinderAsksForItsOwnAndWaitsLoadingUntilItArrives) {
  ASSERT_TRUE(man->RequestBlockLoad(1, nullptr));
  ASSERT_EQ(1u, source.paths.size());
  EXPECT_EQ(u"luascript:/m10_01_00_00.luabnd", source.paths[0]);
  WorldBlockAi* block = man->GetBlockAi(1);
  EXPECT_EQ(kAiStarting, block->GetState());
  for (int frame = 0; frame < 5; ++frame) man->Update(1.0f / 30);
  EXPECT_EQ(kAiLoading, block->GetState());
  EXPECT_FALSE(block->IsScriptRun());
  // The binder arrives: the next frame runs its script once and the block is Active.
  std::string bytes, error;
  ASSERT_TRUE(gwtools::WriteAiBinder({{u"b.lua", "runs = (runs or 0) + 1 runs = tostring(runs)", 1000}}, {}, {},
                                     bytes, &error));
  man_->Update();
  port_.Deliver(block->GetScriptCapsule(), bytes);
  man_->Update();
  man->Update(1.0f / 30);
  EXPECT_EQ(kAiActive, block->GetState());
  man->Update(1.0f / 30);
  EXPECT_EQ("1", Global("runs"));
  EXPECT_EQ(nullptr, block->GetScriptCapsule());
}

TEST_F(WorldAiManTest, AReleaseWhileLoadingWaitsForTheScriptAndALoadWhileReleasingCancelsIt) {
  WorldBlockAi* block = man->GetBlockAi(1);
  man->RequestBlockLoad(1, nullptr);
  man->Update(1.0f / 30);
  ASSERT_EQ(kAiLoading, block->GetState());
  man->RequestBlockRelease(1);
  EXPECT_EQ(kAiLoading, block->GetState());
  std::string bytes, error;
  ASSERT_TRUE(gwtools::WriteAiBinder({{u"b.lua", kBlockScript, 1000}}, {}, {}, bytes, &error));
  man_->Update();
  port_.Deliver(block->GetScriptCapsule(), bytes);
  man_->Update();
  man->Update(1.0f / 30);
  EXPECT_EQ(kAiActive, block->GetState());
  man->Update(1.0f / 30);
  EXPECT_EQ(kAiReleasing, block->GetState());
  // A load now cancels the release; the block keeps its goals.
  man->RequestBlockLoad(1, nullptr);
  EXPECT_EQ(kAiActive, block->GetState());
  EXPECT_TRUE(block->HasBlockGoal(9001));
  // Released for good: cleared, then Released, then Idle.
  man->RequestBlockRelease(1);
  man->Update(1.0f / 30);
  EXPECT_EQ(kAiReleased, block->GetState());
  EXPECT_FALSE(block->HasBlockGoal(9001));
  EXPECT_EQ(nullptr, block->GetTeam(0));
  man->Update(1.0f / 30);
  EXPECT_EQ(kAiIdle, block->GetState());
}

class EventThink : public AiThink {
 public:
  EventThink(void* owner, tl_int32 block) : AiThink(owner, block) {}
  ~EventThink() override {
    if (deaths) ++*deaths;
  }
  bool HasEventInbox() const override { return true; }
  bool ReceiveEvent(const AiEvent&) override { return ++received, true; }
  int received = 0;
  int* deaths = nullptr;
};

AiThink* MakeEventThink(void* owner, tl_int32 block) { return new EventThink(owner, block); }

TEST_F(WorldAiManTest, AiEventsNeedABlockAndThinksOfOtherBlocksAreLeftAlone) {
  // No blocks: nobody reports.
  WorldAiManImpl::Destroy();
  WorldInfoOwner empty;
  WorldAiManImpl* none = WorldAiManImpl::Create(&empty, &source);
  ASSERT_NE(nullptr, none);
  EXPECT_FALSE(none->SendAiEvent(AiEvent{}));
  WorldAiManImpl::Destroy();
  man = WorldAiManImpl::Create(&world, &source);
  // Blocks without thinks report success.
  EXPECT_TRUE(man->SendAiEvent(AiEvent{}));
  // A think of the block receives unrestricted events, restricted ones only when related.
  WorldAiManImpl::SetThinkMaker(&MakeEventThink);
  man->RequestBlockLoad(0, nullptr);
  auto* think = static_cast<EventThink*>(man->CreateAiThink(kBlockA, nullptr, false));
  ASSERT_NE(nullptr, think);
  EXPECT_EQ(1u, man->GetBlockAi(0)->GetTeam(0)->GetMembers().size());
  EXPECT_TRUE(man->SendAiEvent(AiEvent{}));
  AiEvent restricted;
  restricted.restriction = 1;
  man->SendAiEvent(restricted);
  restricted.restriction = 2;
  man->SendAiEvent(restricted);
  EXPECT_EQ(1, think->received);
  // A think whose block index is outside the world is not touched.
  int deaths = 0;
  EventThink stray(nullptr, 40);
  stray.deaths = &deaths;
  stray.SetDeleteOnRelease(true);
  man->DestroyAiThink(&stray);
  EXPECT_EQ(0, deaths);
  think->deaths = &deaths;
  man->DestroyAiThink(think);
  EXPECT_EQ(1, deaths);
  EXPECT_TRUE(man->GetBlockAi(0)->GetThinks().empty());
  EXPECT_TRUE(man->GetBlockAi(0)->GetTeam(0)->GetMembers().empty());
  EXPECT_EQ(nullptr, man->CreateAiThink(0x0B000000, nullptr, false));
}

TEST_F(WorldAiManTest, ABlocksGoalsShadowTheCommonOnesForThatBlockOnly) {
  ASSERT_TRUE(man->RequestBlockLoad(0, nullptr));
  ASSERT_TRUE(man->RequestBlockLoad(1, nullptr));
  ASSERT_TRUE(Run(-1, "REGISTER_GOAL(9002, 'Common')"));
  ASSERT_TRUE(Run(0, "REGISTER_GOAL(9001, 'OfA') REGISTER_GOAL(9002, 'OfA2')"));
  ASSERT_NE(nullptr, Find(0, 9001));
  EXPECT_STREQ("OfA", Find(0, 9001)->GetName());
  EXPECT_EQ(nullptr, Find(1, 9001));
  EXPECT_EQ(nullptr, Find(-1, 9001));
  EXPECT_STREQ("OfA2", Find(0, 9002)->GetName());
  EXPECT_STREQ("Common", Find(1, 9002)->GetName());
  EXPECT_STREQ("OfA2_Update", Find(0, 9002)->GetUpdateFunction());
  EXPECT_STREQ("OfA2_Interupt", Find(0, 9002)->GetInterruptFunction());
  // A second registration in the same block goes to the common table when it has none.
  ASSERT_TRUE(Run(1, "REGISTER_GOAL(3000, 'A') REGISTER_GOAL(3000, 'B') REGISTER_GOAL(3000, 'C')"));
  EXPECT_STREQ("A", Find(1, 3000)->GetName());
  ASSERT_NE(nullptr, man->FindCommonGoal(3000));
  EXPECT_STREQ("B", man->FindCommonGoal(3000)->GetName());
  // A built-in id makes its built-in goal whatever the name.
  ASSERT_TRUE(Run(-1, "REGISTER_GOAL(2000, 'x') REGISTER_GOAL(2001, 'x')"));
  EXPECT_STREQ("Goal_Wait", man->FindCommonGoal(2000)->GetBuiltinName());
  EXPECT_EQ(nullptr, man->FindCommonGoal(2001)->GetBuiltinName());
  // The tuning functions act on a goal only once it is registered.
  ASSERT_TRUE(Run(-1, "REGISTER_GOAL_NO_UPDATE(4000, true) REGISTER_GOAL(4000, 'Late')"));
  EXPECT_FALSE(man->FindCommonGoal(4000)->noUpdate);
  ASSERT_TRUE(Run(-1, "REGISTER_GOAL_NO_UPDATE(4000, true) REGISTER_GOAL_NO_INTERUPT(4000, true)"
                      " ENABLE_COMBO_ATK_CANCEL(4000) REGISTER_GOAL_UPDATE_TIME(4000, 0.5, 1.5)"));
  GoalImpl* late = man->FindCommonGoal(4000);
  EXPECT_TRUE(late->noUpdate);
  EXPECT_TRUE(late->noInterrupt);
  EXPECT_EQ(1, late->comboAttackCancel);
  EXPECT_FLOAT_EQ(0.5f, late->updateMin);
  EXPECT_FLOAT_EQ(1.5f, late->updateMax);
  for (int i = 0; i < 50; ++i) {
    const tl_float32 t = GetUpdateInterval(*late);
    EXPECT_GE(t, 0.5f);
    EXPECT_LE(t, 1.5f);
  }
  // Logics: the first entry of an id stays.
  ASSERT_TRUE(Run(0, "REGISTER_LOGIC_FUNC(10, 'Plan', 'Intr') REGISTER_LOGIC_FUNC(10, 'Other', 'X')"));
  man->SetContextBlock(0);
  ASSERT_NE(nullptr, man->FindLogicFunc(10));
  EXPECT_STREQ("Plan", man->FindLogicFunc(10)->GetPlanFunction());
  man->SetContextBlock(1);
  EXPECT_EQ(nullptr, man->FindLogicFunc(10));
  man->SetContextBlock(-1);
}

TEST_F(WorldAiManTest, ABindersGoalTableRegistersBeforeItsChunksAndABadTableRegistersNothingOutside) {
  LuabndFileCap* binder = LoadBinder(
      u"luascript:/m10_00_00_00.luabnd",
      {{u"a.lua", "REGISTER_GOAL_UPDATE_TIME(5000, 0.2, 0.4)", 1000}},
      {{5000, "Tabled", "", true, false}, {77, "LogicPlan", "LogicIntr", false, true}});
  man->SetContextBlock(0);
  EXPECT_TRUE(man->GetAiLuaMan()->LoadBinder(binder));
  man->SetContextBlock(-1);
  GoalImpl* goal = Find(0, 5000);
  ASSERT_NE(nullptr, goal);
  EXPECT_TRUE(goal->noUpdate);
  EXPECT_FLOAT_EQ(0.4f, goal->updateMax);
  EXPECT_TRUE(man->GetBlockAi(0)->HasBlockLogicFunc(77));
  // Loaded again for the block, its goal is present there: the whole table goes to the
  // common level, the logic too.
  man->SetContextBlock(0);
  EXPECT_TRUE(man->RegisterCapsuleGoals(binder));
  man->SetContextBlock(-1);
  ASSERT_NE(nullptr, man->FindCommonGoal(5000));
  EXPECT_TRUE(man->FindCommonGoal(5000)->noUpdate);
  EXPECT_NE(nullptr, man->FindCommonLogicFunc(77));
  Drop(binder);
  // A table whose name has no end inside the table is kept by the capsule but
  // registers nothing.
  std::string table = gwtools::WriteAiGoalTable({{5001, "Unended", "", false, false}});
  table.pop_back();
  std::string bytes, data, error;
  ASSERT_TRUE(gwtools::WriteBnd3({{u"t.bin", table, 1000001}}, gwtools::Bnd3Options(), bytes, data, &error));
  LuabndFileCap* bad = Deliver(u"luascript:/bad.luabnd", bytes);
  EXPECT_FALSE(man->GetAiLuaMan()->LoadBinder(bad));
  EXPECT_EQ(nullptr, Find(-1, 5001));
  Drop(bad);
}

TEST_F(WorldAiManTest, ABinderHandedOverStillLoadingIsWaitedFor) {
  FileCap* binder = source.Request(WorldFileSource::kLuabnd, u"luascript:/m10_01_00_00.luabnd", 0, true);
  ASSERT_NE(nullptr, binder);
  source.paths.clear();
  man->RequestBlockLoad(1, binder);
  EXPECT_TRUE(source.paths.empty());  // no second request of its own
  man->Update(1.0f / 30);
  EXPECT_EQ(kAiLoading, man->GetBlockAi(1)->GetState());
  std::string bytes, error;
  ASSERT_TRUE(gwtools::WriteAiBinder({{u"b.lua", kBlockScript, 1000}}, {}, {}, bytes, &error));
  man_->Update();
  port_.Deliver(binder, bytes);
  man_->Update();
  man->Update(1.0f / 30);
  EXPECT_EQ(kAiActive, man->GetBlockAi(1)->GetState());
  EXPECT_TRUE(man->GetBlockAi(1)->HasBlockGoal(9001));
  source.Release(binder);
}

TEST_F(WorldAiManTest, TheFieldsCommonBinderIsHeldUntilItArrivesThenItsGoalsAreCommon) {
  FileCap* common = source.Request(WorldFileSource::kLuabnd, u"luascript:/aiCommon.luabnd", 0, false);
  ASSERT_NE(nullptr, common);
  const tl_int32 refs = common->GetRefCount();
  man->SetCommonScripts(common, nullptr);
  EXPECT_EQ(refs + 1, common->GetRefCount());
  man->Update(1.0f / 30);
  EXPECT_EQ(0, man->debug.commonLoads);
  std::string bytes, error;
  ASSERT_TRUE(gwtools::WriteAiBinder({{u"c.lua", "REGISTER_GOAL(9100, 'Watch')", 1000}},
                                     {{100, "Plan", "Intr", false, true}}, {}, bytes, &error));
  man_->Update();
  port_.Deliver(common, bytes);
  man_->Update();
  man->Update(1.0f / 30);
  EXPECT_EQ(1, man->debug.commonLoads);
  EXPECT_NE(nullptr, man->FindCommonGoal(9100));
  EXPECT_NE(nullptr, man->FindCommonLogicFunc(100));
  EXPECT_EQ(refs, common->GetRefCount());
  man->Update(1.0f / 30);
  EXPECT_EQ(1, man->debug.commonLoads);
  source.Release(common);
}

}  // namespace

}  // namespace aitest

namespace aitest {
namespace {

class TestAreaAiTest : public filetest::FileManFixture {};

// The test area (area 99) takes its scripts from loose files: the load list, then one
// file per logic id and one per battle id, run with the block's context.
TEST_F(TestAreaAiTest, TheTestAreaRunsItsLooseScriptsForItsBlock) {
  ASSERT_TRUE(LuaMan::Create());
  WorldInfoOwner world;
  const tl_uint32 id = 0x63000000;  // m99_00_00_00
  ASSERT_TRUE(world.BuildFromMapIds(&id, 1));
  RecordingSource source;
  WorldAiManImpl* man = WorldAiManImpl::Create(&world, &source);
  ASSERT_NE(nullptr, man);
  const tl_int32 logic[] = {12, 12, 1000000};
  const tl_int32 battle[] = {12};
  man->LoadTestAreaScripts(id, logic, 3, battle, 1);
  ASSERT_NE(nullptr, man->GetTestAreaList());
  ASSERT_EQ(2u, man->GetTestAreaScripts().size());
  man_->Update();
  port_.Deliver(man->GetTestAreaList(), "");
  port_.Deliver(man->GetTestAreaScripts()[0], "REGISTER_LOGIC_FUNC(12, 'LoosePlan', 'LooseIntr')");
  port_.Deliver(man->GetTestAreaScripts()[1], "REGISTER_GOAL(9300, 'LooseBattle')");
  for (int i = 0; i < 4; ++i) man_->Update();
  ASSERT_TRUE(man->GetTestAreaScripts()[1]->IsComplete());
  man->RequestBlockLoad(0, nullptr);
  man->Update(1.0f / 30);
  man->Update(1.0f / 30);
  EXPECT_EQ(kAiActive, man->GetBlockAi(0)->GetState());
  EXPECT_TRUE(man->GetBlockAi(0)->HasBlockGoal(9300));
  EXPECT_TRUE(man->GetBlockAi(0)->HasBlockLogicFunc(12));
  EXPECT_TRUE(source.paths.empty());  // no binder of its own
  WorldAiManImpl::Destroy();
  LuaMan::Destroy();
}

}  // namespace
}  // namespace aitest
