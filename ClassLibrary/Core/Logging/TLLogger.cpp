/*
 * Turns a log call into an event and hands it to the manager. Each variadic method first asks
 * Passes, which refreshes the cached category and level, and only then formats through LogV for
 * wide text or LogNarrowV for narrow text. Both get a filled record from NewEvent, add the message
 * and finish in Hand, after which the event belongs to the manager's side. A null result means
 * that the message was filtered out or that no event could be made.
 */
#include "ClassLibrary/Core/Logging/TLLogger.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Logging/TLCategory.h"
#include "ClassLibrary/Core/Logging/TLLogManager.h"
#include "ClassLibrary/Core/Logging/TLLoggingEvent.h"
#include "ClassLibrary/Core/Logging/TLLoggingServices.h"

namespace TLLG {

namespace {

// Narrow text without an encoding of its own is in the engine's native encoding.
constexpr tl_uint8 kNarrowDefault = kTLTextEncodingNative;

// Steps 1 to 3 of making an event: the record on the event heap, all but the message.
TLLoggingEvent* NewEvent(const TLLogger& logger, tl_int32 level, TLKR::TLAllocator*& eventHeap) {
  TLLogManagerImpl* manager = TLLogManager::GetInstance();
  // Null while logging is off or shutting down. This is what stops a logger whose cache is still
  // current, since SetEnabled does not move the generation and Refresh then returns true without
  // looking at the switch.
  eventHeap = manager->GetEventHeap();
  if (!eventHeap) return nullptr;
  TLKR::TLAllocator* objectHeap = manager->GetHeap();
  if (!objectHeap) return nullptr;
  void* memory = TLAllocate(sizeof(TLLoggingEvent), 8, eventHeap);
  if (!memory) return nullptr;
  TLLoggingEvent* event = new (memory) TLLoggingEvent(objectHeap, eventHeap);
  const TLLoggingServices& services = TLGetLoggingServices();
  event->logLevel = level;
  event->timeStamp = services.timeStamp();
  // The record keeps the name the logger was given beside the category that name resolved to; a
  // null name is stored as empty text.
  event->eventCategory.assign(logger.name ? logger.name : u"");
  event->processorCategory = logger.category;
  event->dateTime = services.localNow();
  event->threadId = services.threadId();
  return event;
}

// The returned pointer only signals success: without a strategy the manager has already destroyed
// the event, so it must not be dereferenced.
TLLoggingEvent* Hand(TLLoggingEvent* event) {
  TLLogManager::GetInstance()->Log(event);
  return event;
}

}  // namespace

bool TLLogger::Refresh() {
  const tl_uint32 current = TLLogManager::GetGeneration();
  // The usual path, a single comparison with no lookup. The cached category pointer may be used
  // only while the two numbers agree, because a shutdown deletes the repository and advances the
  // counter.
  if (generation == current) return true;
  if (!TLLogManager::IsEnabled()) return false;
  TLCategoryRepository* repository = TLLogManager::GetInstance()->GetCategoryRepository();
  if (!repository) return false;
  category = repository->GetCategory(name);
  // No category gives level 0, at which Passes rejects everything. The result is cached like any
  // other, so the failed lookup is not repeated until the generation moves.
  level = category ? static_cast<tl_int32>(category->GetLevel()) : 0;
  // The repository may have advanced the counter while resolving (the root appears).
  generation = TLLogManager::GetGeneration();
  return true;
}

// Does not test the level. A direct caller should call Passes first, which also refreshes the
// category that NewEvent copies into the event.
TLLoggingEvent* TLLogger::LogV(tl_int32 messageLevel, const tl_wchar* format, va_list args) {
  TLKR::TLAllocator* heap = nullptr;
  TLLoggingEvent* event = NewEvent(*this, messageLevel, heap);
  if (!event) return nullptr;
  event->message.FormatVInPlace(format ? format : u"", args);
  return Hand(event);
}

TLLoggingEvent* TLLogger::LogNarrowV(tl_int32 messageLevel, const char* format, va_list args, tl_uint8 encoding) {
  TLKR::TLAllocator* heap = nullptr;
  TLLoggingEvent* event = NewEvent(*this, messageLevel, heap);
  if (!event) return nullptr;
  {
    TLBasicStringA narrow(heap);
    // Formats while still narrow and converts the finished text once, so the format and its string
    // arguments are all read in the same encoding.
    narrow.FormatVInPlace(format ? format : "", args);
    event->message.InsertNarrow(0, narrow.c_str(), narrow.size(), encoding);
  }
  return Hand(event);
}

TLLoggingEvent* TLLogger::Log(tl_int32 messageLevel, const tl_wchar* format, ...) {
  // Tested before the arguments are touched, so a rejected message costs no formatting and no
  // allocation.
  if (!Passes(messageLevel)) return nullptr;
  va_list args;
  va_start(args, format);
  TLLoggingEvent* event = LogV(messageLevel, format, args);
  va_end(args);
  return event;
}

TLLoggingEvent* TLLogger::Log(tl_int32 messageLevel, const char* format, ...) {
  if (!Passes(messageLevel)) return nullptr;
  va_list args;
  va_start(args, format);
  TLLoggingEvent* event = LogNarrowV(messageLevel, format, args, kNarrowDefault);
  va_end(args);
  return event;
}

// The encoding comes before the format and covers this one message; the overload without it uses
// kNarrowDefault.
TLLoggingEvent* TLLogger::Log(tl_int32 messageLevel, tl_uint8 encoding, const char* format, ...) {
  if (!Passes(messageLevel)) return nullptr;
  va_list args;
  va_start(args, format);
  TLLoggingEvent* event = LogNarrowV(messageLevel, format, args, encoding);
  va_end(args);
  return event;
}

// Generates three overloads for a level: wide text, narrow text in the default encoding, and
// narrow text in a given one. They repeat the body of Log because a variadic function cannot pass
// its arguments on to another "..." function, only as a va_list.
#define TL_LG_LOGGER_LEVEL(Name, LEVEL)                                               \
  TLLoggingEvent* TLLogger::Name(const tl_wchar* format, ...) {                       \
    if (!Passes(LEVEL)) return nullptr;                                               \
    va_list args;                                                                     \
    va_start(args, format);                                                           \
    TLLoggingEvent* event = LogV(LEVEL, format, args);                                \
    va_end(args);                                                                     \
    return event;                                                                     \
  }                                                                                   \
  TLLoggingEvent* TLLogger::Name(const char* format, ...) {                           \
    if (!Passes(LEVEL)) return nullptr;                                               \
    va_list args;                                                                     \
    va_start(args, format);                                                           \
    TLLoggingEvent* event = LogNarrowV(LEVEL, format, args, kNarrowDefault);          \
    va_end(args);                                                                     \
    return event;                                                                     \
  }                                                                                   \
  TLLoggingEvent* TLLogger::Name(tl_uint8 encoding, const char* format, ...) {        \
    if (!Passes(LEVEL)) return nullptr;                                               \
    va_list args;                                                                     \
    va_start(args, format);                                                           \
    TLLoggingEvent* event = LogNarrowV(LEVEL, format, args, encoding);                \
    va_end(args);                                                                     \
    return event;                                                                     \
  }
// With a category at WARN (1300000001), Error (1400000001) passes and Notice (1200000001) returns
// null.
TL_LG_LOGGER_LEVEL(Debug, kTLLogLevelDebug)
TL_LG_LOGGER_LEVEL(Info, kTLLogLevelInfo)
TL_LG_LOGGER_LEVEL(Notice, kTLLogLevelNotice)
TL_LG_LOGGER_LEVEL(Warn, kTLLogLevelWarn)
TL_LG_LOGGER_LEVEL(Error, kTLLogLevelError)
TL_LG_LOGGER_LEVEL(Fatal, kTLLogLevelFatal)
#undef TL_LG_LOGGER_LEVEL

}  // namespace TLLG
