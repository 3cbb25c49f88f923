/*
 * Each Update adds every link's traffic figures to the totals, copies the player's current state
 * into the link's own node, sends what the interface's flags ask for, and then works through the
 * received packets. ReceivePacket records a peer's channel answer on the interface and its node
 * record on the link.
 */
#include "Source/Net/ZarnNetConnectDb.h"

#include "Source/Net/ZarnNetDbIfMan.h"
#include "Source/Net/ZarnNetManImp.h"

namespace NS_ZARN {

tl_float32& ZarnNetConnectDb::NodeInterval() {
  static tl_float32 interval = 5.0f;
  return interval;
}

void ZarnNetConnectDb::Update() {
  sendTotals.Tick();
  recvTotals.Tick();
  const ZarnNetPlayerState& me = manager_.current;
  for (ZarnNetPtrList::Node* node = Interfaces().First(); node; node = node->next) {
    // The list holds untyped pointers, so the value goes back to the base type first and only then
    // down to the derived one.
    ZarnNetConnectDbIf* face = static_cast<ZarnNetConnectDbIf*>(static_cast<ZarnNetDbIf*>(node->value));
    ZarnNetDbIfMan* link = face->link;
    sendTotals.AddTotals(link->sendStats.Frame());
    recvTotals.AddTotals(link->recvStats.Frame());
    ZarnNetConnectNodeInfo& own = link->ownNode;
    own.mapId = me.mapUid;
    for (int i = 0; i < 3; ++i) own.position[i] = me.position[i];
    own.angle = me.angle;
    own.chrType = static_cast<tl_uint8>(me.chrType);
    own.vow = static_cast<tl_uint8>(me.vowType);
    own.level = static_cast<tl_int16>(me.level);
    own.region = me.regionId;
    CopyChannelQuality(link->channelInfo, own);
    if (face->sendChannelAnswer) {
      const tl_uint8 answer[2] = {kAnswerMark, manager_.activeChannel};
      face->Send(MakeDbPacket(kChannelAnswer, answer, 2));
      face->sendChannelAnswer = false;
    }
    if (face->sendNodeInfo) {
      tl_uint8 packed[ZarnNetConnectNodeInfo::kPackedSize];
      if (Pack(own, packed)) face->Send(MakeDbPacket(kNodeRecord, packed, ZarnNetConnectNodeInfo::kPackedSize));
      // The flag is cleared even when Pack fails, so that record is not retried until the flag is
      // set again.
      face->sendNodeInfo = false;
    }
  }
  ProcessAllReceived();
}

ZarnNetDbPacket* ZarnNetConnectDb::ReceivePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) {
  ZarnNetConnectDbIf* face = static_cast<ZarnNetConnectDbIf*>(from);
  if (!face || !packet) return packet;
  if (packet->type == kChannelAnswer) {
    face->answerReceived = true;
    // Acceptance sticks: once an answer has matched the active channel, a later mismatch does not
    // withdraw it. A short or wrong answer still counts as received.
    face->channelAccepted = face->channelAccepted || (packet->size >= 2 && packet->data && packet->data[0] == kAnswerMark &&
                            packet->data[1] == manager_.activeChannel);
  } else if (packet->type == kNodeRecord && packet->size == ZarnNetConnectNodeInfo::kPackedSize && packet->data) {
    Unpack(packet->data, face->link->remoteNode);
  }
  return packet;
}

}  // namespace NS_ZARN
