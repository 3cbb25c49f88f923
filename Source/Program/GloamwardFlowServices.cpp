// The game flow's services beyond its hook tables (WorldFlowServices.h): the menu
// manager's loading screen, the world sound manager's play-allowed byte, the world
// resources' map ids, the player's readiness and action queries, and the game's property
// table. Each answers as without the family while its manager does not exist.
#include "Source/Chr/ActionFlags.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrModelLinks.h"
#include "Source/Chr/ChrRes.h"
#include "Source/Chr/EneDatMan.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/ReplayRecorder.h"
#include "Source/Field/WorldRes.h"
#include "Source/Field/WorldSoundMan.h"
#include "Source/FieldArea/FieldArea.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Sys/GamePropertyTable.h"
#include "Source/Task/FieldFlowHooks.h"
#include "Source/Task/WorldFlowServices.h"

namespace NS_ZARN {

namespace {

void OpenLoadingScreen() {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->OpenNowLoading();
}
void CloseLoadingScreen() {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->CloseNowLoading();
}
tl_int32 GetLoadingScreenState() {
  const MenuMan* menu = MenuMan::GetInstance();
  return menu ? menu->GetNowLoadingState() : 0;
}
void SetLoadingScreenState(tl_int32 state) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetNowLoadingState(state);
}

void SetWorldSoundPlayAllowed(tl_uint8 on) {
  if (WorldSoundManImp* sounds = WorldSoundManImp::GetInstance()) sounds->SetPlayAllowed(on);
}

void SetWorldMapId(tl_int32 mapId) {
  const FieldFlowHooks* field = GetFieldFlowHooks();
  WorldRes* world = field && field->getWorld ? field->getWorld() : nullptr;
  if (!world) return;
  const tl_uint32 id = static_cast<tl_uint32>(mapId);
  if (world->GetCurrentMapId() == id) return;
  world->SetPreviousMapId(world->GetCurrentMapId());
  world->SetCurrentMapId(id);
}

tl_int32 GetAreaMapId(FieldArea* area) {
  const WorldRes* world = area->GetWorld();
  return world ? static_cast<tl_int32>(world->GetCurrentMapId()) : -1;
}

// A player: its assembled parts made (while it has an assembled resource) and its face
// model generated; any other character has no model of its own to wait for here.
bool IsModelReady(ChrIns* chr) {
  if (!chr->IsPlayerIns()) return true;
  const PlayerIns* player = static_cast<const PlayerIns*>(chr);
  ChrModelLinks& models = GetChrModelLinks();
  return models.IsFaceModelReady(*player) && (player->partsReady != 0 || !models.HasAsmResource(*player));
}

bool HasActionFlag(ChrIns* chr, tl_int32 bit) {
  const ChrCtrl* ctrl = chr->GetCtrl();
  const ActionFlags* flags = ctrl ? ctrl->GetActionFlags() : nullptr;
  return flags && bit >= 0 && bit < 32 && (flags->actionFlags & (1u << bit)) != 0;
}

bool IsActionIdle(ChrIns* chr) { return chr->IsActionIdle(); }
bool IsPlayingEventAnimation(ChrIns* chr) { return chr->IsPlayingEventAnimation(); }
bool HasSpecialEffect(ChrIns* chr, tl_int32 effectId) { return chr->HasSpecialEffectEntry(effectId); }

bool TakeCameraResetRequest(ChrIns* chr) {
  ChrEventCommand* command = chr->GetEventCommand();
  if (!command || (command->spare & 0xFF) == 0) return false;
  command->spare &= ~0xFF;
  return true;
}

bool GetReplayKeptPoints(ChrIns* chr, Vec4* position, Vec4* angles) {
  if (!chr->IsPlayerIns()) return false;
  const ReplayRecorder* recorder = static_cast<PlayerIns*>(chr)->replayRecorder;
  if (!recorder) return false;
  tl_float32 at[3], dir[3];
  recorder->GetRecordedPosition(at);
  recorder->GetRecordedAngles(dir);
  *position = {at[0], at[1], at[2], 1.0f};
  *angles = {dir[0], dir[1], dir[2], 1.0f};
  return true;
}

bool IsMakeOptionDataEnabled() { return GamePropMenuIsEnableMakeOptionData(); }

// The enemy data manager's player-model data is the common data the stay step holds.
tl_int32 GetEnemyCommonUsers() {
  const EneDatManImp* data = ChrResGetLinks().GetEneDatMan();
  return data ? data->GetPlayerDataUsers() : 0;
}
void SetEnemyCommonUsers(tl_int32 users) {
  if (EneDatManImp* data = ChrResGetLinks().GetEneDatMan()) data->SetPlayerDataUsers(users);
}
void RefreshEnemyCommon() {
  if (EneDatManImp* data = ChrResGetLinks().GetEneDatMan()) data->UpdatePlayerData();
}
bool IsEnemyCommonReady() {
  const EneDatManImp* data = ChrResGetLinks().GetEneDatMan();
  return data && data->IsPlayerDataReady();
}

const WorldFlowServices kWorldFlowServices = {
    &OpenLoadingScreen,  &CloseLoadingScreen, &GetLoadingScreenState, &SetLoadingScreenState,
    &SetWorldSoundPlayAllowed, &SetWorldMapId, &GetAreaMapId,       &IsModelReady,
    &HasActionFlag,      &IsActionIdle,       &IsPlayingEventAnimation, &HasSpecialEffect,
    &TakeCameraResetRequest, &GetReplayKeptPoints, &IsMakeOptionDataEnabled, &GetEnemyCommonUsers,
    &SetEnemyCommonUsers, &RefreshEnemyCommon, &IsEnemyCommonReady};

}  // namespace

namespace programlinks {

void InstallWorldFlowServices() { SetWorldFlowServices(&kWorldFlowServices); }
bool WorldFlowServicesInstalled() { return GetWorldFlowServices() == &kWorldFlowServices; }

}  // namespace programlinks

}  // namespace NS_ZARN
