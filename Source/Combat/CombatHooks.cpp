// Linking the combat family puts the damage and bullet managers into the game flow: made
// with the world managers, updated by the in-world step, deleted with the world managers
// (the bullets first: they end their attacks in the damage manager).
#include "Source/Chr/WorldChrSubMans.h"
#include "Source/Combat/ActPntManImp.h"
#include "Source/Combat/BulletManImpl.h"
#include "Source/Combat/DmgManImpl.h"
#include "Source/Combat/LockTgtManImp.h"
#include "Source/Task/DamageManHooks.h"

namespace NS_ZARN {

namespace {

void CreateDamageMan() {
  DmgManImpl::Create();
  BulletManImpl::Create();
}
void DestroyDamageMan() {
  BulletManImpl::Destroy();
  DmgManImpl::Destroy();
}
void UpdateDamageMan(tl_float32 dt) {
  if (DmgManImpl* man = DmgManImpl::GetInstance()) {
    man->Update(dt);
    man->DrawDebug();
  }
}

void UpdateBulletMan(tl_float32 dt) {
  if (BulletManImpl* man = BulletManImpl::GetInstance()) man->Update(dt);
}
void SetBulletCamera(ChrCam* camera) {
  if (BulletManImpl* man = BulletManImpl::GetInstance()) man->SetCamera(camera);
}

// The world character manager's own managers: the lock-on and its action points (the
// lock-on goes first: its nodes hold references on the points).
void CreateChrSubMans() {
  LockTgtManImp::Create();
  ActPntManImp::Create();
}
void DestroyChrSubMans() {
  // Bullets may still aim at points: they let go of them before the points go.
  if (BulletManImpl* bullets = BulletManImpl::GetInstance()) bullets->DropTargetSites();
  LockTgtManImp::Destroy();
  ActPntManImp::Destroy();
}
void UpdateActionPoints() {
  if (ActPntManImp* man = ActPntManImp::GetInstance()) man->Update();
}
// The lock-on rates its nodes against the character camera's world matrix.
void UpdateLockOn(tl_float32 dt, const ChrViewTest* view) {
  (void)view;
  LockTgtManImp* man = LockTgtManImp::GetInstance();
  if (!man) return;
  Mtx44 camera;
  const bool hasCamera = GetLockTgtCamLinks().GetCamWorldMatrix(man->chrCam, &camera);
  man->Update(dt, hasCamera ? &camera : nullptr);
}
ActPnt* AddActPnt(tl_int32 owner) {
  ActPntManImp* man = ActPntManImp::GetInstance();
  return man ? man->AddPoint(owner) : nullptr;
}
void ReleaseActPnt(ActPnt* point) {
  if (ActPntManImp* man = ActPntManImp::GetInstance()) {
    man->ReleasePoint(point);
  } else if (point) {
    --point->refCount;
    point->owner = -1;
  }
}
tl_float32 GetActPntLifeTime() { return ActPntLifeTime; }

const WorldChrSubManHooks kChrSubManHooks = {&CreateChrSubMans, &DestroyChrSubMans, &UpdateActionPoints,
                                             &UpdateLockOn,     &AddActPnt,         &ReleaseActPnt,
                                             &GetActPntLifeTime};
const DamageManHooks kHooks = {&CreateDamageMan, &DestroyDamageMan, &UpdateDamageMan};
void ReleaseOwnerBullets(tl_uint32 owner) {
  if (BulletManImpl* man = BulletManImpl::GetInstance()) man->ReleaseBulletsOfOwner(owner);
}
const BulletManHooks kBulletHooks = {&UpdateBulletMan, &SetBulletCamera, &ReleaseOwnerBullets};
[[maybe_unused]] const bool g_hooked = (SetDamageManHooks(&kHooks), SetBulletManHooks(&kBulletHooks),
                                              SetWorldChrSubManHooks(&kChrSubManHooks), true);

}  // namespace

}  // namespace NS_ZARN
