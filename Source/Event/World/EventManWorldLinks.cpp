/*
 * Gives the event manager its view of party size, menu state and playing cues by asking the owning
 * singletons on each call. A missing singleton or sound backend reads as 0 or false, and cue 0
 * means no cue, so it is never passed to the backend.
 */
#include "Source/Event/World/EventManWorldLinks.h"

#include "Source/Event/EventManLinks.h"
#include "Source/Game/Field/WorldFeatureSeams.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Net/PartyMemberInfo.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

class WorldEventManLinks : public EventManLinks {
 public:
  tl_int32 GetPartySize() override {
    const GameMan* game = GameMan::GetInstance();
    return game && game->partyMemberInfo ? game->partyMemberInfo->GetCount() : 0;
  }
  tl_uint32 GetMenuStateFlags() override {
    const MenuMan* menu = MenuMan::GetInstance();
    return menu ? menu->GetMenuStateFlags() : 0;
  }
  // The scripts keep a cue's handle only; the cue alone answers and stops.
  bool IsCuePlaying(tl_uint32 cue) override {
    WorldSoundBackend* sound = GetWorldSoundBackend();
    return cue != 0 && sound && sound->IsPlaying(WorldSoundHandle{cue, 0});
  }
  void StopCue(tl_uint32 cue) override {
    WorldSoundBackend* sound = GetWorldSoundBackend();
    if (cue != 0 && sound) sound->Stop(WorldSoundHandle{cue, 0});
  }
};

}  // namespace

// The links object is built on the first call and lives until program exit, so the reference may
// be kept.
EventManLinks& GetEventManWorldLinks() {
  static WorldEventManLinks links;
  return links;
}

}  // namespace NS_ZARN
