// The player's equipment answers: hands and slots, durability and wear, the values read
// from the weapon and protector rows, the game-data counters and the menu use of goods
// and magic.
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Chr/PlayerInsRules.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/SpecialEffectEquipCtrl.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

// Answers questions about a player's equipment by resolving a hand or slot to an id in the
// character's assembly, looking up that id's parameter row and reading values at fixed byte
// offsets. Durability and the game-data counters are not kept here: they go through the
// PlayerInsLinks interface, using the player's gameData. Wear works by comparison, taking a slot's
// durability state before and after lowering it and recording a state that got worse. Goods and
// magic started from the menu share one state word, menuUseState, so a request for either makes
// the availability checks of both answer false until it is reset.
tl_float32 g_durabilityWornRatio = 0.3f;
tl_float32 g_durabilityFactors[3] = {1.0f, 0.7f, 0.5f};

// Answers 0 (good), 1 (worn) or 2 (broken), so a larger number is a worse state and callers can
// compare states with >. A negative durability means "not kept" and counts as full. With a maximum
// of 100, 31 gives 0, 30 gives 1 because the worn ratio itself is included, and 0 gives 2. A
// maximum of zero or less also gives 0, which avoids the division.
tl_int32 DurabilityState(tl_int32 durability, tl_int32 maxDurability) {
  if (maxDurability <= 0) return 0;
  const tl_float32 ratio =
      static_cast<tl_float32>(durability >= 0 ? durability : maxDurability) / static_cast<tl_float32>(maxDurability);
  if (ratio > g_durabilityWornRatio) return 0;
  return ratio > 0.0f ? 1 : 2;
}

// States outside 0..2 get the neutral factor 1.0 instead of reading past the table.
tl_float32 DurabilityFactor(tl_int32 state) { return state >= 0 && state < 3 ? g_durabilityFactors[state] : 1.0f; }

namespace {

WeaponParamRef WeaponOf(tl_int32 id) {
  WeaponParamRef ref;
  ref.Set(id);
  return ref;
}

ProtectorParamRef ProtectorOf(tl_int32 id) {
  ProtectorParamRef ref;
  ref.Set(id);
  return ref;
}

// Weights of the protectors 8-11 in #72 and #73.
constexpr tl_float32 kProtectorWeights[4] = {1.1f, 1.5f, 1.2f, 1.2f};

}  // namespace

// ---- slots and durability

tl_int32 PlayerIns::GetSlotDurabilityState(tl_int32 slot) const {
  if (!chrAsm) return 0;
  const tl_int32 s = chrAsm->ResolveEquipSlot(slot);
  tl_int32 max = 0;
  if (s >= 0 && s < 8) {
    const WeaponParamRef ref = WeaponOf(chrAsm->equipIds[s]);
    max = ref.row ? ref.row.U16(190, 0) : 0;
  } else if (s >= 8 && s <= 12) {
    const ProtectorParamRef ref = ProtectorOf(chrAsm->equipIds[s]);
    max = ref.row ? ref.row.U16(172, 0) : 0;
  }
  tl_int32 dur = -1;
  // The hair slot has a fixed durability of 0, so it answers 2 if its row gives a maximum and 0 if
  // not.
  if (s == ChrAsm::kSlotHair) {
    dur = 0;
  } else if (IsLocalPlayer() && gameData && s >= 0 && s < ChrAsm::kEquipSlots) {
    dur = GetPlayerInsLinks().GetSlotItemDurability(gameData, s);
  }
  return DurabilityState(dur, max);
}

// Answers a pseudo slot for GetEquipId, -1 for the right hand and -2 for the left. The notice
// kinds are tested first, then the action flags (bit 8 set with bit 9 clear), and the arm style
// decides only when none of those apply. Without an assembly the style counts as one-handed.
tl_int32 PlayerIns::GetAttackHand() const {
  const tl_int32 style = chrAsm ? chrAsm->armStyle : ChrAsm::kOneHand;
  if (aiNoticeKind == 4 || (aiNoticeKind == 11 && style == ChrAsm::kOneHand)) return -2;
  const tl_uint32 flags = entry && entry->actionFlags ? entry->actionFlags->actionFlags[0] : 0;
  if (aiNoticeKind == -1 && (flags & 0x100u) && !(flags & 0x200u)) return -2;
  return style == ChrAsm::kLeftBothHand ? -2 : -1;
}

tl_int32 PlayerIns::GetEquipId(tl_int32 slot) const { return chrAsm ? chrAsm->GetEquipId(slot) : -1; }

// Only the right-weapon two-handed style answers -1; each other style, and a missing assembly,
// answers -2.
tl_int32 PlayerIns::Query115() const { return chrAsm && chrAsm->armStyle == ChrAsm::kRightBothHand ? -1 : -2; }

// Handles weapon slots 0-7 only. The first state must be read before the lowering call, or there
// is nothing to compare with. With a maximum of 100, going from 31 to 30 moves the state from 0 to
// 1 and records 1, while 30 to 29 records nothing.
void PlayerIns::LowerAndRecord(tl_int32 slot, tl_int32 amount) {
  if (!chrAsm) return;
  const tl_int32 s = chrAsm->ResolveEquipSlot(slot);
  if (s < 0 || s >= 8) return;
  const tl_int32 before = GetSlotDurabilityState(s);
  GetPlayerInsLinks().LowerWeaponDurability(gameData, s, amount);
  const tl_int32 after = GetSlotDurabilityState(s);
  if (after > before) weaponWearRaised[s] = static_cast<tl_uint8>(after);
}

void PlayerIns::ChangeDurability(tl_int32 slot, tl_int32 amount) { LowerAndRecord(slot, amount); }

// Weapon wear applies to the local player only and stops while effect state 156 is active. The
// amount is 1, or 2 with the flag, times the durability factor, cut to a whole number: a factor of
// 0.5 gives 0 without the flag and 1 with it.
void PlayerIns::WearWeapon(tl_int32 slot, tl_int32 flag) {
  if (!IsLocalPlayer() || !gameData) return;
  if (specialEffect && specialEffect->HasActiveState(156)) return;
  const tl_float32 factor = GetPlayerInsLinks().GetDurabilityFactor(*this);
  LowerAndRecord(slot, static_cast<tl_int32>(static_cast<tl_float32>(flag ? 2 : 1) * factor));
}

namespace {

// Runs `lower` between two readings of the five slots from the helmet on, since one call may lower
// several pieces at once. protectorWearRaised is indexed from the helmet, 0..4, not by equipment
// slot number.
template <class Lower>
void LowerProtectors(PlayerIns& p, Lower lower) {
  tl_int32 before[5];
  for (tl_int32 i = 0; i < 5; ++i) before[i] = p.GetSlotDurabilityState(ChrAsm::kSlotHelmet + i);
  lower();
  for (tl_int32 i = 0; i < 5; ++i) {
    const tl_int32 after = p.GetSlotDurabilityState(ChrAsm::kSlotHelmet + i);
    if (after > before[i]) p.protectorWearRaised[i] = static_cast<tl_uint8>(after);
  }
}

}  // namespace

void PlayerIns::Hook118(tl_int32 a, tl_int32 b) {
  LowerProtectors(*this, [this, a, b]() { GetPlayerInsLinks().LowerProtectorsByHit(gameData, a, b); });
}

void PlayerIns::Hook119(tl_int32 a) {
  LowerProtectors(*this, [this, a]() { GetPlayerInsLinks().LowerProtectorDurability(gameData, a); });
}

// Current durability of a weapon slot. -1 means it is not known, as for protectors, other players
// or missing game data; the hair slot answers 0.
tl_int32 PlayerIns::Query120(tl_int32 slot) const {
  if (!chrAsm) return -1;
  const tl_int32 s = chrAsm->ResolveEquipSlot(slot);
  if (s == ChrAsm::kSlotHair) return 0;
  if (s < 0 || s >= 8 || !IsLocalPlayer() || !gameData) return -1;
  return GetPlayerInsLinks().GetSlotItemDurability(gameData, s);
}

// Here 0 is the left hand, 1 the right, and -1 the hand in use, which is the left one when the
// hold mode is 2. These numbers differ from the -1 and -2 pseudo slots GetAttackHand answers.
tl_int32 PlayerIns::Query121(tl_int32 hand) const {
  if (hand == 0) return Query120(ChrAsm::kPseudoLeftWeapon);
  if (hand == 1) return Query120(ChrAsm::kPseudoRightWeapon);
  if (hand == -1) {
    const bool left = animTable && animTable->holdMode == 2;
    return Query120(left ? ChrAsm::kPseudoLeftWeapon : ChrAsm::kPseudoRightWeapon);
  }
  return 0;
}

// Byte 255 of the weapon row says which hand arguments are accepted. The hold mode only picks the
// weapon for -1; the switch still tests the argument itself. Code 4 therefore accepts 1 and -1,
// while code 5 accepts 0 and 1 but not -1. A missing row reads as 0 and is refused.
bool PlayerIns::Query122(tl_int32 hand) const {
  if (!chrAsm || (hand != 0 && hand != 1 && hand != -1)) return false;
  tl_int32 pseudo = hand == 0 ? ChrAsm::kPseudoLeftWeapon : ChrAsm::kPseudoRightWeapon;
  if (hand == -1 && animTable && animTable->holdMode == 2) pseudo = ChrAsm::kPseudoLeftWeapon;
  const WeaponParamRef ref = WeaponOf(chrAsm->GetEquipId(pseudo));
  const tl_int32 b = ref.row ? ref.row.U8(255, 0) : 0;
  const bool right = hand == 1, left = hand == 0, either = hand == -1;
  switch (b) {
    case 1: return right;
    case 2: return left;
    case 3: return either;
    case 4: return right || either;
    case 5: return left || right;
    case 6: return left || either;
    case 7: return true;
    default: return false;
  }
}

tl_int32 PlayerIns::Query132(tl_int32 index) const { return chrAsm ? chrAsm->GetSelection(index) : -1; }

tl_int32 PlayerIns::Query133() const { return 0; }

bool PlayerIns::Query136(tl_int32 slot) const {
  const tl_int32 s = chrAsm ? chrAsm->ResolveEquipSlot(slot) : -1;
  return s >= 0 && s < 8 && weaponWearRaised[s] != 0;
}

bool PlayerIns::Query137(tl_int32 index) const { return index >= 0 && index < 5 && protectorWearRaised[index] != 0; }

// Turns an ammunition index into a negative slot number chosen by weapon kind. Indexes 0 and 1
// give -6 and -5 for the first kind, -4 and -3 for the second; a larger index would run from the
// first range into the second. Other weapons answer the hand id unchanged.
tl_int32 PlayerIns::AmmoSlotOfHand(tl_int32 handId, tl_int32 index) const {
  const WeaponParamRef weapon = WeaponOf(chrAsm ? chrAsm->GetEquipId(handId) : -1);
  if (weapon.IsKind10()) return index - 6;
  if (weapon.IsKind11()) return index - 4;
  return handId;
}

// `out` must point to an AtkParamRef. It is left alone when the behavior row is missing, but is
// already set when the answer is false for want of an attack row.
bool PlayerIns::GetBehaviorAttackParam(tl_int32 behaviorId, void* out) {
  if (!out) return false;
  BehaviorParamRef behavior(GetBehaviorParamKind(), behaviorId);
  if (!behavior.row) return false;
  AtkParamRef& attack = *static_cast<AtkParamRef*>(out);
  // The word at 12 is used as an attack id only while byte 9 is 0; otherwise the id is -1.
  attack.Set(behavior.row.U8(9, 0) ? -1 : behavior.row.S32(12, -1), 1);
  return static_cast<bool>(attack.row);
}

// Builds the id from the weapon's behavior number w and n. With w = 1203 and n = 5 the exact id is
// 101203005; if no such row exists, the last three digits of w are dropped, giving 101000005. That
// second id is returned without checking for its row. The limits on n and w keep each part within
// its own digits.
tl_int32 PlayerIns::ResolveBehaviorIdFor(tl_int32 n, tl_int32 hand, tl_uint32 flags) const {
  if (n > 999) return -1;
  const tl_int32 id = (flags & 0x60u) ? 900000 : GetEquipId(hand);
  const WeaponParamRef ref = WeaponOf(id);
  if (!ref.row) return -1;
  const tl_int32 w = ref.row.S32(0, -1);
  if (w > 99999) return -1;
  const tl_int32 exact = 100000000 + w * 1000 + n;
  KindedParamRowRef behavior;
  GetBehaviorParamRow(behavior, exact, GetBehaviorParamKind());
  if (behavior.row) return exact;
  return 100000000 + (w / 1000) * 1000000 + n;
}

// Negative ids pass through unchanged. Under the shift 150 becomes 50 and 100 becomes 0, and
// anything from 0 to 99 becomes -1.
tl_int32 PlayerIns::Query45(tl_int32 value) const {
  if (value < 0 || !GetPlayerInsLinks().AnimIdShiftHolds(*this)) return value;
  return value - 100 < -1 ? -1 : value - 100;
}

// Places game-data word 88 between the magic row's two bounds as 0..1: with bounds 10 and 30, a
// value of 20 gives 0.5. Equal bounds, or an upper one below the lower, answer 0 before the
// division.
tl_float32 PlayerIns::GetMagicStatFraction() const {
  const MagicParamRef magic(GetCurrentMagicId());
  if (!magic.row || !gameData) return 0.0f;
  const tl_float32 lo = static_cast<tl_float32>(magic.row.U8(32, 0));
  const tl_float32 b33 = static_cast<tl_float32>(magic.row.U8(33, 0));
  const tl_float32 hi = b33 > lo ? b33 : lo;
  if (hi == lo) return 0.0f;
  tl_float32 v = static_cast<tl_float32>(GetPlayerInsLinks().GameDataWord(gameData, 88));
  v = v < lo ? lo : (v > hi ? hi : v);
  return (v - lo) / (hi - lo);
}

tl_int32 PlayerIns::GetResistLimit(tl_int32 i) const {
  if (IsSpecialType() || !gameData) return ChrIns::GetResistLimit(i);
  tl_int32 ids[4];
  tl_float32 factors[4];
  for (tl_int32 k = 0; k < 4; ++k) {
    ids[k] = chrAsm ? chrAsm->equipIds[ChrAsm::kSlotHelmet + k] : -1;
    factors[k] = GetSlotDurabilityFactor(ChrAsm::kSlotHelmet + k);
  }
  return GetPlayerRuleCalc().ResistLimit(*this, gameData, i, ids, factors);
}

// The kind is checked first because it is added to the byte offset: kinds 0..3 read bytes 251-254,
// and 4 would read the hand code at 255 that Query122 uses. The result is held to 0..100.
tl_float32 PlayerIns::GetStatusResistRate(tl_int32 flag, tl_int32 kind) const {
  if (!flag || kind < 0 || kind > 3) return 0.0f;
  const WeaponParamRef weapon = WeaponOf(GetEquipId(GetAttackHand()));
  const tl_float32 factor = weapon.reinforce.row ? GetPlayerInsLinks().ReinforceStatusFactor(weapon.reinforce, kind) : 1.0f;
  const tl_float32 v = static_cast<tl_float32>(weapon.row.U8(251 + static_cast<tl_uint32>(kind), 0)) * factor;
  return v < 0.0f ? 0.0f : (v > 100.0f ? 100.0f : v);
}

bool PlayerIns::Query68() const {
  if (!GetPlayerInsLinks().ActionFlagsAllowWeaponBit(*this)) return false;
  return (WeaponOf(GetEquipId(GetAttackHand())).row.U8(258, 0) & 0x80) != 0;
}

// The tests run from the magic's own needs to the casting hand's weapon, then both weapons with
// the vow, and last the talk state. An mp of 0 passes; only a negative one refuses.
bool PlayerIns::Query112(tl_int32 behaviorId, tl_int32 magicId) const {
  (void)behaviorId;
  const MagicParamRef magic(magicId);
  if (!magic.row || mp < 0) return false;
  PlayerInsLinks& links = GetPlayerInsLinks();
  if (links.GetAttunementSlotCount(*this, gameData) < magic.row.U8(29, 0)) return false;
  // The casting hand: the right one while bit 9 of the action flags is set.
  const tl_uint32 flags = entry && entry->actionFlags ? entry->actionFlags->actionFlags[0] : 0;
  const tl_int32 hand = (flags & 0x200u) ? -1 : -2;
  const WeaponParamRef weapon = WeaponOf(GetEquipId(hand));
  switch (magic.row.U8(36, 0)) {
    case 3:
      if (!weapon.row || !(weapon.GetFlag256Bit7() || (weapon.row.U8(257, 0) & 0x01))) return false;
      break;
    case 4:
      if (!links.CatalystTestPasses(weapon.id)) return false;
      break;
    default:
      return false;
  }
  const tl_int32 right = GetEquipId(-1);
  // The -1 here is a weapon id meaning no weapon, not the right-hand pseudo slot: a two-handed
  // hold leaves nothing in the other hand.
  const tl_int32 left = IsTwoHandHold() ? -1 : GetEquipId(-2);
  if (!links.MagicFitsWeapons(*this, magicId, right, left, GetVowType())) return false;
  if (Query105() && GetChrActionLinks().IsTalkBusy()) return false;
  return true;
}

// Loudness is the armour's part times the floor's. An armour byte of 2 that passes the sound test
// on a floor of 0.5 gives 2 x 1.5 x 0.5 = 1.5. Armour that fails the test, or a missing floor row,
// counts as 1.0.
void PlayerIns::EmitAiSound(tl_int32 kind) {
  ProtectorParamRef armor;
  armor.Set(chrAsm ? chrAsm->equipIds[ChrAsm::kSlotHelmet + 1] : -1);
  const tl_int32 b211 = armor.row.U8(211, 0);
  tl_float32 loudness = armor.row && GetPlayerInsLinks().ArmorSoundTest(b211) ? static_cast<tl_float32>(b211) * 1.5f : 1.0f;
  ParamRowRef floor;
  GetHitMtrlParamRow(floor, static_cast<tl_int32>(floorMaterial));
  loudness *= floor.row ? floor.row.F32(0, 1.0f) : 1.0f;
  tl_float32 position[4];
  GetPhysicsPosition(position);
  EmitAiSoundAt(kind, loudness, position);
}

bool PlayerIns::Query168() const {
  return gameData && chrAsm && GetPlayerInsLinks().WieldTest(gameData, chrAsm->armStyle, GetEquipId(GetAttackHand())) < 0;
}

bool PlayerIns::Query199(tl_int32 a) const {
  return specialEffect && specialEffect->HasActiveState(114) && gameData &&
         a < GetPlayerInsLinks().GameDataWord(gameData, 244);
}

// ---- values of the rows

tl_float32 PlayerIns::Query58() const {
  if (IsSpecialType() || !chrAsm) return 0.0f;
  const ProtectorParamRef ref = ProtectorOf(chrAsm->equipIds[ChrAsm::kSlotArmor]);
  return static_cast<tl_float32>(ref.row.U8(166, 0)) * 0.01f;
}

tl_int32 PlayerIns::Query59() const {
  if (!chrAsm) return 1;
  const ProtectorParamRef ref = ProtectorOf(chrAsm->equipIds[ChrAsm::kSlotArmor]);
  return ref.row ? ref.row.U8(206, 0) : 0;
}

tl_int32 PlayerIns::Query65() const {
  return chrAsm ? WeaponOf(GetEquipId(GetAttackHand())).row.U8(247, 0) : 0;
}

tl_int32 PlayerIns::Query67() const {
  return chrAsm ? WeaponOf(GetEquipId(GetAttackHand())).row.U8(210, 0) : 0;
}

// The four weights add up to 5.0 and the sum is quartered, so four pieces of value 10 give 12.5,
// cut to 12. Pieces with a value of zero or less are left out and cannot lower the total.
tl_int32 PlayerIns::Query72() const {
  if (!chrAsm) return 0;
  tl_float32 sum = 0.0f;
  for (tl_int32 k = 0; k < 4; ++k) {
    const ProtectorParamRef ref = ProtectorOf(chrAsm->equipIds[ChrAsm::kSlotHelmet + k]);
    const tl_int32 v = ref.row.S16(176, 0);
    if (v <= 0) continue;
    // The wear lookup is handed the protector's id where a slot index 0..4 is expected,
    // so it answers 0 and no reduction is made (kept as the game does).
    const tl_int32 wear = Query137(chrAsm->equipIds[ChrAsm::kSlotHelmet + k]) ? 1 : 0;
    const tl_int32 reduced = v - (wear == 1 ? 5 : (wear == 2 ? 10 : 0));
    sum += kProtectorWeights[k] * static_cast<tl_float32>(reduced);
  }
  return sum > 0.0f ? static_cast<tl_int32>(sum * 0.25f) : 0;
}

// Uses the same weights as a percentage taken off 1.0: four pieces of value 10 give 1 - 12.5 / 100
// = 0.875. The result is held to 0..1.
tl_float32 PlayerIns::Query73() const {
  if (!chrAsm) return 1.0f;
  tl_float32 s = 0.0f;
  for (tl_int32 k = 0; k < 4; ++k) {
    const ProtectorParamRef ref = ProtectorOf(chrAsm->equipIds[ChrAsm::kSlotHelmet + k]);
    s += kProtectorWeights[k] * static_cast<tl_float32>(ref.row.U8(207, 0));
  }
  if (s <= 0.0f) return 1.0f;
  const tl_float32 v = 1.0f - s * 0.25f / 100.0f;
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// -1.0 means no answer: an unmapped kind, no assembly, or a protector whose byte 213 is 0 while
// the flag is not set.
tl_float32 PlayerIns::Query84(tl_int32 kind, tl_int32 flag) const {
  tl_int32 slot = -1;
  switch (kind) {
    case 1: slot = ChrAsm::kSlotArmor; break;
    case 2: slot = ChrAsm::kSlotGauntlet; break;
    case 3: slot = ChrAsm::kSlotLeggings; break;
    case 7: slot = ChrAsm::kSlotHelmet; break;
    default: return -1.0f;
  }
  if (!chrAsm) return -1.0f;
  const ProtectorParamRef ref = ProtectorOf(chrAsm->equipIds[slot]);
  if (ref.row.U8(213, 0) == 0 && !flag) return -1.0f;
  return ref.row.F32(52, 0.0f);
}

tl_float32 PlayerIns::Query89() const {
  const WeaponParamRef ref = WeaponOf(GetEquipId(GetAttackHand()));
  if (!ref.row) return 0.0f;
  return ref.row.F32(208, 0.0f) * (ref.reinforce.row ? ref.reinforce.row.F32(24, 1.0f) : 1.0f);
}

// Each piece multiplies the base of 5.0 by one plus its rate, so rates compound: two pieces at
// -0.1 give 5 x 0.81 = 4.05.
tl_float32 PlayerIns::GetSuperArmorRecoverTime() const {
  if (IsSpecialType() || !chrAsm) return 0.0f;
  tl_float32 product = 1.0f;
  for (tl_int32 k = 0; k < 4; ++k) {
    product *= 1.0f + ProtectorOf(chrAsm->equipIds[ChrAsm::kSlotHelmet + k]).row.F32(56, 0.0f);
  }
  return 5.0f * product;
}

// Load as a whole percentage, cut down: weight 30 of capacity 60 at factor 1 gives 50. It can pass
// 100; Query170 is the one that clamps. A capacity of 0 answers 0 to avoid the division.
tl_int32 PlayerIns::Query169() const {
  const tl_float32 capacity = GetLoadCapacity();
  if (capacity == 0.0f) return 0;
  PlayerInsLinks& links = GetPlayerInsLinks();
  return static_cast<tl_int32>(links.GetLoadFactor(*this) * (links.GetEquipWeight(gameData) / capacity * 100.0f));
}

tl_float32 PlayerIns::Query170() const {
  const tl_float32 v = static_cast<tl_float32>(Query169()) / 100.0f;
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// ---- game-data counters

tl_int32 PlayerIns::Query180() const { return gameData ? GetPlayerInsLinks().GameDataWord(gameData, 272) : 0; }
tl_int32 PlayerIns::Query181() const { return gameData ? GetPlayerInsLinks().GameDataWord(gameData, 236) : 0; }
tl_int32 PlayerIns::Query183() const { return gameData ? GetPlayerInsLinks().GameDataWord(gameData, 224) : 0; }

// Writes the word Query181 reads; Hook184 and Query183 share word 224 in the same way, so each
// pair must keep one offset.
void PlayerIns::Hook182(tl_int32 value) {
  if (gameData) GetPlayerInsLinks().SetGameDataWord(gameData, 236, value);
}

void PlayerIns::Hook184(tl_int32 value) {
  if (gameData) GetPlayerInsLinks().SetGameDataWord(gameData, 224, value);
}
tl_int32 PlayerIns::GetVowType() const { return gameData ? GetPlayerInsLinks().GameDataByte(gameData, 267) : 0; }

void PlayerIns::Hook186(tl_int32 vowType) {
  if (gameData) GetPlayerInsLinks().SetGameDataByte(gameData, 267, static_cast<tl_uint8>(vowType));
}

// Only vow types 3..9 have a counter, kept at indexes 0..6. Other types read as 0, and Hook188
// ignores them.
tl_int32 PlayerIns::GetVowPoints(tl_int32 vowType) const {
  if (!gameData || vowType < 3 || vowType > 9) return 0;
  return GetPlayerInsLinks().GetCounterByte(gameData, vowType - 3);
}

void PlayerIns::Hook188(tl_int32 vowType, tl_int32 value) {
  if (gameData && vowType >= 3 && vowType <= 9) GetPlayerInsLinks().SetCounterByte(gameData, vowType - 3, value);
}

// The counter must be cleared first: once the vow type is 0, GetVowType no longer tells which
// counter belonged to the vow being left.
void PlayerIns::Hook189() {
  Hook188(GetVowType(), 0);
  Hook186(0);
}

// Without game data the count is not kept, but the online record is still told.
void PlayerIns::Hook190() {
  Hook182(Query181() + 1);
  GetPlayerInsLinks().RecordOnlineDeath(*this);
}

// One controller that claims the effect is enough for false; absent controllers are skipped. The
// casts give the four pointers one type, which the braced list needs.
bool PlayerIns::Query126(tl_int32 effectId) const {
  for (const SpecialEffectEquipCtrl* c : {static_cast<const SpecialEffectEquipCtrl*>(ringEffectCtrl),
                                          static_cast<const SpecialEffectEquipCtrl*>(weaponEffectCtrl),
                                          static_cast<const SpecialEffectEquipCtrl*>(protectorEffectCtrl),
                                          static_cast<const SpecialEffectEquipCtrl*>(npcEffectCtrl)}) {
    if (c && !c->IsEffectUnclaimed(effectId)) return false;
  }
  return true;
}

// ---- selections and menu use

void PlayerIns::Hook92(tl_int32 magicId) {
  selectedMagicId = magicId;
  if (gameData) GetPlayerInsLinks().SelectMagic(gameData, magicId);
}

tl_int32 PlayerIns::GetSelectedMagicId() const { return selectedMagicId; }

// Kind 4 is offered only to a multiplay client. Any use already under way, goods or magic,
// refuses.
bool PlayerIns::CanUseGoodsFromMenu() const {
  if (!IsLocalPlayer() || menuUseState >= 1) return false;
  GoodsParamRef ref(selectedGoodsId);
  const tl_int32 kind = ref.row.U8(63, 0);
  return kind == 1 || (kind >= 5 && kind <= 8) || (kind == 4 && GetPlayerInsLinks().IsMultiplayClient());
}

// Accepts any goods kind but 0, which is wider than CanUseGoodsFromMenu, and does not look at a
// use already under way. The id is copied so that a later change of selection does not alter the
// requested item.
void PlayerIns::RequestItemUse() {
  if (!IsLocalPlayer()) return;
  GoodsParamRef ref(selectedGoodsId);
  if (ref.row.U8(63, 0) == 0) return;
  menuUseState = 1;
  menuGoodsId = selectedGoodsId;
}

void PlayerIns::EndItemUse() {
  if (IsLocalPlayer() && Query99()) menuUseState = 7;
}

// Moves a request on to state 4; with no request (state 0) nothing happens, so this must follow
// RequestItemUse.
void PlayerIns::ActivateItemUse() {
  if (menuUseState != 0) menuUseState = 4;
}

void PlayerIns::ResetItemUse() {
  menuUseState = 0;
  menuGoodsId = -1;
}

// The magic counterpart of CanUseGoodsFromMenu, testing the selected magic's byte 38 and blocked
// by the same menuUseState.
bool PlayerIns::Query105() const {
  if (!IsLocalPlayer() || menuUseState >= 1) return false;
  MagicParamRef ref(GetSelectedMagicId());
  const tl_int32 kind = ref.row.U8(38, 0);
  return kind == 1 || (kind == 4 && GetPlayerInsLinks().IsMultiplayClient());
}

void PlayerIns::RequestMagicUse() {
  if (!IsLocalPlayer()) return;
  MagicParamRef ref(GetSelectedMagicId());
  if (ref.row.U8(38, 0) == 0) return;
  menuUseState = 1;
  menuMagicId = GetSelectedMagicId();
}

// Unlike the goods step, this leaves state 7 alone, so a use that has ended is not moved back to
// 6.
void PlayerIns::ActivateMagicUse() {
  if (menuUseState != 0 && menuUseState != 7) menuUseState = 6;
}

// Clears the shared state but only the magic id; menuGoodsId is cleared by ResetItemUse.
void PlayerIns::ResetMagicUse() {
  menuUseState = 0;
  menuMagicId = -1;
}

}  // namespace NS_ZARN
