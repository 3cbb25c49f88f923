// The double dispatch of a hit: by the attacker's kind, then the target's (0 map
// collision part, 1 character, 2 object, 3 bullet). Each branch hands the record to the
// reaction concerned in a fixed order and answers whether the target accepted the hit.
#include <cmath>

#include "Source/Chr/ChrIns.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/Combat/DmgManImpl.h"

namespace NS_ZARN {

namespace {

// Decides what a contact does to both sides. DmgHitDispatch picks a handler by the attacker's
// kind, and the handler switches on the target's kind and calls the character and field links. The
// handlers also write into the record (direction, reaction flags, bullet value), so a link called
// later sees what was set earlier, and moving a call changes what it reads. The answer goes back
// to DmgIns::ProcessHit: true enters the target in the attack's hit records, false leaves it open
// to a later contact.
constexpr tl_int32 kNoiseKind = 8;
constexpr tl_int32 kSpecialActionState = 99999;
constexpr tl_int32 kRepelReaction = 1000;
constexpr tl_int32 kRepelMode = 2;

// Null for a null instance or for one of another kind, so callers can cast and test in one step.
ChrIns* Chr(FieldInsBase* ins) {
  return ins && ins->GetKind() == FieldInsBase::kKindChr ? static_cast<ChrIns*>(ins) : nullptr;
}

// Compared with kAtkSpecialCategory throughout: lower values are ordinary hits, the value itself
// has a branch of its own between characters, and higher ones are refused.
tl_int32 Category(const AttackHitInfo& hit) { return hit.info.attackType; }

// The attacking character's AI noise at the contact: 5 m for attacks with a hit-effect
// kind, else 10 m (the character scales it).
void Noise(ChrIns* attacker, const AttackHitInfo& hit) {
  GetDmgChrLinks().EmitNoise(attacker, kNoiseKind, hit.info.byte78 != 0 ? 5.0f : 10.0f, hit.position);
}

// Goes through the handle, because the record has no pointer to the attack.
void FlagAttack(const AttackHitInfo& hit) {
  if (DmgManImpl* man = DmgManImpl::GetInstance()) man->SetAttackHitFlag(hit.attackHandle);
}

// Replaces the direction from FillHit by the reverse of the attacker's facing: a forward of (0, 0,
// 1) gives (0, 0, -1).
void BehindAttacker(ChrIns* attacker, AttackHitInfo& hit) {
  Vec4 forward;
  GetDmgChrLinks().GetForward(attacker, &forward);
  hit.direction = MakeVec4(-forward.x, -forward.y, -forward.z, 0.0f);
}

bool ChrOnChr(ChrIns* attacker, ChrIns* target, AttackHitInfo& hit) {
  DmgChrLinks& chr = GetDmgChrLinks();
  // These refusals come before the noise, so a target that cannot be hit, or the attacker itself,
  // causes none.
  if (chr.IsNoHit(target) || GetDmgFieldLinks().IsAllNoHit() || target == attacker) return false;
  Noise(attacker, hit);
  Vec4 from, to;
  chr.GetPosition(attacker, &from);
  chr.GetPosition(target, &to);
  const Vec4 d = MakeVec4(to.x - from.x, to.y - from.y, to.z - from.z, 0.0f);
  const tl_float32 length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Unit vector from the attacker's position to the target's. From (1, 0, 1) to (4, 0, 5) the
  // difference is (3, 0, 4) with length 5, giving (0.6, 0, 0.8). Coinciding positions give zero
  // instead of a division by zero.
  hit.direction = length > 0.0f ? MakeVec4(d.x / length, d.y / length, d.z / length, 0.0f) : MakeVec4(0, 0, 0, 0);

  const tl_int32 category = Category(hit);
  if (category == kAtkSpecialCategory) {
    if (chr.GetActionStateValue(attacker) != kSpecialActionState || !chr.HasSpecialHitCtrlFlag(target)) return false;
    // Reaching the threshold is enough: a value of 30 against 30 lands, 29 is repelled.
    if (hit.info.type64Value >= chr.GetSpecialHitThreshold(target)) {
      // The target is asked first; if it refuses, the attacker is never told of a landed hit.
      if (!chr.OnSpecialHit(target, attacker, hit)) return false;
      chr.OnSpecialHitLanded(attacker);
      // Set before OnHitRecord, which is handed the record with both flags in it.
      hit.reactionFlags[0] = hit.reactionFlags[1] = 1;
      chr.OnHitRecord(target, attacker, hit);
      return true;
    }
    // Too weak: the attacker is marked as repelled and the target plays its reaction. The answer
    // is still false, so the target does not enter the hit records.
    chr.SetRepelledFlag(attacker);
    chr.StartHitReaction(target, hit, kRepelReaction, kRepelMode);
    return false;
  }
  if (category > kAtkSpecialCategory) return false;
  if (!chr.AcceptsHit(target, attacker, hit, false)) return false;
  // On a flagged part the attacker's side decides first, and its refusal keeps the hit from the
  // target. Elsewhere the target reacts first and the attacker is told afterwards.
  if (chr.IsFlaggedPart(target, hit.part)) {
    hit.reactionFlags[0] = hit.reactionFlags[1] = 1;
    if (!chr.OnHitFlaggedPart(attacker, hit)) return false;
    chr.OnHitRecord(target, attacker, hit);
  } else {
    chr.OnHitRecord(target, attacker, hit);
    chr.OnAttackLanded(attacker, target, hit);
  }
  chr.SetCtrlHitBit(attacker);
  if (hit.info.volumeByte != 0) return true;
  // FillHit leaves equipmentWear at 0, so a different amount can only come from the links called
  // above.
  if (chr.IsLocalPlayer(attacker)) chr.WearAttackEquipment(attacker, hit.info.dummyPolySource, hit.equipmentWear);
  return true;
}

bool FromChr(ChrIns* attacker, FieldInsBase* target, AttackHitInfo& hit) {
  DmgChrLinks& chr = GetDmgChrLinks();
  DmgFieldLinks& field = GetDmgFieldLinks();
  switch (target->GetKind()) {
    case FieldInsBase::kKindHit: {
      // Must come before OnMapHit, which is handed the record with this direction.
      BehindAttacker(attacker, hit);
      const bool accepted = chr.OnMapHit(attacker, target, hit, field.MapPartHasAttribute16(target));
      // From here on the steps run whether or not the hit was accepted.
      FlagAttack(hit);
      field.AddEventMapHit(target, attacker);
      field.MapPartSpark(target, hit);
      Noise(attacker, hit);
      return accepted;
    }
    case FieldInsBase::kKindChr:
      return ChrOnChr(attacker, static_cast<ChrIns*>(target), hit);
    case FieldInsBase::kKindObject: {
      if (Category(hit) >= kAtkSpecialCategory) return false;
      const bool tookDamage = field.ObjOnHit(target, hit, !chr.IsPlayer(attacker));
      // Set between the two reactions: the object has seen the direction away from the volume's
      // centre, the attacker sees the reverse of its own facing.
      BehindAttacker(attacker, hit);
      const bool accepted = chr.OnObjectHit(attacker, target, hit, field.ObjAllowsChrHit(target));
      FlagAttack(hit);
      field.AddEventObjectHit(attacker, target, hit);
      chr.SetCtrlHitBit(attacker);
      // Wear applies here when the object took damage but the attacker's side did not accept the
      // hit.
      if (hit.info.volumeByte == 0 && tookDamage && !accepted)
        chr.WearAttackEquipment(attacker, hit.info.dummyPolySource, 0);
      Noise(attacker, hit);
      return accepted;
    }
    // A bullet is never accepted as a target, so it does not enter the hit records.
    case FieldInsBase::kKindBullet:
      Noise(attacker, hit);
      BehindAttacker(attacker, hit);
      return false;
    default:
      return false;
  }
}

bool FromObject(FieldInsBase* attacker, FieldInsBase* target, AttackHitInfo& hit) {
  DmgChrLinks& chr = GetDmgChrLinks();
  DmgFieldLinks& field = GetDmgFieldLinks();
  switch (target->GetKind()) {
    case FieldInsBase::kKindHit:
      FlagAttack(hit);
      field.MapPartSpark(target, hit);
      return true;
    case FieldInsBase::kKindChr: {
      ChrIns* victim = static_cast<ChrIns*>(target);
      // Any one of these conditions refuses the hit. Unlike a character's attack, an object's
      // attack gets nothing from a flagged part.
      if (chr.IsNoHit(victim) || field.IsAllNoHit() || Category(hit) >= kAtkSpecialCategory ||
          chr.RefusesHit(victim, (hit.info.flags1 & 1) != 0) || chr.IsFlaggedPart(victim, hit.part)) {
        return false;
      }
      chr.OnHitRecord(victim, nullptr, hit);
      return true;
    }
    case FieldInsBase::kKindObject:
      if (target == attacker || Category(hit) >= kAtkSpecialCategory) return false;
      // The result is not used: the object counts as hit even if it took no damage, so this attack
      // does not strike it again.
      field.ObjOnHit(target, hit, false);
      return true;
    default:
      return false;
  }
}

bool FromBullet(FieldInsBase* bullet, FieldInsBase* target, AttackHitInfo& hit) {
  DmgChrLinks& chr = GetDmgChrLinks();
  DmgFieldLinks& field = GetDmgFieldLinks();
  const tl_int32 kind = target->GetKind();
  if (kind == FieldInsBase::kKindBullet) return false;
  if (!field.BulletAcceptsHit(bullet, hit) || Category(hit) >= kAtkSpecialCategory) return false;
  switch (kind) {
    case FieldInsBase::kKindHit: {
      field.GetBulletDirection(bullet, hit.position, &hit.direction);
      const bool keepsFlying = field.BulletOnMapHit(bullet, hit);
      field.MapPartSpark(target, hit);
      FlagAttack(hit);
      // A bullet that flies on has not used up the map part, so the part stays out of the hit
      // records.
      return !keepsFlying;
    }
    case FieldInsBase::kKindChr: {
      ChrIns* victim = static_cast<ChrIns*>(target);
      field.GetBulletDirection(bullet, hit.position, &hit.direction);
      hit.bulletValue = field.GetBulletValue(bullet);
      FieldInsBase* owner = field.FindByHandle(field.GetBulletOwner(bullet));
      // The owner decides how the victim is hit, so a bullet whose owner is gone hits no
      // character.
      if (!owner) return false;
      if (ChrIns* shooter = Chr(owner)) {
        if (shooter == victim || !chr.AcceptsHit(victim, shooter, hit, field.GetBulletHitFlag(bullet))) return false;
        if (!chr.IsFlaggedPart(victim, hit.part)) {
          // A flagged part gets the record only if none of the first four attack values is above
          // 0: {0, 0, 0, 0} passes, {0, 40, 0, 0} does not. Either way BulletOnChrHit below still
          // runs and gives the answer.
          chr.OnHitRecord(victim, shooter, hit);
        } else if (hit.info.attackValues[0] <= 0.0f && hit.info.attackValues[1] <= 0.0f &&
                   hit.info.attackValues[2] <= 0.0f && hit.info.attackValues[3] <= 0.0f) {
          chr.OnHitRecord(victim, shooter, hit);
        }
      } else if (owner->GetKind() == FieldInsBase::kKindObject) {
        chr.OnHitRecord(victim, nullptr, hit);
      } else {
        return false;
      }
      return field.BulletOnChrHit(bullet, victim, hit);
    }
    case FieldInsBase::kKindObject: {
      const tl_uint32 ownerHandle = field.GetBulletOwner(bullet);
      if (static_cast<tl_uint32>(target->GetHandle()) == ownerHandle) return false;
      field.GetBulletDirection(bullet, hit.position, &hit.direction);
      ChrIns* shooter = Chr(field.FindByHandle(ownerHandle));
      // Here a missing or non-character owner costs only the event; the object is hit all the
      // same.
      if (shooter) field.AddEventObjectHit(shooter, target, hit);
      const bool tookDamage = field.ObjOnHit(target, hit, false);
      field.BulletOnObjHit(bullet, target, hit, tookDamage);
      if (!tookDamage && field.ObjHasParamFlag8(target)) FlagAttack(hit);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

bool DmgHitDispatch(AttackHitInfo& hit) {
  FieldInsBase* attacker = hit.attacker;
  FieldInsBase* target = hit.target;
  // ProcessHit passes a null attacker when the owner is gone, and the hit ends here. ApplyToAnchor
  // serves ownerless attacks without this function.
  if (!attacker || !target) return false;
  switch (attacker->GetKind()) {
    case FieldInsBase::kKindChr:
      return FromChr(static_cast<ChrIns*>(attacker), target, hit);
    case FieldInsBase::kKindObject:
      return FromObject(attacker, target, hit);
    case FieldInsBase::kKindBullet:
      return FromBullet(attacker, target, hit);
    default:
      return false;  // map collision parts never attack
  }
}

}  // namespace NS_ZARN
