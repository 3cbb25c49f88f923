// The trace output: formatted text sent to the debugger output, independent of the
// logging framework. Tracing can be switched off as a whole and single categories can
// be silenced by name; the forced print (used by the panic) ignores both.
//
// Every message is formatted by the engine formatter into a 2048-byte buffer, so a
// longer message is cut there. All operations serialise on one lock, so lines of
// different threads never mix. A null format or name returns at once.
#pragma once

#include <cstdarg>

#include "ClassLibrary/Core/Kernel/Sync/TLMutex.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLFormatCheck.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

class TLTraceOutput {
 public:
  // Built on first use under the singleton lock; never destroyed.
  static TLTraceOutput* GetInstance();

  TLTraceOutput();
  TLTraceOutput(const TLTraceOutput&) = delete;
  TLTraceOutput& operator=(const TLTraceOutput&) = delete;

  // False while no category was ever suppressed; else whether an equal name is listed.
  bool IsCategorySuppressed(const char* name);

  void PrintV(bool force, const char* format, va_list args);
  void TraceV(const char* category, const char* format, va_list args);
  void SetEnabled(bool enabled);
  // The name's pointer is listed, not a copy: the text must stay alive while listed.
  void SuppressCategory(const char* name);
  void UnsuppressCategory(const char* name);
  void ClearSuppressedCategories();

 private:
  struct SuppressedList;
  bool IsListed(const char* name) const;
  void Write(const char* text);

  TLUT::TLLifecycleAdapter<TLKR::TLPlainMutex> lock_;  // a thread may re-enter it
  SuppressedList* suppressed_;
  bool suppressedListExists_;
  bool enabled_;
  char buffer_[2048];
};

// When force is true or tracing is enabled: the message, without prefix or line end.
void TLTracePrintV(bool force, const char* format, va_list args);
void TLTracePrintUnchecked(bool force, const char* format, ...);
// When enabled: "[TRACE] ", the message, "\n".
void TLTraceUnchecked(const char* format, ...);
// When enabled and the category is null or not suppressed: "[TRACE] ", "<", the
// category, "> " (these three for a non-null category), the message, "\n".
void TLTraceCategoryUnchecked(const char* category, const char* format, ...);
void TLTraceSetEnabled(bool enabled);
void TLTraceSuppressCategory(const char* name);
void TLTraceUnsuppressCategory(const char* name);
void TLTraceClearSuppressedCategories();

// The same with the format checked against the arguments at compile time.
template <class... Args>
inline void TLTracePrint(bool force, TLFormatStringA<TLFormatArg<Args>...> format, Args... args) {
  TLTracePrintUnchecked(force, format.text, TLFormatPass(args)...);
}
template <class... Args>
inline void TLTrace(TLFormatStringA<TLFormatArg<Args>...> format, Args... args) {
  TLTraceUnchecked(format.text, TLFormatPass(args)...);
}
template <class... Args>
inline void TLTraceCategory(const char* category, TLFormatStringA<TLFormatArg<Args>...> format, Args... args) {
  TLTraceCategoryUnchecked(category, format.text, TLFormatPass(args)...);
}
