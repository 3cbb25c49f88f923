/*
 * Turns a WorldHook value into printable text by indexing a constant table laid out in the enum's
 * order, with a fallback string for values outside it.
 */
#include "Source/Field/WorldHooks.h"

namespace NS_ZARN {

const char* GetWorldHookName(WorldHook hook) {
  // The position is the only link between a name and its enumerator, so a hook added, removed or
  // moved in the enum needs the same change here. The array bound makes a surplus name a compile
  // error, but a forgotten one compiles: later names shift down by one and the last slot is null.
  static const char* const kNames[kWorldHookCount] = {
      "BlockNaviRecordActivate", "BlockPointsActivate", "BlockHitsActivate", "BlockMapPartsActivate",
      "BlockObjectsActivate", "BlockAiActivate", "BlockChrActivate", "BlockSfxActivate", "BlockSoundActivate",
      "BlockPointLightActivate", "BlockObjActActivate", "BlockTalkActivate", "BlockEventScriptsStart",
      "BlockOnlineActivate", "BlockOnlineRemoveEntries", "BlockOnlineForget", "BlockEventScriptsStop",
      "BlockTalkRelease", "BlockObjActRelease", "BlockPointLightRelease", "BlockSoundRelease", "BlockSfxRelease",
      "BlockChrStartRelease", "BlockChrQueueEmpty", "BlockAiRelease", "BlockObjectsRelease",
      "BlockMapPartsRelease", "BlockHitsRelease", "BlockNaviRelease", "BlockPointsRelease", "BlockChrReleaseNow",
      "BlockEffectsLoad", "BlockEffectsRelease", "BlockEventsLoad", "BlockEventsLoaded", "BlockEventsRelease",
      "BlockChrPrepareCreate", "BlockNvmPrepareCreate", "BlockChrPrepareDone", "BlockNvmPrepareDone",
      "BlockChrPrepareRelease", "BlockNvmPrepareRelease", "AreaSoundBanksLoad", "AreaEffectsLoad",
      "AreaEventsLoad", "AreaEventsLoaded", "AreaNaviActivate", "AreaObjActActivate", "AreaTalkActivate",
      "AreaEventScriptsStart", "AreaAiActivate", "AreaAiRelease", "AreaEventScriptsStop", "AreaTalkRelease",
      "AreaObjActDebugRelease", "AreaNaviRelease", "AreaEventsRelease", "AreaSoundBanksRelease",
      "AreaEffectsRelease", "EventResBind", "EventResUnbind", "CommonEventsLoad", "CommonEventsLoaded",
      "CommonEventScriptStart", "CommonEventScriptStop", "CommonEventsRelease", "EventScriptRunnerCreate",
      "EventScriptRunnerDestroy", "FxBlockSceneCreate", "FxBlockSceneRelease", "FxCollectorFlush",
  };
  // kWorldHookCount itself is outside the table and yields "?", so the result can be printed
  // without a null check.
  return hook >= 0 && hook < kWorldHookCount ? kNames[hook] : "?";
}

}  // namespace NS_ZARN
