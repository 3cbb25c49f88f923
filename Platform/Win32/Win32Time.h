// Calendar time and file times as the engine expects them of the Windows platform.
// A file time counts 100-nanosecond units since 1601-01-01 00:00 UTC; a local file
// time is the same count shifted by the local time zone's offset.
#pragma once

#include <cstdint>

#include "Platform/Win32/Win32Base.h"

typedef std::uint16_t WORD;

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;  // 0 Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

void GetLocalTime(SYSTEMTIME* time);
// The current time in UTC.
void GetSystemTime(SYSTEMTIME* time);
// Fails (ERROR_INVALID_PARAMETER) for a field out of range: year 1601-30827, month
// 1-12, day within the month, hour, minute, second and milliseconds within theirs.
// The day of week is not read.
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);
// Fails for a count of 0x8000000000000000 or more.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime);
