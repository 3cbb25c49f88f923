/*
 * Plays queued cutscenes in order, always from slot 0. Request makes a step and puts it in the
 * first free slot; the states then fade to black, open the step's load, place and advance gates in
 * turn, play it, and shift the queue down when it has finished. Each state function first resets
 * the published values through Publish, and only Playing fills in the camera, location and
 * world-run values. SyncSkip follows the state function each frame and may abort the current step.
 * A stop request leads to Stopping and Stopped, which finish and drop whatever is queued.
 */
#include "Source/Task/WorldSteps/RemoManStep.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/PrefetchFileStep.h"
#include "Source/Task/TaskManImp.h"
#include "Source/Task/WorldSteps/RemoStep.h"
#include "Source/Task/WorldSteps/SessionPackets.h"
#include "Source/Task/WorldSteps/WorldStepLinks.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(RemoManStep);

namespace {

RemoManStep* g_instance = nullptr;

constexpr tl_int32 kRemoLine = 3;
constexpr tl_int32 kRemoKey = 2;
constexpr tl_int32 kCutFadeLayer = 4;

// Adapts SkipRemo to the prefetch step's function type; the answer is dropped.
void SkipForPrefetch(tl_int32 remoId) { RemoManStep::SkipRemo(remoId); }

void BlackAtOnce() { FlowLinks().SetFadeLayerColour(RemoManStep::kFadeLayer, kFlowOpaqueBlack); }
void ClearAtOnce(tl_int32 layer) { FlowLinks().SetFadeLayerColour(layer, kFlowTransparent); }
// Setting the layer transparent first gives the fade a fixed starting colour, whatever the layer
// showed before.
void FadeOut() {
  GameFlowLinks& flow = FlowLinks();
  flow.SetFadeLayerColour(RemoManStep::kFadeLayer, kFlowTransparent);
  flow.RequestFade(RemoManStep::kFadeLayer, kFlowOpaqueBlack, RemoManStep::kFadeTime);
}
void FadeIn() { FlowLinks().RequestFade(RemoManStep::kFadeLayer, kFlowTransparent, RemoManStep::kFadeTime); }
bool IsFadeFinished() { return FlowLinks().GetFadeRemaining(RemoManStep::kFadeLayer) <= 0.0f; }

// The cast relies on Request, which puts only items made for a RemoStep into the slots.
RemoStep* StepOf(const TaskItem* item) { return item ? static_cast<RemoStep*>(item->GetTask()) : nullptr; }

}  // namespace

// Carries a warp target and the requester's own callback through the single callback of a slot.
// The manager's list owns the record until the end event, a refused request or the destructor
// frees it.
struct RemoManStep::WarpRecord {
  Callback callback = nullptr;
  std::intptr_t user1 = 0;
  std::intptr_t user2 = 0;
  const void* targetHit = nullptr;
  Vec4 position = {};
  Vec4 rotation = {};
  WarpRecord* prev = nullptr;
  WarpRecord* next = nullptr;
};

// The state numbers used below index this table: 0 Begin, 1 Idle, 2 StartHead, 3 WaitFade, 4
// Playing, 5 Ended, 6 BackToPlay, 7 Stopping, 8 Stopped. Entry 9 has no function.
const RemoManStep::StateFunction RemoManStep::kStates[kStateCount] = {
    &RemoManStep::Begin,      &RemoManStep::Idle,     &RemoManStep::StartHead,
    &RemoManStep::WaitFade,   &RemoManStep::Playing,  &RemoManStep::Ended,
    &RemoManStep::BackToPlay, &RemoManStep::Stopping, &RemoManStep::Stopped,
    nullptr,
};

RemoManStep::RemoManStep() : Step(kStates, kStateCount) {
  // Registration comes before the debug menu part, which returns early when there is no parent
  // node.
  if (!g_instance) {
    g_instance = this;
    PrefetchFileStep::SetSkipRemoFunction(&SkipForPrefetch);
  }
  GameMan* game = GameMan::GetInstance();
  DbgMenuItemNode* root = game ? game->GetDebugParent(0) : nullptr;
  if (!root) return;
  debugNode_ = DbgMenuAddOwned(root, NewDbgMenuStaticLabelNode(u"REMO MAN"));
  if (!debugNode_) return;
  // The range 0 to 99 matches the two decimal digits that area and block each have in a cutscene
  // id.
  AddDbgMenuTweaker<tl_int8>(debugNode_, &debugArea_, u"【%02d】<AreaNo", 0, 99, 1, 1, 1.0f);
  AddDbgMenuTweaker<tl_int8>(debugNode_, &debugBlock_, u"【%02d】<BlockNo", 0, 99, 1, 1, 1.0f);
  AddDbgMenuCallbackItem<RemoManStep>(debugNode_, this, &DebugItemUpdate, &DebugItemDraw, -1);
}

RemoManStep::~RemoManStep() {
  DbgMenuRemoveOwned(debugNode_);
  // A manager that never registered must not remove the registered one or its skip function.
  if (g_instance == this) {
    g_instance = nullptr;
    PrefetchFileStep::SetSkipRemoFunction(nullptr);
  }
  while (warpHead_) FreeWarp(warpHead_);
  // The stop states empty the queue; a manager destroyed without them still drops its
  // references.
  for (Slot& slot : slots_) TaskItem::Release(slot.item);
}

RemoManStep* RemoManStep::GetInstance() { return g_instance; }
bool RemoManStep::IsInRemo() { return g_instance && g_instance->inCutscene_ != 0; }
bool RemoManStep::IsRemoCameraActive() { return g_instance && g_instance->cameraActive_ != 0; }
bool RemoManStep::IsRemoWorldRunning() { return g_instance && g_instance->worldRuns_ != 0; }
const void* RemoManStep::GetRemoCutLocation() { return g_instance ? g_instance->cutLocation_ : nullptr; }
bool RemoManStep::GetRemoCutMapLocation(tl_int32* areaNo, tl_int32* mapId) {
  const void* hit = GetRemoCutLocation();
  if (!hit) return false;
  RemoWorldService* world = StepLinks().GetRemoServices().world;
  return world && world->GetHitLocation(hit, areaNo, mapId);
}
DbgMenuStaticLabelNode* RemoManStep::GetDebugNodeOfManager() { return g_instance ? g_instance->debugNode_ : nullptr; }

// i is not checked and must lie in 0 to kSlotCount - 1; an empty slot gives null.
RemoStep* RemoManStep::GetSlotStep(tl_int32 i) const { return StepOf(slots_[i].item); }

tl_int32 RemoManStep::GetWarpCount() const {
  tl_int32 n = 0;
  for (const WarpRecord* r = warpHead_; r; r = r->next) ++n;
  return n;
}

// The outputs are written only when the answer is true.
bool RemoManStep::GetCurrentRequest(tl_int32* remoId, tl_int32* flags) {
  RemoStep* step = g_instance ? StepOf(g_instance->slots_[0].item) : nullptr;
  if (!step) return false;
  *remoId = step->GetRemoId();
  *flags = g_instance->slots_[0].flags;
  return true;
}

void RemoManStep::MarkCurrentSkipRequested() {
  if (RemoStep* step = g_instance ? StepOf(g_instance->slots_[0].item) : nullptr) step->SetSkipRequested();
}

// Unlike SkipRemo, this checks neither the camera nor whether the cutscene may be skipped.
void RemoManStep::AbortCurrent() {
  if (RemoStep* step = g_instance ? StepOf(g_instance->slots_[0].item) : nullptr) step->SetAbort();
}

// ---- requests ----

bool RemoManStep::RequestRemo(tl_int32 remoId, tl_int32 flags, Callback callback, std::intptr_t user1,
                              std::intptr_t user2, tl_int32 chrHandle) {
  return g_instance && g_instance->Request(remoId, flags, callback, user1, user2, chrHandle);
}

// Takes the area and block from the decimal digits of the id and compares them with the top two
// bytes of each block's map id. For 100203, 100203 / 10000 % 100 is area 10 and 100203 / 100 % 100
// is block 2, so a map id starting 0x0A02 matches. Without a match the index is -1.
tl_int32 RemoManStep::FindBlockIndex(tl_int32 remoId) const {
  WorldStepLinks& links = StepLinks();
  const tl_uint32 area = static_cast<tl_uint32>(remoId / 10000 % 100);
  const tl_uint32 block = static_cast<tl_uint32>(remoId / 100 % 100);
  const tl_int32 count = links.GetAreaBlockCount(area_);
  for (tl_int32 i = 0; i < count; ++i) {
    const tl_uint32 mapId = static_cast<tl_uint32>(links.GetAreaBlockMapId(area_, i));
    if ((mapId >> 24) == area && ((mapId >> 16) & 0xFF) == block) return i;
  }
  return -1;
}

bool RemoManStep::Request(tl_int32 remoId, tl_int32 flags, Callback callback, std::intptr_t user1,
                          std::intptr_t user2, tl_int32 chrHandle) {
  WorldStepLinks& links = StepLinks();
  bool taken = false;
  tl_int32 index = 0;
  while (index < kSlotCount && slots_[index].item) ++index;
  if (index < kSlotCount) {
    RemoStep* step = new (alignof(RemoStep), links.GetInGameHeap()) RemoStep();
    TaskManImp* tasks = TaskManImp::GetInstance();
    TaskItem* item = step && tasks ? tasks->AddTask(kRemoLine, step, kRemoKey) : nullptr;
    if (!item) {
      // Nothing was queued: the request is refused and the queue stays as it was.
      TLTrace("RemoManStep: cutscene %d refused, its step could not be made\n", remoId);
      // No task item took the step over, so it is released here.
      if (step) Task::Release(step);
    } else {
      // The slot's own reference, which keeps the item usable after its task has finished; Ended,
      // Stopped or the destructor gives it back.
      item->AddReference();
      Slot& slot = slots_[index];
      slot.item = item;
      slot.flags = flags;
      slot.callback = callback;
      slot.user1 = user1;
      slot.user2 = user2;
      // -1 is resolved now, so the slot keeps the handle the local player has at the time of the
      // request.
      slot.chrHandle = chrHandle == -1 ? links.GetLocalPlayerHandle() : chrHandle;
      step->SetRenderer(renderer_);
      step->SetArea(area_);
      step->SetRemoId(remoId);
      step->SetChrHandle(slot.chrHandle);
      step->SetBlockIndex(FindBlockIndex(remoId));
      if (flags & kFlagNoScene) step->SetState(RemoStep::kStateNoScene);
      // A request behind another must not load yet; StartHead opens this gate once the request has
      // moved to slot 0.
      if (index != 0) step->SetGate(RemoStep::kGateLoad, false);
      taken = true;
    }
  }
  // Reached by refused requests too, so talks stop in either case.
  links.StopTalksForRemo();
  return taken;
}

bool RemoManStep::RequestRemoWithWarp(const void* targetHit, const Vec4& position, const Vec4& rotation,
                                      tl_int32 remoId, tl_int32 flags, Callback callback, std::intptr_t user1,
                                      std::intptr_t user2, tl_int32 chrHandle) {
  RemoManStep* self = g_instance;
  if (!self) return false;
  WarpRecord* record = new (alignof(WarpRecord), StepLinks().GetInGameHeap()) WarpRecord();
  if (!record) {
    TLTrace("RemoManStep: cutscene %d refused, its warp record could not be made\n", remoId);
    return false;
  }
  record->callback = callback;
  record->user1 = user1;
  record->user2 = user2;
  record->targetHit = targetHit;
  record->position = position;
  record->rotation = rotation;
  // The record is linked before the request is made, so that FreeWarp can unlink it in the same
  // way after a refusal.
  record->prev = self->warpTail_;
  (self->warpTail_ ? self->warpTail_->next : self->warpHead_) = record;
  self->warpTail_ = record;
  const bool accepted = self->Request(remoId, flags, &WarpCallback, reinterpret_cast<std::intptr_t>(record), 0,
                                      chrHandle);
  if (!accepted) self->FreeWarp(record);
  return accepted;
}

// A record without a predecessor is the head and one without a successor is the tail; in those
// cases the manager's own pointers are moved instead of a neighbour's.
void RemoManStep::FreeWarp(WarpRecord* record) {
  (record->prev ? record->prev->next : warpHead_) = record->next;
  (record->next ? record->next->prev : warpTail_) = record->prev;
  TLDelete(record);
}

void RemoManStep::WarpCallback(tl_int32 event, std::intptr_t value, std::intptr_t) {
  WarpRecord* record = reinterpret_cast<WarpRecord*>(value);
  if (!record) return;
  RemoManStep* self = g_instance;
  // The player is moved before the requester's callback runs, so that callback already finds the
  // warp done.
  if (event == kEventStarting && self) {
    StepLinks().WarpPlayer(self->area_, record->targetHit, record->position, record->rotation);
  }
  if (record->callback) record->callback(event, record->user1, record->user2);
  if (event == kEventEnded && self) {
    // The record is freed only if it is still in the list, and only after the callback above has
    // read its values.
    for (WarpRecord* r = self->warpHead_; r; r = r->next) {
      if (r == record) {
        self->FreeWarp(record);
        break;
      }
    }
  }
}

bool RemoManStep::SkipRemo(tl_int32 remoId) {
  RemoManStep* self = g_instance;
  if (!self || !self->slots_[0].item) return false;
  RemoStep* step = StepOf(self->slots_[0].item);
  // With synchronised skip the request is only noted; SyncSkip decides later when to abort, so the
  // answer is false.
  if (self->slots_[0].flags & kFlagSyncSkip) {
    if (self->cameraActive_ && step) step->SetSkipRequested();
    return false;
  }
  if (!self->cameraActive_ || !step) return false;
  // A negative id stands for the current cutscene; any other id must match it, or the skip is
  // refused.
  const tl_int32 id = remoId < 0 ? step->GetRemoId() : remoId;
  if (id != step->GetRemoId() || !PrefetchFileStep::MaySkipCutscene(id)) return false;
  step->SetAbort();
  return true;
}

// ---- the frame ----

void RemoManStep::Execute(float dt, TaskItem* item) {
  Step<RemoManStep>::Execute(dt, item);
  // Runs after the state function so that it sees the cameraActive_ published in this frame.
  SyncSkip(dt);
}

void RemoManStep::SyncSkip(float dt) {
  RemoStep* step = StepOf(slots_[0].item);
  WorldStepLinks& links = StepLinks();
  // Outside a session there is nobody to wait for, and the hold time does not advance.
  if (!step || !(links.IsMultiplayHost() || links.IsMultiplayClient())) return;
  const tl_int32 remoId = step->GetRemoId();
  tl_float32 hold = step->IsSkipRequested() ? step->GetSkipHoldTime() + dt : 0.0f;
  tl_float32 timer = step->GetSkipResendTimer() - dt;
  if (timer <= 0.0f) {
    timer = kWatchingInterval;
    // A player who has asked to skip stops announcing, which lets the hold time of the others run
    // on.
    if (!step->IsSkipRequested()) {
      tl_uint8 payload[4];
      StoreLe32(payload, remoId);
      links.SendPacketToAll(sizeof(payload), kWatchingPacket, payload);
    }
  }
  const tl_int32 members = links.GetMemberCount();
  for (tl_int32 m = 0; m < members; ++m) {
    tl_uint8 payload[4];
    // Every waiting packet is taken, but only one naming this cutscene resets the hold. As this
    // follows the addition of dt, a packet always wins over the time gained in this frame. The
    // hold of 3 seconds spans six intervals of 0.5, so one lost packet does not end the cutscene.
    while (TakeExactPacket(links, m, kWatchingPacket, payload, sizeof(payload))) {
      if (LoadLe32(payload) == remoId) hold = 0.0f;
    }
  }
  step->SetSkipHoldTime(hold);
  step->SetSkipResendTimer(timer);
  if (hold > kSkipHold && cameraActive_) step->SetAbort();
}

// Clearing first means that a state which sets nothing more leaves no pointer or camera flag from
// an earlier frame behind.
void RemoManStep::Publish(bool inCutscene) {
  playIns_ = nullptr;
  cameraActive_ = 0;
  worldRuns_ = 0;
  cutLocation_ = nullptr;
  inCutscene_ = inCutscene ? 1 : 0;
}

// Called last by the states that use it, so that 7 overrides the next state they have just chosen.
void RemoManStep::CheckStop() {
  if (!stop_) return;
  state_ = 7;
  changed_ = 1;
}

void RemoManStep::Call(tl_int32 event) {
  const Slot& slot = slots_[0];
  if (slot.callback) slot.callback(event, slot.user1, slot.user2);
}

void RemoManStep::Begin(float, TaskItem*) {
  Publish(false);
  state_ = 1;
  changed_ = 1;
}

void RemoManStep::Idle(float, TaskItem*) {
  Publish(false);
  if (slots_[0].item) {
    // With the flag set the layer turns black without a fade.
    if (slots_[0].flags & kFlagNoFadeOut) {
      BlackAtOnce();
    } else {
      FadeOut();
    }
    state_ = 2;
    changed_ = 1;
  }
  CheckStop();
}

void RemoManStep::StartHead(float, TaskItem*) {
  Publish(true);
  if (RemoStep* step = StepOf(slots_[0].item)) {
    // Loading may start while the screen is still fading; placing and advancing stay closed until
    // WaitFade and Playing open them.
    step->SetGate(RemoStep::kGateLoad, true);
    step->SetGate(RemoStep::kGatePlace, false);
    step->SetGate(RemoStep::kGateAdvance, false);
    PrefetchFileStep::ClearRefusedCutscene();
  }
  state_ = 3;
  changed_ = 1;
  CheckStop();
}

void RemoManStep::WaitFade(float, TaskItem*) {
  Publish(true);
  if (IsFadeFinished()) {
    // The callback comes before the place gate opens and with the fade finished, so a warp takes
    // place behind the black screen.
    Call(kEventStarting);
    if (RemoStep* step = StepOf(slots_[0].item)) step->SetGate(RemoStep::kGatePlace, true);
    state_ = 4;
    changed_ = 1;
  }
  CheckStop();
}

void RemoManStep::Playing(float, TaskItem*) {
  Publish(true);
  WorldStepLinks& links = StepLinks();
  links.SetSoundRemoFlag();
  RemoStep* step = StepOf(slots_[0].item);
  if (step) {
    playIns_ = step->GetPlayIns();
    worldRuns_ = (slots_[0].flags & kFlagWorldRuns) ? 1 : 0;
    step->SetGate(RemoStep::kGateAdvance, true);
    // Until the step has a valid camera, cameraActive_ stays 0 and the screen is kept black below.
    if (step->IsCameraValid()) {
      cameraActive_ = 1;
      if (playIns_) links.HandRemoCamera(renderer_, step->GetCameraMatrix(), step->GetCameraFov(), *playIns_);
    }
  }
  if (!slots_[0].item || slots_[0].item->IsFinished()) {
    state_ = 5;
    changed_ = 1;
  }
  if (cameraActive_) {
    ClearAtOnce(kFadeLayer);
    // step is not null here, because cameraActive_ is set only inside the check above.
    cutLocation_ = step->GetCutLocation();
  } else {
    BlackAtOnce();
  }
  CheckStop();
}

void RemoManStep::Ended(float, TaskItem*) {
  Publish(true);
  StepLinks().SetSoundRemoFlag();
  ClearAtOnce(kCutFadeLayer);
  BlackAtOnce();
  // Has to come before the shift, while slot 0 still holds the ended request. A request made from
  // inside the callback takes a later free slot and moves down with the rest; with all four slots
  // taken it is refused.
  Call(kEventEnded);
  TaskItem::Release(slots_[0].item);
  // Shifting all the slots keeps the queue without gaps: A, B, C, empty becomes B, C, empty,
  // empty. The last slot is reset because its old value has been copied down.
  for (tl_int32 i = 0; i + 1 < kSlotCount; ++i) slots_[i] = slots_[i + 1];
  slots_[kSlotCount - 1] = Slot();
  bool idle = true;
  for (const Slot& slot : slots_) {
    if (slot.item && !slot.item->IsFinished()) idle = false;
  }
  // An unfinished request goes straight to StartHead; the screen is already black, so Idle's fade
  // is passed over.
  state_ = idle ? 6 : 2;
  CheckStop();
}

void RemoManStep::BackToPlay(float dt, TaskItem*) {
  Publish(true);
  WorldStepLinks& links = StepLinks();
  links.SetSoundRemoFlag();
  // The screen stays black until a local player exists and the hit under it is resident; only then
  // does the fade back begin.
  if (links.GetLocalPlayerHandle() != -1) {
    links.StepPlayerAfterRemo(area_, dt);
    if (links.IsPlayerHitResident(area_)) {
      FadeIn();
      state_ = 1;
      changed_ = 1;
    }
  }
  CheckStop();
}

void RemoManStep::Stopping(float, TaskItem*) {
  Publish(false);
  bool waiting = false;
  for (Slot& slot : slots_) {
    if (!slot.item || slot.item->IsFinished()) continue;
    // Repeated each frame until every queued step has finished. CheckStop is not called here, as
    // it would set state 7 again.
    if (RemoStep* step = StepOf(slot.item)) step->SetAbort();
    waiting = true;
  }
  if (!waiting) state_ = 8;
}

void RemoManStep::Stopped(float, TaskItem*) {
  Publish(false);
  // The slots are emptied without calling their callbacks; warp records still linked are freed by
  // the destructor.
  for (Slot& slot : slots_) {
    TaskItem::Release(slot.item);
    slot = Slot();
  }
  // Takes away the black that an interrupted cutscene may have left on the layer.
  ClearAtOnce(kFadeLayer);
  state_ = -1;
}

// ---- debug menu ----

void RemoManStep::DebugItemUpdate(RemoManStep* self, const DbgMenuInput& input, tl_int32 param) {
  // -1 is the parameter the constructor gave the manager's single callback item.
  if (param != -1) return;
  if (input.flags & DbgMenuInput::kReset) {
    self->debugCut_ = 0;
  } else {
    DbgMenuStepValue<tl_int8>(input, 1, 1, &self->debugCut_, 0, 99);
  }
  if (input.flags & DbgMenuInput::kDecide) {
    // Builds the id from two digits each: area 10, block 2 and cut 3 give (10 * 100 + 2) * 100 + 3
    // = 100203.
    RequestRemo((self->debugArea_ * 100 + self->debugBlock_) * 100 + self->debugCut_, 0, nullptr, 0, 0, -1);
  }
}

void RemoManStep::DebugItemDraw(RemoManStep* self, DbgMenuDraw& draw, tl_int32 param) {
  if (param != -1) {
    draw.PrintLine(u"unknown");
    return;
  }
  draw.PrintLineF(u"【scn%02d%02d%02d】Push○", static_cast<int>(self->debugArea_),
                  static_cast<int>(self->debugBlock_), static_cast<int>(self->debugCut_));
}

}  // namespace NS_ZARN
