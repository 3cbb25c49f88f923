// A character's reception of a hit: who in a session computes the damage and who only
// mirrors it, the damage link to another character, guards, throws, the inputs of the
// damage rule, what the hit writes back for the cues and the report, and landing
// damage.
#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/ThrowNode.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Res/Param/Solo/AttackInfo.h"

namespace NS_ZARN {

namespace {

// Answers while g_damage is null, so the hit code can call the links without testing for them.
ChrDamageLinks g_damageBase;
ChrDamageLinks* g_damage = nullptr;

constexpr tl_int32 kSessionHost = 3;
constexpr tl_int32 kSessionClient = 6;
// A damage link may name a character whose own link leads back; the chain stops here.
constexpr tl_int32 kMaxLinkDepth = 4;
// Counts the nested OnHitRecord calls made through links. It is shared by all characters, because
// the chain passes from one to another.
tl_int32 g_linkDepth = 0;

// A character without an effect list counts as having no state.
bool DmgHasState(const ChrIns& chr, tl_int32 kind) {
  const SpecialEffect* list = chr.GetSpecialEffect();
  return list && list->HasActiveState(kind);
}

bool DmgDeadFlag(const ChrIns& chr) {
  const WorldChrEntry* e = chr.GetEntry();
  return e && e->actionFlags && (e->actionFlags->flags & 1) != 0;
}

bool DmgLethalFall(const ChrIns& chr) {
  const WorldChrEntry* e = chr.GetEntry();
  return e && e->actionFlags && (e->actionFlags->flags & 2) != 0;
}

ChrIns* DmgFindChr(tl_int32 handle) {
  if (handle == -1) return nullptr;
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  return man ? man->GetChrInsByHandle(handle) : nullptr;
}

// The attack part of a record: what a linked character's fresh copy takes over.
void DmgCopyAttackPart(const ChrHitRecord& from, ChrHitRecord& to) {
  // Results such as hpDamage, guarded and guardStaminaCost are left out, so the linked character
  // works out its own from the same blow. A new attack input in the record has to be added here
  // too, or linked characters won't receive it.
  for (int i = 0; i < 4; ++i) {
    to.attackValues[i] = from.attackValues[i];
    to.attackRates[i] = from.attackRates[i];
    to.attackFactors[i] = from.attackFactors[i];
  }
  to.staminaDamageBase = from.staminaDamageBase;
  to.staminaDamageFactor = from.staminaDamageFactor;
  to.attackKind = from.attackKind;
  to.attackType = from.attackType;
  to.attackId = from.attackId;
  to.attackTableKind = from.attackTableKind;
  to.behaviorSubId = from.behaviorSubId;
  to.hitPart = from.hitPart;
  to.throwId = from.throwId;
  to.recordKind = from.recordKind;
  to.damageLevel = from.damageLevel;
  to.defenceKind = from.defenceKind;
  to.defenceFactor = from.defenceFactor;
  to.attributeBytes[0] = from.attributeBytes[0];
  to.attributeBytes[1] = from.attributeBytes[1];
  to.unblockable = from.unblockable;
  to.noStamina = from.noStamina;
  to.noRumble = from.noRumble;
  to.unguardable = from.unguardable;
  to.defenceIgnoreAsked = from.defenceIgnoreAsked;
  to.fromEvent = from.fromEvent;
  to.isThrow = from.isThrow;
  to.noWear = from.noWear;
  to.noWearArmour = from.noWearArmour;
  to.itemByte = from.itemByte;
  to.staminaRefill[0] = from.staminaRefill[0];
  to.staminaRefill[1] = from.staminaRefill[1];
  to.heavy = from.heavy;
  for (int i = 0; i < 8; ++i) to.effectIds[i] = from.effectIds[i];
  for (int i = 0; i < 3; ++i) to.effectFactors[i] = from.effectFactors[i];
  to.effectSelector = from.effectSelector;
  to.knockbackDistance = from.knockbackDistance;
  to.knockbackResistValue = from.knockbackResistValue;
  to.knockbackTimeFactor = from.knockbackTimeFactor;
  to.attackObjectKind = from.attackObjectKind;
  to.hitEffectKind = from.hitEffectKind;
  to.hitEffectVariant = from.hitEffectVariant;
  to.strengthIndex = from.strengthIndex;
  to.armorSoundId = from.armorSoundId;
  to.armorEffectId = from.armorEffectId;
  to.hitRadius = from.hitRadius;
}

void DmgSendReport(tl_int32 netSyncId, tl_int32 hpDamage, tl_int32 second, tl_int32 third) {
  tl_uint8 packet[kDamageReportSize];
  WriteDamageReport(packet, netSyncId, hpDamage, second, third);
  GetChrActionLinks().SendPacketToAll(kPacketDamageReport, packet, kDamageReportSize);
}

// Drops the height and scales the rest to length 1. A vector with no horizontal part stays zero
// instead of being divided by zero, and its dot product with anything is then 0.
void DmgHorizontal(const tl_float32 in[4], tl_float32 out[3]) {
  out[0] = in[0], out[1] = 0.0f, out[2] = in[2];
  const tl_float32 len = std::sqrt(out[0] * out[0] + out[2] * out[2]);
  if (len > 0.0f) out[0] /= len, out[2] /= len;
}

// A damage value as a whole number: truncated, within the 32-bit range (NaN: 0).
tl_int32 DmgWhole(tl_float32 v) {
  // NaN is the only value that differs from itself.
  if (!(v == v)) return 0;
  // 2147483520 is the largest float below 2^31; casting anything larger would be undefined. The
  // lower bound returns -2147483647, so callers can negate any result without overflow.
  if (v >= 2147483520.0f) return 2147483647;
  if (v <= -2147483520.0f) return -2147483647;
  return static_cast<tl_int32>(v);
}

}  // namespace

ChrDamageLinks& GetChrDamageLinks() { return g_damage ? *g_damage : g_damageBase; }
void SetChrDamageLinks(ChrDamageLinks* links) { g_damage = links; }

void ChrDamageLinks::RequestDeath(ChrIns& chr, tl_int32 kind, tl_int32 phase) {
  (void)phase;
  // The base only records the kind, and does nothing for a character without an action frame.
  if (ChrActionFrame* af = GetChrUpdateLinks().GetActionFrame(chr)) af->deathKind = kind;
}

// Returned by reference, so a caller can change the threshold for every later hit.
tl_float32& GetChrBigHitThreshold() {
  static tl_float32 threshold = 23.0f;
  return threshold;
}

// Gives the dot product of front and blow direction below which a guard covers the blow. Since
// cos(d + 180) is -cos(d), 60 degrees gives -0.5: blows within 60 degrees of head-on are covered.
// Zero is a case of its own and covers the whole front half; the formula would give -1, which no
// dot product falls below.
tl_float32 GuardLimitForAngle(tl_int32 degrees) {
  if (degrees == 0) return 0.0f;
  return std::cos(static_cast<tl_float32>(degrees + 180) * 0.01745329f);
}

// The range is symmetric: 40000 becomes 32767 and -40000 becomes -32767.
tl_int16 ClampPacketShort(tl_int32 value) {
  return static_cast<tl_int16>(value < -32767 ? -32767 : (value > 32767 ? 32767 : value));
}

// Writes the id low byte first into bytes 0 to 3, the three clamped values the same way at 4, 6
// and 8, and zero into the last two. An HP damage of 300 (0x012C) gives 0x2C at byte 4 and 0x01 at
// byte 5.
void WriteDamageReport(tl_uint8 out[12], tl_int32 netSyncId, tl_int32 hpDamage, tl_int32 second, tl_int32 third) {
  const tl_uint32 id = static_cast<tl_uint32>(netSyncId);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<tl_uint8>(id >> (8 * i));
  const tl_int16 words[3] = {ClampPacketShort(hpDamage), ClampPacketShort(second), ClampPacketShort(third)};
  for (int w = 0; w < 3; ++w) {
    const tl_uint16 u = static_cast<tl_uint16>(words[w]);
    out[4 + 2 * w] = static_cast<tl_uint8>(u & 0xFF);
    out[5 + 2 * w] = static_cast<tl_uint8>(u >> 8);
  }
  out[10] = out[11] = 0;
}

void FillHitRecordAttack(const AttackInfo& info, ChrHitRecord& out) {
  for (int i = 0; i < 4; ++i) {
    out.attackValues[i] = info.attackValues[i];
    out.attackRates[i] = info.sourceRates[i];
    out.attackFactors[i] = info.factors[i];
  }
  // The names cross over here: the record's attackKind comes from the info's attackType, and its
  // attackTableKind from the info's attackKind.
  out.attackKind = info.attackType;
  out.attackId = info.attackId;
  out.attackTableKind = info.attackKind;
  // Only the sub id is known at this point; ComputeHitDamage resolves it to a behaviour id for the
  // character that was hit.
  out.behaviorSubId = info.behaviorId;
  // The attack row's damage level (its byte 0x72): the hit reaction the blow asks for.
  out.damageLevel = info.byte72;
  out.hitEffectKind = info.byte78;
  out.hitEffectVariant = info.byte79;
  out.strengthIndex = info.byte77;
  for (int i = 0; i < 8; ++i) out.effectIds[i] = info.carriedIds[i];
  out.hitRadius = info.volumeRadius;
}

// ---- position 138

void ChrIns::OnHitRecord(ChrIns* attacker, void* record) {
  // Decides whether this machine mirrors the hit and whether it reports it, passes the blow on to
  // a linked character, applies it here and then sends the report.
  if (!record) return;
  ChrHitRecord& hit = *static_cast<ChrHitRecord*>(record);
  ChrWorldLinks& world = GetChrWorldLinks();
  const tl_int32 session = GetChrActionLinks().GetSessionState();
  bool mirrored = false;
  bool report = false;
  if (hit.network) {
    // A hit that came over the network is never reported, so it isn't sent back out.
    mirrored = true;
  } else if (attacker) {
    if (attacker->IsLocalPlayer()) {
      // The local player's blows are computed here whatever they strike, and a client tells the
      // session the result.
      report = session == kSessionClient;
    } else if (attacker->IsRemotePlayer()) {
      mirrored = true;
    } else if (world.HasNetSyncEntry(netSyncId)) {
      // For any other attacker the target decides: with a sync entry for it the hit is computed
      // here, without one it is mirrored.
      report = session == kSessionClient;
    } else {
      mirrored = true;
    }
  } else if (world.HasNetSyncEntry(netSyncId)) {
    report = session == kSessionClient;
  } else if (!Query160()) {
    mirrored = true;
  } else {
    // No attacker and no sync entry: a client mirrors the hit, and any other session state
    // computes it.
    mirrored = session == kSessionClient;
  }

  const tl_int32 link = Query197();
  // With links leading back, as A to B to A, the first call is followed by at most four nested
  // ones.
  if (link != -1 && g_linkDepth < kMaxLinkDepth) {
    ChrIns* linked = DmgFindChr(link);
    if (linked && linked != this && linked->hp > 0) {
      ChrHitRecord copy;
      DmgCopyAttackPart(hit, copy);
      // The linked character takes the damage without playing the hit's cues a second time.
      copy.flagByte |= ChrHitRecord::kFlagNoCue;
      copy.attacker = attacker;
      ++g_linkDepth;
      linked->OnHitRecord(attacker, &copy);
      --g_linkDepth;
    }
  }

  // The report reads the HP damage, guard cost and throw damage that this call writes into the
  // record, so it has to follow.
  ApplyHitRecord(attacker, &hit, mirrored);

  if (report && netSyncId != -1) DmgSendReport(netSyncId, hit.hpDamage, hit.guardStaminaCost, hit.throwDamage);
}

// ---- position 139

void ChrIns::ApplyHitRecord(ChrIns* attacker, void* record, bool mirrored) {
  if (!record) return;
  ChrHitRecord& hit = *static_cast<ChrHitRecord*>(record);
  // Bit 15 makes the blow count against the throw's escape HP. Bit 14 shuts out every record
  // except those of kind kKindThroughImmunity.
  const tl_uint32 state = GetChrDamageLinks().GetActionStateWord(*this);
  if (state & (1u << 15)) {
    // The record gets the throw damage even when mirrored; only the escape HP is left alone then.
    hit.throwDamage = DmgWhole(hit.throwDamageValue);
    if (!mirrored) ChangeThrowEscape(-hit.throwDamage);
  }
  if (!(state & (1u << 14))) {
    // In these three states of an active throw the hit ends here, but an escape HP change made
    // above stands.
    if (throwNode && (throwNode->state == 1 || throwNode->state == 3 || throwNode->state == 5) &&
        GetThrowNodeLinks().IsInActiveThrow(*throwNode)) {
      return;
    }
    ApplyHitBody(attacker, hit, mirrored, false);
  } else if (hit.recordKind == ChrHitRecord::kKindThroughImmunity) {
    ApplyHitBody(attacker, hit, mirrored, true);
  }
}

// Settles whether the blow does damage at all (a parry or a catch doesn't), computes it, then runs
// super armour, throw set-up, cues, damage, knockback and hit stop in that order. FinishHit does
// the closing notices.
void ChrIns::ApplyHitBody(ChrIns* attacker, ChrHitRecord& hit, bool mirrored, bool throughImmunity) {
  ChrDamageLinks& links = GetChrDamageLinks();
  // Taken before any damage, so the cues can tell a killing blow from one on a character already
  // dead.
  const bool wasDead = hp <= 0;
  bool noDamage = false;
  if (!throughImmunity) {
    // Only a direct, unguarded blow with a known attacker can be parried, and not on a machine
    // that mirrors it.
    if (hit.recordKind == ChrHitRecord::kKindDirect && !hit.guarded && attacker && !mirrored &&
        links.Parries(*this, *attacker, hit.attackId, hit.attackTableKind)) {
      noDamage = true;
    } else if (hit.throwId < 0) {
      // An ordinary blow with stamina damage, landing on a character paired in a throw, stops the
      // partner's sub-event animation.
      if (throwNode && throwNode->pairHandle != -1 && hit.staminaDamageBase > 0.0f) {
        if (ChrIns* thrower = DmgFindChr(throwNode->pairHandle)) thrower->StopSubEventAnimation();
      }
    } else if (attacker) {
      // A throw id of 0 or more makes the blow a catch: the links prepare it, and no damage is
      // computed.
      links.PrepareCatch(*this, *attacker, hit);
      noDamage = true;
    }
  }
  // ComputeHitDamage is skipped on this path, so the armour sounds it would have filled in are set
  // here.
  if (noDamage) {
    // The armour's own sounds for the hit.
    hit.armorSoundIds[0] = armorSe;
    hit.armorSoundIds[1] = armorSfx;
  } else {
    ComputeHitDamage(attacker, hit);
    if (attacker) {
      tl_float32 to[4] = {0, 0, 0, 1};
      tl_float32 from[4] = {0, 0, 0, 1};
      GetPosition(to);
      attacker->GetPosition(from);
      // A record without a horizontal direction gets the one from attacker to target, not
      // normalised: from x 1 to x 4 at equal z gives (3, 0).
      if (hit.direction[0] == 0.0f && hit.direction[2] == 0.0f) {
        hit.direction[0] = to[0] - from[0];
        hit.direction[2] = to[2] - from[2];
      }
    }
  }

  SuperArmorHit armor;
  armor.damage = hit.superArmorDamage;
  armor.multiplier = hit.superArmorMultiplier;
  armor.isThrow = hit.isThrow != 0;
  armor.knockbackDistance = &hit.knockbackDistance;
  ApplySuperArmorDamage(armor);

  if (throughImmunity && (hp <= 0 || (hp <= 1 && DmgHasState(*this, 143))) && throwNode) {
    // An HP of 1 counts as dead too while state 143 is active. If the partner can't be found, only
    // this character's node changes state.
    if (ChrIns* thrower = DmgFindChr(throwNode->pairHandle)) {
      if (thrower->throwNode) thrower->throwNode->state = 5;
    }
    throwNode->state = 6;
  }

  // A hit that turned into a throw skips its cues and FinishHit here; ResolveThrowHit runs both
  // for the stored record.
  const bool becameThrow = SetUpThrowFromHit(attacker, hit);
  if (!becameThrow && !(hit.flagByte & ChrHitRecord::kFlagNoCue)) PlayHitCues(attacker, this, hit, wasDead);

  // The damage reaction: HP, stamina and effects, the knockback and the hit stop.
  ApplyHitDamage(attacker, hit, noDamage);
  ApplyKnockback(attacker, hit, noDamage, false);
  if (attacker && !noDamage) StartHitStop(attacker, hit);

  if (!becameThrow) {
    FinishHit(attacker, hit, wasDead, mirrored);
    if (hit.superArmorDamage != 0) {
      if (ChrRetributionMagicSlot* slot = attachSys.RequestRetributionMagicSlot()) slot->AddHit();
    }
  }
}

// Works from the attack part of the record and writes its results back into it; ApplyHitBody
// applies them afterwards. The steps build on each other: the guard result decides the body part
// factor and enters the damage rate.
void ChrIns::ComputeHitDamage(ChrIns* attacker, ChrHitRecord& hit) {
  ChrDamageLinks& links = GetChrDamageLinks();
  const ChrDebugSwitches& sw = GetChrDebugSwitches();
  // 1: the behaviour
  const tl_int32 behaviorId = ResolveBehaviorId(hit.behaviorSubId, Query115());
  hit.resolvedBehaviorId = behaviorId;
  // 2: flags
  bool exterminate = false;
  bool ignoreGuard = hit.unguardable != 0;
  // State 157 works both ways: on the attacker it ignores the guard, on the target it keeps the
  // defence from being ignored.
  if (attacker && DmgHasState(*attacker, 157)) ignoreGuard = true;
  if (attacker && attacker->IsLocalPlayer() && sw.playerExterminate) ignoreGuard = exterminate = true;
  const bool defenceLocked = Query68() || DmgHasState(*this, 157);
  if (hit.defenceIgnoreAsked && !defenceLocked) hit.defenceIgnored = 1;
  // Asked only when nothing has already made the blow ignore the guard.
  const bool npcUnguardable = !ignoreGuard && NpcParamFlag325Bit4();
  hit.ignoreGuard = ignoreGuard ? 1 : 0;
  // 3: the guard
  if (links.IsGuarding(*this) && !links.IsGuardBlocked(*this) && !hit.unblockable && !hit.defenceIgnored) {
    tl_float32 front4[4] = {0, 0, 1, 0};
    GetFrontDirection(front4);
    tl_float32 f[3], d[3];
    DmgHorizontal(front4, f);
    DmgHorizontal(hit.direction, d);
    // Both vectors are horizontal and of length 1, so -1 is a blow from straight ahead and 1 one
    // from behind. With a limit of 60 degrees, a blow 30 degrees off the front gives about -0.87
    // and is guarded; one from the side gives 0 and isn't.
    const tl_float32 dot = f[0] * d[0] + f[2] * d[2];
    if (GuardLimitForAngle(Query67()) > dot) {
      hit.guarded = 1;
      hit.guardValue = Query65();
      const tl_float32 staminaDamage = hit.staminaDamageBase * hit.staminaDamageFactor;
      tl_int32 cost = DmgWhole(links.GetGuardStaminaCost(*this, staminaDamage, behaviorId, true));
      if (cost < 0) cost = 0;
      // Stamina equal to the cost already breaks the guard: 30 against 30 breaks, 31 holds.
      if (stamina <= cost) {
        hit.guardBroken = 1;
        const bool reaction = Query77(hit.attackKind);
        hit.guardBreakReaction = reaction ? 1 : 0;
        // With a guard-break reaction the hit counts as unguarded from here on, so the body part
        // factor applies to it.
        if (reaction) hit.guarded = 0;
      }
      // Cleared only after the break test, so a blow that takes no stamina can still break a
      // guard.
      if (hit.noStamina) cost = 0;
      hit.guardStaminaCost = cost;
    }
  }
  // 4: armour sounds
  hit.armorSoundIds[0] = armorSe;
  hit.armorSoundIds[1] = armorSfx;
  if (npcUnguardable) hit.npcUnguardable = 1;
  // 5
  if (hit.attackKind == ChrHitRecord::kThrowAttackKind || npcUnguardable) return;
  // 6-8: the damage rule
  tl_float32 superArmor = 0.0f;
  tl_float32 raw = links.ComputeRawDamage(*this, attacker, hit, &superArmor);
  // Replaces only the raw value; the scale, body part factor and damage rate still apply to it.
  if (exterminate) raw = 999999.0f;
  // 9: the event system's scale
  tl_float32 superArmorScale = 1.0f;
  tl_float32 damage = links.ScaleDamage(*this, raw, &superArmorScale);
  // Written as a negated test so that NaN clears the multiplier as well as zero and negative
  // scales.
  if (!(superArmorScale > 0.0f)) hit.superArmorMultiplier = 0.0f;
  // 10: the body part
  hit.bodyPartFactor = 1.0f;
  // A guarded hit, or a part kind of 0 or less, keeps the factor of 1 set above.
  const tl_int32 partKind = links.GetHitPartKind(*this, hit.hitPart);
  if (partKind > 0 && !hit.guarded) {
    const tl_float32 f = Query84(partKind, links.AttackWeakPointBit(hit.attackId, hit.attackTableKind) ? 1 : 0);
    // A negative answer means no factor for this part.
    if (f >= 0.0f) hit.bodyPartFactor = f;
    if (partKind == 7) links.OnWeakPointHit(*this, hit);
  }
  // 11
  tl_float32 finalDamage = hit.bodyPartFactor * damage;
  // A scaled damage of 100 with a part factor of 1.5 and a rate of 0.5 ends as 75. A hit that
  // ignores the defence skips the rate and keeps 150.
  if (!hit.defenceIgnored) finalDamage *= links.GetDamageRate(behaviorId, hit.guarded != 0, hit.attackType);
  hit.hpDamage = DmgWhole(finalDamage);
  hit.superArmorDamage = DmgWhole(superArmor);
  // Compares the value before truncation: at the default threshold 22.9 isn't a big hit and 23.0
  // is.
  if (finalDamage >= GetChrBigHitThreshold()) hit.bigHit = 1;
  // 12
  links.SetKnockbackRate(*this, links.GetAttackKnockbackRate(hit.attackId, hit.attackTableKind));
}

// Tells the other systems about a hit whose damage has been applied, so hp here is the HP left
// after it. Also reached from ResolveThrowHit for a hit held back by a throw.
void ChrIns::FinishHit(ChrIns* attacker, ChrHitRecord& hit, bool wasDead, bool mirrored) {
  (void)wasDead;
  ChrDamageLinks& links = GetChrDamageLinks();
  if (hit.AnyAttackValue()) links.HandHitToManipulator(*this, hit);
  // Bit 0x40 is decided anew by each hit: it stays set only if the character is at 0 HP and this
  // blow came from the local player.
  stateFlags2 = static_cast<tl_uint8>(stateFlags2 & ~0x40);
  if (hp <= 0 && attacker && attacker->IsLocalPlayer()) stateFlags2 |= 0x40;
  if (hit.guarded || hit.guardBroken || hit.guardBreakReaction) links.PostGuardNotice(*this, hit);
  if (!hit.noEvent) links.ReportHit(*this, attacker, hit);
  if (hit.hpDamage > 0 && (IsLocalPlayer() || GetPartDataValue() != 0)) {
    // A hit without an attacker is passed on with handle -1.
    links.TellTalkOfAttack(*this, attacker ? attacker->GetHandle() : -1);
  }
  // Either reason is enough: a positive stop word, or a direct unguarded blow computed on this
  // machine.
  if (links.GetPatrolStopWord(*this) > 0 ||
      (hit.recordKind == ChrHitRecord::kKindDirect && !hit.guarded && attacker && !mirrored)) {
    links.ResetPatrol(*this);
  }
  if (hp <= 0) GetChrUpdateLinks().ReleaseBulletsOfOwner(*this);
  ReportDamageToHud(attacker, hit.hpDamage, false, false);
}

// ---- position 140

tl_int32 GuardAnimForBehaviorKind(tl_int32 kind) {
  // Kinds without a case fall back to 1000, including the 0 that OnGuardHit passes when there is
  // no attacker.
  switch (kind) {
    case 2: return 1003;
    case 6: return 1008;
    case 7: return 1009;
    case 8: return 1010;
    default: return 1000;
  }
}

void ChrIns::OnGuardHit(ChrIns* attacker, void* record) {
  if (!record) return;
  ChrHitRecord& hit = *static_cast<ChrHitRecord*>(record);
  ChrDamageLinks& links = GetChrDamageLinks();
  // A blow without attack values, or one that ignores guard or defence, leaves guardHeld as it was
  // and goes straight to the manipulator.
  if (hit.AnyAttackValue() && !hit.ignoreGuard && !hit.defenceIgnored) {
    tl_float32 strength = 0.0f;
    if (attacker) {
      // The strength is read from the attacker: by behaviour for a guarded hit, otherwise its
      // general value. Without an attacker it stays 0, so any positive stamina damage beats the
      // guard.
      strength = static_cast<tl_float32>(hit.guarded ? attacker->Query71(hit.resolvedBehaviorId) : attacker->Query72());
      strength = links.AdjustGuardStrength(*attacker, strength);
    }
    const tl_float32 staminaDamage = hit.staminaDamageBase * hit.staminaDamageFactor;
    // Equal values hold the guard: strength 40 against stamina damage 40 plays the reaction.
    if (strength < staminaDamage) {
      hit.guardHeld = 0;
    } else {
      const tl_int32 kind = attacker ? links.GetBehaviorKind(*attacker, hit.resolvedBehaviorId) : 0;
      links.RaiseThinkFlag(*this, 0x20000);
      hit.guardHeld = 1;
      links.PlayGuardReaction(*this, GuardAnimForBehaviorKind(kind), hit);
    }
  }
  links.HandHitToManipulator(*this, hit);
}

// The throw node's escape HP moves by the throw damage: the node's own escape step tells
// the partners of the change and escapes the throw at 0.
void ChrIns::ChangeThrowEscape(tl_int32 delta) {
  // Does nothing for a dead character or one without a throw partner.
  if (hp <= 0 || !throwNode || throwNode->pairHandle == -1) return;
  AddThrowEscHp(delta);
}

// Finishes the hit kept back while a throw ran: its cues and closing notices come now, with the
// throw partner as attacker.
void ChrIns::ResolveThrowHit() {
  ChrHitRecord* stored = static_cast<ChrHitRecord*>(pendingThrowHit);
  if (throwNode && stored && stored->throwId > 0) {
    if (ChrIns* thrower = DmgFindChr(throwNode->pairHandle)) {
      PlayHitCues(thrower, this, *stored, false);
      FinishHit(thrower, *stored, false, false);
    }
  }
  // The record is freed even when the partner is gone and nothing was played. Clearing the pointer
  // makes a second call harmless.
  if (pendingThrowHit) {
    TLDeallocate(pendingThrowHit);
    pendingThrowHit = nullptr;
  }
}

// Runs on one owning machine, turns the fall height into a share of maximum HP, and reports the HP
// actually lost.
void ChrIns::ApplyLandingDamage() {
  ChrDamageLinks& links = GetChrDamageLinks();
  const ChrDebugSwitches& sw = GetChrDebugSwitches();
  // 1: who computes it
  bool owner = IsLocalPlayer();
  // A character with a sync id belongs to the machine that holds its entry; one without counts
  // only while it is the debug selection.
  if (!owner && netSyncId != -1) {
    owner = GetChrWorldLinks().HasNetSyncEntry(netSyncId);
  } else if (!owner) {
    const WorldChrManImp* man = WorldChrManImp::GetInstance();
    owner = man && man->GetDebugSelection() == this;
  }
  if (!owner) return;
  // 2
  if ((debugFlags & 0x40) || sw.allNoDamage || IsUntargetable(false) || hp <= 0 || DmgDeadFlag(*this) ||
      Query151()) {
    return;
  }
  // 3
  const tl_float32 height = DmgLethalFall(*this) ? 10000.0f : links.GetFallHeight(*this);
  // A lethal fall goes through the same rule, with a height of 10000 in place of the measured one.
  const tl_float32 factor = links.GetFallDamageFactor(*this, height);
  // The factor is a share of maximum HP: 800 with a factor of 0.25 loses 200.
  tl_float32 damage = static_cast<tl_float32>(maxHp) * factor;
  // 4
  if (DmgHasState(*this, 47)) {
    // State 47 cancels the damage. The landing effect plays only if the fall would have cost HP,
    // so this test has to come before the damage is zeroed.
    if (damage > 0.0f && !links.NpcSuppressesFallEffect(*this)) {
      attachSys.PlayLandingSfx();
    }
    damage = 0.0f;
  }
  // 5
  const tl_int32 before = hp;
  if (damage > 0.0f) {
    ChangeHp(0, -DmgWhole(damage));
    if (hp <= 0) {
      // A character that can't die is put back to 1 HP, which is why hp is tested again below.
      // From 50 HP, a fall of 200 then reports 49.
      if (CannotDie() || sw.allNoDead) SetHp(1);
      if (hp <= 0) {
        // A death by falling has no killer, so an earlier attacker's handle must not remain.
        killerHandle = -1;
        GetChrUpdateLinks().ReleaseBulletsOfOwner(*this);
      }
    }
  }
  // 6
  if (hp != before && netSyncId != -1) DmgSendReport(netSyncId, before - hp, 0, 0);
}

}  // namespace NS_ZARN
