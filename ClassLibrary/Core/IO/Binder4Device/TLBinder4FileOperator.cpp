#include "ClassLibrary/Core/IO/Binder4Device/TLBinder4FileOperator.h"

#include <cstdint>
#include <string>

#include "ClassLibrary/Core/IO/Binder4Device/TLBinder4DataReader.h"
#include "ClassLibrary/Core/IO/Binder4Device/TLBinder4FileDevice.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace TLIO {

static_assert(TLBinderFoundEntry::kNone == TLBinder4Archive::kNoEntry, "a found entry's none is the archive's");

namespace {

template <class Stage, class... Args>
Stage* NewStage(TLKR::TLAllocator* heap, Args&&... args) {
  void* block = TLAllocate(sizeof(Stage), alignof(Stage), heap);
  return block ? new (block) Stage(static_cast<Args&&>(args)..., heap) : nullptr;
}

}  // namespace

namespace {

// Where "mount:rest" is cut: the end of the mount name (the first ':') and the start of
// the entry path (after that run of ':', one leading separator dropped); false when
// nothing follows the colons.
bool CutBinder4Path(const tl_wchar* path, const tl_wchar** nameEnd, const tl_wchar** entry) {
  if (!path) return false;
  const tl_wchar* colon = path;
  while (*colon && *colon != u':') ++colon;
  if (!*colon) return false;
  const tl_wchar* rest = colon;
  while (*rest == u':') ++rest;
  if (!*rest) return false;
  if (*rest == u'/' || *rest == u'\\') ++rest;
  *nameEnd = colon;
  *entry = rest;
  return true;
}

}  // namespace

bool SplitBinder4Path(const tl_wchar* path, TLWString* mountName, TLWString* entryPath) {
  const tl_wchar* colon;
  const tl_wchar* rest;
  if (!CutBinder4Path(path, &colon, &rest)) return false;
  if (mountName) mountName->assign(path, static_cast<tl_size>(colon - path));
  if (entryPath) {
    // NormalizeName's result, without moving the text: one leading separator dropped,
    // then every '/' a backslash.
    entryPath->assign(rest);
    for (tl_size i = 0; i < entryPath->size(); ++i) {
      if ((*entryPath)[i] == u'/') (*entryPath)[i] = u'\\';
    }
  }
  return true;
}

// ---- construction ----

TLBinder4FileOperator::TLBinder4FileOperator(const tl_wchar* path, TLBinder4FileDevice* device, void* owner,
                                             TLBinder4Archive* archive, const void* key, tl_uint32 keyLength,
                                             TLKR::TLAllocator* heap)
    : TLFileOperator(path, device, owner, heap),
      archive_(archive),
      key_(key),
      keyLength_(keyLength),
      mountName_(TLMakeWString(heap_)),
      entryPath_(TLMakeWString(heap_)) {
  if (device_) device_->AddRef();
}

TLBinder4FileOperator::TLBinder4FileOperator(const tl_wchar* path, TLBinder4FileDevice* device, void* owner,
                                             TLBinder4Archive* archive, const void* key, tl_uint32 keyLength,
                                             const void* data, tl_uint64 size, TLKR::TLAllocator* heap)
    : TLBinder4FileOperator(path, device, owner, archive, key, keyLength, heap) {
  const tl_uint32 bytes = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<tl_uint32>(size);
  source_ = new (&sourceStorage_.memory) TLBinder4MemoryDataReader(data, bytes, heap_);
}

TLBinder4FileOperator::TLBinder4FileOperator(const tl_wchar* path, TLBinder4FileDevice* device, void* owner,
                                             TLBinder4Archive* archive, const void* key, tl_uint32 keyLength,
                                             const tl_wchar* dataPath, TLKR::TLAllocator* heap)
    : TLBinder4FileOperator(path, device, owner, archive, key, keyLength, heap) {
  source_ = new (&sourceStorage_.disk) TLBinder4DiskDataReader(dataPath, heap_);
}

TLBinder4FileOperator::TLBinder4FileOperator(const tl_wchar* path, TLBinder4FileDevice* device, void* owner,
                                             TLBinder4Archive* archive, const void* key, tl_uint32 keyLength,
                                             const TLFileHandle& dataFile, TLKR::TLAllocator* heap)
    : TLBinder4FileOperator(path, device, owner, archive, key, keyLength, heap) {
  source_ = new (&sourceStorage_.disk) TLBinder4DiskDataReader(dataFile, heap_);
}

TLBinder4FileOperator::TLBinder4FileOperator(const tl_wchar* path, TLBinder4FileDevice* device, void* owner,
                                             TLBinder4Archive* archive, const void* key, tl_uint32 keyLength,
                                             TLSharedFileSource* dataFile, TLKR::TLAllocator* heap)
    : TLBinder4FileOperator(path, device, owner, archive, key, keyLength, heap) {
  source_ = new (&sourceStorage_.disk) TLBinder4DiskDataReader(dataFile, heap_);
  sharedSource_ = dataFile;
}

TLFileDevice* TLBinder4FileOperator::ClearKeepingDevice() {
  // As the destructor leaves the source, then as a fresh operator starts.
  if (state_ & kOpen) source_->Close();
  // Stages released (and the source detached when it was set up), the source detached
  // whatever a failed set-up left in it.
  if (setUp_) {
    ReleaseHeldStages();
  } else {
    ReleaseStages();
    if (source_) source_->Detach();
  }
  state_ = 0;  // an enumeration's search is closed with the base's state below
  openMode_ = 0;
  entry_ = TLBinder4Entry();
  TLClearKeptText(mountName_);
  TLClearKeptText(entryPath_);
  splitPending_ = false;
  found_ = TLBinderFoundEntry();
  return ClearForReuse();
}

bool TLBinder4FileOperator::ServeAgain(const TLWString& path, TLBinder4FileDevice* device, void* owner,
                                       TLBinder4Archive* archive, const void* key, tl_uint32 keyLength,
                                       TLSharedFileSource* dataFile, TLKR::TLAllocator* heap) {
  if (!sharedSource_ || sharedSource_ != dataFile || heap_ != (heap ? heap : TLGetDefaultHeap()) ||
      archive_ != archive || key_ != key || keyLength_ != keyLength) {
    return false;
  }
  owner_ = owner;
  device_ = device;
  if (device_) device_->AddRef();
  AssignPath(path.data(), path.size());
  return true;
}

TLBinder4FileOperator::~TLBinder4FileOperator() {
  if (state_ & kOpen) source_->Close();
  ReleaseStages();
  if (source_) source_->~TLBinder4DataReaderBase();
  source_ = nullptr;
  enumerator_.Close();
  if (device_) device_->Release();
}

void TLBinder4FileOperator::ReleaseHeldStages() {
  if (setUp_ && source_) source_->Detach();
  if (source_) source_->SetNext(nullptr);
  if (digest_ || cipher_ || decompression_) DeleteStages();
  setUp_ = false;
}

void TLBinder4FileOperator::DeleteStages() {
  for (TLBinder4DataReaderBase** stage : {&digest_, &cipher_, &decompression_}) {
    if (*stage) TLDelete(*stage);
    *stage = nullptr;
  }
}

// ---- set-up ----

bool TLBinder4FileOperator::SplitPath() {
  if (!SplitBinder4Path(path_.c_str(), &mountName_, &entryPath_)) return false;
  splitPending_ = false;
  return true;
}

const tl_wchar* TLBinder4FileOperator::EntryPathForSetUp() {
  // SplitBinder4Path's cut; the entry path is read in place unless a '/' must turn.
  const tl_wchar* colon;
  const tl_wchar* rest;
  if (!CutBinder4Path(path_.c_str(), &colon, &rest)) return nullptr;
  for (const tl_wchar* p = rest; *p; ++p) {
    if (*p == u'/') return SplitPath() ? entryPath_.c_str() : nullptr;
  }
  splitPending_ = true;
  return rest;
}

void TLBinder4FileOperator::KeepSplit() const {
  if (!splitPending_) return;
  SplitBinder4Path(path_.c_str(), &mountName_, &entryPath_);
  splitPending_ = false;
}

bool TLBinder4FileOperator::SetUpEntry(bool force) {
  if (setUp_ && !force) return true;
  ReleaseStages();
  return SetUpReleasedEntry();
}

bool TLBinder4FileOperator::SetUpReleasedEntry() {
  if (!archive_ || !source_) return false;
  const tl_uint32 found = found_.For(GetPathStamp());
  if (found != TLBinder4Archive::kNoEntry && archive_->TakeFoundEntry(found, &entry_)) [[likely]] {
    // The entry the device found for this very path: an existing file. The device turned
    // the path's '/' already, so its parts are cut from it when asked for, as
    // EntryPathForSetUp leaves them.
    splitPending_ = true;
    state_ = (state_ & ~kDirectory) | kExists;
  } else if (!LookUpEntry()) {
    return false;
  }
  entry_.PrefetchSizes();
  // The released source has no stage behind it: an entry that needs none is read from it.
  const bool staged = entry_.HasDigest() || entry_.IsEnciphered() || entry_.IsCompressed();
  if (staged && !MakeStages()) return false;
  if (!source_->Attach(&entry_)) return false;
  setUp_ = true;
  if (entry_.HasDigest()) state_ = source_->VerifyDigest() ? (state_ | kVerified) : (state_ & ~kVerified);
  return true;
}

bool TLBinder4FileOperator::LookUpEntry() {
  const tl_wchar* entryPath = EntryPathForSetUp();
  if (!entryPath) return false;
  bool directory = false;
  const bool exists = archive_->ExistsAsDirectory(entryPath, &directory);
  state_ = directory ? (state_ | kDirectory) : (state_ & ~kDirectory);
  state_ = exists ? (state_ | kExists) : (state_ & ~kExists);
  return archive_->FindEntryByName(entryPath, &entry_) == TLBinder4Archive::kOk;
}

bool TLBinder4FileOperator::MakeStages() {
  if (entry_.HasDigest()) digest_ = NewStage<TLBinder4MD5DataReader>(heap_);
  if (entry_.IsEnciphered()) cipher_ = NewStage<TLBinder4CipherDataReader>(heap_, key_, keyLength_);
  if (entry_.IsCompressed()) decompression_ = NewStage<TLBinder4DecompressionDataReader>(heap_);
  // A stage the heap could not make leaves the entry unreadable rather than misread.
  if ((entry_.HasDigest() && !digest_) || (entry_.IsEnciphered() && !cipher_) ||
      (entry_.IsCompressed() && !decompression_)) {
    ReleaseStages();
    return false;
  }
  if (cipher_) cipher_->SetNext(decompression_);
  if (digest_) digest_->SetNext(cipher_ ? cipher_ : decompression_);
  source_->SetNext(digest_ ? digest_ : (cipher_ ? cipher_ : decompression_));
  return true;
}

// ---- queries ----

bool TLBinder4FileOperator::IsVerified() {
  EnsureEntrySetUp(false);
  status_ = kTLIOSuccess;
  return (state_ & kVerified) != 0;
}

bool TLBinder4FileOperator::IsFile() {
  if (!Exists()) return false;
  EnsureEntrySetUp(false);
  return !(state_ & kDirectory);
}

bool TLBinder4FileOperator::IsDirectory() {
  if (!Exists()) return false;
  EnsureEntrySetUp(false);
  return (state_ & kDirectory) != 0;
}

bool TLBinder4FileOperator::IsOpen() {
  if (!Exists()) return false;
  EnsureEntrySetUp(false);
  return (state_ & kOpen) != 0;
}

tl_int64 TLBinder4FileOperator::GetSize() {
  if (!Exists()) return 0;
  EnsureEntrySetUp(false);
  if (!setUp_) return 0;
  return static_cast<tl_int64>((openMode_ & kModeRaw) ? entry_.GetStoredSize() : entry_.GetLogicalSize());
}

tl_uint32 TLBinder4FileOperator::GetRemaining() {
  if (!Exists() || IsEof() || !source_ || !setUp_) return 0;
  return source_->GetRemaining();
}

bool TLBinder4FileOperator::IsEof() {
  // The end is where the stage that serves the reads stands.
  if (!source_) return true;
  return setUp_ && source_->IsAtEnd();
}

// ---- open, read, seek ----

bool TLBinder4FileOperator::Open(tl_uint32 mode) {
  if (mode & (kModeWrite | kModeAppend)) {
    status_ = kTLIORefused;
    return false;
  }
  ReleaseStages();
  openMode_ = mode;
  // Exists and IsDirectory as they answer from a fresh state: one set-up of the released
  // stages, then its bits.
  state_ = kSetUpTried;
  SetUpReleasedEntry();
  status_ = kTLIOSuccess;
  if (!(state_ & kExists)) [[unlikely]] {
    status_ = kTLIONotFound;
    return false;
  }
  if (state_ & kDirectory) [[unlikely]] {
    status_ = kTLIOFailure;
    return false;
  }
  if (!setUp_) [[unlikely]] {
    status_ = kTLIOFailure;
    return false;
  }
  if (mode & kModeAsync) state_ |= kAsynchronous;
  const tl_uint64 begin = entry_.GetDataOffset();
  if (!source_->Open(begin, begin + entry_.GetStoredSize(), mode & kModeAsync, (mode & kModeRaw) != 0)) {
    source_->Close();
    // No cipher provider serves the kind of an enciphered entry: it cannot be read.
    const bool noCipher = cipher_ && !static_cast<TLBinder4CipherDataReader*>(cipher_)->HasStream();
    status_ = noCipher && !(mode & kModeRaw) ? kTLIONotSupported : kTLIOFailure;
    return false;
  }
  state_ |= kOpen;
  status_ = kTLIOSuccess;
  return true;
}

bool TLBinder4FileOperator::Close() {
  if (state_ & kOpen) {
    if (!Exists()) {
      status_ = kTLIONotFound;
      return false;
    }
    source_->Close();
    state_ &= ~(kOpen | kAsynchronous);
  }
  status_ = kTLIOSuccess;
  return true;
}

bool TLBinder4FileOperator::Reset() {
  Close();
  return true;
}

tl_int32 TLBinder4FileOperator::Read(void* buffer, tl_int32 count) {
  if (!(state_ & kOpen)) {
    status_ = kTLIONotOpen;
    return -1;
  }
  if (IsEof()) {
    status_ = kTLIOSuccess;
    return -1;
  }
  if (count == 0) {
    status_ = kTLIOSuccess;
    return 0;
  }
  if (!buffer || count < 0) {
    status_ = kTLIOFailure;
    return -1;
  }
  // The source is one of the two source readers the operator keeps in its own block.
  const tl_int32 got = static_cast<TLBinder4SourceDataReader*>(source_)->ReadAsSource(buffer, count);
  status_ = got < 0 ? kTLIOFailure : kTLIOSuccess;
  return got;
}

bool TLBinder4FileOperator::Seek(bool, tl_int64 offset, tl_int32 origin) {
  EnsureEntrySetUp(false);
  if (source_ && setUp_) source_->SetPosition(offset, origin);
  status_ = kTLIOSuccess;
  return true;
}

tl_int64 TLBinder4FileOperator::Tell() {
  EnsureEntrySetUp(false);
  return source_ && setUp_ ? source_->GetPosition() : 0;
}

bool TLBinder4FileOperator::ReadAsync(void* buffer, tl_int32 count) {
  if (!(state_ & kOpen)) {
    status_ = kTLIONotOpen;
    return false;
  }
  if (!buffer && count > 0) return false;
  TLBinder4DataReadTaskManager* manager = static_cast<TLBinder4FileDevice*>(device_)->GetTaskManager();
  return source_->ReadAsync(manager, buffer, count);
}

bool TLBinder4FileOperator::GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) {
  if (!source_ || !setUp_) return false;
  return source_->GetAsyncResult(outstanding, transferred);
}

bool TLBinder4FileOperator::RenameNarrow(const char* newName) {
  const TLWString wide(newName ? newName : "", kTLTextEncodingShiftJis, TLKR::TLStdAllocator<tl_wchar>(heap_));
  return Rename(wide.c_str());
}

// ---- clone, rebind ----

TLFileOperator* TLBinder4FileOperator::Clone() {
  // The device's creator gives the copy its own source over the same data.
  TLBinder4FileDevice* device = static_cast<TLBinder4FileDevice*>(device_);
  if (!device || !device->GetOperatorCreater()) return nullptr;
  TLBinder4FileOperator* copy = device->GetOperatorCreater()->Create(path_, device, owner_, heap_, archive_);
  if (!copy) return nullptr;
  if (!copy->CopyStateFrom(*this)) {
    TLDelete(copy);
    return nullptr;
  }
  return copy;
}

bool TLBinder4FileOperator::CopyStateFrom(const TLBinder4FileOperator& other) {
  TLFileOperator::CopyFrom(other);
  // The copy sets its entry up afresh from the same path and, when the other is open,
  // opens its own chain: it reads on from the other's position, with the other's status.
  state_ = other.state_ & ~(kSetUpTried | kOpen | kEnumerating | kEnumerationStarted);
  openMode_ = other.openMode_;
  if (other.state_ & kOpen) {
    const tl_int64 position = other.source_ && other.setUp_ ? other.source_->GetPosition() : 0;
    if (!Open(other.openMode_)) return false;
    Seek(false, position, 0);
    status_ = other.status_;
  }
  return true;
}

bool TLBinder4FileOperator::Rebind(const TLWString& path, tl_uint32 optionA, tl_uint32 optionB) {
  KeepSplit();  // the parts stay those of the path set up last
  if (!TLFileOperator::Bind(path, optionA, optionB)) return false;
  ReleaseStages();
  ClearState();
  return true;
}

bool TLBinder4FileOperator::Rebind(const tl_wchar* path, tl_uint32 optionA, tl_uint32 optionB) {
  KeepSplit();  // the parts stay those of the path set up last
  if (!TLFileOperator::Bind(path, optionA, optionB)) return false;
  ReleaseStages();
  ClearState();
  return true;
}

bool TLBinder4FileOperator::Rebind(const std::u16string& path, tl_uint32 optionA, tl_uint32 optionB) {
  KeepSplit();  // the parts stay those of the path set up last
  if (!TLFileOperator::Bind(path, optionA, optionB)) return false;
  ReleaseStages();
  ClearState();
  return true;
}

bool TLBinder4FileOperator::ResetMode(tl_uint32 optionA, tl_uint32 optionB) {
  if (!TLFileOperator::SetMode(optionA, optionB)) return false;
  ReleaseStages();
  ClearState();
  return true;
}

// ---- enumeration ----

void TLBinder4FileOperator::CreateEnumerator(TLFileEnumerator& enumerator) {
  enumerator.Reset(device_ ? device_->GetEnumeratorSPI() : nullptr, path_.c_str());
}

bool TLBinder4FileOperator::BeginEnumeration() {
  if (!IsDirectory()) {
    status_ = kTLIONotDirectory;
    return false;
  }
  if (state_ & kEnumerating) {
    status_ = kTLIOEnumerationRunning;
    return false;
  }
  state_ |= kEnumerating | kEnumerationStarted;
  TLFileEnumerator fresh;
  CreateEnumerator(fresh);
  AdoptEnumeration(fresh);
  status_ = kTLIOSuccess;
  return true;
}

bool TLBinder4FileOperator::NextEntry(TLWString& out) {
  if (!(state_ & kEnumerating)) {
    status_ = kTLIONoEnumeration;
    return false;
  }
  if (enumerator_.Next(out)) {
    status_ = kTLIOSuccess;
    return true;
  }
  out.clear();
  status_ = kTLIONoMoreEntries;
  return false;
}

void TLBinder4FileOperator::EndEnumeration() {
  if (IsDirectory()) {
    enumerator_.Close();
    state_ &= ~kEnumerating;
  }
  status_ = kTLIOSuccess;
}

// ---- enumerator SPI ----
// A search handle points at the listing's cursor (a heap word); -1 stands for an
// archive without path tree, which lists nothing.

namespace {
const std::uintptr_t kNoTreeSearch = 0xFFFFFFFFu;
}

bool TLBinder4FileEnumeratorSPI::FindFirst(const tl_wchar* directory, TLFileSearchHandle* handle, TLWString& name) {
  if (!archive_ || !archive_->HasNames() || !directory || !handle) return false;
  const tl_wchar* p = directory;
  while (*p && *p != u':') ++p;
  while (*p == u':') ++p;
  if (!*p) return false;
  const tl_wchar* end = p;
  while (*end && *end != u':') ++end;
  TLWString part = TLMakeWString(p, static_cast<tl_size>(end - p), TLGetDefaultHeap());
  TLBinder4Archive::NormalizeName(part);
  const tl_uint32 found = archive_->FindDirectoryHandle(part.c_str());
  if (found == TLBinder4Archive::kNoPathTree) {
    *handle = reinterpret_cast<TLFileSearchHandle>(kNoTreeSearch);
  } else if (found == 0) {
    *handle = nullptr;
  } else {
    tl_uint32* cursor = static_cast<tl_uint32*>(TLAllocate(sizeof(tl_uint32), 4, TLGetDefaultHeap()));
    if (cursor) *cursor = found;
    *handle = cursor;
  }
  return FindNext(*handle, name);
}

void TLBinder4FileEnumeratorSPI::Close(TLFileSearchHandle* handle) {
  if (!handle || !*handle) return;
  if (reinterpret_cast<std::uintptr_t>(*handle) != kNoTreeSearch) {
    tl_uint32* cursor = static_cast<tl_uint32*>(*handle);
    if (archive_) archive_->ReleaseHandle(*cursor);
    TLDeallocate(cursor);
  }
  *handle = nullptr;
}

bool TLBinder4FileEnumeratorSPI::FindNext(TLFileSearchHandle handle, TLWString& name) {
  if (!handle) {
    name.clear();
    return false;
  }
  if (!archive_ || reinterpret_cast<std::uintptr_t>(handle) == kNoTreeSearch) return false;
  TLWString next = TLMakeWString(TLGetDefaultHeap());
  if (!archive_->GetNextName(static_cast<tl_uint32*>(handle), next)) return false;
  name = next;
  return true;
}

}  // namespace TLIO
