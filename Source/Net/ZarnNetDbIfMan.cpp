/*
 * Moves database packets between one peer's byte stream and the interfaces bound to the manager's
 * databases. Update reads first, then updates the interfaces, then writes, so a packet that an
 * interface queues in its own update can leave in the same frame. Both directions may stop
 * halfway: the recv fields hold a header whose payload is late, and the send fields hold a packet
 * the stream refused, until a later frame finishes them. StartFirst attaches interface 0 alone,
 * StartAll the whole array.
 */
#include "Source/Net/ZarnNetDbIfMan.h"

#include <cstdio>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Stream/TLStream.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/ZarnNetConnectDb.h"
#include "Source/Net/ZarnNetManImp.h"

namespace NS_ZARN {

namespace {

// The credit-keeping interfaces: period, maximum, initial credits (a period of 0: no
// credits, the interface's own update).
struct CreditRow {
  tl_float32 period;
  tl_int32 maximum;
  tl_int32 initial;
};
// The row number is the interface index. Rows 9 and 12 have a period of 0 and still get a credit
// interface: the constructor tests those two indices first and takes only the initial credit, 1,
// from the row.
constexpr CreditRow kCredits[ZarnNetDbIfMan::kInterfaceCount] = {
    {0, 0, 0},   {5, 3, 0},  {5, 3, 0}, {40, 1, 0}, {20, 3, 0}, {40, 1, 0}, {0, 0, 0},
    {20, 3, 0},  {0, 0, 0},  {0, 0, 1}, {30, 1, 1}, {0, 0, 0},  {0, 0, 1}, {5, 3, 1},
};

void Trace(const char* what) {
  std::fprintf(stderr, "peer link: %s\n", what);
}

// Reads exactly n bytes; false when fewer came.
bool ReadAll(TLIO::TLInputStream& in, tl_uint8* out, tl_int32 n) {
  tl_int32 got = 0;
  while (got < n) {
    const tl_int32 r = in.Read(out + got, n - got);
    // A result of zero or less ends the loop, so a stream that runs dry cannot spin here; the
    // bytes already read stay consumed.
    if (r <= 0) return false;
    got += r;
  }
  return true;
}

}  // namespace

static ZarnNetDbIfMan::Clock g_clock = nullptr;

void ZarnNetDbIfMan::SetClock(Clock clock) { g_clock = clock; }

// Each call advances the frame clock, so it must run once per frame with that frame's dt, as
// Receive does; StartFirst passes 0 to read the time without moving it. An installed clock's 2500
// becomes 2.5, and without one both clocks show the same number.
double ZarnNetDbIfMan::Now(tl_float32 dt) {
  frameTime_ += dt;
  time_ = g_clock ? static_cast<double>(g_clock()) / 1000.0 : frameTime_;
  return time_;
}

// The peer's packets come at intervals of its frame time (the node record every few
// seconds of it), so a wait is over only once the time-out has passed on the installed
// clock and in this link's frames: a game running slowly does not drop a peer that is
// still sending, and a silent peer is still found out within the time-out, or within the
// time-out of frames where they take longer.
bool ZarnNetDbIfMan::Stalled(double since, double sinceFrames) const {
  // With a time-out of 10, 12 seconds on the installed clock but 6 of frame time is no stall yet;
  // 12 and 10.5 is.
  return time_ - since > kStallTimeout && frameTime_ - sinceFrames > kStallTimeout;
}

void CopyChannelQuality(const ZarnNetChannelInfo& info, ZarnNetConnectNodeInfo& node) {
  node.rttRecent = info.rttRecent;
  node.rttVarRecent = info.rttVarRecent;
  node.rttAverage = info.rttAverage;
  node.rttVarAverage = info.rttVarAverage;
  // Nothing sent gives a rate of 0 instead of a division by zero; 10 resent of 200 sent gives
  // 0.05.
  node.resendRate = info.sent ? static_cast<tl_float32>(info.resent) / static_cast<tl_float32>(info.sent) : 0.0f;
  node.reReceiveRate =
      info.received ? static_cast<tl_float32>(info.reReceived) / static_cast<tl_float32>(info.received) : 0.0f;
}

ZarnNetCreditDbIf::Setting& ZarnNetDbIfMan::ItemVagrantDelivery() {
  static ZarnNetCreditDbIf::Setting setting{120.0f, 1};
  return setting;
}

ZarnNetCreditDbIf::Setting& ZarnNetDbIfMan::DazuInvitationDelivery() {
  static ZarnNetCreditDbIf::Setting setting{120.0f, 1};
  return setting;
}

// Receive holds each header against this limit before it waits for the payload. The default is the
// largest value the 16-bit size field can hold, so it refuses nothing.
tl_uint32 ZarnNetDbIfMan::MaxPayload(tl_uint32 index, tl_uint32 type) {
  switch (index) {
    case 0: return type == 0 ? 2 : 20;             // channel answer, node record
    case 1: return type == 1 ? 8 : 32;             // node record, lobby bomb
    case 2: return 16 + 512;                        // sign records and summon requests
    case 4: return 52;                              // messages
    case 6: return 8;                               // bonfire points
    case 8: return 4;                               // event ids
    case 10: return 44;                             // resonance magic
    case 11: return 4;                              // bounty state
    case 12: return 44;                             // invitations
    case 13: return 40;                             // coliseum entrants
    default: return 0xFFFF;                         // replays and records of their own size
  }
}

ZarnNetConnectDbIf::ZarnNetConnectDbIf(ZarnNetDbIfMan* owner, ZarnNetDb* database)
    : ZarnNetDbIf(&owner->ownNode, &owner->remoteNode, database),
      link(owner),
      nodeInfoTimer(ZarnNetConnectDb::NodeInterval()) {}

// While sendNodeInfo is up the timer stands still, so the next interval starts only after the flag
// has been cleared and requests do not pile up.
void ZarnNetConnectDbIf::Update(tl_float32 dt) {
  if (sendNodeInfo) return;
  nodeInfoTimer -= dt;
  if (nodeInfoTimer <= 0.0f) {
    nodeInfoTimer = ZarnNetConnectDb::NodeInterval();
    sendNodeInfo = true;
  }
}

ZarnNetDbIfMan::ZarnNetDbIfMan(ZarnNetManImp& manager, const tl_uint8* peerName) : manager_(manager) {
  Initialise(ownNode, manager.ownNetId);
  Initialise(remoteNode, peerName);
  TLKR::TLAllocator* heap = GetNetHeap();
  for (tl_int32 i = 0; i < kInterfaceCount; ++i) {
    ZarnNetDb* db = manager.GetDbAt(i);
    const CreditRow& row = kCredits[i];
    if (i == 0) {
      interfaces_[i] = new (alignof(ZarnNetConnectDbIf), heap) ZarnNetConnectDbIf(this, db);
    } else if (i == 9 || i == 12) {
      const ZarnNetCreditDbIf::Setting* shared = i == 9 ? &ItemVagrantDelivery() : &DazuInvitationDelivery();
      interfaces_[i] = new (alignof(ZarnNetCreditDbIf), heap) ZarnNetCreditDbIf(&ownNode, &remoteNode, db, shared,
                                                                                row.initial);
    } else if (row.period > 0.0f) {
      interfaces_[i] = new (alignof(ZarnNetCreditDbIf), heap)
          ZarnNetCreditDbIf(&ownNode, &remoteNode, db, row.period, row.maximum, row.initial);
    } else {
      interfaces_[i] = new (alignof(ZarnNetDbIf), heap) ZarnNetDbIf(&ownNode, &remoteNode, db);
    }
  }
}

// A packet still waiting to be written belongs to the link and is freed here. The interfaces go
// while the two node records whose addresses they were given still exist.
ZarnNetDbIfMan::~ZarnNetDbIfMan() {
  DeleteDbPacket(sendPacket_);
  for (ZarnNetDbIf*& face : interfaces_) {
    if (face) TLDelete(face);
    face = nullptr;
  }
}

void ZarnNetDbIfMan::StartFirst() {
  // Set before interface 0 is attached, because Receive starts testing for silence once it is;
  // otherwise the time since 0 would count as silence.
  lastArrival_ = Now(0.0f);
  if (interfaces_[0]) interfaces_[0]->Attach();
}

void ZarnNetDbIfMan::StartAll() {
  for (ZarnNetDbIf* face : interfaces_) {
    if (face) face->Attach();
  }
}

bool ZarnNetDbIfMan::IsChannelAnswered() const {
  // The cast relies on the constructor, which puts a ZarnNetConnectDbIf at index 0.
  return interfaces_[0] && static_cast<ZarnNetConnectDbIf*>(interfaces_[0])->answerReceived;
}

bool ZarnNetDbIfMan::IsChannelAccepted() const {
  return interfaces_[0] && static_cast<ZarnNetConnectDbIf*>(interfaces_[0])->channelAccepted;
}

// The first reason wins. Only the pointer is kept, so the text must live as long as the link; the
// callers here pass literals.
void ZarnNetDbIfMan::Drop(const char* reason) {
  if (dropped_) return;
  dropped_ = true;
  dropReason_ = reason;
  Trace(reason);
}

void ZarnNetDbIfMan::Update(tl_float32 dt, ZarnNetPeerChannel& connection) {
  if (dropped_) return;
  Receive(dt, connection);
  for (ZarnNetDbIf* face : interfaces_) {
    if (face) face->Update(dt);
  }
  // Receive may have dropped the link in this same frame, and then nothing more may be written.
  if (dropped_) return;
  SendAll(connection);
  ZarnNetChannelInfo info;
  if (connection.FillChannelInfo(kChannel, &info)) channelInfo = info;
  DeriveFacts();
}

// One frame of input in two steps, which may both happen in one call: a header if none is pending,
// then its payload once all of it is there. Until then no further header is read, so the stream
// stays positioned at the payload.
void ZarnNetDbIfMan::Receive(tl_float32 dt, ZarnNetPeerChannel& connection) {
  recvStats.Tick();
  const double now = Now(dt);
  TLIO::TLInputStream* in = connection.OpenInputStream(kChannel);
  if (in) {
    if (!recvPending_ && in->GetRemaining() >= kHeaderSize) {
      tl_uint8 h[kHeaderSize];
      if (ReadAll(*in, h, kHeaderSize)) {
        recvIndex_ = h[0];
        recvType_ = h[1];
        // Low byte first: the bytes 0x10 and 0x02 give 528, exactly the limit of interface 2.
        recvSize_ = static_cast<tl_uint16>(h[2] | h[3] << 8);
        recvPending_ = true;
        headerAt_ = now;
        lastArrival_ = now;
        headerAtFrames_ = lastArrivalFrames_ = frameTime_;
        recvStats.AddPacket(static_cast<tl_uint32>(recvSize_) + kHeaderSize);
        if (recvSize_ > MaxPayload(recvIndex_, recvType_)) {
          // This early return skips the release at the end, so the stream has to be handed back
          // here.
          connection.ReleaseInputStream(kChannel, in);
          Drop("a header announced more than its database's largest packet: the link is dropped");
          return;
        }
      }
    }
    if (recvPending_ && in->GetRemaining() >= recvSize_) {
      ZarnNetDbPacket* packet = new (alignof(ZarnNetDbPacket), GetNetHeap()) ZarnNetDbPacket();
      if (packet && packet->ReadFrom(*in, recvSize_, recvType_)) {
        recvPending_ = false;
        lastArrival_ = now;
        lastArrivalFrames_ = frameTime_;
        // An index of 14 or more does not drop the link: its payload has been read, so the stream
        // stands at the next header, and the packet is discarded.
        ZarnNetDbIf* face = recvIndex_ < kInterfaceCount ? interfaces_[recvIndex_] : nullptr;
        // An interface not started yet has no database to drain it: what comes for it
        // before the peer was accepted is thrown away, so nothing piles up.
        if (face && face->IsAttached()) {
          ++delivered_[recvIndex_];
          face->Deliver(packet);
        } else {
          ++discarded_;
          DeleteDbPacket(packet);
        }
      } else {
        // No room for the payload now: the header waits for the next frame.
        DeleteDbPacket(packet);
      }
    }
    connection.ReleaseInputStream(kChannel, in);
  }
  if (recvPending_ && Stalled(headerAt_, headerAtFrames_)) {
    Drop("a packet's payload did not arrive within the stall time-out: the link is dropped");
  } else if (interfaces_[0] && interfaces_[0]->IsAttached() && Stalled(lastArrival_, lastArrivalFrames_)) {
    Drop("nothing arrived from the peer within the stall time-out: the link is dropped");
  }
}

// Phase 0 means the header is still to go, phase 1 that only the payload is left. A retry after a
// refused payload therefore does not repeat the header, which the peer would read as payload. The
// packet is freed only once everything was taken.
bool ZarnNetDbIfMan::WritePending(TLIO::TLOutputStream& out) {
  if (sendPhase_ == 0) {
    const tl_uint8 h[kHeaderSize] = {sendIndex_, sendType_, static_cast<tl_uint8>(sendSize_),
                                     static_cast<tl_uint8>(sendSize_ >> 8)};
    if (out.Write(h, kHeaderSize) != static_cast<tl_int32>(kHeaderSize)) {
      ++sendStalls_;
      return false;
    }
    sendPhase_ = 1;
  }
  if (sendSize_ > 0 && out.Write(sendPacket_->data, sendSize_) != sendSize_) {
    ++sendStalls_;
    return false;
  }
  sendPhase_ = 0;
  sendStats.AddPacket(static_cast<tl_uint32>(sendSize_) + kHeaderSize);
  sendStalls_ = 0;
  DeleteDbPacket(sendPacket_);
  sendPacket_ = nullptr;
  return true;
}

void ZarnNetDbIfMan::SendAll(ZarnNetPeerChannel& connection) {
  sendStats.Tick();
  TLIO::TLOutputStream* out = connection.OpenOutputStream(kChannel);
  if (!out) return;
  // A packet left from an earlier frame goes first; if it is refused again, no interface is asked
  // for another.
  bool open = !sendPacket_ || WritePending(*out);
  for (tl_int32 i = 0; open && i < kInterfaceCount; ++i) {
    ZarnNetDbIf* face = interfaces_[i];
    if (!face) continue;
    // Each interface is emptied before the next one is asked, so low indices go first when the
    // stream fills up. A refused packet stays in sendPacket_ and ends both loops.
    while (open) {
      ZarnNetDbPacket* packet = face->TakeSend();
      if (!packet) break;
      // A packet without its payload cannot go out: it is dropped.
      if (packet->size && !packet->data) {
        DeleteDbPacket(packet);
        continue;
      }
      sendPacket_ = packet;
      sendIndex_ = static_cast<tl_uint8>(i);
      sendType_ = packet->type;
      sendSize_ = packet->size;
      sendPhase_ = 0;
      open = WritePending(*out);
    }
  }
  out->Flush();
  connection.ReleaseOutputStream(kChannel, out);
}

void ZarnNetDbIfMan::DeriveFacts() {
  sameMap = ownNode.mapId == remoteNode.mapId;
  nearMap = manager_.IsNearMap(remoteNode.mapId);
  const tl_float32 dx = ownNode.position[0] - remoteNode.position[0];
  const tl_float32 dy = ownNode.position[1] - remoteNode.position[1];
  const tl_float32 dz = ownNode.position[2] - remoteNode.position[2];
  // Compares squares, so the reach is 50: offsets of 30, 40 and 0 give 2500 and still count. The
  // two maps need not be the same.
  withinReach = ownNode.mapId != -1 && remoteNode.mapId != -1 && dx * dx + dy * dy + dz * dz <= 2500.0f;
  coopVow = IsCooperativeVow(remoteNode);
}

}  // namespace NS_ZARN
