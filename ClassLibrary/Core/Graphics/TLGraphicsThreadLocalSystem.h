// The graphics layer's per-thread record: whether the calling thread's graphics
// thread-local system is initialised, and its copy mode. The graphics device
// initialises it on the thread that creates the device and finalises it there.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLGraphicsThreadLocalSystem {

struct GraphicsThreadState {
  tl_uint8 initialized;
  tl_uint32 mode;  // the copy mode, 0 or 1 once initialised
};

// The calling thread's record, zeroed on the thread's first use.
GraphicsThreadState* GetThreadState();
inline GraphicsThreadState* Get() { return GetThreadState(); }

// Panics when the calling thread's record is already initialised. Unless
// skipAllocatorCheck is set, fails when no default graphics allocator is set
// (TLGlobalAllocatorSlots). Modes 0 and 1 are stored and the record marked
// initialised; modes 2 and 3 fail; a mode above 3 panics.
bool Initialize(tl_uint32 mode, bool skipAllocatorCheck);
// Clears the calling thread's record and returns it.
GraphicsThreadState* Finalize();

}  // namespace TLGraphicsThreadLocalSystem
