/*
 * Turns an archive into a mounted device. The constructors attach the archive reader to a header
 * block, choose an operator creator by where the entry data lies, then set up the enumerator and
 * the data-read manager, with a thread unless reads are synchronous. Opening a path looks the
 * entry up first and then has the creator build an operator for it. The file creators share one
 * data source opened on first use and fall back to a path or an open handle. Operators that are
 * done with return through TakeBack, so that a later creation can reuse them whole or as a block.
 */
#include "ClassLibrary/Core/IO/Binder4Device/TLBinder4FileDevice.h"

#include "ClassLibrary/Core/IO/Binder/TLBinderIO.h"
#include "ClassLibrary/Core/IO/Binder4Device/TLBinder4DataReadTask.h"
#include "ClassLibrary/Core/IO/Binder4Device/TLBinder4FileOperator.h"
#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"

namespace TLIO {

namespace {

const char kFileDeviceSource[] = "ClassLibrary/Core/IO/Source/TLBinder4FileDevice";

// An operator on heap: in the block of the device's last operator (its path in that
// operator's path buffer) when the device keeps one for that heap, else in a new block.
template <class... Args>
TLBinder4FileOperator* NewOperator(TLKR::TLAllocator* heap, const TLWString& path, TLBinder4FileDevice* device,
                                   Args&&... args) {
  // Without a device there is no spare block to offer, so null is passed. The cast forwards each
  // argument with its own value category, as std::forward would.
  return TLMakeOperator<TLBinder4FileOperator>(device ? &device->GetSpareBlock() : nullptr, heap, path.c_str(),
                                               path.size(), device, static_cast<Args&&>(args)...);
}

// An operator over the device's shared data file: the one the device kept whole when it
// serves these arguments, else a new one.
TLBinder4FileOperator* SharedFileOperator(TLKR::TLAllocator* heap, const TLWString& path, TLBinder4FileDevice* device,
                                          void* owner, TLBinder4Archive* archive, const void* key,
                                          tl_uint32 keyLength, TLSharedFileSource* shared) {
  // Reuse has two levels: first a whole operator that matches all these arguments, then, through
  // NewOperator, the bare block of the last one. Only operators on a shared source are looked for
  // whole; the memory, path and handle cases go straight to NewOperator.
  if (device) {
    if (TLBinder4FileOperator* op = device->GetSpareBlock().TakeOperatorFor<TLBinder4FileOperator>(
            path, device, owner, archive, key, keyLength, shared, heap)) {
      return op;
    }
  }
  return NewOperator(heap, path, device, owner, archive, key, keyLength, shared, heap);
}

}  // namespace

// ---- creators ----

TLBinder4FileOperator* TLBinder4FileDevice::MemoryOperatorCreater::Create(const TLWString& path,
                                                                         TLBinder4FileDevice* device, void* owner,
                                                                         TLKR::TLAllocator* heap,
                                                                         TLBinder4Archive* archive) {
  return NewOperator(heap, path, device, owner, archive, KeyAddress(), KeyLength(), data_, size_, heap);
}

// A null data path becomes an empty string, so later c_str() calls have text to work on. The file
// is not opened here; that waits for the first Create.
TLBinder4FileDevice::FileOperatorCreater::FileOperatorCreater(TLKR::TLAllocator* heap,
                                                              const TLUT::TLVector<tl_uint8>* key,
                                                              const tl_wchar* dataPath)
    : OperatorCreaterBase(heap, key), dataPath_(TLMakeWString(dataPath ? dataPath : u"", heap)) {}

TLBinder4FileDevice::FileOperatorCreater::~FileOperatorCreater() {
  // Gives back the creator's own reference; disk readers on the source hold theirs. The pointer is
  // null when no operator was ever created or no open succeeded.
  if (TLSharedFileSource* shared = shared_.load(std::memory_order_acquire)) shared->Release();
}

TLSharedFileSource* TLBinder4FileDevice::FileOperatorCreater::SharedDataFile() {
  // Fast path without the lock. The acquire load pairs with the release store below, so a thread
  // that sees the pointer also sees the finished source behind it.
  if (TLSharedFileSource* shared = shared_.load(std::memory_order_acquire)) return shared;
  TLScopedLock lock(sharedLock_);
  // Looks again under the lock, because another thread may have opened the file since the first
  // look; without this, two sources could be opened and one reference lost. Relaxed order is
  // enough here, as the lock already orders this load after the store.
  TLSharedFileSource* shared = shared_.load(std::memory_order_relaxed);
  if (!shared) {
    // A failed open stores null again, which leaves the state as it was, so the next call makes a
    // new attempt.
    shared = TLSharedFileSource::Open(dataPath_.c_str(), heap_);
    shared_.store(shared, std::memory_order_release);
  }
  return shared;
}

TLBinder4FileOperator* TLBinder4FileDevice::FileOperatorCreater::Create(const TLWString& path,
                                                                       TLBinder4FileDevice* device, void* owner,
                                                                       TLKR::TLAllocator* heap,
                                                                       TLBinder4Archive* archive) {
  if (TLSharedFileSource* shared = SharedDataFile()) {
    return SharedFileOperator(heap, path, device, owner, archive, KeyAddress(), KeyLength(), shared);
  }
  // Reached while the shared source cannot be opened: the operator gets the path instead.
  return NewOperator(heap, path, device, owner, archive, KeyAddress(), KeyLength(), dataPath_.c_str(), heap);
}

tl_int32 TLBinder4FileDevice::FileOperatorCreater::QueryStatus(const tl_wchar*, tl_uint32 flags) {
  // Answers for the data file as a whole; the entry path passed in is ignored.
  return TLQueryFileStatus(dataPath_.c_str(), flags);
}

// The base is built first, then file_, then stream_ over it. This declaration order matters, since
// stream_ takes the address of file_ and is destroyed before it.
TLBinder4FileDevice::FileStreamOperatorCreater::FileStreamOperatorCreater(TLKR::TLAllocator* heap,
                                                                          const TLUT::TLVector<tl_uint8>* key,
                                                                          const tl_wchar* dataPath)
    : FileOperatorCreater(heap, key, dataPath), file_(dataPath, heap, 0, false), stream_(&file_, false) {}

TLBinder4FileDevice::FileStreamOperatorCreater::~FileStreamOperatorCreater() { stream_.Close(); }

TLBinder4FileOperator* TLBinder4FileDevice::FileStreamOperatorCreater::Create(const TLWString& path,
                                                                             TLBinder4FileDevice* device,
                                                                             void* owner, TLKR::TLAllocator* heap,
                                                                             TLBinder4Archive* archive) {
  if (TLSharedFileSource* shared = SharedDataFile()) {
    return SharedFileOperator(heap, path, device, owner, archive, KeyAddress(), KeyLength(), shared);
  }
  // The fallback here passes the handle held since mount, not the path as the base creator does.
  return NewOperator(heap, path, device, owner, archive, KeyAddress(), KeyLength(),
                     static_cast<const TLFileHandle&>(file_), heap);
}

tl_int32 TLBinder4FileDevice::FileStreamOperatorCreater::QueryStatus(const tl_wchar*, tl_uint32) {
  // The caller's flags are ignored too: the value passed on depends on the handle alone.
  return TLQueryFileStatus(dataPath_.c_str(), file_.HasAlternative() ? 1 : 0);
}

// ---- construction ----

void TLBinder4FileDevice::ChooseHeap(const TLBinderMountOptions* options) {
  // Must run before the path or key is filled, since both are replaced by empty ones on the chosen
  // heap. Null options, or options without a heap, select the default heap.
  heap_ = options && options->heap ? options->heap : TLGetDefaultHeap();
  dataPath_ = TLMakeWString(heap_);
  key_ = TLUT::TLVector<tl_uint8>(heap_);
}

TLBinder4FileDevice::TLBinder4FileDevice(const void* image, tl_uint64 size, const TLBinderMountOptions* options) {
  TLScopedLock lock(lock_);
  ChooseHeap(options);
  archive_.Attach(image, size, false, nullptr);
  SetUpMemory(image, size, options);
}

TLBinder4FileDevice::TLBinder4FileDevice(const void* header, tl_uint64 headerSize, const void* data,
                                         tl_uint64 dataSize, const TLBinderMountOptions* options) {
  TLScopedLock lock(lock_);
  ChooseHeap(options);
  archive_.Attach(header, headerSize, false, nullptr);
  SetUpMemory(data, dataSize, options);
}

TLBinder4FileDevice::TLBinder4FileDevice(const void* header, tl_uint64 headerSize, const tl_wchar* dataPath,
                                         const TLBinderMountOptions* options)
    : mode_(kModeDataFile) {
  TLScopedLock lock(lock_);
  ChooseHeap(options);
  archive_.Attach(header, headerSize, false, nullptr);
  dataPath_ = dataPath ? dataPath : u"";
  SetUpFile(options);
}

TLBinder4FileDevice::TLBinder4FileDevice(const tl_wchar* path, const TLBinderMountOptions* options)
    : mode_(kModeFile) {
  TLScopedLock lock(lock_);
  ChooseHeap(options);
  const TLWString whole = TLMakeWString(path ? path : u"", heap_);
  const tl_size slash = whole.rfind(u'\\');
  const tl_size nameAt = slash == TLWString::npos ? 0 : slash + 1;
  const tl_size dot = whole.rfind(u'.');
  // A dot counts only inside the file name. In "v1.2\pack" the last dot is at 2 but the name
  // starts at 5, so there is no extension.
  const bool hasExtension = dot != TLWString::npos && dot >= nameAt;
  if (hasExtension && TLWideEqualsNoCase(whole.data() + dot, whole.size() - dot, u".bhd", 4)) {
    mode_ = kModeHeaderFile;
    const tl_size nameLength = whole.size() - nameAt;
    // Swaps the extension and keeps the folder. For "data\a.bhd" the name starts at 5 and is 5
    // long: "data\" plus the 1 character "a" plus ".bdt" gives "data\a.bdt".
    dataPath_.assign(whole.data(), nameAt);
    dataPath_.append(whole.data() + nameAt, nameLength >= 4 ? nameLength - 4 : 0);
    dataPath_ += u".bdt";
  } else {
    dataPath_ = whole;
  }
  tl_uint64 size = 0;
  // LoadHeaderBlock depends on mode_, so the mode must be settled by now. A block the archive
  // refuses is freed and its pointer cleared, or the destructor would free it a second time.
  // Set-up goes on either way.
  if (LoadHeaderBlock(whole.c_str(), &size) && archive_.Attach(headerBlock_, size, false, heap_) != 0) {
    TLDeallocateToHeap(headerBlock_, heap_);
    headerBlock_ = nullptr;
  }
  SetUpFile(options);
}

// Reads the header block into memory from heap_. On success headerBlock_ owns it until the
// destructor and size receives its length; on failure both are left untouched.
bool TLBinder4FileDevice::LoadHeaderBlock(const tl_wchar* path, tl_uint64* size) {
  TLFileHandle file(path, heap_, 0, false);
  TLFileInputStream in(&file, false);
  if (!in.IsOpen()) return false;
  const tl_int64 length = file.GetSize();
  tl_uint64 want = 0;
  if (mode_ == kModeFile) {
    // In a BND4 file the header block is only the front part, and its length is stored in the
    // fixed header. So that header is read first, into a temporary buffer, to learn how much to
    // load.
    tl_uint8* head = static_cast<tl_uint8*>(TLAllocate(TLBinder4Entry::kHeaderSize, 8, TLGetTemporaryHeap()));
    if (!head) return false;
    const bool read = TLReadFully(in, head, TLBinder4Entry::kHeaderSize) == TLBinder4Entry::kHeaderSize;
    want = read ? LoadU32(head + 0x28) : 0;
    TLDeallocateToHeap(head, TLGetTemporaryHeap());
    // Goes back to the start, because the block to load includes the fixed header just read.
    if (!read || !in.Seek(0, 0)) return false;
  } else {
    // A negative size must become 0 before the cast, or it would turn into a huge unsigned number.
    want = length > 0 ? static_cast<tl_uint64>(length) : 0;
  }
  // A file shorter than its header block serves nothing.
  if (want < TLBinder4Entry::kHeaderSize || want > 0x7FFFFFFF || length < static_cast<tl_int64>(want)) return false;
  tl_uint8* block = static_cast<tl_uint8*>(TLAllocate(want, 8, heap_));
  if (!block) return false;
  // The upper bound checked above keeps this cast to 32 bits lossless.
  if (TLReadFully(in, block, static_cast<tl_uint32>(want)) != want) {
    TLDeallocateToHeap(block, heap_);
    return false;
  }
  in.Close();
  headerBlock_ = block;
  *size = want;
  return true;
}

void TLBinder4FileDevice::SetUpFile(const TLBinderMountOptions* options) {
  const tl_uint32 flags = options ? options->flags : 0;
  if (flags & TLBinderMountOptions::kBuildPathTree) archive_.BuildNameTree(heap_);
  void* block;
  if (flags & TLBinderMountOptions::kKeepDataFileOpen) {
    block = TLAllocate(sizeof(FileStreamOperatorCreater), 8, heap_);
    // The creator receives the address of key_, which is still empty here. SetUpCommon fills it
    // later, and the creator reads it at each Create.
    if (block) creator_ = new (block) FileStreamOperatorCreater(heap_, &key_, dataPath_.c_str());
  } else {
    block = TLAllocate(sizeof(FileOperatorCreater), 8, heap_);
    if (block) creator_ = new (block) FileOperatorCreater(heap_, &key_, dataPath_.c_str());
  }
  SetUpCommon(options);
}

void TLBinder4FileDevice::SetUpMemory(const void* data, tl_uint64 size, const TLBinderMountOptions* options) {
  if (options && (options->flags & TLBinderMountOptions::kBuildPathTree)) archive_.BuildNameTree(nullptr);
  // The data block is as large as the caller says, never as large as the entries claim.
  void* block = TLAllocate(sizeof(MemoryOperatorCreater), 8, heap_);
  // A null data block counts as 0 bytes, whatever size was passed.
  if (block) creator_ = new (block) MemoryOperatorCreater(heap_, &key_, data, data ? size : 0);
  SetUpCommon(options);
}

void TLBinder4FileDevice::SetUpCommon(const TLBinderMountOptions* options) {
  if (enumeratorSPI_) TLDeleteToHeap(enumeratorSPI_, heap_);
  enumeratorSPI_ = nullptr;
  void* block = TLAllocate(sizeof(TLBinder4FileEnumeratorSPI), 8, heap_);
  if (block) enumeratorSPI_ = new (block) TLBinder4FileEnumeratorSPI(&archive_);
  StartDataReadThread(options && (options->flags & TLBinderMountOptions::kSynchronousReads) != 0);
  if (options && options->key && options->keyLength) {
    const tl_uint8* key = static_cast<const tl_uint8*>(options->key);
    key_.clear();
    // The bytes are copied, so the caller's key buffer is not needed after construction.
    for (tl_uint32 i = 0; i < options->keyLength; ++i) key_.push_back(key[i]);
  }
}

void TLBinder4FileDevice::StartDataReadThread(bool synchronous) {
  void* block = TLAllocate(sizeof(TLBinder4DataReadTaskManager), alignof(TLBinder4DataReadTaskManager), heap_);
  // If an allocation fails, the device simply has no manager or no thread; the destructor tests
  // for both.
  if (!block) return;
  taskManager_ = new (block) TLBinder4DataReadTaskManager();
  taskManager_->Init(heap_);
  // Synchronous reads are done inside Submit: the device needs no thread.
  if (synchronous) {
    taskManager_->SetSynchronous(true);
    return;
  }
  block = TLAllocate(sizeof(TLKR::TLThread), alignof(TLKR::TLThread), TLGetSystemHeap());
  if (!block) return;
  thread_ = new (block) TLKR::TLThread(taskManager_, 0, nullptr, 0);
  thread_->Start();
}

TLBinder4FileDevice::~TLBinder4FileDevice() {
  // The order matters: the kept operator goes first, while the creator and archive it was made
  // with still exist. Stop comes before the wait, which has no time limit, and the manager is
  // deleted only after the thread that runs it.
  spare_.DropOperator();
  if (taskManager_) taskManager_->Stop();
  if (thread_) {
    thread_->Wait(TLKR::kTLInfinite);
    TLDelete(thread_);
  }
  thread_ = nullptr;
  if (taskManager_) TLDelete(taskManager_);
  taskManager_ = nullptr;
  if (enumeratorSPI_) TLDeleteToHeap(enumeratorSPI_, heap_);
  enumeratorSPI_ = nullptr;
  if (creator_) TLDeleteToHeap(creator_, heap_);
  creator_ = nullptr;
  if (headerBlock_) TLDeallocateToHeap(headerBlock_, heap_);
  headerBlock_ = nullptr;
}

// ---- serving ----

TLFileOperator* TLBinder4FileDevice::CreateOperator(TLWString& path, const tl_wchar*, void* owner,
                                                    TLKR::TLAllocator* heap, bool) {
  if (!heap) heap = heap_;
  // The separators are turned in the caller's own string. The buffer does not move, so rest - text
  // below is a valid offset: for "data:/dir/a.bin", 15 long, rest ends at 6 and the entry path has
  // 9 characters.
  tl_wchar* text = path.data();
  const tl_size size = path.size();
  // Whether the text holds a terminator of its own before its end comes with the turn.
  const bool stops = TurnSlashesToBackslashes(text, size);
  // The entry path is the rest of the caller's path, whose separators are backslashes
  // by now: after the run of colons, one leading backslash dropped.
  const tl_wchar* rest = path.c_str();
  while (*rest && *rest != u':') ++rest;
  if (!*rest) return nullptr;
  while (*rest == u':') ++rest;
  if (!*rest) return nullptr;
  // Just one backslash is dropped; a second one stays part of the entry path.
  if (*rest == u'\\') ++rest;
  tl_uint32 found = TLBinder4Archive::kNoEntry;
  // The length of the entry path is known unless the text stops early.
  if (stops ? !archive_.Exists(rest, &found)
            : !archive_.Exists(rest, size - static_cast<tl_size>(rest - text), &found)) {
    return nullptr;
  }
  if (!creator_) TLPanic(kFileDeviceSource, 240, "m_pOperatorCreater is NULL...");
  // The operator gets the whole path with the mount name, not the entry part that was looked up.
  TLBinder4FileOperator* op = creator_->Create(path, this, owner, heap, &archive_);
  if (op) {
    // The operator's set-up takes the entry found here instead of looking the path up
    // again; its handle gives it back to the device when it is done with it.
    op->SetFoundEntry(found);
    // An operator on a heap the spare block does not serve gets no retirer from here.
    if (TLSpareOperatorBlock::Serves(op->GetHeap())) op->SetRetirer(&TLBinder4FileDevice::TakeBack);
  }
  return op;
}

bool TLBinder4FileDevice::TakeBack(TLFileOperator* op) {
  return TLTakeBackOperator<TLBinder4FileDevice, TLBinder4FileOperator>(op);
}

TLFileEnumeratorSPI* TLBinder4FileDevice::GetEnumeratorSPI() { return enumeratorSPI_; }

tl_int32 TLBinder4FileDevice::QueryStatus(const tl_wchar* path, tl_uint32 flags) {
  if (!creator_) TLPanic(kFileDeviceSource, 262, "m_pOperatorCreater is not Initialized...");
  // Memory has no file to query, so it reports a fixed disk without looking at the path. The
  // creator test above comes first and holds for this mode as well.
  if (mode_ == kModeMemory) return kTLMediumFixedDisk;
  return creator_->QueryStatus(path, flags);
}

}  // namespace TLIO
