// Per-thread caches of freed blocks in front of a shared allocator (a locked heap, a
// locked pool set). Each thread that frees into an allocator gets its own cache for
// it, behind its own lock, which only that thread takes on its fast path; the
// allocator's owner takes every cache's lock to empty it (before a report, a walk, a
// failed allocation, a termination). Blocks held by a cache stay allocated in the
// allocator underneath.
//
// Lock order: the allocator's own lock, then a cache list's lock, then a cache's lock.
// A thread never waits for anything while it holds a cache's lock on the fast path.
//
// A thread's caches are given back when the thread ends (the owner's release hook
// returns the blocks under the owner's lock); an owner that goes first detaches its
// caches, and the thread frees the cache record itself at its end.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

#if defined(__SANITIZE_THREAD__)
#define GW_TSAN_CACHE_LOCK 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GW_TSAN_CACHE_LOCK 1
#endif
#endif
#ifndef GW_TSAN_CACHE_LOCK
#define GW_TSAN_CACHE_LOCK 0
#endif

namespace TLKR {
namespace detail {

class ThreadCacheSet;
struct ThreadBlockCache;

// This thread's caches by owner generation. Plain data: no start-up code on access.
struct ThreadCacheSlot {
  tl_uint64 id;
  ThreadBlockCache* cache;
};
constexpr tl_uint32 kThreadCacheSlots = 16;
inline thread_local ThreadCacheSlot t_threadCacheSlots[kThreadCacheSlots];

// One thread's blocks for one owner: bins of singly linked blocks (the link is the
// block's first word, so cached blocks hold at least 8 bytes).
struct ThreadBlockCache {
  static constexpr tl_uint32 kBins = 192;

  // The owning thread's side of the cache's lock, biased to it: while no other thread
  // claims the cache the owner enters and leaves with plain stores. A claimer publishes
  // its claim and makes every thread pass a full barrier before it looks at the
  // owner's flag, so either the owner sees the claim and steps back, or the claimer
  // sees the owner inside and waits. (Under ThreadSanitizer, which cannot follow that
  // barrier, both sides take the same exchange lock.)
  [[gnu::always_inline]] void Lock() {
#if GW_TSAN_CACHE_LOCK
    Acquire();
#else
    ownerIn.store(true, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (__builtin_expect(!claimed.load(std::memory_order_acquire), 1)) return;
    LockClaimed();
#endif
  }
  // The owner's entry when nobody claims the cache; false (and the cache left alone) when
  // a claimer holds it or is on its way, for a caller that then takes its slow path.
  [[gnu::always_inline]] bool TryLock() {
#if GW_TSAN_CACHE_LOCK
    Acquire();
    return true;
#else
    ownerIn.store(true, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (__builtin_expect(!claimed.load(std::memory_order_acquire), 1)) return true;
    ownerIn.store(false, std::memory_order_release);
    return false;
#endif
  }
  // The owner's entry while a claimer holds the cache: steps back until the claim ends.
  [[gnu::noinline]] void LockClaimed() {
    for (;;) {
      ownerIn.store(false, std::memory_order_release);
      WaitWhile(claimed);
      ownerIn.store(true, std::memory_order_relaxed);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      if (!claimed.load(std::memory_order_acquire)) return;
    }
  }
  [[gnu::always_inline]] void Unlock() {
#if GW_TSAN_CACHE_LOCK
    busy.store(false, std::memory_order_release);
#else
    ownerIn.store(false, std::memory_order_release);
#endif
  }
  // Any thread's side (claimers are serialised among themselves).
  void Claim();
  void Unclaim() {
#if !GW_TSAN_CACHE_LOCK
    claimed.store(false, std::memory_order_release);
#endif
    busy.store(false, std::memory_order_release);
  }

  bool Empty() const { return held == 0; }
  // A cached block of a heap carries this mark of its address in its second word
  // (bytes 8 to 15), so that a second free of it is seen.
  static std::uintptr_t MarkOf(const void* block) {
    return reinterpret_cast<std::uintptr_t>(block) ^ std::uintptr_t(0x9E3779B97F4A7C15ull);
  }
  static std::uintptr_t& MarkWord(void* block) { return static_cast<std::uintptr_t*>(block)[1]; }
  static void* LinkOf(void* block) {
    void* next;
    std::memcpy(&next, block, sizeof next);
    return next;
  }
  static void SetLink(void* block, void* next) { std::memcpy(block, &next, sizeof next); }
  [[gnu::always_inline]] void Push(tl_uint32 bin, void* block, tl_uint32 bytes) {
    SetLink(block, heads[bin]);
    heads[bin] = block;
    bits[bin >> 6] |= tl_uint64(1) << (bin & 63);
    ++counts[bin];
    ++held;
    heldBytes += bytes;
  }
  // Takes the first block of bin, which must be non-empty.
  [[gnu::always_inline]] void* Pop(tl_uint32 bin, tl_uint32 bytes) {
    void* block = heads[bin];
    heads[bin] = LinkOf(block);
    if (heads[bin] == nullptr) bits[bin >> 6] &= ~(tl_uint64(1) << (bin & 63));
    --counts[bin];
    --held;
    heldBytes -= bytes;
    return block;
  }
  // Takes block out of bin wherever it sits; false when it is not there.
  bool Remove(tl_uint32 bin, void* block, tl_uint32 bytes) {
    if (heads[bin] == block) {
      Pop(bin, bytes);
      return true;
    }
    for (void* node = heads[bin]; node != nullptr; node = LinkOf(node)) {
      if (LinkOf(node) == block) {
        SetLink(node, LinkOf(block));
        --counts[bin];
        --held;
        heldBytes -= bytes;
        return true;
      }
    }
    return false;
  }
  // The lowest non-empty bin in [first, last]; kBins when there is none.
  tl_uint32 FindBin(tl_uint32 first, tl_uint32 last) const {
    if (last >= kBins) last = kBins - 1;
    for (tl_uint32 word = first >> 6; word <= (last >> 6); ++word) {
      tl_uint64 w = bits[word];
      if (word == (first >> 6)) w &= ~tl_uint64(0) << (first & 63);
      if (w == 0) continue;
      const tl_uint32 bin = word * 64 + static_cast<tl_uint32>(__builtin_ctzll(w));
      return bin <= last ? bin : kBins;
    }
    return kBins;
  }
  tl_uint32 HighestBin() const {
    for (tl_uint32 word = kBins / 64; word-- > 0;) {
      if (bits[word] != 0) return word * 64 + 63 - static_cast<tl_uint32>(__builtin_clzll(bits[word]));
    }
    return kBins;
  }

  void Acquire() {
    while (busy.exchange(true, std::memory_order_acquire)) WaitWhile(busy);
  }
  // Spins, then yields, until flag reads false.
  static void WaitWhile(const std::atomic<bool>& flag);

  std::atomic<bool> busy{false};     // claimers (and, under ThreadSanitizer, the owner)
  std::atomic<bool> ownerIn{false};  // the owner is inside
  std::atomic<bool> claimed{false};  // another thread holds the cache
  // The two counts are kept apart: a push updates each with a 4-byte store of its own,
  // and a pop whose compiler merged them into one 8-byte load right after a push would
  // wait for both stores to leave the core instead of taking their values on the way.
  tl_uint32 held = 0;
  tl_uint64 bits[kBins / 64] = {};
  tl_uint32 heldBytes = 0;
  void* heads[kBins] = {};
  tl_uint16 counts[kBins] = {};

  // Address ranges an owner has found, under its own lock, to belong to one of its bins
  // (a pool's chunks), so that a block freed into them needs no look-up under that lock.
  // A range is kept in the slot of the 4 KB page of a block it held, two to a slot (a
  // page may hold the end of one chunk and the start of the next), with the epoch of its
  // bin when it was found; the owner moves a bin's epoch on whenever that bin gives a
  // range up, which ends every range known for it.
  struct KnownRange {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    tl_uint32 bin = 0;
    tl_uint64 epoch = 0;
  };
  static constexpr tl_uint32 kKnownSlots = 256;
  static tl_uint32 KnownSlot(std::uintptr_t address) { return static_cast<tl_uint32>(address >> 12) % kKnownSlots; }
  // Whether address lies in a range known for bin at the bin's epoch.
  // The first range of the slot that holds the address answers; worked out without
  // branches, since freed addresses are as good as random.
  bool Knows(std::uintptr_t address, tl_uint32 bin, tl_uint64 epoch) const {
    const KnownRange* slot = known[KnownSlot(address)];
    const bool in0 = address - slot[0].start < slot[0].end - slot[0].start;
    const bool in1 = address - slot[1].start < slot[1].end - slot[1].start;
    const bool first = in0 & (slot[0].bin == bin) & (slot[0].epoch == epoch);
    const bool second = !in0 & in1 & (slot[1].bin == bin) & (slot[1].epoch == epoch);
    return first | second;
  }
  void Learn(std::uintptr_t address, std::uintptr_t start, std::uintptr_t end, tl_uint32 bin, tl_uint64 epoch) {
    KnownRange* slot = known[KnownSlot(address)];
    const KnownRange range{start, end, bin, epoch};
    if (slot[0].start == start && slot[0].end == end) {
      slot[0] = range;
      return;
    }
    // The newer range goes first; the older of the two makes room.
    slot[1] = slot[0];
    slot[0] = range;
  }
  KnownRange known[kKnownSlots][2];

  // Per bin, the chunk of the owner's pool that this thread allocates from (owners that
  // give threads chunks of their own; read and written under the owner's lock only).
  void* chunks[kBins] = {};

  // Kept under the registry's global lock.
  ThreadCacheSet* owner = nullptr;
  ThreadBlockCache* next = nullptr;  // the owner's list
  int refs = 0;                      // the owner's and the thread's
};

// Holds a cache's lock for a scope (a panic raised inside leaves it free): the owning
// thread's side.
class CacheGuard {
 public:
  [[gnu::always_inline]] explicit CacheGuard(ThreadBlockCache& cache) : cache_(cache) { cache_.Lock(); }
  [[gnu::always_inline]] ~CacheGuard() { cache_.Unlock(); }
  CacheGuard(const CacheGuard&) = delete;
  CacheGuard& operator=(const CacheGuard&) = delete;

 private:
  ThreadBlockCache& cache_;
};

// Claims a cache for a scope: any thread but its owner's fast path.
class ClaimGuard {
 public:
  explicit ClaimGuard(ThreadBlockCache& cache) : cache_(cache) { cache_.Claim(); }
  ~ClaimGuard() { cache_.Unclaim(); }
  ClaimGuard(const ClaimGuard&) = delete;
  ClaimGuard& operator=(const ClaimGuard&) = delete;

 private:
  ThreadBlockCache& cache_;
};

// The caches of one owner, one per thread that used it.
class ThreadCacheSet {
 public:
  // Called when a thread ends with a cache of this owner still attached: the owner
  // takes its lock, then the cache's, and gives the blocks back.
  typedef void (*ReleaseHook)(void* context, ThreadBlockCache& cache);

  ThreadCacheSet(ReleaseHook release, void* context);
  ~ThreadCacheSet();
  ThreadCacheSet(const ThreadCacheSet&) = delete;
  ThreadCacheSet& operator=(const ThreadCacheSet&) = delete;

  // This thread's cache, made on first use; null when none can be made. The slot an
  // owner's generation prefers is looked at first; the others only when it holds another.
  [[gnu::always_inline]] ThreadBlockCache* Mine() {
    const tl_uint64 id = id_.load(std::memory_order_relaxed);
    const ThreadCacheSlot& slot = t_threadCacheSlots[id % kThreadCacheSlots];
    if (__builtin_expect(slot.id == id, 1)) return slot.cache;
    return Search(id);
  }

  // This thread's cache when the slot its owner's generation prefers holds it; null
  // otherwise (no look-up, nothing made: the caller takes its slow path, which calls Mine).
  [[gnu::always_inline]] ThreadBlockCache* Quick() {
    const tl_uint64 id = id_.load(std::memory_order_relaxed);
    const ThreadCacheSlot& slot = t_threadCacheSlots[id % kThreadCacheSlots];
    return __builtin_expect(slot.id == id, 1) ? slot.cache : nullptr;
  }

  // Runs f on every cache, claimed, skipping the claim of `held` (whose lock the caller
  // already has). The caller holds the owner's lock.
  template <class F>
  void ForEach(F&& f, ThreadBlockCache* held = nullptr) {
    std::lock_guard<std::mutex> list(listLock_);
    for (ThreadBlockCache* c = first_; c != nullptr; c = c->next) {
      if (c == held) {
        f(*c);
        continue;
      }
      ClaimGuard guard(*c);
      f(*c);
    }
  }

  // Detaches every cache (their blocks are forgotten: empty them first) and starts a
  // new generation, so threads make fresh caches on their next use.
  void Close();

 private:
  friend struct ThreadCacheExit;
  ThreadBlockCache* Search(tl_uint64 id);
  ThreadBlockCache* Register();
  void Unlink(ThreadBlockCache* cache);

  ReleaseHook release_;
  void* context_;
  std::atomic<tl_uint64> id_;
  std::mutex listLock_;
  ThreadBlockCache* first_ = nullptr;
};

}  // namespace detail
}  // namespace TLKR
