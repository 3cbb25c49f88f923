// The game's frame-time measurements: eight groups of up to 32 named timers, shown on a
// debug page as shares of one 1/30-second frame. Measuring code writes samples into the
// timer records directly; nothing in the game does so yet, so the page shows 0.0.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuNode;
class DbgMenuStaticLabelNode;
struct DbgMenuInput;

// One timer: running state and a ring of 32 samples of three tick values (the first two
// are durations; the third is not shown).
struct PerfTimer {
  static constexpr tl_int32 kSamples = 32;

  tl_uint8 running[32] = {};
  tl_int64 samples[kSamples][3] = {};
  tl_int32 newest = kSamples - 1;

  // The newest sample (a negative index counts modulo 32 upwards).
  const tl_int64* Newest() const { return samples[((newest % kSamples) + kSamples) % kSamples]; }
  // The sample that many positions before the newest.
  const tl_int64* Back(tl_int32 age) const {
    return samples[(((newest - age) % kSamples) + kSamples) % kSamples];
  }
};

// One group: record 0 stands for the group, records 1..32 for the timers 0..31.
struct PerfGroup {
  static constexpr tl_int32 kTimers = 32;

  PerfTimer records[kTimers + 1];
  const tl_wchar* const* names = nullptr;  // 32 names; a null entry has no name
  const tl_wchar* title = nullptr;
  DbgMenuStaticLabelNode* node = nullptr;

  PerfTimer& Timer(tl_int32 i) { return records[i + 1]; }
  const tl_wchar* TimerName(tl_int32 i) const { return names ? names[i] : nullptr; }
};

class PerfMan {
 public:
  // "HG GPU", "HG CPU", "SYS CPU", "GAME CPU", "TASK CPU", "MENU CPU", "EVENT CPU", "CHR CPU".
  static constexpr tl_int32 kGroups = 8;

  PerfMan();
  virtual ~PerfMan();
  PerfMan(const PerfMan&) = delete;
  PerfMan& operator=(const PerfMan&) = delete;

  // With a debug-menu root: "PERF MAN" and, per group, a node with the whole group
  // (entry -1), the sum (entry -2) and the 32 timers. Nothing without a root.
  void BuildDebugPage(DbgMenuNode* root);
  void RemoveDebugPage();
  DbgMenuStaticLabelNode* GetDebugPage() const { return page_; }

  // Groups 1 ("HG CPU") to 7 ("CHR CPU") for measuring code; null outside.
  PerfGroup* GetGroup(tl_int32 n);
  PerfGroup& GroupAt(tl_int32 n) { return groups_[n]; }
  static bool Exists();

  // The line of an entry: -1 the whole group, -2 the sum, 0..31 a timer.
  static void DrawEntry(PerfGroup* group, DbgMenuDraw& draw, tl_int32 index);

 private:
  void BuildGroupNode(PerfGroup& group);

  tl_uint32 word_ = 0;
  PerfGroup groups_[kGroups];
  DbgMenuStaticLabelNode* page_ = nullptr;
};

// Makes the manager on the default heap (8-byte aligned); nothing when it exists.
PerfMan* CreatePerfMan();
PerfMan* GetPerfMan();
void DestroyPerfMan();

}  // namespace NS_ZARN
