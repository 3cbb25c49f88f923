// The sound manager's message ring: a byte FIFO with wrap-around that any thread
// writes whole messages into and the sound thread drains once per update.
//
// Lock order: the ring's lock comes last; nothing else is taken while it is held.
#pragma once

#include <atomic>

#include "ApplicationLibrary/Vellacord_fmod/VCMessage.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLKR {
class TLAllocator;
}

namespace TLVC {

class VCRingBuffer {
 public:
  VCRingBuffer() {}
  VCRingBuffer(const VCRingBuffer&) = delete;
  VCRingBuffer& operator=(const VCRingBuffer&) = delete;
  virtual ~VCRingBuffer();

  // Gives the buffer size bytes of storage (128-byte aligned) from the heap, emptied;
  // true at once when size is the current capacity. The used-bytes count stays.
  bool Allocate(tl_uint32 size, TLKR::TLAllocator* heap);
  // Writes all n bytes or nothing (false when they do not fit).
  bool Write(const void* source, tl_uint32 n);
  // Copies out (or drops) n bytes; false when the buffer is empty or holds fewer.
  bool Read(void* destination, tl_uint32 n);
  bool Skip(tl_uint32 n);
  // The used-bytes count, kept beside the buffer's own so that writers read it without
  // the buffer's lock (it may lag the buffer by one write or read).
  tl_uint32 GetUsedBytes();

  tl_uint32 GetCapacity() const { return capacity_; }
  // Reads taken under the buffer's lock, for tests and debug output.
  tl_uint32 GetReadOffset();
  tl_uint32 GetWriteOffset();

 protected:
  // The reader's batch step (see VCMessageRingBuffer::TakeMessages).
  struct Take {
    tl_uint32 copied = 0;    // bytes of whole messages copied out
    tl_uint32 consumed = 0;  // bytes taken from the ring (copied, skipped or damaged)
    bool damaged = false;    // a header with a wrong code or a size below 8 was taken
  };
  Take TakeMessages(tl_uint8* out, tl_uint32 outSize, tl_uint32 budget);

 private:
  void Peek(tl_uint8* destination, tl_uint32 n) const;
  void CopyIn(const void* source, tl_uint32 n);
  void CopyOut(void* destination, tl_uint32 n);
  void PublishCount();

  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
  TLKR::TLAllocator* heap_ = nullptr;
  tl_uint8* storage_ = nullptr;
  tl_uint32 capacity_ = 0;
  tl_uint32 read_ = 0;
  tl_uint32 write_ = 0;
  tl_uint32 used_ = 0;
  // An atomic in place of a second lock: the same answer without a kernel mutex per
  // write and read.
  std::atomic<tl_uint32> usedCount_{0};
};

class VCMessageRingBuffer : public VCRingBuffer {
 public:
  // Queues the whole message; false for null, a code other than "VCMS", a size below
  // the header's or above the capacity, or a full buffer.
  bool PostMessage(const void* message);
  template <tl_uint32 N>
  bool PostMessage(const VCMessageRecord<N>& message) {
    return PostMessage(static_cast<const void*>(message.Data()));
  }
  // Reads the next header into the pending header and answers its size; 0 (and no
  // pending header) when the buffer is empty or the header's code is wrong.
  tl_uint32 PeekMessageSize();
  // Copies the pending message (header and payload) into destination; false unless a
  // header is pending and its size is at least the header's and at most capacity.
  bool ReadMessage(void* destination, tl_uint32 capacity);
  // Drops the payload of the pending message.
  bool SkipMessage();
  bool HasPendingHeader() const;
  // Under one lock, moves whole messages into out (outSize bytes) until consumed bytes
  // reach budget, out is full or the ring is empty: messages above the reader's limit
  // are dropped in place; a damaged header is taken and ends the step.
  using VCRingBuffer::TakeMessages;
  // Forgets the pending header (the drain's end on a damaged header).
  void ClearPendingHeader() { ClearPending(); }
  void CopyPendingHeader(tl_uint8* out) const {
    for (tl_uint32 i = 0; i < kVCMessageHeaderSize; ++i) out[i] = pending_[i];
  }

 private:
  void ClearPending();
  tl_uint8 pending_[kVCMessageHeaderSize] = {};
};

// The sound thread's drain: takes the used bytes at the start, then reads and hands
// every message to handle(context, message) until the bytes taken reach that snapshot,
// so that messages posted meanwhile (by the handlers too) wait for the next drain.
// Messages above kVCMessageMaxSize are skipped; a header below 8 bytes or with a wrong
// code ends the batch. Messages come out in runs under one lock each and are handled
// with no lock held. Answers the number of messages handed over.
typedef void (*VCMessageHandler)(void* context, const VCMessageView& message);
tl_uint32 VCDrainMessages(VCMessageRingBuffer& ring, VCMessageHandler handle, void* context);

}  // namespace TLVC
