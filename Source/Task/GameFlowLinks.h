// The game-flow steps' one gate to the neighbours that other subsystems own: the menu
// layer (menu state values, the general message dialog, the fade layers, the title
// result (the title dialog's, once the menus run), menu systems and layouts, the loading screen), the sound owner's volume words,
// file capsules, the enemy data, face generation, the world managers and the game
// renderer, the steps that the title and in-game steps start but do not own (new game,
// load game, ending, in-world, in-game menu), the user manager and the save library,
// the achievement manager, the online and session managers, the network middleware,
// the game data, the event flags, movies and EzDraw.
//
// The base answers as an offline machine with nothing on screen: no dialog up and a
// question answered 1, every fade finished, no movie playing, a menu value that the
// menus would write as they finish reads finished (menu state 20, the press-start
// screen passed, reads 1; every other value reads 0), no user signed in, no network
// connection and the resident data loaded. Files are requested for real through the
// file manager's capsules of their kinds when the file manager runs (none otherwise). The title result is the
// one value the base keeps, since the steps write it themselves. Tests install scripted
// fakes; the program installs the real families as they come.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Res/File/FileCap.h"
#include "Source/Sys/GameMan/GameOnlineGate.h"
#include "Source/Sys/GameMan/GameSessionGate.h"

namespace NS_ZARN {

class GameRend;

class Task;
class InGameStep;
class FileCap;
class ZarnMenuSys;
class MenuData;
class FgModel;
class PlayerGameData;
class FaceEditTarget;

// The face-generation family's calls, installed from its static initialiser: the manager
// made unless one exists, deleted with its singleton cleared, the face data binder's bytes
// loaded, the data set released, the manager's per-frame step, and whether a pass it asked
// its worker for has still to end.
struct FaceGenFlowHooks {
  void (*create)();
  void (*destroy)();
  void (*take)(FileCap* capsule);
  void (*release)();
  void (*step)();
  bool (*passesQueued)();
};
void SetFaceGenFlowHooks(const FaceGenFlowHooks* hooks);
const FaceGenFlowHooks* GetFaceGenFlowHooks();

// The face-generated models of the character being created, installed by the face
// generation: one made in edit mode for a player's data, one given up (to the deferred
// deletes), whether any of its parts still loads, and its edit instance (null for none).
struct FaceModelFlowHooks {
  FgModel* (*create)(PlayerGameData* player);
  void (*release)(FgModel* model);
  bool (*isLoading)(FgModel* model);
  FaceEditTarget* (*editTarget)(FgModel* model);
};
void SetFaceModelFlowHooks(const FaceModelFlowHooks* hooks);
const FaceModelFlowHooks* GetFaceModelFlowHooks();

// The menu renderer's character and face models as the creation steps drive them,
// installed by the program: the face model the character model holds (null for none);
// the character model set up from the player's data with a face model (built when it has
// no model yet) and advanced by the time step; shown and hidden; turned by an angle pair
// and its turn reset; the face model refreshed from the player's data (its view reset
// when asked) and shown. Without them the menus have no models to drive.
struct MenuModelFlowHooks {
  FgModel* (*heldFaceModel)();
  void (*setUp)(PlayerGameData* player, FgModel* face, tl_float32 dt);
  bool (*isShown)();
  void (*show)(bool on);
  void (*turn)(tl_float32 dx, tl_float32 dy);
  void (*resetTurn)();
  void (*refreshFace)(PlayerGameData* player, bool reset);
  void (*showFace)(bool on);
  // A face model about to be given up: the models holding it drop it.
  void (*forget)(FgModel* model);
};
void SetMenuModelFlowHooks(const MenuModelFlowHooks* hooks);
const MenuModelFlowHooks* GetMenuModelFlowHooks();

// The graphics manager's movie, installed by the movie layer: play by id (width, height,
// mute-other-sound flag, flag byte), whether a movie is starting or playing, its position
// in seconds, and the stop request. Without them no movie plays.
struct MovieFlowHooks {
  void (*play)(tl_int32 id, tl_float32 width, tl_float32 height, bool muteOtherSound, tl_uint8 flag);
  bool (*isPlayingOrPreparing)();
  tl_float32 (*position)();
  void (*stop)();
};
void SetMovieFlowHooks(const MovieFlowHooks* hooks);
const MovieFlowHooks* GetMovieFlowHooks();

// The kinds of file capsule the steps request.
enum class FlowFileKind : tl_int32 {
  kLoadList,      // area and resident load lists
  kLoadListList,  // the world's list of load lists
  kEsd,          // a VaRerez script file
  kSolo,         // one whole file
  kMenuLayout,   // a menu layout binder
  kTexturePack,  // a texture pack
};

// The child steps that the flow starts through the gate.
enum class FlowChild : tl_int32 { kNewGame, kLoadGame, kEnding };

// A general dialog request: text id, two parameters, a byte and an extra word.
struct FlowDialogRequest {
  tl_int32 textId = 0;
  tl_int32 param1 = 0;
  tl_int32 param2 = 0;
  tl_uint8 byteValue = 0;
  tl_int32 extra = 0;
  // A body given as text instead of the message id (kept by the caller while the dialog
  // shows): the notices that name what no message can (a file's name).
  const tl_wchar* text = nullptr;
};

// A fade colour, one byte per channel.
struct FlowColour {
  tl_uint8 r = 0, g = 0, b = 0, a = 0;
};
constexpr FlowColour kFlowTransparent = {0, 0, 0, 0};
constexpr FlowColour kFlowOpaqueBlack = {0, 0, 0, 255};

// One frame of the boot indicator: a sprite-sheet cell drawn in a rectangle of the
// 1280 x 720 screen with a grey intensity.
struct BootIndicatorFrame {
  tl_float32 x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  tl_float32 u = 0.0f, v = 0.0f, du = 0.0f, dv = 0.0f;
  tl_float32 intensity = 0.0f;
  tl_int32 primitiveKind = 0;
};

class GameFlowLinks {
 public:
  virtual ~GameFlowLinks() {}

  // ---- menu state values 0..499 of the menu manager (through the menu layer's hooks;
  // without a menu manager the answers above)
  virtual tl_int32 GetMenuState(tl_int32 n);
  virtual void SetMenuState(tl_int32 n, tl_int32 value);
  // Every value 0 (the state record behind them reset too).
  virtual void ClearAllMenuStates();

  // ---- the general message dialog
  // Fills the request and asks for the dialog of the type: the answer becomes -1, menu
  // state 136 is cleared and menu state 17 holds the type.
  // Through the menu layer's dialog hooks when the general dialog runs (the request's
  // byte is the event-category flag, its extra word the error code); without them no
  // dialog is up and every question reads answered 1.
  virtual void RequestDialog(const FlowDialogRequest& request, tl_int32 type);
  virtual bool IsDialogShown();
  // 0, 1 or 2 once answered, -1 while pending.
  virtual tl_int32 GetDialogAnswer();
  // The message id of the request standing now; 0 without the menu layer's hooks (no
  // dialog is up then).
  virtual tl_int32 GetDialogMessageId();

  // ---- fade layers 0..6 of the fade manager
  // Towards the colour over the time (at once for a time of 0 or less).
  virtual void RequestFade(tl_int32 layer, FlowColour colour, tl_float32 time);
  // Current and target colour at once.
  virtual void SetFadeLayerColour(tl_int32 layer, FlowColour colour);
  // The layer's remaining fade time; finished at 0 or less.
  virtual tl_float32 GetFadeRemaining(tl_int32 layer);
  // The current colour of a fade layer (transparent without a fade manager).
  virtual FlowColour GetFadeLayerColour(tl_int32 layer);
  virtual void UpdateFadeMan(tl_float32 dt);

  // ---- title result and the settings screens of the menu layer
  // The title dialog's result through the menu layer's title hooks when they are
  // installed; the gate's own value otherwise.
  virtual tl_int32 GetTitleResult();
  virtual void SetTitleResult(tl_int32 value);
  // The next title dialog opens on its items (through the title hooks; nothing without).
  virtual void OpenTitleOnItems();
  // The PC-setting screen's opening context, whether its instance is up; the key
  // configuration's title context, whether its instance is up (the option dialogs'
  // hooks when they are installed; otherwise nothing is up).
  virtual void SetPcSettingRequest(tl_int32 context);
  virtual bool IsPcSettingShown();
  virtual void ClearKeyConfigByte();
  virtual bool IsKeyConfigShown();

  // ---- menu systems and layouts
  // The step's holder of menu scripts (null while the menu layer is absent), its
  // section's scripts asked for, the holder destroyed.
  virtual MenuData* CreateMenuData();
  virtual void LoadMenuLayoutSection(MenuData* data, const char* section);
  virtual void DestroyMenuData(MenuData* data);
  // Whether the section's scripts asked for are still on their way (the step waits).
  virtual bool IsMenuDataLoading(MenuData* data);
  // Null while the menu layer is absent (its hooks are not installed).
  virtual ZarnMenuSys* CreateMenuSys(const tl_wchar* name);
  // Looks the VaRerez project up and starts it on the system bound to the pad; false
  // when the project is not found.
  virtual bool StartMenuScript(ZarnMenuSys* system, const tl_wchar* script, tl_int32 mapId, tl_int32 padSlot);
  virtual void UpdateMenuSys(ZarnMenuSys* system, tl_float32 dt);
  // Whether the system's queue of waiting texture-pack loads holds an entry.
  virtual bool HasPendingTexturePackLoads(ZarnMenuSys* system);
  virtual void DestroyMenuSys(ZarnMenuSys* system);
  // The menu manager's entry 0..16 (others ignored).
  virtual void SetEntryMenuSys(tl_int32 entry, ZarnMenuSys* system);
  // The menu manager's loading screen: shown with a picture chosen at random (mode 2
  // shows nothing), faded out.
  virtual void StartLoadingScreen(tl_int32 mode);
  virtual void CloseLoadingScreen();
  // The file manager's load queue busy byte: a started load has not answered yet.
  virtual bool IsLoadQueueBusy();

  // ---- the sound owner's words
  // (master, second, fade time): the sound system's master volume goes to the master
  // word over the fade time (at once for 0); the second word is the in-game master's,
  // which the sound system ramps itself.
  virtual void SetSoundVolumes(tl_float32 master, tl_float32 second, tl_float32 fade);
  virtual void SetSoundMasterAndFade(tl_float32 master, tl_float32 fade);

  // ---- file capsules: requested, waited for (the load link's owner), released.
  // A request carries a completion link of the gate's own (a load list's link waits for
  // every file the list names); null when no file manager runs.
  virtual FileCap* RequestFile(FlowFileKind kind, const tl_wchar* path);
  virtual bool IsFileLoading(FileCap* capsule);
  virtual void ReleaseFile(FileCap* capsule);

  // ---- enemy data: the common data's reference count, its refresh (loaded while the
  // count is above 0, released at 0) and whether it exists and reports loaded; through the
  // world flow services (without them: no count, nothing to wait for).
  virtual tl_int32 GetEnemyCommonRefCount();
  virtual void SetEnemyCommonRefCount(tl_int32 count);
  virtual void RefreshEnemyCommon();
  virtual bool IsEnemyCommonLoaded();

  // ---- face generation: the manager made (unless one exists) and deleted, the face data
  // binder's bytes handed over and the data set released, through the face-generation
  // family's hooks when it is linked (nothing otherwise).
  virtual void CreateFaceGenMan();
  virtual void DeleteFaceGenMan();
  virtual void TakeFaceData(FileCap* capsule);
  virtual void ReleaseFaceData();

  // ---- the world of a map visit
  // Reads the world information and builds the world resources from the load lists.
  // (Through the field family's hooks when it is linked.)
  virtual void BuildWorld(tl_uint32, FileCap*, FileCap*);
  // The world managers, each made when its class exists and it does not (the base makes
  // those whose families registered their hooks: the damage manager).
  virtual void CreateWorldManagers();
  // The renderer, with the areas' draw resources registered.
  virtual void CreateGameRend();
  // The world resources' current map id (the previous one kept when it changes).
  virtual void SetWorldMapId(tl_int32 mapId);
  // The renderer and the areas' draw resources, the managers, the world resources.
  virtual void DestroyGameRend();
  // The renderer CreateGameRend made (null before, after DestroyGameRend, or without the
  // renderer's hooks).
  GameRend* GetGameRend() const { return gameRend_; }
  virtual void DestroyWorldManagers();
  virtual void ReleaseWorld();
  // The local player's three gauges (HP first) to their maximums.
  virtual void FillPlayerGauges();

  // ---- steps of other families; null while the family is absent
  // The in-world step (start point, start map id, debug start) and the in-game menu
  // step; the base makes the real ones, over whatever world exists.
  virtual Task* CreateMoveMapStep(InGameStep*, tl_int32, tl_int32, tl_uint8);
  virtual Task* CreateInGameMenuStep(InGameStep*);
  // Sets the in-game menu step's finish request.
  virtual void FinishInGameMenuStep(Task*);
  // The title flow's children, handed the in-game step and the map-to-play field.
  virtual Task* CreateTitleChild(FlowChild kind, InGameStep* inGame, tl_int32* mapToPlay);

  // ---- user manager and the save library
  // The user manager's (without one: nothing, -1 and 0).
  virtual void SetActiveUser(tl_int32 index);
  virtual tl_int32 GetActiveUser();
  // The process-wide sign-in status: 0 not signed in, 1 locally, 2 online.
  virtual tl_int32 GetSignInStatus();
  // Asks the platform to show its sign-in panel.
  virtual void ShowSignInPanel();
  virtual bool IsPlatformUiOpen() { return false; }  // default: no platform UI here
  // The save library's: the first listed user's selected storage bound to the save
  // folder (from the folder source; nothing without one); the storage-lost byte (a user
  // whose storages were remembered left the users) and the second one (the title's
  // signed-in state changed), cleared together; the remembered storages forgotten and the
  // library running again.
  virtual void BindStorageToUser();
  // The first user's "User.G4W.OnlineName" (at most 15 characters; empty when it cannot
  // be read) handed to the online-name sink, which names the save folder's user level
  // and imports the achievements of that name (nothing without a sink).
  virtual void ReadOnlineName();
  virtual tl_uint8 GetStorageLostByte();
  virtual tl_uint8 GetSecondStorageLostByte();
  virtual void ClearStorageLostBytes();
  virtual void ResetSaveLibrary();

  // ---- achievements
  // The achievement manager's (without one: nothing, 4 and 1.0).
  virtual void StartAchievementThread();
  // Below 3 starting, 3 running, 4 or more done, 5 and 6 failures.
  virtual tl_int32 GetAchievementState();
  virtual tl_float32 GetAchievementProgress();

  // ---- the online and session managers
  // The session's update (the installed session gate's; nothing without it).
  // Default: forwards to the installed session gate
  virtual void SessionTick(tl_float32 dt) {
    if (GameSessionGate* g = GetGameSessionGate()) g->Tick(dt);
  }
  // The online manager's (the installed online gate's, GameOnlineGate.h; offline without it).
  // Default: forwards to the installed online gate
  virtual bool IsLinkLost() { return GetGameOnlineGate() && GetGameOnlineGate()->IsLinkLost(); }
  // Default: forwards to the installed online gate
  virtual bool IsSignInChanged() { return GetGameOnlineGate() && GetGameOnlineGate()->IsSignInChanged(); }
  // The six status bytes and the two further bytes.
  // Default: forwards to the installed online gate
  virtual void ResetOnlineStatus() {
    if (GameOnlineGate* g = GetGameOnlineGate()) g->ResetStatus();
  }
  // Default: forwards to the installed online gate
  virtual void SetOnlineTitleByte(tl_uint8 value) {
    if (GameOnlineGate* g = GetGameOnlineGate()) g->SetTitleByte(value);
  }
  // Default: forwards to the installed session gate
  virtual void ClearSessionPending() {
    if (GameSessionGate* g = GetGameSessionGate()) g->ClearPendingEvents();
  }
  virtual void ClearSessionByte() {}  // default: the byte has no named reader
  // Default: forwards to the installed online gate
  virtual void ResetOnlineDatabasesForTitle() {
    if (GameOnlineGate* g = GetGameOnlineGate()) g->ResetDatabasesForTitle();
  }
  // The session's multiplay phase (the installed session gate's; 0 without it).
  // Default: forwards to the installed session gate
  virtual tl_int32 GetSessionVisitPhase() { return GetGameSessionGate() ? GetGameSessionGate()->GetPhase() : 0; }
  virtual tl_int32 GetSessionCounter() { return 0; }  // default: no rule defines the counter
  virtual void SetNetCheckByte(tl_uint8) {}  // default: no rule defines the byte
  virtual tl_uint8 GetSignInUiByte() { return 0; }  // default: no platform sign-in UI here
  virtual void SetSignInUiByte(tl_uint8) {}  // default: no platform sign-in UI here
  // 0 online, 1 to 4 failure reasons, 5 or above still being determined.
  // Default: forwards to the installed online gate
  virtual tl_int32 GetOnlineServiceStatus() { return GetGameOnlineGate() ? GetGameOnlineGate()->GetServiceStatus() : 5; }
  // Default: forwards to the installed online gate
  virtual tl_uint8 GetOnlineStatusDetail() { return GetGameOnlineGate() ? GetGameOnlineGate()->GetStatusDetail() : 0; }

  // ---- the network middleware (the installed online gate's; offline without it)
  // Default: forwards to the installed online gate
  virtual bool IsNetworkConnected() { return GetGameOnlineGate() && GetGameOnlineGate()->IsNetworkConnected(); }
  // Default: forwards to the installed online gate
  virtual bool IsSignedInOnline() { return GetGameOnlineGate() && GetGameOnlineGate()->IsSignedInOnline(); }
  virtual bool ShowSignInUi(tl_int32) { return false; }  // default: no platform sign-in UI here
  // Default: forwards to the installed online gate
  virtual tl_uint8 GetSecondSignInFlag() {
    return GetGameOnlineGate() && GetGameOnlineGate()->GetSecondSignInFlag() ? 1 : 0;
  }
  // The first user's "User.Privilege.MultiplayerSessions" (true when missing); false
  // when that user has no preference store.
  virtual bool ReadMultiplayerPrivilege(bool* allowed);

  // ---- game data
  // The option block to its defaults, the ten profile-summary slot flags cleared, the
  // second option block reset.
  // Each is the game-data manager's (nothing, or false, without one).
  virtual void ResetSystemData();
  virtual void ClearProfileSlotFlags();
  // Parses the option-slot image (the profile entry); false when it cannot be read, and
  // then nothing changed.
  virtual bool ReadSystemData(const void* image, tl_uint32 size, tl_int32* version, tl_uint8* byte);
  // The option block to its defaults and the second option block reset.
  virtual void ResetOptionBlocks();
  virtual void ClearProfileState();
  // The local player's equipment block unequips every slot and empties the inventory
  // (character creation equips new items right after); nothing without game data.
  virtual void UnequipAllSlots();
  // The local player's record to its defaults; both stains cleared and absent; the
  // game manager's kept world states dropped.
  virtual void ResetLocalPlayerGameData();
  virtual void ClearBloodStains();
  virtual void ClearWorldStateRecords();
  // The message value of the megabytes the save data needs (the tag manager's data-size
  // tag, one decimal).
  virtual void SetNeededMegabytes(tl_float32 megabytes);
  // The game data's "Change Character Param" debug page (nothing without the game data
  // or its debug page).
  virtual void BuildCharaParamDebugPage();

  // ---- event flags
  virtual void ClearEventFlagBits() {}  // default: the flag store has no bit table; ClearAllEventFlags clears
  virtual void ResetEventFlagGroups() {}  // default: the flag store has no such groups
  // Every event flag of both banks cleared and the two tendency values back to 50, as a
  // character started anew needs them (nothing while the flag store is not ready).
  virtual void ClearAllEventFlags();

  // ---- movies, through the movie hooks when they are installed: a movie by id at a
  // size (other sound left on, flag byte 1); playing counts from the request until the
  // movie has ended or failed, so a movie that cannot play ends it within frames.
  virtual void PlayMovie(tl_int32 id, tl_int32 width, tl_int32 height);
  virtual bool IsMoviePlaying();
  virtual tl_float32 GetMoviePlayTime();
  virtual void StopMovie();

  // ---- EzDraw: the boot indicator on the graphics manager's second drawer: its state
  // reset, the texture "soul_sequence" (none while it is not loaded), blend mode 8, the
  // colour (intensity, intensity, intensity, 1) and the frame's cell of the sheet over
  // its rectangle.
  virtual void DrawBootIndicator(const BootIndicatorFrame& frame);

  // ---- character creation, loading and the title's debug screens
  // The pads of controller slots 0..3 (the pad manager's devices): a virtual input bit
  // (button word w, bit b is bit 32 (w - 1) + b) and an analog value. No input without
  // a pad manager.
  virtual bool IsPadOn(tl_int32 slot, tl_int32 bit);
  virtual tl_float32 GetPadAnalog(tl_int32 slot, tl_int32 index);
  // The menu sound of the id played as the kind in its slot; the cue of the id's slot
  // stopped.
  virtual void PlayMenuSound(tl_int32 id, tl_int32 kind);
  virtual void StopMenuSoundSlot(tl_int32 id);
  // The system property "Menu.IsEnableMakeOptionData" (default false).
  virtual bool IsMakeOptionDataEnabled();
  // The words of the first-time screens: the brightness screen's and the option
  // screen's return words (cleared when they open), the PC-setting screen's result and
  // the key-configuration screen's return byte.
  // Through the option dialogs' hooks when they are installed: clearing a return word
  // also sets its screen's title context; without them the screens closed kept (0) and
  // the PC-setting result is 0.
  virtual void ClearBrightnessReturn();
  virtual tl_int32 GetBrightnessReturn();
  virtual void ClearOptionReturn();
  virtual tl_int32 GetOptionReturn();
  virtual tl_int32 GetPcSettingResult();
  virtual tl_uint8 GetKeyConfigReturn();
  // The profile summary of the game data (absent: no slot list to fill), and one slot
  // entry of the menu's slot list filled from it (a free slot's entry cleared).
  virtual bool HasProfileSummary();
  virtual void FillSlotListEntry(tl_int32 slot, bool used);
  // The local player's data with its face data (the face block back to a new one), and
  // its creation bytes: 0 the archetype, 1 the appearance, 2 the gift (0 for another or
  // without player data).
  virtual bool HasPlayerWithFaceData();
  virtual void ResetPlayerFaceData();
  virtual tl_int32 GetPlayerCreationByte(tl_int32 which);
  // The player's data takes the values of a "CharaInitParam" row (its id and row as
  // looked up; a missing row leaves the data as it is).
  virtual void ApplyCharaInitRow(tl_int32 id, const void* row);
  // The same for a character just made on the creation sheet: the gender chosen there
  // stays, whatever the row's own gender byte says.
  virtual void ApplyCreatedCharaInitRow(tl_int32 id, const void* row);
  virtual void RefreshPlayerEquipAssembly() {}  // default: no assembly copy but the debug mirror
  // Default: forwards to the installed online gate
  virtual void ResetOnlineDatabasesForCharacter() {
    if (GameOnlineGate* g = GetGameOnlineGate()) g->ResetDatabasesForCharacter();
  }
  // A slot header's word 2, kept by the game data.
  virtual void SetGameDataSlotWord(tl_int32 word);
  // The event flag store's flag (0 while the store is not ready).
  virtual tl_int32 GetEventFlag(tl_int32 id);
  // Face models: made for the player's face data (null when none can be made), one
  // reference dropped (the last sends it to the deferred deletes), and the game data's
  // pointer to the model shown.
  virtual FgModel* CreatePlayerFaceModel();
  virtual void ReleaseFaceModel(FgModel* model);
  virtual void SetGameDataFaceModel(FgModel* model);
  // The menu's character model: the face model it already holds, set up from the
  // player's data with a face model and advanced by the time step, shown and hidden,
  // turned by an angle and its turn reset; the menu's face model refreshed (reset to
  // its start pose when asked) and shown.
  virtual FgModel* GetMenuModelFaceModel();
  virtual void SetUpMenuModel(FgModel* face, tl_float32 dt);
  virtual bool IsMenuModelShown();
  virtual void ShowMenuModel(bool on);
  virtual void TurnMenuModel(tl_float32 dx, tl_float32 dy);
  virtual void ResetMenuModelTurn();
  virtual void RefreshMenuFaceModel(bool reset);
  virtual void ShowMenuFaceModel(bool on);
  // The menu manager's test for a blocking menu or fade, and the game data manager's
  // visit word (its clear count; 0 without game data).
  virtual bool IsMenuBlockingPlay();
  virtual tl_int32 GetGameDataVisitWord();
  // The graphics manager's current scene back to its default scene; debug text drawn
  // at a position of the 1280 x 720 screen on its screen drawer (the second EzDraw
  // drawer; nothing without one).
  virtual void ResetCurrentScene() {}  // default: a debug step's hook
  virtual void DrawDebugText(tl_float32 x, tl_float32 y, const tl_wchar* text);
  // The save/load manager's storage selection: started, then polled (4 no session,
  // 1 running, 0 done, 2 to 9 failures).
  virtual void StartStorageSelection();
  virtual tl_int32 PollStorageSelection();

  // The save folder of the folder source (empty without one).
  void GetSaveFolder(tl_wchar* out, tl_int32 capacity);

 private:
  // The links of the requests made through the gate (a request beyond them waits on its
  // capsule's state instead).
  enum : tl_int32 { kFileWaitCount = 32 };
  struct FileWait {
    FileCap* capsule = nullptr;
    FileCapWaitLink link;
    tl_wchar path[256] = {};  // as registered, to tell whether the capsule is still there
  };
  FileWait* FindWait(FileCap* capsule);

  tl_int32 titleResult_ = 0;
  FileWait waits_[kFileWaitCount];
  GameRend* gameRend_ = nullptr;
};

// The save folder that BindStorageToUser binds (written with its terminator, cut to the
// capacity); the system's spine installs it. Null: none.
typedef void (*SaveFolderSource)(tl_wchar* out, tl_int32 capacity);
void SetSaveFolderSource(SaveFolderSource source);
// The first user's "User.G4W.OnlineName" (at most 15 characters and the zero; empty when it
// cannot be read), read and nothing else: ReadOnlineName and the saves folder's naming at
// start-up share it.
void ReadFirstUserOnlineName(tl_wchar (&name)[16]);
// Where ReadOnlineName hands the name; the system's spine installs it. Null: none.
typedef void (*OnlineNameSink)(const tl_wchar* name);
void SetOnlineNameSink(OnlineNameSink sink);

// The gate in use: the program's own (every family absent) until one is set. Tests set
// fakes and reset with null.
void SetGameFlowLinks(GameFlowLinks* links);
GameFlowLinks& FlowLinks();

}  // namespace NS_ZARN
