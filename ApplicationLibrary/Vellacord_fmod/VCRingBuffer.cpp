/*
 * Moves variable-length messages through a fixed circular byte store. PostMessage checks a
 * message's header and hands the bytes to Write; the reader either takes one message at a time,
 * PeekMessageSize followed by ReadMessage or SkipMessage, or takes runs through TakeMessages, and
 * VCDrainMessages combines both. The offsets and used_ change under lock_, while the private copy
 * steps neither lock nor check bounds, so their callers do both first. The pending header is also
 * touched with no lock held, so reading belongs to one thread.
 */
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
  // Queued bytes and both offsets survive a call with the unchanged size.
  if (size == capacity_) return true;
  // The old block goes back to the heap it came from, so this must happen before heap_ is
  // overwritten.
  if (storage_) TLDeallocateToHeap(storage_, heap_);
  heap_ = heap;
  storage_ = static_cast<tl_uint8*>(TLAllocate(size, 128, heap));
  read_ = write_ = used_ = 0;
  // After a failed allocation the capacity is 0: Write then refuses any bytes, and a retry with
  // the same size is not mistaken for work already done.
  capacity_ = storage_ ? size : 0;
  return storage_ != nullptr;
}

// With capacity 16 and write_ at 12, 8 bytes split into 4 at the end and 4 at the start, leaving
// write_ at 4. Writing 4 instead leaves write_ at 16, one past the end; the next copy then finds a
// tail of 0 and starts at the front.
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

// A null destination drops the bytes by moving read_ alone. used_ is left to the caller, so that
// TakeMessages can remove many messages and publish the count once.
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

// Under the buffer's lock: the count follows used.
void VCRingBuffer::PublishCount() { usedCount_.store(used_, std::memory_order_release); }

void VCRingBuffer::Peek(tl_uint8* destination, tl_uint32 n) const {
  const tl_uint32 tail = capacity_ - read_;
  if (n > tail) {
    std::memcpy(destination, storage_ + read_, tail);
    std::memcpy(destination + tail, storage_, n - tail);
  } else {
    std::memcpy(destination, storage_ + read_, n);
  }
}

VCRingBuffer::Take VCRingBuffer::TakeMessages(tl_uint8* out, tl_uint32 outSize, tl_uint32 budget) {
  Take take;
  TLScopedLock guard(lock_);
  while (take.consumed < budget && used_ >= kVCMessageHeaderSize) {
    tl_uint8 header[kVCMessageHeaderSize];
    // The header is only looked at here, so a message that is incomplete or does not fit in out
    // stays whole in the ring.
    Peek(header, kVCMessageHeaderSize);
    const VCMessageView view(header);
    const tl_uint32 size = view.GetSize();
    if (view.GetCode() != kVCMessageCode || size < kVCMessageHeaderSize) {
      // The size of such a header cannot be used to find the next message, so just the header's
      // bytes are dropped.
      CopyOut(nullptr, kVCMessageHeaderSize);
      used_ -= kVCMessageHeaderSize;
      take.consumed += kVCMessageHeaderSize;
      take.damaged = true;
      break;
    }
    if (size > used_) break;
    if (size <= kVCMessageMaxSize) {
      // Stops before the message that would overflow out; it comes first in the next run.
      if (take.copied + size > outSize) break;
      CopyOut(out + take.copied, size);
      take.copied += size;
    } else {
      CopyOut(nullptr, size);
    }
    used_ -= size;
    take.consumed += size;
  }
  if (take.consumed) PublishCount();
  return take;
}

bool VCRingBuffer::Write(const void* source, tl_uint32 n) {
  TLScopedLock guard(lock_);
  // The sum is taken in 64 bits: 16 used plus 0xFFFFFFF8 would wrap to 8 in 32 bits and pass the
  // test.
  if (static_cast<tl_uint64>(used_) + n > capacity_) return false;
  CopyIn(source, n);
  used_ += n;
  PublishCount();
  return true;
}

// Asking an empty buffer for 0 bytes also answers false, which is why ReadMessage and SkipMessage
// make no call for a message that is only a header.
bool VCRingBuffer::Read(void* destination, tl_uint32 n) {
  TLScopedLock guard(lock_);
  // Fewer bytes than asked for would read past what was written: refused whole.
  if (used_ == 0 || n > used_) return false;
  CopyOut(destination, n);
  used_ -= n;
  PublishCount();
  return true;
}

bool VCRingBuffer::Skip(tl_uint32 n) { return Read(nullptr, n); }

tl_uint32 VCRingBuffer::GetUsedBytes() { return usedCount_.load(std::memory_order_acquire); }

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

// The header leaves the ring here, even one with a wrong code. After a nonzero answer the ring
// stands at the payload, so ReadMessage or SkipMessage has to come before the next peek.
tl_uint32 VCMessageRingBuffer::PeekMessageSize() {
  if (Read(pending_, kVCMessageHeaderSize) && HasPendingHeader()) return VCMessageView(pending_).GetSize();
  ClearPending();
  return 0;
}

bool VCMessageRingBuffer::ReadMessage(void* destination, tl_uint32 capacity) {
  if (!HasPendingHeader()) return false;
  const tl_uint32 size = VCMessageView(pending_).GetSize();
  if (size < kVCMessageHeaderSize || size > capacity) return false;
  // The payload is fetched before the pending header is cleared, so a failed read leaves the
  // header pending for another try.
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
  // A header already read through PeekMessageSize is finished first.
  if (ring.HasPendingHeader()) {
    VCMessage record;
    tl_uint8 header[kVCMessageHeaderSize];
    ring.CopyPendingHeader(header);
    const tl_uint32 size = VCMessageView(header).GetSize();
    if (size < kVCMessageHeaderSize) {
      ring.ClearPendingHeader();
      return 0;
    }
    if (size > kVCMessageMaxSize) {
      if (!ring.SkipMessage()) return 0;
    } else {
      if (!ring.ReadMessage(record.Data(), kVCMessageMaxSize)) return 0;
      handle(context, record.View());
      ++handed;
    }
    processed += size;
  }
  // Whole messages come out in runs, one lock for each run of up to a chunk of bytes,
  // and are executed with no lock held.
  alignas(8) tl_uint8 chunk[4 * kVCMessageMaxSize];
  // The chunk holds several messages of the largest accepted size, so an empty chunk has room for
  // whichever accepted message comes next.
  while (processed < snapshot) {
    const auto take = ring.TakeMessages(chunk, sizeof chunk, snapshot - processed);
    for (tl_uint32 at = 0; at < take.copied;) {
      const VCMessageView message(chunk + at);
      handle(context, message);
      ++handed;
      at += message.GetSize();
    }
    processed += take.consumed;
    // Messages copied ahead of a damaged header have been handled by now. A run that consumed
    // nothing means the next message is not complete, and looping on would never end.
    if (take.damaged || take.consumed == 0) break;
  }
  return handed;
}

}  // namespace TLVC
