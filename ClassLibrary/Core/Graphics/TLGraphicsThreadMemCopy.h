// The memory copy of the texture copy routines: a copy routine chosen by the
// calling thread's graphics copy mode (TLGraphicsThreadLocalSystem). Every mode
// copies plainly, so it behaves as a memory copy on every thread.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

// Copies n bytes from src to dest (the ranges must not overlap) and returns
// dest. A count of 0 touches neither range.
void* GraphicsThreadMemCopy(void* dest, const void* src, tl_uint32 n);
