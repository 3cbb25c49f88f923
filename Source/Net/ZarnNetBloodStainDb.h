// The bloodstain database (kind 7, table index 5): the player's own latest bloodstain and
// the peers' (at most 32), each carrying the dead player's last seconds as a deflated
// replay. Received and loaded stains are range-checked; the stains of the player's map
// block within 100 m are handed to the bloodstain manager, which asks for a stain's
// replay and is told when a handed stain goes. One stain at a time goes to every peer
// with send credit (one per 40 s), never a stain of that peer's own player.
#pragma once

#include <vector>

#include "Source/Net/ZarnNetDb.h"
#include "Source/Net/ZarnNetReplayBlob.h"

namespace NS_ZARN {

class ZarnNetManImp;

// The transfer form (packet kind 0, saved records kinds 0 and 1): the 52-byte header,
// then the compressed replay bytes.
struct BloodStainNetRecord {
  tl_uint8 author[16] = {};
  tl_uint32 serialHigh = 0;
  tl_uint32 serialLow = 0;
  tl_uint32 mapBlockId = 0;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
  tl_int32 uncompressedSize = 0;
  tl_int32 compressedSize = 0;

  void Write(tl_uint8 out[kNetReplayHeaderSize]) const;
  void Read(const tl_uint8 in[kNetReplayHeaderSize]);
  // A whole record of `size` bytes from a peer or the save data: the header, n
  // compressed bytes with 0 <= n <= size - 52, an inflated size of 1..1024, the
  // position within the world's range and the angle within a turn. False drops it. The
  // save data may also hold the player's own stain without a replay (both sizes 0).
  bool Parse(const tl_uint8* bytes, tl_uint32 size, std::vector<tl_uint8>& packed, bool allowEmpty = false);
};

class ZarnNetBloodStainDbItem : public ZarnNetDbItem {
 public:
  enum : tl_uint32 { kRequested = 0x01, kPlaced = 0x02, kOwn = 0x04, kMarked = 0x08 };
  BloodStainNetRecord record;
  std::vector<tl_uint8> packed;
  tl_float32 lifetime = 300.0f;
  tl_uint32 flags = 0;
  // The identity the bloodstain manager knows the stain by (unique while the database lives).
  tl_int32 stainId = 0;
};

// What the bloodstain manager is handed for a placed stain.
struct BloodStainRequestRecord {
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 rotation[3] = {0.0f, 0.0f, 0.0f};
  tl_int32 placeholder = 0;
  tl_int32 stainId = 0;
  tl_int32 unused = -1;
  tl_uint32 mapBlockId = 0;
  tl_int16 spare[2] = {-1, -1};
  tl_int32 zero = 0;
  tl_int32 own = 0;
};

struct MyBloodStainRequest {
  ZarnNetBloodStainDbItem* item = nullptr;
};

struct BloodStainHandOver {
  enum : tl_int32 { kNew = 0, kTaken = 1, kRemoved = 2 };
  ZarnNetBloodStainDbItem* item = nullptr;
  BloodStainRequestRecord record;
  tl_int32 state = kNew;
};

class ZarnNetBloodStainDb : public ZarnNetDb {
 public:
  static constexpr tl_uint8 kStainPacket = 0;
  static constexpr tl_int16 kOwnRecord = 0;
  static constexpr tl_int16 kItemRecord = 1;
  static constexpr tl_int32 kMaxItems = 32;
  static constexpr tl_float32 kLifetime = 300.0f;
  static constexpr tl_float32 kPlaceDistance = 100.0f;

  explicit ZarnNetBloodStainDb(ZarnNetManImp& manager) : manager_(manager) {}
  ~ZarnNetBloodStainDb() override { Clear(); }
  ZarnNetDbPacket* ReceivePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) override { return HandlePacket(from, packet); }
  ZarnNetDbPacket* HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet);
  void NotifyTitle() override { Clear(); }
  void Reset() override { Clear(); }
  void NotifyReload() override { Clear(); }
  bool WriteSaveData(ZarnNetDataChunk& chunk) override { return SaveRecords(chunk); }
  bool ReadSaveData(ZarnNetDataChunk& chunk, tl_uint16 version, tl_int32 saveVersion) override {
    return LoadRecords(chunk, version, saveVersion);
  }
  bool SaveRecords(ZarnNetDataChunk& chunk);
  bool LoadRecords(ZarnNetDataChunk& chunk, tl_uint16 version, tl_int32 saveVersion);
  void Update(tl_float32 dt) override;
  void Clear();
  // The page "血痕 DB": the latest own stain and one node per held stain.
  void BuildDebugPage(DbgMenuNode* root) override;
  static constexpr tl_int32 kPageSlots = kMaxItems;

  // The player's death: false when not online. The replay (1..1024 bytes) is deflated;
  // a replay that cannot be leaves a stain without one (never sent).
  bool WriteBloodStain(const tl_float32 position[3], tl_uint32 mapBlockId, tl_float32 angle, const tl_uint8* replay,
                       tl_int32 replaySize);
  // The next placed stain not yet taken; null when none or not online.
  const BloodStainRequestRecord* TakeNewStain();
  // Marks the replay of the handed stain as wanted.
  void RequestReplay(tl_int32 stainId);
  // The first wanted replay, its request cleared, inflated into the buffer (1024 bytes):
  // its size, or 0 when none is wanted, it states more than 1024 bytes or does not inflate.
  tl_int32 ReadReplay(tl_uint8* buffer, tl_int32 capacity);
  // The id of a handed stain that went (its entry freed); -1 when none.
  tl_int32 TakeRemovedStain();

  // Takes the item; answers it when kept (or the held copy of the same stain), else null.
  ZarnNetBloodStainDbItem* AddItem(ZarnNetBloodStainDbItem* item);

  bool IsOnline() const;
  tl_int32 GetItemCount() const { return items_.Count(); }
  ZarnNetBloodStainDbItem* GetItem(tl_int32 index) const;
  tl_int32 GetOwnCount() const { return own_.Count(); }
  // The item of the latest own stain (null when none or when it went).
  const ZarnNetBloodStainDbItem* GetLatestOwnItem() const;
  tl_int32 GetHandOverCount() const { return handOver_.Count(); }
  // Stains received and kept since start (the program's report).
  tl_int32 receivedCount = 0;

 private:
  void SendItem(const ZarnNetBloodStainDbItem& item, ZarnNetDbIf* face);
  void Forget(ZarnNetBloodStainDbItem* item);
  void AddOwn(ZarnNetBloodStainDbItem* item);
  void WriteRecordBytes(const ZarnNetBloodStainDbItem& item, std::vector<tl_uint8>& out) const;

  ZarnNetManImp& manager_;
  ZarnNetPtrList items_;
  ZarnNetPtrList own_;
  ZarnNetPtrList retired_;
  ZarnNetPtrList handOver_;
  tl_int32 nextStainId_ = 1;
};

}  // namespace NS_ZARN
