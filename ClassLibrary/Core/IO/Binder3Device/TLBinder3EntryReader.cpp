/*
 * Reads one archive entry at a position set by the caller, either straight from the source or
 * through a decoder that inflates it. Attach prepares the buffers, Open picks the decoder, and
 * Read and ReadAsync first bring that decoder to position_, which they never advance themselves.
 * The decoder only runs forward, and produced_ records how far it has come. A worker thread uses
 * the same decoder as the caller, so methods that move, close or free the decoder wait for the
 * worker first.
 */
#include "ClassLibrary/Core/IO/Binder3Device/TLBinder3EntryReader.h"

#include "ClassLibrary/Core/Compression/TLCompressorSPI.h"
#include "ClassLibrary/Core/IO/Binder/TLBinder3Archive.h"
#include "ClassLibrary/Core/IO/TLStreamDomainDecorator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"

namespace TLIO {

// ---- the worker's task ----

void TLCompressFileAsyncReadTask::Run(TLKR::TLThreadMessageQueue*) {
  // Held through the whole blocking read, so Setup cannot swap the stream or buffer under it.
  TLScopedLock lock(mutex_);
  // A second run of a finished task must not read on in the stream.
  if (IsDone()) return;
  tl_int32 result = -1;
  // An exception must not leave the thread's body, and done_ must still be set, or a caller
  // polling for the end would wait forever.
  try {
    result = stream_ ? stream_->Read(buffer_, static_cast<tl_int32>(size_)) : -1;
  } catch (...) {
    result = -1;
  }
  // Stored before done_: the release here pairs with the acquire in IsDone, so whoever sees the
  // task done also sees its result.
  result_ = result;
  done_.store(1, std::memory_order_release);
}

void TLCompressFileAsyncReadTask::Setup(TLInputStream* stream, void* buffer, tl_uint32 size) {
  TLScopedLock lock(mutex_);
  stream_ = stream;
  buffer_ = buffer;
  size_ = size;
  result_ = 0;
  done_.store(0, std::memory_order_release);
}

// ---- the reader ----

TLBinder3EntryReader::TLBinder3EntryReader(TLKR::TLAllocator* heap)
    : heap_(heap ? heap : TLGetDefaultHeap()) {}

TLBinder3EntryReader::~TLBinder3EntryReader() {
  // Comes first because a worker may still be reading from the utility's stream.
  Detach();
  if (utility_) utility_->Close();
}

TLCM::TLSimpleDecompressionUtility& TLBinder3EntryReader::Utility() {
  if (!utility_) utility_.emplace(heap_);
  return *utility_;
}

TLCompressFileAsyncReadTask& TLBinder3EntryReader::Task() {
  if (!task_) task_.emplace();
  return *task_;
}

// The thread has to finish before it is deleted. Its result stays in task_, where GetAsyncResult
// can still pick it up.
void TLBinder3EntryReader::EndWorker() {
  if (!worker_) return;
  worker_->Wait(-1);
  TLDelete(worker_);
  worker_ = nullptr;
}

void TLBinder3EntryReader::AttachCompressed() {
  tl_int32 size = TLSY::TLGetRuntime()->GetSystemProperties()->GetInt(u"Core.IO.BinderFS.DecompWorkBufferSize",
                                                                      kDefaultWorkBufferSize);
  // Skipping ahead needs room for at least one byte.
  if (size <= 0) size = kDefaultWorkBufferSize;
  workSize_ = static_cast<tl_uint32>(size);
  work_ = static_cast<tl_uint8*>(TLAllocate(workSize_, 8, heap_));
  // Made for every compressed entry, since only OpenDecoder finds out whether the entry is a
  // container or needs this stream.
  deflate_ = TLCM::CreateDecompressionStream("algorithm=deflate;level=1", heap_);
}

// The worker goes first, then the open decoder, then the memory they use. entry_ must still be set
// here, because CloseHeld asks IsCompressed; Detach clears it afterwards.
void TLBinder3EntryReader::DetachHeld() {
  EndWorker();
  if (produced_ >= 0) Close();
  if (work_) TLDeallocateToHeap(work_, heap_);
  work_ = nullptr;
  if (deflate_) TLDelete(deflate_);
  deflate_ = nullptr;
}

TLInputStream* TLBinder3EntryReader::Decoder() {
  if (mode_ == kModeContainer) return &Utility().GetStream();
  return deflate_;
}

bool TLBinder3EntryReader::OpenDecoder(TLSeekableInputStream* source) {
  // Set first, so every failing return below leaves the reader marked as not open.
  produced_ = -1;
  if (!source || !source->Seek(0, 0)) return false;
  if (Utility().OpenStream(source, nullptr)) {
    mode_ = kModeContainer;
    produced_ = 0;
    return true;
  }
  // Not a container: the entry is one zlib stream from its first byte.
  mode_ = kModeDeflate;
  if (!deflate_ || !source->Seek(0, 0) || !deflate_->Open(source, nullptr)) return false;
  produced_ = 0;
  return true;
}

bool TLBinder3EntryReader::Open(TLSeekableInputStream* source, tl_uint32) {
  if (!entry_) return false;
  if (!IsCompressed()) return true;
  EndWorker();
  Close();
  return OpenDecoder(source);
}

void TLBinder3EntryReader::CloseHeld() {
  EndWorker();
  if (IsCompressed() && produced_ >= 0) {
    if (mode_ == kModeContainer) {
      Utility().DecompressionStreamReset();
    } else if (deflate_) {
      deflate_->Close();
    }
  }
  produced_ = -1;
}

// With a 512-byte work buffer, going from 0 to 1200 reads and drops 512, 512 and 176 bytes. Going
// from 1500 back to 1200 reopens the decoder at 0 and skips the same 1200.
bool TLBinder3EntryReader::MoveDecoderTo(tl_uint64 position, TLSeekableInputStream* source) {
  if (produced_ < 0 || static_cast<tl_uint64>(produced_) > position) {
    Close();
    if (!OpenDecoder(source)) return false;
  }
  while (static_cast<tl_uint64>(produced_) < position) {
    if (!work_) return false;
    const tl_uint64 left = position - static_cast<tl_uint64>(produced_);
    const tl_int32 n = static_cast<tl_int32>(left < workSize_ ? left : workSize_);
    const tl_int32 got = Decoder()->Read(work_, n);
    // The data ended or failed before the position was reached, so a position beyond the
    // decompressed end is an error, not an empty read.
    if (got <= 0) return false;
    produced_ += got;
  }
  return true;
}

tl_int32 TLBinder3EntryReader::Read(void* buffer, tl_int32 size, TLSeekableInputStream* source) {
  if (!entry_ || !source) return -1;
  if (!IsCompressed()) {
    // The source may have been left anywhere, so each plain read seeks first.
    if (!source->Seek(static_cast<tl_int64>(position_), 0)) return -1;
    return source->Read(buffer, size);
  }
  EndWorker();
  if (!MoveDecoderTo(position_, source)) return -1;
  const tl_int32 got = Decoder()->Read(buffer, size);
  if (got > 0) produced_ += got;
  return got;
}

bool TLBinder3EntryReader::ReadAsync(void* buffer, tl_int32 size, TLSeekableInputStream* source) {
  if (!entry_ || !source) return false;
  asyncStart_ = position_;
  if (!IsCompressed()) {
    if (!source->Seek(static_cast<tl_int64>(position_), 0)) return false;
    // Never past the entry's last byte into a neighbour's.
    const tl_uint64 stored = entry_->GetStoredSize();
    // With 100 stored bytes, a read of 32 at position 90 is cut to 10; at 100 or beyond nothing is
    // left and the size becomes 0.
    const tl_uint64 left = position_ < stored ? stored - position_ : 0;
    if (size > 0 && static_cast<tl_uint64>(size) > left) size = static_cast<tl_int32>(left);
    asyncCounted_ = true;
    return source->ReadAsync(buffer, size);
  }
  EndWorker();
  if (!MoveDecoderTo(position_, source)) return false;
  TLCompressFileAsyncReadTask& task = Task();
  task.Setup(Decoder(), buffer, size > 0 ? static_cast<tl_uint32>(size) : 0);
  // Marks the bytes as not yet added to produced_; GetAsyncResult adds them once the task is done.
  asyncCounted_ = false;
  if (synchronous_) {
    task.Run(nullptr);
    return true;
  }
  void* block = TLAllocate(sizeof(TLKR::TLThread), alignof(TLKR::TLThread), TLGetSystemHeap());
  if (!block) return false;
  // The thread works on the task held in this reader, so EndWorker must run before the task is set
  // up again or the reader goes away.
  worker_ = new (block) TLKR::TLThread(&task, 0, nullptr, 0);
  worker_->Start();
  return true;
}

bool TLBinder3EntryReader::GetAsyncResult(tl_uint32* pending, tl_uint32* transferred, tl_uint64* position,
                                          TLSeekableInputStream* source) {
  if (!entry_ || !source) return false;
  if (!IsCompressed()) {
    tl_uint32 outstanding = 0, done = 0;
    if (!source->GetAsyncResult(&outstanding, &done)) return false;
    if (pending) *pending = outstanding;
    if (transferred) *transferred = done;
    // Stays at the start while anything is outstanding: a read of 36 bytes from 64 reports 64
    // until it is done, then 100.
    if (position) *position = outstanding == 0 ? asyncStart_ + done : asyncStart_;
    return true;
  }
  TLCompressFileAsyncReadTask& task = Task();
  const bool done = task.IsDone();
  if (done) EndWorker();
  const tl_int32 result = task.GetTransferred();
  if (pending) *pending = task.GetPending();
  if (transferred) *transferred = result > 0 ? static_cast<tl_uint32>(result) : 0;
  // A caller may poll a finished read repeatedly, so its bytes are counted once: after 300 bytes
  // from 0, a second call leaves produced_ at 300, not 600.
  if (done && !asyncCounted_) {
    if (result > 0) produced_ += result;
    asyncCounted_ = true;
  }
  if (position) *position = asyncStart_ + (done && result > 0 ? static_cast<tl_uint64>(result) : 0);
  return true;
}

}  // namespace TLIO
