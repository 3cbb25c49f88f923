/*
 * Drives a session test menu through three states: SetUp makes a draw plan, Menu repeats each
 * frame and Release gives the plan back. Menu reads the pad, redraws its lines, passes a confirmed
 * line to Confirm and lets DrawStatus report the session state, then updates the session and
 * empties its members' test message queues. The plan stays in plan_ and serves as the main plan
 * override until Cancel clears that override, one state before the plan is released.
 */
#include "Source/Task/WorldSteps/NetworkStep.h"

#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Task/FlowStepSupport.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/WorldSteps/SessionPackets.h"
#include "Source/Task/WorldSteps/WorldStepLinks.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(NetworkStep);

namespace {

// Belongs to the process, not to the step, so the numbering goes on when the screen is opened
// again.
tl_int32 g_testMessageNumber = 1;

constexpr tl_int32 kLineHost = 0;
constexpr tl_int32 kLineJoin = 1;
constexpr tl_int32 kLineLeave = 2;
constexpr tl_int32 kLineMessage = 3;

}  // namespace

// Indexed by state_: 0 SetUp, 1 Menu, 2 Release.
const NetworkStep::StateFunction NetworkStep::kStates[kStateCount] = {&NetworkStep::SetUp, &NetworkStep::Menu,
                                                                      &NetworkStep::Release};

NetworkStep::NetworkStep() : Step(kStates, kStateCount) {}

NetworkStep::~NetworkStep() {}

tl_int32 NetworkStep::GetNextTestMessageNumber() { return g_testMessageNumber; }

void NetworkStep::SetUp(float, TaskItem*) {
  WorldStepLinks& links = StepLinks();
  plan_ = links.CreateClearPlan();
  links.SetMainPlanOverride(plan_);
  state_ = 1;
}

void NetworkStep::Menu(float dt, TaskItem*) {
  WorldStepLinks& links = StepLinks();
  GameFlowLinks& flow = FlowLinks();
  links.SetMainPlanOverride(plan_);
  const tl_int32 pad = FlowActivePadSlot();
  const tl_int32 up = flow.IsPadOn(pad, FlowPad::kUp) ? 1 : 0;
  const tl_int32 down = flow.IsPadOn(pad, FlowPad::kDown) ? 1 : 0;
  cursor_ = (cursor_ - up + down + kLineCount) % kLineCount;
  page_ = 0;
  links.ResetDebugText();
  tl_wchar line[128];
  TLFormatW(line, 127, u"←PAGE→ [%02d/%02d]", page_ + 1, 1);
  flow.DrawDebugText(128.0f, 96.0f, line);
  for (tl_int32 i = 0; i < kLineCount; ++i) {
    const tl_wchar* prefix = i == cursor_ ? u">>" : u"  ";
    switch (i) {
      case kLineHost:
        TLFormatW(line, 127, u"%sHost Session", prefix);
        break;
      case kLineJoin:
        TLFormatW(line, 127, u"%sJoin Session", prefix);
        break;
      case kLineLeave:
        TLFormatW(line, 127, u"%sLeave Session", prefix);
        break;
      default:
        TLFormatW(line, 127, u"%s---", prefix);
        break;
    }
    flow.DrawDebugText(128.0f, 128.0f + 32.0f * static_cast<tl_float32>(i), line);
  }
  if (flow.IsPadOn(pad, FlowPad::kConfirm)) Confirm(cursor_ + page_ * kLineCount);
  DrawStatus();
  if (!text_.empty()) flow.DrawDebugText(128.0f, 576.0f, text_.c_str());
  // The override is dropped before Release gives up the plan. The rest of this frame still runs,
  // session update included.
  if (flow.IsPadOn(pad, FlowPad::kCancel)) {
    state_ = 2;
    links.SetMainPlanOverride(0);
  }
  links.UpdateSession(dt);
  if (links.IsSessionActive()) {
    const tl_int32 members = links.GetMemberCount();
    for (tl_int32 m = 0; m < members; ++m) {
      tl_uint8 dropped[kTestMessageCapacity];
      // Takes messages until a negative length ends the loop; their contents are discarded.
      for (;;) {
        const tl_int32 length = links.TakePacket(m, kPacketTestMessage, dropped, sizeof(dropped));
        if (length < 0) break;
        if (static_cast<tl_uint32>(length) > sizeof(dropped)) {
          TLTrace("NetworkStep: test message of %d bytes from member %d dropped\n", length, m);
        }
      }
    }
  }
}

void NetworkStep::Confirm(tl_int32 line) {
  WorldStepLinks& links = StepLinks();
  switch (line) {
    case kLineHost:
      links.RequestHostSession(-1, 60.0f);
      return;
    case kLineJoin:
      links.RequestJoinSession();
      return;
    case kLineLeave:
      links.BeginLeaveSession();
      return;
    case kLineMessage: {
      tl_wchar text[64];
      const tl_int32 length = TLFormatW(text, 63, u"send test message %d", g_testMessageNumber++);
      tl_uint8 payload[128];
      tl_uint32 size = 0;
      // i <= length sends the terminating zero too. Each unit goes out low byte first, so message
      // 1 with its 19 characters makes 20 units, or 40 bytes.
      for (tl_int32 i = 0; i <= length; ++i) {
        payload[size++] = static_cast<tl_uint8>(text[i]);
        payload[size++] = static_cast<tl_uint8>(text[i] >> 8);
      }
      links.SendPacketToAll(size, kPacketTestMessage, payload);
      return;
    }
    default:
      return;
  }
}

void NetworkStep::DrawStatus() {
  WorldStepLinks& links = StepLinks();
  GameFlowLinks& flow = FlowLinks();
  const tl_int32 state = links.GetSessionState();
  static const tl_wchar* const kTexts[] = {nullptr,
                                           u"Try to Create Session",
                                           u"Failed to Create Session",
                                           u"Create Session Success",
                                           u"Try to Join Session",
                                           u"Failed to Join Session",
                                           u"Joint Sessino Success"};
  // Has to come before the lookup: kTexts ends at entry 6 and its entry 0 is null.
  if (state < 1 || state > 6) return;
  flow.DrawDebugText(128.0f, 512.0f, kTexts[state]);
  if (state == 3 || state == 6) {
    tl_wchar line[64];
    TLFormatW(line, 63, u"Session Member Count%d", links.GetMemberCount());
    flow.DrawDebugText(128.0f, 544.0f, line);
  }
}

void NetworkStep::Release(float, TaskItem*) {
  StepLinks().ReleaseEntity(plan_);
  // -1 lies outside kStates, so no state function belongs to it.
  state_ = -1;
}

}  // namespace NS_ZARN
