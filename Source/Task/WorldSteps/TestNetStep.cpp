/*
 * Runs the online work of a map visit frame by frame, and a small debug menu with its own task
 * line. Online calls the helpers in a fixed order: world updates, session update, one joined
 * member, the character type announcement, then party joins before party leaves. Everything
 * reaches the session through StepLinks(), fetched anew in each method. A stop request lets the
 * frame's work complete, and Finish ends the step on its next call.
 */
#include "Source/Task/WorldSteps/TestNetStep.h"

#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Task/FlowStepSupport.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/TaskManImp.h"
#include "Source/Task/WorldSteps/RemoManStep.h"
#include "Source/Task/WorldSteps/SessionPackets.h"
#include "Source/Task/WorldSteps/WorldStepLinks.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(TestNetStep);
ZARN_IMPLEMENT_STEP(ZarnNetDbgStep);

namespace {

// Outlives the step, so a new map visit with an unchanged character type announces nothing.
tl_int32 g_lastChrType = TestNetStep::kNoChrTypeSeen;

constexpr tl_int32 kSessionHost = 3;
constexpr tl_int32 kSessionClient = 6;
constexpr tl_int32 kModeKeepSession = 3;
constexpr tl_int32 kEntryJoined = 1;
constexpr tl_int32 kEntryPartyPacket = 2;

// The team-type value that goes with a character type in a party packet.
tl_int32 TeamValueOf(tl_int32 chrType) { return chrType == 1 ? 1 : chrType == 2 ? 3 : 0; }

}  // namespace

// ---- TestNetStep ----

const TestNetStep::StateFunction TestNetStep::kStates[kStateCount] = {&TestNetStep::Online, &TestNetStep::Finish};

TestNetStep::TestNetStep() : Step(kStates, kStateCount) {
  // The bloodstain, summon-sign and wandering-ghost managers belong to the online family
  // and are reached through the links.
  GameMan* game = GameMan::GetInstance();
  DbgMenuItemNode* root = game ? game->GetDebugParent(0) : nullptr;
  // Without a debug menu the step still runs; debugNode_ stays null.
  if (!root) return;
  debugNode_ = DbgMenuAddOwned(root, NewDbgMenuStaticLabelNode(u"Create Replay Ghost"));
  if (!debugNode_) return;
  AddDbgMenuTweaker<tl_int32>(debugNode_, &replayRecord_, u"Record Ctrl File# : %d", 0, 50, 1, 1, 1.0f);
  // The menu entries hold this step's address and that of replayRecord_, so the destructor has to
  // remove the node before the step's memory goes.
  DbgMenuAddOwned(debugNode_, new DbgMenuCbLabel<TestNetStep>(u"Create Replay Ghost", this, &CreateReplayGhost, 0));
}

TestNetStep::~TestNetStep() {
  WorldStepLinks& links = StepLinks();
  if (links.GetSessionMode() != kModeKeepSession) links.BeginLeaveSession();
  DbgMenuRemoveOwned(debugNode_);
  links.DetachOnlineManagers();
}

void TestNetStep::Execute(float dt, TaskItem* item) { Step<TestNetStep>::Execute(dt, item); }

void TestNetStep::CreateReplayGhost(TestNetStep* self, tl_int32) {
  StepLinks().CreateReplayGhost(self->replayRecord_, self->renderer_);
}

void TestNetStep::Online(float dt, TaskItem*) {
  WorldStepLinks& links = StepLinks();
  // Called every frame rather than once, so attaching must tolerate being repeated.
  links.AttachOnlineManagers();
  if (!RemoManStep::IsInRemo()) {
    links.UpdateBloodStains(renderer_);
    links.UpdateSosSigns(renderer_, dt);
  }
  links.UpdateWanderGhosts(renderer_, dt);
  // The session is updated before the helpers below ask it for joins and packets.
  links.UpdateSession(dt);
  if (links.IsSessionActive()) AdmitJoinedMember();
  AnnounceChrType();
  TakePartyJoins();
  TakePartyLeaves();
  if (stop_) {
    state_ = 1;
    stateCounter_ = 0;
  }
}

void TestNetStep::Finish(float, TaskItem*) { state_ = -1; }

void TestNetStep::AdmitJoinedMember() {
  WorldStepLinks& links = StepLinks();
  tl_int32 member = -1;
  // At most one member is admitted per frame; others that joined wait for later frames.
  if (!links.PopJoinedMember(&member)) return;
  const tl_int32 slot = links.GetRemotePlayerSlot(member);
  // Only slots 0 to 2 are used for remote players; -1 means the member has none.
  if (slot < 0 || slot > 2) return;
  const tl_int32 handle = links.CreateRemotePlayer(slot, member, renderer_);
  // A full party, for instance 4 of 4, takes all summon signs away.
  if (links.GetPartyCount() >= links.GetMaxPlayers()) links.RemoveAllSosSigns();
  // A handle of -1 means no character was made, so nothing enters the party.
  if (handle != -1) links.PartyEnterPlayer(handle, links.GetChrType(handle), kEntryJoined, -1, -1, 0);
}

void TestNetStep::AnnounceChrType() {
  WorldStepLinks& links = StepLinks();
  tl_int32 type = 0;
  if (!links.GetLocalPlayerChrType(&type) || type == g_lastChrType) return;
  // Stored before the steps that can stop early, so each change is handled once, whether or not a
  // packet goes out.
  g_lastChrType = type;
  if (!links.SetLocalGameDataChrType(type)) return;
  if (!links.IsAnnounceFlagSet()) return;
  tl_uint8 payload[4];
  StoreLe32(payload, type);
  links.SendPacketToAll(sizeof(payload), kPacketChrType, payload);
}

void TestNetStep::TakePartyJoins() {
  WorldStepLinks& links = StepLinks();
  for (;;) {
    // State and host are read again in each round, because handling a packet may change them; the
    // loop ends as soon as either no longer fits.
    const tl_int32 state = links.GetSessionState();
    const tl_int32 host = links.GetHostMember();
    if ((state != kSessionHost && state != kSessionClient) || host < 0) return;
    tl_uint8 p[20];
    if (!TakeExactPacket(links, host, kPacketPartyJoin, p, sizeof(p))) return;
    // Five fields of 4 bytes at offsets 0, 4, 8, 12 and 16 fill the 20 bytes exactly.
    const tl_int32 handle = LoadLe32(p), a = LoadLe32(p + 4), b = LoadLe32(p + 8), type = LoadLe32(p + 12),
                   c = LoadLe32(p + 16);
    // The type comes from another machine, so it is checked before ChangeChrType sees it. If
    // either call refuses, only this packet is dropped and the loop takes the next one.
    if (!IsKnownChrType(type) || !links.ChangeChrType(handle, type, TeamValueOf(type))) {
      TLTrace("TestNetStep: party packet for character %d of type %d dropped\n", handle, type);
      continue;
    }
    links.PartyEnterPlayer(handle, links.GetChrType(handle), kEntryPartyPacket, a, b, c);
  }
}

void TestNetStep::TakePartyLeaves() {
  WorldStepLinks& links = StepLinks();
  for (;;) {
    const tl_int32 state = links.GetSessionState();
    const tl_int32 host = links.GetHostMember();
    if ((state != kSessionHost && state != kSessionClient) || host < 0) return;
    tl_uint8 p[8];
    if (!TakeExactPacket(links, host, kPacketPartyLeave, p, sizeof(p))) return;
    const tl_int32 handle = LoadLe32(p), value = LoadLe32(p + 4);
    // -1 names no character, so the packet is passed over without a trace.
    if (handle == -1) continue;
    if (!links.PartyHasMember(handle)) {
      TLTrace("TestNetStep: leave packet for character %d, not in the party, ignored\n", handle);
      continue;
    }
    links.PartyRemoveMember(handle, value);
  }
}

// ---- ZarnNetDbgStep ----

const ZarnNetDbgStep::StateFunction ZarnNetDbgStep::kStates[kStateCount] = {
    &ZarnNetDbgStep::Open, &ZarnNetDbgStep::Menu, &ZarnNetDbgStep::WaitChild, &ZarnNetDbgStep::Close};

ZarnNetDbgStep::ZarnNetDbgStep() : Step(kStates, kStateCount) {
  if (TaskManImp* tasks = TaskManImp::GetInstance()) tasks->CreateLine(kLine);
}

ZarnNetDbgStep::~ZarnNetDbgStep() {
  ReleaseTask(child_);
  if (TaskManImp* tasks = TaskManImp::GetInstance()) tasks->DestroyLine(kLine);
}

void ZarnNetDbgStep::Open(float, TaskItem*) {
  WorldStepLinks& links = StepLinks();
  links.SetMainPlanOverride(links.GetSparePlan());
  state_ = 1;
}

void ZarnNetDbgStep::Menu(float, TaskItem*) {
  WorldStepLinks& links = StepLinks();
  GameFlowLinks& flow = FlowLinks();
  // Set again in every menu frame; cancelling puts the override back to 0.
  links.SetMainPlanOverride(links.GetSparePlan());
  const tl_int32 pad = FlowActivePadSlot();
  const tl_int32 up = flow.IsPadOn(pad, FlowPad::kUp) ? 1 : 0;
  const tl_int32 down = flow.IsPadOn(pad, FlowPad::kDown) ? 1 : 0;
  // Adding kLineCount keeps the sum from going negative, so the cursor wraps: up from 0 gives (0 -
  // 1 + 10) % 10 = 9, down from 9 gives 20 % 10 = 0. Up and down together cancel out.
  cursor_ = (cursor_ - up + down + kLineCount) % kLineCount;
  links.ResetDebugText();
  for (tl_int32 i = 0; i < kLineCount; ++i) {
    tl_wchar line[64];
    // With the cursor on row 3 that row reads ">>03:---"; rows are 32 units apart, so row 9 is
    // drawn at 192 + 288 = 480.
    TLFormatW(line, 63, u"%s%02d:%s", i == cursor_ ? u">>" : u"  ", i, i == 0 ? u"シミュレーション起動" : u"---");
    flow.DrawDebugText(256.0f, 192.0f + 32.0f * static_cast<tl_float32>(i), line);
  }
  if (flow.IsPadOn(pad, FlowPad::kConfirm) && child_) state_ = 2;
  // Tested after confirm, so cancel wins when both are pressed: state 3 replaces state 2.
  if (flow.IsPadOn(pad, FlowPad::kCancel)) {
    ReleaseTask(child_);
    state_ = 3;
    links.SetMainPlanOverride(0);
  }
}

void ZarnNetDbgStep::WaitChild(float, TaskItem*) {
  // A missing child counts as a finished one, so the menu comes back instead of waiting forever.
  if (!child_ || child_->IsFinished()) {
    ReleaseTask(child_);
    state_ = 1;
  }
}

void ZarnNetDbgStep::Close(float, TaskItem*) { state_ = -1; }

}  // namespace NS_ZARN
