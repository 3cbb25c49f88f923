// The event side's part of the end-of-run report: what the item notice carried in the
// menu state values 507 and 508 and the talk subtitle in 502, 503 and 9 over the run (each
// change with the frame that first saw it), the information message pending at the end,
// the messages the event scripts' conditions fired and the object dummy-polygon effect
// sets at the end. Registered before the program
// entry; only the program links it.
#include <algorithm>
#include <vector>

#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/InfomationBuffer.h"
#include "Source/Event/ObjSfxSet.h"
#include "Source/Event/TalkMessageSequence.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Harness/ProgramReport.h"

namespace NS_ZARN {

namespace {

struct NoticeChange {
  long frame;
  tl_int32 value1;
  tl_int32 value2;
};

struct NoticeRun {
  std::vector<NoticeChange> notice;
  tl_int32 last1 = 0;
  tl_int32 last2 = 0;
};
NoticeRun g_noticeRun;

// The subtitle words: message (502), the low byte of the style word (503) and the show
// word (9).
struct SubtitleChange {
  long frame;
  tl_int32 message;
  tl_int32 style;
  tl_int32 show;
};
std::vector<SubtitleChange> g_subtitles;

// One fired message (kind, event id and the two parameters): the frame of its first firing
// (-1 until the frame's end stamps it), how often it fired, the handlers its first firing
// called, and the first frame at whose end the event id's flag read set (-1 never).
struct FiredMessage {
  tl_int32 kind, eventId, param2, param3;
  long firstFrame = -1;
  long count = 0;
  tl_int32 handlers = 0;
  long flagFrame = -1;
};
std::vector<FiredMessage> g_fired;

void NoteFired(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3, tl_int32 handlers) {
  auto same = [&](const FiredMessage& m) {
    return m.kind == kind && m.eventId == param1 && m.param2 == param2 && m.param3 == param3;
  };
  auto it = std::find_if(g_fired.begin(), g_fired.end(), same);
  if (it == g_fired.end()) {
    FiredMessage m{kind, param1, param2, param3};
    m.handlers = handlers;
    g_fired.push_back(m);
    it = g_fired.end() - 1;
  }
  ++it->count;
}

void TrackSubtitle(long frame) {
  EventConditionLinks& menu = EventConditionLinks::Get();
  const SubtitleChange now{frame, menu.GetMenuStateValue(TalkMessageSequence::kSubtitleMessageState),
                           menu.GetMenuStateValue(TalkMessageSequence::kSubtitleStyleState) & 0xFF,
                           menu.GetMenuStateValue(TalkMessageSequence::kSubtitleShowState)};
  const SubtitleChange last = g_subtitles.empty() ? SubtitleChange{0, 0, 0, 0} : g_subtitles.back();
  if (now.message == last.message && now.style == last.style && now.show == last.show) return;
  g_subtitles.push_back(now);
}

void TrackFired(long frame) {
  for (FiredMessage& m : g_fired) {
    if (m.firstFrame < 0) m.firstFrame = frame;
    if (m.flagFrame < 0 && m.eventId >= 0 && ZarnEventFlagManImp::GetEventFlagOfStore(m.eventId)) m.flagFrame = frame;
  }
}

void TrackItemNotice(long frame) {
  TrackSubtitle(frame);
  TrackFired(frame);
  EventConditionLinks& menu = EventConditionLinks::Get();
  const tl_int32 v1 = menu.GetMenuStateValue(GetItemNotice::kValue1State);
  const tl_int32 v2 = menu.GetMenuStateValue(GetItemNotice::kValue2State);
  if (v1 == g_noticeRun.last1 && v2 == g_noticeRun.last2) return;
  g_noticeRun.last1 = v1;
  g_noticeRun.last2 = v2;
  g_noticeRun.notice.push_back({frame, v1, v2});
}

// "event_info": "item_notice" (the changes of states 507 and 508 as [frame, 507, 508]),
// whether the notice still runs, the pending information message's line count (-1
// without one), "subtitle" (the changes of [frame, 502, 503 & 0xFF, 9]) and
// "script_messages" (each fired message in the order of its first firing) and "obj_sfx"
// (each dummy-polygon effect set: object, dummy polygon, effect, effect count, handles
// still held).
void WriteEventInfo(ReportWriter& out) {
  out.BeginObject("event_info");
  out.BeginArray("item_notice");
  for (const NoticeChange& c : g_noticeRun.notice) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, c.frame);
    out.Integer(nullptr, c.value1);
    out.Integer(nullptr, c.value2);
    out.EndArray();
  }
  out.EndArray();
  out.Boolean("notice_running", GetItemNotice::IsActive());
  const InfomationMessage* pending = InfomationBuffer::GetPending();
  out.Integer("pending_lines", pending ? static_cast<long long>(pending->lines.size()) : -1);
  out.BeginArray("subtitle");
  for (const SubtitleChange& c : g_subtitles) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, c.frame);
    out.Integer(nullptr, c.message);
    out.Integer(nullptr, c.style);
    out.Integer(nullptr, c.show);
    out.EndArray();
  }
  out.EndArray();
  out.BeginArray("script_messages");
  for (const FiredMessage& m : g_fired) {
    out.BeginObject(nullptr);
    out.Integer("kind", m.kind);
    out.Integer("event", m.eventId);
    out.Integer("param2", m.param2);
    out.Integer("param3", m.param3);
    out.Integer("first_frame", m.firstFrame);
    out.Integer("count", m.count);
    out.Integer("handlers", m.handlers);
    out.Integer("flag_frame", m.flagFrame);
    out.EndObject();
  }
  out.EndArray();
  out.BeginArray("obj_sfx");
  if (const ObjSfxSetList* sets = GetObjSfxSets()) {
    for (const ObjSfxSet* set : *sets) {
      tl_int32 held = 0;
      for (tl_int32 i = 0; i < set->GetEffectCount(); ++i) held += set->GetHandle(i) != 0 ? 1 : 0;
      out.BeginObject(nullptr);
      out.Integer("object", set->GetObjEntityId());
      out.Integer("dummy_poly", set->GetDmyPolyId());
      out.Integer("effect", set->GetEffectId());
      out.Integer("count", set->GetEffectCount());
      out.Integer("held", held);
      out.EndObject();
    }
  }
  out.EndArray();
  out.EndObject();
}

const bool g_eventInfoReportRegistered = [] {
  AddReportContributor(73, &WriteEventInfo);
  AddReportFrameObserver(&TrackItemNotice);
  ZarnEventProxy::SetFiredMessageListener(&NoteFired);
  return true;
}();

}  // namespace

}  // namespace NS_ZARN
