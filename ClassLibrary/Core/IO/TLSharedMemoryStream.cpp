/*
 * Moves bytes between two stream objects that share one TLStreamBuffer, with read and write as
 * offsets into its data. Write appends through the buffer, while Read and Skip advance through
 * Consume. Each side has its own open flag, so closing one leaves the other working.
 */
#include "ClassLibrary/Core/IO/TLSharedMemoryStream.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace TLIO {

tl_uint32 TLStreamBuffer::Consume(tl_uint32 n) {
  const tl_uint32 old = read;
  // The sum is 64-bit so a large n cannot wrap. With read 2, write 10 and n 20, wanted is 22, next
  // is held at 10, and 8 is returned after both offsets reset.
  const tl_uint64 wanted = static_cast<tl_uint64>(read) + n;
  const tl_uint32 next = wanted < write ? static_cast<tl_uint32>(wanted) : write;
  const tl_uint32 taken = next - old;
  if (next == write) {
    read = write = 0;
  } else {
    read = next;
  }
  return taken;
}

void TLStreamBuffer::Clear() { read = write = end = 0; }

TLSharedMemoryStream::TLSharedMemoryStream(TLKR::TLAllocator* allocator, tl_uint32 capacity, bool growable)
    : input_(&buffer_), output_(&buffer_) {
  buffer_.allocator = allocator ? allocator : TLGetDefaultHeap();
  buffer_.capacity = capacity;
  buffer_.growable = growable;
}

TLSharedMemoryStream::TLSharedMemoryStream(void* data, tl_uint32 size) : input_(&buffer_), output_(&buffer_) {
  buffer_.data = static_cast<tl_uint8*>(data);
  buffer_.capacity = size;
}

TLSharedMemoryStream::~TLSharedMemoryStream() { buffer_.Release(); }

tl_int32 TLSharedMemoryStream::SharedMemoryInputStream::Read(void* buffer, tl_int32 count) {
  if (!open_) return -1;
  if (count == 0) return 0;
  const tl_uint32 queued = buffer_->write - buffer_->read;
  // A negative count falls through to queued here and is rejected on the next line.
  const tl_uint32 n = count > 0 && static_cast<tl_uint32>(count) < queued ? static_cast<tl_uint32>(count) : queued;
  if (n == 0 || count < 0) return -1;
  // Copy before Consume, which may set read back to 0.
  std::memcpy(buffer, buffer_->data + buffer_->read, n);
  buffer_->Consume(n);
  return static_cast<tl_int32>(n);
}

tl_int64 TLSharedMemoryStream::SharedMemoryInputStream::Skip(tl_int64 count) {
  if (!open_) return 0;
  return buffer_->Consume(static_cast<tl_uint32>(count));
}

tl_int32 TLSharedMemoryStream::SharedMemoryOutputStream::Write(const void* buffer, tl_int32 count) {
  if (!open_ || count <= 0) return 0;
  return static_cast<tl_int32>(buffer_->Write(buffer, static_cast<tl_uint32>(count)));
}

}  // namespace TLIO
