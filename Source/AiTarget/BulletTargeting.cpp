/*
 * Gives each homing bullet its own targeting system, kept in a map keyed by the bullet's address.
 * The acquire hook finds or makes the system, updates it and returns the handle of its top target;
 * the release hook drops it. The system sees the bullet through an owner adapter that reads the
 * bullet's live data, so a system must be released before its bullet goes away.
 */
#include "Source/AiTarget/BulletTargeting.h"

#include <memory>
#include <unordered_map>

#include "Source/AiTarget/TargetingSystem.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Combat/BulletIns.h"
#include "Source/Combat/BulletLinks.h"

namespace NS_ZARN {

namespace {

// The owner is declared before the system because members are built in that order and the system
// is given the owner's address. The map holds these by pointer, so that address stays put when the
// map rehashes.
struct BulletSystem {
  explicit BulletSystem(BulletIns& bullet) : owner(&bullet.targetOwner), system(&owner) {}
  BulletTargetingOwner owner;
  TargetingSystemBase system;
};

std::unordered_map<const BulletIns*, std::unique_ptr<BulletSystem>>& Systems() {
  static std::unordered_map<const BulletIns*, std::unique_ptr<BulletSystem>> systems;
  return systems;
}

tl_uint32 Acquire(BulletIns& bullet, tl_float32 dt) {
  auto& systems = Systems();
  auto at = systems.find(&bullet);
  if (at == systems.end()) at = systems.emplace(&bullet, std::make_unique<BulletSystem>(bullet)).first;
  TargetingSystemBase& system = at->second->system;
  system.Update(dt);
  // The target is read after the update, so a bullet's first call can already return one. Having
  // no target gives -1, which the unsigned result carries as 0xFFFFFFFF.
  const ITargetCharaAccessor* target = system.GetTopTarget();
  const tl_int32 handle = target ? target->GetHandle() : -1;
  return static_cast<tl_uint32>(handle);
}

// Needed for each bullet that goes: a later bullet at the same address would otherwise find the
// old system.
void Release(BulletIns& bullet) { Systems().erase(&bullet); }

const BulletTargetingHooks g_hooks = [] {
  BulletTargetingHooks h;
  h.acquire = &Acquire;
  h.release = &Release;
  return h;
}();

}  // namespace

tl_int32 BulletTargetingOwner::GetTeamType() const { return bullet_->GetTeamType(); }
Vec4 BulletTargetingOwner::GetPosition() const { return bullet_->GetPosition(); }
Vec4 BulletTargetingOwner::GetForward() const { return bullet_->GetFacing(); }
tl_float32 BulletTargetingOwner::GetEyeHeight() const { return bullet_->GetSize(); }
tl_float32 BulletTargetingOwner::GetBodyRadius() const { return bullet_->GetSize(); }
const NpcThinkParamRef* BulletTargetingOwner::GetThinkParam() const { return &bullet_->think; }
bool BulletTargetingOwner::UsesFullConcealment() const { return bullet_->IsPlayerSide(); }
bool BulletTargetingOwner::HasSpEffectPredicate2() const { return bullet_->PassesEffectTest(2); }
bool BulletTargetingOwner::HasSpEffectPredicate1() const { return bullet_->PassesEffectTest(1); }

bool BulletTargetingOwner::HasHearingBlock(tl_int32 kind) const {
  const ChrIns* shooter = bullet_->GetShooter();
  return shooter && shooter->HasSpecialEffectFlag(kind);
}

void BulletTargetingOwner::GetHearingBlocks(bool out[3]) const {
  const ChrIns* shooter = bullet_->GetShooter();
  tl_uint8 bits[3] = {};
  if (shooter) shooter->GetSpecialEffectFlagBits(bits);
  // Blocks are merged into the caller's array, so flags already set stay set and a bullet without
  // a shooter changes nothing.
  for (tl_int32 i = 0; i < 3; ++i) out[i] = out[i] || bits[i] != 0;
}

void InstallBulletTargeting() { SetBulletTargetingHooks(&g_hooks); }

void ReleaseBulletTargeting() {
  // Removes the hooks only while they are this file's own, so another installed set stays. The
  // systems are dropped either way.
  if (GetBulletTargetingHooks() == &g_hooks) SetBulletTargetingHooks(nullptr);
  Systems().clear();
}

tl_int32 CountBulletTargetingSystems() { return static_cast<tl_int32>(Systems().size()); }

}  // namespace NS_ZARN
