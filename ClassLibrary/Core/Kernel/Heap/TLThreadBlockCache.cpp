#include "ClassLibrary/Core/Kernel/Heap/TLThreadBlockCache.h"

#include <cstdlib>
#include <new>
#include <thread>

#include "Platform/Win32/Win32Sync.h"

namespace TLKR {
namespace detail {

namespace {

typedef ThreadCacheSlot CacheSlot;

thread_local bool t_cachesClosed = false;

// Guards the links between caches and owners: registration, a thread's end, an
// owner's close. Constant-initialised, so usable before and after main.
std::mutex g_cacheRegistry;
std::atomic<tl_uint64> g_nextCacheSetId{1};

void DropReferences(ThreadBlockCache* cache, int count) {
  cache->refs -= count;
  if (cache->refs == 0) {
    cache->~ThreadBlockCache();
    std::free(cache);
  }
}

}  // namespace

// Gives back this thread's caches when it ends.
struct ThreadCacheExit {
  ~ThreadCacheExit() {
    t_cachesClosed = true;
    std::lock_guard<std::mutex> registry(g_cacheRegistry);
    for (CacheSlot& slot : t_threadCacheSlots) {
      ThreadBlockCache* cache = slot.cache;
      if (cache == nullptr) continue;
      slot = CacheSlot{0, nullptr};
      int drops = 1;
      if (ThreadCacheSet* owner = cache->owner) {
        owner->release_(owner->context_, *cache);
        owner->Unlink(cache);
        cache->owner = nullptr;
        ++drops;
      }
      DropReferences(cache, drops);
    }
  }
  bool armed = false;
};

namespace {
thread_local ThreadCacheExit t_cacheExit;
}  // namespace

void ThreadBlockCache::WaitWhile(const std::atomic<bool>& flag) {
  for (int spins = 0; flag.load(std::memory_order_acquire); ++spins) {
    if (spins < 64) {
      __builtin_ia32_pause();
    } else {
      std::this_thread::yield();
    }
  }
}

void ThreadBlockCache::Claim() {
  Acquire();
#if !GW_TSAN_CACHE_LOCK
  claimed.store(true, std::memory_order_relaxed);
  // Every thread passes a full barrier: the owner either sees the claim before it
  // enters, or its flag is seen here.
  FlushProcessWriteBuffers();
  WaitWhile(ownerIn);
#endif
}

ThreadCacheSet::ThreadCacheSet(ReleaseHook release, void* context)
    : release_(release), context_(context), id_(g_nextCacheSetId.fetch_add(1)) {}

ThreadCacheSet::~ThreadCacheSet() { Close(); }

ThreadBlockCache* ThreadCacheSet::Search(tl_uint64 id) {
  for (const CacheSlot& slot : t_threadCacheSlots) {
    if (slot.id == id) return slot.cache;
  }
  return Register();
}

ThreadBlockCache* ThreadCacheSet::Register() {
  if (t_cachesClosed) return nullptr;
  // A thread may come here holding an owner's lock (after the heap manager's Lock), and
  // a thread ending holds the registry while it takes an owner's lock: never wait here.
  std::unique_lock<std::mutex> registry(g_cacheRegistry, std::try_to_lock);
  if (!registry.owns_lock()) return nullptr;
  CacheSlot* free = nullptr;
  for (CacheSlot& slot : t_threadCacheSlots) {
    // Caches whose owner has gone give their slot back.
    if (slot.cache != nullptr && slot.cache->owner == nullptr) {
      DropReferences(slot.cache, 1);
      slot = CacheSlot{0, nullptr};
    }
    if (slot.cache == nullptr && free == nullptr) free = &slot;
  }
  if (free == nullptr) return nullptr;
  // The slot Mine looks at first, when it is free.
  CacheSlot& preferred = t_threadCacheSlots[id_.load(std::memory_order_relaxed) % kThreadCacheSlots];
  if (preferred.cache == nullptr) free = &preferred;
  void* memory = std::calloc(1, sizeof(ThreadBlockCache));
  if (memory == nullptr) return nullptr;
  ThreadBlockCache* cache = new (memory) ThreadBlockCache;
  cache->owner = this;
  cache->refs = 2;
  {
    std::lock_guard<std::mutex> list(listLock_);
    cache->next = first_;
    first_ = cache;
  }
  *free = CacheSlot{id_.load(std::memory_order_relaxed), cache};
  t_cacheExit.armed = true;
  return cache;
}

void ThreadCacheSet::Unlink(ThreadBlockCache* cache) {
  std::lock_guard<std::mutex> list(listLock_);
  for (ThreadBlockCache** link = &first_; *link != nullptr; link = &(*link)->next) {
    if (*link == cache) {
      *link = cache->next;
      cache->next = nullptr;
      return;
    }
  }
}

void ThreadCacheSet::Close() {
  std::lock_guard<std::mutex> registry(g_cacheRegistry);
  std::lock_guard<std::mutex> list(listLock_);
  while (ThreadBlockCache* cache = first_) {
    first_ = cache->next;
    cache->next = nullptr;
    cache->owner = nullptr;
    DropReferences(cache, 1);
  }
  id_.store(g_nextCacheSetId.fetch_add(1), std::memory_order_relaxed);
}

}  // namespace detail
}  // namespace TLKR
