// The effects library's process-wide state: start-up and shutdown, the three small-object
// pool holders, the library heap's allocation entry points and the action-handler
// switches. Start-up brackets the life of every effects manager, serializer and HG
// manager.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSmallObjectPool.h"

namespace QFX {

class FXActionHandlerProvider;

// Builds the three holders (each only when it is not built yet; the registry heap and
// the single-thread heap default to the first heap), initialises the model-appearance
// and object-creator registries on the registry heap and registers the built-in
// cluster emitters 28-32 and 117 and movements 55, 84 and 105. False when a holder could
// not be built or a step fails; nothing done before is undone.
bool FXSystemStartup(TLKR::TLAllocator* heap, tl_uint32 chunkSize, TLKR::TLAllocator* registryHeap,
                     TLKR::TLAllocator* singleThreadHeap);
// Shuts the registries down and destroys the built holders; nothing when not started.
void FXSystemShutdown();
bool FXIsSystemStarted();

// The holders; null while not built.
FXSystemHeap* FXGetSystemHeap();
FXInstanceHeap* FXGetInstanceHeap();
FXSingleThreadHeap* FXGetSingleThreadHeap();
// Has each built holder give its completely free chunks back to its parent heap.
void FXTrimSmallObjectHeaps();

// A block of the library's system heap (null when not started or none is left); freed
// with the same size (and alignment, 4 by default).
void* QfxAlloc(tl_size size, tl_size alignment = 4);
void QfxFree(void* block, tl_size size, tl_size alignment = 4);
// The system heap's parent heap (null when not started).
TLKR::TLAllocator* QfxGetSystemFallbackHeap();

// The basic action handlers create nothing while this is false (false at load).
void FXSetBasicActionHandlersEnabled(bool enabled);
bool FXAreBasicActionHandlersEnabled();

// The process-wide action-handler provider (null when none is installed; the basic
// action handler factory installs itself).
FXActionHandlerProvider* FXGetActionHandlerProvider();
void FXSetActionHandlerProvider(FXActionHandlerProvider* provider);

}  // namespace QFX
