/*
 * Collects time samples per key and prints them as shares of one frame. Begin and End bracket a
 * running measurement, while Record adds one that was timed elsewhere; both paths add to the same
 * ticks and count of an entry. ClosePeriod folds those two into the running average and zeroes
 * them. DrawLines reads the ticks of the period still open, so the page shows what has gathered
 * since each entry was last closed.
 */
#include "Source/Ai/AiScriptPerf.h"

#include <cstring>

#include "ClassLibrary/Core/System/TLTimer.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"

namespace NS_ZARN {

namespace {

void DrawPerf(AiScriptPerf* perf, DbgMenuDraw& draw, tl_int32) { perf->DrawLines(draw); }

// 3334 ticks are 0.003334 s, which is 10.0 percent of a thirtieth of a second.
tl_float64 Share(tl_int64 ticks) {
  return static_cast<tl_float64>(ticks) / AiScriptPerf::kTicksPerSecond / AiScriptPerf::kFrameSeconds * 100.0;
}

}  // namespace

// The page's items hold this table and the address of measuring, so the page has to go before the
// table does.
AiScriptPerf::~AiScriptPerf() { DeleteDebugPage(); }

tl_int64 AiScriptPerf::Now() {
  static TLSY::QPFTimer timer;
  const tl_int64 frequency = timer.GetFrequency();
  const tl_int64 counter = timer.GetCounter();
  if (frequency <= 0) return 0;
  // Whole seconds and the remainder are scaled apart, because counter * 1000000 could overflow 64
  // bits. With counter 25000000 and frequency 10000000 this is 2000000 + 500000.
  return counter / frequency * 1000000 + counter % frequency * 1000000 / frequency;
}

AiScriptPerf::Entry* AiScriptPerf::Enter(tl_int32 key, const char* name) {
  try {
    auto inserted = entries_.try_emplace(key);
    Entry& entry = inserted.first->second;
    // The name is kept from the first use only. Copying one byte less than the zeroed array leaves
    // its terminator intact.
    if (inserted.second && name) std::strncpy(entry.name, name, sizeof(entry.name) - 1);
    return &entry;
  } catch (...) {
    // An insertion that throws costs only the sample: Begin and Record skip a null entry.
    return nullptr;
  }
}

void AiScriptPerf::Begin(tl_int32 key, const char* name) {
  if (!measuring) return;
  if (Entry* entry = Enter(key, name)) entry->start = Now();
}

void AiScriptPerf::End(tl_int32 key) {
  if (!measuring) return;
  auto at = entries_.find(key);
  // An End with no running measurement is ignored, which the start of -1 marks.
  if (at == entries_.end() || at->second.start < 0) return;
  Entry& entry = at->second;
  const tl_int64 now = Now();
  // A clock that did not advance adds 0 ticks, yet the sample still counts.
  entry.ticks += now > entry.start ? now - entry.start : 0;
  ++entry.count;
  entry.start = -1;
}

void AiScriptPerf::Record(tl_int32 key, const char* name, tl_int64 ticks) {
  if (!measuring) return;
  if (Entry* entry = Enter(key, name)) {
    entry->ticks += ticks > 0 ? ticks : 0;
    ++entry->count;
  }
}

void AiScriptPerf::ClosePeriod(tl_int32 key) {
  auto at = entries_.find(key);
  if (at == entries_.end() || at->second.count <= 0) return;
  Entry& entry = at->second;
  const tl_float64 mean = static_cast<tl_float64>(entry.ticks) / static_cast<tl_float64>(entry.count);
  const tl_float64 n = static_cast<tl_float64>(entry.periods);
  const tl_float64 part = mean / (n + 1.0);
  if (part < 0.0001) {
    entry.average = 0.0f;
    entry.periods = 0;
  } else {
    // With average 100, periods 3 and mean 200 this gives 100 * 3 / 4 + 200 / 4 = 125.
    entry.average = static_cast<tl_float32>(static_cast<tl_float64>(entry.average) * n / (n + 1.0) + part);
    ++entry.periods;
  }
  entry.ticks = 0;
  entry.count = 0;
}

const AiScriptPerf::Entry* AiScriptPerf::Find(tl_int32 key) const {
  auto at = entries_.find(key);
  return at != entries_.end() ? &at->second : nullptr;
}

tl_int64 AiScriptPerf::GetTotalTicks() const {
  tl_int64 total = 0;
  for (const auto& e : entries_) total += e.second.ticks;
  return total;
}

void AiScriptPerf::DrawLines(DbgMenuDraw& draw) const {
  tl_wchar share[32];
  TLFormatWUnchecked(share, 32, u"%03.1f％", Share(GetTotalTicks()));
  draw.PrintLineF(u"Total Goal Update : %S", share);
  for (const auto& e : entries_) {
    const Entry& entry = e.second;
    tl_wchar name[32], part[32], time[32], padded[32];
    TLFormatWUnchecked(name, 32, u"[%hS]", entry.name);
    TLFormatWUnchecked(padded, 32, u"%-20s", name);
    TLFormatWUnchecked(share, 32, u"%03.1f％", Share(entry.ticks));
    TLFormatWUnchecked(part, 32, u"%8s", share);
    // Ticks are microseconds, so 2500 prints as 2.50 milliseconds.
    TLFormatWUnchecked(time, 32, u"%8.2f", static_cast<tl_float64>(entry.ticks) / 1000.0);
    draw.PrintLineF(u"%S %S [%d](%S)<%ld>", padded, part, entry.count, time, static_cast<tl_int32>(entry.ticks));
  }
}

void AiScriptPerf::BuildDebugPage(DbgMenuNode* parent) {
  // A second call changes nothing while a page exists.
  if (page_ || !parent) return;
  page_ = AddDbgMenuStaticLabelNode(parent, title_);
  if (!page_) return;
  DbgMenuAddOwned(page_, NewDbgMenuTweaker_Bool<4>(u"計測 %s", &measuring, 1));
  AddDbgMenuCallbackItem<AiScriptPerf>(page_, this, nullptr, &DrawPerf, 0);
}

void AiScriptPerf::DeleteDebugPage() { DbgMenuRemoveOwned(page_); }

}  // namespace NS_ZARN
