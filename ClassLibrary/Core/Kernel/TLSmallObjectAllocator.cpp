#include "ClassLibrary/Core/Kernel/TLSmallObjectAllocator.h"

#include "ClassLibrary/Core/Kernel/TLRuntimeHeap.h"

TLKR::TLGlobalSmallObjectAllocator* TLGetGlobalSmallObjectAllocator() {
  // The parent becomes static heap 14 (TLGetGameHeapD) once the static heaps exist;
  // until then the run-time heap supplies the chunks.
  static TLKR::TLGlobalSmallObjectAllocator instance(TLGetRuntimeHeap(), 4096, 128, 8, 16);
  return &instance;
}

namespace {

// Builds the global allocator before the program entry.
struct GlobalSmallObjectAllocatorStarter {
  GlobalSmallObjectAllocatorStarter() { TLGetGlobalSmallObjectAllocator(); }
} g_starter;

}  // namespace
