#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"

#include <atomic>
#include <new>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLHeapHooks.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingletonLock.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLKR {

// The registered areas, sorted by start address, on the system heap.
class TLHeapManager::AreaTable : public std::vector<AreaEntry, TLStdAllocator<AreaEntry>> {
 public:
  explicit AreaTable(TLAllocator* heap)
      : std::vector<AreaEntry, TLStdAllocator<AreaEntry>>(TLStdAllocator<AreaEntry>(heap)) {}
};

namespace {

class ReadGuard {
 public:
  explicit ReadGuard(TLPlainReadWriteLock& lock) : lock_(lock) { lock_.ReadLock(kTLInfinite); }
  ~ReadGuard() { lock_.ReadUnlock(); }
  ReadGuard(const ReadGuard&) = delete;
  ReadGuard& operator=(const ReadGuard&) = delete;

 private:
  TLPlainReadWriteLock& lock_;
};

const char kHeapManagerSource[] = "ClassLibrary/Core/Kernel/Source/TLHeapManager";

constexpr tl_int32 kIdCount = kLastDynamicHeapId - kFirstDynamicHeapId + 1;

alignas(TLHeapManager) unsigned char g_managerStorage[sizeof(TLHeapManager)];
std::atomic<TLHeapManager*> g_manager{nullptr};
// Set, under the singleton lock, while the manager is being set up.
TLHeapManager* g_settingUp = nullptr;

// Moves on after every change of any manager's area table (made under its writer
// lock), so that a copy of a table taken under the reader lock at one value still
// holds while the value stands.
std::atomic<std::uint64_t> g_areaGeneration{1};

// The calling thread's copy of the last manager's area table it looked in: a release
// by address scans it without the lock while no table has changed since. Tables
// larger than the copy are scanned under the lock.
constexpr std::size_t kSnapshotAreas = 32;
struct AreaSnapshot {
  std::uint64_t generation = 0;
  const TLHeapManager* manager = nullptr;
  std::size_t count = 0;
  TLHeapManager::AreaEntry entries[kSnapshotAreas];
};
thread_local AreaSnapshot t_areaSnapshot;

void AreasChanged() { g_areaGeneration.fetch_add(1, std::memory_order_acq_rel); }

}  // namespace

bool TLSystemHeapImpl::Setup(void* buffer, tl_uint32 size, tl_uint32 alignment) {
  if (!buffer) return false;
  if (!strategy_.CreateLock()) return false;
  // Through the strategy, so that each thread's cache of freed blocks serves the heap
  // as it serves every other regular heap.
  return strategy_.SetupHeap(buffer, size, alignment);
}

bool TLSystemHeapImpl::Shutdown() {
  const bool terminated = strategy_.TerminateHeap();
  const bool destroyed = strategy_.DestroyLock();
  return terminated && destroyed;
}

TLHeapManager::TLHeapManager() : systemAllocator_(&systemHeap_) {}

TLHeapManager::~TLHeapManager() {
  if (areas_) {
    AreasChanged();
    areas_->~AreaTable();
    systemAllocator_.Free(areas_);
    areas_ = nullptr;
  }
  if (systemHeap_.IsSetUp()) systemHeap_.Shutdown();
}

TLHeapManager* TLHeapManager::GetInstance() {
  TLHeapManager* manager = g_manager.load(std::memory_order_acquire);
  if (manager) return manager;
  // The manager is published only once its system heap is set up: a thread making the
  // very first use at the same time waits on the singleton lock until then. A call made
  // by the set-up itself (through the buffer hook) gets the manager being set up.
  TLScopedLock lock(TLGetSingletonLock());
  manager = g_manager.load(std::memory_order_acquire);
  if (manager) return manager;
  if (g_settingUp) return g_settingUp;
  manager = new (g_managerStorage) TLHeapManager();
  g_settingUp = manager;
  void* buffer = nullptr;
  tl_uint32 size = 0;
  tl_uint32 alignment = 0;
  TLSystemHeapBufferHook(&buffer, &size, &alignment);
  manager->Initialize(buffer, size);
  g_settingUp = nullptr;
  g_manager.store(manager, std::memory_order_release);
  return manager;
}

bool TLHeapManager::Exists() { return g_manager.load(std::memory_order_acquire) != nullptr; }

bool TLHeapManager::Initialize(void* buffer, tl_uint32 size) {
  if (!buffer)
    TLPanic(kHeapManagerSource, 216,
            "Given system heap buffer address is NULL.Maybe an invalid parameter is given to "
            "TL_SET_SYSTEM_HEAP_SIZE()?");
  if (size == 0)
    TLPanic(kHeapManagerSource, 219,
            "Given system heap size is 0.Maybe an invalid parameter is given to TL_SET_SYSTEM_HEAP_SIZE()?");
  // The hook's alignment is not consulted: the system heap uses the regular heap's 16.
  systemHeap_.Setup(buffer, size, 16);
  heapIdCounter_.Set(kFirstDynamicHeapId);
  void* table = systemAllocator_.AllocateAligned(sizeof(AreaTable), alignof(AreaTable));
  if (table) {
    areas_ = new (table) AreaTable(&systemAllocator_);
    areas_->reserve(32);
  }
  return RegisterArea(&systemAllocator_, buffer, size);
}

bool TLHeapManager::RegisterArea(TLAllocator* allocator, void* start, tl_size size) {
  if (!allocator || !areas_) return false;
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t end = begin + size;
  TLScopedLock guard(areaLock_);
  // Only the entry that begins at or below the new start is examined.
  std::size_t position = 0;
  const AreaEntry* below = nullptr;
  for (std::size_t i = areas_->size(); i-- > 0;) {
    if ((*areas_)[i].start <= begin) {
      below = &(*areas_)[i];
      position = i + 1;
      break;
    }
  }
  if (below) {
    if (below->end > begin && below->end < end) TLPanic(kHeapManagerSource, 350, "Heap area contradiction.");
    if (below->allocator == allocator) return false;
  }
  areas_->insert(areas_->begin() + static_cast<std::ptrdiff_t>(position), AreaEntry{allocator, begin, end});
  AreasChanged();
  return true;
}

void TLHeapManager::UnregisterArea(TLAllocator* allocator) {
  if (!allocator || !areas_) return;
  TLScopedLock guard(areaLock_);
  for (auto it = areas_->begin(); it != areas_->end(); ++it) {
    if (it->allocator == allocator) {
      areas_->erase(it);
      AreasChanged();
      return;
    }
  }
}

TLAllocator* TLHeapManager::FindOwner(const void* address) {
  // The calling thread's temporary heap comes first, without a lock; its block
  // usually lies inside another heap's area.
  if (TLTemporaryHeap::IsInThreadHeap(address)) return TLTemporaryHeap::GetFrontAllocator();
  if (areas_) {
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(address);
    AreaSnapshot& snapshot = t_areaSnapshot;
    if (snapshot.manager != this || snapshot.generation != g_areaGeneration.load(std::memory_order_acquire)) {
      ReadGuard guard(areaLock_);
      if (areas_->size() > kSnapshotAreas) {
        snapshot.manager = nullptr;
        for (std::size_t i = areas_->size(); i-- > 0;) {
          const AreaEntry& e = (*areas_)[i];
          if (e.start <= a && a < e.end) return e.allocator;
        }
        return TLGetRuntimeHeap();
      }
      // No writer can change this table while the reader lock is held.
      snapshot.generation = g_areaGeneration.load(std::memory_order_acquire);
      snapshot.manager = this;
      snapshot.count = areas_->size();
      for (std::size_t i = 0; i < snapshot.count; ++i) snapshot.entries[i] = (*areas_)[i];
    }
    for (std::size_t i = snapshot.count; i-- > 0;) {
      const AreaEntry& e = snapshot.entries[i];
      if (e.start <= a && a < e.end) return e.allocator;
    }
  }
  return TLGetRuntimeHeap();
}

tl_int32 TLHeapManager::NextHeapId() {
  for (tl_int32 attempt = 0; attempt <= kIdCount; ++attempt) {
    heapIdCounter_.Increment();
    tl_int32 id = heapIdCounter_.Get();
    if (id > kLastDynamicHeapId) {
      heapIdCounter_.Set(kFirstDynamicHeapId);
      id = heapIdCounter_.Get();
    }
    bool used = false;
    if (areas_) {
      ReadGuard guard(areaLock_);
      for (const AreaEntry& e : *areas_) {
        if (e.allocator->GetHeapId() == id) {
          used = true;
          break;
        }
      }
    }
    if (!used) return id;
  }
  TLPanic(kHeapManagerSource, __LINE__, "Every dynamic heap id is in use.");
}

bool TLHeapManager::RegisterHeapArea(TLAllocator* allocator, void* start, tl_size size) {
  return GetInstance()->RegisterArea(allocator, start, size);
}
void TLHeapManager::UnregisterHeapArea(TLAllocator* allocator) { GetInstance()->UnregisterArea(allocator); }
tl_int32 TLHeapManager::AllocateHeapId() { return GetInstance()->NextHeapId(); }

tl_uint32 TLHeapManager::GetSystemHeapSize() { return TLGetSystemHeap()->GetSize(); }
tl_uint32 TLHeapManager::GetSystemHeapFreeBytes() { return TLGetSystemHeap()->GetFreeBytes(); }
tl_uint32 TLHeapManager::GetSystemHeapLargestFreeBlock() { return TLGetSystemHeap()->GetLargestFreeBlock(); }
tl_uint32 TLHeapManager::CountSystemHeapBlocksInUse() { return TLGetSystemHeap()->CountBlocksInUse(); }
tl_uint32 TLHeapManager::GetSystemHeapBlockSize(void* block) { return TLGetSystemHeap()->GetBlockSize(block); }
bool TLHeapManager::CheckSystemHeap() { return TLGetSystemHeap()->CheckHeap(); }
bool TLHeapManager::IsValidSystemHeapBlock(void* block) { return TLGetSystemHeap()->IsValidBlock(block); }

}  // namespace TLKR

TLKR::TLAllocator* TLGetSystemHeap() { return TLKR::TLHeapManager::GetInstance()->GetSystemHeapAllocator(); }

TLKR::TLAllocator* TLFindHeapOfBuffer(const void* address) {
  return TLKR::TLHeapManager::GetInstance()->FindOwner(address);
}
