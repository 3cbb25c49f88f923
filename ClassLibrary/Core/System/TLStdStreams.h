// The standard input, output and error streams as engine streams. Each holder offers
// a narrow and a wide adapter behind one lock: Acquire (choosing narrow or wide),
// reads or writes on the returned adapter, Release.
//
// This platform has one byte stream per standard stream, and terminals take UTF-8:
// the narrow output adapter converts Shift-JIS text, the wide one UTF-16 text, to
// UTF-8 as it writes; the wide input adapter decodes UTF-8 into UTF-16 units and the
// narrow one passes bytes unchanged. Read and Write return the count asked for;
// short reads and failed writes show only in the library stream's own state.
#pragma once

#include <iosfwd>

#include "ClassLibrary/Core/Stream/TLStream.h"
#include "ClassLibrary/Core/Kernel/Sync/TLMutex.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLSY {

// Output adapter over one library stream; wide selects UTF-16 input text.
class StdOStreamAdapter : public TLIO::TLOutputStream {
 public:
  StdOStreamAdapter(std::ostream* stream, bool wide) : stream_(stream), wide_(wide) {}
  void SetLastError(tl_int32 error) override { lastError_ = error; }
  tl_int32 GetLastError() override { return lastError_; }
  // Writes count bytes (a wide adapter: count / 2 UTF-16 units); returns count.
  tl_int32 Write(const void* buffer, tl_int32 count) override;
  tl_uint32 GetWritableSize() override { return 0xFFFFFFFFu; }  // unknown
  void Close() override {}
  void Flush() override;
  bool IsOpen() override { return true; }
  tl_uint32 GetBufferAlignment() override { return 0; }
  tl_uint32 GetSizeAlignment() override { return 1; }
  bool GetAsyncResult(tl_uint32*, tl_uint32*) override {
    lastError_ = -2;
    return false;
  }
  bool WriteAsync(const void*, tl_int32) override {
    lastError_ = -2;
    return false;
  }

 private:
  std::ostream* stream_;
  bool wide_;
  tl_int32 lastError_ = 0;
  unsigned char pendingLead_ = 0;  // a Shift-JIS lead byte that ended the last write
  tl_wchar pendingHigh_ = 0;       // a high surrogate that ended the last write
};

class StdIStreamAdapter : public TLIO::TLInputStream {
 public:
  StdIStreamAdapter(std::istream* stream, bool wide) : stream_(stream), wide_(wide) {}
  void SetLastError(tl_int32 error) override { lastError_ = error; }
  tl_int32 GetLastError() override { return lastError_; }
  // Reads up to count bytes (a wide adapter: count / 2 UTF-16 units); returns count.
  tl_int32 Read(void* buffer, tl_int32 count) override;
  bool IsReadable() override { return true; }
  tl_uint32 GetRemaining() override { return 0xFFFFFFFFu; }  // unknown
  tl_int64 Skip(tl_int64 count) override;
  void Close() override {}
  bool IsOpen() override { return true; }
  tl_uint32 GetBufferAlignment() override { return 0; }
  tl_uint32 GetSizeAlignment() override { return 1; }
  bool GetAsyncResult(tl_uint32*, tl_uint32*) override {
    lastError_ = -2;
    return false;
  }
  bool ReadAsync(void*, tl_int32) override {
    lastError_ = -2;
    return false;
  }

 private:
  tl_int32 ReadUnit(tl_wchar* unit);

  std::istream* stream_;
  bool wide_;
  tl_int32 lastError_ = 0;
  tl_wchar pendingLow_ = 0;  // the second unit of a character read as a surrogate pair
};

class TLStdOutputStream {
 public:
  // Time-out in milliseconds (0: try once; -1: no limit). Null when the lock was
  // not taken; else the wide or the narrow adapter.
  virtual StdOStreamAdapter* Acquire(tl_int32 milliseconds, bool wide) = 0;
  virtual void Release() = 0;
  virtual ~TLStdOutputStream() {}
};

class TLStdInputStream {
 public:
  virtual StdIStreamAdapter* Acquire(tl_int32 milliseconds, bool wide) = 0;
  virtual void Release() = 0;
  virtual ~TLStdInputStream() {}
};

class TLStdOutputStreamImpl : public TLStdOutputStream {
 public:
  explicit TLStdOutputStreamImpl(std::ostream* stream);
  ~TLStdOutputStreamImpl() override;
  StdOStreamAdapter* Acquire(tl_int32 milliseconds, bool wide) override;
  void Release() override;

 private:
  StdOStreamAdapter narrow_;
  StdOStreamAdapter wide_;
  TLKR::TLPlainMutex mutex_;
};

class TLStdInputStreamImpl : public TLStdInputStream {
 public:
  explicit TLStdInputStreamImpl(std::istream* stream);
  ~TLStdInputStreamImpl() override;
  StdIStreamAdapter* Acquire(tl_int32 milliseconds, bool wide) override;
  void Release() override;

 private:
  StdIStreamAdapter narrow_;
  StdIStreamAdapter wide_;
  TLKR::TLPlainMutex mutex_;
};

}  // namespace TLSY
