// A layout of 200 dialogs of 20 objects each (shapes of several kinds, texts, masks),
// with animations and scenes, written by tools/menulayout. The walk with all its checks
// is timed beside one pass that sums the block's bytes; the target is at most 5 times
// the summing pass. "bytes_per_second" counts the block's bytes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace {

// The text is assembled and converted on the first call only; later calls return the same static
// bytes. Both benchmarks read this block, so their byte rates can be compared directly.
const std::vector<std::uint8_t>& Block() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::string text = "texture t0 s0\ntexture t1 s1\ncontrol st Static\ncontrol btn Button u32:1\n";
    for (int d = 0; d < 200; ++d) {
      const std::string D = std::to_string(d);
      text += "shape bg" + D + " MonoRect i16:0 i16:0 i16:100 i16:100 u8:1 pad:2 u8:1 i32:0 col:FF000000\n";
      for (int o = 0; o < 20; ++o) {
        const std::string id = D + "_" + std::to_string(o);
        // Each dialog gets five shapes of each of the four kinds. Whatever its kind, a shape is
        // named s plus the dialog and object numbers, so the object loop below can name it without
        // knowing the kind: d = 3, o = 6 gives the Mask s3_6.
        switch (o % 4) {
          case 0:
            text += "shape s" + id + " Text i16:0 i16:0 i16:9 i16:9 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:0 i32:0 str:text" + id + "\n";
            break;
          case 1:
            text += "shape s" + id + " Sprite i16:0 i16:0 i16:9 i16:9 i16:0 i16:0 i16:9 i16:9 u16:1 u8:0 u8:0 i32:0 col:80808080\n";
            break;
          case 2:
            text += "shape s" + id + " Mask i16:0 i16:0 i16:9 i16:9 str:m" + id + " i8:1 pad:10\n";
            break;
          default:
            text += "shape s" + id + " DialogCollect u16:3 u16:0 u16:1 u16:2\n";
        }
      }
      text += "dialog d" + D + " bg" + D + " st 0 0 100 100 0 1 2 3 4\n";
      for (int o = 0; o < 20; ++o) {
        const std::string id = D + "_" + std::to_string(o);
        // Even objects take st and odd ones btn, so texts and masks go with st, sprites and
        // DialogCollect shapes with btn.
        text += "object o" + id + " s" + id + (o % 2 ? " btn\n" : " st\n");
      }
    }
    for (int a = 0; a < 100; ++a) {
      text += "anim a" + std::to_string(a) + " 60 4 4 4 1 1\ntrack 0\nkey 0 1 0 i16:0 i16:0\nkey 60 2 0 i16:9 i16:9 ease 0 0 1 1\n";
      // Each scene's track names o0_0, the first object of dialog 0, so that object must stay in
      // the text if the loops above change.
      text += "scene sc" + std::to_string(a) + " 60\nstrack o0_0\nskey 0 60 1 1 " + std::to_string(a) + " 0\n";
    }
    return gwtools::WriteMenuLayout(text).bytes;
  }();
  return bytes;
}

void BM_WalkAndCheck(benchmark::State& state) {
  // Parse is handed a writable pointer, so it works on a copy and the static block that
  // BM_SumBytes reads stays untouched. The copy is made before timing starts, and every pass
  // parses the same copy into the same data object.
  std::vector<std::uint8_t> block = Block();
  EzMenu::DynamicUI::MenuLayoutData data;
  for (auto _ : state) {
    const bool ok = data.Parse(block.data(), static_cast<tl_uint32>(block.size()));
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("refused");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(block.size()));
}
BENCHMARK(BM_WalkAndCheck);

void BM_SumBytes(benchmark::State& state) {
  const std::vector<std::uint8_t>& block = Block();
  for (auto _ : state) {
    std::uint32_t sum = 0;
    // The 32-bit unsigned sum may wrap without harm; handing it to DoNotOptimize keeps the loop
    // from being dropped.
    for (std::uint8_t b : block) sum += b;
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(block.size()));
}
BENCHMARK(BM_SumBytes);

}  // namespace
