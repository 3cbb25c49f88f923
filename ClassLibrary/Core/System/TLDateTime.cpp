/*
 * Converts between calendar fields, file-time ticks and the packed calendar word, letting the
 * Win32 time functions judge dates. The setters all end in ToCalendar, which writes ticks and
 * fields together so that they agree. The UTC flag lives in the same word as the fields and is set
 * before the conversion, which carries it over.
 */
#include "ClassLibrary/Core/System/TLDateTime.h"

#include "Platform/Win32/Win32Time.h"

namespace {

constexpr tl_int64 kTicksPerSecond = 10000000;
constexpr tl_uint64 kUtcBit = tl_uint64{1} << 51;
constexpr tl_uint64 kKeptBits = ~((tl_uint64{1} << 52) - 1);

// Checked before the casts to WORD, since 65537 would otherwise turn into 1 and pass as a valid
// field.
bool InWordRange(tl_int64 value) { return value >= 0 && value <= 0xFFFF; }

bool ToFileTime(tl_int64 year, tl_int64 month, tl_int64 day, tl_int64 hour, tl_int64 minute, tl_int64 second,
                tl_int64 milliseconds, tl_int64& ticks) {
  if (!InWordRange(year) || !InWordRange(month) || !InWordRange(day) || !InWordRange(hour) ||
      !InWordRange(minute) || !InWordRange(second) || !InWordRange(milliseconds)) {
    return false;
  }
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wHour = static_cast<WORD>(hour);
  st.wMinute = static_cast<WORD>(minute);
  st.wSecond = static_cast<WORD>(second);
  st.wMilliseconds = static_cast<WORD>(milliseconds);
  FILETIME ft;
  // Refuses impossible dates such as 30 February. The day of week left at zero above plays no
  // part.
  if (!SystemTimeToFileTime(&st, &ft)) return false;
  ticks = static_cast<tl_int64>((static_cast<tl_uint64>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  return true;
}

FILETIME MakeFileTime(tl_uint64 ticks) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(ticks);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return ft;
}

tl_uint64 TicksOf(const FILETIME& ft) { return (static_cast<tl_uint64>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

// ticks += count * unit, false on overflow.
bool AddUnits(tl_int64& ticks, tl_int64 count, tl_int64 unit) {
  tl_int64 product;
  return !__builtin_mul_overflow(count, unit, &product) && !__builtin_add_overflow(ticks, product, &ticks);
}

}  // namespace

void TLDateTime::SetUtcFlag(bool utc) { calendar_ = utc ? (calendar_ | kUtcBit) : (calendar_ & ~kUtcBit); }

// The flag goes first because ToCalendar copies it from the old word. A failure clears it again
// along with everything else, bits 52-63 included.
void TLDateTime::Set(tl_int32 year, tl_int32 month, tl_int32 day, tl_int32, tl_int32 hour, tl_int32 minute,
                     tl_int32 second, tl_int32 milliseconds, bool utc, bool normalise) {
  SetUtcFlag(utc);
  if (!SetCalendar(year, month, day, hour, minute, second, milliseconds, normalise)) {
    ticks_ = 0;
    calendar_ = 0;
  }
}

bool TLDateTime::SetCalendar(tl_int32 year, tl_int32 month, tl_int32 day, tl_int32 hour, tl_int32 minute,
                             tl_int32 second, tl_int32 milliseconds, bool normalise) {
  tl_int64 ticks = 0;
  if (!normalise) {
    if (!ToFileTime(year, month, day, hour, minute, second, milliseconds, ticks)) return false;
    return ToCalendar(static_cast<tl_uint64>(ticks));
  }
  tl_int64 y = year;
  tl_int64 m = month;
  const tl_int64 e = m - 1;
  // Month 14 gives e = 13, so month 2 of the next year. Month -12 gives e = -13, so m = 0 and one
  // year back; the step below then makes it December, two years back in all.
  if (e > 11 || e < -11) {
    m = e % 12 + 1;
    y += e / 12;
  }
  if (m < 1) {
    m += 12;
    y -= 1;
  }
  // Starts at the first of the month, which exists in every month, and adds the rest as durations.
  // 31 February 2023 becomes 1 February plus 30 days, that is 3 March.
  if (!ToFileTime(y, m, 1, 0, 0, 0, 0, ticks)) return false;
  if (!AddUnits(ticks, tl_int64{day} - 1, 86400 * kTicksPerSecond) || !AddUnits(ticks, hour, 3600 * kTicksPerSecond) ||
      !AddUnits(ticks, minute, 60 * kTicksPerSecond) || !AddUnits(ticks, second, kTicksPerSecond) ||
      !AddUnits(ticks, milliseconds, TicksPerMillisecond)) {
    return false;
  }
  // A sum below zero becomes a huge unsigned value, which the conversion to calendar fields
  // refuses, so times before 1601 fail.
  return ToCalendar(static_cast<tl_uint64>(ticks));
}

void TLDateTime::SetFromFileTime(tl_uint64 ticks, bool utc) {
  SetUtcFlag(utc);
  ticks_ = 0;
  if (!ToCalendar(ticks)) {
    ticks_ = 0;
    calendar_ = 0;
  }
}

bool TLDateTime::ToCalendar(tl_uint64 ticks) {
  const FILETIME ft = MakeFileTime(ticks);
  SYSTEMTIME st;
  // The year has 12 bits in the packed word, so 4095 is the largest that fits.
  if (!FileTimeToSystemTime(&ft, &st) || st.wYear > 4095) return false;
  // Clears the old fields but keeps the UTC flag and the upper bits. The shifts below must match
  // those of the getters in the class.
  tl_uint64 packed = calendar_ & (kKeptBits | kUtcBit);
  packed |= tl_uint64{st.wYear};
  packed |= tl_uint64{st.wMilliseconds} << 12;
  packed |= tl_uint64{st.wMonth} << 22;
  packed |= tl_uint64{st.wDayOfWeek} << 26;
  packed |= tl_uint64{st.wDay} << 29;
  packed |= tl_uint64{st.wHour} << 34;
  packed |= tl_uint64{st.wMinute} << 39;
  packed |= tl_uint64{st.wSecond} << 45;
  // Both members are written only after all checks, so a failure leaves the old value whole.
  ticks_ = ticks;
  calendar_ = packed;
  return true;
}

// A value that is already local comes back as it is; a failed conversion gives the all-zero value.
// ToUtc mirrors this.
TLDateTime TLDateTime::ToLocalTime() const {
  if (!IsUtc()) return *this;
  const FILETIME utc = MakeFileTime(ticks_);
  FILETIME local;
  TLDateTime result;
  if (FileTimeToLocalFileTime(&utc, &local)) result.SetFromFileTime(TicksOf(local), false);
  return result;
}

TLDateTime TLDateTime::ToUtc() const {
  if (IsUtc()) return *this;
  const FILETIME local = MakeFileTime(ticks_);
  FILETIME utc;
  TLDateTime result;
  if (LocalFileTimeToFileTime(&local, &utc)) result.SetFromFileTime(TicksOf(utc), true);
  return result;
}

// The clock's fields are already in range, so no normalising is asked for.
TLDateTime TLDateTime::GetLocalNow() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  TLDateTime now;
  now.Set(st.wYear, st.wMonth, st.wDay, st.wDayOfWeek, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, false,
          false);
  return now;
}
