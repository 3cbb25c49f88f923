// The damage and breaking side of the object instance.
#include <cmath>

#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Res/Map/MsbResCap.h"

namespace NS_ZARN {

namespace {
constexpr tl_uint32 kRowThreshold = 2;
constexpr tl_float32 kOneHitDamage = 999999.0f;

bool IsDamagingTeam(tl_int32 team) {
  return (team >= 1 && team <= 4) || (team >= 16 && team <= 18);
}
}  // namespace

// A hit with no attacker, or one whose attacker is not a character, passes rule 2 but fails rule
// 4, because rule 2 only excludes and rule 4 demands a character. Rule values outside 0 to 4 let
// the hit through.
bool ObjIns::DamageRuleAllows(const ObjHitRecord& hit, bool attackerIsNpc) const {
  ObjLinks& links = GetObjLinks();
  const bool chr = hit.attacker && hit.attacker->GetKind() == kKindChr;
  switch (damageRule_) {
    case 0:
      return true;
    case 1:
      return attackerIsNpc;
    case 2:
      return !(chr && links.GetChrType(hit.attacker) == 7);
    case 3:
      return false;
    case 4:
      return chr && IsDamagingTeam(links.GetTeamType(hit.attacker));
    default:
      return true;
  }
}

// Returns whether the damage landed and reports the rest through the hit record. Hit points,
// breaking, spark and burn are settled in that order, since the spark test depends on whether the
// object broke.
bool ObjIns::OnHit(ObjHitRecord& hit, bool attackerIsNpc) {
  ObjLinks& links = GetObjLinks();
  const tl_int16 material = static_cast<tl_int16>(GetHitMaterial());
  hit.targetMaterial[0] = material;
  hit.targetMaterial[1] = material;
  const bool allowed = !(byteB_ & kDamageIgnored) && (byteB_ & kBreakable) && DamageRuleAllows(hit, attackerIsNpc);
  const tl_float32 threshold = static_cast<tl_float32>(row_.U16(kRowThreshold, 0));
  bool landed = false, broke = false;
  // The comparison is strict: damage of 20 against a threshold of 20 is blocked. As the threshold
  // is never negative, zero damage cannot land.
  if (allowed && hit.damage > threshold) {
    landed = true;
    tl_float32 damage = hit.damage;
    // Replaced only after the threshold test, so the switch cannot turn a blocked hit into a
    // landed one.
    if (links.IsOneHitSwitchOn() && hit.attacker && links.IsLocalPlayer(hit.attacker)) damage = kOneHitDamage;
    // Subtracted in 32 bits and clamped at 0 before it is stored in the 16-bit field.
    const tl_float64 whole = std::trunc(static_cast<tl_float64>(damage));
    // Converting a float beyond the integer range is undefined, hence the cap. The low end needs
    // none because damage is positive here. With 100 hit points, damage of 30.9 takes 30 and
    // leaves 70.
    const tl_int32 taken = whole >= 2147483647.0 ? 2147483647 : static_cast<tl_int32>(whole);
    const tl_int64 left = static_cast<tl_int64>(hp_) - taken;
    if (left <= 0) {
      hp_ = 0;
      broke = true;
      Break(hit.position, true);
    } else {
      hp_ = static_cast<tl_int16>(left);
    }
  } else {
    hit.blocked = true;
  }
  // Written as a negated range so that a negative or NaN distance also gives a spark. A distance
  // from 0 up to the limit suppresses it, unless this hit broke the object.
  if (broke || !(hit.contactDistance >= 0.0f && hit.contactDistance <= links.GetSparkDistance())) {
    links.SpawnHitSpark(*this, hit);
    hit.sparked = true;
    hit.contactDistance = 0.0f;
  }
  // The attach system's reaction: the burn from the hit position (key 0 for kind 2, the
  // second burn, key 1, for kind 6).
  if (landed && (hit.specialKind == 2 || hit.specialKind == 6)) {
    const tl_float32 at[3] = {hit.position.x, hit.position.y, hit.position.z};
    attach_.Ignite(*this, inst_.model, at, hit.specialKind == 2 ? 0 : 1);
  }
  return landed;
}

void ObjIns::MakeDebrisAt(const Vec4& from) {
  ObjLinks& links = GetObjLinks();
  if (!inst_.physics) return;
  links.MakeDebris(inst_.physics, from, 0.3f, 1.0f, 5.0f, 1.0f);
  behavior_ = kDebris;
}

void ObjIns::Break(const Vec4& position, bool local) {
  ObjLinks& links = GetObjLinks();
  WorldObjManImp* man = WorldObjManImp::GetInstance();
  // Only local breaks are queued; RemoteBreak passes false and so stays out of the list.
  if (local && man) man->AddPendingBreak(this);
  if (links.HasNavigation()) {
    Vec4 centre = GetPosition(), half = {0.0f, 0.0f, 0.0f, 0.0f};
    links.GetModelBounds(inst_.model, &centre, &half);
    links.NotifyBoxChanged(layout_ ? layout_->GetMapId() : 0xFFFFFFFFu, centre, half);
  }
  const tl_int32 a = ChooseBreakAnimation();
  SetVariant(1, a);
  // Must be set before ApplyDebrisLevel runs below, which returns at once for an object that is
  // not broken.
  byteB_ |= kBroken;
  if (a < 0) {
    if (inst_.physics) {
      MakeDebrisAt(position);
      if (man) man->AddDebrisBodies(links.GetBodyCount(inst_.physics));
      // ApplyDebrisLevel only ever raises the level, so it starts again from 0 before the
      // manager's current level is applied.
      debrisLevel_ = 0;
      if (man && man->GetDebrisLevel() > 0) ApplyDebrisLevel(man->GetDebrisLevel());
    }
  } else {
    SetAnimation(a);
  }
  const Vec4 at = GetPosition();
  links.PlaySound(at, 3, modelNumber_ * 100000);
  links.SpawnEffect(*this, GetBreakEffectId(), transform_);
  // With both bits gone, OnHit refuses further damage and BreakByContact returns early.
  byteB_ &= static_cast<tl_uint8>(~(kBreakable | kContactBreak));
  hp_ = 0;
}

// Reaches the broken state without sound, effect, navigation notice or pending entry. A negative
// variant leaves the current one in place.
void ObjIns::BreakQuietly(tl_int32 variant) {
  const tl_int32 a = ChooseBreakAnimation();
  if (variant >= 0) SetVariant(variant, a);
  byteB_ |= kBroken;
  if (a < 0) MakeDebrisAt(GetPosition());
  byteB_ &= static_cast<tl_uint8>(~(kBreakable | kContactBreak));
  hp_ = 0;
}

void ObjIns::BreakByContact(FieldInsBase* chr) {
  ObjLinks& links = GetObjLinks();
  if (!chr || !(byteB_ & kContactBreak)) return;
  if (!links.IsLocalPlayer(chr) && !links.IsOtherPlayer(chr)) return;
  Vec4 at = GetPosition();
  links.GetChrPosition(chr, &at);
  Break(at, true);
}

void ObjIns::RemoteBreak() {
  if (byteB_ & kBroken) return;
  if (!inst_.model) {
    BreakQuietly(1);
    return;
  }
  Break(GetPosition(), false);
}

void ObjIns::Restore() {
  const tl_int16 rowHp = row_ ? row_.S16(0, -1) : static_cast<tl_int16>(kNoRowHp);
  hp_ = rowHp;
  byteA_ &= static_cast<tl_uint8>(~(kFadeMask | kVariantMask));
  // A row value of 0 still counts as breakable, and the next landed hit then breaks the object; a
  // negative value or a missing row makes it unbreakable.
  if (row_ && rowHp >= 0) byteB_ |= kBreakable;
  else byteB_ &= static_cast<tl_uint8>(~kBreakable);
  // Bit 3 stays as the break left it: a restored object does not break on contact.
  byteB_ &= static_cast<tl_uint8>(~kBroken);
  byteB_ |= kTransformChanged;
  byteC_ |= kPhysCurrent | kPhysWanted;
  debrisLevel_ = 0;
  animId_ = initialAnim_;
  behavior_ = kBehaviorUnset;
  WorldFeatureFree(ownPose_);
  ownPose_ = nullptr;
  ownPoseSize_ = 0;
  SetVariant(0, initialAnim_);
}

void ObjIns::ApplyDebrisLevel(tl_int32 level) {
  ObjLinks& links = GetObjLinks();
  if (!(byteB_ & kBroken) || !inst_.physics || debrisLevel_ >= level) return;
  debrisLevel_ = static_cast<tl_int8>(level);
  links.SetDebrisLevel(inst_.physics, collision_, level);
  if (level >= 5) {
    // Level 5 gives mask 1, level 6 gives 3 and level 7 gives 7, one more low bit for each level.
    const tl_uint32 mask = (1u << (level - 4)) - 1u;
    if (ownPose_ && ownPoseSize_ >= 3) links.ApplyPose(inst_.physics, ownPose_, ownPoseSize_, transform_, mask);
    links.Settle(inst_.physics, transform_.m[1][3] - 100.0f);
  }
}

}  // namespace NS_ZARN
