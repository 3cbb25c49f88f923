// Pools of fixed-size blocks, one per size step between a minimum and a maximum object
// size, over a parent allocator. A request picks the smallest pool whose blocks hold
// its size rounded up to its alignment; anything larger goes to the parent. The
// caller frees with the same size and alignment it allocated with: the pool is found
// from them, not from the block.
//
// ThreadingPolicy::SyncObject guards every pool operation (a light mutex for the
// multi-threading policy, nothing for the single-threading one); requests passed to
// the parent are not under it.
//
// The multi-threaded allocator keeps a small cache of blocks per thread and pool in
// front of the pools (TLThreadBlockCache.h): a free puts the block in the thread's
// cache, a request takes one from it, and the pools' lock is taken only to refill a
// cache or to trim it. A refill takes blocks from a chunk the thread owns in that pool
// (TLFixedAllocator::AllocateOwned): the first unowned chunk with free blocks, or a new
// one, becomes the thread's until it is full, so that the blocks of one chunk go to one
// thread and neighbouring blocks in a cache line are not written by several threads.
// A refill stops at the end of the owned chunk (never a new chunk beyond the one a
// request needs). A block freed by another thread goes to that thread's cache and, when
// its bin is full, back into its chunk under the pools' lock, as any free does; a
// thread's owned chunks are given up when its cache is given back (a thread's end,
// GetPool, ReleaseFreeChunks, FlushCaches, a failed request). A block enters a cache only once its pool's chunks are
// known to hold it: the pool looks the block up under the lock the first time a thread
// frees into one of its chunks, and the thread remembers that chunk's range until some
// pool gives a chunk back to the parent. A pointer that no chunk of the pool named by
// the free's size holds (a block of another size, a pointer outside every chunk) goes to
// the pool at once, which reports it as it does without the caches. Cached blocks count
// as in use in their pool; GetPool, ReleaseFreeChunks and a failed request first give
// every cache back to the pools.
//
// The engine's global instance (TLGetGlobalSmallObjectAllocator) is multi-threaded,
// with chunks of 4096 bytes and pools of 16 to 128 bytes in steps of 16.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <type_traits>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLFixedAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLThreadBlockCache.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSyncObject.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLKR {

template <class ThreadingPolicy>
class TLSmallObjectAllocator {
 public:
  typedef typename ThreadingPolicy::SyncObject SyncObject;

  TLSmallObjectAllocator(TLAllocator* parent, tl_uint32 chunkBytes, tl_uint32 maxObjectSize, tl_uint32 minObjectSize,
                         tl_uint32 step)
      : chunkBytes_(chunkBytes), maxObjectSize_(maxObjectSize), step_(step), parent_(parent),
        caches_(&ReleaseCache, this) {
    minObjectSize_ = minObjectSize < 4 ? 4 : minObjectSize;
    if (step == 0) {
      step = 1;
    } else if ((step & (step - 1)) != 0) {
      step = 16;
    }
    tl_uint32 effective = (step < 4 ? 4 : step) & ~tl_uint32(1);
    stepShift_ = 0;
    while ((tl_uint32(1) << stepShift_) < effective) ++stepShift_;
    poolCount_ = ((maxObjectSize_ - minObjectSize_) >> stepShift_) + 1;
    void* memory = parent_ ? parent_->AllocateAligned(sizeof(TLFixedAllocator) * poolCount_, alignof(TLFixedAllocator))
                           : nullptr;
    if (memory == nullptr) {
      TLPanic("ClassLibrary/Core/Kernel/Source/TLSmallObjectAllocator", __LINE__,
              "failed to allocate the pools of a small-object allocator.");
    }
    pools_ = static_cast<TLFixedAllocator*>(memory);
    for (tl_uint32 i = 0; i < poolCount_; ++i) {
      tl_uint32 blockSize = maxObjectSize_ - (i << stepShift_);
      new (&pools_[i]) TLFixedAllocator(parent_, blockSize, chunkBytes_, blockSize & (~blockSize + 1));
    }
    // The cached pools: a leading run whose blocks hold the cache's link and whose size
    // the fast paths work out from the bin without reading the pool.
    cacheableBins_ = 0;
    if (poolCount_ <= detail::ThreadBlockCache::kBins) {
      while (cacheableBins_ < poolCount_ && pools_[cacheableBins_].GetBlockSize() >= sizeof(void*) &&
             pools_[cacheableBins_].GetBlockSize() == BlockSizeOf(cacheableBins_))
        ++cacheableBins_;
    }
  }

  virtual ~TLSmallObjectAllocator() {
    caches_.Close();
    for (tl_uint32 i = 0; i < poolCount_; ++i) {
      pools_[i].Destroy();
      pools_[i].~TLFixedAllocator();
    }
    parent_->Free(pools_);
  }

  TLSmallObjectAllocator(const TLSmallObjectAllocator&) = delete;
  TLSmallObjectAllocator& operator=(const TLSmallObjectAllocator&) = delete;

  // The checks and the choice between the pools and the parent are inline; a pool's
  // side is a call of its own, so that a request the parent serves goes to it without
  // saving the registers a pool's side needs.
  [[gnu::always_inline]] void* AllocateAligned(tl_size size, tl_size alignment) {
    if (alignment == 0 || (alignment & (alignment - 1)) != 0) BadAlignment();
    if (size == 0) ZeroSize();
    TLFixedAllocator* pool = FindPool(size, alignment);
    if (pool == nullptr) return parent_->AllocateAligned(size, alignment);
    return PoolAllocate(pool);
  }
  void* Allocate(tl_size size) { return AllocateAligned(size, 4); }
  void* AllocateDefaultAlign(tl_size size) { return AllocateAligned(size, 4); }

  [[gnu::always_inline]] void Free(void* block, tl_size size, tl_size alignment) {
    if (block == nullptr) return;
    TLFixedAllocator* pool = FindPool(size, alignment);
    if (pool == nullptr) {
      parent_->Free(block);
      return;
    }
    FreeToPool(pool, block);
  }
  void Free(void* block, tl_size size) { Free(block, size, 4); }
  void FreeSized(void* block, tl_size size) { Free(block, size, 4); }
  void FreeSizedAligned(void* block, tl_size size, tl_size alignment) { Free(block, size, alignment); }

  void ReleaseFreeChunks() {
    TLScopedLock hold(lock_);
    GiveBackCaches();
    for (tl_uint32 i = 0; i < poolCount_; ++i) pools_[i].ReleaseFreeChunks();
    ForgetChunks();
  }

  TLAllocator* GetFallbackHeap() const { return parent_; }

  tl_uint32 GetPoolCount() const { return poolCount_; }
  // A pool with every thread's cached blocks given back to it.
  // Its caller may change the pool's chunks: the caches forget the ranges they knew.
  TLFixedAllocator& GetPool(tl_uint32 index) {
    TLScopedLock hold(lock_);
    GiveBackCaches();
    ForgetChunks();
    return pools_[index];
  }
  // Gives every thread's cached blocks back to their pools, and their owned chunks up.
  void FlushCaches() {
    TLScopedLock hold(lock_);
    GiveBackCaches();
  }
  // The pool that serves a request, or null when the parent serves it.
  TLFixedAllocator* FindPool(tl_size size, tl_size alignment) {
    if (alignment == 0) alignment = 1;
    // (Compared before rounding, which would wrap around for a size near the top.)
    if (size > maxObjectSize_) return nullptr;
    tl_size rounded = (size + alignment - 1) & ~(alignment - 1);
    if (rounded > maxObjectSize_) return nullptr;
    tl_size index = (maxObjectSize_ - rounded) >> stepShift_;
    if (index > poolCount_ - 1) index = poolCount_ - 1;
    return &pools_[index];
  }

 private:
  static constexpr bool kCached = std::is_same_v<ThreadingPolicy, TLMultiThreadingPolicy>;
  static constexpr tl_uint32 kRefill = 8;     // blocks a refill brings, at most
  // Blocks of one pool a cache holds, at most. A full bin gives half its blocks back to
  // their chunks, where other threads' refills take them: the rarer that is, the fewer
  // lines hold blocks of several threads (on four threads of the mixed bench, 64 here
  // left a fifth more time per operation on the pools' side).
  static constexpr tl_uint32 kBinLimit = 256;

  [[noreturn, gnu::noinline, gnu::cold]] static void BadAlignment() {
    TLPanic("ClassLibrary/Core/Kernel/Source/TLSmallObjectAllocator", __LINE__, "align size is invalid.");
  }
  [[noreturn, gnu::noinline, gnu::cold]] static void ZeroSize() {
    TLPanic("ClassLibrary/Core/Kernel/Source/TLSmallObjectAllocator", __LINE__, "Block size must be bigger than 0.");
  }
  // A pool's side. The cache's hit calls nothing that returns into it (the thread's cache
  // from its preferred slot, taken only when nobody claims it), so that it saves no
  // registers; anything else takes the slow path, which looks up and waits.
  [[gnu::noinline]] void* PoolAllocate(TLFixedAllocator* pool) {
    if constexpr (kCached) {
      if (Cacheable(*pool)) {
        const tl_uint32 bin = BinOf(pool);
        detail::ThreadBlockCache* cache = caches_.Quick();
        if (cache != nullptr && cache->TryLock()) {
          if (cache->heads[bin] != nullptr) {
            void* block = cache->Pop(bin, BlockSizeOf(bin));
            cache->Unlock();
            return block;
          }
          cache->Unlock();
          return MissAllocate(pool, cache, bin);
        }
        return SlowAllocate(pool);
      }
    }
    return LockedAllocate(pool);
  }
  [[gnu::noinline]] void* SlowAllocate(TLFixedAllocator* pool) { return CachedAllocate(pool); }
  [[gnu::noinline]] void FreeToPool(TLFixedAllocator* pool, void* block) {
    if constexpr (kCached) {
      if (Cacheable(*pool)) {
        const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
        if (start >= servedLo_.load(std::memory_order_relaxed) && start < servedHi_.load(std::memory_order_relaxed)) {
          detail::ThreadBlockCache* cache = caches_.Quick();
          if (cache != nullptr && cache->TryLock()) {
            const tl_uint32 bin = BinOf(pool);
            const bool known = cache->Knows(start, bin, chunkEpochs_[bin].load(std::memory_order_acquire));
            if (known && cache->counts[bin] < kBinLimit) {
              cache->Push(bin, block, BlockSizeOf(bin));
              cache->Unlock();
              return;
            }
            cache->Unlock();
            return LockedCachedFreeOrPool(pool, block, cache, bin, known);
          }
          return SlowFree(pool, block);
        }
      }
    }
    LockedFree(pool, block);
  }
  [[gnu::noinline]] void SlowFree(TLFixedAllocator* pool, void* block) {
    if (!CachedFree(pool, block)) LockedFree(pool, block);
  }
  [[gnu::noinline]] void LockedCachedFreeOrPool(TLFixedAllocator* pool, void* block, detail::ThreadBlockCache* cache,
                                                tl_uint32 bin, bool known) {
    if (!LockedCachedFree(pool, block, cache, bin, known)) LockedFree(pool, block);
  }
  [[gnu::noinline]] void* LockedAllocate(TLFixedAllocator* pool) {
    TLScopedLock hold(lock_);
    return pool->Allocate();
  }
  [[gnu::noinline]] void LockedFree(TLFixedAllocator* pool, void* block) {
    TLScopedLock hold(lock_);  // a panic on a lost block leaves the lock free
    PoolFree(*pool, block);
  }

  // A pool's blocks are cached when they hold the cache's link. The fast paths read no
  // pool: the pools change under the lock, so their lines move between threads.
  bool Cacheable(const TLFixedAllocator& pool) const { return BinOf(&pool) < cacheableBins_; }
  tl_uint32 BlockSizeOf(tl_uint32 bin) const { return maxObjectSize_ - (bin << stepShift_); }
  tl_uint32 BinOf(const TLFixedAllocator* pool) const { return static_cast<tl_uint32>(pool - pools_); }

  // A pool's request with the look-up of the thread's cache and the wait for a claimer.
  void* CachedAllocate(TLFixedAllocator* pool) {
    detail::ThreadBlockCache* cache = caches_.Mine();
    const tl_uint32 bin = BinOf(pool);
    if (cache != nullptr) {
      detail::CacheGuard mine(*cache);
      if (cache->heads[bin] != nullptr) return cache->Pop(bin, BlockSizeOf(bin));
    }
    return MissAllocate(pool, cache, bin);
  }
  [[gnu::noinline]] void* MissAllocate(TLFixedAllocator* pool, detail::ThreadBlockCache* cache, tl_uint32 bin) {
    TLScopedLock hold(lock_);
    if (cache == nullptr) {
      void* block = pool->Allocate();
      if (block == nullptr && GiveBackCaches()) block = pool->Allocate();
      if (block != nullptr) Served(block, pool->GetBlockSize());
      return block;
    }
    void* block = OwnedAllocate(*pool, *cache, bin);
    if (block == nullptr && GiveBackCaches()) block = OwnedAllocate(*pool, *cache, bin);
    if (block == nullptr) return nullptr;
    Served(block, pool->GetBlockSize());
    // Refill from what is left of the thread's own chunk.
    detail::CacheGuard mine(*cache);
    for (tl_uint32 i = 1; i < kRefill && cache->chunks[bin] != nullptr; ++i) {
      void* more = OwnedAllocate(*pool, *cache, bin);
      Served(more, pool->GetBlockSize());
      cache->Push(bin, more, BlockSizeOf(bin));
    }
    return block;
  }
  // A block from the chunk the cache's thread owns in the pool (the pools' lock held).
  static void* OwnedAllocate(TLFixedAllocator& pool, detail::ThreadBlockCache& cache, tl_uint32 bin) {
    TLFixedAllocator::ChunkTrailer* owned = static_cast<TLFixedAllocator::ChunkTrailer*>(cache.chunks[bin]);
    void* block = pool.AllocateOwned(owned);
    cache.chunks[bin] = owned;
    return block;
  }
  // Widens the range of handed-out blocks (the pools' lock held).
  void Served(void* block, tl_uint32 size) {
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
    if (start < servedLo_.load(std::memory_order_relaxed)) servedLo_.store(start, std::memory_order_relaxed);
    if (start + size > servedHi_.load(std::memory_order_relaxed))
      servedHi_.store(start + size, std::memory_order_relaxed);
  }
  // Puts a freed block in this thread's cache; false when the pool is to take it under
  // the lock (no cache, or no chunk of the pool holds the block: the pool reports it).
  bool CachedFree(TLFixedAllocator* pool, void* block) {
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
    if (start < servedLo_.load(std::memory_order_relaxed) || start >= servedHi_.load(std::memory_order_relaxed))
      return false;
    detail::ThreadBlockCache* cache = caches_.Mine();
    if (cache == nullptr) return false;
    const tl_uint32 bin = BinOf(pool);
    bool known;
    {
      detail::CacheGuard mine(*cache);
      known = cache->Knows(start, bin, chunkEpochs_[bin].load(std::memory_order_acquire));
      if (known && cache->counts[bin] < kBinLimit) {
        cache->Push(bin, block, BlockSizeOf(bin));
        return true;
      }
    }
    return LockedCachedFree(pool, block, cache, bin, known);
  }
  [[gnu::noinline]] bool LockedCachedFree(TLFixedAllocator* pool, void* block, detail::ThreadBlockCache* cache,
                                          tl_uint32 bin, bool known) {
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
    // A chunk this thread has not freed into yet, or a full bin: under the pools' lock.
    // (A block in a known chunk is in use there, so that chunk stays while this runs.)
    TLScopedLock hold(lock_);
    if (!known) {
      const void* chunkStart;
      const void* chunkEnd;
      if (!pool->FindChunk(block, &chunkStart, &chunkEnd)) return false;
      detail::CacheGuard mine(*cache);
      cache->Learn(start, reinterpret_cast<std::uintptr_t>(chunkStart), reinterpret_cast<std::uintptr_t>(chunkEnd),
                   bin, chunkEpochs_[bin].load(std::memory_order_relaxed));
    }
    detail::CacheGuard mine(*cache);
    // A full bin gives half its blocks back.
    if (cache->counts[bin] >= kBinLimit) {
      while (cache->counts[bin] > kBinLimit / 2) PoolFree(*pool, cache->Pop(bin, BlockSizeOf(bin)));
    }
    cache->Push(bin, block, BlockSizeOf(bin));
    return true;
  }
  // A pool's free (the pools' lock held); a chunk it gives back to the parent may come
  // back as another pool's, so the caches forget the chunks they knew of that pool.
  void PoolFree(TLFixedAllocator& pool, void* block) {
    const tl_uint32 chunks = pool.CountChunks();
    pool.Free(block);
    if (pool.CountChunks() != chunks) ForgetChunks(BinOf(&pool));
  }
  void ForgetChunks(tl_uint32 bin) {
    if constexpr (kCached) {
      if (bin < detail::ThreadBlockCache::kBins) chunkEpochs_[bin].fetch_add(1, std::memory_order_release);
    }
  }
  void ForgetChunks() {
    for (tl_uint32 i = 0; i < poolCount_; ++i) ForgetChunks(i);
  }
  // Every block of a cache back to its pool, and the chunks its thread owns given up
  // (the pools' lock and the cache's held); true when there was anything to give.
  bool Empty(detail::ThreadBlockCache& cache) {
    bool any = cache.held != 0;
    while (cache.held != 0) {
      const tl_uint32 bin = cache.HighestBin();
      PoolFree(pools_[bin], cache.Pop(bin, BlockSizeOf(bin)));
    }
    if constexpr (kCached) {
      for (tl_uint32 bin = 0; bin < poolCount_ && bin < detail::ThreadBlockCache::kBins; ++bin) {
        if (cache.chunks[bin] == nullptr) continue;
        any = true;
        const tl_uint32 chunks = pools_[bin].CountChunks();
        pools_[bin].Disown(static_cast<TLFixedAllocator::ChunkTrailer*>(cache.chunks[bin]));
        cache.chunks[bin] = nullptr;
        if (pools_[bin].CountChunks() != chunks) ForgetChunks(bin);
      }
    }
    return any;
  }
  bool GiveBackCaches() {
    bool any = false;
    if constexpr (kCached) {
      caches_.ForEach([&](detail::ThreadBlockCache& cache) {
        if (Empty(cache)) any = true;
      });
    }
    return any;
  }
  static void ReleaseCache(void* context, detail::ThreadBlockCache& cache) {
    TLSmallObjectAllocator* self = static_cast<TLSmallObjectAllocator*>(context);
    TLScopedLock hold(self->lock_);
    detail::CacheGuard mine(cache);
    self->Empty(cache);
  }

  // What the fast paths read comes first; the lock, written by every thread that takes
  // it, sits on cache lines of its own after it.
  TLFixedAllocator* pools_ = nullptr;
  tl_uint32 chunkBytes_;
  tl_uint32 maxObjectSize_;
  tl_uint32 minObjectSize_;
  tl_uint32 step_;
  tl_uint32 poolCount_;
  tl_uint32 stepShift_;
  tl_uint32 cacheableBins_ = 0;
  TLAllocator* parent_;
  detail::ThreadCacheSet caches_;
  std::atomic<std::uintptr_t> servedLo_{~std::uintptr_t(0)};
  std::atomic<std::uintptr_t> servedHi_{0};
  // Per pool: moves on whenever the pool gives a chunk back.
  std::atomic<tl_uint64> chunkEpochs_[detail::ThreadBlockCache::kBins] = {};
  [[maybe_unused]] char lockBefore_[64] = {};
  TLUT::TLLifecycleAdapter<SyncObject> lock_;
  [[maybe_unused]] char lockAfter_[64] = {};
};

typedef TLSmallObjectAllocator<TLMultiThreadingPolicy> TLGlobalSmallObjectAllocator;

}  // namespace TLKR

// The global small-object allocator, built by a static initialiser before the program
// entry (or by the first call, whichever comes first) and destroyed at exit.
TLKR::TLGlobalSmallObjectAllocator* TLGetGlobalSmallObjectAllocator();
