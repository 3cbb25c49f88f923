/*
 * Keeps one record per thread and guards the step from cleared to initialised. Initialize writes
 * the record only after its checks pass, so a false result leaves it as it was, and Finalize
 * clears it so that the same thread can initialise again.
 */
#include "ClassLibrary/Core/Graphics/TLGraphicsThreadLocalSystem.h"

#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "ClassLibrary/Core/Kernel/Thread/TLTls.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLGraphicsThreadLocalSystem {
namespace {

constinit TLTls::Slot<GraphicsThreadState> g_state;

const char kImplSource[] = "ClassLibrary/Core/Graphics/Source/Win32DX/TLGraphicsThreadLocalSystemImpl_Win32Dx";

// The graphics side of the initialisation.
bool InitializeImpl(tl_uint32 mode, bool skipAllocatorCheck) {
  GraphicsThreadState* state = GetThreadState();
  if (state->initialized) TLPanic(kImplSource, 48, "TLGraphicsThreadLocalSystem is already initialized.");
  // Unless skipped, this check comes before the mode check, so without an allocator even mode 4
  // returns false instead of panicking.
  if (!skipAllocatorCheck && TLGlobalAllocatorSlots::GetAllocator() == nullptr) return false;
  if (mode > 3) TLPanic(kImplSource, 82, "");
  if (mode >= 2) return false;
  state->mode = mode;
  state->initialized = 1;
  return true;
}

}  // namespace

GraphicsThreadState* GetThreadState() { return g_state.Get(); }

bool Initialize(tl_uint32 mode, bool skipAllocatorCheck) { return InitializeImpl(mode, skipAllocatorCheck); }

GraphicsThreadState* Finalize() {
  GraphicsThreadState* state = GetThreadState();
  state->initialized = 0;
  state->mode = 0;
  return state;
}

}  // namespace TLGraphicsThreadLocalSystem
