// One open file read by many readers, each at a position of its own: a mounted archive
// opens its data file once and every entry reads through it by offset. A buffered disk
// file is read with one positioned read per read, and a seek moves only the reader; any
// other file is moved to the reader's position before each read. Either way, under the
// source's lock, each reader sees exactly what an operator of its own at that position
// would show (its bytes, its end-of-file state and its status), from any thread.
//
// A positioned read needs no lock: only calls made under the lock change the disk
// operator (a retry may reopen its file), and each of them leaves the handle such a read
// goes through where readers see it; a positioned read that fails is made again under
// the lock, through the operator and its retries.
#pragma once

#include <atomic>

#include "ClassLibrary/Core/IO/MicrosoftDiskFileDevice.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLIO {

class TLSharedFileSource {
 public:
  // The file at the path opened for reading, with one reference; null when it cannot be
  // opened (or no memory), so that the caller can open it its own way and fail as before.
  static TLSharedFileSource* Open(const tl_wchar* path, TLKR::TLAllocator* heap);
  TLSharedFileSource(const TLSharedFileSource&) = delete;
  TLSharedFileSource& operator=(const TLSharedFileSource&) = delete;

  void AddRef();
  // The last reference closes the file.
  void Release();

 private:
  friend class TLSharedFileInputStream;
  TLSharedFileSource(const tl_wchar* path, TLKR::TLAllocator* heap);
  ~TLSharedFileSource();

  TLKR::TLAllocator* heap_;
  TLFileHandle file_;
  TLFileInputStream stream_;
  // The open operator when it is a disk file's (positioned reads), else null.
  win32::MicrosoftDiskFileOperator* disk_ = nullptr;
  // Set at open and kept: whether the disk operator serves positioned reads, and the
  // file's size as that operator reports it (a read-only open never changes it), so
  // that a reader's seek needs no lock.
  bool positionedReads_ = false;
  tl_int64 size_ = 0;
  // The disk operator's handle while it serves positioned reads, else null: set at open
  // and by every call under the lock as it leaves.
  std::atomic<HANDLE> readHandle_{nullptr};
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
  volatile tl_int32 references_ = 1;
};

// A reader's stream over a shared source; holds a reference while open.
class TLSharedFileInputStream final : public TLSeekableInputStream {
 public:
  TLSharedFileInputStream() {}
  ~TLSharedFileInputStream() override { Close(); }
  TLSharedFileInputStream(const TLSharedFileInputStream&) = delete;
  TLSharedFileInputStream& operator=(const TLSharedFileInputStream&) = delete;

  // At the start of the file, as a freshly opened file is.
  bool Open(TLSharedFileSource* source) { return OpenWith(source, false); }
  // As Open, for a caller that holds a reference to the source for as long as this
  // stream stays open: the stream takes none of its own.
  bool OpenHeld(TLSharedFileSource* source) { return OpenWith(source, true); }

  void SetLastError(tl_int32 status) override { status_ = status; }
  tl_int32 GetLastError() override { return status_; }
  tl_int32 Read(void* buffer, tl_int32 count) override;
  bool IsReadable() override { return IsOpen() && GetRemaining() != 0; }
  tl_uint32 GetRemaining() override;
  tl_int64 Skip(tl_int64 count) override;
  void Close() override {
    if (source_ && ownsReference_) source_->Release();
    source_ = nullptr;
    ownsReference_ = false;
    position_ = 0;
    atEnd_ = false;
    positioned_ = false;
    status_ = 0;
  }
  bool IsOpen() override { return source_ != nullptr; }
  tl_uint32 GetBufferAlignment() override;
  tl_uint32 GetSizeAlignment() override;
  // Reads at once: a finished transfer of the last ReadAsync's count.
  bool GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) override;
  bool ReadAsync(void* buffer, tl_int32 count) override;
  bool Seek(tl_int64 offset, tl_int32 origin) override {
    // A seek from the start of a source with positioned reads is this reader's alone.
    if (origin == 0 && source_ && source_->positionedReads_) {
      MoveTo(offset);
      return true;
    }
    return SeekElse(offset, origin);
  }
  tl_int64 Tell() override { return position_; }
  bool IsEof() override { return source_ && atEnd_; }

  // Seek(offset, 0) unless the reader stands at the offset already, then Read: one call
  // for a view that reads at a position of its own (-1 when the seek fails).
  tl_int32 ReadFrom(tl_int64 offset, void* buffer, tl_int32 count) {
    if (position_ != offset) {
      if (source_ && source_->positionedReads_) {
        MoveTo(offset);
      } else if (!TLSharedFileInputStream::Seek(offset, 0)) {
        return -1;
      }
    }
    return ReadHere(buffer, count);
  }

 private:
  class SourceLock;
  // Under the source's lock: the disk operator when it serves positioned reads.
  win32::MicrosoftDiskFileOperator* PositionedDisk();
  // Under the source's lock: the shared stream at this reader's position and end state.
  bool Restore();
  // Under the source's lock: this reader's position, end state and status from it.
  void Capture();
  bool OpenWith(TLSharedFileSource* source, bool held) {
    // A closed stream needs no closing for a source: every field is set below.
    if (source_ || !source) Close();
    if (!source) return false;
    if (!held) source->AddRef();
    ownsReference_ = !held;
    source_ = source;
    position_ = 0;
    atEnd_ = false;
    positioned_ = false;
    status_ = 0;
    lastAsync_ = -1;
    return true;
  }
  // Seek's other cases.
  bool SeekElse(tl_int64 offset, tl_int32 origin);
  // Read's body.
  tl_int32 ReadHere(void* buffer, tl_int32 count) {
    if (source_) {
      if (HANDLE handle = source_->readHandle_.load(std::memory_order_acquire)) {
        return ReadPositioned(handle, buffer, count);
      }
    }
    return ReadLocked(buffer, count);
  }
  // As the disk operator's own read from this reader's position (nothing past the end
  // state), through the handle it reads with.
  tl_int32 ReadPositioned(HANDLE handle, void* buffer, tl_int32 count) {
    tl_int32 n = 0;
    bool reachedEnd = false;
    if (atEnd_) {
      n = -1;
    } else if (count > 0 &&
               !win32::MicrosoftDiskFileOperator::ReadAtHandle(handle, position_, buffer, count, &n, &reachedEnd)) {
      return ReadLocked(buffer, count);
    }
    positioned_ = true;
    status_ = 0;
    if (n > 0) position_ += n;
    if (reachedEnd) atEnd_ = true;
    return n;
  }
  // Read's body under the source's lock.
  tl_int32 ReadLocked(void* buffer, tl_int32 count);
  // The bounded seek from the file's start of a source with positioned reads.
  void MoveTo(tl_int64 offset) {
    const tl_int64 size = source_->size_;
    tl_int64 target = offset > size ? size : offset;
    if (target < 0) target = 0;
    position_ = target;
    atEnd_ = target >= size;
    positioned_ = true;
    status_ = 0;
  }

  TLSharedFileSource* source_ = nullptr;
  tl_int64 position_ = 0;
  bool atEnd_ = false;
  bool positioned_ = false;  // false until the first seek or read
  bool ownsReference_ = false;  // the stream holds a reference of its own to source_
  tl_int32 status_ = 0;
  tl_int32 lastAsync_ = -1;
};

}  // namespace TLIO
