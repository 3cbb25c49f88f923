/*
 * Serves the bytes of one archive entry through a chain of stages: a disk or memory source, then
 * digest, cipher and decompression stages as linked by SetNext. Calls enter at the first stage,
 * and each stage either hands them to the next or, when opened raw or when the next declines,
 * serves them itself. Each later stage reads from the output stream of the one before it, so
 * stages open front to back and close back to front. Attach must come before Open, since the
 * stages take their sizes and limits from the entry. Asynchronous reads go to the task manager,
 * and their progress is collected with GetAsyncResult.
 */
#include "ClassLibrary/Core/IO/Binder4Device/TLBinder4DataReader.h"

#include <cstring>

#include "ClassLibrary/Core/Cipher/TLCipher.h"
#include "ClassLibrary/Core/Compression/TLCompressionStream.h"
#include "ClassLibrary/Core/Compression/TLCompressorSPI.h"
#include "ClassLibrary/Core/IO/Binder/TLBinderIO.h"
#include "ClassLibrary/Core/IO/Binder4Device/TLBinder4DataReadTask.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/Util/TLMd5.h"

namespace TLIO {

namespace {

const char kDataReaderSource[] = "ClassLibrary/Core/IO/Source/TLBinder4DataReader";

// The parameter blocks of the cipher stage: a key of the generator's kind 0 and the
// cipher of kind 1 with parameters 1, 1, 1.
const TLCR::TLKeyParameter& KeyParameter() {
  // Built on first use and kept from then on, so the address handed to CreateKey stays valid.
  static const TLCR::TLKeyParameter block = [] {
    TLCR::TLKeyParameter b;
    b.Init();
    return b;
  }();
  return block;
}

const TLCR::TLCipherParameter& CipherParameter() {
  static const TLCR::TLCipherParameter block = [] {
    TLCR::TLCipherParameter b;
    b.Init(1, 1, 1, 1);
    return b;
  }();
  return block;
}

}  // namespace

// ---- base ----

TLBinder4DataReaderBase::TLBinder4DataReaderBase(TLKR::TLAllocator* heap) : heap_(heap) {
  if (!heap) TLPanic(kDataReaderSource, 36, "Given Allocator is NULL...");
}

// Derived stages make this call in their own destructors as well, because their streams are gone
// by the time this one runs. The second call then finds nothing pending.
TLBinder4DataReaderBase::~TLBinder4DataReaderBase() { ReleasePendingTask(); }

void TLBinder4DataReaderBase::Reset() {
  state_ = 0;
  position_ = 0;
}

bool TLBinder4DataReaderBase::Attach(const TLBinder4Entry* entry) {
  // Ends any read still pending for the former entry, here and in all later stages, before the new
  // entry is set. The entry is kept as a pointer and must stay alive until Detach.
  Detach();
  entry_ = entry;
  return next_ ? next_->Attach(entry) : true;
}

void TLBinder4DataReaderBase::Detach() {
  Reset();
  ReleasePendingTask();
  if (next_) next_->Detach();
  entry_ = nullptr;
}

// Returns the stage it was given, so a chain can be linked in one expression. The stages do not
// become owned here; null ends the chain.
TLBinder4DataReaderBase* TLBinder4DataReaderBase::SetNext(TLBinder4DataReaderBase* stage) {
  next_ = stage;
  if (stage) stage->previous_ = this;
  return stage;
}

// The one place that decides whether a call goes on: null means that this stage serves it itself,
// being raw, last in the chain or declined by the next.
TLBinder4DataReaderBase* TLBinder4DataReaderBase::HandsTo(bool (TLBinder4DataReaderBase::*takes)()) {
  if ((state_ & kRaw) || !next_ || !(next_->*takes)()) return nullptr;
  return next_;
}

bool TLBinder4DataReaderBase::Open(tl_uint64 begin, tl_uint64 end, tl_uint32 option, bool raw) {
  state_ = raw ? (state_ | kRaw) : (state_ & ~kRaw);
  // The own stream opens first because the next stage binds to it. The raw flag holds for this
  // stage only; later ones are opened with false. If a later stage fails, this one stays open.
  if (!OpenOwn(begin, end)) return false;
  if (TLBinder4DataReaderBase* next = HandsTo(&TLBinder4DataReaderBase::TakesOpen)) {
    // Later stages count from the entry's first stored byte.
    if (!previous_) return next->Open(0, end - begin, option, false);
    // For an entry at 0x100 to 0x180 the source opens that range and its next stage gets 0 to
    // 0x80; from there on the range passes unchanged.
    return next->Open(begin, end, option, false);
  }
  return true;
}

void TLBinder4DataReaderBase::Close() {
  // Later stages close first, as they read from this one's stream. HandsTo looks at the raw flag
  // set by Open, so Close has to run before Reset clears it.
  if (TLBinder4DataReaderBase* next = HandsTo(&TLBinder4DataReaderBase::TakesClose)) next->Close();
  CloseOwn();
}

tl_int32 TLBinder4DataReaderBase::ReadHandedOn(void* buffer, tl_int32 size) {
  if (TLBinder4DataReaderBase* next = HandsTo(&TLBinder4DataReaderBase::TakesRead)) return next->Read(buffer, size);
  return ServeRead(buffer, size);
}

bool TLBinder4DataReaderBase::ReadAsync(TLBinder4DataReadTaskManager* manager, void* buffer, tl_int32 size) {
  if (TLBinder4DataReaderBase* next = HandsTo(&TLBinder4DataReaderBase::TakesAsyncRead)) {
    return next->ReadAsync(manager, buffer, size);
  }
  return ServeReadAsync(manager, buffer, size);
}

bool TLBinder4DataReaderBase::GetAsyncResult(tl_uint32* remaining, tl_uint32* done) {
  if (TLBinder4DataReaderBase* next = HandsTo(&TLBinder4DataReaderBase::TakesAsyncRead)) {
    return next->GetAsyncResult(remaining, done);
  }
  if (!pending_) {
    // The last read was collected already.
    if (remaining) *remaining = 0;
    if (done) *done = lastDone_;
    // pendingManager_ outlives the record to remember the outcome: it is cleared when a failed
    // read is collected, so later calls keep returning false.
    return pendingManager_ != nullptr;
  }
  tl_uint32 left = 0;
  tl_uint32 count = 0;
  bool failed = false;
  // The count and the state from one snapshot: read apart, a chunk finishing between
  // them made a finished read report the count before its last chunk.
  tl_uint8 state = 0;
  pending_->GetProgress(&left, &count, &failed, &state);
  const bool ended = state == TLBinder4DataReadTask::kFinished;
  if (ended) {
    // The record goes back to the manager once its submitter has seen the result.
    SetPosition(position_ + count, 0);
    lastDone_ = count;
    pendingManager_->Release(pending_);
    pending_ = nullptr;
    if (failed) pendingManager_ = nullptr;
  }
  // A failed read reports its shortfall: 60 of 100 bytes read gives remaining 40, done 60 and a
  // return of false.
  if (remaining) *remaining = ended ? (failed ? left : 0) : left;
  if (done) *done = count;
  return !failed;
}

// Waits if the manager's thread is working on the task, so afterwards nothing writes to the buffer
// or reads the stream. The result is dropped, and GetAsyncResult returns false until another read
// is submitted.
void TLBinder4DataReaderBase::ReleasePendingTask() {
  if (pending_ && pendingManager_) pendingManager_->Release(pending_);
  pending_ = nullptr;
  pendingManager_ = nullptr;
  lastDone_ = 0;
}

bool TLBinder4DataReaderBase::VerifyDigest() { return false; }

tl_uint64 TLBinder4DataReaderBase::Limit() { return entry_ ? entry_->GetStoredSize() : 0; }

// The position belongs to the stage that serves the data: the first raw one, or else the last in
// the chain. A stage without an entry on the way there makes the call fail.
bool TLBinder4DataReaderBase::SetPosition(tl_int64 offset, tl_int32 origin) {
  TLBinder4DataReaderBase* stage = this;
  for (;;) {
    if (!stage->entry_) return false;
    if ((stage->state_ & kRaw) || !stage->next_) break;
    stage = stage->next_;
  }
  if (origin < 0 || origin > 2) return false;
  stage->PlaceAt(offset, origin);
  return true;
}

// Origin 0 counts from the start, 1 from the current position and 2 from the limit. With limit 100
// and position 40, origin 1 and offset 60 give 100 and set kAtEnd; a later move back clears the
// flag.
void TLBinder4DataReaderBase::PlaceWithin(tl_int64 offset, tl_int32 origin, tl_int64 limit) {
  state_ &= ~kAtEnd;
  const tl_int64 base = origin == 0 ? 0 : (origin == 1 ? position_ : limit);
  tl_int64 at = TLClampedPosition(base < 0 ? 0 : (base > limit ? limit : base), offset, limit);
  if (at >= limit) {
    at = limit;
    state_ |= kAtEnd;
  }
  position_ = at;
}

tl_int64 TLBinder4DataReaderBase::GetPosition() { return GetServingStage()->position_; }

tl_uint32 TLBinder4DataReaderBase::GetRemaining() {
  TLBinder4DataReaderBase* stage = GetServingStage();
  // An empty range has no opened view behind it, so the stream must not be asked.
  if (stage->IsEmptyRange()) return 0;
  TLSeekableInputStream* out = stage->GetOutputStream();
  return out ? out->GetRemaining() : 0;
}

tl_int32 TLBinder4DataReaderBase::ServeReadFrom(TLSeekableInputStream* out, void* buffer, tl_int32 size) {
  // Other stages and the digest check move the same stream, so position_ is what counts and each
  // read seeks to it first. A failed read leaves position_ where it was.
  if (!out || !out->Seek(position_, 0)) return -1;
  const tl_int32 count = out->Read(buffer, size);
  if (count >= 0) Advance(count);
  return count;
}

bool TLBinder4DataReaderBase::ServeReadAsync(TLBinder4DataReadTaskManager* manager, void* buffer, tl_int32 size) {
  TLSeekableInputStream* out = GetOutputStream();
  if (!manager || !out || size < 0) return false;
  // A stage has one pending read at a time; an earlier one is given up here, even if its result
  // was not collected.
  ReleasePendingTask();
  tl_uint64 want = static_cast<tl_uint32>(size);
  if (IsEmptyRange()) {
    want = 0;
  } else {
    // The seek happens once, now; the task then reads on from there chunk by chunk. The stream
    // must not be moved by others until the read has ended.
    if (!out->Seek(position_, 0)) return false;
    // The task asks only for what the stage still delivers, so that it never waits for
    // bytes beyond the entry's end.
    const tl_int64 left = static_cast<tl_int64>(Limit()) - position_;
    // With limit 1000 and position 900, a request for 300 becomes 100. A task whose stream runs
    // dry early counts as failed, so without this cut a read across the end would fail. At the end
    // itself 0 bytes are asked for, which finishes at once.
    if (left < static_cast<tl_int64>(want)) want = left > 0 ? static_cast<tl_uint64>(left) : 0;
  }
  const TLBinder4DataReadRequest request{out, buffer, static_cast<tl_uint32>(want)};
  if (!manager->Submit(request, &pending_)) {
    pending_ = nullptr;
    return false;
  }
  pendingManager_ = manager;
  return true;
}

// ---- sources ----

bool TLBinder4SourceDataReader::BindView(TLSeekableInputStream* input, tl_uint64 begin, tl_uint64 end) {
  // An empty range counts as opened, with empty_ set in place of a view, so entries of size 0 open
  // normally. The input may be null in this case.
  empty_ = begin >= end;
  if (empty_) {
    view_ = TLStreamDomainDecorator();
    return true;
  }
  return view_.Open(input, static_cast<tl_int64>(begin), static_cast<tl_int64>(end));
}

bool TLBinder4SourceDataReader::OpenInline() {
  const tl_uint64 stored = entry_->GetStoredSize();
  if (stored == 0) return BindView(nullptr, 0, 0);
  if (!inline_.Open(entry_->GetInlineData(), static_cast<tl_uint32>(stored))) return false;
  // The range counts from the start of the entry's own data, so the begin and end given to OpenOwn
  // play no part for an inline entry.
  return BindView(&inline_, 0, stored);
}

// Opens and closes the chain itself and sets the position back to 0, so it must not be called in
// the middle of reading. Without a digest stage directly behind the source the answer is false.
bool TLBinder4SourceDataReader::VerifyDigest() {
  if (!entry_ || !next_ || !next_->IsDigestStage()) return false;
  const tl_uint64 begin = entry_->GetDataOffset();
  // A later stage that cannot open (a cipher without provider) leaves the digest stage
  // open all the same.
  Open(begin, begin + entry_->GetStoredSize(), 0, false);
  const bool verified = next_->VerifyDigest();
  Close();
  Reset();
  return verified;
}

TLBinder4DiskDataReader::TLBinder4DiskDataReader(const tl_wchar* dataPath, TLKR::TLAllocator* heap)
    : TLBinder4SourceDataReader(heap), file_(dataPath ? dataPath : u"", heap, 0, false) {}

TLBinder4DiskDataReader::TLBinder4DiskDataReader(const TLFileHandle& file, TLKR::TLAllocator* heap)
    : TLBinder4SourceDataReader(heap), file_(TLGetDefaultHeap()) {
  file_.Assign(file);
}

TLBinder4DiskDataReader::TLBinder4DiskDataReader(TLSharedFileSource* shared, TLKR::TLAllocator* heap)
    : TLBinder4SourceDataReader(heap), file_(TLGetDefaultHeap()), shared_(shared) {
  // The reference taken here is given back at the end of the destructor, so the shared source
  // lives at least as long as this stage.
  if (shared_) shared_->AddRef();
}

TLBinder4DiskDataReader::~TLBinder4DiskDataReader() {
  // The order matters: first the task that may be reading through view_, then the view, then the
  // streams under it, and last the reference to the shared source.
  ReleasePendingTask();
  view_ = TLStreamDomainDecorator();
  // A stage over the shared data file never opens a stream of its own.
  if (!shared_) stream_.Close();
  sharedStream_.Close();
  if (shared_) shared_->Release();
}

bool TLBinder4DiskDataReader::OpenOwn(tl_uint64 begin, tl_uint64 end) {
  if (IsInlineEntry()) return OpenInline();
  if (shared_) {
    // The reader's own reference keeps the source for as long as the stream is open.
    if (!sharedStream_.OpenHeld(shared_)) return false;
    return BindView(&sharedStream_, begin, end);
  }
  if (!stream_.Open(&file_, false)) return false;
  return BindView(&stream_, begin, end);
}

void TLBinder4DiskDataReader::CloseOwn() {
  // The view goes before the stream it reads from. file_ and shared_ are kept, so the stage can be
  // opened again.
  view_ = TLStreamDomainDecorator();
  if (!shared_) stream_.Close();
  sharedStream_.Close();
  inline_.Close();
  empty_ = false;
}

// Null data forces the size to 0. Pointing input_ at memory_ marks the stage as reading a plain
// buffer; the other constructor points it at the caller's stream.
TLBinder4MemoryDataReader::TLBinder4MemoryDataReader(const void* data, tl_uint32 size, TLKR::TLAllocator* heap)
    : TLBinder4SourceDataReader(heap), input_(&memory_), data_(data), size_(data ? size : 0) {}

TLBinder4MemoryDataReader::TLBinder4MemoryDataReader(TLSeekableInputStream* stream, TLKR::TLAllocator* heap)
    : TLBinder4SourceDataReader(heap), input_(stream) {}

TLBinder4MemoryDataReader::~TLBinder4MemoryDataReader() {
  ReleasePendingTask();
  view_ = TLStreamDomainDecorator();
}

bool TLBinder4MemoryDataReader::OpenOwn(tl_uint64 begin, tl_uint64 end) {
  if (IsInlineEntry()) return OpenInline();
  if (!input_) return false;
  // Only the stage's own memory stream is opened here and closed in CloseOwn; a stream passed in
  // by the caller must already be open and stays so.
  if (input_ == &memory_ && !memory_.Open(data_, size_)) return false;
  return BindView(input_, begin, end);
}

void TLBinder4MemoryDataReader::CloseOwn() {
  view_ = TLStreamDomainDecorator();
  if (input_ == &memory_) memory_.Close();
  inline_.Close();
  empty_ = false;
}

// ---- digest ----

TLBinder4MD5DataReader::~TLBinder4MD5DataReader() { ReleasePendingTask(); }

bool TLBinder4MD5DataReader::OpenOwn(tl_uint64 begin, tl_uint64 end) {
  if (!previous_ || !previous_->GetOutputStream()) return false;
  // The digest lies in front of the data, so the view starts behind it: with a digest of 16 bytes,
  // the range 0 to 100 gives a view of 16 to 100. A range no longer than the digest is empty.
  empty_ = begin + TLBinder4Entry::kDigestSize >= end;
  if (empty_) {
    view_ = TLStreamDomainDecorator();
    return true;
  }
  return view_.Open(previous_->GetOutputStream(), static_cast<tl_int64>(begin + TLBinder4Entry::kDigestSize),
                    static_cast<tl_int64>(end));
}

void TLBinder4MD5DataReader::CloseOwn() {
  view_ = TLStreamDomainDecorator();
  empty_ = false;
}

// Positions in this stage do not count the digest: 100 stored bytes give a limit of 84, and 10
// give 0 rather than wrapping below zero.
tl_uint64 TLBinder4MD5DataReader::Limit() {
  const tl_uint64 stored = entry_ ? entry_->GetStoredSize() : 0;
  return stored > TLBinder4Entry::kDigestSize ? stored - TLBinder4Entry::kDigestSize : 0;
}

bool TLBinder4MD5DataReader::VerifyDigest() {
  if (!entry_ || !entry_->HasDigest()) return false;
  // The check reads the stage before this one, not view_, because view_ leaves out the expected
  // digest at the front.
  TLSeekableInputStream* parent = previous_ ? previous_->GetOutputStream() : nullptr;
  if (!parent) TLPanic(kDataReaderSource, 431, "Parent InputStream is NULL...");
  const tl_uint64 stored = entry_->GetStoredSize();
  // An entry of exactly the digest's size is still checked, against the hash of no bytes; a
  // shorter one cannot hold a digest and is not verified.
  if (stored < TLBinder4Entry::kDigestSize || !parent->Seek(0, 0)) return false;
  tl_uint8 expected[TLBinder4Entry::kDigestSize];
  if (TLReadFully(*parent, expected, sizeof(expected)) != sizeof(expected)) return false;
  TLUT::Md5Context context;
  TLUT::Md5Init(&context);
  tl_uint8 piece[1024];
  // Hashes in pieces so that the entry's size does not matter for memory: 1500 bytes after the
  // digest go in as 1024 and 476. A piece that comes back short ends the check with false.
  for (tl_uint64 left = stored - TLBinder4Entry::kDigestSize; left > 0;) {
    const tl_int32 want = left < sizeof(piece) ? static_cast<tl_int32>(left) : static_cast<tl_int32>(sizeof(piece));
    if (parent->Read(piece, want) != want) return false;
    TLUT::Md5Update(&context, piece, static_cast<tl_size>(want));
    left -= static_cast<tl_uint64>(want);
  }
  tl_uint8 actual[TLBinder4Entry::kDigestSize];
  TLUT::Md5Final(&context, actual);
  return std::memcmp(actual, expected, sizeof(actual)) == 0;
}

// ---- cipher ----

TLBinder4CipherDataReader::TLBinder4CipherDataReader(const void* key, tl_uint32 keySize, TLKR::TLAllocator* heap)
    : TLBinder4DataReaderBase(heap) {
  key_ = TLCR::CreateKey(&KeyParameter(), key, keySize, heap);
  // If the key or the stream cannot be made, stream_ stays null and OpenOwn returns false; the
  // constructor itself reports nothing.
  if (key_) stream_ = TLCR::CreateSeekableDecryptionStream(&CipherParameter(), key_, heap);
}

TLBinder4CipherDataReader::~TLBinder4CipherDataReader() {
  ReleasePendingTask();
  // The stream was created over key_, so it is deleted before the key.
  if (stream_) TLDelete(stream_);
  if (key_) TLDelete(key_);
}

TLSeekableInputStream* TLBinder4CipherDataReader::GetOutputStream() { return stream_; }

bool TLBinder4CipherDataReader::OpenOwn(tl_uint64, tl_uint64) {
  TLSeekableInputStream* input = previous_ ? previous_->GetOutputStream() : nullptr;
  return stream_ && input && stream_->Open(input);
}

void TLBinder4CipherDataReader::CloseOwn() {
  if (stream_) stream_->Close();
}

// This stage counts the same number of bytes as the one before it, so behind a digest stage the
// digest is already left out.
tl_uint64 TLBinder4CipherDataReader::Limit() { return previous_ ? previous_->Limit() : TLBinder4DataReaderBase::Limit(); }

bool TLBinder4CipherDataReader::ReadAsync(TLBinder4DataReadTaskManager* manager, void* buffer, tl_int32 size) {
  // The cut applies only where this stage serves the read itself. With 40 bytes left, a request
  // for 100 asks for 40; a negative size passes through and is refused by ServeReadAsync.
  if (stream_ && !(state_ & kRaw) && !next_) {
    const tl_uint32 left = stream_->GetRemaining();
    if (size > 0 && static_cast<tl_uint32>(size) > left) size = static_cast<tl_int32>(left);
  }
  return TLBinder4DataReaderBase::ReadAsync(manager, buffer, size);
}

// ---- decompression ----

TLBinder4DecompressionDataReader::~TLBinder4DecompressionDataReader() {
  ReleasePendingTask();
  DestroyStream();
}

void TLBinder4DecompressionDataReader::DestroyStream() {
  if (stream_) TLDelete(stream_);
  stream_ = nullptr;
}

bool TLBinder4DecompressionDataReader::Attach(const TLBinder4Entry* entry) {
  // The base call must come first: it runs Detach, which destroys stream_, so a stream made before
  // it would be lost at once.
  const bool attached = TLBinder4DataReaderBase::Attach(entry);
  // Entries that are not compressed get no stream, and OpenOwn then returns false.
  if (entry && entry->IsCompressed()) stream_ = TLCM::CreateSeekableDecompressionStream("algorithm=deflate;level=1", heap_);
  return attached;
}

void TLBinder4DecompressionDataReader::Detach() {
  // The base call releases a pending task, which may still be reading through stream_; only then
  // may the stream be destroyed.
  TLBinder4DataReaderBase::Detach();
  DestroyStream();
}

TLSeekableInputStream* TLBinder4DecompressionDataReader::GetOutputStream() { return stream_; }

bool TLBinder4DecompressionDataReader::OpenOwn(tl_uint64, tl_uint64) {
  TLSeekableInputStream* input = previous_ ? previous_->GetOutputStream() : nullptr;
  return stream_ && input && stream_->Open(input, nullptr);
}

void TLBinder4DecompressionDataReader::CloseOwn() {
  if (stream_) stream_->Close();
}

// Positions here count unpacked bytes, so the limit is the unpacked size and not the stored one.
tl_uint64 TLBinder4DecompressionDataReader::Limit() { return entry_ ? entry_->GetUnpackedSize() : 0; }

}  // namespace TLIO
