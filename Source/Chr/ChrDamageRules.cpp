// The hit reception's links over the combat rules (see ChrDamageRules.h).
#include "Source/Chr/ChrDamageRules.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Event/AreaCounterFlags.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Field/ItemLot.h"
#include "Source/Res/Param/Solo/SoloParamRules.h"
#include "Source/Sys/GamePropertyTable.h"

#include "Source/Chr/ChrManipulator.h"

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrAsm.h"
#include "Source/Chr/ChrAttachLinks.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrRumble.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/GameRule/DamageRules.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/StatusRules.h"
#include "Source/GameRule/TeamRelation.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Sound/ZarnSoundSystem.h"

namespace NS_ZARN {

namespace {

// Answers the questions a recorded hit raises, by routing each one to the combat rules, a
// parameter row, the character's controller, its entry's flag block or the menu. ComputeRawDamage
// is the centre: it collects attack, defence, guard and effect values through three helpers and
// hands them to one total formula. Where rules differ by character, a usable NPC row is tried
// first and player data second. Most links read a missing neighbour as a neutral value or do
// nothing, so callers need no null tests. The two report sinks are the only state held here.
const NpcParamRef* RulesNpcRow(const ChrIns& chr) {
  const NpcParamRef* npc = chr.GetNpcParamRef();
  return npc && npc->row ? npc : nullptr;
}

void RulesFill(ElementValues& out, tl_float32 v) {
  for (tl_float32& e : out.v) e = v;
}

}  // namespace

void ChrRuleDamageLinks::GetCutRates(const ChrIns& chr, const ChrHitRecord& hit, ElementValues& out) {
  // Filled first so that each path without a guard result leaves 1.0, which changes nothing when
  // multiplied in.
  RulesFill(out, 1.0f);
  if (hit.defenceIgnored || !hit.guarded) return;
  // The NPC row wins over the player test, so a player that carries such a row is cut by the row
  // and not by its weapon. A character with neither keeps 1.0.
  if (const NpcParamRef* npc = RulesNpcRow(chr)) {
    CalcNpcGuardDamageRates(hit.resolvedBehaviorId, out, *npc, hit.defenceKind, 1.0f);
  } else if (chr.IsPlayerIns()) {
    CalcGuardDamageRates(hit.resolvedBehaviorId, out, hit.defenceKind, 1.0f, chr.GetEquipId(chr.Query115()), 1.0f);
  }
}

void ChrRuleDamageLinks::GetDefenceValues(const ChrIns& chr, const ChrHitRecord& hit, ElementValues& out) {
  RulesFill(out, 1.0f);
  const SpecialEffect* list = chr.GetSpecialEffect();
  if (const NpcParamRef* npc = RulesNpcRow(chr)) {
    out = CalcNpcDefense(list, *npc, hit.defenceKind);
    return;
  }
  const PlayerGameData* data = chr.IsPlayerIns() ? chr.GetPlayerGameData() : nullptr;
  // Without player data the four values stay at 1.0, not 0.
  if (!data) return;
  // The ids stay at -1 when there is no armour assembly; the totals are still computed from the
  // player's own data and effects.
  tl_int32 ids[4] = {-1, -1, -1, -1};
  // One factor from the hit record is applied to all four armour pieces alike.
  tl_float32 factors[4] = {hit.defenceFactor, hit.defenceFactor, hit.defenceFactor, hit.defenceFactor};
  if (const ChrAsm* assembly = static_cast<const ChrAsm*>(chr.GetChrAsmConst())) {
    const ChrAsmRuleView view(assembly);
    for (tl_int32 i = 0; i < 4; ++i) ids[i] = view.GetArmourId(i);
  }
  out = CalcProtectorDefenseTotals(&data->param, ids, factors, hit.defenceKind, list);
}

void ChrRuleDamageLinks::GetEffectRates(const ChrIns& chr, ElementValues& out) {
  RulesFill(out, 1.0f);
  const SpecialEffect* list = chr.GetSpecialEffect();
  if (!list) return;
  for (tl_int32 e = 0; e < 4; ++e) {
    SpecialEffectCutRates first, second;
    // Elements are numbered from 1 in this call but from 0 in the output, hence the added one.
    list->GetDamageCutRates(e + 1, true, first, second);
    // Both rates multiply, so 0.8 and 0.5 give 0.4. The product is taken in double and rounded to
    // float once.
    out.v[e] = static_cast<tl_float32>(static_cast<double>(first.rate) * second.rate);
  }
}

tl_float32 ChrRuleDamageLinks::ComputeRawDamage(ChrIns& chr, ChrIns* attacker, const ChrHitRecord& hit,
                                                tl_float32* superArmor) {
  (void)attacker;
  if (superArmor) *superArmor = 0.0f;
  ElementValues attack, defence;
  ElementValues groups[4];
  // Group 0 turns the attack rate from percent into a multiplier and scales it by the hit's
  // factor: a rate of 120 with a factor of 1.5 gives 1.8. Groups 1 and 2 are filled below with the
  // guard and effect rates, and group 3 stays neutral at 1.0. Defence is passed separately, since
  // it is not one of the multiplier groups.
  for (tl_int32 e = 0; e < 4; ++e) {
    attack.v[e] = hit.attackValues[e];
    // The record's attack rate of the element; no attribute multiplier is carried.
    groups[0].v[e] = static_cast<tl_float32>(hit.attackRates[e] * 0.01 * hit.attackFactors[e]);
    groups[3].v[e] = 1.0f;
  }
  GetCutRates(chr, hit, groups[1]);
  GetDefenceValues(chr, hit, defence);
  GetEffectRates(chr, groups[2]);
  tl_float32 fire = 0.0f;
  // Bit 31 of the victim's state word; without a flag block the word reads 0 and this is false.
  const bool poise = (GetActionStateWord(chr) & 0x80000000u) != 0;
  return CalcTotalDamage(hit.attributeBytes[0] != 0, hit.attributeBytes[1] != 0, fire, attack, defence, groups, poise,
                         -1.0f);
}

tl_float32 ChrRuleDamageLinks::GetFallDamageFactor(const ChrIns& chr, tl_float32 height) {
  // The same order as for guard and defence: NPC row, then player, and 0.0 for a character that is
  // neither.
  if (const NpcParamRef* npc = RulesNpcRow(chr)) return CalcNpcFallDamageRatio(*npc, height);
  if (chr.IsPlayerIns()) return CalcFallDamageRatio(chr.GetPlayerGameData(), height);
  return 0.0f;
}

bool ChrRuleDamageLinks::IsTeamHostile(const ChrIns& victim, const ChrIns& attacker) {
  // The lookup takes the attacker's team first, the reverse of this method's own parameters. Keep
  // that order: the relation is asked from the attacker's side.
  return LookupTeamHitRelation(attacker.GetTeamType(), victim.GetTeamType()) != 0;
}

bool ChrRuleDamageLinks::AttackWeakPointBit(tl_int32 attackId, tl_int32 kind) {
  const AtkParamRef row(kind, attackId);
  return (row.row.U8(126, 0) & 0x20) != 0;
}

tl_int32 ChrRuleDamageLinks::GetBehaviorKind(ChrIns& attacker, tl_int32 behaviorId) {
  const BehaviorParamRef row(attacker.IsPlayerIns() ? 1 : 0, behaviorId);
  return row.row.U8(28, 0);
}

tl_float32 ChrRuleDamageLinks::GetFallHeight(const ChrIns& chr) {
  const ChrCtrl* ctrl = chr.GetCtrl();
  return ctrl ? ctrl->GetFallHeight() : 0.0f;
}

bool ChrRuleDamageLinks::IsReallyGrounded(const ChrIns& chr) {
  const ChrCtrl* ctrl = chr.GetCtrl();
  // A missing controller counts as grounded, which agrees with GetFallHeight giving 0.0 then: such
  // a character never reads as falling.
  return !ctrl || ctrl->StandsOnGround();
}

void ChrRuleDamageLinks::StartKnockback(ChrIns& chr, const tl_float32 direction[4], tl_float32 push) {
  // The vertical part is dropped so the push stays level, and the rest is not rescaled: (0.6, 0.5,
  // 0.8) is passed on as (0.6, 0, 0.8). A purely vertical blow gives a zero direction.
  if (ChrCtrl* ctrl = chr.GetCtrl()) ctrl->SetKnockbackDistance(Vec4{direction[0], 0.0f, direction[2], 0.0f}, push);
}

void ChrRuleDamageLinks::StartHitReaction(ChrIns& chr, ChrHitRecord& hit) {
  if (ChrCtrl* ctrl = chr.GetCtrl()) ctrl->OnHitRecord(&hit);
}

namespace {

// Takes a const character yet returns a writable block, because the block is only pointed at by
// the entry. The death-word setters below rely on this.
ChrActionFlagBlock* RulesBlock(const ChrIns& chr) {
  const WorldChrEntry* e = chr.GetEntry();
  return e ? e->actionFlags : nullptr;
}

// These flags hang on the controller and are separate from the entry's block, so one can be
// present without the other.
const ActionFlags* RulesFlags(const ChrIns& chr) {
  const ChrCtrl* ctrl = chr.GetCtrl();
  return ctrl ? ctrl->GetActionFlags() : nullptr;
}

}  // namespace

tl_uint32 ChrRuleDamageLinks::GetActionStateWord(const ChrIns& chr) {
  const ChrActionFlagBlock* block = RulesBlock(chr);
  return block ? block->actionFlags[0] : 0u;
}

bool ChrRuleDamageLinks::IsGuarding(const ChrIns& chr) { return (GetActionStateWord(chr) & 0x2u) != 0; }

bool ChrRuleDamageLinks::IsGuardBlocked(const ChrIns& chr) {
  const ActionFlags* flags = RulesFlags(chr);
  return flags && (flags->cancelFlags & 0x8u) != 0;
}

void ChrRuleDamageLinks::SetHitFlagBit3(ChrIns& chr) { SetChrActionFlagBits(chr, 1, 0x8u, true); }

void ChrRuleDamageLinks::SetDeathWordBit2(ChrIns& chr) {
  if (ChrActionFlagBlock* block = RulesBlock(chr)) block->flags |= 0x04;
}

void ChrRuleDamageLinks::ClearDeathWordBits(ChrIns& chr) {
  // Only bits 0 and 1 are cleared and bit 2 survives: 0x07 becomes 0x04. The cast is there because
  // the mask is computed as an int.
  if (ChrActionFlagBlock* block = RulesBlock(chr)) block->flags = static_cast<tl_uint8>(block->flags & ~0x03);
}

void ChrRuleDamageLinks::ResetSlide(ChrIns& chr) {
  ChrCtrl* ctrl = chr.GetCtrl();
  if (!ctrl) return;
  const Vec4 none{0.0f, 0.0f, 0.0f, 0.0f};
  ctrl->StartKnockbackMotion(0.0f, none, 0.0f, 0.0f);
  ctrl->SetKnockbackDistance(none, 0.0f);
  // Written last, so the zero stands whatever the two calls above leave in the field.
  ctrl->pendingKnockbackSpeed = 0.0f;
}

void ChrRuleDamageLinks::ResetController(ChrIns& chr) {
  if (ChrCtrl* ctrl = chr.GetCtrl()) ctrl->ResetActions();
}

void ChrRuleDamageLinks::ResetRagdoll(ChrIns& chr) {
  ChrCtrl* ctrl = chr.GetCtrl();
  if (!ctrl) return;
  if (ctrl->ragdoll) {
    ctrl->ragdoll->SetMode(0);
    ctrl->ragdoll->SetSecondState(0);
    ctrl->ragdollRequest = -1;
    ctrl->ragdollWeight = 0.0f;
    // Runs after the modes, index and weight are reset, so the filter is recomputed from the new
    // state and not the old one.
    ctrl->UpdateCollisionFilter();
  }
  // Outside the ragdoll test on purpose of order: the bit is cleared for characters without a
  // ragdoll too.
  ctrl->ClearCollisionFlags(0x1);
}

void ChrRuleDamageLinks::OnWeakPointHit(ChrIns& chr, ChrHitRecord& hit) {
  // The locals start with the record's current ids, so a hook that leaves them alone leaves the
  // record unchanged. This happens before the lock test, so a locked character still gets its
  // sounds.
  tl_int32 sound = hit.armorSoundIds[0], effect = hit.armorSoundIds[1];
  chr.Hook85(sound, effect);
  hit.armorSoundIds[0] = sound, hit.armorSoundIds[1] = effect;
  ChrCtrl* ctrl = chr.GetCtrl();
  ActionFlags* flags = ctrl ? ctrl->GetActionFlags() : nullptr;
  if (!flags || (flags->actionBits & 0x8u)) return;
  flags->actionBits |= 0x20u;
  // Bit 4 decides whether this hit closes the lock. From 0x10 the word goes to 0x30 and then 0x38,
  // and the next hit stops at the test above; from 0x00 it goes to 0x20 and later hits still pass.
  flags->actionBits = (flags->actionBits & ~0x8u) | ((flags->actionBits & 0x10u) ? 0x8u : 0u);
}

bool ChrRuleDamageLinks::BodyPartKnown(const ChrIns& chr, tl_int32 part) {
  AttachMatrix body;
  // The index is tested first, so a negative one never reaches the physics lookup. The matrix is
  // needed for the call only; its contents are dropped.
  return part >= 0 && GetChrAttachLinks().GetRigidBodyPosRot(chr, part, 0.0f, body);
}

void ChrRuleDamageLinks::HandHitToManipulator(ChrIns& chr, ChrHitRecord& hit) {
  if (ChrManipulator* m = chr.GetActiveManipulator()) m->OnDamaged(&hit);
}

void ChrRuleDamageLinks::StoreThrowHold(ChrIns& victim, tl_int32 attackerHandle, tl_float32 distance,
                                        tl_float32 time) {
  if (ChrCtrl* ctrl = victim.GetCtrl()) ctrl->SetKnockbackHandOver(attackerHandle, distance, time);
}

void ChrRuleDamageLinks::PlaySound(const char* name, const tl_float32 position[4]) {
  if (!name || !position) return;
  ZarnSoundSystem::PlaySoundIdWithEmitter(TLVC::VCSoundID(name), Point3{position[0], position[1], position[2]});
}

void ChrRuleDamageLinks::PadRumble(tl_int32 pattern) { StartRumbleAtOrigin(pattern, 1); }

tl_int32 ChrRuleDamageLinks::FindSelectedEffect(ChrIns& attacker, tl_uint8 selector) {
  const SpecialEffect* list = attacker.GetSpecialEffect();
  return list ? list->GetKind152Value(selector) : -1;
}

void ChrRuleDamageLinks::EndEffectsOnHit(ChrIns& chr) {
  if (SpecialEffect* list = chr.GetSpecialEffect()) list->EndFlaggedEntries(2, 1.0f);
}

tl_int32 ChrRuleDamageLinks::GetNpcSoul(const ChrIns& chr) {
  const NpcParamRef* npc = chr.GetNpcParamRef();
  return npc && npc->row ? npc->row.S32(kNpcSoulAt, 0) : 0;
}

void ChrRuleDamageLinks::AddSoul(ChrIns& player, tl_int32 soul, bool bonus) {
  // The player test must come before the cast, which checks nothing itself. Other characters gain
  // no souls.
  if (player.IsPlayerIns()) static_cast<PlayerIns&>(player).GrantKillSoul(nullptr, soul, bonus, false);
}

tl_int32 ChrRuleDamageLinks::SumHumanityLot(const ChrIns& chr) {
  const NpcParamRef* npc = chr.GetNpcParamRef();
  const tl_int32 lot = npc && npc->row ? npc->row.S32(kNpcItemLotAt, -1) : -1;
  if (lot < 0) return 0;
  // The taken flags of the corpse's drop do not thin this draw: every kill counts.
  ItemLotDraw draw(lot, 1.0f, false);
  EvaluateItemLot(draw, nullptr);
  tl_int32 sum = 0;
  for (tl_int32 g = 0; g < draw.groupCount; ++g) {
    const ItemLotGroup& group = draw.groups[g];
    // Bounded by the array size as well as the stored count, so a larger count cannot read past
    // the members. Counts of 1 and 2 in one group and 3 in another sum to 6.
    for (tl_int32 m = 0; m < group.memberCount && m < ItemLotGroup::kMaxMembers; ++m) sum += group.members[m].count;
  }
  return sum;
}

bool ChrRuleDamageLinks::CountHumanityDrop(const ParamRowRef& area, SoloEventFlags& flags, tl_int32 points) {
  if (!area.row || points <= 0) return false;
  // The points are added before the threshold is tested, so they stay counted when the level is
  // not reached. A call raises the level once at most, however many points it brings.
  AddAreaCount(area, flags, points);
  if (!IsAreaLevelReached(area, flags)) return false;
  RaiseAreaLevel(area, flags);
  return true;
}

void ChrRuleDamageLinks::GrantHumanityDrop(ChrIns& chr) {
  if (!HumanityDropSwitch) return;
  PlayerIns* player = WorldChrManImp::FindLocalPlayer();
  // The player and area tests come before the draw, so a kill refused here neither draws from the
  // lot nor moves the area's counter.
  if (!player || player->hp <= 0) return;
  ParamRowRef area;
  if (!SoloSetRowRef(area, kSoloGameAreaParam, GetAreaRowIdOfChr(chr.playRegionId)) || !area.row) return;
  const tl_int32 points = SumHumanityLot(chr);
  AreaCounterFlags flags(ZarnEventFlagManImp::GetInstance());
  if (CountHumanityDrop(area, flags, points)) player->GrantKillHeroPoint(&chr);
}

void ChrRuleDamageLinks::ShowDamageNumber(ChrIns& chr, tl_int32 damage) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->AddEnemyGaugeDamage(static_cast<tl_int32>(chr.GetHandle()), damage);
}

bool ChrRuleDamageLinks::AddBossBarDamage(ChrIns& chr, tl_int32 damage, bool add) {
  MenuMan* menu = MenuMan::GetInstance();
  const tl_int32 handle = static_cast<tl_int32>(chr.GetHandle());
  // A handle of -1 is never looked up and counts as having no bar.
  MenuMan::BossGauge* bar = menu && handle != -1 ? menu->GetBossGauge(menu->FindBossGauge(handle)) : nullptr;
  if (!bar) return false;
  // With add false nothing changes, and the result only tells whether the character has a boss
  // bar.
  if (add) {
    bar->ownDamage += damage;
    bar->fifth = 1;
  }
  return true;
}

namespace {
// Both sinks start null, so the two reports do nothing until one is installed. They are plain
// pointers without a lock, which fits the main-thread rule.
DamageDirectionSink g_damageDirectionSink = nullptr;
HitReportSink g_hitReportSink = nullptr;
}  // namespace

void SetDamageDirectionSink(DamageDirectionSink sink) { g_damageDirectionSink = sink; }
DamageDirectionSink GetDamageDirectionSink() { return g_damageDirectionSink; }
void SetHitReportSink(HitReportSink sink) { g_hitReportSink = sink; }

void ChrRuleDamageLinks::ReportHit(ChrIns& chr, ChrIns* attacker, const ChrHitRecord& hit) {
  // The immunity answer is asked at the moment of the report, and only when a sink is there to
  // receive it.
  if (g_hitReportSink) g_hitReportSink(chr, attacker, hit, RefusesHits(chr));
}

void ChrRuleDamageLinks::ShowDamageDirection(const tl_float32 from[4], const tl_float32 to[4]) {
  if (!g_damageDirectionSink) return;
  // Source minus victim, not normalised: a blow from (5, 0, 2) on a character at (2, 0, 2) gives
  // (3, 0, 0), so the length is the distance between them.
  const tl_float32 toward[3] = {from[0] - to[0], from[1] - to[1], from[2] - to[2]};
  g_damageDirectionSink(toward, 1.0f);
}

}  // namespace NS_ZARN
