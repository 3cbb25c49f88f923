// Provisional panic: mode 2 only, formatting with the C library. Replaced by the
// engine formatter and trace output.
#include "ClassLibrary/Core/System/TLPanic.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace tessaline2 {

TLPanicException::TLPanicException(const TLPanicException& other) noexcept
    : std::exception(other), message_(other.message_), owns_(other.owns_) {
  other.owns_ = false;
}

TLPanicException::~TLPanicException() {
  if (owns_) std::free(const_cast<char*>(message_));
}

}  // namespace tessaline2

namespace {
tl_int32 g_panicMode = kTLPanicThrowException;
}

tl_int32 TLGetPanicMode() { return g_panicMode; }
void TLSetPanicMode(tl_int32 mode) { g_panicMode = mode; }

void TLPanic(const char* sourceFile, tl_int32 line, const char* format, ...) {
  (void)sourceFile;
  (void)line;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  char* buffer = static_cast<char*>(std::malloc(n > 0 ? n + 1 : 1));
  if (!buffer) {
    va_end(args);
    throw tessaline2::TLPanicException(format, false);
  }
  buffer[0] = 0;
  if (n > 0) std::vsnprintf(buffer, n + 1, format, args);
  va_end(args);
  throw tessaline2::TLPanicException(buffer, true);
}
