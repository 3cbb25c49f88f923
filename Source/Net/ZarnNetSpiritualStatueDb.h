// The statue database (kind 9, table index 7): spreads the local player's statues to the
// peers and keeps the statues they send. A received statue lives 300 s unless a statue
// object of the map shows it; each registered statue object shows at most one statue,
// matched by map or by type. The own statues and the received ones go into the save data.
#pragma once

#include "Source/Net/ZarnNetDb.h"

namespace NS_ZARN {

class ZarnNetManImp;

// The 48-byte record of a packet (kind 0) and of a saved received statue (kind 1).
struct SpiritualStatueRecord {
  static constexpr tl_uint16 kSize = 48;
  tl_uint8 owner[16] = {};
  tl_int32 serialHigh = 0;
  tl_int32 serialLow = 0;
  tl_int32 mapId = 0;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
  tl_int16 type = 0;
  tl_int16 poseId = 0;

  void Write(tl_uint8 out[kSize]) const;
  void Read(const tl_uint8 in[kSize]);
};

class ZarnNetSpiritualStatueDbItem : public ZarnNetDbItem {
 public:
  SpiritualStatueRecord record;
  tl_float32 lifetime = 300.0f;
  bool inUse = false;
  bool own = false;
  bool dropped = false;
};

class ZarnNetSpiritualStatueDb : public ZarnNetDb {
 public:
  void BuildDebugPage(DbgMenuNode* root) override;
  static constexpr tl_uint8 kStatuePacket = 0;
  static constexpr tl_int16 kOwnRecord = 0;
  static constexpr tl_int16 kReceivedRecord = 1;
  static constexpr tl_float32 kLifetime = 300.0f;
  static constexpr tl_int32 kAnyMap = 0x63636363;

  struct OwnStatue {
    SpiritualStatueRecord record;
    tl_uint8 slot = 0;
    ZarnNetSpiritualStatueDbItem* item = nullptr;
  };
  struct StatueObject {
    tl_int32 entityId = 0;
    tl_int32 mapId = 0;
    tl_uint32 type = 0;
    ZarnNetSpiritualStatueDbItem* item = nullptr;
  };
  // One line of ListObjects.
  struct ObjectView {
    tl_int32 entityId = 0;
    tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
    tl_float32 angle = 0.0f;
    tl_int16 type = 0;
    tl_int16 poseId = 0;
    // Bit 0: shows a statue; bit 1: the statue is one of the player's own.
    tl_uint32 flags = 0;
  };

  explicit ZarnNetSpiritualStatueDb(ZarnNetManImp& manager);
  ~ZarnNetSpiritualStatueDb() override;

  ZarnNetDbPacket* ReceivePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) override { return HandlePacket(from, packet); }
  ZarnNetDbPacket* HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet);
  void ResetOnGameDataClear();
  void NotifyTitle() override { ResetOnGameDataClear(); }
  void Reset() override { ResetOnGameDataClear(); }
  void NotifyReload() override { ResetOnGameDataClear(); }
  bool WriteSaveData(ZarnNetDataChunk& chunk) override { return SaveRecords(chunk); }
  bool ReadSaveData(ZarnNetDataChunk& chunk, tl_uint16 version, tl_int32 saveVersion) override {
    return LoadRecords(chunk, version, saveVersion);
  }
  bool SaveRecords(ZarnNetDataChunk& chunk);
  bool LoadRecords(ZarnNetDataChunk& chunk, tl_uint16 version, tl_int32 saveVersion);
  void Update(tl_float32 dt) override;

  void RegisterOwnStatue(tl_uint8 slot, tl_int32 mapId, const tl_float32 position[3], tl_float32 angle, tl_int16 type,
                         tl_int16 poseId);
  void ReleaseOwnStatues(tl_uint8 slot);
  // Null when the entity is already registered (or the record could not be made).
  StatueObject* RegisterObject(tl_int32 entityId, tl_int32 mapId, tl_uint32 type);
  void UnregisterObject(tl_int32 entityId);
  void UnregisterAllObjects();
  // One line per object, in registration order.
  tl_int32 ListObjects(ObjectView* out, tl_int32 capacity) const;

  // The debug page's test entries: 100 registers an own statue of slot 1 where the player
  // stands (the manager's current map, position and angle; type 0, pose 0), 101 releases
  // slot 1, 102 receives the five test statues "TestData1".."TestData5" in a row along x
  // from there (types 0..4, serials 1..5); 200 registers the test objects
  // 1001900..1001903 for any map (types 0..3), 201 unregisters them. Others do nothing.
  static constexpr tl_int32 kDebugTestObject = 1001900;
  void RunDebugEntry(tl_int32 entry);

  // Takes the item; answers the held one (the same, an earlier copy, or null when refused).
  ZarnNetSpiritualStatueDbItem* AddItem(ZarnNetSpiritualStatueDbItem* item);
  void MatchItem(ZarnNetSpiritualStatueDbItem* item);

  tl_int32 GetItemCount() const { return items_.Count(); }
  ZarnNetSpiritualStatueDbItem* GetItem(tl_int32 index) const;
  tl_int32 GetOwnCount() const { return own_.Count(); }
  const OwnStatue* GetOwn(tl_int32 index) const;
  tl_int32 GetObjectCount() const { return objects_.Count(); }
  const StatueObject* GetStatueObject(tl_int32 index) const;

  tl_int32 maxItems = 64;

 private:
  void Publish(OwnStatue* statue);
  void Unshow(ZarnNetSpiritualStatueDbItem* item);
  void DeleteItems();

  ZarnNetManImp& manager_;
  ZarnNetPtrList items_;
  ZarnNetPtrList own_;
  ZarnNetPtrList released_;
  ZarnNetPtrList objects_;
};

}  // namespace NS_ZARN
