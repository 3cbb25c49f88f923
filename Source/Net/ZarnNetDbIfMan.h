// The per-peer link: one interface per online database (fourteen, by table index) and
// the byte stream of channel 100 of the peer connection that carries their packets, each
// behind a 4-byte header (u8 interface index, u8 type, u16 payload size, little-endian).
// The link keeps both sides' connection node information, meters its traffic and derives
// four facts about the peer. At most one packet is taken per frame. A header larger than
// its database's largest payload for that type, or a payload that does not arrive (or a
// started link on which nothing arrives) within the stall time-out, drops the link: it
// then reads and writes nothing more and its owner ends the connection. Packets for an
// interface that is not started (attached to its database) are read and thrown away.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Net/ZarnNetConnectNodeInfo.h"
#include "Source/Net/ZarnNetDb.h"

namespace TLIO {
class TLInputStream;
class TLOutputStream;
}  // namespace TLIO

namespace NS_ZARN {

class ZarnNetManImp;
class ZarnNetDbIfMan;

// The channel-quality figures of a connection's channel.
struct ZarnNetChannelInfo {
  tl_uint16 rttRecent = 0;
  tl_uint16 rttVarRecent = 0;
  tl_uint16 rttAverage = 0;
  tl_uint16 rttVarAverage = 0;
  tl_uint32 sent = 0;
  tl_uint32 resent = 0;
  tl_uint32 received = 0;
  tl_uint32 reReceived = 0;
};
// Copies the four times into the node and derives its two rates.
void CopyChannelQuality(const ZarnNetChannelInfo& info, ZarnNetConnectNodeInfo& node);

// The peer connection's streams as the link uses them.
class ZarnNetPeerChannel {
 public:
  virtual ~ZarnNetPeerChannel() {}
  virtual TLIO::TLInputStream* OpenInputStream(tl_int32 channel) = 0;
  virtual void ReleaseInputStream(tl_int32 channel, TLIO::TLInputStream* stream) = 0;
  virtual TLIO::TLOutputStream* OpenOutputStream(tl_int32 channel) = 0;
  virtual void ReleaseOutputStream(tl_int32 channel, TLIO::TLOutputStream* stream) = 0;
  // False when the connection is not up.
  virtual bool FillChannelInfo(tl_int32 channel, ZarnNetChannelInfo* info) {
    (void)channel;
    (void)info;
    return false;
  }
};

// Interface 0: agrees on the channel with the peer and keeps the node records current.
class ZarnNetConnectDbIf : public ZarnNetDbIf {
 public:
  ZarnNetConnectDbIf(ZarnNetDbIfMan* link, ZarnNetDb* db);
  void Update(tl_float32 dt) override;

  ZarnNetDbIfMan* link;
  bool sendChannelAnswer = true;
  bool sendNodeInfo = true;
  tl_float32 nodeInfoTimer;
  bool answerReceived = false;
  bool channelAccepted = false;
};

class ZarnNetDbIfMan {
 public:
  static constexpr tl_int32 kChannel = 100;
  static constexpr tl_int32 kInterfaceCount = 14;
  static constexpr tl_uint32 kHeaderSize = 4;
  // Seconds a header may wait for its payload, and a started link for any packet.
  static constexpr tl_float32 kStallTimeout = 10.0f;
  // The clock of the stall time-out (milliseconds); without one the links count the
  // time steps they are given.
  typedef tl_uint64 (*Clock)();
  static void SetClock(Clock clock);
  // The largest payload a database defines for a packet type on the interface index.
  static tl_uint32 MaxPayload(tl_uint32 index, tl_uint32 type);
  // The two shared delivery settings (period, maximum) of interfaces 9 and 12.
  static ZarnNetCreditDbIf::Setting& ItemVagrantDelivery();
  static ZarnNetCreditDbIf::Setting& DazuInvitationDelivery();

  // The peer's online name (16 bytes; null: none); interfaces bind to the manager's databases.
  ZarnNetDbIfMan(ZarnNetManImp& manager, const tl_uint8* peerName);
  virtual ~ZarnNetDbIfMan();
  ZarnNetDbIfMan(const ZarnNetDbIfMan&) = delete;
  ZarnNetDbIfMan& operator=(const ZarnNetDbIfMan&) = delete;

  void StartFirst();
  void StartAll();
  void Update(tl_float32 dt, ZarnNetPeerChannel& connection);

  bool IsChannelAnswered() const;
  bool IsChannelAccepted() const;
  // Dropped for an oversize header or a stall: nothing more is read or written.
  bool IsDropped() const { return dropped_; }
  const char* GetDropReason() const { return dropReason_; }

  ZarnNetDbIf* GetInterface(tl_int32 index) const {
    return index >= 0 && index < kInterfaceCount ? interfaces_[index] : nullptr;
  }
  ZarnNetManImp& GetManager() const { return manager_; }
  // Packets delivered to each interface, and those read and thrown away.
  tl_int32 GetDeliveredCount(tl_int32 index) const { return delivered_[index]; }
  tl_int32 GetDiscardedCount() const { return discarded_; }

  ZarnNetConnectNodeInfo ownNode;
  ZarnNetConnectNodeInfo remoteNode;
  ZarnNetTrafficMeter sendStats;
  ZarnNetTrafficMeter recvStats;
  ZarnNetChannelInfo channelInfo;
  bool sameMap = false;
  bool nearMap = false;
  bool withinReach = false;
  bool coopVow = false;
  bool keepAlive = false;

 private:
  void Receive(tl_float32 dt, ZarnNetPeerChannel& connection);
  void SendAll(ZarnNetPeerChannel& connection);
  // Writes the pending packet; false when the stream did not take it.
  bool WritePending(TLIO::TLOutputStream& out);
  void Drop(const char* reason);
  void DeriveFacts();

  ZarnNetManImp& manager_;
  bool recvPending_ = false;
  tl_uint8 recvIndex_ = 0;
  tl_uint8 recvType_ = 0;
  tl_uint16 recvSize_ = 0;
  // Seconds on the stall clock: now, since the pending header came and since the last arrival.
  double Now(tl_float32 dt);
  bool Stalled(double since, double sinceFrames) const;
  double time_ = 0.0;
  double headerAt_ = 0.0;
  double lastArrival_ = 0.0;
  // The same in the frames' own seconds.
  double frameTime_ = 0.0;
  double headerAtFrames_ = 0.0;
  double lastArrivalFrames_ = 0.0;
  tl_uint16 sendStalls_ = 0;
  tl_uint16 sendPhase_ = 0;
  tl_uint8 sendIndex_ = 0;
  tl_uint8 sendType_ = 0;
  tl_uint16 sendSize_ = 0;
  ZarnNetDbPacket* sendPacket_ = nullptr;
  ZarnNetDbIf* interfaces_[kInterfaceCount] = {};
  tl_int32 delivered_[kInterfaceCount] = {};
  tl_int32 discarded_ = 0;
  bool dropped_ = false;
  const char* dropReason_ = "";
};

}  // namespace NS_ZARN
