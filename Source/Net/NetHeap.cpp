/*
 * Keeps one process-wide heap pointer, looked up at each call; changing it affects later
 * allocations only, not existing blocks.
 */
#include "Source/Net/NetHeap.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace NS_ZARN {

namespace {
TLKR::TLAllocator* g_netHeap = nullptr;
}  // namespace

TLKR::TLAllocator* GetNetHeap() { return g_netHeap ? g_netHeap : TLGetDefaultHeap(); }
void SetNetHeap(TLKR::TLAllocator* heap) { g_netHeap = heap; }
bool HasOwnNetHeap() { return g_netHeap != nullptr; }

}  // namespace NS_ZARN
