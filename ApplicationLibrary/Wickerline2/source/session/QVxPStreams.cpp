/*
 * Carries whole messages over a byte stream by putting a length, high byte first, in front of each
 * one. The output side keeps at most one frame that the connection has not fully taken, and
 * FlushPending must be called until it is gone. The input side collects one message at a time in
 * Receive, and Read and Skip then consume it. Both sides fetch the connection's stream from the
 * socket at each use, share a lock supplied from outside that must outlive them, and lose their
 * socket in Detach.
 */
#include "ApplicationLibrary/Wickerline2/source/session/QVxPStreams.h"

#include <algorithm>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Stream/TLIOTypes.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Extended/Network/Source/TLSocket.h"

namespace {

constexpr tl_uint32 kBufferAlignment = 16;

tl_uint8* AllocateBuffer(tl_uint32 size) {
  return static_cast<tl_uint8*>(TLAllocate(size, kBufferAlignment, TLWLD::GetMiddlewareHeap()));
}

// Takes the pointer by reference and clears it, because a null pending_ or message_ is how the
// streams know that no buffer is held.
void FreeBuffer(tl_uint8*& block) {
  if (block) TLDeallocate(block);
  block = nullptr;
}

}  // namespace

// ---- output ----

TLWLD::QVxPOutputStream::QVxPOutputStream(TLNW::TLSocket* socket, tl_int32 connection, LightMutex* lock)
    : socket_(socket), connection_(connection), lock_(lock) {}

TLWLD::QVxPOutputStream::~QVxPOutputStream() {
  TLScopedLock guard(*lock_);
  ClearPendingLocked();
}

TLIO::TLOutputStream* TLWLD::QVxPOutputStream::Connection() {
  return socket_ ? socket_->GetOutputStream(connection_) : nullptr;
}

void TLWLD::QVxPOutputStream::ClearPendingLocked() {
  FreeBuffer(pending_);
  pendingSize_ = 0;
  pendingSent_ = 0;
}

tl_int32 TLWLD::QVxPOutputStream::Write(const void* buffer, tl_int32 count) {
  TLScopedLock guard(*lock_);
  lastError_ = 0;
  if (!buffer || count <= 0) return 0;
  // The length has two bytes in the frame, so size is limited before anything is built.
  // kTLIORefused tells this case from a 0 with no error, such as when an earlier frame is still
  // waiting.
  if (static_cast<tl_uint32>(count) > kFrameLargestMessage) {
    lastError_ = TLIO::kTLIORefused;
    return 0;
  }
  // A second frame must not start before the first is out completely, or their bytes would mix.
  if (pending_) return 0;
  TLIO::TLOutputStream* out = Connection();
  if (!out) return 0;
  const tl_uint32 size = static_cast<tl_uint32>(count);
  const tl_uint32 frameSize = size + kFrameHeaderSize;
  tl_uint8* frame = AllocateBuffer(frameSize);
  if (!frame) return 0;
  // A size of 300 is stored as 1 and 44; the receiver computes 1 * 256 + 44 = 300.
  frame[0] = static_cast<tl_uint8>(size >> 8);
  frame[1] = static_cast<tl_uint8>(size);
  std::memcpy(frame + kFrameHeaderSize, buffer, size);
  tl_uint32 sent = 0;
  if (out->GetWritableSize() >= frameSize) {
    tl_int32 written = out->Write(frame, static_cast<tl_int32>(frameSize));
    // A negative result counts as nothing sent, and the frame is then kept like one that found no
    // room.
    sent = written > 0 ? std::min(static_cast<tl_uint32>(written), frameSize) : 0;
    if (sent == frameSize) {
      out->Flush();
      FreeBuffer(frame);
      return count;
    }
  }
  // Kept whole and sent in pieces as the connection takes them.
  pending_ = frame;
  pendingSize_ = frameSize;
  pendingSent_ = sent;
  SendPendingLocked(out);
  // The full count is returned even if bytes are still waiting: the message is accepted, and the
  // caller must not write it again.
  return count;
}

void TLWLD::QVxPOutputStream::SendPendingLocked(TLIO::TLOutputStream* out) {
  if (!pending_ || !out) return;
  tl_uint32 free = out->GetWritableSize();
  // The length goes out with at least one payload byte while it has not started.
  if (free == 0 || (pendingSent_ == 0 && free < kFrameHeaderSize)) return;
  // With 1000 bytes in the frame, 600 sent, 300 free and a limit of 500, the piece is 300 and 100
  // bytes remain for a later call.
  const tl_uint32 piece = std::min({free, pendingSize_ - pendingSent_, pieceLimit_});
  // A refused piece lowers the limit to half of what was tried, so 800 becomes 400, but not below
  // the header size. The frame stays pending for the next call.
  tl_int32 written = out->Write(pending_ + pendingSent_, static_cast<tl_int32>(piece));
  if (written > 0) {
    pendingSent_ += std::min(static_cast<tl_uint32>(written), piece);
    out->Flush();
  } else if (out->GetLastError() == TLIO::kTLIORefused && pieceLimit_ > kFrameHeaderSize) {
    // The connection refuses pieces this large for its peer: smaller ones next time.
    pieceLimit_ = std::max<tl_uint32>(kFrameHeaderSize, std::min(pieceLimit_, piece) / 2);
  }
  if (pendingSent_ >= pendingSize_) ClearPendingLocked();
}

void TLWLD::QVxPOutputStream::FlushPending() {
  TLScopedLock guard(*lock_);
  if (!pending_) return;
  SendPendingLocked(Connection());
}

void TLWLD::QVxPOutputStream::Detach() {
  TLScopedLock guard(*lock_);
  socket_ = nullptr;
  // The unsent rest of a frame is dropped, since without a socket it can no longer go out.
  ClearPendingLocked();
}

bool TLWLD::QVxPOutputStream::HasPending() {
  TLScopedLock guard(*lock_);
  return pending_ != nullptr;
}

tl_uint32 TLWLD::QVxPOutputStream::GetStatus() {
  TLScopedLock guard(*lock_);
  return pending_ ? 0 : kFrameStatusWritable;
}

tl_uint32 TLWLD::QVxPOutputStream::GetWritableSize() {
  TLScopedLock guard(*lock_);
  if (pending_) return 0;
  TLIO::TLOutputStream* out = Connection();
  if (!out) return 0;
  tl_uint32 free = out->GetWritableSize();
  // The comparison keeps the unsigned subtraction from wrapping when the free space does not
  // exceed the header.
  return free > kFrameHeaderSize ? std::min<tl_uint32>(free - kFrameHeaderSize, kFrameLargestMessage) : 0;
}

bool TLWLD::QVxPOutputStream::IsOpen() {
  TLScopedLock guard(*lock_);
  TLIO::TLOutputStream* out = Connection();
  return out && out->IsOpen();
}

// ---- input ----

TLWLD::QVxPInputStream::QVxPInputStream(TLNW::TLSocket* socket, tl_int32 connection, LightMutex* lock)
    : socket_(socket), connection_(connection), lock_(lock) {}

TLWLD::QVxPInputStream::~QVxPInputStream() {
  TLScopedLock guard(*lock_);
  FreeBuffer(message_);
}

TLIO::TLInputStream* TLWLD::QVxPInputStream::Connection() {
  return socket_ ? socket_->GetInputStream(connection_) : nullptr;
}

void TLWLD::QVxPInputStream::DropMessageLocked() {
  FreeBuffer(message_);
  messageSize_ = 0;
  received_ = 0;
  readPosition_ = 0;
}

void TLWLD::QVxPInputStream::Receive() {
  TLScopedLock guard(*lock_);
  ReceiveLocked();
}

void TLWLD::QVxPInputStream::ReceiveLocked() {
  TLIO::TLInputStream* in = Connection();
  if (!in) return;
  // Every pass of the loop consumes at least one byte or ends it.
  while (!IsReadyLocked()) {
    const tl_uint32 available = in->GetRemaining();
    if (available == 0) return;
    if (discarding_) {
      tl_int64 skipped = in->Skip(std::min(available, discarding_));
      if (skipped <= 0) return;
      discarding_ -= static_cast<tl_uint32>(std::min<tl_int64>(skipped, discarding_));
      continue;
    }
    if (message_) {
      // Reads no further than the current message; the bytes behind it belong to the next frame's
      // length.
      const tl_uint32 want = std::min(available, messageSize_ - received_);
      tl_int32 got = in->Read(message_ + received_, static_cast<tl_int32>(want));
      if (got <= 0) return;
      received_ += std::min(static_cast<tl_uint32>(got), want);
      continue;
    }
    // The length, which may arrive a byte at a time.
    const tl_uint32 want = std::min(available, kFrameHeaderSize - headerHave_);
    tl_int32 got = in->Read(header_ + headerHave_, static_cast<tl_int32>(want));
    if (got <= 0) return;
    headerHave_ += std::min(static_cast<tl_uint32>(got), want);
    if (headerHave_ < kFrameHeaderSize) continue;
    // Reset at once so that the next frame's length is collected from the start; the two bytes in
    // header_ remain valid for the line below.
    headerHave_ = 0;
    const tl_uint32 size = (static_cast<tl_uint32>(header_[0]) << 8) | header_[1];
    if (size == 0) {
      if (droppedEmpty_++ == 0) TLTraceUnchecked("Wickerline2: a message stream dropped an empty frame.\n");
      continue;
    }
    message_ = AllocateBuffer(size);
    if (!message_) {
      TLTraceUnchecked("Wickerline2: no memory for a message of %u bytes; it is dropped.\n",
                       static_cast<unsigned>(size));
      // The payload still arrives, so it has to be skipped; otherwise its bytes would be read as
      // the next length.
      discarding_ = size;
      continue;
    }
    messageSize_ = size;
    received_ = 0;
    readPosition_ = 0;
  }
}

void TLWLD::QVxPInputStream::Detach() {
  TLScopedLock guard(*lock_);
  socket_ = nullptr;
  // A complete message can still be read after detaching, while a partial one goes because its
  // rest cannot arrive.
  if (!IsReadyLocked()) DropMessageLocked();
}

bool TLWLD::QVxPInputStream::IsReadable() {
  TLScopedLock guard(*lock_);
  return IsReadyLocked();
}

tl_uint32 TLWLD::QVxPInputStream::GetRemaining() {
  TLScopedLock guard(*lock_);
  return IsReadyLocked() ? messageSize_ - readPosition_ : 0;
}

tl_int32 TLWLD::QVxPInputStream::Read(void* buffer, tl_int32 count) {
  TLScopedLock guard(*lock_);
  if (!IsReadyLocked() || !buffer || count <= 0) return 0;
  // A read does not cross a message boundary: from a message of 10 bytes, three reads of 4 return
  // 4, 4 and 2.
  const tl_uint32 take = std::min(static_cast<tl_uint32>(count), messageSize_ - readPosition_);
  std::memcpy(buffer, message_ + readPosition_, take);
  readPosition_ += take;
  if (readPosition_ == messageSize_) {
    DropMessageLocked();
    // Finishing a message tries to collect the next one at once, so the stream may be readable
    // again when this call returns.
    ReceiveLocked();
  }
  return static_cast<tl_int32>(take);
}

tl_int64 TLWLD::QVxPInputStream::Skip(tl_int64 count) {
  TLScopedLock guard(*lock_);
  if (!IsReadyLocked() || count <= 0) return 0;
  // The minimum is taken in 64 bits before narrowing, so a very large count skips just the rest of
  // the message.
  const tl_uint32 take = static_cast<tl_uint32>(std::min<tl_int64>(count, messageSize_ - readPosition_));
  readPosition_ += take;
  if (readPosition_ == messageSize_) {
    DropMessageLocked();
    ReceiveLocked();
  }
  return take;
}

bool TLWLD::QVxPInputStream::IsOpen() {
  TLScopedLock guard(*lock_);
  TLIO::TLInputStream* in = Connection();
  return in && in->IsOpen();
}
