// An in-memory byte queue: the output side appends to one stream buffer, the input side
// consumes from it. When the reader catches up with the writer both offsets return to 0,
// so a queue that is drained regularly never grows. Nothing is locked: both sides are
// driven by one thread or under the caller's lock.
#pragma once

#include "ClassLibrary/Core/IO/TLMemoryStream.h"

namespace TLIO {

class TLSharedMemoryStream {
 public:
  class SharedMemoryInputStream : public TLPseudoAsyncInputStream {
   public:
    explicit SharedMemoryInputStream(TLStreamBuffer* buffer) : buffer_(buffer) {}
    void SetLastError(tl_int32 status) override { status_ = status; }
    tl_int32 GetLastError() override { return status_; }
    // -1 when closed or when nothing is queued; 0 for a count of 0.
    tl_int32 Read(void* buffer, tl_int32 count) override;
    bool IsReadable() override { return open_ && buffer_->write != buffer_->read; }
    tl_uint32 GetRemaining() override { return open_ ? buffer_->write - buffer_->read : 0; }
    tl_int64 Skip(tl_int64 count) override;
    void Close() override { open_ = false; }
    bool IsOpen() override { return open_; }

   private:
    bool open_ = true;
    TLStreamBuffer* buffer_;
    tl_int32 status_ = 0;
  };

  class SharedMemoryOutputStream : public TLPseudoAsyncOutputStream {
   public:
    explicit SharedMemoryOutputStream(TLStreamBuffer* buffer) : buffer_(buffer) {}
    void SetLastError(tl_int32 status) override { status_ = status; }
    tl_int32 GetLastError() override { return status_; }
    // 0 when closed.
    tl_int32 Write(const void* buffer, tl_int32 count) override;
    tl_uint32 GetWritableSize() override { return buffer_->capacity - buffer_->write; }
    void Close() override { open_ = false; }
    void Flush() override {}
    bool IsOpen() override { return open_; }

   private:
    bool open_ = true;
    TLStreamBuffer* buffer_;
    tl_int32 status_ = 0;
  };

  // A buffer of the allocator (the default heap when null), made at the first write.
  TLSharedMemoryStream(TLKR::TLAllocator* allocator, tl_uint32 capacity, bool growable);
  TLSharedMemoryStream(tl_uint32 capacity, TLKR::TLAllocator* allocator, bool growable)
      : TLSharedMemoryStream(allocator, capacity, growable) {}
  // A fixed caller buffer: not growable.
  TLSharedMemoryStream(void* data, tl_uint32 size);
  ~TLSharedMemoryStream();
  TLSharedMemoryStream(const TLSharedMemoryStream&) = delete;
  TLSharedMemoryStream& operator=(const TLSharedMemoryStream&) = delete;

  SharedMemoryInputStream* GetInputStream() { return &input_; }
  SharedMemoryOutputStream* GetOutputStream() { return &output_; }

 private:
  TLStreamBuffer buffer_;
  SharedMemoryInputStream input_;
  SharedMemoryOutputStream output_;
};

}  // namespace TLIO
