/*
 * Checks debug output, fail-fast termination and the time conversions through effects seen from
 * outside: captured standard error, the way a child process ends, and tick counts. The calendar
 * tests build times with one helper and compare them as 64-bit counts of 100-nanosecond ticks
 * since 1601. The time zone test changes process-wide state, so it saves TZ first and puts the
 * value back at its end.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Platform/Win32/Win32Debug.h"
#include "Platform/Win32/Win32Time.h"

namespace {

// Takes a plain function pointer, so the lambdas passed in cannot capture anything.
std::string Captured(void (*write)()) {
  testing::internal::CaptureStderr();
  write();
  return testing::internal::GetCapturedStderr();
}

TEST(Win32Debug, NarrowShiftJisAndWideTextReachStandardErrorAsUtf8) {
  // "a" + HIRAGANA A (0x82 0xA0) + a lead byte with no trail byte.
  EXPECT_EQ("a\xE3\x81\x82|?", Captured([] { OutputDebugStringA("a\x82\xA0|\x82"); }));
  // U+1F600 arrives as two UTF-16 units and must come out as one four-byte sequence; the lone
  // surrogate 0xD800 becomes U+FFFD, which is EF BF BD.
  EXPECT_EQ("a\xE3\x81\x82\xF0\x9F\x98\x80\xEF\xBF\xBD", Captured([] { OutputDebugStringW(u"a\u3042\U0001F600\xD800"); }));
  EXPECT_EQ("", Captured([] {
              OutputDebugStringA(nullptr);
              OutputDebugStringW(nullptr);
            }));
}

void AbortHandlerThatExitsCleanly(int) { _exit(0); }

// Both the signal handler and the exit hook would end the child with status 0, so being killed by
// SIGABRT shows that neither got to run.
TEST(Win32DebugDeathTest, FailFastEndsTheProcessAbnormallyPastHandlers) {
  EXPECT_EXIT(
      {
        signal(SIGABRT, AbortHandlerThatExitsCleanly);
        std::atexit([] { _exit(0); });
        OutputDebugStringA("last words\n");
        RaiseFailFastException(nullptr, nullptr, 0);
      },
      testing::KilledBySignal(SIGABRT), "last words");
}

// The weekday stays 0, so the conversions below also show that a wrong weekday on input does no
// harm.
SYSTEMTIME Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(y);
  t.wMonth = static_cast<WORD>(mo);
  t.wDay = static_cast<WORD>(d);
  t.wHour = static_cast<WORD>(h);
  t.wMinute = static_cast<WORD>(mi);
  t.wSecond = static_cast<WORD>(s);
  t.wMilliseconds = static_cast<WORD>(ms);
  return t;
}

std::uint64_t TicksOf(const FILETIME& f) { return (std::uint64_t{f.dwHighDateTime} << 32) | f.dwLowDateTime; }

TEST(Win32Time, CalendarAndFileTimesConvertBothWays) {
  struct Case {
    SYSTEMTIME time;
    std::uint64_t ticks;
    int dayOfWeek;
  };
  // 1970 lies 134774 days after 1601: 134774 * 86400 seconds * 10000000 ticks gives
  // 116444736000000000. In the next row, 250 ms adds 2500000 ticks.
  const Case cases[] = {
      {Make(1601, 1, 1), 0, 1},
      {Make(1970, 1, 1), 116444736000000000ull, 4},
      {Make(2014, 2, 1, 13, 45, 30, 250), 130357359302500000ull, 6},
      {Make(2000, 2, 29, 23, 59, 59, 999), 125963423999990000ull, 2},
  };
  for (const Case& c : cases) {
    FILETIME f;
    ASSERT_TRUE(SystemTimeToFileTime(&c.time, &f)) << c.time.wYear;
    EXPECT_EQ(c.ticks, TicksOf(f)) << c.time.wYear;
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&f, &back));
    EXPECT_EQ(c.time.wYear, back.wYear);
    EXPECT_EQ(c.time.wMonth, back.wMonth);
    EXPECT_EQ(c.time.wDay, back.wDay);
    EXPECT_EQ(c.time.wHour, back.wHour);
    EXPECT_EQ(c.time.wMinute, back.wMinute);
    EXPECT_EQ(c.time.wSecond, back.wSecond);
    EXPECT_EQ(c.time.wMilliseconds, back.wMilliseconds);
    EXPECT_EQ(c.dayOfWeek, back.wDayOfWeek) << c.time.wYear;
  }
}

TEST(Win32Time, OutOfRangeValuesAreRefused) {
  const SYSTEMTIME bad[] = {Make(2013, 2, 29), Make(2013, 13, 1), Make(1600, 12, 31), Make(2013, 1, 0),
                            Make(2013, 1, 1, 24), Make(2013, 1, 1, 0, 60), Make(2013, 1, 1, 0, 0, 60),
                            Make(2013, 1, 1, 0, 0, 0, 1000), Make(30828, 1, 1)};
  for (const SYSTEMTIME& t : bad) {
    FILETIME f;
    // Cleared on each pass so that an error left by the previous value cannot satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&t, &f)) << t.wYear << "-" << t.wMonth << "-" << t.wDay;
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  }
  // The top bit of the high half makes the count 2^63, which is negative as a signed 64-bit value.
  FILETIME huge{0, 0x80000000u};
  SYSTEMTIME t;
  EXPECT_FALSE(FileTimeToSystemTime(&huge, &t));
}

TEST(Win32Time, LocalFileTimesFollowTheTimeZone) {
  const std::string saved = getenv("TZ") ? getenv("TZ") : "";
  // POSIX writes the offset with its sign reversed, so JST-9 is nine hours ahead of UTC and needs
  // no zone database.
  setenv("TZ", "JST-9", 1);
  tzset();
  FILETIME utc{};
  const SYSTEMTIME noon = Make(2014, 2, 1, 12);
  ASSERT_TRUE(SystemTimeToFileTime(&noon, &utc));
  FILETIME local{}, again{};
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  EXPECT_EQ(TicksOf(utc) + 9ull * 3600 * 10000000, TicksOf(local));
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &again));
  EXPECT_EQ(TicksOf(utc), TicksOf(again));
  setenv("TZ", saved.c_str(), 1);
  tzset();
}

TEST(Win32Time, LocalTimeIsNow) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  const time_t t = time(nullptr);
  struct tm tm;
  localtime_r(&t, &tm);
  EXPECT_EQ(tm.tm_year + 1900, now.wYear);
  EXPECT_EQ(tm.tm_mon + 1, now.wMonth);
  EXPECT_EQ(tm.tm_wday, now.wDayOfWeek);
  EXPECT_LT(now.wMilliseconds, 1000);
  FILETIME f;
  EXPECT_TRUE(SystemTimeToFileTime(&now, &f));
}

}  // namespace
