// Reads one entry of a BND3 archive through a bounded source stream that covers exactly
// the entry's stored bytes. A plain entry is read as it is stored; a compressed entry
// (entry flag 0x80) is inflated, through the container reader when its bytes begin with
// a container header (mode 1), else as one zlib stream (mode 0). Positions of a
// compressed entry count decompressed bytes: a read continues where the last one ended,
// a read further on skips ahead, a read further back starts the inflation again.
// An asynchronous read of a compressed entry runs as a blocking read on a worker thread
// of its own; one of a plain entry stays asynchronous in the source.
//
// The reader never owns the source; its owner (the BND3 file operator) passes it in.
#pragma once

#include <atomic>
#include <optional>

#include "ClassLibrary/Core/Compression/TLSimpleDecompressionUtility.h"
#include "ClassLibrary/Core/IO/Binder/TLBinder3Archive.h"
#include "ClassLibrary/Core/IO/TLStreamDomainDecorator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLIO {

// The body of a worker thread: one blocking read of a stream into a buffer.
class TLCompressFileAsyncReadTask : public TLKR::TLRunnable {
 public:
  TLCompressFileAsyncReadTask() {}
  void Run(TLKR::TLThreadMessageQueue* queue) override;
  ~TLCompressFileAsyncReadTask() override {}

  // Waits for a read that is running.
  void Setup(TLInputStream* stream, void* buffer, tl_uint32 size);
  bool IsDone() const { return done_.load(std::memory_order_acquire) != 0; }
  tl_uint32 GetSize() const { return size_; }
  // The bytes read (or a negative stream status) once done, else 0.
  tl_int32 GetTransferred() const { return IsDone() ? result_ : 0; }
  tl_uint32 GetPending() const { return IsDone() ? 0 : size_; }

 private:
  TLInputStream* stream_ = nullptr;
  void* buffer_ = nullptr;
  tl_uint32 size_ = 0;
  std::atomic<tl_uint8> done_{0};
  tl_int32 result_ = 0;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> mutex_;
};

class TLBinder3EntryReader {
 public:
  enum : tl_int32 { kModeDeflate = 0, kModeContainer = 1 };
  static constexpr tl_uint32 kDefaultWorkBufferSize = 512;

  // A null heap means the default heap.
  explicit TLBinder3EntryReader(TLKR::TLAllocator* heap);
  virtual ~TLBinder3EntryReader();
  TLBinder3EntryReader(const TLBinder3EntryReader&) = delete;
  TLBinder3EntryReader& operator=(const TLBinder3EntryReader&) = delete;

  // Detaches, then reads the entry through the cursor (not owned; it must live while
  // attached). A compressed entry gets its work buffer
  // ("Core.IO.BinderFS.DecompWorkBufferSize" bytes, 512 by default) and its deflate stream.
  void Attach(const TLBinder3Entry* entry) {
    Detach();
    entry_ = entry;
    if (IsCompressed()) AttachCompressed();
  }
  // Waits for a worker thread, frees the work buffer and the deflate stream.
  void Detach() {
    if (worker_ || produced_ >= 0 || work_ || deflate_) DetachHeld();
    entry_ = nullptr;
    asyncCounted_ = true;
  }
  bool SetPosition(tl_uint64 position) {
    position_ = position;
    return true;
  }
  // The source stands at the entry's first byte. A plain entry: true. A compressed
  // entry: false when neither the container reader nor the zlib stream opens on it.
  bool Open(TLSeekableInputStream* source, tl_uint32 flags);
  void Close() {
    if (worker_ || produced_ >= 0) CloseHeld();
    produced_ = -1;
  }
  // Bytes read at the position, or -1 (no entry, a failed seek, a failed decompression).
  tl_int32 Read(void* buffer, tl_int32 size, TLSeekableInputStream* source);
  // The same through a bounded view: a plain entry with the view's positioned read.
  tl_int32 Read(void* buffer, tl_int32 size, TLStreamDomainDecorator* source) {
    if (entry_ && source && !entry_->IsCompressed()) {
      return source->ReadAt(static_cast<tl_int64>(position_), buffer, size);
    }
    return Read(buffer, size, static_cast<TLSeekableInputStream*>(source));
  }
  bool ReadAsync(void* buffer, tl_int32 size, TLSeekableInputStream* source);
  // True with the pending and transferred counts of the last asynchronous read; the
  // position within the entry after it once it is done (each output may be null).
  bool GetAsyncResult(tl_uint32* pending, tl_uint32* transferred, tl_uint64* position, TLSeekableInputStream* source);

  bool IsAttached() const { return entry_ != nullptr; }
  tl_int32 GetMode() const { return mode_; }
  tl_uint32 GetWorkBufferSize() const { return workSize_; }
  bool HasWorker() const { return worker_ != nullptr; }
  // A synchronous reader decompresses an asynchronous read at once, with no worker.
  void SetSynchronous(bool synchronous) { synchronous_ = synchronous; }
  bool IsSynchronous() const { return synchronous_; }

 private:
  bool IsCompressed() const { return entry_ && entry_->IsCompressed(); }
  // Attach's part for a compressed entry: its work buffer and deflate stream.
  void AttachCompressed();
  // Detach of a reader that holds a worker, an open decoder, a work buffer or a stream.
  void DetachHeld();
  // Close of a reader with a worker or an open decoder.
  void CloseHeld();
  TLInputStream* Decoder();
  bool OpenDecoder(TLSeekableInputStream* source);
  // Brings the decoder to the position: starts again for a position behind it, skips
  // decompressed bytes for one ahead of it.
  bool MoveDecoderTo(tl_uint64 position, TLSeekableInputStream* source);
  void EndWorker();

  const TLBinder3Entry* entry_ = nullptr;
  tl_uint64 position_ = 0;
  tl_int32 mode_ = kModeDeflate;
  tl_uint8* work_ = nullptr;
  tl_uint32 workSize_ = kDefaultWorkBufferSize;
  // Made for the first compressed entry and kept: a plain entry needs no container reader.
  TLCM::TLSimpleDecompressionUtility& Utility();
  std::optional<TLCM::TLSimpleDecompressionUtility> utility_;
  TLCM::TLDecompressionStream* deflate_ = nullptr;
  TLKR::TLThread* worker_ = nullptr;
  // Made for the first asynchronous read of a compressed entry and kept.
  TLCompressFileAsyncReadTask& Task();
  std::optional<TLCompressFileAsyncReadTask> task_;
  TLKR::TLAllocator* heap_;
  // Decompressed bytes the decoder has delivered since it opened; -1: not open.
  tl_int64 produced_ = -1;
  // Where the last asynchronous read began, and whether its result was taken.
  tl_uint64 asyncStart_ = 0;
  bool asyncCounted_ = true;
  bool synchronous_ = false;
};

}  // namespace TLIO
