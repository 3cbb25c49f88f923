/*
 * Runs one state map by reading the image's records in place of compiled logic. VaRerezEvaluate
 * answers conditions and event arguments, and RunEvent turns event records into listener calls,
 * register writes, a result, a child or a callee. A child reports back through event ids that
 * OnEvent stores for the transition test; a callee reports back through its result. Both are
 * machines of this same class, made by Create and stepped from inside their maker's cycle. They
 * share currentState_, child_ and callee_ with the event code, so the order of steps in a cycle
 * decides what an expression can see.
 */
#include "ApplicationLibrary/VaRerez/VaRerezMachine.h"

#include <atomic>

#include "ApplicationLibrary/VaRerez/VaRerezDebugger.h"
#include "ApplicationLibrary/VaRerez/VaRerezEvaluator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"

namespace VaRerez {

namespace detail {

namespace {

// The number of the next "DebuggerInstance%d" name, process-wide.
std::atomic<tl_int32> gDebuggerInstance{0};

// Sizes both the registers and the call arguments of a machine, so both have the indexes 0 to 7.
constexpr tl_int32 kRegisterCount = 8;
// Sub-transitions nest no deeper in a verified image (it has no cycles); the bound
// keeps an unchecked one from recursing without end.
constexpr tl_int32 kMostSubTransitionLevels = 256;

// The values GetEventPhase hands out. kPhaseOther equals the initial 3 of eventPhase_ and also
// holds while pass events run, since those do not go through RunStateEvents.
enum EventPhase : tl_int32 { kPhaseEntry = 0, kPhaseExit = 1, kPhaseWhile = 2, kPhaseOther = 3 };

// The heap an image lives on: the one the manager loaded it into, else the heap that
// owns its block.
TLKR::TLAllocator* ImageHeap(const VaRerezProjectImage& image) {
  if (TLKR::TLAllocator* heap = VaRerezManagerImpl::GetInstance()->GetProjectHeap(image)) return heap;
  return image.IsNone() ? nullptr : TLFindHeapOfBuffer(image.GetBlock());
}

}  // namespace

VaRerezMachineImpl::VaRerezMachineImpl(void* context, TLKR::TLAllocator* allocator, const VaRerezMapRecord& map,
                                       bool entryPending, tl_int32 nesting)
    : VaRerezMachine(context),
      allocator_(allocator),
      entryPending_(entryPending),
      map_(map),
      receivedEvents_(allocator),
      registers_(allocator, kRegisterCount),
      arguments_(allocator, kRegisterCount),
      result_(kNoResult),
      listeners_(allocator),
      messageQueue_(0, allocator),
      nesting_(nesting) {}

// Null means that nothing was made, so SpawnChild and Call can simply return. The new machine has
// no listeners, environment or state callback yet; the caller adds them.
VaRerezMachineImpl* VaRerezMachineImpl::Create(const VaRerezProjectImage& image, tl_int32 mapId, void* context,
                                               bool entryPending, tl_int32 nesting) {
  const tl_int32 index = image.IndexOfMap(mapId);
  if (index < 0) return nullptr;
  TLKR::TLAllocator* heap = ImageHeap(image);
  if (!heap) return nullptr;
  const VaRerezMapRecord map = image.GetMap(static_cast<tl_uint32>(index));
  VaRerezMachineImpl* machine =
      new (alignof(VaRerezMachineImpl), heap) VaRerezMachineImpl(context, heap, map, entryPending, nesting);
  if (!machine) return nullptr;
  // Gives the machine the debugger of its image first. SpawnChild and Call replace it with their
  // maker's debugger afterwards, which may be none.
  machine->SetDebugger(VaRerezManagerImpl::GetInstance()->GetProjectDebugger(image), nullptr);
  machine->currentState_ = map.GetInitialState();
  return machine;
}

VaRerezMachineImpl* VaRerezMachineImpl::CreateMachineForMap(const VaRerezProjectImage& image, tl_int32 mapId,
                                                            void* context, bool entryPending) {
  return Create(image, mapId, context, entryPending, 0);
}

tl_int32 VaRerezMachineImpl::GetCurrentStateId(const VaRerezMachineImpl* machine) {
  return machine ? machine->map_.IndexOfState(machine->currentState_) : -1;
}

// An index equal to the current state's is accepted and is a full change: exit events, callee
// destroyed, callback and entry events all happen again.
bool VaRerezMachineImpl::SetCurrentStateIndex(VaRerezMachineImpl* machine, tl_int32 index) {
  if (!machine || index < 0 || static_cast<tl_uint32>(index) >= machine->map_.GetStateCount()) return false;
  machine->ChangeState(machine->map_.GetState(index));
  return true;
}

// Destroys the whole tree below this machine, since the child and the callee run this destructor
// in turn. No exit events run, so listeners hear nothing of it.
VaRerezMachineImpl::~VaRerezMachineImpl() {
  if (debugger_) debugger_->Detach(this);
  ClearReceivedEvents();
  KillChild();
  DestroyCallee();
}

void VaRerezMachineImpl::ResetDebuggerInstanceCounterForTesting() { gDebuggerInstance.store(0); }

VaRerezEventListener* VaRerezMachineImpl::GetListener(tl_int32 i) const {
  return i >= 0 && i < GetListenerCount() ? listeners_[static_cast<tl_size>(i)] : nullptr;
}

// Null has two meanings: an index outside the list, or an entry whose block could not be
// allocated. Compare with GetReceivedEventCount to tell them apart.
const tl_int32* VaRerezMachineImpl::GetReceivedEvent(tl_int32 i) const {
  return i >= 0 && i < GetReceivedEventCount() ? receivedEvents_[static_cast<tl_size>(i)] : nullptr;
}

VaRerezValue VaRerezMachineImpl::GetCalleeResult() const {
  return callee_ ? callee_->result_ : VaRerezValue(kNoResult);
}

// Keeps the id and drops the arguments. Nothing reacts here, because the sender is in the middle
// of its own Step; the parent looks at the id when it tests its transitions. A failed allocation
// still adds an entry, so the count stays that of the events sent.
void VaRerezMachineImpl::OnEvent(const VaRerezExternalEventTemp& event, VaRerezMachine*) {
  tl_int32* block = static_cast<tl_int32*>(TLAllocate(sizeof(tl_int32), alignof(tl_int32), allocator_));
  if (block) *block = event.GetEventId();
  receivedEvents_.push_back(block);
}

void VaRerezMachineImpl::AddEventListener(VaRerezEventListener* listener) { listeners_.push_back(listener); }

// Takes out the first match, so a listener added twice needs two removals. The search runs from
// the oldest entry and the order of the rest is kept.
void VaRerezMachineImpl::RemoveEventListener(VaRerezEventListener* listener) {
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    if (*it == listener) {
      listeners_.erase(it);
      return;
    }
  }
}

// Passed on to a living callee, and Call gives it to later ones. A child gets no callback, neither
// here nor in SpawnChild.
void VaRerezMachineImpl::SetStateCallback(VaRerezStateCallback callback) {
  stateCallback_ = callback;
  if (callee_) callee_->SetStateCallback(callback);
}

// A null debugger just detaches the machine. The counter moves on only when a name has to be made,
// so named machines leave no gaps in the numbering.
void VaRerezMachineImpl::SetDebugger(VaRerezDebugger* debugger, const tl_wchar* name) {
  // Attaching to the debugger it already has and then detaching from it would leave
  // the machine unlisted while it still points at the debugger: it keeps it instead.
  if (debugger && debugger == debugger_) return;
  if (debugger) {
    if (debugger->HasDebugInfo()) debugger->MatchesDebugInfo(this);
    // Room for the longest name: 16 letters, up to 11 characters for a tl_int32 and the terminator
    // make 28 of the 32.
    tl_wchar made[32];
    if (!name) {
      TLFormatW(made, static_cast<tl_int32>(sizeof(made) / sizeof(made[0])) - 1, u"DebuggerInstance%d",
                gDebuggerInstance.fetch_add(1));
      name = made;
    }
    debugger->Attach(this, name);
  }
  if (debugger_) debugger_->Detach(this);
  debugger_ = debugger;
}

bool VaRerezMachineImpl::IsTrue(const VaRerezExpression& expression, VaRerezEvaluationStack& stack) {
  return VaRerezEvaluate(this, stack, expression).IsTrue();
}

void VaRerezMachineImpl::RunStateEvents(const VaRerezStateRecord& state, EventList list,
                                        VaRerezEvaluationStack& stack) {
  switch (list) {
    case kEntryEvents:
      eventPhase_ = kPhaseEntry;
      for (tl_uint32 i = 0; i < state.GetEntryEventCount(); ++i) RunEvent(state.GetEntryEvent(i), stack);
      break;
    case kExitEvents:
      eventPhase_ = kPhaseExit;
      for (tl_uint32 i = 0; i < state.GetExitEventCount(); ++i) RunEvent(state.GetExitEvent(i), stack);
      break;
    case kWhileEvents:
      eventPhase_ = kPhaseWhile;
      for (tl_uint32 i = 0; i < state.GetWhileEventCount(); ++i) RunEvent(state.GetWhileEvent(i), stack);
      break;
  }
  eventPhase_ = kPhaseOther;
}

// The kinds that stay inside the machine finish in the switch; the two external kinds fall through
// to the sending part below it.
void VaRerezMachineImpl::RunEvent(const VaRerezEventRecord& event, VaRerezEvaluationStack& stack) {
  const tl_int32 kind = event.GetKind();
  const tl_int32 argCount = static_cast<tl_int32>(event.GetArgCount());
  bool send = false;
  switch (kind) {
    case kVaRerezEventExternal:
      send = true;
      break;
    case kVaRerezEventSpawnChild:
      SpawnChild(event.GetId());
      break;
    case kVaRerezEventKillChild:
      KillChild();
      break;
    case kVaRerezEventRegisterSet: {
      // The index is evaluated before the value, and the register is written after both, so the
      // value expression may read the register it replaces.
      const tl_int32 index = VaRerezEvaluate(this, stack, event.GetArg(0)).AsInt();
      const VaRerezValue value = VaRerezEvaluate(this, stack, event.GetArg(1));
      registers_.Set(index, value);  // an index outside 0-7 does nothing
      break;
    }
    case kVaRerezEventConditionalExternal:
      send = argCount > 0 && IsTrue(event.GetArg(0), stack);
      break;
    case kVaRerezEventCall:
      Call(event, stack);
      break;
    case kVaRerezEventSetResult:
      if (argCount > 0) SetResult(event.GetArg(0), stack);
      break;
    default:
      TL_PANIC("logic error: invalid event type");
  }
  if (!send) return;
  // The id is argument 0 of the sent event. External with (a, b) stores a at 1 and b at 2.
  // ConditionalExternal with (c, a, b) uses up c as its condition and stores a and b at the same 1
  // and 2, so listeners see the same layout for both kinds.
  VaRerezExternalEventTemp sent(event.GetId());
  if (kind == kVaRerezEventExternal) {
    for (tl_int32 i = 0; i < argCount; ++i) {
      sent.SetArgument(i + 1, VaRerezEvaluate(this, stack, event.GetArg(static_cast<tl_uint32>(i))));
    }
  } else {
    for (tl_int32 i = 1; i < argCount; ++i) {
      sent.SetArgument(i, VaRerezEvaluate(this, stack, event.GetArg(static_cast<tl_uint32>(i))));
    }
  }
  // By index: a listener that changed the list anyway cannot make this walk leave it.
  for (tl_size i = 0; i < listeners_.size(); ++i) listeners_[i]->OnEvent(sent, this);
}

// Finds the transition that fires, depth first. A target settles it at once, and the
// sub-transitions are then not looked at. Without a target the first sub-transition that wins is
// returned in place of its parent, so the parent's pass events do not run. When none of them wins,
// the parent loses too, even though its condition was true, and the next transition in the state's
// list gets its turn.
VaRerezTransitionRecord VaRerezMachineImpl::EvaluateTransition(const VaRerezTransitionRecord& transition,
                                                               VaRerezEvaluationStack& stack, tl_int32 level) {
  if (!IsTrue(transition.GetCondition(), stack)) return VaRerezTransitionRecord();
  if (transition.GetTarget()) return transition;
  const tl_uint32 count = transition.GetSubTransitionCount();
  // Neither target nor sub-transitions: it fires all the same, and TestTransitions turns it into a
  // re-entry of the current state.
  if (count == 0) return transition;
  if (level >= kMostSubTransitionLevels) return VaRerezTransitionRecord();
  for (tl_uint32 i = 0; i < count; ++i) {
    const VaRerezTransitionRecord winner = EvaluateTransition(transition.GetSubTransition(i), stack, level + 1);
    if (winner) return winner;
  }
  return VaRerezTransitionRecord();
}

// Besides choosing the next state this already runs the exit and pass events, so a caller that
// gets a state back must complete the change. The callee is still alive here, which lets those
// events read its result.
VaRerezStateRecord VaRerezMachineImpl::TestTransitions(VaRerezEvaluationStack& stack) {
  VaRerezTransitionRecord winner;
  const VaRerezStateRecord state = currentState_;
  for (tl_uint32 i = 0; i < state.GetTransitionCount() && !winner; ++i) {
    winner = EvaluateTransition(state.GetTransition(i), stack, 0);
  }
  if (!winner) return VaRerezStateRecord();
  RunStateEvents(state, kExitEvents, stack);
  for (tl_uint32 i = 0; i < winner.GetPassEventCount(); ++i) RunEvent(winner.GetPassEvent(i), stack);
  const VaRerezStateRecord target = winner.GetTarget();
  // A winner without a target gives back the old state, which Step treats as a change like any
  // other: callee destroyed, callback called, entry events run again.
  return target ? target : state;
}

// With count n it runs n cycles; with -1 it runs until a cycle changes no state, or until cycles 0
// to 1023 are done. A count of 0 runs just the pending entry events.
bool VaRerezMachineImpl::Step(tl_int32 count) {
  VaRerezEvaluationStack* stack = VaRerezManagerImpl::GetSharedEvaluationStack();
  if (!stack) return true;
  if (entryPending_) {
    RunStateEvents(currentState_, kEntryEvents, *stack);
    entryPending_ = false;
  }
  for (tl_int32 cycle = 0; count == -1 || cycle < count; ++cycle) {
    if (count == -1 && cycle == kMostCyclesPerStep) {
      TLTrace("VaRerez: map %d still changes state after %d cycles of one step; the step stops", map_.GetId(),
              kMostCyclesPerStep);
      break;
    }
    // The child goes first so that the ids it sends are in receivedEvents_ before the transitions
    // are tested. It steps once per cycle: a Step(-1) that takes three cycles steps it three
    // times.
    if (child_) child_->Step(1);
    const VaRerezStateRecord next = TestTransitions(*stack);
    if (next) {
      // Must come before the entry events: Call does nothing while a callee exists, so a leftover
      // one would swallow a call made on entry. A callee made by the exit or pass events is
      // destroyed here as well.
      DestroyCallee();
      currentState_ = next;
      if (stateCallback_) stateCallback_(this);
      // A machine that already has a result, for example from a SetResult among its exit events,
      // still changes state but skips the entry events.
      if (!HasResult()) RunStateEvents(currentState_, kEntryEvents, *stack);
    }
    // Ids live for one cycle: transitions, exit, pass and entry events can see them, the while
    // events below cannot.
    ClearReceivedEvents();
    RunStateEvents(currentState_, kWhileEvents, *stack);
    if (callee_) {
      // The cycle that finds a new callee only marks it. A callee made by the entry events of
      // cycle 5 takes its first step in cycle 6. Once it has a result it is stepped no more, but
      // it stays alive for its result to be read until the state changes.
      if (!calleeStarted_) {
        calleeStarted_ = true;
      } else if (!callee_->HasResult()) {
        callee_->Step(1);
      }
    }
    if (count == -1 && !next) break;
  }
  return true;
}

// Uses its own stack because a listener or environment may force a change while a Step is working
// on the shared one. No pass or while events run here.
void VaRerezMachineImpl::ChangeState(const VaRerezStateRecord& state) {
  VaRerezEvaluationStack stack(allocator_);
  RunStateEvents(currentState_, kExitEvents, stack);
  DestroyCallee();
  currentState_ = state;
  if (stateCallback_) stateCallback_(this);
  if (!HasResult()) RunStateEvents(currentState_, kEntryEvents, stack);
}

// The machine's own image comes first, so when two loaded images use the same map id, a spawn or
// call stays within its image.
VaRerezProjectImage VaRerezMachineImpl::FindImageForMap(tl_int32 mapId) const {
  const VaRerezProjectImage own = VaRerezManagerImpl::GetInstance()->FindProjectOfMachine(this);
  if (own && own.HasMap(mapId)) return own;
  return VaRerezManagerImpl::FindProjectWithMap(mapId);
}

bool VaRerezMachineImpl::MayNest(const char* what) const {
  // An owner's machine has nesting 0, so the deepest machine has 31. There 31 + 1 is not below 32,
  // and the spawn or call is dropped with a trace.
  if (nesting_ + 1 < kMostNesting) return true;
  TLTrace("VaRerez: map %d: a %s chain deeper than %d machines is not made", map_.GetId(), what, kMostNesting);
  return false;
}

void VaRerezMachineImpl::SpawnChild(tl_int32 mapId) {
  // A second spawn event does not replace a living child; a kill-child event has to come first.
  if (child_ || !MayNest("spawn")) return;
  const VaRerezProjectImage image = FindImageForMap(mapId);
  if (!image) return;
  VaRerezMachineImpl* child = Create(image, mapId, GetContext(), true, nesting_ + 1);
  if (!child) return;
  child_ = child;
  // The child gets a copy of the list as it is now; listeners added to the parent later do not
  // reach it. The parent itself is added last, so the others hear each event before it is
  // recorded.
  for (VaRerezEventListener* listener : listeners_) child->AddEventListener(listener);
  child->AddEventListener(this);
  child->SetEnvironment(environment_);
  child->SetDebugger(debugger_, nullptr);
}

void VaRerezMachineImpl::KillChild() {
  VaRerezMachineImpl* child = child_;
  // The pointer is cleared before the destructor runs, so that nothing reached from there finds a
  // half-destroyed child. DestroyCallee does the same.
  child_ = nullptr;
  if (child) TLDeleteToHeap(child, child->allocator_);
}

void VaRerezMachineImpl::Call(const VaRerezEventRecord& event, VaRerezEvaluationStack& stack) {
  if (callee_ || !MayNest("call")) return;
  const VaRerezProjectImage image = FindImageForMap(event.GetId());
  if (!image) return;
  VaRerezMachineImpl* callee = Create(image, event.GetId(), GetContext(), true, nesting_ + 1);
  if (!callee) return;
  callee_ = callee;
  // Evaluated for the caller, so the expressions read the caller's registers and arguments, not
  // those of the new callee.
  for (tl_uint32 i = 0; i < event.GetArgCount(); ++i) {
    // Values past the eighth are evaluated and dropped.
    callee->arguments_.Set(static_cast<tl_int32>(i), VaRerezEvaluate(this, stack, event.GetArg(i)));
  }
  // Unlike a child's parent, the caller is not added: the callee's events go to the outer
  // listeners and leave no ids in the caller's receivedEvents_.
  for (VaRerezEventListener* listener : listeners_) callee->AddEventListener(listener);
  callee->SetEnvironment(environment_);
  callee->SetStateCallback(stateCallback_);
  if (debugger_) {
    if (debugger_->HasDebugInfo()) debugger_->MatchesDebugInfo(callee);
    debugger_->AttachUnnamed(callee);
  }
  // As in SetDebugger: the callee stays with the debugger it already has.
  if (callee->debugger_ && callee->debugger_ != debugger_) callee->debugger_->Detach(callee);
  callee->debugger_ = debugger_;
  calleeStarted_ = false;
}

// An expression that gives the integer 0x7FFFFFFF leaves the machine without a result as far as
// HasResult can tell.
void VaRerezMachineImpl::SetResult(const VaRerezExpression& expression, VaRerezEvaluationStack& stack) {
  result_ = VaRerezEvaluate(this, stack, expression);
}

void VaRerezMachineImpl::DestroyCallee() {
  VaRerezMachineImpl* callee = callee_;
  callee_ = nullptr;
  if (callee) TLDeleteToHeap(callee, callee->allocator_);
}

void VaRerezMachineImpl::ClearReceivedEvents() {
  for (tl_int32* block : receivedEvents_) {
    if (block) TLDeallocateToHeap(block, allocator_);
  }
  receivedEvents_.clear();
}

}  // namespace detail

}  // namespace VaRerez
