/*
 * Folds per-frame snapshots into page visits by comparing each page only with the one shown just
 * before it, then writes the kept visits in order, followed by the count of those that found the
 * log full.
 */
#include "Source/Harness/DebugMenuPageLog.h"

#include <utility>

#include "Source/Harness/ProgramReport.h"

namespace NS_ZARN {

void DebugMenuPageLog::Record(DebugMenuPageShot shot) {
  // Once set, the flag stays set, so going back to the last kept page counts as another dropped
  // visit and leaves that kept visit untouched.
  if (droppingLast_) {
    if (shot.page == droppedPage_) return;
  } else if (!visits_.empty() && visits_.back().page == shot.page) {
    visits_.back() = std::move(shot);
    return;
  }
  if (visits_.size() >= kMaxVisits) {
    // With 96 visits kept, frames of new pages A, A, B, A add 3, as the repeated A returned above.
    ++dropped_;
    droppingLast_ = true;
    droppedPage_ = std::move(shot.page);
    return;
  }
  visits_.push_back(std::move(shot));
}

void DebugMenuPageLog::Write(ReportWriter& out) const {
  out.BeginArray("page_visits");
  for (const DebugMenuPageShot& shot : visits_) {
    out.BeginObject(nullptr);
    out.WideText("page", shot.page.c_str());
    out.BeginArray("entries");
    for (const std::u16string& e : shot.entries) out.WideText(nullptr, e.c_str());
    out.EndArray();
    out.Integer("cursor", shot.cursor);
    out.BeginArray("screen_texts");
    for (const std::u16string& t : shot.screenTexts) out.WideText(nullptr, t.c_str());
    out.EndArray();
    out.BeginObject("world_drawing");
    out.BeginArray("texts");
    for (const std::u16string& t : shot.worldTexts) out.WideText(nullptr, t.c_str());
    out.EndArray();
    out.Integer("lines", shot.lines);
    out.BeginArray("line_ends");
    for (const auto& ends : shot.lineEnds) {
      out.BeginArray(nullptr);
      for (float v : ends) out.Number(nullptr, v);
      out.EndArray();
    }
    out.EndArray();
    out.Integer("shapes", shot.shapes);
    out.Integer("triangles", shot.triangles);
    out.EndObject();
    out.EndObject();
  }
  out.EndArray();
  // Zero here means the array above holds every visit.
  out.Integer("page_visits_dropped", dropped_);
}

}  // namespace NS_ZARN
