// The level scale of the logging framework: a signed 32-bit number, higher is more
// severe. A category of level L lets an event of level E through when L > 0 and
// E >= L; NEVER (0) lets nothing through.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLLG {

enum : tl_int32 {
  kTLLogLevelNever = 0,
  kTLLogLevelDebug = 200000001,
  kTLLogLevelInfo = 1000000001,
  kTLLogLevelNotice = 1200000001,
  kTLLogLevelWarn = 1300000001,
  kTLLogLevelError = 1400000001,
  kTLLogLevelFatal = 1500000001,
};

// A level where it crosses the reflection system (registered as "TLLogLevel").
struct TLLogLevel {
  tl_int32 value = kTLLogLevelNever;

  TLLogLevel() = default;
  TLLogLevel(tl_int32 level) : value(level) {}
  operator tl_int32() const { return value; }
};

// The threshold rule.
inline bool TLLogLevelPasses(tl_int32 threshold, tl_int32 level) { return threshold > 0 && level >= threshold; }

// "FATAL", "ERROR", "WARN", "NOTICE", "INFO"; "DEBUG" for everything below INFO.
const tl_wchar* TLLogLevelName(tl_int32 level);

}  // namespace TLLG

using TLLG::TLLogLevelName;
