#include "Platform/Win32/Win32Sync.h"

#include <linux/futex.h>
#include <linux/membarrier.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_map>

#include "Platform/Win32/Win32KernelObject.h"

namespace Win32Detail {
namespace {

// The handle table, split into shards by handle value, each behind its own lock. Kept
// for the whole process (never destroyed), so that threads still running while the
// process ends never meet a destroyed table.
constexpr std::uintptr_t kShards = 64;

struct alignas(64) Shard {
  std::mutex lock;
  std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> handles;
  std::atomic<std::uint64_t> closes{0};  // handles of this shard closed so far (moved under lock)
};

struct KernelState {
  Shard shards[kShards];
  std::atomic<std::uintptr_t> nextHandle{4};
};

__attribute__((always_inline)) inline KernelState& State() {
  static KernelState* state = new KernelState;
  return *state;
}

__attribute__((always_inline)) inline Shard& ShardOf(std::uintptr_t value) { return State().shards[(value >> 2) % kShards]; }

std::atomic<DWORD> g_nextThreadId{1};

class MutexObject;

// The calling thread's id, given on first use.
thread_local DWORD t_threadId = 0;

// Gives the calling thread its id; kept out of line, off the lock paths.
__attribute__((noinline)) DWORD GiveThreadId() {
  t_threadId = NewThreadId();
  return t_threadId;
}

DWORD CurrentId() {
  const DWORD id = t_threadId;
  return id != 0 ? id : GiveThreadId();
}

// The mutexes the calling thread owns; those it still owns when it ends are abandoned.
// The list sits under a pthread key, whose destructor runs after every C++
// thread_local destructor of the thread, so their clean-up code may still wait.
// Only its own thread touches it.
struct OwnedMutexes {
  std::vector<std::shared_ptr<MutexObject>> list;
};

void AbandonOwnedMutexes(void* owned);

pthread_key_t OwnedKey() {
  static pthread_key_t key = [] {
    pthread_key_t k;
    pthread_key_create(&k, AbandonOwnedMutexes);
    return k;
  }();
  return key;
}

OwnedMutexes& Owned() {
  auto* owned = static_cast<OwnedMutexes*>(pthread_getspecific(OwnedKey()));
  if (owned == nullptr) {
    owned = new OwnedMutexes;
    pthread_setspecific(OwnedKey(), owned);
  }
  return *owned;
}

class MutexObject : public KernelObject {
 public:
  static constexpr ObjectKind kKind = ObjectKind::kMutex;
  MutexObject() : KernelObject(kKind) {}
  bool IsSignaled(DWORD threadId) const override { return owner == 0 || owner == threadId; }
  bool Acquire(DWORD threadId) override {
    if (owner == 0) {
      owner = threadId;
      Owned().list.push_back(std::static_pointer_cast<MutexObject>(shared_from_this()));
    }
    ++recursion;
    bool wasAbandoned = abandoned;
    abandoned = false;
    return wasAbandoned;
  }
  // Under its lock: give the mutex up entirely (owner ended or released the last hold).
  void Disown(bool abandon) {
    owner = 0;
    recursion = 0;
    abandoned = abandon;
    WakeWaiters();
  }

  DWORD owner = 0;
  DWORD recursion = 0;
  bool abandoned = false;
};

void AbandonOwnedMutexes(void* owned) {
  auto* mutexes = static_cast<OwnedMutexes*>(owned);
  for (auto& mutex : mutexes->list) {
    std::lock_guard<std::mutex> guard(mutex->lock);
    mutex->Disown(true);
  }
  delete mutexes;
}

class EventObject : public KernelObject {
 public:
  static constexpr ObjectKind kKind = ObjectKind::kEvent;
  EventObject(bool manual, bool initial) : KernelObject(kKind), manualReset(manual), set(initial) {}
  bool IsSignaled(DWORD) const override { return set; }
  bool Acquire(DWORD) override {
    if (!manualReset) set = false;
    return false;
  }
  bool manualReset;
  bool set;
};

class SemaphoreObject : public KernelObject {
 public:
  static constexpr ObjectKind kKind = ObjectKind::kSemaphore;
  SemaphoreObject(LONG initial, LONG maximum) : KernelObject(kKind), count(initial), maximum(maximum) {}
  bool IsSignaled(DWORD) const override { return count > 0; }
  bool Acquire(DWORD) override {
    --count;
    return false;
  }
  LONG count;
  LONG maximum;
};

template <class T, class... Args>
HANDLE MakeObject(LPCWSTR name, Args... args) {
  if (name != nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  std::shared_ptr<T> object;
  try {
    object = std::make_shared<T>(args...);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return InsertObject(std::move(object));
}

// The object of a handle with its lock held in `hold`, or null. The caller takes no
// reference: the object is locked while its shard is, and CloseHandle takes the
// object's lock once after taking it out of the table, so a call that found it ends
// before the table's reference goes.
// (The calling thread's cache of handles is Win32KernelObject.h's.)

// The cache is freed by a pthread key's destructor; later calls as the thread ends go
// without it.
thread_local bool t_handleCacheGone = false;

void FreeHandleCache(void* cache) {
  delete static_cast<HandleCache*>(cache);
  t_handleCache = nullptr;
  t_handleCacheGone = true;
}

HandleCache* ThreadHandleCache() {
  if (t_handleCache != nullptr || t_handleCacheGone) return t_handleCache;
  static pthread_key_t key = [] {
    pthread_key_t k;
    pthread_key_create(&k, FreeHandleCache);
    return k;
  }();
  t_handleCache = new (std::nothrow) HandleCache;
  if (t_handleCache != nullptr) pthread_setspecific(key, t_handleCache);
  return t_handleCache;
}

// Kinds whose objects a thread's cache may keep alive for a while after their close
// (files are not among them: their descriptor closes with the object).
bool Cacheable(ObjectKind kind) {
  return kind == ObjectKind::kMutex || kind == ObjectKind::kEvent || kind == ObjectKind::kSemaphore ||
         kind == ObjectKind::kThread;
}

KernelObject* LockHandle(HANDLE handle, std::unique_lock<std::mutex>& hold) {
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  Shard& shard = ShardOf(value);
  HandleCache* cache = ThreadHandleCache();
  CachedHandle* entry = cache ? &cache->entries[(value >> 2) % HandleCache::kEntries] : nullptr;
  if (entry != nullptr && entry->handle == value && value != 0 && entry->object != nullptr &&
      entry->closes == shard.closes.load(std::memory_order_acquire)) {
    hold = std::unique_lock<std::mutex>(entry->object->lock);
    return entry->object.get();
  }
  std::shared_ptr<KernelObject> evicted;  // released after the shard's lock
  std::weak_ptr<KernelObject> evictedWeak;
  std::lock_guard<std::mutex> guard(shard.lock);
  auto it = shard.handles.find(value);
  if (it == shard.handles.end()) return nullptr;
  if (entry != nullptr && Cacheable(it->second->kind)) {
    evicted = std::move(entry->object);
    evictedWeak = std::move(entry->weak);
    entry->handle = value;
    entry->closes = shard.closes.load(std::memory_order_relaxed);
    entry->shardCloses = &shard.closes;
    entry->object = it->second;
  }
  hold = std::unique_lock<std::mutex>(it->second->lock);
  return it->second.get();
}

// As LockHandle, for an object of the given kind; null with ERROR_INVALID_HANDLE.
template <class T>
T* LockAs(HANDLE handle, std::unique_lock<std::mutex>& hold) {
  KernelObject* object = LockHandle(handle, hold);
  if (object == nullptr || object->kind != T::kKind) {
    if (hold.owns_lock()) hold.unlock();
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return static_cast<T*>(object);
}

bool HandleExists(HANDLE handle) {
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  Shard& shard = ShardOf(value);
  std::lock_guard<std::mutex> guard(shard.lock);
  return shard.handles.count(value) != 0;
}

void FutexWakeBlock(std::atomic<std::uint32_t>* word) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace

void KernelObject::WakeWaiters() {
  // The block outlives this call: its thread takes this lock to leave the list.
  for (WaitBlock* block : waiters) {
    block->changed.store(1, std::memory_order_release);
    FutexWakeBlock(&block->changed);
  }
}

HANDLE InsertObject(std::shared_ptr<KernelObject> object) {
  const std::uintptr_t value = State().nextHandle.fetch_add(4, std::memory_order_relaxed);
  Shard& shard = ShardOf(value);
  std::lock_guard<std::mutex> guard(shard.lock);
  try {
    shard.handles.emplace(value, std::move(object));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return reinterpret_cast<HANDLE>(value);
}

namespace {

// LookupObject past the thread's cache: the table under the shard's lock, the cache
// entry (when the thread has one) filled from it.
__attribute__((noinline)) std::shared_ptr<KernelObject> LookupInTable(std::uintptr_t value, Shard& shard,
                                                                      CachedHandle* entry) {
  std::shared_ptr<KernelObject> found;
  std::shared_ptr<KernelObject> evicted;  // released after the shard's lock
  std::weak_ptr<KernelObject> evictedWeak;
  {
    std::lock_guard<std::mutex> guard(shard.lock);
    auto it = shard.handles.find(value);
    if (it == shard.handles.end()) return nullptr;
    found = it->second;
    if (entry != nullptr) {
      evicted = std::move(entry->object);
      evictedWeak = std::move(entry->weak);
      entry->handle = value;
      entry->closes = shard.closes.load(std::memory_order_relaxed);
      entry->shardCloses = &shard.closes;
      if (Cacheable(found->kind)) {
        entry->object = found;
      } else {
        entry->weak = found;
      }
    }
  }
  return found;
}

}  // namespace

thread_local constinit HandleCache* t_handleCache = nullptr;

std::shared_ptr<KernelObject> LookupObjectPastCache(HANDLE handle) {
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  Shard& shard = ShardOf(value);
  HandleCache* cache = ThreadHandleCache();
  CachedHandle* entry = cache ? &cache->entries[(value >> 2) % HandleCache::kEntries] : nullptr;
  if (entry != nullptr && entry->handle == value && value != 0 &&
      entry->closes == shard.closes.load(std::memory_order_acquire)) {
    if (entry->object != nullptr) return entry->object;
    if (std::shared_ptr<KernelObject> alive = entry->weak.lock()) return alive;
  }
  return LookupInTable(value, shard, entry);
}

DWORD NewThreadId() {
  DWORD id = g_nextThreadId.fetch_add(1);
  if (id == 0) id = g_nextThreadId.fetch_add(1);  // after a wrap-around
  return id;
}

void AdoptThreadId(DWORD id) { t_threadId = id; }

}  // namespace Win32Detail

using namespace Win32Detail;

// ---- critical sections ----
//
// A lock word (bit 0 held, bit 1 a wake-up on its way), the number of threads that
// sleep or are about to sleep on it, the holder's thread id and its entry count.
// Entering a free section is one atomic operation; leaving is one atomic operation
// and, only when somebody sleeps and no wake-up is on its way yet, a wake-up. A
// contended entry spins a bounded time on the word before it sleeps on a futex, as a
// Windows critical section with a spin count. Waiters back off more and more between
// looks, so the holder often takes the lock again while its data is still in its
// cache, and a woken thread spins again before it sleeps again: the lock does not
// fall into a convoy of sleepers and wake-ups.

namespace {

constexpr std::uint32_t kSectionHeld = 1;
constexpr std::uint32_t kSectionWaking = 2;

struct SectionState {
  std::atomic<std::uint32_t> word;
  std::atomic<std::uint32_t> sleepers;
  std::atomic<DWORD> owner;
  std::uint32_t recursion;  // touched only by the holder
};
static_assert(sizeof(SectionState) <= sizeof(CRITICAL_SECTION::opaque));
static_assert(alignof(SectionState) <= 8);

// A contended entry spins for about this many pauses before it sleeps, looking at the
// word after 1, 2, 4, ... up to kSectionBackoff pauses.
constexpr int kSectionSpins = 8000;
constexpr int kSectionBackoff = 1024;

// The spins of a contended entry: none when the process may run on one processor only
// (the holder cannot leave while this thread spins on its processor), as the system does
// on a single-processor machine. Looked at once, at the first contended entry.
int SectionSpins() {
  static const int spins = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) == 1) return 0;
    return kSectionSpins;
  }();
  return spins;
}

SectionState* StateOf(CRITICAL_SECTION* section) { return reinterpret_cast<SectionState*>(section->opaque); }

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

void FutexWait(std::atomic<std::uint32_t>* word, std::uint32_t expected) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWakeOne(std::atomic<std::uint32_t>* word) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// Takes the lock when it is free, whatever the wake-up bit says.
inline bool TryTake(SectionState* state) {
  std::uint32_t seen = state->word.load(std::memory_order_relaxed);
  while ((seen & kSectionHeld) == 0) {
    if (state->word.compare_exchange_weak(seen, seen | kSectionHeld, std::memory_order_seq_cst,
                                          std::memory_order_relaxed)) {
      return true;
    }
  }
  return false;
}

// The common case: a free word without a wake-up on its way.
inline bool TakeQuiet(SectionState* state) {
  std::uint32_t expected = 0;
  return state->word.compare_exchange_strong(expected, kSectionHeld, std::memory_order_acquire,
                                             std::memory_order_relaxed);
}

void EnterContended(SectionState* state) {
  for (;;) {
    int delay = 1;
    const int spins = SectionSpins();
    for (int spent = 0; spent < spins; spent += delay) {
      if ((state->word.load(std::memory_order_relaxed) & kSectionHeld) == 0 && TryTake(state)) return;
      for (int i = 0; i < delay; ++i) CpuRelax();
      if (delay < kSectionBackoff) delay *= 2;
    }
    // Count this thread as a sleeper before it looks at the word again: a leave
    // either sees the count and wakes somebody, or came before that look and left the
    // word free (sequentially consistent on both sides).
    state->sleepers.fetch_add(1, std::memory_order_seq_cst);
    for (;;) {
      std::uint32_t seen = state->word.load(std::memory_order_seq_cst);
      if ((seen & kSectionHeld) == 0) {
        if (TryTake(state)) {
          state->sleepers.fetch_sub(1, std::memory_order_relaxed);
          return;
        }
        continue;
      }
      if ((seen & kSectionWaking) != 0) {
        // Never sleep under a wake-up bit: its wake-up may have found nobody asleep,
        // and while it stands no leave sends another. This thread takes it over.
        state->word.compare_exchange_strong(seen, seen & ~kSectionWaking, std::memory_order_seq_cst,
                                            std::memory_order_relaxed);
        continue;
      }
      // Sleeps only while the word is still exactly "held, no wake-up on its way".
      FutexWait(&state->word, seen);
      break;
    }
    state->word.fetch_and(~kSectionWaking, std::memory_order_seq_cst);
    state->sleepers.fetch_sub(1, std::memory_order_relaxed);
  }
}

// The contended entry of a section the calling thread (self) does not hold: waits for
// it and makes self its holder. Out of line, so that the free-section path needs no
// frame of its own.
__attribute__((noinline)) void EnterContendedAs(SectionState* state, DWORD self) {
  EnterContended(state);
  state->owner.store(self, std::memory_order_relaxed);
  state->recursion = 1;
}

// The first entry of a thread that has no id yet: gives it one, then enters.
__attribute__((noinline)) void EnterWithoutId(CRITICAL_SECTION* section) {
  GiveThreadId();
  EnterCriticalSection(section);
}

}  // namespace

// The process-wide barrier: the kernel's expedited membarrier where the process may
// register for it, else a protection change of a locked page of our own, whose
// translation flush interrupts every processor running one of our threads.
void FlushProcessWriteBuffers() {
  static const bool expedited =
      syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
  if (expedited && syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0) return;
  static std::mutex lock;
  static void* page = [] {
    void* p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return static_cast<void*>(nullptr);
    mlock(p, 4096);
    return p;
  }();
  std::lock_guard<std::mutex> hold(lock);
  if (page != nullptr) {
    mprotect(page, 4096, PROT_READ | PROT_WRITE);
    __atomic_add_fetch(static_cast<int*>(page), 1, __ATOMIC_SEQ_CST);
    mprotect(page, 4096, PROT_NONE);
  }
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer does not model fences (and the thread-checked build uses no biased
  // lock); a sequentially consistent exchange on a word of our own orders this thread.
  static std::atomic<int> order{0};
  order.fetch_add(1, std::memory_order_seq_cst);
#else
  std::atomic_thread_fence(std::memory_order_seq_cst);
#endif
}

void InitializeCriticalSection(CRITICAL_SECTION* section) {
  SectionState* state = new (section->opaque) SectionState;
  state->word.store(0, std::memory_order_relaxed);
  state->sleepers.store(0, std::memory_order_relaxed);
  state->owner.store(0, std::memory_order_relaxed);
  state->recursion = 0;
}

void DeleteCriticalSection(CRITICAL_SECTION* section) { StateOf(section)->~SectionState(); }

void EnterCriticalSection(CRITICAL_SECTION* section) {
  SectionState* state = StateOf(section);
  const DWORD self = t_threadId;
  if (self == 0) {
    EnterWithoutId(section);
    return;
  }
  if (state->owner.load(std::memory_order_relaxed) == self) {
    ++state->recursion;
    return;
  }
  if (!TakeQuiet(state)) {
    EnterContendedAs(state, self);
    return;
  }
  state->owner.store(self, std::memory_order_relaxed);
  state->recursion = 1;
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) {
  SectionState* state = StateOf(section);
  const DWORD self = CurrentId();
  if (state->owner.load(std::memory_order_relaxed) == self) {
    ++state->recursion;
    return TRUE;
  }
  if (!TryTake(state)) return FALSE;
  state->owner.store(self, std::memory_order_relaxed);
  state->recursion = 1;
  return TRUE;
}

void LeaveCriticalSection(CRITICAL_SECTION* section) {
  SectionState* state = StateOf(section);
  // A leave by a thread that does not hold the section changes nothing. A thread
  // without an id has never entered a section.
  const DWORD self = t_threadId;
  if (self == 0 || state->owner.load(std::memory_order_relaxed) != self) return;
  if (--state->recursion != 0) return;
  state->owner.store(0, std::memory_order_relaxed);
  state->word.fetch_and(~kSectionHeld, std::memory_order_seq_cst);
  if (state->sleepers.load(std::memory_order_seq_cst) != 0 &&
      (state->word.fetch_or(kSectionWaking, std::memory_order_seq_cst) & kSectionWaking) == 0) {
    FutexWakeOne(&state->word);
  }
}

// ---- kernel objects ----

HANDLE CreateMutexW(SECURITY_ATTRIBUTES*, BOOL initialOwner, LPCWSTR name) {
  HANDLE handle = MakeObject<MutexObject>(name);
  if (handle != nullptr && initialOwner) {
    std::unique_lock<std::mutex> hold;
    if (MutexObject* mutex = LockAs<MutexObject>(handle, hold)) mutex->Acquire(CurrentId());
  }
  return handle;
}

BOOL ReleaseMutex(HANDLE handle) {
  std::shared_ptr<MutexObject> keep;  // a closed mutex may end here: after its lock
  std::unique_lock<std::mutex> hold;
  MutexObject* mutex = LockAs<MutexObject>(handle, hold);
  if (mutex == nullptr) return FALSE;
  if (mutex->owner != CurrentId()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  if (--mutex->recursion == 0) {
    auto& owned = Owned().list;
    auto it = std::find_if(owned.rbegin(), owned.rend(), [&](const auto& p) { return p.get() == mutex; });
    if (it != owned.rend()) {
      keep = std::move(*it);
      owned.erase(std::next(it).base());
    }
    mutex->Disown(false);
  }
  return TRUE;
}

HANDLE CreateEventW(SECURITY_ATTRIBUTES*, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  return MakeObject<EventObject>(name, manualReset != FALSE, initialState != FALSE);
}

BOOL SetEvent(HANDLE handle) {
  std::unique_lock<std::mutex> hold;
  EventObject* event = LockAs<EventObject>(handle, hold);
  if (event == nullptr) return FALSE;
  if (!event->set) {
    event->set = true;
    event->WakeWaiters();
  }
  return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
  std::unique_lock<std::mutex> hold;
  EventObject* event = LockAs<EventObject>(handle, hold);
  if (event == nullptr) return FALSE;
  event->set = false;
  return TRUE;
}

HANDLE CreateSemaphoreW(SECURITY_ATTRIBUTES*, LONG initialCount, LONG maximumCount, LPCWSTR name) {
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return MakeObject<SemaphoreObject>(name, initialCount, maximumCount);
}

BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LONG* previousCount) {
  std::unique_lock<std::mutex> hold;
  SemaphoreObject* semaphore = LockAs<SemaphoreObject>(handle, hold);
  if (semaphore == nullptr) return FALSE;
  if (releaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (releaseCount > semaphore->maximum - semaphore->count) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  if (previousCount != nullptr) *previousCount = semaphore->count;
  semaphore->count += releaseCount;
  semaphore->WakeWaiters();
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> object;  // released last, after the lock below
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  {
    Shard& shard = ShardOf(value);
    std::lock_guard<std::mutex> guard(shard.lock);
    auto it = shard.handles.find(value);
    if (it == shard.handles.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    object = std::move(it->second);
    shard.handles.erase(it);
    shard.closes.fetch_add(1, std::memory_order_release);
  }
  // Calls that found the object in the table hold its lock without a reference of
  // their own: they end before this one lets the table's reference go.
  { std::lock_guard<std::mutex> settle(object->lock); }
  return TRUE;
}

// ---- waits ----

namespace {

timespec MonotonicNow() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

bool Reached(const timespec& now, const timespec& deadline) {
  return now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

// Sleeps while the block's word says nothing changed, at most until the deadline
// (none when null); may return early, the caller looks again.
void SleepOnBlock(WaitBlock& block, const timespec* deadline) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&block.changed), FUTEX_WAIT_BITSET_PRIVATE, 0u, deadline,
          nullptr, FUTEX_BITSET_MATCH_ANY);
}

}  // namespace

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  const DWORD self = CurrentId();

  // A wait for any object first looks at each under its own lock, taking no
  // references; most waits end here.
  if (!waitAll) {
    if (count > 1) {
      for (DWORD i = 0; i < count; ++i) {
        if (!HandleExists(handles[i])) {
          SetLastError(ERROR_INVALID_HANDLE);
          return WAIT_FAILED;
        }
      }
    }
    for (DWORD i = 0; i < count; ++i) {
      std::unique_lock<std::mutex> hold;
      KernelObject* object = LockHandle(handles[i], hold);
      if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
      }
      if (object->IsSignaled(self)) return (object->Acquire(self) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
    }
    if (milliseconds == 0) return WAIT_TIMEOUT;
  }

  std::shared_ptr<KernelObject> objects[MAXIMUM_WAIT_OBJECTS];
  for (DWORD i = 0; i < count; ++i) {
    objects[i] = LookupObject(handles[i]);
    if (!objects[i]) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
  }
  // A wait for all objects locks them all at once, in address order.
  DWORD order[MAXIMUM_WAIT_OBJECTS];
  if (waitAll) {
    for (DWORD i = 0; i < count; ++i) order[i] = i;
    std::sort(order, order + count, [&](DWORD a, DWORD b) { return objects[a].get() < objects[b].get(); });
    for (DWORD i = 1; i < count; ++i) {
      if (objects[order[i]] == objects[order[i - 1]]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
      }
    }
  }

  const bool timed = milliseconds != INFINITE;
  timespec deadline{};
  if (timed) {
    deadline = MonotonicNow();
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
      deadline.tv_sec += 1;
      deadline.tv_nsec -= 1000000000L;
    }
  }

  // The block joins each object's list under that object's lock, in the same hold as
  // the look at its state, so no change after the look goes unseen; it is cleared
  // before every new look.
  WaitBlock block;
  DWORD registered = 0;  // objects[0, registered) list the block
  const bool mayRegister = milliseconds != 0;
  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    block.changed.store(0, std::memory_order_relaxed);
    bool done = false;
    if (waitAll) {
      for (DWORD i = 0; i < count; ++i) objects[order[i]]->lock.lock();
      done = std::all_of(objects, objects + count, [&](const auto& o) { return o->IsSignaled(self); });
      if (done) {
        result = WAIT_OBJECT_0;
        for (DWORD i = 0; i < count; ++i) {
          if (objects[i]->Acquire(self) && result == WAIT_OBJECT_0) result = WAIT_ABANDONED_0 + i;
        }
      } else if (mayRegister && registered == 0) {
        for (DWORD i = 0; i < count; ++i) objects[i]->waiters.push_back(&block);
        registered = count;
      }
      for (DWORD i = count; i-- > 0;) objects[order[i]]->lock.unlock();
    } else {
      for (DWORD i = 0; i < count && !done; ++i) {
        std::lock_guard<std::mutex> hold(objects[i]->lock);
        if (objects[i]->IsSignaled(self)) {
          result = (objects[i]->Acquire(self) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
          done = true;
        } else if (i == registered) {
          objects[i]->waiters.push_back(&block);
          ++registered;
        }
      }
    }
    if (done) break;
    if (!mayRegister || (timed && Reached(MonotonicNow(), deadline))) {
      result = WAIT_TIMEOUT;
      break;
    }
    SleepOnBlock(block, timed ? &deadline : nullptr);
  }
  for (DWORD i = 0; i < registered; ++i) {
    std::lock_guard<std::mutex> hold(objects[i]->lock);
    auto& waiters = objects[i]->waiters;
    waiters.erase(std::find(waiters.begin(), waiters.end(), &block));
  }
  return result;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &object, FALSE, milliseconds);
}

DWORD GetCurrentThreadId() { return CurrentId(); }
