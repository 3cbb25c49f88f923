// A table of AI time measurements for the debug menu: entries keyed by an int (the goal
// id for goal updates), each with a name of at most 15 characters, the ticks of its
// measurements and their count. Nothing is measured while the table's switch ("計測")
// is off. Its page prints the switch, the share of the frame time that all entries
// took and one line per entry in key order.
//
// One thread: the character pass that runs the thinks.
#pragma once

#include <map>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuItemNode;
class DbgMenuNode;

class AiScriptPerf {
 public:
  // The frame time that shares are taken of, in seconds.
  static constexpr tl_float64 kFrameSeconds = 1.0 / 30.0;
  // Ticks are microseconds.
  static constexpr tl_float64 kTicksPerSecond = 1000000.0;

  struct Entry {
    char name[16] = {};
    tl_int64 start = -1;  // the running measurement's start tick, -1 when none
    tl_int64 ticks = 0;   // ticks of every finished measurement
    tl_int32 count = 0;   // finished measurements
    // The running average of the closed periods' mean samples and their number.
    tl_float32 average = 0.0f;
    tl_int32 periods = 0;
  };

  explicit AiScriptPerf(const tl_wchar* title = u"Perf") : title_(title) {}
  ~AiScriptPerf();
  AiScriptPerf(const AiScriptPerf&) = delete;
  AiScriptPerf& operator=(const AiScriptPerf&) = delete;

  // A measurement of the entry (made with the name on first use): started, ended, or
  // one whole sample of the given ticks. Nothing while measuring is off.
  void Begin(tl_int32 key, const char* name);
  void End(tl_int32 key);
  void Record(tl_int32 key, const char* name, tl_int64 ticks);
  // Closes the entry's period: its mean sample m (ticks / count) enters the average as
  // average x n / (n + 1) + m / (n + 1), n grows by one, and the ticks and the count start
  // again; when m / (n + 1) is below 0.0001 the average and n restart at 0. Nothing for
  // an entry without measurements.
  void ClosePeriod(tl_int32 key);
  void Clear() { entries_.clear(); }

  const Entry* Find(tl_int32 key) const;
  tl_size GetEntryCount() const { return entries_.size(); }
  tl_int64 GetTotalTicks() const;
  const tl_wchar* GetTitle() const { return title_; }

  // The page under the parent: the switch, the summary line and the entry lines.
  void BuildDebugPage(DbgMenuNode* parent);
  void DeleteDebugPage();
  DbgMenuItemNode* GetDebugPage() const { return page_; }
  // The summary line and the entry lines as the page prints them.
  void DrawLines(DbgMenuDraw& draw) const;

  bool measuring = false;

 private:
  static tl_int64 Now();
  Entry* Enter(tl_int32 key, const char* name);

  const tl_wchar* title_;
  std::map<tl_int32, Entry> entries_;
  DbgMenuItemNode* page_ = nullptr;
};

}  // namespace NS_ZARN
