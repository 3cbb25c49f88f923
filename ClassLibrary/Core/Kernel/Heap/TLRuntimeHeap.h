// The run-time heap: the engine's default heap, over the platform's aligned
// allocation. It keeps no books (sizes and free bytes read as all bits set, block
// counts and sizes as 0), has no back end of its own and serialises its calls with a
// light mutex. TLGetRuntimeHeap builds it on first use; it lives until the process ends.
//
// In front of the platform each thread keeps a small cache of the small blocks it freed
// (TLThreadBlockCache.h), behind its own lock: a request of up to 1528 bytes with an
// alignment of at most 16 takes a cached block of at most 31 bytes more,
// without the heap's mutex. Every other request, a miss, and the blocks a cache gives
// back (above its bound, at the thread's end, when the platform refuses a request) go
// to the platform under the mutex. The heap reports nothing that the caches change.
// Under AddressSanitizer there are no caches (the sanitizer's allocator holds released
// blocks back itself).
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLKR {

class Win32RuntimeHeapImpl;
namespace detail {
class ThreadCacheSet;
struct ThreadBlockCache;
}  // namespace detail

template <class Heap>
class HeapAllocator;

template <>
class HeapAllocator<Win32RuntimeHeapImpl> : public TLAllocator {
 public:
  static constexpr TLAllocatorCapabilities kCapabilities = 0x3B;
  static constexpr tl_size kDefaultAlignment = 16;

  HeapAllocator();

  tl_int32 GetHeapId() override { return kRuntimeHeapId; }
  TLAllocatorCapabilities GetCapabilities(tl_uint32) override { return kCapabilities; }
  tl_uint32 GetSize() override { return 0xFFFFFFFFu; }
  tl_uint32 GetFreeBytes() override { return 0xFFFFFFFFu; }
  tl_uint32 GetLargestFreeBlock() override { return 0xFFFFFFFFu; }
  tl_uint32 CountBlocksInUse() override { return 0; }
  tl_uint32 GetBlockSize(void*) override { return 0; }
  void* Allocate(tl_size size) override { return AllocateAligned(size, kDefaultAlignment); }
  void* AllocateAligned(tl_size size, tl_size alignment) override;
  void* Reallocate(void* block, tl_size size) override {
    return ReallocateAligned(block, size, kDefaultAlignment);
  }
  void* ReallocateAligned(void* block, tl_size size, tl_size alignment) override;
  void Free(void* block) override;
  void FreeAll() override {}
  void* BackAllocate(tl_size size) override;
  void* BackAllocateAligned(tl_size size, tl_size alignment) override;
  void* BackReallocate(void* block, tl_size size) override;
  void* BackReallocateAligned(void* block, tl_size size, tl_size alignment) override;
  void BackFree(void* block) override;
  bool CheckHeap() override { return true; }
  bool IsValidBlock(void*) override { return true; }
  bool WalkBlocks(TLHeapBlockInfo*) override { return false; }
  void Lock() override { mutex_.Lock(kTLInfinite); }
  void Unlock() override { mutex_.Unlock(); }
  void* VerifyBlock(void*) override { return nullptr; }
  void FillBlock(void*, const void*, tl_uint32) override {}

 private:
  void* TakeCached(tl_size size, tl_size alignment);
  bool CacheFree(void* block);
  bool GiveBackCaches();
  static void ReleaseCache(void* context, detail::ThreadBlockCache& cache);

  HeapAllocator* impl_;
  TLUT::TLLifecycleAdapter<TLPlainLightMutex> mutex_;
  detail::ThreadCacheSet* caches_ = nullptr;
};

typedef HeapAllocator<Win32RuntimeHeapImpl> TLRuntimeHeap;

}  // namespace TLKR

// The run-time heap, built on first use under the singleton lock and never destroyed.
TLKR::TLAllocator* TLGetRuntimeHeap();

// The run-time heap's operations, each making sure the heap exists first.
void* TLRuntimeHeapAllocate(tl_size size);
void* TLRuntimeHeapAllocateAligned(tl_size size, tl_size alignment);
void* TLRuntimeHeapReallocate(void* block, tl_size size);
void* TLRuntimeHeapReallocateAligned(void* block, tl_size size, tl_size alignment);
void TLRuntimeHeapFree(void* block);
