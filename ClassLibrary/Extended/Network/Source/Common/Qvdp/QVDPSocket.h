// The reliable datagram protocol: ordered, acknowledged, message-preserving channels over
// a datagram socket of the UDP family. The socket wraps one datagram socket (owned), is
// its event listener, and keeps one channel per datagram channel. A channel sets up with
// a SYN exchange, numbers its packets with 12-bit sequences, acknowledges cumulatively
// (with delayed acknowledgements and explicit reports of out-of-order arrivals),
// retransmits on an adaptive timeout, runs a congestion window (slow start, avoidance and
// a recovery phase), sends keep-alives, drops idle or unanswered peers and closes with a
// FIN handshake. Every timer runs on the network service's millisecond clock. There is
// no thread: the owner calls Update.
//
// Wire format of a datagram: the 2-byte mark F5 02, then sequence bits 0-7, sequence
// bits 8-11 (high nibble) with acknowledgement bits 8-11 (low nibble), acknowledgement
// bits 0-7, the type (48 added when it carries an acknowledgement) and the receive
// window in 255ths of the sender's buffer, then the payload.
#pragma once

#include <deque>
#include <vector>

#include "ClassLibrary/Extended/Network/Source/Common/Qvdp/QVDPStreams.h"
#include "ClassLibrary/Extended/Network/Source/Common/Udp/UDPSocketBase.h"

namespace TLNWD {

class QVDPSocket;

enum QVDPPacketType : tl_uint8 {
  kQvdpAck = 1,
  kQvdpSyn = 2,
  kQvdpReport = 3,
  kQvdpData = 4,       // last fragment of a message
  kQvdpKeepAlive = 5,
  kQvdpFin = 6,
  kQvdpReset = 7,
  kQvdpMore = 8,       // more fragments follow
  kQvdpWithAck = 48,
};

class QVDPChannel {
 public:
  enum State : tl_uint8 {
    kIdle = 0,
    kListening = 1,
    kConnectRequested = 2,
    kSynSent = 3,
    kSynReceived = 4,
    kSynAcked = 5,
    kRejecting = 6,
    kEstablished = 7,
    kClosing = 8,
    kClosingPending = 9,
    kClosed = 10,
    kLastAck = 11,
    kFinAcked = 12,
    kFinSent = 13,
    kPeerClosed = 14,
    kPeerClosedPending = 15,
    kDead = 16,
  };
  enum Phase : tl_uint8 { kSlowStart = 0, kAvoidance = 1, kRecovery = 2 };

  QVDPChannel(QVDPSocket* socket, tl_int32 index);
  virtual ~QVDPChannel();
  QVDPChannel(const QVDPChannel&) = delete;
  QVDPChannel& operator=(const QVDPChannel&) = delete;

  // The datagram socket reported the channel open: streams taken, SYN sent when we
  // connect. False when the streams cannot be had.
  bool Initialize(bool connectRequested);
  void Reset();
  void TearDown();
  void Step(tl_uint64 now);
  void Close();
  void Drop();
  void OnDatagramClosed();
  void MakeRejecting() { state_ = kRejecting; }
  // A channel a stranger opened (not one we asked for) that has not been established: it
  // listens, has answered the stranger's SYN, or is refusing the stranger.
  bool IsHalfOpen() const {
    return strangerOpened_ && (state_ == kListening || state_ == kSynReceived || state_ == kRejecting);
  }
  // The order in which channels were set up (larger is newer).
  tl_uint64 openSerial() const { return openSerial_; }
  // Ends a half-open channel to make room for a newer one: dropped as by a time-out, and
  // not remembered among the recently closed.
  void Shed();
  bool shed() const { return shed_; }

  // Datagram socket side, through the streams. NextLength announces: the next TakePacket
  // or SkipAnnounced acts on what it chose.
  tl_uint32 NextLength();
  // False only when NextLength would be 0; true may still find nothing (the window full,
  // the retransmissions acknowledged meanwhile). Takes no lock.
  bool MaySend() const;
  // Called by the output stream with its lock held.
  std::pair<const tl_uint8*, tl_uint8> TakePacket();
  void SkipAnnounced();
  // Drops what NextLength announced (the output stream's packets went, or the protocol
  // changed what goes next).
  void ForgetAnnounced();
  bool HasPending();
  tl_uint32 OnDatagram(const tl_uint8* data, tl_uint32 length, bool* inOrder);

  State state() const { return state_; }
  Phase phase() const { return phase_; }
  tl_int32 index() const { return index_; }
  QVDPInputStream* input() const { return in_; }
  QVDPOutputStream* output() const { return out_; }
  tl_uint32 remoteAddress() const { return remoteIp_; }
  tl_uint16 remotePort() const { return remotePort_; }
  tl_uint16 lastSequenceSent() const;
  // Inspection.
  tl_uint64 rto() const { return rto_; }
  tl_uint64 srtt() const { return srtt_; }
  tl_uint64 congestionWindow() const { return cwnd_; }
  tl_uint64 targetWindow() const { return target_; }
  tl_uint64 threshold() const { return ssthresh_; }
  tl_uint64 peerBuffer() const { return peerBuffer_; }
  tl_uint16 lastAcked() const { return lastAcked_; }
  tl_uint16 lastReceived() const { return lastReceived_; }
  tl_uint32 unackedCount() const { return static_cast<tl_uint32>(unacked_.size()); }
  const TLNW::TLChannelStatistics* snapshot() const { return haveSnapshot_ ? &snapshot_ : nullptr; }

 private:
  struct Unacked {
    tl_uint16 seq;
    tl_uint32 size;
    bool retransmitted;
    tl_uint32 count;
    tl_uint64 sent;
  };
  struct Arrival {
    tl_uint16 seq;
    tl_uint32 size;
    tl_uint32 counted;  // bytes of it in the report still to send
  };
  enum NextKind { kNothing, kSendReport, kSendRetransmission, kSendNew, kSendControl };

  bool Connecting() const { return state_ == kSynSent || state_ == kSynReceived || state_ == kSynAcked; }
  NextKind Decide(tl_uint32* length, QVDPOutputStream::Packet** packet);
  // The choice behind the length last announced (NextLength), or a fresh one when nothing
  // was announced since the last protocol change.
  NextKind Decided(tl_uint32* length, QVDPOutputStream::Packet** packet);
  // The length of what would go now, announcing nothing.
  tl_uint32 LengthNow();
  tl_uint64 SendWindow() const;
  QVDPOutputStream::Packet* FindStored(tl_uint16 seq);
  void Stamp(tl_uint8* datagram, tl_uint32 length, bool firstTransmission);
  tl_uint8 WindowByte() const;
  tl_uint64 CurrentWindow() const;
  void RequestAck();
  void RequestControl(tl_uint8 type);
  bool WriteSyn();
  void FailSyn();
  void WriteFin();
  void TakeSyn(const tl_uint8* payload, tl_uint16 seq);
  void OnData(tl_uint16 seq, const tl_uint8* payload, tl_uint32 size, bool more, tl_uint32* taken, bool* inOrder);
  void OnReport(tl_uint16 ack, const tl_uint8* payload, tl_uint32 size);
  void OnFin(tl_uint16 seq);
  void ProcessAck(tl_uint16 ack);
  void FreeAcknowledged(tl_uint16 ack);
  void Sample(tl_uint64 rtt, bool raw);
  void BackOff();
  tl_uint64 ClampRto(tl_uint64 value) const;
  void Establish();
  void RetransmitOldest();
  void CloseDatagramChannel();
  void AckStep(tl_uint64 now);
  void Statistics(tl_uint64 now);
  bool AllSentAcknowledged() const;
  bool Stalled();
  tl_uint64 StallTimeout() const;

  QVDPSocket* socket_;
  tl_int32 index_;
  bool strangerOpened_ = false;
  bool shed_ = false;
  tl_uint64 openSerial_ = 0;
  QVDPInputStream* in_ = nullptr;
  QVDPOutputStream* out_ = nullptr;
  tl_uint32 remoteIp_ = 0;
  tl_uint16 remotePort_ = 0;
  State state_ = kIdle;
  Phase phase_ = kSlowStart;
  tl_uint64 rto_ = 0;
  tl_uint32 mss_ = 0;
  tl_uint16 lastAcked_ = 0;
  tl_uint16 lastReceived_ = 0;
  tl_uint16 lastAckSent_ = 0;
  tl_uint64 ackWaitStart_ = 0;
  bool finRemembered_ = false;
  tl_uint16 finSeq_ = 0;
  bool finJustConsumed_ = false;
  tl_uint64 peerBuffer_ = 0;
  tl_uint64 peerWindow_ = 0;
  tl_uint64 advertised_ = 0;
  tl_uint64 ownBuffer_ = 0;
  tl_uint64 cwnd_ = 0;
  tl_uint64 target_ = 0;
  tl_uint64 ssthresh_ = 0;
  tl_uint64 reportPackets_ = 0;
  tl_uint64 reportBytes_ = 0;
  tl_int32 lastReportAck_ = -1;
  tl_uint16 recoveryPoint_ = 0;
  tl_uint64 waitBytes_ = 0;
  tl_uint64 waitPackets_ = 0;
  tl_uint8 control_[kQvdpHeaderSize] = {};
  tl_uint8 report_[kQvdpHeaderSize + 8] = {};
  tl_uint8 pendingControl_ = kQvdpAck;  // kQvdpAck: none
  // What NextLength announced to the datagram socket, which takes it next: the datagram
  // that leaves is the one whose length was given, even when the writer closed a packet
  // in between. kNothing: none kept. Forgotten with every change the protocol makes.
  NextKind announcedKind_ = kNothing;
  tl_uint32 announcedLength_ = 0;
  QVDPOutputStream::Packet* announcedPacket_ = nullptr;
  tl_uint64 connectStart_ = 0;
  tl_uint64 lastSend_ = 0;
  tl_uint64 lastReceive_ = 0;
  tl_uint64 lastGrowth_ = 0;
  tl_uint64 lastSample_ = 0;
  // A channel that cannot move (see Stalled) for the time-out is dropped.
  bool stalled_ = false;
  tl_uint64 stallSince_ = 0;
  tl_uint32 packetsReadSeen_ = 0;
  std::deque<Unacked> unacked_;
  std::deque<tl_uint16> retransmitQueue_;
  std::vector<Arrival> outOfOrder_;
  // Round-trip estimator, with and without the time-out back-off.
  tl_uint64 srtt_ = 0, rttvar_ = 0, srttRaw_ = 0, rttvarRaw_ = 0;
  bool haveSample_ = false, haveRawSample_ = false;
  // Statistics.
  tl_uint32 sentPackets_ = 0, retransmittedPackets_ = 0, receivedPackets_ = 0, storedPackets_ = 0;
  tl_uint64 bytesSent_ = 0, bytesReceived_ = 0;
  TLNW::TLChannelStatistics current_{};
  TLNW::TLChannelStatistics snapshot_{};
  bool haveSnapshot_ = false;
};

class QVDPSocket : public TLNW::TLSocket, public TLNW::TLSocketEventListener, public TLNW::TLSocketCryptoListener {
 public:
  enum SocketState : tl_uint8 { kOpen = 0, kClosing = 1, kClosed = 2, kNotOpen = 3 };
  enum : tl_int32 {
    kOptionConnectTimeout = 37,
    kOptionInitialRto = 38,
    kOptionMaxRto = 39,
    kOptionMaxRetransmissions = 40,
    kOptionKeepAlive = 41,
    kOptionIdleTimeout = 42,
    kOptionDelayedAck = 47,
    kOptionStatistics = 48,
    kOptionNoFin = 50,
  };
  static constexpr tl_uint64 kRecentlyClosedMs = 120000;
  // The half-open channels strangers may hold at once; a stranger's new channel beyond it
  // sheds the oldest.
  static constexpr tl_uint32 kMaxHalfOpen = 32;
  static constexpr tl_uint32 kReconnectSequenceStep = 50;

  // Takes the datagram socket (built with a QVDPIOStreamFactory).
  explicit QVDPSocket(UDPSocketBase* datagram);
  ~QVDPSocket() override;

  bool Bind(tl_uint32 address, tl_uint16 port) override;
  tl_int32 Connect(tl_uint32 address, tl_uint16 port) override;
  bool Close(tl_int32 channel) override;
  bool IsConnected(tl_int32 channel) override;
  bool Update() override;
  TLIO::TLInputStream* GetInputStream(tl_int32 channel) override;
  TLIO::TLOutputStream* GetOutputStream(tl_int32 channel) override;
  TLIO::TLInputStream* AcquireInputStream(tl_int32 channel) override;
  bool ReleaseInputStream(tl_int32 channel) override;
  TLIO::TLOutputStream* AcquireOutputStream(tl_int32 channel) override;
  bool ReleaseOutputStream(tl_int32 channel) override;
  void SetEventListener(TLNW::TLSocketEventListener* listener, bool owned) override;
  void SetEventCallback(TLNW::TLSocketEventCallback callback) override;
  bool GetOption(tl_int32 kind, void* value, tl_int32* length) override;
  bool SetOption(tl_int32 kind, const void* value, tl_int32* length) override;
  void GetRemoteAddress(tl_uint32* address, tl_int32 channel) override;
  tl_uint16 GetRemotePort(tl_int32 channel) override;
  tl_uint16 GetRemoteSubPort(tl_int32 channel) override;
  void GetLocalAddress(tl_uint32* address, tl_int32 channel) override;
  tl_uint16 GetLocalPort(tl_int32 channel) override;
  tl_uint16 GetLocalSubPort(tl_int32 channel) override;
  tl_uint32 GetProtocolId() override;
  tl_uint32 GetCreationFlags() override;
  bool GetChannelStatistics(tl_int32 channel, TLNW::TLChannelStatistics* record) override;
  const TLNW::TLChannelStatistics* GetChannelStatisticsRecord(tl_int32 channel) override;
  bool SetCryptoListener(TLNW::TLSocketCryptoListener* listener, tl_uint32 mode, tl_uint32 sendRingSize,
                         tl_uint32 receiveRingSize, tl_uint32 overhead) override;
  void ClearCryptoListener() override;
  void SetUserValue(tl_uint32 value) override;
  bool SetChannelUserData(tl_int32 channel, void* data) override;
  tl_uint32 GetUserValue() override;
  void* GetChannelUserData(tl_int32 channel) override;

  // The datagram socket's events.
  tl_int32 OnSocketEvent(TLNW::TLSocket* socket, const TLNW::TLSocketEvent& event) override;
  // The transform stage's calls, forwarded to the user's listener.
  tl_int32 TransformIncoming(tl_uint32 address, tl_uint16 port, tl_uint16 subPort, tl_uint8* input,
                             tl_uint32 inputCapacity, tl_uint32 inputLength, tl_uint8* output,
                             tl_uint32 outputCapacity, tl_uint32& outputLength, bool first) override;
  tl_int32 TransformOutgoing(tl_uint32 address, tl_uint16 port, tl_uint16 subPort, tl_uint8* input,
                             tl_uint32 inputCapacity, tl_uint32 inputLength, tl_uint8* output,
                             tl_uint32 outputCapacity, tl_uint32& outputLength, bool first) override;

  // The seed of the initial-sequence generator (by default the socket's address and the
  // time at the first draw).
  void SetSequenceSeed(tl_uint32 seed);
  SocketState state() const { return state_; }
  UDPSocketBase* datagramSocket() const { return udp_; }
  QVDPChannel* ChannelAt(tl_int32 index) const;
  // Half-open channels shed to keep within kMaxHalfOpen since the socket was made.
  tl_uint64 GetHalfOpenDrops() const { return halfOpenDrops_; }

 private:
  friend class QVDPChannel;
  struct Peer {
    tl_uint32 address;
    tl_uint16 port;
    tl_uint16 subPort;
    tl_int32 channel;  // refused peers: the channel index or -1
    tl_uint16 lastSeq;
    tl_uint64 time;
  };

  // One reference a user acquired: released by channel index, oldest first, whether or
  // not the channel still exists.
  struct HeldStream {
    tl_int32 channel;
    TLUT::TLReferenceCountObject* stream;
    QVDPOutputStream* output;  // flushed at its release; null for an input stream
  };

  tl_uint64 Now() const;
  bool UpdateLocked();
  bool ReleaseHeld(std::vector<HeldStream>& held, tl_int32 channel);
  tl_uint16 InitialSequence(tl_uint32 address, tl_uint16 port);
  tl_uint32 DrawSequence();
  void EmitUser(tl_uint32 kind, QVDPChannel* channel, const void* data, tl_uint32 length);
  tl_int32 CallUser(const TLNW::TLSocketEvent& event);
  void SetUserListenerLocked(TLNW::TLSocketEventListener* listener, bool owned);
  bool IsRefused(tl_uint32 address, tl_uint16 port, tl_int32* entry) const;
  void OnOpen(const TLNW::TLSocketEvent& event);
  void OnClosed(const TLNW::TLSocketEvent& event);
  // Keeps the half-open channels other than `newest` below kMaxHalfOpen, oldest shed first.
  void LimitHalfOpen(QVDPChannel* newest);
  void TearDownAll();
  bool SetInt(tl_int32 kind, tl_int32 value);

  UDPSocketBase* udp_;
  UDPLock& lock_;      // the datagram socket's lock A, shared
  UDPLock ownLock_;    // stream references, tear-down, statistics
  SocketState state_ = kNotOpen;
  tl_uint32 connectTimeout_ = 20000;
  tl_uint32 initialRto_ = 3000;
  tl_uint32 maxRto_ = 5000;
  tl_uint32 maxRetransmissions_ = 5;
  tl_uint32 keepAlive_ = 2000;
  tl_uint32 idleTimeout_ = 30000;
  tl_uint32 delayedAck_ = 200;
  bool statistics_ = false;
  bool noFin_ = false;
  std::vector<QVDPChannel*> channels_;
  std::vector<Peer> pendingConnects_;
  std::vector<Peer> refused_;
  std::deque<Peer> recentlyClosed_;
  std::vector<HeldStream> heldInputs_;   // under ownLock_
  std::vector<HeldStream> heldOutputs_;  // under ownLock_
  TLNW::TLSocketEventCallback callback_ = nullptr;
  TLNW::TLSocketEventListener* listener_ = nullptr;
  bool listenerOwned_ = false;
  TLNW::TLSocketCryptoListener* crypto_ = nullptr;
  tl_uint32 userValue_ = 0;
  bool destroying_ = false;
  bool seeded_ = false;
  bool seedSet_ = false;
  tl_uint32 seed_ = 0;
  tl_uint64 generator_ = 0;
  // The clock as read at the start of the update in progress.
  bool updating_ = false;
  tl_uint64 updateNow_ = 0;
  tl_uint64 openSerial_ = 0;
  tl_uint64 halfOpenDrops_ = 0;
};

// A reliable socket over a datagram socket made with a QVDPIOStreamFactory, for the
// creation flags (0x4: plain; 0x20 alone: closes without FIN and without keep-alives).
// Null when it cannot be allocated (the datagram socket is then deleted); with
// panicWhenUnordered, flag 0x20 alone raises a panic instead.
TLNW::TLSocket* MakeQvdpSocket(UDPSocketBase* datagram, tl_uint32 flags, bool panicWhenUnordered);

}  // namespace TLNWD
