// The steps of a hit that live with the character: whether a hit is taken at all, its
// HP, stamina and special-effect part, the knockback split between victim and
// attacker, the hit stop that freezes the attacker, the set-up of a throw and the
// report of the damage to the HUD.
#include <cmath>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Task/DamageManHooks.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ThrowNode.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

// Draws from GameMan's generator, or from a function-local one while no GameMan exists, so a
// caller gets a number either way.
tl_uint32 StepSharedNumber() {
  static SimpleRandom fallback;
  GameMan* game = GameMan::GetInstance();
  return game ? game->RandomUInt32() : fallback.Next();
}

// a - b within the 32-bit range.
tl_int32 StepSub(tl_int32 a, tl_int32 b) {
  // The difference is taken in 64 bits because a 32-bit one could overflow: -2000000000 minus
  // 1000000000 is held at -2147483647. The floor lies one above the smallest tl_int32, so a result
  // can still be negated.
  const tl_int64 d = static_cast<tl_int64>(a) - static_cast<tl_int64>(b);
  return d > 2147483647 ? 2147483647 : (d < -2147483647 ? -2147483647 : static_cast<tl_int32>(d));
}

// A NaN fails both comparisons and comes back unchanged.
tl_float32 StepClamp01(tl_float32 v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

// With a null attacker the boss-bar branch of ChrIns::ReportDamageToHud adds no damage, so this
// call can lead only to a damage number.
void ChrUpdateLinks::ReportDamageToHud(ChrIns& chr, tl_int32 damage) { chr.ReportDamageToHud(nullptr, damage, false, false); }

void ChrUpdateLinks::ReleaseBulletsOfOwner(ChrIns& chr) {
  const BulletManHooks* hooks = GetBulletManHooks();
  if (hooks && hooks->releaseBulletsOfOwner) hooks->releaseBulletsOfOwner(static_cast<tl_uint32>(chr.GetHandle()));
}

// Tests run in order and the first refusal ends them; true means the hit goes on. It is not a pure
// query: an accepted hit may also change a state bit on the attacker.
bool ChrIns::AcceptsHitFrom(ChrIns* victim, ChrIns* attacker, const ChrHitRecord& hit, bool skipTeam) {
  if (!victim) return false;
  const WorldChrEntry* e = victim->GetEntry();
  // A victim without an entry is not refused for that; the entry and action-flag tests are simply
  // passed over.
  if (e && (e->IsHidden() || e->state != WorldChrEntry::kStateActive)) return false;
  if (victim->IsUnavailable()) return false;
  const ChrActionFlagBlock* block = e ? e->actionFlags : nullptr;
  if (block) {
    // Bit 31 of the second word refuses every hit, while bit 4 of the first still lets hits from
    // events through.
    if (block->actionFlags[1] & 0x80000000u) return false;
    if ((block->actionFlags[0] & 0x10u) && !hit.fromEvent) return false;
  }
  ChrDamageLinks& links = GetChrDamageLinks();
  if (links.RefusesHits(*victim)) return false;
  // skipTeam swaps the hostility test for a refusal of four character types. Without skipTeam and
  // without an attacker, no team test is made.
  if (skipTeam) {
    const tl_int32 t = victim->GetChrType();
    if (t == 3 || t == 4 || t == 10 || t == 11) return false;
  } else if (attacker && !links.IsTeamHostile(*victim, *attacker)) {
    return false;
  }
  // The low bit of the draw lets about half of the accepted hits copy the attacker's action bit 6
  // to its hit state. The draw stands before the attacker test, so a number is used up even when
  // attacker is null; swapping the operands would shift the shared sequence.
  if ((StepSharedNumber() & 1) == 0 && attacker) {
    const WorldChrEntry* ae = attacker->GetEntry();
    const bool bit6 = ae && ae->actionFlags && (ae->actionFlags->actionFlags[0] & 0x40u);
    links.SetHitStateBit2(*attacker, bit6);
  }
  return true;
}

// Besides changing the victim, this marks noReaction and noReactionZero in the record.
// ApplyKnockback reads both, so it has to run after this. noHp holds back the HP change and the
// stamina loss, but death checks, effects and wear still run.
void ChrIns::ApplyHitDamage(ChrIns* attacker, ChrHitRecord& hit, bool noHp) {
  ChrDamageLinks& links = GetChrDamageLinks();
  const ChrDebugSwitches& sw = GetChrDebugSwitches();
  const bool zero = !hit.AnyAttackValue();
  // 2
  if (!(debugFlags & 0x40) && !sw.allNoDamage) {
    // In throw node states 3 and 4 the HP change is held back, yet the checks for zero HP below
    // still take place.
    const bool thrown = throwNode && (throwNode->state == 3 || throwNode->state == 4);
    if (!noHp && !thrown) {
      // The change stays within the 32-bit range of hp + change.
      const tl_int64 wanted = -static_cast<tl_int64>(hit.hpDamage);
      // Negative hpDamage heals. With hp at 100 the room is 2147483547, so a larger gain is cut to
      // that and hp + change cannot overflow. An hp below zero counts as zero here.
      const tl_int64 room = 2147483647LL - (hp > 0 ? hp : 0);
      ChangeHp(hit.fromEvent, static_cast<tl_int32>(wanted > room ? room : (wanted < -2147483647LL ? -2147483647LL : wanted)));
      SetDamageRatio(hit.hpDamage);
    }
    // Runs before the CannotDie test, so it is called even for a character that is then put back
    // to 1 HP.
    if (hp <= 0) Hook30(0);
    if (CannotDie()) {
      if (hp <= 0) SetHp(1);
    } else if (hp <= 0) {
      // Marks a blow of at least one and a half times the full HP: with maxHp 1000 it takes 1500
      // damage, however little HP was left.
      if (static_cast<tl_float32>(hit.hpDamage) >= 1.5f * static_cast<tl_float32>(maxHp)) stateFlags3 |= 0x40;
      // A death without an attacker leaves the earlier killerHandle in place.
      if (attacker) killerHandle = attacker->GetHandle();
      if (hit.recordKind == ChrHitRecord::kKindThroughImmunity) links.SetDeathWordBit2(*this);
    }
  }
  // 3
  const WorldChrEntry* e = entry;
  // Any one of the three conditions suppresses the reaction. The mark is only set here, not
  // cleared, so one made earlier in the record survives.
  const bool bit26 = e && e->actionFlags && (e->actionFlags->actionFlags[0] & (1u << 26));
  if (bit26 || (stateFlags2 & 0x01) || IsUntargetable(hit.fromEvent != 0)) hit.noReaction = 1;
  // 4
  if (links.NpcNoReactionOnZero(*this) && hit.hpDamage <= 0) hit.noReactionZero = 1;
  // 5
  if (hit.staminaDamage > 0) {
    if (!noHp) SetStamina(StepSub(stamina, hit.staminaDamage));
    // The refill comes after the loss and ignores noHp, so a non-player ends at full stamina. It
    // still needs a staminaDamage above zero.
    if ((hit.staminaRefill[0] || hit.staminaRefill[1]) && !IsLocalPlayer() && !IsRemotePlayer()) SetStamina(maxStamina);
  }
  // 6
  for (tl_int32 id : hit.effectIds) {
    // Ids of zero or less are empty slots.
    if (id <= 0) continue;
    // An effect meant for the attacker is dropped when there is none. On the attacker the third
    // factor goes in as it is; on the victim it is scaled by superArmorMultiplier.
    if (links.EffectAppliesToAttacker(id)) {
      if (attacker) {
        attacker->ApplySpecialEffect(id, attacker, hit.isThrow, hit.effectFactors[0], hit.effectFactors[1],
                                     hit.effectFactors[2], false);
      }
    } else {
      ApplySpecialEffect(id, attacker, hit.isThrow, hit.effectFactors[0], hit.effectFactors[1],
                         hit.effectFactors[2] * hit.superArmorMultiplier, false);
    }
  }
  // 7
  if (attacker) {
    // A negative result means no effect was selected. Id 0 is accepted here, unlike in the list
    // above.
    const tl_int32 selected = links.FindSelectedEffect(*attacker, hit.effectSelector);
    if (selected >= 0) {
      ApplySpecialEffect(selected, attacker, hit.isThrow, hit.effectFactors[0], hit.effectFactors[1],
                         hit.effectFactors[2] * hit.superArmorMultiplier, false);
    }
  }
  // 8: the local player's equipment wears
  if (!zero && IsLocalPlayer()) {
    // Throws and other hits wear different things, and each has its own opt-out flag in the
    // record.
    if (hit.isThrow) {
      if (!hit.noWear) links.WearEquipment(*this, hit.itemByte);
    } else if (!hit.noWearArmour) {
      links.WearArmour(*this);
    }
  }
  // 9
  if (hit.hpDamage > 0 && hit.recordKind == ChrHitRecord::kKindThroughImmunity) links.EndEffectsOnHit(*this);
}

// Splits one knockback distance: the victim's resistance decides how much it travels, and what is
// left can push the attacker back. The hit reaction at the end depends on skipReaction alone.
void ChrIns::ApplyKnockback(ChrIns* attacker, ChrHitRecord& hit, bool skipPush, bool skipReaction) {
  ChrDamageLinks& links = GetChrDamageLinks();
  if (!skipPush && !hit.noReaction && !hit.noReactionZero && GetWorldChrManDbg().newKnockBackMode) {
    const tl_int32 level = links.GetEffectiveDamageLevel(*this, hit);
    // Damage level 0 outside a throw counts as full resistance, so push becomes 0 and the whole
    // distance is left for the attacker.
    const tl_float32 resist = (level == 0 && !hit.isThrow) ? 1.0f : StepClamp01(links.GetKnockbackResistance(*this, hit));
    tl_float32 facing = 1.0f;
    tl_float32 dir[4] = {hit.direction[0], 0.0f, hit.direction[2], 0.0f};
    {
      const tl_float32 len = std::sqrt(dir[0] * dir[0] + dir[2] * dir[2]);
      // The push is horizontal. A zero-length direction stays zero instead of being divided by
      // zero.
      if (len > 0.0f) dir[0] /= len, dir[2] /= len;
    }
    if (attacker) {
      tl_float32 front[4] = {0, 0, 1, 0};
      attacker->GetFrontDirection(front);
      // The facing test uses the full direction with its height, unlike the flattened dir.
      tl_float32 n[3] = {hit.direction[0], hit.direction[1], hit.direction[2]};
      const tl_float32 len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      if (len > 0.0f) n[0] /= len, n[1] /= len, n[2] /= len;
      const tl_float32 d = n[0] * front[0] + n[1] * front[1] + n[2] * front[2];
      // The squared cosine scales the distance: d of 0.8 gives 0.64, while 0.5 gives 0.25 and is
      // raised to 0.4. The sign is tested separately because squaring would make a backward hit
      // look like a forward one.
      facing = d * d;
      if (d < 0.0f || facing < 0.4f) facing = 0.4f;
    }
    const tl_float32 distance = hit.knockbackDistance * facing;
    // With distance 2, resist 0.25 and a time factor of 1, the victim gets 1.5 and 0.5 remains for
    // the attacker.
    const tl_float32 push = (1.0f - resist) * distance * hit.knockbackTimeFactor;
    if (level != 0) links.StartKnockback(*this, dir, push);
    if (attacker && hit.attackObjectKind == 1) {
      const tl_float32 t = links.GetRecoilTime(*attacker);
      // The time is a divisor further down, so zero must not get past this point.
      if (t > 0.0f) {
        if (hit.isThrow) {
          // A throw does not push the attacker now: the full distance, not the remainder, is
          // handed over with the time.
          links.StoreThrowHold(*this, attacker->GetHandle(), distance, t);
        } else {
          tl_float32 rest = distance - push;
          if (rest < 0.0f) rest = 0.0f;
          if (rest > 0.0f) {
            const tl_float32 back[4] = {-dir[0], 0.0f, -dir[2], 0.0f};
            // Spreads the remainder over the recoil time: 0.5 over 0.25 gives a speed of 2.
            const tl_float32 speed = rest / t > 0.0f ? rest / t : 0.0f;
            links.PushAttackerBack(*attacker, back, rest, speed, t);
          }
        }
      }
    }
  }
  if (!skipReaction) links.StartHitReaction(*this, hit);
}

// Arms the freeze that UpdateHitStop plays out on the attacker. It enters at phase 2, the full
// stop, without the slow-down of phase 1.
void ChrIns::StartHitStop(ChrIns* attacker, ChrHitRecord& hit) {
  if (!attacker || !hit.AnyAttackValue()) return;
  ChrDamageLinks& links = GetChrDamageLinks();
  const WorldChrManDbgImp& dbg = GetWorldChrManDbg();
  // The byte belongs to the victim: 0 turns hit stop off unless the test switch is on, 1 applies
  // the debug factor, and other values use the attack's time unscaled.
  const tl_int32 k = links.GetNpcHitStopByte(*this);
  if (k == 0 && !dbg.hitStopTest) return;
  const tl_float32 h = links.GetAttackHitStopTime(hit.attackId, hit.attackTableKind);
  const tl_float32 s = h * (k == 1 ? dbg.hitStopFactor : 1.0f);
  // Written as a negated comparison so that a NaN also leaves here.
  if (!(s > 0.0f)) return;
  // The attack's time sets the length of the recovery in phase 3; the length of the freeze itself
  // comes from hitStopHoldTime.
  attacker->hitStopEnd = s;
  attacker->hitStopTimer = dbg.hitStopHoldTime;
  attacker->hitStopPhase = 2;
  // Longer stops pick another id: 0.05 keeps 10, 0.08 gives 11 and 0.11 gives 12.
  tl_int32 vibration = 10;
  if (dbg.hitStopTest) {
    vibration = dbg.hitStopVibrationId;
  } else if (s >= 0.11f) {
    vibration = 12;
  } else if (s >= 0.07f) {
    vibration = 11;
  }
  links.PadRumble(vibration);
  hit.rumblePlayed = 1;
}

// Turns the frame's dt into effectiveDt: phase 1 slows down, phase 2 stands still, phase 3 speeds
// up again and phase 0 passes dt through. At most one phase change happens per call, and time
// overrun in one phase is not carried into the next.
void ChrIns::UpdateHitStop(tl_float32 dt) {
  const WorldChrManDbgImp& dbg = GetWorldChrManDbg();
  lastDt = dt;
  if (hitStopTimer > 0.0f) hitStopTimer -= dt;
  const tl_float32 end = dbg.hitStopTest ? dbg.hitStopEndTime : hitStopEnd;
  const bool over = hitStopTimer <= 0.0f;
  switch (hitStopPhase) {
    case 1: {
      // The ratio falls from 1 to 0 and is squared: 0.05 left of 0.1 gives a quarter of dt. A
      // start time of zero stops at once.
      const tl_float32 r = dbg.hitStopStartTime > 0.0f ? StepClamp01(hitStopTimer / dbg.hitStopStartTime) : 0.0f;
      effectiveDt = r * r * dt;
      if (over) {
        // Phases without a length are passed over, so the character cannot be left waiting in an
        // empty one.
        if (dbg.hitStopHoldTime > 0.0f) {
          hitStopPhase = 2, hitStopTimer = dbg.hitStopHoldTime;
        } else if (end > 0.0f) {
          hitStopPhase = 3, hitStopTimer = end;
        } else {
          hitStopPhase = 0, hitStopTimer = 0.0f;
        }
      }
      break;
    }
    case 2:
      effectiveDt = 0.0f;
      if (over) {
        if (end > 0.0f) {
          hitStopPhase = 3, hitStopTimer = end;
        } else {
          hitStopPhase = 0, hitStopTimer = 0.0f;
        }
      }
      break;
    case 3: {
      // The mirror of phase 1: with end 0.2 and 0.05 left, r is 0.75 and the character gets 0.5625
      // of dt.
      const tl_float32 r = end > 0.0f ? StepClamp01(1.0f - hitStopTimer / end) : 1.0f;
      effectiveDt = r * r * dt;
      if (over) hitStopPhase = 0, hitStopTimer = 0.0f;
      break;
    }
    default:
      effectiveDt = dt;
      break;
  }
}

// Freezes this character itself, with none of StartHitStop's conditions and no rumble.
void ChrIns::StartHitStopDebug(tl_float32 end) {
  hitStopEnd = end;
  hitStopTimer = GetWorldChrManDbg().hitStopHoldTime;
  hitStopPhase = 2;
}

// Returns true once there is a throw id and an attacker, even if the copy of the hit or a throw
// node could not be had.
bool ChrIns::SetUpThrowFromHit(ChrIns* attacker, ChrHitRecord& hit) {
  ChrDamageLinks& links = GetChrDamageLinks();
  if (hit.throwId <= 0 || !attacker) {
    if (hit.AnyAttackValue()) links.SetHitFlagBit3(*this);
    return false;
  }
  // The record is allocated once and reused; a later throw hit overwrites the earlier one. Keeping
  // a copy means the caller's record need not outlive this call.
  if (!pendingThrowHit) {
    void* memory = TLAllocate(sizeof(ChrHitRecord), 16, TLGetDefaultHeap());
    if (memory) pendingThrowHit = new (memory) ChrHitRecord();
  }
  if (pendingThrowHit) *static_cast<ChrHitRecord*>(pendingThrowHit) = hit;
  ThrowNodeLinks::ThrowParam param;
  const bool hasParam = GetThrowNodeLinks().GetThrowParam(hit.throwId, param);
  if (throwNode) {
    throwNode->pairHandle = attacker->GetHandle();
    throwNode->throwId = hit.throwId;
  }
  // The two nodes point at each other by handle. Only the attacker's node receives escHp, which is
  // 0 without parameters or when the parameter is negative.
  if (ThrowNode* other = attacker->throwNode) {
    other->pairHandle = GetHandle();
    other->throwId = hit.throwId;
    const tl_int32 esc = hasParam ? param.escapeHp : 0;
    other->escHp = static_cast<tl_int16>(esc < 0 ? 0 : esc);
  }
  return true;
}

// ---- position 141

bool ChrIns::TestThrowReaction(ChrIns* attacker, void* record) {
  if (!record || !attacker) return false;
  // The pointer arrives untyped, so the caller must pass a ChrHitRecord.
  ChrHitRecord& hit = *static_cast<ChrHitRecord*>(record);
  ChrDamageLinks& links = GetChrDamageLinks();
  if (hit.attackKind != ChrHitRecord::kThrowAttackKind || !links.IsThrowable(*this)) return false;
  tl_float32 f1[4] = {0, 0, 1, 0};
  tl_float32 f2[4] = {0, 0, 1, 0};
  GetFrontDirection(f1);
  attacker->GetFrontDirection(f2);
  // Below -0.6 the two fronts are more than about 127 degrees apart, so the characters roughly
  // face each other. Exactly opposite fronts give -1 and pass; a right angle gives 0 and fails.
  if (f1[0] * f2[0] + f1[1] * f2[1] + f1[2] * f2[2] < -0.6f) {
    links.SetThrowPartner(*this, attacker->GetHandle());
    links.StartHitReaction(*this, hit);
    return true;
  }
  return false;
}

bool ChrIns::ResetControllerSlide() {
  GetChrDamageLinks().ResetSlide(*this);
  return true;
}

void ChrIns::ReportDamageToHud(ChrIns* attacker, tl_int32 damage, bool bossOnly, bool suppress) {
  ChrDamageLinks& links = GetChrDamageLinks();
  const bool player = IsLocalPlayer() || IsPlayerIns();
  // This first call adds zero damage; its result only chooses between the boss bar and a plain
  // damage number.
  if (!links.AddBossBarDamage(*this, 0, false)) {
    if (bossOnly) return;
    if (!IsLocalPlayer() && !suppress && !(stateFlags3 & 0x08) && !IsPlayerIns() && damage > 0) {
      links.ShowDamageNumber(*this, damage);
    }
    return;
  }
  // Only damage dealt by the local player to a non-player is added to the bar here.
  if (!player && attacker && attacker->IsLocalPlayer()) links.AddBossBarDamage(*this, damage, true);
}

}  // namespace NS_ZARN
