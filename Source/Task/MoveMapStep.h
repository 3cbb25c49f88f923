// The in-world step: runs the game world while the player is in play on one map. The
// in-game step makes one for every map it enters (task line 3, order key 4) and waits
// for it to finish. States 0 to 12 build the map's field area, place and spawn the
// player and wait until what the player sees is resident; state 13 is the per-frame
// update of the whole world (MoveMapStepUpdate.cpp) and stays current for the whole
// visit; state 14 tears down what the step owns and finishes. The end-of-play
// decision, in-game saving and loading, the network-error events and the frame-rate
// watch are the step's own routines that state 13 calls (MoveMapStepEnd.cpp).
//
// Everything the step drives that another subsystem owns goes through MoveMapLinks
// (and the game-flow gate for menu states, fades and the sound owner's volumes); a
// neighbour that is absent is skipped and the world runs with what exists. The game
// manager is read and written directly. Main thread only.
#pragma once

#include "Math/MathTypes.h"
#include "Source/Task/Step.h"

namespace NS_ZARN {

class AreaInfoOwner;
class ChrCam;
class ChrIns;
class DbgMenuStaticLabelNode;
class FieldArea;
class GameRend;
class WorldRes;

// The low-frame-rate detector: one bucket of counter ticks and frames per second of
// play, newest first, at most 30 kept. Once 30 whole seconds have been measured their
// average is taken at every full second; at or below 15 frames a second the low flag is
// set and stays set.
class FrameRateWatch {
 public:
  static constexpr tl_int32 kBucketCount = 30;
  static constexpr tl_float32 kLowAverage = 15.0f;

  FrameRateWatch() {}
  ~FrameRateWatch() { Clear(); }
  FrameRateWatch(const FrameRateWatch&) = delete;
  FrameRateWatch& operator=(const FrameRateWatch&) = delete;

  // One frame: the ticks since the previous call are fed with a weight of one frame
  // unless the frame is not counted (a cutscene or a blocking menu); the time is kept
  // either way.
  void Update(tl_int64 now, tl_int64 frequency, bool counted);
  // Frees the buckets.
  void Clear();

  bool IsLow() const { return low_ != 0; }
  tl_float32 GetAverage() const { return average_; }
  tl_int32 GetBucketCount() const;

 private:
  struct Bucket {
    Bucket* next;
    tl_int64 ticks;
    tl_float32 frames;
  };
  void Feed(tl_int64 ticks, tl_float32 weight, tl_int64 frequency);

  tl_int64 lastTime_ = 0;
  bool hasLast_ = false;
  tl_float32 average_ = 0.0f;
  tl_uint8 low_ = 0;
  Bucket* buckets_ = nullptr;
};

// The player's recent positions on safe ground: at most five, newest at `newest`.
struct SafePositionRing {
  static constexpr tl_int32 kSize = 5;
  tl_int32 count = 0;
  tl_int32 newest = -1;
  Vec4 entries[kSize];

  SafePositionRing();
  void Push(const Vec4& position);
  // The entry at (newest - count + 1) mod 5.
  const Vec4& Oldest() const;
};

class MoveMapStep : public Step<MoveMapStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 15;
  static constexpr tl_int32 kUpdateState = 13;
  static constexpr tl_int32 kShutdownState = 14;
  // The map a start map id with area number 0 is replaced by (m18_01_00_00).
  static constexpr tl_int32 kDefaultStartMapId = 0x12010000;
  static constexpr tl_float32 kSaveTimeout = 210.0f;
  static constexpr tl_float32 kOutOfBoundsTime = 30.0f;
  static constexpr tl_float32 kFadeInTime = 0.1f;

  // Construction as the in-game step's world-building state does it: the arguments
  // may be null while their families are absent.
  MoveMapStep(WorldRes* world, AreaInfoOwner* mapRecord, GameRend* renderer);
  ~MoveMapStep() override;

  // The shared step run, then the user manager's rich presence is marked playing.
  void Execute(float dt, TaskItem* item) override;

  // The map to start on after a title load: m12_01_00_00 while a warp-start flag is
  // set, else the return point's block when starting there, else the value.
  static tl_int32 GetWarpStartMapId(tl_int32 value);

  // Set by the in-game step right after construction.
  void SetStartPoint(tl_int32 entityId) { startPoint_ = entityId; }
  void SetStartMapId(tl_int32 mapId) { startMapId_ = mapId; }
  void SetDebugStart(tl_uint8 value) { debugStart_ = value; }
  // The save slot to load while in play; the load starts when the game manager's job
  // state is set to reading (nothing in play sets it yet).
  void SetInGameLoadSlot(tl_int32 slot) { inGameLoadSlot_ = slot; }

  // The process-wide debug flag: network errors are ignored while a client.
  static bool ignoreNetErrorsAsClient;

  // ---- what the tests and the debug page read
  tl_int32 GetStartMapId() const { return startMapId_; }
  tl_int32 GetStartPoint() const { return startPoint_; }
  FieldArea* GetFieldArea() const { return fieldArea_; }
  ChrCam* GetCamera() const { return camera_; }
  tl_int32 GetCameraSettle() const { return cameraSettle_; }
  bool IsFinishing() const { return finishing_ != 0; }
  bool IsReturnToTitleMode() const { return returnToTitle_ != 0; }
  tl_float32 GetFadeInTimer() const { return fadeInTimer_; }
  tl_float32 GetOutOfBoundsTimer() const { return outOfBoundsTimer_; }
  tl_float32 GetSaveTimeoutTimer() const { return saveTimer_; }
  tl_int32 GetAutosaveCountdown() const { return autosaveCountdown_; }
  const SafePositionRing& GetSafeRing() const { return safeRing_; }
  const FrameRateWatch& GetFrameRateWatch() const { return fpsWatch_; }
  tl_float32 GetFrameRateValue() const { return fpsValue_; }
  DbgMenuStaticLabelNode* GetDebugNode() const { return debugNode_; }
  bool WasWorldActive() const { return worldActive_; }
  // The debug toggles (each forced event fires once and clears its toggle).
  bool forcedLanCut = false;
  bool forcedSignInChange = false;
  bool forcedPartyChatError = false;
  bool forcedIoError = false;

 private:
  // ---- states 0 to 14 (MoveMapStep.cpp; 13 in MoveMapStepUpdate.cpp)
  void BeginLoad(float dt, TaskItem* item);
  void CreateArea(float dt, TaskItem* item);
  void HandOverArea(float dt, TaskItem* item);
  void WaitBlocks(float dt, TaskItem* item);
  void UnlinkLoad(float dt, TaskItem* item);
  void WaitLoad(float dt, TaskItem* item);
  void WaitSessionLeave(float dt, TaskItem* item);
  void Spawn(float dt, TaskItem* item);
  void StartMapSteps(float dt, TaskItem* item);
  void PlaceUntilResident(float dt, TaskItem* item);
  void SwitchNearbyObjects(float dt, TaskItem* item);
  void SettlePlayer(float dt, TaskItem* item);
  void PlayStart(float dt, TaskItem* item);
  void Update(float dt, TaskItem* item);
  void Shutdown(float dt, TaskItem* item);

  // ---- spawning and placing
  void SpawnPlayer();
  void ChooseStartPosition();
  // The start point of the start block; an area number of 0 becomes m18_01 unless kept.
  void PlaceAtDefaultStart(bool keepAreaZero, Vec4* pos, Vec4* dir);
  // The map point of the entity, else the default start.
  void PlaceAtEntity(tl_int32 entity, Vec4* pos, Vec4* dir);
  // The player (when it exists) and the field area take the last start position.
  void PlacePlayer();
  // The field area's resources and block managers; true when the resources are done
  // (always without a field area).
  bool UpdateAreaResources(float dt);
  // The highest set warp-start flag's entity id (-1 for none); with consume, every set
  // one is cleared.
  static tl_int32 TakeWarpStartEntity(bool consume);
  // False when the player's face or model is not ready yet.
  bool IsPlayerReady(ChrIns* player) const;
  void BuildDebugPage();

  // ---- the frame update, in its order (MoveMapStepUpdate.cpp)
  void ComputeWorldActive();
  void UpdateSessionTransition();
  void UpdateSceneAndWorldBytes();
  void UpdateStartFadeIn(float dt);
  void UpdateScreenCovered();
  void UpdateBlockManagers(float dt);
  void UpdateObjects(float dt);
  void UpdateActionPromptSwitch();
  void UpdateEvents(float dt);
  void UpdateMapItems();
  void UpdateNavigation();
  void UpdateCharacters(float dt);
  void UpdatePlayerControl(float dt);
  void UpdateEffect4613();
  void UpdateAi();
  void UpdateBullets(float dt);
  void UpdateLockOnFloor();
  void UpdateLockOnToggle();
  void UpdateCamera(float dt);
  void UpdatePhysicsPause();
  void UpdateCharacterBlocks(float dt);
  void PublishOnlineStatus();
  void UpdateBlockChange();
  void UpdateMenuBlock();
  void UpdateDamage(float dt);
  void UpdateCurrentBlock();
  void UpdateFieldAreaCountdown();
  void UpdateOutOfBounds(float dt);
  void UpdateBackgroundReading(float dt);
  void UpdateRemotePlayers(float dt);
  void UpdateBlockCharacterLists();
  void UpdateHudAndMenuFlags();
  void UpdateEventDebug();
  void UpdateActionButton(float dt);
  void UpdateRenderer(float dt);
  void UpdateEffectsCamera();
  void UpdateSoundArea();
  void UpdatePointLights();
  void UpdateHudModels();
  void UpdateWhiteOut();
  void UpdateWhiteOutLayerFlags();
  void UpdateStatusTags();
  void UpdateScriptGarbage(float dt);
  void UpdateEndOfPlay();
  void UpdateSaveTimeout(float dt);
  void UpdateEntryAutosave();
  void UpdateResumePosition();
  void UpdateFrameRate();
  void UpdateNetworkErrors();
  void UpdatePlayTime(float dt);
  void UpdateGiMapMaker();
  void ClearNoWorldUpdate();

  // ---- end of play, in-game saving and the network watch (MoveMapStepEnd.cpp)
 public:
  void PollSaveLoad();
  void ServiceSaveRequests();
  void CheckEndOfPlay();
  void CheckNetworkErrors(bool inCutscene, bool menuBlocking);
  void UpdateFrameRateWatch(bool inCutscene, bool menuBlocking);
  void RefreshPlayerStatusTags();

 private:
  static const StateFunction kStates[kStateCount];

  WorldRes* world_;
  AreaInfoOwner* mapRecord_;
  // The loads the step waits for are the field area's; this says one is outstanding.
  bool loadLinked_ = false;
  tl_int32 startPoint_ = -1;
  tl_int32 startMapId_ = -1;
  GameRend* renderer_;
  FieldArea* fieldArea_ = nullptr;
  ChrCam* camera_ = nullptr;
  // The camera could not be made: the visit ends through the shutdown state.
  bool cameraFailed_ = false;
  tl_int32 cameraSettle_ = 3;
  tl_int32 warpCameraCountdown_ = 0;
  TaskItem* netTestTask_ = nullptr;
  TaskItem* cutsceneTask_ = nullptr;
  tl_uint8 returnToTitle_ = 0;
  tl_uint8 finishing_ = 0;
  tl_int32 inGameLoadSlot_ = -1;
  tl_float32 saveTimer_ = 0.0f;
  SafePositionRing safeRing_;
  tl_int32 autosaveCountdown_ = 4;
  tl_float32 actionLockTimer_ = 0.0f;
  tl_uint8 firstFadePending_ = 1;
  tl_float32 fadeInTimer_ = 0.0f;
  tl_float32 outOfBoundsTimer_ = 0.0f;
  FrameRateWatch fpsWatch_;
  tl_uint8 debugStart_ = 0;
  DbgMenuStaticLabelNode* debugNode_ = nullptr;
  tl_float32 fpsValue_ = 0.0f;

  // Derived at the start of every update frame.
  bool cameraSettled_ = false;
  bool worldActive_ = false;
  bool inCutscene_ = false;
  bool cutsceneCamera_ = false;
  bool cutsceneWorldRuns_ = false;
  bool menuBlocking_ = false;
};

}  // namespace NS_ZARN
