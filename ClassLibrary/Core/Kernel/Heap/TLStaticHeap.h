// The process-wide heaps of fixed size, one per index (0 to 7 and 11 to 14). Each
// is created on the first use of its allocator (or of its getter) by the game's
// creator for the index, which builds the heap object, takes its buffer from the
// run-time heap and calls Initialize; the exit function ends it, and a later use
// creates it again. GetHeapId answers the index without creating anything.
#pragma once

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLBiHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Heap/TLHeapStrategy.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRobustHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLSmallObjectHeapWrapper.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLKR {

template <int N, class Strategy_, tl_uint32 Size>
class TLStaticHeap {
 public:
  typedef Strategy_ Strategy;
  static constexpr tl_int32 kIndex = N;
  static constexpr tl_uint32 kSize = Size;
  static constexpr tl_uint32 kAreaValue = 128;

  TLStaticHeap() {}
  TLStaticHeap(const TLStaticHeap&) = delete;
  TLStaticHeap& operator=(const TLStaticHeap&) = delete;

  // The heap's allocator; usable before the heap exists.
  static TLKRD::HeapAllocator<TLStaticHeap>* GetAllocator() {
    static TLKRD::HeapAllocator<TLStaticHeap> allocator;
    return &allocator;
  }
  // The instance getter: the heap, created through the game's creator on first use
  // (null when the creator could not get its buffer).
  static TLStaticHeap* GetInstance();
  static bool Exists() { return instance_ != nullptr; }

  // Sets the heap up over a buffer of kSize bytes and registers it.
  bool Initialize(void* buffer) {
    if (!strategy_.CreateLock()) return false;
    if (!strategy_.SetupHeap(buffer, kSize, 0)) return false;
    GetAllocator()->SetHolder(this);
    areaValue_ = kAreaValue;
    buffer_ = buffer;
    TLHeapManager::RegisterHeapArea(GetAllocator(), buffer, kSize);
    return true;
  }

  // What the game's creator does: the object in static storage, the buffer from the
  // run-time heap with the index's alignment, Initialize; the program stops when the
  // heap refuses its buffer. Null when the buffer cannot be had.
  static TLStaticHeap* Create(tl_size bufferAlignment) {
    alignas(TLStaticHeap) static unsigned char storage[sizeof(TLStaticHeap)];
    TLStaticHeap* heap = new (storage) TLStaticHeap();
    void* buffer = TLGetRuntimeHeap()->AllocateAligned(kSize, bufferAlignment);
    if (!buffer) {
      heap->~TLStaticHeap();
      return nullptr;
    }
    if (!heap->Initialize(buffer))
      TL_PANIC("TLStaticHeap can not recover from failure of strategy initialization.");
    return heap;
  }

  // The exit function: the area goes, the heap ends, the buffer goes back to the
  // run-time heap. Runs once per creation.
  static void Exit() {
    if (destroyed_ || !instance_) return;
    TLStaticHeap* heap = instance_;
    TLHeapManager::UnregisterHeapArea(GetAllocator());
    if (heap->strategy_.TerminateHeap()) heap->strategy_.DestroyLock();
    TLGetRuntimeHeap()->Free(heap->buffer_);
    heap->~TLStaticHeap();
    instance_ = nullptr;
    destroyed_ = true;
  }

  Strategy& GetStrategy() { return strategy_; }
  void* GetBuffer() const { return buffer_; }
  tl_uint32 GetAreaValue() const { return areaValue_; }

  static TLStaticHeap* Resolve(TLStaticHeap*) {
    TLStaticHeap* heap = GetInstance();
    if (!heap) TL_PANIC("Static heap %d has no memory.", N);
    return heap;
  }
  static tl_int32 IdOf(TLStaticHeap*) { return N; }
  static TLAllocatorCapabilities CapabilitiesOf(tl_uint32) { return 0x73; }

 private:
  Strategy strategy_;
  tl_uint32 areaValue_ = 0;
  void* buffer_ = nullptr;

  static inline TLStaticHeap* instance_ = nullptr;
  static inline bool destroyed_ = false;
};

typedef TLSmallObjectHeapWrapper<TLRobustHeap, 1, 4096, 128, 16> TLGameSmallObjectHeap;
typedef TLStaticHeap<0, TLBiHeapStrategy<TLRobustHeap, TLMultiThreadingPolicy>, 134217728> TLGameHeap0;
typedef TLStaticHeap<1, TLDefaultHeapStrategy<TLGameSmallObjectHeap, TLMultiThreadingPolicy>, 1179648> TLGameHeap1;
typedef TLStaticHeap<2, TLDefaultHeapStrategy<TLGameSmallObjectHeap, TLMultiThreadingPolicy>, 15728640> TLGameHeap2;
typedef TLStaticHeap<3, TLBiHeapStrategy<TLBiHeap, TLMultiThreadingPolicy>, 33554432> TLGameHeap3;
typedef TLStaticHeap<4, TLBiHeapStrategy<TLRobustHeap, TLMultiThreadingPolicy>, 2686976> TLGameHeap4;
typedef TLStaticHeap<5, TLBiHeapStrategy<TLRobustHeap, TLMultiThreadingPolicy>, 10616832> TLGameHeap5;
typedef TLStaticHeap<6, TLDefaultHeapStrategy<TLGameSmallObjectHeap, TLMultiThreadingPolicy>, 2097152> TLGameHeap6;
typedef TLStaticHeap<7, TLDefaultHeapStrategy<TLGameSmallObjectHeap, TLMultiThreadingPolicy>, 4194304> TLGameHeap7;
typedef TLStaticHeap<11, TLDefaultHeapStrategy<TLGameSmallObjectHeap, TLMultiThreadingPolicy>, 2621440> TLGameHeap11;
typedef TLStaticHeap<12, TLDefaultHeapStrategy<TLRegularHeap, TLMultiThreadingPolicy>, 9961472> TLGameHeap12;
typedef TLStaticHeap<13, TLBiHeapStrategy<TLBiHeap, TLMultiThreadingPolicy>, 917504> TLGameHeap13;
typedef TLStaticHeap<14, TLDefaultHeapStrategy<TLRegularHeap, TLMultiThreadingPolicy>, 2097152> TLGameHeap14;

}  // namespace TLKR

// The game's creator of each static heap (a weak kernel default does what the
// game's memory manager does: TLStaticHeap::Create with alignment 8 for indices 0,
// 2, 3, 6 and 7 and 2 for the others).
TLKR::TLGameHeap0* TLCreateGameHeap0();
TLKR::TLGameHeap1* TLCreateGameHeap1();
TLKR::TLGameHeap2* TLCreateGameHeap2();
TLKR::TLGameHeap3* TLCreateGameHeap3();
TLKR::TLGameHeap4* TLCreateGameHeap4();
TLKR::TLGameHeap5* TLCreateGameHeap5();
TLKR::TLGameHeap6* TLCreateGameHeap6();
TLKR::TLGameHeap7* TLCreateGameHeap7();
TLKR::TLGameHeap11* TLCreateGameHeap11();
TLKR::TLGameHeap12* TLCreateGameHeap12();
TLKR::TLGameHeap13* TLCreateGameHeap13();
TLKR::TLGameHeap14* TLCreateGameHeap14();

// The instance getters.
TLKR::TLGameHeap0* TLGetGameHeapA();
TLKR::TLGameHeap4* TLGetGameHeapB();
TLKR::TLGameHeap13* TLGetGameHeapC();
TLKR::TLGameHeap14* TLGetGameHeapD();
TLKR::TLGameHeap1* TLGetGameHeapE();
TLKR::TLGameHeap2* TLGetGameHeapF();
TLKR::TLGameHeap3* TLGetGameHeapG();
TLKR::TLGameHeap5* TLGetGameHeapH();
TLKR::TLGameHeap6* TLGetGameHeapI();
TLKR::TLGameHeap7* TLGetGameHeapJ();
TLKR::TLGameHeap11* TLGetGameHeapK();
TLKR::TLGameHeap12* TLGetGameHeapL();

namespace TLKR {
namespace detail {
// Calls the game's creator of the index.
TLGameHeap0* CreateByHook(TLGameHeap0*);
TLGameHeap1* CreateByHook(TLGameHeap1*);
TLGameHeap2* CreateByHook(TLGameHeap2*);
TLGameHeap3* CreateByHook(TLGameHeap3*);
TLGameHeap4* CreateByHook(TLGameHeap4*);
TLGameHeap5* CreateByHook(TLGameHeap5*);
TLGameHeap6* CreateByHook(TLGameHeap6*);
TLGameHeap7* CreateByHook(TLGameHeap7*);
TLGameHeap11* CreateByHook(TLGameHeap11*);
TLGameHeap12* CreateByHook(TLGameHeap12*);
TLGameHeap13* CreateByHook(TLGameHeap13*);
TLGameHeap14* CreateByHook(TLGameHeap14*);
void RegisterStaticHeapExit(void (*exit)());
}  // namespace detail

template <int N, class Strategy_, tl_uint32 Size>
TLStaticHeap<N, Strategy_, Size>* TLStaticHeap<N, Strategy_, Size>::GetInstance() {
  if (instance_) return instance_;
  destroyed_ = false;
  instance_ = detail::CreateByHook(static_cast<TLStaticHeap*>(nullptr));
  // The exit goes on the runtime's list 2, which the runtime never runs: a static heap
  // stays until the process ends, after the allocators whose chunks it holds.
  if (instance_) detail::RegisterStaticHeapExit(&Exit);
  return instance_;
}

}  // namespace TLKR
