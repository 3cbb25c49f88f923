// One reliable channel: the connection state machine, sending and receiving packets,
// acknowledgements, the round-trip estimator, retransmission and the congestion window.
// Everything here runs under the datagram socket's lock; the streams' own locks guard
// what the user's threads touch (the packets written and read).
#include <algorithm>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Extended/Network/Source/Common/Qvdp/QVDPSocket.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"

namespace TLNWD {

namespace {

// A SYN's payload opens with these four bytes, followed by the sender's receive buffer size in
// four big-endian bytes. WriteSyn writes both, and OnDatagram discards a SYN that is shorter than
// eight payload bytes or has other leading bytes.
const tl_uint8 kSynMagic[4] = {0x12, 0x10, 0x14, 0x12};
// The largest receive buffer a peer's SYN may claim; larger values are taken as this.
constexpr tl_uint64 kMaxPeerBuffer = 1u << 30;

// These types use up a sequence number, so Stamp records their first transmission in unacked_ and
// they are repeated until acknowledged. Reports, plain acknowledgements, keep-alives and resets
// are sent once and forgotten.
bool TakesSequence(tl_uint8 type) {
  return type == kQvdpSyn || type == kQvdpData || type == kQvdpFin || type == kQvdpMore;
}

tl_uint32 ReadBE32(const tl_uint8* p) {
  return (static_cast<tl_uint32>(p[0]) << 24) | (static_cast<tl_uint32>(p[1]) << 16) |
         (static_cast<tl_uint32>(p[2]) << 8) | p[3];
}

// Counters are kept in 64 bits but travel in 32, so a larger value is sent as 0xFFFFFFFF instead
// of losing its upper bits.
void WriteBE32(tl_uint8* p, tl_uint64 value) {
  tl_uint32 v = value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<tl_uint32>(value);
  p[0] = static_cast<tl_uint8>(v >> 24);
  p[1] = static_cast<tl_uint8>(v >> 16);
  p[2] = static_cast<tl_uint8>(v >> 8);
  p[3] = static_cast<tl_uint8>(v);
}

// Subtraction that stops at zero: Less(5, 7) is 0. The window and byte counts are unsigned, so a
// plain subtraction would wrap to a huge value and open the window wide.
tl_uint64 Less(tl_uint64 value, tl_uint64 by) { return value > by ? value - by : 0; }

}  // namespace

QVDPChannel::QVDPChannel(QVDPSocket* socket, tl_int32 index) : socket_(socket), index_(index) {
  if (!socket) TL_PANIC("Could not create QVDP channel. Invalid socket.");
  if (index == -1) TL_PANIC("Could not create QVDP channel. Invalid channel id.");
  Reset();
}

QVDPChannel::~QVDPChannel() { TearDown(); }

// Undoes what Initialize set up. Locks are taken in the same order as there, ownLock_ first and
// then a stream's lock; reversing it in one place could deadlock. The back pointer is cleared
// before the reference goes, so a stream that outlives the channel does not point at it.
void QVDPChannel::TearDown() {
  ForgetAnnounced();
  TLScopedLock guard(socket_->ownLock_);
  if (in_) {
    {
      TLScopedLock streamGuard(in_->lock_);
      in_->channel_ = nullptr;
    }
    // Released only after streamGuard has left its scope: this may be the last reference, and the
    // lock is a member of the stream.
    in_->ReleaseReference();
    in_ = nullptr;
  }
  if (out_) {
    {
      TLScopedLock streamGuard(out_->lock_);
      out_->channel_ = nullptr;
    }
    out_->ReleaseReference();
    out_ = nullptr;
  }
  haveSnapshot_ = false;
}

// Brings the channel back to kIdle, for the constructor, for Initialize and after the datagram
// channel has closed. It also lets go of the streams through TearDown, so Initialize has to call
// it before attaching new ones.
void QVDPChannel::Reset() {
  const tl_uint64 now = socket_->Now();
  state_ = kIdle;
  phase_ = kSlowStart;
  tl_int32 mss = 0, length = 4;
  // The option counts only when the query succeeds with a positive value; otherwise the default
  // packet size applies. The congestion windows below are multiples of mss_, so it must be set
  // first.
  mss_ = socket_->udp_->GetOption(14, &mss, &length) && mss > 0 ? static_cast<tl_uint32>(mss)
                                                                 : UDPOutputStream::kDefaultMaxPacket;
  lastAcked_ = lastReceived_ = lastAckSent_ = 0;
  ackWaitStart_ = now;
  finRemembered_ = false;
  finSeq_ = 0;
  finJustConsumed_ = false;
  peerBuffer_ = peerWindow_ = 0;
  advertised_ = ownBuffer_ = 0;
  cwnd_ = target_ = 2ull * mss_;
  ssthresh_ = 0;
  reportPackets_ = reportBytes_ = 0;
  // Acknowledgement numbers are 16 bits wide, so -1 matches none of them and the first report
  // starts a new count.
  lastReportAck_ = -1;
  recoveryPoint_ = 0;
  waitBytes_ = waitPackets_ = 0;
  unacked_.clear();
  retransmitQueue_.clear();
  outOfOrder_.clear();
  lastSend_ = lastReceive_ = lastGrowth_ = lastSample_ = now;
  connectStart_ = 0;
  stalled_ = false;
  stallSince_ = now;
  packetsReadSeen_ = 0;
  std::memset(control_, 0, sizeof control_);
  UDPHeader::Write(control_);
  std::memset(report_, 0, sizeof report_);
  UDPHeader::Write(report_);
  report_[kQvdpType] = kQvdpReport;
  // A plain kQvdpAck in this slot means that no control packet is due. An acknowledgement that is
  // really wanted is stored as kQvdpAck + kQvdpWithAck, see RequestAck.
  pendingControl_ = kQvdpAck;
  srtt_ = rttvar_ = srttRaw_ = rttvarRaw_ = 0;
  haveSample_ = haveRawSample_ = false;
  sentPackets_ = retransmittedPackets_ = receivedPackets_ = storedPackets_ = 0;
  bytesSent_ = bytesReceived_ = 0;
  current_ = TLNW::TLChannelStatistics{};
  TearDown();
  remoteIp_ = 0;
  remotePort_ = 0;
  rto_ = socket_->initialRto_;
}

// Attaches the channel to its two streams and starts the set-up. The connecting side queues its
// SYN at once; the other side waits in kListening and writes its own when the peer's arrives.
// False means the streams were not of the expected kind, and the channel stays idle with nothing
// attached.
bool QVDPChannel::Initialize(bool connectRequested) {
  Reset();
  strangerOpened_ = !connectRequested;
  shed_ = false;
  openSerial_ = ++socket_->openSerial_;
  {
    TLScopedLock guard(socket_->ownLock_);
    auto* in = dynamic_cast<QVDPInputStream*>(socket_->udp_->GetInputStream(index_));
    auto* out = dynamic_cast<QVDPOutputStream*>(socket_->udp_->GetOutputStream(index_));
    if (!in || !out) return false;
    in->AddReference();
    out->AddReference();
    in_ = in;
    out_ = out;
    {
      TLScopedLock streamGuard(in_->lock_);
      in_->channel_ = this;
      // The capacity is taken once here. Our SYN announces it and the window bytes are fractions
      // of it, so both ends must go on using the same figure.
      ownBuffer_ = in_->capacity_;
    }
    TLScopedLock streamGuard(out_->lock_);
    out_->channel_ = this;
  }
  socket_->udp_->GetRemoteAddress(&remoteIp_, index_);
  remotePort_ = socket_->udp_->GetRemotePort(index_);
  if (connectRequested) {
    connectStart_ = socket_->Now();
    state_ = kSynSent;
    if (!WriteSyn()) FailSyn();
  } else {
    state_ = kListening;
  }
  return true;
}

// WriteSyn and WriteFin advance nextSeq_ when they queue a packet, not when it leaves, so this
// number may belong to a packet still waiting.
tl_uint16 QVDPChannel::lastSequenceSent() const {
  if (!out_) return 0;
  TLScopedLock guard(out_->lock_);
  return QVDPSeq::Add(out_->nextSeq_, -1);
}

// ---- packets to send ----

bool QVDPChannel::WriteSyn() {
  tl_uint16 isn = socket_->InitialSequence(remoteIp_, remotePort_);
  TLScopedLock guard(out_->lock_);
  const tl_uint32 size = kQvdpHeaderSize + 8;
  // Checked before anything is changed, so a false return leaves the stream as it was. The extra 4
  // is the per-packet overhead that held_ and inFlight_ count throughout; adding and freeing must
  // use the same figure.
  if (size > out_->MaxPacketSize() || out_->held_ + size + 4 > out_->capacity_) return false;
  QVDPOutputStream::Packet packet{isn, false, std::vector<tl_uint8>(size)};
  QvdpWriteHeader(packet.bytes.data(), isn, 0, kQvdpSyn, 0);
  std::memcpy(packet.bytes.data() + kQvdpHeaderSize, kSynMagic, 4);
  WriteBE32(packet.bytes.data() + kQvdpHeaderSize + 4, ownBuffer_);
  out_->packets_.push_back(std::move(packet));
  out_->held_ += size + 4;
  out_->maxHeld_ = std::max(out_->maxHeld_, out_->held_);
  out_->nextSeq_ = QVDPSeq::Add(isn, 1);
  out_->NoteWholePacketLocked();
  out_->writable_ = true;
  // One before our SYN, so that its acknowledgement counts as progress. With isn 500, lastAcked_
  // is 499 and nextSeq_ 501; an acknowledgement of 500 is one ahead and accepted.
  lastAcked_ = QVDPSeq::Add(isn, -1);
  return true;
}

void QVDPChannel::FailSyn() {
  // The output buffer cannot hold our SYN (a buffer setting too small for the protocol):
  // the set-up fails like an unanswered one, the peer gets a reset.
  TLTrace("network: the SYN of reliable channel %d does not fit its output buffer; the channel is dropped", index_);
  Drop();
}

// The FIN takes a sequence number, so it is retransmitted and acknowledged like data. Step calls
// this only once the output queue is empty, which makes the FIN the last packet.
void QVDPChannel::WriteFin() {
  TLScopedLock guard(out_->lock_);
  QVDPOutputStream::Packet packet{out_->nextSeq_, false, std::vector<tl_uint8>(kQvdpHeaderSize)};
  QvdpWriteHeader(packet.bytes.data(), out_->nextSeq_, 0, kQvdpFin, 0);
  out_->packets_.push_back(std::move(packet));
  out_->held_ += kQvdpHeaderSize + 4;
  out_->nextSeq_ = QVDPSeq::Add(out_->nextSeq_, 1);
  out_->NoteWholePacketLocked();
}

// peerWindow_ is 0 until the peer's SYN has come, so taking the minimum during set-up would keep
// our own SYN from leaving. In recovery the congestion window alone decides.
tl_uint64 QVDPChannel::SendWindow() const {
  if (Connecting() || phase_ == kRecovery) return cwnd_;
  return std::min(cwnd_, peerWindow_);
}

// Call with the output stream's lock held; the pointer refers into its queue. nullptr means the
// packet was acknowledged and freed after its retransmission was queued.
QVDPOutputStream::Packet* QVDPChannel::FindStored(tl_uint16 seq) {
  for (QVDPOutputStream::Packet& packet : out_->packets_)
    if (packet.sent && packet.seq == seq) return &packet;
  return nullptr;
}

// Chooses the next packet without marking it sent: first a report of out-of-order arrivals, then
// retransmissions, then new packets, then a control packet. Retransmissions skip the window check
// because their bytes are already counted in inFlight_. A dead or idle channel can still send a
// control packet, which is how the reset from Drop gets out.
QVDPChannel::NextKind QVDPChannel::Decide(tl_uint32* length, QVDPOutputStream::Packet** packet) {
  *length = 0;
  *packet = nullptr;
  if (!out_) return kNothing;
  const bool live = state_ != kDead && state_ != kIdle;
  if (live && (waitPackets_ > 0 || waitBytes_ > 0)) {
    *length = sizeof report_;
    return kSendReport;
  }
  // Nothing to retransmit and nothing whole written: the stream's lock is not needed.
  if (live && (!retransmitQueue_.empty() || out_->MayHaveWholeUnsent())) {
    TLScopedLock guard(out_->lock_);
    while (!retransmitQueue_.empty()) {
      if (QVDPOutputStream::Packet* stored = FindStored(retransmitQueue_.front())) {
        *packet = stored;
        *length = static_cast<tl_uint32>(stored->bytes.size());
        return kSendRetransmission;
      }
      retransmitQueue_.pop_front();  // acknowledged meanwhile
    }
    std::deque<QVDPOutputStream::Packet>& packets = out_->packets_;
    // While hold_ is set the index is put past the end, so nothing new is chosen. Stamp sets it
    // when the SYN leaves and Establish clears it; the SYN can still be repeated through the
    // retransmission queue.
    const tl_uint32 i = out_->hold_ ? static_cast<tl_uint32>(packets.size()) : out_->NextWholeUnsentLocked();
    if (i < packets.size()) {
      // With 2000 bytes in flight and a packet of 1000, need is 3004, so a window of 3000 keeps it
      // back. neededWindow_ then records the 3004.
      tl_uint64 need = out_->inFlight_ + packets[i].bytes.size() + 4;
      if (need <= SendWindow()) {
        *packet = &packets[i];
        *length = static_cast<tl_uint32>(packets[i].bytes.size());
        return kSendNew;
      }
      // Nothing new fits the window: control packets may still go.
      out_->neededWindow_ = need;
    }
  }
  if (pendingControl_ != kQvdpAck) {
    *length = kQvdpHeaderSize;
    return kSendControl;
  }
  return kNothing;
}

// Records the choice so that the TakePacket or SkipAnnounced that follows handles the very packet
// whose length was given out. The pointer stays good while the writer appends, since std::deque
// keeps references valid on push_back. Freeing the packet would break it, so OnDatagram, Step,
// Close, Drop and TearDown forget the announcement first.
tl_uint32 QVDPChannel::NextLength() {
  announcedKind_ = Decide(&announcedLength_, &announcedPacket_);
  return announcedLength_;
}

// Makes the same choice as NextLength but leaves the announcement alone, for callers that only ask
// whether anything could go now.
tl_uint32 QVDPChannel::LengthNow() {
  tl_uint32 length;
  QVDPOutputStream::Packet* packet;
  Decide(&length, &packet);
  return length;
}

void QVDPChannel::ForgetAnnounced() {
  announcedKind_ = kNothing;
  announcedPacket_ = nullptr;
}

// Uses up the announcement, so it serves one packet only. With nothing announced the choice is
// made afresh.
QVDPChannel::NextKind QVDPChannel::Decided(tl_uint32* length, QVDPOutputStream::Packet** packet) {
  const NextKind kind = announcedKind_;
  if (kind == kNothing) return Decide(length, packet);
  *length = announcedLength_;
  *packet = announcedPacket_;
  ForgetAnnounced();
  return kind;
}

// A quick test that does not take the stream's lock here. It may say yes when nothing can go, for
// instance when the window is full; Decide settles that.
bool QVDPChannel::MaySend() const {
  if (!out_) return false;
  const bool live = state_ != kDead && state_ != kIdle;
  if (live && (waitPackets_ > 0 || waitBytes_ > 0 || !retransmitQueue_.empty() || out_->MayHaveWholeUnsent()))
    return true;
  return pendingControl_ != kQvdpAck;
}

// Stricter than MaySend: the hint about whole unsent packets is confirmed under the lock. The
// window is not looked at, so a packet held back by it still counts as pending.
bool QVDPChannel::HasPending() {
  if (pendingControl_ != kQvdpAck) return true;
  if (!out_ || state_ == kDead || state_ == kIdle) return false;
  if (waitPackets_ > 0 || waitBytes_ > 0 || !retransmitQueue_.empty()) return true;
  if (!out_->MayHaveWholeUnsent()) return false;
  TLScopedLock guard(out_->lock_);
  return out_->NextWholeUnsentLocked() < out_->packets_.size();
}

// Commits the choice and returns the bytes with a flag, which is 1 for a SYN and for a reset sent
// while rejecting, and 0 otherwise. If Decide has to run here it enters the stream's lock a second
// time on the same thread, so that lock must be re-entrant.
std::pair<const tl_uint8*, tl_uint8> QVDPChannel::TakePacket() {
  if (!out_) return {nullptr, 0};
  // The output stream calls this holding its lock: one hold for the choice and the send.
  tl_uint32 length;
  QVDPOutputStream::Packet* packet;
  switch (Decided(&length, &packet)) {
    case kSendReport:
      WriteBE32(report_ + kQvdpHeaderSize, waitBytes_);
      WriteBE32(report_ + kQvdpHeaderSize + 4, waitPackets_);
      waitBytes_ = waitPackets_ = 0;
      // The report now accounts for these arrivals. Clearing their marks keeps OnData from
      // subtracting them again from later counts when the gap closes.
      for (Arrival& arrival : outOfOrder_) arrival.counted = 0;
      Stamp(report_, sizeof report_, false);
      return {report_, 0};
    case kSendRetransmission: {
      retransmitQueue_.pop_front();
      Stamp(packet->bytes.data(), length, false);
      // The stored type may carry the acknowledgement mark from Stamp; the remainder gives the
      // bare type back.
      tl_uint8 type = packet->bytes[kQvdpType] % kQvdpWithAck;
      return {packet->bytes.data(), static_cast<tl_uint8>(type == kQvdpSyn)};
    }
    case kSendNew: {
      // Marked before NextWholeUnsentLocked runs, which would otherwise still find this packet.
      // The in-flight count grows by length + 4, the amount FreeAcknowledged takes off again.
      packet->sent = true;
      out_->inFlight_ += length + 4;
      out_->NextWholeUnsentLocked();  // clears the hint when this was the last whole one
      Stamp(packet->bytes.data(), length, true);
      tl_uint8 type = packet->bytes[kQvdpType] % kQvdpWithAck;
      return {packet->bytes.data(), static_cast<tl_uint8>(type == kQvdpSyn)};
    }
    case kSendControl: {
      tl_uint8 type = pendingControl_;
      pendingControl_ = kQvdpAck;
      QvdpWriteHeader(control_, 0, 0, type, 0);
      Stamp(control_, sizeof control_, false);
      return {control_, static_cast<tl_uint8>(type == kQvdpReset && state_ == kRejecting)};
    }
    case kNothing:
      break;
  }
  return {nullptr, 0};
}

void QVDPChannel::SkipAnnounced() {
  // The datagram socket could not take the announced packet: it goes as if sent (a new
  // packet then waits for its retransmission), so the send pump moves on.
  if (!out_) return;
  TLScopedLock guard(out_->lock_);
  tl_uint32 length;
  QVDPOutputStream::Packet* packet;
  NextKind kind = Decided(&length, &packet);
  if (kind == kSendNew) {
    packet->sent = true;
    out_->inFlight_ += length + 4;
    out_->NextWholeUnsentLocked();
    // Stamp is not reached on this path, so the entry is added by hand. Without it Step would have
    // no timer for the packet and it would never go again.
    unacked_.push_back({packet->seq, length, false, 0, socket_->Now()});
  } else if (kind == kSendRetransmission) {
    retransmitQueue_.pop_front();
  } else if (kind == kSendControl) {
    pendingControl_ = kQvdpAck;
  } else if (kind == kSendReport) {
    waitBytes_ = waitPackets_ = 0;
  }
}

// The free space as the peer will work it out from the window byte, rounded down twice. With a
// buffer of 65536 and 1000 bytes free the byte is 3, which stands for 771.
tl_uint64 QVDPChannel::CurrentWindow() const {
  if (!in_ || ownBuffer_ == 0) return 0;
  return static_cast<tl_uint64>(WindowByte()) * ownBuffer_ / 255;
}

tl_uint8 QVDPChannel::WindowByte() const {
  if (!in_ || ownBuffer_ == 0) return 0;
  const tl_uint64 free = in_->Published().free;
  tl_uint64 byte = free * 255 / ownBuffer_;
  return static_cast<tl_uint8>(byte > 255 ? 255 : byte);
}

// Fills in what changes between transmissions, directly in the packet's bytes: the
// acknowledgement, its mark and the window. A retransmission therefore carries today's values, not
// those of its first sending. Only a first transmission enters unacked_; a second entry for one
// sequence would count its bytes twice.
void QVDPChannel::Stamp(tl_uint8* d, tl_uint32 length, bool firstTransmission) {
  const tl_uint64 now = socket_->Now();
  tl_uint8 type = d[kQvdpType];
  if (type >= kQvdpWithAck) type = static_cast<tl_uint8>(type - kQvdpWithAck);
  lastSend_ = now;
  tl_uint16 seq = QvdpSequenceOf(d);
  if (firstTransmission && TakesSequence(type)) unacked_.push_back({seq, length, false, 0, now});
  if (type == kQvdpSyn && Connecting()) out_->hold_ = true;
  const bool ackable = type != kQvdpKeepAlive && type != kQvdpReset;
  // An acknowledgement rides along when something received is not yet acknowledged; reports and
  // plain acknowledgements carry one regardless. Sending it restarts the delayed acknowledgement's
  // clock.
  if (ackable && (lastAckSent_ != lastReceived_ || type == kQvdpReport || type == kQvdpAck)) {
    d[kQvdpType] = type == kQvdpReport ? type : static_cast<tl_uint8>(type + kQvdpWithAck);
    QvdpWriteHeader(d, seq, lastReceived_, d[kQvdpType], 0);
    lastAckSent_ = lastReceived_;
    ackWaitStart_ = now;
  } else {
    d[kQvdpType] = type;
  }
  const tl_uint8 window = WindowByte();
  d[kQvdpWindow] = window;
  // Keeps the rounded figure the peer will compute, not the true free space, because AckStep
  // compares it with CurrentWindow, which is rounded the same way.
  advertised_ = in_ && ownBuffer_ != 0 ? static_cast<tl_uint64>(window) * ownBuffer_ / 255 : 0;
  if (type == kQvdpData || type == kQvdpMore) {
    ++sentPackets_;
    if (!firstTransmission) ++retransmittedPackets_;
  }
  bytesSent_ += length;
}

// There is one slot for control packets, and a waiting reset must not be replaced by an
// acknowledgement. RequestControl overwrites whatever is there.
void QVDPChannel::RequestAck() {
  if (pendingControl_ != kQvdpReset) pendingControl_ = kQvdpAck + kQvdpWithAck;
}

void QVDPChannel::RequestControl(tl_uint8 type) { pendingControl_ = type; }

// ---- received datagrams ----

tl_uint32 QVDPChannel::OnDatagram(const tl_uint8* d, tl_uint32 length, bool* inOrder) {
  *inOrder = false;
  // What follows may free or replace the packet that was announced.
  ForgetAnnounced();
  if (length < kQvdpHeaderSize || state_ == kIdle) return 0;
  tl_uint8 type = d[kQvdpType];
  const bool hasAck = type >= kQvdpWithAck;
  if (hasAck) type = static_cast<tl_uint8>(type - kQvdpWithAck);
  const tl_uint8* payload = d + kQvdpHeaderSize;
  const tl_uint32 size = length - kQvdpHeaderSize;
  // A SYN without its mark and buffer size is not one.
  if (type == kQvdpSyn && (size < 8 || std::memcmp(payload, kSynMagic, 4) != 0)) return 0;
  const tl_uint64 now = socket_->Now();
  // For the first SYN peerBuffer_ is still 0 and so is this; TakeSyn then opens the window to the
  // peer's whole buffer.
  peerWindow_ = static_cast<tl_uint64>(d[kQvdpWindow]) * peerBuffer_ / 255;
  lastReceive_ = now;
  bytesReceived_ += length;
  const tl_uint16 seq = QvdpSequenceOf(d);
  const tl_uint16 ack = QvdpAckOf(d);
  tl_uint32 taken = length;
  switch (type) {
    case kQvdpSyn:
      switch (state_) {
        case kListening:
          connectStart_ = now;
          // TakeSyn leaves an acknowledgement due, so the SYN queued next carries it and answers
          // the peer in a single packet.
          TakeSyn(payload, seq);
          if (!WriteSyn()) {
            FailSyn();
            break;
          }
          state_ = kSynReceived;
          break;
        case kSynSent:
        case kSynAcked:
          TakeSyn(payload, seq);
          // The set-up needs both the peer's SYN and the acknowledgement of ours, in either order.
          // In kSynSent the acknowledgement is still missing; in kSynAcked it came first, so the
          // channel is complete.
          if (state_ == kSynSent)
            state_ = kSynReceived;
          else
            Establish();
          break;
        case kRejecting:
          RequestControl(kQvdpReset);
          CloseDatagramChannel();
          break;
        default:
          // A repeated SYN suggests that our acknowledgement was lost, so it is sent again.
          if (pendingControl_ != kQvdpReset) RequestAck();
          break;
      }
      break;
    case kQvdpReport:
      OnReport(ack, payload, size);
      break;
    case kQvdpData:
    case kQvdpMore:
      OnData(seq, payload, size, type == kQvdpMore, &taken, inOrder);
      break;
    case kQvdpFin:
      OnFin(seq);
      break;
    case kQvdpReset:
      if (state_ == kRejecting)
        CloseDatagramChannel();
      else
        Drop();
      break;
    default:
      break;
  }
  // Handled after the packet itself. A SYN that also acknowledges ours takes a connecting channel
  // from kSynSent to kSynReceived above and on to kEstablished here, all in one datagram. OnReport
  // has already processed its own acknowledgement.
  if (hasAck && type != kQvdpReport) ProcessAck(ack);
  return taken;
}

void QVDPChannel::TakeSyn(const tl_uint8* payload, tl_uint16 seq) {
  tl_uint64 buffer = ReadBE32(payload + 4);
  if (buffer > kMaxPeerBuffer) buffer = kMaxPeerBuffer;
  peerBuffer_ = peerWindow_ = buffer;
  lastReceived_ = seq;
  // Two behind rather than one, because AckStep acknowledges early only from a distance of two.
  // After a SYN with sequence 100 this is 98.
  lastAckSent_ = QVDPSeq::Add(seq, -2);  // an acknowledgement is due
  {
    TLScopedLock guard(in_->lock_);
    in_->nextRead_ = QVDPSeq::Add(seq, 1);
    in_->PublishLocked();
  }
  {
    // The writer refuses messages the peer could never hold whole.
    TLScopedLock guard(out_->lock_);
    out_->peerKnown_ = true;
    out_->peerBuffer_ = buffer;
  }
  // Slow start may thus grow the target up to the peer's buffer size before the first loss sets a
  // lower threshold.
  ssthresh_ = buffer;
}

void QVDPChannel::OnData(tl_uint16 seq, const tl_uint8* payload, tl_uint32 size, bool more, tl_uint32* taken,
                         bool* inOrder) {
  *taken = 0;
  ++receivedPackets_;
  if (state_ == kSynReceived) {
    // New data counts as the end of set-up: a sender holds its data back until it is established
    // itself.
    if (!QVDPSeq::IsNew(seq, lastReceived_)) return;
    Establish();
  }
  if (state_ != kEstablished && state_ != kClosing && state_ != kClosingPending && state_ != kFinAcked &&
      state_ != kFinSent)
    return;
  if (!QVDPSeq::IsNew(seq, lastReceived_)) {
    // Already here: the peer missed our acknowledgement.
    if (!QVDPSeq::IsNew(seq, lastAckSent_) && pendingControl_ != kQvdpReset) RequestAck();
    return;
  }
  for (const Arrival& arrival : outOfOrder_)
    if (arrival.seq == seq) return;  // a duplicate
  {
    TLScopedLock guard(in_->lock_);
    if (in_->state_ != UDPInputStream::kOpen) return;
    // A packet that does not fit is dropped without a trace, and the peer's retransmission brings
    // it again. The sum is done in 64 bits so that it cannot wrap.
    if (static_cast<tl_uint64>(in_->FreeBytes()) < static_cast<tl_uint64>(size) + 4) return;  // full
    std::vector<tl_uint8> bytes = in_->spare_.Take();
    bytes.assign(payload, payload + size);
    in_->packets_.push_back({seq, more, std::move(bytes)});
    in_->used_ += size + 4;
    in_->PublishLocked();
  }
  ++storedPackets_;
  stalled_ = false;  // progress
  // The list is ordered by distance past lastReceived_, not by number, so it survives the wrap:
  // after 65534, sequence 65535 is 1 ahead and 0 is 2 ahead.
  const tl_uint32 ahead = QVDPSeq::Ahead(seq, lastReceived_);
  auto at = std::find_if(outOfOrder_.begin(), outOfOrder_.end(),
                         [&](const Arrival& a) { return QVDPSeq::Ahead(a.seq, lastReceived_) > ahead; });
  at = outOfOrder_.insert(at, Arrival{seq, size, 0});
  *taken = size ? size : 1;
  if (ahead != 1) {
    // The extra 1 keeps the mark non-zero for an empty payload. If 12 and 13 arrive after 10 with
    // 100 bytes each, waitBytes_ is 200 and waitPackets_ 2, which Decide sends as a report.
    at->counted = size + 1;  // bytes and one packet, while not reported
    waitBytes_ += size;
    ++waitPackets_;
    return;
  }
  *inOrder = true;
  // The delay runs from the first packet not yet acknowledged, so this must come before
  // lastReceived_ moves.
  if (lastAckSent_ == lastReceived_) ackWaitStart_ = socket_->Now();
  // Walks over the arrivals that are now contiguous. When 11 fills the gap before 12 and 13,
  // lastReceived_ goes straight to 13, and what no report has carried yet is taken off the waiting
  // counts.
  while (!outOfOrder_.empty() && outOfOrder_.front().seq == QVDPSeq::Add(lastReceived_, 1)) {
    const Arrival& next = outOfOrder_.front();
    if (next.counted) {
      waitBytes_ = Less(waitBytes_, next.counted - 1);
      waitPackets_ = Less(waitPackets_, 1);
    }
    lastReceived_ = next.seq;
    outOfOrder_.erase(outOfOrder_.begin());
  }
}

void QVDPChannel::OnReport(tl_uint16 ack, const tl_uint8* payload, tl_uint32 size) {
  // Done first, since it can move lastAcked_, end a recovery or change the state, and the checks
  // below rely on all three.
  ProcessAck(ack);
  if (size < 8 || Connecting() || state_ == kListening || state_ == kRejecting || state_ == kDead) return;
  const tl_uint32 behind = QVDPSeq::Ahead(lastAcked_, ack);
  if (behind >= 1 && behind <= 2048) return;  // older than what is acknowledged
  tl_uint64 bytes = ReadBE32(payload);
  tl_uint64 packets = ReadBE32(payload + 4);
  // Outside recovery only reports about the same gap add up; a different acknowledgement number
  // means the gap has moved.
  if (phase_ != kRecovery && static_cast<tl_int32>(ack) != lastReportAck_) reportPackets_ = reportBytes_ = 0;
  lastReportAck_ = ack;
  reportPackets_ += packets;
  reportBytes_ += bytes;
  // A single packet past the gap may just be reordering. Two or more are taken as a loss.
  if (reportPackets_ <= 1) return;
  if (phase_ == kRecovery) {
    // The reported bytes have left the network, so the window widens by as much to let new packets
    // out. reportBytes_ has grown equally, which lets ProcessAck take it all back.
    cwnd_ += bytes;
    target_ += bytes;
    return;
  }
  if (unacked_.empty()) return;
  tl_uint64 inFlight;
  {
    TLScopedLock guard(out_->lock_);
    inFlight = out_->inFlight_;
  }
  // With mss_ 1000, 10000 in flight, 2000 reported and cwnd_ 10000, ssthresh_ becomes 5000,
  // target_ 7000 and cwnd_ 12000. Recovery lasts until the newest packet now outstanding,
  // recoveryPoint_, is acknowledged.
  ssthresh_ = std::max<tl_uint64>(2ull * mss_, inFlight / 2);
  recoveryPoint_ = unacked_.back().seq;
  target_ = reportBytes_ + ssthresh_;
  cwnd_ = std::max(reportBytes_ + cwnd_, reportBytes_ + ssthresh_);
  phase_ = kRecovery;
  RetransmitOldest();
}

// Only remembers the FIN and moves the state. lastReceived_ is left alone, because data before the
// FIN may still be missing; AckStep consumes it once its turn comes.
void QVDPChannel::OnFin(tl_uint16 seq) {
  if (state_ == kSynSent || state_ == kSynAcked) return;
  if (!QVDPSeq::IsNew(seq, lastReceived_)) {
    // Consumed already: the peer missed our acknowledgement of it.
    if (pendingControl_ != kQvdpReset && state_ != kListening && state_ != kRejecting) RequestAck();
    return;
  }
  switch (state_) {
    case kSynReceived:
    case kEstablished: {
      TLScopedLock guard(out_->lock_);
      out_->writable_ = false;
      finSeq_ = seq;
      finRemembered_ = true;
      // A message half written may still be finished, so the pending state waits for the writer
      // before our own FIN follows.
      state_ = out_->packetOpen_ ? kPeerClosedPending : kPeerClosed;
      break;
    }
    case kClosing:
    case kClosingPending:
      finSeq_ = seq;
      finRemembered_ = true;
      state_ = state_ == kClosing ? kPeerClosed : kPeerClosedPending;
      break;
    case kFinAcked:
      finSeq_ = seq;
      finRemembered_ = true;
      CloseDatagramChannel();
      // Must be set before AckStep, which consumes a remembered FIN in kClosed but not in
      // kFinAcked. Without it the peer's FIN would go unacknowledged here.
      state_ = kClosed;
      AckStep(socket_->Now());
      break;
    case kFinSent:
      finSeq_ = seq;
      finRemembered_ = true;
      state_ = kLastAck;
      break;
    default:
      break;
  }
}

// Counts queued packets too, so in kFinSent and kLastAck it becomes true only when our FIN has
// been acknowledged.
bool QVDPChannel::AllSentAcknowledged() const {
  TLScopedLock guard(out_->lock_);
  return lastAcked_ == QVDPSeq::Add(out_->nextSeq_, -1);
}

void QVDPChannel::ProcessAck(tl_uint16 ack) {
  if (state_ == kIdle || state_ == kListening || state_ == kRejecting || state_ == kDead || !out_) return;
  const tl_uint64 now = socket_->Now();
  {
    // One hold of the stream's lock for the last sequence sent and the packets freed.
    TLScopedLock guard(out_->lock_);
    const tl_uint16 lastSent = QVDPSeq::Add(out_->nextSeq_, -1);
    tl_uint32 ahead = QVDPSeq::Ahead(ack, lastAcked_);
    // Only an acknowledgement that moves forward and stays within what was sent is used. With
    // lastAcked_ 10 and 14 the last sequence, 11 to 14 pass; 10 and 15 are ignored.
    if (ahead == 0 || ahead > QVDPSeq::Ahead(lastSent, lastAcked_)) return;
    lastAcked_ = ack;
    FreeAcknowledged(ack);
  }
  tl_uint64 acked = 0;
  bool haveSample = false;
  tl_uint64 sample = 0;
  // A distance of up to 2048 means the entry is covered. For acknowledgement 20 and entry 21 the
  // 16-bit distance wraps to 65535, so the loop stops there.
  while (!unacked_.empty() && QVDPSeq::Ahead(ack, unacked_.front().seq) <= 2048) {
    const Unacked& entry = unacked_.front();
    acked += entry.size;
    // For a packet sent more than once it is unknown which sending was acknowledged, so it gives
    // no round-trip sample. Of the others the shortest time is used.
    if (!entry.retransmitted) {
      tl_uint64 rtt = now >= entry.sent ? now - entry.sent : 0;
      if (!haveSample || rtt < sample) sample = rtt;
      haveSample = true;
    }
    tl_uint16 seq = entry.seq;
    retransmitQueue_.erase(std::remove(retransmitQueue_.begin(), retransmitQueue_.end(), seq),
                           retransmitQueue_.end());
    unacked_.pop_front();
  }
  if (haveSample) Sample(sample, true);
  if (phase_ == kSlowStart) {
    cwnd_ += acked;
    target_ += acked;
  }
  // After a loss the window is not cut at once but shrinks by half of what is acknowledged until
  // it meets target_. With cwnd_ 12000, target_ 7000 and 2000 acknowledged it becomes 11000.
  if (cwnd_ > target_) cwnd_ = std::max(target_, Less(cwnd_, acked / 2));
  switch (state_) {
    case kSynSent:
      state_ = kSynAcked;
      break;
    case kSynReceived:
      Establish();
      break;
    case kEstablished:
    case kClosing:
    case kClosingPending:
    case kPeerClosed:
    case kPeerClosedPending:
      if (phase_ == kRecovery) {
        tl_uint32 behind = QVDPSeq::Ahead(recoveryPoint_, ack);
        if (behind >= 1 && behind <= 2048) {
          // A partial acknowledgement: the next hole goes again.
          RetransmitOldest();
          tl_uint64 shrink = std::min(acked, reportBytes_);
          cwnd_ = Less(cwnd_, shrink);
          target_ = Less(target_, shrink);
          reportBytes_ -= shrink;
        } else {
          // Takes off the rest of what the reports added, so target_ is back at ssthresh_. The two
          // are then equal, the phase becomes kSlowStart, and the next bytes acknowledged push
          // target_ past the threshold and into kAvoidance.
          cwnd_ = Less(cwnd_, reportBytes_);
          target_ = Less(target_, reportBytes_);
          reportBytes_ = reportPackets_ = 0;
          phase_ = ssthresh_ < target_ ? kAvoidance : kSlowStart;
        }
      } else if (phase_ == kSlowStart && ssthresh_ < target_) {
        phase_ = kAvoidance;
      }
      break;
    case kLastAck:
      if (AllSentAcknowledged()) {
        CloseDatagramChannel();
        state_ = kClosed;
        AckStep(now);
      }
      break;
    case kFinSent:
      if (AllSentAcknowledged()) state_ = kFinAcked;
      break;
    default:
      break;
  }
}

// Called holding the output stream's lock.
void QVDPChannel::FreeAcknowledged(tl_uint16 ack) {
  std::deque<QVDPOutputStream::Packet>& packets = out_->packets_;
  while (!packets.empty() && QVDPSeq::Ahead(ack, packets.front().seq) <= 2048) {
    // An unsent packet ends the freeing even when the number covers it. If it is the only one and
    // still being written, the queue and the sequence numbers no longer agree, and that is fatal.
    if (!packets.front().sent) {
      if (packets.size() == 1 && out_->packetOpen_) TL_PANIC("offset to current packet boundary too short.");
      break;
    }
    tl_uint64 bytes = packets.front().bytes.size() + 4;
    out_->held_ = Less(out_->held_, bytes);
    out_->inFlight_ = Less(out_->inFlight_, bytes);
    out_->PopSentFrontLocked();
  }
}

// The lower limit leaves room for the peer's delayed acknowledgement: with delayedAck_ 200 the
// time-out is at least 400. It is applied last, so it wins if the two limits cross.
tl_uint64 QVDPChannel::ClampRto(tl_uint64 value) const {
  tl_uint64 low = 2ull * socket_->delayedAck_, high = socket_->maxRto_;
  if (value > high) value = high;
  if (value < low) value = low;
  return value;
}

// Smoothed round-trip time with weight 1/8 and deviation with weight 1/4. A first sample of 100
// gives 100 and 50, so rto_ is 300 before clamping; a second of 180 gives 110, a difference of 70,
// a deviation of 55 and rto_ 330. The raw pair is computed alike, but BackOff leaves it alone.
void QVDPChannel::Sample(tl_uint64 r, bool raw) {
  if (!haveSample_) {
    srtt_ = r;
    rttvar_ = r / 2;
    haveSample_ = true;
  } else {
    srtt_ = (7 * srtt_ + r) / 8;
    tl_uint64 diff = srtt_ > r ? srtt_ - r : r - srtt_;
    rttvar_ = (3 * rttvar_ + diff) / 4;
  }
  if (raw) {
    if (!haveRawSample_) {
      srttRaw_ = r;
      rttvarRaw_ = r / 2;
      haveRawSample_ = true;
    } else {
      srttRaw_ = (7 * srttRaw_ + r) / 8;
      tl_uint64 diff = srttRaw_ > r ? srttRaw_ - r : r - srttRaw_;
      rttvarRaw_ = (3 * rttvarRaw_ + diff) / 4;
    }
  }
  rto_ = ClampRto(srtt_ + 4 * rttvar_);
}

// Doubles the estimates themselves, not just rto_, so the next sample is averaged into the longer
// times. Before any sample srtt_ is 0 and is lifted to the lower limit; the first sample then
// replaces it.
void QVDPChannel::BackOff() {
  srtt_ *= 2;
  rttvar_ *= 2;
  tl_uint64 low = 2ull * socket_->delayedAck_, high = socket_->maxRto_;
  if (srtt_ < low) srtt_ = low;
  if (srtt_ > high) srtt_ = high;
  if (rttvar_ > high / 4) rttvar_ = high / 4;
  rto_ = ClampRto(srtt_ + 4 * rttvar_);
}

void QVDPChannel::Establish() {
  state_ = kEstablished;
  phase_ = kSlowStart;
  {
    TLScopedLock guard(out_->lock_);
    // Packets written during the set-up may leave from here on. The lock is released before the
    // user is told.
    out_->hold_ = false;
  }
  socket_->EmitUser(TLNW::SOCKET_EVENT_OPEN, this, nullptr, 0);
}

void QVDPChannel::RetransmitOldest() {
  if (unacked_.empty()) return;
  Unacked& oldest = unacked_.front();
  // The mark keeps this packet from giving a round-trip sample later. The entry's send time stays,
  // so its time-out in Step goes on running.
  oldest.retransmitted = true;
  if (std::find(retransmitQueue_.begin(), retransmitQueue_.end(), oldest.seq) == retransmitQueue_.end())
    retransmitQueue_.push_back(oldest.seq);
}

void QVDPChannel::CloseDatagramChannel() { socket_->udp_->Close(index_); }

// ---- closing ----

void QVDPChannel::Close() {
  ForgetAnnounced();
  switch (state_) {
    case kListening:
    case kConnectRequested:
    case kRejecting:
      CloseDatagramChannel();
      state_ = kRejecting;
      break;
    case kSynSent:
    case kSynReceived:
    case kSynAcked:
      Drop();
      break;
    case kEstablished: {
      TLScopedLock guard(out_->lock_);
      if (out_->packetOpen_) {
        state_ = kClosingPending;
      } else {
        out_->writable_ = false;
        state_ = kClosing;
      }
      break;
    }
    default:
      break;
  }
}

// Ends the channel at once. state_ becomes kDead before the streams are closed and the user is
// told, so a nested call returns immediately and no event is sent twice. The earlier state decides
// between a failed opening and a close.
void QVDPChannel::Drop() {
  if (state_ == kDead || state_ == kIdle) return;
  ForgetAnnounced();
  const State was = state_;
  state_ = kDead;
  RequestControl(kQvdpReset);
  if (out_) {
    TLScopedLock guard(out_->lock_);
    out_->hold_ = false;
  }
  if (in_) in_->Close();
  if (out_) out_->Close();
  CloseDatagramChannel();
  if (was == kConnectRequested || was == kSynSent || was == kSynReceived || was == kSynAcked)
    socket_->EmitUser(TLNW::SOCKET_EVENT_OPEN_FAILED, this, nullptr, 0);
  else if (was >= kEstablished)
    socket_->EmitUser(TLNW::SOCKET_EVENT_CLOSE, this, nullptr, 0);
}

void QVDPChannel::Shed() {
  // Set before Drop, so the mark is already there when the event goes out.
  shed_ = true;
  Drop();
}

// The datagram channel underneath has gone. A dead channel stays silent because Drop has told the
// user already, and a refused peer only loses its entry. Reset comes last, since it clears the
// address that the lookup needs.
void QVDPChannel::OnDatagramClosed() {
  switch (state_) {
    case kIdle:
      return;
    case kConnectRequested:
    case kSynSent:
    case kSynReceived:
    case kSynAcked:
      socket_->EmitUser(TLNW::SOCKET_EVENT_OPEN_FAILED, this, nullptr, 0);
      break;
    case kDead:
    case kListening:
      break;
    default: {
      tl_int32 entry;
      if (socket_->IsRefused(remoteIp_, remotePort_, &entry))
        socket_->refused_.erase(socket_->refused_.begin() + entry);
      else if (state_ != kRejecting)
        socket_->EmitUser(TLNW::SOCKET_EVENT_CLOSE, this, nullptr, 0);
      break;
    }
  }
  Reset();
}

// ---- the step ----

void QVDPChannel::AckStep(tl_uint64 now) {
  // A peer that saw almost no window may have stopped sending, so it is told once a full packet's
  // worth has opened up. With mss_ 1000 and 400 advertised, that happens at 1400.
  if (advertised_ < mss_ && CurrentWindow() >= advertised_ + mss_) {
    if (pendingControl_ != kQvdpReset) RequestAck();
    return;
  }
  finJustConsumed_ = false;
  // The FIN is consumed only when it is next in line. After 40, a FIN with sequence 41 is taken,
  // while 43 waits for 41 and 42.
  if ((state_ == kClosed || state_ == kLastAck || state_ == kPeerClosed || state_ == kPeerClosedPending) &&
      finRemembered_ && finSeq_ == QVDPSeq::Add(lastReceived_, 1)) {
    lastReceived_ = finSeq_;
    finJustConsumed_ = true;
  }
  if (lastAckSent_ == lastReceived_) return;
  if (now - ackWaitStart_ >= socket_->delayedAck_) {
    RequestAck();
    // Two unacknowledged packets, or a FIN, are acknowledged before the delay runs out, but only
    // when nothing else is ready: any other packet would carry the acknowledgement itself.
    ackWaitStart_ = now;
  } else if (pendingControl_ == kQvdpAck && retransmitQueue_.empty() &&
             (QVDPSeq::Ahead(lastReceived_, lastAckSent_) >= 2 || finJustConsumed_) && LengthNow() == 0) {
    RequestAck();
  }
}

// The periodic work, in order: time-outs, retransmission, stall check, acknowledgements, closing,
// window growth, statistics. After each Drop it returns at once, because the channel is over and
// nothing below may act on it.
void QVDPChannel::Step(tl_uint64 now) {
  ForgetAnnounced();
  if (state_ == kIdle || state_ == kDead) return;
  if (Connecting()) {
    if (now >= connectStart_ + socket_->connectTimeout_) {
      Drop();
      return;
    }
  } else if (socket_->idleTimeout_ != 0) {
    if (state_ != kListening && now >= lastSend_ + socket_->keepAlive_ && retransmitQueue_.empty() && LengthNow() == 0 &&
        pendingControl_ == kQvdpAck) {
      RequestControl(kQvdpKeepAlive);
      // Counted as sent already, so the following steps do not ask for another before the interval
      // has passed.
      lastSend_ = now;
    }
    if (now >= lastReceive_ + socket_->idleTimeout_) {
      Drop();
      return;
    }
  }
  for (Unacked& entry : unacked_) {
    if (now < entry.sent + rto_) continue;
    // With a limit of 5 the fifth expiry drops the channel. During set-up expiries are not
    // counted, as connectTimeout_ sets the limit there.
    if (!Connecting() && ++entry.count >= socket_->maxRetransmissions_) {
      Drop();
      return;
    }
    entry.sent = now;
    entry.retransmitted = true;
    if (std::find(retransmitQueue_.begin(), retransmitQueue_.end(), entry.seq) == retransmitQueue_.end())
      retransmitQueue_.push_back(entry.seq);
    if (phase_ == kRecovery) reportBytes_ = reportPackets_ = 0;
    phase_ = kSlowStart;
    tl_uint64 inFlight;
    {
      TLScopedLock guard(out_->lock_);
      inFlight = out_->inFlight_;
    }
    // With mss_ 1000 and 10000 in flight, cwnd_ is 10000, ssthresh_ 5000 and target_ 2000.
    // ProcessAck then brings cwnd_ down towards the target as acknowledgements arrive.
    cwnd_ = std::max<tl_uint64>(2ull * mss_, inFlight);
    ssthresh_ = std::max<tl_uint64>(cwnd_ / 2, 2ull * mss_);
    target_ = 2ull * mss_;
    // rto_ can grow here, so the entries still to come in this loop are measured against the
    // longer time-out.
    BackOff();
  }
  if (Stalled()) {
    if (!stalled_) {
      stalled_ = true;
      stallSince_ = now;
    } else if (now - stallSince_ >= StallTimeout()) {
      TLTrace("network: reliable channel %d made no progress for %u ms (a message larger than the peer can hold); "
              "the channel is dropped",
              index_, static_cast<tl_uint32>(now - stallSince_));
      Drop();
      return;
    }
  } else {
    stalled_ = false;
  }
  // Before a SYN there is nothing to acknowledge.
  if (state_ != kListening && state_ != kRejecting) AckStep(now);
  // Only a closing channel looks at what the writer left.
  const bool closing =
      state_ == kClosingPending || state_ == kPeerClosedPending || state_ == kClosing || state_ == kPeerClosed;
  bool open = false, empty = false;
  if (closing) {
    TLScopedLock guard(out_->lock_);
    open = out_->packetOpen_;
    empty = out_->packets_.empty();
    // Tested and changed under one hold of the lock, so the writer cannot start another message
    // between the two.
    if (state_ == kClosingPending && !open) {
      out_->writable_ = false;
      state_ = kClosing;
    }
  }
  if (state_ == kPeerClosedPending && !open) state_ = kPeerClosed;
  // Packets leave the queue only when acknowledged, so an empty one means the peer has all the
  // data. Waiting reports and control packets go out first.
  if ((state_ == kClosing || state_ == kPeerClosed) && empty && waitPackets_ == 0 && waitBytes_ == 0 &&
      pendingControl_ == kQvdpAck) {
    if (!socket_->noFin_) {
      WriteFin();
      // Who closed first decides what is missing: kFinSent still waits for the peer's FIN,
      // kLastAck only for the acknowledgement of ours.
      state_ = state_ == kClosing ? kFinSent : kLastAck;
    } else if (lastAckSent_ == lastReceived_) {
      CloseDatagramChannel();
      state_ = kClosed;
    }
  }
  // One mss_ per round trip, and only if the writer has come close to filling the window. With
  // cwnd_ 20000 and maxHeld_ 5000 it stays, since the larger window would be untested.
  if (phase_ == kAvoidance && now - lastGrowth_ >= std::max<tl_uint64>(srtt_, 1)) {
    tl_uint64 maxHeld;
    {
      TLScopedLock guard(out_->lock_);
      maxHeld = out_->maxHeld_;
    }
    if (maxHeld + mss_ >= cwnd_) {
      cwnd_ += mss_;
      target_ += mss_;
    }
    lastGrowth_ = now;
  }
  if (socket_->statistics_) Statistics(now);
}

// With the idle limit turned off a stalled channel must still end, so the connect time-out stands
// in.
tl_uint64 QVDPChannel::StallTimeout() const {
  return socket_->idleTimeout_ != 0 ? socket_->idleTimeout_ : socket_->connectTimeout_;
}

// Whether the channel is in a state it cannot leave by itself: keep-alives and
// acknowledgements still flow, but no data can. On the receiving side, the message to be
// read next is partly here and the window left cannot take another full packet, so the
// rest can never arrive unless the reader takes something out (which it cannot: nothing
// is whole). On the sending side, the next packet is larger than the peer's whole buffer.
// Any packet stored or read is progress and starts the count again.
bool QVDPChannel::Stalled() {
  if (state_ < kEstablished || state_ == kClosed || state_ == kDead || !in_ || !out_) return false;
  const tl_uint32 read = in_->PacketsRead();
  if (read != packetsReadSeen_) {
    packetsReadSeen_ = read;
    return false;
  }
  if (ownBuffer_ != 0) {
    const QVDPInputStream::Shape input = in_->Published();
    if (input.frontIncomplete) {
      // Uses the window as the peer sees it. With a buffer of 8192, 1410 bytes free and mss_ 1400
      // the peer sees 1381, less than the 1404 needed, so it cannot send a full packet although
      // one would fit.
      const tl_uint64 window = (static_cast<tl_uint64>(input.free) * 255 / ownBuffer_) * ownBuffer_ / 255;
      if (window < static_cast<tl_uint64>(mss_) + 4) return true;
    }
  }
  if (!out_->MayHaveWholeUnsent()) return false;
  TLScopedLock guard(out_->lock_);
  // Until the peer's SYN is in, its buffer size is unknown and the comparison below would mean
  // nothing.
  if (!out_->peerKnown_ || out_->hold_) return false;
  const std::deque<QVDPOutputStream::Packet>& packets = out_->packets_;
  const tl_uint32 i = out_->NextWholeUnsentLocked();
  if (i >= packets.size()) return false;
  return packets[i].bytes.size() + 4 > out_->peerBuffer_;
}

void QVDPChannel::Statistics(tl_uint64 now) {
  // Starts from the last figures, so the two values that are refreshed only once per 1000 ms keep
  // their old content in between.
  TLNW::TLChannelStatistics next = current_;
  next.values[0] = static_cast<tl_uint32>(srtt_);
  next.values[1] = static_cast<tl_uint32>(rttvar_);
  next.values[2] = static_cast<tl_uint32>(srttRaw_);
  next.values[3] = static_cast<tl_uint32>(rttvarRaw_);
  next.values[4] = sentPackets_;
  next.values[5] = retransmittedPackets_;
  next.values[7] = receivedPackets_;
  next.values[8] = storedPackets_;
  if (now - lastSample_ >= 1000) {
    next.values[6] = static_cast<tl_uint32>(bytesSent_ * 8);
    next.values[9] = static_cast<tl_uint32>(bytesReceived_ * 8);
    lastSample_ = now;
  }
  // ownLock_ is taken only when a figure has changed or no snapshot exists yet, so a quiet channel
  // does not touch the lock at each step.
  if (std::memcmp(&next, &current_, sizeof next) != 0 || !haveSnapshot_) {
    current_ = next;
    TLScopedLock guard(socket_->ownLock_);
    snapshot_ = current_;
    haveSnapshot_ = true;
  }
}

}  // namespace TLNWD
