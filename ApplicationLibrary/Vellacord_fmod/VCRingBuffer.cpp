#include "ApplicationLibrary/Vellacord_fmod/VCRingBuffer.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"

namespace TLVC {

VCRingBuffer::~VCRingBuffer() {
  if (storage_) TLDeallocateToHeap(storage_, heap_);
}

bool VCRingBuffer::Allocate(tl_uint32 size, TLKR::TLAllocator* heap) {
  TLScopedLock guard(lock_);
  if (size == capacity_) return true;
  if (storage_) TLDeallocateToHeap(storage_, heap_);
  heap_ = heap;
  storage_ = static_cast<tl_uint8*>(TLAllocate(size, 128, heap));
  read_ = write_ = used_ = 0;
  capacity_ = storage_ ? size : 0;
  return storage_ != nullptr;
}

void VCRingBuffer::CopyIn(const void* source, tl_uint32 n) {
  const tl_uint8* s = static_cast<const tl_uint8*>(source);
  const tl_uint32 tail = capacity_ - write_;
  if (n > tail) {
    std::memcpy(storage_ + write_, s, tail);
    std::memcpy(storage_, s + tail, n - tail);
    write_ = n - tail;
  } else {
    std::memcpy(storage_ + write_, s, n);
    write_ += n;
  }
}

void VCRingBuffer::CopyOut(void* destination, tl_uint32 n) {
  tl_uint8* d = static_cast<tl_uint8*>(destination);
  const tl_uint32 tail = capacity_ - read_;
  if (n > tail) {
    if (d) {
      std::memcpy(d, storage_ + read_, tail);
      std::memcpy(d + tail, storage_, n - tail);
    }
    read_ = n - tail;
  } else {
    if (d) std::memcpy(d, storage_ + read_, n);
    read_ += n;
  }
}

void VCRingBuffer::AdjustCount(tl_int64 delta) {
  TLScopedLock guard(countLock_);
  usedCount_ = static_cast<tl_uint32>(usedCount_ + delta);
}

bool VCRingBuffer::Write(const void* source, tl_uint32 n) {
  TLScopedLock guard(lock_);
  if (static_cast<tl_uint64>(used_) + n > capacity_) return false;
  CopyIn(source, n);
  used_ += n;
  AdjustCount(n);
  return true;
}

bool VCRingBuffer::Read(void* destination, tl_uint32 n) {
  TLScopedLock guard(lock_);
  // Fewer bytes than asked for would read past what was written: refused whole.
  if (used_ == 0 || n > used_) return false;
  CopyOut(destination, n);
  used_ -= n;
  AdjustCount(-static_cast<tl_int64>(n));
  return true;
}

bool VCRingBuffer::Skip(tl_uint32 n) { return Read(nullptr, n); }

tl_uint32 VCRingBuffer::GetUsedBytes() {
  TLScopedLock guard(countLock_);
  return usedCount_;
}

tl_uint32 VCRingBuffer::GetReadOffset() {
  TLScopedLock guard(lock_);
  return read_;
}

tl_uint32 VCRingBuffer::GetWriteOffset() {
  TLScopedLock guard(lock_);
  return write_;
}

bool VCMessageRingBuffer::PostMessage(const void* message) {
  if (!message) return false;
  const VCMessageView view(message);
  if (view.GetCode() != kVCMessageCode) return false;
  const tl_uint32 size = view.GetSize();
  if (size < kVCMessageHeaderSize || size > GetCapacity()) return false;
  return Write(message, size);
}

void VCMessageRingBuffer::ClearPending() { std::memset(pending_, 0, sizeof pending_); }

bool VCMessageRingBuffer::HasPendingHeader() const { return VCMessageView(pending_).GetCode() == kVCMessageCode; }

tl_uint32 VCMessageRingBuffer::PeekMessageSize() {
  if (Read(pending_, kVCMessageHeaderSize) && HasPendingHeader()) return VCMessageView(pending_).GetSize();
  ClearPending();
  return 0;
}

bool VCMessageRingBuffer::ReadMessage(void* destination, tl_uint32 capacity) {
  if (!HasPendingHeader()) return false;
  const tl_uint32 size = VCMessageView(pending_).GetSize();
  if (size < kVCMessageHeaderSize || size > capacity) return false;
  if (size > kVCMessageHeaderSize &&
      !Read(static_cast<tl_uint8*>(destination) + kVCMessageHeaderSize, size - kVCMessageHeaderSize))
    return false;
  std::memcpy(destination, pending_, kVCMessageHeaderSize);
  ClearPending();
  return true;
}

bool VCMessageRingBuffer::SkipMessage() {
  if (!HasPendingHeader()) return false;
  const tl_uint32 size = VCMessageView(pending_).GetSize();
  if (size < kVCMessageHeaderSize) return false;
  if (size > kVCMessageHeaderSize && !Skip(size - kVCMessageHeaderSize)) return false;
  ClearPending();
  return true;
}

tl_uint32 VCDrainMessages(VCMessageRingBuffer& ring, VCMessageHandler handle, void* context) {
  const tl_uint32 snapshot = ring.GetUsedBytes();
  tl_uint32 processed = 0;
  tl_uint32 handed = 0;
  VCMessage record;
  for (;;) {
    const tl_uint32 size = ring.PeekMessageSize();
    if (size == 0) break;
    if (size < kVCMessageHeaderSize) {  // a damaged header: the batch ends here
      ring.ClearPendingHeader();
      break;
    }
    if (size > kVCMessageMaxSize) {
      if (!ring.SkipMessage()) break;
    } else {
      if (!ring.ReadMessage(record.Data(), kVCMessageMaxSize)) break;
      handle(context, record.View());
      ++handed;
    }
    processed += size;
    if (processed >= snapshot) break;
  }
  return handed;
}

}  // namespace TLVC
