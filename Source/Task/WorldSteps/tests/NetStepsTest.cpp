#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Cutscene/RemoCutIns.h"
#include "Source/Cutscene/RemoScnDat.h"
#include "Source/Cutscene/RemoScnIns.h"
#include "Source/Task/FlowStepSupport.h"
#include "Source/Task/MoveMapLinks.h"
#include "Source/Task/TaskManImp.h"
#include "Source/Task/WorldSteps/NetworkStep.h"
#include "Source/Task/WorldSteps/RemoManStep.h"
#include "Source/Task/WorldSteps/TestNetStep.h"
#include "Source/Task/WorldSteps/tests/SceneBytes.h"
#include "Source/Task/WorldSteps/tests/WorldStepFakes.h"

namespace worldstepstest {

constexpr float kFrame = 1.0f / 30.0f;

class NetStepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TaskManImp::Destroy();
    tasks = TaskManImp::Create();
    tasks->CreateLine(3);
    SetGameFlowLinks(&flow);
    SetWorldStepLinks(&links);
    links.active = true;
    links.sessionState = 3;
    links.hostMember = 0;
    links.memberCount = 1;
    // Maps handle to character type. Party packets are checked against this table, so a test
    // handle missing here counts as an unknown character.
    links.characters = {{0x10000001, 0}, {0x10000002, 1}};
  }
  void TearDown() override {
    // The step is let go while the task manager and both gates are still in place. Tests that
    // never call StartNet come here with a null item.
    ReleaseTask(netItem);
    TaskManImp::Destroy();
    SetWorldStepLinks(nullptr);
    SetGameFlowLinks(nullptr);
  }
  // Overwrites net and netItem, so a test that starts a second step has to release the first one
  // beforehand.
  TestNetStep* StartNet() {
    net = new (alignof(TestNetStep), TLGetDefaultHeap()) TestNetStep();
    netItem = StartTask(net, 3, 6);
    return net;
  }
  void Frame() { tasks->Update(kFrame); }
  template <class T>
  T* New() {
    return new (alignof(T), TLGetDefaultHeap()) T();
  }

  FakeFlow flow;
  FakeLinks links;
  TaskManImp* tasks = nullptr;
  TestNetStep* net = nullptr;
  TaskItem* netItem = nullptr;
};

// ---- the online step ----

TEST_F(NetStepsTest, DuringACutsceneOnlyTheWanderingGhostsAreUpdated) {
  StartNet();
  Frame();
  // The log is compared in order: attach comes first, then bloodstains, summon signs and ghosts.
  EXPECT_EQ(links.online, (std::vector<std::string>{"attach", "stains", "signs", "ghosts"}));
  EXPECT_EQ(links.sessionUpdates, 1);
  RemoManStep* manager = New<RemoManStep>();
  TaskItem* managerItem = StartTask(manager, 3, 3);
  ASSERT_TRUE(RemoManStep::RequestRemo(100010, 0, nullptr, 0, 0, -1));
  // The request is taken up during this frame, so IsInRemo is checked after it. Clearing the log
  // afterwards leaves a record of one frame spent wholly inside the cutscene.
  Frame();
  ASSERT_TRUE(RemoManStep::IsInRemo());
  links.online.clear();
  Frame();
  // Attaching happens again in this frame, cutscene or not; the bloodstain and sign updates are
  // what drop out.
  EXPECT_EQ(links.online, (std::vector<std::string>{"attach", "ghosts"}));
  manager->SetStop();
  // Stopping may take several frames; the limit of ten keeps a manager that does not finish from
  // hanging the test.
  for (int i = 0; i < 10 && !managerItem->IsFinished(); ++i) Frame();
  ReleaseTask(managerItem);
}

TEST_F(NetStepsTest, AdmittingAMemberIntoAFullPartyRemovesEverySign) {
  struct Case {
    size_t partyBefore;
    bool wantSignsRemoved;
  };
  // Four entries plus the newcomer make five and the signs go; two plus one make three and they
  // stay.
  for (const Case c : {Case{4, true}, Case{2, false}}) {
    SCOPED_TRACE(c.partyBefore);
    // The seeded entries all repeat one handle, since only their number matters here.
    links.party.assign(c.partyBefore, FakeLinks::Entry{0x10000002, 1, 1, -1, -1, 0});
    links.online.clear();
    links.joined = {7};
    links.remoteSlots = {{7, 1}};
    // The step is started in the first round and kept for the second, which shows that the party
    // size is looked at on admission and not once at the start.
    if (!net) StartNet();
    Frame();
    const bool removed =
        std::find(links.online.begin(), links.online.end(), "remove signs") != links.online.end();
    EXPECT_EQ(removed, c.wantSignsRemoved);
    ASSERT_EQ(links.party.size(), c.partyBefore + 1);
    const FakeLinks::Entry& e = links.party.back();
    EXPECT_EQ(links.characters.count(e.handle), 1u);
    // A member admitted from the session enters with its character's type, member type 1 (a
    // networked player), both flags -1 and join value 0.
    EXPECT_EQ(e.type, 1);
    EXPECT_EQ(e.kind, 1);
    EXPECT_EQ(e.a, -1);
    EXPECT_EQ(e.b, -1);
    EXPECT_EQ(e.c, 0);
  }
  links.joined = {8};  // no remote-player slot: not admitted
  Frame();
  // Still the two seeded entries plus member 7 from the last round.
  EXPECT_EQ(links.party.size(), 3u);
}

TEST_F(NetStepsTest, PartyPacketsApplyOnlyToKnownCharactersAndTypes) {
  StartNet();
  // A join packet is five words: handle, init flag, end flag, character type, NPC join value. This
  // one therefore enters handle 0x10000001 with type 2, flags 11 and 12 and join value 13.
  links.Queue(0, 48, {0x10000001, 11, 12, 2, 13});      // applied
  links.Queue(0, 48, {0x7FFFFFFF, 11, 12, 1, 13});      // no such character
  links.Queue(0, 48, {0x10000001, 11, 12, 99, 13});     // unknown character type
  links.queues[{0, 48}].push_back({1, 2, 3});           // too short
  // Its first five words would pass on their own; it is refused for its length, which TakePacket
  // reports whole even when the buffer is smaller.
  links.Queue(0, 48, {0x10000002, 21, 22, 1, 23, 24});  // too long
  links.Queue(0, 49, {-1, 0});                          // taken and ignored
  links.Queue(0, 49, {0x12345678, 5});                  // not in the party: ignored
  Frame();
  ASSERT_EQ(links.party.size(), 1u);
  const FakeLinks::Entry& e = links.party[0];
  EXPECT_EQ(e.handle, 0x10000001);
  EXPECT_EQ(e.type, 2);
  // The packet carries no member type; a member joining this way is entered as type 2, an AI
  // phantom.
  EXPECT_EQ(e.kind, 2);
  EXPECT_EQ(e.a, 11);
  EXPECT_EQ(e.b, 12);
  EXPECT_EQ(e.c, 13);
  EXPECT_EQ(links.characters[0x10000002], 1) << "the over-long packet changed nothing";
  // Refused packets leave the queue too, so a bad one cannot block those behind it.
  EXPECT_EQ(links.Queued(0, 48), 0u);
  EXPECT_EQ(links.Queued(0, 49), 0u);
  EXPECT_TRUE(links.removed.empty());
  // A leave packet is two words, the handle and a value that is handed on with the removal, here
  // 3.
  links.Queue(0, 49, {0x10000001, 3});
  Frame();
  EXPECT_EQ(links.removed, (std::vector<std::pair<tl_int32, tl_int32>>{{0x10000001, 3}}));
  EXPECT_TRUE(links.party.empty());
}

TEST_F(NetStepsTest, PacketsWaitWhileTheSessionIsNeitherHostNorClient) {
  StartNet();
  // In state 4 both queues must stay untouched; in state 6 the same packets are taken.
  links.sessionState = 4;
  links.Queue(0, 48, {0x10000001, 1, 2, 1, 3});
  links.Queue(0, 49, {0x10000001, 0});
  Frame();
  EXPECT_EQ(links.Queued(0, 48), 1u);
  EXPECT_EQ(links.Queued(0, 49), 1u);
  links.sessionState = 6;
  Frame();
  EXPECT_EQ(links.Queued(0, 48), 0u);
  // Joins are handled before leaves within a frame. The other way round, the leave would find
  // nobody and the party would end with one member.
  EXPECT_EQ(links.party.size(), 0u) << "the leave behind the join removed it again";
}

TEST_F(NetStepsTest, ACharacterTypeChangeIsSentOnceAsKindNine) {
  StartNet();
  links.localType = 5;
  Frame();
  // Drops whatever the first sight of type 5 sent, so what follows counts the change from 5 to 6
  // alone.
  links.sent.clear();
  links.localType = 6;
  Frame();
  Frame();
  ASSERT_EQ(links.sent.size(), 1u);
  EXPECT_EQ(links.sent[0].kind, 9);
  // The payload is the type as a four-byte little-endian integer.
  EXPECT_EQ(links.sent[0].bytes, (std::vector<tl_uint8>{6, 0, 0, 0}));
  EXPECT_EQ(links.gameDataTypes.back(), 6);
  links.announce = false;
  links.localType = 7;
  Frame();
  EXPECT_EQ(links.sent.size(), 1u) << "without the announce flag the type is only stored";
  EXPECT_EQ(links.gameDataTypes.back(), 7);
}

TEST_F(NetStepsTest, StoppingLeavesTheSessionUnlessItsModeIsThree) {
  // Both rounds share the same links, so the leave count is reset and a new step started in each.
  for (tl_int32 mode : {4, 3}) {
    SCOPED_TRACE(mode);
    links.sessionMode = mode;
    links.leaves = 0;
    StartNet();
    Frame();
    net->SetStop();
    Frame();
    EXPECT_FALSE(netItem->IsFinished()) << "state 1 runs in the next frame";
    Frame();
    ASSERT_TRUE(netItem->IsFinished());
    ReleaseTask(netItem);
    Frame();  // the line drops the finished item and with it the step
    EXPECT_EQ(links.leaves, mode == 3 ? 0 : 1);
    // The log is not cleared between rounds, hence the look at its last entry alone.
    EXPECT_EQ(links.online.back(), "detach");
  }
}

// ---- the network debug step and the network test screen ----

TEST_F(NetStepsTest, NetDebugStepOwnsTaskLineFiveAndEndsOnBack) {
  tasks->DestroyLine(5);
  ZarnNetDbgStep* step = New<ZarnNetDbgStep>();
  EXPECT_NE(tasks->GetLine(5), nullptr);
  EXPECT_TRUE(step->Run(kFrame));
  EXPECT_EQ(links.planOverride, 0x80000042u);
  flow.pressed = {FlowPad::kConfirm};
  EXPECT_TRUE(step->Run(kFrame));
  EXPECT_EQ(step->GetState(), 1) << "confirm starts nothing";
  ASSERT_EQ(flow.texts.size(), 10u);
  // One reset after two runs: the first Run sets the screen up and draws no text.
  EXPECT_EQ(links.textResets, 1);
  EXPECT_EQ(flow.texts[0], u">>00:シミュレーション起動");
  EXPECT_EQ(flow.texts[9], u"  09:---");
  flow.pressed = {FlowPad::kCancel};
  EXPECT_TRUE(step->Run(kFrame));
  // Back clears the override at once, but this Run still answers true; the end is reported by the
  // next one.
  EXPECT_EQ(links.planOverride, 0u);
  EXPECT_FALSE(step->Run(kFrame));
  Task::Release(step);
  // The line lives as long as the step and goes with its release.
  EXPECT_EQ(tasks->GetLine(5), nullptr);
}

TEST_F(NetStepsTest, NetworkScreenCursorConfirmAndBack) {
  NetworkStep* step = New<NetworkStep>();
  EXPECT_TRUE(step->Run(kFrame));
  EXPECT_EQ(links.planOverride, 0x80000077u);
  struct Move {
    tl_int32 bit;
    tl_int32 want;
  };
  // The cursor wraps over ten lines: up from 0 gives 9, down from 9 gives 0, then 1.
  for (const Move m : {Move{FlowPad::kUp, 9}, Move{FlowPad::kDown, 0}, Move{FlowPad::kDown, 1}}) {
    flow.pressed = {m.bit};
    step->Run(kFrame);
    EXPECT_EQ(step->GetCursor(), m.want);
  }
  // Lines 4 to 9 do nothing on confirm.
  for (tl_int32 line = 4; line <= 9; ++line) {
    // The scripted press stays set until replaced, so each Run moves the cursor down one line
    // until the wanted one is reached.
    flow.pressed = {FlowPad::kDown};
    while (step->GetCursor() != line) step->Run(kFrame);
    flow.pressed = {FlowPad::kConfirm};
    step->Run(kFrame);
  }
  EXPECT_EQ(links.hostRequests + links.joinRequests + links.leaves, 0);
  EXPECT_TRUE(links.sent.empty());
  links.sessionState = 6;
  links.memberCount = 2;
  flow.texts.clear();
  flow.pressed.clear();
  const tl_int32 resets = links.textResets;
  step->Run(kFrame);
  EXPECT_EQ(links.textResets, resets + 1) << "the text state starts over every frame";
  EXPECT_EQ(flow.texts[flow.texts.size() - 2], u"Joint Sessino Success");
  EXPECT_EQ(flow.texts.back(), u"Session Member Count2");
  flow.pressed = {FlowPad::kCancel};
  step->Run(kFrame);
  EXPECT_EQ(links.planOverride, 0u) << "back clears the override in its frame";
  EXPECT_TRUE(links.releasedEntities.empty());
  EXPECT_FALSE(step->Run(kFrame));
  EXPECT_EQ(links.releasedEntities, std::vector<tl_uint32>{0x80000077u}) << "and releases the plan in the next";
  Task::Release(step);
}

TEST_F(NetStepsTest, TestMessagesCountOnAcrossRuns) {
  // The counter outlives the step objects, so this holds only while no earlier test in the process
  // has sent a test message.
  ASSERT_EQ(NetworkStep::GetNextTestMessageNumber(), 1);
  links.memberCount = 1;
  for (int run = 0; run < 3; ++run) {
    NetworkStep* step = New<NetworkStep>();
    step->Run(kFrame);
    flow.pressed = {FlowPad::kDown};
    while (step->GetCursor() != 3) step->Run(kFrame);
    flow.pressed = {FlowPad::kConfirm};
    step->Run(kFrame);
    Task::Release(step);
  }
  ASSERT_EQ(links.sent.size(), 3u);
  for (int n = 1; n <= 3; ++n) {
    const std::string text = "send test message " + std::to_string(n);
    // Expected bytes are the text in little-endian 16-bit characters with a 16-bit terminator.
    // "send test message 1" has 19 characters, which makes 40 bytes.
    std::vector<tl_uint8> want;
    for (char ch : text) {
      want.push_back(static_cast<tl_uint8>(ch));
      want.push_back(0);
    }
    want.push_back(0);
    want.push_back(0);
    EXPECT_EQ(links.sent[n - 1].kind, 0);
    EXPECT_EQ(links.sent[n - 1].bytes, want);
  }
  links.sessionMode = 2;  // the session refuses kind 0: the number is used up all the same
  NetworkStep* step = New<NetworkStep>();
  step->Run(kFrame);
  flow.pressed = {FlowPad::kDown};
  while (step->GetCursor() != 3) step->Run(kFrame);
  flow.pressed = {FlowPad::kConfirm};
  step->Run(kFrame);
  Task::Release(step);
  EXPECT_EQ(links.sent.size(), 3u);
  // Three sent messages and one refused use up numbers 1 to 4.
  EXPECT_EQ(NetworkStep::GetNextTestMessageNumber(), 5);
}

// ---- scene-instance helpers ----

struct HelperWorld : RemoWorldService {
  int releases = 0;
  // Slot 1 is the one block this world knows, placed with an identity matrix; other slots are
  // refused with the outputs untouched.
  bool GetBlock(tl_int32 slot, tl_int32* area, tl_uint32* mapId, Mtx44* world) const override {
    if (slot != 1) return false;
    *area = 0;
    *mapId = 0x0A020000u;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) world->m[r][c] = r == c ? 1.0f : 0.0f;
    return true;
  }
  // Handle 77 is the one known player. For others the outputs stay unwritten, so a caller must
  // look at the result before using them.
  bool GetPlayer(tl_int32 handle, tl_uint8* body, tl_int32* sound) const override {
    if (handle != 77) return false;
    *body = 0;
    *sound = 5;
    return true;
  }
  bool IsReady() const override { return true; }
  void ReleaseObject(void*, tl_int32 flag) override {
    if (flag == 1) ++releases;
  }
};

TEST(RemoScnHelpers, NoCutsLeaveTheCutHelpersIdle) {
  HelperWorld world;
  RemoServices services;
  services.world = &world;
  // Without scene data there are no cuts, and each helper called below has to cope with that.
  RemoScnIns scene(nullptr, nullptr, services);
  scene.SetUp(77, 1);
  EXPECT_EQ(scene.GetPlayIns().GetBodyType(), 0);
  scene.UpdateCuts();
  scene.CopyFirstCutValue();
  EXPECT_EQ(scene.GetFirstCutValue(), nullptr);
  scene.ResetCutState();
  EXPECT_EQ(scene.GetCurrentCutIndex(), -1);
  EXPECT_EQ(scene.GetCutTime(), 0.0f);
}

TEST(RemoScnHelpers, UnknownCharacterKeepsItsValuesAndEveryCutIsSetUp) {
  HelperWorld world;
  RemoServices services;
  services.world = &world;
  const std::string bytes = SceneBundle({30, 30});
  RemoScnDat data(bytes.data(), static_cast<tl_uint32>(bytes.size()), u"scn100010");
  ASSERT_EQ(data.GetCutCount(), 2);
  RemoScnIns scene(&data, nullptr, services);
  // Stores body type 0 and sound 5 from the known player, the values the unknown handles below
  // must not overwrite.
  scene.SetUp(77, 0);
  EXPECT_EQ(scene.GetPlayIns().GetBodyType(), 0);
  EXPECT_EQ(scene.GetPlayIns().GetEquipSoundNo(), 5);
  for (tl_int32 handle : {-1, 12345}) {
    scene.SetUp(handle, 1);
    EXPECT_EQ(scene.GetPlayIns().GetBodyType(), 0);
    EXPECT_EQ(scene.GetPlayIns().GetEquipSoundNo(), 5);
  }
  for (tl_int32 i = 0; i < 2; ++i) {
    // Area 10 and block 2 agree with the map id HelperWorld gives for slot 1: in 0x0A020000 the
    // top byte is 10 and the next is 2.
    EXPECT_EQ(scene.GetCut(i)->GetAreaNo(), 10) << i;
    EXPECT_EQ(scene.GetCut(i)->GetBlockNo(), 2) << i;
  }
  scene.CopyFirstCutValue();
  EXPECT_EQ(scene.GetFirstCutValue(), scene.GetCut(0)->GetHitIns());
}

TEST(RemoScnHelpers, HeldObjectIsReleasedOnce) {
  HelperWorld world;
  RemoServices services;
  services.world = &world;
  RemoScnIns scene(nullptr, nullptr, services);
  int object = 0;
  // Releasing with nothing held must neither call the world nor set the released flag.
  scene.ReleaseHeldObject();
  EXPECT_EQ(world.releases, 0);
  EXPECT_FALSE(scene.IsHeldObjectReleased());
  scene.HoldObject(&object);
  scene.ReleaseHeldObject();
  // The first release cleared the held pointer, so this second call must not reach the world
  // again.
  scene.ReleaseHeldObject();
  EXPECT_EQ(world.releases, 1);
  EXPECT_TRUE(scene.IsHeldObjectReleased());
  EXPECT_EQ(scene.GetHeldObject(), nullptr);
}

TEST(RemoScnHelpers, ProtectorWithoutARowHasNoValue) {
  // The id is already a multiple of 100, so rounding leaves it as it is; with no row found the
  // answer is -1.
  EXPECT_EQ(RemoProtectorValue(100000), -1);
}

}  // namespace worldstepstest

#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace worldstepstest {

TEST(WorldStepClasses, AreReflectedWithTheirStepBase) {
  for (const char* name : {"RemoStep", "RemoManStep", "TestNetStep", "ZarnNetDbgStep", "NetworkStep"}) {
    SCOPED_TRACE(name);
    // The lookup goes by string, so a class that is renamed or not registered shows up here as
    // null.
    TLRF::TLRuntimeClass* record = TLRF::TLRuntimeClass::FindByName(name);
    ASSERT_NE(nullptr, record);
    ASSERT_NE(nullptr, record->GetBaseClass());
    EXPECT_EQ("Step<" + std::string(name) + ">", record->GetBaseClass()->GetName());
  }
}

// The in-world step's gate reaches the real cutscene manager through the installed hooks.
TEST(WorldStepClasses, InWorldGateMakesAndStopsTheRealSteps) {
  // Nothing in this test installs the hooks; they must already be in place, or the gate could not
  // create the real steps.
  ASSERT_NE(GetWorldStepHooks(), nullptr);
  MoveMapLinks gate;
  Task* remo = gate.CreateRemoManStep(nullptr, nullptr, nullptr);
  Task* net = gate.CreateTestNetStep(nullptr);
  ASSERT_NE(dynamic_cast<RemoManStep*>(remo), nullptr);
  ASSERT_NE(dynamic_cast<TestNetStep*>(net), nullptr);
  EXPECT_FALSE(gate.IsInRemo());
  // Finishing asks the step to stop but does not free it: the stop flag is read afterwards, and
  // the test still releases both tasks itself.
  gate.FinishWorldStep(remo);
  gate.FinishWorldStep(net);
  EXPECT_TRUE(static_cast<RemoManStep*>(remo)->IsStopSet());
  Task::Release(remo);
  Task::Release(net);
}

}  // namespace worldstepstest
