// File streams: read and write a file through the active operator of an engine file
// handle (looked up again on every call). The stream borrows the handle: it closes the
// operator but never frees the handle. After every call that reaches the operator the
// operator's status is copied into the stream.
#pragma once

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/Stream/TLStream.h"

namespace TLIO {

class TLFileInputStream : public TLSeekableInputStream {
 public:
  TLFileInputStream() : status_(kTLIONotFound) {}
  TLFileInputStream(TLFileHandle* file, bool unbuffered) : file_(file), status_(0) { OpenActive(unbuffered); }
  ~TLFileInputStream() override {
    if (TLFileOperator* op = Active()) op->Close();
    file_ = nullptr;
    status_ = 0;
  }
  // Opens the handle's active operator for reading (mode 0x9, 0x10 unbuffered, 0x20
  // for operators with option A).
  bool Open(TLFileHandle* file, bool unbuffered);

  void SetLastError(tl_int32 status) override { status_ = status; }
  tl_int32 GetLastError() override { return status_; }
  tl_int32 Read(void* buffer, tl_int32 count) override {
    TLFileOperator* op = Active();
    if (!op) {
      status_ = kTLIONotFound;
      return -1;
    }
    const tl_int32 n = op->Read(buffer, count);
    CopyStatus();
    return n;
  }
  bool IsReadable() override;
  tl_uint32 GetRemaining() override;
  tl_int64 Skip(tl_int64 count) override;
  void Close() override;
  bool IsOpen() override;
  tl_uint32 GetBufferAlignment() override;
  tl_uint32 GetSizeAlignment() override;
  bool GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) override;
  bool ReadAsync(void* buffer, tl_int32 count) override;
  bool Seek(tl_int64 offset, tl_int32 origin) override;
  tl_int64 Tell() override;
  bool IsEof() override;

 private:
  TLFileOperator* Active() const { return file_ ? file_->GetActiveOperator() : nullptr; }
  void CopyStatus() {
    if (TLFileOperator* op = Active()) status_ = op->GetLastError();
  }
  // Open's work once file_ is the handle: opens its active operator for reading.
  bool OpenActive(bool unbuffered) {
    TLFileOperator* op = Active();
    if (!op) {
      status_ = kTLIONotFound;
      return false;
    }
    tl_uint32 mode = kTLOpenRead | kTLOpenStream;
    if (unbuffered) mode |= kTLOpenUnbuffered;
    if (op->GetFlags() & TLFileOperator::kOptionA) mode |= kTLOpenOptionA;
    const bool opened = op->Open(mode);
    CopyStatus();
    return opened;
  }

  TLFileHandle* file_ = nullptr;
  tl_int32 status_;
};

class TLFileOutputStream : public TLSeekableOutputStream {
 public:
  TLFileOutputStream() : status_(kTLIONotFound) {}
  TLFileOutputStream(TLFileHandle* file, bool append, bool unbuffered);
  ~TLFileOutputStream() override;
  // Opens the handle's active operator for writing (mode 0xA, 0x4 append, 0x10
  // unbuffered, 0x20 for operators with option A, 0x1 unless write-only).
  bool Open(TLFileHandle* file, bool append, bool unbuffered, bool writeOnly);

  void SetLastError(tl_int32 status) override { status_ = status; }
  tl_int32 GetLastError() override { return status_; }
  tl_int32 Write(const void* buffer, tl_int32 count) override;
  tl_uint32 GetWritableSize() override;
  // Cuts the file at the current position first when truncate-on-close is set.
  void Close() override;
  void Flush() override { status_ = 0; }
  bool IsOpen() override;
  tl_uint32 GetBufferAlignment() override;
  tl_uint32 GetSizeAlignment() override;
  bool GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) override;
  bool WriteAsync(const void* buffer, tl_int32 count) override;
  bool Seek(tl_int64 offset, tl_int32 origin) override;
  tl_int64 Tell() override;
  void SetTruncateOnClose(bool truncate) override { truncateOnClose_ = truncate; }

 private:
  TLFileOperator* Active() const;
  void CopyStatus();

  TLFileHandle* file_ = nullptr;
  bool truncateOnClose_ = true;
  tl_int32 status_;
};

}  // namespace TLIO
