// The heap the online play layer allocates its packets, queues and records from: the
// default heap until the program hands down its network heap.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace TLKR {
class TLAllocator;
}

namespace NS_ZARN {

TLKR::TLAllocator* GetNetHeap();
// Null goes back to the default heap.
void SetNetHeap(TLKR::TLAllocator* heap);
// The program handed down a heap of its own (whose free size the session watches).
bool HasOwnNetHeap();

// A new T on the online heap (null when it could not be allocated); freed with TLDelete.
template <typename T>
T* NetNew() {
  return new (alignof(T), GetNetHeap()) T();
}

}  // namespace NS_ZARN
