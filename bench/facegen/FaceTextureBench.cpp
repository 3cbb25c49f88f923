// A face texture synthesis (ZarnFgTextureIns::Synthesize: 50 symmetric modes of 256 x 256
// signed 8-bit deltas in three channels, fixed-point weights) beside a plain loop that sums
// the same delta planes with float weights. The synthesis should cost at most 1.5 times
// the plain loop.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Platform/FaceKit/FaceKit.h"
#include "Source/FaceGen/FaceGenFiles.h"
#include "Source/FaceGen/ZarnFgTextureIns.h"
#include "tools/facegen/FaceKitWriter.h"

namespace {

using namespace NS_ZARN;

constexpr std::uint32_t kSide = 256;
constexpr int kModes = 50;

// Built on the first call and kept in a function-local static, so both benchmarks read the same
// model and neither pays for building it inside its timed loop.
const FG::FgTextureModel& Model() {
  static const FG::FgTextureModel model = [] {
    GWTools::FgTextureModelDesc d;
    for (int j = 0; j < kModes; ++j) {
      GWTools::FgTextureModeDesc m;
      m.scale = 0.5f + j * 0.01f;
      m.width = m.height = kSide;
      for (int ch = 0; ch < 3; ++ch) {
        m.deltas[ch].resize(kSide * kSide);
        // The remainder runs from 0 to 254, so deltas span -127 to 127 and -128 never occurs. The
        // subtraction is done in size_t and wraps for small remainders; the cast to 8 bits brings
        // the sign back. With i, j and ch all 0, 0 - 127 wraps and ends as -127.
        for (std::size_t i = 0; i < m.deltas[ch].size(); ++i) m.deltas[ch][i] = static_cast<std::int8_t>((i * 7 + j * 13 + ch) % 255 - 127);
      }
      d.symmetric.push_back(m);
    }
    const std::string bytes = GWTools::WriteFgTextureModel(d);
    FG::FgTextureModel t;
    t.Read(bytes.data(), bytes.size());
    return t;
  }();
  return model;
}

void BM_Synthesize(benchmark::State& state) {
  const FG::FgTextureModel& model = Model();
  ZarnFgFgIns face(nullptr, nullptr);
  auto& coords = face.coords->arrays[FG::FgFaceCoordC::kSymTexture].data;
  for (std::size_t i = 0; i < coords.size(); ++i) coords[i] = 0.5f + 0.1f * static_cast<float>(i % 7);
  ZarnFgTextureIns job(&face);
  ZarnFgImageFloatCh3 planes;
  planes.Resize(kSide, kSide);
  for (auto _ : state) {
    benchmark::DoNotOptimize(job.Synthesize(&model, &planes));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Synthesize)->Unit(benchmark::kMillisecond);

void BM_PlainFloatSum(benchmark::State& state) {
  const FG::FgTextureModel& model = Model();
  std::vector<float> weights(kModes);
  // The coordinate follows the same formula as in BM_Synthesize, multiplied here by the mode's
  // scale. Mode 8 has coordinate 0.5 + 0.1 * 1 = 0.6 and scale 0.58, giving a weight of 0.348.
  // Change both formulas together or the two benchmarks sum different faces.
  for (int i = 0; i < kModes; ++i) weights[i] = (0.5f + 0.1f * static_cast<float>(i % 7)) * model.symmetric[i].scale;
  std::vector<float> planes[3];
  for (auto& p : planes) p.resize(kSide * kSide);
  for (auto _ : state) {
    // The loops below accumulate, so without this clear each iteration would add to the previous
    // sum. Its cost is part of the measured time.
    for (auto& p : planes) std::fill(p.begin(), p.end(), 0.0f);
    for (int j = 0; j < kModes; ++j) {
      for (int ch = 0; ch < 3; ++ch) {
        const std::int8_t* d = model.symmetric[j].deltas[ch].data();
        float* out = planes[ch].data();
        const float w = weights[j];
        for (std::size_t i = 0; i < kSide * kSide; ++i) out[i] += d[i] * w;
      }
    }
    benchmark::DoNotOptimize(planes[0].data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainFloatSum)->Unit(benchmark::kMillisecond);

}  // namespace
