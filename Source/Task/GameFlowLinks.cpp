/*
 * Carries the game flow's requests to the rest of the program. Some managers are called directly
 * through their singletons, while the menu, field, character, renderer and movie sides are reached
 * through hook tables that may be absent; a call then does nothing or returns a fallback chosen so
 * that a waiting step can go on. Steps come in through FlowLinks(), which picks the installed
 * object or the offline one. The object itself remembers the title result, the renderer and the
 * waits of requested files. Order matters when a map is entered: the renderer and the world have
 * to exist before the move-map step is made, because it receives both as pointers.
 */
#include "Source/Task/GameFlowLinks.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/UserPreference/TLRegistry.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceService.h"
#include "Platform/Live/XLive.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Event/TendencyManImp.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "Source/GameData/CharaInitSetup.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/ProfileSummary.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/SaveLoad/ZarnSaveLoadMan.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Navi/PathSearch.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Input/GamePad.h"
#include "Source/Input/PadMan.h"
#include "Source/Task/MenuFlowHooks.h"
#include "Source/Task/WorldFlowServices.h"
#include "Source/Sound/ZarnSoundSystem.h"
#include "Source/Res/File/FileMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/SaveLoad/SLSystem.h"
#include "Source/Task/DamageManHooks.h"
#include "Source/Task/MapItemHooks.h"
#include "Source/Task/WorldChrFlowHooks.h"
#include "Source/Task/FieldFlowHooks.h"
#include "Source/Task/GameRendHooks.h"
#include "Source/Task/EndingStep.h"
#include "Source/Task/LoadGameStep.h"
#include "Source/Task/NewGameStep.h"
#include "Source/Task/InGameMenuStep.h"
#include "Source/Task/MoveMapStep.h"
#include "Source/User/UserManImp.h"
#include "Source/User/ZarnTrophyMan.h"

namespace NS_ZARN {

namespace {

// Answers while no links are installed, which lets FlowLinks() return a reference without a null
// case.
GameFlowLinks g_offlineLinks;
// Not owned; null selects g_offlineLinks.
GameFlowLinks* g_links = nullptr;
const MenuModelFlowHooks* g_menuModelHooks = nullptr;
// Writes the save folder into a buffer. While it is null, GetSaveFolder gives an empty string and
// BindStorageToUser does nothing.
SaveFolderSource g_saveFolderSource = nullptr;
// Receives the first user's online name; while it is null the name is not even read.
OnlineNameSink g_onlineNameSink = nullptr;

}  // namespace

void SetSaveFolderSource(SaveFolderSource source) { g_saveFolderSource = source; }
void SetOnlineNameSink(OnlineNameSink sink) { g_onlineNameSink = sink; }

void GameFlowLinks::RequestDialog(const FlowDialogRequest& request, tl_int32 type) {
  const MenuDialogFlowHooks* hooks = GetMenuDialogFlowHooks();
  // A request with a text can go only to requestText, which takes neither byteValue nor extra.
  // Without that hook it is dropped and does not fall through to the message id form.
  if (request.text) {
    if (hooks && hooks->requestText) hooks->requestText(request.text, request.param1, request.param2, type);
  } else if (hooks && hooks->request) {
    hooks->request(request.textId, request.param1, request.param2, request.byteValue, request.extra, type);
  }
}

bool GameFlowLinks::IsDialogShown() {
  const MenuDialogFlowHooks* hooks = GetMenuDialogFlowHooks();
  return hooks && hooks->isShown && hooks->isShown();
}

tl_int32 GameFlowLinks::GetDialogAnswer() {
  const MenuDialogFlowHooks* hooks = GetMenuDialogFlowHooks();
  // With no dialog layer the answer is 1, which IsFlowDialogAnswered accepts as one of 0 to 2, so
  // a step waiting for an answer goes on instead of hanging.
  return hooks && hooks->answer ? hooks->answer() : 1;
}

tl_int32 GameFlowLinks::GetDialogMessageId() {
  const MenuDialogFlowHooks* hooks = GetMenuDialogFlowHooks();
  return hooks && hooks->messageId ? hooks->messageId() : 0;
}

tl_int32 GameFlowLinks::GetTitleResult() {
  const MenuTitleFlowHooks* hooks = GetMenuTitleFlowHooks();
  // The getter and the setter hook are tested separately. A table needs both or neither, or
  // SetTitleResult would write to one place and this would read from another.
  return hooks && hooks->getResult ? hooks->getResult() : titleResult_;
}

void GameFlowLinks::SetTitleResult(tl_int32 value) {
  const MenuTitleFlowHooks* hooks = GetMenuTitleFlowHooks();
  if (hooks && hooks->setResult) {
    hooks->setResult(value);
  } else {
    titleResult_ = value;
  }
}

void GameFlowLinks::OpenTitleOnItems() {
  const MenuTitleFlowHooks* hooks = GetMenuTitleFlowHooks();
  if (hooks && hooks->openOnItems) hooks->openOnItems();
}

// ---- the option screens, through the option dialogs' hooks
void GameFlowLinks::SetPcSettingRequest(tl_int32 context) {
  const MenuOptionFlowHooks* h = GetMenuOptionFlowHooks();
  if (h && h->setPcSettingContext) h->setPcSettingContext(context);
}
bool GameFlowLinks::IsPcSettingShown() {
  const MenuOptionFlowHooks* h = GetMenuOptionFlowHooks();
  return h && h->isPcSettingShown && h->isPcSettingShown();
}
void GameFlowLinks::ClearKeyConfigByte() {
  const MenuOptionFlowHooks* h = GetMenuOptionFlowHooks();
  if (h && h->setKeyConfigTitleContext) h->setKeyConfigTitleContext();
}
bool GameFlowLinks::IsKeyConfigShown() {
  const MenuOptionFlowHooks* h = GetMenuOptionFlowHooks();
  return h && h->isKeyConfigShown && h->isKeyConfigShown();
}
void GameFlowLinks::ClearBrightnessReturn() {
  const MenuOptionFlowHooks* h = GetMenuOptionFlowHooks();
  // This goes to the hook that opens the brightness screen at the title. GetBrightnessReturn then
  // reads whether it was cancelled, and that stays 0 without its hook.
  if (h && h->openBrightnessAtTitle) h->openBrightnessAtTitle();
}
tl_int32 GameFlowLinks::GetBrightnessReturn() {
  const MenuOptionFlowHooks* h = GetMenuOptionFlowHooks();
  return h && h->brightnessCancelled ? h->brightnessCancelled() : 0;
}
void GameFlowLinks::ClearOptionReturn() {
  const MenuOptionFlowHooks* h = GetMenuOptionFlowHooks();
  // Works as the brightness pair does: open here, then ask GetOptionReturn about a cancel.
  if (h && h->openOptionAtTitle) h->openOptionAtTitle();
}
tl_int32 GameFlowLinks::GetOptionReturn() {
  const MenuOptionFlowHooks* h = GetMenuOptionFlowHooks();
  return h && h->optionCancelled ? h->optionCancelled() : 0;
}
tl_int32 GameFlowLinks::GetPcSettingResult() {
  const MenuOptionFlowHooks* h = GetMenuOptionFlowHooks();
  return h && h->pcSettingResult ? h->pcSettingResult() : 0;
}
tl_uint8 GameFlowLinks::GetKeyConfigReturn() {
  const MenuOptionFlowHooks* h = GetMenuOptionFlowHooks();
  return h && h->keyConfigExitType ? h->keyConfigExitType() : 0;
}

void GameFlowLinks::GetSaveFolder(tl_wchar* out, tl_int32 capacity) {
  if (!out || capacity <= 0) return;
  // The buffer is emptied before the source runs and its last element is zeroed afterwards, so the
  // text is terminated both with no source installed and when the source fills the whole buffer.
  out[0] = 0;
  if (g_saveFolderSource) g_saveFolderSource(out, capacity);
  out[capacity - 1] = 0;
}

void GameFlowLinks::BindStorageToUser() {
  if (!g_saveFolderSource) return;
  tl_wchar folder[512];
  folder[0] = 0;
  g_saveFolderSource(folder, 512);
  folder[511] = 0;
  // An empty folder leaves nothing to bind to, so the present storage selection is kept.
  if (!folder[0]) return;
  SaveLoad2::GetSystem()->BindSelectedStorage(TLUP::TLUserPreferenceService::GetInstance()->GetUserAt(0), folder);
}

// Gives an empty name when the service, the registry or the key is missing, so the caller needs no
// result to test.
void ReadFirstUserOnlineName(tl_wchar (&name)[16]) {
  name[0] = 0;
  TLUP::TLUserPreferenceService* service = TLUP::TLUserPreferenceService::GetInstance();
  if (TLUP::TLRegistry* registry = service ? service->FindRegistry(service->GetUserAt(0)) : nullptr) {
    // The size counts bytes, not characters: 16 elements of 2 bytes are 32, which leaves room for
    // 15 characters.
    tl_uint32 size = sizeof name;  // a read copies at most size / 2 - 1 characters and the zero
    // Whatever a failed read left in the buffer is thrown away.
    if (!registry->Get("User.G4W.OnlineName", TLUP::kRegistryText, name, &size)) name[0] = 0;
  }
  name[15] = 0;
}

void GameFlowLinks::ReadOnlineName() {
  if (!g_onlineNameSink) return;
  tl_wchar name[16] = {};
  ReadFirstUserOnlineName(name);
  g_onlineNameSink(name);
}

bool GameFlowLinks::ReadMultiplayerPrivilege(bool* allowed) {
  TLUP::TLUserPreferenceService* service = TLUP::TLUserPreferenceService::GetInstance();
  TLUP::TLRegistry* registry = service ? service->FindRegistry(service->GetUserAt(0)) : nullptr;
  // False means that the privilege could not be looked up, and *allowed is then untouched; true
  // means that *allowed holds the answer.
  if (!registry || !allowed) return false;
  *allowed = true;  // a missing key allows
  registry->GetBool("User.Privilege.MultiplayerSessions", allowed);
  return true;
}

tl_uint8 GameFlowLinks::GetStorageLostByte() { return SaveLoad2::GetSystem()->GetStorageLostByte(); }
tl_uint8 GameFlowLinks::GetSecondStorageLostByte() { return SaveLoad2::GetSystem()->GetSecondStorageLostByte(); }
void GameFlowLinks::ClearStorageLostBytes() { SaveLoad2::GetSystem()->ClearStorageLostBytes(); }
void GameFlowLinks::ResetSaveLibrary() { SaveLoad2::ResetStorages(); }

// The first argument is the number of sign-in panes, so the panel is for one user.
void GameFlowLinks::ShowSignInPanel() { XShowSigninUI(1, 1); }

void GameFlowLinks::SetActiveUser(tl_int32 index) {
  if (UserManImp* users = UserManImp::GetInstance()) users->SetActiveUser(index);
}
tl_int32 GameFlowLinks::GetActiveUser() {
  UserManImp* users = UserManImp::GetInstance();
  // -1 means no active user; FlowActivePadSlot maps it to pad slot 0.
  return users ? users->GetActiveUser() : -1;
}
tl_int32 GameFlowLinks::GetSignInStatus() { return UserManImp::GetInstance() ? SignInStatus : 0; }

void GameFlowLinks::StartAchievementThread() {
  if (ZarnTrophyManImp* trophies = ZarnTrophyManImp::GetInstance()) trophies->StartAsyncUpdateThread();
}
tl_int32 GameFlowLinks::GetAchievementState() {
  ZarnTrophyManImp* trophies = ZarnTrophyManImp::GetInstance();
  return trophies ? trophies->GetStatus() : 4;
}
tl_float32 GameFlowLinks::GetAchievementProgress() {
  ZarnTrophyManImp* trophies = ZarnTrophyManImp::GetInstance();
  // Without a trophy manager the progress reads as complete, since nothing would ever move it
  // forward.
  return trophies ? trophies->GetProgress() : 1.0f;
}

// The caller receives a new step, or null for an unknown kind or a failed allocation. New game and
// load game are handed the in-game step and the place for the map to play; the ending takes
// neither.
Task* GameFlowLinks::CreateTitleChild(FlowChild kind, InGameStep* inGame, tl_int32* mapToPlay) {
  switch (kind) {
    case FlowChild::kNewGame: {
      NewGameStep* step = new (TLGetDefaultHeap()) NewGameStep();
      // The hand-over comes before the step is returned, so the step has both pointers before
      // anyone can run it.
      if (step) step->HandOver(inGame, mapToPlay);
      return step;
    }
    case FlowChild::kLoadGame: {
      LoadGameStep* step = new (TLGetDefaultHeap()) LoadGameStep();
      if (step) step->HandOver(inGame, mapToPlay);
      return step;
    }
    case FlowChild::kEnding:
      return new (TLGetDefaultHeap()) EndingStep();
  }
  return nullptr;
}

bool GameFlowLinks::IsPadOn(tl_int32 slot, tl_int32 bit) {
  // The view is built over the slot's device for each query, so a device that changes between
  // frames is picked up at once.
  const DefaultPad pad(PadMan::GetDevice(slot));
  return pad.IsOn(bit);
}

tl_float32 GameFlowLinks::GetPadAnalog(tl_int32 slot, tl_int32 index) {
  const DefaultPad pad(PadMan::GetDevice(slot));
  return pad.GetAnalog(index);
}

namespace {
const GameRendHooks* g_gameRendHooks = nullptr;
}  // namespace

void SetGameRendHooks(const GameRendHooks* hooks) { g_gameRendHooks = hooks; }
const GameRendHooks* GetGameRendHooks() { return g_gameRendHooks; }

void GameFlowLinks::CreateGameRend() {
  // A second call keeps the renderer already made. Without hooks gameRend_ stays null and is
  // passed on to the move-map step as null.
  if (!gameRend_ && g_gameRendHooks) gameRend_ = g_gameRendHooks->create();
}

void GameFlowLinks::DestroyGameRend() {
  // The hooks that made the renderer must still be installed here. The pointer is cleared either
  // way, so that CreateGameRend can make another.
  if (gameRend_ && g_gameRendHooks) g_gameRendHooks->destroy(gameRend_);
  gameRend_ = nullptr;
}

Task* GameFlowLinks::CreateMoveMapStep(InGameStep*, tl_int32 startPoint, tl_int32 startMapId, tl_uint8 debugStart) {
  // The world and its map record when the field family built them, and the renderer.
  const FieldFlowHooks* field = GetFieldFlowHooks();
  // The world, the area record and the renderer are read once, at this moment. BuildWorld and
  // CreateGameRend therefore have to run first, or the step starts with null for what is missing.
  MoveMapStep* step = new (alignof(MoveMapStep), TLGetDefaultHeap())
      MoveMapStep(field ? field->getWorld() : nullptr, field ? field->getAreaInfo() : nullptr, gameRend_);
  if (!step) return nullptr;
  step->SetStartPoint(startPoint);
  step->SetStartMapId(startMapId);
  step->SetDebugStart(debugStart);
  return step;
}

Task* GameFlowLinks::CreateInGameMenuStep(InGameStep*) { return new (TLGetDefaultHeap()) InGameMenuStep(); }

void GameFlowLinks::FinishInGameMenuStep(Task* task) {
  // The cast is unchecked, so the task must be one that CreateInGameMenuStep returned.
  if (task) static_cast<InGameMenuStep*>(task)->RequestFinish();
}

// A null capsule marks a free entry, so FindWait(nullptr) looks for room and FindWait(capsule)
// looks for the entry of an earlier request. Null means no match.
GameFlowLinks::FileWait* GameFlowLinks::FindWait(FileCap* capsule) {
  for (FileWait& wait : waits_) {
    if (wait.capsule == capsule) return &wait;
  }
  return nullptr;
}

// Takes a free wait entry, lends its link to the loader and then notes the capsule and path in the
// entry, where IsFileLoading and ReleaseFile find them. Each capsule returned has to go back
// through ReleaseFile, which also frees the entry.
FileCap* GameFlowLinks::RequestFile(FlowFileKind kind, const tl_wchar* path) {
  FileMan* files = FileMan::GetInstance();
  if (!files || !path) return nullptr;
  FileWait* wait = FindWait(nullptr);
  // With every entry in use the link is null; the load still goes ahead, and IsFileLoading asks
  // the capsule itself.
  FileCapWaitLink* link = wait ? &wait->link : nullptr;
  FileCap* capsule = nullptr;
  switch (kind) {
    case FlowFileKind::kLoadList: capsule = files->LoadLoadlistFile(path, link); break;
    case FlowFileKind::kLoadListList: capsule = files->LoadLoadlistlistFile(path, link); break;
    case FlowFileKind::kEsd: capsule = files->LoadEsdFile(path, link); break;
    case FlowFileKind::kMenuLayout: capsule = files->LoadDrbFile(path, link); break;
    case FlowFileKind::kTexturePack: capsule = files->LoadTpfFileWithKindHeap(path, link); break;
    case FlowFileKind::kSolo: {
      SoloFileCap* solo = new (ResGetHeap()) SoloFileCap();
      if (solo) {
        // The link is set before the capsule is registered, so that it is already in place when
        // the registration deals with the load.
        solo->SetPendingLink(link);
        capsule = files->RegisterFileCapAt(path, solo, 0);
      }
      break;
    }
  }
  if (!capsule) {
    // The link is detached on failure and the entry's capsule is still null, so the entry counts
    // as free for the next request.
    if (link) FileMan::DetachLink(link);
    return nullptr;
  }
  if (wait) {
    wait->capsule = capsule;
    tl_uint32 n = 0;
    // Copies up to the array's size less one and then ends the text. ReleaseFile looks the capsule
    // up by this copy, so it must be the whole path.
    for (; path[n] && n + 1 < sizeof(wait->path) / sizeof(wait->path[0]); ++n) wait->path[n] = path[n];
    wait->path[n] = 0;
  }
  return capsule;
}

bool GameFlowLinks::IsFileLoading(FileCap* capsule) {
  if (!capsule) return false;
  // For a request with an entry, a free link is the sign that the load has ended; otherwise the
  // capsule's own state decides. Null counts as not loading, so callers must test for a failed
  // request themselves.
  if (FileWait* wait = FindWait(capsule)) return !wait->link.IsFree();
  return !capsule->IsComplete();
}

void GameFlowLinks::ReleaseFile(FileCap* capsule) {
  if (!capsule) return;
  FileMan* files = FileMan::GetInstance();
  if (FileWait* wait = FindWait(capsule)) {
    // Detached first, because the entry is about to be reused and a link still attached would then
    // report on the wrong file.
    FileMan::DetachLink(&wait->link);
    wait->capsule = nullptr;
    // A shutdown that drained the queues has deleted the capsules still loading: only one
    // still registered under its path is given back.
    if (files && files->FindFileCap(wait->path) != capsule) return;
  }
  if (files) files->ReleaseFileCap(capsule);
}

// ---- the game data

void GameFlowLinks::ResetSystemData() {
  if (GameDataMan* data = GameDataMan::GetInstance()) data->ResetProfileDefaults(GetOptionProperties());
}

void GameFlowLinks::ClearProfileSlotFlags() {
  GameDataMan* data = GameDataMan::GetInstance();
  if (ProfileSummary* summary = data ? data->GetProfileSummary() : nullptr) {
    // Only the flags are cleared; the entries they belong to keep their contents.
    for (tl_uint8& flag : summary->flags) flag = 0;
  }
}

bool GameFlowLinks::ReadSystemData(const void* image, tl_uint32 size, tl_int32* version, tl_uint8* byte) {
  GameDataMan* data = GameDataMan::GetInstance();
  // An empty image is refused before a stream is made, and version and byte are then left as they
  // were.
  if (!data || !image || size == 0) return false;
  TLIO::TLMemoryInputStream stream(image, size);
  return data->ReadProfileEntry(stream, version, byte);
}

void GameFlowLinks::ResetOptionBlocks() {
  GameDataMan* data = GameDataMan::GetInstance();
  if (!data) return;
  // The two blocks are refilled differently: the general options go back to defaults, while the PC
  // options are loaded again from the settings.
  if (OptionData* options = data->GetOptionData()) options->SetDefaults(GetOptionProperties());
  if (PcOptionData* pc = data->GetPcOptionData()) pc->LoadFromSettings();
}

tl_int32 GameFlowLinks::GetGameDataVisitWord() {
  const GameDataMan* data = GameDataMan::GetInstance();
  // The visit word is the game data's clear count, and 0 without game data.
  return data ? data->m_clearCount : 0;
}

void GameFlowLinks::SetNeededMegabytes(tl_float32 megabytes) {
  if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetDataSizeTag(megabytes);
}

void GameFlowLinks::BuildCharaParamDebugPage() {
  if (GameDataMan* data = GameDataMan::GetInstance()) data->BuildCharaParamDebugPage();
}

void GameFlowLinks::ClearProfileState() {
  if (GameDataMan* data = GameDataMan::GetInstance()) data->ClearProfileState();
}

void GameFlowLinks::ResetLocalPlayerGameData() {
  if (PlayerGameData* player = FindLocalPlayerGameData()) player->ResetToDefaults();
}

void GameFlowLinks::ClearBloodStains() {
  GameDataMan* data = GameDataMan::GetInstance();
  if (!data) return;
  data->ClearOwnBloodStain();
  data->ClearSecondBloodStain();
  // The presence bytes are separate members, so they are zeroed along with the stains to keep the
  // two in agreement.
  data->m_ownBloodStainPresent = 0;
  data->m_secondBloodStainPresent = 0;
}

void GameFlowLinks::ClearWorldStateRecords() {
  GameMan* game = GameMan::GetInstance();
  if (!game) return;
  // One pass with true and one with false, so the character and object records of both sides are
  // released.
  for (bool own : {true, false}) {
    game->ReleaseChrState(own);
    game->ReleaseObjState(own);
  }
}

bool GameFlowLinks::HasProfileSummary() {
  GameDataMan* data = GameDataMan::GetInstance();
  return data && data->GetProfileSummary();
}

void GameFlowLinks::FillSlotListEntry(tl_int32 slot, bool used) {
  const MenuManFlowHooks* menu = GetMenuManFlowHooks();
  if (!menu || !menu->fillSlotListEntry) return;
  GameDataMan* data = GameDataMan::GetInstance();
  ProfileSummary* summary = data ? data->GetProfileSummary() : nullptr;
  // Without a summary nothing is sent, and the list keeps what it showed before.
  if (!summary) return;
  // A slot outside the range leaves e null and takes the blank path below, so GetEntry sees only
  // valid indices.
  const ProfileSummaryEntry* e =
      slot >= 0 && slot < ProfileSummary::kSlots ? summary->GetEntry(static_cast<tl_uint32>(slot)) : nullptr;
  if (used && e) {
    menu->fillSlotListEntry(slot, true, e->name, e->soulLv, e->playSeconds, e->mapId);
  } else {
    // A blank entry has no name, zero level and play time, and map id -1. It is also sent for an
    // unused slot whose summary entry still holds old values.
    menu->fillSlotListEntry(slot, false, nullptr, 0, 0, -1);
  }
}

// The face data is a member of the player's data, so it exists whenever the player does.
bool GameFlowLinks::HasPlayerWithFaceData() { return FindLocalPlayerGameData() != nullptr; }

void GameFlowLinks::ResetPlayerFaceData() {
  // The whole block is replaced, editTarget included, so a model being edited has to be set again
  // with SetGameDataFaceModel.
  if (PlayerGameData* player = FindLocalPlayerGameData()) player->faceData = FaceData();
}

tl_int32 GameFlowLinks::GetPlayerCreationByte(tl_int32 which) {
  const PlayerGameData* player = FindLocalPlayerGameData();
  if (!player) return 0;
  switch (which) {
    case 0: return player->param.ArcheType;
    case 1: return player->param.Appearance;
    case 2: return player->param.Gift;
    // An unknown index gives 0, as a missing player does, and neither can be told from a stored 0.
    default: return 0;
  }
}

FgModel* GameFlowLinks::CreatePlayerFaceModel() {
  PlayerGameData* player = FindLocalPlayerGameData();
  const FaceModelFlowHooks* hooks = GetFaceModelFlowHooks();
  // The caller gives the model back through ReleaseFaceModel.
  return player && hooks ? hooks->create(player) : nullptr;
}

void GameFlowLinks::ReleaseFaceModel(FgModel* model) {
  // The menu model may still hold this face model, so it has to forget it before the release; in
  // the other order it would be left with a released one.
  if (model && g_menuModelHooks) g_menuModelHooks->forget(model);
  const FaceModelFlowHooks* hooks = GetFaceModelFlowHooks();
  if (model && hooks) hooks->release(model);
}

void GameFlowLinks::SetGameDataFaceModel(FgModel* model) {
  PlayerGameData* player = FindLocalPlayerGameData();
  if (!player) return;
  const FaceModelFlowHooks* hooks = GetFaceModelFlowHooks();
  // The target comes from the model, so a null model should be set here before the model is
  // released; that clears the pointer in the player's data.
  player->faceData.editTarget = model && hooks ? hooks->editTarget(model) : nullptr;
}

namespace {

// Applies a character init row to the local player: the parameters first, then the gender unless
// it is to be kept, then the tendency. The row pointer only tells that the caller found a row; the
// values come from ref, which looks the row up again by id.
void ApplyRowToLocalPlayer(tl_int32 id, const void* row, bool keepGender) {
  PlayerGameData* player = FindLocalPlayerGameData();
  if (!player || !row) return;
  CharaInitParamRef ref;
  ref.Set(id);
  // An id without a row changes nothing on the player.
  if (!ref.row) return;
  ApplyCharaInitParam(player, ref, false);
  if (!keepGender) ApplyCharaInitGender(ref, *player);
  ApplyCharaInitTendency(id);
}

}  // namespace

void GameFlowLinks::ApplyCharaInitRow(tl_int32 id, const void* row) { ApplyRowToLocalPlayer(id, row, false); }

// Keeps the gender the player already has, which ApplyCharaInitRow would overwrite with the row's.
void GameFlowLinks::ApplyCreatedCharaInitRow(tl_int32 id, const void* row) { ApplyRowToLocalPlayer(id, row, true); }

tl_int32 GameFlowLinks::GetEventFlag(tl_int32 id) { return ZarnEventFlagManImp::GetEventFlagOfStore(id) ? 1 : 0; }

void GameFlowLinks::ClearAllEventFlags() {
  ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance();
  if (!flags || !flags->IsReady()) return;
  // The banks are cleared before the tendency is reset, because the tendency values are stored in
  // event flags and the clearing would wipe them.
  flags->ClearOwnWorldBank();
  flags->ClearVisitedWorldBank();
  if (TendencyManImp* tendency = TendencyManImp::GetInstance()) {
    tendency->Reset();
  } else {
    // Without the manager the same reset is done by hand: kResetValue is written into kFieldWidth
    // bits at each of the two ids.
    flags->SetEventFlagBits(TendencyManImp::kWhiteFlagId, TendencyManImp::kFieldWidth, TendencyManImp::kResetValue);
    flags->SetEventFlagBits(TendencyManImp::kBlackFlagId, TendencyManImp::kFieldWidth, TendencyManImp::kResetValue);
  }
}

void GameFlowLinks::SetGameDataSlotWord(tl_int32 word) {
  // The word is stored as the play time in milliseconds. The cast is unsigned, so -1 would become
  // 4294967295, nearly 50 days.
  if (GameDataMan* data = GameDataMan::GetInstance()) data->SetPlayTimeMs(static_cast<tl_uint32>(word));
}

void GameFlowLinks::StartStorageSelection() {
  if (ZarnSaveLoadMan* man = ZarnSaveLoadMan::FindInstance()) man->RequestSelectStorage();
}

tl_int32 GameFlowLinks::PollStorageSelection() {
  ZarnSaveLoadMan* man = ZarnSaveLoadMan::FindInstance();
  // Without a save manager the poll reads idle, which matches StartStorageSelection having started
  // nothing.
  return man ? man->PollSelectStorage() : kSaveLoadIdle;
}

void GameFlowLinks::UnequipAllSlots() {
  if (PlayerGameData* data = FindLocalPlayerGameData()) data->equipGameData.UnequipAndRemoveAll();
}

// The caller keeps ownership, and null brings the offline links back.
void SetGameFlowLinks(GameFlowLinks* links) { g_links = links; }

// ---- the fade layers, through the menu layer's hooks when they are installed

namespace {
// Packs a colour as alpha, red, green, blue from the top byte down: r 16, g 32, b 48, a 255
// becomes 0xFF102030.
tl_uint32 FadeWord(FlowColour c) {
  return static_cast<tl_uint32>(c.a) << 24 | static_cast<tl_uint32>(c.r) << 16 | static_cast<tl_uint32>(c.g) << 8 |
         static_cast<tl_uint32>(c.b);
}
}  // namespace

void GameFlowLinks::RequestFade(tl_int32 layer, FlowColour colour, tl_float32 time) {
  const MenuFlowHooks* h = GetMenuFlowHooks();
  if (h && h->requestFade) h->requestFade(static_cast<tl_uint32>(layer), FadeWord(colour), time);
}

void GameFlowLinks::SetFadeLayerColour(tl_int32 layer, FlowColour colour) {
  const MenuFlowHooks* h = GetMenuFlowHooks();
  if (h && h->setFadeLayerColour) h->setFadeLayerColour(static_cast<tl_uint32>(layer), FadeWord(colour));
}

tl_float32 GameFlowLinks::GetFadeRemaining(tl_int32 layer) {
  const MenuFlowHooks* h = GetMenuFlowHooks();
  // 0 reads as a finished fade, so a step that waits for a fade does not stall without the menu
  // layer.
  return h && h->getFadeRemaining ? h->getFadeRemaining(static_cast<tl_uint32>(layer)) : 0.0f;
}

FlowColour GameFlowLinks::GetFadeLayerColour(tl_int32 layer) {
  const MenuFlowHooks* h = GetMenuFlowHooks();
  if (!h || !h->getFadeLayerColour) return kFlowTransparent;
  const tl_uint32 w = h->getFadeLayerColour(static_cast<tl_uint32>(layer));
  // Undoes FadeWord. The struct lists red first and alpha last, so the top byte is taken at the
  // end: 0x80102030 gives r 16, g 32, b 48, a 128.
  return FlowColour{static_cast<tl_uint8>(w >> 16), static_cast<tl_uint8>(w >> 8), static_cast<tl_uint8>(w),
                    static_cast<tl_uint8>(w >> 24)};
}

ZarnMenuSys* GameFlowLinks::CreateMenuSys(const tl_wchar* name) {
  const MenuSysFlowHooks* h = GetMenuSysFlowHooks();
  // Null without the hook. The update, texture, script and destroy calls below accept that null
  // and do nothing.
  return h && h->create ? h->create(name) : nullptr;
}

void GameFlowLinks::UpdateMenuSys(ZarnMenuSys* system, tl_float32 dt) {
  const MenuSysFlowHooks* h = GetMenuSysFlowHooks();
  if (system && h && h->update) h->update(system, dt);
}

bool GameFlowLinks::HasPendingTexturePackLoads(ZarnMenuSys* system) {
  const MenuSysFlowHooks* h = GetMenuSysFlowHooks();
  return system && h && h->hasPendingTextures && h->hasPendingTextures(system);
}

void GameFlowLinks::DestroyMenuSys(ZarnMenuSys* system) {
  const MenuSysFlowHooks* h = GetMenuSysFlowHooks();
  if (system && h && h->destroy) h->destroy(system);
}

bool GameFlowLinks::StartMenuScript(ZarnMenuSys* system, const tl_wchar* script, tl_int32 mapId, tl_int32 padSlot) {
  const MenuSysFlowHooks* h = GetMenuSysFlowHooks();
  // True only when the script was really started; a missing system, script or hook reads as a
  // failed start.
  return system && script && h && h->startScript && h->startScript(system, script, mapId, padSlot);
}

void GameFlowLinks::SetEntryMenuSys(tl_int32 entry, ZarnMenuSys* system) {
  const MenuSysFlowHooks* h = GetMenuSysFlowHooks();
  // A null system is let through here, unlike in the neighbouring calls, so an entry can also be
  // emptied.
  if (h && h->setEntry) h->setEntry(entry, system);
}

MenuData* GameFlowLinks::CreateMenuData() {
  const MenuSysFlowHooks* h = GetMenuSysFlowHooks();
  return h && h->createData ? h->createData() : nullptr;
}

void GameFlowLinks::LoadMenuLayoutSection(MenuData* data, const char* section) {
  const MenuSysFlowHooks* h = GetMenuSysFlowHooks();
  if (data && section && h && h->loadDataSection) h->loadDataSection(data, section);
}

void GameFlowLinks::DestroyMenuData(MenuData* data) {
  const MenuSysFlowHooks* h = GetMenuSysFlowHooks();
  if (data && h && h->destroyData) h->destroyData(data);
}

bool GameFlowLinks::IsMenuDataLoading(MenuData* data) {
  const MenuSysFlowHooks* h = GetMenuSysFlowHooks();
  // Null data is not loading, so a wait on it ends at once.
  return data && h && h->isDataLoading && h->isDataLoading(data);
}

tl_int32 GameFlowLinks::GetMenuState(tl_int32 n) {
  const MenuStateFlowHooks* h = GetMenuStateFlowHooks();
  tl_int32 value = 0;
  // The hook's return value says whether it knows state n; only then does value count, even when
  // it is 0. Otherwise state 20 reads 1 and the others read 0.
  if (h && h->getState && h->getState(n, &value)) return value;
  return n == 20 ? 1 : 0;
}

void GameFlowLinks::SetMenuState(tl_int32 n, tl_int32 value) {
  const MenuStateFlowHooks* h = GetMenuStateFlowHooks();
  if (h && h->setState) h->setState(n, value);
}

void GameFlowLinks::ClearAllMenuStates() {
  const MenuStateFlowHooks* h = GetMenuStateFlowHooks();
  if (h && h->clearStates) h->clearStates();
}

bool GameFlowLinks::IsMenuBlockingPlay() {
  const MenuManFlowHooks* h = GetMenuManFlowHooks();
  return h && h->isBlockingPlay && h->isBlockingPlay();
}

void GameFlowLinks::PlayMenuSound(tl_int32 id, tl_int32 kind) {
  const MenuManFlowHooks* h = GetMenuManFlowHooks();
  if (h && h->playSound) h->playSound(id, kind);
}

void GameFlowLinks::StopMenuSoundSlot(tl_int32 id) {
  const MenuManFlowHooks* h = GetMenuManFlowHooks();
  if (h && h->stopSoundSlot) h->stopSoundSlot(id);
}

void GameFlowLinks::UpdateFadeMan(tl_float32 dt) {
  const MenuFlowHooks* h = GetMenuFlowHooks();
  if (h && h->updateFades) h->updateFades(dt);
}

namespace {
const FaceGenFlowHooks* g_faceGenHooks = nullptr;
}  // namespace

// The entries of this table are called without a test of their own, so an installed table must
// have create, destroy, take and release filled.
void SetFaceGenFlowHooks(const FaceGenFlowHooks* hooks) { g_faceGenHooks = hooks; }
// As with the face-edit table, only the table pointer is tested before a call, so a table must be
// complete before it is installed.
void SetMenuModelFlowHooks(const MenuModelFlowHooks* hooks) { g_menuModelHooks = hooks; }
const MenuModelFlowHooks* GetMenuModelFlowHooks() { return g_menuModelHooks; }

FgModel* GameFlowLinks::GetMenuModelFaceModel() { return g_menuModelHooks ? g_menuModelHooks->heldFaceModel() : nullptr; }
void GameFlowLinks::SetUpMenuModel(FgModel* face, tl_float32 dt) {
  PlayerGameData* player = FindLocalPlayerGameData();
  // Without a local player the model is left alone, since the hook builds it from the player's
  // data.
  if (player && g_menuModelHooks) g_menuModelHooks->setUp(player, face, dt);
}
bool GameFlowLinks::IsMenuModelShown() { return g_menuModelHooks && g_menuModelHooks->isShown(); }
void GameFlowLinks::ShowMenuModel(bool on) {
  if (g_menuModelHooks) g_menuModelHooks->show(on);
}
void GameFlowLinks::TurnMenuModel(tl_float32 dx, tl_float32 dy) {
  if (g_menuModelHooks) g_menuModelHooks->turn(dx, dy);
}
void GameFlowLinks::ResetMenuModelTurn() {
  if (g_menuModelHooks) g_menuModelHooks->resetTurn();
}
void GameFlowLinks::RefreshMenuFaceModel(bool reset) {
  PlayerGameData* player = FindLocalPlayerGameData();
  if (player && g_menuModelHooks) g_menuModelHooks->refreshFace(player, reset);
}
void GameFlowLinks::ShowMenuFaceModel(bool on) {
  if (g_menuModelHooks) g_menuModelHooks->showFace(on);
}

const FaceModelFlowHooks* g_faceModelHooks = nullptr;
// The table has to stay installed until the last face model is released, because ReleaseFaceModel
// goes through it.
void SetFaceModelFlowHooks(const FaceModelFlowHooks* hooks) { g_faceModelHooks = hooks; }
const FaceModelFlowHooks* GetFaceModelFlowHooks() { return g_faceModelHooks; }
const FaceGenFlowHooks* GetFaceGenFlowHooks() { return g_faceGenHooks; }

namespace {
const MovieFlowHooks* g_movieHooks = nullptr;
}  // namespace

void SetMovieFlowHooks(const MovieFlowHooks* hooks) { g_movieHooks = hooks; }
const MovieFlowHooks* GetMovieFlowHooks() { return g_movieHooks; }

void GameFlowLinks::PlayMovie(tl_int32 id, tl_int32 width, tl_int32 height) {
  if (g_movieHooks && g_movieHooks->play) {
    // The size is handed over as floats, and the last two arguments are the same for every movie
    // started here.
    g_movieHooks->play(id, static_cast<tl_float32>(width), static_cast<tl_float32>(height), false, 1);
  }
}

bool GameFlowLinks::IsMoviePlaying() {
  // A movie still being prepared counts as playing, so a poll right after PlayMovie does not take
  // it for finished.
  return g_movieHooks && g_movieHooks->isPlayingOrPreparing && g_movieHooks->isPlayingOrPreparing();
}

tl_float32 GameFlowLinks::GetMoviePlayTime() {
  return g_movieHooks && g_movieHooks->position ? g_movieHooks->position() : 0.0f;
}

void GameFlowLinks::StopMovie() {
  if (g_movieHooks && g_movieHooks->stop) g_movieHooks->stop();
}

void GameFlowLinks::CreateFaceGenMan() {
  if (g_faceGenHooks) g_faceGenHooks->create();
}
void GameFlowLinks::DeleteFaceGenMan() {
  if (g_faceGenHooks) g_faceGenHooks->destroy();
}
void GameFlowLinks::TakeFaceData(FileCap* capsule) {
  // A null capsule, as a failed request returns it, is not passed on.
  if (g_faceGenHooks && capsule) g_faceGenHooks->take(capsule);
}
void GameFlowLinks::ReleaseFaceData() {
  if (g_faceGenHooks) g_faceGenHooks->release();
}

// The choice is made on every call, so a reference should not be kept across SetGameFlowLinks. The
// renderer and file waits belong to one object and do not move to the next, so links are best
// swapped while neither is in use.
GameFlowLinks& FlowLinks() { return g_links ? *g_links : g_offlineLinks; }

void GameFlowLinks::DrawBootIndicator(const BootIndicatorFrame& frame) {
  HgManImp* graphics = HgManImp::GetInstance();
  EzDraw* draw = graphics ? graphics->GetEzDraw(1) : nullptr;
  if (!draw) return;
  TexMan* textures = TexMan::GetInstance();
  TexHdlResCap* sheet = textures ? textures->FindTexture(u"soul_sequence") : nullptr;
  EzDrawState* state = draw->GetState();
  // The reset comes first so that nothing from earlier drawing remains; placed later it would undo
  // the settings below.
  state->Reset();
  // Without the texture the billboard is still drawn, with texture 0.
  state->SetTexture(sheet ? sheet->GetEntity() : 0);
  state->SetFrameSetting(0);
  state->SetBlendMode(8);
  // The intensity dims the three colour channels while alpha stays at 1.
  const tl_float32 colour[4] = {frame.intensity, frame.intensity, frame.intensity, 1.0f};
  state->SetColors(colour, colour);
  // The billboard is placed by its centre but the frame gives a corner, so half the size is added:
  // x 100 with width 64 gives 132.
  const Vec4 centre = {frame.x + frame.width * 0.5f, frame.y + frame.height * 0.5f, 0.0f, 1.0f};
  draw->DrawBillboardUv(centre, frame.width, frame.height, frame.u, frame.v, frame.du, frame.dv);
}

void GameFlowLinks::DrawDebugText(tl_float32 x, tl_float32 y, const tl_wchar* text) {
  HgManImp* graphics = HgManImp::GetInstance();
  EzDraw::DrawText(x, y, text, graphics ? graphics->GetEzDraw(1) : nullptr);
}

void GameFlowLinks::BuildWorld(tl_uint32 areaMapId, FileCap* areaList, FileCap* worldList) {
  // Has to run before CreateWorldManagers and CreateMoveMapStep, which both fetch the result
  // through getWorld.
  if (const FieldFlowHooks* field = GetFieldFlowHooks()) field->buildWorld(areaMapId, areaList, worldList);
}

void GameFlowLinks::ReleaseWorld() {
  // The character manager was created over this world, so DestroyWorldManagers belongs before this
  // call.
  if (const FieldFlowHooks* field = GetFieldFlowHooks()) field->releaseWorld();
}

void GameFlowLinks::CreateWorldManagers() {
  // The map item manager first, then the others that exist so far.
  if (const MapItemHooks* items = GetMapItemHooks()) items->create();
  // The character manager over the world the field built.
  const FieldFlowHooks* field = GetFieldFlowHooks();
  // Both tables are needed: without the field there is no world to hand to the characters, and
  // their manager is then not created.
  if (const WorldChrFlowHooks* chrs = GetWorldChrFlowHooks(); chrs && field) chrs->create(field->getWorld());
  if (const DamageManHooks* hooks = GetDamageManHooks()) hooks->create();
  // The path search service of the visit.
  PathSearchEnv::Create();
  // Comes after the service it works for; DestroyWorldManagers ends both with one Destroy call.
  PathSearchEnv::CreateScheduler();
}

void GameFlowLinks::DestroyWorldManagers() {
  // The characters first: their bullets and attacks go back to the damage side.
  if (const WorldChrFlowHooks* chrs = GetWorldChrFlowHooks()) chrs->destroy();
  if (const DamageManHooks* hooks = GetDamageManHooks()) hooks->destroy();
  if (const MapItemHooks* items = GetMapItemHooks()) items->destroy();
  PathSearchEnv::Destroy();
}

}  // namespace NS_ZARN

// ---- the loading screen, the sound owner's words, the world's map id and the gauges

namespace NS_ZARN {

void GameFlowLinks::StartLoadingScreen(tl_int32 mode) {
  const WorldFlowServices* services = GetWorldFlowServices();
  // Mode 2 opens no screen. CloseLoadingScreen takes no mode, so it calls its hook even when none
  // was opened here.
  if (mode != 2 && services && services->openLoadingScreen) services->openLoadingScreen();
}

void GameFlowLinks::CloseLoadingScreen() {
  const WorldFlowServices* services = GetWorldFlowServices();
  if (services && services->closeLoadingScreen) services->closeLoadingScreen();
}

bool GameFlowLinks::IsLoadQueueBusy() {
  const FileMan* files = FileMan::GetInstance();
  return files && files->HasLoadsInFlight();
}

void GameFlowLinks::SetSoundVolumes(tl_float32 master, tl_float32 second, tl_float32 fade) {
  (void)second;
  // The second volume has no effect. A fade above 0 is passed as it is and anything else becomes
  // -1: 2.0 stays 2.0, and 0 turns into -1.0.
  if (ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance()) sound->SetMasterFade(master, fade > 0.0f ? fade : -1.0f);
}

void GameFlowLinks::SetSoundMasterAndFade(tl_float32 master, tl_float32 fade) {
  // Maps the fade as SetSoundVolumes does, so both calls have the same effect for the same master
  // and fade.
  if (ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance()) sound->SetMasterFade(master, fade > 0.0f ? fade : -1.0f);
}

void GameFlowLinks::SetWorldMapId(tl_int32 mapId) {
  const WorldFlowServices* services = GetWorldFlowServices();
  if (services && services->setWorldMapId) services->setWorldMapId(mapId);
}

void GameFlowLinks::FillPlayerGauges() {
  PlayerGameData* player = FindLocalPlayerGameData();
  if (!player) return;
  // Copies the maxima as they stand now, so call it after whatever changes them; a later change
  // leaves the gauges at the old values.
  player->param.Hp = player->param.MaxHp;
  player->param.Mp = player->param.MaxMp;
  player->param.Sp = player->param.MaxSp;
}

tl_int32 GameFlowLinks::GetEnemyCommonRefCount() {
  const WorldFlowServices* services = GetWorldFlowServices();
  return services && services->getEnemyCommonUsers ? services->getEnemyCommonUsers() : 0;
}

void GameFlowLinks::SetEnemyCommonRefCount(tl_int32 count) {
  const WorldFlowServices* services = GetWorldFlowServices();
  // The count is replaced, not added to: a caller wanting one more user reads the count, adds 1
  // and writes it back.
  if (services && services->setEnemyCommonUsers) services->setEnemyCommonUsers(count);
}

void GameFlowLinks::RefreshEnemyCommon() {
  const WorldFlowServices* services = GetWorldFlowServices();
  if (services && services->refreshEnemyCommon) services->refreshEnemyCommon();
}

bool GameFlowLinks::IsEnemyCommonLoaded() {
  const WorldFlowServices* services = GetWorldFlowServices();
  // A missing service or hook counts as loaded, the reverse of most queries here, because a step
  // waiting for the load could otherwise not go on.
  return !services || !services->isEnemyCommonReady || services->isEnemyCommonReady();
}

bool GameFlowLinks::IsMakeOptionDataEnabled() {
  const WorldFlowServices* services = GetWorldFlowServices();
  // Off unless the service says otherwise.
  return services && services->isMakeOptionDataEnabled && services->isMakeOptionDataEnabled();
}

}  // namespace NS_ZARN
