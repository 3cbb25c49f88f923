// The resonance database (kind 12, table index 10) and the arena-entrant database (kind
// 15, table index 13), built alike: the local player's casts (entries) become items that
// are offered, after a cooldown, to the peers; a peer places each received one in its
// world as an instance that plays an effect at the place for 30 s. The resonance
// instances near the local player give the resonance level 0..4. Neither saves anything.
#pragma once

#include "Source/Net/ZarnNetDb.h"

namespace NS_ZARN {

class ZarnNetManImp;

class ZarnNetResonanceMagicDbItem : public ZarnNetDbItem {
 public:
  static constexpr tl_uint16 kWireSize = 44;
  tl_uint8 casterId[16] = {};
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
  tl_int32 blockId = -1;
  tl_int32 vowType = 0;
  tl_float32 lifetime = 120.0f;
  tl_float32 cooldown = 30.0f;

  void Write(tl_uint8 out[kWireSize]) const;
  void Read(const tl_uint8 in[kWireSize]);
};

// One placed magic (or entrant): an effect at its place while it lives.
struct PlacedNetIns {
  tl_int32 blockId = -1;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
  tl_float32 lifetime = 30.0f;
  // Bit 0: the effect plays.
  tl_uint32 flags = 0;
  tl_uint32 effect = 0;
  PlacedNetIns* next = nullptr;
};

class ResonanceMagicIns : public PlacedNetIns {
 public:
  static constexpr tl_int32 kEffectId = 220;
  // Counts the lifetime down and starts or stops the effect; true while alive and within
  // 10 units of the position.
  bool Update(tl_float32 dt, const tl_float32 position[3]);
};

class ResonanceMagicInsMan {
 public:
  // The placement limit shared by every manager (debug-tunable 0..16).
  static tl_int32& Limit();
  ~ResonanceMagicInsMan();
  void Update(tl_float32 dt);
  // False when the limit is reached or another instance stands within 1 unit.
  bool PlaceIns(tl_int32 blockId, const tl_float32 position[3], tl_float32 angle);
  bool PlaceInsForItem(const ZarnNetResonanceMagicDbItem& item);
  void RemoveInsOfBlock(tl_int32 blockId);
  tl_int32 GetInRangeCount() const { return inRange_; }
  tl_int32 GetCount() const;
  const PlacedNetIns* First() const { return head_; }

 private:
  tl_int32 inRange_ = 0;
  ResonanceMagicIns* head_ = nullptr;
};

class ZarnNetResonanceMagicDb : public ZarnNetDb {
 public:
  void BuildDebugPage(DbgMenuNode* root) override;
  static constexpr tl_uint8 kCastPacket = 0;
  static constexpr tl_float32 kLifetime = 120.0f;
  static constexpr tl_float32 kCooldown = 30.0f;

  explicit ZarnNetResonanceMagicDb(ZarnNetManImp& manager);
  ~ZarnNetResonanceMagicDb() override;
  ZarnNetDbPacket* ReceivePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) override { return HandlePacket(from, packet); }
  ZarnNetDbPacket* HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet);
  void Update(tl_float32 dt) override;

  // The local player cast a resonance magic.
  void RegisterCast(const tl_float32 position[3], tl_int32 vowType, tl_int32 blockId, tl_float32 angle);
  tl_int32 GetResonanceLevel() const { return debugLevel >= 0 ? debugLevel : level; }
  void CreateInsMan();
  void DestroyInsMan();
  void RemoveInsOfBlock(tl_int32 blockId);
  ResonanceMagicInsMan* GetInsMan() const { return insMan_; }

  // Takes the item; answers the held one (the same or an identical earlier one) or null.
  ZarnNetResonanceMagicDbItem* AddItem(ZarnNetResonanceMagicDbItem* item);
  void SendItem(ZarnNetDbIf* face, const ZarnNetResonanceMagicDbItem& item);
  tl_int32 GetItemCount() const { return items_.Count(); }
  ZarnNetResonanceMagicDbItem* GetItem(tl_int32 index) const;

  tl_int32 maxItems = 16;
  tl_int32 count = 0;
  tl_int32 resonanceMax = 10;
  tl_float32 rate = 0.0f;
  tl_int32 level = 0;
  tl_int32 debugLevel = -1;

 private:
  void AddReceivedItem(const tl_uint8* payload);

  ZarnNetManImp& manager_;
  ZarnNetPtrList items_;
  ResonanceMagicInsMan* insMan_ = nullptr;
};

class ZarnNetColiseumEntrantDbItem : public ZarnNetDbItem {
 public:
  static constexpr tl_uint16 kWireSize = 40;
  tl_uint8 owner[16] = {};
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
  tl_int32 mapId = 0;
  tl_float32 lifetime = 30.0f;
  tl_float32 cooldown = 5.0f;

  void Write(tl_uint8 out[kWireSize]) const;
  void Read(const tl_uint8 in[kWireSize]);
};

class ColiseumEntrantIns : public PlacedNetIns {
 public:
  static constexpr tl_int32 kEffectId = 111;
  void Update(tl_float32 dt);
};

class ColiseumEntrantInsMan {
 public:
  static tl_int32& Limit();
  ~ColiseumEntrantInsMan();
  void Update(tl_float32 dt);
  // False when the limit is reached or another instance stands within 0.05 units.
  bool PlaceIns(tl_int32 mapId, const tl_float32 position[3], tl_float32 angle);
  void RemoveInsOfBlock(tl_int32 mapId);
  tl_int32 GetCount() const;
  const PlacedNetIns* First() const { return head_; }

 private:
  ColiseumEntrantIns* head_ = nullptr;
};

class ZarnNetColiseumEntrantDb : public ZarnNetDb {
 public:
  void BuildDebugPage(DbgMenuNode* root) override;
  static constexpr tl_uint8 kEntrantPacket = 0;
  // m12_01_00_00, the arena.
  static constexpr tl_int32 kArenaMap = 0x0C010000;
  static constexpr tl_float32 kLifetime = 30.0f;
  static constexpr tl_float32 kCooldown = 5.0f;

  explicit ZarnNetColiseumEntrantDb(ZarnNetManImp& manager);
  ~ZarnNetColiseumEntrantDb() override;
  ZarnNetDbPacket* ReceivePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) override { return HandlePacket(from, packet); }
  ZarnNetDbPacket* HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet);
  void Update(tl_float32 dt) override;

  void RegisterEntrant(const tl_float32 position[3], tl_int32 mapId, tl_float32 angle);
  void CreateInsMan();
  void DestroyInsMan();
  void RemoveInsOfBlock(tl_int32 mapId);
  ColiseumEntrantInsMan* GetInsMan() const { return insMan_; }

  ZarnNetColiseumEntrantDbItem* AddItem(ZarnNetColiseumEntrantDbItem* item);
  tl_int32 GetItemCount() const { return items_.Count(); }
  ZarnNetColiseumEntrantDbItem* GetItem(tl_int32 index) const;

  tl_int32 maxItems = 32;

 private:
  ZarnNetManImp& manager_;
  ZarnNetPtrList items_;
  ColiseumEntrantInsMan* insMan_ = nullptr;
};

}  // namespace NS_ZARN
