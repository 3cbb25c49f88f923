// The world residency's one hook table: every call that block and area activation,
// deactivation, loading and release make into the per-block managers (points, hits, map
// parts, objects, characters, effect and sound points, point lights, object actions),
// the event files and scripts, talk, AI, navigation, sound banks, effects and the online
// layer. Each slot takes the same call record; a null slot is skipped. The slots marked
// "query" answer a question; a null query answers true (ready, done), so a world without
// that manager is never held by it.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class WorldRes;
class WorldAreaRes;
class WorldBlockRes;

enum WorldHook : tl_int32 {
  // ---- block activation, in this order
  kHookBlockNaviRecordActivate,  // the navigation record prepared (1, load state 4) becomes 2
  kHookBlockPointsActivate,
  kHookBlockHitsActivate,
  kHookBlockMapPartsActivate,
  kHookBlockObjectsActivate,  // with the breakable-object file (WorldBlockRes::GetBreakobjCap)
  kHookBlockAiActivate,       // with the Lua binder, for a block within the AI manager
  kHookBlockChrActivate,
  kHookBlockSfxActivate,
  kHookBlockSoundActivate,
  kHookBlockPointLightActivate,
  kHookBlockObjActActivate,  // activated and marked active
  kHookBlockTalkActivate,    // given the talk binder
  kHookBlockEventScriptsStart,
  kHookBlockOnlineActivate,  // block index, block info and the written-message database
  // ---- deactivation part 1, in this order
  kHookBlockOnlineRemoveEntries,
  kHookBlockOnlineForget,
  kHookBlockEventScriptsStop,
  kHookBlockTalkRelease,
  kHookBlockObjActRelease,
  kHookBlockPointLightRelease,
  kHookBlockSoundRelease,
  kHookBlockSfxRelease,
  kHookBlockChrStartRelease,  // the block's characters are queued for destruction
  // ---- deactivation part 2
  kHookBlockChrQueueEmpty,  // query: the queued characters are all destroyed
  kHookBlockAiRelease,
  kHookBlockObjectsRelease,
  kHookBlockMapPartsRelease,
  kHookBlockHitsRelease,
  kHookBlockNaviRelease,
  kHookBlockPointsRelease,
  kHookBlockChrReleaseNow,  // on destruction of an active block: its characters at once
  // ---- block loading and release
  kHookBlockEffectsLoad,     // for an area of more than one block
  kHookBlockEffectsRelease,  // likewise
  kHookBlockEventsLoad,
  kHookBlockEventsLoaded,  // query
  kHookBlockEventsRelease,
  kHookBlockChrPrepareCreate,  // map id, block index, layout capsule
  kHookBlockNvmPrepareCreate,  // block info, layout, collision graph, MCP, navigation capsules
  kHookBlockChrPrepareDone,    // query, advanced by the frame time first (step 4 reached)
  kHookBlockNvmPrepareDone,    // query, likewise (step 6 reached)
  kHookBlockChrPrepareRelease,  // (the character part it made released first)
  kHookBlockNvmPrepareRelease,  // (its navigation record cancelled)
  // ---- area loading, activation, deactivation and release
  kHookAreaSoundBanksLoad,
  kHookAreaEffectsLoad,
  kHookAreaEventsLoad,
  kHookAreaEventsLoaded,  // query
  kHookAreaNaviActivate,
  kHookAreaObjActActivate,
  kHookAreaTalkActivate,
  kHookAreaEventScriptsStart,
  kHookAreaAiActivate,
  kHookAreaAiRelease,
  kHookAreaEventScriptsStop,
  kHookAreaTalkRelease,
  kHookAreaObjActDebugRelease,
  kHookAreaNaviRelease,
  kHookAreaEventsRelease,
  kHookAreaSoundBanksRelease,
  kHookAreaEffectsRelease,
  // ---- the world's common events and event-script runner
  kHookEventResBind,    // the event file manager takes this world
  kHookEventResUnbind,  // its world reference is cleared
  kHookCommonEventsLoad,
  kHookCommonEventsLoaded,  // query
  kHookCommonEventScriptStart,
  kHookCommonEventScriptStop,
  kHookCommonEventsRelease,
  kHookEventScriptRunnerCreate,
  kHookEventScriptRunnerDestroy,
  // ---- effects block scene entities
  kHookFxBlockSceneCreate,   // answers through WorldHookCall::handle
  kHookFxBlockSceneRelease,  // detached from the effects collector, then released
  kHookFxCollectorFlush,
  kWorldHookCount
};

// What a hook is called with. area and block are null where the call is not about one.
struct WorldHookCall {
  WorldHook hook;
  WorldRes* world;
  WorldAreaRes* area;
  WorldBlockRes* block;
  tl_float32 dt;       // the frame time, for the preparation queries
  tl_uint32* handle;   // the effects scene entity, in and out
};

typedef bool (*WorldHookFn)(void* user, const WorldHookCall& call);

struct WorldHooks {
  void* user = nullptr;
  WorldHookFn fn[kWorldHookCount] = {};
};

// The slot's name ("BlockPointsActivate"), for traces and tests.
const char* GetWorldHookName(WorldHook hook);

}  // namespace NS_ZARN
