/*
 * Routes allocation and release requests to a TLAllocator. The heap-taking forms of new and delete
 * are thin wrappers over TLAllocate, TLAllocateUnaligned and TLDeallocateToHeap, while
 * TLDeallocate gets no heap and looks the owner up by address. One atomic pointer, shared by all
 * threads, holds the replacement heap for containers, which the default traits read on every call.
 */
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

#include <atomic>

#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/System/TLPanic.h"

void* TLAllocate(tl_size size, tl_size alignment, TLKR::TLAllocator* heap) {
  return heap ? heap->AllocateAligned(size, alignment) : nullptr;
}

void* TLAllocateUnaligned(tl_size size, TLKR::TLAllocator* heap) { return heap ? heap->Allocate(size) : nullptr; }

void TLDeallocateToHeap(void* block, tl_size, TLKR::TLAllocator* heap) { TLDeallocateToHeap(block, heap); }

void TLDeallocateToHeap(void* block, TLKR::TLAllocator* heap) {
  if (!block) return;
  if (!heap) TLPanic("ClassLibrary/Core/Kernel/Source/TLNew", 79, "Heap not found for releasing buffer.");
  heap->Free(block);
}

void TLDeallocate(void* block) {
  if (!block) return;
  // Needs no null test, since an address outside every area resolves to the run-time heap.
  TLFindHeapOfBuffer(block)->Free(block);
}

TLKR::TLAllocator* TLGetDefaultHeap() { return TLGetRuntimeHeap(); }

namespace {
std::atomic<TLKR::TLAllocator*> g_defaultContainerHeap{nullptr};
}

// Containers built earlier keep their heap, because TLStdAllocator stores the pointer at
// construction.
void TLSetDefaultContainerHeap(TLKR::TLAllocator* heap) { g_defaultContainerHeap.store(heap); }

TLKR::TLAllocator* TLKR::TLDefaultMemoryAllocTraits::GetAllocator() {
  TLKR::TLAllocator* heap = g_defaultContainerHeap.load(std::memory_order_acquire);
  if (heap) return heap;
  // Fetched on the first call that finds no replacement, then reused whenever the replacement is
  // null.
  static TLKR::TLAllocator* const defaultHeap = TLGetDefaultHeap();
  return defaultHeap;
}

// Being noexcept makes the new expression test for null before it runs the constructor.
void* operator new(std::size_t size, tl_size alignment, TLKR::TLAllocator* heap) noexcept {
  return TLAllocate(size, alignment, heap);
}
void* operator new[](std::size_t size, tl_size alignment, TLKR::TLAllocator* heap) noexcept {
  return TLAllocate(size, alignment, heap);
}
void* operator new(std::size_t size, TLKR::TLAllocator* heap) noexcept { return TLAllocateUnaligned(size, heap); }
void* operator new[](std::size_t size, TLKR::TLAllocator* heap) noexcept { return TLAllocateUnaligned(size, heap); }
// The language calls these forms only when a constructor throws inside the matching new
// expression; a plain delete expression never reaches them.
void operator delete(void* block, tl_size alignment, TLKR::TLAllocator* heap) noexcept {
  TLDeallocateToHeap(block, alignment, heap);
}
void operator delete[](void* block, tl_size alignment, TLKR::TLAllocator* heap) noexcept {
  TLDeallocateToHeap(block, alignment, heap);
}
void operator delete(void* block, TLKR::TLAllocator* heap) noexcept { TLDeallocateToHeap(block, heap); }
void operator delete[](void* block, TLKR::TLAllocator* heap) noexcept { TLDeallocateToHeap(block, heap); }
