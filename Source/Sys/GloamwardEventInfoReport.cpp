// The event side's part of the end-of-run report: what the item notice carried in the
// menu state values 507 and 508 over the run (each change with the frame that first saw
// it) and the information message pending at the end. Registered before the program
// entry; only the program links it.
#include <vector>

#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/InfomationBuffer.h"
#include "Source/Sys/ProgramReport.h"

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

void TrackItemNotice(long frame) {
  EventConditionLinks& menu = EventConditionLinks::Get();
  const tl_int32 v1 = menu.GetMenuStateValue(GetItemNotice::kValue1State);
  const tl_int32 v2 = menu.GetMenuStateValue(GetItemNotice::kValue2State);
  if (v1 == g_noticeRun.last1 && v2 == g_noticeRun.last2) return;
  g_noticeRun.last1 = v1;
  g_noticeRun.last2 = v2;
  g_noticeRun.notice.push_back({frame, v1, v2});
}

// "event_info": "item_notice" (the changes of states 507 and 508 as [frame, 507, 508]),
// whether the notice still runs and the pending information message's line count (-1
// without one).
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
  out.EndObject();
}

const bool g_eventInfoReportRegistered = [] {
  AddReportContributor(73, &WriteEventInfo);
  AddReportFrameObserver(&TrackItemNotice);
  return true;
}();

}  // namespace

}  // namespace NS_ZARN
