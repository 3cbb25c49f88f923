// The streams of a reliable datagram channel. The output stream keeps the packets of
// the messages written to it until the peer acknowledges them, each stored as the
// datagram it goes out as (the 2-byte mark, the 5-byte protocol header, the data); the
// input stream keeps the packets that arrived, in any order, and hands them out in
// sequence and whole messages at a time. Both count their bytes the way a ring of the
// stream's size would (a 4-byte length per packet), which is what the windows advertise.
// The protocol itself is the channel's: the datagram socket's calls (which packet goes
// next, a datagram arrived) go to the channel the stream is attached to.
#pragma once

#include <atomic>
#include <deque>
#include <vector>

#include "ClassLibrary/Extended/Network/Source/Common/Udp/UDPStreams.h"
#include "ClassLibrary/Extended/Network/Source/TLSocketFactories.h"

namespace TLNWD {

class QVDPChannel;

// 12-bit sequence arithmetic on the circle.
namespace QVDPSeq {
inline tl_uint16 Add(tl_uint32 a, tl_int32 n) { return static_cast<tl_uint16>((a + static_cast<tl_uint32>(n)) & 0xFFF); }
// How far a is ahead of b (0-4095).
inline tl_uint32 Ahead(tl_uint32 a, tl_uint32 b) { return (a - b) & 0xFFF; }
// A data or FIN sequence 1 to 2047 ahead of last-received is new.
inline bool IsNew(tl_uint32 seq, tl_uint32 lastReceived) {
  tl_uint32 d = Ahead(seq, lastReceived);
  return d >= 1 && d <= 2047;
}
}  // namespace QVDPSeq

// Protocol header offsets within a datagram.
enum : tl_uint32 {
  kQvdpSeqLow = 2,
  kQvdpSeqHighAckHigh = 3,
  kQvdpAckLow = 4,
  kQvdpType = 5,
  kQvdpWindow = 6,
  kQvdpHeaderSize = 7,  // with the 2-byte mark
  kQvdpPacketOverhead = 11,  // with the stored 4-byte length
  kQvdpMinimumBuffer = 19,   // a SYN in its stored form: the smallest buffer a channel can use
};

tl_uint16 QvdpSequenceOf(const tl_uint8* datagram);
tl_uint16 QvdpAckOf(const tl_uint8* datagram);
void QvdpWriteHeader(tl_uint8* datagram, tl_uint32 seq, tl_uint32 ack, tl_uint8 type, tl_uint8 window);

// The largest message a peer with a receive buffer of the given size can take whole: its
// packets (of at most payloadLimit bytes) stored with their 4-byte lengths, with room left
// for the rounding of the advertised window and for the last packet's header, which the
// sender's window counts. A larger message could never become readable there.
tl_uint64 QvdpLargestMessageFor(tl_uint64 peerBuffer, tl_uint32 payloadLimit);

// The byte buffers of a few packets gone, kept with their capacity for the next packets
// (under the owning stream's lock), so that a steady exchange allocates nothing per packet.
class QVDPSpareBuffers {
 public:
  void Keep(std::vector<tl_uint8>& bytes) {
    if (count_ == kKept) return;
    bytes.clear();
    slots_[count_++].swap(bytes);
  }
  // An empty buffer, with the capacity of a kept one when there is one.
  std::vector<tl_uint8> Take() {
    std::vector<tl_uint8> bytes;
    if (count_ > 0) bytes.swap(slots_[--count_]);
    return bytes;
  }

 private:
  static constexpr tl_uint32 kKept = 4;
  std::vector<tl_uint8> slots_[kKept];
  tl_uint32 count_ = 0;
};

class QVDPOutputStream : public UDPOutputStream {
 public:
  struct Packet {
    tl_uint16 seq;
    bool sent;
    std::vector<tl_uint8> bytes;  // the datagram
  };

  // kTLIORefused after a Write refused because the message would be larger than the peer
  // can take whole (see QvdpLargestMessageFor); 0 after any other Write.
  void SetLastError(tl_int32 status) override;
  tl_int32 GetLastError() override;
  // All or nothing, like the datagram stream's; also 0 (with the error above) when the
  // message since the last Flush would grow larger than the peer's buffer can take.
  tl_int32 Write(const void* buffer, tl_int32 count) override;
  tl_uint32 GetWritableSize() override;
  void Close() override;
  void Flush() override;
  bool IsOpen() override;

  bool Open(tl_uint32 size) override;
  bool CanSendPacket() override;
  bool HasPendingPacket() override;
  tl_uint32 GetNextPacketLength() override;
  std::pair<const tl_uint8*, tl_uint8> GetNextPacket() override;
  void ConsumePacket() override;
  void CompleteClose() override;

 private:
  friend class QVDPChannel;
  friend class QVDPSocket;
  void ClearProtocolFields();
  void CheckNotClosedLocked();
  // The cost in stored bytes of writing length bytes now.
  tl_uint64 CostOf(tl_uint32 length) const;
  tl_uint32 PayloadLimit() const;
  // Opens a packet with room for `payload` bytes of data after its header.
  void StartPacket(tl_uint32 payload);
  // The index of the first packet not yet sent (the size when all went). Packets go in
  // order and leave from the front once acknowledged, so the sent ones are a prefix.
  tl_uint32 FirstUnsentLocked() {
    tl_uint32 i = sentFront_;
    while (i < packets_.size() && packets_[i].sent) ++i;
    sentFront_ = i;
    return i;
  }
  // The index of the first unsent packet when it is whole (only the last packet can still
  // be open), else the size; then nothing whole waits and the hint below is cleared.
  tl_uint32 NextWholeUnsentLocked() {
    const tl_uint32 i = FirstUnsentLocked();
    if (i < packets_.size() && !(i + 1 == packets_.size() && packetOpen_)) return i;
    wholeUnsent_.store(false, std::memory_order_relaxed);
    return static_cast<tl_uint32>(packets_.size());
  }
  // A packet became whole (closed by the writer, filled, or the channel's own SYN or FIN).
  void NoteWholePacketLocked() { wholeUnsent_.store(true, std::memory_order_release); }
  // False only while no whole packet waits unsent; read without the lock, so that the
  // channel's many "anything to send?" questions take the lock only when there may be.
  bool MayHaveWholeUnsent() const { return wholeUnsent_.load(std::memory_order_acquire); }
  // An acknowledged (sent) packet leaves the front.
  void PopSentFrontLocked() {
    spare_.Keep(packets_.front().bytes);
    packets_.pop_front();
    if (sentFront_ > 0) --sentFront_;
  }

  QVDPChannel* channel_ = nullptr;
  std::deque<Packet> packets_;
  QVDPSpareBuffers spare_;
  tl_uint32 sentFront_ = 0;  // every packet before this index is sent
  // Set under the lock with every packet that becomes whole; cleared under the lock when
  // the first unsent packet is found missing or still open.
  std::atomic<bool> wholeUnsent_{false};
  tl_uint32 capacity_ = 0;   // the size of the stream's ring
  tl_uint64 held_ = 0;       // stored bytes, 4-byte lengths included
  tl_uint64 maxHeld_ = 0;
  tl_uint64 inFlight_ = 0;   // stored bytes of packets sent and not yet acknowledged
  tl_uint16 nextSeq_ = 0;
  bool packetOpen_ = false;
  bool writable_ = false;
  bool hold_ = false;        // set while our SYN is unanswered
  tl_uint64 neededWindow_ = 0;
  bool announced_ = false;   // a length was given and its packet not yet taken
  bool peerKnown_ = false;   // the peer's SYN gave its receive-buffer size
  tl_uint64 peerBuffer_ = 0;
  tl_uint64 messageBytes_ = 0;  // written since the last Flush
  tl_int32 lastError_ = 0;
};

class QVDPInputStream : public UDPInputStream {
 public:
  struct Packet {
    tl_uint16 seq;
    bool more;  // more fragments of the same message follow
    std::vector<tl_uint8> bytes;
  };

  tl_int32 Read(void* buffer, tl_int32 count) override;
  bool IsReadable() override;
  tl_uint32 GetRemaining() override;
  tl_int64 Skip(tl_int64 count) override;
  void Close() override;
  bool IsOpen() override;

  bool Open(tl_uint32 size) override;
  void Shut() override;
  tl_uint32 Deliver(const void* data, tl_uint32 length, bool* readable) override;

 private:
  friend class QVDPChannel;
  tl_int64 Take(void* buffer, tl_int64 count);
  tl_uint32 MessageRemainingLocked();
  // The packet to read next is here but its message is not whole.
  bool FrontIncompleteLocked();
  const Packet* Find(tl_uint16 seq) const;
  tl_uint32 FreeBytes() const { return used_ < capacity_ ? capacity_ - used_ : 0; }
  // Publishes, under the lock, after every change of the state, the packets, the space
  // used, the next sequence to read or the position in its packet: whether the stream is
  // open, the free space (which the advertised window is made of) and whether the message
  // to be read next is partly here. The channel reads them together without the lock, for
  // each datagram that arrives or leaves and in its step.
  void PublishLocked() {
    const bool incomplete = !packets_.empty() && FrontIncompleteLocked();
    shape_.store((static_cast<tl_uint64>(FreeBytes()) << 2) | (state_ == kOpen ? 2u : 0u) | (incomplete ? 1u : 0u),
                 std::memory_order_release);
  }
  struct Shape {
    tl_uint32 free;
    bool open;
    bool frontIncomplete;
  };
  Shape Published() const {
    const tl_uint64 shape = shape_.load(std::memory_order_acquire);
    return Shape{static_cast<tl_uint32>(shape >> 2), (shape & 2u) != 0, (shape & 1u) != 0};
  }
  tl_uint32 PacketsRead() const { return packetsRead_.load(std::memory_order_acquire); }

  QVDPChannel* channel_ = nullptr;
  std::vector<Packet> packets_;  // in arrival order
  QVDPSpareBuffers spare_;
  tl_uint32 capacity_ = 0;
  tl_uint32 used_ = 0;
  tl_uint32 readInPacket_ = 0;
  tl_uint16 nextRead_ = 0;
  // Counts packets taken out by the reader (written under the lock).
  std::atomic<tl_uint32> packetsRead_{0};
  std::atomic<tl_uint64> shape_{0};  // free bytes << 2 | open << 1 | front message incomplete
};

class QVDPIOStreamFactory : public IOStreamFactory {
 public:
  TLIO::TLInputStream* CreateInputStream() override;
  TLIO::TLOutputStream* CreateOutputStream() override;
};

}  // namespace TLNWD
