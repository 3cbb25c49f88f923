/*
 * Turns stream calls into calls on the operator that a file handle currently has active, for input
 * first and then for output. Open stores the handle and opens its operator with mode bits built
 * here; reads, writes and seeks then go through Active, and CopyStatus takes over the operator's
 * result. Without a handle or operator, calls fall back to a neutral answer, and several also set
 * kTLIONotFound. The handle must outlive the stream, since closing and destruction still reach
 * through it.
 */
#include "ClassLibrary/Core/IO/TLFileStream.h"

#include "ClassLibrary/Core/IO/TLFileHandle.h"

namespace TLIO {

// ---- input ----

bool TLFileInputStream::Open(TLFileHandle* file, bool unbuffered) {
  // The operator of the handle held so far is closed before the switch, since nothing here could
  // reach it once file_ changes. Passing the same handle again therefore reopens it.
  if (TLFileOperator* op = Active()) {
    if (op->IsOpen()) op->Close();
  }
  file_ = file;
  return OpenActive(unbuffered);
}

bool TLFileInputStream::IsReadable() {
  TLFileOperator* op = Active();
  return op && op->IsOpen() && GetRemaining() != 0;
}

tl_uint32 TLFileInputStream::GetRemaining() {
  TLFileOperator* op = Active();
  return op ? op->GetRemaining() : 0;
}

tl_int64 TLFileInputStream::Skip(tl_int64 count) {
  TLFileOperator* op = Active();
  // Origin 1 seeks from the current position. A refused seek reports kTLIONotFound whatever the
  // operator's own status is, and success answers the count asked for, not a measured distance.
  if (!op || !op->Seek(true, count, 1)) {
    status_ = kTLIONotFound;
    return 0;
  }
  CopyStatus();
  return count;
}

void TLFileInputStream::Close() {
  if (TLFileOperator* op = Active()) op->Close();
  // With the handle dropped, later calls find no operator until the next Open.
  file_ = nullptr;
  status_ = 0;
}

bool TLFileInputStream::IsOpen() {
  TLFileOperator* op = Active();
  return op && op->IsOpen();
}

tl_uint32 TLFileInputStream::GetBufferAlignment() {
  TLFileOperator* op = Active();
  return op ? op->GetBufferAlignment() : 0;
}

tl_uint32 TLFileInputStream::GetSizeAlignment() {
  TLFileOperator* op = Active();
  // Without an operator the answer is 1, so a caller can still divide or round by it.
  return op ? op->GetSizeAlignment() : 1;
}

bool TLFileInputStream::GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) {
  TLFileOperator* op = Active();
  if (!op) return false;
  const bool result = op->GetAsyncResult(outstanding, transferred);
  CopyStatus();
  return result;
}

bool TLFileInputStream::ReadAsync(void* buffer, tl_int32 count) {
  TLFileOperator* op = Active();
  if (!op) {
    status_ = kTLIONotFound;
    return false;
  }
  const bool result = op->ReadAsync(buffer, count);
  CopyStatus();
  return result;
}

bool TLFileInputStream::Seek(tl_int64 offset, tl_int32 origin) {
  TLFileOperator* op = Active();
  if (!op) {
    status_ = kTLIONotFound;
    return false;
  }
  const bool result = op->Seek(true, offset, origin);
  CopyStatus();
  return result;
}

tl_int64 TLFileInputStream::Tell() {
  TLFileOperator* op = Active();
  return op ? op->Tell() : 0;
}

bool TLFileInputStream::IsEof() {
  TLFileOperator* op = Active();
  // No operator answers false, so a loop that waits only for the end must also check IsOpen.
  return op && op->IsEof();
}

// ---- output ----

TLFileOutputStream::TLFileOutputStream(TLFileHandle* file, bool append, bool unbuffered) : status_(0) {
  // Opens write-only. The result is dropped here, so a caller learns of a failure from IsOpen or
  // GetLastError.
  Open(file, append, unbuffered, true);
}

// Closing also truncates while truncateOnClose_ is set, so destroying an open stream can shorten
// its file.
TLFileOutputStream::~TLFileOutputStream() { Close(); }

TLFileOperator* TLFileOutputStream::Active() const { return file_ ? file_->GetActiveOperator() : nullptr; }

void TLFileOutputStream::CopyStatus() {
  if (TLFileOperator* op = Active()) status_ = op->GetLastError();
}

bool TLFileOutputStream::Open(TLFileHandle* file, bool append, bool unbuffered, bool writeOnly) {
  // Close runs on the old handle, including its truncation, before file_ is replaced.
  if (IsOpen()) Close();
  file_ = file;
  TLFileOperator* op = Active();
  if (!op) {
    status_ = kTLIONotFound;
    return false;
  }
  // For example, a write-only append to an operator with option A gives 0xA + 0x4 + 0x20 = 0x2E.
  tl_uint32 mode = kTLOpenWrite | kTLOpenStream;
  if (append) mode |= kTLOpenAppend;
  if (unbuffered) mode |= kTLOpenUnbuffered;
  if (op->GetFlags() & TLFileOperator::kOptionA) mode |= kTLOpenOptionA;
  if (!writeOnly) mode |= kTLOpenRead;
  const bool opened = op->Open(mode);
  CopyStatus();
  return opened;
}

tl_int32 TLFileOutputStream::Write(const void* buffer, tl_int32 count) {
  TLFileOperator* op = Active();
  if (!op) {
    status_ = kTLIONotFound;
    // A missing operator gives 0, not the -1 of the input stream's Read; the status tells it from
    // an empty write.
    return 0;
  }
  const tl_int32 n = op->Write(buffer, count);
  CopyStatus();
  return n;
}

tl_uint32 TLFileOutputStream::GetWritableSize() {
  TLFileOperator* op = Active();
  return op ? static_cast<tl_uint32>(op->GetMaxTransferSize()) : 0;
}

void TLFileOutputStream::Close() {
  // A handle whose operator is not open stays attached; only the status is cleared.
  if (!IsOpen()) {
    status_ = 0;
    return;
  }
  TLFileOperator* op = Active();
  // Truncation needs the operator's position, so it comes before the close. After a seek back to
  // 100 in a 500-byte file, 100 bytes remain.
  if (truncateOnClose_) op->Truncate();
  op->Close();
  file_ = nullptr;
  status_ = 0;
}

bool TLFileOutputStream::IsOpen() {
  TLFileOperator* op = Active();
  return op && op->IsOpen();
}

tl_uint32 TLFileOutputStream::GetBufferAlignment() {
  TLFileOperator* op = Active();
  return op ? op->GetBufferAlignment() : 0;
}

tl_uint32 TLFileOutputStream::GetSizeAlignment() {
  TLFileOperator* op = Active();
  return op ? op->GetSizeAlignment() : 1;
}

bool TLFileOutputStream::GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) {
  TLFileOperator* op = Active();
  if (!op) {
    status_ = kTLIONotFound;
    return false;
  }
  const bool result = op->GetAsyncResult(outstanding, transferred);
  CopyStatus();
  return result;
}

bool TLFileOutputStream::WriteAsync(const void* buffer, tl_int32 count) {
  TLFileOperator* op = Active();
  if (!op) {
    status_ = kTLIONotFound;
    return false;
  }
  const bool result = op->WriteAsync(buffer, count);
  CopyStatus();
  return result;
}

bool TLFileOutputStream::Seek(tl_int64 offset, tl_int32 origin) {
  TLFileOperator* op = Active();
  if (!op) return false;
  const bool result = op->Seek(false, offset, origin);
  CopyStatus();
  return result;
}

tl_int64 TLFileOutputStream::Tell() {
  TLFileOperator* op = Active();
  return op ? op->Tell() : 0;
}

}  // namespace TLIO
