/*
 * Keeps datagrams in a ring buffer as records, a 4-byte length followed by the payload, so packet
 * boundaries survive between the two threads. On the way in, Deliver appends a whole record and
 * the readers open one at a time through RemainingLocked. On the way out, the last record is the
 * packet still being written: boundary_ is its distance from the read position, and everything
 * before it is complete. GetNextPacket leaves the oldest complete packet in place until
 * ConsumePacket removes it, so a send can be repeated. An output stream goes from Open through
 * Close to CompleteClose before it can be opened again.
 */
#include "ClassLibrary/Extended/Network/Source/Common/Udp/UDPStreams.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "ClassLibrary/Extended/Network/Source/TLSocketFactories.h"

namespace TLNWD {

// ---- input ----

void UDPInputStream::DeleteSelf() { NetworkDelete(this); }

bool UDPInputStream::Open(tl_uint32 size) {
  TLScopedLock guard(lock_);
  if (state_ != kClosed) TL_PANIC("InputStream must be closed to be open. Logical error.");
  // The ring outlives Close, so a reopened stream keeps its first size and ignores the argument;
  // Reset then drops whatever was left unread.
  if (!ring_.IsAllocated() && !ring_.Allocate(GetNetworkService()->GetAllocator(), size)) return false;
  ring_.Reset();
  packetLeft_ = 0;
  state_ = kOpen;
  return true;
}

// Stores one datagram or drops it whole. The stream must be open: a call after Shut or Close
// panics. A payload that is empty once its header is off also returns 0, although its zero-length
// record is stored.
tl_uint32 UDPInputStream::Deliver(const void* data, tl_uint32 length, bool* readable) {
  TLScopedLock guard(lock_);
  if (readable) *readable = false;
  if (state_ != kOpen) TL_PANIC("GetAvailableBufferSize() invoked over closed/readonly state. Logical error.");
  if (length == 0xFFFFFFFFu) TL_PANIC("length too large.");
  const tl_uint8* payload = static_cast<const tl_uint8*>(data);
  if (header_) {
    if (!UDPHeader::IsValid(payload, length)) return 0;
    UDPHeader::Skip(&payload, &length);
  }
  // Summed in 64 bits so that a length near the 32-bit limit cannot wrap and pass. A payload of
  // 100 bytes needs 104 free.
  if (static_cast<tl_uint64>(ring_.FreeBytes()) < static_cast<tl_uint64>(length) + 4) return 0;
  ring_.WriteAt(&length, 4, 0);
  ring_.WriteAt(payload, length, 4);
  ring_.AdvanceWrite(length + 4);
  if (readable) *readable = length != 0;
  return length;
}

// Call with lock_ held. Once the current record is used up, it takes the next length prefix out of
// the ring and keeps the count in packetLeft_. With records of 10 and 5 bytes, a Read of 64
// returns 10 and the next one 5. An empty record yields 0 once and is gone, so the following call
// reaches the packet behind it.
tl_uint32 UDPInputStream::RemainingLocked() {
  if (packetLeft_ != 0 || !ring_.IsAllocated()) return packetLeft_;
  if (ring_.Used() < 4) return 0;
  tl_uint32 length = 0;
  ring_.ReadAt(&length, 4, 0);
  if (ring_.Used() - 4 < length) TL_PANIC("The size of saved packet is smaller than it should be.\nLogical error.");
  ring_.AdvanceRead(4);
  packetLeft_ = length;
  return packetLeft_;
}

tl_uint32 UDPInputStream::GetRemaining() {
  TLScopedLock guard(lock_);
  return RemainingLocked();
}

tl_int32 UDPInputStream::Read(void* buffer, tl_int32 count) {
  TLScopedLock guard(lock_);
  // Only kClosed refuses a read: packets stored before Shut can still be taken.
  if (state_ == kClosed) return -1;
  if (count <= 0 || !buffer) return 0;
  tl_uint32 n = RemainingLocked();
  if (n > static_cast<tl_uint32>(count)) n = static_cast<tl_uint32>(count);
  ring_.ReadAt(buffer, n, 0);
  ring_.AdvanceRead(n);
  packetLeft_ -= n;
  return static_cast<tl_int32>(n);
}

bool UDPInputStream::IsReadable() { return GetRemaining() != 0; }

tl_int64 UDPInputStream::Skip(tl_int64 count) {
  TLScopedLock guard(lock_);
  if (state_ == kClosed || count <= 0) return 0;
  tl_uint32 n = RemainingLocked();
  if (static_cast<tl_uint64>(count) < n) n = static_cast<tl_uint32>(count);
  ring_.AdvanceRead(n);
  packetLeft_ -= n;
  return n;
}

void UDPInputStream::Close() {
  TLScopedLock guard(lock_);
  state_ = kClosed;
}

bool UDPInputStream::IsOpen() {
  TLScopedLock guard(lock_);
  return state_ != kClosed;
}

void UDPInputStream::Shut() {
  TLScopedLock guard(lock_);
  state_ = kShut;
}

void UDPInputStream::SetHeaderFlag(bool on) {
  TLScopedLock guard(lock_);
  header_ = on;
}

// ---- output ----

UDPOutputStream::~UDPOutputStream() {
  if (temp_) {
    TLKR::TLAllocator* heap = TLFindHeapOfBuffer(temp_);
    if (heap) heap->Free(temp_);
  }
}

void UDPOutputStream::DeleteSelf() { NetworkDelete(this); }

bool UDPOutputStream::Open(tl_uint32 size) {
  TLScopedLock guard(lock_);
  if (state_ != kClosed) TL_PANIC("Calling Open() to already opened stream. Logical error.");
  TLKR::TLAllocator* heap = GetNetworkService()->GetAllocator();
  if (!ring_.IsAllocated() && !ring_.Allocate(heap, size)) return false;
  if (!heap) return false;
  if (temp_) {
    heap->Free(temp_);
    temp_ = nullptr;
  }
  // At least one byte, so that a limit of 0 does not ask the heap for an empty block. The buffer
  // fits the packet limit in force at this moment.
  temp_ = static_cast<tl_uint8*>(heap->Allocate(maxPacket_ ? maxPacket_ : 1));
  if (!temp_) return false;
  tempSize_ = maxPacket_;
  ring_.Reset();
  boundary_ = 0;
  packetBytes_ = 0;
  // Comes after the reset of the ring and both counters, which it checks against each other. It
  // writes the first length slot, so an idle open stream has 4 bytes used.
  BeginPacket();
  state_ = kOpen;
  return true;
}

// Ends the packet being written by putting a zero length slot behind it. A packet without bytes is
// kept as it is, so repeated flushes add no empty packets. With one packet of 10 bytes in a fresh
// stream 14 are used: boundary_ becomes 14, and 18 are used afterwards.
void UDPOutputStream::BeginPacket() {
  tl_uint32 used = ring_.Used();
  if (used < boundary_ + packetBytes_) TL_PANIC("Offset size is smaller than it has to be.");
  if (used > 0 && packetBytes_ == 0) return;
  if (ring_.FreeBytes() < 4) TL_PANIC("Could not allocate memory to write boundary. out of memory.");
  boundary_ = used;
  tl_uint32 zero = 0;
  ring_.WriteAt(&zero, 4, 0);
  ring_.AdvanceWrite(4);
  packetBytes_ = 0;
}

void UDPOutputStream::StoreLength() {
  if (ring_.Used() < boundary_ + 4) TL_PANIC("Size of read buffer is smaller than offset to message boundary.");
  ring_.WriteAtRead(&packetBytes_, 4, boundary_);
}

tl_int32 UDPOutputStream::Write(const void* data, tl_int32 count) {
  TLScopedLock guard(lock_);
  if (state_ != kOpen || count < 0 || (!data && count > 0)) return 0;
  tl_uint32 length = static_cast<tl_uint32>(count);
  tl_uint32 h = (flags_ & 1) && packetBytes_ == 0 ? UDPHeader::kSize : 0;
  tl_uint64 need = static_cast<tl_uint64>(length) + h;
  // The 4 extra bytes are held back for the next packet's length slot; without them the
  // BeginPacket of a later Flush could panic.
  if (packetBytes_ + need > maxPacket_ || ring_.FreeBytes() < need + 4) return 0;
  if (need > 0) {
    if (h) {
      // The header's bytes are only skipped here and filled in by GetNextPacket, but they count
      // towards the packet limit.
      ring_.AdvanceWrite(h);
      packetBytes_ += h;
    }
    ring_.WriteAt(data, length, 0);
    ring_.AdvanceWrite(length);
    packetBytes_ += length;
    StoreLength();
  }
  return count;
}

tl_uint32 UDPOutputStream::GetWritableSize() {
  TLScopedLock guard(lock_);
  if (state_ != kOpen) return 0;
  // Holds back 4 bytes for the next length slot, and 2 more while the header is still to come.
  // With the limit at 1232, an empty packet and ample space this gives 1236 - 6 = 1230.
  tl_uint32 r = packetBytes_ == 0 && (flags_ & 1) ? 6 : 4;
  tl_uint32 free = ring_.FreeBytes();
  if (r >= free) return 0;
  tl_uint32 room = maxPacket_ > packetBytes_ ? maxPacket_ - packetBytes_ : 0;
  tl_uint64 limit = static_cast<tl_uint64>(room) + 4;
  return static_cast<tl_uint32>((limit < free ? limit : free) - r);
}

void UDPOutputStream::Flush() {
  TLScopedLock guard(lock_);
  if (state_ != kOpen) return;
  StoreLength();
  BeginPacket();
  if (ring_.Used() > 4) pending_ = true;
}

void UDPOutputStream::Close() {
  TLScopedLock guard(lock_);
  // Complete packets can still be taken out in kClosing, but Write and Flush do nothing from here
  // on, so the last data must be flushed before.
  if (state_ == kOpen) state_ = kClosing;
}

bool UDPOutputStream::IsOpen() {
  TLScopedLock guard(lock_);
  return state_ == kOpen;
}

bool UDPOutputStream::CanSendPacket() {
  TLScopedLock guard(lock_);
  return pending_;
}

bool UDPOutputStream::HasPendingPacket() {
  TLScopedLock guard(lock_);
  return pending_;
}

tl_uint32 UDPOutputStream::NextPacketLengthLocked() {
  if (state_ == kClosed) TL_PANIC("GetNextPacketLength() can not be called over closed stream. \nLogical error.");
  tl_uint32 length = 0;
  // With boundary_ at 0 the only record is the one being written. Its slot may already hold a
  // length, because Write updates it each time, but it must not go out yet.
  if (ring_.Used() > 4 && boundary_ != 0) ring_.ReadAt(&length, 4, 0);
  pending_ = length != 0;
  return length;
}

tl_uint32 UDPOutputStream::GetNextPacketLength() {
  TLScopedLock guard(lock_);
  return NextPacketLengthLocked();
}

std::pair<const tl_uint8*, tl_uint8> UDPOutputStream::GetNextPacket() {
  TLScopedLock guard(lock_);
  tl_uint8 first = firstPacket_;
  tl_uint32 length = NextPacketLengthLocked();
  if (length == 0) return {nullptr, first};
  // A packet that wraps round the ring's end has no single address and is copied to temp_. The
  // returned pointer is used after the lock is released, so it must be dropped before
  // ConsumePacket or CompleteClose.
  tl_uint8* packet = ring_.Contiguous(length, 4);
  if (!packet) {
    if (!temp_) TL_PANIC("temp buffer not found. \nLogical error.");
    if (length > tempSize_) TL_PANIC("temp buffer size not enough. \nLogical error.");
    ring_.ReadAt(temp_, length, 4);
    packet = temp_;
  }
  if (flags_ & 1) UDPHeader::Write(packet);
  return {packet, first};
}

void UDPOutputStream::ConsumePacket() {
  TLScopedLock guard(lock_);
  if (state_ == kClosed) TL_PANIC("GetNextPacketLength() can not be called over closed stream. \nLogical error.");
  if (ring_.Used() < 5) return;
  tl_uint32 length = NextPacketLengthLocked();
  if (length == 0) return;
  ring_.AdvanceRead(length + 4);
  if (boundary_ != 0) {
    if (boundary_ < length + 4) TL_PANIC("offset to current packet boundary too short.");
    boundary_ -= length + 4;
  }
  // The open packet is now the oldest record. If it already holds bytes, BeginPacket puts a new
  // slot behind it, which makes it complete without a Flush.
  if (boundary_ == 0) BeginPacket();
}

void UDPOutputStream::CompleteClose() {
  TLScopedLock guard(lock_);
  if (state_ == kClosed) TL_PANIC("Calling CompleteClose() to already closed stream. Logical error.");
  ring_.Reset();
  state_ = kClosed;
  boundary_ = 0;
  packetBytes_ = 0;
  firstPacket_ = 1;
  if (temp_) {
    TLKR::TLAllocator* heap = TLFindHeapOfBuffer(temp_);
    if (heap) heap->Free(temp_);
    temp_ = nullptr;
  }
}

void UDPOutputStream::SetMaxPacketSize(tl_uint32 size) {
  TLScopedLock guard(lock_);
  maxPacket_ = size;
}

void UDPOutputStream::SetHeaderFlag(bool on) {
  TLScopedLock guard(lock_);
  flags_ = on ? (flags_ | 1) : (flags_ & ~1u);
}

void UDPOutputStream::ClearFirstPacketFlag() {
  TLScopedLock guard(lock_);
  firstPacket_ = 0;
}

// ---- the stream factory ----

TLIO::TLInputStream* UDPIOStreamFactory::CreateInputStream() { return NetworkNew<UDPInputStream>(4); }

TLIO::TLOutputStream* UDPIOStreamFactory::CreateOutputStream() { return NetworkNew<UDPOutputStream>(4); }

}  // namespace TLNWD
