// The VaRerez state machine: runs one state map of a loaded project image. Each step
// cycle steps the child, tests the current state's transitions in order (at most one
// fires), runs exit, pass and entry events on a change, then the while events, then
// steps the callee. Conditions and event arguments are expressions run with the
// manager's shared evaluation stack; external events go to the listeners in the order
// they were added. A machine owns at most one child (spawn-child events) and one
// callee (call events) and destroys them with itself.
//
// Owners: CreateMachineForMap, SetEnvironment, AddEventListener, SetStateCallback and
// SetDebugger as needed, Step (1) once per frame, then TLDelete; the image must stay
// loaded as long. One thread at a time steps, changes or evaluates any machine.
#pragma once

#include "ApplicationLibrary/VaRerez/VaRerezInterfaces.h"
#include "ApplicationLibrary/VaRerez/VaRerezManager.h"
#include "ApplicationLibrary/VaRerez/VaRerezProjectImage.h"

namespace VaRerez {

class VaRerezEvaluationStack;

namespace detail {

class VaRerezMachineImpl : public VaRerezMachine {
 public:
  // The longest run of cycles of one Step (-1), and the deepest chain of children and
  // callees a machine may make: past them the machine stops with a trace.
  static constexpr tl_int32 kMostCyclesPerStep = 1024;
  static constexpr tl_int32 kMostNesting = 32;
  // The result value a machine holds until a SetResult event gives it one.
  static constexpr tl_int32 kNoResult = 0x7FFFFFFF;

  // A new machine for the first map of the image with the id, on the heap the image
  // was loaded into (or, for an image the manager does not hold, the heap that owns
  // its block), attached to the image's debugger; none when no map has the id or no
  // heap holds the image. With entryPending the first Step runs the initial state's
  // entry events.
  static VaRerezMachineImpl* CreateMachineForMap(const VaRerezProjectImage& image, tl_int32 mapId, void* context,
                                                 bool entryPending);
  // The position of the current state in the map's states, or -1.
  static tl_int32 GetCurrentStateId(const VaRerezMachineImpl* machine);
  // False (nothing changes) for an index outside the map's states; otherwise
  // ChangeState to the state at the index.
  static bool SetCurrentStateIndex(VaRerezMachineImpl* machine, tl_int32 index);

  ~VaRerezMachineImpl() override;

  // Forced change: the current state's exit events, the callee destroyed, the new
  // state, the callback, and (without a result) the new state's entry events, with an
  // evaluation stack of its own.
  void ChangeState(const VaRerezStateRecord& state);

  void OnEvent(const VaRerezExternalEventTemp& event, VaRerezMachine* sender) override;
  void AddEventListener(VaRerezEventListener* listener) override;
  void RemoveEventListener(VaRerezEventListener* listener) override;
  void SetEnvironment(VaRerezEnvironment* environment) override { environment_ = environment; }
  bool Step(tl_int32 count) override;
  bool IsRunning() override { return currentState_.GetTransitionCount() > 0; }
  void SetDebugger(VaRerezDebugger* debugger, const tl_wchar* name) override;
  tl_int32 GetEventPhase() override { return eventPhase_; }
  void SetStateCallback(VaRerezStateCallback callback) override;

  // What the evaluator reads.
  VaRerezValue GetRegister(tl_int32 index) const { return registers_.Get(index); }
  VaRerezValue GetArgument(tl_int32 index) const { return arguments_.Get(index); }
  // The callee's result, or the integer 0x7FFFFFFF without a callee.
  VaRerezValue GetCalleeResult() const;
  VaRerezEnvironment* GetEnvironment() const { return environment_; }
  TLKR::TLAllocator* GetAllocator() const { return allocator_; }

  const VaRerezMapRecord& GetMap() const { return map_; }
  const VaRerezStateRecord& GetCurrentState() const { return currentState_; }
  VaRerezValue GetResult() const { return result_; }
  bool HasResult() const { return !(result_.IsInt() && result_.GetInt() == kNoResult); }
  VaRerezMachineImpl* GetChild() const { return child_; }
  VaRerezMachineImpl* GetCallee() const { return callee_; }
  VaRerezDebugger* GetDebugger() const { return debugger_; }
  const VaRerezRegisterSet& GetRegisters() const { return registers_; }
  const VaRerezRegisterSet& GetArguments() const { return arguments_; }
  tl_int32 GetListenerCount() const { return static_cast<tl_int32>(listeners_.size()); }
  VaRerezEventListener* GetListener(tl_int32 i) const;
  // Event ids received from the child in this cycle (each in its own 4-byte block;
  // null when its block could not be had).
  tl_int32 GetReceivedEventCount() const { return static_cast<tl_int32>(receivedEvents_.size()); }
  const tl_int32* GetReceivedEvent(tl_int32 i) const;
  // Written by the debugger the machine is attached to; -1 when it has none.
  tl_int32 GetDebuggerIndex() const { return debuggerIndex_; }
  void SetDebuggerIndex(tl_int32 index) { debuggerIndex_ = index; }

  // For tests: the next default debugger name is "DebuggerInstance0" again.
  static void ResetDebuggerInstanceCounterForTesting();

 private:
  VaRerezMachineImpl(void* context, TLKR::TLAllocator* allocator, const VaRerezMapRecord& map, bool entryPending,
                     tl_int32 nesting);
  static VaRerezMachineImpl* Create(const VaRerezProjectImage& image, tl_int32 mapId, void* context,
                                    bool entryPending, tl_int32 nesting);

  enum EventList { kEntryEvents, kExitEvents, kWhileEvents };
  void RunStateEvents(const VaRerezStateRecord& state, EventList list, VaRerezEvaluationStack& stack);
  void RunEvent(const VaRerezEventRecord& event, VaRerezEvaluationStack& stack);
  VaRerezTransitionRecord EvaluateTransition(const VaRerezTransitionRecord& transition, VaRerezEvaluationStack& stack,
                                             tl_int32 level);
  // The next state, or none when no transition fires.
  VaRerezStateRecord TestTransitions(VaRerezEvaluationStack& stack);
  bool IsTrue(const VaRerezExpression& expression, VaRerezEvaluationStack& stack);
  VaRerezProjectImage FindImageForMap(tl_int32 mapId) const;
  bool MayNest(const char* what) const;

  void SpawnChild(tl_int32 mapId);
  void KillChild();
  void Call(const VaRerezEventRecord& event, VaRerezEvaluationStack& stack);
  void SetResult(const VaRerezExpression& expression, VaRerezEvaluationStack& stack);
  void DestroyCallee();
  void ClearReceivedEvents();

  TLKR::TLAllocator* allocator_;
  bool entryPending_;
  bool calleeStarted_ = false;
  VaRerezStateRecord currentState_;
  VaRerezMapRecord map_;
  VaRerezMachineImpl* child_ = nullptr;
  TLUT::TLVector<tl_int32*> receivedEvents_;
  VaRerezRegisterSet registers_;
  VaRerezMachineImpl* callee_ = nullptr;
  VaRerezRegisterSet arguments_;
  VaRerezValue result_;
  TLUT::TLVector<VaRerezEventListener*> listeners_;
  VaRerezMessageQueue messageQueue_;
  VaRerezEnvironment* environment_ = nullptr;
  VaRerezStateCallback stateCallback_ = nullptr;
  VaRerezDebugger* debugger_ = nullptr;
  tl_int32 eventPhase_ = 3;
  tl_int32 debuggerIndex_ = -1;
  // How many machines made this one through spawn and call events (0 for an owner's).
  tl_int32 nesting_;
};

}  // namespace detail

}  // namespace VaRerez
