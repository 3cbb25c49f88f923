// The equipment assembly of a player-like character (ChrAsm): how it holds its weapons
// (the arm style), which weapon and ammunition set each hand uses, and the ids of all it
// wears and carries; the queries over the weapon and protector rows behind those ids, its
// saved form, and the five body-scale factors that go with it (ChrBodyScale).
//
// Plain data: the player, the game data's equipment block, menus and copies each keep
// their own. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// The stream the game-data blocks save and load through: Transfer moves up to `size`
// bytes between the buffer and the stream (its direction decides which way) and answers
// how many it moved.
class GameDataStream {
 public:
  virtual ~GameDataStream() {}
  virtual tl_uint32 Transfer(void* buffer, tl_uint32 size) = 0;
  // True for a stream that fills the buffer (loading), false for one that takes it.
  virtual bool IsReading() const = 0;
};

class ChrAsm {
 public:
  // Arm styles.
  enum : tl_int32 { kEmptyHand = 0, kOneHand = 1, kLeftBothHand = 2, kRightBothHand = 3 };
  // Selection words.
  enum : tl_int32 { kLeft = 0, kRight = 1, kLeftArrow = 2, kRightArrow = 3, kLeftBolt = 4, kRightBolt = 5, kSelections = 6 };
  // Equipment slots: 0-3 weapons (left 1, right 1, left 2, right 2), 4-7 ammunition
  // (arrow, bolt, arrow, bolt), 8-12 protectors (helmet, armor, gauntlet, leggings,
  // hair), 13-14 rings, 15-19 goods; 20-21 the two weapon-effect ids.
  enum : tl_int32 {
    kSlotHelmet = 8,
    kSlotArmor = 9,
    kSlotGauntlet = 10,
    kSlotLeggings = 11,
    kSlotHair = 12,
    kSlotRing1 = 13,
    kSlotRing2 = 14,
    kSlotGoods1 = 15,
    kEquipSlots = 20,
    kSlotEffectRight = 20,
    kSlotEffectLeft = 21,
    kAllIds = 22
  };
  // Pseudo slots: the weapon or ammunition in use.
  enum : tl_int32 {
    kPseudoRightWeapon = -1,
    kPseudoLeftWeapon = -2,
    kPseudoRightBolt = -3,
    kPseudoLeftBolt = -4,
    kPseudoRightArrow = -5,
    kPseudoLeftArrow = -6
  };
  // The saved form: arm style, six selections, twenty ids.
  static constexpr tl_uint32 kSerializedSize = 4 + 24 + 80;

  ChrAsm();
  virtual ~ChrAsm();
  ChrAsm(const ChrAsm& other) { *this = other; }
  // Copies everything, weapon-effect ids too (Assign keeps them).
  ChrAsm& operator=(const ChrAsm& other) = default;

  // Copies the arm style, the six selections and the twenty ids; the target's two
  // weapon-effect ids stay.
  void Assign(const ChrAsm& source);
  // The real slot of a pseudo slot (-1..-6); any other value passes unchanged.
  tl_int32 ResolveEquipSlot(tl_int32 slot) const;
  // The id of a slot 0..21 (a pseudo slot resolved first); -1 outside.
  tl_int32 GetEquipId(tl_int32 slot) const;
  // Stores the id in a slot 0..21 (a pseudo slot resolved first); nothing outside.
  void SetEquipId(tl_int32 slot, tl_int32 id);
  tl_int32 GetSelection(tl_int32 index) const { return index >= 0 && index < kSelections ? selections[index] : -1; }

  // The game data's equipment block is reached through its embedded assembly: nothing
  // without one; otherwise the block's assembly becomes a copy of the source (Assign),
  // or the target a copy of the block's.
  static void StoreToGameData(const ChrAsm& source, ChrAsm* blockAsm);
  static void LoadFromGameData(const ChrAsm* blockAsm, ChrAsm& target);
  // Arm style (4 bytes), the six selections (24) and the twenty ids (80), each one
  // transfer, little-endian; false at the first transfer that moves less than asked.
  // A reading stream changes the assembly only when all three moved in full.
  static bool Serialize(ChrAsm& assembly, GameDataStream& stream);

  // Weapon category (EquipParamWeapon byte 227) of hand -2 (left) or -1 (right); -1 for
  // any other hand or without a row.
  tl_int32 GetWeaponKind(tl_int32 hand) const;
  // The weapon row's i32 at byte 236 of hand -2 or -1; -1 otherwise or without a row.
  tl_int32 GetWeaponValue236(tl_int32 hand) const;
  // Byte 235 of the right weapon in use; -1 without a row.
  tl_int32 GetRightWeaponByte235() const;
  // Hold class 0..2 of the weapon of hand 0 (left) or any other (right); `follow` looks
  // the row named by the row's word at byte 8 up instead. 1 without a row.
  tl_int32 GetWeaponHoldClass(tl_int32 hand, bool follow) const;
  bool TwoHandedWeaponFlag4() const;
  bool LeftWeaponFlag4() const;
  bool RightWeaponFlag4() const;
  bool LeftWeaponFlag0() const;
  bool RightWeaponFlag0() const;
  bool HeldWeaponFlag6() const;
  // Byte 212 / 211 of the body protector's (slot 9) row; -1 without a row.
  tl_int32 GetArmorRowByte212() const;
  tl_int32 GetArmorRowByte211() const;
  // Whether the id is held: first the left weapon in use, then the right one, then slots
  // 0..7 in order.
  bool HasWeaponId(tl_int32 id) const;

  tl_int32 armStyle = kOneHand;
  tl_int32 selections[kSelections] = {};
  tl_int32 equipIds[kAllIds];
};

struct CharaInitParamRef;

class ChrBodyScale {
 public:
  static constexpr tl_int32 kFactors = 5;
  ChrBodyScale() {}
  virtual ~ChrBodyScale() {}
  void Clear();
  // Factor i = CharaInitParam byte 214 + i x 0.01 (single precision); all 0 without a row.
  static void LoadFromPercents(const CharaInitParamRef& ref, ChrBodyScale& target);
  static void CopyFactors(const ChrBodyScale& source, ChrBodyScale& target);

  tl_float32 factors[kFactors] = {};
};

}  // namespace NS_ZARN
