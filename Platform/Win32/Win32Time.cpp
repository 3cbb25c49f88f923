/*
 * Converts between calendar fields, 64-bit tick counts and the host's local time. Fields and ticks
 * meet in a day number: a date becomes days since 1970, is moved to the 1601 start and scaled to
 * ticks, and the way back divides the same units out again. The file-time shifts to and from local
 * time use the zone offset in force at the moment converted.
 */
#include "Platform/Win32/Win32Time.h"

#include <time.h>

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kTicksPerDay = 86400 * kTicksPerSecond;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kDaysTo1970 = 134774;
// Larger counts have the top bit set and would turn negative in the signed arithmetic used here.
constexpr std::uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;

bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(std::int64_t y, int m) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Counting years from March puts the leap day last, so the month lengths before it do not depend
  // on the year. For 1970-01-01 this gives y = 1969, era 4, yoe 369, doy 306 and doe 135080, and 4
  // * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days gathered so far before dividing by 365; without the corrections the
  // last days of a four-year or longer cycle would fall into the next year.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

std::uint64_t Ticks(const FILETIME* t) {
  // The high half is widened first, because shifting a 32-bit value by 32 is undefined.
  return (static_cast<std::uint64_t>(t->dwHighDateTime) << 32) | t->dwLowDateTime;
}

void SetTicks(FILETIME* t, std::uint64_t ticks) {
  t->dwLowDateTime = static_cast<DWORD>(ticks);
  t->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

// The local zone's offset from UTC, in seconds, at a moment given in Unix seconds.
std::int64_t LocalOffsetAt(std::int64_t unixSeconds) {
  const time_t t = static_cast<time_t>(unixSeconds);
  struct tm local;
  if (localtime_r(&t, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

std::int64_t UnixSecondsOf(std::uint64_t ticks) {
  return static_cast<std::int64_t>(ticks / kTicksPerSecond) - kDaysTo1970 * 86400;
}

void FillSystemTime(SYSTEMTIME* out, const struct tm& tm, long milliseconds) {
  out->wYear = static_cast<WORD>(tm.tm_year + 1900);
  out->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  out->wDay = static_cast<WORD>(tm.tm_mday);
  out->wHour = static_cast<WORD>(tm.tm_hour);
  out->wMinute = static_cast<WORD>(tm.tm_min);
  // A leap second reads 60, which SystemTimeToFileTime would reject.
  out->wSecond = static_cast<WORD>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
  out->wMilliseconds = static_cast<WORD>(milliseconds);
}

}  // namespace

void GetLocalTime(SYSTEMTIME* time) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm tm;
  localtime_r(&now.tv_sec, &tm);
  FillSystemTime(time, tm, now.tv_nsec / 1000000);
}

void GetSystemTime(SYSTEMTIME* time) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm tm;
  gmtime_r(&now.tv_sec, &tm);
  FillSystemTime(time, tm, now.tv_nsec / 1000000);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft) {
  // The month is checked before DaysInMonth uses it as an array index. Year 30827 is the last
  // whole year whose ticks stay below 2^63.
  if (st == nullptr || ft == nullptr || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 ||
      st->wMonth > 12 || st->wDay < 1 || st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 ||
      st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) + kDaysTo1970;
  const std::int64_t ticks = days * kTicksPerDay +
                             ((st->wHour * 60 + st->wMinute) * 60 + st->wSecond) * kTicksPerSecond +
                             st->wMilliseconds * std::int64_t{10000};
  SetTicks(ft, static_cast<std::uint64_t>(ticks));
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st) {
  if (ft == nullptr || st == nullptr || Ticks(ft) > kMaxFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::uint64_t ticks = Ticks(ft);
  const std::int64_t days = static_cast<std::int64_t>(ticks / kTicksPerDay);
  std::uint64_t rest = ticks % kTicksPerDay;
  std::int64_t year;
  int month, day;
  CivilFromDays(days - kDaysTo1970, year, month, day);
  st->wYear = static_cast<WORD>(year);
  st->wMonth = static_cast<WORD>(month);
  st->wDay = static_cast<WORD>(day);
  // Day 134774 (1970-01-01) gives 134775 % 7 = 4, a Thursday.
  st->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  st->wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
  rest %= 3600 * kTicksPerSecond;
  st->wMinute = static_cast<WORD>(rest / (60 * kTicksPerSecond));
  rest %= 60 * kTicksPerSecond;
  st->wSecond = static_cast<WORD>(rest / kTicksPerSecond);
  st->wMilliseconds = static_cast<WORD>((rest % kTicksPerSecond) / 10000);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* ft, FILETIME* local) {
  if (ft == nullptr || local == nullptr) return FALSE;
  const std::uint64_t ticks = Ticks(ft);
  const std::int64_t shifted = static_cast<std::int64_t>(ticks) + LocalOffsetAt(UnixSecondsOf(ticks)) * kTicksPerSecond;
  SetTicks(local, static_cast<std::uint64_t>(shifted));
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* ft) {
  if (local == nullptr || ft == nullptr) return FALSE;
  const std::uint64_t ticks = Ticks(local);
  // The offset that applies at the UTC moment this local time stands for.
  std::int64_t offset = LocalOffsetAt(UnixSecondsOf(ticks));
  // The first offset was looked up as if the local time were UTC, which can land on the wrong side
  // of a clock change. With a change from +1 to +2 hours at 01:00 UTC, local 01:30 first yields
  // +2, then the lookup at 23:30 the day before yields +1, and the result is 00:30 UTC.
  offset = LocalOffsetAt(UnixSecondsOf(ticks) - offset);
  SetTicks(ft, static_cast<std::uint64_t>(static_cast<std::int64_t>(ticks) - offset * kTicksPerSecond));
  return TRUE;
}
