/*
 * Gives each thread a private linear heap, built inside one block from the parent allocator and
 * found through a thread-local record. ThreadHeap creates it on demand and PeekHeap only looks, so
 * nearly every operation starts with one of the two. A single stateless allocator object serves
 * the front end, and a back view wraps it for the other end. Scopes save a mark and return to it,
 * while Destroy hands the whole block back, after which the next use builds a new heap.
 */
#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"

#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLBackAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapHooks.h"
#include "ClassLibrary/Core/Kernel/Heap/TLLinearHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Thread/TLTls.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLKR {
namespace {

// The heap object is constructed in the first kHeaderSize bytes of the block, so a larger one
// would overlap the buffer that starts right behind it.
static_assert(sizeof(TLLinearHeap) <= TLTemporaryHeap::kHeaderSize, "the linear heap state fits the block header");

const char kTemporaryHeapSource[] = "ClassLibrary/Core/Kernel/Source/TLTemporaryHeap";

// Holds the block's address, which is also the address of the TLLinearHeap built at its start.
TLTls::Slot<void*> g_record;
TLTls::Slot<tl_uint32> g_sizeSetting;

// The range of the calling thread's heap while its record holds one: the release of
// every block by address asks whether it lies there, without a walk through the
// thread's slots.
thread_local const unsigned char* t_rangeBegin = nullptr;
// One past the last byte, so the range is half open; it leaves out the header.
thread_local const unsigned char* t_rangeEnd = nullptr;

// The calling thread's heap without creating anything (null when it has none).
TLLinearHeap* PeekHeap() {
  const tl_uint32 index = g_record.GetIndex();
  if (index == 0) return nullptr;
  TLTls::BlockHeader* block = TLTls::GetValue(index);
  // The slot's value lies directly behind its BlockHeader, hence block + 1.
  return block ? *reinterpret_cast<TLLinearHeap**>(block + 1) : nullptr;
}

TLLinearHeap* ThreadHeap() {
  void** record = g_record.Get();
  if (*record) return static_cast<TLLinearHeap*>(*record);
  // Read only at creation, so a later change does not touch a heap that exists; 0 falls back to
  // the default.
  tl_uint32 size = *g_sizeSetting.Get();
  if (size == 0) size = TLTemporaryHeap::kDefaultSize;
  if (size < TLTemporaryHeap::kHeaderSize) TLPanic(kTemporaryHeapSource, 240, "Temporary heap setting is too small.");
  // The size covers header and buffer together: the default 65536 leaves 65536 - 28 = 65508 bytes
  // to allocate from.
  void* block = TLTemporaryHeapParentHook()->Allocate(size);
  *record = block;
  if (!block) TLPanic(kTemporaryHeapSource, 243, "Could not allocate temporary heap for thread. Out of memory.");
  TLLinearHeap* heap = new (block) TLLinearHeap();
  heap->Attach(static_cast<unsigned char*>(block) + TLTemporaryHeap::kHeaderSize,
               size - TLTemporaryHeap::kHeaderSize);
  t_rangeBegin = static_cast<unsigned char*>(block) + TLTemporaryHeap::kHeaderSize;
  t_rangeEnd = static_cast<unsigned char*>(block) + size;
  return heap;
}

// The linear heap takes 32-bit sizes; without this test a request for 0x100000008 bytes would be
// cut down to 8 and appear to succeed.
bool Fits(tl_size size) { return size <= 0xFFFFFFFFull; }

// Every operation works on the calling thread's heap; one object serves all threads.
class TemporaryAllocator : public TLAllocator {
 public:
  // The answer is constant, but the call still creates the thread's heap, as do the other queries
  // that discard ThreadHeap's result.
  tl_int32 GetHeapId() override {
    ThreadHeap();
    return kTemporaryHeapId;
  }
  TLAllocatorCapabilities GetCapabilities(tl_uint32 backEnd) override {
    ThreadHeap();
    return backEnd ? 0x33 : 0x11;
  }
  tl_uint32 GetSize() override { return ThreadHeap()->GetCapacity(); }
  tl_uint32 GetFreeBytes() override { return ThreadHeap()->GetFreeBytes(); }
  tl_uint32 GetLargestFreeBlock() override { return ThreadHeap()->GetLargestFreeBlock(); }
  tl_uint32 CountBlocksInUse() override {
    ThreadHeap();
    return 0;
  }
  tl_uint32 GetBlockSize(void*) override {
    ThreadHeap();
    return 0;
  }
  void* Allocate(tl_size size) override {
    TLLinearHeap* heap = ThreadHeap();
    return Fits(size) ? heap->Allocate(static_cast<tl_uint32>(size)) : nullptr;
  }
  void* AllocateAligned(tl_size size, tl_size alignment) override {
    TLLinearHeap* heap = ThreadHeap();
    if (!Fits(size) || !Fits(alignment)) return nullptr;
    return heap->AllocateAligned(static_cast<tl_uint32>(size), static_cast<tl_uint32>(alignment));
  }
  void* Reallocate(void* block, tl_size size) override { return FrontReallocate(block, size, 0); }
  void* ReallocateAligned(void* block, tl_size size, tl_size alignment) override {
    return FrontReallocate(block, size, alignment);
  }
  // The block is ignored; front memory comes back through FreeUntil or Destroy.
  void Free(void*) override { ThreadHeap(); }
  void FreeAll() override {}
  void* BackAllocate(tl_size size) override {
    TLLinearHeap* heap = ThreadHeap();
    return Fits(size) ? heap->BackAllocate(static_cast<tl_uint32>(size)) : nullptr;
  }
  void* BackAllocateAligned(tl_size size, tl_size alignment) override {
    TLLinearHeap* heap = ThreadHeap();
    if (!Fits(size) || !Fits(alignment)) return nullptr;
    return heap->BackAllocateAligned(static_cast<tl_uint32>(size), static_cast<tl_uint32>(alignment));
  }
  // Plain back reallocation uses an alignment of 4.
  void* BackReallocate(void* block, tl_size size) override { return BackMove(block, size, 4); }
  void* BackReallocateAligned(void* block, tl_size size, tl_size alignment) override {
    return BackMove(block, size, alignment);
  }
  void BackFree(void* block) override { ThreadHeap()->BackFree(block); }
  bool CheckHeap() override { return true; }
  // Uses PeekHeap, so asking about an address on a thread without a heap answers false instead of
  // creating one.
  bool IsValidBlock(void* address) override {
    TLLinearHeap* heap = PeekHeap();
    return heap && heap->Contains(address);
  }
  bool WalkBlocks(TLHeapBlockInfo* info) override {
    TLLinearHeap* heap = PeekHeap();
    return heap && heap->WalkBlocks(info);
  }
  void Lock() override {}
  void Unlock() override {}
  void* VerifyBlock(void* block) override {
    TLLinearHeap* heap = PeekHeap();
    return heap ? heap->VerifyBlock(block) : nullptr;
  }
  void FillBlock(void* block, const void* pattern, tl_uint32 patternSize) override {
    if (TLLinearHeap* heap = PeekHeap()) heap->FillBlock(block, pattern, patternSize);
  }

 private:
  // Front blocks keep no lengths and are never released one by one: the new block
  // gets size bytes from the old address, and the old block stays reserved.
  void* FrontReallocate(void* block, tl_size size, tl_size alignment) {
    TLLinearHeap* heap = ThreadHeap();
    if (block) heap->CheckOwnership(block);
    // A size of 0 returns null after the ownership check, and the old block's space stays reserved
    // until the mark is passed.
    if (size == 0) return nullptr;
    void* fresh = alignment ? AllocateAligned(size, alignment) : Allocate(size);
    if (fresh && block) std::memmove(fresh, block, size);
    return fresh;
  }
  void* BackMove(void* block, tl_size size, tl_size alignment) {
    TLLinearHeap* heap = ThreadHeap();
    // A null block makes this a plain allocation, or null when the size is 0 too.
    if (!block) return size ? BackAllocateAligned(size, alignment) : nullptr;
    if (size == 0) {
      heap->BackFree(block);
      return nullptr;
    }
    heap->CheckOwnership(block);
    void* fresh = BackAllocateAligned(size, alignment);
    // On failure the old block is neither freed nor changed, so the caller still owns it.
    if (!fresh) return nullptr;
    const tl_size old = heap->GetBackBlockSize(block);
    // Copies the smaller length: if the old block reports 16 bytes and 40 are asked for, 16 are
    // copied. The old block is freed only afterwards, since it is the source.
    std::memcpy(fresh, block, old < size ? old : size);
    heap->BackFree(block);
    return fresh;
  }
};

TemporaryAllocator g_frontAllocator;
TLBackAllocator g_backView(&g_frontAllocator);

}  // namespace

// Taking the mark creates the heap if needed. The scope must end on the thread that began it,
// because FreeUntil acts on the calling thread's heap.
TLTemporaryHeap::TLTemporaryHeap() : mark_(GetMark()) {}
TLTemporaryHeap::~TLTemporaryHeap() { FreeUntil(mark_); }

void TLTemporaryHeap::SetThreadSize(tl_uint32 size) { *g_sizeSetting.Get() = size ? size : kDefaultSize; }

void TLTemporaryHeap::Destroy() {
  const tl_uint32 index = g_record.GetIndex();
  // Leaves before touching the record when this thread has no slot value.
  if (index == 0 || !TLTls::GetValue(index)) return;
  void** record = g_record.Get();
  if (!*record) return;
  // Cleared before the block goes, so that IsInThreadHeap stops claiming addresses the parent may
  // hand out again.
  t_rangeBegin = t_rangeEnd = nullptr;
  // The heap was built by placement new, so its destructor is called by hand and the memory is
  // released separately.
  static_cast<TLLinearHeap*>(*record)->~TLLinearHeap();
  TLTemporaryHeapParentHook()->Free(*record);
  *record = nullptr;
}

void* TLTemporaryHeap::GetMark() { return ThreadHeap()->GetMark(); }
void TLTemporaryHeap::FreeUntil(void* mark) { ThreadHeap()->FreeUntil(mark); }
void* TLTemporaryHeap::Allocate(tl_size size) { return g_frontAllocator.Allocate(size); }
void* TLTemporaryHeap::AllocateAligned(tl_size size, tl_size alignment) {
  return g_frontAllocator.AllocateAligned(size, alignment);
}
void** TLTemporaryHeap::GetThreadRecord() {
  ThreadHeap();
  return g_record.Get();
}
TLAllocator* TLTemporaryHeap::GetFrontAllocator() { return &g_frontAllocator; }

bool TLTemporaryHeap::IsInThreadHeap(const void* address) {
  const unsigned char* p = static_cast<const unsigned char*>(address);
  // Blocks of another thread's heap answer false, as does an address in this heap's own 28-byte
  // header.
  return t_rangeBegin != nullptr && p >= t_rangeBegin && p < t_rangeEnd;
}

}  // namespace TLKR

// The returned pointer is the same on every thread; each call through it works on the heap of the
// thread that makes the call, so a block must be freed on the thread that allocated it.
TLKR::TLAllocator* TLGetTemporaryHeap() {
  TLKR::ThreadHeap();
  return &TLKR::g_backView;
}
