// The connect database (kind 0, table index 0): the first database a new peer link talks
// to. Each side sends its active channel once (type 0: 0x2C, channel) and its own node
// record (type 1: the 20-byte packed node) at once and then every node interval; a peer
// on another channel is not accepted. It also sums the traffic of every attached link.
#pragma once

#include "Source/Net/ZarnNetConnectNodeInfo.h"
#include "Source/Net/ZarnNetDb.h"

namespace NS_ZARN {

class ZarnNetManImp;

class ZarnNetConnectDb : public ZarnNetDb {
 public:
  static constexpr tl_uint8 kChannelAnswer = 0;
  static constexpr tl_uint8 kNodeRecord = 1;
  static constexpr tl_uint8 kAnswerMark = 0x2C;
  // The node-record interval (seconds), shared by every link.
  static tl_float32& NodeInterval();

  explicit ZarnNetConnectDb(ZarnNetManImp& manager) : manager_(manager) {}
  ZarnNetDbPacket* ReceivePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) override;
  void Update();
  void Update(tl_float32 dt) override {
    (void)dt;
    Update();
  }

  // The page "接続 DB": the traffic totals, the node interval and one node per peer slot.
  void BuildDebugPage(DbgMenuNode* root) override;
  // Peer links shown on the page (the first this many attached).
  static constexpr tl_int32 kPageSlots = 8;

  ZarnNetTrafficMeter sendTotals;
  ZarnNetTrafficMeter recvTotals;

 private:
  ZarnNetManImp& manager_;
};

}  // namespace NS_ZARN
