// The kernel's default system heap buffer, for programs that define none with
// TL_SET_SYSTEM_HEAP_SIZE (a weak definition: the program's own one wins).
#include "ClassLibrary/Core/Kernel/TLHeapHooks.h"

namespace {
unsigned char g_defaultSystemHeap[262144];
}

__attribute__((weak)) void TLSystemHeapBufferHook(void** buffer, tl_uint32* size, tl_uint32* alignment) {
  *buffer = g_defaultSystemHeap;
  *size = sizeof(g_defaultSystemHeap);
  *alignment = 0;
}
