// The sound kit's mixer beside a plain sum: 64 looping events of one mono tone (each with
// its voice, channel group and category route into the master, default links) mixed for
// 1 s of 48 kHz stereo without a device, against summing the same 64 sample arrays with
// their gains into a stereo float buffer without any routing. The "ratio" counter is mixer
// time over sum time; the target is at most 3.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Sound/SoundKit.h"
#include "tools/soundwrite/SoundKitWriter.h"

namespace {

constexpr int kVoices = 64;
constexpr unsigned kFrames = 48000;

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e9 + ts.tv_nsec;
}

void BM_MixSixtyFourVoices(benchmark::State& state) {
  soundwrite::SampleSpec tone = soundwrite::MakeTone("tone", 440, 1.0);
  std::vector<uint8_t> bank = soundwrite::WriteSampleBank({tone});
  std::vector<uint8_t> project;
  std::string error;
  soundwrite::WriteEventProjectFromText("project bench\nbank tones\nevent g/loop bank=tones loop\n", &project, &error);
  FMOD::EventSystem* es = nullptr;
  FMOD_EventSystem_Create(&es);
  FMOD::System* sys = nullptr;
  es->getSystemObject(&sys);
  sys->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
  es->init(kVoices, 0, nullptr);
  FMOD_CREATESOUNDEXINFO info{};
  info.length = static_cast<unsigned>(bank.size());
  FMOD::Sound* sound = nullptr;
  sys->createSound(reinterpret_cast<const char*>(bank.data()), FMOD_OPENMEMORY, &info, &sound);
  es->preloadFSB("tones", 0, sound);
  FMOD_EVENT_LOADINFO load{};
  load.loadfrommemory_length = static_cast<unsigned>(project.size());
  es->load(reinterpret_cast<const char*>(project.data()), &load, nullptr);
  for (int i = 0; i < kVoices; ++i) {
    FMOD::Event* e = nullptr;
    if (es->getEvent("bench/g/loop", FMOD_EVENT_DEFAULT, &e) != FMOD_OK || e->start() != FMOD_OK) {
      state.SkipWithError("an event did not start");
      return;
    }
    e->setVolume(1.0f / kVoices);
  }
  std::vector<std::vector<int16_t>> arrays(kVoices, tone.pcm);
  std::vector<float> out(kFrames * 2);
  double mixNs = 0, sumNs = 0;
  for (auto _ : state) {
    double t0 = Now();
    sys->mixFrames(kFrames);
    double t1 = Now();
    std::fill(out.begin(), out.end(), 0.0f);
    for (const std::vector<int16_t>& a : arrays) {
      const float gain = 1.0f / kVoices / 32768.0f;
      for (unsigned f = 0; f < kFrames; ++f) {
        float v = a[f] * gain;
        out[f * 2] += v;
        out[f * 2 + 1] += v;
      }
    }
    benchmark::DoNotOptimize(out.data());
    double t2 = Now();
    mixNs += t1 - t0;
    sumNs += t2 - t1;
  }
  state.counters["mix_ms"] = mixNs / 1e6 / static_cast<double>(state.iterations());
  state.counters["sum_ms"] = sumNs / 1e6 / static_cast<double>(state.iterations());
  state.counters["ratio"] = sumNs > 0 ? mixNs / sumNs : 0;
  es->unloadFSB("tones", 0);
  sound->release();
  es->release();
}
BENCHMARK(BM_MixSixtyFourVoices)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
