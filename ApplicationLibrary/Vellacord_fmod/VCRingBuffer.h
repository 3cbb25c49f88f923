// The sound manager's message ring: a byte FIFO with wrap-around that any thread
// writes whole messages into and the sound thread drains once per update.
//
// Lock order: the ring's two locks come last; nothing else is taken while one is held.
#pragma once

#include "ApplicationLibrary/Vellacord_fmod/VCMessage.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Sync/TLMutex.h"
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
  // The used-bytes count, read under its own lock (writers read it without the
  // buffer's lock; it may lag the buffer by one write).
  tl_uint32 GetUsedBytes();

  tl_uint32 GetCapacity() const { return capacity_; }
  // Reads taken under the buffer's lock, for tests and debug output.
  tl_uint32 GetReadOffset();
  tl_uint32 GetWriteOffset();

 private:
  void CopyIn(const void* source, tl_uint32 n);
  void CopyOut(void* destination, tl_uint32 n);
  void AdjustCount(tl_int64 delta);

  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
  TLKR::TLAllocator* heap_ = nullptr;
  tl_uint8* storage_ = nullptr;
  tl_uint32 capacity_ = 0;
  tl_uint32 read_ = 0;
  tl_uint32 write_ = 0;
  tl_uint32 used_ = 0;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainMutex> countLock_;
  tl_uint32 usedCount_ = 0;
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
  // Forgets the pending header (the drain's end on a damaged header).
  void ClearPendingHeader() { ClearPending(); }

 private:
  void ClearPending();
  tl_uint8 pending_[kVCMessageHeaderSize] = {};
};

// The sound thread's drain: takes the used bytes at the start, then reads and hands
// every message to handle(context, message) until the bytes taken reach that snapshot,
// so that messages posted meanwhile (by the handlers too) wait for the next drain.
// Messages above kVCMessageMaxSize are skipped; a header below 8 bytes or with a wrong
// code ends the batch. Answers the number of messages handed over.
typedef void (*VCMessageHandler)(void* context, const VCMessageView& message);
tl_uint32 VCDrainMessages(VCMessageRingBuffer& ring, VCMessageHandler handle, void* context);

}  // namespace TLVC
