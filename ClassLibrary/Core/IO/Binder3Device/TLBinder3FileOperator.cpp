/*
 * Reads one archive entry as a file, or lists one directory of the archive. Resolving turns the
 * path into an entry, by the index the device found or by a lookup; Open resolves anew, picks the
 * source and lays a window of the entry's stored bytes over it, which the reads go through.
 * position_ counts bytes as the caller receives them, after decompression, and state_ tells how
 * far the operator has come. An operator holds one device reference for its life and a second
 * while open, so Open and Close must balance. The enumerator SPI at the end walks the archive's
 * path tree for listings.
 */
#include "ClassLibrary/Core/IO/Binder3Device/TLBinder3FileOperator.h"

#include <cstdint>
#include <string>

#include "ClassLibrary/Core/IO/Binder3Device/TLBinder3FileDevice.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace TLIO {

// Resolve compares the index from found_ with the archive's kNoEntry, so the two marks have to be
// the same value.
static_assert(TLBinderFoundEntry::kNone == TLBinder3Archive::kNoEntry, "a found entry's none is the archive's");

namespace {

// ReadAsync wants file offsets that are multiples of this.
enum : tl_uint32 { kSectorSize = 512 };

}  // namespace

// ---- construction ----

TLBinder3FileOperator::TLBinder3FileOperator(const tl_wchar* path, TLFileDevice* device, void* owner,
                                             TLKR::TLAllocator* heap)
    : TLFileOperator(path, device, owner, heap),
      reader_(heap_),
      dataFile_(TLGetDefaultHeap()),
      mountName_(TLMakeWString(heap_)),
      entryPath_(TLMakeWString(heap_)) {}

TLBinder3FileOperator::TLBinder3FileOperator(const tl_wchar* path, TLFileDevice* device, void* owner,
                                             TLKR::TLAllocator* heap, TLBinder3Archive* archive, const void* data,
                                             tl_uint32 size)
    : TLBinder3FileOperator(path, device, owner, heap) {
  archive_ = archive;
  sourceKind_ = kSourceMemory;
  memoryData_ = data;
  memorySize_ = data ? size : 0;
  // Alignments of 1 count as known, which keeps GetSizeAlignment from probing a data file that a
  // memory source does not have.
  bufferAlignment_ = sizeAlignment_ = 1;
}

TLBinder3FileOperator::TLBinder3FileOperator(const tl_wchar* path, TLFileDevice* device, void* owner,
                                             TLKR::TLAllocator* heap, TLBinder3Archive* archive,
                                             const tl_wchar* dataPath)
    : TLBinder3FileOperator(path, device, owner, heap) {
  archive_ = archive;
  sourceKind_ = kSourceFile;
  // The path is just noted and the file is opened by DataFile() when first needed. An operator
  // that reads through the shared source can thus do without a handle of its own.
  pendingDataPath_ = dataPath ? dataPath : u"";
  dataFilePending_ = true;
}

TLFileHandle& TLBinder3FileOperator::DataFile() {
  // The flag drops before the open, so the path is tried once. A failure shows when a stream is
  // opened over the handle.
  if (dataFilePending_) {
    dataFilePending_ = false;
    dataFile_.Open(pendingDataPath_, 0, 0, false);
  }
  return dataFile_;
}

TLBinder3FileOperator::TLBinder3FileOperator(const tl_wchar* path, TLFileDevice* device, void* owner,
                                             TLKR::TLAllocator* heap, TLBinder3Archive* archive,
                                             const TLFileHandle& dataFile)
    : TLBinder3FileOperator(path, device, owner, heap) {
  archive_ = archive;
  sourceKind_ = kSourceFile;
  // A handle of its own on the same file: clones of disk operators would share one
  // file position with the caller's handle.
  dataFile_.Assign(dataFile);
}

TLBinder3FileOperator::~TLBinder3FileOperator() {
  // An open operator holds a second device reference.
  if (state_ & kOpen) Close();
  // Taken down from the top: the reader and the window go before the streams beneath them, and a
  // stream before the source it reads. The device goes last, as archive_ lives inside it and this
  // may be its last reference.
  reader_.Detach();
  bounded_ = TLStreamDomainDecorator();
  CloseDataStream();
  if (shared_) shared_->Release();
  enumerator_.Close();
  if (device_) device_->Release();
}

TLFileDevice* TLBinder3FileOperator::ClearKeepingDevice() {
  // As the destructor leaves the sources, then as a fresh operator starts; the entry
  // reader is made afresh in place (it keeps what its last entry's reads left).
  reader_.~TLBinder3EntryReader();
  new (&reader_) TLBinder3EntryReader(heap_);
  bounded_ = TLStreamDomainDecorator();
  CloseDataStream();
  source_ = nullptr;
  // The data path, the data file handle and the shared source are left as they are; they are what
  // lets ServeAgain take the operator up again without opening the file.
  ResetState();
  entry_ = TLBinder3Entry();
  TLClearKeptText(mountName_);
  TLClearKeptText(entryPath_);
  splitPending_ = false;
  found_ = TLBinderFoundEntry();
  return ClearForReuse();
}

// Serves a new path only where the data path, shared source, archive and heap are the ones the
// operator already has; a null heap stands for the default one. Otherwise it returns false before
// changing a member. The device reference is not taken here: the device's CreateOperator adds it,
// as for a new operator.
bool TLBinder3FileOperator::ServeAgain(const TLWString& path, TLFileDevice* device, void* owner,
                                       TLKR::TLAllocator* heap, TLBinder3Archive* archive, const tl_wchar* dataPath,
                                       TLSharedFileSource* shared) {
  if (!CanServeAgain() || shared_ != shared || pendingDataPath_ != dataPath || archive_ != archive ||
      heap_ != (heap ? heap : TLGetDefaultHeap())) {
    return false;
  }
  owner_ = owner;
  device_ = device;
  AssignPath(path.data(), path.size());
  return true;
}

// The new source is referenced before the old one is released. Null just drops the present one.
void TLBinder3FileOperator::UseSharedDataFile(TLSharedFileSource* shared) {
  if (shared == shared_) return;
  if (shared) shared->AddRef();
  if (shared_) shared_->Release();
  shared_ = shared;
}

// Open uses one of the two streams, so both are closed without asking which.
void TLBinder3FileOperator::CloseDataStream() {
  dataStream_.Close();
  sharedStream_.Close();
}

TLFileOperator* TLBinder3FileOperator::Clone() {
  void* block = TLAllocate(sizeof(TLBinder3FileOperator), 8, heap_);
  if (!block) return nullptr;
  TLBinder3FileOperator* copy;
  if (sourceKind_ == kSourceMemory) {
    copy = new (block) TLBinder3FileOperator(path_.c_str(), device_, owner_, heap_, archive_, memoryData_, memorySize_);
  } else if (sourceKind_ == kSourceFile) {
    // DataFile() opens a file still pending, so that the copy starts from an open handle.
    copy = new (block) TLBinder3FileOperator(path_.c_str(), device_, owner_, heap_, archive_,
                                             static_cast<const TLFileHandle&>(DataFile()));
  } else {
    copy = new (block) TLBinder3FileOperator(path_.c_str(), device_, owner_, heap_);
  }
  // Must come before CopyStateFrom: when that fails the copy is deleted, and its destructor
  // releases a device reference.
  if (device_) device_->AddRef();
  if (sourceKind_ == kSourceFile) copy->UseSharedDataFile(shared_);
  if (!copy->CopyStateFrom(*this)) {
    TLDeleteToHeap(copy, heap_);
    return nullptr;
  }
  return copy;
}

bool TLBinder3FileOperator::CopyStateFrom(const TLBinder3FileOperator& other) {
  if (!TLFileOperator::CopyFrom(other)) return false;
  // The copy resolves its own entry and, when the other is open, opens its own view of
  // the entry: it reads on from the other's position, with the other's status.
  state_ = static_cast<tl_uint16>(other.state_ & ~(kResolveTried | kOpen | kAsynchronous | kEnumerating |
                                                   kEnumerationStarted));
  openFlags_ = other.openFlags_;
  reader_.SetSynchronous(other.reader_.IsSynchronous());
  if ((other.state_ & kOpen) && !Open(other.openFlags_)) return false;
  // Open has just set position and status to 0, so the other's values go in after it. A source
  // that stands at 300 gives a clone that reads on from 300.
  position_ = other.position_;
  state_ = static_cast<tl_uint16>((state_ & ~kAtEnd) | (other.state_ & kAtEnd));
  status_ = other.status_;
  return true;
}

// Dropping kResolveTried along with the rest is what makes the next question about the path
// resolve it again.
void TLBinder3FileOperator::ResetState() {
  state_ = 0;
  position_ = 0;
  openFlags_ = 0;
  resolved_ = 0;
}

// KeepSplit cuts the parts out of path_, so it has to run before Bind puts the new path there.
// When Bind refuses, the state stays as it was.
bool TLBinder3FileOperator::Rebind(const TLWString& path, tl_uint32 optionA, tl_uint32 optionB) {
  KeepSplit();  // the parts stay those of the path resolved last
  if (!TLFileOperator::Bind(path, optionA, optionB)) return false;
  ResetState();
  return true;
}

bool TLBinder3FileOperator::Rebind(const tl_wchar* path, tl_uint32 optionA, tl_uint32 optionB) {
  KeepSplit();  // the parts stay those of the path resolved last
  if (!TLFileOperator::Bind(path, optionA, optionB)) return false;
  ResetState();
  return true;
}

bool TLBinder3FileOperator::Rebind(const std::u16string& path, tl_uint32 optionA, tl_uint32 optionB) {
  KeepSplit();  // the parts stay those of the path resolved last
  if (!TLFileOperator::Bind(path, optionA, optionB)) return false;
  ResetState();
  return true;
}

bool TLBinder3FileOperator::ResetMode(tl_uint32 optionA, tl_uint32 optionB) {
  if (!TLFileOperator::SetMode(optionA, optionB)) return false;
  ResetState();
  return true;
}

// Closes and no more: the path, the position and the resolved entry stay.
bool TLBinder3FileOperator::Reset() {
  Close();
  return true;
}

// ---- resolving ----

const tl_wchar* TLBinder3FileOperator::EntryPathForResolve() {
  // SplitBinderPath's cut; the entry path is read in place (one leading backslash
  // dropped unless names are rooted) unless a '/' must turn.
  const tl_wchar* name;
  const tl_wchar* nameEnd;
  const tl_wchar* rest;
  // The result points into path_ or into entryPath_, so it holds until either changes.
  // "data:\dir\a.txt" gives "dir\a.txt" inside path_ without a copy.
  if (!CutBinderPath(path_.c_str(), &name, &nameEnd, &rest)) return nullptr;
  for (const tl_wchar* q = rest; *q; ++q) {
    if (*q == u'/') {
      if (!SplitBinderPath(path_.c_str(), *archive_, &mountName_, &entryPath_)) return nullptr;
      splitPending_ = false;
      return entryPath_.c_str();
    }
  }
  if (!archive_->NamesAreRooted() && *rest == u'\\') ++rest;
  // Marks mountName_ and entryPath_ as out of date until KeepSplit fills them.
  splitPending_ = true;
  return rest;
}

void TLBinder3FileOperator::KeepSplit() const {
  if (!splitPending_) return;
  SplitBinderPath(path_.c_str(), *archive_, &mountName_, &entryPath_);
  splitPending_ = false;
}

bool TLBinder3FileOperator::Resolve() {
  if (resolved_) return true;
  if (!archive_) return false;
  TLBinder3Entry found;
  // An index counts only for the path it was found for; for another one this gives kNoEntry and
  // the lookup runs.
  const tl_uint32 foundIndex = found_.For(GetPathStamp());
  if (foundIndex != TLBinder3Archive::kNoEntry && archive_->TakeFoundEntry(foundIndex, &found)) [[likely]] {
    // The entry the device found for this very path: an existing file. The device turned
    // the path's '/' already, so its parts are cut from it when asked for, as
    // EntryPathForResolve leaves them.
    splitPending_ = true;
    state_ = static_cast<tl_uint16>((state_ & ~kDirectoryPath) | kExists);
    // The reader is given the address of the member, because the local would be gone on return.
    entry_ = found;
    reader_.Attach(&entry_);
    resolved_ = 1;
    return true;
  }
  return ResolveByLookup();
}

bool TLBinder3FileOperator::ResolveByLookup() {
  TLBinder3Entry found;
  const tl_wchar* entryPath = EntryPathForResolve();
  if (!entryPath) return false;
  const TLBinderNarrowPath narrow(entryPath);
  // Flags left by an earlier path must go first, since the lines below can just add them.
  state_ = static_cast<tl_uint16>(state_ & ~(kDirectoryPath | kExists));
  if (TLBinder3Archive::IsDirectoryPath(narrow.c_str())) state_ |= kDirectoryPath;
  if (archive_->Exists(narrow.c_str())) state_ |= kExists;
  // A directory has no entry record, so it counts as resolved without one and the reader is not
  // attached.
  if (state_ & kDirectoryPath) {
    resolved_ = 1;
    return true;
  }
  if (archive_->FindEntryByName(narrow.c_str(), &found) != kTLBinderOk) return false;
  entry_ = found;
  reader_.Attach(&entry_);
  resolved_ = 1;
  return true;
}

// The flag is set before the attempt, so a path that is not found is looked up once and not at
// each question. ResetState clears it, and Open resolves whatever it says.
void TLBinder3FileOperator::EnsureResolved() {
  if (state_ & kResolveTried) return;
  state_ |= kResolveTried;
  Resolve();
}

bool TLBinder3FileOperator::Exists() {
  EnsureResolved();
  // A "no" is an answer and not an error, so the status is cleared either way. IsFile, IsDirectory
  // and IsOpen do the same through this call.
  status_ = 0;
  return (state_ & kExists) != 0;
}

bool TLBinder3FileOperator::IsFile() { return Exists() && !(state_ & kDirectoryPath); }

bool TLBinder3FileOperator::IsDirectory() { return Exists() && (state_ & kDirectoryPath) != 0; }

bool TLBinder3FileOperator::IsOpen() { return Exists() && (state_ & kOpen) != 0; }

// The size as a reader sees it: an entry of 1000 bytes stored in 400 compressed ones counts 1000.
tl_int64 TLBinder3FileOperator::GetEntrySize() const {
  return entry_.IsCompressed() ? static_cast<tl_int64>(entry_.GetUncompressedSize())
                               : static_cast<tl_int64>(entry_.GetStoredSize());
}

tl_int64 TLBinder3FileOperator::GetSize() { return Exists() ? GetEntrySize() : 0; }

tl_uint32 TLBinder3FileOperator::GetRemaining() {
  if (!Exists() || (state_ & kAtEnd)) return 0;
  const tl_int64 left = GetEntrySize() - position_;
  return left > 0 ? static_cast<tl_uint32>(left) : 0;
}

tl_int64 TLBinder3FileOperator::Tell() {
  EnsureResolved();
  return position_;
}

// ---- opening ----

bool TLBinder3FileOperator::Open(tl_uint32 mode) {
  // Taken before the checks, so that each failing way out gives it back through fail(). After
  // success it stays until Close.
  if (device_) device_->AddRef();
  auto fail = [this]() {
    if (device_) device_->Release();
    return false;
  };
  // The comma sets the status and then returns fail()'s false. This refusal and the next come
  // before any state changes, so an entry already open stays usable.
  if (mode & (kTLOpenWrite | kTLOpenAppend)) return status_ = kTLIORefused, fail();
  if (state_ & kOpen) return status_ = kTLIOBusy, fail();
  openFlags_ = mode;
  position_ = 0;
  // Forces a fresh resolve even if the path was resolved before. The assignment to state_ also
  // drops an old end mark and a running enumeration.
  resolved_ = 0;
  state_ = kResolveTried;
  Resolve();
  if (!(state_ & kExists)) return status_ = kTLIONotFound, fail();
  if (state_ & kDirectoryPath) return status_ = kTLIOFailure, fail();
  if (mode & kTLOpenUnbuffered) state_ |= kAsynchronous;
  position_ = 0;

  const tl_uint64 offset = entry_.GetDataOffset64();
  const tl_uint64 stored = entry_.GetStoredSize();
  // The size is compared with what is left after the offset, as offset + stored could wrap. In a
  // block of 1000, an entry at 900 with 200 bytes fails because 200 exceeds 100.
  if (sourceKind_ == kSourceMemory) {
    // The entry lies inside the caller's block or it is not served.
    if (offset > memorySize_ || stored > memorySize_ - offset) return status_ = kTLIOFailure, fail();
    memory_.Close();
    memory_.Open(memoryData_, memorySize_);
    source_ = &memory_;
  } else if (sourceKind_ == kSourceFile) {
    // A compressed entry opens without async even when unbuffered reading was asked for, and so
    // may use the shared source too.
    const bool async = (mode & kTLOpenUnbuffered) && !entry_.IsCompressed();
    if (shared_ && !async) {
      if (!sharedStream_.Open(shared_)) return status_ = kTLIOFailure, fail();
      source_ = &sharedStream_;
    } else {
      if (!dataStream_.Open(&DataFile(), async)) return status_ = dataStream_.GetLastError(), fail();
      source_ = &dataStream_;
    }
  } else {
    return status_ = kTLIOFailure, fail();
  }
  // No window is bound in this case, which Read takes as an empty file.
  if (stored == 0) {
    // An empty entry is served without a view; a compressed one claiming bytes is damaged.
    bounded_ = TLStreamDomainDecorator();
    if (entry_.IsCompressed() && entry_.GetUncompressedSize() != 0) {
      if (sourceKind_ == kSourceFile) CloseDataStream();
      return status_ = kTLIOFailure, fail();
    }
  } else {
    // The end is exclusive: 400 bytes at 4096 give the window 4096 to 4496.
    bounded_.Open(source_, static_cast<tl_int64>(offset), static_cast<tl_int64>(offset + stored));
    if (!bounded_.Seek(0, 0) || !reader_.Open(&bounded_, 0)) {
      bounded_ = TLStreamDomainDecorator();
      if (sourceKind_ == kSourceFile) CloseDataStream();
      return status_ = kTLIOFailure, fail();
    }
  }
  // Set last, so that a failed Open does not leave the destructor to release a reference that
  // fail() has given back.
  state_ |= kOpen;
  status_ = 0;
  return true;
}

// Closing an operator that is not open succeeds, and it releases nothing, as Open's reference is
// held just while kOpen is set.
bool TLBinder3FileOperator::Close() {
  if (!(state_ & kOpen)) {
    status_ = 0;
    return true;
  }
  reader_.Close();
  bounded_ = TLStreamDomainDecorator();
  if (sourceKind_ == kSourceFile) CloseDataStream();
  if (sourceKind_ == kSourceMemory) memory_.Close();
  state_ = static_cast<tl_uint16>(state_ & ~(kOpen | kAsynchronous));
  if (device_) device_->Release();
  status_ = 0;
  return true;
}

// ---- reading ----

void TLBinder3FileOperator::ClampPosition() {
  // For an entry of 1000 bytes, a position of 1200 becomes 1000 with the end mark. Exactly 1000
  // marks the end for a compressed entry alone; an uncompressed one leaves it to the next read.
  const tl_int64 size = GetEntrySize();
  if (position_ > size) {
    state_ |= kAtEnd;
    position_ = size;
  } else if (entry_.IsCompressed() && position_ == size) {
    // Everything of a compressed entry has been delivered.
    state_ |= kAtEnd;
  }
  if (position_ < 0) position_ = 0;
}

tl_int32 TLBinder3FileOperator::Read(void* buffer, tl_int32 count) {
  if (!(state_ & kOpen)) return status_ = kTLIONotOpen, -1;
  // The end is -1 with status 0, which the caller tells from an error by the status. It is tested
  // before the count, so even a read of 0 bytes gives -1 there.
  if (state_ & kAtEnd) return status_ = 0, -1;
  if (count == 0) return status_ = 0, 0;
  if (count < 0 || !buffer) return status_ = kTLIOFailure, -1;
  if (!bounded_.IsBound()) return status_ = 0, 0;  // an empty entry
  // Seek moves position_ without telling the reader, so the place is handed over before each read.
  if (!reader_.SetPosition(static_cast<tl_uint64>(position_))) return status_ = kTLIOFailure, 0;
  const tl_int32 got = reader_.Read(buffer, count, &bounded_);
  if (got >= 0) {
    position_ += got;
    ClampPosition();
  }
  status_ = bounded_.GetLastError();
  // Keeps a failed read from looking like the end of the entry, which is also -1 but with status
  // 0.
  if (got < 0 && status_ == 0) status_ = kTLIOFailure;
  return got;
}

bool TLBinder3FileOperator::Seek(bool, tl_int64 offset, tl_int32 origin) {
  EnsureResolved();
  const tl_int64 size = GetEntrySize();
  tl_int64 base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = position_; break;
    case 2: base = size; break;
    default: return false;
  }
  // With a size of 1000, origin 2 and offset -100 give 900.
  position_ = TLClampedPosition(base, offset, size);
  status_ = 0;
  return true;
}

bool TLBinder3FileOperator::ReadAsync(void* buffer, tl_int32 count) {
  if (!(state_ & kOpen) || !buffer || count < 0) return status_ = kTLIONotOpen, false;
  if (!bounded_.IsBound()) return status_ = kTLIOFailure, false;
  if (!reader_.SetPosition(static_cast<tl_uint64>(position_))) return status_ = kTLIOFailure, false;
  // The place in the data file counts, not the place in the entry: data at 1024 read from 512
  // starts at 1536 and passes, while from 100 it starts at 1124 and is refused.
  if (sourceKind_ == kSourceFile && !entry_.IsCompressed() &&
      (entry_.GetDataOffset64() + static_cast<tl_uint64>(position_)) % kSectorSize != 0) {
    return status_ = kTLIOFailure, false;
  }
  // position_ does not move here; GetAsyncResult moves it once the reader has an answer.
  const bool started = reader_.ReadAsync(buffer, count, &bounded_);
  status_ = started ? 0 : (bounded_.GetLastError() ? bounded_.GetLastError() : kTLIOFailure);
  return started;
}

bool TLBinder3FileOperator::GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) {
  if (!(state_ & kOpen)) return status_ = kTLIONotOpen, false;
  tl_uint32 pending = 0, done = 0;
  // The reader works on a copy, so position_ stays put when there is no answer. The two counts are
  // handed out in both cases, where the caller gave a place for them.
  tl_uint64 position = static_cast<tl_uint64>(position_);
  const bool answered = reader_.GetAsyncResult(&pending, &done, &position, &bounded_);
  if (answered) {
    position_ = static_cast<tl_int64>(position);
    ClampPosition();
  }
  if (outstanding) *outstanding = pending;
  if (transferred) *transferred = done;
  return answered;
}

tl_uint32 TLBinder3FileOperator::GetBufferAlignment() {
  if (!(state_ & kOpen) || !(state_ & kAsynchronous)) return 0;
  // Calling GetSizeAlignment first matters: it also fills bufferAlignment_ when that is still
  // unknown.
  return GetSizeAlignment() ? bufferAlignment_ : 0;
}

tl_uint32 TLBinder3FileOperator::GetSizeAlignment() {
  // Zero means not known yet. The probe opens an unbuffered stream on a copy of the handle, away
  // from the operator's own stream, and falls back to 1 when that cannot be opened. Both values
  // are kept for later calls.
  if (bufferAlignment_ == 0 || sizeAlignment_ == 0) {
    TLFileHandle copy(static_cast<const TLFileHandle&>(DataFile()));
    TLFileInputStream probe(&copy, true);
    bufferAlignment_ = probe.IsOpen() ? probe.GetBufferAlignment() : 1;
    sizeAlignment_ = probe.IsOpen() ? probe.GetSizeAlignment() : 1;
    probe.Close();
  }
  return sizeAlignment_;
}

bool TLBinder3FileOperator::RenameNarrow(const char* newName) {
  // The name is decoded from Shift-JIS on the operator's heap, and Rename decides the outcome.
  const TLWString wide(newName ? newName : "", kTLTextEncodingShiftJis, TLKR::TLStdAllocator<tl_wchar>(heap_));
  return Rename(wide.c_str());
}

// ---- enumeration ----

void TLBinder3FileOperator::CreateEnumerator(TLFileEnumerator& enumerator) {
  enumerator.Reset(device_ ? device_->GetEnumeratorSPI() : nullptr, path_.c_str());
}

// Needs a directory path, not an open operator. A second listing is refused until EndEnumeration
// ends the first.
bool TLBinder3FileOperator::BeginEnumeration() {
  EnsureResolved();
  if (!(state_ & kDirectoryPath)) return status_ = kTLIONotDirectory, false;
  if (state_ & kEnumerating) return status_ = kTLIOEnumerationRunning, false;
  state_ |= kEnumerating | kEnumerationStarted;
  TLFileEnumerator made;
  CreateEnumerator(made);
  AdoptEnumeration(made);
  status_ = 0;
  return true;
}

bool TLBinder3FileOperator::NextEntry(TLWString& out) {
  if (!(state_ & kEnumerating)) {
    out.clear();
    return status_ = kTLIONoEnumeration, false;
  }
  // Running out of names does not end the enumeration: kEnumerating stays set until EndEnumeration
  // is called.
  if (enumerator_.Next(out)) return status_ = 0, true;
  out.clear();
  status_ = kTLIONoMoreEntries;
  return false;
}

void TLBinder3FileOperator::EndEnumeration() {
  if (state_ & kDirectoryPath) {
    enumerator_.Close();
    state_ = static_cast<tl_uint16>(state_ & ~kEnumerating);
  }
  status_ = 0;
}

// ---- enumerator SPI ----

// A listing's handle: the "no tree" mark, or a cursor block of the default heap that
// the path tree advances name by name.
namespace {
// Compared by value and not followed as a pointer, so Close and FindNext test for it before they
// use a handle as a cursor.
const std::uintptr_t kNoTreeHandle = 0xFFFFFFFFu;
}

bool TLBinder3FileEnumeratorSPI::FindFirst(const tl_wchar* directory, TLFileSearchHandle* handle, TLWString& name) {
  if (!archive_ || !archive_->HasNames() || !directory || !handle) return false;
  const tl_wchar* p = directory;
  while (*p == u':') ++p;
  while (*p && *p != u':') ++p;  // the mount name
  while (*p == u':') ++p;
  // The bare mount name is refused, while "data:/" lists the root, its path being empty once the
  // separator is gone.
  if (!*p) return false;
  const tl_wchar* end = p;
  while (*end && *end != u':') ++end;
  TLWString path = TLMakeWString(p, static_cast<tl_size>(end - p), TLGetDefaultHeap());
  for (tl_size i = 0; i < path.size(); ++i) {
    if (path[i] == u'/') path[i] = u'\\';
  }
  if (!path.empty() && path[0] == u'\\') path.erase(0, 1);
  // Three answers come back: all bits set means no tree, 0 gives a null handle, and any other
  // value is the place the listing starts from.
  const tl_uint32 found = archive_->FindDirectoryHandle(path.c_str());
  if (found == 0xFFFFFFFFu) {
    *handle = reinterpret_cast<TLFileSearchHandle>(kNoTreeHandle);
  } else if (found == 0) {
    *handle = nullptr;
  } else {
    // The place lives in a block of its own because FindNext gets the handle by value and has to
    // move it on. Without memory the handle is null, and the listing gives no names.
    tl_uint32* cursor = static_cast<tl_uint32*>(TLAllocate(sizeof(tl_uint32), 4, TLGetDefaultHeap()));
    if (cursor) *cursor = found;
    *handle = cursor;
  }
  // The handle is set even when there is no first name, so the caller still has to Close it.
  return FindNext(*handle, name);
}

void TLBinder3FileEnumeratorSPI::Close(TLFileSearchHandle* handle) {
  if (!handle || !*handle) return;
  if (reinterpret_cast<std::uintptr_t>(*handle) != kNoTreeHandle) {
    tl_uint32* cursor = static_cast<tl_uint32*>(*handle);
    // The tree's handle is read out of the cursor block, so it is released before the block is
    // freed. The caller's handle is then cleared, which makes a second Close do nothing.
    if (archive_) archive_->ReleaseHandle(*cursor);
    TLDeallocate(cursor);
  }
  *handle = nullptr;
}

bool TLBinder3FileEnumeratorSPI::FindNext(TLFileSearchHandle handle, TLWString& name) {
  if (!handle) {
    name.clear();
    return false;
  }
  if (!archive_ || reinterpret_cast<std::uintptr_t>(handle) == kNoTreeHandle) return false;
  tl_uint32* cursor = static_cast<tl_uint32*>(handle);
  TLWString found = TLMakeWString(TLGetDefaultHeap());
  // Moves the cursor on in place. The name goes through a local, so the caller's text is left
  // alone when the listing is at its end.
  if (!archive_->GetNextName(cursor, found)) return false;
  name = found;
  return true;
}

}  // namespace TLIO
