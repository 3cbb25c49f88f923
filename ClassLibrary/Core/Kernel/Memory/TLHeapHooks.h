// Hooks the game supplies to the kernel's heaps.
//
// The system heap's buffer: a program defines it once, at namespace scope, with
//   TL_SET_SYSTEM_HEAP_SIZE(bytes, alignment)
// which gives a static zero-filled array. Without it the kernel's own default
// (262144 bytes) is used. The heap manager asks for it once, when it initialises;
// only the buffer and the size are used.
//
// The temporary heaps' parent: the allocator from which every thread's temporary
// heap takes its block (Allocate) and to which it returns it (Free).
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"

void TLSystemHeapBufferHook(void** buffer, tl_uint32* size, tl_uint32* alignment);

TLKR::TLAllocator* TLTemporaryHeapParentHook();

#define TL_SET_SYSTEM_HEAP_SIZE(bytes, align)                                     \
  alignas(align) static unsigned char tl_systemHeapBuffer[(bytes)];              \
  void TLSystemHeapBufferHook(void** buffer, tl_uint32* size, tl_uint32* alignment) { \
    *buffer = tl_systemHeapBuffer;                                               \
    *size = (bytes);                                                             \
    *alignment = (align);                                                        \
  }
