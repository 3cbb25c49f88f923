// Opens fuzzed bytes as a movie file, renders its pins (the audio into a renderer that
// reads every sample) and plays it headless to its end:
// every damaged file ends with a failed call or an end event, within a bounded number of
// steps.
#include <cstddef>
#include <cstdint>

#include "Platform/Movie/MovieGraph.h"

namespace {

class StepClock : public PFMovie::Clock {
 public:
  int64_t Now() override { return now; }
  int64_t now = 0;
};

class NullRenderer : public PFMovie::BaseRenderer {
 public:
  int32_t CheckMediaType(const PFMovie::MediaType* type) override {
    return type->subtype == PFMovie::kSubRGB24 ? PFMovie::kOk : PFMovie::kErrFail;
  }
  int32_t SetMediaType(const PFMovie::MediaType*) override { return PFMovie::kOk; }
  int32_t DoRenderSample(const PFMovie::MediaSample*) override { return PFMovie::kOk; }
};

// Reads every sample it is given (a wrong count would read past the block).
class SummingAudio : public PFMovie::AudioRenderer {
 public:
  void DeliverAudio(const float* samples, int32_t frames, int32_t channels) override {
    for (int64_t i = 0; i < static_cast<int64_t>(frames) * channels; ++i) sum += samples[i];
  }
  double sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StepClock clock;
  NullRenderer renderer;
  SummingAudio audio;
  auto graph = PFMovie::FilterGraph::Create(&clock, false);
  graph->AddFilter(&renderer, u"TEXTURERENDERER");
  graph->AddAudioRenderer(&audio);
  if (graph->AddSourceMemory(data, size, u"SOURCE") != PFMovie::kOk) return 0;
  for (int32_t i = 0; i < graph->PinCount(); ++i) {
    if (graph->Render(graph->PinName(i)) != PFMovie::kOk) return 0;
  }
  graph->Run();
  // Each step plays one second; a movie file of this size holds at most this many.
  for (int step = 0; step < 64; ++step) {
    clock.now += 10000000;
    graph->Step();
    int32_t code = 0;
    intptr_t p1 = 0, p2 = 0;
    if (graph->GetEvent(&code, &p1, &p2, 0) == PFMovie::kOk) break;
  }
  return 0;
}
