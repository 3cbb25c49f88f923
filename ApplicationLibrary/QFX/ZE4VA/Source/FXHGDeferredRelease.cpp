/*
 * Holds memory back until enough frame submits have passed, then hands it to the release function
 * listed with it. Defer stamps each entry with the submit count, which OnSubmit advances before
 * looking for entries old enough.
 */
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDeferredRelease.h"

#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGEntityFactory.h"

namespace ZE4VA {

FXHGDeferredRelease::~FXHGDeferredRelease() { ReleaseAll(); }

void FXHGDeferredRelease::Defer(void* memory, ReleaseFunc release, void* context) {
  if (!memory || !release) return;
  entries_.push_back({memory, release, context, submits_});
}

void FXHGDeferredRelease::OnSubmit() {
  ++submits_;
  tl_size kept = 0;
  for (tl_size i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    // Listed at count 5, an entry stays at 6 (6 - 5 = 1) and goes at 7; the unsigned difference
    // holds when the counter wraps.
    if (submits_ - e.submit >= kSubmitsToWait) {
      e.release(e.memory, e.context);
    } else {
      entries_[kept++] = e;
    }
  }
  entries_.resize(kept);
}

void FXHGDeferredRelease::ReleaseAll() {
  // Released in listing order; a release that lists more is seen in the same call.
  for (tl_size i = 0; i < entries_.size(); ++i) entries_[i].release(entries_[i].memory, entries_[i].context);
  entries_.clear();
}

FXHGDrawParameterSlot* FXHGNewDrawParameterSlot() {
  void* memory = QFX::QfxAlloc(sizeof(FXHGDrawParameterSlot), alignof(FXHGDrawParameterSlot));
  return memory ? ::new (memory) FXHGDrawParameterSlot() : nullptr;
}

void FXHGFreeDrawParameterSlot(void* memory, void*) {
  auto* slot = static_cast<FXHGDrawParameterSlot*>(memory);
  FXHGReleaseDrawParameterSlot(slot);
  // Placement new made the slot, so its destructor is called by hand.
  slot->~FXHGDrawParameterSlot();
  QFX::QfxFree(slot, sizeof(FXHGDrawParameterSlot), alignof(FXHGDrawParameterSlot));
}

}  // namespace ZE4VA
