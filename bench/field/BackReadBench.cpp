// The background reading's frame without a new search: WorldBackRead::Step re-offers the
// 500 parts of the kept search result to both settings and advances them (every part
// reading), beside sorting the same 500 distances. Target: at most 3x the sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <random>
#include <vector>

#include "Source/Field/BackRead/WorldBackRead.h"

using namespace NS_ZARN;

namespace {

constexpr int kParts = 500;

// A graph whose search answers the same 500 parts every time.
class StaticNavi : public WorldBackReadNavi {
 public:
  StaticNavi() {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> distance(0.0f, 19.0f);
    for (int i = 0; i < kParts; ++i) {
      parts.emplace_back();
      NaviPart& p = parts.back();
      p.blockIndex = i % kWorldMaxBlocks;
      p.partIndex = i / kWorldMaxBlocks;
      p.groups.words[i % 4] = 1u << (i % 32);
      result.push_back({&p, distance(random)});
    }
  }
  tl_int32 GetLocatorBlock() override { return 0; }
  tl_int32 FindBlockAt(const Vec4&) override { return 0; }
  tl_int32 GetBlockCount() override { return kWorldMaxBlocks; }
  void SetCurrentBlock(tl_int32) override {}
  bool IsBlockReady(tl_int32) override { return true; }
  const NaviPart* FindPartAt(tl_int32, const Vec4&) override { return &parts.front(); }
  bool MoveLocator(const Vec4&, const Vec4&, bool, const NaviPart** part) override {
    *part = &parts.front();
    return false;
  }
  void Search(const NaviPart*, tl_float32, const Vec4&, std::vector<NaviPartDistance>& out) override { out = result; }

  std::deque<NaviPart> parts;
  std::vector<NaviPartDistance> result;
};

void BM_BackReadStep(benchmark::State& state) {
  StaticNavi navi;
  WorldBackRead reading(nullptr, &navi);
  reading.Update(Vec4{0, 0, 0, 1}, false);
  for (int i = 0; i < 100; ++i) reading.Step(1.0f / 30.0f);
  if (reading.GetDefaultSettings().nodes.size() != kParts) std::abort();
  for (auto _ : state) {
    reading.Step(1.0f / 30.0f);
    benchmark::DoNotOptimize(reading.GetDefaultMasks()[0]);
  }
}
BENCHMARK(BM_BackReadStep);

void BM_SortDistances(benchmark::State& state) {
  StaticNavi navi;
  std::vector<float> d(kParts);
  for (auto _ : state) {
    for (int i = 0; i < kParts; ++i) d[i] = navi.result[i].distance;
    std::sort(d.begin(), d.end());
    benchmark::DoNotOptimize(d.data());
  }
}
BENCHMARK(BM_SortDistances);

}  // namespace
