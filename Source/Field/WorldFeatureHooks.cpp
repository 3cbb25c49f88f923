/*
 * Connects the world's hook table to the feature managers' singletons. A hook call carries a
 * block, SlotOf turns it into a world block index, and the installed function passes that index to
 * the manager's load or release method. The singleton is fetched on each call, so hooks may be
 * installed before the managers are made.
 */
#include "Source/Field/WorldFeatureHooks.h"

#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Field/WorldMapPointLightMan.h"
#include "Source/Field/WorldPointMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Field/WorldSfxMan.h"
#include "Source/Field/WorldSoundMan.h"

namespace NS_ZARN {

namespace {

tl_int32 SlotOf(const WorldHookCall& call) {
  // A call without a block or block info gives -1, which WorldFeatureMan::GetBlockPart answers
  // with null, so nothing is loaded or released.
  return call.block && call.block->GetInfo() ? call.block->GetInfo()->GetWorldBlockIndex() : -1;
}

// Each manager and direction becomes its own plain function that fits a table slot. It returns
// true even when there is no manager.
template <class Man, bool kLoad>
bool BlockHook(void*, const WorldHookCall& call) {
  if (Man* man = Man::GetInstance()) {
    if (kLoad) {
      man->LoadBlock(SlotOf(call));
    } else {
      man->ReleaseBlock(SlotOf(call));
    }
  }
  return true;
}

// Serves both map-part slots, since this manager releases through UnloadBlock. Every hook other
// than the activate one unloads, so install it in no other slot.
bool MapPartsHook(void*, const WorldHookCall& call) {
  if (WorldMapManImp* man = WorldMapManImp::GetInstance()) {
    if (call.hook == kHookBlockMapPartsActivate) {
      man->LoadBlock(SlotOf(call));
    } else {
      man->UnloadBlock(SlotOf(call));
    }
  }
  return true;
}

}  // namespace

void InstallMapFeatureHooks(WorldHooks& hooks) {
  hooks.fn[kHookBlockPointsActivate] = &BlockHook<WorldPointManImp, true>;
  hooks.fn[kHookBlockMapPartsActivate] = &MapPartsHook;
  hooks.fn[kHookBlockMapPartsRelease] = &MapPartsHook;
  hooks.fn[kHookBlockSfxActivate] = &BlockHook<WorldSfxManImp, true>;
  hooks.fn[kHookBlockSoundActivate] = &BlockHook<WorldSoundManImp, true>;
  hooks.fn[kHookBlockPointLightActivate] = &BlockHook<WorldMapPointLightManImp, true>;
  hooks.fn[kHookBlockPointLightRelease] = &BlockHook<WorldMapPointLightManImp, false>;
  hooks.fn[kHookBlockSoundRelease] = &BlockHook<WorldSoundManImp, false>;
  hooks.fn[kHookBlockSfxRelease] = &BlockHook<WorldSfxManImp, false>;
  hooks.fn[kHookBlockPointsRelease] = &BlockHook<WorldPointManImp, false>;
}

// Fills slots that InstallMapFeatureHooks leaves alone, so a world that needs both must call both.
void InstallWorldHitHooks(WorldHooks& hooks) {
  hooks.fn[kHookBlockHitsActivate] = &BlockHook<WorldHitManImp, true>;
  hooks.fn[kHookBlockHitsRelease] = &BlockHook<WorldHitManImp, false>;
}

}  // namespace NS_ZARN
