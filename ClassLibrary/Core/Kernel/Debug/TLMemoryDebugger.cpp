/*
 * Keeps one process-wide, user-counted debug heap for the memory debugger and sends its text
 * reports to a callback. The first Acquire installs a default memory source and initialises the
 * heap, later ones only raise the count, and the Release that brings the count to zero finalises
 * the heap and gives its block back. A registered owner block holds one such use until Shutdown,
 * which also runs at process exit. No lock is taken here around the shared state.
 */
#include "ClassLibrary/Core/Kernel/Debug/TLMemoryDebugger.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Heap/TLDebugHeap.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/Text/TLFormat.h"

namespace {

constexpr tl_int32 kReportSize = 1024;

// The memory debugger's memory record.
struct MemoryRecord {
  void* block = nullptr;
  tl_uint32 size = 0;
  TLMemoryDebuggerReleaseCallback releaseCallback = nullptr;
  void* userValue = nullptr;
  bool active = false;
  tl_uint8 userCount = 0;
};

// The report fields stay outside the record because Release resets the record as a whole: the
// callback and the switch survive it.
struct MemoryDebuggerState {
  MemoryRecord record;
  TLMemoryDebuggerReportCallback reportCallback = nullptr;
  void* reportUserValue = nullptr;
  bool reportSwitch = true;
  void* ownerBlock = nullptr;
  bool shutdownRegistered = false;
};

MemoryDebuggerState& State() {
  // Built on first use, so callers need not care about the order in which static objects are
  // initialised.
  static MemoryDebuggerState state;
  return state;
}

TLKRD::HeapAllocator<TLKR::TLDebugHeap>& Heap1027() {
  static TLKRD::HeapAllocator<TLKR::TLDebugHeap> heap(TLKR::kMemoryDebuggerHeapId);
  return heap;
}

void NoRelease(void*) {}
void ShutdownAtExit() { TLMemoryDebugger::Shutdown(); }
void NoReport(void*, const char*) {}

}  // namespace

namespace TLMemoryDebugger {

void GetDefaultConfiguration(TLMemoryDebuggerConfiguration* configuration) {
  if (!kTLMemoryDebuggerEnabled && !(kTLThreadDebuggerEnabled && kTLThreadDebuggerSharesMemoryDebuggerHeap)) {
    TL_PANIC("Logical error. Default memory debugger configuration called while it is disabled.");
  }
  *configuration = TLMemoryDebuggerConfiguration();
  configuration->releaseCallback = NoRelease;
  configuration->reportCallback = NoReport;
}

TLKR::TLAllocator* Acquire() {
  // A count above zero means the heap is already set up; installing the source again would
  // reinitialise it beneath its users.
  if (State().record.userCount != 0) {
    ++State().record.userCount;
  } else {
    TLMemoryDebuggerConfiguration configuration;
    GetDefaultConfiguration(&configuration);
    GetMemoryDebuggerMemorySource(&configuration);
  }
  return GetHeap();
}

void Release() {
  MemoryRecord& record = State().record;
  --record.userCount;
  // The count is 8 bits wide, so 0xFF is what a release at zero leaves. It takes the same path as
  // the last release, and the reset below brings the count back to 0.
  if (record.userCount != 0 && record.userCount != 0xFF) return;
  // The heap lives inside the block, so it is finalised before the callback gives the block back.
  Heap1027().GetDebugHeap().Finalize();
  if (record.block && record.releaseCallback) record.releaseCallback(record.block);
  record = MemoryRecord();
}

void FreeAndRelease(void* block) {
  // Freed first, since Release may finalise the heap the block belongs to.
  Heap1027().Free(block);
  Release();
}

bool IsExcludedHeap(tl_int32 heapId) {
  return heapId == TLKR::kTemporaryHeapId || heapId == TLKR::kMemoryDebuggerHeapId ||
         heapId == TLKR::kThreadDebuggerHeapId;
}

TLKR::TLAllocator* GetHeap() { return &Heap1027(); }

tl_uint32 GetUserCount() { return State().record.userCount; }

void SetOwnerBlock(void* block) {
  MemoryDebuggerState& state = State();
  state.ownerBlock = block;
  // Registered after heap 1027 exists, so it runs before the heap is destroyed.
  if (block && !state.shutdownRegistered) {
    state.shutdownRegistered = true;
    std::atexit(&ShutdownAtExit);
  }
}

void* GetOwnerBlock() { return State().ownerBlock; }

void Shutdown() {
  MemoryDebuggerState& state = State();
  void* block = state.ownerBlock;
  if (!block) return;
  // Cleared before the block is freed, so a second call, such as the exit handler after an
  // explicit Shutdown, returns early and does not free it twice.
  state.ownerBlock = nullptr;
  FreeAndRelease(block);
}

}  // namespace TLMemoryDebugger

void GetMemoryDebuggerMemorySource(const TLMemoryDebuggerConfiguration* configuration) {
  MemoryDebuggerState& state = State();
  MemoryRecord& record = state.record;
  record.block = configuration->block;
  record.size = configuration->blockSize;
  record.releaseCallback = configuration->releaseCallback;
  record.userValue = configuration->userValue;
  state.reportCallback = configuration->reportCallback;
  // One user value serves the whole configuration and is handed to the report callback with each
  // text.
  state.reportUserValue = configuration->userValue;
  // A size without a block panics; a null block with size 0 is passed on to the heap as it is.
  if (record.size != 0 && !record.block) TL_PANIC("GetMemoryDebuggerMemorySource() returned NULL buffer.");
  if (record.block) std::memset(record.block, 0, record.size);
  Heap1027().GetDebugHeap().Initialize(record.block, record.size);
  ++record.userCount;
  record.active = true;
}

namespace {

void Deliver(const char* text) {
  MemoryDebuggerState& state = State();
  // Tested again although the caller has checked, because the switch may have gone off while the
  // text was being prepared.
  if (state.reportCallback && state.reportSwitch) state.reportCallback(state.reportUserValue, text);
}

}  // namespace

void TLMemoryDebuggerReport(const char* format, ...) {
  MemoryDebuggerState& state = State();
  if (!state.reportCallback || !state.reportSwitch) return;
  TLKR::TLDebugHeap& heap = Heap1027().GetDebugHeap();
  // The text goes into the debug heap when it is initialised, and into the stack buffer when it is
  // not or the allocation gives null. The heap block is freed right after delivery, so a callback
  // that needs the text later must copy it.
  char* block = heap.IsInitialized() ? static_cast<char*>(Heap1027().GetDebugHeap().Allocate(kReportSize)) : nullptr;
  char local[kReportSize];
  char* text = block ? block : local;
  va_list args;
  va_start(args, format);
  TLVFormatA(text, kReportSize - 1, format, args);  // the terminator follows the capacity
  va_end(args);
  Deliver(text);
  if (block) heap.Free(block);
}

void TLMemoryDebuggerReportExhaustion() {
  MemoryDebuggerState& state = State();
  if (!state.reportSwitch) return;
  // Switched off first: the report itself must not report again.
  state.reportSwitch = false;
  if (state.reportCallback) {
    state.reportCallback(state.reportUserValue,
                         "メモリデバッガ用のヒープが枯渇しました。\n以降のメモリ監視動作は保障されないため、メモリデバッガ"
                         "によるメッセージの出力を停止します。\n");
  }
}
