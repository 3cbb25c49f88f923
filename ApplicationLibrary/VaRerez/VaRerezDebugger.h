// The debugger interface that machines call: a machine attaches itself when it gets a
// debugger (under its name or a "DebuggerInstance%d" one), attaches the callees it
// makes, and detaches itself when it changes debugger or is destroyed. The debuggers
// themselves (the list of attached machines and their debug numbers, the log
// debugger with debug information and condition traces) implement it.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLIO {
class TLInputStream;
}
namespace TLKR {
class TLAllocator;
}

namespace VaRerez {

class VaRerezStateRecord;
class VaRerezTransitionRecord;
namespace detail {
class VaRerezMachineImpl;
}

class VaRerezDebugger {
 public:
  virtual ~VaRerezDebugger() {}

  // Detaches every attached machine (each gets SetDebugger (none, none)).
  virtual void DetachAll() = 0;
  virtual void LoadDebugInfo(TLIO::TLInputStream* /*stream*/, TLKR::TLAllocator* /*heap*/) {}
  // A machine taking this debugger; the name is the one given or a made-up one.
  virtual void Attach(detail::VaRerezMachineImpl* machine, const tl_wchar* name) = 0;
  virtual void Detach(detail::VaRerezMachineImpl* machine) = 0;
  // A callee taking its caller's debugger.
  virtual void AttachUnnamed(detail::VaRerezMachineImpl* machine) = 0;
  virtual bool OnTransition(detail::VaRerezMachineImpl* /*machine*/, const VaRerezStateRecord& /*target*/,
                            const VaRerezTransitionRecord& /*transition*/) {
    return true;
  }
  virtual bool HasDebugInfo() { return false; }
  virtual bool MatchesDebugInfo(detail::VaRerezMachineImpl* /*machine*/) { return false; }
};

}  // namespace VaRerez
