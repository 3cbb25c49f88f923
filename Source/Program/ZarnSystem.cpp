#include "Source/Program/ZarnSystem.h"

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ApplicationLibrary/ViviDizorera/HGSystemWindow.h"
#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/Kernel/Debug/TLMonitorRegistry.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Resource/TLResourceManager.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "Platform/Live/XLiveInitialize.h"
#include "Platform/Stats/SteamStats.h"
#include "Platform/Win32/Win32HostPath.h"
#include "Platform/Win32/Win32KeyState.h"
#include "Platform/Window/Win32Window.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Event/EventCompanions.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "Source/Event/TalkLinks.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Input/DbgPads.h"
#include "Source/GameRule/GameRule.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Input/PadMan.h"
#include "Source/Input/PadQuery.h"
#include "Source/Input/ZarnMouseManImp.h"
#include "Source/Archive/TLBinder5FileDevice.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Program/MenuPlayerHooks.h"
#include "Source/Program/MenuRankingHook.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResMan/ResMan.h"
#include "Source/Res/Model/FlverResCap.h"
#include "Source/Res/Script/QfxResCap.h"
#include "Source/Sound/VcBankMan.h"
#include "Source/Sound/ZarnSoundSystem.h"
#include "Source/Sys/DelayDeleteManImp.h"
#include "Source/Sys/GameMan/ChrStateLinks.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/OptionData.h"
#include "Source/GameData/ProfileSummary.h"
#include "Source/GameData/GameDataPadLink.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Sys/GameMan/GameDataSlotLinks.h"
#include "Source/Sys/GameMan/GameSessionGate.h"
#include "Source/Sys/GameMan/NetSaveLinks.h"
#include "Source/Sys/GameMan/SaveLoadLinks.h"
#include "Source/Program/ZarnIniFile.h"
#include "Source/Gfx/ZarnDisplayOption.h"
#include "Source/SaveLoad/ZarnSaveLoadMan.h"
#include "Source/Task/FlowSaveLoadLinks.h"
#include "Source/User/UserManImp.h"
#include "Source/User/ZarnTrophyMan.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceNotifyService.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceService.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Sys/GamePropertyTable.h"
#include "Source/Sys/ZarnAssert.h"
#include "Source/Sys/MemMan.h"
#include "Source/Sys/NetworkPropertiesImp.h"
#include "Source/Program/PerfMan.h"
#include "Source/Program/ZarnHeadlessWindow.h"
#include "Source/Sys/ZarnLoggerManImp.h"
#include "Source/Program/ZarnTitle.h"
#include "Source/Program/ZarnWindow.h"
#include "Source/Field/MapItemMan.h"
#include "Source/Field/ObjSaveBlock.h"
#include "Source/DbgMenu/DbgMenuMan.h"
#include "Source/Program/DbgMenuLinks.h"
#include "Source/Program/DbgReportManImp.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/MapItemHooks.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionInfoProvider.h"
#include "Source/Program/ProgramConsole.h"
#include "Source/Program/FrameClock.h"
#include "Source/Task/SysStep.h"
#include "Source/Task/SystemResourceSteps.h"
#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"

// Observed step names, in order:
//   start-up  "SteamAPI_Init", "XLiveInitializeEx", "InstallZarnAssertHandlers"; "ConfigureGameLogging",
//             "MemMan", "ZarnLoggerManImp", "NetworkPropertiesImp", "CreateGamePropertyTable",
//             "DelayDeleteManImp", "CreatePerfMan", "HgManImp::Create", "ZarnSystem",
//             "ConfigureGameLogging", "ResetPlatformStats" (only when it runs),
//             "Mount dvdbnd0" to "Mount dvdbnd3", "QFX::FXSystemStartup", "DbgMenuMan::Create",
//             "DbgMenuRoot" (when the debug-menu manager exists), "MemMan::BuildDebugPage",
//             "PerfMan::BuildDebugPage", "HgManImp::BuildDbgMenu", "ZarnLoggerManImp::BuildDebugPage",
//             "NetworkPropertiesImp::BuildDebugPage", "DbgReportManImp", "CreateResourceManagers", "PadMan::Create",
//             "TaskManImp", "ZarnHavokManImp" (when physics is linked), "ZarnSoundSystem::Create", "MenuMan::Create",
//             "GameMan::Create", "ZarnSaveLoadMan::SetUpContentFormat"
//   frame     "CheckRootTask", "UserManImp::UpdatePresence" (with the time step), "PadMan::Update"
//             (with the time step), "ZarnSaveLoadMan::Update", "ZarnSoundSystem::Update"
//             (with the time step), "ZarnTrophyManImp::Update" (once its worker runs), "MenuMan::Update" (with the time step), "ZarnMouseManImp::Update"
//             (with the time step, once a mouse manager exists), "GameMan::Update" and
//             "TaskManImp::Update" (with the time step), "ZarnHavokManImp::Step" (with the
//             time step), "ZarnHavokManImp::PostStep",
//             "SteamAPI_RunCallbacks", "FileMan::Update", "HgManImp::Update" (the graphics
//             frame, which pumps the window), "FileMan::SetFrameStartStamp",
//             "DelayDeleteManImp::Run" (the file manager's two once it exists)
//   shutdown  "TLMonitorRegistry::Broadcast", "TLMonitorRegistry::DisableAll",
//             "HgManImp::Update" (the last graphics frame), "QFX::FXSystemShutdown" (when the
//             effects library started), "ZarnHavokManImp::Shutdown",
//             "DestroyMenuManagers" (once the menu manager exists), "ZarnSoundSystem::Destroy",
//             "ZarnSaveLoadMan::DrainSessions" (once it exists),
//             "FileMan::DrainQueues" (once it exists), "TLRuntime::RunRegisteredCallbacks"

namespace NS_ZARN {

namespace {

ZarnSystem* g_system = nullptr;

const MapItemHooks kMapItemHooks = {
    [] { MapItemManImpl::Create(); },
    [] { MapItemManImpl::Destroy(); },
    [] {
      if (MapItemManImpl* items = MapItemManImpl::GetInstance()) items->Update();
    },
    [] {
      if (MapItemManImpl* items = MapItemManImpl::GetInstance()) items->DestroyAll();
    },
    [] {
      if (MapItemManImpl* items = MapItemManImpl::GetInstance()) items->RequestItemList();
    },
};
TLHG::HGSystemWindow* g_window = nullptr;  // the graphics system's window
tl_uint8 g_steamAvailable = 0;
tl_uint8 g_quitFlag = 0;
tl_uint8 g_effectsHold = 0;
// What the effects library's start-up and shutdown came to (the program's report).
const ZarnSystem::EffectsHooks* g_effectsHooks = nullptr;
const ZarnSystem::EffectsProbeHooks* g_effectsProbeHooks = nullptr;
bool g_shutdownMeasured = true;
bool g_effectsStarted = false;
tl_int32 g_effectsHolders = 0;
tl_int32 g_effectsPools = 0;
bool g_effectsAppearances = false;
tl_uint32 g_effectsHeapBlocks = 0;
bool g_effectsStopped = false;
tl_int32 g_effectDefinitions = 0;
tl_int32 g_serializedDefinitions = 0;
// The blocks the serializer built for the lists of the serialized definitions.
tl_int32 g_serializedBlocks = 0;
tl_int32 g_effectCapsules = 0;
// The effects library's chunk size on the effects heap.
constexpr tl_uint32 kEffectsChunkSize = 0x2800;

// Starts the effects library on the effects heap (all three pool holders on it), lets
// the game register its appearance kinds and switches the basic action handlers on.
void StartEffectsLibrary() {
  g_effectsHeapBlocks = g_heapQfx->CountBlocksInUse();
  g_effectsStarted = QFX::FXSystemStartup(g_heapQfx, kEffectsChunkSize, nullptr, nullptr);
  g_effectsHolders = 0;
  for (TLKR::TLAllocator* heap : {QFX::FXGetSystemHeap() ? QFX::FXGetSystemHeap()->GetHeap() : nullptr,
                                  QFX::FXGetInstanceHeap() ? QFX::FXGetInstanceHeap()->GetHeap() : nullptr,
                                  QFX::FXGetSingleThreadHeap() ? QFX::FXGetSingleThreadHeap()->GetHeap() : nullptr}) {
    if (heap == g_heapQfx) ++g_effectsHolders;
  }
  const QFX::FXSystemHeap* system = QFX::FXGetSystemHeap();
  g_effectsPools = system && system->GetAllocator() ? static_cast<tl_int32>(system->GetAllocator()->GetPoolCount()) : 0;
  if (!g_effectsStarted) return;
  // Serialized definitions keep the debugger's resource lists only for the debugger.
  QfxResCap::SetKeepDebugData(GamePropSfxDebugger());
  g_effectsAppearances = g_effectsHooks && g_effectsHooks->afterStartup();
  QFX::FXSetBasicActionHandlersEnabled(true);
  // The library's action information provider, with the game's actions prepared too.
  QFX::FXInstallBasicActionInfoProvider();
  QFX::FXEnableGameActions(true);
  // The effects manager's script measures the library beside the game: a probe, run only
  // when the harness asks for it (--probe effects-script).
  const ZarnSystem::EffectsProbeHooks* probe = g_effectsProbeHooks;
  if (probe && IsProgramProbeOn(kProbeEffectsScript)) probe->start(g_heapQfx);
}

// The first effect definition an effect image in the loaded binders became, or null.
QFX::FXCreatableEffect* g_firstDefinition = nullptr;
// The effect id in a capsule's name: the six digits after its last "f" ("f000101.qfx"),
// -1 without them.
tl_int32 EffectIdOfName(const tl_wchar* name) {
  tl_int32 id = -1;
  for (const tl_wchar* at = name; at && *at; ++at) {
    if (*at != u'f') continue;
    tl_int32 value = 0;
    int digits = 0;
    while (digits < 6 && at[1 + digits] >= u'0' && at[1 + digits] <= u'9') value = value * 10 + (at[1 + digits++] - u'0');
    if (digits == 6) id = value;
  }
  return id;
}

// The blocks bound to a list and to the lists of its actions.
tl_int32 CountListBlocks(const QFX::FXParamSet& list) {
  tl_int32 n = list.GetPrimitive() ? 1 : 0;
  for (tl_int32 i = 0; list.params && i < list.count; ++i) {
    QFX::FXParam* entry = list.params[i];
    if (!entry || entry->GetDataType() != QFX::kFXDataAction) continue;
    const QFX::FXParamSet* overrides = static_cast<QFX::FXActionParam*>(entry)->GetOverrides(nullptr);
    if (overrides && overrides->GetPrimitive()) ++n;
  }
  return n;
}

// The blocks bound to a definition's lists (a collection's entries counted each).
tl_int32 CountListBlocks(QFX::FXCreatableEffect* definition, tl_int32 depth) {
  if (!definition || depth > QFX::kFXMostSerializedDepth) return 0;
  if (definition->GetRuntimeClass()->IsDerivedFrom(QFX::FXObjectTypeCollection::GetRuntimeClassStatic())) {
    const QFX::FXObjectTypeCollection* collection = static_cast<QFX::FXObjectTypeCollection*>(definition);
    tl_int32 n = 0;
    for (tl_uint32 i = 0; collection->entries && i < collection->entryCount; ++i) {
      n += CountListBlocks(collection->entries[i], depth + 1);
    }
    return n;
  }
  const QFX::FXObjectType* type = definition->GetObjectType(nullptr);
  if (!type) return 0;
  tl_int32 n = CountListBlocks(type->parameters) + CountListBlocks(type->localValues);
  for (tl_int32 s = 0; type->stateArray.table && s < type->stateArray.count; ++s) {
    const QFX::FXEffectState* state = type->stateArray.At(s);
    for (tl_int32 a = 0; state->actions && a < state->actionCount; ++a) n += CountListBlocks(state->actions[a].params);
  }
  return n;
}

// The sample definition the effects manager's script plays.
constexpr tl_int32 kScriptedEffectId = 100;

QFX::FXCreatableEffect* FindEffectDefinition() {
  g_firstDefinition = nullptr;
  if (QfxMan* effects = QfxMan::GetInstance()) {
    effects->GetTable().ForEach([](ResCap* capsule) {
      QFX::FXCreatableEffect* definition = static_cast<QfxResCap*>(capsule)->GetEffectDefinition();
      const tl_int32 id = EffectIdOfName(capsule->GetName());
      // The manager's script plays the sample's first definition, effect 100, whichever
      // capsule the table visits first.
      if (definition && (!g_firstDefinition || id == kScriptedEffectId)) g_firstDefinition = definition;
      const ZarnSystem::EffectsProbeHooks* probe = g_effectsProbeHooks;
      if (definition && probe) probe->know(id, definition);
    });
  }
  return g_firstDefinition;
}

// Finalizes the effects manager (it lets go of every definition it set instances up
// from) and reports its run.
void StopEffectsManager() {
  if (g_effectsHooks && g_effectsHooks->stopManager) g_effectsHooks->stopManager();
  if (const ZarnSystem::EffectsProbeHooks* probe = g_effectsProbeHooks) probe->finish();
}

void StopEffectsLibrary() {
  StopEffectsManager();
  if (g_effectsHooks) g_effectsHooks->beforeShutdown();
  QFX::FXSetBasicActionHandlersEnabled(false);
  QFX::FXEnableGameActions(false);
  QFX::FXSetActionHandlerProvider(nullptr);
  QFX::FXSystemShutdown();
  // Cleanly: every block the library took from the effects heap went back to it.
  g_effectsStopped = !QFX::FXIsSystemStarted() && g_heapQfx->CountBlocksInUse() == g_effectsHeapBlocks;
}
ZarnSystem::Observer g_observer = nullptr;
// The signal that asked the program to quit; written by the signal handler.
std::atomic<int> g_quitSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler stores without a lock");
const ZarnSystem::RunHooks* g_runHooks = nullptr;
const ZarnSystem::OnlineHooks* g_onlineHooks = nullptr;
ZarnSystem::RunEnd g_runEnd = ZarnSystem::RunEnd::kNone;
tl_int32 g_archiveMountFailures = 0;
tl_int32 g_framesRun = 0;

// What the game sound system takes from the system: the sound heaps, the title's
// downloadable-content ids, the debug-menu root and the player's option block. There is no
// focus character yet.
class SystemSoundLinks : public ZarnSoundLinks {
 public:
  bool IsDlcCutsceneId(tl_int32 id) override { return ZarnTitle::IsDlcAreaSoundBank(id); }
  bool IsDlcCharacterId(tl_int32 id) override { return ZarnTitle::IsDlcCharacterSoundBank(id); }
  TLKR::TLAllocator* GetSoundHeap() override { return g_heapVc; }
  TLKR::TLAllocator* GetSoundBackHeap() override { return g_heapVcBack; }
  DbgMenuItemNode* GetDebugRoot() override { return g_system ? g_system->GetDebugMenuRoot() : nullptr; }
  // The game option block in the layout the sound system reads: the option bytes from
  // byte 4 (the speaker setting at 7, the music, effect and voice volumes at 8 to 10).
  const tl_uint8* GetOptionBlock() override {
    const OptionData* options = FindOptionData();
    if (!options) return nullptr;
    std::memcpy(optionBlock_ + 4, options->bytes, sizeof options->bytes);
    return optionBlock_;
  }

 private:
  tl_uint8 optionBlock_[4 + OptionData::kCount] = {};
};

SystemSoundLinks& SoundLinks() {
  static SystemSoundLinks links;
  return links;
}

// The options the game manager applies every frame: the pad's rumble strength and the
// graphics manager's three destination flip gammas (the brightness option). The gammas
// are written when the option's value changes (or a graphics manager appears), so that a
// run that fixes its own flip gammas (Gloamward.DisplayGamma) keeps them until the player
// changes the brightness.
template <class Base>
class OptionGameManLinks : public Base {
 public:
  void ApplyOptions(tl_float32 rumble, tl_float32 gamma) override {
    PadMan::SetRumbleGain(rumble);
    HgManImp* graphics = HgManImp::GetInstance();
    if (!graphics || (graphics == appliedTo_ && gamma == appliedGamma_)) return;
    tl_float32 gammas[6];
    for (tl_int32 i = 0; i < 6; ++i) gammas[i] = i < 3 ? graphics->GetFlipGammas()[i] : gamma;
    graphics->SetFlipGammas(gammas);
    appliedTo_ = graphics;
    appliedGamma_ = gamma;
  }

 private:
  const HgManImp* appliedTo_ = nullptr;
  tl_float32 appliedGamma_ = 0.0f;
};

// The game manager's gate to the companions that exist so far: the event side (play
// state, flag store, tendencies), the game data, the game rules, the object manager's
// save block, the world character manager's (through the hooks the program installs),
// the online data block (written empty until the online databases exist) and the
// save/load manager, with the options over them. It lives for the whole process.
GameManLinks& GameManGate() {
  static auto* const links = new OptionGameManLinks<SaveLoadGameManLinks<NetSaveGameManLinks<
      ChrStateGameManLinks<ObjStateGameManLinks<GameRuleLinks<GameDataGameManLinks<EventGameManLinks>>>>>>>();
  return *links;
}

// The menu manager's gate: the menu heap, the game window, the menu sounds (played
// through the game sound system, which answers the invalid handle while sound is off)
// and the talk sound banks given back to the bank registry;
// the remote players and characters through the program's hooks; the rest of what it
// reads answers "none" until its subsystems exist.
class SystemMenuLinks : public MenuManLinks {
 public:
  // The file manager's read-error flag: a read that failed in play stays said.
  bool IsFileReadError() override {
    const FileMan* files = FileMan::GetInstance();
    return files && files->HasReadError();
  }
  // A ranking screen dialog exists.
  bool IsRankingOpen() override {
    const MenuRankingOpenQuery query = MenuRankingOpenSlot();
    return query != nullptr && query();
  }
  bool RunKickCheck() override {
    const MenuKickCheck check = MenuKickCheckSlot();
    return check != nullptr && check();
  }
  TLKR::TLAllocator* GetMenuHeap() override { return g_heapMenu ? g_heapMenu : MenuManLinks::GetMenuHeap(); }
  void* GetGameWindowHandle() override {
    const PadWindowLink* link = dynamic_cast<const PadWindowLink*>(g_window);
    return link ? link->GetWindowHandle() : nullptr;
  }
  VCSoundHandle CreateSoundHandleFromCategoryId(tl_int32 type, tl_int32 number) override {
    return ZarnSoundSystem::PlaySoundCue(TLVC::FormatSoundIdName(number, static_cast<tl_uint32>(type)));
  }
  void ReleaseSoundBank(VcBankResCap* bank) override {
    if (VcBankMan* banks = VcBankMan::GetInstance()) banks->ReleaseSoundBank(bank);
  }
  // The graphics manager's movie, through the movie layer's hooks.
  bool IsMoviePlayingOrPreparing() override {
    const MovieFlowHooks* h = GetMovieFlowHooks();
    return h && h->isPlayingOrPreparing && h->isPlayingOrPreparing();
  }
  void PlayMovie(tl_int32 id, tl_int32 width, tl_int32 height, bool muteOtherSound, bool flag) override {
    const MovieFlowHooks* h = GetMovieFlowHooks();
    if (h && h->play) {
      h->play(id, static_cast<tl_float32>(width), static_cast<tl_float32>(height), muteOtherSound, flag ? 1 : 0);
    }
  }
  void StopMovie() override {
    const MovieFlowHooks* h = GetMovieFlowHooks();
    if (h && h->stop) h->stop();
  }
  // The game data and the game manager's saves.
  bool HasGameData() override { return GameDataMan::GetInstance() != nullptr; }
  bool GetLocalPlayerSoul(tl_int32* soul) override {
    GameDataMan* data = GameDataMan::GetInstance();
    const PlayerGameData* player = data ? data->GetLocalPlayerGameData() : nullptr;
    if (!player) return false;
    *soul = static_cast<tl_int32>(player->GetSoul());
    return true;
  }
  // Whether the profile summary holds a character (the title's load-game item).
  bool GetProfileHasSaves(bool* saves) override {
    const ProfileSummary* summary = FindProfileSummary();
    if (!summary) return false;
    *saves = summary->AnySlotUsed();
    return true;
  }
  bool IsSaveRefused() override {
    const GameMan* game = GameMan::GetInstance();
    return !game || !game->saveEnabled;
  }
  void SaveRequest(tl_uint8 kind) override {
    if (GameMan* game = GameMan::GetInstance()) game->SaveRequest(kind);
  }
  void SaveRequestProfile() override {
    if (GameMan* game = GameMan::GetInstance()) game->SaveRequestProfile();
  }
  bool IsTutorialRunning() override {
    const GameMan* game = GameMan::GetInstance();
    return game && game->tutorial != 0;
  }
  // The option data's HUD byte (0 hides the HUD); shown while no option block exists.
  tl_uint8 GetHudOption() override {
    const OptionData* options = FindOptionData();
    return options ? options->bytes[OptionData::kHudVisible] : 1;
  }
  // The game manager's Mersenne twister (the now-loading screen's picture and tip).
  tl_uint32 NextMtRandom() override {
    GameMan* game = GameMan::GetInstance();
    return game ? game->mtRandom.NextUInt32() : 0;
  }
  // The active user's pad slot, which the menus follow.
  tl_int32 GetUserPadIndex() override { return PadMan::GetUserSlot(); }
  // Quitting is offered unless the session counts another player in the play or the
  // game manager's play-state flag is down.
  bool IsQuitAvailable() override {
    const GameMan* game = GameMan::GetInstance();
    if (game && game->playStateFlag == 0) return false;
    GameSessionGate* session = GetGameSessionGate();
    return !(session && session->IsInMultiplay() && session->GetMemberCount() > 1);
  }
  // The talk manager's input block: the pad's game actions wait while it runs, so the
  // press that closes a dialog or a talk does not act in the world too.
  void BlockTalkInput(tl_float32 seconds) override {
    if (TalkManagerLink* talk = TalkLinks::GetTalkManager()) talk->SetInputHoldTime(seconds);
  }
  // The save slot in use (0 while none is).
  tl_int32 GetCurrentProfileIndex() override {
    const GameMan* game = GameMan::GetInstance();
    return game && game->saveSlotIndex >= 0 ? game->saveSlotIndex : 0;
  }
  // The local player, through the program's hooks (Source/Program/MenuPlayerHooks.h).
  bool HasLocalPlayer() override {
    const MenuPlayerHooks* h = GetMenuPlayerHooks();
    return h && h->hasLocalPlayer && h->hasLocalPlayer();
  }
  tl_int32 GetLocalPlayerHp() override {
    const MenuPlayerHooks* h = GetMenuPlayerHooks();
    return h && h->localPlayerHp ? h->localPlayerHp() : 0;
  }
  tl_float32 GetLocalPlayerHpRatio() override {
    const MenuPlayerHooks* h = GetMenuPlayerHooks();
    return h && h->localPlayerHpRatio ? h->localPlayerHpRatio() : 0.0f;
  }
  bool HasBlockingSpecialState() override {
    const MenuPlayerHooks* h = GetMenuPlayerHooks();
    return h && h->hasBlockingSpecialState && h->hasBlockingSpecialState();
  }
  bool GetPlayerMapRegion(tl_int32& id, tl_uint32& mapId) override {
    const MenuPlayerHooks* h = GetMenuPlayerHooks();
    return h && h->playerMapRegion && h->playerMapRegion(id, mapId);
  }
  // The remote players' game data (the session's members) and the world's characters.
  bool GetRemotePlayerHp(tl_int32 remote, tl_int32& hp) override {
    GameDataMan* data = GameDataMan::GetInstance();
    const PlayerGameData* record = data ? data->GetRemotePlayerGameData(remote) : nullptr;
    if (!record) return false;
    hp = record->param.Hp;
    return true;
  }
  tl_int32 GetHostileRemotePlayerHandle(tl_int32 remote) override {
    const MenuPlayerHooks* h = GetMenuPlayerHooks();
    return h && h->hostileRemotePlayerHandle ? h->hostileRemotePlayerHandle(remote) : -1;
  }
  bool GetChrHpByHandle(tl_int32 handle, tl_int32& hp) override {
    const MenuPlayerHooks* h = GetMenuPlayerHooks();
    return h && h->chrHpByHandle && h->chrHpByHandle(handle, hp);
  }
  tl_int32 GetChrHandleByEntityId(tl_int32 entityId) override {
    const MenuPlayerHooks* h = GetMenuPlayerHooks();
    return h && h->chrHandleByEntityId ? h->chrHandleByEntityId(entityId) : -1;
  }
};

MenuManLinks& MenuGate() {
  static SystemMenuLinks* const links = new SystemMenuLinks();
  return *links;
}

bool (*g_cutsceneBusy)() = nullptr;

// The action-button prompt manager's view of the menus, the current user's pad, the talk
// manager, the game session and the cutscene manager step (the player comes from the
// character family's query).
class SystemActManLinks : public ActManLinks {
 public:
  tl_int32 GetMenuState(tl_int32 index) override {
    const MenuMan* menus = MenuMan::GetInstance();
    return menus ? menus->GetState(index) : 0;
  }
  tl_uint32 GetMenuStateFlags() override {
    const MenuMan* menus = MenuMan::GetInstance();
    return menus ? menus->GetMenuStateFlags() : 0;
  }
  bool IsTalkInProgress() override {
    const TalkManagerLink* talk = TalkLinks::GetTalkManager();
    return talk && (talk->IsTalking() || talk->GetTalkingTime() > 0.0f);
  }
  // The talk's menu: the talk manager's talking flag (a talk shows its messages).
  bool IsTalkMenuShown() override {
    const TalkManagerLink* talk = TalkLinks::GetTalkManager();
    return talk && talk->IsTalking();
  }
  // The game session: none without the session family's gate. A guest is a client (state
  // 6) or the holder of a guest role (an NPC invasion under way).
  bool IsInMultiplay() override {
    GameSessionGate* session = GetGameSessionGate();
    return session && session->IsInMultiplay();
  }
  bool IsMultiplayHost() override {
    GameSessionGate* session = GetGameSessionGate();
    return session && session->IsMultiplayHost();
  }
  bool IsMultiplayGuest() override {
    GameSessionGate* session = GetGameSessionGate();
    return session && (session->GetState() == kSessionClient || session->PartyHoldsGuestRole());
  }
  tl_int32 GetSessionState() override {
    GameSessionGate* session = GetGameSessionGate();
    return session ? session->GetState() : 0;
  }
  bool IsCutsceneBusy() override { return g_cutsceneBusy && g_cutsceneBusy(); }
  // The pad's button word is the map-walk word of bits 64 to 95: its bit 13 is the action
  // button (bit 77: A, or the action key), its bit 26 the held item use (bit 90) and its
  // bit 21 the second press (bit 85, the right hand's press); the two queries answer false
  // while blocking menus or talks are up.
  bool IsActionButtonPressed() override {
    return WithPad([](const DbgMapWalkPad& pad) { return pad.IsOn(kButtonWordBase + 13); });
  }
  bool IsMapWalkBit26() override {
    return WithPad([](const DbgMapWalkPad& pad) { return PadQuery::IsUseItemHeld(pad); });
  }
  bool IsMapWalkBit21() override {
    return WithPad([](const DbgMapWalkPad& pad) { return PadQuery::IsBit85(pad); });
  }

 private:
  static constexpr tl_int32 kButtonWordBase = 64;
  static constexpr tl_int32 kSessionClient = 6;
  // Not while the debug menu over the game has the pad: its decide is not the action.
  template <typename Query>
  static bool WithPad(Query query) {
    const DbgMenuMan* debugMenu = DbgMenuMan::GetInstance();
    if (debugMenu && debugMenu->IsOpen()) return false;
    PadDevice* device = PadMan::GetDevice(PadMan::GetUserSlot());
    if (!device) return false;
    DbgMapWalkPad pad(device);
    return query(pad);
  }
};

ActManLinks& ActManGate() {
  static SystemActManLinks* const links = new SystemActManLinks();
  return *links;
}

bool (*g_padCutsceneCamera)() = nullptr;

// The pad queries' view of the game data, with the cutscene manager step's camera and the
// prompt manager's offers (the prompt switch and the arm-style change share a button and
// tell each other apart by their count).
class SystemPadQueryLink : public GameDataPadQueryLink {
 public:
  tl_int32 CountActionButtonPrompts() const override {
    const ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
    return prompts ? prompts->CountShownCandidates() : 0;
  }
  bool IsCutscenePlaying() const override { return g_padCutsceneCamera && g_padCutsceneCamera(); }
};

SystemPadQueryLink& PadQueryGate() {
  static SystemPadQueryLink* const link = new SystemPadQueryLink();
  return *link;
}

constexpr tl_int32 kRootLine = 1;
constexpr tl_int32 kAchievementCount = 41;

struct GameArchive {
  const tl_wchar* name;
  const tl_wchar* header;
  const tl_wchar* data;
  const char* step;
};

const GameArchive kGameArchives[] = {
    {u"dvdbnd0", u"dvdroot:/dvdbnd0.bhd5", u"dvdroot:/dvdbnd0.bdt", "Mount dvdbnd0"},
    {u"dvdbnd1", u"dvdroot:/dvdbnd1.bhd5", u"dvdroot:/dvdbnd1.bdt", "Mount dvdbnd1"},
    {u"dvdbnd2", u"dvdroot:/dvdbnd2.bhd5", u"dvdroot:/dvdbnd2.bdt", "Mount dvdbnd2"},
    {u"dvdbnd3", u"dvdroot:/dvdbnd3.bhd5", u"dvdroot:/dvdbnd3.bdt", "Mount dvdbnd3"},
};

void Observe(const char* step, float dt = 0.0f) {
  if (g_observer) g_observer(step, dt);
}

// Sets the statistic "importedGfWL" to 0, clears the achievements "ACH_00" to
// "ACH_40" and stores the statistics.
void ResetPlatformStats() {
  ISteamUserStats* stats = SteamUserStats();
  if (!stats) return;
  Observe("ResetPlatformStats");
  stats->SetStat("importedGfWL", 0);
  char name[] = "ACH_00";
  for (int i = 0; i < kAchievementCount; ++i) {
    name[4] = static_cast<char>('0' + i / 10);
    name[5] = static_cast<char>('0' + i % 10);
    stats->ClearAchievement(name);
  }
  stats->StoreStats();
}

// The game archives are mounted through the archive device on the default heap. A
// missing archive leaves its mount absent, and its files are retried by the file manager
// like any file not found; the failure is counted and told on the standard error with the
// file that could not be opened or read.
// The file is named as it lies on the disk (the engine path's aliases expanded), or by the
// engine path when it has no place on the disk.
void TellArchiveFailure(const tl_wchar* path, const char* reason) {
  TLIO::TLWString expanded = TLIO::TLMakeWString(TLGetDefaultHeap());
  expanded = path;
  std::string host;
  if (TLIO::TLFileDeviceManager::GetInstance()->ExpandAliases(expanded, false) < 0 ||
      !Win32ToHostPath(expanded.c_str(), &host)) {
    host.clear();
    for (const tl_wchar* p = path; *p && host.size() < 255; ++p) host += *p < 0x80 ? static_cast<char>(*p) : '?';
  }
  std::fprintf(stderr, "gloamward: game archive %s: %s\n", host.c_str(), reason);
}

// A texture that a landed model names and no texture pack provides: one line on the
// standard error naming the texture and the model, once per model and name (the model is
// drawn without it).
void TellMissingTexture(const tl_wchar* model, const tl_wchar* texture) {
  char names[2][128];
  const tl_wchar* from[2] = {model, texture};
  for (int k = 0; k < 2; ++k) {
    tl_size n = 0;
    for (const tl_wchar* p = from[k]; p && *p && n + 1 < sizeof names[k]; ++p) {
      names[k][n++] = *p >= 0x20 && *p < 0x7F ? static_cast<char>(*p) : '?';
    }
    names[k][n] = 0;
  }
  std::fprintf(stderr, "gloamward: model %s: its texture %s is in no loaded texture pack; it is drawn without it\n",
               names[0], names[1]);
}

void MountGameArchive(const GameArchive& archive) {
  Observe(archive.step);
  if (TLMountBinder5Archive(archive.name, archive.header, archive.data, TLGetDefaultHeap())) {
    // A data file cut short: the files past its end can never arrive. The mount stays (its
    // other files read), and the failure is counted.
    const tl_int32 index = TLGetMountedFileDeviceIndex(archive.name);
    auto* device = dynamic_cast<TLIO::TLBinder5FileDevice*>(index >= 0 ? TLGetFileDevice(index) : nullptr);
    if (const tl_uint32 past = device ? device->CountEntriesPastData() : 0) {
      ++g_archiveMountFailures;
      char reason[96];
      std::snprintf(reason, sizeof reason, "damaged (%u files lie past the end of its data file)",
                    static_cast<unsigned>(past));
      TellArchiveFailure(archive.data, reason);
    }
    return;
  }
  ++g_archiveMountFailures;
  for (const tl_wchar* path : {archive.header, archive.data}) {
    TLIO::TLFileHandle file(path, TLGetDefaultHeap(), 0, false);
    if (!file.IsOpen()) {
      TellArchiveFailure(path, "cannot be opened");
      return;
    }
  }
  TellArchiveFailure(archive.header, "damaged (its header cannot be read)");
}

// The first SIGINT or SIGTERM is noted for the main loop; a second one (of either
// kind) takes the signal's default action at once. Only async-signal-safe calls here.
void OnQuitSignal(int signalNumber) {
  int none = 0;
  if (g_quitSignal.compare_exchange_strong(none, signalNumber)) return;
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

// Whether the window must be asked to close for a quit signal: once, as its close box
// would ask it.
bool CloseForQuitSignal(bool& closeRequested) {
  if (closeRequested || g_quitSignal.load() == 0) return false;
  closeRequested = true;
  return true;
}

}  // namespace

ActManLinks& GetSystemActManLinks() { return ActManGate(); }
MenuManLinks& GetSystemMenuLinks() { return MenuGate(); }
void SetActManCutsceneQuery(bool (*isCutsceneBusy)()) { g_cutsceneBusy = isCutsceneBusy; }
auto GetActManCutsceneQuery() -> bool (*)() { return g_cutsceneBusy; }
const PadQueryWorldLink& GetSystemPadQueryLink() { return PadQueryGate(); }
void SetPadQueryCutsceneQuery(bool (*isCutsceneCameraActive)()) { g_padCutsceneCamera = isCutsceneCameraActive; }
auto GetPadQueryCutsceneQuery() -> bool (*)() { return g_padCutsceneCamera; }

void ZarnSystem::InstallQuitSignals() {
  struct sigaction action = {};
  action.sa_handler = &OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int ZarnSystem::GetQuitSignal() { return g_quitSignal.load(); }

namespace {
tl_int32 g_fileCapsules = 0;
tl_uint8 g_soundStarted = 0;
tl_int32 g_mainSoundBanks = 0;
tl_int32 g_fileCapsulesComplete = 0;
tl_int32 g_fileLoadsEmpty = 0;
}  // namespace

void ZarnSystem::GetEffectsReport(bool* started, tl_int32* holdersOnHeap, tl_int32* pools, bool* appearances,
                                  bool* stoppedCleanly) {
  if (started) *started = g_effectsStarted;
  if (holdersOnHeap) *holdersOnHeap = g_effectsHolders;
  if (pools) *pools = g_effectsPools;
  if (appearances) *appearances = g_effectsAppearances;
  if (stoppedCleanly) *stoppedCleanly = g_effectsStopped;
}

tl_int32 ZarnSystem::GetEffectDefinitionCount() { return g_effectDefinitions; }
tl_int32 ZarnSystem::GetSerializedEffectDefinitionCount() { return g_serializedDefinitions; }
tl_int32 ZarnSystem::GetSerializedEffectBlockCount() { return g_serializedBlocks; }
tl_int32 ZarnSystem::GetEffectCapsuleCount() { return g_effectCapsules; }

void ZarnSystem::SetEffectsHooks(const EffectsHooks* hooks) { g_effectsHooks = hooks; }

void ZarnSystem::SetEffectsProbeHooks(const EffectsProbeHooks* hooks) { g_effectsProbeHooks = hooks; }

void ZarnSystem::SetShutdownMeasured(bool measured) { g_shutdownMeasured = measured; }

bool ZarnSystem::IsShutdownMeasured() { return g_shutdownMeasured; }

void ZarnSystem::GetSoundReport(bool* started, tl_int32* mainBanks) {
  if (started) *started = g_soundStarted != 0;
  if (mainBanks) *mainBanks = g_mainSoundBanks;
}

void ZarnSystem::GetFileReport(tl_int32* capsules, tl_int32* complete, tl_int32* empty) {
  if (capsules) *capsules = g_fileCapsules;
  if (complete) *complete = g_fileCapsulesComplete;
  if (empty) *empty = g_fileLoadsEmpty;
}

ZarnSystem::~ZarnSystem() { ReleaseTask(rootItem_); }

ZarnSystem* ZarnSystem::GetInstance() { return g_system; }

bool ZarnSystem::IsSteamAvailable() { return g_steamAvailable != 0; }

void ZarnSystem::SetQuitFlag() { g_quitFlag = 1; }

bool ZarnSystem::IsQuitFlagSet() { return g_quitFlag != 0; }

void ZarnSystem::SetEffectsHold() { g_effectsHold = 1; }

bool ZarnSystem::IsEffectsHeld() { return g_effectsHold != 0; }

void ZarnSystem::SetObserver(Observer observer) { g_observer = observer; }

void ZarnSystem::SetPhysicsHooks(const PhysicsHooks* hooks) { SetPhysicsSpineHooks(hooks); }

void ZarnSystem::SetRunHooks(const RunHooks* hooks) { g_runHooks = hooks; }
void ZarnSystem::SetOnlineHooks(const OnlineHooks* hooks) { g_onlineHooks = hooks; }
const ZarnSystem::OnlineHooks* ZarnSystem::GetOnlineHooks() { return g_onlineHooks; }

ZarnSystem::RunEnd ZarnSystem::GetRunEnd() { return g_runEnd; }

tl_int32 ZarnSystem::GetFramesRun() { return g_framesRun; }

const char* ZarnSystem::GetRunEndName(RunEnd end) {
  switch (end) {
    case RunEnd::kNone: return "none";
    case RunEnd::kFrameLimit: return "frame limit";
    case RunEnd::kQuitSignal: return "quit signal";
    case RunEnd::kWindowClosed: return "window closed";
    case RunEnd::kRootFinished: return "root step finished";
    case RunEnd::kExitRequested: return "exit requested";
    case RunEnd::kStopped: return "start-up error";
    case RunEnd::kDisplayLost: return "display lost";
  }
  return "none";
}

tl_int32 ZarnSystem::GetArchiveMountFailures() { return g_archiveMountFailures; }

void ZarnSystem::StartPlatform() {
  Observe("SteamAPI_Init");
  if (SteamAPI_Init()) {
    g_steamAvailable = 1;
    if (ISteamUserStats* stats = SteamUserStats()) stats->RequestCurrentStats();
  } else {
    g_steamAvailable = 0;
  }
  // The achievement worker makes its statistics-platform calls only while Steam is up.
  g_trophySteamUp.store(g_steamAvailable != 0);
  XLIVE_INITIALIZE_INFO info;
  info.cbSize = XLIVE_INITIALIZE_INFO_SIZE;
  info.langID = static_cast<WORD>(ZarnTitle::GetLocaleId());
  Observe("XLiveInitializeEx");
  XLiveInitializeEx(&info, XLIVE_INTERFACE_VERSION);
  // The game's assert listener and pad socket take the place of the engine's dialog
  // handler.
  Observe("InstallZarnAssertHandlers");
  InstallZarnAssertHandlers();
}

void ZarnSystem::CreateManagers(TLHG::HGSystemWindow* window) {
  if (g_system) return;
  // 1: the logging configuration.
  Observe("ConfigureGameLogging");
  ConfigureGameLogging();
  // 2: the memory manager. 3: the user manager.
  Observe("MemMan");
  MemMan::Create();
  // 4: the game logger, with the category names registered before it.
  Observe("ZarnLoggerManImp");
  ZarnLoggerManImp::Create();
  // 5-6: network properties, game property table.
  Observe("NetworkPropertiesImp");
  NetworkPropertiesImp::Create();
  Observe("CreateGamePropertyTable");
  CreateGamePropertyTable();
  // 7: the deferred-delete manager. 8: the performance manager.
  Observe("DelayDeleteManImp");
  DelayDeleteManImp::Create();
  Observe("CreatePerfMan");
  CreatePerfMan();
  // 9: the graphics manager, which creates the window and starts the graphics system.
  g_window = window;
  Observe("HgManImp::Create");
  HgManImp::Create(window, g_heapHgSys);
  // 10: the system object.
  CreateSystemObject();
  // 11: the effects library on the effects heap, with the game's appearance kinds.
  // 12: the debug-menu manager (its views come with the root step).
  Observe("QFX::FXSystemStartup");
  StartEffectsLibrary();
  if (!DbgMenuMan::GetInstance()) {
    Observe("DbgMenuMan::Create");
    DbgMenuMan::SetLinks(GetSystemDbgMenuLinks());
    DbgMenuMan::Create();
  }
  // The debug-menu root: one per program, made once the debug-menu manager exists and
  // before every family that hangs its page under it; deleted after all of them.
  if (g_system && !g_system->debugMenuRoot_ && DbgMenuMan::GetInstance()) {
    Observe("DbgMenuRoot");
    g_system->debugMenuRoot_ = NewDbgMenuStaticLabelNode(u"ROOT");
    DbgMenuMan::SetProgramRoot(g_system->debugMenuRoot_);
  }
  // 13: the managers' debug pages, under the debug-menu root when there is one (the
  // user manager's joins with them).
  DbgMenuItemNode* debugRoot = g_system ? g_system->debugMenuRoot_ : nullptr;
  // The game's effects manager, once the effects library has started.
  if (g_effectsStarted && g_effectsHooks && g_effectsHooks->startManager) {
    Observe("zarnFxManagerBase");
    g_effectsHooks->startManager(g_heapQfx, debugRoot);
  }
  Observe("MemMan::BuildDebugPage");
  if (MemMan* memMan = MemMan::GetInstance()) memMan->BuildDebugPage(debugRoot);
  Observe("PerfMan::BuildDebugPage");
  if (PerfMan* perfMan = GetPerfMan()) perfMan->BuildDebugPage(debugRoot);
  Observe("HgManImp::BuildDbgMenu");
  if (HgManImp* hgMan = HgManImp::GetInstance()) hgMan->BuildDbgMenu(debugRoot);
  Observe("ZarnLoggerManImp::BuildDebugPage");
  if (ZarnLoggerManImp* logger = ZarnLoggerManImp::GetInstance()) logger->BuildDebugPage(debugRoot);
  Observe("NetworkPropertiesImp::BuildDebugPage");
  if (NetworkPropertiesImp* network = NetworkPropertiesImp::GetInstance()) network->BuildDebugPage(debugRoot);
  // 14: the debug report manager. 15: the resource manager and every per-kind manager.
  if (!DbgReportManImp::GetInstance()) {
    Observe("DbgReportManImp");
    DbgReportManImp::Create(debugRoot);
  }
  Observe("CreateResourceManagers");
  CreateResourceManagers();
  FlverMan::SetMissingTextureTell(&TellMissingTexture);
  // 16: the pad manager, with the game window when the window is the game's.
  Observe("PadMan::Create");
  PadMan::Create(dynamic_cast<PadWindowLink*>(window), debugRoot);
  // 17: the task manager. The boot steps load the title configuration's language files;
  // the steps made in the world come from the game heap "INGAME".
  SetStepInGameHeap(g_heapInGame);
  SetSystemResourcePathSource([] {
    return SystemResourcePaths{ZarnTitle::GetItemMsgPath(),     ZarnTitle::GetMenuMsgPath(),
                               ZarnTitle::GetGameFontTpfPath(), ZarnTitle::GetGameFontCcmPath(),
                               ZarnTitle::GetTalkFontTpfPath(), ZarnTitle::GetTalkFontCcmPath(),
                               ZarnTitle::GetMenuLocalTexturePath()};
  });
  if (!TaskManImp::GetInstance()) {
    Observe("TaskManImp");
    TaskManImp::Create(debugRoot);
  }
  // 18: the physics manager, started at once.
  if (GetPhysicsSpineHooks()) {
    Observe("ZarnHavokManImp");
    GetPhysicsSpineHooks()->create(debugRoot);
  }
  // 19: the game sound system (the sound library and the bank registry).
  if (!ZarnSoundSystem::GetInstance()) {
    Observe("ZarnSoundSystem::Create");
    ZarnSoundSystem::Create(&SoundLinks());
  }
  // 20-23: downloadable content, the user manager, achievements, network, sign-in
  // listener.
  if (!UserManImp::GetInstance()) new (TLGetDefaultHeap()) UserManImp(debugRoot);
  if (!ZarnTrophyManImp::GetInstance()) new (TLGetDefaultHeap()) ZarnTrophyManImp(true, debugRoot);
  if (g_onlineHooks && g_onlineHooks->create) {
    Observe("ZarnNetManImp");
    g_onlineHooks->create(debugRoot);
  }
  if (TLUP::TLUserPreferenceNotifyService* notify = TLUP::TLUserPreferenceService::GetInstance()->GetNotifyService()) {
    notify->AddListener(ZarnSignInOutNotifyListener::GetInstance());
  }
  // 24: the menu manager and its companions.
  if (!MenuMan::GetInstance()) {
    Observe("MenuMan::Create");
    SetMenuManLinks(&MenuGate());
    MenuMan::Create(debugRoot);
  }
  // The action-button prompt manager comes with the menus.
  if (!ZarnEventActManImp::GetInstance()) {
    ActManLinks::Set(&ActManGate());
    ZarnEventActManImp::Create();
  }
  // 25: the game manager and its companions.
  if (!GameMan::GetInstance()) {
    Observe("GameMan::Create");
    GameMan::SetLinks(&GameManGate());
    // The game data's PC option block mirrors the settings file.
    if (!ZarnIniFileImp::GetInstance()) ZarnIniFileImp::CreateInstance();
    static ZarnIniPcOptionSettings* const pcSettings = new ZarnIniPcOptionSettings();
    GameDataCreateArgsSlot() = {pcSettings, debugRoot};
    GameMan::Create(debugRoot);
    if (GameDataMan* data = GameDataMan::GetInstance()) {
      SetPcOptionData(data->GetPcOptionData());
      PadConfig::SetOptionSource(data->GetPcOptionData());
      // The pad queries read the option block's camera directions, the saved
      // characters' count and the cutscene camera.
      PadQuery::SetWorldLink(&PadQueryGate());
    }
  }
  // The map item manager comes and goes with the world managers of the game flow.
  SetMapItemHooks(&kMapItemHooks);
  // 26: the save/load manager, last, with the save content's format. The game flow binds
  // the signed-in user's storage to the save folder through the save library.
  SetSaveFolderSource([](tl_wchar* out, tl_int32 capacity) {
    TLString folder;
    ZarnTitle::GetSaveFolder(folder);
    const tl_int32 n = static_cast<tl_int32>(folder.size()) < capacity - 1 ? static_cast<tl_int32>(folder.size()) : capacity - 1;
    for (tl_int32 i = 0; i < n; ++i) out[i] = folder[i];
    out[n] = 0;
  });
  // The title's storage step reads the signed-in user's online name into the title.
  SetOnlineNameSink(&ZarnTitle::SetOnlineName);
  if (!ZarnSaveLoadMan::FindInstance()) {
    Observe("ZarnSaveLoadMan::SetUpContentFormat");
    if (!ZarnSaveLoadMan::GetInstance(&GetFlowSaveLoadLinks())->SetUpContentFormat()) {
      std::fprintf(stderr, "gloamward: the save library could not be started; the game cannot save\n");
    }
  }
}

void ZarnSystem::CreateSystemObject() {
  if (g_system) return;
  g_system = new (TLGetDefaultHeap()) ZarnSystem();
  if (!g_system) return;
  Observe("ZarnSystem");
  Observe("ConfigureGameLogging");
  ConfigureGameLogging();
  if (GetKeyState(VK_DELETE) != 0 && g_steamAvailable) ResetPlatformStats();
  for (const GameArchive& archive : kGameArchives) MountGameArchive(archive);
}

bool ZarnSystem::CheckRootTask() {
  Observe("CheckRootTask");
  TaskManImp* manager = TaskManImp::GetInstance();
  if (!g_system || !manager) return true;
  if (!g_system->rootItem_) {
    manager->CreateLine(kRootLine);
    g_system->rootItem_ = StartTask(new (TLGetDefaultHeap()) SysStep(), kRootLine, 0);
    return true;
  }
  if (g_system->rootItem_->IsFinished()) {
    ReleaseTask(g_system->rootItem_);
    manager->DestroyLine(kRootLine);
    return false;
  }
  return true;
}

bool ZarnSystem::Frame() {
  const float dt = kFrameTime;
  // 1-2: effects pre-step, user presence.
  if (g_effectsHooks && g_effectsHooks->beginFrame) g_effectsHooks->beginFrame();
  const bool rootRunning = CheckRootTask();
  if (UserManImp* users = UserManImp::GetInstance()) {
    Observe("UserManImp::UpdatePresence", dt);
    users->UpdatePresence(dt);
  }
  // 4: pads.
  if (PadMan* padMan = PadMan::GetInstance()) {
    Observe("PadMan::Update", dt);
    padMan->Update(dt);
  }
  // 5: save/load. 6: sound.
  if (ZarnSaveLoadMan* saveLoad = ZarnSaveLoadMan::FindInstance()) {
    Observe("ZarnSaveLoadMan::Update");
    saveLoad->Update();
  }
  if (ZarnSoundSystem::GetInstance()) {
    Observe("ZarnSoundSystem::Update", dt);
    ZarnSoundSystem::Update(dt);
  }
  // 7-8: downloadable content, achievements. 9: menus.
  // The achievement manager's start-up steps and queue sweep run once its worker exists.
  if (ZarnTrophyManImp* trophies = ZarnTrophyManImp::GetInstance();
      trophies && trophies->GetPlatform() && trophies->GetPlatform()->HasThread()) {
    Observe("ZarnTrophyManImp::Update");
    trophies->Update();
  }
  if (MenuMan* menuMan = MenuMan::GetInstance()) {
    Observe("MenuMan::Update", dt);
    menuMan->Update(dt);
  }
  if (ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance()) prompts->Update(dt);
  // 10: the menus' mouse (the menu manager makes it).
  if (ZarnMouseManImp* mouse = ZarnMouseManImp::GetInstance()) {
    Observe("ZarnMouseManImp::Update", dt);
    mouse->Update(dt);
  }
  // 11: the game manager.
  if (GameMan* gameMan = GameMan::GetInstance()) {
    Observe("GameMan::Update", dt);
    gameMan->Update(dt);
  }
  // 12: the running steps.
  if (TaskManImp* manager = TaskManImp::GetInstance()) {
    Observe("TaskManImp::Update", dt);
    manager->Update(dt);
  }
  // The debug menu over the running game: its pad keys, and its window drawn on the
  // screen layer after the steps' own drawing while it is open.
  if (g_system && g_system->debugMenuRoot_) {
    DbgMenuMan::StepIfPresent(g_system->debugMenuRoot_, dt);
  }
  // 13-16: physics step, effects update, physics post-step, face generation.
  if (GetPhysicsSpineHooks()) {
    Observe("ZarnHavokManImp::Step", dt);
    GetPhysicsSpineHooks()->step(dt);
    Observe("ZarnHavokManImp::PostStep");
    GetPhysicsSpineHooks()->postStep();
  }
  // The effects update, unless the in-world step holds the effects this frame.
  const ZarnSystem::EffectsProbeHooks* probe = g_effectsProbeHooks;
  if (!g_effectsHold && probe && probe->isRunning()) probe->frame(dt, FindEffectDefinition());
  if (!g_effectsHold && g_effectsHooks && g_effectsHooks->update) g_effectsHooks->update(dt);
  if (const FaceGenFlowHooks* faceGen = GetFaceGenFlowHooks()) {
    Observe("FaceGenManImp::Step");
    faceGen->step();
  }
  Observe("SteamAPI_RunCallbacks");
  SteamAPI_RunCallbacks();
  // 18: network. 19: file requests. 20: enemy data.
  if (g_onlineHooks && g_onlineHooks->update) {
    Observe("ZarnNetManImp::Update", dt);
    g_onlineHooks->update(dt);
  }
  if (FileMan* files = FileMan::GetInstance()) {
    Observe("FileMan::Update");
    files->Update();
  }
  if (const ResManStepHooks* eneDat = GetEneDatManSteps(); eneDat && eneDat->exists() && eneDat->update) {
    Observe("EneDatManImp::Update");
    eneDat->update();
  }
  // 21: the graphics frame, which pumps the window.
  if (HgManImp* hgMan = HgManImp::GetInstance()) {
    Observe("HgManImp::Update");
    hgMan->Update();
  }
  g_effectsHold = 0;
  // 23: the file requests' frame time, the start of the next update's budget.
  if (FileMan* files = FileMan::GetInstance()) {
    Observe("FileMan::SetFrameStartStamp");
    files->SetFrameStartStampNow();
  }
  // 24: deferred deletes.
  if (DelayDeleteManImp* deletes = DelayDeleteManImp::GetInstance()) {
    Observe("DelayDeleteManImp::Run");
    deletes->Run();
  }
  if (TLSY::TLGetRuntime()->IsExitRequested()) {
    g_runEnd = RunEnd::kExitRequested;
    return false;
  }
  if (g_quitFlag) {
    g_runEnd = RunEnd::kWindowClosed;
    return false;
  }
  if (!rootRunning) g_runEnd = RunEnd::kRootFinished;
  return rootRunning;
}

namespace {
void (*g_networkShutdown)() = nullptr;
}  // namespace

void ZarnSystem::SetNetworkShutdownHook(void (*shutdown)()) { g_networkShutdown = shutdown; }
auto ZarnSystem::GetNetworkShutdownHook() -> void (*)() { return g_networkShutdown; }

bool ZarnSystem::Shutdown() {
  Observe("TLMonitorRegistry::Broadcast");
  TLKR::TLMonitorRegistry::Broadcast(0, 0);
  Observe("TLMonitorRegistry::DisableAll");
  TLKR::TLMonitorRegistry::DisableAll();
  // 2: the last graphics frame, without the main-plan override; the movie's entity goes
  // in it, so that a playing movie's player and its streaming thread end before exit.
  if (HgManImp* hgMan = HgManImp::GetInstance()) {
    hgMan->ReleaseMovie();
    hgMan->SetMainPlanOverride(0);
    Observe("HgManImp::Update");
    hgMan->Update();
    // The process ends without deleting the graphics system: its thread must be idle, and
    // stay so. Its watchdog would present again every few periods while the rest of the
    // shutdown runs (no frame comes any more) until the runtime's exit callbacks stop it,
    // at the shutdown's very end; a present it asked for last would then still be drawing
    // while the process ends and its libraries' destructors run. It stops here.
    hgMan->EndPresents();
  }
  // 3-10: sign-in listener, network middleware, save/load, the movie's graphics work,
  // face generation, effects, physics and sound managers.
  if (g_onlineHooks && g_onlineHooks->shutdown) {
    Observe("ZarnNetManImp::Destroy");
    g_onlineHooks->shutdown();
  }
  if (g_networkShutdown) {
    Observe("ZarnSessionManagerImp::Destroy");
    g_networkShutdown();
  }
  if (const FaceGenFlowHooks* faceGen = GetFaceGenFlowHooks()) {
    Observe("FaceGenManImp::Delete");
    faceGen->destroy();
  }
  // The effect definitions that effect images and serialized files in the loaded binders
  // became, and the effect capsules (when the shutdown is measured).
  if (g_shutdownMeasured) {
    g_effectDefinitions = 0;
    g_serializedDefinitions = 0;
    g_serializedBlocks = 0;
    g_effectCapsules = 0;
    if (QfxMan* effects = QfxMan::GetInstance()) {
      effects->GetTable().ForEach([](ResCap* capsule) {
        QfxResCap* effect = static_cast<QfxResCap*>(capsule);
        ++g_effectCapsules;
        if (!effect->GetEffectDefinition()) return;
        if (effect->GetEffectImage()) {
          ++g_effectDefinitions;
        } else {
          ++g_serializedDefinitions;
          g_serializedBlocks += CountListBlocks(effect->GetEffectDefinition(), 0);
        }
      });
    }
  }
  // The world's renderer goes before the effects: its plan names the effects manager's
  // scene and collector factory and holds a reference on each. Its releases are carried
  // out (an empty frame, waited for) before the effects count what they give back.
  if (FlowLinks().GetGameRend()) {
    Observe("GameFlowLinks::DestroyGameRend");
    FlowLinks().DestroyGameRend();
    if (HgManImp* hgMan = HgManImp::GetInstance()) {
      if (TLHG::HGSystem* system = hgMan->GetHGSystem()) {
        system->Submit(0);
        hgMan->WaitForGraphicsThread();
      }
    }
  }
  if (QFX::FXIsSystemStarted()) {
    // The manager may hold serialized definitions it set instances up from: it ends first.
    StopEffectsManager();
    // Serialized definitions live on the library's heap: they go before it does.
    if (QfxMan* effects = QfxMan::GetInstance()) {
      effects->GetTable().ForEach(
          [](ResCap* capsule) { static_cast<QfxResCap*>(capsule)->ReleaseSerializedDefinition(); });
    }
    Observe("QFX::FXSystemShutdown");
    StopEffectsLibrary();
  }
  if (GetPhysicsSpineHooks()) {
    Observe("ZarnHavokManImp::Shutdown");
    GetPhysicsSpineHooks()->shutdown();
  }
  // The menu manager and its companions.
  if (MenuMan::GetInstance()) {
    Observe("DestroyMenuManagers");
    DestroyMenuManagers();
  }
  ZarnEventActManImp::Destroy();
  if (ZarnSoundSystem::GetInstance()) {
    g_soundStarted = ZarnSoundSystem::IsSoundOff() ? 0 : 1;
    if (g_shutdownMeasured) {
      g_mainSoundBanks = 0;
      if (const VcBankMan* banks = VcBankMan::GetInstance()) {
        for (const tl_wchar* name : {u"zarn_main", u"zarn_smain", u"zdlc_main", u"zdlc_smain"}) {
          const VcBankResCap* bank = banks->Find(name);
          if (bank && bank->IsRegistered()) ++g_mainSoundBanks;
        }
      }
    }
    Observe("ZarnSoundSystem::Destroy");
    ZarnSoundSystem::Destroy();
  }
  // The save sessions end (answered, or cancelled after 7 s) and the save library stops;
  // the achievement worker stops with its manager.
  if (ZarnSaveLoadMan::FindInstance()) {
    Observe("ZarnSaveLoadMan::DrainSessions");
    ZarnSaveLoadMan::DeleteInstance();
  }
  if (ZarnTrophyManImp* trophies = ZarnTrophyManImp::GetInstance()) TLDelete(trophies);
  // 11: the file requests drain; no other manager is deleted.
  if (FileMan* files = FileMan::GetInstance()) {
    if (g_shutdownMeasured) {
      g_fileCapsules = g_fileCapsulesComplete = 0;
      g_fileLoadsEmpty = static_cast<tl_int32>(files->GetEmptyLoadCount());
      files->GetTable().ForEach([](ResCap* capsule) {
        ++g_fileCapsules;
        if (static_cast<FileCap*>(capsule)->IsComplete()) ++g_fileCapsulesComplete;
      });
    }
    Observe("FileMan::DrainQueues");
    files->DrainQueues();
  }
  // 12: achievement and downloadable-content managers.
  Observe("TLRuntime::RunRegisteredCallbacks");
  TLSY::TLRuntime::RunRegisteredCallbacks();
  return false;
}

namespace {

// The saves of in-process runs: one scratch folder of the process under the temporary
// folder, emptied and removed at exit, so that no test writes into the user's documents.
char g_testSaveRoot[64] = {};

void RemoveTree(const std::string& path) {
  if (DIR* dir = opendir(path.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string child = path + "/" + name;
      if (unlink(child.c_str()) != 0) RemoveTree(child);
    }
    closedir(dir);
  }
  rmdir(path.c_str());
}

void UseTestSaveFolder() {
  if (!g_testSaveRoot[0]) {
    std::snprintf(g_testSaveRoot, sizeof g_testSaveRoot, "/tmp/gloamward-saves-XXXXXX");
    if (!mkdtemp(g_testSaveRoot)) {
      g_testSaveRoot[0] = 0;
      return;
    }
    std::atexit([] { RemoveTree(g_testSaveRoot); });
  }
  const std::u16string folder = Win32FromHostPath(g_testSaveRoot);
  ZarnTitle::SetDocumentsFolder(folder.c_str());
}

}  // namespace

void ZarnSystem::DeleteForTesting() {
  // A runtime that ended took the preference service with it; the next start makes it anew.
  TLUP::TLUserPreferenceService::ReviveForTesting();
  UseTestSaveFolder();
  // The task tree goes first, while the managers its steps release into are alive; the
  // physics world goes last, once what the others queued for deletion is deleted.
  // The debug-menu root outlives every family whose page hangs under it.
  DbgMenuItemNode* debugRoot = g_system ? g_system->debugMenuRoot_ : nullptr;
  if (g_system) g_system->debugMenuRoot_ = nullptr;
  DbgMenuMan::SetProgramRoot(nullptr);
  // The effects run holds the definition of an effect image the system resources loaded:
  // it ends before they are released (the effects library itself stays started).
  if (const ZarnSystem::EffectsProbeHooks* probe = g_effectsProbeHooks) probe->stop();
  TLDelete(g_system);
  g_system = nullptr;
  // Without the program's shutdown before, the effects manager and the effects library
  // end here as they do in it (the world's renderer first), while the graphics system
  // they hold entities in is alive: the next start-up starts both afresh.
  if (QFX::FXIsSystemStarted()) {
    if (FlowLinks().GetGameRend()) FlowLinks().DestroyGameRend();
    if (HgManImp* hgMan = HgManImp::GetInstance()) {
      if (TLHG::HGSystem* system = hgMan->GetHGSystem()) {
        system->Submit(0);
        hgMan->WaitForGraphicsThread();
      }
    }
    StopEffectsManager();
    if (QfxMan* effects = QfxMan::GetInstance()) {
      effects->GetTable().ForEach(
          [](ResCap* capsule) { static_cast<QfxResCap*>(capsule)->ReleaseSerializedDefinition(); });
    }
    StopEffectsLibrary();
  }
  DbgReportManImp::Destroy();
  DbgMenuMan::Destroy();
  DbgMenuMan::SetLinks(nullptr);
  ZarnSoundSystem::Destroy();
  HgManImp::Delete();
  MapItemManImpl::Destroy();
  SetMapItemHooks(nullptr);
  ZarnSaveLoadMan::DeleteInstance();
  if (ZarnTrophyManImp* trophies = ZarnTrophyManImp::GetInstance()) TLDelete(trophies);
  if (TLUP::TLUserPreferenceNotifyService* notify = TLUP::TLUserPreferenceService::GetInstance()->GetNotifyService()) {
    notify->RemoveListener(ZarnSignInOutNotifyListener::GetInstance());
  }
  if (UserManImp* users = UserManImp::GetInstance()) TLDelete(users);
  PadConfig::SetOptionSource(nullptr);
  PadQuery::SetWorldLink(nullptr);
  SetPcOptionData(nullptr);
  DestroyMenuManagers();
  SetMenuManLinks(nullptr);
  ZarnEventActManImp::Destroy();
  ActManLinks::Set(nullptr);
  TaskManImp::Destroy();
  SetStepInGameHeap(nullptr);
  PadMan::Destroy();
  ReleaseSystemResources();
  DestroyResourceManagers();
  TLResourceManager::Shutdown();
  // The game archives' mounts go too: a later CreateManagers mounts them anew, and a
  // mount under a name already mounted would leave the earlier device registered.
  for (const GameArchive& archive : kGameArchives) TLUnmountFileDevice(archive.name);
  DestroyPerfMan();
  DelayDeleteManImp::DestroyForTesting();
  // The game manager goes after the task tree's steps and what they queued for deletion:
  // the world families they made hang their pages under its debug parents.
  GameMan::Destroy();
  GameMan::SetLinks(nullptr);
  if (GetPhysicsSpineHooks()) GetPhysicsSpineHooks()->shutdown();
  MemMan::DestroyForTesting();
  DestroyGamePropertyTable();
  NetworkPropertiesImp::Destroy();
  ZarnLoggerManImp::Destroy();
  DbgMenuDeleteEntry(debugRoot);
  g_window = nullptr;
  g_steamAvailable = 0;
  g_trophySteamUp.store(false);
  g_quitFlag = 0;
  g_effectsHold = 0;
  g_quitSignal = 0;
  g_runEnd = RunEnd::kNone;
  g_archiveMountFailures = 0;
}

namespace {

// The frames of a run: `frameStart` and `frameEnd` are the window's part (closing it for a
// quit signal or at the frame limit); false from `frameStart` ends the frames.
// `before` answers the reason of a close it asked for (kNone when it asked none): the
// window then closes in that frame's pump, and the run ends for that reason.
template <class Before>
tl_int32 RunFrames(bool (*open)(void*), void* window, Before before) {
  tl_int32 frames = 0;
  ZarnSystem::RunEnd asked = ZarnSystem::RunEnd::kNone;
  g_runEnd = ZarnSystem::RunEnd::kNone;
  g_framesRun = 0;
  while (open(window)) {
    const tl_int32 frame = frames + 1;
    if (g_runHooks && g_runHooks->frameStart && !g_runHooks->frameStart(frame)) {
      g_runEnd = ZarnSystem::RunEnd::kStopped;
      break;
    }
    if (const ZarnSystem::RunEnd close = before(frame); asked == ZarnSystem::RunEnd::kNone) asked = close;
    g_framesRun = ++frames;
    // Under the harness's fixed-step clock the frame's time is one step on, and the frame
    // ends once what it asked to load has landed (FrameClock.h).
    FrameClock::BeginFrame();
    const bool goesOn = ZarnSystem::Frame();
    if (g_runHooks && g_runHooks->frameEnd) g_runHooks->frameEnd(frame);
    if (FrameClock::IsOn()) FrameClock::SettleFrame();
    if (!goesOn) break;
  }
  if (g_runEnd == ZarnSystem::RunEnd::kNone || g_runEnd == ZarnSystem::RunEnd::kWindowClosed) {
    g_runEnd = asked != ZarnSystem::RunEnd::kNone ? asked : ZarnSystem::RunEnd::kWindowClosed;
  }
  if (g_runEnd == ZarnSystem::RunEnd::kWindowClosed && WindowLocalIsDisplayLost()) {
    g_runEnd = ZarnSystem::RunEnd::kDisplayLost;
  }
  if (g_runHooks && g_runHooks->lastFrameDone) g_runHooks->lastFrameDone(frames);
  while (ZarnSystem::Shutdown()) {
  }
  return frames;
}

}  // namespace

tl_int32 ZarnRunGame(ZarnHeadlessWindow& window) {
  ZarnSystem::CreateManagers(&window);
  bool closeRequested = false;
  return RunFrames([](void* w) { return static_cast<ZarnHeadlessWindow*>(w)->GetWindowHandle() != nullptr; },
                   &window, [&](tl_int32) {
                     if (!CloseForQuitSignal(closeRequested)) return ZarnSystem::RunEnd::kNone;
                     window.Destroy();
                     return ZarnSystem::RunEnd::kQuitSignal;
                   });
}

tl_int32 ZarnRunGame(ZarnWindow& window, tl_int32 frameLimit) {
  ZarnSystem::CreateManagers(&window);
  bool closeRequested = false;
  if (!window.GetWindowHandle()) {
    // Without its window the game cannot start: a start-up error, told with the reason.
    std::fprintf(stderr, "gloamward: the game cannot start: its window could not be made (%s)\n",
                 WindowLocalCreateFailure().c_str());
    g_runEnd = ZarnSystem::RunEnd::kStopped;
    g_framesRun = 0;
    if (g_runHooks && g_runHooks->lastFrameDone) g_runHooks->lastFrameDone(0);
    while (ZarnSystem::Shutdown()) {
    }
    return 0;
  }
  if (frameLimit == 0) {
    g_runEnd = ZarnSystem::RunEnd::kFrameLimit;
    g_framesRun = 0;
    if (g_runHooks && g_runHooks->lastFrameDone) g_runHooks->lastFrameDone(0);
    while (ZarnSystem::Shutdown()) {
    }
    return 0;
  }
  return RunFrames([](void* w) { return static_cast<ZarnWindow*>(w)->GetWindowHandle() != nullptr; }, &window,
                   [&](tl_int32 frame) {
                     ZarnSystem::RunEnd close = ZarnSystem::RunEnd::kNone;
                     if (CloseForQuitSignal(closeRequested)) {
                       window.RequestClose();
                       close = ZarnSystem::RunEnd::kQuitSignal;
                     }
                     // The window closes in the pump of the last allowed frame: the frame limit's, or
                     // the frame the run hooks end the run in (the input script's end).
                     if (frame == frameLimit || (g_runHooks && g_runHooks->endsHere && g_runHooks->endsHere(frame))) {
                       window.RequestClose();
                       if (close == ZarnSystem::RunEnd::kNone) close = ZarnSystem::RunEnd::kFrameLimit;
                     }
                     return close;
                   });
}

}  // namespace NS_ZARN
