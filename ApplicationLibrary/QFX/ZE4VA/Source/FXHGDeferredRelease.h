// Memory the graphics thread may still read (draw-parameter slots and their blocks,
// definitions a capsule lets go of, blocks a queued command names) is not freed when the
// main side is done with it: it goes to this release list, which frees it two frame
// submits later. A submit waits for the graphics thread to finish the frame before it,
// so by then no command of the frame that named the memory is left. Main thread only.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace ZE4VA {

struct FXHGDrawParameterSlot;

class FXHGDeferredRelease {
 public:
  typedef void (*ReleaseFunc)(void* memory, void* context);
  static constexpr tl_uint32 kSubmitsToWait = 2;

  FXHGDeferredRelease() = default;
  FXHGDeferredRelease(const FXHGDeferredRelease&) = delete;
  FXHGDeferredRelease& operator=(const FXHGDeferredRelease&) = delete;
  // Releases what is still listed: call it once the graphics thread is idle.
  ~FXHGDeferredRelease();

  // Lists the memory; release(memory, context) runs after kSubmitsToWait submits. Null
  // memory is not listed.
  void Defer(void* memory, ReleaseFunc release, void* context);
  // After each frame submit: releases what was listed kSubmitsToWait submits ago.
  void OnSubmit();
  // Releases everything listed now (the graphics thread must be idle).
  void ReleaseAll();
  tl_uint32 GetPendingCount() const { return static_cast<tl_uint32>(entries_.size()); }

 private:
  struct Entry {
    void* memory;
    ReleaseFunc release;
    void* context;
    tl_uint32 submit;
  };
  std::vector<Entry, TLKR::TLStdAllocator<Entry>> entries_;
  tl_uint32 submits_ = 0;
};

// A draw-parameter slot made on the effects library's small-object heap, and its
// release function for the list (the slot's blocks, then the slot).
FXHGDrawParameterSlot* FXHGNewDrawParameterSlot();
void FXHGFreeDrawParameterSlot(void* slot, void* context);

}  // namespace ZE4VA
