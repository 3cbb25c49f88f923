// A character's vital values: every change of HP, MP, stamina, status resistances,
// super armour and HeroPoint goes through these clamped setters, with the debug and
// event switches that stop a value from falling.
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/ChrFrameLinks.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrRules.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/GameRule/MenuRefSpecialEffect.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/StatusRules.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

ChrFrameLinks g_frameBase;
ChrFrameLinks* g_frame = nullptr;

// Bits of the character's flag bytes read here.
constexpr tl_uint8 kDebugNoDead = 0x20;
// Freezes hp in SetHp and ZeroHp, against healing as well as damage.
constexpr tl_uint8 kDebugNoDamage = 0x40;
constexpr tl_uint8 kDebug2NoStaminaConsume = 0x04;
constexpr tl_uint8 kDebug2NoMpConsume = 0x08;
constexpr tl_uint8 kEventNoDead = 0x02;
constexpr tl_uint8 kEventNoDamage = 0x04;

// The status build-up of a special-effect row: four i32 amounts, and the immunity bits
// (by status index) and the blocking bit of byte 353.
constexpr tl_uint32 kBuildupAt = 204;
constexpr tl_uint32 kImmunityByte = 353;
constexpr tl_uint8 kImmunityBits[4] = {0x04, 0x08, 0x10, 0x20};
constexpr tl_uint8 kBlockingBit = 0x40;

bool HasState(const SpecialEffect* list, tl_int32 kind) { return list && list->HasActiveState(kind); }

// Only active entries count, so an effect that is listed but not active grants no immunity. A null
// list has no bits.
bool AnyActiveRowBit(const SpecialEffect* list, tl_uint32 at, tl_uint8 bit) {
  if (!list) return false;
  for (const SpecialEffectEntry* e = list->GetHead(); e; e = e->next) {
    if (e->IsActive() && (e->row.U8(at, 0) & bit)) return true;
  }
  return false;
}

// The cast drops the fraction toward zero: a rate of 1.5 on a base of 101 gives 151.
tl_int32 Trunc(tl_float32 rate, tl_int32 base) { return static_cast<tl_int32>(rate * static_cast<tl_float32>(base)); }

}  // namespace

// The base object answers until a replacement is set, and setting null brings it back, so callers
// can use the reference without a test.
ChrFrameLinks& GetChrFrameLinks() { return g_frame ? *g_frame : g_frameBase; }
void SetChrFrameLinks(ChrFrameLinks* links) { g_frame = links; }

namespace {
const ChrAiThinkHooks* g_aiThinkHooks = nullptr;
}  // namespace

// Keeps the pointer, not a copy, so the table must stay alive for as long as it is installed.
void SetChrAiThinkHooks(const ChrAiThinkHooks* hooks) { g_aiThinkHooks = hooks; }

// This and the three calls below do nothing, or return null, unless the table, the wanted function
// and the think or manipulator pointer are all present.
void* ChrFrameLinks::GetAiThink(ChrManipulator* ai) {
  return g_aiThinkHooks && g_aiThinkHooks->getThink && ai ? g_aiThinkHooks->getThink(ai) : nullptr;
}

void ChrFrameLinks::SetAiThinkMode(void* think, tl_uint32 mode) {
  if (g_aiThinkHooks && g_aiThinkHooks->setMode && think) g_aiThinkHooks->setMode(think, mode);
}

void ChrFrameLinks::RaiseAiThinkFlag(void* think) {
  if (g_aiThinkHooks && g_aiThinkHooks->raiseFlag && think) g_aiThinkHooks->raiseFlag(think);
}

void ChrFrameLinks::NotifyAiThinkObject(void* think, void* object) {
  if (g_aiThinkHooks && g_aiThinkHooks->notifyObject && think) g_aiThinkHooks->notifyObject(think, object);
}

// Clamps to 0..maxHp, then lifts a result of 0 to 1 if anything forbids death. From hp 30 a change
// of -50 asks for -20, stores 0, and ends at 1 for a character whose death is blocked. The second
// half also runs when the no-damage switches kept the value from being stored.
void ChrIns::SetHp(tl_int32 value) {
  const ChrDebugSwitches& sw = GetChrDebugSwitches();
  if (!(debugFlags & kDebugNoDamage) && !sw.allNoDamage) hp = value < 0 ? 0 : (value < maxHp ? value : maxHp);
  if (hp > 0) return;
  if ((eventFlags & kEventNoDead) || GetChrFrameLinks().IsDeathBlocked(ctrl) || IsNoDead()) hp = 1;
  if (HasState(specialEffect, 143)) hp = 1;
  if (sw.allNoDead) hp = 1;
}

bool ChrIns::IsNoDead() const {
  const ChrDebugSwitches& sw = GetChrDebugSwitches();
  if (sw.allNoDead || (debugFlags & kDebugNoDead)) return true;
  // The player switch and state 235 protect the local player only; the tests above hold for any
  // character.
  return IsLocalPlayer() && (sw.playerNoDead || HasState(specialEffect, 235));
}

bool ChrIns::CannotDie() const {
  return (eventFlags & kEventNoDead) || GetChrFrameLinks().IsDeathBlocked(ctrl) || IsNoDead();
}

// The switches refuse only a falling value, so MP can still be restored while consumption is off.
void ChrIns::SetMp(tl_int32 value) {
  if (value < mp && ((debugFlags2 & kDebug2NoMpConsume) || GetChrDebugSwitches().allNoMpConsume)) return;
  mp = value < 0 ? 0 : (value < maxMp ? value : maxMp);
}

void ChrIns::SetStamina(tl_int32 value) {
  if (value < stamina && ((debugFlags2 & kDebug2NoStaminaConsume) || GetChrDebugSwitches().allNoStaminaConsume)) {
    return;
  }
  // Stamina may be overdrawn down to -50: a cost of 40 at stamina 10 leaves -30, which must be
  // recovered before the value is positive again.
  stamina = value < -50 ? -50 : (value < maxStamina ? value : maxStamina);
}

// Writes hp directly, past the floors of 1 in SetHp, so the no-dead switches and a blocked death
// do not stop it; only the no-damage switches do.
void ChrIns::ZeroHp() {
  if ((debugFlags & kDebugNoDamage) || GetChrDebugSwitches().allNoDamage) return;
  hp = maxHp < 0 ? maxHp : 0;
}

// The event tests drop losses only; a positive delta always reaches SetHp.
void ChrIns::ChangeHp(tl_uint8 flag, tl_int32 delta) {
  if (delta < 0 && ((eventFlags & kEventNoDamage) || IsUntargetableByEvent(flag != 0))) return;
  SetHp(hp + delta);
}

// Computes the maximum, then hands any growth of the gain base to the current hp. With base 1000,
// both products 1.5, an old hpGainBase of 1000 and hp 800, maxHp becomes 1500, the gain is 500 and
// hp ends at 1300. A remote player's values are left as they are.
void ChrIns::RecalcMaxHp() {
  const tl_int32 base = GetBaseMaxHp();
  if (IsRemotePlayer()) return;
  const tl_float32 rateA = specialEffect ? specialEffect->GetRateProductA() : 1.0f;
  const tl_int32 m = Trunc(rateA, base);
  maxHp = m < 1 ? 1 : m;
  // Set directly and not through SetHp, so hp comes down to a lowered maximum even while the
  // no-damage switches are on.
  hp = hp < 0 ? 0 : (hp < maxHp ? hp : maxHp);
  const tl_int32 newBase = Trunc(MenuRefSpecialEffect::GainRateProductA(specialEffect), base);
  const tl_int32 gain = newBase - hpGainBase;
  // Stored on every pass, also when it fell, so that the same growth is not paid out again on the
  // next one.
  hpGainBase = newBase;
  if (gain > 0) SetHp(hp + gain);
}

void ChrIns::RecalcMaxMp() {
  const tl_int32 base = GetBaseMaxMp();
  if (IsRemotePlayer()) return;
  const tl_float32 rateB = specialEffect ? specialEffect->GetRateProductB() : 1.0f;
  // Follows RecalcMaxHp, but without its minimum of 1: a small enough rate can leave maxMp at 0.
  maxMp = Trunc(rateB, base);
  mp = mp < 0 ? 0 : (mp < maxMp ? mp : maxMp);
  const tl_int32 newBase = Trunc(MenuRefSpecialEffect::GainRateProductB(specialEffect), base);
  const tl_int32 gain = newBase - mpGainBase;
  mpGainBase = newBase;
  if (gain > 0) SetMp(mp + gain);
}

void ChrIns::RecalcMaxStamina() {
  const tl_int32 old = maxStamina;
  const tl_int32 base = GetBaseMaxStamina();
  if (!IsRemotePlayer()) {
    const tl_float32 rateS = specialEffect ? specialEffect->GetCycleScaledRateProduct() : 1.0f;
    maxStamina = Trunc(rateS, base);
    stamina = stamina < -100 ? -100 : (stamina < maxStamina ? stamina : maxStamina);
  }
  const tl_int32 gain = base - old;
  if (gain > 0) SetStamina(stamina + gain);
}

void ChrIns::RecalcVitalMaxima() {
  // A dead character is skipped, since the gain paid out in RecalcMaxHp could otherwise raise hp
  // above 0 again.
  if (hp <= 0) return;
  RecalcMaxHp();
  RecalcMaxMp();
  RecalcMaxStamina();
}

// Uses the same two products as the maxima: A, which scales HP, scales the equip weight, and B,
// which scales MP, scales the fixed 10000, so B = 1.5 gives 15000. A character without player data
// has no limits to refresh.
void ChrIns::RefreshWeightLimits() {
  PlayerGameData* data = GetPlayerGameData();
  if (!data) return;
  const tl_float32 rateA = specialEffect ? specialEffect->GetRateProductA() : 1.0f;
  const tl_float32 rateB = specialEffect ? specialEffect->GetRateProductB() : 1.0f;
  data->weightLimits.maxEquipWeight = rateA * CalcMaxEquipWeight(&data->param);
  data->weightLimits.inventoryWeightLimit = rateB * 10000.0f;
}

void ChrIns::AddHeroPoint(tl_int32 delta) {
  PlayerGameData* data = GetPlayerGameData();
  if (!data) return;
  // Runs before the clamp, so a gain is reported even when the count already stands at 99.
  if (delta > 0) OnHeroPointGained();
  ChrFrameLinks& links = GetChrFrameLinks();
  // Summed in 64 bits so that a large delta cannot overflow before the clamp: 95 + 10 is stored as
  // 99.
  const tl_int64 v = static_cast<tl_int64>(links.GetHeroPoint(data)) + delta;
  links.SetHeroPoint(data, static_cast<tl_int32>(v < 0 ? 0 : (v > 99 ? 99 : v)));
}

// Returns the value as stored after clamping to 0..resistMax. An index outside 0..3 writes nothing
// and returns 0.
tl_int32 ChrIns::SetResist(tl_int32 i, tl_int32 v) {
  if (i < 0 || i > 3) return 0;
  resist[i] = v < 0 ? 0 : (v < resistMax[i] ? v : resistMax[i]);
  return resist[i];
}

// Resistances count down from resistMax, and a status triggers at 0. True tells
// AddSpecialEffectEntry to take the entry out again, false to leave it. With resist 100, a
// build-up of 40, scale 1 and a resist rate of 25, the amount is 30 and resist falls to 70, so the
// entry is removed.
bool ChrIns::ApplyStatusBuildup(tl_int32 effectId, tl_int32 source, tl_float32 scale) {
  const SpEffectParamRef ref(effectId);
  if (!ref.row) return false;
  const tl_int32 kind = ref.row.U8(SpEffectField::kStateKind, 0);
  tl_int32 index;
  bool resisted = true;
  switch (kind) {
    case 2: index = 0; break;
    case 5: index = 1; break;
    case 6: index = 2; break;
    case 116: index = 3; break;
    // Kind 118 draws on the same resistance as 116, but ignores the resist rate and returns before
    // the trigger test, so its entry stays and never triggers the status here.
    case 118: index = 3, resisted = false; break;
    // Touches no resistance: the entry is dropped unless an active effect carries the blocking
    // bit.
    case 132: return !AnyActiveRowBit(specialEffect, kImmunityByte, kBlockingBit);
    default: return false;
  }
  // An immune character takes no build-up, and true has the entry removed.
  if (AnyActiveRowBit(specialEffect, kImmunityByte, kImmunityBits[index])) return true;
  const tl_int32 buildup = ref.row.S32(kBuildupAt + 4u * static_cast<tl_uint32>(index), 0);
  tl_int32 amount = static_cast<tl_int32>(static_cast<tl_float32>(buildup) * scale);
  if (resisted) {
    const tl_float32 factor = 1.0f - GetStatusResistRate(source, index) * 0.01f;
    // Only a positive amount is reduced, and a rate above 100 stops at 0 instead of healing. A
    // negative amount keeps its size and raises the resistance.
    if (amount > 0) {
      const tl_int32 a = static_cast<tl_int32>(static_cast<tl_float32>(amount) * factor);
      amount = a < 0 ? 0 : a;
    }
  }
  SetResist(index, resist[index] - amount);
  if (kind == 118) return false;
  if (resist[index] > 0) return true;
  OnStatusTriggered(index);
  // Refilled after the trigger, so the next build-up starts from the full maximum.
  SetResist(index, resistMax[index]);
  return false;
}

// Adds the entry first and lets the build-up decide whether it stays, so the new row is already in
// the list when the immunity bits are read. True means added and kept. A null source is recorded
// as handle -1.
bool ChrIns::AddSpecialEffectEntry(tl_int32 effectId, tl_int32 argument, ChrIns* target, ChrIns* source,
                                   tl_int32 buildupSource, tl_float32 rateA, tl_float32 rateB, tl_float32 scale) {
  (void)argument;
  if (effectId <= 0 || !target || !target->specialEffect) return false;
  const tl_int32 index =
      target->specialEffect->AddEffect(effectId, rateA, rateB, source ? source->GetHandle() : -1, false, 1.0f, false);
  if (index < 0) return false;
  if (target->ApplyStatusBuildup(effectId, buildupSource, scale)) {
    target->specialEffect->RemoveEntryAt(index);
    return false;
  }
  return true;
}

void ChrIns::AddOwnSpecialEffect(tl_int32 argument, tl_int32 effectId) {
  AddSpecialEffectEntry(effectId, argument, this, this, -1, 1.0f, 1.0f, 1.0f);
}

// Goes straight to the list: no status build-up runs, so the entry is not taken out again as in
// AddSpecialEffectEntry.
void ChrIns::AddSpecialEffectScaled(tl_int32 effectId, tl_float32 scale) {
  if (!specialEffect) return;
  specialEffect->AddEffect(effectId, 1.0f, 1.0f, -1, false, scale, false);
}

void ChrIns::AddSpecialEffectAged(tl_int32 effectId, tl_uint32 now, tl_float32 scale) {
  const tl_uint32 tick = static_cast<tl_uint32>(effectSyncTick);
  if (!specialEffect || now < tick) return;
  AddSpecialEffectScaled(effectId, scale);
  // Signed 64-bit arithmetic lets the result go negative once now is past the span; the effect is
  // then added but not advanced. With tick 1000, span 500 and now 1200, 300 remain and the entries
  // advance by 4.8.
  const tl_int64 remaining =
      static_cast<tl_int64>(tick) + static_cast<tl_uint32>(effectSyncSpan) - static_cast<tl_int64>(now);
  if (remaining > 0) specialEffect->AdvanceEntriesWithId(effectId, static_cast<tl_float32>(remaining * 16) / 1000.0f);
}

tl_float32 ChrIns::GetSuperArmorMaxTotal() const {
  const tl_int32 bonus = specialEffect ? specialEffect->SumState155Value() : 0;
  return GetSuperArmorMax() + static_cast<tl_float32>(bonus);
}

// recoverTime doubles as a state: from 0 up it counts down and refills at the end, between -1 and
// 0 it rests, and at -1 or less it refills on every update. Starting at 0.05 with dt 0.03, the
// second update reaches -0.01, refills, and leaves the timer at rest.
void ChrIns::UpdateSuperArmor(tl_float32 dt) {
  ChrFrameLinks& links = GetChrFrameLinks();
  if (links.GetExtraSuperArmor(ctrl) < 0.0f) ExtraSADurability = 0.0f;
  const tl_float32 max = GetSuperArmorMaxTotal();
  // Tests the flag as the previous update left it, so a new break is first handled one update
  // later. The armour then stays broken until the controller lets go, and is refilled at once.
  if (saBreakPrev) {
    if (!links.IsBreakHeld(ctrl)) {
      saBreak = 0;
      SADurability = max;
    }
  } else {
    const tl_float32 t = recoverTime;
    if (t >= 0.0f) {
      recoverTime = t - dt;
      if (recoverTime <= 0.0f) SADurability = max;
    } else if (t <= -1.0f) {
      SADurability = max;
    } else if (max != saMaxLast) {
      recoverTime = GetSuperArmorRecoverTime();
    }
  }
  saBreakPrev = saBreak;
  saMaxLast = max;
}

// Gives the offset that ApplyMagicRefEffect adds to an effect id; 0 selects the base row.
tl_int32 ChrIns::GetStatusRank(tl_int32 kind) const {
  switch (kind) {
    case 1:
      if (HasState(specialEffect, 106)) return 1;
      return HasState(specialEffect, 107) ? 2 : 0;
    case 2:
      // States 138 to 141 give ranks 1 to 4, and the lowest active one wins: with 139 and 141 both
      // active the rank is 2.
      for (tl_int32 i = 0; i < 4; ++i) {
        if (HasState(specialEffect, 138 + i)) return i + 1;
      }
      return 0;
    case 3:
    case 4:
    case 5: {
      // Kinds 3, 4 and 5 stand for vow types 8, 6 and 5. Points in a vow count only while the
      // character is in it.
      static const tl_int32 kVow[3] = {8, 6, 5};
      const tl_int32 type = kVow[kind - 3];
      if (GetVowType() != type) return 0;
      return GetVowRank(static_cast<tl_uint8>(GetVowPoints(type)));
    }
    default:
      return 0;
  }
}

// Damage uses up SADurability first and the remainder comes off the extra pool; a break needs both
// at 0. With 50 left, an extra of 25 and a hit of 30 * 2, the rest is -10 and the extra falls to
// 15 without a break. A second such hit takes the extra to 0 and breaks.
void ChrIns::ApplySuperArmorDamage(const SuperArmorHit& hit) {
  const tl_float32 max = GetSuperArmorMaxTotal();
  const tl_float32 cur = SADurability < max ? SADurability : max;
  if (cur >= 0.0f && !hit.isThrow) {
    const tl_float32 rest = cur - static_cast<tl_float32>(hit.damage) * hit.multiplier;
    bool broke = false;
    tl_float32 extra = ExtraSADurability;
    if (rest <= 0.0f && extra >= 0.0f) {
      extra = extra + rest;
      if (extra <= 0.0f) {
        extra = 0.0f;
        broke = true;
      }
    }
    recoverTime = GetSuperArmorRecoverTime();
    SADurability = rest < 0.0f ? 0.0f : (rest < max ? rest : max);
    ExtraSADurability = extra;
    if (broke) {
      // Puts the timer in its resting range, so no countdown refills the armour while it is
      // broken.
      recoverTime = -0.01f;
      saBreak = 1;
      const NpcParamRef* npc = GetNpcParamRef();
      const tl_float32 distance = npc && npc->row ? GetChrFrameLinks().GetBreakKnockback(*npc) : 0.0f;
      if (distance > 0.0f && hit.knockbackDistance) *hit.knockbackDistance = distance;
    }
  }
  // Stands outside the damage test, so it also breaks on a throw, and it sets no knockback
  // distance.
  if (hit.forceBreak) {
    recoverTime = -0.01f;
    saBreak = 1;
  }
}

bool ChrIns::HasMagicUses(tl_int32 magicId, tl_int32 n) const {
  const PlayerGameData* data = GetPlayerGameData();
  return data && GetChrFrameLinks().HasMagicUses(data, magicId, n);
}

tl_int32 ChrIns::ChangeMagicUses(tl_int32 delta, tl_int32 magicId) {
  PlayerGameData* data = GetPlayerGameData();
  if (!data) return 0;
  // Returns 0, as for a character without player data, so a caller cannot tell a suppressed use
  // from a missing one.
  if (delta < 0 && GetChrDebugSwitches().allNoMagicQtyConsume) return 0;
  return GetChrFrameLinks().AddMagicUses(data, magicId, delta);
}

}  // namespace NS_ZARN
