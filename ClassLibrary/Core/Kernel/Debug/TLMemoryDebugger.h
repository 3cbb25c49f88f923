// The memory debugger's memory source and reporting frame: its configuration, the
// reference-counted set-up and release of its debug heap (id 1027), and the one-shot
// report that a debug heap ran dry. The memory debugger itself is switched off in
// this configuration; the frame is what the kernel provides for it.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}

// Called with the block when the memory debugger lets it go.
typedef void (*TLMemoryDebuggerReleaseCallback)(void* block);
// Receives the user value of the configuration and one report text.
typedef void (*TLMemoryDebuggerReportCallback)(void* userValue, const char* text);

// What the program hands to the memory debugger. A block of size 0 (no block) makes
// the debug heap use the run-time heap.
struct TLMemoryDebuggerConfiguration {
  void* userValue = nullptr;
  tl_uint32 blockSize = 0;
  void* block = nullptr;
  tl_uint32 reserved = 0;
  TLMemoryDebuggerReleaseCallback releaseCallback = nullptr;
  TLMemoryDebuggerReportCallback reportCallback = nullptr;
};

// Program switches of this configuration: both debuggers are off and keep heaps of their own.
constexpr bool kTLMemoryDebuggerEnabled = false;
constexpr bool kTLThreadDebuggerEnabled = false;
constexpr bool kTLThreadDebuggerSharesMemoryDebuggerHeap = false;

namespace TLMemoryDebugger {

// Panics unless the memory debugger is on (or the thread debugger is on and shares its heap).
void GetDefaultConfiguration(TLMemoryDebuggerConfiguration* configuration);
// The first user sets the heap up from the default configuration; returns GetHeap().
TLKR::TLAllocator* Acquire();
// The last user finalises the heap and hands the block to the release callback.
void Release();
void FreeAndRelease(void* block);
// The temporary heap and the two debug heaps are not watched.
bool IsExcludedHeap(tl_int32 heapId);
// Heap 1027, constructed on first use.
TLKR::TLAllocator* GetHeap();
tl_uint32 GetUserCount();

// The block of heap 1027 that the memory debugger's owner holds (null: none). The
// first block handed over registers Shutdown to run at process exit.
void SetOwnerBlock(void* block);
void* GetOwnerBlock();
// A block the owner still holds is freed and the heap released (FreeAndRelease),
// once: the owner no longer holds it afterwards.
void Shutdown();

}  // namespace TLMemoryDebugger

// Takes the configuration as the memory debugger's memory record, zero-fills the block
// and sets heap 1027 up on it.
void GetMemoryDebuggerMemorySource(const TLMemoryDebuggerConfiguration* configuration);

// A memory-debugger report: formatted (at most 1023 characters) and passed to the
// report callback while the report switch is on.
void TLMemoryDebuggerReport(const char* format, ...);

// Made by every debug heap whose allocation returned null: the first time reports the
// exhaustion text through the report callback; the report switch is then off for good.
void TLMemoryDebuggerReportExhaustion();
