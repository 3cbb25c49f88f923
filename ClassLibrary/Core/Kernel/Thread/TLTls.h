// The engine's per-thread values. A slot (TLTls::Slot<T>) is a static object holding
// one TLS index, 0 until its first use. Each thread that touches a slot gets its own
// zero-filled block holding the value; a thread's blocks are chained so that all of
// them can be freed at once (TLTls::FreeThreadBlocks), which happens when the thread
// ends at the latest. After that, the thread's next read of a slot yields a fresh zero.
#pragma once

#include <type_traits>

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "ClassLibrary/Core/Util/detail/SyncObjectWakeupper.h"

namespace TLTls {

// The header of each block; the value follows it.
struct alignas(16) BlockHeader {
  BlockHeader* next;  // the thread's next block
  tl_uint32 index;    // the index of the slot the block belongs to
};

// The TLS lock, guarding index allocation. Made before the program entry.
TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex>& GetLock();

// Under the TLS lock: gives *slotIndex a TLS index if it has none yet. Returns it.
tl_uint32 AllocateIndex(tl_uint32* slotIndex);
// The calling thread's block of an index, or null. Panics on index 0.
BlockHeader* GetValue(tl_uint32 index);
// Makes, zero-fills, records and chains the calling thread's block of an index.
BlockHeader* CreateValue(tl_uint32 index, tl_size blockSize);
void RegisterBlock(BlockHeader* block);
// The first block of the calling thread's chain (null when there is none).
BlockHeader* GetThreadBlocks();
// Frees every block of the calling thread.
void FreeThreadBlocks();
// For the end of the process: gives the slot's index back; no thread may use it after.
void FreeIndex(tl_uint32* slotIndex);

template <class T>
class Slot {
  static_assert(std::is_trivially_copyable_v<T>, "values live in zero-filled raw blocks");

 public:
  constexpr Slot() : index_(0) {}

  // The calling thread's value, made (zeroed) on the thread's first use.
  T* Get() {
    tl_uint32 index = __atomic_load_n(&index_, __ATOMIC_ACQUIRE);
    if (index == 0) index = AllocateIndex(&index_);
    BlockHeader* block = GetValue(index);
    if (block == nullptr) {
      block = CreateValue(index, sizeof(BlockHeader) + sizeof(T));
      if (block == nullptr) TL_PANIC("Failed to allocate TLS Object.");
    }
    return reinterpret_cast<T*>(block + 1);
  }

  T* Set(const T& value) {
    T* place = Get();
    *place = value;
    return place;
  }

  tl_uint32 GetIndex() const { return __atomic_load_n(&index_, __ATOMIC_ACQUIRE); }
  void FreeIndex() { TLTls::FreeIndex(&index_); }

 private:
  tl_uint32 index_;
};

}  // namespace TLTls

namespace {
[[maybe_unused]] const TLUT::detail::SyncObjectWakeupper<&TLTls::GetLock> g_tlsLockWakeupper;
}
