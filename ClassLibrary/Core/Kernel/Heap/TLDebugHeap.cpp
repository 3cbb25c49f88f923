/*
 * Serves the debugging facilities from either a handed-over block or the run-time heap, a mode
 * fixed by Initialize and kept until Finalize. In block mode each operation takes the lock here,
 * because the inner heap's own lock does nothing; in run-time mode allocations bypass it. The
 * dumps walk the inner heap's blocks under the lock and write through a small sink type, so one
 * formatting routine serves both kinds of stream.
 */
#include "ClassLibrary/Core/Kernel/Heap/TLDebugHeap.h"

#include <cstring>
#include <ostream>

#include "ClassLibrary/Core/Stream/TLStream.h"
#include "ClassLibrary/Core/Kernel/Debug/TLMemoryDebugger.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/Text/TLFormat.h"

namespace TLKR {
namespace {

constexpr tl_int32 kLineSize = 256;
constexpr char kContradicted[] = "Debug heap initialization condition is contradicted.";
constexpr char kBadParameters[] = "Debug heap is tried to be initialized with bad parameters.";
const char kRuntimeNotice[] = "Debug heap is using run-time heap. Printing information ommited.";

// A standard output stream: lines without "\r\n", each ended by a line feed and a flush.
struct StdSink {
  std::ostream& out;
  void Line(const char* text) {
    out << text << '\n';
    out.flush();
  }
};

// An engine output stream: each line followed by "\r\n".
struct EngineSink {
  TLIO::TLOutputStream& out;
  void Line(const char* text) {
    out.Write(text, static_cast<tl_int32>(std::strlen(text)));
    out.Write("\r\n", 2);
  }
};

// Widened to 64 bits because the %I64x formats read a 64-bit argument whatever the pointer size.
tl_uint64 AddressOf(const void* p) { return reinterpret_cast<tl_uint64>(p); }

}  // namespace

void TLDebugHeap::Initialize(void* block, tl_uint32 size) {
  TLScopedLock guard(lock_);
  if (inner_.IsSetUp() || usesRuntimeHeap_) TL_PANIC(kContradicted);
  if (block && size) {
    // A block the inner heap refuses ends in the same panic as a block without a size or a size
    // without a block.
    if (!inner_.Initialize(block, size)) TL_PANIC(kBadParameters);
    usesRuntimeHeap_ = false;
  } else if (block || size) {
    TL_PANIC(kBadParameters);
  } else {
    usesRuntimeHeap_ = true;
  }
}

void TLDebugHeap::Finalize() {
  TLScopedLock guard(lock_);
  if (!usesRuntimeHeap_) {
    // Finalizing a heap that was never initialised ends here, since the flag is then false and the
    // inner heap is not set up.
    if (!inner_.IsSetUp()) TL_PANIC(kContradicted);
    if (!inner_.Finalize()) TL_PANIC("DebugDynamicHeap::Finalize() Failed....");
  } else {
    if (inner_.IsSetUp()) TL_PANIC(kContradicted);
    // Clearing the flag allows a later Initialize, in either mode.
    usesRuntimeHeap_ = false;
  }
}

bool TLDebugHeap::IsInitialized() {
  TLScopedLock guard(lock_);
  return usesRuntimeHeap_ || inner_.IsSetUp();
}

tl_uint32 TLDebugHeap::GetSize() {
  if (usesRuntimeHeap_) return TLGetRuntimeHeap()->GetSize();
  TLScopedLock guard(lock_);
  return inner_.GetSize();
}

void* TLDebugHeap::Allocate(tl_size size) {
  void* block;
  // The mode is read before the lock is taken, so Initialize and Finalize must not overlap with
  // allocations.
  if (usesRuntimeHeap_) {
    block = TLGetRuntimeHeap()->Allocate(size);
  } else {
    TLScopedLock guard(lock_);
    block = inner_.Allocate(size);
  }
  // The guard's scope has closed by now, so exhaustion is reported without this heap's lock held.
  // The null is still returned if the report comes back.
  if (!block) TLMemoryDebuggerReportExhaustion();
  return block;
}

void* TLDebugHeap::AllocateAligned(tl_size size, tl_size alignment) {
  void* block;
  if (usesRuntimeHeap_) {
    block = TLGetRuntimeHeap()->AllocateAligned(size, alignment);
  } else {
    TLScopedLock guard(lock_);
    block = inner_.AllocateAligned(size, alignment);
  }
  if (!block) TLMemoryDebuggerReportExhaustion();
  return block;
}

void TLDebugHeap::Free(void* block) {
  if (usesRuntimeHeap_) {
    TLGetRuntimeHeap()->Free(block);
    return;
  }
  TLScopedLock guard(lock_);
  inner_.Free(block);
}

bool TLDebugHeap::CheckHeap() {
  if (usesRuntimeHeap_) return TLGetRuntimeHeap()->CheckHeap();
  TLScopedLock guard(lock_);
  return inner_.CheckHeap();
}

// Waits without limit and must be paired with Unlock. In run-time mode it does not hold back
// Allocate or Free, which never take this lock.
void TLDebugHeap::Lock() { lock_.Lock(kTLInfinite); }
void TLDebugHeap::Unlock() { lock_.Unlock(); }

template <class Sink>
void TLDebugHeap::DumpUsed(Sink& sink) {
  // Held for the whole walk, so the chain cannot change between steps; the sink therefore writes
  // while the heap is locked.
  TLScopedLock guard(lock_);
  if (usesRuntimeHeap_) {
    sink.Line(kRuntimeNotice);
    return;
  }
  char line[kLineSize];
  TLHeapBlockInfo info;
  while (inner_.GetHeap().WalkBlocks(&info)) {
    if (info.isFree) continue;
    TLFormatA(line, kLineSize - 1, "Block %#I64x : Heap=[Debug] Size=%d", AddressOf(info.blockAddress),
              static_cast<tl_int32>(info.size));
    sink.Line(line);
  }
}

// Instantiated only by the public overloads below, so a further sink type needs its own wrapper in
// this source. A kind other than 5 or 6 walks the blocks and prints nothing, except for the notice
// in run-time mode.
template <class Sink>
void TLDebugHeap::Dump(Sink& sink, tl_int32 kind) {
  TLScopedLock guard(lock_);
  if (usesRuntimeHeap_) {
    sink.Line(kRuntimeNotice);
    return;
  }
  char line[kLineSize];
  if (kind == 6) sink.Line("block number,address,size,status");
  TLHeapBlockInfo info;
  tl_int32 number = 0;
  while (inner_.GetHeap().WalkBlocks(&info)) {
    // Free blocks are counted too, so numbers follow the position in the walk, starting at 1.
    ++number;
    const char* status = info.isFree ? "free" : "used";
    const tl_uint64 start = AddressOf(info.blockAddress);
    if (kind == 5) {
      // The last column is the distance from block start to data: a block at 0x1000 with data at
      // 0x1010 shows 16.
      TLFormatA(line, kLineSize - 1, "[%08d] % 4s %#08I64x - %#08I64x size=% 8d bytes, align/mng % 4d bytes", number, status,
                start, start + info.size, static_cast<tl_int32>(info.size),
                static_cast<tl_int32>(AddressOf(info.dataAddress) - start));
      sink.Line(line);
    } else if (kind == 6) {
      TLFormatA(line, kLineSize - 1, "%d,%I64x,%I64x,%d,%s", number, start, AddressOf(info.dataAddress),
                static_cast<tl_int32>(info.size), status);
      sink.Line(line);
    }
  }
}

void TLDebugHeap::DumpUsedBlocks(TLIO::TLOutputStream& out) {
  EngineSink sink{out};
  DumpUsed(sink);
}

void TLDebugHeap::DumpBlocks(TLIO::TLOutputStream& out, tl_int32 kind) {
  EngineSink sink{out};
  Dump(sink, kind);
}

void TLDebugHeap::DumpUsedBlocks(std::ostream& out) {
  StdSink sink{out};
  DumpUsed(sink);
}

void TLDebugHeap::DumpBlocks(std::ostream& out, tl_int32 kind) {
  StdSink sink{out};
  Dump(sink, kind);
}

}  // namespace TLKR

// The declaration promises not to return, which holds because the panic is the whole body.
void TLKRD::HeapAllocator<TLKR::TLDebugHeap>::FreeAll() { TL_PANIC("Operation unsupported"); }
