// Memory streams: an input stream over a caller's bytes, and an output stream over a
// caller's buffer or over a stream buffer that grows through an allocator.
#pragma once

#include "ClassLibrary/Core/Stream/TLStream.h"

namespace TLIO {

// Bytes between a read and a write offset in one block; grows through its allocator
// (by the step, or doubling for step 0) or compacts.
struct TLStreamBuffer {
  TLKR::TLAllocator* allocator = nullptr;
  tl_uint8* data = nullptr;
  tl_uint32 capacity = 0;
  bool growable = false;
  tl_uint32 read = 0;
  tl_uint32 write = 0;
  tl_uint32 end = 0;
  tl_uint32 step = 0;

  // n writable bytes at the write offset, or null.
  tl_uint8* Reserve(tl_uint32 n);
  void Grow(tl_uint32 n);
  tl_uint32 Write(const void* source, tl_uint32 n);
  tl_uint32 Advance(tl_uint32 n);
  bool Seek(tl_int64 offset, tl_int32 origin);
  // Takes up to n unread bytes; both offsets return to 0 when nothing is left unread.
  // The bytes taken.
  tl_uint32 Consume(tl_uint32 n);
  void Clear();
  void Release();
};

class TLMemoryInputStream : public TLSeekableInputStream {
 public:
  TLMemoryInputStream() {}
  TLMemoryInputStream(const void* data, tl_uint32 size);
  bool Open(const void* data, tl_uint32 size);

  void SetLastError(tl_int32 status) override { status_ = status; }
  tl_int32 GetLastError() override { return status_; }
  tl_int32 Read(void* buffer, tl_int32 count) override;
  bool IsReadable() override;
  tl_uint32 GetRemaining() override;
  tl_int64 Skip(tl_int64 count) override;
  void Close() override;
  bool IsOpen() override { return open_; }
  tl_uint32 GetBufferAlignment() override { return 1; }
  tl_uint32 GetSizeAlignment() override { return 1; }
  bool GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) override;
  bool ReadAsync(void* buffer, tl_int32 count) override;
  bool Seek(tl_int64 offset, tl_int32 origin) override;
  tl_int64 Tell() override { return position_; }
  bool IsEof() override;

 private:
  tl_uint32 size_ = 0;
  const tl_uint8* data_ = nullptr;
  tl_int64 position_ = 0;
  tl_int32 lastAsyncCount_ = 0;
  bool open_ = false;
  tl_int32 status_ = 0;
};

class TLMemoryOutputStream : public TLSeekableOutputStream {
 public:
  TLMemoryOutputStream() {}
  // A fixed buffer; the whole of it counts as written.
  TLMemoryOutputStream(void* data, tl_uint32 size);
  // A buffer from the allocator (the default heap when null), made at the first write.
  TLMemoryOutputStream(TLKR::TLAllocator* allocator, tl_uint32 capacity, bool growable, tl_uint32 step);
  ~TLMemoryOutputStream() override;
  bool Open(void* data, tl_uint32 size);
  bool Open(TLKR::TLAllocator* allocator, tl_uint32 capacity, bool growable, tl_uint32 step);

  void SetLastError(tl_int32 status) override { status_ = status; }
  tl_int32 GetLastError() override { return status_; }
  tl_int32 Write(const void* buffer, tl_int32 count) override;
  tl_uint32 GetWritableSize() override { return buffer_.capacity - buffer_.write; }
  void Close() override;
  void Flush() override {}
  bool IsOpen() override { return buffer_.allocator != nullptr || buffer_.data != nullptr; }
  tl_uint32 GetBufferAlignment() override { return 1; }
  tl_uint32 GetSizeAlignment() override { return 1; }
  bool GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) override;
  bool WriteAsync(const void* buffer, tl_int32 count) override;
  bool Seek(tl_int64 offset, tl_int32 origin) override { return buffer_.Seek(offset, origin); }
  tl_int64 Tell() override { return static_cast<tl_int64>(buffer_.write) - static_cast<tl_int64>(buffer_.read); }
  void SetTruncateOnClose(bool) override {}

  const TLStreamBuffer& GetBuffer() const { return buffer_; }
  const tl_uint8* GetData() const { return buffer_.data; }

 private:
  TLStreamBuffer buffer_;
  tl_int32 lastAsyncCount_ = 0;
  tl_int32 status_ = 0;
};

}  // namespace TLIO
