// The single fatal-error entry point. TLPanic never returns: depending on the
// process-wide panic mode it prints a banner and ends the process, or throws
// tessaline2::TLPanicException carrying the formatted message.
#pragma once

#include <exception>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace tessaline2 {

class TLPanicException : public std::exception {
 public:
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
enum TLPanicModeValue : tl_int32 { kTLPanicCoreDump = 0, kTLPanicInvokeDebugger = 1, kTLPanicThrowException = 2 };

tl_int32 TLGetPanicMode();
void TLSetPanicMode(tl_int32 mode);

[[noreturn]] void TLPanic(const char* sourceFile, tl_int32 line, const char* format, ...);

#define TL_PANIC(...) TLPanic(__FILE__, __LINE__, __VA_ARGS__)
