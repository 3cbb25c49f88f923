/*
 * Keeps the list of machines a debugger watches and turns their transitions into named reports.
 * The base debugger numbers and lists machines, and on destruction takes itself off them. The log
 * debugger adds debug information that it either loaded and owns or borrowed from the registry,
 * and a flag decides how it is given up. A transition report reads that information for the names
 * and traces the condition only on request.
 */
#include "ApplicationLibrary/VaRerez/VaRerezDebugger.h"

#include "ApplicationLibrary/VaRerez/VaRerezMachine.h"
#include "ApplicationLibrary/VaRerez/VaRerezManager.h"
#include "ApplicationLibrary/VaRerez/VaRerezTrace.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/SerializeLight/TLSerializeLightLoader.h"

namespace VaRerez {

using detail::VaRerezMachineImpl;

// ---- the base debugger ----

VaRerezDebugger::VaRerezDebugger(TLKR::TLAllocator* heap)
    : heap_(heap ? heap : TLGetDefaultHeap()), machines_(TLGetDefaultHeap()) {}

// Derived parts are already gone here, so a virtual Detach made by a machine during this call
// reaches the base version.
VaRerezDebugger::~VaRerezDebugger() { DetachListed(); }

void VaRerezDebugger::DetachAll() { DetachListed(); }

void VaRerezDebugger::DetachListed() {
  // Each turn has to shorten the list or the loop would not end, which is why the size is compared
  // after the machine had its chance to detach itself.
  while (!machines_.empty()) {
    VaRerezMachineImpl* machine = machines_.back();
    const tl_size before = machines_.size();
    if (machine && machine->GetDebugger() == this) machine->SetDebugger(nullptr, nullptr);
    // A null entry, or one the machine's own detach did not remove, goes here.
    if (machines_.size() == before && machines_.back() == machine) VaRerezDebugger::Detach(machine);
  }
}

tl_int32 VaRerezDebugger::NextDebugNumber() {
  if (nextNumber_ == 10) nextNumber_ = 0;
  // The scan starts over after each step, since a machine already passed may hold the next number.
  // With 0 and 1 in use and the search at 0, it moves to 1, then 2, returns 2 and leaves 3 for the
  // next call.
  for (bool taken = true; taken;) {
    taken = false;
    for (VaRerezMachineImpl* machine : machines_) {
      if (machine && machine->GetDebuggerIndex() == nextNumber_) {
        ++nextNumber_;
        taken = true;
        break;
      }
    }
  }
  return nextNumber_++;
}

bool VaRerezDebugger::Lists(const VaRerezMachineImpl* machine) const {
  for (VaRerezMachineImpl* m : machines_) {
    if (m == machine) return true;
  }
  return false;
}

VaRerezMachineImpl* VaRerezDebugger::GetMachine(tl_int32 i) const {
  return i >= 0 && static_cast<tl_size>(i) < machines_.size() ? machines_[static_cast<tl_size>(i)] : nullptr;
}

void VaRerezDebugger::List(VaRerezMachineImpl* machine) {
  if (machine && !Lists(machine)) machines_.push_back(machine);
}

void VaRerezDebugger::Attach(VaRerezMachineImpl* machine, const tl_wchar*) {
  if (!machine || Lists(machine)) return;
  // The number is chosen before the machine is listed, so an old number it still carries does not
  // block the search.
  machine->SetDebuggerIndex(NextDebugNumber());
  machines_.push_back(machine);
}

void VaRerezDebugger::Detach(VaRerezMachineImpl* machine) {
  for (tl_size i = 0; i < machines_.size();) {
    if (machines_[i] == machine) {
      if (machine) machine->SetDebuggerIndex(-1);
      // The next entry moves into position i, so i advances only when nothing was erased. A null
      // machine is accepted, because DetachListed removes null entries this way.
      machines_.erase(machines_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// The qualified call means a callee gets a debug number even in a derived debugger whose own
// Attach gives none.
void VaRerezDebugger::AttachUnnamed(VaRerezMachineImpl* machine) { VaRerezDebugger::Attach(machine, u""); }

// ---- the log debugger ----

VaRerezLogDebugger::VaRerezLogDebugger(TLKR::TLAllocator* heap) : VaRerezDebugger(heap) {}

// The information goes first; the base destructor then detaches the machines.
VaRerezLogDebugger::~VaRerezLogDebugger() { ReleaseDebugInfo(); }

void VaRerezLogDebugger::ReleaseDebugInfo() {
  // Borrowed information only lowers the registry's count, since its block belongs to whoever
  // registered it. Loaded information is freed to the same heap it was read into.
  if (!debugInfo_.IsNone()) {
    if (borrowed_) {
      VaRerezDebugInfoRegistry::GetInstance()->Release(debugInfo_);
    } else {
      // One block; nothing in it needs destroying.
      TLDeallocateToHeap(debugInfo_.GetBlock(), debugInfoHeap_);
      debugInfoHeap_ = nullptr;
    }
  }
  // Reset in every case, so a second release does nothing.
  debugInfo_ = VaRerezDebugInfo();
  borrowed_ = false;
}

void VaRerezLogDebugger::LoadDebugInfo(TLIO::TLInputStream* stream, TLKR::TLAllocator* heap) {
  // The old information is dropped before reading, so a failed load does not leave the previous
  // project's names in use.
  ReleaseDebugInfo();
  if (!heap) heap = TLGetDefaultHeap();
  void* block = nullptr;
  if (stream) {
    TLSL::TLSerializeLightLoader loader(heap, 1, 1, 0);
    VaRerezRegisterDebugInfoLayouts(&loader);
    block = loader.LoadObject(heap, VaRerezDebugLayoutKey(kVaRerezDebugInfoLayout), stream);
  }
  debugInfo_ = VaRerezDebugInfo(block);
  // The heap is remembered only together with a block, for the later release.
  debugInfoHeap_ = block ? heap : nullptr;
}

bool VaRerezLogDebugger::AcquireDebugInfo(const VaRerezProjectImage& image) {
  // A null image returns before the release and so keeps the current information; any other image
  // gives it up even when the registry has no match.
  if (image.IsNone()) return false;
  ReleaseDebugInfo();
  debugInfo_ = VaRerezDebugInfoRegistry::GetInstance()->Acquire(image.GetProjectKey());
  borrowed_ = !debugInfo_.IsNone();
  return !debugInfo_.IsNone();
}

void VaRerezLogDebugger::Attach(VaRerezMachineImpl* machine, const tl_wchar*) {
  if (!machine) return;
  // Information that is already present is kept, so the registry is asked only when there is none.
  if (debugInfo_.IsNone()) {
    const VaRerezProjectImage image = detail::VaRerezManagerImpl::GetInstance()->FindProjectOfMachine(machine);
    if (!image.IsNone()) AcquireDebugInfo(image);
  }
  List(machine);
}

void VaRerezLogDebugger::Detach(VaRerezMachineImpl* machine) {
  // Loaded information stays for later machines. After borrowed information is returned, the next
  // Attach finds none and looks it up again.
  if (borrowed_) ReleaseDebugInfo();
  VaRerezDebugger::Detach(machine);
}

bool VaRerezLogDebugger::MatchesDebugInfo(VaRerezMachineImpl* machine) {
  if (!machine || debugInfo_.IsNone()) return false;
  const VaRerezProjectImage image = detail::VaRerezManagerImpl::GetInstance()->FindProjectOfMachine(machine);
  if (image.IsNone()) return false;
  const tl_uint8* a = image.GetProjectKey();
  const tl_uint8* b = debugInfo_.GetProjectKey();
  for (tl_uint32 i = 0; i < 16; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

tl_int32 VaRerezLogDebugger::StateIndex(const VaRerezMachineImpl* machine, const VaRerezStateRecord& state) {
  return machine ? machine->GetMap().IndexOfState(state) : -1;
}

tl_int32 VaRerezLogDebugger::MapIdOf(const VaRerezMachineImpl* machine) { return machine ? machine->GetMap().GetId() : 0; }

void VaRerezLogDebugger::StateName(tl_int32 mapId, tl_int32 index, TLString& out) const {
  debugInfo_.GetName(mapId, index, VaRerezDebugInfo::kStateName, out);
}

bool VaRerezLogDebugger::OnTransition(VaRerezMachineImpl* machine, const VaRerezStateRecord& target,
                                      const VaRerezTransitionRecord& transition) {
  if (debugInfo_.IsNone() || !machine) return true;
  // The source is the machine's current state, so this has to be called before the machine moves
  // to the target.
  const tl_int32 source = StateIndex(machine, machine->GetCurrentState());
  const tl_int32 to = StateIndex(machine, target);
  // Both strings live until the function returns, which keeps the pointers passed to the reports
  // valid.
  TLString sourceName(GetHeap());
  TLString targetName(GetHeap());
  StateName(MapIdOf(machine), source, sourceName);
  StateName(MapIdOf(machine), to, targetName);
  ReportTransition(machine, source, sourceName.c_str(), to, targetName.c_str());
  // Leaves before the stack is built, so the condition is traced only for a debugger that asks for
  // it.
  if (!WantsConditionTrace(machine, source, sourceName.c_str(), to, targetName.c_str())) return true;

  VaRerezEvaluationStack stack(GetHeap());
  transition.TraceCondition(machine, stack);
  tl_int32 count = stack.GetDepth();
  // The lines array holds 64 pointers, so a greater depth is cut to that.
  if (count > static_cast<tl_int32>(kVaRerezStackValues)) count = static_cast<tl_int32>(kVaRerezStackValues);
  // The strings stay referenced by the stack until the report returns.
  const tl_wchar* lines[kVaRerezStackValues];
  for (tl_int32 i = 0; i < count; ++i) {
    const VaRerezValue value = stack.Peek(i);
    // A value that is not a string becomes an empty line, so each line keeps the position of its
    // value on the stack.
    lines[i] = value.IsString() ? value.GetString()->GetText() : u"";
  }
  ReportConditionTrace(machine, source, sourceName.c_str(), to, targetName.c_str(), lines, count);
  return true;
}

}  // namespace VaRerez
