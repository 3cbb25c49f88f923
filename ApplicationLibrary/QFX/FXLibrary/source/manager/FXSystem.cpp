/*
 * Keeps the library's three pool holders in static storage and runs start-up and shutdown around
 * them. Start-up builds the holders first, then the two registries, then registers the built-in
 * creators; shutdown takes the registries down before the holders. The allocation functions go to
 * the system holder and give null or do nothing while it is not built. The action-handler switch
 * and provider are plain globals that start-up and shutdown do not set themselves.
 */
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"

#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXBuiltInCreators.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatorRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace QFX {

namespace {

// A holder in static storage with its own constructed flag.
template <class Holder>
struct HolderSlot {
  // Raw bytes, so loading the program constructs no holder and process exit destroys none; both
  // happen only through Build and Destroy.
  alignas(Holder) unsigned char storage[sizeof(Holder)];
  tl_uint8 constructed = 0;

  Holder* Get() { return constructed ? reinterpret_cast<Holder*>(storage) : nullptr; }
  // False when the holder could not build its allocator (it is then not kept).
  bool Build(TLKR::TLAllocator* heap, tl_uint32 chunkSize) {
    // A holder already built is kept, and the heap and chunk size of this call are ignored.
    if (constructed) return true;
    Holder* holder = new (storage) Holder(heap, chunkSize);
    // The constructor cannot report failure, so the missing allocator is the sign. With
    // constructed still 0, a later call may try again.
    if (!holder->GetAllocator()) {
      holder->~Holder();
      return false;
    }
    constructed = 1;
    return true;
  }
  void Destroy() {
    if (!constructed) return;
    reinterpret_cast<Holder*>(storage)->~Holder();
    constructed = 0;
  }
};

HolderSlot<FXSystemHeap> g_systemHeap;
HolderSlot<FXInstanceHeap> g_instanceHeap;
HolderSlot<FXSingleThreadHeap> g_singleThreadHeap;
bool g_basicActionHandlers = false;
FXActionHandlerProvider* g_provider = nullptr;

}  // namespace

bool FXSystemStartup(TLKR::TLAllocator* heap, tl_uint32 chunkSize, TLKR::TLAllocator* registryHeap,
                     TLKR::TLAllocator* singleThreadHeap) {
  if (!heap) return false;
  if (!registryHeap) registryHeap = heap;
  if (!singleThreadHeap) singleThreadHeap = heap;
  // A holder that cannot build its allocator fails the start-up (the holders already
  // built stay, as every later step's would).
  bool holders = g_systemHeap.Build(heap, chunkSize);
  // Build stands left of the && so that it runs even when an earlier holder failed.
  holders = g_instanceHeap.Build(registryHeap, chunkSize) && holders;
  holders = g_singleThreadHeap.Build(singleThreadHeap, chunkSize) && holders;
  if (!holders) {
    TLTrace("FXSystemStartup: a small-object heap could not be built");
    return false;
  }
  // A second start-up without a shutdown between returns false here: the holders count as built,
  // but the registry refuses a second map.
  if (!FXParticleAppearanceRegistry::Get().Initialize(registryHeap)) return false;
  if (!FXCreatorRegistry::GetInstance().Initialize(registryHeap)) return false;
  return FXRegisterBuiltInCreators();
}

void FXSystemShutdown() {
  FXCreatorRegistry::GetInstance().Shutdown();
  FXParticleAppearanceRegistry::Get().Finalize();
  g_systemHeap.Destroy();
  g_instanceHeap.Destroy();
  g_singleThreadHeap.Destroy();
}

// Looks only at the system holder, so it is also true after a start-up that built it and failed in
// a later step.
bool FXIsSystemStarted() { return g_systemHeap.constructed != 0; }

FXSystemHeap* FXGetSystemHeap() { return g_systemHeap.Get(); }
FXInstanceHeap* FXGetInstanceHeap() { return g_instanceHeap.Get(); }
FXSingleThreadHeap* FXGetSingleThreadHeap() { return g_singleThreadHeap.Get(); }

void FXTrimSmallObjectHeaps() {
  if (FXSystemHeap* h = g_systemHeap.Get()) h->Trim();
  if (FXInstanceHeap* h = g_instanceHeap.Get()) h->Trim();
  if (FXSingleThreadHeap* h = g_singleThreadHeap.Get()) h->Trim();
}

void* QfxAlloc(tl_size size, tl_size alignment) {
  FXSystemHeap* heap = g_systemHeap.Get();
  return heap ? heap->Allocate(size, alignment) : nullptr;
}

void QfxFree(void* block, tl_size size, tl_size alignment) {
  if (FXSystemHeap* heap = g_systemHeap.Get()) heap->Free(block, size, alignment);
}

TLKR::TLAllocator* QfxGetSystemFallbackHeap() {
  FXSystemHeap* heap = g_systemHeap.Get();
  // Hands out the heap beneath the pools, so what is taken from it bypasses them; a
  // default-constructed FXResourceSet draws its lists from here.
  return heap ? heap->GetHeap() : nullptr;
}

void FXSetBasicActionHandlersEnabled(bool enabled) { g_basicActionHandlers = enabled; }
bool FXAreBasicActionHandlersEnabled() { return g_basicActionHandlers; }

FXActionHandlerProvider* FXGetActionHandlerProvider() { return g_provider; }
// Only the pointer is stored and the last call wins, so a provider that is destroyed must first be
// replaced or set to null.
void FXSetActionHandlerProvider(FXActionHandlerProvider* provider) { g_provider = provider; }

}  // namespace QFX
