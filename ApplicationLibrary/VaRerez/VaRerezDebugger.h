// Debuggers watch VaRerez machines while they run. A machine attaches itself when it
// gets a debugger (under its name or a "DebuggerInstance%d" one), attaches the callees
// it makes, and detaches itself when it changes debugger or is destroyed.
//
// VaRerezDebugger keeps the machines attached to it and gives each a small debug
// number (the first from 0 up that no listed machine holds; the search starts at 0
// again only when the next number is exactly 10). Destroying a debugger detaches the
// machines it lists, so no machine is left pointing at it.
//
// VaRerezLogDebugger adds the project's debug information, which turns state indices
// into names, and a transition report: it names the source and target states and, when
// a derived debugger wants it, traces the transition's condition. Its report operations
// do nothing; derived debuggers send the reports somewhere.
#pragma once

#include "ApplicationLibrary/VaRerez/VaRerezDebugInfo.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace TLIO {
class TLInputStream;
}

namespace VaRerez {

class VaRerezStateRecord;
class VaRerezTransitionRecord;
class VaRerezValue;
namespace detail {
class VaRerezMachineImpl;
}

class VaRerezDebugger {
 public:
  // Null: the engine's default heap.
  explicit VaRerezDebugger(TLKR::TLAllocator* heap = nullptr);
  // Detaches every listed machine first (as DetachAll does).
  virtual ~VaRerezDebugger();
  VaRerezDebugger(const VaRerezDebugger&) = delete;
  VaRerezDebugger& operator=(const VaRerezDebugger&) = delete;

  // Until the list is empty, its last machine gets SetDebugger (none), which detaches
  // it; a null entry, or one whose machine has another debugger, is simply removed.
  virtual void DetachAll();
  virtual void LoadDebugInfo(TLIO::TLInputStream* /*stream*/, TLKR::TLAllocator* /*heap*/) {}
  // Lists the machine with the next debug number (null or listed: ignored); the name is
  // not used.
  virtual void Attach(detail::VaRerezMachineImpl* machine, const tl_wchar* name);
  // Removes every occurrence of the machine, its debug number set to -1 first.
  virtual void Detach(detail::VaRerezMachineImpl* machine);
  // A callee taking its caller's debugger: the base Attach with no name.
  virtual void AttachUnnamed(detail::VaRerezMachineImpl* machine);
  virtual bool ReservedHook6(void*) { return true; }
  virtual tl_int32 ReservedHook7(void*) { return -1; }
  virtual void ReservedHook8(void*) {}
  virtual bool OnTransition(detail::VaRerezMachineImpl* /*machine*/, const VaRerezStateRecord& /*target*/,
                            const VaRerezTransitionRecord& /*transition*/) {
    return true;
  }
  virtual void OnStateChange(detail::VaRerezMachineImpl* /*machine*/, const VaRerezStateRecord& /*from*/,
                             const VaRerezStateRecord& /*to*/, const VaRerezValue& /*value*/) {}
  virtual bool ReservedHook11(void*, void*, void*) { return true; }
  virtual bool ReservedHook12(void*, void*, void*, void*) { return true; }
  virtual bool ReservedHook13(void*, void*, void*) { return true; }
  virtual bool ReservedHook14(void*, void*, void*) { return true; }
  virtual bool ReservedHook15(void*) { return true; }
  virtual void ReservedHook16(void*, void*, void*) {}
  virtual bool HasDebugInfo() { return false; }
  virtual bool MatchesDebugInfo(detail::VaRerezMachineImpl* /*machine*/) { return false; }

  // The debug number to give next (see above); advances past it.
  tl_int32 NextDebugNumber();
  TLKR::TLAllocator* GetHeap() const { return heap_; }
  tl_int32 GetMachineCount() const { return static_cast<tl_int32>(machines_.size()); }
  detail::VaRerezMachineImpl* GetMachine(tl_int32 i) const;
  bool Lists(const detail::VaRerezMachineImpl* machine) const;

 protected:
  // Appends the machine without a debug number (null or listed: ignored).
  void List(detail::VaRerezMachineImpl* machine);

 private:
  void DetachListed();

  TLKR::TLAllocator* heap_;
  tl_int32 nextNumber_ = 0;
  TLUT::TLVector<detail::VaRerezMachineImpl*> machines_;
};

class VaRerezLogDebugger : public VaRerezDebugger {
 public:
  explicit VaRerezLogDebugger(TLKR::TLAllocator* heap = nullptr);
  // Releases the debug information, then detaches the listed machines.
  ~VaRerezLogDebugger() override;

  // Replaces the debug information with one read from the stream into the heap (null:
  // the default heap); a file that cannot be read leaves none.
  void LoadDebugInfo(TLIO::TLInputStream* stream, TLKR::TLAllocator* heap) override;
  // Without debug information, borrows the registry's for the machine's project. The
  // machine is listed (so that DetachAll and destruction reach it) without a debug
  // number; the name is not used.
  void Attach(detail::VaRerezMachineImpl* machine, const tl_wchar* name) override;
  // Gives borrowed debug information back to the registry, and unlists the machine.
  void Detach(detail::VaRerezMachineImpl* machine) override;
  // Reports the transition from the machine's current state to target, and the
  // condition's trace when WantsConditionTrace says so. Without debug information it
  // reports nothing. Always true.
  bool OnTransition(detail::VaRerezMachineImpl* machine, const VaRerezStateRecord& target,
                    const VaRerezTransitionRecord& transition) override;
  bool HasDebugInfo() override { return !debugInfo_.IsNone(); }
  // Whether the machine's project image has the debug information's project key.
  bool MatchesDebugInfo(detail::VaRerezMachineImpl* machine) override;

  // The reports; names are valid during the call only, indices -1 for a state not in
  // the machine's map. lines[0] is the condition's text, then the trace lines in order.
  virtual void ReportTransition(detail::VaRerezMachineImpl* /*machine*/, tl_int32 /*source*/,
                                const tl_wchar* /*sourceName*/, tl_int32 /*target*/, const tl_wchar* /*targetName*/) {}
  virtual bool WantsConditionTrace(detail::VaRerezMachineImpl* /*machine*/, tl_int32 /*source*/,
                                   const tl_wchar* /*sourceName*/, tl_int32 /*target*/,
                                   const tl_wchar* /*targetName*/) {
    return false;
  }
  virtual void ReportConditionTrace(detail::VaRerezMachineImpl* /*machine*/, tl_int32 /*source*/,
                                    const tl_wchar* /*sourceName*/, tl_int32 /*target*/,
                                    const tl_wchar* /*targetName*/, const tl_wchar* const* /*lines*/,
                                    tl_int32 /*count*/) {}

  // Borrows the registry's debug information for the image's project key; false for a
  // null image or when the registry has none.
  bool AcquireDebugInfo(const VaRerezProjectImage& image);
  static tl_int32 StateIndex(const detail::VaRerezMachineImpl* machine, const VaRerezStateRecord& state);
  static tl_int32 MapIdOf(const detail::VaRerezMachineImpl* machine);
  void StateName(tl_int32 mapId, tl_int32 index, TLString& out) const;

  const VaRerezDebugInfo& GetDebugInfo() const { return debugInfo_; }
  bool IsBorrowed() const { return borrowed_; }

 private:
  void ReleaseDebugInfo();

  VaRerezDebugInfo debugInfo_;
  TLKR::TLAllocator* debugInfoHeap_ = nullptr;
  bool borrowed_ = false;
};

}  // namespace VaRerez
