/*
 * Connects the logging framework to the runtime and the platform through one process-wide table of
 * function pointers and two service objects. The table is filled with defaults on first use, and a
 * replacement has its null members filled the same way, so callers can call through it without
 * testing. The table is read and replaced without a lock, so a replacement needs a moment when no
 * other thread logs. The level names and the construction and destruction of events are here as
 * well.
 */
#include "ClassLibrary/Core/Logging/TLLoggingServices.h"

#include <optional>

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Logging/TLLogLevel.h"
#include "ClassLibrary/Core/Logging/TLLogObjects.h"
#include "ClassLibrary/Core/Logging/TLLoggingEvent.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLStdStreams.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "Platform/Win32/Win32Debug.h"
#include "Platform/Win32/Win32Sync.h"
#include "Platform/Win32/Win32Timer.h"

namespace TLLG {

namespace {

// The performance counter's raw count (the wall clock, whatever the runtime's timer
// answers under the test harness).
tl_int64 DefaultTimeStamp() {
  // Without a wall timer the platform counter is read directly, so a time stamp is available
  // either way.
  TLSY::TLTimer* timer = TLSY::TLGetWallTimer();
  if (timer) return timer->GetCounter();
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return count.QuadPart;
}

tl_uint32 DefaultThreadId() { return GetCurrentThreadId(); }

// The system property "Core.Logging.BackgroundStrategy.TempHeapSize" (default 0).
tl_int32 DefaultBackgroundTempHeapSize() {
  TLSystemProperties* properties = TLSY::TLGetRuntime()->GetSystemProperties();
  return properties ? properties->GetInt(u"Core.Logging.BackgroundStrategy.TempHeapSize", 0) : 0;
}

// One log file: the engine file handle bound to the path, an output stream over it
// and the typed writer over the stream. The stream writes from the file's start and
// cuts the file at the end of what was written when it is closed.
class EngineLogFile final : public TLIO::TLOutputStreamWriter {
 public:
  // The base class is constructed before the members, so it receives the address of a stream that
  // does not exist yet and must do no more than keep it.
  explicit EngineLogFile(const tl_wchar* path)
      : TLIO::TLOutputStreamWriter(&stream_), handle_(path, TLLogObjectHeap(), 0, false) {}
  bool Open() { return stream_.Open(&handle_, false, false, false); }

 private:
  // Declared before the stream so that it is destroyed after it: the stream still has its handle
  // while it closes.
  TLIO::TLFileHandle handle_;
  TLIO::TLFileOutputStream stream_;
};

class EngineFileSystem final : public TLLogFileSystem {
 public:
  bool Exists(const tl_wchar* path) override {
    // Tests for the file by opening it; the handle lasts only for this call.
    TLIO::TLFileHandle handle(path, TLLogObjectHeap(), 0, false);
    return handle.IsOpen();
  }
  TLIO::TLWriter* Open(const tl_wchar* path) override {
    void* memory = TLAllocate(sizeof(EngineLogFile), alignof(EngineLogFile), TLLogObjectHeap());
    if (!memory) return nullptr;
    EngineLogFile* file = new (memory) EngineLogFile(path);
    if (file->Open()) return file;
    // A file that did not open is destroyed here, so the caller gets null and has nothing to
    // release.
    TLDelete(file);
    return nullptr;
  }
  // The cast holds only for writers that came from Open of this class.
  void Release(TLIO::TLWriter* writer) override { TLDelete(static_cast<EngineLogFile*>(writer)); }
};

// The runtime's wide standard output, held from Acquire to Release, written through
// an output-stream writer put over it for each event.
class RuntimeStdOut final : public TLLogStdOut {
 public:
  TLIO::TLWriter* Acquire() override {
    stream_ = TLSY::TLGetRuntime()->GetStdOut();
    if (!stream_) return nullptr;
    TLSY::StdOStreamAdapter* adapter = stream_->Acquire(-1, true);
    if (!adapter) return nullptr;
    // The writer is built anew for each acquisition because the adapter belongs to this hold on
    // the stream.
    writer_.emplace(adapter);
    return &*writer_;
  }
  void Release(TLIO::TLWriter*) override {
    // The writer goes before the stream is released, since it works on the adapter obtained with
    // the lock.
    writer_.reset();
    if (stream_) stream_->Release();
  }

 private:
  TLSY::TLStdOutputStream* stream_ = nullptr;
  std::optional<TLIO::TLOutputStreamWriter> writer_;
};

EngineFileSystem engineFileSystem;
RuntimeStdOut runtimeStdOut;

// The count and the channel are ignored; the text must end with a zero.
void DefaultConsoleOutput(const tl_wchar* text, tl_uint32, tl_uint32) { OutputDebugStringW(text); }

TLLoggingServices Defaults() {
  TLLoggingServices s;
  s.timeStamp = &DefaultTimeStamp;
  s.localNow = &TLDateTime::GetLocalNow;
  s.threadId = &DefaultThreadId;
  s.backgroundTempHeapSize = &DefaultBackgroundTempHeapSize;
  s.consoleOutput = &DefaultConsoleOutput;
  s.fileSystem = &engineFileSystem;
  s.stdOut = &runtimeStdOut;
  return s;
}

TLLoggingServices& Current() {
  // Being local to the function, the table is built at the first call, even if that comes from
  // another file's static initialisation.
  static TLLoggingServices services = Defaults();
  return services;
}

}  // namespace

const TLLoggingServices& TLGetLoggingServices() { return Current(); }

TLLoggingServices TLSetLoggingServices(const TLLoggingServices& services) {
  // A copy, since the table itself is overwritten below; passing the result back in restores the
  // earlier services.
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
  // Tested from the highest level down, so a value between two named levels gets the lower name:
  // one just under WARN reads "NOTICE". Whatever lies below INFO reads "DEBUG".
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
