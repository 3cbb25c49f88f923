// Linking the combat family puts the damage and bullet managers into the game flow: made
// with the world managers, updated by the in-world step, deleted with the world managers
// (the bullets first: they end their attacks in the damage manager).
#include "Source/Game/Combat/BulletManImpl.h"
#include "Source/Game/Combat/DmgManImpl.h"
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

const DamageManHooks kHooks = {&CreateDamageMan, &DestroyDamageMan, &UpdateDamageMan};
const BulletManHooks kBulletHooks = {&UpdateBulletMan, &SetBulletCamera};
[[maybe_unused]] const bool g_hooked = (SetDamageManHooks(&kHooks), SetBulletManHooks(&kBulletHooks), true);

}  // namespace

}  // namespace NS_ZARN
