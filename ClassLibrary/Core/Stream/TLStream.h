// The stream interfaces every byte of the engine moves through, their seekable forms,
// the pseudo-asynchronous bases for streams that only work synchronously, and the
// padding write of the seekable output streams. Status codes: TLIOStatus.
#pragma once

#include "ClassLibrary/Core/Stream/TLIOTypes.h"

namespace TLIO {

class TLInputStream {
 public:
  virtual void SetLastError(tl_int32 status) = 0;
  virtual ~TLInputStream() {}
  virtual tl_int32 GetLastError() = 0;
  // Bytes read; 0 for a count of 0; -1 when closed or nothing could be read.
  virtual tl_int32 Read(void* buffer, tl_int32 count) = 0;
  virtual bool IsReadable() = 0;
  virtual tl_uint32 GetRemaining() = 0;
  virtual tl_int64 Skip(tl_int64 count) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() = 0;
  virtual tl_uint32 GetBufferAlignment() = 0;
  virtual tl_uint32 GetSizeAlignment() = 0;
  // True with 0 outstanding: finished (transferred holds the count); true with bytes
  // outstanding: still running; false: nothing to report, or the transfer failed.
  virtual bool GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) = 0;
  virtual bool ReadAsync(void* buffer, tl_int32 count) = 0;
};

class TLSeekableInputStream : public TLInputStream {
 public:
  // Origins: 0 begin, 1 current, 2 end; any other fails without moving.
  virtual bool Seek(tl_int64 offset, tl_int32 origin) = 0;
  virtual tl_int64 Tell() = 0;
  virtual bool IsEof() = 0;
};

class TLOutputStream {
 public:
  virtual void SetLastError(tl_int32 status) = 0;
  virtual ~TLOutputStream() {}
  virtual tl_int32 GetLastError() = 0;
  // Bytes written (0 on failure).
  virtual tl_int32 Write(const void* buffer, tl_int32 count) = 0;
  virtual tl_uint32 GetWritableSize() = 0;
  virtual void Close() = 0;
  virtual void Flush() = 0;
  virtual bool IsOpen() = 0;
  virtual tl_uint32 GetBufferAlignment() = 0;
  virtual tl_uint32 GetSizeAlignment() = 0;
  virtual bool GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) = 0;
  virtual bool WriteAsync(const void* buffer, tl_int32 count) = 0;
};

class TLSeekableOutputStream : public TLOutputStream {
 public:
  virtual bool Seek(tl_int64 offset, tl_int32 origin) = 0;
  virtual tl_int64 Tell() = 0;
  virtual void SetTruncateOnClose(bool truncate) = 0;
  // Writes fill bytes up to the next multiple of the alignment (a power of two);
  // returns the count written, 0 for an alignment that is not a power of two.
  virtual tl_uint32 WritePadding(tl_uint32 alignment, tl_uint8 fill);

  bool SeekInt32(tl_int32 offset, tl_int32 origin) { return Seek(static_cast<tl_int64>(offset), origin); }
};

class TLPseudoAsyncInputStream : public TLInputStream {
 public:
  tl_uint32 GetBufferAlignment() override { return 1; }
  tl_uint32 GetSizeAlignment() override { return 1; }
  bool GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) override;
  bool ReadAsync(void* buffer, tl_int32 count) override;

 protected:
  tl_int32 lastAsyncCount_ = 0;
};

class TLPseudoAsyncOutputStream : public TLOutputStream {
 public:
  tl_uint32 GetBufferAlignment() override { return 1; }
  tl_uint32 GetSizeAlignment() override { return 1; }
  bool GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) override;
  bool WriteAsync(const void* buffer, tl_int32 count) override;

 protected:
  tl_int32 lastAsyncCount_ = 0;
};

}  // namespace TLIO
