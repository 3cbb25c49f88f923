// The stages through which a BND4 operator reads an entry: a source (the data file or a
// memory block), then, as the entry's flags ask, a digest stage that skips and checks
// the stored MD5 digest, a cipher stage and a decompression stage, always in that
// order. The operator talks to the source only; each call is handed down to the stage
// that serves it: the last stage, or the source when the chain is opened raw. Each
// stage reads from the previous stage's output stream.
//
// The serving stage keeps the read position and the end bit. Its limit is the size of
// what it delivers: the unpacked size behind a decompression stage, the stored size
// less the digest behind a digest stage, else the stored size. An empty range opens
// without a bounded view and reads nothing.
#pragma once

#include <type_traits>

#include "ClassLibrary/Core/IO/Binder/TLBinder4Archive.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLSharedFileSource.h"
#include "ClassLibrary/Core/IO/TLStreamDomainDecorator.h"

namespace TLCM {
class TLSeekableDecompressionStream;
}
namespace TLCR {
class TLCipherKey;
class TLSeekableDecryptionStream;
}

namespace TLIO {

class TLBinder4DataReadTask;
class TLBinder4DataReadTaskManager;

class TLBinder4DataReaderBase {
 public:
  enum : tl_uint32 { kAtEnd = 0x01, kRaw = 0x02 };

  // Panics "Given Allocator is NULL..." without a heap.
  explicit TLBinder4DataReaderBase(TLKR::TLAllocator* heap);
  virtual ~TLBinder4DataReaderBase();
  TLBinder4DataReaderBase(const TLBinder4DataReaderBase&) = delete;
  TLBinder4DataReaderBase& operator=(const TLBinder4DataReaderBase&) = delete;

  virtual void Reset();
  virtual bool Attach(const TLBinder4Entry* entry);
  virtual void Detach();
  virtual TLSeekableInputStream* GetOutputStream() { return nullptr; }
  // [begin, end) of the stage's input; raw keeps every later call in this stage.
  virtual bool Open(tl_uint64 begin, tl_uint64 end, tl_uint32 option, bool raw);
  virtual void Close();
  virtual tl_int32 Read(void* buffer, tl_int32 size) {
    // A stage that serves its own reads (the source of a plain entry) reads at once.
    if ((state_ & kRaw) || !next_) return ServeRead(buffer, size);
    return ReadHandedOn(buffer, size);
  }
  virtual bool ReadAsync(TLBinder4DataReadTaskManager* manager, void* buffer, tl_int32 size);
  // Progress of the last asynchronous read; false when it failed or none was made.
  virtual bool GetAsyncResult(tl_uint32* remaining, tl_uint32* done);
  virtual bool VerifyDigest();
  virtual bool TakesOpen() { return false; }
  virtual bool TakesClose() { return false; }
  virtual bool TakesRead() { return true; }
  virtual bool TakesAsyncRead() { return true; }
  virtual bool IsDigestStage() { return false; }

  TLBinder4DataReaderBase* SetNext(TLBinder4DataReaderBase* stage);
  TLBinder4DataReaderBase* GetNext() const { return next_; }
  TLBinder4DataReaderBase* GetPrevious() const { return previous_; }
  // Origins 0 begin, 1 current, 2 end; others fail and change nothing.
  bool SetPosition(tl_int64 offset, tl_int32 origin);
  tl_int64 GetPosition();
  tl_uint32 GetRemaining();
  // The end bit of the serving stage.
  bool IsAtEnd() { return (GetServingStage()->state_ & kAtEnd) != 0; }
  TLBinder4DataReaderBase* GetServingStage() {
    TLBinder4DataReaderBase* stage = this;
    while (!(stage->state_ & kRaw) && stage->next_) stage = stage->next_;
    return stage;
  }
  tl_uint32 GetStateBits() const { return state_; }
  // The size of what the stage delivers.
  virtual tl_uint64 Limit();

 protected:
  // The stage's own part of Open and Close.
  virtual bool OpenOwn(tl_uint64 begin, tl_uint64 end) = 0;
  virtual void CloseOwn() = 0;
  // Whether the stage's range is empty (nothing to deliver).
  virtual bool IsEmptyRange() { return false; }
  TLBinder4DataReaderBase* HandsTo(bool (TLBinder4DataReaderBase::*takes)());
  tl_int32 ServeRead(void* buffer, tl_int32 size) {
    if (IsEmptyRange()) {
      state_ |= kAtEnd;
      return 0;
    }
    TLSeekableInputStream* out = GetOutputStream();
    if (out != &view_) return ServeReadFrom(out, buffer, size);
    // The stage's own view: its seek and read in one call.
    const tl_int32 count = view_.ReadAt(position_, buffer, size);
    if (count >= 0) Advance(count);
    return count;
  }
  // SetPosition(count, 1) after a read this stage served.
  void Advance(tl_int32 count) {
    // The serving stage is this one when it serves itself.
    if (!entry_ || (!(state_ & kRaw) && next_)) {
      SetPosition(count, 1);
    } else {
      PlaceAt(count, 1);
    }
  }
  // SetPosition's move of the serving stage (this one).
  void PlaceAt(tl_int64 offset, tl_int32 origin) { PlaceWithin(offset, origin, static_cast<tl_int64>(Limit())); }
  // PlaceAt for a stage whose limit is given.
  void PlaceWithin(tl_int64 offset, tl_int32 origin, tl_int64 limit);
  bool ServeReadAsync(TLBinder4DataReadTaskManager* manager, void* buffer, tl_int32 size);

  // Read of a stage with a later stage: handed on when that stage takes reads.
  tl_int32 ReadHandedOn(void* buffer, tl_int32 size);

 private:
  // ServeRead through an output stream other than the stage's own view.
  tl_int32 ServeReadFrom(TLSeekableInputStream* out, void* buffer, tl_int32 size);

 protected:
  void ReleasePendingTask();

  TLKR::TLAllocator* heap_;
  TLBinder4DataReaderBase* next_ = nullptr;
  TLBinder4DataReaderBase* previous_ = nullptr;
  const TLBinder4Entry* entry_ = nullptr;
  tl_uint32 state_ = 0;
  tl_int64 position_ = 0;
  TLStreamDomainDecorator view_;
  TLBinder4DataReadTask* pending_ = nullptr;
  TLBinder4DataReadTaskManager* pendingManager_ = nullptr;
  tl_uint32 lastDone_ = 0;
};

// Sources bound their view over the input to [begin, end); an empty range leaves it
// unbound.
class TLBinder4SourceDataReader : public TLBinder4DataReaderBase {
 public:
  using TLBinder4DataReaderBase::TLBinder4DataReaderBase;
  TLSeekableInputStream* GetOutputStream() override { return &view_; }
  bool VerifyDigest() override;
  // Read of a disk or memory source, as the virtual Read makes it: the answers of the
  // source's own output stream, range and limit known without asking.
  tl_int32 ReadAsSource(void* buffer, tl_int32 size);

 protected:
  bool BindView(TLSeekableInputStream* input, tl_uint64 begin, tl_uint64 end);
  // An inline entry is read from the header block, wherever the data source lies.
  bool IsInlineEntry() const { return entry_ && entry_->IsInline(); }
  bool OpenInline();
  bool IsEmptyRange() override { return empty_; }
  bool empty_ = false;
  TLMemoryInputStream inline_;
};

class TLBinder4DiskDataReader final : public TLBinder4SourceDataReader {
 public:
  // Opens the data file at the path at once, on the stage's heap.
  TLBinder4DiskDataReader(const tl_wchar* dataPath, TLKR::TLAllocator* heap);
  // A handle of its own on the file of an open handle.
  TLBinder4DiskDataReader(const TLFileHandle& file, TLKR::TLAllocator* heap);
  // Reads by offset through the device's open data file; holds a reference to it.
  TLBinder4DiskDataReader(TLSharedFileSource* shared, TLKR::TLAllocator* heap);
  ~TLBinder4DiskDataReader() override;
  bool TakesOpen() override { return next_ && next_->TakesOpen(); }
  bool TakesClose() override { return next_ && next_->TakesClose(); }
  bool TakesRead() override { return next_ && next_->TakesRead(); }
  bool TakesAsyncRead() override { return next_ && next_->TakesAsyncRead(); }

 protected:
  bool OpenOwn(tl_uint64 begin, tl_uint64 end) override;
  void CloseOwn() override;

 private:
  TLFileHandle file_;
  TLFileInputStream stream_;
  TLSharedFileSource* shared_ = nullptr;
  TLSharedFileInputStream sharedStream_;
};

class TLBinder4MemoryDataReader : public TLBinder4SourceDataReader {
 public:
  TLBinder4MemoryDataReader(const void* data, tl_uint32 size, TLKR::TLAllocator* heap);
  TLBinder4MemoryDataReader(TLSeekableInputStream* stream, TLKR::TLAllocator* heap);
  ~TLBinder4MemoryDataReader() override;
  bool TakesOpen() override { return true; }
  bool TakesClose() override { return true; }

 protected:
  bool OpenOwn(tl_uint64 begin, tl_uint64 end) override;
  void CloseOwn() override;

 private:
  TLSeekableInputStream* input_ = nullptr;
  const void* data_ = nullptr;
  tl_uint32 size_ = 0;
  TLMemoryInputStream memory_;
};

class TLBinder4MD5DataReader : public TLBinder4DataReaderBase {
 public:
  using TLBinder4DataReaderBase::TLBinder4DataReaderBase;
  ~TLBinder4MD5DataReader() override;
  TLSeekableInputStream* GetOutputStream() override { return &view_; }
  bool VerifyDigest() override;
  bool TakesOpen() override { return true; }
  bool TakesClose() override { return true; }
  bool IsDigestStage() override { return true; }

 protected:
  bool OpenOwn(tl_uint64 begin, tl_uint64 end) override;
  void CloseOwn() override;

 public:
  tl_uint64 Limit() override;

 protected:
  bool IsEmptyRange() override { return empty_; }

 private:
  bool empty_ = false;
};

class TLBinder4CipherDataReader : public TLBinder4DataReaderBase {
 public:
  // Without a provider for the chain's cipher kind the stage has no decryption stream
  // and every open fails.
  TLBinder4CipherDataReader(const void* key, tl_uint32 keySize, TLKR::TLAllocator* heap);
  ~TLBinder4CipherDataReader() override;
  TLSeekableInputStream* GetOutputStream() override;
  bool TakesOpen() override { return true; }
  bool TakesClose() override { return true; }
  bool ReadAsync(TLBinder4DataReadTaskManager* manager, void* buffer, tl_int32 size) override;
  bool HasStream() const { return stream_ != nullptr; }

 protected:
  bool OpenOwn(tl_uint64 begin, tl_uint64 end) override;
  void CloseOwn() override;

 public:
  tl_uint64 Limit() override;

 protected:

 private:
  TLCR::TLCipherKey* key_ = nullptr;
  TLCR::TLSeekableDecryptionStream* stream_ = nullptr;
};

class TLBinder4DecompressionDataReader : public TLBinder4DataReaderBase {
 public:
  using TLBinder4DataReaderBase::TLBinder4DataReaderBase;
  ~TLBinder4DecompressionDataReader() override;
  bool Attach(const TLBinder4Entry* entry) override;
  void Detach() override;
  TLSeekableInputStream* GetOutputStream() override;
  bool TakesOpen() override { return true; }
  bool TakesClose() override { return true; }

 protected:
  bool OpenOwn(tl_uint64 begin, tl_uint64 end) override;
  void CloseOwn() override;

 public:
  tl_uint64 Limit() override;

 protected:

 private:
  void DestroyStream();
  TLCM::TLSeekableDecompressionStream* stream_ = nullptr;
};

inline tl_int32 TLBinder4SourceDataReader::ReadAsSource(void* buffer, tl_int32 size) {
  // Neither source adds a read, an output stream, a range test or a limit of its own.
  using BaseRead = tl_int32 (TLBinder4DataReaderBase::*)(void*, tl_int32);
  using SourceOutput = TLSeekableInputStream* (TLBinder4SourceDataReader::*)();
  using SourceRange = bool (TLBinder4SourceDataReader::*)();
  using BaseLimit = tl_uint64 (TLBinder4DataReaderBase::*)();
  static_assert(std::is_same_v<decltype(&TLBinder4DiskDataReader::Read), BaseRead> &&
                std::is_same_v<decltype(&TLBinder4MemoryDataReader::Read), BaseRead> &&
                std::is_same_v<decltype(&TLBinder4DiskDataReader::GetOutputStream), SourceOutput> &&
                std::is_same_v<decltype(&TLBinder4MemoryDataReader::GetOutputStream), SourceOutput> &&
                std::is_same_v<decltype(&TLBinder4DiskDataReader::IsEmptyRange), SourceRange> &&
                std::is_same_v<decltype(&TLBinder4MemoryDataReader::IsEmptyRange), SourceRange> &&
                std::is_same_v<decltype(&TLBinder4DiskDataReader::Limit), BaseLimit> &&
                std::is_same_v<decltype(&TLBinder4MemoryDataReader::Limit), BaseLimit>);
  if (!(state_ & kRaw) && next_) return ReadHandedOn(buffer, size);
  // ServeRead of the source's own view.
  if (empty_) {
    state_ |= kAtEnd;
    return 0;
  }
  const tl_int32 count = view_.ReadAt(position_, buffer, size);
  // Advance: without an entry SetPosition moves nothing.
  if (count >= 0 && entry_) PlaceWithin(count, 1, static_cast<tl_int64>(entry_->GetStoredSize()));
  return count;
}

}  // namespace TLIO
