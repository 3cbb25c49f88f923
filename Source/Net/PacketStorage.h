// Game packets between the players of a session: their framing, the phase gate and one
// member's per-kind receive queues.
//
// On the wire a packet is {int32 kind 0..59; int32 payload size; payload}, little-endian,
// at most 2048 bytes. Kinds 0 to 4 travel on the member's datagram channel (0), one packet
// per read; kinds 5 to 59 on its reliable stream (1), where packets follow each other and
// are put back together here. Everything read comes from an untrusted peer: a datagram
// that is not exactly one packet, a stream header announcing a size outside 0..2040, a
// kind that nothing takes and a flood beyond a queue's bound are dropped.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

enum SessionState : tl_int32 {
  kSessionNone = 0,
  kSessionTryToCreate = 1,
  kSessionFailedToCreate = 2,
  kSessionHost = 3,
  kSessionTryToJoin = 4,
  kSessionFailedToJoin = 5,
  kSessionClient = 6,
  kSessionOnLeaveSession = 7,
  kSessionFailedToLeave = 8,
};

enum MultiplayPhase : tl_int32 {
  kPhaseNone = 0,
  kPhaseJoined = 1,
  kPhaseJoinStart = 2,
  kPhaseTransition = 3,
  kPhaseInWorld = 4,
};

constexpr tl_int32 kPacketKinds = 60;
constexpr tl_int32 kPacketHeaderSize = 8;
constexpr tl_int32 kPacketMaxSize = 2048;
constexpr tl_int32 kPacketMaxPayload = kPacketMaxSize - kPacketHeaderSize;
// Datagram queues keep the newest 20 packets of a kind; stream queues at most 64.
constexpr tl_int32 kDatagramQueueLimit = 20;
constexpr tl_int32 kStreamQueueLimit = 64;

// Kinds 0..4 go on the datagram channel, the rest on the stream.
constexpr bool IsReliableKind(tl_int32 kind) { return kind > 4; }
// The kinds that pass before the phase is InWorld: 5 to 11, 14, 15 and 23.
bool PassesPhaseGate(tl_int32 kind, tl_int32 phase);
// Kinds dropped on arrival before InWorld: 1, 3, 4, 16, 17 and 18.
bool DroppedBeforeInWorld(tl_int32 kind);
// Kinds no system sends or takes (2, 22, 24-31, 38, 52): dropped on arrival.
bool IsUnusedKind(tl_int32 kind);

// Writes the 8-byte header and the payload into out (at least size + 8 bytes).
void FramePacket(tl_uint8* out, tl_int32 kind, const void* payload, tl_int32 size);

class PacketStorage {
 public:
  // What a Receive call did with the bytes.
  enum ReceiveResult : tl_int32 {
    kNothingQueued = 0,
    kQueued = 1,
    // A stream header outside the format: the stream's contents cannot be trusted any more.
    kStreamBroken = 2,
  };

  // The phase is read at every receive and take (the session manager's).
  explicit PacketStorage(const tl_int32* phase);
  virtual ~PacketStorage();
  PacketStorage(const PacketStorage&) = delete;
  PacketStorage& operator=(const PacketStorage&) = delete;

  ReceiveResult Receive(const tl_uint8* bytes, tl_int32 count, tl_int32 channel);
  // The oldest queued packet of the kind whose size is at most the capacity: copied,
  // removed and its size answered; larger ones stay. 0 when none. Empty records met on the
  // way are removed (a peer's empty datagram holds back nothing behind it).
  tl_int32 Take(tl_int32 kind, void* buffer, tl_int32 capacity);
  void Clear(tl_int32 kind);
  void ClearAll();
  // The queued records of a kind and their total size (size + 4 each).
  tl_int32 GetCount(tl_int32 kind) const;
  tl_int32 GetTotalSize(tl_int32 kind) const;
  // Between two stream packets (no half-read header or payload).
  bool IsStreamIdle() const { return current_ == nullptr && headerMissing_ == kPacketHeaderSize; }

 private:
  struct Record {
    Record* next;
    tl_int32 size;
    tl_uint8* payload;
  };
  struct Queue {
    Record* head = nullptr;
    Record* tail = nullptr;
    tl_int32 count = 0;
  };
  bool Accepts(tl_int32 kind) const;
  void Append(tl_int32 kind, Record* record, tl_int32 limit);
  static Record* NewRecord(tl_int32 size);
  static void DeleteRecord(Record* record);
  void ResetStream();

  const tl_int32* phase_;
  Queue queues_[kPacketKinds];
  tl_uint8 header_[kPacketHeaderSize] = {};
  tl_int32 headerPosition_ = 0;
  tl_int32 headerMissing_ = kPacketHeaderSize;
  tl_int32 currentKind_ = 0;
  Record* current_ = nullptr;
  tl_int32 payloadPosition_ = 0;
  tl_int32 payloadMissing_ = 0;
};

}  // namespace NS_ZARN
