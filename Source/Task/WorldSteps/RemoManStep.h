// The cutscene manager of the world. The in-world step makes one per map visit on task
// line 3 with key 3 and tells it to stop when play on the map ends. It queues up to four
// cutscene requests (from event scripts, event files and its debug menu) and plays them
// one after another through cutscene steps (RemoStep), fading the screen to black and
// back on fade layer 3 around each, calling the request's callback when the cutscene
// starts (event 1) and when it has ended (event 0), handing the cutscene camera to the
// game renderer and publishing whether a cutscene runs and whether its camera is active.
// A cutscene with synchronised skip ends on a player who asked to skip once no other
// player of the session has announced for 3 seconds that it is still watching.
//
// At most one manager exists: the newest registers itself when none is registered, and
// the static operations act on it (answering false, 0 or null without one). Main thread
// only.
#pragma once

#include <cstdint>

#include "Math/MathTypes.h"
#include "Source/Task/Step.h"

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuStaticLabelNode;
class FieldArea;
class GameRend;
class RemoPlayIns;
class RemoStep;
struct DbgMenuInput;

class RemoManStep : public Step<RemoManStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Request flags.
  static constexpr tl_int32 kFlagWorldRuns = 1;
  static constexpr tl_int32 kFlagSyncSkip = 2;
  static constexpr tl_int32 kFlagNoScene = 4;
  static constexpr tl_int32 kFlagNoFadeOut = 8;
  // Callback events.
  static constexpr tl_int32 kEventEnded = 0;
  static constexpr tl_int32 kEventStarting = 1;

  static constexpr tl_int32 kSlotCount = 4;
  static constexpr tl_int32 kStateCount = 10;
  static constexpr tl_int32 kFadeLayer = 3;
  static constexpr tl_float32 kFadeTime = 0.5f;
  // The session packet by which a player announces that it still watches a cutscene.
  static constexpr tl_int32 kWatchingPacket = 55;
  static constexpr tl_float32 kWatchingInterval = 0.5f;
  static constexpr tl_float32 kSkipHold = 3.0f;

  typedef void (*Callback)(tl_int32 event, std::intptr_t user1, std::intptr_t user2);

  struct Slot {
    TaskItem* item = nullptr;
    tl_int32 flags = 0;
    Callback callback = nullptr;
    std::intptr_t user1 = 0;
    std::intptr_t user2 = 0;
    tl_int32 chrHandle = -1;
  };

  RemoManStep();
  ~RemoManStep() override;

  void Execute(float dt, TaskItem* item) override;

  void SetRenderer(GameRend* renderer) { renderer_ = renderer; }
  void SetArea(FieldArea* area) { area_ = area; }
  void SetStop() { stop_ = 1; }
  void SetDebugCutscene(tl_int8 area, tl_int8 block) {
    debugArea_ = area;
    debugBlock_ = block;
    debugCut_ = 0;
  }
  tl_int32 GetDebugArea() const { return debugArea_; }
  tl_int32 GetDebugBlock() const { return debugBlock_; }

  // ---- the cutscene requests
  // False when all four slots are taken or the step cannot be made; every request
  // stops the running NPC talks. A handle of -1 stands for the local player.
  static bool RequestRemo(tl_int32 remoId, tl_int32 flags, Callback callback, std::intptr_t user1,
                          std::intptr_t user2, tl_int32 chrHandle);
  // The same, moving the local player to the hit, position and rotation behind the black
  // screen just before the cutscene starts. A refused request leaves the warp list as it
  // was.
  static bool RequestRemoWithWarp(const void* targetHit, const Vec4& position, const Vec4& rotation,
                                  tl_int32 remoId, tl_int32 flags, Callback callback, std::intptr_t user1,
                                  std::intptr_t user2, tl_int32 chrHandle);
  // Asks the playing cutscene (-1: whichever plays) to end early; true when it will.
  static bool SkipRemo(tl_int32 remoId);

  // ---- what the manager publishes
  static RemoManStep* GetInstance();
  static bool IsInRemo();
  static bool IsRemoCameraActive();
  static bool IsRemoWorldRunning();
  static const void* GetRemoCutLocation();
  // The area number and map id of the published cut location's block (the scene's world
  // service answers them); false without a cut location or an answer.
  static bool GetRemoCutMapLocation(tl_int32* areaNo, tl_int32* mapId);
  // The "REMO MAN" node of the manager (null without one); scenes hang theirs under it.
  static DbgMenuStaticLabelNode* GetDebugNodeOfManager();

  // ---- the in-world step's copy of the skip rules
  // Slot 0's cutscene id and flags; false without a request in slot 0.
  static bool GetCurrentRequest(tl_int32* remoId, tl_int32* flags);
  static void MarkCurrentSkipRequested();
  static void AbortCurrent();

  const Slot& GetSlot(tl_int32 i) const { return slots_[i]; }
  RemoStep* GetSlotStep(tl_int32 i) const;
  tl_int32 GetWarpCount() const;
  RemoPlayIns* GetPlayIns() const { return playIns_; }
  bool IsStopSet() const { return stop_ != 0; }
  DbgMenuStaticLabelNode* GetDebugNode() const { return debugNode_; }
  tl_int8 GetDebugCut() const { return debugCut_; }

  // The debug menu's cutscene item.
  static void DebugItemUpdate(RemoManStep* self, const DbgMenuInput& input, tl_int32 param);
  static void DebugItemDraw(RemoManStep* self, DbgMenuDraw& draw, tl_int32 param);

 private:
  struct WarpRecord;

  bool Request(tl_int32 remoId, tl_int32 flags, Callback callback, std::intptr_t user1, std::intptr_t user2,
               tl_int32 chrHandle);
  tl_int32 FindBlockIndex(tl_int32 remoId) const;
  void SyncSkip(float dt);
  static void WarpCallback(tl_int32 event, std::intptr_t record, std::intptr_t unused);
  void FreeWarp(WarpRecord* record);

  void Publish(bool inCutscene);
  void CheckStop();
  void Call(tl_int32 event);

  void Begin(float dt, TaskItem* item);
  void Idle(float dt, TaskItem* item);
  void StartHead(float dt, TaskItem* item);
  void WaitFade(float dt, TaskItem* item);
  void Playing(float dt, TaskItem* item);
  void Ended(float dt, TaskItem* item);
  void BackToPlay(float dt, TaskItem* item);
  void Stopping(float dt, TaskItem* item);
  void Stopped(float dt, TaskItem* item);

  static const StateFunction kStates[kStateCount];

  GameRend* renderer_ = nullptr;
  FieldArea* area_ = nullptr;
  tl_uint8 stop_ = 0;
  Slot slots_[kSlotCount];
  WarpRecord* warpHead_ = nullptr;
  WarpRecord* warpTail_ = nullptr;
  RemoPlayIns* playIns_ = nullptr;
  const void* cutLocation_ = nullptr;
  tl_uint8 inCutscene_ = 0;
  tl_uint8 cameraActive_ = 0;
  tl_uint8 worldRuns_ = 0;
  DbgMenuStaticLabelNode* debugNode_ = nullptr;
  tl_int8 debugArea_ = 0;
  tl_int8 debugBlock_ = 0;
  tl_int8 debugCut_ = 0;
};

}  // namespace NS_ZARN
