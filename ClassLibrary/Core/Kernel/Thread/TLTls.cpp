/*
 * Keeps per-thread blocks on top of Win32 TLS indexes and frees them when their thread ends. A
 * slot's first use goes through AllocateIndex and then GetValue; when that gives null, CreateValue
 * makes the block and RegisterBlock pushes it on the thread's chain, whose head sits in a TLS
 * index of its own. The lock covers handing out indexes and giving them back, while a chain is
 * touched by its own thread alone and needs no lock. FreeThreadBlocks walks that chain, either
 * when called or from the destructor that RegisterBlock arms.
 */
#include "ClassLibrary/Core/Kernel/Thread/TLTls.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "Platform/Win32/Win32Tls.h"

namespace {
const char kTLTlsSource[] = "ClassLibrary/Core/Kernel/Source/Win32/TLS";
}  // namespace

namespace TLTls {
namespace {

typedef TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> Lock;

alignas(Lock) unsigned char g_lockStorage[sizeof(Lock)];

void DestroyLockAtExit() { std::launder(reinterpret_cast<Lock*>(g_lockStorage))->Destroy(); }

Lock* ConstructLock() {
  Lock* lock = new (g_lockStorage) Lock();
  std::atexit(DestroyLockAtExit);
  return lock;
}

// The index whose per-thread value is the thread's first block; 0 until the first
// block of any thread is registered.
tl_uint32 g_chainIndex = 0;

tl_uint32 ChainIndex() { return __atomic_load_n(&g_chainIndex, __ATOMIC_ACQUIRE); }

// Blocks come from the system heap.
void* AllocateBlockMemory(tl_size size) { return TLGetSystemHeap()->AllocateAligned(size, alignof(BlockHeader)); }
void FreeBlockMemory(void* block) { TLGetSystemHeap()->Free(block); }

// Frees the blocks of a thread that ends without having freed them itself.
struct ThreadEndCleanup {
  ~ThreadEndCleanup() { FreeThreadBlocks(); }
};
thread_local ThreadEndCleanup* t_cleanup = nullptr;

void ArmThreadEndCleanup() {
  thread_local ThreadEndCleanup cleanup;
  t_cleanup = &cleanup;
}

// Frees one block that is out of (or being taken out of) its thread's chain.
void FreeBlock(BlockHeader* block) {
  TlsSetValue(block->index, nullptr);
  FreeBlockMemory(block);
}

// TlsAlloc until it yields an index other than 0.
tl_uint32 NewIndex() {
  DWORD index;
  // The value 0 means "no index yet" in the slots and in g_chainIndex, so an index 0 from TlsAlloc
  // is left allocated and unused; the next call then has to give another one.
  do {
    index = TlsAlloc();
    if (index == TLS_OUT_OF_INDEXES) TLPanic(kTLTlsSource, __LINE__, "Failed to allocate TLS Object.");
  } while (index == 0);
  return index;
}

}  // namespace

TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex>& GetLock() {
  static Lock* lock = ConstructLock();
  if (!lock->IsCreated()) lock->Create();
  return *lock;
}

tl_uint32 AllocateIndex(tl_uint32* slotIndex) {
  TLScopedLock lock(GetLock());
  // Slot::Get tests the index without the lock, so two threads may both arrive here after seeing
  // 0. The second one reads the index stored by the first and allocates nothing.
  tl_uint32 index = __atomic_load_n(slotIndex, __ATOMIC_ACQUIRE);
  if (index == 0) {
    index = NewIndex();
    __atomic_store_n(slotIndex, index, __ATOMIC_RELEASE);
  }
  return index;
}

BlockHeader* GetValue(tl_uint32 index) {
  if (index == 0) TLPanic(kTLTlsSource, __LINE__, "Invalid TLS status.");
  return static_cast<BlockHeader*>(TlsGetValue(index));
}

BlockHeader* CreateValue(tl_uint32 index, tl_size blockSize) {
  if (index == 0) TLPanic(kTLTlsSource, __LINE__, "Invalid TLS status.");
  void* memory = AllocateBlockMemory(blockSize);
  if (memory == nullptr) TLPanic(kTLTlsSource, __LINE__, "Failed to allocate TLS Object.");
  std::memset(memory, 0, blockSize);
  BlockHeader* block = static_cast<BlockHeader*>(memory);
  // FreeBlock finds the TLS value it has to clear through this field.
  block->index = index;
  TlsSetValue(index, block);
  RegisterBlock(block);
  return block;
}

void RegisterBlock(BlockHeader* block) {
  if (ChainIndex() == 0) {
    TLScopedLock lock(GetLock());
    if (ChainIndex() == 0) __atomic_store_n(&g_chainIndex, NewIndex(), __ATOMIC_RELEASE);
  }
  // Pushes at the head: after blocks A and B the head is B, and B's next is A.
  block->next = static_cast<BlockHeader*>(TlsGetValue(ChainIndex()));
  TlsSetValue(ChainIndex(), block);
  if (t_cleanup == nullptr) ArmThreadEndCleanup();
}

BlockHeader* GetThreadBlocks() {
  tl_uint32 chain;
  {
    TLScopedLock lock(GetLock());
    chain = ChainIndex();
  }
  return chain == 0 ? nullptr : static_cast<BlockHeader*>(TlsGetValue(chain));
}

void FreeThreadBlocks() {
  tl_uint32 chain = ChainIndex();
  if (chain == 0) return;
  BlockHeader* block = static_cast<BlockHeader*>(TlsGetValue(chain));
  while (block != nullptr) {
    // Read before FreeBlock, which gives the block's memory back.
    BlockHeader* next = block->next;
    FreeBlock(block);
    block = next;
  }
  // Without this, the next RegisterBlock would link its block to freed memory.
  TlsSetValue(chain, nullptr);
}

void FreeIndex(tl_uint32* slotIndex) {
  TLScopedLock lock(GetLock());
  tl_uint32 index = __atomic_load_n(slotIndex, __ATOMIC_ACQUIRE);
  if (index != 0) {
    TlsFree(index);
    __atomic_store_n(slotIndex, 0u, __ATOMIC_RELEASE);
  }
}

}  // namespace TLTls
