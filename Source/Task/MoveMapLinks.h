// The in-world step's gate to the world it drives: the field area and the world
// managers, the characters and their control, the player camera, the game renderer,
// the cutscene manager, the event manager and the event flags, the session and online
// managers, the party record, the game data, the menu manager's fields beyond its state
// words, the fade layers' further reads, the sound owner's area, effects, the GI map
// maker, the file manager's bytes and the clock.
//
// Menu state words, fade requests, the sound owner's volume words, the loading screen
// and the session's visit phase are the game-flow gate's (GameFlowLinks), shared with
// the title and in-game steps; the game manager is read directly.
//
// The base answers as the program does while those families are absent: no field
// area, no player, nothing
// loading and every resource reported ready, no cutscene, no menu blocking, no session,
// no online error, every query empty and every command dropped. The event flags are
// the event flag manager's when it exists, the pad bits the current user's pad's, the
// player camera the camera family's (through its hooks, PlayerCameraHooks.h; without
// them no camera is made and none fails), and the frame's game scene goes to the
// graphics manager; the clock is the runtime timer.
// Tests install stand-ins; the program installs the real families as they come.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Sys/GameMan/GameOnlineGate.h"
#include "Source/Sys/GameMan/GameSessionGate.h"

namespace NS_ZARN {

class AreaInfoOwner;
class ChrCam;
class ChrIns;
class FieldArea;
class GameRend;
class Task;
class WorldRes;

// What the status menus print of a player game data (RefreshPlayerStatusTags).
struct PlayerStatusValues {
  const tl_wchar* name = nullptr;
  tl_int32 covenant = 0;
  tl_int32 covenantCounter = 0;
  tl_int32 attributes[11] = {};    // tags 8 to 18
  tl_int32 slotWords[4] = {};      // tags 25, 26, 27, 29
  tl_int32 trackedWords[2] = {};   // tags 28, 30
  tl_float32 trackedFloat = 0.0f;  // tag 33
  tl_int32 furtherWords[16] = {};  // tags 34-38, 40-43, 45, 47, 49-53
  tl_int32 word56 = 0;             // tag 56
  // The five item slots: -1 for an empty one, else its entry's item id, category word
  // and third word.
  tl_int32 itemIds[5] = {-1, -1, -1, -1, -1};
  tl_uint32 itemCategories[5] = {};
  tl_int32 itemThirdWords[5] = {};
};

// The cutscene and online steps' family, installed from its static initialiser: the
// cutscene manager and online steps made, told to finish, and the cutscene manager's
// published state and skip rules.
struct WorldStepHooks {
  // The cutscene manager with its renderer and area; its debug cutscene starts at the area
  // and block numbers given.
  Task* (*createRemoMan)(GameRend* renderer, FieldArea* area, tl_int32 debugArea, tl_int32 debugBlock);
  Task* (*createTestNet)(GameRend* renderer);
  void (*finish)(Task* step);
  bool (*isInRemo)();
  bool (*isRemoCameraActive)();
  bool (*isRemoWorldRunning)();
  bool (*getRemoRequest)(tl_int32* remoId, tl_int32* flags);
  void (*markRemoSkipRequested)();
  void (*abortRemo)();
  // The published cut location's area number and map id; false without one.
  bool (*getRemoCutLocation)(tl_int32* areaNo, tl_int32* mapId);
};
void SetWorldStepHooks(const WorldStepHooks* hooks);
const WorldStepHooks* GetWorldStepHooks();

class MoveMapLinks {
 public:
  virtual ~MoveMapLinks() {}

  // ---- clock: the high-resolution counter, its ticks per second, the local time
  virtual tl_int64 GetCounter();
  virtual tl_int64 GetCounterFrequency();
  virtual tl_uint64 GetLocalMilliseconds();

  // ---- construction and destruction of the step
  // The HUD's item-get and resistance-gauge managers (through WorldHudHooks when installed).
  virtual void CreateMenuManagerSingletons();
  virtual void DestroyMenuManagerSingletons();
  // The menu manager's three place-name words to -1; its current place-name id; its
  // place-name suppression byte set (through the menu layer's hooks when installed).
  virtual void ResetPlaceNameWords();
  virtual void SetPlaceNameId(tl_int32 id);
  virtual void SetPlaceNameSuppression();
  // False when the camera could not be made. With the camera family absent: true and
  // no camera.
  // These reach the camera family's hooks (PlayerCameraHooks.h) when it is linked.
  virtual bool CreatePlayerCamera(ChrCam** camera);
  virtual void DestroyPlayerCamera(ChrCam* camera);
  // Hands the camera the game manager's camera setting and gives it to the lock-on
  // target manager (null takes it back).
  virtual void ApplyCameraSetting(ChrCam*) {}  // default: the camera reads the option bytes itself
  virtual void SetLockOnCamera(ChrCam* camera);
  // The session's map-transition mark: set while the step is made, cleared once fade
  // layers 2 and 3 are clear and when the step goes (kept by the gate for the session's
  // phase and its report).
  virtual void SetMapTransitionMark(bool on);
  virtual bool IsMapTransitionMarked();
  // The game-data manager's (absent: false, nothing).
  virtual bool HasGameData();
  // Guest: the player game data's guest record on with the summon byte; own world: the
  // record rewound and the byte cleared.
  virtual void SetGuestRecord(bool guest, tl_uint8 summonByte);
  // The event flag manager's store: the host's (true) or the own one.
  virtual void UseHostFlagStore(bool host);
  // The game data's visit word: its clear count, which a visit to another world replaces
  // with the host's for the visit (0 without game data).
  virtual tl_uint32 GetVisitWord();
  virtual void SetVisitWord(tl_uint32 word);
  // The HUD's damage-direction indicator (through WorldHudHooks when installed).
  virtual void CreateDamageDirIndicator();
  virtual void DestroyDamageDirIndicator();
  // The user manager's rich presence: playing, reset timer 5 s.
  virtual void MarkRichPresencePlaying();

  // ---- field area and world information
  // These reach the field family's hooks (FieldFlowHooks.h) when it is linked.
  virtual tl_int32 FindBlockIndexByMapId(WorldRes*, tl_int32);
  virtual FieldArea* CreateFieldArea(WorldRes*, AreaInfoOwner*, GameRend*, tl_int32, ChrCam*);
  virtual void DestroyFieldArea(FieldArea*);
  // Requests the area's resources; while a load it waits for is outstanding,
  // IsFieldAreaLoading answers true.
  virtual void RequestFieldResources(FieldArea*);
  virtual bool IsFieldAreaLoading(FieldArea*) { return false; }  // default: the field's load is synchronous
  // Hands the loaded area data to the world managers; false when neither area capsule
  // is held afterwards (the next stage is then requested), true after releasing them.
  virtual bool HandAreaDataToWorld(FieldArea*) { return true; }  // default: the managers take the data as made
  virtual void RequestNextStage(FieldArea*) {}  // default: the load is synchronous, no stage follows
  // The start block active (through the field family's hooks; true without them).
  virtual bool AreBlockResourcesReady(FieldArea*, tl_float32);
  // The resource update; true when it reports done.
  virtual bool UpdateFieldResources(FieldArea*, tl_float32);
  virtual void UpdateBlockManagers(FieldArea*, tl_float32, bool);
  virtual bool FindMapPoint(FieldArea*, tl_int32, Vec4*, Vec4*);
  // (map id, start point): the start point of that block fills what it finds.
  virtual void PlaceAtStartPoint(FieldArea*, tl_int32, tl_int32, Vec4*, Vec4*);
  virtual void SetPlayerBlock(FieldArea*, tl_int32, const Vec4&);
  // The map part under the player (a physics query) becomes the focus part.
  virtual void FocusPartUnderPlayer(FieldArea*, ChrIns*) {}  // default: the field's hooks follow the part
  // The character's current part becomes the area's current part with its block;
  // when the block differs from the previous part's, the renderer takes its origin.
  virtual void UpdateCurrentPart(FieldArea*, ChrIns*, GameRend*) {}  // default: the field's hooks do it
  virtual tl_int32 GetCurrentBlockMapId(FieldArea*);
  // The current map id of the area's world resources (-1 without them).
  virtual tl_int32 GetCurrentMapId(FieldArea* area);
  virtual void TickFieldAreaCountdown() {}  // default: the countdown's only reader is not a play step
  // The field area holds the event-common binder; the map start of the events (the flag
  // store's map-start reset, the event scripts, the manager's map start); the binder's
  // release.
  virtual bool HasEventScript(FieldArea*);
  virtual void StartMapEvents(FieldArea*);
  virtual void ReleaseEventScript(FieldArea*);
  virtual void ReleaseSecondCapsule(FieldArea*) {}  // default: no area capsule is held to release
  virtual void UpdateBackgroundReading(FieldArea*, ChrIns*);

  // ---- world managers
  // The map item manager's, through its hooks (nothing without them).
  virtual void ReleaseMapItemLists();
  virtual void UpdateMapItems();
  virtual void StepNavigation();
  // The object manager's step for the map id of the player's block (the break-capture
  // step in break-capture mode) and its end request, through the field family's hooks.
  virtual void StepWorldObjects(tl_float32 dt, tl_int32 mapId);
  virtual bool IsWorldObjectEndRequested();
  // Sweeps the sphere (from, direction, radius, collision filter) through the physics
  // world (ZarnPhysWorld::SphereCdPointQuery); every object instance it touches whose
  // flags have bit 0 set and bits 1, 2 and 4 clear goes to its state 1. Nothing while
  // no object instance exists (through the field family's hooks).
  virtual void SwitchObjectsAround(const Vec4& from, const Vec4& direction, tl_float32 radius, tl_uint32 filter);
  virtual void RestoreCharacterStates(bool) {}  // default: the player's creation restores them
  virtual void UpdateWorldAi() {}  // default: the AI runs in the field's manager pass
  // The bullet manager's frame and camera record (when the combat family registered them).
  virtual void UpdateBullets(tl_float32 dt);
  virtual void SetBulletCamera(ChrCam* camera);
  // The damage manager's frame and debug drawing (when its family registered them).
  virtual void UpdateDamage(tl_float32 dt);
  virtual void RunDamageReleasePasses() {}  // default: no rule gives the release bytes or passes
  virtual void SetPhysicsWorldPaused() {}  // default: the paused byte has no reader
  virtual void UpdateCharacterBlocks(tl_float32 dt);
  virtual void UpdateRemotePlayers(tl_float32) {}  // default: remote players update with the manager's characters
  virtual void PostUpdateBlockCharacters() {}  // default: no rule gives the post-update's content
  virtual bool IsWorldChrFrozen() { return false; }  // default: no frozen flag is given; the world runs
  virtual void ActivateCharacters() {}  // default: no rule gives the activation flag

  // ---- the player and the focus character (debug-selected, else the player)
  // The characters' answers are the character family's (WorldChrFlowHooks.h) when it is
  // linked.
  virtual ChrIns* GetPlayer();
  virtual ChrIns* GetFocusCharacter();
  // Pending assembly, character type, summon word, creation, equipment refresh, the
  // hidden, phantom and party steps of the spawn.
  virtual ChrIns* CreatePlayer();
  virtual void PlaceCharacter(ChrIns* chr, const Vec4& position, const Vec4& angles);
  virtual void SetCharacterMapId(ChrIns* chr, tl_int32 mapId);
  virtual tl_int32 GetCharacterMapId(ChrIns* chr);
  virtual tl_int32 GetCharacterPartMapId(ChrIns* chr);
  virtual void CreatePlayerDrawEntities(ChrIns*, GameRend*) {}  // default: the model links add them
  virtual void MarkPlayerEntered(ChrIns*) {}  // default: no rule defines the mark
  virtual void StepPlayer(ChrIns* chr, tl_float32 dt);
  // The player's model built and its face model generated (true without the character
  // family).
  virtual bool IsModelReady(ChrIns* chr);
  // A guest of guest byte 3 whose goods 111 was used (the game data's invade-use flag)
  // gives up one goods 111: from the inventory, else from the item box; the flag is
  // cleared in any case.
  virtual void ConsumeGuestGoods();
  virtual tl_int32 GetHp(ChrIns* chr);
  virtual void SetHp(ChrIns* chr, tl_int32 hp);
  virtual bool IsDrawGroupCombinationEmpty(ChrIns* chr);
  virtual bool HasSpecialEffect(ChrIns* chr, tl_int32 effectId);
  // Bit 22 of the character's action flags (lock-on forbidden).
  virtual bool HasActionFlag22(ChrIns* chr);
  virtual bool IsGrounded(ChrIns* chr);
  virtual Vec4 GetPosition(ChrIns* chr);
  virtual Vec4 GetOrientation(ChrIns* chr);
  // The navigation area value of the character's current ground (-1 without one).
  virtual tl_int32 GetGroundValue(ChrIns* chr);
  virtual bool IsPromptForbidden(ChrIns*) { return false; }  // default: no owner of the state byte is given
  virtual bool IsPlayingEventAnimation(ChrIns* chr);
  virtual bool IsActionIdle(ChrIns* chr);
  virtual bool HasWhiteOutBit(ChrIns*) { return false; }  // default: no rule gives a white-out bit
  virtual tl_float32 GetPartHeight(ChrIns*) { return 0.0f; }  // default: no rule defines the part height
  // The character's camera-reset request byte (CamReset, WarpRestart): taken and cleared.
  virtual bool TakeCameraResetRequest(ChrIns* chr);
  virtual void SetControllerCameraSettled(ChrIns*, bool) {}  // default: the settled bit has no reader
  virtual bool IsPlayerCollisionReady() { return true; }  // default: named only; the countdown runs
  virtual void RunPlayerInputHook(ChrIns*) {}  // default: no rule defines the input hook
  // The two points the player's replay recorder keeps (false without one).
  virtual bool GetReplayKeptPoints(ChrIns* chr, Vec4* position, Vec4* angles);
  // Default: forwards to the installed session gate
  virtual void PartyPlayerDeparts(ChrIns* player) {
    if (GameSessionGate* g = GetGameSessionGate()) g->PartyPlayerDeparts(player);
  }

  // ---- characters, cameras and the renderer per frame
  virtual void UpdateCharactersMain(tl_float32 dt, ChrCam* camera);
  virtual void UpdateCharactersIdle(tl_float32 dt, ChrCam* camera);
  virtual void SetDebugFocusFromRenderer(GameRend*) {}  // default: a debug hook without a focus field
  // The AI's target bank, after the characters' update (through the AI's updater;
  // nothing without one).
  virtual void UpdateAiTargetObservers();
  virtual void MarkCameraReset(ChrCam* camera);
  virtual void UpdatePlayerCamera(ChrCam* camera, tl_float32 dt, ChrIns* focus, bool cameraInput);
  // Blend values, the camera manager's current camera (the debug camera when
  // selected), projection and the draw update. The renderer may be null.
  virtual void ApplyPlayerCamera(ChrCam* camera, GameRend* renderer);
  // The HUD's screen feed after the camera (the installed feed; nothing without one).
  virtual void FeedHudRecords(ChrCam* camera);
  // The lock-camera parameter id of the map part under the player (through the field's
  // hooks; -1 without them or without a part).
  virtual tl_int32 GetFloorCameraValue(ChrIns* player);
  // The map's lock-camera parameter id into the camera and the lock-on manager.
  virtual void SetLockOnFloorValue(ChrCam* camera, tl_int32 id);
  // Through the player camera's hooks (no lock-on without them).
  virtual bool IsLockOnActive();
  virtual void SetLockOnAlternate(bool on);
  // Through the renderer's hooks (4: the tone map starts over).
  virtual void SetImageFilterMode(GameRend* renderer, tl_int32 mode);
  // The graphics manager draws the renderer's scene this frame (HgManImp::SetGameRend).
  virtual void SetFrameScene(GameRend* renderer);
  // Through the renderer's hooks when they are registered.
  virtual void CopyCamerasToRenderer(GameRend* renderer, ChrCam* camera);
  virtual void UpdateDamageDirIndicator(GameRend*, ChrCam* camera, tl_float32 dt);
  // The renderer's draw-parameter targets from the part the character stands on.
  virtual void SetMapPartLighting(GameRend* renderer, ChrIns* character);
  virtual void SetRendererHeight(GameRend* renderer, tl_float32 height);
  virtual void SetRendererWorldDrawn(GameRend* renderer, bool drawn);
  virtual void UpdateRenderer(GameRend* renderer, tl_float32 dt);
  // The effects take the renderer's camera view for the coming update.
  virtual void SetEffectsCamera(GameRend* renderer);
  // The effects' display mask for the coming update (6 hides the game's spawns).
  virtual void SetEffectMode(tl_int32 mask);
  // Every running effect deleted.
  virtual void ClearAllEffects();
  // The graphics manager's game scene is cleared.
  virtual void ClearGameScene();
  virtual void PushPointLightCommand(GameRend* renderer, tl_int32 typeMask);
  virtual void UpdateHudModels(GameRend*) {}  // default: the HUD feed draws them
  // The environment-map maker through the renderer's hooks.
  virtual void GiMapMakerSetArea(FieldArea* area);
  virtual void GiMapMakerReleaseArea();
  virtual void UpdateGiMapMaker();

  // ---- pad of the current user: bit of button word 0 or 1 (never on while the debug
  // menu over the game is open); the start-menu test
  virtual bool IsPadBit(tl_int32 word, tl_int32 bit);
  // The start-menu button (bit 14 of the second word) while no menu state flag is up and
  // the debug menu is closed.
  virtual bool IsStartMenuPressed();
  // The prompt switch (bit 12 of the second word: Y, or the arm-style key) while two or
  // more prompts are shown and no menu or talk holds the input.
  virtual bool IsPromptSwitchPressed();
  virtual void SetGameInputEnabled() {}  // default: the byte has no reader; the pads keep their own

  // ---- cutscene manager: 0 for each while absent
  // These reach the cutscene and online steps' hooks (WorldStepHooks) when they are linked.
  virtual bool IsInRemo();
  virtual bool IsRemoCameraActive();
  virtual bool IsRemoWorldRunning();
  // Slot 0's cutscene id and flags; false without a request or without the manager.
  virtual bool GetRemoRequest(tl_int32*, tl_int32*);
  virtual void SetRemoSkipRequested();
  virtual void AbortRemo();
  // The published cut location: its area number and map id; false without one.
  virtual bool GetRemoCutLocation(tl_int32* areaNo, tl_int32* mapId);
  virtual Task* CreateTestNetStep(GameRend*);
  virtual Task* CreateRemoManStep(GameRend*, FieldArea*, WorldRes*);
  // The online and cutscene manager steps are told to finish.
  virtual void FinishWorldStep(Task*);

  // ---- event manager, event flags and the event system's request word
  virtual bool HasEventMan();
  virtual bool HasEventProxy();
  virtual bool GetEventFlag(tl_int32);
  virtual void SetEventFlag(tl_int32, bool);
  virtual bool IsEventFlagManReady();
  // The tendency manager's reset (both values back to 50).
  virtual void ResetAreaChangeRecord();
  // Every event flag cleared but the thousands group 6 (a new cycle).
  virtual void ClearFlagsForNewCycle();
  // The event system's play state word: 1 a scripted restart (re-place, camera reset),
  // 2 a return to the title or a map change without true death (0 without it).
  virtual tl_int32 GetRequestWord();
  virtual void SetRequestWord(tl_int32 word);
  virtual bool HasLoadOrTitleRequest() { return false; }  // default: nothing in play sets the load slot
  // The event manager holds a menu-driven (tutorial) pause; false without it.
  virtual bool HasMenuPause();
  virtual void ClearEventLoadPending();
  virtual void ClearEventMessagePending();
  virtual bool ApplyDebugWarp() { return false; }  // default: the field hook runs the debug warp
  // The event debug facility's pause; the manager's update, or its tick alone while
  // paused.
  virtual bool AreEventsStopped();
  virtual void UpdateEvents(tl_float32 dt);
  virtual void UpdateEventsStopped(tl_float32 dt);
  virtual void UpdateEventDebug() {}  // default: UpdateEvents draws the event pages
  // A global Lua function of the event script ("InGameStart", "OnLanCutError", ...).
  virtual void CallEventFunction(const char* name);
  // "ReturnTitle_wait" (event 4062, 0.5 s, 20).
  virtual void RunReturnTitleWait();
  virtual void ResetPlayerHidden() {}  // default: no hidden bit; the return hook does its own
  virtual void SetProxyReturning();
  // The event (0) or AI (1) script state's garbage timer: advanced by dt, and at or
  // below 0 reloaded and a full collection run.
  virtual void TickScriptGarbage(tl_int32 state, tl_float32 dt);
  // The action-button manager (ZarnEventActManImp; without it: no prompt): the switch
  // between the offered prompts, its two talk slots as candidates (index 0 or 1: valid,
  // the talk id as entity and the help id as value), the request (kind, message id,
  // allowed, button, forced, suppressed; any situation, no flag), the prompt shown, the
  // talk manager's prompt record and the slots' reset.
  virtual void SwitchActionPrompts();
  virtual bool GetActionCandidate(tl_int32 index, tl_int32* entity, tl_int32* value);
  virtual bool RequestActionButton(tl_int32 kind, tl_int32 entity, bool allowed, tl_int32 button, tl_int32 forced,
                                   tl_int32 suppressed);
  virtual void ShowActionPrompt(tl_int32) {}  // default: RequestActionButton shows the prompt
  virtual void SetTalkPrompt(bool shown, tl_int32 value);
  // The talk manager's talk button of this frame: pressed for the character's talk id.
  virtual void SetTalkButton(bool pressed, tl_int32 talkId);
  virtual void ClearActionIdPairs();

  // ---- menu manager fields and the fade layers' further reads
  // The menu manager through the menu layer's hooks (absent: false, 0, nothing).
  virtual bool HasMenuMan();
  virtual bool IsMenuBlockingPlay();
  virtual tl_uint32 GetMenuStateFlags();
  virtual void CloseMenusForMode(tl_int32 mode);
  // The menu manager's hide-HUD byte set.
  virtual void SetHideHud();
  virtual void SetMenuBlockMapId(tl_int32 mapId);
  virtual void ResetShopCloseWords() {}  // default: no rule defines the shop-close words
  // The loading screen's state, when set, moved to closing.
  virtual void CloseLoadingScreenState();
  // The game options' HUD display and automatic-HUD bytes. The display byte is the option
  // data's HUD byte (1 shown while there is no option block).
  virtual tl_uint8 GetHudDisplayByte();
  virtual tl_uint8 GetAutoHudByte() { return 0; }  // default: the options have no automatic-HUD byte
  // The fade manager's layers (0 and transparent without one): a layer's current alpha,
  // its target's red, the composite's alpha; the hidden and paused flags of a layer.
  virtual tl_float32 GetFadeAlpha(tl_int32 layer);
  virtual tl_float32 GetFadeTargetRed(tl_int32 layer);
  virtual tl_float32 GetCombinedFadeAlpha();
  virtual void SetFadeLayerFlags(tl_int32 layer, bool hidden, bool paused);

  // ---- message tags of the status menus
  // The ranking dialog exists (asked of the menus; false without them).
  virtual bool HasRankingDialog();
  // The local player's values, or with ranking set the selected ranking detail record's;
  // false when there is none.
  virtual bool GetPlayerStatus(bool ranking, PlayerStatusValues* out);
  // The message tag manager's text and number slot of a tag.
  virtual void SetTagText(tl_int32 tag, const tl_wchar* text);
  virtual void SetTagNumber(tl_int32 tag, tl_int32 value);
  // The menu manager's value record of the tag: false without one, else its value and
  // tracked mark.
  virtual bool GetValueRecord(tl_int32 tag, tl_float32* held, bool* tracked);
  virtual void SetValueRecord(tl_int32 tag, tl_float32 value);
  // Plain decimal texts (the float with one decimal), without a colour.
  virtual void SetTagInt(tl_int32 tag, tl_int32 value);
  virtual void SetTagFloat(tl_int32 tag, tl_float32 value);
  // The common menu text of the id, "?MenuCommon?" when there is none.
  virtual const tl_wchar* GetMenuCommonText(tl_int32 id);
  // The item's name and information texts (empty without the message manager or for -1).
  virtual const tl_wchar* GetItemNameText(tl_int32 itemId);
  virtual const tl_wchar* GetItemInfoText(tl_int32 itemId);

  // ---- session, party and online managers
  // (state, members, leaving, the player data and multiplay go to the installed session
  // gate, GameSessionGate.h; none without it)
  // Default: forwards to the installed session gate
  virtual void SetSessionInPlay(bool on) {
    if (GameSessionGate* g = GetGameSessionGate()) g->SetInPlay(on);
  }
  // Default: forwards to the installed session gate
  virtual tl_int32 GetSessionState() { return GetGameSessionGate() ? GetGameSessionGate()->GetState() : 0; }
  // Default: forwards to the installed session gate
  virtual void SetSessionVisitPhase(tl_int32 phase) {
    if (GameSessionGate* g = GetGameSessionGate()) g->SetPhase(phase);
  }
  // Default: forwards to the installed session gate
  virtual tl_int32 GetSessionMemberCount() {
    return GetGameSessionGate() ? GetGameSessionGate()->GetMemberCount() : 0;
  }
  // Default: forwards to the installed session gate
  virtual void NotifyArrival() {
    if (GameSessionGate* g = GetGameSessionGate()) g->NotifyArrival();
  }
  // Default: forwards to the installed session gate
  virtual void RegisterLocalPlayer(ChrIns*) {
    if (GameSessionGate* g = GetGameSessionGate()) g->RegisterLocalPlayer();
  }
  // Default: forwards to the installed session gate
  virtual void BeginLeaveSession() {
    if (GameSessionGate* g = GetGameSessionGate()) g->BeginLeave();
  }
  // A guest entering the map asks the host for its shared map items (map-item packet 0).
  virtual void SendClientArrival();
  virtual void NotifyPlayStart() {}  // default: no session operation is named (OnPlayStart is wired)
  // Default: forwards to the installed session gate
  virtual void SendGameDataSummary() {
    if (GameSessionGate* g = GetGameSessionGate()) g->SendPlayerData();
  }
  // Default: forwards to the installed session gate
  virtual void OnPlayStart() {
    if (GameSessionGate* g = GetGameSessionGate()) g->OnPlayStart();
  }
  // Default: forwards to the installed session gate
  virtual bool IsInMultiplay() { return GetGameSessionGate() && GetGameSessionGate()->IsInMultiplay(); }
  // Default: forwards to the installed session gate
  virtual bool PartyHoldsGuestRole() { return GetGameSessionGate() && GetGameSessionGate()->PartyHoldsGuestRole(); }
  virtual tl_int32 GetFailedBlockCount() { return 0; }  // default: no rule defines the counter
  // Default: forwards to the installed session gate
  virtual void DropMemberRecords() {
    if (GameSessionGate* g = GetGameSessionGate()) g->DropMemberRecords();
  }
  // The two bytes cleared and the post-map timer set to 55 s.
  // Default: forwards to the installed session gate
  virtual void EndSessionMap() {
    if (GameSessionGate* g = GetGameSessionGate()) g->EndMap();
  }
  virtual void PartyOnBlockChange() {}  // default: the party's block-change operation is not given
  virtual void PartyResetForMap() {}  // default: the per-map reset is PartyResetForNextMap's
  // Default: forwards to the installed session gate
  virtual void PartyResetForNextMap() {
    if (GameSessionGate* g = GetGameSessionGate()) g->PartyResetForNextMap();
  }
  // The player's block map id, position, level and chr type to the online gate.
  virtual void PublishOnlineStatus(ChrIns* player, FieldArea* area);
  virtual void SetEffect4613Present() {}  // default: the byte has no reader
  // The online manager's LAN-cut, sign-out and party-chat error bytes.
  // Default: forwards to the installed online gate (none: no error)
  virtual void GetOnlineErrors(bool* lanCut, bool* signOut, bool* partyChat) {
    *lanCut = *signOut = *partyChat = false;
    if (GameOnlineGate* g = GetGameOnlineGate()) g->GetErrors(lanCut, signOut, partyChat);
  }
  // The game manager's multiplayer byte.
  virtual void SetMultiplayerByte(bool on);

  // ---- game data
  // The game data's clear state becomes the ending kind (1 or 2) and its next character
  // type 8, which the next spawn applies.
  virtual void SetEnding(tl_int32 kind);
  // The spawn's first step: a next character type of the game data (not -1) becomes the
  // local player data's character type and is cleared.
  virtual void ApplyPendingChrType();
  virtual void ClearBloodStains();
  virtual void RemoveCycleItems();
  // Play time and the disconnection points' decay.
  virtual void AddPlayTime(tl_float32 dt);
  // The map id the save-slot table keeps for the slot.
  virtual tl_int32 GetSlotMapId(tl_int32) { return -1; }  // default: nothing in play sets the load slot
  virtual void TakePlayTimeFromImage(const void*) {}  // default: nothing in play sets the load slot

  // ---- sound owner's area and the sound kit
  // The world sound manager's play-allowed byte to 1 (placed sounds may play).
  virtual void SetWorldSoundRunning();
  virtual tl_int32 GetSoundAreaByte() { return -1; }  // default: the area timer's use is not given
  // Takes the area byte and reloads the area timer.
  virtual void SetSoundAreaByte(tl_int32) {}  // default: the area timer's use is not given
  // The sound system's area sound request (255: none).
  virtual void SetSoundArea(tl_int32 area);
  // The sound listener takes the renderer's camera matrix.
  virtual void SetSoundListener(GameRend* renderer);
  virtual bool IsSoundKept() { return false; }  // default: nothing sets the keep byte; play's end stops
  // Every cue of the sound kit stopped.
  virtual void StopAllSound();

  // ---- file manager bytes
  virtual void SetFileWorldFrame() {}  // default: the file manager has no world-frame byte
  virtual void SetFileNoWorldUpdate(bool) {}  // default: the file manager has no such byte
  // The file manager's read-error flag (a load failed with a read error).
  virtual bool HasFileIoError();

 private:
  bool transitionMark_ = false;
};

// The gate in use: the program's own until one is set. Tests set stand-ins and reset
// with null. Read inline: the frame update asks for it some fifty times a frame.
void SetMoveMapLinks(MoveMapLinks* links);
// What updates the AI's target bank once a frame; installed by the AI, null removes it.
typedef void (*AiTargetBankUpdater)();
void SetAiTargetBankUpdater(AiTargetBankUpdater updater);
namespace movemap_detail {
extern MoveMapLinks* g_linksInUse;
}
inline MoveMapLinks& WorldLinks() { return *movemap_detail::g_linksInUse; }

// The AI scripts' state keeps its collector's countdown: whoever makes the world AI
// manager sets the tick that TickScriptGarbage(1, dt) runs (null: none).
typedef void (*ScriptGarbageTick)(tl_float32 dt);
void SetAiScriptGarbageTick(ScriptGarbageTick tick);

}  // namespace NS_ZARN
