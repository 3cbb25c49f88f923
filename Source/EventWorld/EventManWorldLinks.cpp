/*
 * Answers the event manager's questions about party, menu, pad, player and sound by asking the
 * owning singleton at the moment of the call. The adapter keeps no state, so a manager that
 * appears or goes away between calls is noticed at once. While one is absent, queries answer 0 or
 * false and commands do nothing.
 */
#include "Source/EventWorld/EventManWorldLinks.h"

#include "Source/DbgMenu/DbgMenuMan.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Field/WorldFeatureSeams.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Input/GamePad.h"
#include "Source/Input/PadMan.h"
#include "Source/Input/PadQuery.h"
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
  tl_int32 GetMenuState(tl_int32 index) override {
    const MenuMan* menu = MenuMan::GetInstance();
    // An index out of range reads as 0, just like a state that holds 0, so the caller cannot tell
    // them apart.
    return menu && index >= 0 && index < MenuMan::kStates ? menu->GetState(index) : 0;
  }
  void SetMenuState(tl_int32 index, tl_int32 value) override {
    MenuMan* menu = MenuMan::GetInstance();
    if (menu && index >= 0 && index < MenuMan::kStates) menu->SetState(index, value);
  }
  // The current user's pad; not while the debug menu over the game has it.
  bool IsGestureInputPressed() override {
    const DbgMenuMan* debugMenu = DbgMenuMan::GetInstance();
    if (debugMenu && debugMenu->IsOpen()) return false;
    // The device is looked up by user slot on each call, so a changed slot takes effect with the
    // next query.
    PadDevice* device = PadMan::GetDevice(PadMan::GetUserSlot());
    if (!device) return false;
    const DefaultPad pad(device);
    return PadQuery::IsGestureRequested(pad);
  }
  // The play id the fired events carry: the local player's id in its game data.
  tl_int32 GetLocalPlayId() override {
    const PlayerGameData* data = FindLocalPlayerGameData();
    return data ? data->playerId : 0;
  }
  bool IsTutorialRunning() override {
    const GameMan* game = GameMan::GetInstance();
    return game && game->tutorial != 0;
  }
  // The scripts keep a cue's handle only; the cue alone answers and stops.
  bool IsCuePlaying(tl_uint32 cue) override {
    WorldSoundBackend* sound = GetWorldSoundBackend();
    // Cue 0 means no cue and never reaches the backend. The handle's second part is filled with 0
    // because the scripts have none to give.
    return cue != 0 && sound && sound->IsPlaying(WorldSoundHandle{cue, 0});
  }
  void StopCue(tl_uint32 cue) override {
    WorldSoundBackend* sound = GetWorldSoundBackend();
    if (cue != 0 && sound) sound->Stop(WorldSoundHandle{cue, 0});
  }
};

}  // namespace

EventManLinks& GetEventManWorldLinks() {
  // Built on the first call and shared by all callers; the reference stays valid until program
  // exit.
  static WorldEventManLinks links;
  return links;
}

}  // namespace NS_ZARN
