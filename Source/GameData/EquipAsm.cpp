// The equipment assembly and the body-scale record.
#include "Source/GameData/EquipAsm.h"

#include <cstring>

#include "Source/GameData/ItemRows.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

using itemrows::ProtectorRow;
using itemrows::WeaponRow;

// Bit `bit` of byte `at` of the row of an id; false without a row.
bool WeaponBit(tl_int32 id, tl_uint32 at, tl_uint32 bit) {
  const WeaponParamRef ref = WeaponRow(id);
  return ref.row && ref.row.Bit(at, bit, false);
}

// Writes each word low byte first whatever the host's byte order. The cast to unsigned keeps
// negative ids intact, so -1 becomes four FF bytes and 258 becomes 02 01 00 00.
void PutWords(tl_uint8* out, const tl_int32* words, tl_int32 count) {
  for (tl_int32 i = 0; i < count; ++i) {
    const tl_uint32 v = static_cast<tl_uint32>(words[i]);
    for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<tl_uint8>(v >> (8 * b));
  }
}

void GetWords(const tl_uint8* in, tl_int32* words, tl_int32 count) {
  for (tl_int32 i = 0; i < count; ++i) {
    tl_uint32 v = 0;
    for (int b = 0; b < 4; ++b) v |= static_cast<tl_uint32>(in[4 * i + b]) << (8 * b);
    words[i] = static_cast<tl_int32>(v);
  }
}

}  // namespace

// -1 marks a slot that holds nothing; 0 would read as an item id.
ChrAsm::ChrAsm() {
  for (tl_int32& id : equipIds) id = -1;
}

ChrAsm::~ChrAsm() {}

void ChrAsm::Assign(const ChrAsm& source) {
  armStyle = source.armStyle;
  for (tl_int32 i = 0; i < kSelections; ++i) selections[i] = source.selections[i];
  for (tl_int32 i = 0; i < kEquipSlots; ++i) equipIds[i] = source.equipIds[i];
}

// Weapon slots alternate left and right, and ammunition slots alternate arrow and bolt from slot
// 4, so a selection of 1 moves two slots on. A right weapon selection of 1 gives slot 3, and a
// left bolt selection of 1 gives slot 7. Selections are expected to be 0 or 1; a larger one would
// point into other kinds of slot.
tl_int32 ChrAsm::ResolveEquipSlot(tl_int32 slot) const {
  switch (slot) {
    case kPseudoRightWeapon:
      return 2 * selections[kRight] + 1;
    case kPseudoLeftWeapon:
      return 2 * selections[kLeft];
    case kPseudoRightBolt:
      return 2 * selections[kRightBolt] + 5;
    case kPseudoLeftBolt:
      return 2 * selections[kLeftBolt] + 5;
    case kPseudoRightArrow:
      return 2 * selections[kRightArrow] + 4;
    case kPseudoLeftArrow:
      return 2 * selections[kLeftArrow] + 4;
    default:
      return slot;
  }
}

// A value below -6 is no pseudo slot, passes through unchanged and is caught by the range check.
tl_int32 ChrAsm::GetEquipId(tl_int32 slot) const {
  const tl_int32 s = ResolveEquipSlot(slot);
  return s >= 0 && s < kAllIds ? equipIds[s] : -1;
}

void ChrAsm::SetEquipId(tl_int32 slot, tl_int32 id) {
  const tl_int32 s = ResolveEquipSlot(slot);
  if (s >= 0 && s < kAllIds) equipIds[s] = id;
}

void ChrAsm::StoreToGameData(const ChrAsm& source, ChrAsm* blockAsm) {
  if (blockAsm) blockAsm->Assign(source);
}

void ChrAsm::LoadFromGameData(const ChrAsm* blockAsm, ChrAsm& target) {
  if (blockAsm) target.Assign(*blockAsm);
}

bool ChrAsm::Serialize(ChrAsm& assembly, GameDataStream& stream) {
  tl_uint8 style[4];
  tl_uint8 sel[4 * kSelections];
  tl_uint8 ids[4 * kEquipSlots];
  // The buffers are packed for both directions and a reading stream simply overwrites them, so one
  // sequence of transfers serves saving and loading.
  PutWords(style, &assembly.armStyle, 1);
  PutWords(sel, assembly.selections, kSelections);
  PutWords(ids, assembly.equipIds, kEquipSlots);
  if (stream.Transfer(style, sizeof(style)) < sizeof(style)) return false;
  if (stream.Transfer(sel, sizeof(sel)) < sizeof(sel)) return false;
  if (stream.Transfer(ids, sizeof(ids)) < sizeof(ids)) return false;
  if (stream.IsReading()) {
    GetWords(style, &assembly.armStyle, 1);
    GetWords(sel, assembly.selections, kSelections);
    GetWords(ids, assembly.equipIds, kEquipSlots);
  }
  return true;
}

tl_int32 ChrAsm::GetWeaponKind(tl_int32 hand) const {
  if (hand != kPseudoLeftWeapon && hand != kPseudoRightWeapon) return -1;
  const WeaponParamRef ref = WeaponRow(GetEquipId(hand));
  return ref.row ? ref.row.U8(227, 0) : -1;
}

tl_int32 ChrAsm::GetWeaponValue236(tl_int32 hand) const {
  if (hand != kPseudoLeftWeapon && hand != kPseudoRightWeapon) return -1;
  const WeaponParamRef ref = WeaponRow(GetEquipId(hand));
  return ref.row ? ref.row.S32(236, -1) : -1;
}

tl_int32 ChrAsm::GetRightWeaponByte235() const {
  const WeaponParamRef ref = WeaponRow(GetEquipId(kPseudoRightWeapon));
  return ref.row ? ref.row.U8(235, 0) : -1;
}

tl_int32 ChrAsm::GetWeaponHoldClass(tl_int32 hand, bool follow) const {
  const tl_int32 id = hand == 0 ? GetEquipId(kPseudoLeftWeapon) : GetEquipId(kPseudoRightWeapon);
  WeaponParamRef ref = WeaponRow(id);
  // The followed row replaces the weapon's own, so a link that leads nowhere answers 1 even though
  // the weapon has a row.
  if (follow) ref = WeaponRow(ref.row ? ref.row.S32(8, -1) : -1);
  if (!ref.row) return 1;
  const tl_int32 category = ref.row.U8(227, 0);
  // Category 37 answers 2, 45 answers 1 like a missing row, and 41 lies between the two ranges and
  // answers 0.
  if (category == 25 || category == 26 || category == 32 || (category >= 35 && category <= 40)) return 2;
  if (category >= 44 && category <= 48) return 1;
  return 0;
}

// Narrower than RightWeaponFlag4: with one weapon in each hand this is false whatever the row
// says.
bool ChrAsm::TwoHandedWeaponFlag4() const {
  return armStyle == kRightBothHand && WeaponBit(GetEquipId(kPseudoRightWeapon), 258, 4);
}

// A weapon's flag counts only while that weapon is in use, either one-handed or held in both
// hands. When the right weapon is held in both hands, the left one's row is not even looked up.
// The next three queries work the same way for their own hand and bit.
bool ChrAsm::LeftWeaponFlag4() const {
  return (armStyle == kOneHand || armStyle == kLeftBothHand) && WeaponBit(GetEquipId(kPseudoLeftWeapon), 258, 4);
}

bool ChrAsm::RightWeaponFlag4() const {
  return (armStyle == kOneHand || armStyle == kRightBothHand) && WeaponBit(GetEquipId(kPseudoRightWeapon), 258, 4);
}

bool ChrAsm::LeftWeaponFlag0() const {
  return (armStyle == kOneHand || armStyle == kLeftBothHand) && WeaponBit(GetEquipId(kPseudoLeftWeapon), 257, 0);
}

bool ChrAsm::RightWeaponFlag0() const {
  return (armStyle == kOneHand || armStyle == kRightBothHand) && WeaponBit(GetEquipId(kPseudoRightWeapon), 257, 0);
}

// One-handed, the left weapon alone decides; the right weapon counts only when held in both hands.
bool ChrAsm::HeldWeaponFlag6() const {
  if (armStyle == kOneHand || armStyle == kLeftBothHand) return WeaponBit(GetEquipId(kPseudoLeftWeapon), 258, 6);
  if (armStyle == kRightBothHand) return WeaponBit(GetEquipId(kPseudoRightWeapon), 258, 6);
  return false;
}

tl_int32 ChrAsm::GetArmorRowByte212() const {
  const ProtectorParamRef ref = ProtectorRow(equipIds[kSlotArmor]);
  return ref.row ? ref.row.U8(212, 0) : -1;
}

tl_int32 ChrAsm::GetArmorRowByte211() const {
  const ProtectorParamRef ref = ProtectorRow(equipIds[kSlotArmor]);
  return ref.row ? ref.row.U8(211, 0) : -1;
}

// Slots 4 to 7 are searched as well, so ammunition ids match too, and -1 matches an empty
// ammunition slot. The range checks keep an odd selection from reaching past the weapon and
// ammunition slots.
bool ChrAsm::HasWeaponId(tl_int32 id) const {
  const tl_int32 left = ResolveEquipSlot(kPseudoLeftWeapon);
  if (left >= 0 && left < 8 && equipIds[left] == id) return true;
  const tl_int32 right = ResolveEquipSlot(kPseudoRightWeapon);
  if (right >= 0 && right < 8 && equipIds[right] == id) return true;
  for (tl_int32 s = 0; s < 8; ++s) {
    if (equipIds[s] == id) return true;
  }
  return false;
}

void ChrBodyScale::Clear() {
  for (tl_float32& f : factors) f = 0.0f;
}

// A byte of 120 gives 1.2. A missing row writes zeros over the old factors, so a caller that wants
// to keep them checks the row first.
void ChrBodyScale::LoadFromPercents(const CharaInitParamRef& ref, ChrBodyScale& target) {
  for (tl_int32 i = 0; i < kFactors; ++i) {
    target.factors[i] = ref.row ? static_cast<tl_float32>(ref.row.U8(214 + static_cast<tl_uint32>(i), 0)) * 0.01f : 0.0f;
  }
}

void ChrBodyScale::CopyFactors(const ChrBodyScale& source, ChrBodyScale& target) {
  for (tl_int32 i = 0; i < kFactors; ++i) target.factors[i] = source.factors[i];
}

}  // namespace NS_ZARN
