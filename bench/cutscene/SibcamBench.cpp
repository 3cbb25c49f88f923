// A camera track of 3600 keys (two minutes at 30 frames a second): a SibcamIns update at
// its last key (the key search walks every key, then one sample, the camera basis and
// the base matrix), beside a plain loop over the same 3600 key frames that finds the
// last key not after the time. Target: the update within 2 times the loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/CameraTrack/SibcamDat.h"
#include "tools/sibcamwrite/SibcamWriter.h"

using namespace NS_ZARN;

namespace {

constexpr int kKeys = 3600;

struct Fixture {
  std::string bytes;
  gwtools::SibcamLayout layout;
  SibcamDat track;
  Fixture() {
    TLTraceSetEnabled(false);
    gwtools::SibcamFile f;
    gwtools::SibcamNode n;
    n.lastFrame = kKeys - 1;
    gwtools::SibcamElement e;
    for (int k = 0; k < kKeys; ++k) {
      gwtools::SibcamKey key;
      key.frame = k;
      key.translation = gwtools::SibcamVec{static_cast<float>(k), 1, 2};
      key.rotation = gwtools::SibcamVec{0.01f * static_cast<float>(k % 100), 0.5f, 0};
      key.scale = gwtools::SibcamVec{1, 1, 1};
      e.keys.push_back(key);
    }
    n.elements.push_back(e);
    f.nodes.push_back(n);
    bytes = gwtools::WriteSibcam(f, &layout);
    track.Load(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  }
};

Fixture& Get() {
  static Fixture fixture;
  return fixture;
}

const float kLastKeyTime = static_cast<float>(kKeys - 1) / 30.0f;

void BM_SibcamUpdateAtLastKey(benchmark::State& state) {
  Fixture& f = Get();
  if (!f.track.HasCamera()) state.SkipWithError("no camera");
  SibcamIns camera(&f.track);
  for (auto _ : state) {
    camera.Update(kLastKeyTime);
    benchmark::DoNotOptimize(camera.GetCameraMatrix().m[3][0]);
  }
}
BENCHMARK(BM_SibcamUpdateAtLastKey);

// The same walk over the key frames read from the same bytes, nothing else.
void BM_PlainKeyFrameLoop(benchmark::State& state) {
  Fixture& f = Get();
  const std::uint8_t* keys = reinterpret_cast<const std::uint8_t*>(f.bytes.data()) + f.layout.keys[0];
  int found = 0;
  for (auto _ : state) {
    volatile float asked = kLastKeyTime;  // read each pass, as the update's time is
    const float time = asked;
    found = 0;
    for (int k = 0; k < kKeys; ++k) {
      std::int32_t frame;
      std::memcpy(&frame, keys + 32 * k, 4);
      const float kt = static_cast<float>(frame) / 30.0f;
      if (time >= kt) found = k;
      if (kt >= time) break;
    }
    benchmark::DoNotOptimize(found);
  }
  if (found != kKeys - 1) state.SkipWithError("the loop did not reach the last key");
}
BENCHMARK(BM_PlainKeyFrameLoop);

}  // namespace

namespace {
// The same update at the first key: what an update costs besides the walk.
void BM_SibcamUpdateAtFirstKey(benchmark::State& state) {
  Fixture& f = Get();
  SibcamIns camera(&f.track);
  for (auto _ : state) {
    camera.Update(0.0f);
    benchmark::DoNotOptimize(camera.GetCameraMatrix().m[3][0]);
  }
}
BENCHMARK(BM_SibcamUpdateAtFirstKey);
}  // namespace
