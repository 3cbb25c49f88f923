// The debug menu's pages as the run showed them, for the end-of-run report: one visit for
// each stretch of frames a page stayed shown, holding the page as it stood on the visit's
// last frame (its rows, the cursor, the screen layer's texts and what the world's debug
// drawer recorded). A check then asserts on every page one launch walked through, not
// only on the page the run ended on. Recorded only when the run was asked for a report.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace NS_ZARN {

class ReportWriter;

struct DebugMenuPageShot {
  std::u16string page;                 // titles from the root, joined by " / "
  std::vector<std::u16string> entries;  // the page's rows
  long long cursor = -1;                // the row under the cursor (-1: none)
  std::vector<std::u16string> screenTexts;
  std::vector<std::u16string> worldTexts;
  std::vector<std::array<float, 6>> lineEnds;  // as many as the drawer's recording kept
  long lines = 0;
  long shapes = 0;
  long triangles = 0;
};

class DebugMenuPageLog {
 public:
  static constexpr size_t kMaxVisits = 96;
  // A frame of the open menu: a new visit when the page differs from the last visit's,
  // the last visit brought up to this frame otherwise. Past kMaxVisits visits, new pages
  // are counted as dropped and not kept.
  void Record(DebugMenuPageShot shot);
  const std::vector<DebugMenuPageShot>& Visits() const { return visits_; }
  long Dropped() const { return dropped_; }
  // "page_visits": [{"page", "entries", "cursor", "screen_texts", "world_drawing": {"texts",
  // "lines", "line_ends", "shapes", "triangles"}}, ...] and "page_visits_dropped".
  void Write(ReportWriter& out) const;

 private:
  std::vector<DebugMenuPageShot> visits_;
  long dropped_ = 0;
  bool droppingLast_ = false;  // the page shown when the log was full
  std::u16string droppedPage_;
};

}  // namespace NS_ZARN
