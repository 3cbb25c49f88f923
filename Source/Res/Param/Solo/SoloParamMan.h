// The solo parameter manager and the typed references of game code. Every game
// parameter table that no bank takes reaches SoloParamMan under its capsule name, which
// picks one of 36 slot lists (slot 35 for any name not among the 35 known ones, compared
// exactly); a list holds up to 8 tables and lookups use its first one. Game code keeps
// the answer of a lookup in a small reference record: the id and the row (a missing row
// is an empty row, never an error), for equipment also the base id and the
// reinforcement row.
//
// Rows are read through SoloRow, which knows how many of the row's bytes lie inside its
// table's image: a field read past them gives the reader's default, so a table shorter
// than its consumers expect is never read outside.
//
// Main thread only.
#pragma once

#include <cstring>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Res/Param/ParamRouting.h"
#include "Source/Res/Param/ParamRow.h"

namespace NS_ZARN {

class ParamResCap;

enum SoloParamSlot : tl_int32 {
  kSoloEquipParamWeapon = 0,
  kSoloEquipParamProtector = 1,
  kSoloEquipParamAccessory = 2,
  kSoloEquipParamGoods = 3,
  kSoloReinforceParamWeapon = 4,
  kSoloReinforceParamProtector = 5,
  kSoloNpcParam = 6,
  kSoloAtkParamNpc = 7,
  kSoloAtkParamPc = 8,
  kSoloNpcThinkParam = 9,
  kSoloObjectParam = 10,
  kSoloBullet = 11,
  kSoloBehaviorParam = 12,
  kSoloBehaviorParamPc = 13,
  kSoloMagic = 14,
  kSoloSpEffectParam = 15,
  kSoloSpEffectVfxParam = 16,
  kSoloTalkParam = 17,
  kSoloMenuColorTableParam = 18,
  kSoloItemLotParam = 19,
  kSoloMoveParam = 20,
  kSoloCharaInitParam = 21,
  kSoloEquipMtrlSetParam = 22,
  kSoloFaceGenParam = 23,
  kSoloRagdollParam = 24,
  kSoloShopLineupParam = 25,
  kSoloQwcChange = 26,
  kSoloQwcJudge = 27,
  kSoloGameAreaParam = 28,
  kSoloSkeletonParam = 29,
  kSoloCalcCorrectGraph = 30,
  kSoloLockCamParam = 31,
  kSoloObjActParam = 32,
  kSoloHitMtrlParam = 33,
  kSoloKnockBackParam = 34,
  kSoloOther = 35,
  kSoloSlotCount = 36
};

class SoloParamMan : public ParamSoloLink {
 public:
  enum : tl_int32 { kListCapacity = 8 };

  SoloParamMan(const SoloParamMan&) = delete;
  SoloParamMan& operator=(const SoloParamMan&) = delete;
  ~SoloParamMan() override;

  static SoloParamMan* GetInstance() { return instance_; }
  // Made once (false when it cannot be), deleted once; CreateParamManagers and
  // DestroyParamManagers call these.
  static bool Create();
  static void Destroy();

  // Slot 0..34 of a table name, 35 for any other name (or null).
  static tl_int32 GetSlotOfName(const tl_wchar* name);

  // Appends the table to the list of its name's slot; false when the list is full. After
  // a table joins slot 15 the first SpEffectParam table gets its flag fix (rows 3220 and
  // 3226: bits 1 and 2 of byte 0x15D cleared).
  bool RegisterTable(ParamResCap* table) override;
  // Removes the table from its list (later ones move up); false when it is in none.
  bool UnregisterTable(ParamResCap* table) override;
  // The first table of a slot; null for an empty list or a slot outside 0..35.
  ParamResCap* GetSlotTable(tl_int32 slot) const;
  // How many tables a slot holds (0 outside 0..35).
  tl_int32 GetSlotListCount(tl_int32 slot) const;

 private:
  friend struct SoloGoodsSetAccess;
  friend struct SoloWeaponSetAccess;
  SoloParamMan() {}

  struct SlotList {
    tl_int32 count;
    ParamResCap* tables[kListCapacity];
  };
  struct GoodsPlace {
    tl_int32 id;
    tl_int32 key;
  };

  tl_int32 reserved_ = 0;
  SlotList lists_[kSoloSlotCount] = {};
  // The goods collection places, gathered on first use while this manager lives.
  bool goodsPlacesReady_ = false;
  tl_int32 goodsPlaceCount_ = 0;
  GoodsPlace goodsPlaces_[70] = {};
  // The weapon collection places (grouping keys), likewise.
  bool weaponPlacesReady_ = false;
  tl_int32 weaponPlaces_[50] = {};
  static SoloParamMan* instance_;
};

// The row of an id in the first table of a slot; empty for a negative id, an empty slot
// or an absent id.
SoloRow SoloFindRow(tl_int32 slot, tl_int32 id);
// The row of a table by position in its row table (empty out of range).
SoloRow SoloRowAt(const ParamResCap* table, tl_int32 index);
// The writable bytes of a field of the row of an id in the first table of a slot, or
// null when there is no such row or the field runs past the image.
tl_uint8* SoloWritableField(tl_int32 slot, tl_int32 id, tl_uint32 at, tl_uint32 width);

// ---- references -----------------------------------------------------------------------

struct ParamRowRef {
  tl_int32 id = -1;
  SoloRow row;
};
// The lookup of every setter: stores the id and the row of the id in the slot.
const tl_uint8* SoloSetRowRef(ParamRowRef& ref, tl_int32 slot, tl_int32 id);

// References whose kind picks one of two tables.
struct KindedParamRowRef {
  tl_int32 id = -1;
  tl_int32 kind = 0;
  SoloRow row;
};
// Kind 0 "AtkParam_Npc", 1 "AtkParam_Pc"; any other kind finds no row.
struct AtkParamRef : KindedParamRowRef {
  AtkParamRef() = default;
  AtkParamRef(tl_int32 newKind, tl_int32 newId) { Set(newId, newKind); }
  void Set(tl_int32 id, tl_int32 kind);
};
// Kind 0 "BehaviorParam", 1 "BehaviorParam_PC"; any other kind finds no row.
void GetBehaviorParamRow(KindedParamRowRef& ref, tl_int32 id, tl_int32 kind);
struct BehaviorParamRef : KindedParamRowRef {
  BehaviorParamRef() = default;
  BehaviorParamRef(tl_int32 newKind, tl_int32 newId) { GetBehaviorParamRow(*this, newId, newKind); }
  // Kind 0: the row of the id in "BehaviorParam" (none for a negative id or an empty
  // table).
  void Init(tl_int32 newId) { GetBehaviorParamRow(*this, newId, 0); }
};

// Equipment: the row is that of the base id (id / 100 * 100); the reinforcement id is
// the row's reinforcement type plus id mod 100. Empty: -1, none, -1, -1, none.
struct EquipParamRef {
  tl_int32 id = -1;
  SoloRow row;
  tl_int32 baseId = -1;
  ParamRowRef reinforce;
  tl_int32 GetLevel() const { return id - baseId; }
};
struct WeaponParamRef : EquipParamRef {
  void Set(tl_int32 id);
  // The kind byte (row byte 226, the weapon category) is 10 (bow), 11 (crossbow), 13 or 14
  // (arrows, bolts); false without a row.
  bool IsKind10() const { return row && row.U8(226, 0) == 10; }
  bool IsKind11() const { return row && row.U8(226, 0) == 11; }
  bool IsKind13() const { return row && row.U8(226, 0) == 13; }
  bool IsKind14() const { return row && row.U8(226, 0) == 14; }
  // The stack limit of the weapon as an item: 999 for kinds 13 and 14, else 1.
  tl_int32 GetMaxCount() const { return IsKind13() || IsKind14() ? 999 : 1; }
  bool GetFlag256Bit7() const { return (row.U8(256, 0) & 0x80) != 0; }
  bool GetFlag257Bit1() const { return (row.U8(257, 0) & 0x02) != 0; }
  bool GetFlag257Bit2() const { return (row.U8(257, 0) & 0x04) != 0; }
  // The float at row byte 32 + 4i times the reinforcement row's float at 28 + 4i
  // (1.0 without that row), in double and rounded; 0.0 without a row.
  tl_float32 GetScaledValue(tl_int32 i) const;
  tl_float32 GetScaledValue0() const { return GetScaledValue(0); }
  tl_float32 GetScaledValue1() const { return GetScaledValue(1); }
  tl_float32 GetScaledValue2() const { return GetScaledValue(2); }
  tl_float32 GetScaledValue3() const { return GetScaledValue(3); }
  // Bit 7 of flag byte 256, or bit 1, 0 or 2 of flag byte 257 (a catalyst); false
  // without a row.
  bool HasAnyFlagOfFour() const {
    return row && (row.Bit(256, 7, false) || row.Bit(257, 1, false) || row.Bit(257, 0, false) || row.Bit(257, 2, false));
  }
  // The 16-bit value at row byte 188 the online records keep; 0 without a row.
  tl_int32 GetOnlineRecordValue() const { return row.U16(188, 0); }
  // The byte at 237; for kind 10 that byte times 0.666 in single precision, rounded up.
  // 0 without a row.
  tl_int32 GetScaledByteValue() const;
};
struct ProtectorParamRef : EquipParamRef {
  void Set(tl_int32 id);
  // The icon id at row byte 162 when the flag is set, else at 164; -1 without a row.
  tl_int32 GetIconId(bool flag) const {
    const tl_uint32 at = flag ? 162 : 164;
    return row.Holds(at, 2) ? static_cast<tl_int32>(row.U16(at, 0)) : -1;
  }
  // The 16-bit value at row byte 170 the online records keep; 0 without a row.
  tl_int32 GetOnlineRecordValue() const { return row.U16(170, 0); }
  // The unsigned 16-bit value at row byte 192 + 2i times the reinforcement row's float
  // at 28 + 4i (1.0 without that row), in double and rounded; 0.0 without a row.
  tl_float32 GetScaledValue(tl_int32 i) const;
  tl_float32 GetScaledValue0() const { return GetScaledValue(0); }
  tl_float32 GetScaledValue1() const { return GetScaledValue(1); }
  tl_float32 GetScaledValue2() const { return GetScaledValue(2); }
  tl_float32 GetScaledValue3() const { return GetScaledValue(3); }
};

struct GoodsParamRef : ParamRowRef {
  GoodsParamRef() = default;
  explicit GoodsParamRef(tl_int32 newId) { Set(newId); }
  const tl_uint8* Set(tl_int32 newId) { return SoloSetRowRef(*this, kSoloEquipParamGoods, newId); }
  // Goods whose use the usability check also asks the world character manager and
  // the character's state about: ids 100-103, 109, 111, 113 and 114.
  bool NeedsExtraUseCheck() const;
  // Bit 6 of the flag byte at 68 (quick-item goods); false without a row.
  bool TestFlagBit6() const { return row.Bit(68, 6, false); }
};
// Panics for an NPC table older than data version 3.
struct NpcParamRef : ParamRowRef {
  void Set(tl_int32 newId);
};
struct NpcThinkParamRef : ParamRowRef {
  void Set(tl_int32 newId) { SoloSetRowRef(*this, kSoloNpcThinkParam, newId); }
};
struct BulletParamRef : ParamRowRef {
  BulletParamRef() = default;
  // A negative id is kept without a lookup.
  explicit BulletParamRef(tl_int32 newId) {
    if (newId < 0) {
      id = newId;
    } else {
      Set(newId);
    }
  }
  void Set(tl_int32 newId) { SoloSetRowRef(*this, kSoloBullet, newId); }
};
struct MagicParamRef : ParamRowRef {
  MagicParamRef() = default;
  explicit MagicParamRef(tl_int32 newId) { Set(newId); }
  const tl_uint8* Set(tl_int32 newId) { return SoloSetRowRef(*this, kSoloMagic, newId); }
  // Three times the signed 16-bit value at row byte 24; -1 when that value is -1 and
  // without a row.
  tl_int32 GetSlotUnits() const {
    const tl_int16 v = row.S16(24, -1);
    return !row || v == -1 ? -1 : 3 * static_cast<tl_int32>(v);
  }
};
struct SpEffectParamRef : ParamRowRef {
  SpEffectParamRef() = default;
  explicit SpEffectParamRef(tl_int32 newId) { Set(newId); }
  const tl_uint8* Set(tl_int32 newId) { return SoloSetRowRef(*this, kSoloSpEffectParam, newId); }
};
struct CharaInitParamRef : ParamRowRef {
  void Set(tl_int32 newId) { SoloSetRowRef(*this, kSoloCharaInitParam, newId); }
};

inline void GetEquipParamAccessoryRow(ParamRowRef& ref, tl_int32 id) {
  SoloSetRowRef(ref, kSoloEquipParamAccessory, id);
}
struct EquipParamAccessoryRef : ParamRowRef {
  EquipParamAccessoryRef() = default;
  explicit EquipParamAccessoryRef(tl_int32 newId) { GetEquipParamAccessoryRow(*this, newId); }
};
inline void GetTalkParamRow(ParamRowRef& ref, tl_int32 id) { SoloSetRowRef(ref, kSoloTalkParam, id); }
inline void GetRagdollParamRow(ParamRowRef& ref, tl_int32 id) { SoloSetRowRef(ref, kSoloRagdollParam, id); }
inline void GetShopLineupParamRow(ParamRowRef& ref, tl_int32 id) { SoloSetRowRef(ref, kSoloShopLineupParam, id); }
inline void GetObjActParamRow(ParamRowRef& ref, tl_int32 id) { SoloSetRowRef(ref, kSoloObjActParam, id); }
inline void GetHitMtrlParamRow(ParamRowRef& ref, tl_int32 id) { SoloSetRowRef(ref, kSoloHitMtrlParam, id); }
// Finds rows only in a table of data version 2 or more.
void SetItemLotParamRef(ParamRowRef& ref, tl_int32 id);

// The face parameters of a row: two arrays of 50 bytes copied from row bytes 0..49 and
// 50..99 (zero without a row).
struct FaceGenParamRef {
  tl_int32 id = -1;
  SoloRow row;
  tl_uint8 a[50] = {};
  tl_uint8 b[50] = {};
  void Set(tl_int32 newId);
  // 0 for an index above 49.
  tl_uint8 GetA(tl_int32 index) const { return index >= 0 && index < 50 ? a[index] : 0; }
  tl_uint8 GetB(tl_int32 index) const { return index >= 0 && index < 50 ? b[index] : 0; }
};
// Writes in the table itself: byte index (A) or 50 + index (B) of the row of id; an
// index outside 0..49 or an absent id writes nothing. False when nothing was written.
bool SetFaceGenParamA(tl_int32 id, tl_int32 index, tl_uint8 value);
bool SetFaceGenParamB(tl_int32 id, tl_int32 index, tl_uint8 value);
// The seven further face bytes: which 0..6 writes row byte 100, 102, 103, 104, 105, 106
// or 107.
bool SetFaceGenParamExtra(tl_int32 id, tl_int32 which, tl_uint8 value);

}  // namespace NS_ZARN
