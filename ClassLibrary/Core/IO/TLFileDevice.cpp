/*
 * Provides the common base of file devices and operators: device lifetime, directory searches,
 * path binding, default answers, retry rules and the reuse of operator memory. An operator carries
 * its status, path, flags and mount options; the retry helpers read that status and those options
 * to decide whether to try again and whom to tell. An operator that is given up goes through
 * TLDestroyFileOperator, where a retirer may claim it before it is deleted. TLSpareOperatorBlock
 * holds at most one raw memory block for the next operator, passed between threads through a
 * single atomic pointer.
 */
#include "ClassLibrary/Core/IO/TLFileDevice.h"

#include <cstring>
#include <string>

#include "ClassLibrary/Core/Kernel/Sync/TLInterlocked.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"

namespace TLIO {

// ---- device ----

TLFileDevice::~TLFileDevice() {
  // Taking the lock once waits for a thread still inside it to leave before the members are
  // destroyed.
  lock_.Lock(TLKR::kTLInfinite);
  lock_.Unlock();
}

void TLFileDevice::AddRef() {
  if (refCounted_) TLInterlockedIncrement(&refCount_);
}

void TLFileDevice::Release() {
  if (!refCounted_) return;
  // Deletion comes when the returned value is 1 or less, not only at 0. Nothing may touch the
  // device after this call, and a device that is not reference counted never gets here.
  if (TLInterlockedDecrement(&refCount_) <= 1) TLDelete(this);
}

// ---- enumerator ----

TLFileEnumerator::TLFileEnumerator() {}

TLFileEnumerator::TLFileEnumerator(TLFileEnumeratorSPI* spi, const tl_wchar* directory) { Reset(spi, directory); }

TLFileEnumerator::~TLFileEnumerator() { Close(); }

void TLFileEnumerator::Reset(TLFileEnumeratorSPI* spi, const tl_wchar* directory) {
  // The old search has to be closed before spi_ is replaced, since its handle belongs to the old
  // provider.
  Close();
  spi_ = spi;
  directory_ = directory ? directory : u"";
  if (!directory_.empty() && directory_.back() != u'/' && directory_.back() != u'\\') {
    // Next joins directory and name directly, so the separator is added once here, in the style
    // the path already uses: "C:\data" gets a backslash, "title:/maps" gets a slash. An empty
    // directory stays empty, leaving the names without a prefix.
    directory_.push_back(directory_.find(u'\\') != TLWString::npos ? u'\\' : u'/');
  }
}

bool TLFileEnumerator::Next(TLWString& out) {
  if (!spi_) {
    out.clear();
    return false;
  }
  TLWString name;
  // A null handle means no search is running, so the first call after Reset or Close starts one.
  // When FindNext finds no more, the handle stays set and out keeps its old text; a new search
  // begins only after Close.
  if (!handle_) {
    if (!spi_->FindFirst(directory_.c_str(), &handle_, name)) {
      out.clear();
      return false;
    }
  } else if (!spi_->FindNext(handle_, name)) {
    return false;
  }
  out = directory_;
  out.append(name);
  return true;
}

// Appends to the list without clearing it, and goes on from the current entry if Next was already
// called. The closing at the end lets a later call start the search again.
bool TLFileEnumerator::Collect(TLWStringList& list) {
  bool found = false;
  TLWString entry;
  while (Next(entry)) {
    list.push_back(entry);
    found = true;
  }
  Close();
  return found;
}

void TLFileEnumerator::Close() {
  if (spi_ && handle_) spi_->Close(&handle_);
  handle_ = nullptr;
}

void TLFileEnumerator::Adopt(TLFileEnumerator& other) {
  Close();
  directory_ = other.directory_;
  handle_ = other.handle_;
  spi_ = other.spi_;
  // The handle now has one owner, so it is closed only once. The other enumerator keeps its
  // provider and directory, and its next call to Next starts a fresh search.
  other.handle_ = nullptr;
}

// ---- operator ----

TLFileOperator::TLFileOperator(const tl_wchar* path, TLFileDevice* device, void* owner, TLKR::TLAllocator* heap)
    : heap_(heap ? heap : TLGetDefaultHeap()),
      owner_(owner),
      device_(device),
      path_(TLKR::TLStdAllocator<tl_wchar>(heap_)) {
  // An operator made for a path buffer it is about to take starts with an empty path.
  if (path && *path) path_.assign(path);
}

TLFileOperator::~TLFileOperator() { enumerator_.Close(); }

void TLFileOperator::OnRetryFailed(tl_int32) {}

bool TLFileOperator::CopyFrom(const TLFileOperator& other) {
  heap_ = other.heap_;
  status_ = other.status_;
  owner_ = other.owner_;
  // Only the low three flag bits come from the other operator, the higher ones stay: 0x8 here and
  // 0x5 there give 0xD. The path is not copied at all.
  flags_ = (flags_ & ~7u) | (other.flags_ & 7u);
  device_ = other.device_;
  mountOptions_ = other.mountOptions_;
  return true;
}

void TLFileOperator::SetFlagBits(tl_uint32 optionA, tl_uint32 optionB) {
  // Only the lowest bit of each option counts, so 3 sets a flag and 2 clears it. Both flags are
  // replaced on each call.
  flags_ = (flags_ & ~static_cast<tl_uint32>(kOptionA | kOptionB)) | ((optionA & 1) ? static_cast<tl_uint32>(kOptionA) : 0u) |
           ((optionB & 1) ? static_cast<tl_uint32>(kOptionB) : 0u);
}

// A bind to the text the path holds already (the engine file handle binds the path the
// device left) keeps it as it is.
void TLFileOperator::AssignPath(const tl_wchar* text, tl_size length) {
  // The length test in front keeps memcmp from being called for an empty text, whose pointer may
  // be null.
  if (path_.size() == length && (length == 0 || std::memcmp(path_.data(), text, length * sizeof(tl_wchar)) == 0)) return;
  path_.assign(text, length);
  // The stamp moves only when the text really changes, so comparing stamps is enough to notice a
  // new path.
  ++pathStamp_;
}

bool TLFileOperator::Bind(const TLWString& path, tl_uint32 optionA, tl_uint32 optionB) {
  status_ = 0;
  AssignPath(path.data(), path.size());
  // The encoding is set even when the text was the same, because AssignPath compares only the
  // characters.
  path_.SetEncoding(path.GetEncoding());
  SetFlagBits(optionA, optionB);
  return true;
}

bool TLFileOperator::Bind(const tl_wchar* path, tl_uint32 optionA, tl_uint32 optionB) {
  status_ = 0;
  if (!path) path = u"";
  AssignPath(path, TLWcslen(path));
  path_.SetEncoding(kTLTextEncodingUtf16);
  SetFlagBits(optionA, optionB);
  return true;
}

bool TLFileOperator::Bind(const std::u16string& path, tl_uint32 optionA, tl_uint32 optionB) {
  status_ = 0;
  // The length comes from the string, so a null character inside it is kept, whereas the pointer
  // form stops at the first one.
  AssignPath(path.data(), path.size());
  path_.SetEncoding(kTLTextEncodingUtf16);
  SetFlagBits(optionA, optionB);
  return true;
}

bool TLFileOperator::SetMode(tl_uint32 optionA, tl_uint32 optionB) {
  status_ = 0;
  SetFlagBits(optionA, optionB);
  return true;
}

bool TLFileOperator::Reset() {
  status_ = 0;
  device_ = nullptr;
  mountOptions_ = nullptr;
  path_.clear();
  ++pathStamp_;
  return true;
}

void TLFileOperator::SetSharesHandle(bool shares) {
  flags_ = shares ? (flags_ | kSharesHandle) : (flags_ & ~kSharesHandle);
}

// Operations a device does not offer report "not supported".
TLFileOperator* TLFileOperator::Clone() {
  status_ = kTLIONotSupported;
  return nullptr;
}
void TLFileOperator::CreateEnumerator(TLFileEnumerator& enumerator) {
  // Without a device the enumerator gets a null provider, and its Next then simply returns false.
  enumerator.Reset(device_ ? device_->GetEnumeratorSPI() : nullptr, path_.c_str());
}
// The plain queries below answer with a fixed value and leave the status alone, while the
// operations also record that they are not supported.
bool TLFileOperator::IsFile() { return false; }
bool TLFileOperator::IsWritable() { return false; }
TLDateTime TLFileOperator::GetLastAccessTime() { return TLDateTime(); }
TLDateTime TLFileOperator::GetLastWriteTime() { return TLDateTime(); }
tl_int64 TLFileOperator::GetSize() { return 0; }
tl_uint32 TLFileOperator::GetRemaining() { return 0; }
tl_int32 TLFileOperator::GetMaxTransferSize() { return 0x7FFFFFFF; }
void TLFileOperator::Truncate() { status_ = kTLIONotSupported; }
bool TLFileOperator::IsEof() { return true; }
bool TLFileOperator::IsDirectory() { return false; }
bool TLFileOperator::IsOpen() { return false; }
// The comma expression records the status first and then yields the result, here and in the
// functions below.
bool TLFileOperator::Open(tl_uint32) { return SetLastError(kTLIONotSupported), false; }
bool TLFileOperator::Close() { return SetLastError(kTLIONotSupported), false; }
bool TLFileOperator::SetReadOnly(bool) { return SetLastError(kTLIONotSupported), false; }
bool TLFileOperator::Seek(bool, tl_int64, tl_int32) { return SetLastError(kTLIONotSupported), false; }
tl_int64 TLFileOperator::Tell() { return 0; }
tl_int32 TLFileOperator::Read(void*, tl_int32) { return SetLastError(kTLIONotSupported), -1; }
tl_int32 TLFileOperator::Write(const void*, tl_int32) { return SetLastError(kTLIONotSupported), -1; }
tl_uint32 TLFileOperator::GetBufferAlignment() { return 1; }
tl_uint32 TLFileOperator::GetSizeAlignment() { return 1; }
bool TLFileOperator::ReadAsync(void*, tl_int32) { return SetLastError(kTLIONotSupported), false; }
bool TLFileOperator::WriteAsync(const void*, tl_int32) { return SetLastError(kTLIONotSupported), false; }
bool TLFileOperator::GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) {
  // The outputs are set even on failure, so a caller that reads them finds 0 and not leftover
  // memory.
  if (outstanding) *outstanding = 0;
  if (transferred) *transferred = 0;
  return SetLastError(kTLIONotSupported), false;
}
tl_uint32 TLFileOperator::GetOpenMode() { return 0; }
bool TLFileOperator::Delete() { return SetLastError(kTLIONotSupported), false; }
bool TLFileOperator::Exists() { return SetLastError(kTLIONotSupported), false; }
bool TLFileOperator::IsVerified() { return SetLastError(kTLIONotSupported), false; }
bool TLFileOperator::Rename(const tl_wchar*) { return SetLastError(kTLIONotSupported), false; }
bool TLFileOperator::RenameNarrow(const char*) { return SetLastError(kTLIONotSupported), false; }
bool TLFileOperator::CreateDirectory() { return SetLastError(kTLIONotSupported), false; }
bool TLFileOperator::BeginEnumeration() { return SetLastError(kTLIONotSupported), false; }
bool TLFileOperator::NextEntry(TLWString& out) {
  out.clear();
  return SetLastError(kTLIONotSupported), false;
}
void TLFileOperator::EndEnumeration() { enumerator_.Close(); }

// ---- retries ----

bool TLFileOperator::ShouldRetry() const {
  // Tells only whether the current status may be retried; counting the attempts is left to the
  // caller. A maximum of 0 turns retries off, and a negative one means no limit.
  if (!mountOptions_ || mountOptions_->maxRetryCount == 0) return false;
  // Success, positive values and codes below -24 are never retried.
  if (status_ < -24 || status_ > -1) return false;
  switch (status_) {
    case -23:
    case -22:
    case -16:
    case kTLIODiskFull:
      return false;
    // Statuses that describe the request rather than the medium never change on a
    // retry: with an unlimited retry count they would retry for ever, so they end it.
    // A limited count retries them like any other failure.
    case kTLIONotSupported:
    case kTLIONotDirectory:
    case kTLIOEnumerationRunning:
    case kTLIONoEnumeration:
    case kTLIORefused:
      // With a maximum of -1 these statuses end the retries at once; with 3 they may be tried
      // again.
      return mountOptions_->maxRetryCount > 0;
    default:
      return true;
  }
}

void TLFileOperator::NotifyRetryStart() {
  if (!mountOptions_) return;
  // Each callback is optional and receives its own user data. The notice, which also carries the
  // maximum count, comes before the start callback.
  if (mountOptions_->retryNoticeCallback) {
    mountOptions_->retryNoticeCallback(owner_, mountOptions_->retryNoticeUserData, mountOptions_->maxRetryCount);
  }
  if (mountOptions_->retryStartedCallback) {
    mountOptions_->retryStartedCallback(owner_, mountOptions_->retryStartedUserData);
  }
}

void TLFileOperator::NotifyRetryEnd(tl_int32 retries) {
  if (mountOptions_ && mountOptions_->retryFinishedCallback) {
    mountOptions_->retryFinishedCallback(owner_, mountOptions_->retryFinishedUserData, retries);
  }
}

void TLFileOperator::ReopenIfMediumChanged(bool seekBack) {
  if (status_ != kTLIOMediumChanged) return;
  // The position is read before Close, which may reset it. The open mode is asked for only after
  // Close, so an operator's Close must leave GetOpenMode unchanged. Results are not checked here;
  // a failure shows in the operator's status.
  const tl_int64 position = Tell();
  Close();
  Open(GetOpenMode());
  if (seekBack) Seek(true, position, 0);
}

void TLFileOperator::RetryWait() { TLKR::TLThreadTraits::Sleep(50000); }

// ---- retiring operators ----

void TLDestroyFileOperator(TLFileOperator* op) {
  if (!op) return;
  if (TLFileOperator::Retirer retirer = op->GetRetirer()) {
    // True means the retirer has taken the operator over, so it must not be touched again; on
    // false it is deleted as usual.
    if (retirer(op)) return;
  }
  TLDelete(op);
}

namespace {

// A string with the allocator frees the buffer as its own.
void FreeStringBuffer(tl_wchar* buffer, tl_size room, const TLWString::allocator_type& allocator) {
  if (!buffer) return;
  TLWString owner(allocator);
  // The local string frees the buffer when it goes out of scope, so the allocator passed in must
  // be the one the buffer came from.
  owner.AdoptBuffer(buffer, room);
}

}  // namespace

void TLSpareOperatorBlock::FreePathBuffer(tl_wchar* buffer, tl_size room) {
  // Kept path buffers are always returned to the default heap, so only buffers allocated there may
  // be handed in.
  FreeStringBuffer(buffer, room, TLWString::allocator_type(TLGetDefaultHeap()));
}

void TLFileOperator::ClearForReuse() {
  // Remembered here because device_ is cleared long before the reference is given back.
  TLFileDevice* device = device_;
  status_ = 0;
  owner_ = nullptr;
  flags_ = 0;
  device_ = nullptr;
  mountOptions_ = nullptr;
  if (!path_.empty()) ++pathStamp_;
  TLClearKeptText(path_);
  if (enumerator_.GetSPI() || enumerator_.GetHandle() || !enumerator_.GetPath().empty()) {
    // Resetting closes a running search through its provider, which can be a member of the device,
    // as in the disk device. The device must therefore still be alive at this point.
    enumerator_.Reset(nullptr, nullptr);
  }
  retirer_ = nullptr;
  // Comes last because it may delete the device.
  if (device) device->Release();
}

void TLSpareOperatorBlock::FreeTextBuffer(TLWString& text) {
  tl_size room = 0;
  tl_wchar* buffer = text.ReleaseBuffer(&room);
  // Uses the string's own allocator, unlike FreePathBuffer, so it suits text from another heap.
  FreeStringBuffer(buffer, room, text.get_allocator());
}

void TLSpareOperatorBlock::DestroyWhole(TLFileOperator* op) {
  // A kept operator has no retirer and no device reference: it is simply destroyed.
  if (op) TLDelete(op);
}

TLSpareOperatorBlock::~TLSpareOperatorBlock() {
  DropOperator();
  void* block = block_.exchange(nullptr, std::memory_order_acq_rel);
  if (!block) return;
  // The record lies inside the block itself, so it is copied out before the block is freed.
  const Kept kept = *static_cast<Kept*>(block);
  FreePathBuffer(kept.pathBuffer, kept.pathRoom);
  TLDeallocateToHeap(block, TLGetDefaultHeap());
}

void* TLSpareOperatorBlock::Take(TLKR::TLAllocator* heap, tl_size size, tl_wchar** pathBuffer, tl_size* pathRoom) {
  *pathBuffer = nullptr;
  *pathRoom = 0;
  // The plain load is a cheap way out when nothing is kept; the exchange below decides, so that of
  // several threads only one gets the block.
  if (!Serves(heap) || !block_.load(std::memory_order_relaxed)) return nullptr;
  void* block = block_.exchange(nullptr, std::memory_order_acq_rel);
  if (!block) return nullptr;
  const Kept kept = *static_cast<Kept*>(block);
  // A block of another size is freed, not put back: if 400 bytes are kept and 416 are asked for,
  // both block and path buffer go and the caller must allocate.
  if (kept.size != size) {
    FreePathBuffer(kept.pathBuffer, kept.pathRoom);
    TLDeallocateToHeap(block, TLGetDefaultHeap());
    return nullptr;
  }
  *pathBuffer = kept.pathBuffer;
  *pathRoom = kept.pathRoom;
  // The caller now owns raw memory with no live object in it, as well as the path buffer, which
  // may be null.
  return block;
}

void TLSpareOperatorBlock::Retire(TLFileOperator* op, TLFileDevice* device, tl_size size) {
  // The extra reference keeps the device alive while the operator is destroyed and its memory
  // stored.
  device->AddRef();
  tl_size room = 0;
  tl_wchar* pathBuffer =
      op->GetPathString().capacity() <= kKeptPathRoom ? op->ReleasePathBuffer(&room) : nullptr;
  // Gives the start of the complete object, which is the address to free even if the base class
  // part lies further in. It needs a live object, so it comes before the destructor, as does
  // taking the path buffer, which the destructor would otherwise free. A path buffer above the
  // limit is left to the destructor.
  void* block = dynamic_cast<void*>(op);
  op->~TLFileOperator();
  // On false the ownership of both pieces stays here, so both are freed.
  if (!Keep(block, size, pathBuffer, room)) {
    FreePathBuffer(pathBuffer, room);
    TLDeallocateToHeap(block, TLGetDefaultHeap());
  }
  device->Release();
}

bool TLSpareOperatorBlock::Keep(void* block, tl_size size, tl_wchar* pathBuffer, tl_size pathRoom) {
  // The record is written over the start of the block, so the block must be large enough and its
  // operator already destroyed.
  if (!block || size < sizeof(Kept) || block_.load(std::memory_order_relaxed)) return false;
  *static_cast<Kept*>(block) = Kept{size, pathBuffer, pathRoom};
  void* none = nullptr;
  // Two threads can both find the slot empty, but only one exchange succeeds; the other gets false
  // and still owns its memory. Storing the pointer after the record is written lets the thread
  // that takes the block read a complete record.
  return block_.compare_exchange_strong(none, block, std::memory_order_acq_rel);
}

}  // namespace TLIO
