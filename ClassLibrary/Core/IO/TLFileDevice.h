// File devices, file operators and directory enumerators.
//
// A device serves a family of paths and makes one operator per opened file; the
// operator carries the path, the state of the open file, a status code and the retry
// protocol that every medium operation follows. An enumerator walks a directory
// through its device's enumerator SPI.
#pragma once

#include <atomic>
#include <cstring>
#include <typeinfo>
#include <iosfwd>

#include "ClassLibrary/Core/Stream/TLIOTypes.h"
#include "ClassLibrary/Core/Kernel/Sync/TLInterlocked.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLDateTime.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

// What the mounting code tells a binder device: its heap (null: the default heap) and
// flags; the BND4 device also takes a cipher key by address and length.
struct TLBinderMountOptions {
  // kSynchronousReads: an asynchronous read is done at once on the calling thread, by
  // no thread of the device (for tools and fuzz harnesses, which have no frame to wait in).
  enum : tl_uint32 { kBuildPathTree = 0x1, kKeepDataFileOpen = 0x2, kSynchronousReads = 0x4 };
  TLKR::TLAllocator* heap = nullptr;
  tl_uint32 flags = 0;
  const void* key = nullptr;
  tl_uint32 keyLength = 0;
};

namespace TLIO {

class TLFileOperator;
class TLFileEnumeratorSPI;

typedef void* TLFileSearchHandle;

class TLFileDevice {
 public:
  TLFileDevice() {}
  TLFileDevice(const TLFileDevice&) = delete;
  TLFileDevice& operator=(const TLFileDevice&) = delete;
  // Takes and drops the lock once, so that a thread still inside the device finishes first.
  virtual ~TLFileDevice();
  // A new unbound operator for the path on the heap (the default heap when null), or
  // null when the device does not serve the path. The device may rewrite the path.
  virtual TLFileOperator* CreateOperator(TLWString& path, const tl_wchar* unexpanded, void* owner,
                                         TLKR::TLAllocator* heap, bool flag) = 0;
  virtual TLFileEnumeratorSPI* GetEnumeratorSPI() { return nullptr; }
  // The medium kind of the path (TLMediumKind).
  virtual tl_int32 QueryStatus(const tl_wchar* path, tl_uint32 flags) = 0;

  void EnableRefCount() { refCounted_ = 1; }
  bool IsRefCounted() const { return refCounted_ != 0; }
  void AddRef() {
    if (refCounted_) TLInterlockedIncrement(&refCount_);
  }
  // With counting on: the release that finds the count at 1 or less destroys the
  // device and frees it to the heap that owns it.
  void Release() {
    if (refCounted_ && TLInterlockedDecrement(&refCount_) <= 1) Destroy();
  }
  tl_int32 GetRefCount() const { return refCount_; }

 protected:
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;

 private:
  void Destroy();

  tl_uint8 refCounted_ = 0;
  volatile tl_int32 refCount_ = 0;
};

class TLFileEnumeratorSPI {
 public:
  virtual ~TLFileEnumeratorSPI() {}
  // The first entry of the directory: the handle and the entry's name; false when
  // there is none.
  virtual bool FindFirst(const tl_wchar* directory, TLFileSearchHandle* handle, TLWString& name) = 0;
  virtual void Close(TLFileSearchHandle* handle) = 0;
  virtual bool FindNext(TLFileSearchHandle handle, TLWString& name) = 0;
};

class TLFileEnumerator {
 public:
  TLFileEnumerator();
  // The directory gets a separator when it has none at its end: "\" when it contains
  // a backslash anywhere, else "/".
  TLFileEnumerator(TLFileEnumeratorSPI* spi, const tl_wchar* directory);
  TLFileEnumerator(const TLFileEnumerator&) = delete;
  TLFileEnumerator& operator=(const TLFileEnumerator&) = delete;
  virtual ~TLFileEnumerator();
  // The next entry as the directory path followed by its name.
  virtual bool Next(TLWString& out);

  // Appends every remaining entry, then closes the search; true when one was found.
  bool Collect(TLWStringList& list);
  void Close();
  void SetPath(const tl_wchar* directory) { directory_ = directory; }
  const TLWString& GetPath() const { return directory_; }
  TLFileSearchHandle GetHandle() const { return handle_; }
  TLFileEnumeratorSPI* GetSPI() const { return spi_; }
  // Takes another enumerator's directory, handle and SPI; the other one forgets its search.
  void Adopt(TLFileEnumerator& other);
  void Reset(TLFileEnumeratorSPI* spi, const tl_wchar* directory);

 private:
  TLWString directory_;
  TLFileSearchHandle handle_ = nullptr;
  TLFileEnumeratorSPI* spi_ = nullptr;
};

class TLFileOperator {
 public:
  // Flag bits.
  enum : tl_uint32 { kSharesHandle = 0x1, kOptionA = 0x2, kOptionB = 0x4 };

  TLFileOperator(const tl_wchar* path, TLFileDevice* device, void* owner, TLKR::TLAllocator* heap);
  TLFileOperator(const TLFileOperator&) = delete;
  TLFileOperator& operator=(const TLFileOperator&) = delete;

  virtual void OnRetryFailed(tl_int32 retries);
  virtual ~TLFileOperator();
  virtual bool CopyFrom(const TLFileOperator& other);
  virtual bool Bind(const TLWString& path, tl_uint32 optionA, tl_uint32 optionB);
  virtual bool Bind(const tl_wchar* path, tl_uint32 optionA, tl_uint32 optionB);
  virtual bool Bind(const std::u16string& path, tl_uint32 optionA, tl_uint32 optionB);
  virtual bool SetMode(tl_uint32 optionA, tl_uint32 optionB);
  virtual bool Reset();
  virtual TLFileOperator* Clone();
  virtual void CreateEnumerator(TLFileEnumerator& enumerator);
  virtual bool IsFile();
  virtual bool IsWritable();
  virtual TLDateTime GetLastAccessTime();
  virtual TLDateTime GetLastWriteTime();
  virtual tl_int64 GetSize();
  virtual tl_uint32 GetRemaining();
  virtual tl_int32 GetMaxTransferSize();
  virtual void Truncate();
  virtual bool IsEof();
  virtual bool IsDirectory();
  virtual bool IsOpen();
  virtual bool Open(tl_uint32 mode);
  virtual bool Close();
  virtual bool SetReadOnly(bool readOnly);
  virtual bool Seek(bool bounded, tl_int64 offset, tl_int32 origin);
  virtual tl_int64 Tell();
  virtual tl_int32 Read(void* buffer, tl_int32 count);
  virtual tl_int32 Write(const void* buffer, tl_int32 count);
  virtual tl_uint32 GetBufferAlignment();
  virtual tl_uint32 GetSizeAlignment();
  virtual bool ReadAsync(void* buffer, tl_int32 count);
  virtual bool WriteAsync(const void* buffer, tl_int32 count);
  virtual bool GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred);
  virtual tl_uint32 GetOpenMode();
  virtual bool Delete();
  virtual bool Exists();
  virtual bool IsVerified();
  virtual bool Rename(const tl_wchar* newName);
  virtual bool RenameNarrow(const char* newName);
  virtual bool CreateDirectory();
  virtual bool BeginEnumeration();
  virtual bool NextEntry(TLWString& out);
  virtual void EndEnumeration();

  TLFileDevice* GetDevice() const { return device_; }
  TLKR::TLAllocator* GetHeap() const { return heap_; }
  void* GetOwner() const { return owner_; }
  tl_int32 GetLastError() const { return status_; }
  tl_int32 SetLastError(tl_int32 status) { return status_ = status; }
  const TLMountOptions* GetMountOptions() const { return mountOptions_; }
  void SetMountOptions(const TLMountOptions* options) { mountOptions_ = options; }
  bool SharesHandle() const { return (flags_ & kSharesHandle) != 0; }
  void SetSharesHandle(bool shares);
  tl_uint32 GetFlags() const { return flags_; }
  const tl_wchar* GetPath() const { return path_.c_str(); }
  const TLWString& GetPathString() const { return path_; }
  void SetPath(const tl_wchar* path) {
    path_ = path;
    ++pathStamp_;
  }
  // Changes whenever the path's text may have changed (a bind to another text, SetPath,
  // Reset), so that what an operator learnt about its path can be known to still hold.
  tl_uint32 GetPathStamp() const { return pathStamp_; }
  TLFileEnumerator& GetEmbeddedEnumerator() { return enumerator_; }
  // The path's allocated buffer, given up for a later operator's path (null when the
  // path holds none); and, in a fresh operator made with an empty path, the path written
  // into such a buffer (one given up by an operator on the same heap).
  tl_wchar* ReleasePathBuffer(tl_size* room) { return path_.ReleaseBuffer(room); }
  void SetPathInBuffer(tl_wchar* buffer, tl_size room, const tl_wchar* text, tl_size length) {
    path_.AdoptBuffer(buffer, room);
    path_.assign(text, length);
  }
  // What the engine file handle calls instead of destroying the operator, set by a
  // device that takes its operators back (true: the device has destroyed it).
  typedef bool (*Retirer)(TLFileOperator* op);
  void SetRetirer(Retirer retirer) { retirer_ = retirer; }
  Retirer GetRetirer() const { return retirer_; }
  void AdoptEnumeration(TLFileEnumerator& other) { enumerator_.Adopt(other); }

  // The retry protocol.
  bool ShouldRetry() const;
  void NotifyRetryStart();
  void NotifyRetryEnd(tl_int32 retries);
  void ReopenIfMediumChanged(bool seekBack);
  // Runs one attempt, then retries it while ShouldRetry holds (reopen: the loop
  // reopens a file whose medium changed before each wait).
  template <class Attempt>
  auto RunWithRetry(bool reopen, Attempt attempt) -> decltype(attempt()) {
    auto result = attempt();
    tl_int32 retries = 0;
    while (ShouldRetry()) {
      if (retries == 0) NotifyRetryStart();
      if (reopen) ReopenIfMediumChanged(true);
      if (mountOptions_->maxRetryCount > 0 && retries >= mountOptions_->maxRetryCount) break;
      RetryWait();
      result = attempt();
      ++retries;
    }
    if (retries > 0) {
      NotifyRetryEnd(retries);
      if (status_ < 0) OnRetryFailed(retries);
    }
    return result;
  }

 protected:
  static void RetryWait();
  void SetFlagBits(tl_uint32 optionA, tl_uint32 optionB);
  // A bind to the text the path holds already (the engine file handle binds the path the
  // device left) keeps it as it is.
  void AssignPath(const tl_wchar* text, tl_size length) {
    if (path_.size() == length && (length == 0 || std::memcmp(path_.data(), text, length * sizeof(tl_wchar)) == 0)) {
      return;
    }
    path_.assign(text, length);
    ++pathStamp_;
  }
  // For an operator kept whole to serve another file of its device: what a fresh one
  // starts with (no status, owner, flags, device, mount options, retirer, enumeration;
  // an empty path in the buffer it has, its stamp moved on). Answers the device it
  // referred to (null when none), whose reference the caller gives back once the
  // operator is kept.
  TLFileDevice* ClearForReuse();
  // The enumeration part of ClearForReuse, for an operator that has one.
  void ClearEnumerationForReuse();

  TLKR::TLAllocator* heap_;
  tl_int32 status_ = 0;
  void* owner_;
  tl_uint32 flags_ = 0;
  TLFileDevice* device_;
  const TLMountOptions* mountOptions_ = nullptr;
  TLWString path_;
  TLFileEnumerator enumerator_;
  tl_uint32 pathStamp_ = 0;
  Retirer retirer_ = nullptr;
};

// Destroys an operator its owner is done with: through its retirer when it has one that
// takes it, else destroyed and freed to the heap that owns it.
inline void TLDestroyFileOperator(TLFileOperator* op) {
  if (!op) return;
  if (TLFileOperator::Retirer retirer = op->GetRetirer()) {
    if (retirer(op)) return;
  }
  TLDelete(op);
}

// Empties a text a kept operator holds as a fresh one has it: no characters, the buffer
// kept unless it grew past the room a kept operator keeps for a path
// (TLSpareOperatorBlock::kKeptPathRoom), the string's own encoding.
inline void TLClearKeptText(TLWString& text);
// The part of TLClearKeptText for a text whose buffer grew past the kept room.
void TLFreeKeptTextBuffer(TLWString& text);

// What a device keeps of the last operator it took back, for its next one, only of
// operators on the default heap (which keeps no books, so no report of any heap shows
// what is kept): the operator whole, when its kind can serve another file after giving
// up everything of the last one (its device reference included), else its block with the
// buffer its path had (the operator destroyed: nothing of it lives on but memory). One of
// each at a time.
class TLSpareOperatorBlock {
 public:
  // The largest path buffer (in characters) kept with a block.
  static constexpr tl_size kKeptPathRoom = 512;

  TLSpareOperatorBlock() {}
  ~TLSpareOperatorBlock();
  TLSpareOperatorBlock(const TLSpareOperatorBlock&) = delete;
  TLSpareOperatorBlock& operator=(const TLSpareOperatorBlock&) = delete;

  // Whether an operator on this heap may be kept.
  static bool Serves(TLKR::TLAllocator* heap) {
    // The default heap is made once and lives as long as the process.
    static TLKR::TLAllocator* const defaultHeap = TLGetDefaultHeap();
    return heap == defaultHeap;
  }
  // The kept block for an operator of size bytes on heap, with the path buffer kept with
  // it (null when none); null when there is no block (allocate as usual).
  void* Take(TLKR::TLAllocator* heap, tl_size size, tl_wchar** pathBuffer, tl_size* pathRoom);
  // Keeps the block of size bytes (its operator destroyed) and the path buffer (may be
  // null); false when a block is kept already (the caller frees both).
  bool Keep(void* block, tl_size size, tl_wchar* pathBuffer, tl_size pathRoom);
  bool HoldsBlock() const { return block_.load(std::memory_order_relaxed) != nullptr; }
  // Gives a path buffer of an operator on the default heap back to that heap.
  static void FreePathBuffer(tl_wchar* buffer, tl_size room);
  // Destroys op, an operator of size bytes on the default heap that device made, and
  // keeps its block with its path buffer (unless the buffer grew past kKeptPathRoom);
  // when a block is kept already, both are freed. The operator's reference may be the
  // device's last: the device lives until the block is kept.
  void Retire(TLFileOperator* op, TLFileDevice* device, tl_size size);

  // The operator kept whole, taken out (null when none): the device's own kind, with no
  // device reference until the caller binds it again.
  TLFileOperator* TakeOperator() { return whole_.exchange(nullptr, std::memory_order_acq_rel); }
  // The operator kept whole, of class Operator (only a device's retirer keeps operators,
  // and only of its own class), bound again by Operator::ServeAgain(args...); null when
  // none is kept, a kept one that cannot serve these arguments destroyed.
  template <class Operator, class... Args>
  Operator* TakeOperatorFor(Args&&... args) {
    Operator* op = static_cast<Operator*>(TakeOperator());
    if (!op || op->ServeAgain(static_cast<Args&&>(args)...)) return op;
    DestroyWhole(op);
    return nullptr;
  }
  bool HoldsOperator() const { return whole_.load(std::memory_order_relaxed) != nullptr; }
  // Keeps op whole: clear (a callable that gives up everything of op's last file but its
  // device reference, and answers the device it refers to, may be null) runs on it, then
  // it is kept, or destroyed when one is kept already; the device reference is given back
  // last, so that one that is the device's last keeps the device until then.
  template <class Clear>
  void KeepWhole(TLFileOperator* op, Clear clear) {
    TLFileDevice* device = clear(op);
    TLFileOperator* none = nullptr;
    if (!whole_.compare_exchange_strong(none, op, std::memory_order_acq_rel)) DestroyWhole(op);
    if (device) device->Release();
  }
  // Destroys the operator kept whole, if any (a device does so first when it goes, while
  // all that the operator refers to is still there).
  void DropOperator() { DestroyWhole(TakeOperator()); }

 private:
  struct Kept {
    tl_size size;
    tl_wchar* pathBuffer;
    tl_size pathRoom;
  };
  static void DestroyWhole(TLFileOperator* op);
  std::atomic<void*> block_{nullptr};
  std::atomic<TLFileOperator*> whole_{nullptr};
};

inline void TLClearKeptText(TLWString& text) {
  text.clear();
  if (text.capacity() > TLSpareOperatorBlock::kKeptPathRoom) [[unlikely]] TLFreeKeptTextBuffer(text);
  text.SetEncoding(TLWString::kOwnEncoding);
}

inline TLFileDevice* TLFileOperator::ClearForReuse() {
  TLFileDevice* device = device_;
  status_ = 0;
  owner_ = nullptr;
  flags_ = 0;
  device_ = nullptr;
  mountOptions_ = nullptr;
  if (!path_.empty()) ++pathStamp_;
  TLClearKeptText(path_);
  if (enumerator_.GetSPI() || enumerator_.GetHandle() || !enumerator_.GetPath().empty()) [[unlikely]] {
    ClearEnumerationForReuse();
  }
  retirer_ = nullptr;
  return device;
}

// An operator of class Operator made on heap as Operator(path, args...): in the block the
// device's spare keeps (the path written into the buffer kept with it) when it keeps one
// for an operator of that class on that heap, else in a new block; null when the heap is
// exhausted.
template <class Operator, class... Args>
Operator* TLMakeOperator(TLSpareOperatorBlock* spare, TLKR::TLAllocator* heap, const tl_wchar* path, tl_size length,
                         Args&&... args) {
  tl_wchar* pathBuffer = nullptr;
  tl_size pathRoom = 0;
  void* block = spare ? spare->Take(heap, sizeof(Operator), &pathBuffer, &pathRoom) : nullptr;
  if (block && pathBuffer) {
    Operator* op = new (block) Operator(u"", static_cast<Args&&>(args)...);
    op->SetPathInBuffer(pathBuffer, pathRoom, path, length);
    return op;
  }
  if (!block) block = TLAllocate(sizeof(Operator), 8, heap);
  if (!block) return nullptr;
  return new (block) Operator(path, static_cast<Args&&>(args)...);
}

// A device's retirer (TLFileOperator::SetRetirer): takes back an operator of exactly
// class Operator on the default heap into the device's spare block (Device::GetSpareBlock)
// and answers true: whole when Operator::CanServeAgain says it can serve another file and
// none is kept whole yet (Operator::ClearKeepingDevice gives up its last file but its
// device reference, given back once it is kept), else as a
// block; false, leaving the operator to be destroyed as usual, for any other operator or
// when the device keeps a block already.
template <class Device, class Operator>
bool TLTakeBackOperator(TLFileOperator* op) {
  Device* device = static_cast<Device*>(op->GetDevice());
  if (!device || typeid(*op) != typeid(Operator) || !TLSpareOperatorBlock::Serves(op->GetHeap())) return false;
  TLSpareOperatorBlock& spare = device->GetSpareBlock();
  if (!spare.HoldsOperator() && static_cast<Operator*>(op)->CanServeAgain()) {
    spare.KeepWhole(op, [](TLFileOperator* kept) { return static_cast<Operator*>(kept)->ClearKeepingDevice(); });
    return true;
  }
  if (spare.HoldsBlock()) return false;
  spare.Retire(op, device, sizeof(Operator));
  return true;
}

// Makes devices from binder images named by a path.
class TLFileDeviceImageSPI {
 public:
  virtual ~TLFileDeviceImageSPI() {}
  // Whether the provider's own path is an image of its kind (nothing sets that path).
  virtual bool IsImage() { return false; }
  virtual TLFileDevice* CreateDevice(const TLWString& imagePath, const TLBinderMountOptions* options) = 0;
};

}  // namespace TLIO
