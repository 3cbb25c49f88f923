// Taking the clock line out of an 8 MB input script: key lines, a clock line every 64
// lines (the last one fixed-step) and one long comment line at the end, beside one pass
// that copies the text and counts its lines (the target: within 10x of that pass; a scan
// that searched for '#' to the end of the text from every line and erased each clock line
// took 22.5 s on this script).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "Source/Program/ProgramOptions.h"

namespace {

const std::string& Script() {
  static const std::string text = [] {
    std::string s;
    s.reserve(8u << 20);
    for (int n = 0; s.size() < (8u << 20) - (1u << 16); ++n) {
      if (n % 64 == 63) {
        s += n % 128 == 127 ? "clock fixed-step\n" : "  clock wall\n";
      } else {
        s += std::to_string(n) + " tap pad.a\n";
      }
    }
    s += "clock fixed-step\n# " + std::string((1u << 16) - 20, 'x') + "\n";
    return s;
  }();
  return text;
}

void BM_TakeScriptClockLine(benchmark::State& state) {
  const std::string& script = Script();
  for (auto _ : state) {
    std::string text = script;
    const int clock = NS_ZARN::TakeScriptClockLine(&text);
    if (clock != 1) state.SkipWithError("the last clock line was not found");
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(script.size()));
}
BENCHMARK(BM_TakeScriptClockLine)->Unit(benchmark::kMillisecond);

// The reference: the copy and one pass over the bytes.
void BM_CopyAndCountLines(benchmark::State& state) {
  const std::string& script = Script();
  for (auto _ : state) {
    std::string text = script;
    benchmark::DoNotOptimize(std::count(text.begin(), text.end(), '\n'));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(script.size()));
}
BENCHMARK(BM_CopyAndCountLines)->Unit(benchmark::kMillisecond);

}  // namespace
