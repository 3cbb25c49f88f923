#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "ClassLibrary/Core/Kernel/Heap/TLThreadBlockCache.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Util/TLSingleton.h"
#include "Platform/Win32/Win32AlignedMemory.h"

namespace TLKR {

namespace {
// Heap requests are 32-bit: anything larger fails.
constexpr tl_size kLargestRequest = 0xFFFFFFFFu;

using detail::CacheGuard;
using detail::ThreadBlockCache;

// Blocks asked for with 16 to 1528 bytes, starting on 16 bytes, are cached, binned by
// 8 bytes of size: a cached block keeps its link and a mark in its first 16 bytes.
constexpr tl_size kCacheAlignment = 16;
constexpr tl_size kGranule = 8;
constexpr tl_size kSmallestCached = 16;
constexpr tl_size kLargestCached = (ThreadBlockCache::kBins - 1) * kGranule;
constexpr tl_uint32 kCacheBytes = 64 * 1024;  // a thread's cache is trimmed above this
constexpr tl_uint32 kBatch = 32;              // blocks given back per hold of the mutex

// A cached block carries the caches' mark in its second word, so that a second release
// of it is seen.
std::uintptr_t& MarkWord(void* block) { return ThreadBlockCache::MarkWord(block); }
std::uintptr_t MarkOf(void* block) { return ThreadBlockCache::MarkOf(block); }

// The size a block was asked for when the cache may hold it, else 0.
tl_size CacheableSize(void* block) {
  if ((reinterpret_cast<std::uintptr_t>(block) & (kCacheAlignment - 1)) != 0) return 0;
  const tl_size size = _aligned_msize(block, kCacheAlignment, 0);
  return size >= kSmallestCached && size <= kLargestCached ? size : 0;
}
tl_uint32 BinOf(tl_size size) { return static_cast<tl_uint32>(size / kGranule); }
tl_uint32 BytesOf(tl_uint32 bin) { return static_cast<tl_uint32>(bin * kGranule); }

// Takes the largest cached block out (the cache held); null when it is empty.
void* PopLargest(ThreadBlockCache& cache) {
  const tl_uint32 bin = cache.HighestBin();
  if (bin == ThreadBlockCache::kBins) return nullptr;
  void* block = cache.Pop(bin, BytesOf(bin));
  MarkWord(block) = 0;
  return block;
}

// Gives everything a cache holds back to the platform (the heap's mutex and the cache held).
void Empty(ThreadBlockCache& cache) {
  while (void* block = PopLargest(cache)) _aligned_free(block);
}

}  // namespace

HeapAllocator<Win32RuntimeHeapImpl>::HeapAllocator() : impl_(this) {
  // The heap is never destroyed; neither is its cache set. Without one it serves
  // every request through the platform.
#if defined(__SANITIZE_ADDRESS__)
  // Under AddressSanitizer the platform's allocator holds a released block back before it
  // serves it again, so that a late use of it is caught; a cache handing the block straight
  // back would defeat that (and hide a stale pointer that happens to match a new block).
  return;
#endif
  if (void* memory = std::malloc(sizeof(detail::ThreadCacheSet))) {
    caches_ = new (memory) detail::ThreadCacheSet(&ReleaseCache, this);
  }
}

void* HeapAllocator<Win32RuntimeHeapImpl>::TakeCached(tl_size size, tl_size alignment) {
  if (caches_ == nullptr || size == 0 || size > kLargestCached) return nullptr;
  if (alignment == 0 || alignment > kCacheAlignment || (alignment & (alignment - 1)) != 0) return nullptr;
  ThreadBlockCache* cache = caches_->Mine();
  if (cache == nullptr) return nullptr;
  // Every block of bin b or above was asked for with at least b granules.
  tl_uint32 first = static_cast<tl_uint32>((size + kGranule - 1) / kGranule);
  if (first < BinOf(kSmallestCached)) first = BinOf(kSmallestCached);
  void* block;
  {
    CacheGuard hold(*cache);
    const tl_uint32 bin = cache->FindBin(first, first + 3);
    if (bin == ThreadBlockCache::kBins) return nullptr;
    block = cache->Pop(bin, BytesOf(bin));
  }
  MarkWord(block) = 0;
  return block;
}

bool HeapAllocator<Win32RuntimeHeapImpl>::CacheFree(void* block) {
  if (caches_ == nullptr || block == nullptr) return false;
  const tl_size size = CacheableSize(block);
  if (size == 0) return false;
  if (MarkWord(block) == MarkOf(block)) {
    // Released again while cached: out of every cache, then to the platform once per
    // release, so that the platform sees the second one as it always has. A block that
    // no cache holds merely happens to carry the mark in its contents: released once,
    // into this thread's cache like any other.
    TLScopedLock lock(mutex_);
    bool cached = false;
    caches_->ForEach([&](ThreadBlockCache& cache) {
      if (cache.Remove(BinOf(size), block, BytesOf(BinOf(size)))) {
        MarkWord(block) = 0;
        cached = true;
      }
    });
    if (cached) {
      _aligned_free(block);
      _aligned_free(block);
      return true;
    }
  }
  ThreadBlockCache* cache = caches_->Mine();
  if (cache == nullptr) return false;
  {
    CacheGuard hold(*cache);
    MarkWord(block) = MarkOf(block);
    cache->Push(BinOf(size), block, BytesOf(BinOf(size)));
    if (cache->heldBytes <= kCacheBytes) return true;
  }
  // Above its bound the cache gives its largest blocks back until it is a quarter below it.
  for (;;) {
    void* blocks[kBatch];
    tl_uint32 count = 0;
    bool more;
    {
      CacheGuard hold(*cache);
      while (count < kBatch && cache->heldBytes > kCacheBytes / 4 * 3) blocks[count++] = PopLargest(*cache);
      more = cache->heldBytes > kCacheBytes / 4 * 3;
    }
    TLScopedLock lock(mutex_);
    for (tl_uint32 i = 0; i < count; ++i) _aligned_free(blocks[i]);
    if (!more) return true;
  }
}

bool HeapAllocator<Win32RuntimeHeapImpl>::GiveBackCaches() {
  bool any = false;
  if (caches_ == nullptr) return false;
  caches_->ForEach([&](ThreadBlockCache& cache) {
    if (cache.Empty()) return;
    any = true;
    Empty(cache);
  });
  return any;
}

void HeapAllocator<Win32RuntimeHeapImpl>::ReleaseCache(void* context, ThreadBlockCache& cache) {
  HeapAllocator* self = static_cast<HeapAllocator*>(context);
  TLScopedLock lock(self->mutex_);
  CacheGuard hold(cache);
  Empty(cache);
}

void* HeapAllocator<Win32RuntimeHeapImpl>::AllocateAligned(tl_size size, tl_size alignment) {
  if (size > kLargestRequest) return nullptr;
  if (void* block = TakeCached(size, alignment)) return block;
  // A block the cache may take later starts on 16 bytes, whatever smaller alignment it
  // was asked for, and fills its last granule, so that the same request finds it again.
  const bool cacheable = size >= kSmallestCached && size <= kLargestCached && alignment != 0 &&
                         alignment <= kCacheAlignment && (alignment & (alignment - 1)) == 0;
  const tl_size platformSize = cacheable ? (size + kGranule - 1) & ~(kGranule - 1) : size;
  const tl_size platformAlignment = cacheable ? kCacheAlignment : alignment;
  TLScopedLock lock(mutex_);
  void* block = _aligned_malloc(platformSize, platformAlignment);
  // Blocks the caches hold are the platform's again before a request is refused.
  if (block == nullptr && size != 0 && GiveBackCaches()) block = _aligned_malloc(platformSize, platformAlignment);
  return block;
}

void* HeapAllocator<Win32RuntimeHeapImpl>::ReallocateAligned(void* block, tl_size size, tl_size alignment) {
  if (size > kLargestRequest) return nullptr;
  if (block == nullptr && size == 0) return nullptr;  // the reallocation contract
  TLScopedLock lock(mutex_);
  return _aligned_realloc(block, size, alignment);
}

void HeapAllocator<Win32RuntimeHeapImpl>::Free(void* block) {
  if (CacheFree(block)) return;
  TLScopedLock lock(mutex_);
  _aligned_free(block);
}

void* HeapAllocator<Win32RuntimeHeapImpl>::BackAllocate(tl_size size) {
  TLScopedLock lock(mutex_);
  return impl_->Allocate(size);
}

void* HeapAllocator<Win32RuntimeHeapImpl>::BackAllocateAligned(tl_size size, tl_size alignment) {
  TLScopedLock lock(mutex_);
  return impl_->AllocateAligned(size, alignment);
}

void* HeapAllocator<Win32RuntimeHeapImpl>::BackReallocate(void* block, tl_size size) {
  TLScopedLock lock(mutex_);
  return impl_->Reallocate(block, size);
}

void* HeapAllocator<Win32RuntimeHeapImpl>::BackReallocateAligned(void* block, tl_size size, tl_size alignment) {
  TLScopedLock lock(mutex_);
  return impl_->ReallocateAligned(block, size, alignment);
}

void HeapAllocator<Win32RuntimeHeapImpl>::BackFree(void* block) {
  TLScopedLock lock(mutex_);
  impl_->Free(block);
}

}  // namespace TLKR

TLKR::TLAllocator* TLGetRuntimeHeap() { return TLUT::TLSingleton<TLKR::TLRuntimeHeap>::GetInstance(); }

void* TLRuntimeHeapAllocate(tl_size size) { return TLGetRuntimeHeap()->Allocate(size); }
void* TLRuntimeHeapAllocateAligned(tl_size size, tl_size alignment) {
  return TLGetRuntimeHeap()->AllocateAligned(size, alignment);
}
void* TLRuntimeHeapReallocate(void* block, tl_size size) { return TLGetRuntimeHeap()->Reallocate(block, size); }
void* TLRuntimeHeapReallocateAligned(void* block, tl_size size, tl_size alignment) {
  return TLGetRuntimeHeap()->ReallocateAligned(block, size, alignment);
}
void TLRuntimeHeapFree(void* block) { TLGetRuntimeHeap()->Free(block); }
