// The targeting systems of homing bullets: each bullet that asks gets a plain targeting
// system (no states or reactions) whose owner is the bullet as BulletTargetingSystemOwner
// describes it: the shooter's team, facing and effects, the bullet's position and size,
// the Wait stage's think row. The system is made at the bullet's first update and let go
// when the bullet is destroyed.
//
// One thread: the frame step that updates the bullets.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/AiTarget/TargetingSystemOwner.h"

namespace NS_ZARN {

class BulletIns;
struct BulletTargetingSystemOwner;

class BulletTargetingOwner : public TargetingSystemOwner {
 public:
  explicit BulletTargetingOwner(const BulletTargetingSystemOwner* bullet) : bullet_(bullet) {}
  tl_int32 GetTeamType() const override;
  Vec4 GetPosition() const override;
  Vec4 GetRotation() const override { return Vec4{0.0f, 0.0f, 0.0f, 1.0f}; }
  Vec4 GetForward() const override;
  tl_float32 GetEyeHeight() const override;
  tl_float32 GetBodyRadius() const override;
  const NpcThinkParamRef* GetThinkParam() const override;
  bool UsesFullConcealment() const override;
  bool CanSearch() const override { return true; }
  bool HasSpEffectPredicate2() const override;
  bool HasSpEffectPredicate1() const override;
  bool HasHearingBlock(tl_int32 kind) const override;
  void GetHearingBlocks(bool out[3]) const override;

 private:
  const BulletTargetingSystemOwner* bullet_;
};

// Installs the bullets' targeting hooks (BulletLinks.h); Release removes them and lets go
// of every bullet's system.
void InstallBulletTargeting();
void ReleaseBulletTargeting();
// The number of bullets with a targeting system (tests, the report).
tl_int32 CountBulletTargetingSystems();

}  // namespace NS_ZARN
