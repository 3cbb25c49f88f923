/*
 * Checks calendar arithmetic, FILETIME ticks and time-zone conversion of a date value by rendering
 * it as one line of text and comparing. Set takes the day of week after the day and ends with a
 * UTC and a normalising flag, whereas SetCalendar has neither day of week nor UTC. The time-zone
 * test changes TZ for the whole process and puts it back at its end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include "ClassLibrary/Core/System/TLDateTime.h"

namespace {

// The weekday counts from Sunday as 0, so w6 is a Saturday, and the suffix makes a lost UTC flag
// show up as a difference in the text.
std::string Text(const TLDateTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d w%d%s", t.GetYear(), t.GetMonth(), t.GetDay(),
                t.GetHour(), t.GetMinute(), t.GetSecond(), t.GetMilliseconds(), t.GetDayOfWeek(),
                t.IsUtc() ? " utc" : "");
  return text;
}

TEST(DateTime, NormalisingRollsFieldsOver) {
  struct Case {
    int year, month, day, hour, minute, second, ms;
    const char* expected;
  };
  // Month 0 is December of the year before, so month -13 of 2013 goes back to November 2011. In
  // the fifth row 61 minutes make 1 h 1 min, and 25 h plus that hour is 26 h, hence 02:01 on the
  // next day.
  const Case cases[] = {
      {2013, 14, 1, 0, 0, 0, 0, "2014-02-01 00:00:00.000 w6"},
      {2013, 0, 1, 0, 0, 0, 0, "2012-12-01 00:00:00.000 w6"},
      {2013, 3, 0, 0, 0, 0, 0, "2013-02-28 00:00:00.000 w4"},
      {2013, -13, 1, 0, 0, 0, 0, "2011-11-01 00:00:00.000 w2"},
      {2013, 1, 1, 25, 61, 0, 0, "2013-01-02 02:01:00.000 w3"},
      {2013, 1, 1, 0, 0, 0, -1, "2012-12-31 23:59:59.999 w1"},
      {2012, 2, 30, 0, 0, 0, 0, "2012-03-01 00:00:00.000 w4"},
  };
  for (const Case& c : cases) {
    TLDateTime t;
    ASSERT_TRUE(t.SetCalendar(c.year, c.month, c.day, c.hour, c.minute, c.second, c.ms, true)) << c.expected;
    EXPECT_EQ(c.expected, Text(t));
  }
}

TEST(DateTime, OutOfRangeValuesMakeTheValueZero) {
  TLDateTime t;
  t.Set(2013, 14, 1, 0, 0, 0, 0, 0, true, false);  // not normalised: month 14 is refused
  EXPECT_FALSE(t.IsValid());
  EXPECT_EQ(0u, t.GetTicks());
  t.Set(4096, 1, 1, 0, 0, 0, 0, 0, false, false);  // above the 12-bit year
  EXPECT_FALSE(t.IsValid());
  t.Set(4095, 12, 31, 0, 23, 59, 59, 999, true, false);
  EXPECT_EQ("4095-12-31 23:59:59.999 w6 utc", Text(t));
  t.Set(2013, 1, INT_MAX, 0, 0, 0, 0, 0, false, true);  // rolling over past every range
  EXPECT_FALSE(t.IsValid());
  t.Set(2013, 1, 1, 0, 0, 0, 0, 0, false, true);
  EXPECT_FALSE(t.SetCalendar(2013, 2, 29, 0, 0, 0, 0, false));
  EXPECT_EQ("2013-01-01 00:00:00.000 w2", Text(t));  // a refused change leaves the value
}

TEST(DateTime, FileTimesAndTheDayOfWeekGiven) {
  TLDateTime t;
  t.SetFromFileTime(0, true);
  EXPECT_EQ("1601-01-01 00:00:00.000 w1 utc", Text(t));
  t.Set(2014, 2, 1, 3, 12, 30, 15, 500, false, false);  // the day of week given is not used
  EXPECT_EQ("2014-02-01 12:30:15.500 w6", Text(t));
  // Ticks are 100 ns steps since 1601: 13035731415.5 seconds times 10,000,000.
  EXPECT_EQ(130357314155000000ull, t.GetTicks());
  EXPECT_EQ(10000, TLDateTime::TicksPerMillisecond);
  t.SetFromFileTime(0x8000000000000000ull, false);
  EXPECT_FALSE(t.IsValid());
}

TEST(DateTime, LocalAndUtcConversions) {
  const std::string saved = getenv("TZ") ? getenv("TZ") : "";
  // In POSIX notation the offset is what must be added to reach UTC, so -9 puts local time nine
  // hours ahead; tzset makes the C library take it up.
  setenv("TZ", "JST-9", 1);
  tzset();
  TLDateTime utc;
  utc.Set(2014, 2, 1, 0, 20, 0, 0, 0, true, false);
  const TLDateTime local = utc.ToLocalTime();
  EXPECT_EQ("2014-02-02 05:00:00.000 w0", Text(local));
  EXPECT_EQ(utc.GetTicks() + 9ull * 3600 * 10000000, local.GetTicks());
  const TLDateTime again = local.ToUtc();
  EXPECT_EQ(Text(utc), Text(again));
  EXPECT_EQ(utc.GetTicks(), again.GetTicks());
  // Unchanged when already in the form asked for.
  EXPECT_EQ(local.GetTicks(), local.ToLocalTime().GetTicks());
  EXPECT_EQ(Text(local), Text(local.ToLocalTime()));
  EXPECT_EQ(Text(utc), Text(utc.ToUtc()));
  setenv("TZ", saved.c_str(), 1);
  tzset();
}

TEST(DateTime, LocalNowIsTheLocalCalendarTime) {
  const std::time_t before = std::time(nullptr);
  const TLDateTime now = TLDateTime::GetLocalNow();
  std::tm tm;
  localtime_r(&before, &tm);
  EXPECT_TRUE(now.IsValid());
  EXPECT_FALSE(now.IsUtc());
  EXPECT_EQ(tm.tm_year + 1900, now.GetYear());
  EXPECT_EQ(tm.tm_mon + 1, now.GetMonth());
  EXPECT_EQ(tm.tm_wday, now.GetDayOfWeek());
}

}  // namespace
