// The hit record as a character receives it (OnHitRecord, position 138): the attack
// information the damage manager, a bullet, a throw or a linked character hands over,
// and what the reception writes back for the hit cues, the damage report and the
// attacker. The damage manager converts its own record to this one at the boundary;
// the character code never sees the damage manager's layout.
//
// ChrDamageLinks is the reception's gate to the neighbours that are not built yet
// (parameter rows and the damage rule, the controller's reactions, effects and sounds,
// the HUD, events, talk, AI notices, item lots, rewards and the session's packets). The
// base answers as the program does while they are absent; tests install fakes.
//
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ChrIns;
class PlayerIns;
struct AttackInfo;

struct ChrHitRecord {
  enum : tl_uint8 {
    kFlagEffect = 0x01,   // handed on to the hit effect
    kFlagNoCue = 0x08,    // no hit cues; also the forwarded bit of a linked character's copy
  };
  enum : tl_int32 { kKindDirect = 1, kKindThroughImmunity = 2 };
  static constexpr tl_int32 kThrowAttackKind = 64;

  // ---- the attack: four values (physical, magic, fire, lightning), their percentage
  // rates and factors, the stamina damage base and its factor
  tl_float32 attackValues[4] = {};
  tl_int16 attackRates[4] = {100, 100, 100, 100};
  tl_float32 attackFactors[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  tl_float32 staminaDamageBase = 0.0f;
  tl_float32 staminaDamageFactor = 1.0f;
  tl_int32 attackKind = 0;       // 64: a throw attack that bypasses the damage rule
  tl_int32 attackType = 0;       // 2 and 6 start burns
  tl_int32 attackId = -1;        // the attack row and its table (0 AtkParam_Npc, 1 AtkParam_Pc)
  tl_int32 attackTableKind = 0;
  tl_int32 behaviorSubId = 0;
  tl_int32 hitPart = -1;         // the body part hit
  tl_int32 throwId = -1;         // > 0 for a throw
  tl_int32 recordKind = kKindDirect;
  tl_int32 damageLevel = 0;
  tl_int32 defenceKind = 0;
  tl_float32 defenceFactor = 1.0f;
  tl_uint8 attributeBytes[2] = {};
  // the record's switches
  tl_uint8 unblockable = 0;
  tl_uint8 noStamina = 0;
  tl_uint8 noRumble = 0;
  tl_uint8 unguardable = 0;
  tl_uint8 defenceIgnoreAsked = 0;
  tl_uint8 fromEvent = 0;
  tl_uint8 isThrow = 0;
  tl_uint8 noWear = 0;
  tl_uint8 noWearArmour = 0;
  tl_uint8 itemByte = 0;
  tl_uint8 staminaRefill[2] = {};
  tl_uint8 heavy = 0;
  tl_uint8 flagByte = 0;
  // special effects carried by the hit, their factors and the attacker's selector
  tl_int32 effectIds[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  tl_float32 effectFactors[3] = {1.0f, 1.0f, 1.0f};
  tl_uint8 effectSelector = 0;
  // knockback
  tl_float32 knockbackDistance = 0.0f;
  tl_int32 knockbackResistValue = 0;
  tl_float32 knockbackTimeFactor = 1.0f;
  tl_int32 attackObjectKind = 0;  // 1: a melee attack
  // the cue selectors: hit-effect kind p and variant q, strength index s (0..3), the
  // armour sound and effect ids
  tl_int32 hitEffectKind = 0;
  tl_int32 hitEffectVariant = 0;
  tl_int32 strengthIndex = 0;
  tl_int32 armorSoundId = 0;
  tl_int32 armorEffectId = 0;
  tl_float32 hitRadius = 0.0f;
  tl_float32 hitPosition[4] = {0, 0, 0, 1};
  tl_float32 direction[4] = {};
  tl_float32 direction2[4] = {};

  // ---- who
  ChrIns* attacker = nullptr;
  ChrIns* victim = nullptr;
  tl_int32 attackerHandle = -1;
  tl_uint8 network = 0;   // the hit came over the network
  tl_uint8 network2 = 0;

  // ---- written by the reception
  tl_int32 resolvedBehaviorId = -1;
  tl_int32 armorSoundIds[2] = {};
  tl_uint8 guarded = 0;
  tl_uint8 guardBroken = 0;
  tl_uint8 guardBreakReaction = 0;
  tl_uint8 guardHeld = 0;
  tl_uint8 ignoreGuard = 0;
  tl_uint8 defenceIgnored = 0;
  tl_uint8 npcUnguardable = 0;
  tl_uint8 bigHit = 0;
  tl_uint8 noEvent = 0;
  tl_uint8 noReaction = 0;
  tl_uint8 noReactionZero = 0;
  tl_uint8 rumblePlayed = 0;
  tl_int32 guardValue = 0;
  tl_int32 hpDamage = 0;          // the final HP damage
  tl_int32 staminaDamage = 0;
  tl_int32 guardStaminaCost = 0;
  tl_int32 throwDamage = 0;
  tl_float32 throwDamageValue = 0.0f;
  tl_float32 bodyPartFactor = 1.0f;
  tl_int32 superArmorDamage = 0;
  tl_float32 superArmorMultiplier = 1.0f;
  // the thrower's side of a throw hit: the flag group's first byte and the weapon slot
  tl_uint8 flagGroup[4] = {};
  tl_int32 weaponSlot = -1;

  bool AnyAttackValue() const {
    return attackValues[0] > 0.0f || attackValues[1] > 0.0f || attackValues[2] > 0.0f || attackValues[3] > 0.0f;
  }
  bool IsForwarded() const { return (flagByte & kFlagNoCue) != 0; }
};

// The attack part of a hit record from the attack record the combat layer's builder made:
// the four attack values with their percentage rates and factors, the attack kind, the
// attack row and its table, the behaviour, the hit-effect selectors and strength, the
// carried special effects and the volume's radius. Who, where and which body part are the
// caller's.
void FillHitRecordAttack(const AttackInfo& info, ChrHitRecord& out);

// ---- pure rules of the hit reception, the hit cues and the damage report

// The final damage at and above which a hit is big (a tuning value, 23.0).
tl_float32& GetChrBigHitThreshold();
// The guard reaction of an attacker's behaviour kind: 2 -> 1003, 6 -> 1008, 7 -> 1009,
// 8 -> 1010, otherwise 1000.
tl_int32 GuardAnimForBehaviorKind(tl_int32 kind);
// The guard's limit for a guard angle in degrees: cos((g + 180) x 0.01745329), 0 for 0.
tl_float32 GuardLimitForAngle(tl_int32 degrees);

// The strength level of index s (0..3; others read as 0).
tl_int32 HitStrengthLevel(tl_int32 s);
// The hit effect id is the combat rules' MakeHitEffectId (Source/GameRule/DamageRules.h).
// (p mod 100) 10^6 + (flag mod 10) 10^5 + (level mod 10) 10^4 + (big mod 10) 10^3 +
// (armour sound mod 100).
tl_int32 MakeHitSoundId(tl_int32 p, tl_int32 flag, tl_int32 level, tl_int32 big, tl_int32 armorSound);
// "z%09d" into out (at least 16 bytes); a negative id is written as its digits after
// the sign, as the formatter does.
void FormatHitSoundName(char* out, tl_uint32 capacity, tl_int32 soundId);

// Session packet 19: {netSyncId i32, HP decrease i16, stamina / guard cost i16, throw
// damage i16, 2 bytes 0}; each 16-bit value clamped to -32767..32767.
constexpr tl_int32 kPacketDamageReport = 19;
constexpr tl_uint32 kDamageReportSize = 12;
void WriteDamageReport(tl_uint8 out[12], tl_int32 netSyncId, tl_int32 hpDamage, tl_int32 second, tl_int32 third);
tl_int16 ClampPacketShort(tl_int32 value);

class ChrDamageLinks {
 public:
  virtual ~ChrDamageLinks() {}

  // ---- the action controller's words (see ChrActionFlagBlock for the dead and
  // lethal-fall bits; the death kind lives in ChrActionFrame)
  // The state word: bit 14 throw immunity, bit 15 being thrown, bit 31 super armour/poise.
  virtual tl_uint32 GetActionStateWord(const ChrIns& chr) { return (void)chr, 0u; }
  virtual void SetHitFlagBit3(ChrIns& chr) { (void)chr; }
  // Whether the parry class of the attack row parries against the attacker's controller.
  // Default: false: the parry of a row's parry class against the attacker's action control is named, its rule not given (no parry class is read anywhere).
  virtual bool Parries(ChrIns& chr, ChrIns& attacker, tl_int32 attackId, tl_int32 attackKind) {
    return (void)chr, (void)attacker, (void)attackId, (void)attackKind, false;
  }
  // The guard bits: the state block's guard bit and the second word's guard-block bit.
  virtual bool IsGuarding(const ChrIns& chr) { return (void)chr, false; }
  virtual bool IsGuardBlocked(const ChrIns& chr) { return (void)chr, false; }
  // Default: false: the action control's throwable bit is named without its word or a writer, so no character reacts to a throw hit that way.
  virtual bool IsThrowable(const ChrIns& chr) { return (void)chr, false; }
  // Default: nothing: the action control's throw partner is named without its field; the throw nodes keep the partners.
  virtual void SetThrowPartner(ChrIns& chr, tl_int32 handle) { (void)chr, (void)handle; }
  // Default: nothing: the controller's catch preparation is named, its steps not given; the hit takes the no-damage path the rule gives.
  virtual void PrepareCatch(ChrIns& chr, ChrIns& attacker, ChrHitRecord& hit) { (void)chr, (void)attacker, (void)hit; }
  // The controller's reactions: the hit reaction, a knockback along a direction, the
  // recoil of an attacker, the slide and the patrol record.
  virtual void StartHitReaction(ChrIns& chr, ChrHitRecord& hit) { (void)chr, (void)hit; }
  virtual void StartKnockback(ChrIns& chr, const tl_float32 direction[4], tl_float32 push) {
    (void)chr, (void)direction, (void)push;
  }
  // The recoil time of a melee attacker (0: none allowed).
  // Default: 0: the action control's recoil bit and recoil time are named without their fields, so no attacker recoils.
  virtual tl_float32 GetRecoilTime(const ChrIns& attacker) { return (void)attacker, 0.0f; }
  virtual void StoreThrowHold(ChrIns& victim, tl_int32 attackerHandle, tl_float32 distance, tl_float32 time) {
    (void)victim, (void)attackerHandle, (void)distance, (void)time;
  }
  // Default: nothing: reached only after a positive recoil time, which no character has (see GetRecoilTime).
  virtual void PushAttackerBack(ChrIns& attacker, const tl_float32 direction[4], tl_float32 rest, tl_float32 speed,
                                tl_float32 time) {
    (void)attacker, (void)direction, (void)rest, (void)speed, (void)time;
  }
  virtual void ResetSlide(ChrIns& chr) { (void)chr; }
  // Default: 0: the action control's patrol-stop word is named without its field or a writer.
  virtual tl_int32 GetPatrolStopWord(const ChrIns& chr) { return (void)chr, 0; }
  // Default: nothing: the controller's patrol record (target, point, restart) is named without its fields; the AI's own patrol goes on.
  virtual void ResetPatrol(ChrIns& chr) { (void)chr; }
  // Default: nothing: the action control's knock-back rate has no reader in any rule (the knockback takes the hit's own distance).
  virtual void SetKnockbackRate(ChrIns& chr, tl_float32 rate) { (void)chr, (void)rate; }
  // The effective damage level of the hit (0: none).
  // Default: the hit's own level is the rule: no special effect's replacement of the level is given.
  virtual tl_int32 GetEffectiveDamageLevel(ChrIns& chr, const ChrHitRecord& hit) { return (void)chr, hit.damageLevel; }
  virtual void HandHitToManipulator(ChrIns& chr, ChrHitRecord& hit) { (void)chr, (void)hit; }
  // A guard that holds: the attacker's guard strength after its special effects, the
  // kind of its behaviour row, the AI think's flag and the guard reaction's animation.
  // Default: the strength unchanged: which of the attacker's special effects adjust a guard's strength, and how, is not given.
  virtual tl_float32 AdjustGuardStrength(ChrIns& attacker, tl_float32 strength) { return (void)attacker, strength; }
  virtual tl_int32 GetBehaviorKind(ChrIns& attacker, tl_int32 behaviorId) { return (void)attacker, (void)behaviorId, 0; }
  // Default: nothing: the AI think's flag 0x20000 has no reader in any think rule.
  virtual void RaiseThinkFlag(ChrIns& chr, tl_uint32 flag) { (void)chr, (void)flag; }
  // Default: nothing: the action control's guard reaction to a held guard is named, its animation request not given.
  virtual void PlayGuardReaction(ChrIns& chr, tl_int32 animId, ChrHitRecord& hit) { (void)chr, (void)animId, (void)hit; }
  virtual void SetDeathWordBit2(ChrIns& chr) { (void)chr; }
  virtual void ClearDeathWordBits(ChrIns& chr) { (void)chr; }
  // Default: nothing: the action control's revive word has no reader in any rule (the death kind 99999 marks the revival).
  virtual void SetReviveBit(ChrIns& chr) { (void)chr; }
  // The death request: kind and phase (the base writes the kind into the action frame).
  virtual void RequestDeath(ChrIns& chr, tl_int32 kind, tl_int32 phase);
  // The ragdoll's reset and the collision-state bit 0 at a revival.
  virtual void ResetRagdoll(ChrIns& chr) { (void)chr; }
  virtual void ResetController(ChrIns& chr) { (void)chr; }
  virtual bool IsReallyGrounded(const ChrIns& chr) { return (void)chr, true; }
  // The physics character's highest height minus its current height.
  virtual tl_float32 GetFallHeight(const ChrIns& chr) { return (void)chr, 0.0f; }
  // Position 83's fall-damage factor for a height (share of maxHp).
  virtual tl_float32 GetFallDamageFactor(const ChrIns& chr, tl_float32 height) { return (void)chr, (void)height, 0.0f; }
  // Position 57: the guard's stamina cost of a stamina damage (the product of the
  // record's base and factor) for the behaviour.
  // Default: the stamina damage itself: no class gives position 57 a guarded cost other than the blow's stamina damage.
  virtual tl_float32 GetGuardStaminaCost(const ChrIns& chr, tl_float32 staminaDamage, tl_int32 behaviorId,
                                         bool guarded) {
    return (void)chr, (void)behaviorId, (void)guarded, staminaDamage;
  }

  // ---- parameters and the damage rule
  // The attack row's hit-stop time (0 without a row) and knockback value (x 0.01).
  // Default: 0: the attack row's hit-stop time is named without its offset in the row, so no hit stops.
  virtual tl_float32 GetAttackHitStopTime(tl_int32 attackId, tl_int32 kind) { return (void)attackId, (void)kind, 0.0f; }
  // Default: 0: the attack row's 16-bit knock-back value is named without its offset in the row.
  virtual tl_float32 GetAttackKnockbackRate(tl_int32 attackId, tl_int32 kind) {
    return (void)attackId, (void)kind, 0.0f;
  }
  // The NPC row's hit-stop byte and its zero-damage no-reaction bit; a suppressed lethal
  // fall effect.
  // Default: 0: the NPC row's hit-stop byte is named without its offset in the row (0: no hit stop).
  virtual tl_int32 GetNpcHitStopByte(const ChrIns& chr) { return (void)chr, 0; }
  // Default: false: the NPC row's reaction byte (bit 5) is named without its offset in the row.
  virtual bool NpcNoReactionOnZero(const ChrIns& chr) { return (void)chr, false; }
  // Default: false: the NPC row's fall-effect suppression is named without its field.
  virtual bool NpcSuppressesFallEffect(const ChrIns& chr) { return (void)chr, false; }
  // The raw damage of the damage rule for the gathered inputs; also the super-armour value.
  virtual tl_float32 ComputeRawDamage(ChrIns& chr, ChrIns* attacker, const ChrHitRecord& hit,
                                      tl_float32* superArmor) {
    (void)chr, (void)attacker, (void)hit;
    if (superArmor) *superArmor = 0.0f;
    return 0.0f;
  }
  // The game rule's damage rate for (behaviour, guard, attack type).
  // Default: 1: the game rule's damage rate by (behaviour, guard, attack type) is named, no table or rule for it given.
  virtual tl_float32 GetDamageRate(tl_int32 behaviorId, bool guarded, tl_int32 attackType) {
    return (void)behaviorId, (void)guarded, (void)attackType, 1.0f;
  }
  // The event system's scale of the damage (and of the super-armour damage).
  virtual tl_float32 ScaleDamage(ChrIns& chr, tl_float32 damage, tl_float32* superArmorScale) {
    (void)chr;
    if (superArmorScale) *superArmorScale = 1.0f;
    return damage;
  }
  // The kind of the body part in the controller model's hit-part data (0: none or out of
  // range), the attack row's weak-point bit (byte 126 bit 5), and the weak point's armour
  // sounds and reaction bits (kind 7).
  // Default: 0: no rule gives the controller model's hit-part table (a kind per part index) a reader, so no part counts as a weak point.
  virtual tl_int32 GetHitPartKind(const ChrIns& chr, tl_int32 part) { return (void)chr, (void)part, 0; }
  virtual bool AttackWeakPointBit(tl_int32 attackId, tl_int32 kind) { return (void)attackId, (void)kind, false; }
  virtual void OnWeakPointHit(ChrIns& chr, ChrHitRecord& hit) { (void)chr, (void)hit; }
  // Whether a special-effect row applies to the attacker rather than the victim.
  // Default: false: the special-effect row's apply-to-attacker bit is named without its place in the row, so every effect goes to the victim.
  virtual bool EffectAppliesToAttacker(tl_int32 effectId) { return (void)effectId, false; }
  virtual tl_int32 FindSelectedEffect(ChrIns& attacker, tl_uint8 selector) { return (void)attacker, (void)selector, -1; }
  virtual void EndEffectsOnHit(ChrIns& chr) { (void)chr; }
  // Default: nothing: no special-effect row field marks an entry as ending at its owner's death; entries end by their own end conditions.
  virtual void RemoveEffectsOnDeath(ChrIns& chr) { (void)chr; }
  // The action flags' no-hit bit (bit 3 of the hit-state word).
  // Default: false: the hit-state word's no-hit bit has no writer in any rule (the flag block's untargetable bits do refuse hits).
  virtual bool RefusesHits(const ChrIns& victim) { return (void)victim, false; }
  // Bit 2 of the attacker's hit-state word.
  // Default: nothing: bit 2 of the hit-state word has no reader in any rule.
  virtual void SetHitStateBit2(ChrIns& attacker, bool on) { (void)attacker, (void)on; }
  // The victim's knockback-resistance query for the hit's resistance value.
  // Default: 0: no character class gives the knockback-resistance query a rule of its own, so the push is the hit's whole.
  virtual tl_float32 GetKnockbackResistance(ChrIns& chr, const ChrHitRecord& hit) {
    return (void)chr, (void)hit, 0.0f;
  }
  // The 19 x 19 team relation.
  virtual bool IsTeamHostile(const ChrIns& victim, const ChrIns& attacker) { return (void)victim, (void)attacker, true; }
  // The player's wear hooks.
  // Default: nothing: the hit names "the equipment that the item byte selects" without the
  // rule that turns the byte into an equipment slot, so a throw wears nothing.
  virtual void WearEquipment(ChrIns& chr, tl_uint8 item) { (void)chr, (void)item; }
  // Default: nothing: the armour wear runs "with 1 and the special effects' wear factor",
  // which the protectors' wear takes as its threshold, and no rule names the special effect
  // row or field of that factor; the armour keeps its durability on hits.
  virtual void WearArmour(ChrIns& chr) { (void)chr; }

  // ---- cues
  virtual void PlaySound(const char* name, const tl_float32 position[4]) { (void)name, (void)position; }
  virtual void PadRumble(tl_int32 pattern) { (void)pattern; }
  virtual void ShowDamageDirection(const tl_float32 from[4], const tl_float32 to[4]) { (void)from, (void)to; }
  virtual bool BodyPartKnown(const ChrIns& chr, tl_int32 part) { return (void)chr, (void)part, true; }

  // ---- world, events and rewards
  virtual void ReportHit(ChrIns& chr, ChrIns* attacker, const ChrHitRecord& hit) { (void)chr, (void)attacker, (void)hit; }
  // Default: nothing: the AI's guard notice has no reader in any think rule.
  virtual void PostGuardNotice(ChrIns& chr, const ChrHitRecord& hit) { (void)chr, (void)hit; }
  virtual void TellTalkOfAttack(ChrIns& chr, tl_int32 attackerHandle) { (void)chr, (void)attackerHandle; }
  virtual void ShowDamageNumber(ChrIns& chr, tl_int32 damage) { (void)chr, (void)damage; }
  // A boss bar's damage total; false when the character has none.
  virtual bool AddBossBarDamage(ChrIns& chr, tl_int32 damage, bool add) { return (void)chr, (void)damage, (void)add, false; }
  // The NPC row's item lot dropped at the character (the base: the map item manager).
  virtual void DropItemLot(ChrIns& chr);
  virtual tl_int32 GetNpcSoul(const ChrIns& chr) { return (void)chr, 0; }
  virtual void AddSoul(ChrIns& player, tl_int32 soul, bool bonus) { (void)player, (void)soul, (void)bonus; }
  // Default: nothing: the NPC row's four tendency bytes (white and black gain and loss) are named without their offsets in the row.
  virtual void ApplyKillTendency(ChrIns& chr, bool ownTendency) { (void)chr, (void)ownTendency; }
  // Default: nothing: the event system keeps no death inbox; its conditions read a death from the dead flag itself.
  virtual void NotifyDeath(ChrIns& chr) { (void)chr; }
  // The humanity drop of a boss kill (game setting, the area's counters in the event flags
  // and an item lot draw; the rules' links do it).
  virtual void GrantHumanityDrop(ChrIns& chr) { (void)chr; }
  // The base starts the character's soul-dead fade with its timer at 0 (ChrStateAttach.cpp).
  virtual void StartSoulDead(ChrIns& chr);
};

ChrDamageLinks& GetChrDamageLinks();
void SetChrDamageLinks(ChrDamageLinks* links);

}  // namespace NS_ZARN
