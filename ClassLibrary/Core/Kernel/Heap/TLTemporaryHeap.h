// Every thread's scratch heap: a linear heap over one block that the thread takes
// from the temporary heaps' parent (TLHeapHooks.h) on first use and gives back when
// it ends. Nothing in it is locked. The front end is a bump allocator released in
// bulk by returning to a mark (the scoped TLKR::TLTemporaryHeap); the back end hands
// out blocks that can be freed one by one and is what temporary strings and
// containers use (TLGetTemporaryHeap, capabilities 0x33). Heap id 1026 on every thread.
//
// The block starts with a 28-byte header (the linear heap's state) followed by the
// managed buffer, so a size setting of 28 gives a heap in which every allocation fails.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Util/TLNonCopyable.h"

namespace TLKR {

class TLTemporaryHeap : public TLUT::TLNonCopyable {
 public:
  static constexpr tl_uint32 kDefaultSize = 65536;
  static constexpr tl_uint32 kHeaderSize = 28;

  // Saves the calling thread's mark; the destructor releases every front block
  // allocated since.
  TLTemporaryHeap();
  ~TLTemporaryHeap() override;
  // Scopes live in automatic storage; releasing one through a pointer frees nothing.
  static void operator delete(void*) {}

  // Size of the calling thread's heap when it is created later; 0 means the default.
  static void SetThreadSize(tl_uint32 size);
  // Gives the calling thread's heap back to the parent, if it has one.
  static void Destroy();
  static void* GetMark();
  static void FreeUntil(void* mark);
  static void* Allocate(tl_size size);
  static void* AllocateAligned(tl_size size, tl_size alignment);
  // Address of the calling thread's record pointer (the heap is created first).
  static void** GetThreadRecord();
  // The front-end allocator (capabilities 0x11), what the heap manager's lookup returns.
  static TLAllocator* GetFrontAllocator();
  // Whether the address lies in the calling thread's heap; creates nothing.
  static bool IsInThreadHeap(const void* address);

 private:
  void* mark_;
};

}  // namespace TLKR

// The calling thread's temporary heap, back-end view (created on first use).
TLKR::TLAllocator* TLGetTemporaryHeap();

namespace TLUT {
// Container traits: storage on the calling thread's temporary heap.
struct TLTemporaryMemoryTraits {
  static TLKR::TLAllocator* GetAllocator() { return TLGetTemporaryHeap(); }
};
}  // namespace TLUT
