/*
 * Turns written bytes into numbered protocol packets and hands received packets back as whole
 * messages, leaving every protocol decision to the attached channel. Write fills packets and Flush
 * ends the message; the datagram socket then asks for a length before it takes or skips the
 * packet. In the other direction Deliver passes a datagram to the channel, and Read and Skip take
 * from the stored packets in sequence order. Reader, writer and channel share the packet lists
 * under each stream's lock, while a few atomics answer the frequent questions without it.
 */
#include "ClassLibrary/Extended/Network/Source/Common/Qvdp/QVDPStreams.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Stream/TLIOTypes.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Extended/Network/Source/Common/Qvdp/QVDPSocket.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"

namespace TLNWD {

// The two 12-bit numbers share byte 3: the sequence's top bits in the high nibble, the
// acknowledgement's in the low. With byte 2 = 0x34, byte 3 = 0xA5 and byte 4 = 0x7F, the sequence
// is 0xA34 and the acknowledgement 0x57F.
tl_uint16 QvdpSequenceOf(const tl_uint8* d) {
  return static_cast<tl_uint16>(d[kQvdpSeqLow] | ((d[kQvdpSeqHighAckHigh] >> 4) << 8));
}

tl_uint16 QvdpAckOf(const tl_uint8* d) {
  return static_cast<tl_uint16>(d[kQvdpAckLow] | ((d[kQvdpSeqHighAckHigh] & 0x0F) << 8));
}

void QvdpWriteHeader(tl_uint8* d, tl_uint32 seq, tl_uint32 ack, tl_uint8 type, tl_uint8 window) {
  d[0] = UDPHeader::kFirst;
  d[1] = UDPHeader::kSecond;
  d[kQvdpSeqLow] = static_cast<tl_uint8>(seq & 0xFF);
  d[kQvdpSeqHighAckHigh] = static_cast<tl_uint8>((((seq >> 8) & 0x0F) << 4) | ((ack >> 8) & 0x0F));
  d[kQvdpAckLow] = static_cast<tl_uint8>(ack & 0xFF);
  d[kQvdpType] = type;
  d[kQvdpWindow] = window;
}

tl_uint64 QvdpLargestMessageFor(tl_uint64 peerBuffer, tl_uint32 payloadLimit) {
  if (payloadLimit == 0) return 0;
  // The window is advertised in 255ths of the buffer and read back the same way: up to
  // one 255th (rounded up) is lost. The last packet goes only when its stored form (its
  // data, 7 header bytes and 4 length bytes) fits the window that is left.
  const tl_uint64 margin = (peerBuffer + 253) / 255 + 8;
  if (peerBuffer <= margin) return 0;
  // For a buffer of 65536 and a limit of 1000, the margin is 257 + 8 = 265 and the room 65271.
  // That holds 65 full slots of 1004 bytes with 11 left over, of which 4 go to a length, so the
  // answer is 65007.
  const tl_uint64 room = peerBuffer - margin;
  const tl_uint64 slot = static_cast<tl_uint64>(payloadLimit) + 4;
  const tl_uint64 full = room / slot;
  const tl_uint64 rest = room - full * slot;
  return full * payloadLimit + (rest > 4 ? rest - 4 : 0);
}

// ---- output ----

void QVDPOutputStream::ClearProtocolFields() {
  // A packet the channel announced goes with the rest.
  if (channel_) channel_->ForgetAnnounced();
  packets_.clear();
  // An index into the list just emptied, so it has to go back to zero with it.
  sentFront_ = 0;
  wholeUnsent_.store(false, std::memory_order_relaxed);
  held_ = 0;
  maxHeld_ = 0;
  inFlight_ = 0;
  nextSeq_ = 0;
  packetOpen_ = false;
  // An opened stream still refuses data: Write returns 0 and IsOpen is false until this is set.
  writable_ = false;
  hold_ = false;
  neededWindow_ = 0;
  announced_ = false;
  peerKnown_ = false;
  peerBuffer_ = 0;
  messageBytes_ = 0;
  lastError_ = 0;
}

void QVDPOutputStream::SetLastError(tl_int32 status) {
  TLScopedLock guard(lock_);
  lastError_ = status;
}

tl_int32 QVDPOutputStream::GetLastError() {
  TLScopedLock guard(lock_);
  return lastError_;
}

bool QVDPOutputStream::Open(tl_uint32 size) {
  TLScopedLock guard(lock_);
  if (state_ != kClosed) TL_PANIC("Calling Open() to already opened stream. Logical error.");
  capacity_ = size;
  ClearProtocolFields();
  state_ = kOpen;
  return true;
}

void QVDPOutputStream::CompleteClose() {
  TLScopedLock guard(lock_);
  if (state_ == kClosed) TL_PANIC("Calling CompleteClose() to already closed stream. Logical error.");
  ClearProtocolFields();
  state_ = kClosed;
}

// Zero when a packet cannot hold more than the header; callers must test for it before dividing.
tl_uint32 QVDPOutputStream::PayloadLimit() const {
  return MaxPacketSize() > kQvdpHeaderSize ? MaxPacketSize() - kQvdpHeaderSize : 0;
}

// Only packets that must be newly started pay the overhead, since an open one paid when it was
// started. With a limit of 1000, 400 bytes in the open packet and 1700 to write, 600 go into the
// open one and 1100 need two more: 1700 + 22 = 1722.
tl_uint64 QVDPOutputStream::CostOf(tl_uint32 length) const {
  tl_uint32 limit = PayloadLimit();
  // The largest value makes Write refuse, as it exceeds any capacity.
  if (limit == 0) return ~0ull;
  tl_uint64 room = packetOpen_ ? limit - (packets_.back().bytes.size() - kQvdpHeaderSize) : 0;
  tl_uint64 rest = length > room ? length - room : 0;
  tl_uint64 packets = (rest + limit - 1) / limit;
  return length + packets * kQvdpPacketOverhead;
}

void QVDPOutputStream::StartPacket(tl_uint32 payload) {
  Packet packet{nextSeq_, false, spare_.Take()};
  // The packet's whole size at once, not grown as the data comes.
  packet.bytes.reserve(kQvdpHeaderSize + payload);
  packet.bytes.resize(kQvdpHeaderSize);
  // The type is provisional: a packet counts as a middle fragment until Flush marks it as the
  // last. The number is fixed here, so list order is sequence order.
  QvdpWriteHeader(packet.bytes.data(), nextSeq_, 0, kQvdpMore, 0);
  nextSeq_ = QVDPSeq::Add(nextSeq_, 1);
  packets_.push_back(std::move(packet));
  packetOpen_ = true;
}

tl_int32 QVDPOutputStream::Write(const void* data, tl_int32 count) {
  TLScopedLock guard(lock_);
  lastError_ = 0;
  if (state_ != kOpen || !writable_ || !channel_ || count <= 0 || !data) return 0;
  if (peerKnown_ && messageBytes_ + static_cast<tl_uint64>(count) > QvdpLargestMessageFor(peerBuffer_, PayloadLimit())) {
    // The peer could never hold this message whole, so it could never read it.
    lastError_ = TLIO::kTLIORefused;
    return 0;
  }
  tl_uint64 cost = CostOf(static_cast<tl_uint32>(count));
  // Everything is checked before anything is stored, so a refused Write leaves no partial data.
  // The cost is compared alone first because adding the all-ones cost to the held bytes would wrap
  // round to a small number.
  if (cost > capacity_ || held_ + cost > capacity_) return 0;
  const tl_uint8* from = static_cast<const tl_uint8*>(data);
  tl_uint32 left = static_cast<tl_uint32>(count);
  const tl_uint32 limit = PayloadLimit();
  while (left > 0) {
    if (!packetOpen_) StartPacket(left < limit ? left : limit);
    std::vector<tl_uint8>& bytes = packets_.back().bytes;
    tl_uint32 room = limit - static_cast<tl_uint32>(bytes.size() - kQvdpHeaderSize);
    // A packet filled exactly stays open until more data comes. Closing it at once would leave
    // Flush no packet to mark as the last, and the peer would wait for another fragment.
    if (room == 0) {
      packetOpen_ = false;  // full, and more data follows
      NoteWholePacketLocked();
      continue;
    }
    tl_uint32 n = left < room ? left : room;
    bytes.insert(bytes.end(), from, from + n);
    from += n;
    left -= n;
  }
  held_ += cost;
  if (held_ > maxHeld_) maxHeld_ = held_;
  messageBytes_ += static_cast<tl_uint64>(count);
  return count;
}

tl_uint32 QVDPOutputStream::GetWritableSize() {
  TLScopedLock guard(lock_);
  if (state_ != kOpen) return 0;
  tl_int64 free = held_ < capacity_ ? static_cast<tl_int64>(capacity_ - held_) : 0;
  if (packetOpen_) free += kQvdpHeaderSize;
  tl_int64 slot = static_cast<tl_int64>(MaxPacketSize()) + 4;
  tl_int64 packets = (free + slot - 1) / slot;
  // With nothing held, a capacity of 8192 and packets of 1007 bytes, the slot is 1011, nine
  // packets are needed and 8192 - 99 = 8093 bytes can be written. The arithmetic is signed because
  // 5 free bytes give -6, which the next test turns into 0.
  tl_int64 result = free - packets * kQvdpPacketOverhead;
  if (result <= 10) return 0;
  if (peerKnown_) {
    // No more than the rest of what the peer can take as one message.
    const tl_uint64 largest = QvdpLargestMessageFor(peerBuffer_, PayloadLimit());
    const tl_uint64 left = largest > messageBytes_ ? largest - messageBytes_ : 0;
    if (static_cast<tl_uint64>(result) > left) result = static_cast<tl_int64>(left);
  }
  return static_cast<tl_uint32>(result);
}

void QVDPOutputStream::Flush() {
  TLScopedLock guard(lock_);
  // Reset even when no packet is open, so the size limit starts afresh for the next message. A
  // Flush with nothing written sends no empty packet.
  messageBytes_ = 0;
  if (!packetOpen_) return;
  packets_.back().bytes[kQvdpType] = kQvdpData;
  packetOpen_ = false;
  NoteWholePacketLocked();
}

// Stops the writer only. Packets already stored remain available to the channel until
// CompleteClose discards them.
void QVDPOutputStream::Close() {
  TLScopedLock guard(lock_);
  writable_ = false;
  if (state_ == kOpen) state_ = kClosing;
}

bool QVDPOutputStream::IsOpen() {
  TLScopedLock guard(lock_);
  return state_ == kOpen && writable_;
}

// The send pump's first look: the exact answer comes with the packet's length.
bool QVDPOutputStream::CanSendPacket() { return channel_ && channel_->MaySend(); }

bool QVDPOutputStream::HasPendingPacket() { return channel_ && channel_->HasPending(); }

void QVDPOutputStream::CheckNotClosedLocked() {
  if (state_ == kClosed) TL_PANIC("GetNextPacketLength() can not be called over closed stream. \nLogical error.");
}

// The datagram socket's questions hold the lock once, around the channel's own takes.
tl_uint32 QVDPOutputStream::GetNextPacketLength() {
  TLScopedLock guard(lock_);
  CheckNotClosedLocked();
  tl_uint32 length = channel_ ? channel_->NextLength() : 0;
  // Remembers that a length was given, so that ConsumePacket can tell a packet that was taken from
  // one that was passed over.
  announced_ = length != 0;
  return length;
}

std::pair<const tl_uint8*, tl_uint8> QVDPOutputStream::GetNextPacket() {
  TLScopedLock guard(lock_);
  CheckNotClosedLocked();
  // Cleared before the take, which makes the ConsumePacket that follows a normal send do nothing.
  announced_ = false;
  if (!channel_) return {nullptr, 0};
  return channel_->TakePacket();
}

void QVDPOutputStream::ConsumePacket() {
  // Ring space is freed by acknowledgements, not by sending. A packet announced but not
  // taken (too large for the datagram socket now) counts as sent and lost.
  if (announced_ && channel_) channel_->SkipAnnounced();
  announced_ = false;
}

// ---- input ----

bool QVDPInputStream::Open(tl_uint32 size) {
  TLScopedLock guard(lock_);
  // A stream that was only shut does not qualify: it must go through Close before it can be opened
  // again.
  if (state_ != kClosed) TL_PANIC("InputStream must be closed to be open. Logical error.");
  capacity_ = size;
  packets_.clear();
  used_ = 0;
  readInPacket_ = 0;
  nextRead_ = 0;
  state_ = kOpen;
  PublishLocked();
  return true;
}

// Ends arrivals but not reading: the stored packets stay, Read still returns them and IsOpen
// remains true. Deliver panics from here on.
void QVDPInputStream::Shut() {
  TLScopedLock guard(lock_);
  state_ = kShut;
  PublishLocked();
}

tl_uint32 QVDPInputStream::Deliver(const void* data, tl_uint32 length, bool* readable) {
  if (readable) *readable = false;
  if (!Published().open) TL_PANIC("GetAvailableBufferSize() invoked over closed/readonly state. Logical error.");
  // Datagrams without a valid mark, or with no channel attached, are dropped and report 0 bytes
  // taken.
  if (!UDPHeader::IsValid(data, length) || !channel_) return 0;
  bool inOrder = false;
  tl_uint32 taken = channel_->OnDatagram(static_cast<const tl_uint8*>(data), length, &inOrder);
  if (readable) *readable = inOrder;
  return taken;
}

// Packets lie in arrival order, so the search is linear. The pointer holds only under the lock and
// until the list changes.
const QVDPInputStream::Packet* QVDPInputStream::Find(tl_uint16 seq) const {
  for (const Packet& packet : packets_)
    if (packet.seq == seq) return &packet;
  return nullptr;
}

// Follows the fragments from the next one to read and gives 0 if one is missing. If packet 4095
// has 500 bytes, 100 of them read, and the last fragment, number 0, has 300, the result is 400 +
// 300 = 700.
tl_uint32 QVDPInputStream::MessageRemainingLocked() {
  const Packet* packet = Find(nextRead_);
  if (!packet) return 0;
  tl_uint64 total = packet->bytes.size() - readInPacket_;
  tl_uint16 seq = nextRead_;
  // The bound is the number of distinct sequences, so a chain of fragments that went full circle
  // still ends.
  for (tl_uint32 guard = 0; packet->more && guard < 4096; ++guard) {
    seq = QVDPSeq::Add(seq, 1);
    packet = Find(seq);
    if (!packet) return 0;
    total += packet->bytes.size();
  }
  return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<tl_uint32>(total);
}

bool QVDPInputStream::FrontIncompleteLocked() {
  return Find(nextRead_) != nullptr && MessageRemainingLocked() == 0;
}

// Copies from one message at most, or just discards when the buffer is null. With messages of 600
// and 300 bytes waiting, a request for 1000 gives 600 and the next one 300.
tl_int64 QVDPInputStream::Take(void* buffer, tl_int64 count) {
  if (count <= 0 || MessageRemainingLocked() == 0) return 0;
  tl_uint8* to = static_cast<tl_uint8*>(buffer);
  tl_int64 copied = 0;
  while (copied < count) {
    auto it = packets_.begin();
    while (it != packets_.end() && it->seq != nextRead_) ++it;
    if (it == packets_.end()) break;
    tl_uint32 size = static_cast<tl_uint32>(it->bytes.size());
    tl_uint64 n = size - readInPacket_;
    if (static_cast<tl_uint64>(count - copied) < n) n = static_cast<tl_uint64>(count - copied);
    if (to && n) std::memcpy(to + copied, it->bytes.data() + readInPacket_, n);
    copied += static_cast<tl_int64>(n);
    readInPacket_ += static_cast<tl_uint32>(n);
    // A packet read in part stays stored and keeps its space; the offset tells the next call where
    // to resume.
    if (readInPacket_ < size) break;
    // Copied out first, because the erase below invalidates the iterator.
    bool more = it->more;
    used_ -= size + 4;
    spare_.Keep(it->bytes);
    packets_.erase(it);
    // A separate load and store suffice, since the lock admits one writer at a time; the release
    // pairs with the acquire in PacketsRead.
    packetsRead_.store(packetsRead_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    readInPacket_ = 0;
    nextRead_ = QVDPSeq::Add(nextRead_, 1);
    if (!more) break;
  }
  PublishLocked();
  return copied;
}

tl_int32 QVDPInputStream::Read(void* buffer, tl_int32 count) {
  TLScopedLock guard(lock_);
  // Only a closed stream gives -1; an open or shut one with no whole message gives 0.
  if (state_ == kClosed) return -1;
  return static_cast<tl_int32>(Take(buffer, count));
}

tl_uint32 QVDPInputStream::GetRemaining() {
  TLScopedLock guard(lock_);
  return MessageRemainingLocked();
}

bool QVDPInputStream::IsReadable() { return GetRemaining() != 0; }

tl_int64 QVDPInputStream::Skip(tl_int64 count) {
  TLScopedLock guard(lock_);
  if (state_ == kClosed) return 0;
  return Take(nullptr, count);
}

void QVDPInputStream::Close() {
  TLScopedLock guard(lock_);
  state_ = kClosed;
  packets_.clear();
  used_ = 0;
  readInPacket_ = 0;
  // Published after the packets are gone, so that lock-free readers see a stream that is not open
  // and has no partial message in front.
  PublishLocked();
}

bool QVDPInputStream::IsOpen() {
  TLScopedLock guard(lock_);
  return state_ != kClosed;
}

// ---- factory ----

TLIO::TLInputStream* QVDPIOStreamFactory::CreateInputStream() { return NetworkNew<QVDPInputStream>(8); }

// New streams have no channel. Until one is attached, this one accepts no data and reports nothing
// to send.
TLIO::TLOutputStream* QVDPIOStreamFactory::CreateOutputStream() { return NetworkNew<QVDPOutputStream>(8); }

}  // namespace TLNWD
