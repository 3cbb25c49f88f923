// The game's memory configuration: the size, strategy and backing alignment of every
// static heap (the kernel calls the creators below the first time a heap is used),
// the named game heaps that the rest of the game allocates from, the back allocators,
// the system heap's block, the sound library's allocator adapter, the debug text
// stream and the memory manager with its "LOCAL" heap and its debug page.
//
// Static heaps (number: size, composition, backing alignment, game heap):
//   0 128 MiB two-ended robust 8 "MAIN"        6 2 MiB small-object 8 "MENU"
//   1 0x120000 small-object 2 "INGAME"         7 4 MiB small-object 8 "ZARNNET"
//   2 15 MiB small-object 8 "HGSYS"              (also "SERVER", "NETWORK", "WLSYS")
//   3 32 MiB two-ended bi-heap 8 "HAVOK"      11 0x280000 small-object 2 "LUA"
//   4 0x290000 two-ended robust 2 "VC"        12 0x980000 regular 2 "CORERES"
//   5 0xA20000 two-ended robust 2 "QFX"       13 0xE0000 two-ended bi-heap 2 "TEMP"
//                                             14 2 MiB regular 2 "DEBUG"
#pragma once

#include <iosfwd>
#include <new>

#include "ClassLibrary/Core/Kernel/Heap/TLStaticHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace NS_ZARN {

class DbgMenuNode;
class DbgMenuItemNode;
class DbgMenuDraw;
struct DbgMenuInput;

// The source file the memory configuration's panics name.
inline constexpr char kMemManSource[] = "Source/Sys/MemMan";

// What a static heap's creator does: the heap object in its static storage, the
// backing block of the heap's size and the given alignment from `source`, the set-up
// with the heap's strategy. Null (nothing built) when the block cannot be had; a
// set-up that fails stops the program.
template <class Heap>
Heap* MemManCreateStaticHeap(TLKR::TLAllocator* source, tl_size alignment, tl_int32 panicLine) {
  alignas(Heap) static unsigned char storage[sizeof(Heap)];
  void* buffer = source ? source->AllocateAligned(Heap::kSize, alignment) : nullptr;
  if (!buffer) return nullptr;
  Heap* heap = new (storage) Heap();
  if (!heap->Initialize(buffer))
    TLPanic(kMemManSource, panicLine, "TLStaticHeap can not recover from failure of strategy initialization.");
  return heap;
}

// The game heaps, bound before the program starts. Heap 0 ("MAIN") is the game's
// default heap.
extern TLKR::TLAllocator* g_heapMain;
extern TLKR::TLAllocator* g_heapInGame;
extern TLKR::TLAllocator* g_heapHgSys;
extern TLKR::TLAllocator* g_heapHavok;
extern TLKR::TLAllocator* g_heapVc;
extern TLKR::TLAllocator* g_heapQfx;
extern TLKR::TLAllocator* g_heapMenu;
extern TLKR::TLAllocator* g_heapZarnNet;
extern TLKR::TLAllocator* g_heapServer;
extern TLKR::TLAllocator* g_heapNetwork;
extern TLKR::TLAllocator* g_heapWlSys;
extern TLKR::TLAllocator* g_heapLua;
extern TLKR::TLAllocator* g_heapCoreRes;
extern TLKR::TLAllocator* g_heapTemp;
extern TLKR::TLAllocator* g_heapDebug;
// The back ends of heap 0 and of the sound heap.
extern TLKR::TLAllocator* g_heapMainBack;
extern TLKR::TLAllocator* g_heapVcBack;

// The back end of heap 13, from which every thread's temporary heap takes its block.
TLKR::TLAllocator* GetTempBackAllocator();

// The sound library's allocator: size queries answered by the sound heap, allocations
// served by heap 0. The back forms BackAllocate, BackAllocateAligned, BackReallocate
// and BackReallocateAligned go to the front forms of this adapter; every other
// operation stops the program with "非対応".
class VcOrMainAllocator : public TLKR::TLAllocator {
 public:
  tl_int32 GetHeapId() override;
  tl_int32 GetReservedId() override;
  TLKR::TLAllocatorCapabilities GetCapabilities(tl_uint32 backEnd) override;
  tl_uint32 GetSize() override;
  tl_uint32 GetFreeBytes() override;
  tl_uint32 GetLargestFreeBlock() override;
  tl_uint32 CountBlocksInUse() override;
  tl_uint32 GetBlockSize(void* block) override;
  void* Allocate(tl_size size) override;
  void* AllocateAligned(tl_size size, tl_size alignment) override;
  void* Reallocate(void* block, tl_size size) override;
  void* ReallocateAligned(void* block, tl_size size, tl_size alignment) override;
  void Free(void* block) override;
  void FreeAll() override;
  void* BackAllocate(tl_size size) override;
  void* BackAllocateAligned(tl_size size, tl_size alignment) override;
  void* BackReallocate(void* block, tl_size size) override;
  void* BackReallocateAligned(void* block, tl_size size, tl_size alignment) override;
  void BackFree(void* block) override;
  bool CheckHeap() override;
  bool IsValidBlock(void* address) override;
  bool WalkBlocks(TLKR::TLHeapBlockInfo* info) override;
  void Lock() override;
  void Unlock() override;
  void* VerifyBlock(void* block) override;
  void FillBlock(void* block, const void* pattern, tl_uint32 patternSize) override;
};
extern VcOrMainAllocator g_vcOrMainAllocator;

// A narrow stream whose every written block goes to the debugger output.
extern std::ostream& ZarnCout;

// Names of the memory page's kinds: 0-14 the game heaps, 1025 "TL_RUNTIME", 4096
// "TL_SYSTEM", -100 "LOCAL", -1 to -3 the sound library's heaps; "unknown" otherwise.
const tl_wchar* MemManKindName(tl_int32 kind);

// A heap's figures as its own report gives them.
struct MemManHeapFigures {
  tl_int32 kind;
  const tl_wchar* name;
  tl_uint32 size;
  tl_uint32 freeBytes;
  tl_uint32 blocksInUse;
};

class MemMan {
 public:
  static constexpr tl_uint32 kLocalSize = 0x1800000;
  static constexpr tl_uint32 kLocalAlignment = 128;
  static constexpr tl_uint32 kLocalSetupValue = 16;
  static constexpr tl_int32 kLocalKind = -100;
  static constexpr tl_int32 kReportConfigCount = 4;

  // Sets the "LOCAL" heap up over a block taken from `source` (nothing when the
  // block cannot be had or the heap refuses it).
  explicit MemMan(TLKR::TLAllocator* source);
  virtual ~MemMan();
  MemMan(const MemMan&) = delete;
  MemMan& operator=(const MemMan&) = delete;

  // The one instance (its block from the run-time heap); nothing when it exists.
  static MemMan* Create();
  static MemMan* GetInstance();
  static void DestroyForTesting();

  // The "LOCAL" heap and its back end; null when it was not set up.
  TLKR::TLAllocator* GetLocalHeap();
  TLKR::TLAllocator* GetLocalBackAllocator();

  // The "MEM MAN" page under the root (nothing without one).
  void BuildDebugPage(DbgMenuNode* root);
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }
  tl_int32 GetReportConfig(tl_int32 n) const { return reportConfig_[n & 3]; }

  // The allocator a page kind reports on (null when there is none).
  TLKR::TLAllocator* GetKindAllocator(tl_int32 kind);
  // Writes a report line of the kind into `buffer` (capacity in characters).
  void FormatReportLine(tl_int32 kind, tl_wchar* buffer, tl_int32 capacity);
  // Writes the kind's heap blocks through ZarnCout (kinds 3, 14, 4096, -100, -1 to -3).
  void DumpReport(tl_int32 kind);
  // The figures of every heap that keeps books, each once (the game heaps 0-7 and 11-14,
  // the system heap, "LOCAL"; the run-time heap keeps none), in that order: at most
  // `capacity` into `out`, the count written returned.
  tl_int32 GetHeapFigures(MemManHeapFigures* out, tl_int32 capacity);

 private:
  struct LocalHeap;
  static void UpdateReportItem(MemMan* self, const DbgMenuInput& input, tl_int32 kind);
  static void DrawReportItem(MemMan* self, DbgMenuDraw& draw, tl_int32 kind);
  static void UpdateConfigItem(MemMan* self, const DbgMenuInput& input, tl_int32 id);
  static void DrawConfigItem(MemMan* self, DbgMenuDraw& draw, tl_int32 id);

  DbgMenuItemNode* debugNode_ = nullptr;
  tl_int32 reportConfig_[kReportConfigCount] = {0, 0, 0, 1};
  tl_int32 reserved_[4] = {};
  LocalHeap* local_ = nullptr;
};

}  // namespace NS_ZARN
