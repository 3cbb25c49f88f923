#include "ClassLibrary/Core/Logging/TLLoggingServices.h"

#include "ClassLibrary/Core/Logging/TLLogLevel.h"
#include "ClassLibrary/Core/Logging/TLLoggingEvent.h"
#include "ClassLibrary/Core/Kernel/TLNew.h"
#include "Platform/Win32/Win32Debug.h"
#include "Platform/Win32/Win32Sync.h"
#include "Platform/Win32/Win32Timer.h"

namespace TLLG {

namespace {

tl_int64 DefaultTimeStamp() {
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return count.QuadPart;
}

tl_uint32 DefaultThreadId() { return GetCurrentThreadId(); }

// The system property "Core.Logging.BackgroundStrategy.TempHeapSize" (default 0):
// the property store is not part of the program yet, so the default holds.
tl_int32 DefaultBackgroundTempHeapSize() { return 0; }

// No engine file system yet: no file can be opened, and no file exists.
class NoFileSystem final : public TLLogFileSystem {
 public:
  bool Exists(const tl_wchar*) override { return false; }
  TLIO::TLWriter* Open(const tl_wchar*) override { return nullptr; }
  void Release(TLIO::TLWriter*) override {}
};

// No runtime standard output yet: every acquisition fails (events are dropped).
class NoStdOut final : public TLLogStdOut {
 public:
  TLIO::TLWriter* Acquire() override { return nullptr; }
  void Release(TLIO::TLWriter*) override {}
};

NoFileSystem noFileSystem;
NoStdOut noStdOut;

void DefaultConsoleOutput(const tl_wchar* text, tl_uint32, tl_uint32) { OutputDebugStringW(text); }

TLLoggingServices Defaults() {
  TLLoggingServices s;
  s.timeStamp = &DefaultTimeStamp;
  s.localNow = &TLDateTime::GetLocalNow;
  s.threadId = &DefaultThreadId;
  s.backgroundTempHeapSize = &DefaultBackgroundTempHeapSize;
  s.consoleOutput = &DefaultConsoleOutput;
  s.fileSystem = &noFileSystem;
  s.stdOut = &noStdOut;
  return s;
}

TLLoggingServices& Current() {
  static TLLoggingServices services = Defaults();
  return services;
}

}  // namespace

const TLLoggingServices& TLGetLoggingServices() { return Current(); }

TLLoggingServices TLSetLoggingServices(const TLLoggingServices& services) {
  const TLLoggingServices previous = Current();
  const TLLoggingServices d = Defaults();
  TLLoggingServices next = services;
  if (!next.timeStamp) next.timeStamp = d.timeStamp;
  if (!next.localNow) next.localNow = d.localNow;
  if (!next.threadId) next.threadId = d.threadId;
  if (!next.backgroundTempHeapSize) next.backgroundTempHeapSize = d.backgroundTempHeapSize;
  if (!next.consoleOutput) next.consoleOutput = d.consoleOutput;
  if (!next.fileSystem) next.fileSystem = d.fileSystem;
  if (!next.stdOut) next.stdOut = d.stdOut;
  Current() = next;
  return previous;
}

void TLConsoleOutput(const tl_wchar* text, tl_uint32 count, tl_uint32 channel) {
  Current().consoleOutput(text, count, channel);
}

const tl_wchar* TLLogLevelName(tl_int32 level) {
  if (level >= kTLLogLevelFatal) return u"FATAL";
  if (level >= kTLLogLevelError) return u"ERROR";
  if (level >= kTLLogLevelWarn) return u"WARN";
  if (level >= kTLLogLevelNotice) return u"NOTICE";
  if (level >= kTLLogLevelInfo) return u"INFO";
  return u"DEBUG";
}

TLLoggingEvent::TLLoggingEvent(TLKR::TLAllocator* categoryHeap, TLKR::TLAllocator* messageHeap)
    : eventCategory(categoryHeap), message(messageHeap), ndc(TLString::MakeEmpty(kTLTextEncodingUtf16)) {}

void TLDestroyLoggingEvent(TLLoggingEvent* event) {
  if (!event) return;
  event->~TLLoggingEvent();
  TLDeallocate(event);
}

}  // namespace TLLG
