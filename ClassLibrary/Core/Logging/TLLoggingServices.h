// What the logging framework takes from its surroundings, each behind one function so
// that tests can supply a fixed clock, thread id, files and outputs: the time stamp
// (the performance counter), the local time, the thread id, the temporary heap size
// of the background thread (a system property), the platform console output, the
// engine file system used by the file appender and the runtime's standard output.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/System/TLDateTime.h"

namespace TLIO {
class TLWriter;
}

namespace TLLG {


// Files of the file appender. Open answers a writer that writes the file from its
// start and cuts it at the end of what was written when it is closed, or null.
class TLLogFileSystem {
 public:
  virtual ~TLLogFileSystem() {}
  virtual bool Exists(const tl_wchar* path) = 0;
  virtual TLIO::TLWriter* Open(const tl_wchar* path) = 0;
  // Closes and destroys a writer that Open answered.
  virtual void Release(TLIO::TLWriter* writer) = 0;
};

// The runtime's wide standard output: Acquire answers a writer over it (holding its
// lock) or null; Release flushes nothing and gives the lock back.
class TLLogStdOut {
 public:
  virtual ~TLLogStdOut() {}
  virtual TLIO::TLWriter* Acquire() = 0;
  virtual void Release(TLIO::TLWriter* writer) = 0;
};

struct TLLoggingServices {
  tl_int64 (*timeStamp)() = nullptr;
  TLDateTime (*localNow)() = nullptr;
  tl_uint32 (*threadId)() = nullptr;
  tl_int32 (*backgroundTempHeapSize)() = nullptr;
  // Text of count UTF-16 units, zero-terminated, to the console channel.
  void (*consoleOutput)(const tl_wchar* text, tl_uint32 count, tl_uint32 channel) = nullptr;
  TLLogFileSystem* fileSystem = nullptr;
  TLLogStdOut* stdOut = nullptr;
};

// The services in force (never null members; defaults fill what was not set).
const TLLoggingServices& TLGetLoggingServices();
// Replaces the services; null members take the defaults. Answers the previous set.
TLLoggingServices TLSetLoggingServices(const TLLoggingServices& services);

// The platform console output: on this platform the debugger output.
void TLConsoleOutput(const tl_wchar* text, tl_uint32 count, tl_uint32 channel);

}  // namespace TLLG
