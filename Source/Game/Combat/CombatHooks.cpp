// Linking the combat family puts the damage manager into the game flow: made with the
// world managers, updated by the in-world step, deleted with the world managers.
#include "Source/Game/Combat/DmgManImpl.h"
#include "Source/Task/DamageManHooks.h"

namespace NS_ZARN {

namespace {

void CreateDamageMan() { DmgManImpl::Create(); }
void DestroyDamageMan() { DmgManImpl::Destroy(); }
void UpdateDamageMan(tl_float32 dt) {
  if (DmgManImpl* man = DmgManImpl::GetInstance()) {
    man->Update(dt);
    man->DrawDebug();
  }
}

const DamageManHooks kHooks = {&CreateDamageMan, &DestroyDamageMan, &UpdateDamageMan};
[[maybe_unused]] const bool g_hooked = (SetDamageManHooks(&kHooks), true);

}  // namespace

}  // namespace NS_ZARN
