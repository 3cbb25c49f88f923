#include "ClassLibrary/Core/IO/TLSharedFileSource.h"

#include "ClassLibrary/Core/IO/MicrosoftDiskFileDevice.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLInterlocked.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"

namespace TLIO {

TLSharedFileSource::TLSharedFileSource(const tl_wchar* path, TLKR::TLAllocator* heap)
    : heap_(heap), file_(path, heap, 0, false), stream_(&file_, false) {}

TLSharedFileSource::~TLSharedFileSource() { stream_.Close(); }

TLSharedFileSource* TLSharedFileSource::Open(const tl_wchar* path, TLKR::TLAllocator* heap) {
  if (!path || !heap) return nullptr;
  void* block = TLAllocate(sizeof(TLSharedFileSource), alignof(TLSharedFileSource), heap);
  if (!block) return nullptr;
  TLSharedFileSource* source = new (block) TLSharedFileSource(path, heap);
  if (!source->stream_.IsOpen()) {
    source->Release();
    return nullptr;
  }
  source->disk_ = dynamic_cast<win32::MicrosoftDiskFileOperator*>(source->file_.GetActiveOperator());
  if (source->disk_ && source->disk_->CanReadAt()) {
    source->positionedReads_ = true;
    source->size_ = source->disk_->GetSize();
    source->readHandle_.store(source->disk_->GetReadHandle(), std::memory_order_relaxed);
  }
  return source;
}

void TLSharedFileSource::AddRef() { TLInterlockedIncrement(&references_); }

void TLSharedFileSource::Release() {
  if (TLInterlockedDecrement(&references_) != 1) return;  // the count before this release
  TLKR::TLAllocator* heap = heap_;
  this->~TLSharedFileSource();
  TLDeallocateToHeap(this, heap);
}

// ---- a reader's stream ----

// The source's lock, taken with the lock's own calls. As it is let go, the handle of
// the positioned reads that need no lock is set from the disk operator, which only the
// calls under the lock change.
class TLSharedFileInputStream::SourceLock {
 public:
  explicit SourceLock(TLSharedFileSource& source) : source_(source) {
    source_.lock_.TLKR::TLPlainLightMutex::Lock(TLKR::kTLInfinite);
  }
  ~SourceLock() {
    if (source_.positionedReads_) {
      win32::MicrosoftDiskFileOperator* disk = source_.disk_;
      source_.readHandle_.store(disk->CanReadAt() ? disk->GetReadHandle() : nullptr, std::memory_order_release);
    }
    source_.lock_.TLKR::TLPlainLightMutex::Unlock();
  }
  SourceLock(const SourceLock&) = delete;
  SourceLock& operator=(const SourceLock&) = delete;

 private:
  TLSharedFileSource& source_;
};

win32::MicrosoftDiskFileOperator* TLSharedFileInputStream::PositionedDisk() {
  win32::MicrosoftDiskFileOperator* disk = source_->disk_;
  return disk && disk->CanReadAt() ? disk : nullptr;
}

bool TLSharedFileInputStream::Restore() {
  TLFileInputStream& shared = source_->stream_;
  if (!positioned_) {
    // Neither read nor moved yet: the start of the file, before any end state, as a
    // fresh open leaves it (a seek to 0 sets the end state of an empty file at once).
    if (shared.Tell() == 0 && !shared.IsEof()) return true;
    return shared.Seek(0, 0);
  }
  if (shared.Tell() == position_ && shared.IsEof() == atEnd_) return true;
  return shared.Seek(position_, 0);
}

void TLSharedFileInputStream::Capture() {
  TLFileInputStream& shared = source_->stream_;
  position_ = shared.Tell();
  atEnd_ = shared.IsEof();
  status_ = shared.GetLastError();
}

tl_int32 TLSharedFileInputStream::ReadLocked(void* buffer, tl_int32 count) {
  if (!source_) {
    status_ = kTLIONotFound;
    return -1;
  }
  SourceLock lock(*source_);
  if (win32::MicrosoftDiskFileOperator* disk = PositionedDisk()) {
    // As the operator's own read from this position: nothing past the end state.
    positioned_ = true;
    status_ = 0;
    if (atEnd_) return -1;
    if (count <= 0) return 0;
    bool reachedEnd = false;
    const tl_int32 n = disk->ReadAt(position_, buffer, count, &reachedEnd);
    if (n > 0) position_ += n;
    if (reachedEnd) atEnd_ = true;
    status_ = disk->GetLastError();
    return n;
  }
  if (!Restore()) {
    status_ = source_->stream_.GetLastError();
    return -1;
  }
  const tl_int32 n = source_->stream_.Read(buffer, count);
  positioned_ = true;
  Capture();
  return n;
}

tl_int32 TLSharedFileInputStream::Read(void* buffer, tl_int32 count) { return ReadHere(buffer, count); }

bool TLSharedFileInputStream::SeekElse(tl_int64 offset, tl_int32 origin) {
  if (!source_) {
    status_ = kTLIONotFound;
    return false;
  }
  if (origin == 1) {
    // From this reader's position, held at the largest offset rather than wrapping.
    offset = offset > 0x7FFFFFFFFFFFFFFFLL - position_ ? 0x7FFFFFFFFFFFFFFFLL : offset + position_;
    origin = 0;
  }
  if (source_->positionedReads_) {
    // The operator's bounded seek, kept by this reader alone: it touches nothing shared.
    if (origin == 0) {
      MoveTo(offset);
    } else if (origin == 2) {
      const tl_int64 size = source_->size_;
      if (offset > 0) offset = 0;
      if (offset < -size) offset = -size;
      MoveTo(size + offset);
    } else {
      return false;
    }
    return true;
  }
  SourceLock lock(*source_);
  const bool moved = source_->stream_.Seek(offset, origin);
  if (moved) {
    positioned_ = true;
    Capture();
  } else {
    status_ = source_->stream_.GetLastError();
  }
  return moved;
}

tl_int64 TLSharedFileInputStream::Skip(tl_int64 count) {
  if (!Seek(count, 1)) {
    status_ = kTLIONotFound;
    return 0;
  }
  return count;
}

tl_uint32 TLSharedFileInputStream::GetRemaining() {
  if (!source_ || atEnd_) return 0;
  SourceLock lock(*source_);
  const tl_int64 size = source_->file_.GetSize();
  return size > position_ ? static_cast<tl_uint32>(size - position_) : 0;
}

tl_uint32 TLSharedFileInputStream::GetBufferAlignment() {
  if (!source_) return 0;
  SourceLock lock(*source_);
  return source_->stream_.GetBufferAlignment();
}

tl_uint32 TLSharedFileInputStream::GetSizeAlignment() {
  if (!source_) return 1;
  SourceLock lock(*source_);
  return source_->stream_.GetSizeAlignment();
}

bool TLSharedFileInputStream::ReadAsync(void* buffer, tl_int32 count) {
  lastAsync_ = Read(buffer, count);
  return lastAsync_ >= 0;
}

bool TLSharedFileInputStream::GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) {
  if (!source_ || lastAsync_ < 0) return false;
  if (outstanding) *outstanding = 0;
  if (transferred) *transferred = static_cast<tl_uint32>(lastAsync_);
  return true;
}

}  // namespace TLIO
