// The cutscene step: loads and plays exactly one cutscene ("remo"). The cutscene
// manager step (RemoManStep) makes one per accepted request on task line 3 with key 2,
// fills it, opens its five gates (load, build, place, start, advance) one after another
// and reads what it publishes: the camera, the current cut's map hit and the play
// instance. The step requests the archive "remo:/scn%06d.remobnd", builds the scene on
// it, waits until the area holds what the scene needs, starts the scene with its sound
// bank and cue, advances it every frame, hands its subtitle to the menu manager and
// cleans up at the end or when aborted. A request without scene data enters at state 11
// and finishes in the frame the advance gate opens. Main thread only.
#pragma once

#include "ApplicationLibrary/Vellacord_fmod/VCSoundId.h"
#include "Math/MathTypes.h"
#include "Source/Res/File/FileCap.h"
#include "Source/Task/Step.h"

namespace NS_ZARN {

class FieldArea;
class GameRend;
class RemoPlayIns;
class RemoScnIns;

class RemoStep : public Step<RemoStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum Gate : tl_int32 { kGateLoad, kGateBuild, kGatePlace, kGateStart, kGateAdvance, kGateCount };
  static constexpr tl_int32 kStateCount = 15;
  static constexpr tl_int32 kStateEnd = 10;
  static constexpr tl_int32 kStateNoScene = 11;
  static constexpr tl_float32 kDefaultFov = 0.7504916f;

  RemoStep();
  // Scene, archive reference, cue and load-wait link, in that order.
  ~RemoStep() override;

  // ---- written by the manager
  void SetRenderer(GameRend* renderer) { renderer_ = renderer; }
  void SetArea(FieldArea* area) { area_ = area; }
  void SetBlockIndex(tl_int32 index) { blockIndex_ = index; }
  void SetChrHandle(tl_int32 handle) { chrHandle_ = handle; }
  void SetRemoId(tl_int32 id) { remoId_ = id; }
  void SetGate(Gate gate, bool open) { gates_[gate] = open ? 1 : 0; }
  void SetAbort() { abort_ = 1; }
  void SetSkipRequested() { skipRequested_ = 1; }
  void SetSkipHoldTime(tl_float32 seconds) { skipHoldTime_ = seconds; }
  void SetSkipResendTimer(tl_float32 seconds) { skipResendTimer_ = seconds; }
  void SetState(tl_int32 state) { state_ = state; }

  // ---- read by the manager
  bool IsGateOpen(Gate gate) const { return gates_[gate] != 0; }
  bool IsAborted() const { return abort_ != 0; }
  tl_int32 GetRemoId() const { return remoId_; }
  tl_int32 GetBlockIndex() const { return blockIndex_; }
  tl_int32 GetChrHandle() const { return chrHandle_; }
  bool IsCameraValid() const { return cameraValid_ != 0; }
  const Mtx44& GetCameraMatrix() const { return camera_; }
  tl_float32 GetCameraFov() const { return fov_; }
  const void* GetCutLocation() const { return cutLocation_; }
  RemoPlayIns* GetPlayIns() const { return playIns_; }
  bool IsSkipRequested() const { return skipRequested_ != 0; }
  tl_float32 GetSkipHoldTime() const { return skipHoldTime_; }
  tl_float32 GetSkipResendTimer() const { return skipResendTimer_; }
  RemoScnIns* GetScene() const { return scene_; }
  FileCap* GetArchive() const { return archive_; }
  const FileCapWaitLink& GetLoadLink() const { return loadLink_; }
  const VCSoundHandle& GetSound() const { return sound_; }

  // The subtitle alpha of an opacity: the truncation of opacity x 255 + 0.5 in double,
  // within 0..255.
  static tl_int32 SubtitleAlpha(tl_float32 opacity);

 private:
  void Load(float dt, TaskItem* item);
  void WaitLoad(float dt, TaskItem* item);
  void Build(float dt, TaskItem* item);
  void WaitBuilt(float dt, TaskItem* item);
  void Prepare(float dt, TaskItem* item);
  void Place(float dt, TaskItem* item);
  void WaitPlaced(float dt, TaskItem* item);
  void StartScene(float dt, TaskItem* item);
  void WaitSound(float dt, TaskItem* item);
  void Play(float dt, TaskItem* item);
  void End(float dt, TaskItem* item);
  void NoScene(float dt, TaskItem* item);
  void NoSceneNext(float dt, TaskItem* item);
  void NoSceneEnd(float dt, TaskItem* item);

  // The readiness poll (every state that waits calls it once a frame); false without a scene.
  bool Poll();
  // Abort: finish; true when it did.
  bool FinishOnAbort();
  void RefreshPublished();
  void TearDownRunningCut();
  void HandSubtitle();

  static const StateFunction kStates[kStateCount];

  FileCapWaitLink loadLink_;
  GameRend* renderer_ = nullptr;
  FieldArea* area_ = nullptr;
  tl_int32 blockIndex_ = -1;
  tl_int32 chrHandle_ = -1;
  tl_uint8 abort_ = 0;
  tl_int32 remoId_ = -1;
  tl_uint8 gates_[kGateCount] = {1, 1, 1, 1, 1};
  FileCap* archive_ = nullptr;
  RemoScnIns* scene_ = nullptr;
  VCSoundHandle sound_;
  RemoPlayIns* playIns_ = nullptr;
  Mtx44 camera_;
  tl_float32 fov_ = kDefaultFov;
  const void* cutLocation_ = nullptr;
  tl_uint8 cameraValid_ = 0;
  tl_uint8 skipRequested_ = 0;
  tl_float32 skipHoldTime_ = 0.0f;
  tl_float32 skipResendTimer_ = 0.0f;
};

}  // namespace NS_ZARN
