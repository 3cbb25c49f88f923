// The read-only file operator of a BND3 device: resolves its path to an entry of the
// device's archive, opens a bounded view of the entry's stored bytes in the data source
// and reads it, plain or inflated, synchronously or asynchronously, through an entry
// reader. A path that names a directory of the archive can be enumerated through the
// device's enumerator SPI, which walks the archive's path tree.
//
// Positions count the entry's bytes as the caller sees them: stored bytes of a plain
// entry, decompressed bytes of a compressed one.
#pragma once

#include "ClassLibrary/Core/IO/Binder3Device/TLBinder3EntryReader.h"
#include "ClassLibrary/Core/IO/Binder/TLBinder3Archive.h"
#include "ClassLibrary/Core/IO/Binder/TLBinderIO.h"
#include "ClassLibrary/Core/IO/TLFileDevice.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLSharedFileSource.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLStreamDomainDecorator.h"

namespace TLIO {

class TLBinder3FileOperator final : public TLFileOperator {
 public:
  enum : tl_uint16 {
    kResolveTried = 0x0001,
    kAtEnd = 0x0002,
    kAsynchronous = 0x0004,
    kEnumerating = 0x0010,
    kEnumerationStarted = 0x0020,
    kDirectoryPath = 0x0040,
    kExists = 0x0080,
    kOpen = 0x0100,
  };
  enum : tl_uint8 { kSourceNone = 0, kSourceMemory = 1, kSourceFile = 2 };

  TLBinder3FileOperator(const tl_wchar* path, TLFileDevice* device, void* owner, TLKR::TLAllocator* heap);
  // Entry data in a caller's block of size bytes.
  TLBinder3FileOperator(const tl_wchar* path, TLFileDevice* device, void* owner, TLKR::TLAllocator* heap,
                        TLBinder3Archive* archive, const void* data, tl_uint32 size);
  // Entry data in the file at the data path, opened by this operator.
  TLBinder3FileOperator(const tl_wchar* path, TLFileDevice* device, void* owner, TLKR::TLAllocator* heap,
                        TLBinder3Archive* archive, const tl_wchar* dataPath);
  // Entry data in the file of an open handle: this operator opens the same file again.
  TLBinder3FileOperator(const tl_wchar* path, TLFileDevice* device, void* owner, TLKR::TLAllocator* heap,
                        TLBinder3Archive* archive, const TLFileHandle& dataFile);
  ~TLBinder3FileOperator() override;
  // Synchronous opens read by offset through the device's open data file (held by
  // reference) instead of opening the data file again.
  void UseSharedDataFile(TLSharedFileSource* shared);

  bool CopyFrom(const TLFileOperator& other) override { return TLFileOperator::CopyFrom(other); }
  bool Reset() override;
  TLFileOperator* Clone() override;
  void CreateEnumerator(TLFileEnumerator& enumerator) override;
  bool IsFile() override;
  bool IsWritable() override { return Refuse(), false; }
  TLDateTime GetLastAccessTime() override { return Refuse(), TLDateTime(); }
  TLDateTime GetLastWriteTime() override { return Refuse(), TLDateTime(); }
  tl_int64 GetSize() override;
  tl_uint32 GetRemaining() override;
  tl_int32 GetMaxTransferSize() override { return 0; }
  void Truncate() override { Refuse(); }
  bool IsEof() override { return (state_ & kAtEnd) != 0; }
  bool IsDirectory() override;
  bool IsOpen() override;
  bool Open(tl_uint32 mode) override;
  bool Close() override;
  bool SetReadOnly(bool) override { return Refuse(), false; }
  bool Seek(bool bounded, tl_int64 offset, tl_int32 origin) override;
  tl_int64 Tell() override;
  tl_int32 Read(void* buffer, tl_int32 count) override;
  tl_int32 Write(const void*, tl_int32) override { return Refuse(), 0; }
  tl_uint32 GetBufferAlignment() override;
  tl_uint32 GetSizeAlignment() override;
  bool ReadAsync(void* buffer, tl_int32 count) override;
  // Asynchronous reads of compressed entries done at once, on the calling thread.
  void SetSynchronousReads(bool synchronous) { reader_.SetSynchronous(synchronous); }
  bool WriteAsync(const void*, tl_int32) override { return Refuse(), false; }
  bool GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) override;
  tl_uint32 GetOpenMode() override { return openFlags_; }
  bool Delete() override { return Refuse(), false; }
  bool Exists() override;
  bool IsVerified() override { return Refuse(), false; }
  bool Rename(const tl_wchar*) override { return Refuse(), false; }
  bool RenameNarrow(const char* newName) override;
  bool CreateDirectory() override { return Refuse(), false; }
  bool BeginEnumeration() override;
  bool NextEntry(TLWString& out) override;
  void EndEnumeration() override;

  virtual bool CopyStateFrom(const TLBinder3FileOperator& other);
  virtual bool Rebind(const TLWString& path, tl_uint32 optionA, tl_uint32 optionB);
  virtual bool Rebind(const tl_wchar* path, tl_uint32 optionA, tl_uint32 optionB);
  virtual bool Rebind(const std::u16string& path, tl_uint32 optionA, tl_uint32 optionB);
  virtual bool ResetMode(tl_uint32 optionA, tl_uint32 optionB);

  // The parts of the path as the last resolve split it.
  const TLWString& GetMountName() const {
    KeepSplit();
    return mountName_;
  }
  const TLWString& GetEntryPath() const {
    KeepSplit();
    return entryPath_;
  }
  tl_uint32 GetStoredSize() const { return entry_.GetStoredSize(); }
  bool IsCompressed() const { return entry_.IsCompressed(); }
  // The size the caller reads, without the existence check.
  tl_int64 GetEntrySize() const;
  void ResetState();
  tl_uint16 GetState() const { return state_; }
  // An operator over its device's shared data file that never opened a handle of its own
  // can be kept whole by its device (TLTakeBackOperator) and serve another of the device's
  // files: ClearKeepingDevice gives up everything of the last one but the device
  // reference, handed to the caller (the device it refers to, null when none); ServeAgain
  // binds it to the next path as a fresh operator of those arguments would be (the device
  // adds the reference, as for a new one), and is false (the operator unchanged) when they
  // are not the ones it was made with.
  bool CanServeAgain() const {
    return sourceKind_ == kSourceFile && shared_ && dataFilePending_ && !(state_ & kOpen);
  }
  TLFileDevice* ClearKeepingDevice();
  bool ServeAgain(const TLWString& path, TLFileDevice* device, void* owner, TLKR::TLAllocator* heap,
                  TLBinder3Archive* archive, const tl_wchar* dataPath, TLSharedFileSource* shared);
  // The entry the device found for the operator's path as it stands now
  // (TLBinder3Archive::kNoEntry: none): resolving that same path takes it instead of
  // looking the path up again; once the path changes, resolving looks it up.
  void SetFoundEntry(tl_uint32 index) { found_.Set(index, GetPathStamp()); }
  tl_uint32 GetFoundEntry() const { return found_.Get(); }
  tl_uint8 GetSourceKind() const { return sourceKind_; }

 private:
  void Refuse() { status_ = kTLIONotSupported; }
  bool Resolve();
  // Resolve's look-up of a path the device found no entry for (or one changed since).
  [[gnu::noinline]] bool ResolveByLookup();
  void EnsureResolved();
  // The entry path of the operator's path where it can be read in place (the rest after
  // the mount name holds no '/'), else split into the two strings; null when the path
  // names no entry.
  const tl_wchar* EntryPathForResolve();
  // Fills the two strings from a split that was read in place.
  void KeepSplit() const;
  // Puts the position back inside the entry; sets the at-end bit when it was past it.
  void ClampPosition();
  void CloseDataStream();
  // The data file's handle, resolved from the data path at its first use: an operator
  // that reads through the shared data file never needs it.
  TLFileHandle& DataFile();

  tl_uint16 state_ = 0;
  tl_uint8 sourceKind_ = kSourceNone;
  tl_int64 position_ = 0;
  tl_uint32 openFlags_ = 0;
  tl_uint8 resolved_ = 0;
  TLBinder3Archive* archive_ = nullptr;
  TLBinder3Entry entry_;
  TLBinder3EntryReader reader_;
  TLStreamDomainDecorator bounded_;
  TLSeekableInputStream* source_ = nullptr;
  TLMemoryInputStream memory_;
  const void* memoryData_ = nullptr;
  tl_uint32 memorySize_ = 0;
  TLFileHandle dataFile_;
  TLFileInputStream dataStream_;
  TLSharedFileSource* shared_ = nullptr;
  TLSharedFileInputStream sharedStream_;
  // Filled when asked for (or when the path needs its '/' turned): a resolve that read
  // the entry path in place leaves them to be made from the path.
  mutable TLWString mountName_;
  mutable TLWString entryPath_;
  mutable bool splitPending_ = false;
  tl_uint32 bufferAlignment_ = 0;
  tl_uint32 sizeAlignment_ = 0;
  // The device's data path, kept by its operator creator: the device outlives every
  // operator it made (each holds a reference on it).
  const tl_wchar* pendingDataPath_ = u"";
  bool dataFilePending_ = false;
  TLBinderFoundEntry found_;
};

class TLBinder3FileEnumeratorSPI : public TLFileEnumeratorSPI {
 public:
  explicit TLBinder3FileEnumeratorSPI(TLBinder3Archive* archive) : archive_(archive) {}
  bool FindFirst(const tl_wchar* directory, TLFileSearchHandle* handle, TLWString& name) override;
  void Close(TLFileSearchHandle* handle) override;
  bool FindNext(TLFileSearchHandle handle, TLWString& name) override;

 private:
  TLBinder3Archive* archive_;
};

}  // namespace TLIO
