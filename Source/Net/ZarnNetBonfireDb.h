// The bonfire database (kind 8, table index 6): one record per bonfire the player has
// touched, with its spot points (base and additional, kept within three limits), its
// parent and enabled flags and its level; point reports go to every peer as they happen
// and come back from theirs. It answers the bonfire conditions and scripts, latches four
// script requests for one frame, and keeps its records in the save data.
#pragma once

#include "Source/Net/ZarnNetDb.h"

namespace NS_ZARN {

class ZarnNetBonfireDbItem : public ZarnNetDbItem {
 public:
  tl_int32 entityId = 0;
  tl_int16 basePoints = 0;
  tl_int16 additionalPoints = 0;
  tl_uint8 parent = 0;
  tl_uint8 enabled = 0;
  tl_uint8 level = 0;
};

class ZarnNetBonfireDb : public ZarnNetDb {
 public:
  void BuildDebugPage(DbgMenuNode* root) override;
  static constexpr tl_uint8 kPointReport = 0;
  static constexpr tl_uint16 kReportSize = 8;
  static constexpr tl_uint32 kRecordSize = 11;
  // A peer's report carries the points its player earned at once; more than the
  // additional maximum could hold is no honest report.
  static constexpr tl_int32 kMaxReportedPoints = 9999;
  // The parameter row of the level thresholds and values.
  static constexpr tl_int32 kLevelRow = 150;
  // Its index in the online manager's table.
  static constexpr tl_int32 kTableIndex = 6;

  // The three limits shared by the process (0..9999, 40 at start).
  struct Limits {
    tl_int32 baseMax = 40;
    tl_int32 additionalMax = 40;
    tl_int32 totalMax = 40;
  };
  static Limits& GetLimits();

  // The four script requests (current and previous value, -1 for none).
  enum Request : tl_int32 { kLevelUpFirst = 0, kLevelUp = 1, kRegene = 2, kRespawn = 3, kRequestCount = 4 };

  ZarnNetBonfireDb() {}
  // The running online manager's bonfire database, null without one.
  static ZarnNetBonfireDb* Find();
  ~ZarnNetBonfireDb() override { Clear(); }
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

  // Moves a found item to the front.
  ZarnNetBonfireDbItem* FindItem(tl_int32 entityId);
  // Creates the item when missing (then both are 0).
  void GetSpotPoints(tl_int32 entityId, tl_int32* base, tl_int32* additional);
  tl_int32 GetParentFlag(tl_int32 entityId);
  tl_int32 GetEnabledFlag(tl_int32 entityId);
  tl_int32 GetLevel(tl_int32 entityId);
  void SetEnabledAndLevel(tl_int32 entityId, tl_int32 enabled, tl_int32 level);
  void SetParent(tl_int32 entityId, tl_int32 flag);
  // Reports the count to every peer when it is not 0.
  void AddPoints(tl_int32 entityId, tl_int32 baseDelta, tl_int32 additionalDelta, tl_int32 reportCount);
  void ConsumeAdditional(tl_int32 entityId, tl_int32 n);
  tl_int32 LookupLevelValue(tl_int32 entityId);
  tl_int32 LookupLevelIndex(tl_int32 entityId);
  // Re-applies the limits to every item (after a limit changed).
  void ApplyLimits();

  // The script requests: "Util_RequestLevelUpFirst", "Util_RequestLevelUp" (also the
  // regeneration), "Util_RequestRegene", "Util_RequestRespawn".
  void RequestLevelUpFirst(tl_int32 value) { requests_[kLevelUpFirst][0] = value; }
  void RequestLevelUp(tl_int32 value) {
    requests_[kLevelUp][0] = value;
    requests_[kRegene][0] = value;
  }
  void RequestRegene(tl_int32 value) { requests_[kRegene][0] = value; }
  void RequestRespawn(tl_int32 value) { requests_[kRespawn][0] = value; }
  // What the bonfire condition reads: the request made in the frame before.
  tl_int32 GetPreviousRequest(Request which) const { return requests_[which][1]; }

  tl_int32 GetItemCount() const { return items_.Count(); }
  ZarnNetBonfireDbItem* GetItemAt(tl_int32 index) const;

 private:
  ZarnNetBonfireDbItem* FindOrCreate(tl_int32 entityId);
  void ApplyPoints(ZarnNetBonfireDbItem* item, tl_int32 baseDelta, tl_int32 additionalDelta);
  void SendReport(tl_int32 entityId, tl_int32 count);
  // The first threshold at or above the base points (clamped into the row): its index,
  // or -1 without the item or the row.
  tl_int32 LevelSlot(tl_int32 entityId, tl_float32* value);

  ZarnNetPtrList items_;
  tl_int32 requests_[kRequestCount][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
};

}  // namespace NS_ZARN
