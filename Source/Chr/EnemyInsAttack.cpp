// The enemy's answers about its attacks and guards: the attack builders ask them while
// they fill an attack's record, the damage steps while a guarded or touching hit is
// handled. Rows: the attack row of the source (AtkParam_Npc for the enemy's own
// behaviours), the NPC behaviour table, the NPC row through the game rules.
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/GameRule/AttackRules.h"
#include "Source/GameRule/DamageRules.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/SpecialEffectEquipCtrl.h"
#include "Source/Res/Param/Solo/AttackInfo.h"

namespace NS_ZARN {

namespace {

// Answers questions about the enemy's attacks and guards by reading parameter rows. Attack numbers
// come from the row that the source's kind and id name, while a behaviour id first leads through
// its behaviour row to an AtkParam_Npc row. Cost, defence and guard shares are handed to the
// shared game rules together with the enemy's NPC row. The two field-hit callbacks ignore what was
// hit and share one test of the attack itself.
constexpr tl_uint32 kAtkNumbersAt = 80;  // attack number n: u16 at 80 + 2n
constexpr tl_uint32 kAtkGuardAt = 92;
constexpr tl_uint32 kAtkFactor5At = 116;
constexpr tl_uint32 kAtkFlagsAt = 126;
constexpr tl_int32 kNoReactionCategory = 29;

// With no row the default 0 comes back, so callers that need to tell a missing row from a zero
// must test the row themselves. Number 4 reads byte 88, 5 reads 90, 7 reads 94 and 8 reads 96.
tl_float32 AttackNumber(const AttackSource& source, tl_int32 n) {
  const AtkParamRef attack(source.attackKind, source.attackId);
  return static_cast<tl_float32>(attack.row.U16(kAtkNumbersAt + 2 * static_cast<tl_uint32>(n), 0));
}

// The AtkParam_Npc row named by a behaviour of the NPC table (-1 when its reference-kind
// byte 9 is set).
AtkParamRef NpcBehaviorAttack(tl_int32 behaviorId) {
  const BehaviorParamRef behavior(0, behaviorId);
  AtkParamRef attack;
  if (behavior.row) attack.Set(behavior.row.U8(9, 0) ? -1 : behavior.row.S32(12, -1), 0);
  return attack;
}

}  // namespace

bool EnemyIns::GetBehaviorAttackParam(tl_int32 behaviorId, void* out) {
  if (!out) return false;
  const BehaviorParamRef behavior(GetBehaviorParamKind(), behaviorId);
  // On this path `out` is left untouched; once the behaviour row exists, `out` is overwritten even
  // when the result is false.
  if (!behavior.row) return false;
  AtkParamRef& attack = *static_cast<AtkParamRef*>(out);
  attack.Set(behavior.row.U8(9, 0) ? -1 : behavior.row.S32(12, -1), 0);
  return static_cast<bool>(attack.row);
}

void EnemyIns::GetAttackValues(const AttackSource& source, tl_float32 (&values)[4], tl_float32& fifth) const {
  const AtkParamRef attack(source.attackKind, source.attackId);
  // Without an attack row the caller's four values and `fifth` keep what they held, so they must
  // be initialised beforehand.
  if (!attack.row) return;
  for (tl_int32 n = 0; n < 4; ++n) {
    const double number = attack.row.U16(kAtkNumbersAt + 2 * static_cast<tl_uint32>(n), 0);
    // A row value of 120 with multiplier 1.5 and addend 10 gives 190.
    values[n] = static_cast<tl_float32>(static_cast<double>(source.multipliers[n]) * number +
                                        static_cast<double>(source.addends[n]));
  }
  // Read from byte 96 and passed on raw, with neither multiplier nor addend.
  fifth = AttackNumber(source, 8);
}

void EnemyIns::GetAttackNumber7(const AttackSource& source, tl_float32& out) const { out = AttackNumber(source, 7); }

tl_float32 EnemyIns::GetAttackNumber4(const AttackSource& source) const {
  const tl_float32 factor = specialEffect ? specialEffect->ProductRow200() : 1.0f;
  return AttackNumber(source, 4) * factor;
}

tl_int32 EnemyIns::GetAttackNumber5(const AttackSource& source) const {
  return static_cast<tl_int32>(AttackNumber(source, 5));
}

tl_float32 EnemyIns::GetAttackCost(tl_int32 behaviorId, tl_float32 base, tl_float32 rate) const {
  return CalcNpcAttackCost(npcParam, behaviorId, base, rate);
}

void EnemyIns::GetDefence(tl_float32 (&out)[4], tl_int32 kind) const {
  const ElementValues v = CalcNpcDefense(specialEffect, npcParam, kind);
  for (tl_int32 i = 0; i < 4; ++i) out[i] = v.v[i];
}

void EnemyIns::GetGuardDamageRates(tl_int32 behaviorId, tl_float32 (&out)[4], tl_int32 kind, tl_float32 rate,
                                   bool enabled) const {
  // When disabled, the shares already in `out` stand unchanged.
  if (!enabled) return;
  ElementValues v;
  // `out` is input as well as output: the caller's shares seed the rule, which needs them filled
  // in for all four elements.
  for (tl_int32 i = 0; i < 4; ++i) v.v[i] = out[i];
  CalcNpcGuardDamageRates(behaviorId, v, npcParam, kind, rate);
  for (tl_int32 i = 0; i < 4; ++i) out[i] = v.v[i];
}

tl_int32 EnemyIns::Query71(tl_int32 behaviorId) const {
  return NpcBehaviorAttack(behaviorId).row.U16(kAtkGuardAt, 0);
}

tl_float32 EnemyIns::GetAttackFactor5(const AttackSource& source) const {
  if (source.noWeaponIds) return 1.0f;
  const AtkParamRef attack(source.attackKind, source.attackId);
  // The signed byte is a percentage offset: 20 gives 1.2, -100 gives 0, and a missing row gives
  // 1.0.
  return static_cast<tl_float32>((attack.row.S8(kAtkFactor5At, 0) + 100) * 0.01);
}

void EnemyIns::Hook85(tl_int32& a, tl_int32& b) const {
  a = npcParam.row.U8(308, 0);
  b = npcParam.row.U8(309, 0);
}

bool EnemyIns::Query112(tl_int32 behaviorId, tl_int32 magicId) const {
  (void)magicId;
  const BehaviorParamRef behavior(GetBehaviorParamKind(), behaviorId);
  // MP equal to the cost is enough; only less than the cost refuses.
  if (!behavior.row || mp < behavior.row.S32(24, 0)) return false;
  const bool blocked = specialEffect && specialEffect->IsState24Unflagged();
  return !(blocked && behavior.row.U8(28, 0) == 3);
}

bool EnemyIns::Query126(tl_int32 effectId) const {
  // Until Init has made the controller, the answer is true for any effect id.
  return !equipCtrl || equipCtrl->IsEffectUnclaimed(effectId);
}

bool EnemyIns::ReactsToFieldHit(const AttackInfo& record) const {
  if (record.attackType == kNoReactionCategory) return false;
  const AtkParamRef attack(record.attackKind, record.attackId);
  // A missing row counts as no reaction, the same answer as a set 0x10 bit.
  return attack.row && (attack.row.U8(kAtkFlagsAt, 0) & 0x10) == 0;
}

bool EnemyIns::OnMapHit(FieldInsBase* part, const AttackInfo& record, const ChrFieldContact& contact,
                        bool attribute16) {
  (void)part, (void)contact, (void)attribute16;
  return ReactsToFieldHit(record);
}

bool EnemyIns::OnObjectHit(FieldInsBase* object, const AttackInfo& record, const ChrFieldContact& contact,
                           bool allowed) {
  (void)object, (void)contact, (void)allowed;
  return ReactsToFieldHit(record);
}

}  // namespace NS_ZARN
