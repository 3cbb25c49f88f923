/*
 * Turns logging events into text and delivers it to a file, the platform console, standard output
 * or, depending on a condition, one of two other appenders. Writer-based appenders open their
 * writer at the first event, write the layout's header, then format and flush each event; the
 * footer goes out on destruction. The standard-output appender instead acquires and releases a
 * writer around each event. Layouts are borrowed, not owned, so a layout must outlive the
 * appenders that use it, footer included.
 */
#include "ClassLibrary/Core/Logging/TLAppender.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Logging/TLCategory.h"
#include "ClassLibrary/Core/Logging/TLLayout.h"
#include "ClassLibrary/Core/Logging/TLLogCondition.h"
#include "ClassLibrary/Core/Logging/TLLogManager.h"
#include "ClassLibrary/Core/Logging/TLLogObjects.h"
#include "ClassLibrary/Core/Logging/TLLogger.h"
#include "ClassLibrary/Core/Logging/TLLoggingEvent.h"
#include "ClassLibrary/Core/Logging/TLLoggingServices.h"

namespace TLLG {

TL_IMPLEMENT_RUNTIME_CLASS(TLAppender, "TLAppender");
// The runtime name SetLayout stands for two methods: this one takes a layout pointer, the next a
// layout name.
TL_RUNTIME_METHOD(TLAppender, "SetLayout", static_cast<void (TLAppender::*)(TLLayout*)>(&TLAppender::SetLayout));
TL_RUNTIME_METHOD(TLAppender, "SetLayout", &TLAppender::SetLayoutByName);
TL_RUNTIME_METHOD(TLAppender, "SetName", &TLAppender::SetName);
TL_RUNTIME_METHOD(TLAppender, "GetLayout", &TLAppender::GetLayout);
TL_RUNTIME_METHOD(TLAppender, "GetName", &TLAppender::GetName);
TL_IMPLEMENT_RUNTIME_CLASS(TLWriterAppender, "TLWriterAppender");
// TLHierarchy::CreateAppender finds a class by its registered string and accepts it only when it
// derives from TLAppender, so an appender that is to be created by name needs its base line as
// well as its constructor line.
TL_RUNTIME_BASE_CLASS(TLWriterAppender, TLAppender);
TL_RUNTIME_CONSTRUCTOR(TLWriterAppender, "TLWriterAppender");
TL_IMPLEMENT_RUNTIME_CLASS(TLFileAppender, "TLFileAppender");
TL_RUNTIME_BASE_CLASS(TLFileAppender, TLAppender);
TL_RUNTIME_CONSTRUCTOR(TLFileAppender, "TLFileAppender");
TL_RUNTIME_METHOD(TLFileAppender, "SetFilePath", &TLFileAppender::SetFilePath);
TL_RUNTIME_METHOD(TLFileAppender, "SetCreateDate", &TLFileAppender::SetCreateDate);
TL_IMPLEMENT_RUNTIME_CLASS(TLConsoleAppender, "TLConsoleAppender");
TL_RUNTIME_BASE_CLASS(TLConsoleAppender, TLAppender);
TL_RUNTIME_CONSTRUCTOR(TLConsoleAppender, "TLConsoleAppender");
TL_RUNTIME_METHOD(TLConsoleAppender, "SetChannel", &TLConsoleAppender::SetChannel);
TL_RUNTIME_METHOD(TLConsoleAppender, "GetChannel", &TLConsoleAppender::GetChannel);
TL_IMPLEMENT_RUNTIME_CLASS(TLStdOutAppender, "TLStdOutAppender");
TL_RUNTIME_BASE_CLASS(TLStdOutAppender, TLAppender);
TL_RUNTIME_CONSTRUCTOR(TLStdOutAppender, "TLStdOutAppender");
TL_IMPLEMENT_RUNTIME_CLASS(TLConditionalAppender, "TLConditionalAppender");
TL_RUNTIME_BASE_CLASS(TLConditionalAppender, TLAppender);
TL_RUNTIME_CONSTRUCTOR(TLConditionalAppender, "TLConditionalAppender");
TL_RUNTIME_METHOD(TLConditionalAppender, "SetFilter", &TLConditionalAppender::SetFilter);
TL_RUNTIME_METHOD(TLConditionalAppender, "SetAppender", &TLConditionalAppender::SetAppender);
TL_RUNTIME_METHOD(TLConditionalAppender, "SetDefaultAllow", &TLConditionalAppender::SetDefaultAllow);
TL_RUNTIME_METHOD(TLConditionalAppender, "GetFilter", &TLConditionalAppender::GetFilter);
TL_RUNTIME_METHOD(TLConditionalAppender, "GetAppender", &TLConditionalAppender::GetAppender);

namespace {

// Serves both as the reported message and as the text by which Append recognises its own report,
// so the two uses must stay the same.
const tl_wchar kFailedToOpen[] = u"Failed to Open.";

// The layout the repository gives for the name, or null while there is none.
TLLayout* RepositoryLayout(const tl_wchar* layoutName) {
  // Asked first, so that GetInstance is not called while logging is off.
  if (!TLLogManager::IsEnabled()) return nullptr;
  TLCategoryRepository* repository = TLLogManager::GetInstance()->GetCategoryRepository();
  return repository ? repository->GetLayout(layoutName) : nullptr;
}

// A simple layout for appenders built while no repository exists (they are not
// reachable from the logging system, only from the code that built them).
TLLayout& FallbackLayout() {
  // Built once, on first use, and kept for the rest of the program, so an appender destroyed late
  // can still ask it for a footer.
  static TLSimpleLayout* layout = new (TLAllocate(sizeof(TLSimpleLayout), alignof(TLSimpleLayout), TLGetDefaultHeap()))
      TLSimpleLayout();
  return *layout;
}

}  // namespace

// ---- the base

TLAppender::TLAppender(const tl_wchar* name, const tl_wchar* layoutName, TLKR::TLAllocator* heap)
    : name_(heap ? heap : TLLogObjectHeap()) {
  name_.assign(name ? name : u"");
  layout_ = RepositoryLayout(layoutName);
}

TLAppender::~TLAppender() {}

bool TLAppender::Activate(TLKR::TLAllocator*) { return true; }
bool TLAppender::Close() { return true; }
// Callers get a reference and need no null check; a null layout_ leads to the fallback even while
// a repository exists.
TLLayout& TLAppender::GetLayout() { return layout_ ? *layout_ : FallbackLayout(); }
const TLString& TLAppender::GetName() const { return name_; }
void TLAppender::SetLayoutByName(const tl_wchar* layoutName) {
  // Without a repository the current layout stays. With one, an unknown name still replaces it,
  // because TLHierarchy::GetLayout answers with its default layout.
  if (TLLayout* layout = RepositoryLayout(layoutName)) layout_ = layout;
}
void TLAppender::SetLayout(TLLayout* layout) { layout_ = layout; }
// Set the name before registering the appender: the registry in TLHierarchy is ordered by this
// very string, and changing it later would break that order.
void TLAppender::SetName(const tl_wchar* name) { name_.assign(name ? name : u""); }

// ---- writer appenders

TLWriterAppender::~TLWriterAppender() { FinishWriter(); }

TLIO::TLWriter* TLWriterAppender::CreateWriter() { return nullptr; }
void TLWriterAppender::CloseWriter() {}

void TLWriterAppender::FinishWriter() {
  // Derived destructors get here first, while CloseWriter still resolves to their override. The
  // base destructor then finds writer_ null and does nothing; on its own it would reach only the
  // empty base CloseWriter.
  if (!writer_) return;
  if (const tl_wchar* footer = GetLayout().GetFooter()) writer_->WriteWString(footer);
  CloseWriter();
  writer_ = nullptr;
}

void TLWriterAppender::Append(const TLLoggingEvent& event) {
  if (!writer_) {
    TLIO::TLWriter* writer = CreateWriter();
    if (!writer) {
      // The report goes through the logging system and may come back to this
      // appender: a failure while handling its own report is not reported again.
      const bool ownReport = event.logLevel == kTLLogLevelError && event.eventCategory == name_ &&
                             event.message == kFailedToOpen;
      if (!ownReport) {
        TLLogger logger = {name_.c_str(), nullptr, 0, 0};
        logger.Error(u"%s", kFailedToOpen);
      }
      // The event is dropped and writer_ stays null, so the next event tries to open again.
      return;
    }
    writer_ = writer;
    if (const tl_wchar* header = GetLayout().GetHeader()) writer_->WriteWString(header);
  }
  GetLayout().Format(event, *writer_);
  writer_->Flush();
}

// ---- the file appender

TLFileAppender::~TLFileAppender() { FinishWriter(); }

TLIO::TLWriter* TLFileAppender::CreateWriter() {
  // No path means no writer, which Append reports like a failed open.
  if (path_.empty()) return nullptr;
  file_ = TLGetLoggingServices().fileSystem->Open(path_.c_str());
  return file_;
}

void TLFileAppender::CloseWriter() {
  if (!file_) return;
  // Release follows even when the file is already closed, so what Open gave out goes back to the
  // file system.
  if (file_->IsOpen()) file_->Close();
  TLGetLoggingServices().fileSystem->Release(file_);
  file_ = nullptr;
}

// Only stores a name; a file that is already open goes on under its old one until a writer is
// created again. The date is added here and nowhere else, so SetCreateDate has to come before this
// call.
void TLFileAppender::SetFilePath(const tl_wchar* path) {
  const tl_wchar* p = path ? path : u"";
  if (!createDate_) {
    path_.assign(p);
    return;
  }
  const TLDateTime now = TLGetLoggingServices().localNow();
  // The extension runs from the last '.' unless a backslash follows it.
  const tl_wchar* dot = TLWcsrchr(p, u'.');
  // In "logs.v2\app" the last dot belongs to the directory, so the name has no extension and the
  // date goes at the very end.
  if (dot && TLWcschr(dot, u'\\')) dot = nullptr;
  // For "logs\app.txt" the base is "logs\app" and the extension ".txt", giving for example
  // "logs\app_20240305_070809.txt".
  const tl_size baseLength = dot ? static_cast<tl_size>(dot - p) : TLWcslen(p);
  TLString base(p, baseLength);
  const tl_wchar* extension = dot ? dot : u"";
  // The formatter writes its terminator after the capacity: 127 characters and the zero.
  tl_wchar buffer[128];
  buffer[0] = 0;
  TLFormatWUnchecked(buffer, 127, u"%s_%04d%02d%02d_%02d%02d%02d%s", base.c_str(), now.GetYear(), now.GetMonth(),
                     now.GetDay(), now.GetHour(), now.GetMinute(), now.GetSecond(), extension);
  buffer[127] = 0;
  TLLogFileSystem* files = TLGetLoggingServices().fileSystem;
  tl_wchar previous[128];
  // The plain dated name is tried first; if it exists, n = 0 gives "..._070809_0.txt", then "_1",
  // until a free name turns up.
  for (tl_int32 n = 0; files->Exists(buffer); ++n) {
    // A name cut so short that the counter no longer changes it is taken as it is:
    // counting on would never end.
    std::memcpy(previous, buffer, sizeof(previous));
    buffer[0] = 0;
    TLFormatWUnchecked(buffer, 127, u"%s_%04d%02d%02d_%02d%02d%02d_%d%s", base.c_str(), now.GetYear(),
                       now.GetMonth(), now.GetDay(), now.GetHour(), now.GetMinute(), now.GetSecond(), n, extension);
    buffer[127] = 0;
    if (TLWcscmp(previous, buffer) == 0) break;
  }
  path_.assign(buffer);
}

// ---- the console appender

TLConsoleAppender::~TLConsoleAppender() { FinishWriter(); }

tl_int32 TLConsoleAppender::ConsoleWriter::WriteBytes(const void* bytes, tl_int32 size) {
  // The return value is the full size, even when a byte order mark was left out.
  if (size <= 0) return 0;
  tl_uint32 count = static_cast<tl_uint32>(size);
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  if (count >= 2) {
    // Copied rather than read through a cast, since the bytes may not be aligned for a 16-bit
    // read.
    tl_uint16 first;
    std::memcpy(&first, p, 2);
    if (first == 0xFEFF) {
      p += 2;
      count -= 2;
    }
  }
  while (count > 0) {
    // Room is at least 1 here, because a full buffer is flushed at once. Writing 1500 bytes into
    // an empty buffer copies 1022, flushes, and leaves 478 waiting.
    tl_uint32 room = kTextBytes - used_;
    const tl_uint32 n = count < room ? count : room;
    std::memcpy(buffer_ + used_, p, n);
    used_ += n;
    p += n;
    count -= n;
    if (used_ == kTextBytes) Flush();
  }
  return size;
}

void TLConsoleAppender::ConsoleWriter::Flush() {
  if (used_ == 0) return;
  // The two zero bytes end the UTF-16 text. With a full buffer they land at 1022 and 1023, the
  // last bytes of the array, which is why text stops at 1022.
  buffer_[used_] = 0;
  buffer_[used_ + 1] = 0;
  TLConsoleOutput(reinterpret_cast<const tl_wchar*>(buffer_), used_ / 2, channel);
  used_ = 0;
}

void TLConsoleAppender::ConsoleWriter::Close() {
  // CloseWriter and the destructor both come here; the second call does nothing.
  if (!open_) return;
  Flush();
  open_ = false;
}

// ---- the standard-output appender

TLStdOutAppender::~TLStdOutAppender() {
  const tl_wchar* footer = GetLayout().GetFooter();
  if (!footer) return;
  TLLogStdOut* out = TLGetLoggingServices().stdOut;
  TLIO::TLWriter* writer = out->Acquire();
  if (!writer) return;
  writer->WriteWString(footer);
  writer->Flush();
  out->Release(writer);
}

void TLStdOutAppender::Append(const TLLoggingEvent& event) {
  TLLogStdOut* out = TLGetLoggingServices().stdOut;
  TLIO::TLWriter* writer = out->Acquire();
  // Without a writer the event is dropped, but the header stays pending for the next one.
  if (!writer) return;
  if (headerPending_) {
    const tl_wchar* header = GetLayout().GetHeader();
    if (header) {
      // A byte order mark, in either byte order, is skipped, since this text does not start a
      // file.
      if (*header == 0xFEFF || *header == 0xFFFE) ++header;
      writer->WriteWString(header);
    }
    headerPending_ = false;
  }
  GetLayout().Format(event, *writer);
  writer->Flush();
  out->Release(writer);
}

// ---- the conditional appender

TLConditionalAppender::~TLConditionalAppender() { TLDelete(condition_); }

bool TLConditionalAppender::SetFilter(TLLogCondition* condition) {
  // Without this test, setting the current condition again would delete it below while condition_
  // still points to it.
  if (condition == condition_) return true;
  if (condition && condition->GetOwner() && condition->GetOwner() != this) {
    // A refusal leaves the current condition in place, and the caller keeps the one it offered.
    TLTraceUnchecked("TLConditionalAppender: the condition belongs to another appender; it is not shared.\n");
    ++refusals_;
    return false;
  }
  TLLogCondition* old = condition_;
  condition_ = condition;
  if (condition) condition->SetOwner(this);
  // Deleted only after the new condition is stored, so condition_ does not point to a destroyed
  // object. A null condition just removes the old one.
  TLDelete(old);
  return true;
}

bool TLConditionalAppender::Forwards(TLAppender* from, const TLAppender* target) {
  // Walked with an explicit list of the appenders still to visit and of those seen,
  // so that shared branches are visited once.
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  std::vector<TLAppender*, TLKR::TLStdAllocator<TLAppender*>> pending{TLKR::TLStdAllocator<TLAppender*>(heap)};
  std::vector<TLAppender*, TLKR::TLStdAllocator<TLAppender*>> seen{TLKR::TLStdAllocator<TLAppender*>(heap)};
  pending.push_back(from);
  while (!pending.empty()) {
    TLAppender* at = pending.back();
    pending.pop_back();
    if (!at) continue;
    // Reaching the target includes starting at it, so an appender that names itself is caught too.
    if (at == target) return true;
    // Also ends the walk should the appenders already form a loop.
    if (std::find(seen.begin(), seen.end(), at) != seen.end()) continue;
    seen.push_back(at);
    if (auto* conditional = dynamic_cast<TLConditionalAppender*>(at)) {
      pending.push_back(conditional->first_);
      pending.push_back(conditional->second_);
    }
  }
  return false;
}

bool TLConditionalAppender::SetAppender(TLAppender* first, TLAppender* second) {
  // If A forwards to B, then B.SetAppender(A, null) starts at A, finds B in its branches and is
  // refused; otherwise Append would call itself without end. On refusal both old targets stay. The
  // targets are not owned.
  if (Forwards(first, this) || Forwards(second, this)) {
    TLTraceUnchecked("TLConditionalAppender: the appenders would forward events back to this one; refused.\n");
    ++refusals_;
    return false;
  }
  first_ = first;
  second_ = second;
  return true;
}

void TLConditionalAppender::Append(const TLLoggingEvent& event) {
  // Without a condition nothing is forwarded, to either target.
  if (!condition_) return;
  // Normally a match goes to first_ and a miss to second_. After SetDefaultAllow(false) invert_ is
  // true and the two are swapped. A null target drops the event.
  const bool r = condition_->Check(event) != invert_;
  TLAppender* target = r ? first_ : second_;
  if (target) target->Append(event);
}

}  // namespace TLLG
