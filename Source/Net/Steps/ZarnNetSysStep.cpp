/*
 * Runs the life of the peer-to-peer system as a state machine, one handler per run, with `state_`
 * naming the next. The normal path goes from state 0 up to 6, stays there while online play is
 * wanted, then goes through 7, 8 and 9 back to 0, or to -1 when the step was told to end. The
 * event thread writes only the locked queue; the handlers drain it while waiting and do everything
 * else. Hooks installed at static initialisation let the online manager make and release the step.
 */
#include <cstring>
#include <new>

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/Steps/ZarnNetSteps.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(ZarnNetSysStep);
TL_RUNTIME_CONSTRUCTOR(ZarnNetSysStep, "ZarnNetSysStep");

namespace {

// Meant to be called again on later frames: while the item runs, a call only raises the task's end
// request, and the call that finds it finished releases it and nulls the caller's pointer. That
// null is how callers learn that the step is gone.
void EndOrRelease(TaskItem*& item) {
  if (!item) return;
  if (item->IsFinished()) {
    TaskItem::Release(item);
    item = nullptr;
    return;
  }
  if (Task* task = item->GetTask()) {
    if (task->GetRuntimeClass() == ZarnNetConnectManStep::GetRuntimeClassStatic()) {
      static_cast<ZarnNetConnectManStep*>(task)->endRequest = true;
    } else if (task->GetRuntimeClass() == ZarnNetLobbyStep::GetRuntimeClassStatic()) {
      static_cast<ZarnNetLobbyStep*>(task)->endRequest = true;
    }
  }
}

// Null when there is no manager or database 1 is not a node database, so each caller tests the
// result.
ZarnNetNodeDb* NodeDb() {
  ZarnNetManImp* manager = ZarnNetManImp::GetInstance();
  return manager ? dynamic_cast<ZarnNetNodeDb*>(manager->GetDb(1)) : nullptr;
}

}  // namespace

// `state_` indexes this table, and the handlers assign plain numbers, so reordering entries means
// changing those numbers too.
const ZarnNetSysStep::StateFunction ZarnNetSysStep::kStates[kTableSize] = {
    &ZarnNetSysStep::Register,   &ZarnNetSysStep::StartP2P,        &ZarnNetSysStep::WaitStart,
    &ZarnNetSysStep::WaitEnable, &ZarnNetSysStep::StartConnectMan, &ZarnNetSysStep::WaitAccepting,
    &ZarnNetSysStep::Connected,  &ZarnNetSysStep::EndSteps,        &ZarnNetSysStep::StopP2P,
    &ZarnNetSysStep::WaitStop,   nullptr};

ZarnNetSysStep::ZarnNetSysStep() : Step(kStates, kTableSize) {}

ZarnNetSysStep::~ZarnNetSysStep() {
  RemoveDebugPage();
  // The listener was added with this object's address, so it must be withdrawn before the object
  // goes.
  if (listening_) ZarnNetStepServices::Get().RemoveListener(&OnEvent, this);
  if (ZarnNetNodeDb* nodes = NodeDb()) {
    if (nodes->GetLobby() == this) nodes->SetLobby(nullptr);
  }
  if (lobbyItem_) {
    EndOrRelease(lobbyItem_);
    TaskItem::Release(lobbyItem_);
    lobbyItem_ = nullptr;
  }
  if (connectManItem_) {
    EndOrRelease(connectManItem_);
    TaskItem::Release(connectManItem_);
    connectManItem_ = nullptr;
  }
}

void ZarnNetSysStep::Execute(float dt, TaskItem* item) {
  // Cleared before every state; `Connected` alone sets it again. The run that moves from 6 to 7
  // therefore still reports true, and the next one reports false.
  control.isConnected = false;
  Step<ZarnNetSysStep>::Execute(dt, item);
}

bool ZarnNetSysStep::OnEvent(const TLWL::WLEvent* event, void* self) {
  if (!event || !self) return false;
  const tl_int32 kind = event->GetKind();
  if (kind != kEventStart && kind != kEventStop) return false;
  ZarnNetSysStep* step = static_cast<ZarnNetSysStep*>(self);
  // Guards the queue against `HandleEvents`, which empties it on the main thread. Only the kind is
  // stored, so the event itself is not needed after the return.
  TLScopedLock guard(step->eventLock_);
  if (step->pendingCount_ < kQueueCapacity) {
    step->pending_[step->pendingCount_++] = kind;
  } else {
    TLTrace("ZarnNetSysStep: event %d dropped, the queue is full\n", kind);
  }
  return false;
}

void ZarnNetSysStep::HandleEvents() {
  tl_int32 events[kQueueCapacity];
  tl_int32 count = 0;
  {
    TLScopedLock guard(eventLock_);
    count = pendingCount_;
    for (tl_int32 i = 0; i < count; ++i) events[i] = pending_[i];
    pendingCount_ = 0;
  }
  for (tl_int32 i = 0; i < count; ++i) {
    // An event counts only while its request is outstanding; a stop event drained during the wait
    // for the start is discarded.
    if (events[i] == kEventStart && initRequested_) initRequested_ = false;
    if (events[i] == kEventStop && termRequested_) termRequested_ = false;
  }
}

ZarnNetConnectManStep* ZarnNetSysStep::GetConnectMan() const {
  return connectManItem_ ? static_cast<ZarnNetConnectManStep*>(connectManItem_->GetTask()) : nullptr;
}

ZarnNetLobbyStep* ZarnNetSysStep::GetLobbyStep() const {
  return lobbyItem_ ? static_cast<ZarnNetLobbyStep*>(lobbyItem_->GetTask()) : nullptr;
}

void ZarnNetSysStep::RequestExit() {
  // A finished item is left alone: releasing it here would null the pointer while `lobbyTest` is
  // still on, and `Connected` would start a new lobby step.
  if (lobbyItem_ && !lobbyItem_->IsFinished()) EndOrRelease(lobbyItem_);
}

void ZarnNetSysStep::Register(float, TaskItem*) {
  // The manager is made before its page: the step hangs its page when it first runs.
  BuildDebugPage();
  // Listening begins before the start is requested, so the completion event cannot be missed.
  if (!listening_) ZarnNetStepServices::Get().AddListener(&OnEvent, this);
  listening_ = true;
  state_ = 1;
}

void ZarnNetSysStep::StartP2P(float, TaskItem*) {
  // A refused start leaves the state at 1, so it is tried again on the next run. An event arriving
  // before the flag is set does no harm: it stays queued until `WaitStart` reads it.
  if (!ZarnNetStepServices::Get().StartP2PSystem(kP2PConfig)) return;
  initRequested_ = true;
  state_ = 2;
}

void ZarnNetSysStep::WaitStart(float, TaskItem*) {
  HandleEvents();
  if (!initRequested_) state_ = 3;
}

void ZarnNetSysStep::WaitEnable(float, TaskItem*) {
  // Nothing is up yet to disable, so a disable request raised earlier is dropped here and cannot
  // end the coming session at once.
  control.disableRequest = false;
  if (endRequest) {
    // No child steps exist in this state, so the end skips 7 and goes straight to stopping the
    // system.
    state_ = 8;
    return;
  }
  ZarnNetStepServices& services = ZarnNetStepServices::Get();
  ZarnNetManImp* manager = ZarnNetManImp::GetInstance();
  if (!manager || !control.enableRequest || !services.IsSignedIn()) return;
  tl_uint8 address[16], name[16];
  // Both values are fetched into locals first, so a failure of either leaves the manager's fields
  // untouched.
  if (!services.GetLocalAddress(address) || !services.GetOnlineName(name)) return;
  std::memcpy(manager->ownAddress, address, 16);
  std::memcpy(manager->ownNetId, name, 16);
  manager->activeChannel = control.enableChannel;
  if (ZarnNetNodeDb* nodes = NodeDb()) nodes->SetLobby(this);
  state_ = 4;
}

void ZarnNetSysStep::StartConnectMan(float, TaskItem*) {
  ZarnNetManImp* manager = ZarnNetManImp::GetInstance();
  ZarnNetConnectManStep* step =
      manager ? new (alignof(ZarnNetConnectManStep), GetNetHeap()) ZarnNetConnectManStep(*manager) : nullptr;
  connectManItem_ = step ? StartTask(step, kLine, kConnectManKey) : nullptr;
  // Without a connection manager there is nothing to wait for: the step goes on and
  // takes itself down again through state 7.
  state_ = 5;
}

void ZarnNetSysStep::WaitAccepting(float, TaskItem*) {
  ZarnNetConnectManStep* step = GetConnectMan();
  if (!step) {
    state_ = 7;
    return;
  }
  if (step->IsAccepting()) state_ = 6;
}

void ZarnNetSysStep::Connected(float, TaskItem*) {
  control.isConnected = true;
  if (lobbyTest && !lobbyItem_) {
    ZarnNetManImp* manager = ZarnNetManImp::GetInstance();
    ZarnNetLobbyStep* step =
        manager ? new (alignof(ZarnNetLobbyStep), GetNetHeap()) ZarnNetLobbyStep(GetConnectMan(), manager->activeChannel)
                : nullptr;
    lobbyItem_ = step ? StartTask(step, kLine, kLobbyKey) : nullptr;
    // A lobby step that cannot be had ends the test.
    if (!lobbyItem_) lobbyTest = false;
  } else if (lobbyTest && lobbyItem_->IsFinished()) {
    TaskItem::Release(lobbyItem_);
    lobbyItem_ = nullptr;
    // Switching the test off keeps the next run from starting another lobby step.
    lobbyTest = false;
  } else if (!lobbyTest && lobbyItem_) {
    EndOrRelease(lobbyItem_);
  }
  if (endRequest || control.disableRequest || !control.enableRequest || !ZarnNetStepServices::Get().IsSignedIn() ||
      IsTaskDone(connectManItem_)) {
    state_ = 7;
  }
}

void ZarnNetSysStep::EndSteps(float, TaskItem*) {
  if (ZarnNetNodeDb* nodes = NodeDb()) {
    if (nodes->GetLobby() == this) nodes->SetLobby(nullptr);
  }
  // Taken before the calls below, so state 8 follows one run after the last release: one run asks,
  // a later one releases, and the next finds both pointers null.
  const bool none = !lobbyItem_ && !connectManItem_;
  EndOrRelease(lobbyItem_);
  EndOrRelease(connectManItem_);
  if (none) state_ = 8;
}

void ZarnNetSysStep::StopP2P(float, TaskItem*) {
  // If the stop is refused the flag stays false, and `WaitStop` passes on without waiting for an
  // event.
  if (ZarnNetStepServices::Get().StopP2PSystem()) termRequested_ = true;
  state_ = 9;
}

void ZarnNetSysStep::WaitStop(float, TaskItem*) {
  HandleEvents();
  if (termRequested_) return;
  ZarnNetStepServices::Get().RemoveListener(&OnEvent, this);
  // Lets `Register` add the listener again when the cycle restarts at 0.
  listening_ = false;
  state_ = endRequest ? -1 : 0;
}

TaskItem* MakeNetSysStep(ZarnNetSysStepControl** control) {
  if (control) *control = nullptr;
  TaskManImp* tasks = TaskManImp::GetInstance();
  if (!tasks || !tasks->CreateLine(ZarnNetSysStep::kLine)) return nullptr;
  TLRF::TLRuntimeClass* base = TLRF::TLRuntimeClass::FindByName("Step<ZarnNetSysStep>");
  TLRF::TLRuntimeClass* cls = TLRF::TLRuntimeClass::FindByName("ZarnNetSysStep");
  // The derivation check is what justifies the static cast of the created object below.
  if (!base || !cls || !cls->IsDerivedFrom(base)) return nullptr;
  TLRF::TLRuntimeConstructionContext context(GetNetHeap(), false);
  TLRF::TLObjectRef ref;
  cls->CreateInstance(ref, &context);
  if (ref.IsEmpty()) {
    TLTrace("ZarnNetSysStep: the network system step could not be made\n");
    return nullptr;
  }
  ZarnNetSysStep* step = static_cast<ZarnNetSysStep*>(ref.object);
  TaskItem* item = StartTask(step, ZarnNetSysStep::kLine, 0);
  // The control block lies inside the step, so the pointer handed out is good only while the step
  // lives. On every failure path it stays null.
  if (item && control) *control = &step->control;
  return item;
}

namespace {

void ReleaseNetSysStep(TaskItem* item) {
  // The item is given up before its line is destroyed.
  TaskItem::Release(item);
  if (TaskManImp* tasks = TaskManImp::GetInstance()) tasks->DestroyLine(ZarnNetSysStep::kLine);
}

const ZarnNetSysStepHooks kSysStepHooks = {&MakeNetSysStep, &ReleaseNetSysStep};

struct SysStepHooksInstaller {
  SysStepHooksInstaller() { ZarnNetManImp::SetSysStepHooks(&kSysStepHooks); }
} g_sysStepHooksInstaller;

}  // namespace

}  // namespace NS_ZARN
