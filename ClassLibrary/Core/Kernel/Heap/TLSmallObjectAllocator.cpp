// Not in a unity build: its start-up object must come into a program only with the
// allocator itself (in a unit it would build the allocator in every program using the heaps).
#include "ClassLibrary/Core/Kernel/Heap/TLSmallObjectAllocator.h"

#include "ClassLibrary/Core/Kernel/Heap/TLStaticHeap.h"

TLKR::TLGlobalSmallObjectAllocator* TLGetGlobalSmallObjectAllocator() {
  // Chunks come from static heap 14 (the heap TLGetGameHeapD reaches), created here
  // if nothing used it before.
  static TLKR::TLGlobalSmallObjectAllocator instance(TLKR::TLGameHeap14::GetAllocator(), 4096, 128, 8, 16);
  return &instance;
}

namespace {

// Builds the global allocator before the program entry.
struct GlobalSmallObjectAllocatorStarter {
  GlobalSmallObjectAllocatorStarter() { TLGetGlobalSmallObjectAllocator(); }
} g_starter;

}  // namespace
