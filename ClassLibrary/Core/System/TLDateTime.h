// The engine's date-time value: a file-time tick count (100-nanosecond units since
// 1601-01-01 00:00) with the broken-down calendar fields packed beside it, and a flag
// saying whether the value is UTC or local time. An invalid value is all zero.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

class TLDateTime {
 public:
  static constexpr tl_int64 TicksPerMillisecond = 10000;

  TLDateTime() : ticks_(0), calendar_(0) {}

  // Stores the UTC flag, then SetCalendar; on failure the whole value becomes zero.
  // The day of week given is not used: it follows from the date.
  void Set(tl_int32 year, tl_int32 month, tl_int32 day, tl_int32 dayOfWeek, tl_int32 hour, tl_int32 minute,
           tl_int32 second, tl_int32 milliseconds, bool utc, bool normalise);
  // Without normalising every field must be in range. With normalising the month is
  // brought into range first, then day, hour, minute, second and milliseconds (which
  // may be out of range or negative) roll over into their neighbours.
  bool SetCalendar(tl_int32 year, tl_int32 month, tl_int32 day, tl_int32 hour, tl_int32 minute, tl_int32 second,
                   tl_int32 milliseconds, bool normalise);
  void SetFromFileTime(tl_uint64 ticks, bool utc);
  // Sets the ticks and the calendar fields from ticks; false (nothing changed) when
  // they are out of range or the year is above 4095.
  bool ToCalendar(tl_uint64 ticks);
  TLDateTime ToLocalTime() const;
  TLDateTime ToUtc() const;
  static TLDateTime GetLocalNow();

  tl_uint64 GetTicks() const { return ticks_; }
  tl_int32 GetYear() const { return Field(0, 12); }
  tl_int32 GetMilliseconds() const { return Field(12, 10); }
  tl_int32 GetMonth() const { return Field(22, 4); }
  tl_int32 GetDayOfWeek() const { return Field(26, 3); }  // 0 Sunday
  tl_int32 GetDay() const { return Field(29, 5); }
  tl_int32 GetHour() const { return Field(34, 5); }
  tl_int32 GetMinute() const { return Field(39, 6); }
  tl_int32 GetSecond() const { return Field(45, 6); }
  bool IsUtc() const { return Field(51, 1) != 0; }
  bool IsValid() const { return ticks_ != 0 || calendar_ != 0; }

 private:
  tl_int32 Field(int shift, int bits) const {
    return static_cast<tl_int32>((calendar_ >> shift) & ((tl_uint64{1} << bits) - 1));
  }
  void SetUtcFlag(bool utc);

  tl_uint64 ticks_;
  tl_uint64 calendar_;  // bits 52-63 are kept unchanged
};
