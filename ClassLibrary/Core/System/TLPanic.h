// The single fatal-error entry point. TLPanic never returns: depending on the
// process-wide panic mode it prints a banner and the message to the debugger output
// and ends the process abnormally, or throws tessaline2::TLPanicException carrying
// the formatted message (the initial mode).
#pragma once

#include <cstdarg>
#include <exception>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLFormatCheck.h"

namespace tessaline2 {

class TLPanicException : public std::exception {
 public:
  // An owned message is freed (by address, to the heap that holds it) with the
  // exception that owns it last.
  TLPanicException(const char* message, bool owns) noexcept : message_(message), owns_(owns) {}
  explicit TLPanicException(const std::exception& other) noexcept : message_(other.what()), owns_(false) {}
  // Ownership of the message moves to the copy.
  TLPanicException(const TLPanicException& other) noexcept;
  TLPanicException& operator=(const TLPanicException&) = delete;
  ~TLPanicException() override;
  const char* what() const noexcept override { return message_; }

 private:
  const char* message_;
  mutable bool owns_;
};

}  // namespace tessaline2

// Panic modes: 0 "CoreDump", 1 "InvokeDebugger", 2 "ThrowException" (the initial mode).
// Set once at start-up, before other threads run.
enum TLPanicModeValue : tl_int32 { kTLPanicCoreDump = 0, kTLPanicInvokeDebugger = 1, kTLPanicThrowException = 2 };

tl_int32 TLGetPanicMode();
void TLSetPanicMode(tl_int32 mode);

// Called by a panic in mode 1 before the process ends; empty in this configuration.
void TLDebuggerBreakHook();

// The panic's behaviour for the current mode. The source file may be null.
[[noreturn]] void TLPanicHandler(tl_int32 line, const char* sourceFile, const char* format, va_list args);
// For formats known only at run time.
[[noreturn]] void TLPanicUnchecked(const char* sourceFile, tl_int32 line, const char* format, ...);

// The format is checked against the arguments at compile time (see TLFormatCheck.h).
template <class... Args>
[[noreturn]] inline void TLPanic(const char* sourceFile, tl_int32 line, TLFormatStringA<TLFormatArg<Args>...> format,
                                 Args... args) {
  TLPanicUnchecked(sourceFile, line, format.text, TLFormatPass(args)...);
}

#define TL_PANIC(...) TLPanic(__FILE__, __LINE__, __VA_ARGS__)
