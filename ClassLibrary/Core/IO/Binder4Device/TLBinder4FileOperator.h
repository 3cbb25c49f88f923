// The read-only file operator of a BND4 device: on first need it splits its path, asks
// the archive whether it names a directory and whether it exists, finds the entry and
// builds the entry's reader chain from its flags (source, digest, cipher,
// decompression). Reads, seeks, sizes and asynchronous reads go through the chain; a
// directory path can be enumerated through the device's enumerator SPI.
//
// Open mode 0x20 reads the stored bytes as they are (no digest skipping, decryption or
// inflation).
#pragma once

#include "ClassLibrary/Core/IO/Binder/TLBinder4Archive.h"
#include "ClassLibrary/Core/IO/Binder/TLBinderIO.h"
#include "ClassLibrary/Core/IO/Binder4Device/TLBinder4DataReader.h"
#include "ClassLibrary/Core/IO/TLFileDevice.h"

namespace TLIO {

class TLBinder4FileDevice;

// Cuts "mount:rest": the mount name before the first run of ':' and the rest with every
// "/" turned into "\" and one leading "\" removed. False when nothing follows.
bool SplitBinder4Path(const tl_wchar* path, TLWString* mountName, TLWString* entryPath);

class TLBinder4FileOperator final : public TLFileOperator {
 public:
  enum : tl_uint32 {
    kSetUpTried = 0x001,
    kAsynchronous = 0x002,
    kEnumerating = 0x008,
    kEnumerationStarted = 0x010,
    kDirectory = 0x020,
    kExists = 0x040,
    kOpen = 0x080,
    kVerified = 0x100,
  };
  enum : tl_uint32 { kModeWrite = 0x2, kModeAppend = 0x4, kModeAsync = 0x10, kModeRaw = 0x20 };

  // Entry data in memory.
  TLBinder4FileOperator(const tl_wchar* path, TLBinder4FileDevice* device, void* owner, TLBinder4Archive* archive,
                        const void* key, tl_uint32 keyLength, const void* data, tl_uint64 size,
                        TLKR::TLAllocator* heap);
  // Entry data in the file at the path, opened by the operator's source.
  TLBinder4FileOperator(const tl_wchar* path, TLBinder4FileDevice* device, void* owner, TLBinder4Archive* archive,
                        const void* key, tl_uint32 keyLength, const tl_wchar* dataPath, TLKR::TLAllocator* heap);
  // Entry data in the file of the device's open handle.
  TLBinder4FileOperator(const tl_wchar* path, TLBinder4FileDevice* device, void* owner, TLBinder4Archive* archive,
                        const void* key, tl_uint32 keyLength, const TLFileHandle& dataFile, TLKR::TLAllocator* heap);
  // Entry data read by offset through the device's open data file.
  TLBinder4FileOperator(const tl_wchar* path, TLBinder4FileDevice* device, void* owner, TLBinder4Archive* archive,
                        const void* key, tl_uint32 keyLength, TLSharedFileSource* dataFile, TLKR::TLAllocator* heap);
  ~TLBinder4FileOperator() override;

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
  bool IsEof() override;
  bool IsDirectory() override;
  bool IsOpen() override;
  bool Open(tl_uint32 mode) override;
  bool Close() override;
  bool SetReadOnly(bool) override { return Refuse(), false; }
  bool Seek(bool bounded, tl_int64 offset, tl_int32 origin) override;
  tl_int64 Tell() override;
  tl_int32 Read(void* buffer, tl_int32 count) override;
  tl_int32 Write(const void*, tl_int32) override { return Refuse(), 0; }
  tl_uint32 GetBufferAlignment() override { return 1; }
  tl_uint32 GetSizeAlignment() override { return 1; }
  bool ReadAsync(void* buffer, tl_int32 count) override;
  bool WriteAsync(const void*, tl_int32) override { return Refuse(), false; }
  bool GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) override;
  tl_uint32 GetOpenMode() override { return openMode_; }
  bool Delete() override { return Refuse(), false; }
  bool Exists() override {
    EnsureEntrySetUp(false);
    status_ = kTLIOSuccess;
    return (state_ & kExists) != 0;
  }
  bool IsVerified() override;
  bool Rename(const tl_wchar*) override { return Refuse(), false; }
  bool RenameNarrow(const char* newName) override;
  bool CreateDirectory() override { return Refuse(), false; }
  bool BeginEnumeration() override;
  bool NextEntry(TLWString& out) override;
  void EndEnumeration() override;

  virtual bool CopyStateFrom(const TLBinder4FileOperator& other);
  virtual bool Rebind(const TLWString& path, tl_uint32 optionA, tl_uint32 optionB);
  virtual bool Rebind(const tl_wchar* path, tl_uint32 optionA, tl_uint32 optionB);
  virtual bool Rebind(const std::u16string& path, tl_uint32 optionA, tl_uint32 optionB);
  virtual bool ResetMode(tl_uint32 optionA, tl_uint32 optionB);

  // An operator over its device's shared data file can be kept whole by its device
  // (TLTakeBackOperator) and serve another of the device's files: ClearKeepingDevice gives
  // up everything of the last one but the device reference, handed to the caller (the
  // device it refers to, null when none); ServeAgain binds it to the next path and device
  // reference as a fresh operator of those arguments would be, and is false (the operator
  // unchanged) when they are not the ones it was made with.
  bool CanServeAgain() const { return sharedSource_ != nullptr; }
  TLFileDevice* ClearKeepingDevice();
  bool ServeAgain(const TLWString& path, TLBinder4FileDevice* device, void* owner, TLBinder4Archive* archive,
                  const void* key, tl_uint32 keyLength, TLSharedFileSource* dataFile, TLKR::TLAllocator* heap);

  tl_uint32 GetStateBits() const { return state_; }
  // The entry the device found for the operator's path as it stands now
  // (TLBinder4Archive::kNoEntry: none): a set-up of that same path takes it instead of
  // looking the path up again; once the path changes, set-ups look it up.
  void SetFoundEntry(tl_uint32 index) { found_.Set(index, GetPathStamp()); }
  tl_uint32 GetFoundEntry() const { return found_.Get(); }
  // The parts of the path as the last set-up split it.
  const TLWString& GetMountName() const {
    KeepSplit();
    return mountName_;
  }
  const TLWString& GetEntryPath() const {
    KeepSplit();
    return entryPath_;
  }
  const TLBinder4Entry& GetEntry() const { return entry_; }
  // The chain's stages in order, the source first (null for an absent stage).
  TLBinder4DataReaderBase* GetSourceReader() const { return source_; }
  TLBinder4DataReaderBase* GetDigestStage() const { return digest_; }
  TLBinder4DataReaderBase* GetCipherStage() const { return cipher_; }
  TLBinder4DataReaderBase* GetDecompressionStage() const { return decompression_; }

 private:
  TLBinder4FileOperator(const tl_wchar* path, TLBinder4FileDevice* device, void* owner, TLBinder4Archive* archive,
                        const void* key, tl_uint32 keyLength, TLKR::TLAllocator* heap);
  void Refuse() { status_ = kTLIONotSupported; }
  bool EnsureEntrySetUp(bool force) {
    if ((state_ & kSetUpTried) && !force) return true;
    state_ |= kSetUpTried;
    return SetUpEntry(force);
  }
  bool SetUpEntry(bool force);
  // SetUpEntry's work once the stages are released (none behind the source, nothing
  // attached).
  bool SetUpReleasedEntry();
  // The entry of a path the device found no entry for (or one changed since): the path
  // looked up, the existence and directory bits set; false when it names no entry.
  bool LookUpEntry();
  // The digest, cipher and decompression stages the entry's flags ask for, chained behind
  // the source; false (none kept) when the heap cannot make one.
  bool MakeStages();
  bool SplitPath();
  // The entry path of the operator's path where it can be read in place (the rest after
  // the mount name holds no '/'), else split into the two strings; null when the path
  // has nothing after its mount name.
  const tl_wchar* EntryPathForSetUp();
  // Fills the two strings from a split that was read in place.
  void KeepSplit() const;
  // Nothing attached and no stage behind the source: nothing to give back (an open and
  // its set-up each ask before they build).
  void ReleaseStages() {
    if (setUp_ || digest_ || cipher_ || decompression_ || (source_ && source_->GetNext())) ReleaseHeldStages();
  }
  void ReleaseHeldStages();
  // Destroys the digest, cipher and decompression stages there are.
  [[gnu::noinline]] void DeleteStages();
  void ClearState() {
    state_ = 0;
    openMode_ = 0;
  }

  // The source reader lives in the operator itself (one block per operator); source_
  // points into it once made.
  union SourceStorage {
    SourceStorage() {}
    ~SourceStorage() {}
    TLBinder4DiskDataReader disk;
    TLBinder4MemoryDataReader memory;
  };

  tl_uint32 state_ = 0;
  tl_uint32 openMode_ = 0;
  SourceStorage sourceStorage_;
  TLBinder4DataReaderBase* source_ = nullptr;
  TLBinder4DataReaderBase* digest_ = nullptr;
  TLBinder4DataReaderBase* cipher_ = nullptr;
  TLBinder4DataReaderBase* decompression_ = nullptr;
  TLBinder4Archive* archive_ = nullptr;
  TLBinder4Entry entry_;
  bool setUp_ = false;
  const void* key_ = nullptr;
  tl_uint32 keyLength_ = 0;
  // Filled when asked for (or when the path needs its '/' turned): a set-up that read the
  // entry path in place leaves them to be made from the path.
  mutable TLWString mountName_;
  mutable TLWString entryPath_;
  mutable bool splitPending_ = false;
  TLBinderFoundEntry found_;
  TLSharedFileSource* sharedSource_ = nullptr;  // the disk source's data file, when shared
};

class TLBinder4FileEnumeratorSPI : public TLFileEnumeratorSPI {
 public:
  explicit TLBinder4FileEnumeratorSPI(TLBinder4Archive* archive) : archive_(archive) {}
  bool FindFirst(const tl_wchar* directory, TLFileSearchHandle* handle, TLWString& name) override;
  void Close(TLFileSearchHandle* handle) override;
  bool FindNext(TLFileSearchHandle handle, TLWString& name) override;

 private:
  TLBinder4Archive* archive_;
};

}  // namespace TLIO
