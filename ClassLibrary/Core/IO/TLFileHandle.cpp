#include "ClassLibrary/Core/IO/TLFileHandle.h"

#include <cstring>
#include <new>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLPath.h"

namespace TLIO {

namespace {

const TLWString& EmptyPath() {
  static const TLWString* empty = new TLWString(TLMakeWString(TLGetSystemHeap()));
  return *empty;
}

TLFileCacheOpener gCacheOpener = nullptr;

// TLWcslen four units a step (no unit past the terminator is read): every open by a
// terminated path measures it.
tl_size PathLength(const tl_wchar* text) {
  const tl_wchar* p = text;
  for (;; p += 4) {
    if (!p[0]) return static_cast<tl_size>(p - text);
    if (!p[1]) return static_cast<tl_size>(p + 1 - text);
    if (!p[2]) return static_cast<tl_size>(p + 2 - text);
    if (!p[3]) return static_cast<tl_size>(p + 3 - text);
  }
}

// The path of an open on its way to a device, on the system heap. Each thread keeps one
// such string with the room it grew to, so that an open copies its path without
// allocating; an open made while the thread's string is in use (a device that opens its
// data file while it makes an operator) takes a string of its own. Room grown past
// kKeptRoom for a long path is given back by the next open of a short one (never on the
// way out of an open, which may be leaving for want of memory). The string is freed when
// the thread ends.
class OpenPath {
 public:
  OpenPath(const tl_wchar* text, tl_size length) {
    Slot& slot = t_slot;
    if (slot.busy) {
      text_ = new (own_) TLWString(TLMakeWString(text, length, TLGetSystemHeap()));
      return;
    }
    if (slot.text && slot.text->capacity() > kKeptRoom && length <= kKeptRoom) {
      slot.text->~TLWString();
      slot.text = nullptr;
    }
    if (!slot.text) {
      slot.text = new (slot.storage) TLWString(TLMakeWString(TLGetSystemHeap()));
      slot.encoding = slot.text->GetEncoding();
    }
    // As a fresh string on the system heap holds the text. Marked in use only once the
    // copy is made: a copy that fails leaves the string free.
    slot.text->SetEncoding(slot.encoding);
    slot.text->assign(text, length);
    slot.busy = true;
    slot_ = &slot;
    text_ = slot.text;
  }
  ~OpenPath() {
    if (slot_) {
      slot_->busy = false;
    } else {
      text_->~TLWString();
    }
  }
  OpenPath(const OpenPath&) = delete;
  OpenPath& operator=(const OpenPath&) = delete;

  TLWString& Get() { return *text_; }

 private:
  static constexpr tl_size kKeptRoom = 512;
  struct Slot {
    ~Slot() {
      if (text) text->~TLWString();
    }
    alignas(TLWString) unsigned char storage[sizeof(TLWString)];
    TLWString* text = nullptr;
    tl_uint8 encoding = 0;
    bool busy = false;
  };
  static thread_local Slot t_slot;

  Slot* slot_ = nullptr;
  TLWString* text_;
  alignas(TLWString) unsigned char own_[sizeof(TLWString)];
};

thread_local OpenPath::Slot OpenPath::t_slot;

}  // namespace

void TLSetFileCacheOpener(TLFileCacheOpener opener) { __atomic_store_n(&gCacheOpener, opener, __ATOMIC_SEQ_CST); }

TLFileCacheOpener TLGetFileCacheOpener() { return __atomic_load_n(&gCacheOpener, __ATOMIC_SEQ_CST); }

TLFileHandle::TLFileHandle(TLKR::TLAllocator* heap) : heap_(heap ? heap : TLGetDefaultHeap()) {}

// A new handle has no operator that could be open: Open's check is left out.
TLFileHandle::TLFileHandle(const tl_wchar* path, TLKR::TLAllocator* heap, tl_uint32 mode, bool useCache)
    : TLFileHandle(heap) {
  if (!path) path = u"";
  OpenImpl(path, PathLength(path), mode, useCache, true);
}

TLFileHandle::TLFileHandle(const tl_wchar* path, tl_size length, TLKR::TLAllocator* heap, tl_uint32 mode,
                           bool useCache)
    : TLFileHandle(heap) {
  Open(path, length, mode, useCache);
}

TLFileHandle::TLFileHandle(const char* path, TLKR::TLAllocator* heap, tl_uint32 mode, bool useCache)
    : TLFileHandle(heap) {
  OpenNarrow(path, 0, mode, useCache);
}

TLFileHandle::TLFileHandle(const char* path, tl_size length, TLKR::TLAllocator* heap, tl_uint32 mode, bool useCache)
    : TLFileHandle(heap) {
  OpenNarrow(path, length, mode, useCache);
}

TLFileHandle::TLFileHandle(const TLFileHandle& other) : heap_(other.heap_) { Assign(other); }

void TLFileHandle::Assign(const TLFileHandle& other) {
  if (this == &other) return;
  Close();
  TLFileOperator* active = other.GetActiveOperator();
  if (!active || !other.primary_) return;
  const TLWString path = active->GetPathString();
  const tl_uint32 flags = other.primary_->GetFlags();
  OpenImpl(path.c_str(), path.size(), (flags & TLFileOperator::kOptionA) ? 1 : 0,
           (flags & TLFileOperator::kOptionB) != 0, true);
}

bool TLFileHandle::Open(const tl_wchar* path, tl_size length, tl_uint32 mode, bool useCache) {
  if ((primary_ && primary_->IsOpen()) || (alternative_ && alternative_->IsOpen())) return false;
  if (!path) path = u"";
  if (length) {
    OpenImpl(path, length, mode, useCache, false);
  } else {
    OpenImpl(path, PathLength(path), mode, useCache, true);
  }
  return true;
}

bool TLFileHandle::OpenNarrow(const char* path, tl_size length, tl_uint32 mode, bool useCache) {
  if (path && !length) length = std::strlen(path);
  // A narrow unit gives at most one wide one and two give at least one: a text this
  // long is over the limit whatever it holds, and is refused before it is converted.
  if (path && length / 2 > kTLMaxPathLength) {
    if ((primary_ && primary_->IsOpen()) || (alternative_ && alternative_->IsOpen())) return false;
    RefuseLongPath(length / 2);
    return true;
  }
  TLWString wide = TLMakeWString(TLGetSystemHeap());
  if (path) wide.InsertNarrow(0, path, length ? length : TLWString::npos, kTLTextEncodingNative);
  // Open's work, with the converted text known to end at its size.
  if ((primary_ && primary_->IsOpen()) || (alternative_ && alternative_->IsOpen())) return false;
  OpenImpl(wide.c_str(), wide.size(), mode, useCache, true);
  return true;
}

void TLFileHandle::DestroyAlternative() {
  alternative_->Close();
  TLDestroyFileOperator(alternative_);
  alternative_ = nullptr;
}

void TLFileHandle::RefuseLongPath(tl_size length) {
  DestroyOperators();
  flags_ = 0;
  openError_ = kTLIORefused;
  TLTraceUnchecked("A path of %u characters is longer than %u; the file is not opened.\n",
                   static_cast<tl_uint32>(length > 0xFFFFFFFFu ? 0xFFFFFFFFu : length),
                   static_cast<tl_uint32>(kTLMaxPathLength));
}

void TLFileHandle::RefuseForMemory(tl_size length) {
  DestroyOperators();
  flags_ = 0;
  openError_ = kTLIOOutOfMemory;
  TLTraceUnchecked("A path of %u characters does not fit in the system heap; the file is not opened.\n",
                   static_cast<tl_uint32>(length));
}

void TLFileHandle::OpenImpl(const tl_wchar* text, tl_size length, tl_uint32 mode, bool useCache, bool terminated) {
  // The path is copied to the system heap several times on its way to a device: one
  // over the limit is refused first, and one within it that the heap cannot hold ends
  // the open with a status instead of stopping the program. Inside a caller's own
  // transaction, the caller's opener takes the failure.
  if (length > kTLMaxPathLength) [[unlikely]] {
    RefuseLongPath(length);
    return;
  }
  openError_ = 0;
  struct Request {
    TLFileHandle* handle;
    const tl_wchar* text;
    tl_size length;
    tl_uint32 mode;
    bool useCache;
    bool terminated;
  } request{this, text, length, mode, useCache, terminated};
  // The one caller of OpenOperators, whether or not a transaction is open already.
  void (*const open)(void*) = [](void* context) {
    const Request& r = *static_cast<const Request*>(context);
    r.handle->OpenOperators(r.text, r.length, r.mode, r.useCache, r.terminated);
  };
  tl_int32* flag = TLKR::TLAllocationTransaction::GetFlag();
  if (*flag != 0) {
    open(&request);
  } else if (!TLKR::TLAllocationTransaction::RunFunction(flag, open, &request)) [[unlikely]] {
    RefuseForMemory(length);
  }
}

// The operators are members as soon as they exist, so that an open abandoned on the
// way gives them back. Made part of its one caller, OpenImpl's body.
void TLFileHandle::OpenOperators(const tl_wchar* text, tl_size length, tl_uint32 mode, bool useCache,
                                 bool terminated) {
  // The caller's text, when it ends where the path does, is the unexpanded path the
  // devices get, unless an operator given back below held it.
  const tl_wchar* const unexpanded = (terminated && !primary_ && !alternative_) ? text : nullptr;
  OpenPath firstPath(text, length);
  TLWString& first = firstPath.Get();
  if (primary_ || alternative_) DestroyOperators();
  flags_ = 0;
  TLFileDeviceManager* manager = TLFileDeviceManager::GetInstance();
  const TLMountOptions* options = manager->GetMountOptionsForPath(first.c_str());
  if (useCache && OpenCached(first, mode, options)) return;
  // The patched copy is made only where a patch alias may apply: without one, the
  // patched open finds nothing whatever the path.
  if (manager->MayPatch()) [[unlikely]] {
    OpenPatchable(first, unexpanded, mode, options);
    return;
  }
  primary_ = unexpanded ? manager->OpenFromText(first, unexpanded, this, heap_) : manager->Open(first, this, heap_);
  if (!primary_) return;
  primary_->Bind(first, mode, 0);
  primary_->SetMountOptions(options);
}

bool TLFileHandle::OpenCached(TLWString& first, tl_uint32 mode, const TLMountOptions* options) {
  // The cached copy, when the cache holds one, serves alone.
  const TLFileCacheOpener opener = TLGetFileCacheOpener();
  if (!opener) return false;
  TLFileOperator* cached = nullptr;
  {
    const TLWString copy = first;
    cached = opener(first, copy.c_str(), this, heap_);
  }
  if (!cached) return false;
  primary_ = cached;
  cached->Bind(first, mode, 1);
  cached->SetMountOptions(options);
  flags_ |= kPreferPrimary;
  return true;
}

void TLFileHandle::OpenPatchable(TLWString& first, const tl_wchar* unexpanded, tl_uint32 mode,
                                 const TLMountOptions* options) {
  TLFileDeviceManager* manager = TLFileDeviceManager::GetInstance();
  TLWString second = first;
  const TLMountOptions* options2 = manager->GetMountOptionsForPath(first.c_str());
  primary_ = unexpanded ? manager->OpenFromText(first, unexpanded, this, heap_) : manager->Open(first, this, heap_);
  alternative_ = manager->OpenPatch(second, this, heap_);
  if (!primary_) {
    if (alternative_) TLDestroyFileOperator(alternative_);
    alternative_ = nullptr;
    return;
  }
  primary_->Bind(first, mode, 0);
  primary_->SetMountOptions(options);
  if (alternative_) {
    alternative_->Bind(second, 0, 0);
    alternative_->SetMountOptions(options2);
    if (!alternative_->Exists()) {
      flags_ |= kPreferPrimary;
    } else if (TLIsPatchSystemEnabled()) {
      flags_ &= ~(kPreferPrimary | kForceAlternative);
    } else {
      flags_ |= kPreferPrimary;
    }
  }
}

bool TLFileHandle::CloneInto(TLFileHandle& target) {
  TLFileOperator* active = GetActiveOperator();
  if (!active || !active->IsOpen() || &target == this) return false;
  target.Close();
  target.primary_ = primary_ ? primary_->Clone() : nullptr;
  target.alternative_ = alternative_ ? alternative_->Clone() : nullptr;
  target.heap_ = heap_;
  target.flags_ = flags_;
  return true;
}

void TLFileHandle::OpenSibling(TLFileHandle& target, TLKR::TLAllocator* heap) {
  target.Close();
  target.heap_ = heap ? heap : heap_;
  const TLWString& path = GetPath();
  tl_size keep = 0;
  if (path.size() >= 2) {
    const tl_size cut = path.rfind(u'\\', path.size() - 2);
    if (cut != TLWString::npos) keep = cut + 1;
  }
  if (keep == 0) {
    target.Open(u".", 1, 0, false);
  } else {
    target.Open(path.data(), keep, 0, false);
  }
}

bool TLFileHandle::UsePatch(bool use) {
  if (!HasAlternative()) return false;
  flags_ = use ? (flags_ & ~kPreferPrimary) : (flags_ | kPreferPrimary);
  return true;
}

void TLFileHandle::SetForceAlternative(bool force) {
  flags_ = force ? (flags_ | kForceAlternative) : (flags_ & ~kForceAlternative);
}

bool TLFileHandle::IsAvailable() const {
  TLFileOperator* op = GetActiveOperator();
  return op && (op->IsOpen() || op->Exists());
}

tl_int32 TLFileHandle::GetLastError() const {
  TLFileOperator* op = GetActiveOperator();
  return op ? op->GetLastError() : openError_;
}

bool TLFileHandle::IsVerified() {
  TLFileOperator* op = GetActiveOperator();
  return op && op->IsVerified();
}

bool TLFileHandle::CreateDirectory() {
  TLFileOperator* op = GetActiveOperator();
  return op && op->CreateDirectory();
}

bool TLFileHandle::SetReadOnly(bool readOnly) {
  TLFileOperator* op = GetActiveOperator();
  return op && op->SetReadOnly(readOnly);
}

TLFileEnumerator& TLFileHandle::CreateEnumerator(TLFileEnumerator& enumerator) {
  if (TLFileOperator* op = GetActiveOperator()) op->CreateEnumerator(enumerator);
  return enumerator;
}

bool TLFileHandle::BeginEnumeration() {
  TLFileOperator* op = GetActiveOperator();
  return op && op->BeginEnumeration();
}

bool TLFileHandle::NextEntry(TLWString& out) {
  TLFileOperator* op = GetActiveOperator();
  if (!op) {
    out.clear();
    return false;
  }
  return op->NextEntry(out);
}

void TLFileHandle::EndEnumeration() {
  if (TLFileOperator* op = GetActiveOperator()) op->EndEnumeration();
}

bool TLFileHandle::RenameNarrow(const char* path) {
  TLFileOperator* op = GetActiveOperator();
  if (!op || op->IsOpen()) return false;
  return op->RenameNarrow(path);
}

const TLWString& TLFileHandle::GetPath() const {
  TLFileOperator* op = GetActiveOperator();
  return op ? op->GetPathString() : EmptyPath();
}

void TLFileHandle::GetPathCopy(TLWString& out) const {
  TLFileOperator* op = GetActiveOperator();
  if (op) {
    out = op->GetPathString();
  } else {
    out.clear();
  }
}

namespace {

// The text after the last backslash, or null when there is none.
const tl_wchar* AfterLastBackslash(const tl_wchar* path) {
  const tl_wchar* found = nullptr;
  for (const tl_wchar* p = path; p && *p; ++p) {
    if (*p == u'\\') found = p + 1;
  }
  return found;
}

}  // namespace

// Unlike TLPath's forms, the handle's answer no dot: the text after the last "." that
// follows the last backslash.
const tl_wchar* TLFileHandle::GetExtension() const {
  TLFileOperator* op = GetActiveOperator();
  const tl_wchar* name = op ? AfterLastBackslash(op->GetPathString().c_str()) : nullptr;
  const tl_wchar* found = nullptr;
  for (const tl_wchar* p = name; p && *p; ++p) {
    if (*p == u'.') found = p + 1;
  }
  return found;
}

// The text after the last backslash: empty for a path that ends in one.
const tl_wchar* TLFileHandle::GetFileName() const {
  TLFileOperator* op = GetActiveOperator();
  return op ? AfterLastBackslash(op->GetPathString().c_str()) : nullptr;
}

tl_int32 TLFileHandle::QueryMedium() const {
  TLFileOperator* op = GetActiveOperator();
  if (!op || !op->GetDevice()) return kTLMediumUndetermined;
  return op->GetDevice()->QueryStatus(op->GetPath(), IsAlternativeActive() ? 1 : 0);
}

bool TLFileHandle::IsDirectory() { return IsAvailable() && GetActiveOperator()->IsDirectory(); }
bool TLFileHandle::IsFile() { return IsAvailable() && GetActiveOperator()->IsFile(); }
tl_int64 TLFileHandle::GetSize() { return IsAvailable() ? GetActiveOperator()->GetSize() : 0; }
TLDateTime TLFileHandle::GetLastWriteTime() {
  return IsAvailable() ? GetActiveOperator()->GetLastWriteTime() : TLDateTime();
}
TLDateTime TLFileHandle::GetLastAccessTime() {
  return IsAvailable() ? GetActiveOperator()->GetLastAccessTime() : TLDateTime();
}

bool TLFileHandle::Delete() {
  if (!IsAvailable()) return false;
  TLFileOperator* op = GetActiveOperator();
  op->Close();
  return op->Delete();
}

bool TLFileHandle::CanWrite(bool checkDirectory) {
  if (IsAvailable()) return GetActiveOperator()->IsWritable();
  if (!checkDirectory) return true;
  TLFileHandle folder(heap_);
  OpenSibling(folder, heap_);
  return folder.IsAvailable();
}

}  // namespace TLIO
