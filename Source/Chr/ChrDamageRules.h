// The hit reception's links over the combat rules, the parameter rows and the team
// tables: the raw damage of a hit (attack against defence per element, times the
// attack rates, the guard's cut rates and the victim's special-effect damage rates), the
// fall-damage factor, the team relation, the attack row's weak-point bit, the kind of an
// attacker's behaviour, the special effects a hit ends, the controller's fall height
// and knockback, and the hit sound. The program installs it
// (ChrProgramLinks.h); what it does not override answers as the base does while its
// neighbour is absent.
//
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/ChrHitRecord.h"

namespace NS_ZARN {

struct ElementValues;
struct ParamRowRef;
class SoloEventFlags;

class ChrRuleDamageLinks : public ChrDamageLinks {
 public:
  // The share of each element a guard lets through (1.0 each without a guard, with the
  // defence ignored or without a row): the NPC row's guard cuts for characters with one,
  // the guarding hand's weapon for players.
  static void GetCutRates(const ChrIns& chr, const ChrHitRecord& hit, ElementValues& out);
  // The four defence values, starting from 1.0 each: the NPC row's defences with the
  // special effects' rates and addends, or the player's growth and armour defences.
  static void GetDefenceValues(const ChrIns& chr, const ChrHitRecord& hit, ElementValues& out);
  // The victim's special-effect damage rates by element (1.0 without effects).
  static void GetEffectRates(const ChrIns& chr, ElementValues& out);

  tl_float32 ComputeRawDamage(ChrIns& chr, ChrIns* attacker, const ChrHitRecord& hit,
                              tl_float32* superArmor) override;
  tl_float32 GetFallDamageFactor(const ChrIns& chr, tl_float32 height) override;
  bool IsTeamHostile(const ChrIns& victim, const ChrIns& attacker) override;
  bool AttackWeakPointBit(tl_int32 attackId, tl_int32 kind) override;
  tl_int32 GetBehaviorKind(ChrIns& attacker, tl_int32 behaviorId) override;
  // The controller's fall height, the knockback distance along the hit direction and a
  // throw's hold of the attacker (nothing without a controller).
  tl_float32 GetFallHeight(const ChrIns& chr) override;
  // The physics character stands on ground (true without one).
  bool IsReallyGrounded(const ChrIns& chr) override;
  void StartKnockback(ChrIns& chr, const tl_float32 direction[4], tl_float32 push) override;
  void StoreThrowHold(ChrIns& victim, tl_int32 attackerHandle, tl_float32 distance, tl_float32 time) override;
  // The action controller's words the reception reads and writes: the state word is the
  // first action-flag word of the block the character's entry points at (bit 1 guard,
  // bit 14 throw immunity, bit 15 being thrown, bit 31 super armour); the guard is blocked
  // while bit 3 of the flags' cancel word is up; a damaging hit that is no throw raises
  // bit 3 of the second action-flag word; the death word is the block's flag byte (bit 0
  // dead, bit 1 lethal fall, bit 2 a death through throw immunity). Nothing (0, false)
  // without a block or an action controller.
  tl_uint32 GetActionStateWord(const ChrIns& chr) override;
  bool IsGuarding(const ChrIns& chr) override;
  bool IsGuardBlocked(const ChrIns& chr) override;
  void SetHitFlagBit3(ChrIns& chr) override;
  void SetDeathWordBit2(ChrIns& chr) override;
  void ClearDeathWordBits(ChrIns& chr) override;
  // The controller's slide with zero direction, distance and times.
  void ResetSlide(ChrIns& chr) override;
  // The controller's action-state reset (a revival that asks for it): both action
  // machines back to their neutral states.
  void ResetController(ChrIns& chr) override;
  // A revival's ragdoll: with a ragdoll, its two state words (mode and second state) go to
  // 0, the controller's ragdoll index to -1 and its blend to 0, and the collision filter
  // is recomputed; bit 0 of the collision-state word is cleared.
  void ResetRagdoll(ChrIns& chr) override;
  // A hit on the weak point: position 85 writes the hit's two armour sound ids; unless the
  // action control's weak-point lock (bit 3 of its reaction word) is set, its weak-point
  // hit bit (bit 5) is raised and the lock takes bit 4.
  void OnWeakPointHit(ChrIns& chr, ChrHitRecord& hit) override;
  // Whether the physics model knows the body part: one of its rigid bodies answers a
  // position for the index (through the attach links; false for a negative index).
  bool BodyPartKnown(const ChrIns& chr, tl_int32 part) override;
  // The hit sound at the hit position through a new emitter of the game's sound system.
  void PlaySound(const char* name, const tl_float32 position[4]) override;
  // The rumble of the pattern id at the origin, for the pad (group 1).
  void PadRumble(tl_int32 pattern) override;
  // The attacker's first active effect of state kind 152 or 153 for the selector (-1).
  tl_int32 FindSelectedEffect(ChrIns& attacker, tl_uint8 selector) override;
  // The entries whose row ends them on a hit (called for a damaging kind-2 hit).
  void EndEffectsOnHit(ChrIns& chr) override;
  // The controller's hit reaction (its operation 11) with the record.
  void StartHitReaction(ChrIns& chr, ChrHitRecord& hit) override;
  // The character's active manipulator is told of the hit (OnDamaged with the record).
  void HandHitToManipulator(ChrIns& chr, ChrHitRecord& hit) override;
  // The NPC row's soul value, the kill's reward: the 32-bit value at kNpcSoulAt (0
  // without a reference or row).
  static constexpr tl_uint32 kNpcSoulAt = 8;
  tl_int32 GetNpcSoul(const ChrIns& chr) override;
  // A boss kill's humanity drop, while the game settings' switch is on and the local
  // player lives: the GameAreaParam row of the area the character's play region names
  // (none: no drop) counts up by the summed counts of a draw of the NPC row's item lot
  // (the 32-bit value at kNpcItemLotAt; -1 or a draw of nothing: no points); when the
  // points reach the threshold of the area's humanity level, the level rises and the local
  // player gains one humanity, which flies over from the character (a soul-eat slot).
  static constexpr tl_uint32 kNpcItemLotAt = 0x2C;
  void GrantHumanityDrop(ChrIns& chr) override;
  // The summed counts of one draw of the character's NPC item lot (0 without one).
  static tl_int32 SumHumanityLot(const ChrIns& chr);
  // Adds the points to the area's counter; true when they reached the level's threshold,
  // which raises the level (no row or no points: nothing, false).
  static bool CountHumanityDrop(const ParamRowRef& area, SoloEventFlags& flags, tl_int32 points);
  // The souls of a kill go to the player's soul counter and so to its game data (the
  // kill bonus raises them by a fifth).
  void AddSoul(ChrIns& player, tl_int32 soul, bool bonus) override;
  // The HUD's damage displays (the menu manager's; nothing without it): a damage number
  // claims the character's floating enemy gauge with the damage; a boss bar is the boss
  // gauge naming the character, whose damage total grows by what is added, with its
  // display time restarted (the last damage is the menu manager's own HP watch).
  void ShowDamageNumber(ChrIns& chr, tl_int32 damage) override;
  bool AddBossBarDamage(ChrIns& chr, tl_int32 damage, bool add) override;
  // The damage-direction cue: the vector from the hit character toward where the blow
  // came from, at strength 1.0, to the installed sink (none: nothing shows).
  void ShowDamageDirection(const tl_float32 from[4], const tl_float32 to[4]) override;
  // A hit the character took is told to the installed sink (the event system's damage
  // report) with the character's hit-immunity answer.
  void ReportHit(ChrIns& chr, ChrIns* attacker, const ChrHitRecord& hit) override;
};

// Where the damage-direction cue goes (the HUD's ring; installed by the program, null
// removes it).
typedef void (*DamageDirectionSink)(const tl_float32 (&toward)[3], tl_float32 strength);
void SetDamageDirectionSink(DamageDirectionSink sink);
DamageDirectionSink GetDamageDirectionSink();

// Where a character's hit goes for the event system's damage report (installed by the
// program, null removes it); immune: the victim refuses hits.
typedef void (*HitReportSink)(ChrIns& victim, ChrIns* attacker, const ChrHitRecord& hit, bool immune);
void SetHitReportSink(HitReportSink sink);

}  // namespace NS_ZARN
