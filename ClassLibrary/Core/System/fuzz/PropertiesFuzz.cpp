// Fuzz harness: a property text from outside, loaded into a store, then every key read
// back through the getters, which expand "${...}" references. The store lives on a heap
// of the game's system-heap size (512 KiB), as the runtime's store does at start-up, so
// an expansion that does not fit there is met here too.
#include <cstdint>
#include <cstdlib>

#include "ClassLibrary/Core/Kernel/Heap/TLDynamicHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace {

TLKR::TLAllocator* StoreHeap() {
  using Heap = TLKR::TLDynamicHeap<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLSingleThreadingPolicy>>;
  alignas(16) static unsigned char buffer[512 << 10];
  static Heap heap;
  static const bool ready = heap.SetupInBuffer(buffer, sizeof(buffer));
  if (!ready) std::abort();
  TLTraceSetEnabled(false);  // refusals are expected here by the thousand
  return heap.GetAllocator();
}

void Exercise(TLKR::TLAllocator* heap, const std::uint8_t* data, std::size_t size) {
  TLSystemProperties props(heap);
  const bool overwrite = size > 0 && (data[0] & 1) != 0;
  props.LoadFromMemory(data, size, kTLTextEncodingShiftJis, overwrite);
  props.LoadFromMemory(data, size, kTLTextEncodingUtf8, !overwrite);
  props.ForEach([&](const TLSystemProperties::String& key, const TLSystemProperties::String&) {
    TLSystemProperties::String out = props.GetString(key.c_str(), u"");
    props.GetInt(key, 0);
    props.GetBool(key, false);
    props.GetDouble(key, 0.0);
    // A value never expands beyond the work bound.
    if (out.size() > (tl_size(1) << 21)) std::abort();
    return true;
  });
  char saved[4096];
  props.SaveToMemory(saved, sizeof(saved), kTLTextEncodingShiftJis);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TLKR::TLAllocator* heap = StoreHeap();
  const tl_uint32 before = heap->CountBlocksInUse();
  Exercise(heap, data, size);
  // Every refused expansion gave back what it took.
  if (heap->CountBlocksInUse() != before) std::abort();
  return 0;
}
