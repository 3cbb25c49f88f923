/*
 * Builds entry ids from one clock reading and a counter that runs on from it, and turns them back
 * into text. NextEntryId hands the installed clock, if there is one, to the global generator,
 * which otherwise reads PlatformClock.
 */
#include "Source/Net/ZarnNetEntryId.h"

#include <cstdio>

#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"
#include "ClassLibrary/Core/System/TLDateTime.h"
#include "Platform/Win32/Win32Time.h"

namespace NS_ZARN {

namespace {

ZarnNetEntryIdGenerator g_entryIdGenerator;
ZarnNetEntryIdGenerator::Clock g_entryIdClock = nullptr;

void PlatformClock(TLDateTime* time, bool* networkClock) {
  *networkClock = TLWL::WLIsSignedIn();
  if (!*networkClock) {
    *time = TLDateTime::GetLocalNow();
    return;
  }
  SYSTEMTIME st;
  GetSystemTime(&st);
  time->Set(st.wYear, st.wMonth, st.wDay, st.wDayOfWeek, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, true,
            false);
}

}  // namespace

ZarnNetEntryId PackEntryId(const TLDateTime& time, bool networkClock) {
  tl_int32 year = time.GetYear() - 2000;
  // Clamping keeps the year within its seven bits and two printed digits: 1998 is stored as 0,
  // 2130 as 99.
  if (year < 0) year = 0;
  if (year > 99) year = 99;
  const tl_uint32 second = static_cast<tl_uint32>(time.GetSecond());
  ZarnNetEntryId id;
  // From the top: flag 1 bit, year 7, month 4, day 5, hour 5, minute 6, and the second's upper 4.
  // Second 46 leaves 11 here and 2 in the top bits of c.
  id.d = (networkClock ? 0x80000000u : 0u) | (static_cast<tl_uint32>(year) << 24) |
         ((static_cast<tl_uint32>(time.GetMonth()) & 0xF) << 20) | ((static_cast<tl_uint32>(time.GetDay()) & 0x1F) << 15) |
         ((static_cast<tl_uint32>(time.GetHour()) & 0x1F) << 10) |
         ((static_cast<tl_uint32>(time.GetMinute()) & 0x3F) << 4) | ((second >> 2) & 0xF);
  id.c = (second & 3u) << 30;
  return id;
}

ZarnNetEntryId ZarnNetEntryIdGenerator::Next(Clock clock) {
  // A zero state means no id was given out yet; later calls only count, whatever the clock says.
  if (state_.IsZero()) {
    TLDateTime now;
    bool network = false;
    (clock ? clock : PlatformClock)(&now, &network);
    state_ = PackEntryId(now, network);
    return state_;
  }
  ++state_.c;
  // The carry makes both words count as one number with d as its high half.
  if (state_.c == 0) ++state_.d;
  return state_;
}

void SetEntryIdClock(ZarnNetEntryIdGenerator::Clock clock) { g_entryIdClock = clock; }

ZarnNetEntryId NextEntryId() { return g_entryIdGenerator.Next(g_entryIdClock); }

void FormatEntryId(const ZarnNetEntryId& id, char (&out)[kEntryIdTextSize]) {
  const tl_uint32 d = id.d;
  // Joins the split second again: 11 * 4 + 2 = 46.
  const tl_uint32 second = ((d & 0xF) << 2) | (id.c >> 30);
  std::snprintf(out, kEntryIdTextSize, "%d_%02d%02d%02d_%02d%02d%02d_%08X", static_cast<int>(d >> 31),
                static_cast<int>((d >> 24) & 0x7F), static_cast<int>((d >> 20) & 0xF),
                static_cast<int>((d >> 15) & 0x1F), static_cast<int>((d >> 10) & 0x1F),
                static_cast<int>((d >> 4) & 0x3F), static_cast<int>(second), static_cast<unsigned>(id.c & 0x3FFFFFFFu));
}

}  // namespace NS_ZARN
