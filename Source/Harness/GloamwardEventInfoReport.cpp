// The event side's part of the end-of-run report: what the item notice carried in the
// menu state values 507 and 508 and the talk subtitle in 502, 503 and 9 over the run (each
// change with the frame that first saw it), the information message pending at the end,
// the messages the event scripts' conditions fired and the object dummy-polygon effect
// sets at the end. Registered before the program
// entry; only the program links it.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/InfomationBuffer.h"
#include "Source/Event/ObjSfxSet.h"
#include "Source/Event/TalkMessageSequence.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ReportChanges.h"

namespace NS_ZARN {

namespace {

// The item notice's values (507, 508), from 0.
ReportChanges<tl_int32, 2> g_notice(SIZE_MAX, {0, 0});

// The subtitle words: message (502), the low byte of the style word (503) and the show
// word (9), from 0.
ReportChanges<tl_int32, 3> g_subtitles(SIZE_MAX, {0, 0, 0});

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
  // The two talk words as the lines last wrote them (the links keep them; the menu's talk
  // display, which the talk window clears each frame, is read back as -1 at the frame's end).
  EventConditionLinks& menu = EventConditionLinks::Get();
  g_subtitles.Note(frame, {menu.EventConditionLinks::GetMenuStateValue(TalkMessageSequence::kSubtitleMessageState),
                           menu.EventConditionLinks::GetMenuStateValue(TalkMessageSequence::kSubtitleStyleState) & 0xFF,
                           menu.GetMenuStateValue(TalkMessageSequence::kSubtitleShowState)});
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
  g_notice.Note(frame, {menu.GetMenuStateValue(GetItemNotice::kValue1State),
                       menu.GetMenuStateValue(GetItemNotice::kValue2State)});
}

// "event_info": "item_notice" (the changes of states 507 and 508 as [frame, 507, 508]),
// whether the notice still runs, the pending information message's line count (-1
// without one), "subtitle" (the changes of [frame, 502, 503 & 0xFF, 9]) and
// "script_messages" (each fired message in the order of its first firing) and "obj_sfx"
// (each dummy-polygon effect set: object, dummy polygon, effect, effect count, handles
// still held).
void WriteEventInfo(ReportWriter& out) {
  out.BeginObject("event_info");
  g_notice.Write(out, "item_notice");
  out.Boolean("notice_running", GetItemNotice::IsActive());
  const InfomationMessage* pending = InfomationBuffer::GetPending();
  out.Integer("pending_lines", pending ? static_cast<long long>(pending->lines.size()) : -1);
  g_subtitles.Write(out, "subtitle");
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
