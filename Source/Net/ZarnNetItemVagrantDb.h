// The vagrant-item database (kind 11, table index 9): the items the local player leaves
// behind in its own world wander on. Each waits out its re-delivery time, then goes to one
// peer (leaving this world); received ones settle when their block loads: on the ground
// while they have wandered few times, later carried by one of the block's vagrant enemies,
// which drops an item lot when killed. Kills raise a restriction level that holds the
// enemies back for a while. Items and the restriction state go into the save data.
#pragma once

#include <string>

#include "Source/Net/ZarnNetDb.h"

namespace NS_ZARN {

class ZarnNetManImp;

// The 32-byte record that travels, is saved and is handed to and from the map items.
struct VagrantRecord {
  static constexpr tl_uint16 kSize = 32;
  static constexpr tl_uint32 kReceived = 1u << 30;
  static constexpr tl_uint32 kHumanity = 1u << 31;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
  tl_int32 hitId = -1;
  tl_int32 itemId = -1;
  tl_int32 sourceItemId = -1;
  // Bits 0-9 quantity, 10-19 durability, 20-29 wander count, 30 received, 31 humanity.
  tl_uint32 bits = 0;

  tl_int32 Quantity() const { return static_cast<tl_int32>(bits & 0x3FFu); }
  tl_int32 Durability() const { return static_cast<tl_int32>((bits >> 10) & 0x3FFu); }
  tl_int32 WanderCount() const { return static_cast<tl_int32>((bits >> 20) & 0x3FFu); }
  void SetQuantity(tl_int32 n) { bits = (bits & ~0x3FFu) | (static_cast<tl_uint32>(n) & 0x3FFu); }
  void SetDurability(tl_int32 n) { bits = (bits & ~(0x3FFu << 10)) | ((static_cast<tl_uint32>(n) & 0x3FFu) << 10); }
  void SetWanderCount(tl_int32 n) { bits = (bits & ~(0x3FFu << 20)) | ((static_cast<tl_uint32>(n) & 0x3FFu) << 20); }
  // The block slot the hit id names (bits 20-27).
  tl_int32 Block() const { return (hitId >> 20) & 0xFF; }
  void Write(tl_uint8 out[kSize]) const;
  void Read(const tl_uint8 in[kSize]);
};

// What the database asks of the item parameters, the map items, the characters and the
// session. The base answers as the game does while those are absent: no parameter rows
// (so a fresh drop wanders nowhere), no vagrant enemies, one's own world, no session.
class VagrantWorldLinks {
 public:
  struct ItemRow {
    tl_int32 wanderLot = -1;
    tl_int32 enemyLotA = -1;
    tl_int32 enemyLotB = -1;
    tl_int32 durability = 0;
    tl_int32 goodsKind = 0;
    tl_int32 maxQuantity = 0;
  };
  virtual ~VagrantWorldLinks() {}
  // The debug lines' texts of a packed item id: its kind and number, and its name (empty
  // when the game has none).
  virtual std::u16string ItemIdText(tl_int32 itemId);
  virtual std::u16string ItemName(tl_int32 itemId) { return (void)itemId, std::u16string(); }
  // The item's parameter row of its category (weapon, protector, accessory, goods); false
  // for another category or a missing row.
  virtual bool GetItemRow(tl_int32 itemId, ItemRow* row) { return (void)itemId, (void)row, false; }
  // One draw of the item lot; false when it gives nothing or its row is disabled.
  virtual bool DrawItemLot(tl_int32 lotId, tl_int32* itemId, tl_int32* count) {
    return (void)lotId, (void)itemId, (void)count, false;
  }
  virtual bool IsOwnWorld() { return true; }
  virtual bool IsSessionClient() { return false; }
  // The block's vagrant-enemy characters (event entity ids) the map's hit data lists.
  virtual tl_int32 ListVagrantEnemies(tl_int32 block, tl_int32* entityIds, tl_int32 capacity) {
    return (void)block, (void)entityIds, (void)capacity, 0;
  }
  // The entity of the hit's vagrant enemy of a kind (0 item, 1 humanity A, 2 humanity B);
  // -1 for none.
  virtual tl_int32 GetHitVagrantEnemy(tl_int32 hitId, tl_int32 kind) { return (void)hitId, (void)kind, -1; }
  virtual bool EnemyExists(tl_int32 entityId) { return (void)entityId, false; }
  virtual bool IsEnemyDead(tl_int32 entityId) { return (void)entityId, false; }
  // Shown: drawn, colliding and active; hidden: none of them.
  virtual void ShowEnemy(tl_int32 entityId, bool shown) { (void)entityId, (void)shown; }
  virtual void SetEnemyVariant(tl_int32 entityId, bool variantA) { (void)entityId, (void)variantA; }
  virtual void SpawnItemLotAt(tl_int32 entityId, tl_int32 lotId) { (void)entityId, (void)lotId; }
  // The map items release the block's items (all blocks for -1; only vagrant ones when
  // asked); the vagrant ones come back through AddLocalDrop.
  virtual void ReleaseBlockMapItems(tl_int32 block, bool vagrantOnly) { (void)block, (void)vagrantOnly; }
  // The map items lay up to 8 ground vagrants of the block (TakeGroundVagrant).
  virtual void LayGroundVagrants(tl_int32 block) { (void)block; }
  virtual tl_int32 GetLocalPlayerBlock() { return -1; }
  // Session packets of kind 57 (8 bytes): to the host, to one member, to all; the next
  // received one with its sender (false when none is left) and whether the sender hosts.
  // SendToHost answers whether the session took the packet for the host: false while the
  // visitor is not yet in the host's world or the host member is not known.
  virtual bool SendToHost(const tl_uint8 (&packet)[8]) { return (void)packet, false; }
  virtual void SendToMember(tl_int32 member, const tl_uint8 (&packet)[8]) { (void)member, (void)packet; }
  virtual void SendToAll(const tl_uint8 (&packet)[8]) { (void)packet; }
  virtual bool Receive(tl_uint8 (&packet)[8], tl_int32* member, bool* fromHost) {
    return (void)packet, (void)member, (void)fromHost, false;
  }
};

VagrantWorldLinks& GetVagrantWorldLinks();
void SetVagrantWorldLinks(VagrantWorldLinks* links);

class ZarnNetItemVagrantDbItem : public ZarnNetDbItem {
 public:
  VagrantRecord record;
  tl_float32 cooldown = 0.0f;
  bool Received() const { return (record.bits & VagrantRecord::kReceived) != 0; }
  bool Humanity() const { return (record.bits & VagrantRecord::kHumanity) != 0; }
};

class ZarnNetItemVagrantDb : public ZarnNetDb {
 public:
  void BuildDebugPage(DbgMenuNode* root) override;
  static constexpr tl_uint8 kVagrantPacket = 2;
  static constexpr tl_int16 kItemRecord = 1;
  static constexpr tl_int16 kRestrictionRecord = 2;
  static constexpr tl_int32 kMaxWanderCount = 999;
  // Goods 350, the humanity left at a bloodstain.
  static constexpr tl_int32 kHumanityGoods = 0x4000015E;

  // The tunable settings every instance shares.
  struct Settings {
    tl_int32 itemEnemyA = 10;
    tl_int32 itemEnemyB = 20;
    tl_int32 humanityEnemyA = 0;
    tl_int32 humanityEnemyB = 20;
    tl_float32 redeliveryTime = 300.0f;
  };
  static Settings& GetSettings();

  struct EnemySlot {
    enum : tl_int16 { kAssigned = 1, kAppeared = 2, kKilled = 4, kVariantA = 8, kHumanity = 16 };
    tl_int32 entityId = -1;
    tl_int16 block = -1;
    tl_int16 flags = 0;
    tl_float32 appearWait = 0.0f;
    tl_int32 dropLot = -1;
    VagrantRecord vagrant;
  };

  explicit ZarnNetItemVagrantDb(ZarnNetManImp& manager);
  ~ZarnNetItemVagrantDb() override;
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

  void AddLocalDrop(VagrantRecord record);
  void AddHumanityDrop(const tl_float32 position[3], tl_int32 hitId, tl_float32 angle);
  bool TakeGroundVagrant(tl_int32 block, VagrantRecord* out);
  void PlaceBlockEnemies(tl_int32 block);
  void ClearBlockEnemies(bool vagrantOnly, tl_int32 block);
  void SetEventSuppression(bool on);
  tl_int32 GetEnemyDropLot(tl_int32 entityId) const;
  void SetEnemyKilled(tl_int32 entityId);
  // A vagrant picked up: in one's own world the restriction rises at the next update.
  void RequestRestrictionRaise();
  // The store's changed flag: raised when a vagrant map item leaves the world while online
  // (the store's items then differ from what the save holds), lowered when its records are
  // written to the save and when the game data is cleared.
  void MarkChanged() { changed_ = true; }
  bool IsChanged() const { return changed_; }

  // Takes nothing; answers the new item or null when refused.
  ZarnNetItemVagrantDbItem* AddItem(const VagrantRecord& record, bool received);
  tl_int32 GetItemCount() const { return items_.Count(); }
  ZarnNetItemVagrantDbItem* GetItem(tl_int32 index) const;
  tl_int32 GetSlotCount() const { return slots_.Count(); }
  EnemySlot* GetSlot(tl_int32 index) const;
  EnemySlot* FindSlot(tl_int32 entityId) const;

  tl_int32 maxItems = 16;
  bool eventSuppression = false;
  bool raiseRequest = false;
  tl_int32 level = 0;
  tl_float32 forbidTime = 0.0f;
  tl_float32 graceTime = 0.0f;
  bool requestSent = false;
  bool allItems = false;

 private:
  void SetRestriction(tl_int32 newLevel);
  void StepRestriction(tl_float32 dt);
  void StepEnemies(tl_float32 dt);
  void StepSessionPackets();
  bool Suppressed() const { return eventSuppression || forbidTime > 0.0f; }

  ZarnNetManImp& manager_;
  ZarnNetPtrList items_;
  ZarnNetPtrList slots_;
  bool changed_ = false;
};

}  // namespace NS_ZARN
