// A project of 40 maps of 100 states, each state with three transitions (one shared
// with the next state, one with a sub-transition), entry, exit and while events with
// immediates of every kind: about 1.4 MB. Each load is timed beside a plain read of the
// file's bytes into a block from the same heap; "MB/s" counts the file's bytes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/VaRerez/VaRerezImageVerifier.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/SerializeLight/TLSerializeLightLoader.h"
#include "tools/varerezasm/VaRerezAssembler.h"

namespace {

// Names carry the map and state numbers, such as m2_s5_go, so they stay unique over the whole
// project.
std::string LargeProject() {
  std::string text = "project \"bench\"\n";
  for (int m = 0; m < 40; ++m) {
    const std::string p = "m" + std::to_string(m) + "_";
    text += "map " + std::to_string(m) + "\n";
    for (int s = 0; s < 100; ++s) {
      const std::string st = p + "s" + std::to_string(s);
      // The last state leads back to the first: for s = 99, (99 + 1) % 100 is 0.
      const std::string next = p + "s" + std::to_string((s + 1) % 100);
      text += "state " + st + "\n";
      text += "go " + st + "_go\ngo " + st + "_pick\n";
      // Shares the previous state's _go transition instead of defining another. State 0 has no
      // predecessor here, so it lists two transitions and the others three.
      if (s > 0) text += "go " + p + "s" + std::to_string(s - 1) + "_go\n";
      text += "entry External 100 : 1 , \"enter\" , f32:2.5\n";
      text += "exit RegisterSet : 0 , 0 reg 1 +\n";
      text += "while ConditionalExternal 7 : 5 6 env1 >0 , i32:70000 , f64:0.25\n";
      text += "transition " + st + "_go " + next + "\n";
      text += "when 3 7 env1 0 reg 2 * < fail_if_false\n";
      text += "pass External 5 : \"go\" 7 format2\n";
      // This transition has no target of its own; its sub-transition leads back to the same state.
      text += "transition " + st + "_pick none\n";
      text += "when 1 push_cache0 pop_cache0 &&\n";
      text += "sub " + st + "_sub\n";
      text += "transition " + st + "_sub " + st + "\n";
      text += "when result invalid !=\n";
    }
  }
  return text;
}

const std::vector<std::uint8_t>& File(bool foreign) {
  // Must come before the two images, whose initialisers read it. All three statics are built on
  // the first call whichever image is asked for, and callers make that call before their timed
  // loop.
  static const std::string text = LargeProject();
  static const std::vector<std::uint8_t> native = [] {
    gwtools::VaRerezAssembleOptions o;
    o.container = o.kNative;
    o.immediates = o.kNative;
    return gwtools::AssembleVaRerez(text, o).image;
  }();
  // Same text as the native image, with both the container and the immediates in the foreign form,
  // so the two loads differ only in the form of the data.
  static const std::vector<std::uint8_t> other = [] {
    gwtools::VaRerezAssembleOptions o;
    o.container = o.kForeign;
    o.immediates = o.kForeign;
    return gwtools::AssembleVaRerez(text, o).image;
  }();
  return foreign ? other : native;
}

void PlainRead(benchmark::State& state) {
  const std::vector<std::uint8_t>& file = File(false);
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  for (auto _ : state) {
    TLIO::TLMemoryInputStream in(file.data(), static_cast<tl_uint32>(file.size()));
    // Allocating and freeing stay inside the loop, as a load also hands back a fresh block from
    // this heap each time.
    void* block = TLAllocate(file.size(), 4, heap);
    in.Read(block, static_cast<tl_int32>(file.size()));
    benchmark::DoNotOptimize(block);
    TLDeallocateToHeap(block, heap);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}

void LoadImage(benchmark::State& state) {
  const bool foreign = state.range(0) != 0;
  const std::vector<std::uint8_t>& file = File(foreign);
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  TLSL::TLSerializeLightLoader loader(heap, 1, 1, VaRerez::kVaRerezImageLayoutCount);
  // The layouts are registered once, before the first read, and the loader is reused; neither its
  // construction nor the registration is timed.
  VaRerez::VaRerezRegisterImageLayouts(&loader);
  for (auto _ : state) {
    // Reading moves the stream forward, so each pass needs a new one that starts at the first
    // byte.
    TLIO::TLMemoryInputStream in(file.data(), static_cast<tl_uint32>(file.size()));
    void* block = VaRerez::VaRerezReadProjectImage(&loader, heap, &in);
    // Null means the image was refused. The loop is left at once, so a failed load is reported as
    // an error rather than as a very fast time.
    if (!block) {
      state.SkipWithError("the image was refused");
      break;
    }
    // The caller owns the returned block and gives it back to the heap that was passed in.
    TLDeallocateToHeap(block, heap);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
  state.SetLabel(foreign ? "QVSL, foreign immediates" : "qVSL, native immediates");
}

}  // namespace

BENCHMARK(PlainRead)->Unit(benchmark::kMicrosecond);
// Runs twice: argument 0 loads the native image and 1 the foreign one, so the gap between the two
// shows what converting the data costs.
BENCHMARK(LoadImage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
