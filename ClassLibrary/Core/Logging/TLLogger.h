// The logger front end: a small value naming the category to log under. It caches
// the category its name resolves to and that category's level, and re-resolves only
// when the configuration generation has moved; a message below the cached level
// costs two comparisons and no allocation.
#pragma once

#include <cstdarg>

#include "ClassLibrary/Core/Logging/TLLogLevel.h"
#include "ClassLibrary/Core/Text/TLTextEncoding.h"

namespace TLLG {

class TLCategory;
struct TLLoggingEvent;

struct TLLogger {
  const tl_wchar* name;
  TLCategory* category;
  tl_int32 level;
  tl_uint32 generation;

  // True when the cached category is valid (refreshed when the generation moved).
  bool Refresh();
  bool Passes(tl_int32 messageLevel) { return Refresh() && level > 0 && messageLevel >= level; }

  // The event made, or null (only a success indication: the strategy owns it).
  TLLoggingEvent* LogV(tl_int32 messageLevel, const tl_wchar* format, va_list args);
  TLLoggingEvent* LogNarrowV(tl_int32 messageLevel, const char* format, va_list args, tl_uint8 encoding);

  TLLoggingEvent* Log(tl_int32 messageLevel, const tl_wchar* format, ...);
  TLLoggingEvent* Log(tl_int32 messageLevel, const char* format, ...);
  TLLoggingEvent* Log(tl_int32 messageLevel, tl_uint8 encoding, const char* format, ...);

#define TL_LG_LOGGER_LEVEL(Name)                                    \
  TLLoggingEvent* Name(const tl_wchar* format, ...);                \
  TLLoggingEvent* Name(const char* format, ...);                    \
  TLLoggingEvent* Name(tl_uint8 encoding, const char* format, ...);
  TL_LG_LOGGER_LEVEL(Debug)
  TL_LG_LOGGER_LEVEL(Info)
  TL_LG_LOGGER_LEVEL(Notice)
  TL_LG_LOGGER_LEVEL(Warn)
  TL_LG_LOGGER_LEVEL(Error)
  TL_LG_LOGGER_LEVEL(Fatal)
#undef TL_LG_LOGGER_LEVEL
};

}  // namespace TLLG

using TLLG::TLLogger;
