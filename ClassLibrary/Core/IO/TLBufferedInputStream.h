// An input stream that reads an inner stream in large pieces through a stream buffer.
// It has no status of its own: GetLastError is the inner stream's (-1 without one).
#pragma once

#include "ClassLibrary/Core/IO/TLMemoryStream.h"

namespace TLIO {

class TLBufferedInputStream : public TLPseudoAsyncInputStream {
 public:
  TLBufferedInputStream() {}
  // A buffer of the allocator, taken at the first fill; panics for a null allocator or
  // a zero capacity.
  TLBufferedInputStream(TLInputStream* inner, TLKR::TLAllocator* allocator, tl_uint32 capacity, bool growable);
  TLBufferedInputStream(TLInputStream* inner, tl_uint32 capacity, bool growable, TLKR::TLAllocator* allocator);
  // A fixed caller buffer; panics for a null buffer or a zero size.
  TLBufferedInputStream(TLInputStream* inner, void* data, tl_uint32 size);
  ~TLBufferedInputStream() override;
  TLBufferedInputStream(const TLBufferedInputStream&) = delete;
  TLBufferedInputStream& operator=(const TLBufferedInputStream&) = delete;

  // Binds the inner stream, then installs the buffer; false (buffer untouched) when
  // the stream already has one or the new one is null or empty.
  bool Open(TLInputStream* inner, TLKR::TLAllocator* allocator, tl_uint32 capacity, bool growable);
  bool Open(TLInputStream* inner, tl_uint32 capacity, bool growable, TLKR::TLAllocator* allocator) {
    return Open(inner, allocator, capacity, growable);
  }
  bool Open(TLInputStream* inner, void* data, tl_uint32 size);
  // Unbinds the inner stream and frees an allocator-owned buffer.
  bool Release();

  void SetLastError(tl_int32) override {}
  tl_int32 GetLastError() override { return inner_ ? inner_->GetLastError() : -1; }
  // Fewer bytes than asked only at the inner stream's end; -1 after that.
  tl_int32 Read(void* buffer, tl_int32 count) override;
  bool IsReadable() override;
  tl_uint32 GetRemaining() override;
  tl_int64 Skip(tl_int64 count) override;
  // Drops the unread bytes and closes the inner stream.
  void Close() override;
  bool IsOpen() override { return inner_ && inner_->IsOpen(); }

 private:
  void Drop() { buffer_.read = buffer_.write = buffer_.end = 0; }
  tl_uint32 Unread() const { return buffer_.write - buffer_.read; }

  TLInputStream* inner_ = nullptr;
  bool endSeen_ = false;
  TLStreamBuffer buffer_;
};

}  // namespace TLIO
