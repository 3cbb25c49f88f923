/*
 * Formats messages into one shared buffer and sends them to the debugger output, after checking
 * the enabled flag and the list of silenced categories. The free functions at the end collect
 * their variable arguments and forward to the single instance. Flag, list and buffer are all
 * guarded by the same lock, which each public operation takes before touching them.
 */
#include "ClassLibrary/Core/System/TLTrace.h"

#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "ClassLibrary/Core/Util/TLSingleton.h"
#include "ClassLibrary/Core/Util/TLVector.h"
#include "Platform/Win32/Win32Debug.h"

// The list of silenced category names, made on the system heap on the first
// suppression, with room for 8. Like the trace output, it is never destroyed.
struct TLTraceOutput::SuppressedList {
  SuppressedList() : names(TLGetSystemHeap()) { names.reserve(8); }
  TLUT::TLVector<const char*> names;
};

namespace {
constexpr tl_int32 kBufferCapacity = 2047;  // the 2048-byte buffer holds the terminator too
}

TLTraceOutput* TLTraceOutput::GetInstance() { return TLUT::TLSingleton<TLTraceOutput>::GetInstance(); }

TLTraceOutput::TLTraceOutput() : suppressed_(nullptr), suppressedListExists_(false), enabled_(true) { buffer_[0] = 0; }

// Expects the caller to hold lock_. The flag is tested first because suppressed_ is null until the
// first suppression builds the list. Names compare by content, so equal texts at different
// addresses match.
bool TLTraceOutput::IsListed(const char* name) const {
  if (!suppressedListExists_) return false;
  for (const char* listed : suppressed_->names) {
    if (std::strcmp(listed, name) == 0) return true;
  }
  return false;
}

bool TLTraceOutput::IsCategorySuppressed(const char* name) {
  if (name == nullptr) return false;
  TLScopedLock lock(lock_);
  return IsListed(name);
}

void TLTraceOutput::Write(const char* text) { OutputDebugStringA(text); }

void TLTraceOutput::PrintV(bool force, const char* format, va_list args) {
  if (format == nullptr) return;
  TLScopedLock lock(lock_);
  if (!force && !enabled_) return;
  // The lock stays held until the text is written, since another thread's message would overwrite
  // the same buffer_.
  TLVFormatA(buffer_, kBufferCapacity, format, args);
  Write(buffer_);
}

void TLTraceOutput::TraceV(const char* category, const char* format, va_list args) {
  if (format == nullptr) return;
  TLScopedLock lock(lock_);
  if (!enabled_) return;
  // Uses IsListed under the lock already taken, so the list cannot change between this check and
  // the output.
  if (category != nullptr && IsListed(category)) return;
  Write("[TRACE] ");
  if (category != nullptr) {
    // The prefix and category go out as separate writes, so they take no room from the message in
    // buffer_. The lock keeps the pieces of one line together.
    Write("<");
    Write(category);
    Write("> ");
  }
  TLVFormatA(buffer_, kBufferCapacity, format, args);
  Write(buffer_);
  Write("\n");
}

void TLTraceOutput::SetEnabled(bool enabled) {
  TLScopedLock lock(lock_);
  enabled_ = enabled;
}

void TLTraceOutput::SuppressCategory(const char* name) {
  if (name == nullptr) return;
  TLScopedLock lock(lock_);
  if (!suppressedListExists_) {
    void* block = TLAllocate(sizeof(SuppressedList), alignof(SuppressedList), TLGetSystemHeap());
    // The flag is still false here, so a later suppression tries the allocation again.
    if (block == nullptr) return;  // nothing can be listed without the list
    suppressed_ = new (block) SuppressedList;
    suppressedListExists_ = true;
  }
  // Keeps each name at most once in the list, which lets UnsuppressCategory stop after erasing a
  // single match.
  if (!IsListed(name)) suppressed_->names.push_back(name);
}

void TLTraceOutput::UnsuppressCategory(const char* name) {
  if (name == nullptr) return;
  TLScopedLock lock(lock_);
  if (!suppressedListExists_) return;
  TLUT::TLVector<const char*>& names = suppressed_->names;
  for (auto it = names.begin(); it != names.end(); ++it) {
    if (std::strcmp(*it, name) == 0) {
      names.erase(it);
      // Leaving at once matters: the erase may have invalidated the iterator that the loop would
      // go on to advance.
      return;
    }
  }
}

void TLTraceOutput::ClearSuppressedCategories() {
  TLScopedLock lock(lock_);
  // Only the entries go; the list object and its flag stay, and the next suppression reuses them.
  if (suppressedListExists_) suppressed_->names.clear();
}

void TLTracePrintV(bool force, const char* format, va_list args) {
  TLTraceOutput::GetInstance()->PrintV(force, format, args);
}

void TLTracePrintUnchecked(bool force, const char* format, ...) {
  va_list args;
  va_start(args, format);
  TLTracePrintV(force, format, args);
  va_end(args);
}

void TLTraceUnchecked(const char* format, ...) {
  va_list args;
  va_start(args, format);
  TLTraceOutput::GetInstance()->TraceV(nullptr, format, args);
  va_end(args);
}

void TLTraceCategoryUnchecked(const char* category, const char* format, ...) {
  va_list args;
  va_start(args, format);
  TLTraceOutput::GetInstance()->TraceV(category, format, args);
  va_end(args);
}

void TLTraceSetEnabled(bool enabled) { TLTraceOutput::GetInstance()->SetEnabled(enabled); }
void TLTraceSuppressCategory(const char* name) { TLTraceOutput::GetInstance()->SuppressCategory(name); }
void TLTraceUnsuppressCategory(const char* name) { TLTraceOutput::GetInstance()->UnsuppressCategory(name); }
void TLTraceClearSuppressedCategories() { TLTraceOutput::GetInstance()->ClearSuppressedCategories(); }
