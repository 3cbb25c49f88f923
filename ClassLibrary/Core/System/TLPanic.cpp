/*
 * Ends a panic in one of two ways: by trace output and a fail-fast exit, or by throwing an
 * exception that carries the formatted text. TLPanicUnchecked packs the arguments and
 * TLPanicHandler picks the way from the global mode.
 */
#include "ClassLibrary/Core/System/TLPanic.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Platform/Win32/Win32Debug.h"

namespace tessaline2 {

// Clearing the flag in the source, which is mutable for this purpose, leaves one owner, so the
// text is freed once.
TLPanicException::TLPanicException(const TLPanicException& other) noexcept
    : std::exception(other), message_(other.message_), owns_(other.owns_) {
  other.owns_ = false;
}

TLPanicException::~TLPanicException() {
  if (owns_) TLDeallocate(const_cast<char*>(message_));
}

}  // namespace tessaline2

namespace {
tl_int32 g_panicMode = kTLPanicThrowException;
}

tl_int32 TLGetPanicMode() { return g_panicMode; }
void TLSetPanicMode(tl_int32 mode) { g_panicMode = mode; }

void TLDebuggerBreakHook() {}

void TLPanicHandler(tl_int32 line, const char* sourceFile, const char* format, va_list args) {
  if (format == nullptr) format = "";
  const tl_int32 mode = g_panicMode;
  if (mode != kTLPanicThrowException) {
    TLTracePrint(true, "---------------------------------\n[Tessaline2 Panic] \n%s(%d)\n", sourceFile, line);
    TLTracePrintV(true, format, args);
    TLTracePrint(true, "\n---------------------------------\n");
    if (mode == kTLPanicInvokeDebugger) {
      TLTracePrint(true, "TL_PANIC is invoking Debugger...\n");
      TLDebuggerBreakHook();
    }
    TLTracePrint(true, "TL_PANIC is firing core dump...\n");
    // Does not return, so the exception part below is reached only in the throwing mode.
    RaiseFailFastException(nullptr, nullptr, 0);
  }

  va_list measure;
  // Measuring uses up an argument list, so it works on a copy and the original is left for the
  // formatting.
  va_copy(measure, args);
  const tl_int32 length = TLVFormatAUnbounded(nullptr, format, measure);
  va_end(measure);
  const tl_int32 size = length > 0 ? length : 0;
  // One byte more than the text for the terminator: "code 42" has 7 characters and takes 8 bytes.
  char* message = static_cast<char*>(TLGetSystemHeap()->Allocate(static_cast<tl_size>(size) + 1));
  // With no memory for the text, the raw format string is carried instead, not owned and so never
  // freed.
  if (message == nullptr) throw tessaline2::TLPanicException(format, false);
  if (length <= 0) {
    message[0] = 0;
  } else {
    TLVFormatA(message, length, format, args);
  }
  throw tessaline2::TLPanicException(message, true);
}

void TLPanicUnchecked(const char* sourceFile, tl_int32 line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The handler leaves by an exception, so va_end has to run from a destructor during unwinding.
  struct EndArgs {
    va_list& args;
    ~EndArgs() { va_end(args); }
  } end{args};
  TLPanicHandler(line, sourceFile, format, args);
}
