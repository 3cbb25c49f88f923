// The wandering-ghost database (kind 5, table index 3): short recordings of players'
// movement, the player's own and the peers', each with a deflated replay, a lifetime and
// a ticket budget. Every send to a peer hands over about half the remaining tickets, so a
// recording spreads a few hops and then leaves; the wandering-ghost manager takes the
// nearest-to-expiry recording near the player to replay. Nothing is saved.
#pragma once

#include <vector>

#include "Source/Net/ZarnNetDb.h"
#include "Source/Net/ZarnNetReplayBlob.h"

namespace NS_ZARN {

class ZarnNetManImp;

// The transfer form (packet kind 1): the 52-byte header, then the compressed replay.
struct WanderingGhostRecord {
  tl_uint8 author[16] = {};
  tl_uint32 serialHigh = 0;
  tl_uint32 serialLow = 0;
  tl_uint32 mapBlockId = 0;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_uint8 lifetime = 0;
  tl_uint8 tickets = 0;
  tl_int32 uncompressedSize = 0;
  tl_int32 compressedSize = 0;

  void Write(tl_uint8 out[kNetReplayHeaderSize]) const;
  void Read(const tl_uint8 in[kNetReplayHeaderSize]);
  // A peer's whole record of `size` bytes: n compressed bytes with 0 <= n <= size - 52,
  // an inflated size of 1..1024 and a position within the world's range.
  bool Parse(const tl_uint8* bytes, tl_uint32 size, std::vector<tl_uint8>& packed);
};

class ZarnNetWanderingGhostDbItem : public ZarnNetDbItem {
 public:
  tl_uint8 author[16] = {};
  tl_uint32 serialHigh = 0;
  tl_uint32 serialLow = 0;
  tl_uint32 mapBlockId = 0;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_int32 uncompressedSize = 0;
  std::vector<tl_uint8> packed;
  tl_float32 lifetime = 0.0f;
  tl_uint8 tickets = 0;
  tl_uint8 keep = 0;
  tl_uint8 shown = 0;
};

class ZarnNetWanderingGhostDb : public ZarnNetDb {
 public:
  static constexpr tl_uint8 kGhostPacket = 1;
  static constexpr tl_float32 kPickDistance = 30.0f;

  explicit ZarnNetWanderingGhostDb(ZarnNetManImp& manager) : manager_(manager) {}
  ~ZarnNetWanderingGhostDb() override { Clear(); }
  ZarnNetDbPacket* ReceivePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) override { return HandlePacket(from, packet); }
  ZarnNetDbPacket* HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet);
  void Update(tl_float32 dt) override;
  void Clear();
  // The page "徘徊幻影 DB" under the online manager's: the three switches, the own
  // recording's lifetime and tickets, and one summary of each held item (the first 16).
  void BuildDebugPage(DbgMenuNode* root) override;

  // 6 s up to 8 s as the spawn setting rises from 20 to 40.
  tl_float32 SpawnInterval() const;
  tl_int32 OwnRecordingInterval() const { return ownRecordingInterval; }
  bool AlwaysShowOwn() const { return alwaysShowOwn; }
  // The recording to replay next, inflated into the buffer (1024 bytes): its size, or 0.
  tl_int32 PickGhost(tl_uint8* buffer, tl_int32 capacity);
  // The player's own recording (1..1024 bytes) at the player's block and place.
  ZarnNetWanderingGhostDbItem* WriteWanderingGhost(const tl_uint8* replay, tl_int32 size);
  // Takes the item; answers it when kept or the held copy it merged into, else null.
  ZarnNetWanderingGhostDbItem* AddItem(ZarnNetWanderingGhostDbItem* item);

  tl_int32 GetItemCount() const { return items_.Count(); }
  ZarnNetWanderingGhostDbItem* GetItem(tl_int32 index) const;

  tl_float32 ownInitialLifetime = 40.0f;
  tl_uint32 ownInitialTickets = 8;
  bool sendForbidden = false;
  bool receiveForbidden = false;
  bool alwaysShowOwn = false;
  tl_int32 spawnSetting = 20;
  tl_int32 ownRecordingInterval = 25;
  // Recordings received and kept, and handed out for replay, since start (the report).
  tl_int32 receivedCount = 0;
  tl_int32 pickedCount = 0;

 private:
  void Forget(ZarnNetWanderingGhostDbItem* item);

  ZarnNetManImp& manager_;
  ZarnNetPtrList items_;
};

}  // namespace NS_ZARN
