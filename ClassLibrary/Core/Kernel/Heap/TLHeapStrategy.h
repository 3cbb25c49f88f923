// Heap strategies: one heap algorithm and one sync object of a threading policy.
// A strategy maps every operation of TLAllocator onto the heap under its lock;
// HeapAllocator (TLHeapAllocator.h) gives it the TLAllocator face.
//   TLDefaultHeapStrategy: a one-ended heap; back-end operations are the front ones;
//     reallocation always moves the block.
//   TLBiHeapStrategy: a two-ended heap; back-end operations reach the heap's back
//     end; reallocation keeps a block that is already large enough.
//   TLSegregatedBiHeapStrategy: the segregated two-ended heap, whose bookkeeping
//     lives outside the range it manages; front allocations are raised to the
//     heap's default alignment and each end has its own release.
// Requests are size_t and fail above 0xFFFFFFFF bytes.
//
// A multi-threaded default strategy over a heap that declares kThreadCacheable keeps a
// small cache of freed blocks per thread in front of the heap (TLThreadBlockCache.h):
// a free puts the block in the bin of its usable size in the thread's cache, and a
// request of up to kMaxCachedBytes takes a cached block whose usable size lies at most
// 34 bytes above it. The heap is locked only when the cache has nothing that fits (the
// heap serves the request and, while it is less than three quarters full, a few more
// blocks of that size go into the cache under the same hold), or when a bin or the
// whole cache is over its bound and gives blocks back, or when a request of a large
// share of the heap comes (every cache goes back first, so that the request is placed
// as without caches). Cached blocks stay allocated
// in the heap, so every report, block check and walk, the Lock that the heap manager
// takes for its dumps, a failed allocation and the termination first give every
// thread's cached blocks back to the heap: what the heap reports is what its users
// hold, and a nearly full heap serves what it served without the caches. A free reads
// the block's size without the heap's lock from words that only the block's own
// allocation and release write; a pointer that is no sound block in use goes to the
// heap's own checks at once, and a block freed again while cached leaves the cache and
// meets them too.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Heap/TLSegregatedBiHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLThreadBlockCache.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSyncObject.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLKR {
namespace detail {

inline bool FitsHeapRequest(tl_size size) { return size <= 0xFFFFFFFFull; }

// The heaps name their set-up and size queries a little differently; these give the
// holders one form. A heap alignment of 0 means the heap's default.
template <class Heap>
bool HeapSetUp(Heap& heap, void* buffer, tl_size size, tl_uint32 alignment) {
  if constexpr (requires { heap.SetupAligned(buffer, tl_uint32(), tl_uint32()); }) {
    if (size > 0xFFFFFFFFull) return false;
    if (alignment != 0) return heap.SetupAligned(buffer, static_cast<tl_uint32>(size), alignment);
    return heap.Setup(buffer, static_cast<tl_uint32>(size));
  } else {
    return heap.Initialize(buffer, size);
  }
}
template <class Heap>
bool HeapIsSetUp(const Heap& heap) {
  if constexpr (requires { heap.IsSetUp(); }) {
    return heap.IsSetUp();
  } else {
    return heap.IsInitialized();
  }
}
template <class Heap>
tl_uint32 HeapSize(const Heap& heap) {
  if constexpr (requires { heap.GetSize(); }) {
    return heap.GetSize();
  } else {
    return heap.GetCapacity();
  }
}

// Whether a strategy of this heap and threading policy keeps per-thread caches.
template <class Heap, class ThreadingPolicy>
constexpr bool CachesBlocks() {
  if constexpr (requires { Heap::kThreadCacheable; }) {
    return Heap::kThreadCacheable && std::is_same_v<ThreadingPolicy, TLMultiThreadingPolicy>;
  } else {
    return false;
  }
}

struct NoHeapCaches {
  NoHeapCaches(ThreadCacheSet::ReleaseHook, void*) {}
};
// A heap whose lock-free size read can work from a copy of the heap's set-up state
// (HeldRange, HeldBlockSize) gets that copy kept beside the caches; others are asked.
template <class Heap>
struct HeldRangeOf {
  struct type {};
};
template <class Heap>
  requires requires { typename Heap::HeldRange; }
struct HeldRangeOf<Heap> {
  typedef typename Heap::HeldRange type;
};
// What a cached free and request read comes first, on lines of its own: the strategy's
// lock before it and the heap's counters are written by every thread that takes the lock.
template <class Heap>
struct HeapCaches {
  HeapCaches(ThreadCacheSet::ReleaseHook release, void* context) : set(release, context) {}
  [[maybe_unused]] char apart[64] = {};
  std::uintptr_t lo = 0, hi = 0;  // the heap's buffer; no caching while empty
  [[no_unique_address]] typename HeldRangeOf<Heap>::type held{};
  ThreadCacheSet set;
};

// The parts both strategy families share: the heap, the lock, the locked queries and,
// when Cached, the per-thread caches.
template <class Heap, class ThreadingPolicy, bool Cached = false>
class HeapStrategyBase {
 public:
  typedef Heap HeapType;
  typedef typename ThreadingPolicy::SyncObject SyncObjectType;
  // The largest request a cached block serves.
  static constexpr tl_uint32 kMaxCachedBytes = (ThreadBlockCache::kBins - 1) * 4;
  // A thread's cache holds at most this many bytes once a free has trimmed it, and at
  // most MaxCachedBlocks blocks of one usable size (about kBinBytes of them, 8 to 64).
  static constexpr tl_uint32 kCacheBytes = 256 * 1024;
  static constexpr tl_uint32 kBinBytes = 16 * 1024;
  static constexpr tl_uint32 MaxCachedBlocks(tl_uint32 usable) {
    const tl_uint32 blocks = kBinBytes / (usable < 4 ? 4 : usable);
    return blocks < 8 ? 8 : blocks > 64 ? 64 : blocks;
  }

  HeapStrategyBase() : caches_(&ReleaseCache, this) {}
  HeapStrategyBase(const HeapStrategyBase&) = delete;
  HeapStrategyBase& operator=(const HeapStrategyBase&) = delete;

  Heap& GetHeap() { return heap_; }
  SyncObjectType& GetSyncObject() { return lock_; }
  bool CreateLock() { return lock_.Create() == kTLSyncSuccess; }
  bool DestroyLock() { return lock_.Destroy() == kTLSyncSuccess; }

  bool SetupHeap(void* buffer, tl_size size, tl_uint32 alignment) {
    const bool ok = HeapSetUp(heap_, buffer, size, alignment);
    if constexpr (Cached) {
      if (ok) {
        caches_.lo = reinterpret_cast<std::uintptr_t>(buffer);
        caches_.hi = caches_.lo + size;
        if constexpr (requires { heap_.GetHeldRange(); }) caches_.held = heap_.GetHeldRange();
      }
    }
    return ok;
  }
  bool TerminateHeap() {
    if constexpr (Cached) {
      {
        TLScopedLock guard(lock_);
        GiveBackCaches();
      }
      caches_.set.Close();
      caches_.lo = caches_.hi = 0;
      caches_.held = {};
    }
    return heap_.Terminate();
  }
  bool IsSetUp() const { return HeapIsSetUp(heap_); }

  // Gives every thread's cached blocks back to the heap.
  void FlushCaches() {
    TLScopedLock guard(lock_);
    GiveBackCaches();
  }

  tl_uint32 GetSize() { return HeapSize(heap_); }
  tl_uint32 GetFreeBytes() {
    TLScopedLock guard(lock_);
    GiveBackCaches();
    return heap_.GetFreeBytes();
  }
  tl_uint32 GetLargestFreeBlock() {
    TLScopedLock guard(lock_);
    GiveBackCaches();
    return heap_.GetLargestFreeBlock();
  }
  tl_uint32 CountBlocksInUse() {
    TLScopedLock guard(lock_);
    GiveBackCaches();
    return heap_.CountBlocksInUse();
  }
  tl_uint32 GetBlockSize(void* block) {
    TLScopedLock guard(lock_);
    return heap_.GetBlockSize(block);
  }
  void Free(void* block) {
    if constexpr (Cached) {
      if (!QuickFree(block)) SlowFree(block);
    } else {
      TLScopedLock guard(lock_);
      heap_.Free(block);
    }
  }
  bool CheckHeap() {
    TLScopedLock guard(lock_);
    GiveBackCaches();
    return heap_.CheckHeap();
  }
  bool IsValidBlock(void* block) {
    TLScopedLock guard(lock_);
    GiveBackCaches();
    return heap_.IsValidBlock(block);
  }
  bool WalkBlocks(TLHeapBlockInfo* info) {
    TLScopedLock guard(lock_);
    GiveBackCaches();
    return heap_.WalkBlocks(info);
  }
  void* VerifyBlock(void* block) {
    TLScopedLock guard(lock_);
    GiveBackCaches();
    return heap_.VerifyBlock(block);
  }
  void FillBlock(void* block, const void* pattern, tl_uint32 patternSize) {
    TLScopedLock guard(lock_);
    heap_.FillBlock(block, pattern, patternSize);
  }
  void Lock() {
    lock_.Lock(kTLInfinite);
    GiveBackCaches();
  }
  void Unlock() { lock_.Unlock(); }

 protected:
  // Front allocation with the heap's default alignment, or with an alignment.
  void* FrontAllocate(tl_size size) {
    if (!FitsHeapRequest(size)) return nullptr;
    return heap_.Allocate(static_cast<tl_uint32>(size));
  }
  void* FrontAllocateAligned(tl_size size, tl_size alignment) {
    if (!FitsHeapRequest(size) || !FitsHeapRequest(alignment)) return nullptr;
    return heap_.AllocateAligned(static_cast<tl_uint32>(size), static_cast<tl_uint32>(alignment));
  }
  // Copies what the old block holds (at most size bytes) into the new one and frees the old.
  void MoveContents(void* from, void* to, tl_size size) {
    tl_size old = heap_.GetBlockSize(from);
    std::memcpy(to, from, old < size ? old : size);
    heap_.Free(from);
  }

  // A front allocation of the heap's default alignment through this thread's cache.
  // A miss takes the request from the heap and, while the heap has room to spare,
  // a few more blocks of the same size into the cache under the same hold of the lock.
  // The hit is inline; a miss and an uncached request are calls of their own, so that
  // the hit saves no registers for them.
  // The hit calls nothing that returns into it (the thread's cache found in its preferred
  // slot, nobody claiming it), so that it needs no saved registers; anything else goes to
  // the slow path, which does the same with the look-up and the wait.
  [[gnu::always_inline]] void* CachedAllocate(tl_size size) {
    if constexpr (Cached) {
      if (size != 0 && size <= kMaxCachedBytes && caches_.hi != 0) {
        ThreadBlockCache* cache = caches_.set.Quick();
        if (cache != nullptr && cache->TryLock()) {
          void* block = Take(*cache, size);
          cache->Unlock();
          if (block != nullptr) return block;
          return MissAllocate(*cache, size);
        }
        return SlowAllocate(size);
      }
    }
    return LockedAllocate(size);
  }
  [[gnu::noinline]] void* SlowAllocate(tl_size size) {
    if (ThreadBlockCache* cache = caches_.set.Mine()) {
      {
        CacheGuard hold(*cache);
        if (void* block = Take(*cache, size)) return block;
      }
      return MissAllocate(*cache, size);
    }
    return LockedAllocate(size);
  }
  [[gnu::noinline]] void* MissAllocate(ThreadBlockCache& cache, tl_size size) {
    TLScopedLock guard(lock_);
    void* block = FreshAllocate(size);
    if (block != nullptr) Refill(cache, size, block);
    return block;
  }
  [[gnu::noinline]] void LockedFree(void* block) {
    TLScopedLock guard(lock_);
    heap_.Free(block);
  }
  [[gnu::noinline]] void* LockedAllocate(tl_size size) {
    TLScopedLock guard(lock_);
    return FreshAllocate(size);
  }
  // A request of at least a sixteenth of the heap first gives every cache back: blocks a
  // cache keeps stay where they were taken, and a large block placed beside them would
  // split the free space around itself for as long as it lives, so that what fitted in
  // the heap without caches no longer would (whether it does would then depend on what
  // earlier calls left in the caches).
  bool IsLargeRequest(tl_size size) { return size >= HeapSize(heap_) / 16; }
  // A front allocation from the heap (its lock held); when the heap refuses it while
  // caches hold blocks, they are given back and the heap is asked again.
  void* FreshAllocate(tl_size size) {
    if constexpr (Cached) {
      if (IsLargeRequest(size)) GiveBackCaches();
    }
    void* block = FrontAllocate(size);
    if constexpr (Cached) {
      if (block == nullptr && size != 0 && GiveBackCaches()) block = FrontAllocate(size);
    }
    return block;
  }
  void* FreshAllocateAligned(tl_size size, tl_size alignment) {
    if constexpr (Cached) {
      if (IsLargeRequest(size)) GiveBackCaches();
    }
    void* block = FrontAllocateAligned(size, alignment);
    if constexpr (Cached) {
      if (block == nullptr && size != 0 && GiveBackCaches()) block = FrontAllocateAligned(size, alignment);
    }
    return block;
  }

  // Empties every thread's cache into the heap (its lock held); true when any block
  // came back.
  bool GiveBackCaches() {
    bool any = false;
    if constexpr (Cached) {
      caches_.set.ForEach([&](ThreadBlockCache& cache) {
        if (cache.Empty()) return;
        any = true;
        Empty(cache);
      });
    }
    return any;
  }

  Heap heap_;
  SyncObjectType lock_;

 private:
  // A cached block carries a mark in its second word, so a second free of it is seen.
  static std::uintptr_t& MarkWord(void* block) { return ThreadBlockCache::MarkWord(block); }
  static std::uintptr_t MarkOf(void* block) { return ThreadBlockCache::MarkOf(block); }

  // A cached block of usable size at least size and at most 34 bytes above it, or null.
  static void* Take(ThreadBlockCache& cache, tl_size size) {
    const tl_uint32 first = static_cast<tl_uint32>((size + 3) / 4);
    const tl_uint32 bin = cache.FindBin(first, first + 7);
    if (bin == ThreadBlockCache::kBins) return nullptr;
    void* block = cache.Pop(bin, bin * 4);
    MarkWord(block) = 0;
    return block;
  }

  // Each bin's bound, worked out once: a free reads it instead of dividing.
  struct BinLimits {
    tl_uint8 of[ThreadBlockCache::kBins];
    constexpr BinLimits() : of() {
      for (tl_uint32 bin = 0; bin < ThreadBlockCache::kBins; ++bin) of[bin] = static_cast<tl_uint8>(MaxCachedBlocks(bin * 4));
    }
  };
  static constexpr BinLimits kBinLimits{};
  static tl_uint32 BinLimit(tl_uint32 bin) { return kBinLimits.of[bin]; }
  // How many blocks a miss brings in.
  static tl_uint32 RefillCount(tl_uint32 bin) { return BinLimit(bin) / 4; }

  // Brings more blocks of the request's size into the cache after a miss that the heap
  // served with first (the heap's lock held). Only while the heap stays less than three
  // quarters full, so that a nearly full heap serves its requests as it did without
  // the caches; a refused request ends the refill and empties no cache.
  void Refill(ThreadBlockCache& cache, tl_size size, void* first) {
    const tl_uint32 got = heap_.GetBlockSize(first);
    const tl_uint32 bin = got / 4;
    if (got < 16 || bin >= ThreadBlockCache::kBins) return;
    const tl_uint32 reserve = HeapSize(heap_) / 4;
    CacheGuard hold(cache);
    tl_uint32 want = RefillCount(bin);
    if (cache.counts[bin] + want > BinLimit(bin)) want = 0;
    for (; want != 0; --want) {
      if (heap_.GetFreeBytes() < reserve + size) return;
      void* block = FrontAllocate(size);
      if (block == nullptr) return;
      const tl_uint32 bytes = heap_.GetBlockSize(block);
      if (bytes < 16 || bytes / 4 >= ThreadBlockCache::kBins || cache.heldBytes + bytes / 4 * 4 > kCacheBytes) {
        heap_.Free(block);
        return;
      }
      MarkWord(block) = MarkOf(block);
      cache.Push(bytes / 4, block, bytes / 4 * 4);
    }
  }

  // Puts a freed block in this thread's cache; false when the heap takes it directly
  // (no cache, a block too small or too large to cache, or a pointer that is no sound
  // block in use: the heap checks it as it always has). The block's size is read
  // without the heap's lock from words that only the block's own allocation and release
  // write (GetHeldBlockSize); the lock is taken only when a bin or the whole cache is
  // over its bound.
  // CacheFree's common case with nothing that returns into it (see CachedAllocate): false
  // when the slow path is to take the block, before anything has changed.
  [[gnu::always_inline]] bool QuickFree(void* block) {
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(block);
    if (address < caches_.lo || address >= caches_.hi || (address & 15) != 0) return false;
    ThreadBlockCache* cache = caches_.set.Quick();
    if (cache == nullptr) return false;
    const tl_uint32 size = HeldSize(block);
    const tl_uint32 bin = size / 4;
    if (size < 16 || bin >= ThreadBlockCache::kBins || MarkWord(block) == MarkOf(block)) return false;
    if (!cache->TryLock()) return false;
    MarkWord(block) = MarkOf(block);
    cache->Push(bin, block, bin * 4);
    const bool within = cache->counts[bin] <= BinLimit(bin) && cache->heldBytes <= kCacheBytes;
    cache->Unlock();
    if (!within) LockedTrim(*cache, bin);
    return true;
  }
  [[gnu::noinline]] void SlowFree(void* block) {
    if (!CacheFree(block)) LockedFree(block);
  }
  bool CacheFree(void* block) {
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(block);
    if (address < caches_.lo || address >= caches_.hi || (address & 15) != 0) return false;
    ThreadBlockCache* cache = caches_.set.Mine();
    if (cache == nullptr) return false;
    const tl_uint32 size = HeldSize(block);
    const tl_uint32 bin = size / 4;
    if (size < 16 || bin >= ThreadBlockCache::kBins) return false;
    if (MarkWord(block) == MarkOf(block)) {
      FreeMarked(block, bin);
      return true;
    }
    {
      CacheGuard hold(*cache);
      MarkWord(block) = MarkOf(block);
      cache->Push(bin, block, bin * 4);
      if (cache->counts[bin] <= BinLimit(bin) && cache->heldBytes <= kCacheBytes) return true;
    }
    LockedTrim(*cache, bin);
    return true;
  }
  // The usable size of a block its caller holds, read without the heap's lock.
  [[gnu::always_inline]] tl_uint32 HeldSize(const void* block) const {
    if constexpr (requires { Heap::HeldBlockSize(caches_.held, block); }) {
      return Heap::HeldBlockSize(caches_.held, block);
    } else {
      return heap_.GetHeldBlockSize(block);
    }
  }
  [[gnu::noinline]] void LockedTrim(ThreadBlockCache& cache, tl_uint32 bin) {
    TLScopedLock guard(lock_);
    CacheGuard hold(cache);
    Trim(cache, bin);
  }
  // A freed block that carries the cached mark: freed again while a cache holds it, it
  // leaves that cache and goes to the heap once per free, so the heap reports the second
  // one as it always has. A block that no cache holds merely happens to carry the mark.
  [[gnu::noinline]] void FreeMarked(void* block, tl_uint32 bin) {
    TLScopedLock guard(lock_);
    bool cached = false;
    caches_.set.ForEach([&](ThreadBlockCache& cache) { cached = cache.Remove(bin, block, bin * 4) || cached; });
    if (cached) {
      MarkWord(block) = 0;
      heap_.Free(block);
    }
    heap_.Free(block);
  }
  // Gives back the blocks of bin above its bound down to half of it, and when the
  // cache holds more than kCacheBytes, half of every bin (both locks held).
  void Trim(ThreadBlockCache& cache, tl_uint32 bin) {
    if (cache.counts[bin] > BinLimit(bin)) {
      while (cache.counts[bin] > BinLimit(bin) / 2) Release(cache, bin);
    }
    if (cache.heldBytes <= kCacheBytes) return;
    for (tl_uint32 b = 0; b < ThreadBlockCache::kBins; ++b) {
      for (tl_uint32 n = (cache.counts[b] + 1) / 2; n != 0; --n) Release(cache, b);
    }
  }
  void Release(ThreadBlockCache& cache, tl_uint32 bin) {
    void* block = cache.Pop(bin, bin * 4);
    MarkWord(block) = 0;
    heap_.Free(block);
  }
  // Everything a cache holds back to the heap.
  void Empty(ThreadBlockCache& cache) {
    while (cache.held != 0) Release(cache, cache.HighestBin());
  }
  // A thread with a cache of this heap ends.
  static void ReleaseCache(void* context, ThreadBlockCache& cache) {
    if constexpr (Cached) {
      HeapStrategyBase* self = static_cast<HeapStrategyBase*>(context);
      TLScopedLock guard(self->lock_);
      CacheGuard hold(cache);
      self->Empty(cache);
    }
  }

  [[no_unique_address]] std::conditional_t<Cached, HeapCaches<Heap>, NoHeapCaches> caches_;
};

}  // namespace detail

template <class Heap, class ThreadingPolicy>
class TLDefaultHeapStrategy
    : public detail::HeapStrategyBase<Heap, ThreadingPolicy, detail::CachesBlocks<Heap, ThreadingPolicy>()> {
  typedef detail::HeapStrategyBase<Heap, ThreadingPolicy, detail::CachesBlocks<Heap, ThreadingPolicy>()> Base;

 public:
  void* Allocate(tl_size size) { return this->CachedAllocate(size); }
  void* AllocateAligned(tl_size size, tl_size alignment) {
    // Every block of a cacheable heap starts on 16 bytes at least.
    if (alignment != 0 && alignment <= 16 && (alignment & (alignment - 1)) == 0) return this->CachedAllocate(size);
    return LockedAllocateAligned(size, alignment);
  }
  void* Reallocate(void* block, tl_size size) {
    TLScopedLock guard(this->lock_);
    return Move(block, size, 0);
  }
  void* ReallocateAligned(void* block, tl_size size, tl_size alignment) {
    TLScopedLock guard(this->lock_);
    return Move(block, size, alignment);
  }
  void* BackAllocate(tl_size size) { return Allocate(size); }
  void* BackAllocateAligned(tl_size size, tl_size alignment) { return AllocateAligned(size, alignment); }
  void* BackReallocate(void* block, tl_size size) { return Reallocate(block, size); }
  void* BackReallocateAligned(void* block, tl_size size, tl_size alignment) {
    return ReallocateAligned(block, size, alignment);
  }
  void BackFree(void* block) { Base::Free(block); }
  [[noreturn]] void FreeAll() {
    TLPanic("ClassLibrary/Core/Kernel/Include/tessaline2/Core/Kernel/TLDefaultHeapStrategy", 458,
            "Operation unsupported");
  }

 private:
  [[gnu::noinline]] void* LockedAllocateAligned(tl_size size, tl_size alignment) {
    TLScopedLock guard(this->lock_);
    return this->FreshAllocateAligned(size, alignment);
  }
  // Move-always reallocation; alignment 0 means the heap's default.
  void* Move(void* block, tl_size size, tl_size alignment) {
    if (!block && size == 0) return nullptr;
    if (size == 0) {
      this->heap_.Free(block);
      return nullptr;
    }
    void* fresh = alignment ? this->FreshAllocateAligned(size, alignment) : this->FreshAllocate(size);
    if (!fresh || !block) return fresh;
    this->MoveContents(block, fresh, size);
    return fresh;
  }
};

namespace detail {

// The two-ended strategies: every allocating slot under the lock, and
// keep-when-large-enough reallocation at either end. Derived supplies FrontPlain
// (the heap's default alignment), FrontWith (an alignment), Back (alignment 0
// for the default) and Release (the release of a block of one end).
template <class Derived, class Heap, class ThreadingPolicy>
class TwoEndedHeapStrategy : public HeapStrategyBase<Heap, ThreadingPolicy> {
 public:
  void* Allocate(tl_size size) {
    TLScopedLock guard(this->lock_);
    return Self().FrontPlain(size);
  }
  void* AllocateAligned(tl_size size, tl_size alignment) {
    TLScopedLock guard(this->lock_);
    return Self().FrontWith(size, alignment);
  }
  void* Reallocate(void* block, tl_size size) {
    TLScopedLock guard(this->lock_);
    return Keep(block, size, 0, false);
  }
  void* ReallocateAligned(void* block, tl_size size, tl_size alignment) {
    TLScopedLock guard(this->lock_);
    return Keep(block, size, alignment, false);
  }
  void* BackAllocate(tl_size size) {
    TLScopedLock guard(this->lock_);
    return Self().Back(size, 0);
  }
  void* BackAllocateAligned(tl_size size, tl_size alignment) {
    TLScopedLock guard(this->lock_);
    return Self().Back(size, alignment);
  }
  void* BackReallocate(void* block, tl_size size) {
    TLScopedLock guard(this->lock_);
    return Keep(block, size, 0, true);
  }
  void* BackReallocateAligned(void* block, tl_size size, tl_size alignment) {
    TLScopedLock guard(this->lock_);
    return Keep(block, size, alignment, true);
  }

 private:
  Derived& Self() { return static_cast<Derived&>(*this); }
  void* AllocateAt(tl_size size, tl_size alignment, bool back) {
    if (back) return Self().Back(size, alignment);
    return alignment ? Self().FrontWith(size, alignment) : Self().FrontPlain(size);
  }
  // Keep-when-large-enough reallocation at one end; alignment 0 means the default.
  void* Keep(void* block, tl_size size, tl_size alignment, bool back) {
    if (!block) return size == 0 ? nullptr : AllocateAt(size, alignment, back);
    if (size == 0) {
      Self().Release(block, back);
      return nullptr;
    }
    const tl_size old = this->heap_.GetBlockSize(block);
    if (old >= size) return block;
    void* fresh = AllocateAt(size, alignment, back);
    if (!fresh) return nullptr;
    std::memcpy(fresh, block, old);
    Self().Release(block, back);
    return fresh;
  }
};

}  // namespace detail

template <class Heap, class ThreadingPolicy>
class TLBiHeapStrategy
    : public detail::TwoEndedHeapStrategy<TLBiHeapStrategy<Heap, ThreadingPolicy>, Heap, ThreadingPolicy> {
  typedef detail::HeapStrategyBase<Heap, ThreadingPolicy> Base;
  friend class detail::TwoEndedHeapStrategy<TLBiHeapStrategy, Heap, ThreadingPolicy>;

 public:
  // The heap tells the ends apart by itself.
  void BackFree(void* block) { Base::Free(block); }
  [[noreturn]] void FreeAll() {
    TLPanic("ClassLibrary/Core/Kernel/Include/tessaline2/Core/Kernel/TLBiHeapStrategy", 463, "Operation unsupported");
  }

 private:
  void* FrontPlain(tl_size size) { return this->FrontAllocate(size); }
  void* FrontWith(tl_size size, tl_size alignment) { return this->FrontAllocateAligned(size, alignment); }
  void* Back(tl_size size, tl_size alignment) {
    if (!detail::FitsHeapRequest(size) || !detail::FitsHeapRequest(alignment)) return nullptr;
    if (alignment == 0) return this->heap_.BackAllocate(static_cast<tl_uint32>(size));
    return this->heap_.BackAllocateAligned(static_cast<tl_uint32>(size), static_cast<tl_uint32>(alignment));
  }
  void Release(void* block, bool) { this->heap_.Free(block); }
};

template <class ThreadingPolicy>
class TLSegregatedBiHeapStrategy
    : public detail::TwoEndedHeapStrategy<TLSegregatedBiHeapStrategy<ThreadingPolicy>, TLSegregatedBiHeap,
                                          ThreadingPolicy> {
  friend class detail::TwoEndedHeapStrategy<TLSegregatedBiHeapStrategy, TLSegregatedBiHeap, ThreadingPolicy>;

 public:
  // Describes the range [start, start + size); descriptors come from parent.
  bool SetupHeap(TLAllocator* parent, void* start, tl_size size, tl_size alignment) {
    return this->heap_.Setup(parent, start, size, alignment);
  }
  void BackFree(void* block) {
    TLScopedLock guard(this->lock_);
    this->heap_.BackFree(block);
  }
  [[noreturn]] void FreeAll() {
    TLPanic("ClassLibrary/Core/Kernel/Include/tessaline2/Core/Kernel/TLSegregatedBiHeapStrategy", 461,
            "Operation unsupported");
  }

 private:
  // Front allocations are raised to the heap's default alignment.
  void* FrontWith(tl_size size, tl_size alignment) {
    const tl_size lowest = this->heap_.GetDefaultAlignment();
    return this->heap_.AllocateAligned(size, alignment > lowest ? alignment : lowest);
  }
  void* FrontPlain(tl_size size) { return FrontWith(size, 0); }
  void* Back(tl_size size, tl_size alignment) {
    if (alignment == 0) return this->heap_.BackAllocate(size);
    return this->heap_.BackAllocateAligned(size, alignment);
  }
  void Release(void* block, bool back) {
    if (back)
      this->heap_.BackFree(block);
    else
      this->heap_.Free(block);
  }
};

}  // namespace TLKR
