// The kernel's defaults of the game's heap hooks, for programs that define none
// (weak definitions: the program's own ones win).
//   System heap: a static buffer of 262144 bytes.
//   Temporary heaps' parent: the run-time heap.
#include "ClassLibrary/Core/Kernel/Memory/TLHeapHooks.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"

namespace {
unsigned char g_defaultSystemHeap[262144];
}

__attribute__((weak)) void TLSystemHeapBufferHook(void** buffer, tl_uint32* size, tl_uint32* alignment) {
  *buffer = g_defaultSystemHeap;
  *size = sizeof(g_defaultSystemHeap);
  *alignment = 0;
}

__attribute__((weak)) TLKR::TLAllocator* TLTemporaryHeapParentHook() { return TLGetRuntimeHeap(); }
